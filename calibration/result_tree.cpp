#include "result_tree.h"

#include "settings/settings.h"

std::string ResultTreeFolder() {
    std::string fallback = (settings::HomeDir() / kResultTreeDefault).string();
    std::string folder = settings::GetString(kResultTreeKey, fallback);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

int SerialIsFileSafe(const std::string &serial) {
    if (serial.empty() || serial == "." || serial == "..")
        return 0;
    for (unsigned char c : serial)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return 0;
    return 1;
}

std::string ResultFilePath(const char *subFolder, const char *prefix, const std::string &serial) {
    if (!SerialIsFileSafe(serial))
        return {};
    return ResultTreeFolder() + subFolder + "/" + prefix + serial + ".txt";
}
