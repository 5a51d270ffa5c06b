/*
 * Runs the same bytes through the parsers for SCPI numbers, SCPI errors, resource names and host
 * and port pairs. Only the number is checked, by a negated comparison that also traps on NaN.
 */
#include "instr/resource.h"
#include "instr/scpi.h"
#include "instr/status.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    double value = 0;
    int code = 0;
    // A number taken as a reading is finite and below SCPI's overrange value.
    if (ScpiNumberStatus(text, &value) == kInstrOk && !(std::fabs(value) < 9.9e37))
        __builtin_trap();
    ParseScpiError(text, &code);
    InstrResource resource;
    ParseResource(text, &resource);
    std::string host;
    int port = 0;
    ParseHostPort(text, &host, &port);
    return 0;
}
