// Splitting an archive into part files in the working folder.
#include "fwdisk/floppy_run.h"
#include "fwdisk/modal.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void ShowError(const std::string &text) {
    fwdisk::MessageBox(nullptr, text, "ERROR", fwdisk::MB_OK);
}

// Copies up to count bytes; false when writing fails. *copied gets what was copied.
bool CopyBytes(std::FILE *from, std::FILE *to, long long count, long long *copied) {
    std::vector<char> buffer(64 * 1024);
    *copied = 0;
    while (*copied < count) {
        size_t want = static_cast<size_t>(std::min<long long>(count - *copied, buffer.size()));
        size_t got = std::fread(buffer.data(), 1, want, from);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, to) != got)
            return false;
        *copied += static_cast<long long>(got);
        if (got < want)
            break;
    }
    return true;
}

bool BytesRemain(std::FILE *file) {
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    std::ungetc(c, file);
    return true;
}

} // namespace

int SplitFile(const char *sourcePath, long long size, long long room, int *partCount) {
    *partCount = PartCount(size, room);
    File source(std::fopen(sourcePath, "rb"));
    if (!source) {
        ShowError(std::string("Error opening '") + sourcePath + "'");
        return 0;
    }
    long long total = 0;
    for (int part = 1; part <= *partCount; ++part) {
        std::string partPath = WorkingPath(PartFileName(part, *partCount));
        File output(std::fopen(partPath.c_str(), "wb"));
        if (!output) {
            ShowError("Error opening '" + partPath + "'");
            return 0;
        }
        long long copied = 0;
        bool written = CopyBytes(source.get(), output.get(), part == 1 ? room : FLOPPY_CAPACITY, &copied);
        if (!written || std::fclose(output.release()) != 0) {
            ShowError("Error writing '" + partPath + "'");
            return 0;
        }
        total += copied;
        if (!BytesRemain(source.get()))
            break;
    }
    // Parts that do not add up to the archive (it changed, or could not be read) would
    // put a wrong archive on the floppies.
    if (std::ferror(source.get()) || total != size || BytesRemain(source.get())) {
        ShowError(std::string("Error reading '") + sourcePath + "'");
        return 0;
    }
    return 1;
}
