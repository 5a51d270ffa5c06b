// Arbitrary bytes as the floppy builder's settings file and as the start of a read-me.
#include "fwdisk/fw_settings.h"
#include "fwdisk/readme_version.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    auto values = fwdisk::ParseSettings(text);
    for (const auto &[key, value] : values)
        if (key.empty() || value.size() > size)
            __builtin_trap();
    std::string version = ReadmeVersion(text.substr(0, kReadmeBytes));
    if (version.size() > kReadmeBytes || version.find_first_of(" \t\r\n") != std::string::npos)
        __builtin_trap();
    return 0;
}
