// The Database Options popup (panel 1 of the engine's "txdbuir.uir") and the database callbacks
// that panel files bind by name.
#include "db_options.h"
#include "db_options_edit.h"
#include "ui/userint.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// Lets the operator edit dbedit::gEditCopy through a popup that works directly on that copy.
// EditDatabaseOptions loads the panel once, takes a snapshot of the copy, fills and dims the
// controls and returns with the popup open; from then on DBOptsCallback reacts to the operator.
// The two group switches change the copy at once, the other controls are read on OK, and Cancel
// restores the snapshot. The edit copy must exist beforehand, and the callbacks must be registered
// before the panel is loaded, because the panel binds them by name.
const char kTitle[] = "Database Options";

int sDBPan = 0;          // 0 until the panel is first loaded
int sSepDBSupported = 0; // separate databases are never supported: set to 0 at each opening
// The edit copy as it was when the popup opened: the reference of the change test and what
// Cancel puts back. A copy, not a pointer: the editor may clear the sequence meanwhile.
TXDBInfo sOpenSnapshot;

// The flag controls 7 to 11 and 13 to 22 with their fields, in control order.
struct FlagControl {
    int control;
    // A pointer to member, so that one table serves showing and reading for whichever TXDBInfo is
    // passed in.
    int TXDBInfo::*field;
};
// DB_OPTIONS_STORE_TESTS is in this group although it switches the test group: it must stay usable
// while the test controls are dimmed, or they could not be turned on again.
const FlagControl kSeqFlags[] = {
    {DB_OPTIONS_STORE_DATE, &TXDBInfo::storeDate},
    {DB_OPTIONS_STORE_OPERATOR, &TXDBInfo::storeOperator},
    {DB_OPTIONS_STORE_RUN_ORDER, &TXDBInfo::storeSeqRunOrder},
    {DB_OPTIONS_STORE_SEQ_NAME, &TXDBInfo::storeSeqNameInSeqTable},
    {DB_OPTIONS_STORE_TESTS, &TXDBInfo::storeTestResults},
};
const FlagControl kTestFlags[] = {
    {DB_OPTIONS_STORE_FAIL, &TXDBInfo::storeFailed},
    {DB_OPTIONS_STORE_PASS, &TXDBInfo::storePassed},
    {DB_OPTIONS_STORE_SKIP, &TXDBInfo::storeSkipped},
    {DB_OPTIONS_STORE_MEAS, &TXDBInfo::storeMeasurement},
    {DB_OPTIONS_STORE_LIMITS, &TXDBInfo::storeLimitSpec},
    {DB_OPTIONS_STORE_OUTPUT, &TXDBInfo::storeOutputBuffer},
    {DB_OPTIONS_STORE_ERR_FLAG, &TXDBInfo::storeErrorFlag},
    {DB_OPTIONS_STORE_ERR_CODE, &TXDBInfo::storeErrorCode},
    {DB_OPTIONS_STORE_ERR_MSG, &TXDBInfo::storeErrorMessage},
    {DB_OPTIONS_STORE_TEST_SEQ_NAME, &TXDBInfo::storeSeqNameInTestTable},
};

// Labels and frames that dim with their group.
const int kSeqGroupDecorations[] = {28, 29, 30, 37};
const int kTestGroupDecorations[] = {31, 32, 33, 34, 38, 39, 40};

