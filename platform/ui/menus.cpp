// Menu bars, menus and menu items, from resource files or made at run time.
#include "ui/ui_internal.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace ui_internal {

namespace {

// Builds and runs menu bars on QMenuBar, QMenu and QAction, addressed by int handles and ids.
// gMenuBars owns the bars; each keeps its menus, items and separators in one flat map by id, where
// an entry's `menu` names the entry it stands in, or 0 for the bar. LoadMenuBarSpec fills a bar
// from a resource, while NewMenuBar starts an empty one that later calls fill, and both use the
// same Add functions. A choice reaches OperatorMenuChoice through QAction::triggered or
// RunPopupMenu. Removal goes through Forget, children first.
std::map<int, std::unique_ptr<MenuBar>> gMenuBars;
// Handles only count up and are not given out again, so the handle of a discarded bar finds
// nothing rather than a newer bar.
int gNextMenuBarHandle = 1001;

// Labels mark the mnemonic with "__" before the letter; '&' is shown as it is.
QString QtLabel(const std::string &label) {
    QString text = QString::fromStdString(label);
    // The order matters: "A&B __File" first becomes "A&&B __File" and then "A&&B &File". The other
    // way round, the mnemonic's '&' would be doubled and shown as a character.
    text.replace('&', "&&");
    text.replace("__", "&");
    return text;
}

std::string Where(const MenuBar &bar, int id) {
    return (bar.fileName.empty() ? std::string("menu bar")
                                 : bar.fileName + ", menu bar " + std::to_string(bar.resourceId)) +
           " (handle " + std::to_string(bar.handle) + "), item " + std::to_string(id);
}

// Gives null for an unknown id. The Add functions use the result for the parent menu without a
// test, so their callers make sure the menu exists first.
MenuItem *Entry(MenuBar &bar, int id) {
    auto it = bar.entries.find(id);
    return it == bar.entries.end() ? nullptr : it->second.get();
}

// The handler keeps the handle and id rather than pointers and looks both up when the action
// fires. If the bar or the item has been discarded by then, the choice is dropped.
void Connect(MenuBar &bar, MenuItem &item) {
    int handle = bar.handle, id = item.id;
    QObject::connect(item.action, &QAction::triggered, [handle, id] {
        MenuBar *b = FindMenuBar(handle);
        if (b == nullptr)
            return;
        if (MenuItem *entry = Entry(*b, id))
            OperatorMenuChoice(*b, *entry);
    });
}

// Null tells Qt to append, so a `before` of 0, a negative one or an unknown id all mean the end.
QAction *ActionBefore(MenuBar &bar, int before) {
    if (before <= 0)
        return nullptr;
    MenuItem *e = Entry(bar, before);
    return e ? e->action.data() : nullptr;
}

// Code 0 takes the shortcut away. Other codes are split by QtKeyFromCode, whose text is not needed
// here.
void SetShortcut(QAction *action, int code) {
    if (code == 0) {
        action->setShortcut(QKeySequence());
        return;
    }
    int key = 0, modifiers = 0;
    QString text;
    QtKeyFromCode(code, &key, &modifiers, &text);
    action->setShortcut(QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))));
}

// Expects `menu` to be an existing entry with a QMenu. The new action is a child of that QMenu, so
// Qt deletes it along with the menu if it is not removed earlier.
int AddItem(MenuBar &bar, int menu, int id, const std::string &label, int before, int shortcut,
            MenuCallbackPtr callback, void *data, const std::string &callbackName) {
    MenuItem *parent = Entry(bar, menu);
    auto item = std::make_unique<MenuItem>();
    item->id = id;
    item->menu = menu;
    item->label = label;
    item->callback = callback;
    item->callbackData = data;
    item->callbackName = callbackName;
    item->action = new QAction(QtLabel(label), parent->qmenu);
    SetShortcut(item->action, shortcut);
    // The code is kept as given, so that ATTR_SHORTCUT_KEY can return it without translating the
    // key sequence back.
    item->action->setProperty("uiShortcut", shortcut);
    parent->qmenu->insertAction(ActionBefore(bar, before), item->action);
    Connect(bar, *item);
    bar.entries[id] = std::move(item);
    // Resource ids may leave gaps, so the next free id stays above the highest one used: after 2
    // and 10 it is 11.
    bar.nextId = std::max(bar.nextId, id + 1);
    return id;
}

