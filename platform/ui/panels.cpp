// Panels: loading from resource files, showing, popups, discarding, panel attributes.
#include "ui/ui_internal.h"

#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui_internal {

namespace {

// Owns each Panel and is keyed by handle. Handles only grow, so iteration runs from the oldest
// panel to the newest, which PopupOwnerPanel relies on. Erasing an entry frees the Panel at once,
// so a Panel pointer must be looked up again after any callback that might discard it.
std::map<int, std::unique_ptr<Panel>> gPanels;
std::vector<int> gPopups; // installed popups, topmost last
// Starts at 1 because 0 stands for "no panel", as in the parent of a top-level panel. Handles are
// not reused after a discard, so an old one fails its lookup instead of reaching a newer panel.
int gNextPanelHandle = 1;

std::string Describe(const Panel &p) {
    return p.fileName + ", panel " + std::to_string(p.resourceId) + " (handle " + std::to_string(p.handle) +
           ")";
}

// Places the menu bar and the client area inside a top-level panel window.
void LayOutWindow(Panel &p) {
    // A child panel has no menu bar, and ResizeClient places its client directly.
    if (!p.window || !p.client || p.parent != 0)
        return;
    int barHeight = 0;
    if (MenuBar *bar = FindMenuBar(p.menuBar); bar && bar->bar) {
        barHeight = bar->bar->sizeHint().height();
        bar->bar->setGeometry(0, 0, p.window->width(), barHeight);
    }
    // The clamp keeps the client height from going negative when the window is lower than its bar:
    // a height of 15 under a bar of 20 gives 0.
    p.client->setGeometry(0, barHeight, p.window->width(), std::max(0, p.window->height() - barHeight));
}

// Width and height are those of the client area, not of the window. A top-level window gets the
// bar height on top: 400 x 300 with a bar of 22 makes a window of 400 x 322 and a client of 400 x
// 300 at y = 22.
void ResizeClient(Panel &p, int width, int height) {
    if (p.parent != 0) {
        p.window->resize(width, height);
        p.client->setGeometry(0, 0, width, height);
        return;
    }
    int barHeight = 0;
    if (MenuBar *bar = FindMenuBar(p.menuBar); bar && bar->bar)
        barHeight = bar->bar->sizeHint().height();
    p.window->resize(width, height + barHeight);
    LayOutWindow(p);
}

// Walks up the parent links, starting with the panel itself, so a panel counts as its own
// ancestor. The walk ends at parent 0, which finds no panel; an unknown handle gives false.
bool IsAncestor(int ancestor, int panel) {
    for (Panel *p = FindPanel(panel); p != nullptr; p = FindPanel(p->parent))
        if (p->handle == ancestor)
            return true;
    return false;
}

// Takes a panel off the popup stack, wherever it stands in it, and makes its window an ordinary
// hidden one. Does nothing for a panel that is not a popup, so HidePanel and DiscardPanel can call
// it unconditionally.
void ForgetPopup(int panel) {
    auto it = std::find(gPopups.begin(), gPopups.end(), panel);
    if (it == gPopups.end())
        return;
    gPopups.erase(it);
    if (Panel *p = FindPanel(panel); p && p->window) {
        // Qt applies a change of modality only when the window is next shown, so it is hidden
        // first.
        p->window->hide();
        p->window->setWindowModality(Qt::NonModal);
    }
}

// Works in two stages: everything that can be checked from the specs is checked first, then the
// panel is registered and filled. Returns the new handle or an error status. The parent must be 0
// or an existing panel, which LoadPanel has verified.
int BuildPanel(int parent, const std::string &fileName, const ResourceFile &file, const PanelSpec &spec) {
    // Bind every callback first: a missing one leaves nothing half-built.
    PanelCallbackPtr panelCallback = nullptr;
    std::string where = fileName + ", panel " + std::to_string(spec.id);
    if (!spec.callback.empty()) {
        panelCallback = FindPanelCallback(spec.callback);
        if (panelCallback == nullptr)
            return Fail(UIE_CALLBACK_NOT_FOUND,
                        where + ": panel callback \"" + spec.callback + "\" is not registered");
    }
    for (const ControlSpec &c : spec.controls)
        if (!c.callback.empty() && FindCtrlCallback(c.callback) == nullptr)
            return Fail(UIE_CALLBACK_NOT_FOUND, where + ", control " + std::to_string(c.id) +
                                                    ": control callback \"" + c.callback +
                                                    "\" is not registered");
    const MenuBarSpec *barSpec = nullptr;
    for (const MenuBarSpec &m : file.menuBars)
        if (m.id == spec.menuBar)
            barSpec = &m;
    if (barSpec != nullptr) {
        if (parent != 0)
            return Fail(UIE_BAD_FILE_FORMAT, where + ": a child panel cannot have a menu bar");
        // Checked before any widget exists, so a missing menu callback needs no cleanup.
        if (int rc = CheckMenuBarCallbacks(fileName, *barSpec); rc < 0)
            return rc;
    }

    auto panel = std::make_unique<Panel>();
    panel->handle = gNextPanelHandle;
    panel->resourceId = spec.id;
    panel->parent = parent;
    panel->fileName = fileName;
    panel->name = spec.name;
    panel->callbackName = spec.callback;
    panel->callback = panelCallback;
    panel->closeCtrl = spec.closeCtrl;
    if (parent == 0) {
        panel->window = new QWidget(nullptr, Qt::Window);
        panel->window->setWindowTitle(QString::fromStdString(spec.title));
    } else {
        Panel *parentPanel = FindPanel(parent);
        auto *frame = new QFrame(parentPanel->client);
        frame->setFrameShape(QFrame::StyledPanel);
        panel->window = frame;
        // Without an explicit hide, Qt would show the frame together with its parent, before
        // DisplayPanel was called for it.
        panel->window->hide();
    }
    panel->window->setObjectName(QString::fromStdString(spec.name.empty() ? "panel" : spec.name));
    panel->client = new QWidget(panel->window);
    // The reference stays valid after the move below: only the owning pointer goes into the map,
    // while the Panel keeps its address.
    Panel &p = *panel;
    // Registered before the menu bar is loaded, since that works by handle, and so does
    // DiscardPanel if the loading fails.
    gPanels[p.handle] = std::move(panel);
    ++gNextPanelHandle;

    for (const ControlSpec &c : spec.controls)
        p.controls[c.id] = CreateControl(p, c);
    if (barSpec != nullptr) {
        int bar = LoadMenuBarSpec(p.handle, fileName, *barSpec);
        if (bar < 0) {
            int status = bar;
            // The detail is saved before the discard, whose callbacks may cause errors of their
            // own and replace it; Fail then records the original one again.
            std::string detail = UILLastErrorDetail();
            DiscardPanel(p.handle);
            return Fail(status, detail);
        }
    }
    // Must follow the menu bar, because the window height includes the bar found through
    // p.menuBar.
    ResizeClient(p, spec.width, spec.height);
    WatchPanel(p);
    if (parent != 0)
        FindPanel(parent)->children.push_back(p.handle);
    return p.handle;
}

} // namespace

