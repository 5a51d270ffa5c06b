#pragma once
// The run-time module loader: binds functions by module file and function name.
//
// A module name is looked up first by its base name (folder and extension dropped,
// letter case ignored) in the table of the program's own built-in modules; otherwise
// the shared library "<base>.so" beside the named file is loaded with dlopen. Loading
// the same module again gives the same module id and counts one more reference; the
// module is unloaded when the last reference is released. Paths may use '/' or '\'.
//
// Functions of a shared library that call the program's own interface need the
// program linked with exported symbols (CMake ENABLE_EXPORTS).

// Forms of a built-in function, so that callers can check what they call.
enum ModuleFunctionForm : int {
    kModuleFormUnknown = 0, // functions found in a shared library
    kModuleFormTest = 1,    // void f(TXTestData *, TXTestError *)
    kModuleFormPrePost = 2, // int f(char *params, TXTestData *, TXTestError *)
};

struct BuiltinFunction {
    const char *name;
    int form;
    void (*address)();
};

// Registers (or replaces) the built-in module moduleName with its functions, which are
// copied. moduleName is reduced to its base name. Returns 0, or -1 for a missing name
// or a negative count. Each subsystem calls this from one explicit registration function.
int RegisterBuiltinModule(const char *moduleName, const BuiltinFunction *functions, int count);
// Forgets a built-in module (loaded references stay valid until released). Returns 0 or -1.
int UnregisterBuiltinModule(const char *moduleName);

// Loader codes returned by LoadExternalModuleEx.
enum ModuleLoadError : int {
    kModuleLoadOutOfMemory = -1,
    kModuleLoadFileNotFound = -2,
    kModuleLoadInvalidFormat = -4,
    kModuleLoadInvalidPath = -6,
    kModuleLoadCannotOpen = -8,
    kModuleLoadDllNotLoaded = -21,
};
// Lookup statuses of GetExternalModuleAddr.
enum ModuleLookupError : int {
    kModuleLookupInvalidId = -9,
    kModuleLookupNotDefined = -10,
};

// Loads the module named by pathName; returns a module id (0 or more) or a negative
// loader code: -6 for an empty or missing name, -2 when neither a built-in module nor
// the shared library exists, -21 when dlopen refuses the library. moduleHandle is the
// caller's instance handle and is not used.
int LoadExternalModuleEx(const char *pathName, void *moduleHandle);
// Address of the function name in a loaded module, or null with *status set to -9 (no
// such module id) or -10 (name not defined in the module); *status is 0 when found.
// status may be null.
void *GetExternalModuleAddr(int moduleId, const char *name, int *status);
// Form of a function of a loaded module: kModuleFormTest or kModuleFormPrePost for a
// built-in function, kModuleFormUnknown for a shared library's function or an unknown name.
int GetExternalModuleFunctionForm(int moduleId, const char *name);
// Drops one reference: 0 when the module was unloaded, the number of remaining
// references when positive, -9 for an id that names no loaded module.
int ReleaseExternalModule(int moduleId);
// 1 when the named module exists: its base name names a built-in module, or the named
// file or the shared library beside it exists.
int ExternalModuleExists(const char *pathName);

// Texts of the loader codes and of the lookup statuses; "Unknown error.  Error number
// out of range." for any other code.
const char *GetExternalModuleLoadErrorString(int code);
const char *GetExternalModuleLookupErrorString(int code);
