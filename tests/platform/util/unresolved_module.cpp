// A module with a reference that nothing resolves: loading it must fail.
extern "C" int NoSuchFunctionAnywhere(int value);
extern "C" int CallsMissing(int value) {
    return NoSuchFunctionAnywhere(value) + 1;
}
