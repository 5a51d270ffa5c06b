/* INI text store: an ordered list of named sections, each an ordered list of items (a tag and a
 * text value), read and written as INI text and as a registry key.
 *
 * Every value is kept as text. Strings put with Ini_PutString are escaped and read back unescaped
 * by Ini_GetPointerToString, Ini_GetStringCopy and Ini_GetStringIntoBuffer; raw strings are kept
 * exactly as given. Functions return 0 (or a count, or 1 for "found") on success and a negative
 * code on failure; see IniErrorCode. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IniTextStruct *IniText;
typedef struct LineFileStruct *LineFile;

/* Codes the store returns; the texts of the -5001 to -5024 range come from the toolbox. */
enum IniErrorCode {
    INI_ERR_OUT_OF_MEMORY = -12,
    INI_ERR_REGISTRY_WRITE = -21,
    INI_ERR_NULL_ARGUMENT = -65,
    INI_ERR_IO = -93,
    INI_ERR_NOT_FOUND = -94,
    INI_ERR_PERMISSION_DENIED = -95,
    INI_ERR_DISK_FULL = -97,
    INI_ERR_OPEN_FOR_READING = -5001,
    INI_ERR_READING_FILE = -5002,
    INI_ERR_NO_TEMP_FILE_NAME = -5003,
    INI_ERR_CREATE_TEMP_FILE = -5004,
    INI_ERR_INVALID_INTEGER = -5021,
    INI_ERR_INVALID_UNSIGNED = -5022,
    INI_ERR_INVALID_DOUBLE = -5023,
    INI_ERR_INVALID_BOOLEAN = -5024,
    /* A raw value, tag or section name holding CR or LF: it would split its line. */
    INI_ERR_BAD_TEXT = -5027,
    /* The function does not exist in the older build (Ini_SetLegacyProfile). */
    INI_ERR_NOT_AVAILABLE = -5007
};

/* Root keys of Ini_ReadFromRegistry and Ini_WriteToRegistry. */
enum IniRegistryRoot {
    INI_ROOT_CLASSES_ROOT = 0,
    INI_ROOT_CURRENT_USER = 1,
    INI_ROOT_LOCAL_MACHINE = 2,
    INI_ROOT_USERS = 3
};

/* filter(object, data, section name): 0 skips the section and its items while reading. */
typedef int (*Ini_SectionFilterFunc)(IniText object, void *data, const char *sectionName);
/* Reads the next line (at most maxChars characters; the buffer holds maxChars + 1 bytes). Sets
 * *endOfFile when there is no further line (the buffer is then ignored) and *lineNumber to the
 * line's number. Returns 0 or a negative code, which ends the reading. */
typedef int (*Ini_LineGetterFunc)(void *source, char *buffer, int maxChars, int *endOfFile, int *lineNumber);
/* Writes one line; the line carries no terminator. Returns 0 or a negative code. */
typedef int (*Ini_LinePutterFunc)(void *destination, const char *line);
/* Reads up to maxBytes bytes into buffer and stores the count (0 at the end). 0 or a negative code. */
typedef int (*LineFile_ReadFunc)(void *source, int maxBytes, int *bytesRead, char *buffer);

/* The older build's behaviour (set once by that program's main): comments are dropped on reading and
 * never written, a replaced item moves to the end of its section, text is handled byte by byte, and
 * the 64-bit getters, Ini_CopySectionEx and the registry forms are not available. */
void Ini_SetLegacyProfile(int on);
int Ini_LegacyProfile(void);

/* Object, tokens and structure */
IniText Ini_New(int sorted);
void Ini_Dispose(IniText object);
int Ini_SetTokens(IniText object, char sectionStart, char sectionEnd, const char *separator,
                  const char *comment);
int Ini_SetSectionFilter(IniText object, Ini_SectionFilterFunc filter, void *data);
int Ini_SetDuplicateChecking(IniText object, int on);
void Ini_Sort(IniText object);
void Ini_DisableSorting(IniText object);
int Ini_SortInternally(IniText object);
void Ini_DisableInternalSorting(IniText object);
int Ini_NumberOfSections(IniText object);
/* The names given by Ini_NthSectionName and Ini_NthItemName are the object's own texts, to be read
 * only: the items of one tag share a single copy of it. */