// A separator gets an id like an item, so it can be discarded or serve as an insertion point. It
// is not connected, as it cannot be chosen.
int AddSeparator(MenuBar &bar, int menu, int id, int before) {
    MenuItem *parent = Entry(bar, menu);
    auto item = std::make_unique<MenuItem>();
    item->id = id;
    item->menu = menu;
    item->action = new QAction(parent->qmenu);
    item->action->setSeparator(true);
    parent->qmenu->insertAction(ActionBefore(bar, before), item->action);
    bar.entries[id] = std::move(item);
    bar.nextId = std::max(bar.nextId, id + 1);
    return id;
}

// A menu (parent 0: on the bar) or a submenu standing in `parent` before `before`.
int AddMenu(MenuBar &bar, int parent, int id, const std::string &label, int before) {
    auto item = std::make_unique<MenuItem>();
    item->id = id;
    item->menu = parent;
    item->isMenu = true;
    item->label = label;
    if (parent == 0) {
        item->qmenu = new QMenu(QtLabel(label), bar.bar);
        bar.bar->insertMenu(ActionBefore(bar, before), item->qmenu);
        // topMenus holds the ids in the order of the bar. With {2, 5}, putting 9 before 5 gives
        // {2, 9, 5}; if `before` is not found, the id goes to the end.
        auto pos = bar.topMenus.end();
        for (auto it = bar.topMenus.begin(); it != bar.topMenus.end(); ++it)
            if (*it == before)
                pos = it;
        bar.topMenus.insert(pos, id);
    } else {
        MenuItem *host = Entry(bar, parent);
        item->qmenu = new QMenu(QtLabel(label), host->qmenu);
        host->qmenu->insertMenu(ActionBefore(bar, before), item->qmenu);
    }
    // The QMenu brings its own action. Storing it lets dimming, insertion and removal treat menus
    // and items alike.
    item->action = item->qmenu->menuAction();
    bar.entries[id] = std::move(item);
    bar.nextId = std::max(bar.nextId, id + 1);
    return id;
}

// Walks the whole tree, submenus included, and stops at the first callback name that is not
// registered. An empty name is allowed and means the item has no callback.
int CheckItems(const std::string &where, const std::vector<MenuItemSpec> &items) {
    for (const MenuItemSpec &item : items) {
        if (!item.callback.empty() && FindMenuCallback(item.callback) == nullptr)
            return Fail(UIE_CALLBACK_NOT_FOUND, where + ", item " + std::to_string(item.id) +
                                                    ": menu callback \"" + item.callback +
                                                    "\" is not registered");
        if (int rc = CheckItems(where, item.submenu); rc < 0)
            return rc;
    }
    return 0;
}

// Appends the items in the order of the spec, which is why each is added with a `before` of -1.
// Expects CheckItems to have passed, since a name that is not found is not reported here.
void BuildItems(MenuBar &bar, int menu, const std::vector<MenuItemSpec> &items) {
    for (const MenuItemSpec &spec : items) {
        if (spec.separator) {
            AddSeparator(bar, menu, spec.id, -1);
            continue;
        }
        if (spec.hasSubmenu) {
            AddMenu(bar, menu, spec.id, spec.label, -1);
            // The submenu's own entry must exist before its items are built, because they look up
            // their parent by id.
            BuildItems(bar, spec.id, spec.submenu);
        } else {
            AddItem(bar, menu, spec.id, spec.label, -1, spec.shortcut,
                    spec.callback.empty() ? nullptr : FindMenuCallback(spec.callback), nullptr,
                    spec.callback);
        }
        MenuItem *e = Entry(bar, spec.id);
        e->action->setEnabled(!spec.dimmed);
        // An item that starts unchecked is not made checkable; SetMenuBarAttribute does that when
        // a check mark is first set.
        if (spec.checked) {
            e->action->setCheckable(true);
            e->action->setChecked(true);
        }
    }
}

