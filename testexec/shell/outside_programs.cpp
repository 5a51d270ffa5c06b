// Starting the outside programs of the station (report viewer, query tool): an argument list,
// no command processor, not waited for.
#include "shell_internal.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>

namespace shell {

bool StartOutsideProgram(const std::string &program, const std::vector<std::string> &arguments,
                         std::string *why) {
    std::string path = program;
    if (program.find('/') == std::string::npos && !program.empty())
        path = QStandardPaths::findExecutable(QString::fromStdString(program)).toStdString();
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        if (why)
            *why = "The program does not exist: " + program;
        return false;
    }
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    if (!QProcess::startDetached(QString::fromStdString(path), list)) {
        if (why)
            *why = "The program could not be started: " + program;
        return false;
    }
    return true;
}

} // namespace shell
