// The station's user-interface library: panels, controls, menus, popups and event
// loops under the names the station's code uses, backed by Qt Widgets.
//
// Handles are small integers. Panels are numbered by the layer when loaded (1, 2, ...);
// menu bars likewise, from 1001 on, so that a handle never names both. Controls, menus
// and menu items keep the numbers the panel resource file gives them (menus and items of
// one menu bar share one numbering); controls and items made at run time get the next
// free number. Every function returns 0 (or a handle, count or documented value) on
// success and one of the negative UIE_ codes below on failure; UILErrorString() gives
// the text and UILLastErrorDetail() names the file, panel, control or callback involved.
//
// Panel resource files ("*.uir") hold JSON; see uir_format.md beside this header.
// Callbacks named in them are bound by name from tables registered with
// RegisterCallbacks() before the panel is loaded.
//
// One thread. Events (operator input, timer ticks, socket data of other layers) are
// delivered only while events are processed: in RunUserInterface, GetUserEvent,
// ProcessSystemEvents and modal popups. Values set by code never raise events.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#ifndef CVICALLBACK
#define CVICALLBACK
#endif

// ---- status codes ---------------------------------------------------------------
enum UIError {
    UIE_NO_ERROR = 0,
    UIE_NOT_INITIALIZED = -1,     // no QApplication
    UIE_BAD_PANEL = -2,           // no panel with this handle
    UIE_BAD_CONTROL = -3,         // no control with this number on the panel
    UIE_BAD_ATTRIBUTE = -4,       // attribute not known or not valid for this object
    UIE_BAD_VALUE_TYPE = -5,      // value of the wrong type for the control or attribute
    UIE_BAD_VALUE = -6,           // value out of range
    UIE_FILE_NOT_FOUND = -7,      // panel resource file missing or unreadable
    UIE_BAD_FILE_FORMAT = -8,     // panel resource file malformed
    UIE_RESOURCE_NOT_FOUND = -9,  // no panel or menu bar with this number in the file
    UIE_CALLBACK_NOT_FOUND = -10, // a named callback was never registered
    UIE_BAD_MENU_BAR = -11,       // no menu bar with this handle
    UIE_BAD_MENU_ITEM = -12,      // no menu or menu item with this id on the menu bar
    UIE_INDEX_OUT_OF_RANGE = -13, // list, ring or text-box index outside its items
    UIE_NOT_LIST_CONTROL = -14,   // list or text-box function on a control of another kind
    UIE_NO_EVENT_LOOP = -15,      // QuitUserInterface with no RunUserInterface running
    UIE_NOT_POPUP = -16,          // RemovePopup with no popup installed
    UIE_BAD_ARGUMENT = -17,       // null pointer or otherwise unusable argument
    UIE_USER_CANCELLED = -18,     // the operator cancelled a prompt
    UIE_CALLBACK_CONFLICT = -19,  // a callback name registered twice with different functions
    UIE_NOT_OPERABLE = -20,       // (test injector) the control is dimmed, hidden, an indicator,
                                  // or its panel is blocked by a modal popup
    UIE_PRINT_FAILED = -21,       // printing or writing the print file failed
};

const char *UILErrorString(int status);
const std::string &UILLastErrorDetail();

