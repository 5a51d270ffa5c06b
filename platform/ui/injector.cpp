// Test hooks: operator actions injected through the same dispatch as real input, and
// readers of what the operator would see.
#include "ui/ui_internal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>

using namespace ui_internal;

namespace {

// The control, when the operator could act on it now.
Control *Operable(int panel, int control, int *status) {
    // On a null result *status holds the code that the calling hook returns.
    Control *c = ControlOrFail(panel, control, status);
    if (c == nullptr)
        return nullptr;
    Panel *p = FindPanel(panel);
    bool panelDimmed = false;
    // Walks up through the parents, because dimming a panel also puts the controls of its child
    // panels out of reach.
    for (Panel *q = p; q != nullptr; q = FindPanel(q->parent))
        panelDimmed = panelDimmed || q->dimmed;
    if (!ControlOperable(*c) || panelDimmed || PanelBlockedByPopup(panel)) {
        *status =
            Fail(UIE_NOT_OPERABLE, "panel " + std::to_string(panel) + ", control " + std::to_string(control) +
                                       ": the operator cannot use it now (dimmed, hidden, indicator, "
                                       "or behind a popup)");
        return nullptr;
    }
    return c;
}

// Runs a setter and then reports the change as if the operator had made it: first the value
// change, then the commit. A negative code from the setter is returned before any callback runs.
template <typename Fn> int WithValueChange(Control &c, Fn setWidget) {
    {
        // Keeps the widget's own signals from reporting the change a second time. The block ends
        // with this scope, so changes made by the callbacks later signal as usual.
        QSignalBlocker block(c.input);
        int rc = setWidget();
        if (rc < 0)
            return rc;
    }
    int panel = c.panel, id = c.id;
    OperatorValueChanged(c);
    int status = 0;
    // The value callback may have discarded the control, hence the fresh lookup by the copied ids.
    // Text boxes and list boxes report the change but do not commit.
    if (Control *again = ControlOrFail(panel, id, &status);
        again && again->kind != CtrlKind::TextBox && again->kind != CtrlKind::ListBox)
        OperatorCommit(*again);
    return 0;
}

// sendEvent is synchronous: the filter and its callbacks have finished when this returns. The
// result is 0 even if a callback swallowed the event.
int Deliver(QWidget *target, QEvent *event) {
    QCoreApplication::sendEvent(target, event);
    return 0;
}

} // namespace

namespace ui_testing {

// Buttons are clicked so that their state changes as well; other controls have no such step and
// commit directly.
int CommitControl(int panel, int control) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    if (auto *button = qobject_cast<QAbstractButton *>(c->input)) {
        button->click(); // the button's own path: a check box toggles, then commits
        return 0;
    }
    OperatorCommit(*c);
    return 0;
}

int OperatorSetValue(int panel, int control, int value) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    return WithValueChange(*c, [&] { return SetCtrlVal(panel, control, value); });
}

int OperatorSetValue(int panel, int control, double value) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    return WithValueChange(*c, [&] { return SetCtrlVal(panel, control, value); });
}

int OperatorSetValue(int panel, int control, const char *value) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    if (c->kind == CtrlKind::TextBox) { // typing replaces the text
        return WithValueChange(*c, [&] { return ResetTextBox(panel, control, value); });
    }
    return WithValueChange(*c, [&] { return SetCtrlVal(panel, control, value); });
}

int OperatorSelectIndex(int panel, int control, int index) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    return WithValueChange(*c, [&] { return SetCtrlIndex(panel, control, index); });
}

int OperatorToggleCheck(int panel, int control, int index) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    int checked = 0;
    // The cast below needs a list and item() a valid index; an error from this call returns before
    // either is tried.
    if (int rc = IsListItemChecked(panel, control, index, &checked); rc < 0)
        return rc;
    // The list widget's own signal carries the change to the commit.
    static_cast<QListWidget *>(c->input.data())
        ->item(index)
        ->setCheckState(checked ? Qt::Unchecked : Qt::Checked);
    return 0;
}