// Forgets an entry and, for a menu, everything in it.
void Forget(MenuBar &bar, int id) {
    MenuItem *e = Entry(bar, id);
    if (e == nullptr)
        return;
    // The ids are collected first, because each recursive call erases from the map being walked.
    std::vector<int> inside;
    for (const auto &entry : bar.entries)
        if (entry.second->menu == id && entry.first != id)
            inside.push_back(entry.first);
    for (int child : inside)
        Forget(bar, child);
    // Looked up again after the recursion, which has erased other entries from the map.
    e = Entry(bar, id);
    // A submenu made by NewSubMenu names this item as its `menu`, so the loop above has normally
    // removed it already; a call for a missing id simply returns.
    if (e->submenu != 0)
        Forget(bar, e->submenu);
    e = Entry(bar, id);
    if (e->action) {
        // The action leaves its bar or menu at once, so it is no longer shown even though the
        // object is deleted later. A submenu of a plain item has a host without a QMenu, and
        // nothing is taken out there.
        if (e->isMenu && e->menu == 0) {
            if (bar.bar)
                bar.bar->removeAction(e->action);
        } else if (MenuItem *host = Entry(bar, e->menu); host && host->qmenu) {
            host->qmenu->removeAction(e->action);
        }
    }
    // The choice being handled may be this very item: delete once back in the event loop.
    if (e->isMenu && e->qmenu)
        e->qmenu->deleteLater();
    else if (e->action)
        e->action->deleteLater();
    // Does nothing for ids that are not menus of the bar.
    std::erase(bar.topMenus, id);
    bar.entries.erase(id);
}

// Without an application the status is set directly; an unknown handle goes through Fail with a
// message.
MenuBar *BarOrFail(int handle, int *status) {
    if (!HaveApplication()) {
        *status = UIE_NOT_INITIALIZED;
        return nullptr;
    }
    MenuBar *bar = FindMenuBar(handle);
    if (bar == nullptr)
        *status = Fail(UIE_BAD_MENU_BAR, "no menu bar with handle " + std::to_string(handle));
    return bar;
}

MenuItem *EntryOrFail(MenuBar &bar, int id, int *status) {
    MenuItem *e = Entry(bar, id);
    if (e == nullptr)
        *status = Fail(UIE_BAD_MENU_ITEM, Where(bar, id) + ": no such menu or item");
    return e;
}

// The menu bar and one of its menus or items, or null with *status set.
MenuItem *BarEntryOrFail(int handle, int id, int *status, MenuBar **bar) {
    *bar = BarOrFail(handle, status);
    return *bar == nullptr ? nullptr : EntryOrFail(**bar, id, status);
}

// Runs `act` on the bar's menu or item, or returns why there is none.
template <class Act> int OnEntry(int menuBar, int menuOrItem, Act act) {
    int status = 0;
    MenuBar *bar = nullptr;
    MenuItem *e = BarEntryOrFail(menuBar, menuOrItem, &status, &bar);
    // The status is returned only when the entry was not found; otherwise the result of `act` is
    // the result of the call.
    return e == nullptr ? status : act(*bar, *e);
}

// The same for the getters, which also need a place for the value.
template <class T, class Act> int ReadEntry(int menuBar, int menuOrItem, T *value, Act act) {
    return OnEntry(menuBar, menuOrItem, [&](MenuBar &bar, MenuItem &e) {
        // The bar and the entry are checked first, so a wrong handle is reported even when the
        // value pointer is null too.
        return value == nullptr ? Fail(UIE_BAD_ARGUMENT, "GetMenuBarAttribute: null value") : act(bar, e);
    });
}