// ---- events -----------------------------------------------------------------------
// Control callbacks get (panel, control, event, callbackData, eventData1, eventData2):
//   EVENT_COMMIT        the operator committed a value or pressed a button
//   EVENT_VAL_CHANGED   the operator changed the value (typing, selection move)
//   EVENT_LEFT_CLICK, EVENT_LEFT_DOUBLE_CLICK, EVENT_RIGHT_CLICK
//                       eventData1 = y, eventData2 = x of the pointer, relative to the
//                       panel's client area; returning 1 swallows the click
//   EVENT_KEYPRESS      eventData1 = key code (see keys below), eventData2 = key-event
//                       id for SetKeyPressEventKey; returning 1 swallows the key. The
//                       panel callback gets the same event next unless it was swallowed.
//   EVENT_GOT_FOCUS, EVENT_LOST_FOCUS
//   EVENT_TIMER_TICK    timer controls; eventData1 = 0
//   EVENT_DISCARD       the control is being discarded
// Panel callbacks get (panel, event, callbackData, eventData1, eventData2): EVENT_CLOSE
// (the window's close box, unless the panel has a close control, which is then
// committed instead), EVENT_KEYPRESS, EVENT_GOT_FOCUS, EVENT_LOST_FOCUS (window
// activation), EVENT_PANEL_SIZE, EVENT_DISCARD.
// The main callback (InstallMainCallback) gets (panel, 0, EVENT_CLOSE, callbackData, 0, 0)
// after the panel callback when a panel without close control is closed, and
// (0, 0, EVENT_END_TASK, callbackData, 0, 0) when the program is asked to end; returning 1
// refuses the end of the program.
enum UIEvent {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_DOUBLE_CLICK = 4,
    EVENT_RIGHT_CLICK = 5,
    EVENT_RIGHT_DOUBLE_CLICK = 6,
    EVENT_KEYPRESS = 7,
    EVENT_GOT_FOCUS = 8,
    EVENT_LOST_FOCUS = 9,
    EVENT_TIMER_TICK = 10,
    EVENT_CLOSE = 11,
    EVENT_PANEL_SIZE = 12,
    EVENT_PANEL_MOVE = 13,
    EVENT_END_TASK = 14,
    EVENT_DISCARD = 15,
    EVENT_MENU_COMMIT = 16, // GetUserEvent only: a menu item was chosen (panel = menu bar)
};

typedef int(CVICALLBACK *CtrlCallbackPtr)(int panel, int control, int event, void *callbackData,
                                          int eventData1, int eventData2);
typedef int(CVICALLBACK *PanelCallbackPtr)(int panel, int event, void *callbackData, int eventData1,
                                           int eventData2);
typedef void(CVICALLBACK *MenuCallbackPtr)(int menuBar, int menuItem, void *callbackData, int panel);
typedef void(CVICALLBACK *DeferredCallbackPtr)(void *callbackData);

// ---- keys (EVENT_KEYPRESS eventData1) ---------------------------------------------
// A key code is the character (low byte, for keys that carry one; letters typed with
// Ctrl are given in upper case) or a virtual key, plus modifier bits.
enum UIKey {
    VAL_ASCII_KEY_MASK = 0x000000FF,
    VAL_VKEY_MASK = 0x0000FF00,
    VAL_MODIFIER_MASK = 0x00FF0000,
    VAL_SHIFT_MODIFIER = 0x00010000,
    VAL_MENUKEY_MODIFIER = 0x00020000, // Ctrl
    VAL_ALT_MODIFIER = 0x00040000,
    VAL_BACKSPACE_VKEY = 0x0100,
    VAL_TAB_VKEY = 0x0200,
    VAL_ENTER_VKEY = 0x0300,
    VAL_ESC_VKEY = 0x0400,
    VAL_UP_ARROW_VKEY = 0x0500,
    VAL_DOWN_ARROW_VKEY = 0x0600,
    VAL_LEFT_ARROW_VKEY = 0x0700,
    VAL_RIGHT_ARROW_VKEY = 0x0800,
    VAL_PAGE_UP_VKEY = 0x0900,
    VAL_PAGE_DOWN_VKEY = 0x0A00,
    VAL_HOME_VKEY = 0x0B00,
    VAL_END_VKEY = 0x0C00,
    VAL_INSERT_VKEY = 0x0D00,
    VAL_FWD_DELETE_VKEY = 0x0E00,
    VAL_F1_VKEY = 0x1000, // F1 to F12 follow in steps of 0x100
};
// Inside an EVENT_KEYPRESS callback: change the key the control will receive (for
// example a masked password field receiving '*'). eventData2 identifies the key event.
int SetKeyPressEventKey(int eventData2, int keyCode);

