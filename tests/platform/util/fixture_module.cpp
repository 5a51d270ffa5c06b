// A test module loaded at run time by the module loader tests.
extern "C" int FixtureAdd(int a, int b) {
    return a + b;
}