int NotOfType(const MenuBar &bar, int menuOrItem, int attribute, const char *type) {
    return Fail(UIE_BAD_VALUE_TYPE,
                Where(bar, menuOrItem) + ": attribute " + std::to_string(attribute) + " is not " + type);
}

int NotAPointer(const MenuBar &bar, int menuOrItem) {
    return Fail(UIE_BAD_VALUE_TYPE, Where(bar, menuOrItem) + ": only the callback data is a pointer");
}

// Makes an empty bar and returns its handle. A panel holds one bar, so the one it has is discarded
// first; without a panel the bar gets no parent and is not shown, but its menus can still be used
// by RunPopupMenu.
int NewBar(int panel, const std::string &fileName, int resourceId) {
    auto bar = std::make_unique<MenuBar>();
    bar->handle = gNextMenuBarHandle++;
    bar->panel = panel;
    bar->fileName = fileName;
    bar->resourceId = resourceId;
    Panel *p = FindPanel(panel);
    if (p != nullptr) {
        // The old bar goes before the new handle is written to the panel, so clearing the panel's
        // handle cannot hit the new one.
        DiscardMenuBarOfPanel(panel);
        bar->bar = new QMenuBar(p->window);
        bar->bar->show();
        p->menuBar = bar->handle;
    } else {
        bar->bar = new QMenuBar(nullptr);
    }
    // Saved first, as `bar` is null once it has been moved into the map.
    int handle = bar->handle;
    gMenuBars[handle] = std::move(bar);
    return handle;
}

} // namespace

MenuBar *FindMenuBar(int handle) {
    auto it = gMenuBars.find(handle);
    return it == gMenuBars.end() ? nullptr : it->second.get();
}

int CheckMenuBarCallbacks(const std::string &fileName, const MenuBarSpec &spec) {
    for (const MenuSpec &menu : spec.menus)
        if (int rc = CheckItems(fileName + ", menu bar " + std::to_string(spec.id) + ", menu " +
                                    std::to_string(menu.id),
                                menu.items);
            rc < 0)
            return rc;
    return 0;
}

int LoadMenuBarSpec(int panel, const std::string &fileName, const MenuBarSpec &spec) {
    // Callbacks are checked before anything is built, so a spec with an unknown name leaves the
    // panel's present bar in place.
    if (int rc = CheckMenuBarCallbacks(fileName, spec); rc < 0)
        return rc;
    int handle = NewBar(panel, fileName, spec.id);
    MenuBar &bar = *FindMenuBar(handle);
    for (const MenuSpec &menu : spec.menus) {
        AddMenu(bar, 0, menu.id, menu.label, -1);
        Entry(bar, menu.id)->action->setEnabled(!menu.dimmed);
        BuildItems(bar, menu.id, menu.items);
    }
    // One layout pass at the end, when all menus are on the bar.
    RelayoutPanel(panel);
    return handle;
}

// Does nothing for an unknown panel or one without a menu bar.
void DiscardMenuBarOfPanel(int panel) {
    Panel *p = FindPanel(panel);
    if (p == nullptr || p->menuBar == 0)
        return;
    DiscardMenuBar(p->menuBar);
}

void DiscardAllMenuBars() {
    // DiscardMenuBar erases from gMenuBars, so the handles are copied before the first call.
    std::vector<int> handles;
    for (const auto &entry : gMenuBars)
        handles.push_back(entry.first);
    for (int handle : handles)
        DiscardMenuBar(handle);
}

} // namespace ui_internal

using namespace ui_internal;

namespace {

// A menu bar goes on a top-level panel, or on none (panel 0).
int CheckBarPanel(const char *who, int panel) {
    if (panel == 0)
        return 0;
    int status = 0;
    // For a missing panel the status set by PanelOrFail is passed on.
    Panel *p = PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    if (p->parent != 0)
        return Fail(UIE_BAD_PANEL,
                    std::string(who) + ": panel " + std::to_string(panel) + " is a child panel");
    return 0;
}

} // namespace

