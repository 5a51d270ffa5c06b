// The station database items of the main menu: the run-enable flag of the station database, then
// the plant's query tool.
#include "shell.h"
#include "shell_internal.h"

#include "settings/settings.h"
#include "sql/sqltoolkit.h"
#include "ui/userint.h"
#include "util/build_profile.h"

#include <sstream>
#include <string>
#include <vector>

namespace shell {

std::string StationDbConnection() {
    return settings::GetString(kStationDbConnectionKey, kStationDbConnectionDefault);
}

std::string QueryToolProgram() {
    const char *fallback = IsLegacyBuild() ? kQueryToolLegacyDefault : kQueryToolDefault;
    return settings::GetString(kQueryToolKey, (settings::StationRoot() / fallback).string());
}

std::vector<std::string> QueryToolArguments() {
    std::istringstream words(settings::GetString(kQueryToolArgumentsKey, ""));
    std::vector<std::string> arguments;
    for (std::string word; words >> word;)
        arguments.push_back(word);
    return arguments;
}

void SetStationRunEnable(int enable) {
    // The connection string holds the password: it goes to the driver only, never into a message.
    const int connection = DBConnect(StationDbConnection().c_str());
    int status = connection > 0 ? DB_SUCCESS : DB_ODBC_ERROR;
    if (connection > 0) {
        status = DBImmediateSQL(connection, enable ? "UPDATE ATE_TEST SET SEQ_ENABLED = 1"
                                                   : "UPDATE ATE_TEST SET SEQ_ENABLED = 0");
        DBDisconnect(connection);
    }
    if (status != DB_SUCCESS) {
        MessagePopup("Error", "Error in Database");
        return;
    }
    const std::string tool = QueryToolProgram();
    std::string why;
    if (!StartOutsideProgram(tool, QueryToolArguments(), &why))
        MessagePopup("Message", ("*** Alert! ***\n\nThe QR.EXE file is not available.\n" + why).c_str());
}

} // namespace shell