// ---- values, attributes -----------------------------------------------------------
enum UIValue {
    VAL_HOT = 1,                // ATTR_CTRL_MODE: operator input, commit events
    VAL_NORMAL = 2,             //   operator input, no commit events
    VAL_INDICATOR = 3,          //   display only
    VAL_VALIDATE = 4,           //   as hot
    VAL_AUTO_CENTER = -1000000, // ATTR_TOP / ATTR_LEFT of a panel: centre on the screen
    VAL_NO_IMAGE = 0,           // SetListItemImage
    VAL_FOLDER = 1,
    VAL_OPEN_FOLDER = 2,
    VAL_FILE = 3,
    VAL_INTEGER = 1, // ATTR_DATA_TYPE
    VAL_DOUBLE = 2,
    VAL_STRING = 3,
};
// Colours are 0xRRGGBB.
enum UIColor {
    VAL_RED = 0xFF0000,
    VAL_GREEN = 0x00FF00,
    VAL_BLUE = 0x0000FF,
    VAL_YELLOW = 0xFFFF00,
    VAL_CYAN = 0x00FFFF,
    VAL_BLACK = 0x000000,
    VAL_WHITE = 0xFFFFFF,
    VAL_GRAY = 0xA0A0A0,
    VAL_LT_GRAY = 0xC0C0C0,
    VAL_DK_GRAY = 0x808080,
};
inline int MakeColor(int red, int green, int blue) {
    return ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

enum UIAttribute {
    // controls
    ATTR_DIMMED = 1,              // int flag (also panels, menus and menu items)
    ATTR_VISIBLE = 2,             // int flag (also panels)
    ATTR_LABEL_TEXT = 3,          // text: the control's caption (led, check box, button: its text)
    ATTR_TOP = 4,                 // int pixels (also panels)
    ATTR_LEFT = 5,                // int pixels (also panels)
    ATTR_WIDTH = 6,               // int pixels (also panels)
    ATTR_HEIGHT = 7,              // int pixels (also panels)
    ATTR_CTRL_MODE = 8,           // VAL_HOT, VAL_NORMAL, VAL_INDICATOR, VAL_VALIDATE
    ATTR_CALLBACK_DATA = 9,       // void * (also panels and menu items)
    ATTR_CALLBACK_NAME = 10,      // text, read only (also panels and menu items)
    ATTR_DATA_TYPE = 11,          // VAL_INTEGER, VAL_DOUBLE, VAL_STRING, read only
    ATTR_MAX_ENTRY_LENGTH = 12,   // int: string controls; -1 unlimited
    ATTR_STRING_TEXT_LENGTH = 13, // int, read only: length of the text (string, text box, message)
    ATTR_NO_EDIT_TEXT = 14,       // int flag: text box the operator cannot edit
    ATTR_CHECK_MODE = 15,         // int flag: list box with check marks
    ATTR_VISIBLE_LINES = 16,      // int: list and text boxes
    ATTR_ON_COLOR = 17,           // int colour: LED
    ATTR_OFF_COLOR = 18,          // int colour: LED
    ATTR_TEXT_COLOR = 19,         // int colour: text of the control's value
    ATTR_INTERVAL = 20,           // double seconds: timer
    ATTR_ENABLED = 21,            // int flag: timer
    ATTR_MIN_VALUE = 22,          // numeric: int or double as the data type
    ATTR_MAX_VALUE = 23,
    ATTR_PRECISION = 24,             // int: digits after the point of a double numeric
    ATTR_ALLOW_ROOM_FOR_IMAGES = 25, // int flag: list box leaves room for item images
    ATTR_FIRST_VISIBLE_LINE = 26,    // int: list and text boxes
    ATTR_CTRL_INDEX = 27,            // int: list boxes and rings, as GetCtrlIndex
    // panels
    ATTR_TITLE = 40,        // text
    ATTR_CLOSE_CTRL = 41,   // int: control committed by the window's close box; 0 none
    ATTR_ACTIVE = 42,       // int flag, read only: the active panel
    ATTR_PANEL_PARENT = 43, // int, read only: parent panel handle, 0 for top-level
    ATTR_RESOURCE_ID = 44,  // int, read only: panel number in its resource file
    ATTR_MENU_BAR = 45,     // int, read only: menu bar handle, 0 none
    // menu bars, menus, menu items
    ATTR_CHECKED = 60,        // int flag: menu item
    ATTR_ITEM_NAME = 61,      // text: menu item label
    ATTR_MENU_NAME = 62,      // text: menu label
    ATTR_SHORTCUT_KEY = 63,   // int key code (0 none)
    ATTR_SUBMENU_ID = 64,     // int, read only: submenu of an item, 0 none
    ATTR_NUM_MENU_ITEMS = 65, // int, read only: items of a menu
    // printing (SetPrintAttribute)
    ATTR_PRINT_WRAP_LINES = 1300,   // int flag: wrap long lines (default 1)
    ATTR_PRINT_FONT_NAME = 1318,    // text: font of printed text
    ATTR_PRINT_TAB_INTERVAL = 1322, // int: columns per tab stop (default 8)
};

// ---- callbacks by name ------------------------------------------------------------
// One table per subsystem, registered once (by the subsystem's own registration
// function) before its panels are loaded. A name may be registered again with the
// same function; a different function under a known name is refused.
struct CallbackEntry {
    const char *name;
    CtrlCallbackPtr control = nullptr;
    PanelCallbackPtr panel = nullptr;
    MenuCallbackPtr menu = nullptr;
    constexpr CallbackEntry(const char *n, CtrlCallbackPtr fn) : name(n), control(fn) {}
    constexpr CallbackEntry(const char *n, PanelCallbackPtr fn) : name(n), panel(fn) {}
    constexpr CallbackEntry(const char *n, MenuCallbackPtr fn) : name(n), menu(fn) {}
};
int RegisterCallbacks(const CallbackEntry *table, int count);
int UnregisterCallbacks(const CallbackEntry *table, int count);

// ---- panels -----------------------------------------------------------------------
// Loads panel `resourceId` of a panel resource file: a top-level window (parent 0) or a
// child panel inside `parentPanel`. Returns the new handle (> 0) or a UIE_ code; the
// panel is hidden until DisplayPanel. Its menu bar, when the file gives one, is loaded
// with it (GetPanelMenuBar).
int LoadPanel(int parentPanel, const char *fileName, int resourceId);
int DisplayPanel(int panel);
int HidePanel(int panel);
// Discards the panel, its child panels, controls and menu bar.
int DiscardPanel(int panel);
// Shows the panel as a modal popup: only it (and its children) take operator input until
// RemovePopup. Popups stack; the caller's event loop serves them.
int InstallPopup(int panel);
// Removes the topmost popup (all of them with removeAll 1) and hides it.
int RemovePopup(int removeAll);
int SetActivePanel(int panel);
int GetActivePanel();
int GetPanelMenuBar(int panel);
int SetPanelAttribute(int panel, int attribute, int value);
int SetPanelAttribute(int panel, int attribute, double value);
int SetPanelAttribute(int panel, int attribute, const char *value);
int SetPanelAttribute(int panel, int attribute, void *value);
int GetPanelAttribute(int panel, int attribute, int *value);
int GetPanelAttribute(int panel, int attribute, std::string *value);
int GetPanelAttribute(int panel, int attribute, void **value);
int InstallPanelCallback(int panel, PanelCallbackPtr callback, void *callbackData);
int InstallMainCallback(CtrlCallbackPtr callback, void *callbackData, int unused);

// ---- controls -----------------------------------------------------------------------
// Values: int, double or text, as the control's data type says (numerics convert between
// int and double; text controls take only text). A wrong type gives UIE_BAD_VALUE_TYPE.
//   list boxes and rings: the value of the selected item (SetCtrlVal selects the first
//     item with that value);
//   text boxes: SetCtrlVal APPENDS the text, GetCtrlVal gives the whole text
//     (ResetTextBox replaces it);
//   LEDs and check boxes: 0 or 1; progress bars: a double 0..100.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const char *value);
inline int SetCtrlVal(int panel, int control, const std::string &value) {
    return SetCtrlVal(panel, control, value.c_str());
}
int GetCtrlVal(int panel, int control, int *value);
int GetCtrlVal(int panel, int control, double *value);
int GetCtrlVal(int panel, int control, std::string *value);
// Text into a caller buffer, cut to fit and always terminated.
int GetCtrlVal(int panel, int control, char *buffer, size_t bufferSize);
template <size_t N> int GetCtrlVal(int panel, int control, char (&buffer)[N]) {
    return GetCtrlVal(panel, control, buffer, N);
}
int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char *value);
int SetCtrlAttribute(int panel, int control, int attribute, void *value);
int GetCtrlAttribute(int panel, int control, int attribute, int *value);
int GetCtrlAttribute(int panel, int control, int attribute, double *value);
int GetCtrlAttribute(int panel, int control, int attribute, std::string *value);
int GetCtrlAttribute(int panel, int control, int attribute, void **value);
int SetActiveCtrl(int panel, int control);
int GetActiveCtrl(int panel);
int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void *callbackData);
// Copies a control (kind, attributes, items, callback) to a new control of destPanel at
// top/left with the given label. Returns the new control number.
int DuplicateCtrl(int sourcePanel, int control, int destPanel, const char *label, int top, int left);
int DiscardCtrl(int panel, int control);
// Default value of the control as the resource file gives it.
int DefaultCtrl(int panel, int control);

