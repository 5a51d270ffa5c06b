#include "instr/resource.h"
#include "instr/scpi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    double value = 0;
    int code = 0;
    ParseScpiNumber(text, &value);
    ParseScpiError(text, &code);
    InstrResource resource;
    ParseResource(text, &resource);
    std::string host;
    int port = 0;
    ParseHostPort(text, &host, &port);
    return 0;
}
