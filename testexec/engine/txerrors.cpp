// The engine's error codes, their texts, the message store and the warning store.
#include "txerrors.h"
#include "toolbox/toolbox.h"
#include "txerror_output.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <string>
#include <vector>

int gTXErrorReportOutput = 0;

namespace {

// Decides whether a report stores a text, whether it also joins the warnings, and how the third
// argument is read.
enum class Kind {
    Fixed,     // the text is returned directly, nothing is stored
    Formatted, // formatted from the arguments and stored under the code
    Warning,   // formatted, stored and added to the warnings
    Loader,    // as Warning; the third argument is a loader code turned into its text
    Lookup,    // as Warning; the third argument is a lookup status turned into its text
};

struct CodeText {
    int code;
    const char *text;
    Kind kind;
};

// The placeholders of each row set the number, order and types of the variable arguments a
// reporter must pass; the compiler does not check them against this table. A changed placeholder
// therefore needs every report of that code changed too. For the Loader and Lookup rows the third
// placeholder is written %s but takes an int.
constexpr CodeText kCodes[] = {
    {-1, "Out of memory", Kind::Fixed},
    {-2, "No Tests", Kind::Fixed},
    {-3, "List not empty.", Kind::Fixed},
    {-4, "Illegal pointer.", Kind::Fixed},
    {-5, "Clipboard empty.", Kind::Fixed},
    {-6, "No more tests.", Kind::Fixed},
    {-7, "Setup or cleanup function missing, name unknown.", Kind::Fixed},
    {-8, "Cannot add setup or cleanup function %s.  Test %s already exists.", Kind::Formatted},
    {-9, "Test %s (from %s) is not loaded.", Kind::Formatted},
    {-10, "Setup function %s (from %s) is not loaded.", Kind::Formatted},
    {-11, "Cleanup function %s (from %s) is not loaded.", Kind::Formatted},
    {-12, "Run Time Error in test %s (in file %s)", Kind::Formatted},
    {-13, "Unable to load test %s in file %s,(%s).", Kind::Loader},
    {-14, "Unable to load setup function %s in file %s,(%s).", Kind::Loader},
    {-15, "Unable to load cleanup function %s in file %s,(%s).", Kind::Loader},
    {-16, "Unable to load test %s in file %s,(%s).", Kind::Lookup},
    {-17, "Unable to load setup function %s in file %s,(%s).", Kind::Lookup},
    {-18, "Unable to load cleanup function %s in file %s,(%s).", Kind::Lookup},
    {-19, "Error reading file.", Kind::Fixed},
    {-20, "%s is not a test executive file.", Kind::Formatted},
    {-21, "Error writing to file.", Kind::Fixed},
    {-22, "Sequence setup function failed.", Kind::Fixed},
    {-23, "Sequence cleanup function failed.", Kind::Fixed},
    {-24, "Sequence-load setup function failed.", Kind::Fixed},
    {-25, "Sequence-unload cleanup function failed.", Kind::Fixed},
    {-26, "Test number out of range %d (first test %d last test %d).", Kind::Formatted},
    {-27, "Run time error in setup function %s (in file %s).", Kind::Formatted},
    {-28, "Run time error in cleanup function %s (in file %s).", Kind::Formatted},
    {-29, "Run time error in sequence setup function %s (in file %s).", Kind::Formatted},
    {-30, "Run time error in sequence cleanup function %s (in file %s).", Kind::Formatted},
    {-31, "Run time error in load-sequence setup function %s (in file %s).", Kind::Formatted},
    {-32, "Run time error in unload-sequence cleanup function %s (in file %s).", Kind::Formatted},
    {-33, "File version (%d) is greater than current version (%d).", Kind::Formatted},
    {-34, "Invalid limit specification for test %s.", Kind::Formatted},
    {-35, "Invalid test module.", Kind::Fixed},
    {-36, "Unable to open file %s.", Kind::Formatted},
    {-37, "Cannot find the sequence! (Sequence id %d)", Kind::Formatted},
    {-38, "Section [%s]missing from sequence file %s", Kind::Formatted},
    {-39, "No test, goto or subsequence found for position %d", Kind::Formatted},
    {-40, "Attempt to set read only value", Kind::Fixed},
    {-41, "Error unloading test", Kind::Fixed},
    {-42, "The sequence is currently running, recursion\nof subsequences is not supported.", Kind::Fixed},
    {-43, "Cannot find test or subsequence %s which is used by a preconditon.", Kind::Formatted},
    {-44, "Invalid paramter or parameter value.", Kind::Fixed},
    {-46, "The Engine UIR files cannot be found", Kind::Fixed},
    {1002, "Unable to open file %s.", Kind::Warning},
    {1003, "Attempt to use TX_Free on memory not allocated by TX_Malloc or TX_Realloc", Kind::Fixed},
};

constexpr const char *kUnknownError = "Unknown error %s.";
constexpr const char *kOutOfRange = "Unknown error.  Error number out of range.";
// Limit in bytes, without the terminating null, applied to formatted texts only.
constexpr size_t kMaxMessage = 255;

// Null means the code has no row here, as for -45 and 1001, whose texts come from the stores
// instead.
const CodeText *findCode(int code) {
    for (const CodeText &c : kCodes)
        if (c.code == code)
            return &c;
    return nullptr;
}

// The message store (at most one text per code, the newest replacing the older), the warnings in
// the order they were added, and the joined warning text of code 1001.
struct Stores {
    std::map<int, std::string> messages;
    std::vector<std::string> warnings;
    std::string joinedWarnings;
};

// Built on the first call, so reporting works even if TX_InitErrorReporting was not called before.
Stores &stores() {
    static Stores s;
    return s;
}

// Builds the text from the template, taking a char * for each %s and an int for each %d; the
// third argument of the loader and lookup codes is an int turned into its text. The template is
// always one of the fixed texts above, never a stored or outside text.
std::string formatMessage(const CodeText &c, va_list args) {
    std::string out;
    int argIndex = 0;
    for (const char *p = c.text; *p; ++p) {
        // A percent sign not followed by s or d is copied as it stands and takes no argument.
        if (p[0] != '%' || (p[1] != 's' && p[1] != 'd')) {
            out += *p;
            continue;
        }
        // Counts placeholders, not characters, so the third one can be recognised below. For -13
        // with "Volt", "a.dll" and -2 the result is "Unable to load test Volt in file a.dll,(File
        // not found.)."
        ++argIndex;
        // Tested before the kind, so a %d in any position prints the plain number: -26 with 9, 1,
        // 5 gives "Test number out of range 9 (first test 1 last test 5)."
        if (p[1] == 'd') {
            out += std::to_string(va_arg(args, int));
        } else if (argIndex == 3 && c.kind == Kind::Loader) {
            out += TX_GetLoaderErrorString(va_arg(args, int));
        } else if (argIndex == 3 && c.kind == Kind::Lookup) {
            out += TX_GetLookupErrorString(va_arg(args, int));
        } else {
            const char *s = va_arg(args, const char *);
            // Appending a null pointer to a std::string is undefined, so a null argument is
            // spelled out.
            out += s ? s : "(null)";
        }
        // Steps over the s or d; the loop's own increment steps past the percent sign.
        ++p;
    }
    // Cuts the end off long texts: for -36 the fixed start takes 20 bytes, so a 300-byte path
    // keeps its first 235 and the closing full stop is lost.
    if (out.size() > kMaxMessage)
        out.resize(kMaxMessage);
    return out;
}

} // namespace