int LoadMenuBar(int panel, const char *fileName, int resourceId) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (fileName == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "LoadMenuBar: no file name");
    // The panel is checked before the file is read, so a wrong panel is reported even if the file
    // cannot be read either.
    if (int rc = CheckBarPanel("LoadMenuBar", panel); rc < 0)
        return rc;
    ResourceFile file;
    if (int rc = ReadResourceFile(fileName, &file); rc < 0)
        return rc;
    // The first bar with the wanted id is loaded. A failure inside LoadMenuBarSpec is returned as
    // it is, and a success returns the new handle.
    for (const MenuBarSpec &spec : file.menuBars)
        if (spec.id == resourceId)
            return LoadMenuBarSpec(panel, fileName, spec);
    return Fail(UIE_RESOURCE_NOT_FOUND,
                std::string(fileName) + ": no menu bar " + std::to_string(resourceId));
}

int NewMenuBar(int panel) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (int rc = CheckBarPanel("NewMenuBar", panel); rc < 0)
        return rc;
    int handle = NewBar(panel, "", 0);
    RelayoutPanel(panel);
    return handle;
}

int DiscardMenuBar(int menuBar) {
    int status = 0;
    MenuBar *bar = BarOrFail(menuBar, &status);
    if (bar == nullptr)
        return status;
    // Forget removes each id from topMenus, so the loop runs over a copy.
    for (int id : std::vector<int>(bar->topMenus))
        Forget(*bar, id);
    if (bar->bar) {
        // deleteLater acts only back in the event loop, so the bar is hidden now to disappear at
        // once. The delay also matters when a menu callback discards the very bar it was chosen
        // from.
        bar->bar->hide();
        bar->bar->deleteLater();
    }
    // Read before the erase below, which destroys the MenuBar.
    int panel = bar->panel;
    // The panel's handle is cleared only if it still names this bar.
    if (Panel *p = FindPanel(panel); p && p->menuBar == menuBar)
        p->menuBar = 0;
    gMenuBars.erase(menuBar);
    RelayoutPanel(panel);
    return 0;
}

int NewMenu(int menuBar, const char *label, int beforeMenu) {
    int status = 0;
    MenuBar *bar = BarOrFail(menuBar, &status);
    if (bar == nullptr)
        return status;
    if (beforeMenu > 0) {
        MenuItem *e = EntryOrFail(*bar, beforeMenu, &status);
        if (e == nullptr)
            return status;
        // The position is one on the bar itself, so items and submenus are refused as
        // `beforeMenu`. A value of 0 or less skips the check and appends.
        if (!e->isMenu || e->menu != 0)
            return Fail(UIE_BAD_MENU_ITEM, Where(*bar, beforeMenu) + ": not a menu of the bar");
    }
    int id = AddMenu(*bar, 0, bar->nextId, label ? label : "", beforeMenu);
    RelayoutPanel(bar->panel);
    return id;
}

namespace {

MenuItem *MenuOrFail(MenuBar &bar, int menu, int *status) {
    MenuItem *m = EntryOrFail(bar, menu, status);
    // Unknown ids have been reported by EntryOrFail; this adds the case of an id that belongs to
    // an item or separator.
    if (m != nullptr && !m->isMenu) {
        *status = Fail(UIE_BAD_MENU_ITEM, Where(bar, menu) + ": not a menu");
        return nullptr;
    }
    return m;
}

// Runs `act` on the bar and one of its menus, or returns why there is none.
template <class Act> int OnMenu(int menuBar, int menu, Act act) {
    int status = 0;
    MenuBar *bar = BarOrFail(menuBar, &status);
    if (bar == nullptr || MenuOrFail(*bar, menu, &status) == nullptr)
        return status;
    return act(*bar);
}

// Qt appends when the given action is not in the menu, so a `before` from another menu would
// silently put the entry at the end. It is refused here instead.
int CheckBefore(MenuBar &bar, int menu, int before) {
    if (before <= 0)
        return 0;
    MenuItem *e = Entry(bar, before);
    if (e == nullptr || e->menu != menu)
        return Fail(UIE_BAD_MENU_ITEM, Where(bar, before) + ": not an item of menu " + std::to_string(menu));
    return 0;
}

} // namespace