// ---- list boxes and rings -----------------------------------------------------------
// index -1 (or the count) appends; indices are 0-based.
int InsertListItem(int panel, int control, int index, const char *label, int value);
int InsertListItem(int panel, int control, int index, const char *label, double value);
int InsertListItem(int panel, int control, int index, const char *label, const char *value);
int ReplaceListItem(int panel, int control, int index, const char *label, int value);
int ReplaceListItem(int panel, int control, int index, const char *label, double value);
int ReplaceListItem(int panel, int control, int index, const char *label, const char *value);
// Deletes `count` items from index (-1: to the end).
int DeleteListItem(int panel, int control, int index, int count);
int ClearListCtrl(int panel, int control);
int GetNumListItems(int panel, int control, int *count);
// Selected item; -1 for an empty list.
int GetCtrlIndex(int panel, int control, int *index);
int SetCtrlIndex(int panel, int control, int index);
int GetLabelFromIndex(int panel, int control, int index, std::string *label);
int GetLabelFromIndex(int panel, int control, int index, char *buffer, size_t bufferSize);
template <size_t N> int GetLabelFromIndex(int panel, int control, int index, char (&buffer)[N]) {
    return GetLabelFromIndex(panel, control, index, buffer, N);
}
int GetLabelLengthFromIndex(int panel, int control, int index, int *length);
int GetValueFromIndex(int panel, int control, int index, int *value);
int GetValueFromIndex(int panel, int control, int index, double *value);
int GetValueFromIndex(int panel, int control, int index, std::string *value);
// Index of the first item with the value, or -1 (in *index).
int GetIndexFromValue(int panel, int control, int *index, int value);
int GetIndexFromValue(int panel, int control, int *index, double value);
int GetIndexFromValue(int panel, int control, int *index, const char *value);
// Check marks of list boxes in check mode.
int CheckListItem(int panel, int control, int index, int checked);
int IsListItemChecked(int panel, int control, int index, int *checked);
int GetNumCheckedItems(int panel, int control, int *count);
int SetListItemImage(int panel, int control, int index, int image);
// Row under a point given relative to the panel's client area; -1 when none.
int GetIndexFromPoint(int panel, int control, int y, int x, int *index);

