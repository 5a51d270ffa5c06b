/*
 * Turns toolbox error codes into fixed texts by searching a constant table, and maps errno values
 * to toolbox codes. The two functions share no changing state.
 */
#include "toolbox/toolbox.h"

#include <cerrno>

namespace {

struct ErrorText {
    int code;
    const char *text;
};

constexpr ErrorText kErrorTexts[] = {
    {0, "No error"},
    {-12, "Out of memory"},
    {-21, "Registry key creation or value setting failed"},
    {-65, "Null pointer passed"},
    {-91, "Too many files are open"},
    {-93, "Input/Output error"},
    {-94, "File not found"},
    {-95, "Access denied"},
    {-96, "File already exists"},
    {-97, "Disk is full"},
    {-98, "File is locked by another program"},
    {-100, "Bad path name"},
    {-5001, "Could Not Open File For Reading"},
    {-5002, "Error Reading From File"},
    {-5003, "Could Not Find Unused Temporary File Name"},
    {-5004, "Could Not Create Temporary File"},
    {-5005, "Incorrect File Format"},
    {-5006, "Unexpected End Of File"},
    {-5007, "Feature not available in 64-bit mode"},
    {-5021, "Invalid Integer Number"},
    {-5022, "Invalid Unsigned Integer Number"},
    {-5023, "Invalid Floating Point Number"},
    {-5024, "Invalid Boolean Value"},
    {-5025, "Missing Section"},
    {-5026, "Missing Item"},
    {-5027, "Unrecognized Value"},
};

} // namespace

const char *GetGeneralErrorString(int code) {
    for (const ErrorText &entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    // The table has no entries from -5008 to -5020, so -5010 gets this text, while -5030, outside
    // the range and the table, falls through to "Unknown error".
    if (code <= -5008 && code >= -5020)
        return "No description available. ";
    return "Unknown error";
}

// Call it only with the errno of a call that has just failed: 0 has no case of its own and would
// come back as kToolboxIOError, like other unlisted values.
int ToolboxErrorFromErrno(int err) {
    switch (err) {
    case ENOMEM:
        return kToolboxOutOfMemory;
    case EMFILE:
    case ENFILE:
        return kToolboxTooManyFiles;
    case ENOENT:
    case ENOTDIR:
        return kToolboxFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kToolboxAccessDenied;
    case EEXIST:
        return kToolboxFileExists;
    case ENOSPC:
    case EDQUOT:
        return kToolboxDiskFull;
    case ENAMETOOLONG:
    // EINVAL is grouped with an overlong name, so an invalid argument is reported as a bad path.
    case EINVAL:
        return kToolboxBadPathName;
    default:
        return kToolboxIOError;
    }
}