// The pointer is borrowed from gPanels and lasts until the panel is discarded. Handle 0 gives
// null, which lets callers pass a parent handle without testing it.
Panel *FindPanel(int handle) {
    auto it = gPanels.find(handle);
    return it == gPanels.end() ? nullptr : it->second.get();
}

// Entry check of the public functions. On failure it returns null and writes the status; on
// success it leaves the status as it was.
Panel *PanelOrFail(int handle, int *status) {
    if (!HaveApplication()) {
        *status = UIE_NOT_INITIALIZED;
        return nullptr;
    }
    Panel *p = FindPanel(handle);
    if (p == nullptr)
        *status = Fail(UIE_BAD_PANEL, "no panel with handle " + std::to_string(handle));
    return p;
}

// Control ids are looked up within their own panel, so two panels may use the same id. The status
// is written only on failure, as in PanelOrFail.
Control *ControlOrFail(int panel, int control, int *status) {
    Panel *p = PanelOrFail(panel, status);
    if (p == nullptr)
        return nullptr;
    auto it = p->controls.find(control);
    if (it == p->controls.end()) {
        *status = Fail(UIE_BAD_CONTROL, Describe(*p) + ": no control " + std::to_string(control));
        return nullptr;
    }
    return it->second.get();
}

// A copy, oldest panel first, so a caller can go through it while panels are loaded or discarded.
std::vector<int> PanelHandles() {
    std::vector<int> handles;
    for (const auto &entry : gPanels)
        handles.push_back(entry.first);
    return handles;
}

// Only the topmost popup and the panels inside it stay unblocked; popups further down are blocked
// too. With popups 3 and 5, 5 on top, a child of 5 is free while 3 is blocked.
bool PanelBlockedByPopup(int panel) {
    if (gPopups.empty())
        return false;
    return !IsAncestor(gPopups.back(), panel);
}

bool PanelIsPopup(int panel) {
    return std::find(gPopups.begin(), gPopups.end(), panel) != gPopups.end();
}

