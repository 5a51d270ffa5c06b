/*
 * Turns INI objects into strings that tests can compare, and feeds them text from memory instead
 * of files. Reading runs through three layers: Ini_ReadGeneric asks GetLine for a line, GetLine
 * asks the LineFile reader, and the reader fetches blocks through ReadMemory. Writing is a single
 * step, with AppendLine collecting the lines. The callbacks get their state through untyped
 * pointers, so each pointer must match the type its callback casts to.
 */
#include "ini_test_util.h"

#include <algorithm>
#include <cstring>

namespace initest {

// Positions count from 1. Items are fetched by section name and tag, so where names repeat, the
// lookup decides which value is printed. Values appear without quotes, so q="5" and q=5 look alike
// here.
std::string Dump(IniText object) {
    std::string out;
    for (int s = 1; s <= Ini_NumberOfSections(object); ++s) {
        char *section = nullptr;
        Ini_NthSectionName(object, s, &section);
        out += "[" + std::string(section) + "]";
        for (int i = 1; i <= Ini_NumberOfItems(object, section); ++i) {
            char *tag = nullptr;
            Ini_NthItemName(object, section, i, &tag);
            char *value = nullptr;
            Ini_GetPointerToRawString(object, section, tag, &value);
            out += std::string(tag) + "=" + value + ";";
        }
    }
    return out;
}

namespace {
int AppendLine(void *destination, const char *line) {
    *static_cast<std::string *>(destination) += std::string(line) + "\r\n";
    // Zero lets the writer go on; an error status would end it.
    return 0;
}

struct StringSource {
    LineFile reader;
};

int GetLine(void *source, char *buffer, int maxChars, int *endOfFile, int *lineNumber) {
    auto *s = static_cast<StringSource *>(source);
    // The read must come before the count, so that the count is the number of the line just
    // delivered.
    int status = LineFile_Read(s->reader, buffer, maxChars, nullptr, endOfFile);
    *lineNumber = LineFile_NumLinesRead(s->reader);
    return status;
}
} // namespace

std::string WriteToString(IniText object) {
    std::string out;
    Ini_WriteGeneric(object, AppendLine, &out);
    return out;
}

int ReadFromString(IniText object, const std::string &text) {
    // The reader holds a pointer to memory, so memory has to live until LineFile_Dispose.
    MemorySource memory{text};
    StringSource source{LineFile_New(ReadMemory, &memory)};
    int status = Ini_ReadGeneric(object, GetLine, &source);
    LineFile_Dispose(source.reader);
    return status;
}

int ReadMemory(void *source, int maxBytes, int *bytesRead, char *buffer) {
    auto *memory = static_cast<MemorySource *>(source);
    // With failAfter 1 the first read succeeds and lowers it to 0, and the second fails. A
    // negative value matches neither test, so reads go on without limit.
    if (memory->failAfter == 0)
        return -5002;
    if (memory->failAfter > 0)
        --memory->failAfter;
    // Once all data is handed out the last term is 0, and the read succeeds with 0 bytes.
    size_t n =
        std::min({static_cast<size_t>(maxBytes), memory->chunk, memory->data.size() - memory->position});
    std::memcpy(buffer, memory->data.data() + memory->position, n);
    memory->position += n;
    *bytesRead = static_cast<int>(n);
    return 0;
}

} // namespace initest