// ---- text boxes -------------------------------------------------------------------
int InsertTextBoxLine(int panel, int control, int index, const char *text);  // -1 appends
int ReplaceTextBoxLine(int panel, int control, int index, const char *text); // index = count appends
int DeleteTextBoxLine(int panel, int control, int index);
int GetNumTextBoxLines(int panel, int control, int *count);
int GetTextBoxLine(int panel, int control, int index, std::string *text);
int GetTextBoxLine(int panel, int control, int index, char *buffer, size_t bufferSize);
template <size_t N> int GetTextBoxLine(int panel, int control, int index, char (&buffer)[N]) {
    return GetTextBoxLine(panel, control, index, buffer, N);
}
int GetTextBoxLineLength(int panel, int control, int index, int *length);
int ResetTextBox(int panel, int control, const char *text);

// ---- menus ------------------------------------------------------------------------
// Loads menu bar `resourceId` of a file into `panel` (0: a free menu bar, used for
// RunPopupMenu). Returns the menu bar handle.
int LoadMenuBar(int panel, const char *fileName, int resourceId);
int NewMenuBar(int panel);
int DiscardMenuBar(int menuBar);
// beforeMenu / beforeItem -1: at the end. Return the new id.
int NewMenu(int menuBar, const char *label, int beforeMenu);
int NewMenuItem(int menuBar, int menu, const char *label, int beforeItem, int shortcutKey,
                MenuCallbackPtr callback, void *callbackData);
