// Line reader over a byte source read in blocks: lines end at CR, LF, CR LF, LF CR or NUL.
#include "ini_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

struct LineFileStruct {
    LineFile_ReadFunc read = nullptr;
    void *source = nullptr;
    char block[2048];
    int left = 0;     // bytes not yet taken from block
    int position = 0; // next byte in block
    bool atEnd = false;
    int linesRead = 0;
    long bytesRead = 0;  // bytes taken so far
    char lastEnd = '\0'; // byte that ended the previous line
    long lastLineOffset = 0;
    int extraTermChars = 0;
    long charsInEmptyLines = 0;
};

namespace {

// Next byte of the source: 1 with a byte, 0 at the end, or a negative code.
int NextByte(LineFileStruct *reader, char *byte) {
    if (reader->left == 0) {
        if (reader->atEnd)
            return 0;
        int got = 0;
        int status =
            reader->read(reader->source, static_cast<int>(sizeof reader->block), &got, reader->block);
        if (status < 0)
            return status;
        if (got <= 0 || got > static_cast<int>(sizeof reader->block)) {
            reader->atEnd = true;
            return 0;
        }
        reader->left = got;
        reader->position = 0;
    }
    *byte = reader->block[reader->position++];
    --reader->left;
    ++reader->bytesRead;
    return 1;
}

// Peeks at the next byte without taking it (same results as NextByte).
int PeekByte(LineFileStruct *reader, char *byte) {
    int status = NextByte(reader, byte);
    if (status == 1) {
        --reader->position;
        ++reader->left;
        --reader->bytesRead;
    }
    return status;
}

bool IsTerminator(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

struct LineResult {
    int status = 0;     // 0 or a negative code
    bool found = false; // a line (perhaps empty) was read
    bool blank = true;  // the whole line held only white space
    long bytes = 0;     // bytes the line took, terminators included
};

LineResult ReadLine(LineFileStruct *reader, char *buffer, int maxChars, int *numChars) {
    LineResult result;
    int stored = 0;
    char c = 0;
    long start = reader->bytesRead;
    reader->extraTermChars = 0;

    // The second half of a CR LF or LF CR pair belongs to the previous line's end.
    int status = PeekByte(reader, &c);
    if (status == 1 && (c == '\r' || c == '\n') && c != reader->lastEnd) {
        NextByte(reader, &c);
        reader->extraTermChars = 1;
        reader->lastEnd = '\0';
        status = PeekByte(reader, &c);
    }
    if (status < 0) {
        result.status = status;
        return result;
    }
    reader->lastLineOffset = reader->bytesRead;
    // The bytes of the line are taken a run at a time from the block, up to its terminator.
    for (;;) {
        if (reader->left == 0) {
            status = PeekByte(reader, &c); // refills the block
            if (status != 1)
                break;
        }
        const char *run = reader->block + reader->position;
        const int available = reader->left;
        int length = 0;
        while (length < available && !IsTerminator(run[length]))
            ++length;
        if (length > 0) {
            result.found = true;
            for (int i = 0; result.blank && i < length; ++i)
                result.blank = ini::IsSpace(run[i]);
            const int take = std::min(length, maxChars - stored);
            std::memcpy(buffer + stored, run, static_cast<size_t>(take));
            stored += take;
            reader->position += length;
            reader->left -= length;
            reader->bytesRead += length;
        }
        if (length < available) { // the terminator
            status = NextByte(reader, &c);
            result.found = true;
            reader->lastEnd = c;
            break;
        }
    }
    buffer[stored] = '\0';
    if (numChars)
        *numChars = stored;
    if (status < 0)
        result.status = status;
    if (result.found)
        ++reader->linesRead;
    if (status == 0 && result.found)
        reader->lastEnd = '\0'; // the text ended without a terminator
    result.bytes = reader->bytesRead - start;
    return result;
}

bool BadArguments(LineFile reader, char *buffer, int maxChars, int *endOfFile) {
    return !reader || !buffer || maxChars < 0 || !endOfFile;
}

} // namespace

extern "C" {

LineFile LineFile_New(LineFile_ReadFunc read, void *source) {
    auto *reader = new (std::nothrow) LineFileStruct;
    if (!reader)
        return nullptr;
    reader->read = read ? read : LineFile_ReadFromFile;
    reader->source = source;
    return reader;
}

void LineFile_Dispose(LineFile reader) {
    delete reader;
}

int LineFile_ReadFromFile(void *stream, int maxBytes, int *bytesRead, char *buffer) {
    auto *file = static_cast<FILE *>(stream);
    if (!file || !bytesRead || !buffer || maxBytes < 0)
        return INI_ERR_NULL_ARGUMENT;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(maxBytes), file);
    *bytesRead = static_cast<int>(got);
    return std::ferror(file) ? INI_ERR_READING_FILE : 0;
}

int LineFile_Read(LineFile reader, char *buffer, int maxChars, int *numChars, int *endOfFile) {
    if (BadArguments(reader, buffer, maxChars, endOfFile))
        return INI_ERR_NULL_ARGUMENT;
    LineResult line = ReadLine(reader, buffer, maxChars, numChars);
    *endOfFile = line.status == 0 && !line.found;
    return line.status;
}

int LineFile_ReadNonEmpty(LineFile reader, char *buffer, int maxChars, int *numChars, int *endOfFile) {
    if (BadArguments(reader, buffer, maxChars, endOfFile))
        return INI_ERR_NULL_ARGUMENT;
    long skipped = 0;
    for (;;) {
        LineResult line = ReadLine(reader, buffer, maxChars, numChars);
        if (line.status < 0 || !line.found || !line.blank) {
            reader->charsInEmptyLines = skipped;
            *endOfFile = line.status == 0 && !line.found;
            if (*endOfFile) {
                buffer[0] = '\0';
                if (numChars)
                    *numChars = 0;
            }
            return line.status;
        }
        skipped += line.bytes;
    }
}

int LineFile_NumLinesRead(LineFile reader) {
    return reader ? reader->linesRead : int{INI_ERR_NULL_ARGUMENT};
}
long LineFile_OffsetOfLastLine(LineFile reader) {
    return reader ? reader->lastLineOffset : long{INI_ERR_NULL_ARGUMENT};
}
int LineFile_NumExtraLineTermChars(LineFile reader) {
    return reader ? reader->extraTermChars : int{INI_ERR_NULL_ARGUMENT};
}
long LineFile_NumCharsInEmptyLines(LineFile reader) {
    return reader ? reader->charsInEmptyLines : long{INI_ERR_NULL_ARGUMENT};
}

} // extern "C"
