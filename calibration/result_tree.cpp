#include "result_tree.h"

#include "settings/settings.h"
#include "toolbox/toolbox.h"
#include "util/formatio.h"
#include "util/utility.h"

#include <cstdio>
#include <ctime>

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

// Writes one table into a new temporary file in its folder; "" or a message.
std::string WriteTemporary(const ResultTable &table, std::string *temporary) {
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
    std::string header = table.header ? ResultFileHeader() : std::string();
    bool written = std::fwrite(header.data(), 1, header.size(), stream) == header.size();
    int closed = std::fclose(stream);
    if (!written || closed != 0)
        return CannotWrite(table.path, kToolboxIOError);
    status = ArrayToFile(temporary->c_str(), table.values, table.dataType, table.count, kResultFieldWidth,
                         kArrayFileAppend);
    return status == 0 ? std::string() : CannotWrite(table.path, kToolboxIOError);
}

} // namespace

std::string WriteResultTables(const std::vector<ResultTable> &tables,
                              const std::function<std::string()> &beforeCommit) {
    std::vector<std::string> temporaries;
    std::string error;
    for (const ResultTable &table : tables) {
        if (table.path.empty()) {
            error = "Cannot write a result file: the serial number cannot name a file.";
            break;
        }
        std::string temporary;
        error = WriteTemporary(table, &temporary);
        if (!temporary.empty())
            temporaries.push_back(temporary);
        if (!error.empty())
            break;
    }
    if (error.empty() && beforeCommit)
        error = beforeCommit();
    for (size_t i = 0; error.empty() && i < tables.size(); ++i)
        if (int status = DeleteAndRename(temporaries[i].c_str(), tables[i].path.c_str()); status != 0)
            error = CannotWrite(tables[i].path, status);
    if (!error.empty())
        for (const std::string &temporary : temporaries)
            std::remove(temporary.c_str());
    return error;
}
