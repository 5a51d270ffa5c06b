#pragma once
// Numeric arrays to and from ASCII files: one value per line, each in a field of constant
// width. The station keeps its calibration tables in this form.

#include <string>

enum ArrayDataType : int {
    kArrayDouble = 2,  // double elements (the value of the panels' kArrayDouble)
    kArrayInteger = 1, // int elements (the value of the panels' kArrayInteger)
};

enum ArrayFileAction : int {
    kArrayFileTruncate = 0, // the file is replaced, through a temporary file renamed over it
    kArrayFileAppend = 1,   // the values are added at its end
};

enum FormatIOError : int {
    kFormatIOCannotOpen = -1,   // the file cannot be opened or written
    kFormatIOBadArgument = -2,  // null array, unknown type, negative count or width
    kFormatIOTooFewValues = -3, // the file ended (or held no number) before the count was read
};

// Writes count elements of array, one per line, right-aligned in fields of fieldWidth
// characters (doubles with 6 decimals, ints as decimal integers; a value wider than the
// field keeps all its digits). A truncating write goes through a temporary file that is on
// the disk before it takes the file's place. Returns 0 or a negative FormatIOError.
int ArrayToFile(const char *fileName, const void *array, int dataType, int count, int fieldWidth,
                int fileAction);

// Reads count values, one per line (blanks around a value are allowed), into array. array is
// written only when all count values were read. Returns 0 or a negative FormatIOError.
int FileToArray(const char *fileName, void *array, int dataType, int count);
