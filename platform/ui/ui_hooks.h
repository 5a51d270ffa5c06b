// Hooks of the user-interface layer that tests drive (no test framework needed here):
// the popup handler, the operator-wait handler, the injector of operator actions and
// readers of control state. Tests include ui/ui_testing.h, which adds the scripted
// PopupResponder and OperatorScript on top of these.
#pragma once

#include "ui/userint.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace ui_testing {

// ---- popups -----------------------------------------------------------------------
enum class PopupKind { Message, Confirm, Prompt, FileSelect, Generic, Menu };
const char *PopupKindName(PopupKind kind);

struct PopupRecord {
    PopupKind kind;
    std::string title;
    std::string text;    // Menu: the item labels, one per line
    int parentPanel = 0; // the panel the dialog is shown over (0: none is shown)
};

// The operator's answer to one popup.
//   button: Message/Confirm/Prompt/FileSelect 1 = OK or Yes, 0 = No or Cancel;
//           Generic: the button number 1 to 3, 0 = closed without a button;
//           Menu: the chosen item's id, 0 = none.
//   text:   Prompt: the typed answer; FileSelect: the chosen path (several paths of a
//           multiple selection separated by '\n'); Generic: the response.
struct PopupAnswer {
    int button = 1;
    std::string text;

    static PopupAnswer Ok() { return {1, {}}; }
    static PopupAnswer Yes() { return {1, {}}; }
    static PopupAnswer No() { return {0, {}}; }
    static PopupAnswer Cancel() { return {0, {}}; }
    static PopupAnswer Text(std::string text) { return {1, std::move(text)}; }
    static PopupAnswer File(std::string path) { return {1, std::move(path)}; }
    static PopupAnswer Button(int number, std::string text = {}) { return {number, std::move(text)}; }
    static PopupAnswer MenuItem(int item) { return {item, {}}; }
};

// Decides the answer to a popup instead of showing it. An empty handler restores the
// real dialogs. Returns the handler installed before.
using PopupHandler = std::function<PopupAnswer(const PopupRecord &)>;
PopupHandler SetPopupHandler(PopupHandler handler);

// ---- waiting for the operator -----------------------------------------------------
enum class WaitKind { RunUserInterface, GetUserEvent };
const char *WaitKindName(WaitKind kind);
// Called each time RunUserInterface or a waiting GetUserEvent has handled every pending
// event and still waits; it plays the operator's next action. Returning false means no
// action is left: the program then ends with a message instead of waiting for ever.
using WaitHandler = std::function<bool(WaitKind)>;
WaitHandler SetWaitHandler(WaitHandler handler);

// ---- injecting operator actions -----------------------------------------------------
// Each goes through the same dispatch as the real input, and each is refused with
// UIE_NOT_OPERABLE where the operator could not act: a dimmed, hidden or indicator
// control, a dimmed menu item, a panel behind a modal popup.
int CommitControl(int panel, int control);               // click / commit
int OperatorSetValue(int panel, int control, int value); // change, then commit
int OperatorSetValue(int panel, int control, double value);
int OperatorSetValue(int panel, int control, const char *value);
int OperatorSelectIndex(int panel, int control, int index); // list/ring row: change, commit (ring)
int OperatorToggleCheck(int panel, int control, int index); // check mark of a list row, commit
int ChooseMenuItem(int menuBar, int item);
int PressKey(int panel, int control, int keyCode);                 // key press in the control
int ClickControl(int panel, int control, int event, int y, int x); // EVENT_LEFT_CLICK/... at y,x of the panel
int FocusControl(int panel, int control);                          // give the control the input focus
int ClosePanelWindow(int panel);                                   // the window's close box
int MovePointer(int panel, int y, int x); // the mouse pointer, relative to the panel's client area
// The main callback's end-task request; returns what it answered (1 = refused).
int RequestEndTask();

// ---- reading state ----------------------------------------------------------------
bool PanelExists(int panel);
bool PanelVisible(int panel);
bool IsPopupInstalled(int panel);
bool CtrlDimmed(int panel, int control);
bool CtrlVisible(int panel, int control);
// The control's value as text (numbers as printed, lists: the selected label).
std::string CtrlText(int panel, int control);
// The control's text as the operator sees it (a password field: its '*').
std::string CtrlDisplayText(int panel, int control);
// The application's clipboard (text).
std::string ClipboardText();
void SetClipboardText(const std::string &text);
bool MenuItemDimmed(int menuBar, int item);
bool MenuItemChecked(int menuBar, int item);
std::string MenuItemLabel(int menuBar, int item);
// Ids of a menu's items in display order (separators included).
std::vector<int> MenuItems(int menuBar, int menu);
// Handles of loaded panels, oldest first; the newest panel loaded from a resource
// number (0 when none).
std::vector<int> LoadedPanels();
int FindPanelByResource(int resourceId);
// The panel's window as a PNG file (true when written).
bool SavePanelImage(int panel, const std::string &pngPath);
// The widget that shows a control (null when there is none), for checks of what it draws.
QWidget *CtrlWidget(int panel, int control);
// What the operator would see cut or covered in the panel as it is laid out now: a text wider
// or taller than its control, a caption or control over another, a control outside the panel,
// a title or menu bar wider than the window. One line per fault, naming file, panel and control.
std::vector<std::string> LayoutFaults(int panel);
// How many times the program has sounded the beep.
int BeepCount();

} // namespace ui_testing
