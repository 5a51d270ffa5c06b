// A second program writing the station's shared files, for the tests of their file lock.
//   store_writer registry <prefix> <count>   sets values <prefix>0 .. of key kSharedKey
//   store_writer settings <prefix> <count>   sets settings shared.<prefix>0 ..
//   store_writer hold registry|settings      holds the file's lock, writes "held" on standard
//                                            output and keeps it until standard input ends
// The files are those of CALSTATION_HOME. Exits 0 when every change was written, else 1.
#include "registry/registry.h"
#include "settings/settings.h"
#include "toolbox/file_lock.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char *const kSharedKey = "Software\\Maker\\Station\\Shared";

int Write(const std::string &store, const std::string &prefix, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i), value = "value of " + name;
        const bool written = store == "registry" ? registry::SetStringValue(kSharedKey, name, value) == 0
                                                 : settings::Set("shared." + name, value);
        if (!written) {
            std::cerr << "store_writer: " << store << " " << name << " not written\n";
            return 1;
        }
    }
    return 0;
}

int Hold(const std::string &store) {
    const std::filesystem::path file =
        store == "registry" ? registry::RegistryFile() : settings::SettingsFile();
    FileLock lock;
    if (lock.Acquire(file.string()) != 0)
        return 1;
    std::cout << "held" << std::endl;
    while (std::cin.get() != EOF) {
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "hold")
        return Hold(argv[2]);
    if (argc == 4)
        return Write(argv[1], argv[2], std::stoi(argv[3]));
    std::cerr << "usage: store_writer registry|settings <prefix> <count> | hold registry|settings\n";
    return 2;
}