int NewMenuItem(int menuBar, int menu, const char *label, int beforeItem, int shortcutKey,
                MenuCallbackPtr callback, void *callbackData) {
    return OnMenu(menuBar, menu, [&](MenuBar &bar) {
        if (int rc = CheckBefore(bar, menu, beforeItem); rc < 0)
            return rc;
        // Returns the new id, which AddItem takes from nextId and then moves nextId past. A null
        // label becomes an empty one.
        return AddItem(bar, menu, bar.nextId, label ? label : "", beforeItem, shortcutKey, callback,
                       callbackData, "");
    });
}

// Turns a plain item into one that opens a submenu and returns the submenu's id. Separators and
// menus are refused, and a second call for the same item returns the id it already has.
int NewSubMenu(int menuBar, int item) {
    int status = 0;
    MenuBar *bar = nullptr;
    MenuItem *e = BarEntryOrFail(menuBar, item, &status, &bar);
    if (e == nullptr)
        return status;
    if (e->isMenu || e->action->isSeparator())
        return Fail(UIE_BAD_MENU_ITEM, Where(*bar, item) + ": only a plain item can become a submenu");
    if (e->submenu != 0)
        return e->submenu;
    int id = bar->nextId++;
    auto sub = std::make_unique<MenuItem>();
    sub->id = id;
    sub->menu = item; // lives under the item, so it goes when the item goes
    sub->isMenu = true;
    sub->label = e->label;
    // Made without a parent, and setMenu does not take ownership. The connection to the action's
    // destroyed signal makes the QMenu go when the item's action goes.
    sub->qmenu = new QMenu(QtLabel(e->label));
    e->action->setMenu(sub->qmenu);
    QObject::connect(e->action, &QObject::destroyed, sub->qmenu, &QObject::deleteLater);
    sub->action = sub->qmenu->menuAction();
    // The item points to its submenu and the submenu's `menu` points back to the item; Forget uses
    // both links.
    e->submenu = id;
    bar->entries[id] = std::move(sub);
    return id;
}

int InsertSeparator(int menuBar, int menu, int beforeItem) {
    return OnMenu(menuBar, menu, [&](MenuBar &bar) {
        if (int rc = CheckBefore(bar, menu, beforeItem); rc < 0)
            return rc;
        // Returns the separator's id, which can be passed to DiscardMenuItem.
        return AddSeparator(bar, menu, bar.nextId, beforeItem);
    });
}

// Takes the menu and everything in it away. The layout is renewed afterwards because a menu on the
// bar may have gone.
int DiscardMenu(int menuBar, int menu) {
    return OnMenu(menuBar, menu, [&](MenuBar &bar) {
        Forget(bar, menu);
        RelayoutPanel(bar.panel);
        return 0;
    });
}

int DiscardMenuItem(int menuBar, int item) {
    // The entry is left unnamed because Forget destroys it. An id of a menu is accepted too and
    // takes its contents along.
    return OnEntry(menuBar, item, [&](MenuBar &bar, MenuItem &) {
        Forget(bar, item);
        return 0;
    });
}

int EmptyMenu(int menuBar, int menu) {
    return OnMenu(menuBar, menu, [&](MenuBar &bar) {
        // The menu itself stays. Its direct entries are collected before the first is forgotten,
        // and each takes its own contents with it.
        std::vector<int> inside;
        for (const auto &entry : bar.entries)
            if (entry.second->menu == menu)
                inside.push_back(entry.first);
        for (int id : inside)
            Forget(bar, id);
        return 0;
    });
}

