// Sequence files inside the engine: the text form (an INI text with the extension ".squ") and
// the read-only older binary form. TX_LoadSequence and TX_SaveSequenceFile (testexec.h) are the
// public calls; the pieces below work on an INI object or on bytes in memory, so that a reader
// can be driven without a file (fuzz targets, round trips).
//
// Every function reports its failure through TX_ReportEngineError or TX_ReportToolboxError and
// returns the code. A read that fails part-way unloads the sequence it made and sets *seqId to -1,
// so a half-read sequence can never be saved over the good file.
#pragma once

#include "inifile.h"
#include "module_binding.h"
#include "testexec.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// Version of the text form this engine writes; files of a higher version are refused.
inline constexpr int kSequenceFileVersion = 4;
// Deepest nesting of precondition groups a file may hold (the top list is level 1).
inline constexpr int kMaxPreconditionDepth = 64;

// Reads a sequence from an INI object that holds a [Sequence] section into a new sequence.
int TXReadSequenceText(IniText ini, int *seqId);

// Writes a sequence into an empty sorted INI object; fileName becomes [Sequence] "Filename".
int TXWriteSequenceText(const TXSequence &seq, IniText ini, const char *fileName);

// Reads the older binary form from the file's bytes into a new sequence. fileName names the
// file in messages.
int TXReadLegacySequence(const std::string &bytes, const char *fileName, int *seqId);

// Reads the older binary form from a file (-36 when it cannot be opened).
int TXReadLegacySequenceFile(const char *fileName, int *seqId);

namespace seqfile {

// Thrown inside the readers and the writer once a failure has been reported; carries its code.
struct Failure {
    int code;
};

// Reports code through TX_ReportEngineError with its arguments and throws it.
template <typename... Args> [[noreturn]] void Fail(int code, Args... args) {
    throw Failure{TX_ReportEngineError(code, args...)};
}

// Copies text into a fixed text field of the database options, cut to maxChars and to the field.
inline void CopyCut(char *field, size_t fieldSize, const std::string &text, size_t maxChars) {
    const size_t n = std::min({text.size(), maxChars, fieldSize - 1});
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Runs a reader body on a new sequence: makes the sequence, stores its id in *seqId and calls
// body(seqId, record). When the body fails (Failure, out of memory) the sequence is unloaded,
// *seqId becomes -1 and the code is returned.
template <typename Body> int ReadIntoNewSequence(int *seqId, Body body);

} // namespace seqfile

template <typename Body> int seqfile::ReadIntoNewSequence(int *seqId, Body body) {
    *seqId = -1;
    const int id = TX_NewSequence();
    if (id < 0)
        return TX_ERR_OUT_OF_MEMORY;
    int code = 0;
    try {
        body(id, *TX_FindSequence(id));
    } catch (const Failure &f) {
        code = f.code;
    } catch (const std::bad_alloc &) {
        code = TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    if (code != 0) {
        TX_UnloadSequence(id); // nothing of it is bound yet
        return code;
    }
    *seqId = id;
    return 0;
}