// Feeds the current client size back into ResizeClient, which adds the present bar height to it.
// FitClientToWindow goes the other way: the window size stands and the client takes what is left.
void RelayoutPanel(int panel) {
    // The window grows or shrinks by the menu bar: the controls keep their room.
    if (Panel *p = FindPanel(panel); p && p->window && p->client)
        ResizeClient(*p, p->client->width(), p->client->height());
}

// Picks the topmost popup, else the visible top-level panel that is the active window, else the
// visible top-level panel loaded last. With 2, 4 and 6 visible and none active the answer is 6;
// with none visible it is 0.
int PopupOwnerPanel() {
    if (!gPopups.empty())
        return gPopups.back();
    QWidget *active = QApplication::activeWindow();
    int newestShown = 0;
    for (const auto &[handle, p] : gPanels) {
        if (p->parent != 0 || !p->window || !p->window->isVisible())
            continue;
        if (p->window == active)
            return handle;
        newestShown = handle;
    }
    return newestShown;
}

void FitClientToWindow(int panel) {
    if (Panel *p = FindPanel(panel))
        LayOutWindow(*p);
}

} // namespace ui_internal

using namespace ui_internal;

// Returns a handle above 0 or an error status. The resource file is read anew on every call, and
// the first panel in it with the wanted id is built. The new panel stays hidden until DisplayPanel
// or InstallPopup.
int LoadPanel(int parentPanel, const char *fileName, int resourceId) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (fileName == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "LoadPanel: no file name");
    int status = 0;
    if (parentPanel != 0 && PanelOrFail(parentPanel, &status) == nullptr)
        return status;
    ResourceFile file;
    if (int rc = ReadResourceFile(fileName, &file); rc < 0)
        return rc;
    for (const PanelSpec &spec : file.panels)
        if (spec.id == resourceId)
            return BuildPanel(parentPanel, fileName, file, spec);
    return Fail(UIE_RESOURCE_NOT_FOUND, std::string(fileName) + ": no panel " + std::to_string(resourceId));
}

// A child panel becomes visible only once the panels around it are shown as well. Raising and
// activating concern whole windows, so they are left to top-level panels.
int DisplayPanel(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    p->window->show();
    if (p->parent == 0) {
        p->window->raise();
        p->window->activateWindow();
    }
    return 0;
}

int HidePanel(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    // A hidden panel left on the popup stack would go on blocking the others through
    // PanelBlockedByPopup.
    ForgetPopup(panel);
    p->window->hide();
    return 0;
}

// Discards the child panels first, then sends EVENT_DISCARD to each control and at last to the
// panel itself, and only then takes the panel apart. The callbacks can still use the panel while
// they run. They may also discard it themselves, so it is looked up again after each one, and
// finding it gone counts as success.
int DiscardPanel(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    // Goes through a copy because each discarded child erases itself from this panel's list.
    for (int child : std::vector<int>(p->children))
        DiscardPanel(child);
    p = FindPanel(panel); // still there: only children were removed
    std::vector<int> ids;
    for (const auto &entry : p->controls)
        ids.push_back(entry.first);
    for (int id : ids) { // a discard callback may remove controls or the panel itself
        if ((p = FindPanel(panel)) == nullptr)
            return 0;
        if (auto it = p->controls.find(id); it != p->controls.end())
            CallCtrl(*it->second, EVENT_DISCARD, 0, 0);
    }
    if ((p = FindPanel(panel)) == nullptr)
        return 0;
    CallPanel(*p, EVENT_DISCARD, 0, 0);
    p = FindPanel(panel);
    if (p == nullptr)
        return 0; // a discard callback discarded it already
    // Must come before the erase below: ForgetPopup needs the panel to reset its window, and a
    // dead handle on top of the stack would make PanelBlockedByPopup block every panel.
    ForgetPopup(panel);
    DiscardMenuBarOfPanel(panel);
    if (Panel *parent = FindPanel(p->parent))
        std::erase(parent->children, panel);
    for (auto &entry : p->controls)
        DestroyControlWidgets(*entry.second);
    if (p->window) {
        p->window->hide();
        // The panel may be discarded from one of its own callbacks: delete its widgets
        // once control is back in the event loop.
        p->window->deleteLater();
    }
    // The handle is invalid from here on, although the widgets live until the event loop deletes
    // them.
    gPanels.erase(panel);
    return 0;
}