// There is nothing to create here, since the stores come into being on first use.
extern "C" int TX_InitErrorReporting(void) {
    return 0;
}

extern "C" int TX_CleanupErrorReporting(void) {
    Stores &s = stores();
    // Swapping with temporaries gives the memory back, where clear() could keep the capacity of
    // the vector and the string. Pointers that TX_GetErrorString returned from the stores are
    // invalid afterwards; the fixed texts remain valid. Later reports simply fill the stores
    // again.
    std::map<int, std::string>().swap(s.messages);
    std::vector<std::string>().swap(s.warnings);
    std::string().swap(s.joinedWarnings);
    return 0;
}

// Looks up the code, stores its text if it is not a fixed one, then shows whatever
// TX_GetErrorString yields and hands the code back, so a caller can return the result directly.
extern "C" int TX_ReportEngineError(int code, ...) {
    const CodeText *c = findCode(code);
    try {
        Stores &s = stores();
        if (!c) {
            // -45, the codes below -46 and every code without a text of its own.
            s.messages[code] = kUnknownError;
        } else if (c->kind != Kind::Fixed) {
            va_list args;
            va_start(args, code);
            std::string text = formatMessage(*c, args);
            va_end(args);
            // The warnings get their copy before the text is moved into the message store; the
            // other order would add a moved-from string. Repeated warnings are all kept here and
            // reduced only when they are joined.
            if (c->kind != Kind::Formatted)
                s.warnings.push_back(text);
            s.messages[code] = std::move(text);
        }
    } catch (const std::bad_alloc &) {
        // The code is still returned; only its message is lost.
    }
    TXShowEngineError(TX_GetErrorString(code));
    return code;
}