// Applies the checks an operator meets on the way to an item, then triggers its action. Unknown
// bars or items and unreachable items give different error codes.
int ChooseMenuItem(int menuBar, int item) {
    MenuBar *bar = FindMenuBar(menuBar);
    if (bar == nullptr)
        return Fail(UIE_BAD_MENU_BAR, "no menu bar with handle " + std::to_string(menuBar));
    auto it = bar->entries.find(item);
    if (it == bar->entries.end())
        return Fail(UIE_BAD_MENU_ITEM,
                    "menu bar " + std::to_string(menuBar) + ": no item " + std::to_string(item));
    MenuItem &entry = *it->second;
    bool reachable = !entry.isMenu && entry.action && !entry.action->isSeparator();
    // Climbs from the item through the menus that hold it; one disabled level makes the item
    // unreachable. For item 12 in menu 3 it tests the action of 12, then that of 3, and stops when
    // the containing menu has no entry.
    for (MenuItem *m = &entry; reachable && m != nullptr;) {
        reachable = m->action && m->action->isEnabled();
        auto up = bar->entries.find(m->menu);
        m = up == bar->entries.end() ? nullptr : up->second.get();
    }
    // A bar attached to a panel also needs that window visible and not blocked by a popup; with
    // panel 0 there is no window to test.
    if (bar->panel != 0) {
        Panel *p = FindPanel(bar->panel);
        reachable = reachable && p && p->window->isVisible() && !PanelBlockedByPopup(bar->panel);
    }
    if (!reachable)
        return Fail(UIE_NOT_OPERABLE, "menu bar " + std::to_string(menuBar) + ", item " +
                                          std::to_string(item) +
                                          ": the operator cannot choose it now (dimmed, a menu, a separator, "
                                          "or behind a popup)");
    entry.action->trigger();
    return 0;
}

// Sends real key events to the input widget, so the press meets the event filter and the callbacks
// before the widget. The filter lets the release pass.
int PressKey(int panel, int control, int keyCode) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    int key = 0, modifiers = 0;
    QString text;
    QtKeyFromCode(keyCode, &key, &modifiers, &text);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    Deliver(c->input, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
    return Deliver(c->input, &release);
}

int ClickControl(int panel, int control, int event, int y, int x) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    QWidget *target = c->input;
    // A list receives its mouse events on the viewport, which WatchControl has tagged as the same
    // control.
    if (auto *list = qobject_cast<QListWidget *>(target))
        target = list->viewport();
    // The reverse of the mapping in ControlEvent, so the callback gets back the numbers given
    // here. With the target at x 100, y 40 of the client, a click at x 110, y 45 becomes local 10,
    // 5 and is reported as y 45, x 110.
    QPoint local = target->mapFrom(FindPanel(panel)->client, QPoint(x, y));
    QPointF global = target->mapToGlobal(local);
    bool right = event == EVENT_RIGHT_CLICK || event == EVENT_RIGHT_DOUBLE_CLICK;
    Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    bool dbl = event == EVENT_LEFT_DOUBLE_CLICK || event == EVENT_RIGHT_DOUBLE_CLICK;
    if (event != EVENT_LEFT_CLICK && event != EVENT_RIGHT_CLICK && !dbl)
        return Fail(UIE_BAD_ARGUMENT, "ClickControl: not a click event");
    // A double click is sent as a single double-click event, without an ordinary press before it.
    QMouseEvent press(dbl ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, local, global, button,
                      button, Qt::NoModifier);
    Deliver(target, &press);
    // The last button argument lists what is still held, which after the release is nothing.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    return Deliver(target, &release);
}

// Calls the focus callbacks itself instead of relying on Qt, which delivers no focus event to a
// widget in an inactive window. Nothing happens if the control is already the active one.
int FocusControl(int panel, int control) {
    int status = 0;
    Control *c = Operable(panel, control, &status);
    if (c == nullptr)
        return status;
    Panel *p = FindPanel(panel);
    int previous = p->activeCtrl;
    if (previous == control)
        return 0;
    // As the operator's Tab or click: the old control loses the focus, the new one gets it.
    if (auto it = p->controls.find(previous); it != p->controls.end())
        CallCtrl(*it->second, EVENT_LOST_FOCUS, 0, 0);
    // The lost-focus callback may have discarded the panel, or the control looked up below, so
    // both are searched for again.
    if ((p = FindPanel(panel)) == nullptr)
        return 0;
    p->activeCtrl = control;
    if (auto it = p->controls.find(control); it != p->controls.end()) {
        // If Qt does send focus events for setFocus, the filter must ignore them, or both controls
        // would be told twice. The flag is back at its earlier value before the callback below
        // runs.
        bool quiet = gQuietChanges;
        gQuietChanges = true;
        it->second->input->setFocus(Qt::TabFocusReason);
        gQuietChanges = quiet;
        CallCtrl(*it->second, EVENT_GOT_FOCUS, 0, 0);
    }
    return 0;
}

