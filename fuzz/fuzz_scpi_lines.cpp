// Bench instrument answers as the sessions frame them: arbitrary bytes arrive in pieces (a
// length byte before each), whole lines are taken off as they complete, and each line is
// read as an identity answer, a number and an error-queue answer.
#include "instr/scpi.h"
#include "instr/status.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string pending, line;
    size_t received = 0, taken = 0;
    size_t at = 0;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        pending.append(reinterpret_cast<const char *>(data + at + 1), length);
        received += length;
        at += 1 + length;
        while (TakeScpiLine(&pending, &line)) {
            if (line.find('\n') != std::string::npos || (!line.empty() && line.back() == '\r'))
                std::abort();
            taken += line.size() + 1;
            const int identity = CheckScpiIdentity(line, {"E4418", "E4419", "ESG-D"});
            if (identity != kInstrOk && identity != kInstrErrResponse && identity != kInstrErrIdentity)
                std::abort();
            double value = 0;
            int code = 0;
            ParseScpiNumber(line, &value);
            ParseScpiError(line, &code);
        }
        // What is left holds no line end, and nothing was lost or made up.
        if (pending.find('\n') != std::string::npos || taken > received || received - taken < pending.size())
            std::abort();
    }
    return 0;
}
