// The serial-number dialog (TXGUI_UUTINFO) with its list of the serials entered recently.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"

#include <string>

namespace {

constexpr int kMaxRecentSerials = 10;
constexpr const char *kNoSerials = "(none)";
constexpr int kPlaceholderValue = -1;
constexpr int kSerialValue = 0;

// Newest serial first, no duplicate, at most ten; the placeholder goes with the first serial.
void RememberSerial(int panel, const std::string &serial) {
    int count = 0;
    GetNumListItems(panel, TXGUI_UUTINFO_RECENT, &count);
    int value = 0;
    if (count > 0 && GetValueFromIndex(panel, TXGUI_UUTINFO_RECENT, count - 1, &value) == 0 &&
        value == kPlaceholderValue)
        DeleteListItem(panel, TXGUI_UUTINFO_RECENT, count - 1, 1);
    GetNumListItems(panel, TXGUI_UUTINFO_RECENT, &count);
    for (int i = 0; i < count; ++i) {
        std::string label;
        GetLabelFromIndex(panel, TXGUI_UUTINFO_RECENT, i, &label);
        if (label == serial) {
            DeleteListItem(panel, TXGUI_UUTINFO_RECENT, i, 1);
            break;
        }
    }
    InsertListItem(panel, TXGUI_UUTINFO_RECENT, 0, serial.c_str(), kSerialValue);
    GetNumListItems(panel, TXGUI_UUTINFO_RECENT, &count);
    if (count > kMaxRecentSerials)
        DeleteListItem(panel, TXGUI_UUTINFO_RECENT, kMaxRecentSerials, -1);
}

// The serial of a row of the recent list into the serial text; the placeholder row gives none.
void TakeSerialOfRow(int panel, int row) {
    int value = kPlaceholderValue;
    if (row < 0 || GetValueFromIndex(panel, TXGUI_UUTINFO_RECENT, row, &value) != 0 || value != kSerialValue)
        return;
    std::string label;
    GetLabelFromIndex(panel, TXGUI_UUTINFO_RECENT, row, &label);
    SetCtrlVal(panel, TXGUI_UUTINFO_SERIAL, label);
    SetActiveCtrl(panel, TXGUI_UUTINFO_SERIAL);
}

void TakeChosenSerial(int panel) {
    int row = -1;
    GetCtrlIndex(panel, TXGUI_UUTINFO_RECENT, &row);
    TakeSerialOfRow(panel, row);
}

// A click on a row of the recent list, also on the row highlighted already, or the keys that move
// to a row, choose its serial.
int RecentSerialCallback(int panel, int control, int event, void *, int eventData1, int eventData2) {
    if (event == EVENT_VAL_CHANGED) {
        TakeChosenSerial(panel);
    } else if (event == EVENT_LEFT_CLICK) {
        int row = -1;
        if (GetIndexFromPoint(panel, control, eventData1, eventData2, &row) == 0)
            TakeSerialOfRow(panel, row);
    }
    return 0;
}

} // namespace

extern "C" int GetUUTInformationDialog(char *serial) {
    const int panel = gPanelHandle[TXGUI_UUTINFO];
    InstallCtrlCallback(panel, TXGUI_UUTINFO_RECENT, RecentSerialCallback, nullptr);
    SetCtrlVal(panel, TXGUI_UUTINFO_SERIAL, "");
    int count = 0;
    GetNumListItems(panel, TXGUI_UUTINFO_RECENT, &count);
    if (count == 0)
        InsertListItem(panel, TXGUI_UUTINFO_RECENT, -1, kNoSerials, kPlaceholderValue);
    SetCtrlIndex(panel, TXGUI_UUTINFO_RECENT, 0);
    InstallPopup(panel);

    int control = 0;
    for (;;) {
        int eventPanel = 0;
        GetUserEvent(1, &eventPanel, &control);
        if (eventPanel != panel)
            continue;
        if (control == TXGUI_UUTINFO_OK || control == TXGUI_UUTINFO_CANCEL)
            break;
        if (control == TXGUI_UUTINFO_RECENT)
            TakeChosenSerial(panel);
    }
    if (control == TXGUI_UUTINFO_CANCEL) {
        RemovePopup(0);
        return 1;
    }
    std::string text;
    GetCtrlVal(panel, TXGUI_UUTINFO_SERIAL, &text);
    shell::CopyText(serial, SHELL_PATH_LEN, text);
    tx::SetEngineAttribute(TX_ATTR_DB_UUT_NUM, serial);
    RemovePopup(0);
    if (HasNonWhiteSpace(serial)) // an empty entry is no serial to offer again
        RememberSerial(panel, serial);
    return 0;
}
