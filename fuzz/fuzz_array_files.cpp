// Arbitrary bytes as the calibration procedures' number files: the leveler and path tables
// one value per line (the first byte picks the type and the count), and the sensor files'
// numbers line and date line. Whatever is read is finite and whole where it must be, and a
// failed read leaves the caller's values alone.
#include "station_files.h"
#include "util/formatio.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string &File() {
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz_array_files.XXXXXX";
        const char *made = mkdtemp(pattern);
        if (made == nullptr)
            std::abort();
        return std::string(made) + "/values.txt";
    }();
    return path;
}

constexpr double kUntouched = 12345.5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    if (FILE *file = std::fopen(File().c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    }
    const int count = data[0] & 0x1F;
    std::vector<double> doubles(static_cast<size_t>(count) + 1, kUntouched);
    if (data[0] & 0x20) {
        std::vector<int> ints(static_cast<size_t>(count) + 1, 7);
        if (FileToArray(File().c_str(), ints.data(), kArrayInteger, count) != 0)
            for (int value : ints)
                if (value != 7)
                    std::abort();
    } else {
        const bool read = FileToArray(File().c_str(), doubles.data(), kArrayDouble, count) == 0;
        for (int i = 0; i < count; ++i)
            if (read ? !std::isfinite(doubles[static_cast<size_t>(i)])
                     : doubles[static_cast<size_t>(i)] != kUntouched)
                std::abort();
    }
    if (doubles[static_cast<size_t>(count)] != kUntouched)
        std::abort(); // nothing beyond the count is written

    std::vector<double> line(static_cast<size_t>(count) + 1, kUntouched);
    const bool read = ReadNumbersLine(File(), line.data(), count);
    for (int i = 0; i < count; ++i)
        if (read ? !std::isfinite(line[static_cast<size_t>(i)]) : line[static_cast<size_t>(i)] != kUntouched)
            std::abort();
    if (line[static_cast<size_t>(count)] != kUntouched)
        std::abort();
    CalDate date{-1, -1, -1};
    if (!ReadDateLine(File(), &date) && (date.month != -1 || date.day != -1 || date.year != -1))
        std::abort();
    return 0;
}
