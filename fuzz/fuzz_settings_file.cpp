// Reads arbitrary bytes as the station settings file through the typed getters.
#include "settings/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::string home = [] {
        char pattern[] = "/tmp/calstation-fuzz-XXXXXX";
        std::string dir = mkdtemp(pattern);
        setenv("CALSTATION_HOME", dir.c_str(), 1);
        return dir;
    }();
    static int round = 0;
    // A new name each round, so the settings layer always reads the new bytes.
    std::string path = home + "/station.ini";
    std::string next = path + ".next" + std::to_string(++round % 2);
    if (FILE *file = std::fopen(next.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        std::rename(next.c_str(), path.c_str());
    }
    settings::GetString("uut.address", "x");
    settings::GetInt("uut.port", 1);
    settings::GetDouble("time.scale", 1.0);
    settings::GetString("top", "");
    settings::LoadProblems();
    return 0;
}