void Dim(int control, bool dimmed) {
    SetCtrlAttribute(sDBPan, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

// Dimming of every control from 3 on, from the edit copy's active and store-test-results flags.
void SetDimming(const TXDBInfo &info) {
    const bool active = info.active != 0;
    // The test group needs both flags: with active 1 and storeTestResults 0 the sequence controls
    // are usable and the test controls dimmed; with active 0 both groups are dimmed.
    const bool testGroup = active && info.storeTestResults != 0;
    Dim(DB_OPTIONS_DSN, !active);
    // Dimmed whatever the flags say, like DB_OPTIONS_ADVANCED below.
    Dim(DB_OPTIONS_SELECT_DSN, true);
    Dim(DB_OPTIONS_SEP_DB_NAME, !active || !sSepDBSupported);
    Dim(DB_OPTIONS_SEQ_TABLE, !active);
    for (const FlagControl &flag : kSeqFlags)
        Dim(flag.control, !active);
    for (int control : kSeqGroupDecorations)
        Dim(control, !active);
    Dim(DB_OPTIONS_TEST_TABLE, !testGroup);
    for (const FlagControl &flag : kTestFlags)
        Dim(flag.control, !testGroup);
    for (int control : kTestGroupDecorations)
        Dim(control, !testGroup);
    Dim(DB_OPTIONS_ADVANCED, true);
}

// Needs a loaded panel. Controls about to be dimmed are filled too, so their stored values are
// there when the group is switched on.
void ShowValues(const TXDBInfo &info) {
    SetCtrlVal(sDBPan, DB_OPTIONS_ACTIVE, info.active);
    SetCtrlVal(sDBPan, DB_OPTIONS_DSN, info.dataSourceName);
    SetCtrlVal(sDBPan, DB_OPTIONS_SEP_DB_NAME, info.separateDatabaseName);
    SetCtrlVal(sDBPan, DB_OPTIONS_SEQ_TABLE, info.sequenceTableName);
    for (const FlagControl &flag : kSeqFlags)
        SetCtrlVal(sDBPan, flag.control, info.*flag.field);
    SetCtrlVal(sDBPan, DB_OPTIONS_TEST_TABLE, info.testTableName);
    for (const FlagControl &flag : kTestFlags)
        SetCtrlVal(sDBPan, flag.control, info.*flag.field);
}

// Brings any nonzero value to 1; when the control cannot be read, the field keeps its old value.
void ReadFlag(int control, int &field) {
    int value = 0;
    if (GetCtrlVal(sDBPan, control, &value) == 0)
        field = value != 0 ? 1 : 0;
}

// Reads a text control into a fixed-size field, cut to the field.
template <size_t N> void ReadText(int control, char (&field)[N]) {
    std::string value;
    if (GetCtrlVal(sDBPan, control, &value) != 0)
        return;
    // One byte is kept for the terminating zero: a field of 8 bytes takes at most 7 characters.
    size_t len = value.size() < N - 1 ? value.size() : N - 1;
    std::memcpy(field, value.data(), len);
    field[len] = '\0';
}

// Returns false so that a failed check can show its message and leave ReadAndCheck in one
// statement. A focus of 0 leaves the active control as it is.
bool Refuse(const char *message, int focus) {
    MessagePopup(kTitle, message);
    if (focus > 0)
        SetActiveCtrl(sDBPan, focus);
    return false;
}

// Reads the controls into the edit copy in panel order and checks them; false after a message.
bool ReadAndCheck(TXDBInfo &info) {
    // Fields are stored before they are checked, so a refusal leaves the copy partly updated. That
    // is harmless while the popup stays open: the next OK reads everything again and Cancel
    // restores the snapshot.
    ReadFlag(DB_OPTIONS_ACTIVE, info.active);
    ReadText(DB_OPTIONS_DSN, info.dataSourceName);
    // The names are required only while database storage is active; with it off, empty names are
    // accepted.
    if (info.active && info.dataSourceName[0] == '\0')
        return Refuse("You must specify a Data Source Name", 0);
    ReadText(DB_OPTIONS_SEP_DB_NAME, info.separateDatabaseName);
    ReadText(DB_OPTIONS_SEQ_TABLE, info.sequenceTableName);
    if (info.active && info.sequenceTableName[0] == '\0')
        return Refuse("You must specify table for sequence results", DB_OPTIONS_SEQ_TABLE);
    for (const FlagControl &flag : kSeqFlags)
        ReadFlag(flag.control, info.*flag.field);
    ReadText(DB_OPTIONS_TEST_TABLE, info.testTableName);
    // storeTestResults was read in the kSeqFlags loop just above, so this check has to come after
    // it.
    if (info.active && info.storeTestResults) {
        if (info.testTableName[0] == '\0')
            return Refuse("You must specify table for test results", DB_OPTIONS_TEST_TABLE);
        if (std::strcmp(info.sequenceTableName, info.testTableName) == 0)
            return Refuse("You cannot store sequence and test results in the same table.",
                          DB_OPTIONS_TEST_TABLE);
    }
    for (const FlagControl &flag : kTestFlags)
        ReadFlag(flag.control, info.*flag.field);
    return true;
}

} // namespace

extern "C" {

// Returns as soon as the popup is installed, so 0 means that it opened, not that the operator
// accepted anything.
int EditDatabaseOptions(void) {
    if (!dbedit::gEditCopy)
        return TX_ERR_ILLEGAL_POINTER;
    RegisterDBOptionsCallbacks();
    // The panel is kept for later openings. After a failed load sDBPan stays 0, and the next call
    // tries again.
    if (sDBPan <= 0) {
        int panel = LoadPanel(0, gDB_UIR_FILENAME, DB_OPTIONS);
        if (panel < 0)
            return TX_ReportEngineError(TX_ERR_UIR_FILES);
        sDBPan = panel;
        // Closing the window commits the Cancel button, so it also restores the snapshot.
        SetPanelAttribute(sDBPan, ATTR_CLOSE_CTRL, DB_OPTIONS_CANCEL);
        SetPanelAttribute(sDBPan, ATTR_LEFT, VAL_AUTO_CENTER);
        SetPanelAttribute(sDBPan, ATTR_TOP, VAL_AUTO_CENTER);
    }
    sSepDBSupported = 0;
    sOpenSnapshot = *dbedit::gEditCopy;
    ShowValues(*dbedit::gEditCopy);
    SetDimming(*dbedit::gEditCopy);
    InstallPopup(sDBPan);
    return 0;
}

// Gives 0 before the first load; afterwards the handle stays the same even while the popup is
// closed.
int DBGetOptionsPanel(void) {
    return sDBPan;
}

int DBOptsCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT || panel != sDBPan || !dbedit::gEditCopy)
        return 0;
    TXDBInfo &info = *dbedit::gEditCopy;
    switch (control) {
    case DB_OPTIONS_ACTIVE:
        // The field is inverted rather than read from the control; the two agree because
        // ShowValues set the control from this field. OK reads the control again in any case.
        info.active = !info.active;
        SetDimming(info);
        break;
    case DB_OPTIONS_STORE_TESTS:
        info.storeTestResults = !info.storeTestResults;
        SetDimming(info);
        break;
    case DB_OPTIONS_OK:
        if (!ReadAndCheck(info))
            break;
        RemovePopup(0);
        // Compared with the state at opening, so a flag switched on and off again does not count
        // as an edit.
        if (DBOptionsDiffer(&info, &sOpenSnapshot))
            gSeqEditsExist = 1;
        break;
    case DB_OPTIONS_CANCEL:
        RemovePopup(0);
        // Needed because the switches, and an OK that was refused, have already written to the
        // copy.
        info = sOpenSnapshot;
        break;
    default: // 4 (data-source selection) and 23 do nothing
        break;
    }
    return 0;
}

int DBResultsCallback(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        MessagePopup("Database Viewer", "The database options are not available");
    return 0;
}

int DBSeqDetailCallback(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2) {
    return DBResultsCallback(panel, control, event, callbackData, eventData1, eventData2);
}

// The value given to QuitUserInterface becomes the result of the running user interface loop:
// controls 2 and 3 end it with 0, control 4 with 1.
int SelectDBCB(int, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    if (control == 2 || control == 3)
        QuitUserInterface(0);
    else if (control == 4)
        QuitUserInterface(1);
    return 0;
}

// Has no effect, but gives a panel file that names this callback something to bind to.
int SelectSourceCB(int, int, int, void *, int, int) {
    return 0;
}

// The table is static, so its entries stay valid after this function returns.
void RegisterDBOptionsCallbacks(void) {
    static const CallbackEntry kCallbacks[] = {
        {"DBOptsCallback", DBOptsCallback},           {"DBResultsCallback", DBResultsCallback},
        {"DBSeqDetailCallback", DBSeqDetailCallback}, {"SelectDBCB", SelectDBCB},
        {"SelectSourceCB", SelectSourceCB},
    };
    RegisterCallbacks(kCallbacks, static_cast<int>(std::size(kCallbacks)));
}

} // extern "C"