int InstallMenuCallback(int menuBar, int item, MenuCallbackPtr callback, void *callbackData) {
    return OnEntry(menuBar, item, [&](MenuBar &, MenuItem &e) {
        e.callback = callback;
        e.callbackData = callbackData;
        // The name belongs to the callback from the resource file, so it is cleared and
        // ATTR_CALLBACK_NAME then gives an empty text.
        e.callbackName.clear();
        return 0;
    });
}

int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int value) {
    return OnEntry(menuBar, menuOrItem, [&](MenuBar &bar, MenuItem &e) {
        switch (attribute) {
        case ATTR_DIMMED:
            // The attribute is the reverse of Qt's enabled state: 0 enables the entry and any
            // other value dims it.
            e.action->setEnabled(value == 0);
            return 0;
        case ATTR_CHECKED:
            if (e.isMenu)
                return Fail(UIE_BAD_ATTRIBUTE, Where(bar, menuOrItem) + ": a menu has no check mark");
            // Qt ignores setChecked on an action that is not checkable. The action stays checkable
            // afterwards, even when the value is 0.
            e.action->setCheckable(true);
            e.action->setChecked(value != 0);
            return 0;
        case ATTR_SHORTCUT_KEY:
            SetShortcut(e.action, value);
            e.action->setProperty("uiShortcut", value);
            return 0;
        // These attributes exist but hold texts or pointers, so the caller gets a type error
        // rather than the one for an unknown attribute.
        case ATTR_ITEM_NAME:
        case ATTR_MENU_NAME:
        case ATTR_CALLBACK_DATA:
            return NotOfType(bar, menuOrItem, attribute, "an int");
        default:
            return Fail(UIE_BAD_ATTRIBUTE, Where(bar, menuOrItem) + ": attribute " +
                                               std::to_string(attribute) + " cannot be set on a menu bar");
        }
    });
}

int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, const char *value) {
    return OnEntry(menuBar, menuOrItem, [&](MenuBar &bar, MenuItem &e) {
        // Both names lead to the same label, so either can be used for a menu or an item.
        if (attribute != ATTR_ITEM_NAME && attribute != ATTR_MENU_NAME)
            return NotOfType(bar, menuOrItem, attribute, "a text");
        e.label = value ? value : "";
        // The label is kept as given and only translated for Qt, so reading it back returns the
        // "__" marks unchanged.
        if (e.isMenu)
            e.qmenu->setTitle(QtLabel(e.label));
        else
            e.action->setText(QtLabel(e.label));
        return 0;
    });
}

int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, void *value) {
    return OnEntry(menuBar, menuOrItem, [&](MenuBar &bar, MenuItem &e) {
        if (attribute != ATTR_CALLBACK_DATA)
            return NotAPointer(bar, menuOrItem);
        e.callbackData = value;
        return 0;
    });
}

int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int *value) {
    return ReadEntry(menuBar, menuOrItem, value, [&](MenuBar &bar, MenuItem &e) {
        switch (attribute) {
        case ATTR_DIMMED:
            *value = !e.action->isEnabled();
            return 0;
        case ATTR_CHECKED:
            *value = e.action->isChecked();
            return 0;
        // Separators and menus have no such property until a shortcut is set, and toInt then gives
        // 0.
        case ATTR_SHORTCUT_KEY:
            *value = e.action->property("uiShortcut").toInt();
            return 0;
        // Gives 0 for an item without a submenu.
        case ATTR_SUBMENU_ID:
            *value = e.submenu;
            return 0;
        // Counts the direct entries, separators included. An item with a submenu counts as one,
        // and what is inside the submenu is not counted.
        case ATTR_NUM_MENU_ITEMS: {
            if (!e.isMenu)
                return Fail(UIE_BAD_ATTRIBUTE, Where(bar, menuOrItem) + ": not a menu");
            int n = 0;
            for (const auto &entry : bar.entries)
                n += entry.second->menu == menuOrItem;
            *value = n;
            return 0;
        }
        default:
            return Fail(UIE_BAD_ATTRIBUTE, Where(bar, menuOrItem) + ": attribute " +
                                               std::to_string(attribute) +
                                               " is not an int attribute of a menu bar");
        }
    });
}

