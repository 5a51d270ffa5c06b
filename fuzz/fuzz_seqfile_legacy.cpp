// Arbitrary bytes as an older binary sequence file. A failed read leaves no sequence loaded. A
// successful one, once written as text (which a raw text with a line break refuses), reads back;
// from then on the text stays the same through further writes and reads.
#include "seqfile_fuzz_common.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const int loaded = TX_GetNumSeqIds();
    int seqId = -1;
    const int status =
        TXReadLegacySequence(std::string(reinterpret_cast<const char *>(data), size), "fuzz.seq", &seqId);
    if (status != 0) {
        if (seqId != -1 || TX_GetNumSeqIds() != loaded)
            std::abort();
        return 0;
    }
    std::string text;
    const bool written = seqfilefuzz::TryWriteText(seqId, text);
    TX_UnregisterSequence(seqId);
    if (written)
        seqfilefuzz::CheckRoundTrip(seqfilefuzz::ReadWrittenText(text));
    return 0;
}