int ClosePanelWindow(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    // Child panels are refused because only a panel without a parent has a window the operator can
    // close.
    if (p->parent != 0 || !p->window->isVisible() || PanelBlockedByPopup(panel))
        return Fail(UIE_NOT_OPERABLE,
                    "panel " + std::to_string(panel) + " has no window the operator can close now");
    p->window->close(); // goes to the panel's close handling, which keeps the window
    return 0;
}

int MovePointer(int panel, int y, int x) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    // The cursor is placed in screen coordinates, so the client position is converted first. Note
    // that y comes before x in the parameters.
    QCursor::setPos(p->client->mapToGlobal(QPoint(x, y)));
    return 0;
}

int RequestEndTask() {
    return EndTaskRequest();
}

bool PanelExists(int panel) {
    return FindPanel(panel) != nullptr;
}

bool PanelVisible(int panel) {
    Panel *p = FindPanel(panel);
    return p != nullptr && p->window->isVisible();
}

bool IsPopupInstalled(int panel) {
    return PanelIsPopup(panel);
}

// A failed query counts as not dimmed, so a missing control gives false here and in CtrlVisible
// alike.
bool CtrlDimmed(int panel, int control) {
    int dimmed = 0;
    return GetCtrlAttribute(panel, control, ATTR_DIMMED, &dimmed) == 0 && dimmed;
}

bool CtrlVisible(int panel, int control) {
    int visible = 0;
    return GetCtrlAttribute(panel, control, ATTR_VISIBLE, &visible) == 0 && visible;
}

std::string CtrlText(int panel, int control) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    return c ? ControlText(*c) : std::string();
}

std::string CtrlDisplayText(int panel, int control) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    if (c == nullptr)
        return {};
    // displayText() follows the echo mode: a password field gives its mask characters here,
    // whereas CtrlText goes through ControlText.
    if (auto *edit = qobject_cast<QLineEdit *>(c->input))
        return S(edit->displayText());
    return ControlText(*c);
}

std::string ClipboardText() {
    // The clipboard needs an application object; without one the result is empty.
    return HaveApplication() ? S(QGuiApplication::clipboard()->text()) : std::string();
}

void SetClipboardText(const std::string &text) {
    if (HaveApplication())
        QGuiApplication::clipboard()->setText(Q(text.c_str()));
}

bool MenuItemDimmed(int menuBar, int item) {
    int dimmed = 0;
    return GetMenuBarAttribute(menuBar, item, ATTR_DIMMED, &dimmed) == 0 && dimmed;
}

bool MenuItemChecked(int menuBar, int item) {
    int checked = 0;
    return GetMenuBarAttribute(menuBar, item, ATTR_CHECKED, &checked) == 0 && checked;
}

std::string MenuItemLabel(int menuBar, int item) {
    std::string label;
    GetMenuBarAttribute(menuBar, item, ATTR_ITEM_NAME, &label);
    return label;
}

// Lists the direct entries of one menu, not those of its submenus. An unknown bar, or an item that
// is not a menu, gives an empty list.
std::vector<int> MenuItems(int menuBar, int menu) {
    std::vector<int> ids;
    MenuBar *bar = FindMenuBar(menuBar);
    if (bar == nullptr)
        return ids;
    auto it = bar->entries.find(menu);
    if (it == bar->entries.end() || !it->second->qmenu)
        return ids;
    // The outer loop keeps the order shown in the menu, and the inner one finds the id belonging
    // to each action. The menu's own entry is left out.
    for (QAction *a : it->second->qmenu->actions())
        for (const auto &entry : bar->entries)
            if (entry.second->action == a && entry.first != menu)
                ids.push_back(entry.first);
    return ids;
}

std::vector<int> LoadedPanels() {
    return PanelHandles();
}

// If several panels come from the same resource, the last one in the order of PanelHandles is
// returned; 0 means none.
int FindPanelByResource(int resourceId) {
    int found = 0;
    for (int handle : PanelHandles())
        if (FindPanel(handle)->resourceId == resourceId)
            found = handle;
    return found;
}

bool SavePanelImage(int panel, const std::string &pngPath) {
    Panel *p = FindPanel(panel);
    if (p == nullptr)
        return false;
    // grab() renders the widget itself, so other windows lying over the panel do not appear in the
    // image.
    QPixmap image = p->window->grab();
    return !image.isNull() && image.save(QString::fromStdString(pngPath), "PNG");
}

} // namespace ui_testing
