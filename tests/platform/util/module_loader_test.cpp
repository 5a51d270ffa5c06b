/*
 * Loads modules by path, looks functions up by the returned id and releases them, for function
 * tables registered inside the program and for shared libraries on disk. Both kinds go through
 * LoadExternalModuleEx, where an id of 0 or more is a loaded module and a negative number is an
 * error code. Loading a module that is already loaded gives the same id again, and each such load
 * needs a release of its own. The table of built-in modules outlives a single test, so a test that
 * needs the fixture table registers it first.
 */
#include "util/module_loader.h"

#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

const std::string kModuleDir = LOADER_MODULE_DIR;

// This is not set back between tests, so a test compares it with the value it read just before its
// call.
int gTestCalls = 0;
void BuiltinTest(void *, void *) {
    ++gTestCalls;
}
int BuiltinSetup(char *, void *, void *) {
    return 7;
}

// The two functions have different signatures and are stored under one general pointer type. The
// form beside each tells a caller which signature to cast back to before calling.
void RegisterFixtureModule() {
    const BuiltinFunction functions[] = {
        {"BuiltinTest", kModuleFormTest, reinterpret_cast<void (*)()>(&BuiltinTest)},
        {"BuiltinSetup", kModuleFormPrePost, reinterpret_cast<void (*)()>(&BuiltinSetup)},
    };
    ASSERT_EQ(RegisterBuiltinModule("KORA Calibration", functions, 2), 0);
}

TEST(ModuleLoader, BuiltinModuleByBaseNameIgnoringCaseFolderAndExtension) {
    RegisterFixtureModule();
    int id = LoadExternalModuleEx("C:\\ATE\\kora calibration.obj", nullptr);
    ASSERT_GE(id, 0);
    // A different folder, extension and case still reduce to the same base name, so this is a
    // second use of the same module and not a new one.
    EXPECT_EQ(LoadExternalModuleEx("/elsewhere/KORA CALIBRATION.c", nullptr), id);
    EXPECT_EQ(ExternalModuleExists("D:\\x\\Kora Calibration.obj"), 1);

    int status = 1;
    auto test = reinterpret_cast<void (*)(void *, void *)>(GetExternalModuleAddr(id, "BuiltinTest", &status));
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(status, 0);
    int before = gTestCalls;
    test(nullptr, nullptr);
    EXPECT_EQ(gTestCalls, before + 1);
    EXPECT_EQ(GetExternalModuleFunctionForm(id, "BuiltinTest"), kModuleFormTest);
    EXPECT_EQ(GetExternalModuleFunctionForm(id, "BuiltinSetup"), kModuleFormPrePost);

    EXPECT_EQ(GetExternalModuleAddr(id, "builtintest", &status), nullptr); // function names keep their case
    EXPECT_EQ(status, kModuleLookupNotDefined);
    EXPECT_STREQ(GetExternalModuleLookupErrorString(status), "Identifier not defined globally in module");

    // The two loads above are given back one by one: 1 use is left, then 0. After that the id is
    // dead, and both a further release and a lookup report it as invalid.
    EXPECT_EQ(ReleaseExternalModule(id), 1);
    EXPECT_EQ(ReleaseExternalModule(id), 0);
    EXPECT_EQ(ReleaseExternalModule(id), kModuleLookupInvalidId);
    EXPECT_EQ(GetExternalModuleAddr(id, "BuiltinTest", &status), nullptr);
    EXPECT_EQ(status, kModuleLookupInvalidId);
    EXPECT_STREQ(GetExternalModuleLookupErrorString(status), "Invalid module id.");
}

TEST(ModuleLoader, SharedLibraryBesideTheNamedFile) {
    // The sequence names "Fixture Module.obj"; the library beside it is "Fixture Module.so".
    int id = LoadExternalModuleEx((kModuleDir + "/Fixture Module.obj").c_str(), nullptr);
    ASSERT_GE(id, 0) << GetExternalModuleLoadErrorString(id);
    // The detour through "/./" and the other extension lead to the same library file, so the id is
    // shared and the use count becomes 2.
    EXPECT_EQ(LoadExternalModuleEx((kModuleDir + "/./Fixture Module.so").c_str(), nullptr), id);
    int status = 1;
    auto add = reinterpret_cast<int (*)(int, int)>(GetExternalModuleAddr(id, "FixtureAdd", &status));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(add(2, 3), 5);
    // Unlike a registered table, the library gives only the address of its function and no form
    // for it.
    EXPECT_EQ(GetExternalModuleFunctionForm(id, "FixtureAdd"), kModuleFormUnknown);
    EXPECT_EQ(GetExternalModuleAddr(id, "NoSuchFunction", &status), nullptr);
    EXPECT_EQ(status, kModuleLookupNotDefined);
    EXPECT_EQ(ReleaseExternalModule(id), 1);
    EXPECT_EQ(ReleaseExternalModule(id), 0);
    // Loading again after the last release gives a working module again.
    int again = LoadExternalModuleEx((kModuleDir + "/Fixture Module.so").c_str(), nullptr);
    ASSERT_GE(again, 0);
    EXPECT_NE(GetExternalModuleAddr(again, "FixtureAdd", nullptr), nullptr);
    EXPECT_EQ(ReleaseExternalModule(again), 0);
}