int InstallPopup(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    if (p->parent != 0)
        return Fail(UIE_BAD_PANEL, "InstallPopup: panel " + std::to_string(panel) + " is a child panel");
    // Installing a popup again moves it to the top. A second entry would outlive ForgetPopup,
    // which erases just one.
    if (PanelIsPopup(panel))
        std::erase(gPopups, panel);
    // A window that is already visible has to be hidden and shown again for Qt to apply the new
    // modality.
    p->window->hide();
    p->window->setWindowModality(Qt::ApplicationModal);
    gPopups.push_back(panel);
    p->window->show();
    p->window->raise();
    p->window->activateWindow();
    return 0;
}

// Hides popups without discarding them, so they can be installed again. With 2, 5 and 9 installed,
// a removeAll of 0 takes off 9 alone; any other value empties the stack.
int RemovePopup(int removeAll) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (gPopups.empty())
        return Fail(UIE_NOT_POPUP, "RemovePopup: no popup is installed");
    do
        ForgetPopup(gPopups.back());
    while (removeAll && !gPopups.empty());
    return 0;
}

int SetActivePanel(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    // For a child panel this is the window that contains it, so activating a child brings its
    // top-level panel forward. A hidden window is not shown by this.
    QWidget *top = p->window->window();
    top->raise();
    top->activateWindow();
    return 0;
}

// Reports top-level panels only, and 0 when the active window belongs to none of them.
int GetActivePanel() {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    QWidget *active = QApplication::activeWindow();
    for (int handle : PanelHandles()) {
        Panel *p = FindPanel(handle);
        if (p->parent == 0 && p->window == active)
            return handle;
    }
    return 0;
}

int GetPanelMenuBar(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    return p == nullptr ? status : p->menuBar;
}

int InstallPanelCallback(int panel, PanelCallbackPtr callback, void *callbackData) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    p->callback = callback;
    p->callbackData = callbackData;
    // The name came from the resource file and no longer matches the callback, so
    // ATTR_CALLBACK_NAME reads as empty from now on.
    p->callbackName.clear();
    return 0;
}

namespace {

int BadPanelAttr(const Panel &p, int attribute, const char *why) {
    return Fail(UIE_BAD_ATTRIBUTE, Describe(p) + ": attribute " + std::to_string(attribute) + " " + why);
}

int NotOfType(const Panel &p, int attribute, const char *type) {
    return Fail(UIE_BAD_VALUE_TYPE,
                Describe(p) + ": attribute " + std::to_string(attribute) + " is not " + type);
}

// Runs `act` on the panel, or returns why there is none.
template <class Act> int OnPanel(int panel, Act act) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    return p == nullptr ? status : act(*p);
}

// The same for the getters, which also need a place for the value.
template <class T, class Act> int ReadPanel(int panel, T *value, Act act) {
    // The panel is checked before the value pointer, so a bad handle is reported even when both
    // are wrong.
    return OnPanel(panel, [&](Panel &p) {
        return value == nullptr ? Fail(UIE_BAD_ARGUMENT, "GetPanelAttribute: null value") : act(p);
    });
}

// Coordinate that centres a size in the usable area of the primary screen. An area from 0 to 1040
// and a size of 300 give 370; a size above the area puts the start before its edge, so 1200 gives
// -80. Without a screen, 1024 x 768 is assumed.
int ScreenCentre(bool vertical, int size) {
    QScreen *screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return vertical ? area.top() + (area.height() - size) / 2 : area.left() + (area.width() - size) / 2;
}

} // namespace

int SetPanelAttribute(int panel, int attribute, int value) {
    return OnPanel(panel, [&](Panel &p) {
        switch (attribute) {
        case ATTR_VISIBLE:
            // Goes through the public functions so that hiding a popup also takes it off the
            // stack.
            return value ? DisplayPanel(panel) : HidePanel(panel);
        case ATTR_DIMMED:
            p.dimmed = value != 0;
            // Only the client is disabled; the window around it stays enabled.
            p.client->setEnabled(!p.dimmed);
            return 0;
        case ATTR_TOP:
        case ATTR_LEFT: {
            bool vertical = attribute == ATTR_TOP;
            QWidget *w = p.window;
            // Includes the title bar and borders, so the window is centred as it appears on
            // screen.
            int frameSize = vertical ? w->frameGeometry().height() : w->frameGeometry().width();
            int v = value == VAL_AUTO_CENTER ? ScreenCentre(vertical, frameSize) : value;
            // A child is centred in the client area of its parent instead: 200 wide in a host of
            // 600 gives 200.
            if (value == VAL_AUTO_CENTER && p.parent != 0) {
                QWidget *host = w->parentWidget();
                v = vertical ? (host->height() - w->height()) / 2 : (host->width() - w->width()) / 2;
            }
            w->move(vertical ? w->x() : v, vertical ? v : w->y());
            return 0;
        }
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
            if (value <= 0)
                return Fail(UIE_BAD_VALUE, Describe(p) + ": a panel size must be above 0");
            // Sizes mean the client area, and the dimension not being set keeps its current value.
            ResizeClient(p, attribute == ATTR_WIDTH ? value : p.client->width(),
                         attribute == ATTR_HEIGHT ? value : p.client->height());
            return 0;
        case ATTR_CLOSE_CTRL:
            // 0 means no close control; any other value must be a control already on this panel.
            if (value != 0 && p.controls.count(value) == 0)
                return Fail(UIE_BAD_CONTROL,
                            Describe(p) + ": no control " + std::to_string(value) + " to close with");
            p.closeCtrl = value;
            return 0;
        case ATTR_TITLE:
        case ATTR_CALLBACK_DATA:
            return NotOfType(p, attribute, "an int");
        case ATTR_ACTIVE:
        case ATTR_PANEL_PARENT:
        case ATTR_RESOURCE_ID:
        case ATTR_MENU_BAR:
            return BadPanelAttr(p, attribute, "is read only");
        default:
            return BadPanelAttr(p, attribute, "is not a panel attribute");
        }
    });
}

