// A writer of a pair of result tables in a process of its own, for the test of interrupted
// writes: pair_writer <folder> <first round> <rounds>
// Writes "levels.txt" (16 doubles) and "dacs.txt" (16 integers) together, each value of a
// round being the round's number, for the given rounds in turn. Exit status 0 when every
// write succeeded; else 1, with the message on stdout.
#include "result_tree.h"

#include "util/formatio.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 4)
        return 2;
    const std::string folder = argv[1];
    const long first = std::atol(argv[2]);
    const long rounds = std::atol(argv[3]);
    for (long round = first; round < first + rounds; ++round) {
        std::vector<double> levels(16, static_cast<double>(round));
        std::vector<int> dacs(16, static_cast<int>(round));
        std::string error = WriteResultTables({{folder + "/levels.txt", levels.data(), kArrayDouble, 16},
                                               {folder + "/dacs.txt", dacs.data(), kArrayInteger, 16}});
        if (!error.empty()) {
            std::printf("%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
