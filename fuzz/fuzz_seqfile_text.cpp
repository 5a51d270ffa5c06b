// Arbitrary bytes as a text sequence file. A failed read leaves no sequence loaded; a successful
// one writes out and reads back to the same text.
#include "seqfile_fuzz_common.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const int loaded = TX_GetNumSeqIds();
    IniText ini = seqfilefuzz::ReadIni(std::string(reinterpret_cast<const char *>(data), size));
    if (!ini || !Ini_SectionExists(ini, "Sequence")) {
        Ini_Dispose(ini);
        return 0;
    }
    int seqId = -1;
    const int status = TXReadSequenceText(ini, &seqId);
    Ini_Dispose(ini);
    if (status != 0) {
        if (seqId != -1 || TX_GetNumSeqIds() != loaded)
            std::abort();
        return 0;
    }
    seqfilefuzz::CheckRoundTrip(seqId);
    return 0;
}
