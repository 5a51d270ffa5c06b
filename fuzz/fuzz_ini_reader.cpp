// The first byte picks the read block size, the object's sorting and the older build's
// behaviour; the rest is INI text. Everything read must be reachable by name and written back
// as whole lines.
#include "inifile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Source {
    const char *data;
    size_t size;
    size_t position;
    size_t chunk;
};

int ReadChunk(void *source, int maxBytes, int *bytesRead, char *buffer) {
    auto *s = static_cast<Source *>(source);
    // The last term keeps the copy inside the input; once it is used up, n is 0 and the call still
    // succeeds with zero bytes.
    size_t n = std::min({static_cast<size_t>(maxBytes), s->chunk, s->size - s->position});
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    *bytesRead = static_cast<int>(n);
    return 0;
}

// Joins the two interfaces: Ini_ReadGeneric asks for lines, and the LineFile passed as source
// builds them from ReadChunk's blocks.
int GetLine(void *source, char *buffer, int maxChars, int *endOfFile, int *lineNumber) {
    LineFile reader = static_cast<LineFile>(source);
    int status = LineFile_Read(reader, buffer, maxChars, nullptr, endOfFile);
    *lineNumber = LineFile_NumLinesRead(reader);
    return status;
}

int CheckLine(void *, const char *line) {
    if (std::strpbrk(line, "\r\n"))
        std::abort(); // a line break inside a written line could never be read back
    return 0;
}

// Sections and items are numbered from 1. Each name found by position must also be found by name,
// and each value is read through every typed getter; the conversions may fail on arbitrary text,
// so their results are not checked.
void VisitItems(IniText ini) {
    for (int s = 1; s <= Ini_NumberOfSections(ini); ++s) {
        char *section = nullptr;
        Ini_NthSectionName(ini, s, &section);
        for (int i = 1; i <= Ini_NumberOfItems(ini, section); ++i) {
            char *tag = nullptr;
            if (Ini_NthItemName(ini, section, i, &tag) != 1 || Ini_ItemExists(ini, section, tag) != 1)
                std::abort();
            char *text = nullptr;
            char buffer[16];
            int number = 0;
            double real = 0;
            Ini_GetPointerToString(ini, section, tag, &text);
            Ini_GetStringIntoBuffer(ini, section, tag, buffer, sizeof buffer);
            // The buffer holds 16 bytes, so a longer value may arrive cut short; comparing only
            // the buffer's length accepts any prefix of the full text.
            if (text && std::strncmp(text, buffer, std::strlen(buffer)) != 0)
                std::abort();
            Ini_GetInt(ini, section, tag, &number);
            Ini_GetDouble(ini, section, tag, &real);
            Ini_GetBoolean(ini, section, tag, &number);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    Ini_SetLegacyProfile(data[0] & 1);
    IniText ini = Ini_New((data[0] >> 1) & 1);
    // The upper six bits give blocks of 1 to 64 bytes, the added 1 ruling out empty blocks. A
    // first byte of 0x0D sets the legacy profile, passes 0 to Ini_New and reads 4 bytes at a time.
    Source source{reinterpret_cast<const char *>(data + 1), size - 1, 0,
                  static_cast<size_t>(data[0] >> 2) + 1};
    LineFile reader = LineFile_New(ReadChunk, &source);
    if (ini && reader) {
        Ini_ReadGeneric(ini, GetLine, reader);
        VisitItems(ini);
        Ini_WriteGeneric(ini, CheckLine, nullptr);
    }
    LineFile_Dispose(reader);
    Ini_Dispose(ini);
    return 0;
}