// Turns an item into a submenu; returns the submenu's id.
int NewSubMenu(int menuBar, int item);
int InsertSeparator(int menuBar, int menu, int beforeItem);
int DiscardMenu(int menuBar, int menu);
int DiscardMenuItem(int menuBar, int item);
int EmptyMenu(int menuBar, int menu);
int InstallMenuCallback(int menuBar, int item, MenuCallbackPtr callback, void *callbackData);
int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int value);
int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, const char *value);
int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, void *value);
int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int *value);
int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, std::string *value);
int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, void **value);
// Shows `menu` as a context menu at top/left of `panel`'s client area and waits for the
// operator. The chosen item's callback runs as for a menu-bar choice; returns its id,
// 0 when nothing was chosen.
int RunPopupMenu(int menuBar, int menu, int panel, int top, int left);

// ---- popups -----------------------------------------------------------------------
// All popups are modal and process events while they wait.
int MessagePopup(const char *title, const char *message); // 0
int ConfirmPopup(const char *title, const char *message); // 1 yes, 0 no
// The answer (at most maxResponseLength characters) into `response`; 0, or
// UIE_USER_CANCELLED (response unchanged).
int PromptPopup(const char *title, const char *message, char *response, int maxResponseLength);
int PromptPopup(const char *title, const char *message, std::string *response, int maxResponseLength);
enum UIGenericPopup {
    VAL_GENERIC_POPUP_NO_CTRL = 0,
    VAL_GENERIC_POPUP_BTN1 = 1,
    VAL_GENERIC_POPUP_BTN2 = 2,
    VAL_GENERIC_POPUP_BTN3 = 3,
    VAL_GENERIC_POPUP_INPUT_STRING = 4,
    VAL_GENERIC_POPUP_BTNS_LEFT = 0,
    VAL_GENERIC_POPUP_BTNS_CENTER = 1,
    VAL_GENERIC_POPUP_BTNS_RIGHT = 2,
};
// Up to three buttons (null or "" for none); a response field when maxResponseLength > 0.
// Returns the button number 1-3; the Escape button (or 0 when none) when the popup is
// closed otherwise. activeControl: VAL_GENERIC_POPUP_BTNn or _INPUT_STRING.
int GenericMessagePopup(const char *title, const char *message, const char *button1, const char *button2,
                        const char *button3, char *response, int maxResponseLength, int buttonAlignment,
                        int activeControl, int enterButton, int escapeButton);