// Drops the fraction, so 99.9 sets 99, and then follows the rules of the int version.
int SetPanelAttribute(int panel, int attribute, double value) {
    return SetPanelAttribute(panel, attribute, static_cast<int>(value));
}

int SetPanelAttribute(int panel, int attribute, const char *value) {
    return OnPanel(panel, [&](Panel &p) {
        if (attribute != ATTR_TITLE)
            return NotOfType(p, attribute, "a text");
        p.window->setWindowTitle(Q(value));
        return 0;
    });
}

// A bare nullptr fits this overload and the text one equally well, so clearing the callback data
// needs a cast to void *.
int SetPanelAttribute(int panel, int attribute, void *value) {
    return OnPanel(panel, [&](Panel &p) {
        if (attribute != ATTR_CALLBACK_DATA)
            return NotOfType(p, attribute, "a pointer");
        p.callbackData = value;
        return 0;
    });
}

int GetPanelAttribute(int panel, int attribute, int *value) {
    return ReadPanel(panel, value, [&](Panel &p) {
        switch (attribute) {
        // For a displayed child this is still 0 while its parent is hidden.
        case ATTR_VISIBLE:
            *value = p.window->isVisible() ? 1 : 0;
            return 0;
        case ATTR_DIMMED:
            *value = p.dimmed;
            return 0;
        // Qt counts the window frame in y() and x() as it does in move(), so a position read here
        // can be set again unchanged. For a child it is relative to the parent's client area.
        case ATTR_TOP:
            *value = p.window->y();
            return 0;
        case ATTR_LEFT:
            *value = p.window->x();
            return 0;
        case ATTR_WIDTH:
            *value = p.client->width();
            return 0;
        case ATTR_HEIGHT:
            *value = p.client->height();
            return 0;
        case ATTR_CLOSE_CTRL:
            *value = p.closeCtrl;
            return 0;
        // Reads 0 for a child panel even inside the active window, as GetActivePanel names the
        // top-level panel.
        case ATTR_ACTIVE:
            *value = GetActivePanel() == panel;
            return 0;
        case ATTR_PANEL_PARENT:
            *value = p.parent;
            return 0;
        case ATTR_RESOURCE_ID:
            *value = p.resourceId;
            return 0;
        case ATTR_MENU_BAR:
            *value = p.menuBar;
            return 0;
        case ATTR_TITLE:
        case ATTR_CALLBACK_DATA:
        case ATTR_CALLBACK_NAME:
            return NotOfType(p, attribute, "an int");
        default:
            return BadPanelAttr(p, attribute, "is not a panel attribute");
        }
    });
}

// The callback name is the one given in the resource file, and is empty if there was none or
// InstallPanelCallback has replaced it.
int GetPanelAttribute(int panel, int attribute, std::string *value) {
    return ReadPanel(panel, value, [&](Panel &p) {
        if (attribute == ATTR_TITLE)
            *value = S(p.window->windowTitle());
        else if (attribute == ATTR_CALLBACK_NAME)
            *value = p.callbackName;
        else
            return NotOfType(p, attribute, "a text");
        return 0;
    });
}

int GetPanelAttribute(int panel, int attribute, void **value) {
    return ReadPanel(panel, value, [&](Panel &p) {
        if (attribute != ATTR_CALLBACK_DATA)
            return NotOfType(p, attribute, "a pointer");
        *value = p.callbackData;
        return 0;
    });
}
