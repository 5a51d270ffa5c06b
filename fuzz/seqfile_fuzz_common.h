// Shared by the sequence file fuzz targets: INI text in and out of memory, and the check that a
// sequence read without failure writes out and reads back to the same text.
#pragma once

#include "sequence_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace seqfilefuzz {

struct Source {
    const char *data;
    size_t size;
    size_t position;
};

inline int ReadChunk(void *source, int maxBytes, int *bytesRead, char *buffer) {
    auto *s = static_cast<Source *>(source);
    const size_t n = std::min(static_cast<size_t>(maxBytes), s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    *bytesRead = static_cast<int>(n);
    return 0;
}

inline int GetLine(void *source, char *buffer, int maxChars, int *endOfFile, int *lineNumber) {
    auto reader = static_cast<LineFile>(source);
    const int status = LineFile_Read(reader, buffer, maxChars, nullptr, endOfFile);
    *lineNumber = LineFile_NumLinesRead(reader);
    return status;
}

inline int PutLine(void *destination, const char *line) {
    *static_cast<std::string *>(destination) += std::string(line) + "\r\n";
    return 0;
}

// A sorted INI object holding the text; null when the text could not be read.
inline IniText ReadIni(const std::string &text) {
    IniText ini = Ini_New(1);
    Source source{text.data(), text.size(), 0};
    LineFile reader = LineFile_New(ReadChunk, &source);
    const int status = ini && reader ? Ini_ReadGeneric(ini, GetLine, reader) : -1;
    LineFile_Dispose(reader);
    if (status < 0) {
        Ini_Dispose(ini);
        return nullptr;
    }
    return ini;
}

// The text form of a loaded sequence; false when the writer refuses it.
inline bool TryWriteText(int seqId, std::string &text) {
    IniText ini = Ini_New(1);
    const bool ok = ini && TXWriteSequenceText(*TX_FindSequence(seqId), ini, "fuzz.squ") == 0 &&
                    Ini_WriteGeneric(ini, PutLine, &text) == 0;
    Ini_Dispose(ini);
    return ok;
}

inline std::string WriteText(int seqId) {
    std::string text;
    if (!TryWriteText(seqId, text))
        std::abort();
    return text;
}

// Reads a text that the writer produced; aborts when that fails.
inline int ReadWrittenText(const std::string &text) {
    IniText ini = ReadIni(text);
    int seqId = -1;
    if (!ini || TXReadSequenceText(ini, &seqId) != 0)
        std::abort();
    Ini_Dispose(ini);
    return seqId;
}

// A sequence that was read from text must write out, read back and write out again to the same
// text.
inline void CheckRoundTrip(int seqId) {
    const std::string first = WriteText(seqId);
    TX_UnregisterSequence(seqId);
    const int again = ReadWrittenText(first);
    if (WriteText(again) != first)
        std::abort();
    TX_UnregisterSequence(again);
}

} // namespace seqfilefuzz
