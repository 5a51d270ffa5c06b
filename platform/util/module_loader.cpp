/*
 * Resolves module names to small integer ids and function names to addresses. A load turns the
 * path into a base name, tries the registered built-in tables and then a shared library; either
 * way the result is an entry in gLoaded, which the address, form and release calls find by id. One
 * mutex guards both maps and the id counter, and the internal helpers that touch them expect it to
 * be held already. Entries are counted, so each successful load needs its own release.
 */
#include "util/module_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Function {
    std::string name;
    int form;
    void (*address)();
};

struct BuiltinModule {
    std::vector<Function> functions;
};

// One of builtin and library is set, and lookups choose their path by testing builtin. The
// shared_ptr keeps a function table alive after its name is unregistered or registered again.
struct LoadedModule {
    std::string key; // identifies the module: built-in base name or library path
    int references = 0;
    std::shared_ptr<const BuiltinModule> builtin; // set for a built-in module
    void *library = nullptr;                      // dlopen handle otherwise
};

std::mutex gMutex;
std::map<std::string, std::shared_ptr<const BuiltinModule>> gBuiltins; // by lower-case base name
std::map<int, LoadedModule> gLoaded;
// Ids only count upwards, so a released id is not handed to a later module and lookups with it
// report -9.
int gNextId = 0;

