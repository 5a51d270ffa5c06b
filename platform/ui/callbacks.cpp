// Callbacks by name: the tables each subsystem registers, looked up when panels load.
#include "ui/ui_internal.h"

#include <map>

namespace {

// The functions registered under one name, one slot per kind of caller. Equality needs all three
// to match; it decides whether a second registration is a conflict and whether an entry may be
// removed.
struct Registered {
    CtrlCallbackPtr control = nullptr;
    PanelCallbackPtr panel = nullptr;
    MenuCallbackPtr menu = nullptr;
    bool operator==(const Registered &o) const {
        return control == o.control && panel == o.panel && menu == o.menu;
    }
};

// Built on first use, so registration also works during the start-up of static objects, whatever
// their order.
std::map<std::string, Registered> &Table() {
    static std::map<std::string, Registered> table;
    return table;
}

} // namespace

int RegisterCallbacks(const CallbackEntry *table, int count) {
    if (table == nullptr || count < 0)
        return ui_internal::Fail(UIE_BAD_ARGUMENT, "RegisterCallbacks: no table");
    // Check the whole table first so that a refused table changes nothing.
    for (int i = 0; i < count; ++i) {
        const CallbackEntry &e = table[i];
        if (e.name == nullptr || *e.name == '\0')
            return ui_internal::Fail(UIE_BAD_ARGUMENT,
                                     "RegisterCallbacks: entry " + std::to_string(i) + " has no name");
        auto it = Table().find(e.name);
        Registered r{e.control, e.panel, e.menu};
        // Registering the same functions again under a name is accepted; a difference in just one
        // of the three slots refuses the whole table.
        if (it != Table().end() && !(it->second == r))
            return ui_internal::Fail(UIE_CALLBACK_CONFLICT,
                                     std::string("callback \"") + e.name +
                                         "\" is already registered with another function");
    }
    // Names already present hold equal functions after the check above, so these writes add
    // entries or repeat them.
    for (int i = 0; i < count; ++i)
        Table()[table[i].name] = Registered{table[i].control, table[i].panel, table[i].menu};
    return 0;
}

int UnregisterCallbacks(const CallbackEntry *table, int count) {
    if (table == nullptr || count < 0)
        return ui_internal::Fail(UIE_BAD_ARGUMENT, "UnregisterCallbacks: no table");
    for (int i = 0; i < count; ++i)
        if (table[i].name != nullptr) {
            auto it = Table().find(table[i].name);
            // A name that now stands for other functions stays registered; unknown names are
            // passed over without an error.
            if (it != Table().end() &&
                it->second == Registered{table[i].control, table[i].panel, table[i].menu})
                Table().erase(it);
        }
    return 0;
}

namespace ui_internal {

// Null means either that the name is unknown or that its entry has no control function; callers
// cannot tell the two apart. The panel and menu lookups below work the same way.
CtrlCallbackPtr FindCtrlCallback(const std::string &name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second.control;
}

PanelCallbackPtr FindPanelCallback(const std::string &name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second.panel;
}

MenuCallbackPtr FindMenuCallback(const std::string &name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second.menu;
}

} // namespace ui_internal
