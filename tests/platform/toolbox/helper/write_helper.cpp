// A writer in a process of its own, for the tests of interrupted and failing writes.
//   write_helper atomic|ini|array <target> <size> <rounds> [file-size-limit]
// Writes the target <rounds> times (a value of <size> bytes, 'a's and 'b's in turn) through
// the toolbox's atomic write ("atomic"), the INI store ("ini", one item "V" of section "S")
// or the numeric array file writer ("array", <size> / 16 values, 1s and 2s in turn). With a file-size limit
// the process may not write larger files (a full disk). Exit status 0 when every write succeeded; else 1,
// with the failing code on stdout.
#include "inifile.h"
#include "toolbox/toolbox.h"
#include "util/formatio.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 5)
        return 2;
    const std::string mode = argv[1];
    const char *target = argv[2];
    const long size = std::atol(argv[3]);
    const long rounds = std::atol(argv[4]);
    if (argc > 5) {
        rlimit limit{static_cast<rlim_t>(std::atol(argv[5])), static_cast<rlim_t>(std::atol(argv[5]))};
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (long round = 0; round < rounds; ++round) {
        std::string value(static_cast<size_t>(size), round % 2 == 0 ? 'a' : 'b');
        int status = 0;
        if (mode == "atomic") {
            status = WriteFileAtomically(target, value, "ini$$");
        } else if (mode == "array") {
            std::vector<double> values(static_cast<size_t>(size / 16), round % 2 == 0 ? 1.0 : 2.0);
            status = ArrayToFile(target, values.data(), kArrayDouble, static_cast<int>(values.size()), 15,
                                 kArrayFileTruncate);
        } else {
            IniText ini = Ini_New(0);
            Ini_PutRawString(ini, "S", "V", value.c_str());
            status = Ini_WriteToFile(ini, target);
            Ini_Dispose(ini);
        }
        if (status != 0) {
            std::printf("%d\n", status);
            return 1;
        }
    }
    return 0;
}
