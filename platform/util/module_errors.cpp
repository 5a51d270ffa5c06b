/*
 * Turns numeric loader codes into fixed English texts. Two tables pair codes with texts, one for
 * loading and one for lookup, and both public functions hand theirs to the same linear search. The
 * returned pointers refer to string literals, so callers must not free them and may keep them.
 */
#include "util/module_loader.h"

#include <cstddef>

namespace {

struct CodeText {
    int code;
    const char *text;
};

constexpr const char *kOutOfRange = "Unknown error.  Error number out of range.";

// Codes without a row, such as -3, -9 or 0, get the out-of-range text, so success has no text of
// its own.
constexpr CodeText kLoadErrors[] = {
    {-1, "Out of memory"},
    {-2, "File not found."},
    {-4, "Invalid file format."},
    {-6, "Invalid path name."},
    {-7, "Unknown file extension."},
    {-8, "Cannot open file."},
    {-11, "Open error on .pth file."},
    {-12, "Error reading .pth file."},
    {-13, "Invalid contents in .pth file."},
    {-14, "DLL header file contains a static function prototype."},
    {-15, "DLL function has an unsupported argument type."},
    {-16, "DLL had a variable argument function."},
    {-17, "DLL header contains a functions without a proper prototype."},
    {-18, "DLL function has an unsupported return type."},
    {-19, "A DLL function's argument or return type is a function pointer."},
    {-20, "A function in the DLL header file was not found in the DLL."},
    {-21, "Could not load the DLL."},
    {-22, "Could not find the DLL header file."},
    {-23, "Could not load the DLL header file (out of memory or the file is corrupted)."},
    {-24, "Syntax error in DLL header file."},
};

// Separate from the load table because the known codes differ: -9 has a text here but is out of
// range for a load, and -2 is the reverse.
constexpr CodeText kLookupErrors[] = {
    {-1, "Out of memory"},
    {-4, "Invalid file format."},
    {-5, "Undefined references."},
    {-8, "Cannot open file."},
    {-9, "Invalid module id."},
    {-10, "Identifier not defined globally in module"},
    {-25, "DLL initialization failed.  (e.g. DLL file not found)"},
    {-28, "In Borland mode, the run-time does not allow external modules to contain uninitialized"
          "definitions of global variables that have already been defined."},
};

// N is deduced from the array argument, so a table can gain rows without a count to update.
template <std::size_t N> const char *TextOf(const CodeText (&table)[N], int code) {
    for (const CodeText &entry : table)
        if (entry.code == code)
            return entry.text;
    return kOutOfRange;
}

} // namespace

const char *GetExternalModuleLoadErrorString(int code) {
    return TextOf(kLoadErrors, code);
}

const char *GetExternalModuleLookupErrorString(int code) {
    return TextOf(kLookupErrors, code);
}
