// Arbitrary bytes as the hand-off file an outside launcher leaves: the path taken from them
// is a prefix of the file's first 260 bytes without a trailing line end or blank.
#include "hand_off_path.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string path = shell::HandOffPath(bytes);
    if (path.size() > shell::kHandOffMaxBytes || bytes.substr(0, path.size()) != path)
        std::abort();
    if (!path.empty() && std::string_view(" \t\r\n").find(path.back()) != std::string_view::npos)
        std::abort();
    return 0;
}