int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, std::string *value) {
    return ReadEntry(menuBar, menuOrItem, value, [&](MenuBar &bar, MenuItem &e) {
        if (attribute == ATTR_ITEM_NAME || attribute == ATTR_MENU_NAME)
            *value = e.label;
        else if (attribute == ATTR_CALLBACK_NAME)
            *value = e.callbackName;
        else
            return NotOfType(bar, menuOrItem, attribute, "a text");
        return 0;
    });
}

int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, void **value) {
    return ReadEntry(menuBar, menuOrItem, value, [&](MenuBar &bar, MenuItem &e) {
        if (attribute != ATTR_CALLBACK_DATA)
            return NotAPointer(bar, menuOrItem);
        *value = e.callbackData;
        return 0;
    });
}

// Shows the menu, waits for a choice and returns the chosen id, or 0 for none; negative codes
// report a bad bar or menu. `top` comes before `left`.
int RunPopupMenu(int menuBar, int menu, int panel, int top, int left) {
    int status = 0;
    MenuBar *bar = BarOrFail(menuBar, &status);
    if (bar == nullptr)
        return status;
    MenuItem *m = MenuOrFail(*bar, menu, &status);
    if (m == nullptr)
        return status;
    Panel *p = FindPanel(panel);
    std::string text;
    // Lists the menu in its shown order, one line per entry with id and label, such as "12 Open".
    // Separators are left out.
    for (QAction *a : m->qmenu->actions())
        for (const auto &entry : bar->entries)
            if (entry.second->action == a && !a->isSeparator())
                text += std::to_string(entry.first) + " " + entry.second->label + "\n";
    // The position is relative to the panel's client area; with an unknown panel the menu opens at
    // the mouse pointer.
    QPoint at = p ? p->client->mapToGlobal(QPoint(left, top)) : QCursor::pos();
    // The menu may be discarded while the operator is being asked; the QPointer then turns null
    // instead of dangling.
    QPointer<QMenu> qmenu = m->qmenu;
    bool real = false;
    ui_testing::PopupAnswer answer = AskOperator(
        ui_testing::PopupKind::Menu, m->label.c_str(), text.c_str(), [&]() -> ui_testing::PopupAnswer {
            // Records that the real menu was shown. If AskOperator answers without running this
            // function, the flag stays false and the choice still has to be carried out below.
            real = true;
            QAction *chosen = qmenu ? qmenu->exec(at) : nullptr; // triggers the item itself
            // The callback of the chosen item has already run inside exec and may have discarded
            // the bar, so it is looked up again. `chosen` is only compared as an address, and if
            // its entry is gone the answer is 0.
            MenuBar *b = FindMenuBar(menuBar);
            if (chosen && b)
                for (const auto &entry : b->entries)
                    if (entry.second->action == chosen)
                        return ui_testing::PopupAnswer::MenuItem(entry.first);
            return ui_testing::PopupAnswer::MenuItem(0);
        });
    // After the real menu the choice is already handled, so calling OperatorMenuChoice again would
    // run it twice.
    if (real || answer.button <= 0)
        return real ? answer.button : 0;
    // `bar` and `m` date from before the question, so the bar and the item are fetched anew.
    bar = FindMenuBar(menuBar);
    MenuItem *chosen = bar ? Entry(*bar, answer.button) : nullptr;
    // An answer given without the menu is held to what an operator could pick: a dimmed entry, a
    // separator or a menu gives 0.
    if (chosen == nullptr || chosen->isMenu || !chosen->action->isEnabled() || chosen->action->isSeparator())
        return 0;
    OperatorMenuChoice(*bar, *chosen);
    // Only the answer is used here, as the callback may have discarded the bar and the item.
    return answer.button;
}
