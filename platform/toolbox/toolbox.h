#pragma once
// The programmer's toolbox: item lists of fixed-size items, small text helpers and
// file helpers, with the library's error codes and texts.

#include <cstddef>
#include <cstdio>
#include <string>

// ---------------------------------------------------------------------------
// Error codes of the library (0 is success). The -1 to -100 range covers general
// and file-system failures, the -5000 range the text-file and INI readers.
enum ToolboxError : int {
    kToolboxNoError = 0,
    kToolboxOutOfMemory = -12,
    kToolboxRegistryError = -21,
    kToolboxNullPointer = -65,
    kToolboxTooManyFiles = -91,
    kToolboxIOError = -93,
    kToolboxFileNotFound = -94,
    kToolboxAccessDenied = -95,
    kToolboxFileExists = -96,
    kToolboxDiskFull = -97,
    kToolboxFileLocked = -98,
    kToolboxBadPathName = -100,
    kToolboxCouldNotOpenFileForReading = -5001,
    kToolboxErrorReadingFile = -5002,
    kToolboxNoUnusedTempFileName = -5003,
    kToolboxCouldNotCreateTempFile = -5004,
    kToolboxIncorrectFileFormat = -5005,
    kToolboxUnexpectedEndOfFile = -5006,
    kToolboxInvalidInteger = -5021,
    kToolboxInvalidUnsignedInteger = -5022,
    kToolboxInvalidDouble = -5023,
    kToolboxInvalidBoolean = -5024,
    kToolboxMissingSection = -5025,
    kToolboxMissingItem = -5026,
    kToolboxUnrecognizedValue = -5027,
};

// Text of a library error code; never null.
const char *GetGeneralErrorString(int code);

// Library code for an errno value of a failed file operation.
int ToolboxErrorFromErrno(int err);

// ---------------------------------------------------------------------------
// Item lists: items of one fixed size held by value. Positions are 1-based;
// wherever a position is taken, -1 (kFrontOfList) means the front and 0
// (kEndOfList) the end.
enum : long { kFrontOfList = -1, kEndOfList = 0 };

struct ItemList;
using ListType = ItemList *;
// Compares two items: negative, zero or positive like strcmp.
using CompareFunction = int (*)(const void *a, const void *b);

// A new empty list, or null for an item size of 0 or when memory runs out.
ListType ListCreate(std::size_t itemSize);
// Frees the list; null is ignored. Items are plain bytes: nothing they point to is freed.
void ListDispose(ListType list);
// Number of items; 0 for null.
std::size_t ListNumItems(ListType list);
std::size_t ListGetItemSize(ListType list);
// Copies the item in before the item at position (1..count), at the front (-1), or at
// the end (0 or count+1). Returns 1, or 0 for a position beyond count+1 or null arguments.
int ListInsertItem(ListType list, const void *item, long position);
// Copies the item at position out (-1 front, 0 end). Returns 1, or 0 when there is none.
int ListGetItem(ListType list, void *item, long position);
// Overwrites the item at position (-1 front, 0 end). Returns 1, or 0 when there is none.
int ListReplaceItem(ListType list, const void *item, long position);
// Removes the item at position (-1 front, 0 end), copying it out first when item is
// not null. Returns 1, or 0 when there is none.
int ListRemoveItem(ListType list, void *item, long position);
// Removes every item.
void ListClear(ListType list);
// Address of the item inside the list, valid until the list changes; -1 and 0 give
// the first and last item; null outside 1..count (and for an empty list).
void *ListGetPtrToItem(ListType list, long position);
// First position at or after startPosition (-1 or 0 mean 1) whose item compares equal
// to item (compare null: byte-wise), or 0 when there is none.
long ListFindItem(ListType list, const void *item, long startPosition, CompareFunction compare);
// Position of an item equal to item in a list sorted by compare (binary search), or 0.
long ListBinSearch(ListType list, const void *item, CompareFunction compare);
// Inserts the item after every item that compares less or equal, keeping a sorted list
// sorted. Returns its position, or 0 on failure.
long ListInsertInOrder(ListType list, const void *item, CompareFunction compare);
// Sorts the list by compare (stable).
void ListQuickSort(ListType list, CompareFunction compare);

// ---------------------------------------------------------------------------
// Text helpers.

// A fresh copy made with malloc (release with free), or null for null.
char *StrDup(const char *text);
// Compares ignoring letter case; null sorts before any text. Negative, 0 or positive.
int StrICmp(const char *a, const char *b);
// Copies at most destSize-1 bytes of source into dest and always terminates it
// (nothing is written for a destSize of 0).
void StringCopyMax(char *dest, const char *source, std::size_t destSize);
// Removes white space at both ends of text, in place; null is ignored.
void RemoveSurroundingWhiteSpace(char *text);
// 1 when text holds a character other than white space, else 0.
int HasNonWhiteSpace(const char *text);
// printf-style formatting into a text of whatever length the values need: a number is never
// cut to fit a buffer.
std::string FormatText(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// File helpers.

// 1 when path names an existing regular file (its size in *size when size is given),
// 0 when it does not (size -1).
int FileExists(const char *path, long *size);

// Whether path may be written: *writable is 1 for an existing file with a write
// permission bit that this process may write, or for a missing file in a writable
// folder. Returns 0, or a negative code when the state cannot be determined.
int GetFileWritability(const char *path, int *writable);

// Creates a new file named prefix + the first unused number from 0 to 999 + "." +
// extension in folder (exclusively: an existing file is never opened) and opens it
// with fopenMode. Returns 0 with the path and the stream, -5003 when all names are
// taken, -5004 when the file cannot be created, -65 for null arguments.
// The stream holds a lock on the file while it is open. Temporary files of the same
// prefix and extension that nobody holds and that have not changed for
// kStaleTemporarySeconds were left by a writer that died: they are removed first, so
// that they never block a later write.
int CreateAndOpenTemporaryFile(const char *folder, const char *prefix, const char *extension,
                               const char *fopenMode, std::string *path, FILE **stream);
inline constexpr int kStaleTemporarySeconds = 5;

// Puts the file source in place of target in one step: flushes source to disk, then
// renames it over target (the target is never removed first, so a failure leaves the
// old target whole). Returns 0 or a negative code; on failure source is left in place.
int DeleteAndRename(const char *source, const char *target);

// Writes bytes to path atomically: a temporary file beside path (prefix + number +
// ".TMP"), flushed to disk, then renamed over path, and the folder flushed. The new file
// keeps the permission bits of the file it replaces; a new file gets newFileMode when it
// is 0 or more (else the usual mode under the umask). On failure the temporary file is
// removed and path is unchanged. Returns 0 or a negative code.
int WriteFileAtomically(const char *path, const std::string &bytes, const char *tempPrefix,
                        int newFileMode = -1);
