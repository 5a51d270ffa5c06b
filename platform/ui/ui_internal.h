// Internal model of the user-interface layer, shared by its source files.
#pragma once

#include "ui/ui_hooks.h"
#include "ui/userint.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QFileDialog;
class QMessageBox;
class QLabel;
class QTimer;
class QMenuBar;
class QMenu;
class QAction;
class QEventLoop;

namespace ui_internal {

// ---- common -----------------------------------------------------------------------
bool HaveApplication();
// Records a failure detail for UILLastErrorDetail() and returns `status`.
int Fail(int status, std::string detail);
QString Q(const char *text);
std::string S(const QString &text);
// Copies text into a caller buffer, cut to fit and terminated.
int CopyOut(const std::string &text, char *buffer, size_t bufferSize);

// ---- resource files ---------------------------------------------------------------
enum class CtrlKind {
    Command,
    String,
    Numeric,
    TextBox,
    TextMsg,
    CheckBox,
    Led,
    ListBox,
    Ring,
    Timer,
    Progress,
    Decoration
};
const char *CtrlKindName(CtrlKind kind);

// A number as an int, truncated and held to the int range (NaN gives 0): converting a number
// outside the range directly is undefined.
inline int ClampToInt(double value) {
    return value == value ? static_cast<int>(std::clamp(value, -2147483647.0, 2147483647.0)) : 0;
}

// The longest timer interval, in seconds, whose milliseconds still fit an int.
inline constexpr double kMaxTimerInterval = 2147483.0;

// A list or ring item's value (the control's data type says which member holds it).
struct ItemValue {
    int i = 0;
    double d = 0.0;
    std::string s;
};

struct ListItemSpec {
    std::string label;
    ItemValue value;
};

struct ControlSpec {
    int id = 0;
    std::string name;
    CtrlKind kind = CtrlKind::Command;
    int dataType = VAL_INTEGER;
    std::string label;
    int top = 0, left = 0, width = 0, height = 0;
    std::string callback;
    int mode = VAL_HOT;
    bool dimmed = false, visible = true;
    ItemValue value; // default value
    std::vector<ListItemSpec> items;
    int maxLength = -1;
    bool checkMode = false, noEditText = false, roomForImages = false;
    bool password = false;   // string: the toolkit's password entry, one '*' per character
    bool fixedPitch = false; // text box, string: a fixed-width font (text in columns)
    bool scrollBars = true;  // text box: false for a box sized to its lines (no scroll bars)
    int onColor = VAL_GREEN, offColor = VAL_DK_GRAY;
    double interval = 1.0;
    bool enabled = true;
    double minValue = -1e300, maxValue = 1e300;
    int precision = 2;
};

struct MenuItemSpec {
    int id = 0;
    std::string name;
    std::string label;
    std::string callback;
    bool separator = false, dimmed = false, checked = false;
    int shortcut = 0;
    std::vector<MenuItemSpec> submenu; // items of a submenu (the item's id names it)
    bool hasSubmenu = false;
};

struct MenuSpec {
    int id = 0;
    std::string name;
    std::string label;
    bool dimmed = false;
    std::vector<MenuItemSpec> items;
};

struct MenuBarSpec {
    int id = 0;
    std::string name;
    std::vector<MenuSpec> menus;
};

struct PanelSpec {
    int id = 0;
    std::string name;
    std::string title;
    int width = 400, height = 300;
    std::string callback;
    int menuBar = 0;
    int closeCtrl = 0;
    std::vector<ControlSpec> controls;
};

struct ResourceFile {
    std::vector<PanelSpec> panels;
    std::vector<MenuBarSpec> menuBars;
};

// Reads and checks a resource file. On failure returns a UIE_ code with a detail that
// names the file (and the panel and control) at fault.
int ReadResourceFile(const std::string &fileName, ResourceFile *file);
int ParseResourceText(const std::string &fileName, const std::string &text, ResourceFile *file);

// ---- callbacks --------------------------------------------------------------------
CtrlCallbackPtr FindCtrlCallback(const std::string &name);
PanelCallbackPtr FindPanelCallback(const std::string &name);
MenuCallbackPtr FindMenuCallback(const std::string &name);

// ---- panels and controls ----------------------------------------------------------
struct Panel;

struct Control {
    int id = 0;
    int panel = 0;
    CtrlKind kind = CtrlKind::Command;
    int dataType = VAL_INTEGER;
    std::string name;
    std::string callbackName;
    CtrlCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    int mode = VAL_HOT;
    bool dimmed = false;
    bool visible = true;
    std::string labelText;
    QPointer<QWidget> widget;          // the control's widget (a frame holding the caption for some kinds)
    QPointer<QWidget> input;           // the widget that takes the operator's input
    QPointer<QLabel> caption;          // caption above the input, when the kind shows one
    QPointer<QTimer> timer;            // timer controls
    std::vector<ItemValue> itemValues; // list box and ring items, parallel to the rows
    ItemValue defaultValue;
    bool ledOn = false;
    int onColor = VAL_GREEN, offColor = VAL_DK_GRAY;
    int textColor = VAL_BLACK;
    int maxLength = -1;
    double interval = 1.0;
    bool timerEnabled = true;
    double minValue = -1e300, maxValue = 1e300;
    int precision = 2;
    bool roomForImages = false;
    bool editedSinceCommit = false;
    ControlSpec spec; // as created, for DuplicateCtrl
};

struct Panel {
    int handle = 0;
    int resourceId = 0;
    int parent = 0;
    std::string fileName;
    std::string name;
    std::string callbackName;
    PanelCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    QPointer<QWidget> window; // the panel's own widget (top-level window or child frame)
    QPointer<QWidget> client; // area that holds the controls (below the menu bar)
    std::map<int, std::unique_ptr<Control>> controls;
    std::vector<int> children;
    int menuBar = 0;
    int closeCtrl = 0;
    int activeCtrl = 0;
    bool dimmed = false;
};

Panel *FindPanel(int handle);
// Finds the panel and control, or records the failure and returns null with *status set.
Panel *PanelOrFail(int handle, int *status);
Control *ControlOrFail(int panel, int control, int *status);
std::vector<int> PanelHandles();
// True when a modal popup keeps the panel from taking operator input.
bool PanelBlockedByPopup(int panel);
bool PanelIsPopup(int panel);
// The panel a popup dialog belongs to: the topmost installed popup, else the active panel, else
// the newest shown top-level panel; 0 when none is shown.
int PopupOwnerPanel();
// Places the menu bar again after it changed; the client area keeps its size and the window
// follows.
void RelayoutPanel(int panel);
// Places the menu bar and client area in the window's new size (after the window was resized).
void FitClientToWindow(int panel);
// Builds a control's widgets inside the panel's client area.
std::unique_ptr<Control> CreateControl(Panel &panel, const ControlSpec &spec);
void ApplyControlGeometry(Control &control, int top, int left, int width, int height);
void RefreshControlLook(Control &control);
void DestroyControlWidgets(Control &control);
std::string ControlText(const Control &control);
// List and text boxes: the height of one line and what the frame adds to the lines.
int LineHeight(const Control &control);
int LinesExtra(const Control &control);
bool ControlOperable(const Control &control);

// ---- menus ------------------------------------------------------------------------
struct MenuItem {
    int id = 0;
    int menu = 0;        // the menu that holds it
    bool isMenu = false; // a top-level menu or a submenu (then `qmenu` is set)
    std::string label;
    std::string callbackName;
    MenuCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    QPointer<QAction> action; // the item's action (for a menu: its menuAction)
    QPointer<QMenu> qmenu;    // for menus and submenus
    int submenu = 0;          // item turned into a submenu: the submenu's id
};

struct MenuBar {
    int handle = 0;
    int panel = 0;
    std::string fileName;
    int resourceId = 0;
    QPointer<QMenuBar> bar;
    std::unique_ptr<QMenu> orphanRoot;                // holds menus of a free menu bar
    std::map<int, std::unique_ptr<MenuItem>> entries; // menus and items by id
    std::vector<int> topMenus;
    int nextId = 1;
};

MenuBar *FindMenuBar(int handle);
// Fails (naming file, menu bar and item) when a callback of the menu bar is not registered.
int CheckMenuBarCallbacks(const std::string &fileName, const MenuBarSpec &spec);
int LoadMenuBarSpec(int panel, const std::string &fileName, const MenuBarSpec &spec);
void DiscardMenuBarOfPanel(int panel);
void DiscardAllMenuBars();

// ---- dispatch ---------------------------------------------------------------------
// Delivers an event to the control's callback (returns its result, 0 without one).
int CallCtrl(Control &control, int event, int data1, int data2);
int CallPanel(Panel &panel, int event, int data1, int data2);
// An operator commit: the callback, then a waiting GetUserEvent.
void OperatorCommit(Control &control);
void OperatorValueChanged(Control &control);
void OperatorMenuChoice(MenuBar &bar, MenuItem &item);
// Installs the layer's event filter on a control's widgets and panel windows.
// Hides waiting GetUserEvent calls from commits while a nested RunUserInterface runs.
void HideWaitsForNestedLoop(bool begin);
// Asks the main callback whether the program may end; 1 = refused.
int EndTaskRequest();
void WatchControl(Control &control);
void WatchPanel(Panel &panel);
// Keys: Qt key event -> key code of this layer and back.
int KeyCodeFromQt(int qtKey, int qtModifiers, const QString &text);
void QtKeyFromCode(int code, int *qtKey, int *qtModifiers, QString *text);

// Programmatic focus and geometry changes raise no events while this is set.
extern bool gQuietChanges;
// Nesting depth of callbacks being run by the layer.
extern int gDispatchDepth;

// ---- popups -----------------------------------------------------------------------
// What a window manager's title bar takes besides the title: the icon and three buttons.
inline constexpr int kTitleBarExtra = 120;
ui_testing::PopupAnswer AskOperator(ui_testing::PopupKind kind, const char *title, const char *text,
                                    const std::function<ui_testing::PopupAnswer()> &showDialog);
bool PopupHandlerInstalled();
// The window of PopupOwnerPanel (null when none): the parent of every popup dialog, so that the
// dialog stays in front of the window it blocks.
QWidget *PopupParent();
// The message box of MessagePopup and ConfirmPopup: over PopupParent, wide enough for its title.
std::unique_ptr<QMessageBox> MakeMessageBox(const char *title, const char *message, int buttons,
                                            int defaultButton);
// The file dialog that FileSelectPopup shows, set up for its arguments.
std::unique_ptr<QFileDialog> MakeFileDialog(const char *defaultDirectory, const char *defaultFileSpec,
                                            const char *fileTypeList, const char *title, int buttonLabel,
                                            int restrictExtension, int allowMakeDirectory);

// ---- waits (test hook) ------------------------------------------------------------
// Runs `loop` (a QEventLoop) and, while a wait handler is installed, calls it whenever the
// loop goes idle. Returns the loop's exit code.
int RunWaitLoop(QEventLoop &loop, ui_testing::WaitKind kind, const std::function<bool()> &finished);

} // namespace ui_internal
