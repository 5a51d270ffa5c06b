// Dropping loaded sequences and asking whether a sequence is loaded.
#include "module_binding.h"

#include <cstring>

#ifndef TX_MAX_PATHNAME_LEN
#define TX_MAX_PATHNAME_LEN 260
#endif

extern "C" {

int TX_UnloadSequence(int seqId) {
    if (TX_FindSequence(seqId) == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    // The registry owns the record with its steps, texts, trees and options: taking it out
    // frees all of it, and nothing half-freed can stay registered.
    TX_UnregisterSequence(seqId);
    return 0;
}

int TX_ReleaseSequence(int seqId) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    if (seq->loadCount >= 2) {
        --seq->loadCount;
        return 0;
    }
    return TX_UnloadSequence(seqId);
}

int TX_IsSequenceLoadedSized(int byName, int *seqId, char *fileName, size_t fileNameSize) {
    if (byName) {
        if (fileName == nullptr)
            return 0;
        for (int n = 1; n <= TX_GetNumSeqIds(); ++n) {
            int id = TX_GetNthSeqId(n);
            TXSequence *seq = TX_FindSequence(id);
            if (seq != nullptr && seq->fileName && TX_StrICmp(seq->fileName->c_str(), fileName) == 0) {
                if (seqId != nullptr)
                    *seqId = id;
                return 1;
            }
        }
        return 0;
    }
    if (seqId == nullptr || *seqId < 0)
        return 0;
    TXSequence *seq = TX_FindSequence(*seqId);
    if (seq == nullptr)
        return 0;
    if (fileName != nullptr && fileNameSize > 0) {
        const std::string &name = seq->fileName ? *seq->fileName : std::string();
        size_t len = name.size() < fileNameSize - 1 ? name.size() : fileNameSize - 1;
        std::memcpy(fileName, name.data(), len);
        fileName[len] = '\0';
    }
    return 1;
}

int TX_IsSequenceLoaded(int byName, int *seqId, char *fileName) {
    return TX_IsSequenceLoadedSized(byName, seqId, fileName, TX_MAX_PATHNAME_LEN);
}

} // extern "C"
