#include "result_tree.h"

#include "settings/settings.h"
#include "toolbox/toolbox.h"
#include "util/formatio.h"
#include "util/utility.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

std::string ResultFileHeader() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[96];
    std::snprintf(text, sizeof text, "Calibration date > %i/%i/%i \nCalibration Time > %i:%i \n",
                  local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

namespace {

constexpr int kResultFieldWidth = 10;

std::string CannotWrite(const std::string &path, int code) {
    return "Cannot write the result file " + path + ":\n" + GetGeneralErrorString(code);
}

// Descriptors that hold the locks of a write's temporary files until the write has ended.
struct HeldLocks {
    std::vector<int> fds;
    HeldLocks() = default;
    HeldLocks(const HeldLocks &) = delete;
    HeldLocks &operator=(const HeldLocks &) = delete;
    ~HeldLocks() {
        for (int fd : fds)
            close(fd);
    }
};

std::string UnfinishedMark(const std::string &firstPath) {
    return firstPath + kUnfinishedWriteSuffix;
}

// Writes one table into a new temporary file in its folder, whose lock stays in *locks; ""
// or a message.
std::string WriteTemporary(const ResultTable &table, std::string *temporary, HeldLocks *locks) {
    std::string folder;
    SplitPath(table.path, &folder, nullptr, nullptr);
    if (int status = MakeDir(folder.empty() ? "." : folder); status != 0)
        return CannotWrite(table.path, status);
    // A read-only file, or a folder in the file's place, is refused before any file is replaced.
    int writable = 0;
    if (int status = GetFileWritability(table.path.c_str(), &writable); status != 0 || !writable)
        return CannotWrite(table.path, status != 0 ? status : kToolboxAccessDenied);
    FILE *stream = nullptr;
    int status = CreateAndOpenTemporaryFile(folder.empty() ? "." : folder.c_str(), "res", "TMP", "wb",
                                            temporary, &stream);
    if (status != 0)
        return CannotWrite(table.path, status);
    // The stream's lock lives as long as a descriptor of the same open file.
    int held = fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0);
    if (held >= 0)
        locks->fds.push_back(held);
    std::string header = table.header ? ResultFileHeader() : std::string();
    bool written = std::fwrite(header.data(), 1, header.size(), stream) == header.size();
    int closed = std::fclose(stream);
    if (!written || closed != 0)
        return CannotWrite(table.path, kToolboxIOError);
    status = ArrayToFile(temporary->c_str(), table.values, table.dataType, table.count, kResultFieldWidth,
                         kArrayFileAppend);
    if (status != 0)
        return CannotWrite(table.path, kToolboxIOError);
    return held >= 0 ? std::string() : CannotWrite(table.path, kToolboxIOError);
}

// Renames the temporaries into place; "" or a message. For several tables the mark of an
// unfinished write stands from before the first rename until the last is made; it is left
// when a rename after the first fails, as the files then hold two writes.
std::string RenameIntoPlace(const std::vector<ResultTable> &tables,
                            const std::vector<std::string> &temporaries, const HeldLocks &locks) {
    const bool marked = tables.size() > 1;
    const std::string mark = UnfinishedMark(tables.front().path);
    // The temporaries reach the disk before the mark is made, so that the renames under it are quick.
    for (int fd : locks.fds)
        fsync(fd);
    if (marked)
        if (int status =
                WriteFileAtomically(mark.c_str(), "A write of these tables has not ended.\n", "mark");
            status != 0)
            return CannotWrite(mark, status);
    for (size_t i = 0; i < tables.size(); ++i)
        if (int status = DeleteAndRename(temporaries[i].c_str(), tables[i].path.c_str()); status != 0) {
            if (i == 0 && marked)
                std::remove(mark.c_str()); // nothing was replaced
            return CannotWrite(tables[i].path, status);
        }
    if (marked)
        std::remove(mark.c_str());
    return {};
}

using FileIdentity = std::pair<dev_t, ino_t>;

std::vector<FileIdentity> Identities(const std::vector<ResultTableIn> &tables) {
    std::vector<FileIdentity> identities;
    for (const ResultTableIn &table : tables) {
        struct stat info {};
        identities.push_back(stat(table.path.c_str(), &info) == 0 ? FileIdentity{info.st_dev, info.st_ino}
                                                                  : FileIdentity{});
    }
    return identities;
}

} // namespace

std::string WriteResultTables(const std::vector<ResultTable> &tables,
                              const std::function<std::string()> &beforeCommit) {
    std::vector<std::string> temporaries;
    HeldLocks locks;
    std::string error;
    for (const ResultTable &table : tables) {
        if (table.path.empty()) {
            error = "Cannot write a result file: the serial number cannot name a file.";
            break;
        }
        std::string temporary;
        error = WriteTemporary(table, &temporary, &locks);
        if (!temporary.empty())
            temporaries.push_back(temporary);
        if (!error.empty())
            break;
    }
    if (error.empty() && beforeCommit)
        error = beforeCommit();
    if (error.empty() && !tables.empty())
        error = RenameIntoPlace(tables, temporaries, locks);
    if (!error.empty())
        for (const std::string &temporary : temporaries)
            std::remove(temporary.c_str());
    return error;
}

int ReadResultTables(const std::vector<ResultTableIn> &tables, size_t *failed) {
    *failed = 0;
    if (tables.empty())
        return 0;
    const std::string mark = UnfinishedMark(tables.front().path);
    if (FileExists(mark.c_str(), nullptr))
        return kResultTablesMixed;
    const std::vector<FileIdentity> before = Identities(tables);
    for (size_t i = 0; i < tables.size(); ++i) {
        const ResultTableIn &table = tables[i];
        if (int status = FileToArray(table.path.c_str(), table.values, table.dataType, table.count);
            status != 0) {
            *failed = i;
            return status;
        }
    }
    // A write of them that began and ended while they were read replaced them.
    if (FileExists(mark.c_str(), nullptr) || Identities(tables) != before)
        return kResultTablesMixed;
    return 0;
}