// "C:\Seq\Cal.obj" -> folder "C:/Seq/", base "Cal".
void SplitModulePath(const char *pathName, std::string &folder, std::string &base) {
    std::string path(pathName);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the last extension goes: "a.b.obj" gives "a.b". A leading point is kept, so ".obj"
    // stays whole, and a path ending in a slash gives an empty base, which callers reject.
    std::size_t point = base.find_last_of('.');
    if (point != std::string::npos && point > 0)
        base.erase(point);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string BuiltinKey(const char *name) {
    std::string folder, base;
    SplitModulePath(name, folder, base);
    return Lower(base);
}

bool IsRegularFile(const std::string &path) {
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Id of an already loaded module with this key, after counting one more reference; else -1.
int Reuse(const std::string &key) {
    for (auto &[id, module] : gLoaded)
        if (module.key == key) {
            ++module.references;
            return id;
        }
    return -1;
}

int Add(LoadedModule module) {
    module.references = 1;
    int id = gNextId++;
    gLoaded.emplace(id, std::move(module));
    return id;
}

int LoadLibrary(const std::string &libraryPath) {
    if (!IsRegularFile(libraryPath))
        return kModuleLoadFileNotFound;
    std::error_code error;
    // The canonical path resolves links and relative parts, so two spellings of one library share
    // an entry. The "so:" prefix keeps these keys apart from the "builtin:" ones.
    std::string key = "so:" + std::filesystem::canonical(libraryPath, error).string();
    if (int id = Reuse(key); id >= 0)
        return id;
    std::ifstream in(libraryPath, std::ios::binary);
    if (!in)
        return kModuleLoadCannotOpen;
    char magic[4] = {};
    // The first four bytes must be the ELF signature, which separates a wrong file format (-4)
    // from a library that dlopen refuses (-21). The literal is split because the E would otherwise
    // be read as a further hex digit of \x7f.
    if (!in.read(magic, sizeof magic) || std::string(magic, 4) != "\x7f"
                                                                  "ELF")
        return kModuleLoadInvalidFormat;
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from satisfying those of libraries loaded afterwards.
    void *library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return kModuleLoadDllNotLoaded;
    return Add({key, 0, nullptr, library});
}

} // namespace

int RegisterBuiltinModule(const char *moduleName, const BuiltinFunction *functions, int count) {
    if (moduleName == nullptr || BuiltinKey(moduleName).empty() || count < 0 ||
        (count > 0 && functions == nullptr))
        return -1;
    auto module = std::make_shared<BuiltinModule>();
    // Entries lacking a name or an address are skipped, and the registration still succeeds.
    for (int i = 0; i < count; ++i)
        if (functions[i].name != nullptr && functions[i].address != nullptr)
            module->functions.push_back({functions[i].name, functions[i].form, functions[i].address});
    std::lock_guard lock(gMutex);
    // Replacing the table affects later loads only; modules already loaded hold the earlier one.
    gBuiltins[BuiltinKey(moduleName)] = std::move(module);
    return 0;
}

int UnregisterBuiltinModule(const char *moduleName) {
    if (moduleName == nullptr)
        return -1;
    std::lock_guard lock(gMutex);
    return gBuiltins.erase(BuiltinKey(moduleName)) > 0 ? 0 : -1;
}

int LoadExternalModuleEx(const char *pathName, void * /*moduleHandle*/) {
    if (pathName == nullptr)
        return kModuleLoadInvalidPath;
    std::string folder, base;
    SplitModulePath(pathName, folder, base);
    if (base.empty())
        return kModuleLoadInvalidPath;
    std::lock_guard lock(gMutex);
    try {
        // The table is searched in lower case, but the library path keeps the caller's spelling:
        // "C:\Seq\Cal.obj" is looked up as "cal" and then as "C:/Seq/Cal.so".
        if (auto found = gBuiltins.find(Lower(base)); found != gBuiltins.end()) {
            // A module registered again under the same name is a new module.
            std::string key = "builtin:" + Lower(base) + "@" +
                              std::to_string(reinterpret_cast<std::uintptr_t>(found->second.get()));
            // The table's address is a sound key because a loaded entry owns its table, so no
            // newer table can occupy that address while the entry exists.
            if (int id = Reuse(key); id >= 0)
                return id;
            return Add({key, 0, found->second, nullptr});
        }
        return LoadLibrary(folder + base + ".so");
    } catch (const std::bad_alloc &) {
        return kModuleLoadOutOfMemory;
    }
}

void *GetExternalModuleAddr(int moduleId, const char *name, int *status) {
    int ignored = 0;
    int &result = status != nullptr ? *status : ignored;
    std::lock_guard lock(gMutex);
    auto found = gLoaded.find(moduleId);
    if (found == gLoaded.end()) {
        result = kModuleLookupInvalidId;
        return nullptr;
    }
    // Set before the search, so every miss below, including an empty name, already carries -10.
    result = kModuleLookupNotDefined;
    if (name == nullptr || *name == '\0')
        return nullptr;
    const LoadedModule &module = found->second;
    if (module.builtin != nullptr) {
        for (const Function &function : module.builtin->functions)
            if (function.name == name) {
                result = 0;
                return reinterpret_cast<void *>(function.address);
            }
        return nullptr;
    }
    void *address = dlsym(module.library, name);
    if (address != nullptr)
        result = 0;
    return address;
}

int GetExternalModuleFunctionForm(int moduleId, const char *name) {
    std::lock_guard lock(gMutex);
    auto found = gLoaded.find(moduleId);
    if (found == gLoaded.end() || found->second.builtin == nullptr || name == nullptr)
        return kModuleFormUnknown;
    for (const Function &function : found->second.builtin->functions)
        if (function.name == name)
            return function.form;
    return kModuleFormUnknown;
}

int ReleaseExternalModule(int moduleId) {
    std::lock_guard lock(gMutex);
    auto found = gLoaded.find(moduleId);
    if (found == gLoaded.end())
        return kModuleLookupInvalidId;
    // With two references the first release returns 1 and keeps the module; the second unloads it
    // and returns 0. Addresses obtained from a library must not be used after that.
    if (--found->second.references > 0)
        return found->second.references;
    if (found->second.library != nullptr)
        dlclose(found->second.library);
    gLoaded.erase(found);
    return 0;
}

int ExternalModuleExists(const char *pathName) {
    if (pathName == nullptr || *pathName == '\0')
        return 0;
    std::string folder, base;
    SplitModulePath(pathName, folder, base);
    {
        // The lock covers just the table lookup; the file checks below use local strings and need
        // none.
        std::lock_guard lock(gMutex);
        if (gBuiltins.count(Lower(base)) > 0)
            return 1;
    }
    std::string path(pathName);
    std::replace(path.begin(), path.end(), '\\', '/');
    return IsRegularFile(path) || IsRegularFile(folder + base + ".so") ? 1 : 0;
}