extern "C" int TX_ReportToolboxError(int libraryCode) {
    try {
        // Every library code shares the single entry -45, so a new library error replaces the text
        // of the previous one.
        stores().messages[TX_ERR_TOOLBOX] = GetGeneralErrorString(libraryCode);
    } catch (const std::bad_alloc &) {
        // The code is still returned; only its message is lost.
    }
    // Code -45 has no row in the table, so this lookup reads the entry just stored.
    TXShowToolboxError(TX_GetErrorString(TX_ERR_TOOLBOX));
    return TX_ERR_TOOLBOX;
}

// Fixed texts come from the table and 1001 from the warnings; other codes come from the message
// store. A stored text's pointer holds until the same code is stored again or the stores are
// cleaned up, because adding other map entries does not move it.
extern "C" const char *TX_GetErrorString(int code) {
    const CodeText *c = findCode(code);
    if (c && c->kind == Kind::Fixed)
        return c->text;
    Stores &s = stores();
    // Reading this code consumes the warnings: a second call returns an empty text unless new ones
    // arrived in between. A caller that needs the text twice must keep a copy.
    if (code == TX_WARN_LOAD) {
        std::string joined;
        std::vector<std::string> seen;
        for (const std::string &w : s.warnings) {
            // Drops exact repeats and keeps the order of first appearance: A, B, A becomes
            // "\nA\nB", with a line break before the first one too.
            if (std::find(seen.begin(), seen.end(), w) != seen.end())
                continue;
            seen.push_back(w);
            joined += '\n';
            joined += w;
        }
        // Kept in the stores because the returned pointer must outlive this call; the next request
        // for 1001 replaces it.
        s.joinedWarnings = std::move(joined);
        s.warnings.clear();
        return s.joinedWarnings.c_str();
    }
    auto it = s.messages.find(code);
    // A code that was never stored gives an empty text, not null, so the result can be printed
    // directly.
    return it == s.messages.end() ? "" : it->second.c_str();
}

// Used for the third argument of -13 to -15. The numbers are separate from the engine's own codes:
// -2 is a missing file here but "No Tests" there. The results are literals that stay valid after
// cleanup.
extern "C" const char *TX_GetLoaderErrorString(int loaderCode) {
    switch (loaderCode) {
    case -1:
        return "Out of memory";
    case -2:
        return "File not found.";
    case -4:
        return "Invalid file format.";
    case -6:
        return "Invalid path name.";
    case -7:
        return "Unknown file extension.";
    case -8:
        return "Cannot open file.";
    case -11:
        return "Open error on .pth file.";
    case -12:
        return "Error reading .pth file.";
    case -13:
        return "Invalid contents in .pth file.";
    case -14:
        return "DLL header file contains a static function prototype.";
    case -15:
        return "DLL function has an unsupported argument type.";
    case -16:
        return "DLL had a variable argument function.";
    case -17:
        return "DLL header contains a functions without a proper prototype.";
    case -18:
        return "DLL function has an unsupported return type.";
    case -19:
        return "A DLL function's argument or return type is a function pointer.";
    case -20:
        return "A function in the DLL header file was not found in the DLL.";
    case -21:
        return "Could not load the DLL.";
    case -22:
        return "Could not find the DLL header file.";
    case -23:
        return "Could not load the DLL header file (out of memory or the file is corrupted).";
    case -24:
        return "Syntax error in DLL header file.";
    // Catches the gaps such as -3 and -5 as well as 0 and positive values.
    default:
        return kOutOfRange;
    }
}

// Used for the third argument of -16 to -18. Its numbering differs from the loader's, so the two
// cannot be swapped: -2 has a text there but falls to the default here, and -10 is the reverse.
extern "C" const char *TX_GetLookupErrorString(int lookupStatus) {
    switch (lookupStatus) {
    case -1:
        return "Out of memory";
    case -4:
        return "Invalid file format.";
    case -5:
        return "Undefined references.";
    case -8:
        return "Cannot open file.";
    case -9:
        return "Invalid module id.";
    case -10:
        return "Identifier not defined globally in module";
    case -25:
        return "DLL initialization failed.  (e.g. DLL file not found)";
    case -28:
        return "In Borland mode, the run-time does not allow external modules to contain "
               "uninitializeddefinitions of global variables that have already been defined.";
    default:
        return kOutOfRange;
    }
}
