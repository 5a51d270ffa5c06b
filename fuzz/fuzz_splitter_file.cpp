// Arbitrary bytes as the splitter characterisation file "Split_cal.txt": a date read whole or
// not at all, and the table taken only when every row holds four finite numbers.
#include "splitter_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (file == nullptr)
        return 0;
    CalDate date{-1, -1, -1};
    if (ReadSplitterDate(file, &date)) {
        double difference[kSplitterPoints];
        std::fill(std::begin(difference), std::end(difference), 777.0);
        const bool read = ReadSplitterRows(file, difference);
        for (double value : difference)
            if (read ? !std::isfinite(value) : value != 777.0)
                std::abort();
    } else if (date.month != -1 || date.day != -1 || date.year != -1) {
        std::abort();
    }
    std::fclose(file);
    return 0;
}