TEST(ModuleLoader, LoadErrorsHaveTheirCodesAndTexts) {
    TempDir dir;
    // The library exists but holds plain text. Asking for "notelf.c" therefore finds "notelf.so"
    // beside it and fails on its format (-4), not as a missing file (-2).
    WriteFileBytes(dir.file("notelf.so"), "this is no library");
    struct Case {
        std::string path;
        int code;
        const char *text;
    } cases[] = {
        {dir.file("missing.obj"), -2, "File not found."},
        {"", -6, "Invalid path name."},
        {dir.file("notelf.c"), -4, "Invalid file format."},
        {kModuleDir + "/unresolved.so", -21, "Could not load the DLL."},
    };
    for (const Case &c : cases) {
        int code = LoadExternalModuleEx(c.path.c_str(), nullptr);
        EXPECT_EQ(code, c.code) << c.path;
        EXPECT_STREQ(GetExternalModuleLoadErrorString(code), c.text) << c.path;
    }
    EXPECT_EQ(LoadExternalModuleEx(nullptr, nullptr), -6);
    EXPECT_EQ(ExternalModuleExists(dir.file("missing.obj").c_str()), 0);
    // Existence is answered without loading: the same library that is refused with -4 above still
    // counts as present.
    EXPECT_EQ(ExternalModuleExists(dir.file("notelf.obj").c_str()), 1); // its library exists
}

// The load and lookup codes have separate tables: -2 is "File not found." for a load but has no
// text as a lookup error. A gap inside a table, such as -3 between -2 and -4, gets the same
// general text.
TEST(ModuleLoader, ErrorTextsOutsideTheTables) {
    EXPECT_STREQ(GetExternalModuleLoadErrorString(-3), "Unknown error.  Error number out of range.");
    EXPECT_STREQ(GetExternalModuleLoadErrorString(-24), "Syntax error in DLL header file.");
    EXPECT_STREQ(GetExternalModuleLookupErrorString(-2), "Unknown error.  Error number out of range.");
    EXPECT_STREQ(GetExternalModuleLookupErrorString(-28),
                 "In Borland mode, the run-time does not allow external modules to contain "
                 "uninitializeddefinitions of global variables that have already been defined.");
}

TEST(ModuleLoader, ReRegisteringReplacesTheTable) {
    RegisterFixtureModule();
    int first = LoadExternalModuleEx("kora calibration", nullptr);
    const BuiltinFunction only[] = {
        {"BuiltinSetup", kModuleFormPrePost, reinterpret_cast<void (*)()>(&BuiltinSetup)}};
    ASSERT_EQ(RegisterBuiltinModule("kora calibration.c", only, 1), 0);
    int second = LoadExternalModuleEx("KORA Calibration", nullptr);
    // A new registration does not touch modules that are already loaded. The next load gets a new
    // id with the new table, while the first id keeps finding BuiltinTest, which the new table
    // lacks.
    EXPECT_NE(first, second);
    EXPECT_NE(GetExternalModuleAddr(first, "BuiltinTest", nullptr), nullptr); // still bound to its table
    EXPECT_EQ(GetExternalModuleAddr(second, "BuiltinTest", nullptr), nullptr);
    EXPECT_EQ(ReleaseExternalModule(first), 0);
    EXPECT_EQ(ReleaseExternalModule(second), 0);
    // With the name unregistered, loading falls through to "File not found.", since no such file
    // exists either.
    EXPECT_EQ(UnregisterBuiltinModule("Kora Calibration"), 0);
    EXPECT_EQ(LoadExternalModuleEx("kora calibration", nullptr), -2);
    EXPECT_EQ(RegisterBuiltinModule(nullptr, only, 1), -1);
    EXPECT_EQ(RegisterBuiltinModule("x", nullptr, 1), -1);
}

} // namespace
