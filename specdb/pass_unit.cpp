// Recording a passed instrument in the table "ATE_PASS_UUT".
#include "database.h"

#include "shell_globals.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <string>

extern "C" int TalkToModulePassDatabase(void) {
    // table_exists has already shown the database's own text, so this popup is a second one. A
    // missing table is reported even when no serial number was entered.
    if (table_exists(SPECDB_PASS_UUT_TABLE) != 0) {
        MessagePopup("Database Error", "*** ATE_PASS_UUT table does NOT exist ***");
        return -1;
    }
    if (gUUTNum[0] == '\0') {
        MessagePopup("Database Error",
                     "*** Alert! ***\n\nUUT pass data is NOT stored because serial number was not entered.");
        return 0;
    }
    const std::string date = DateStr();
    const std::string time = TimeStr();
    // The entries are inserted by position and must match the table's column order; date and time
    // are named variables because the array keeps pointers into them.
    const char *const row[] = {gCurrSeqFile, gUUTNum, gCurrOperator, date.c_str(), time.c_str()};
    if (InsertRecord(SPECDB_PASS_UUT_TABLE, 5, row) != 0) {
        MessagePopup("Database Error",
                     "*** Alert! ***\n\nUUT pass data is NOT stored because of database errror.");
        return -1;
    }
    return 0;
}