int Ini_NthSectionName(IniText object, int n, char **name);
int Ini_SectionExists(IniText object, const char *section);
int Ini_NumberOfItems(IniText object, const char *section);
int Ini_NthItemName(IniText object, const char *section, int n, char **tag);
int Ini_ItemExists(IniText object, const char *section, const char *tag);
int Ini_ItemOrMultiLineItemExists(IniText object, const char *section, const char *tag);
int Ini_LineOfLastAccess(IniText object);
int Ini_RemoveSection(IniText object, const char *section);
int Ini_RemoveItem(IniText object, const char *section, const char *tag);
int Ini_CopySection(IniText from, const char *section, IniText to, int overwrite);
int Ini_CopySectionEx(IniText from, const char *fromSection, IniText to, const char *toSection,
                      int overwrite);

/* Putters: 0 or a negative code. A raw value or a name holding CR or LF is refused with
 * INI_ERR_BAD_TEXT: it would split the line and could not be read back. */
int Ini_PutString(IniText object, const char *section, const char *tag, const char *value);
int Ini_PutRawString(IniText object, const char *section, const char *tag, const char *value);
int Ini_PutInt(IniText object, const char *section, const char *tag, int value);
int Ini_PutUInt(IniText object, const char *section, const char *tag, unsigned int value);
int Ini_PutDouble(IniText object, const char *section, const char *tag, double value);
int Ini_PutBoolean(IniText object, const char *section, const char *tag, int value);
int Ini_PutData(IniText object, const char *section, const char *tag, const void *data, int size);

/* Getters: 1 found, 0 missing (outputs of the numeric getters unchanged), or a negative code.
 * Copies are released with free(). */
int Ini_GetPointerToRawString(IniText object, const char *section, const char *tag, char **value);
int Ini_GetPointerToString(IniText object, const char *section, const char *tag, char **value);
int Ini_GetStringCopy(IniText object, const char *section, const char *tag, char **value);
int Ini_GetRawStringCopy(IniText object, const char *section, const char *tag, char **value);
int Ini_GetStringIntoBuffer(IniText object, const char *section, const char *tag, char *buffer,
                            int bufferSize);
int Ini_GetRawStringIntoBuffer(IniText object, const char *section, const char *tag, char *buffer,
                               int bufferSize);
int Ini_GetInt(IniText object, const char *section, const char *tag, int *value);
int Ini_GetUInt(IniText object, const char *section, const char *tag, unsigned int *value);
int Ini_GetInt64(IniText object, const char *section, const char *tag, long long *value);
int Ini_GetUInt64(IniText object, const char *section, const char *tag, unsigned long long *value);
int Ini_GetDouble(IniText object, const char *section, const char *tag, double *value);
int Ini_GetBoolean(IniText object, const char *section, const char *tag, int *value);
int Ini_GetData(IniText object, const char *section, const char *tag, void **data, int *size);

/* Text and registry forms */
int Ini_ReadFromFile(IniText object, const char *path);
int Ini_WriteToFile(IniText object, const char *path);
int Ini_ReadGeneric(IniText object, Ini_LineGetterFunc getter, void *source);
int Ini_WriteGeneric(IniText object, Ini_LinePutterFunc putter, void *destination);
int Ini_ReadFromRegistry(IniText object, int rootKey, const char *subkeyPath);
int Ini_WriteToRegistry(IniText object, int rootKey, const char *subkeyPath);

/* Line reader: lines end at CR, LF, CR LF, LF CR or NUL. */
LineFile LineFile_New(LineFile_ReadFunc read, void *source);
void LineFile_Dispose(LineFile reader);
int LineFile_ReadFromFile(void *stream, int maxBytes, int *bytesRead, char *buffer);
/* Stores at most maxChars characters and a terminator (buffer of maxChars + 1 bytes); the rest of a
 * longer line is dropped. *numChars gets the count stored. *endOfFile is set only by a call that finds
 * no further line. */
int LineFile_Read(LineFile reader, char *buffer, int maxChars, int *numChars, int *endOfFile);
int LineFile_ReadNonEmpty(LineFile reader, char *buffer, int maxChars, int *numChars, int *endOfFile);
int LineFile_NumLinesRead(LineFile reader);
long LineFile_OffsetOfLastLine(LineFile reader);
int LineFile_NumExtraLineTermChars(LineFile reader);
long LineFile_NumCharsInEmptyLines(LineFile reader);

#ifdef __cplusplus
}
#endif