enum UIFileSelect {
    VAL_NO_FILE_SELECTED = 0,
    VAL_EXISTING_FILE_SELECTED = 1,
    VAL_NEW_FILE_SELECTED = 2,
    VAL_OK_BUTTON = 0, // button labels
    VAL_SAVE_BUTTON = 1,
    VAL_SELECT_BUTTON = 2,
    VAL_LOAD_BUTTON = 3,
};
// fileTypeList: patterns separated by ';' ("*.obj;*.lib;*.c"). The OK and Save buttons let
// the operator name a new file (Save asks before replacing one); Select and Load take an
// existing file only. Returns VAL_NO_FILE_SELECTED (path unchanged),
// VAL_EXISTING_FILE_SELECTED or VAL_NEW_FILE_SELECTED, or a UIE_ code.
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec, const char *fileTypeList,
                    const char *title, int buttonLabel, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string *path);
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec, const char *fileTypeList,
                    const char *title, int buttonLabel, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, char *path, size_t pathSize);
template <size_t N>
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec, const char *fileTypeList,
                    const char *title, int buttonLabel, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, char (&path)[N]) {
    return FileSelectPopup(defaultDirectory, defaultFileSpec, fileTypeList, title, buttonLabel,
                           restrictDirectory, restrictExtension, allowCancel, allowMakeDirectory, path, N);
}
// Several existing files; VAL_NO_FILE_SELECTED or VAL_EXISTING_FILE_SELECTED.
int MultiFileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec, const char *fileTypeList,
                         const char *title, int restrictDirectory, int restrictExtension, int allowCancel,
                         int allowMakeDirectory, std::vector<std::string> *paths);

// ---- starting the library -----------------------------------------------------------
// Starts the user interface for a program's main: makes the QApplication (argc must
// outlive it; main's own does) unless one exists, and keeps numbers in the C locale.
// Returns 0, or UIE_NOT_INITIALIZED with a message on standard error when there is no
// display to show windows on (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM unset).
int InitUserInterface(int &argc, char **argv);
// Discards every panel and menu bar and ends what InitUserInterface started.
void CloseUserInterface();

// ---- event loops and waiting ------------------------------------------------------
// Runs a (possibly nested) event loop until QuitUserInterface; returns its code.
int RunUserInterface();
// Ends the innermost running RunUserInterface with `code`. UIE_NO_EVENT_LOOP when none runs.
int QuitUserInterface(int code);
// Delivers every pending event (timers, socket data, operator input) once, then returns.
void ProcessSystemEvents();
// Redraws what changed, without delivering other events.
void ProcessDrawEvents();
// Waits for the operator's next commit (waitMode 1) or only looks at the pending events
// (waitMode 0). Control callbacks still run. Returns EVENT_COMMIT with the panel and
// control, EVENT_MENU_COMMIT with the menu bar and item, or EVENT_NONE (waitMode 0,
// nothing committed). Commits made before the call are not returned.
int GetUserEvent(int waitMode, int *panel, int *control);
// Runs `callback` from the event loop once the current event has been handled.
int PostDeferredCall(DeferredCallbackPtr callback, void *callbackData);
void Beep();
// The wait cursor over every window; returns the previous state.
int SetWaitCursor(int on);
int GetWaitCursorState();
// Pointer position relative to the panel's client area and button / modifier state.
int GetRelativeMouseState(int panel, int control, int *x, int *y, int *leftButton, int *rightButton,
                          int *keyModifiers);

// ---- printing ---------------------------------------------------------------------
int SetPrintAttribute(int attribute, int value);
int SetPrintAttribute(int attribute, const char *value);
inline int SetPrintAttributeEx(int attribute, int value) {
    return SetPrintAttribute(attribute, value);
}
inline int SetPrintAttributeEx(int attribute, const char *value) {
    return SetPrintAttribute(attribute, value);
}
// Prints a text file. With an output file name the formatted text is written there;
// otherwise it goes to the station's print command (setting CALSTATION_PRINT_COMMAND in
// the environment, default "lp"), started with the file as its argument.
int PrintTextFile(const char *fileName, const char *outputFileName);
