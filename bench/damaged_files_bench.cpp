// Reading the station settings and the registry from a file of the given number of lines, good
// or damaged (every line but the first two is no setting or value): a damaged file should cost
// of the order of a good one of the same size.
//
// The problems the readers report go to standard error; run with 2>/dev/null.
#include "bench_sequences.h"
#include "registry/registry.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

namespace {

bench::ScratchFolder &Scratch() {
    static bench::ScratchFolder folder;
    return folder;
}

// Writes the station's two files with this many lines, good or damaged, into a home of their own.
void WriteFiles(long lines, bool damaged) {
    const std::string home = Scratch().File(std::to_string(lines) + (damaged ? "-damaged" : "-good"));
    std::filesystem::create_directories(home);
    setenv("CALSTATION_HOME", home.c_str(), 1);
    std::ofstream ini(settings::SettingsFile(), std::ios::binary | std::ios::trunc);
    std::ofstream store(registry::RegistryFile(), std::ios::binary | std::ios::trunc);
    ini << "[uut]\nport = 7000\n";
    store << "[Software\\Maker]\n\"Good\"=\"1\"\n";
    for (long i = 0; i < lines; ++i) {
        if (damaged) {
            ini << "line " << i << "\n";
            store << "\"name\" value " << i << "\n";
        } else {
            ini << "name" << i << " = value\n";
            // Ten values a key: a good store's keys and values are found by name.
            if (i % 10 == 0)
                store << "[Software\\Maker\\Key" << i << "]\n";
            else
                store << "\"name" << i << "\"=\"value\"\n";
        }
    }
}

void SettingsRead(benchmark::State &state) {
    WriteFiles(state.range(0), state.range(1) != 0);
    const std::string file = settings::SettingsFile().string();
    long round = 0;
    for (auto _ : state) {
        // A new modification time: the settings are read again.
        const timespec times[2] = {{0, UTIME_OMIT}, {++round, 0}};
        utimensat(AT_FDCWD, file.c_str(), times, 0);
        benchmark::DoNotOptimize(settings::GetInt("uut.port", 1));
    }
    state.SetLabel(state.range(1) != 0 ? "damaged" : "good");
}

void RegistryRead(benchmark::State &state) {
    WriteFiles(state.range(0), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(registry::KeyExists("Software\\Maker"));
    state.SetLabel(state.range(1) != 0 ? "damaged" : "good");
}

BENCHMARK(SettingsRead)->ArgsProduct({{10000, 40000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(RegistryRead)->ArgsProduct({{10000, 40000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
