// Reads arbitrary bytes as a registry store file; what was read must write out and
// read back unchanged and without problems.
#include "registry/store_format.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace registry::detail;
    Key first;
    std::vector<std::string> problems;
    ParseStore(std::string(reinterpret_cast<const char *>(data), size), "registry.dat", first, problems);
    std::string text = FormatStore(first);
    Key second;
    std::vector<std::string> again;
    ParseStore(text, "registry.dat", second, again);
    if (!again.empty() || FormatStore(second) != text)
        std::abort();
    return 0;
}
