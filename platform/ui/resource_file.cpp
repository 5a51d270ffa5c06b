// Reading panel resource files: JSON listing panels with their controls, and menu bars.
#include "ui/ui_internal.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <set>

namespace ui_internal {

namespace {

// One row per control type. Besides the name used in the file it holds the data type, mode and
// size that a control gets when its JSON does not give them.
struct KindName {
    const char *name;
    CtrlKind kind;
    int dataType;
    int mode;
    int width, height;
};

// Read in both directions, by KindByName and CtrlKindName, so each name and each kind should
// appear once; the first match wins.
constexpr KindName kKinds[] = {
    {"command", CtrlKind::Command, VAL_INTEGER, VAL_HOT, 90, 26},
    {"string", CtrlKind::String, VAL_STRING, VAL_HOT, 160, 24},
    {"numeric", CtrlKind::Numeric, VAL_DOUBLE, VAL_HOT, 90, 24},
    {"textbox", CtrlKind::TextBox, VAL_STRING, VAL_NORMAL, 240, 120},
    {"textmsg", CtrlKind::TextMsg, VAL_STRING, VAL_INDICATOR, 160, 20},
    {"checkbox", CtrlKind::CheckBox, VAL_INTEGER, VAL_HOT, 160, 22},
    {"led", CtrlKind::Led, VAL_INTEGER, VAL_INDICATOR, 120, 22},
    {"listbox", CtrlKind::ListBox, VAL_INTEGER, VAL_HOT, 240, 160},
    {"ring", CtrlKind::Ring, VAL_INTEGER, VAL_HOT, 140, 24},
    {"timer", CtrlKind::Timer, VAL_INTEGER, VAL_HOT, 0, 0},
    {"progress", CtrlKind::Progress, VAL_DOUBLE, VAL_INDICATOR, 200, 20},
    {"decoration", CtrlKind::Decoration, VAL_INTEGER, VAL_INDICATOR, 200, 100},
};

// The match is exact, case included. The pointer leads into the constant table and stays valid;
// null means an unknown name.
const KindName *KindByName(const QString &name) {
    for (const KindName &k : kKinds)
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// Collects the first error with the place it occurred.
class Reader {
  public:
    explicit Reader(std::string fileName) : file_(std::move(fileName)) {}

    // 0 until the first error. Many calls below ignore the result of a reading method and test
    // status afterwards, so it must never be reset while a file is being read.
    int status = 0;
    std::string where;

    // Keeps only the first error, since later ones are often caused by it. It returns false so
    // that a caller can report and leave in one statement. For the file "a.json" and the place
    // "panel 3" the message begins "a.json, panel 3: ".
    bool Error(const std::string &place, const std::string &what) {
        if (status == 0) {
            status = UIE_BAD_FILE_FORMAT;
            where = file_ + (place.empty() ? "" : ", " + place) + ": " + what;
        }
        return false;
    }

    // The reading methods look up only the keys they know, so a misspelt key would otherwise be
    // passed over in silence and its default used.
    bool CheckKeys(const QJsonObject &o, std::initializer_list<const char *> allowed,
                   const std::string &place) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char *a : allowed)
                known = known || it.key() == QLatin1String(a);
            if (!known)
                return Error(place, "unknown key \"" + S(it.key()) + "\"");
        }
        return true;
    }

    // A missing optional key is no error and leaves *out alone, so the default already in the
    // caller's struct stays. Double, Bool, Text and Color follow the same rule. A JSON null is not
    // a missing key and is refused.
    bool Int(const QJsonObject &o, const char *key, int *out, const std::string &place,
             bool required = false) {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                return Error(place, std::string("\"") + key + "\" is missing");
            return true;
        }
        // JSON has only one number type, so whole numbers are found by a round trip: 3.0 comes
        // back as 3 and passes, while 3.5 comes back as 3 and fails. The lowest accepted value is
        // -2147483647.
        double d = v.toDouble(0.5);
        // Range first: converting a huge number to an integer type is undefined.
        if (!v.isDouble() || !(d >= -2147483647.0 && d <= 2147483647.0) ||
            d != static_cast<double>(static_cast<long long>(d)))
            return Error(place, std::string("\"") + key + "\" must be an integer");
        *out = static_cast<int>(d);
        return true;
    }

    bool Double(const QJsonObject &o, const char *key, double *out, const std::string &place) {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isDouble())
            return Error(place, std::string("\"") + key + "\" must be a number");
        *out = v.toDouble();
        return true;
    }

    bool Bool(const QJsonObject &o, const char *key, bool *out, const std::string &place) {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return Error(place, std::string("\"") + key + "\" must be true or false");
        *out = v.toBool();
        return true;
    }

    bool Text(const QJsonObject &o, const char *key, std::string *out, const std::string &place) {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return Error(place, std::string("\"") + key + "\" must be a text");
        *out = S(v.toString());
        return true;
    }

    // Takes a colour as text or as a plain integer; both end up as one int.
    bool Color(const QJsonObject &o, const char *key, int *out, const std::string &place) {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (v.isString()) { // "#RRGGBB"
            QString t = v.toString();
            bool ok = false;
            // Skips the "#" and reads the rest as hexadecimal: "#FF8000" gives 16744448. The test
            // below also refuses short forms such as "#FFF" by their length.
            int c = t.mid(1).toInt(&ok, 16);
            if (!t.startsWith('#') || t.size() != 7 || !ok)
                return Error(place, std::string("\"") + key + "\" must be \"#RRGGBB\" or an integer");
            *out = c;
            return true;
        }
        // Anything that is not a text goes through Int and gets its range check and message.
        return Int(o, key, out, place);
    }

    // Reads a value by the control's data type, which must therefore be settled before the call.
    // An integer or a double fills both number fields, i and d, so later code can read either; a
    // text fills only s.
    bool Value(const QJsonValue &v, int dataType, ItemValue *out, const std::string &place) {
        switch (dataType) {
        case VAL_STRING:
            if (!v.isString())
                return Error(place, "value must be a text");
            out->s = S(v.toString());
            return true;
        case VAL_INTEGER:
            // Range first: converting a huge number to an integer type is undefined.
            if (!v.isDouble() || !(v.toDouble() >= -2147483647.0 && v.toDouble() <= 2147483647.0) ||
                v.toDouble() != static_cast<double>(static_cast<long long>(v.toDouble())))
                return Error(place, "value must be an integer");
            out->i = static_cast<int>(v.toDouble());
            out->d = out->i;
            return true;
        default:
            if (!v.isDouble())
                return Error(place, "value must be a number");
            out->d = v.toDouble();
            // The double stays exact in d, while i gets a form that fits an int.
            out->i = ClampToInt(out->d);
            return true;
        }
    }

    bool Shortcut(const QJsonObject &o, int *out, const std::string &place) {
        QJsonValue v = o.value(QLatin1String("shortcut"));
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return Error(place, "\"shortcut\" must be a text such as \"Ctrl+O\"");
        QKeySequence seq(v.toString());
        // Also guards seq[0] below, which needs at least one key.
        if (seq.isEmpty())
            return Error(place, "\"shortcut\" is not a key");
        // A key sequence can hold several strokes, as in "Ctrl+K, Ctrl+C"; only the first is used.
        QKeyCombination combo = seq[0];
        *out = KeyCodeFromQt(combo.key(), combo.keyboardModifiers().toInt(), QString());
        return true;
    }

    // Fills *c in a fixed order: number, defaults of the type, data type and mode, the plain keys,
    // rules between them, and last the value and items. After a false return *c may be half
    // filled, and the caller drops it.
    bool Control(const QJsonObject &o, ControlSpec *c, const std::string &panelPlace) {
        std::string place = panelPlace;
        // The number is read first because every later message names the control by it, as in
        // "panel 1, control 5".
        if (!Int(o, "id", &c->id, place + ", a control", true))
            return false;
        place += ", control " + std::to_string(c->id);
        if (c->id <= 0)
            return Error(place, "control numbers start at 1");
        if (!CheckKeys(o, {"id",        "name",      "type",       "dataType",      "label",
                           "top",       "left",      "width",      "height",        "callback",
                           "mode",      "dimmed",    "visible",    "value",         "items",
                           "maxLength", "checkMode", "noEditText", "roomForImages", "onColor",
                           "offColor",  "interval",  "enabled",    "min",           "max",
                           "precision", "password",  "fixedPitch", "scrollBars"},
                       place))
            return false;
        std::string type;
        Text(o, "type", &type, place);
        // A missing "type" leaves the name empty and ends as an unknown type. If "type" was not a
        // text, that error is already recorded and stays the one reported.
        const KindName *kind = KindByName(QString::fromStdString(type));
        if (kind == nullptr)
            return Error(place, "unknown control type \"" + type + "\"");
        // Copied before the other keys are read, so that "width", "mode" and the like override the
        // type's defaults.
        c->kind = kind->kind;
        c->dataType = kind->dataType;
        c->mode = kind->mode;
        c->width = kind->width;
        c->height = kind->height;
        std::string dataType;
        Text(o, "dataType", &dataType, place);
        if (!dataType.empty()) {
            if (dataType == "int")
                c->dataType = VAL_INTEGER;
            else if (dataType == "double")
                c->dataType = VAL_DOUBLE;
            else if (dataType == "string")
                c->dataType = VAL_STRING;
            else
                return Error(place, "\"dataType\" must be \"int\", \"double\" or \"string\"");
            // Must be settled before "value" and "items", which are read by it. Other control
            // types have a fixed data type, so naming it is an error even when it matches: a
            // command with "int" is refused.
            bool listKind = c->kind == CtrlKind::ListBox || c->kind == CtrlKind::Ring;
            bool numeric = c->kind == CtrlKind::Numeric;
            if (!listKind && !(numeric && c->dataType != VAL_STRING))
                return Error(place, "\"dataType\" is only for list boxes, rings and numerics");
        }
        std::string mode;
        Text(o, "mode", &mode, place);
        if (mode == "hot")
            c->mode = VAL_HOT;
        else if (mode == "normal")
            c->mode = VAL_NORMAL;
        else if (mode == "indicator")
            c->mode = VAL_INDICATOR;
        else if (mode == "validate")
            c->mode = VAL_VALIDATE;
        else if (!mode.empty())
            return Error(place, "\"mode\" must be \"hot\", \"normal\", \"indicator\" or \"validate\"");
        // The results from here on are ignored on purpose of brevity: each failed read records
        // itself in status, which is tested once after the last one.
        Text(o, "name", &c->name, place);
        Text(o, "label", &c->label, place);
        Text(o, "callback", &c->callback, place);
        Int(o, "top", &c->top, place);
        Int(o, "left", &c->left, place);
        Int(o, "width", &c->width, place);
        Int(o, "height", &c->height, place);
        Bool(o, "dimmed", &c->dimmed, place);
        Bool(o, "visible", &c->visible, place);
        Int(o, "maxLength", &c->maxLength, place);
        Bool(o, "checkMode", &c->checkMode, place);
        Bool(o, "noEditText", &c->noEditText, place);
        Bool(o, "roomForImages", &c->roomForImages, place);
        Bool(o, "password", &c->password, place);
        Bool(o, "fixedPitch", &c->fixedPitch, place);
        Bool(o, "scrollBars", &c->scrollBars, place);
        Color(o, "onColor", &c->onColor, place);
        Color(o, "offColor", &c->offColor, place);
        Double(o, "interval", &c->interval, place);
        Bool(o, "enabled", &c->enabled, place);
        Double(o, "min", &c->minValue, place);
        Double(o, "max", &c->maxValue, place);
        Int(o, "precision", &c->precision, place);
        if (status != 0)
            return false;
        // These rules come after the status test, so they judge only values that were read
        // properly. Zero is allowed, as a timer's default size is 0 by 0.
        if (c->width < 0 || c->height < 0)
            return Error(place, "width and height must not be negative");
        if (c->password && c->kind != CtrlKind::String)
            return Error(place, "\"password\" is only for string controls");
        if (c->fixedPitch && c->kind != CtrlKind::String && c->kind != CtrlKind::TextBox)
            return Error(place, "\"fixedPitch\" is only for string controls and text boxes");
        // Only false is refused here; an explicit true passes for every control type.
        if (!c->scrollBars && c->kind != CtrlKind::TextBox)
            return Error(place, "\"scrollBars\" is only for text boxes");
        // Written as a negated range so that anything not clearly inside it fails. A timer without
        // "interval" is judged by the starting value in its spec.
        if (c->kind == CtrlKind::Timer && !(c->interval > 0.0 && c->interval <= kMaxTimerInterval))
            return Error(place, "\"interval\" must be above 0 and at most 2147483 seconds");
        QJsonValue value = o.value(QLatin1String("value"));
        // Read with the final data type: an integer ring with the value "a" fails at the place
        // "panel 1, control 5, value".
        if (!value.isUndefined() && !Value(value, c->dataType, &c->value, place + ", value"))
            return false;
        QJsonValue items = o.value(QLatin1String("items"));
        if (!items.isUndefined()) {
            if (c->kind != CtrlKind::ListBox && c->kind != CtrlKind::Ring)
                return Error(place, "\"items\" is only for list boxes and rings");
            if (!items.isArray())
                return Error(place, "\"items\" must be a list");
            int n = 0;
            for (const QJsonValue &iv : items.toArray()) {
                // Items have no number of their own, so messages count them by position from 0.
                std::string itemPlace = place + ", item " + std::to_string(n++);
                if (!iv.isObject())
                    return Error(itemPlace, "an item must be an object with \"label\" and \"value\"");
                QJsonObject io = iv.toObject();
                if (!CheckKeys(io, {"label", "value"}, itemPlace))
                    return false;
                ListItemSpec item;
                Text(io, "label", &item.label, itemPlace);
                QJsonValue iv2 = io.value(QLatin1String("value"));
                // Unlike the label, the value is required.
                if (iv2.isUndefined())
                    return Error(itemPlace, "\"value\" is missing");
                if (!Value(iv2, c->dataType, &item.value, itemPlace))
                    return false;
                c->items.push_back(std::move(item));
            }
        }
        // Catches an item label of the wrong type, whose error was recorded in the loop but not
        // tested there.
        return status == 0;
    }

    // Works like Control, one level up: number first, then the keys, one status test, then the
    // rules between values and the list of controls.
    bool Panel(const QJsonObject &o, PanelSpec *p) {
        if (!Int(o, "id", &p->id, "a panel", true))
            return false;
        std::string place = "panel " + std::to_string(p->id);
        if (p->id <= 0)
            return Error(place, "panel numbers start at 1");
        if (!CheckKeys(
                o, {"id", "name", "title", "width", "height", "callback", "menuBar", "closeCtrl", "controls"},
                place))
            return false;
        Text(o, "name", &p->name, place);
        Text(o, "title", &p->title, place);
        Int(o, "width", &p->width, place);
        Int(o, "height", &p->height, place);
        Text(o, "callback", &p->callback, place);
        // Only the type is checked here. Whether the file has such a menu bar is known only after
        // the bars are read, so ParseResourceText checks that.
        Int(o, "menuBar", &p->menuBar, place);
        Int(o, "closeCtrl", &p->closeCtrl, place);
        if (status != 0)
            return false;
        if (p->width <= 0 || p->height <= 0)
            return Error(place, "width and height must be above 0");
        QJsonValue controls = o.value(QLatin1String("controls"));
        if (controls.isUndefined())
            return true;
        if (!controls.isArray())
            return Error(place, "\"controls\" must be a list");
        // Control numbers must be unique within their panel; the set is new for each panel, so
        // another panel may use the same numbers.
        std::set<int> ids;
        for (const QJsonValue &cv : controls.toArray()) {
            if (!cv.isObject())
                return Error(place, "a control must be an object");
            ControlSpec c;
            if (!Control(cv.toObject(), &c, place))
                return false;
            if (!ids.insert(c.id).second)
                return Error(place + ", control " + std::to_string(c.id), "control number used twice");
            p->controls.push_back(std::move(c));
        }
        // Waits for the whole list, because the key may name any control in it. 0 means no close
        // control.
        if (p->closeCtrl != 0 && ids.count(p->closeCtrl) == 0)
            return Error(place, "\"closeCtrl\" names no control of the panel");
        return true;
    }

    // Calls itself for submenus. ids is one set for the whole menu bar and is handed down through
    // all levels, so a number used in one menu cannot return in another or in a submenu.
    bool MenuItems(const QJsonArray &array, std::vector<MenuItemSpec> *out, std::set<int> *ids,
                   const std::string &place) {
        for (const QJsonValue &v : array) {
            if (!v.isObject())
                return Error(place, "a menu item must be an object");
            QJsonObject o = v.toObject();
            MenuItemSpec item;
            if (!Int(o, "id", &item.id, place + ", an item", true))
                return false;
            std::string itemPlace = place + ", item " + std::to_string(item.id);
            if (!CheckKeys(o,
                           {"id", "name", "label", "callback", "separator", "dimmed", "checked", "shortcut",
                            "items"},
                           itemPlace))
                return false;
            // The insert is both the test and the registration; it is skipped for a number of 0 or
            // below.
            if (item.id <= 0 || !ids->insert(item.id).second)
                return Error(itemPlace, "menu and item numbers must be above 0 and unique in the menu bar");
            Text(o, "name", &item.name, itemPlace);
            Text(o, "label", &item.label, itemPlace);
            Text(o, "callback", &item.callback, itemPlace);
            Bool(o, "separator", &item.separator, itemPlace);
            Bool(o, "dimmed", &item.dimmed, itemPlace);
            Bool(o, "checked", &item.checked, itemPlace);
            Shortcut(o, &item.shortcut, itemPlace);
            QJsonValue sub = o.value(QLatin1String("items"));
            if (!sub.isUndefined()) {
                if (!sub.isArray())
                    return Error(itemPlace, "\"items\" must be a list");
                // Set for an empty list too, which keeps an empty submenu apart from an item
                // without one.
                item.hasSubmenu = true;
                // The place grows with each level, as in "menu bar 1, menu 2, item 3, item 4".
                if (!MenuItems(sub.toArray(), &item.submenu, ids, itemPlace))
                    return false;
            }
            // Catches the ignored results above before the item is added to the list.
            if (status != 0)
                return false;
            out->push_back(std::move(item));
        }
        return true;
    }

    bool MenuBar(const QJsonObject &o, MenuBarSpec *m) {
        if (!Int(o, "id", &m->id, "a menu bar", true))
            return false;
        std::string place = "menu bar " + std::to_string(m->id);
        if (m->id <= 0)
            return Error(place, "menu bar numbers start at 1");
        if (!CheckKeys(o, {"id", "name", "menus"}, place))
            return false;
        Text(o, "name", &m->name, place);
        QJsonValue menus = o.value(QLatin1String("menus"));
        // A missing "menus" also fails here, as an undefined value is no array; a bar without
        // menus needs an empty list.
        if (!menus.isArray())
            return Error(place, "\"menus\" must be a list");
        // Shared by the menus and, through MenuItems, their items, so a menu and an item cannot
        // have the same number either.
        std::set<int> ids;
        for (const QJsonValue &v : menus.toArray()) {
            if (!v.isObject())
                return Error(place, "a menu must be an object");
            QJsonObject mo = v.toObject();
            MenuSpec menu;
            if (!Int(mo, "id", &menu.id, place + ", a menu", true))
                return false;
            std::string menuPlace = place + ", menu " + std::to_string(menu.id);
            if (!CheckKeys(mo, {"id", "name", "label", "dimmed", "items"}, menuPlace))
                return false;
            if (menu.id <= 0 || !ids.insert(menu.id).second)
                return Error(menuPlace, "menu and item numbers must be above 0 and unique in the menu bar");
            Text(mo, "name", &menu.name, menuPlace);
            Text(mo, "label", &menu.label, menuPlace);
            Bool(mo, "dimmed", &menu.dimmed, menuPlace);
            QJsonValue items = mo.value(QLatin1String("items"));
            if (!items.isUndefined() && !items.isArray())
                return Error(menuPlace, "\"items\" must be a list");
            // Without "items" the array is empty, so the call adds nothing and the menu stays
            // empty.
            if (!MenuItems(items.toArray(), &menu.items, &ids, menuPlace))
                return false;
            m->menus.push_back(std::move(menu));
        }
        // Catches a "name" of the wrong type when no menu item followed to notice it.
        return status == 0;
    }

  private:
    std::string file_;
};

} // namespace

// The reverse of KindByName; a kind without a row in the table gives "unknown".
const char *CtrlKindName(CtrlKind kind) {
    for (const KindName &k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "unknown";
}

// Reads panels, then menu bars, then checks the links between them. Everything is collected in a
// local result and moved to *file at the end, so the caller's data is unchanged after any error.
// fileName is used only in messages.
int ParseResourceText(const std::string &fileName, const std::string &text, ResourceFile *file) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError)
        return Fail(UIE_BAD_FILE_FORMAT, fileName + ": not valid JSON at offset " +
                                             std::to_string(error.offset) + ": " + S(error.errorString()));
    if (!doc.isObject())
        return Fail(UIE_BAD_FILE_FORMAT, fileName + ": the file must hold one JSON object");
    Reader reader(fileName);
    QJsonObject root = doc.object();
    ResourceFile result;
    // "comment" is accepted but never read, which leaves room for notes in a format without
    // comments.
    if (reader.CheckKeys(root, {"panels", "menuBars", "comment"}, "")) {
        QJsonValue panels = root.value(QLatin1String("panels"));
        if (!panels.isUndefined() && !panels.isArray())
            reader.Error("", "\"panels\" must be a list");
        std::set<int> ids;
        // A value that is not an array gives an empty one, so after the error above the loop does
        // not run.
        for (const QJsonValue &v : panels.toArray()) {
            PanelSpec p;
            if (!v.isObject()) {
                reader.Error("", "a panel must be an object");
                break;
            }
            if (!reader.Panel(v.toObject(), &p))
                break;
            // Checked once the panel is read, so a fault inside a repeated panel is reported
            // before the repetition.
            if (!ids.insert(p.id).second) {
                reader.Error("panel " + std::to_string(p.id), "panel number used twice");
                break;
            }
            result.panels.push_back(std::move(p));
        }
        QJsonValue bars = root.value(QLatin1String("menuBars"));
        if (reader.status == 0 && !bars.isUndefined() && !bars.isArray())
            reader.Error("", "\"menuBars\" must be a list");
        std::set<int> barIds;
        for (const QJsonValue &v : bars.toArray()) {
            // Also stops at once when a panel has already failed.
            if (reader.status != 0)
                break;
            MenuBarSpec m;
            if (!v.isObject()) {
                reader.Error("", "a menu bar must be an object");
                break;
            }
            if (!reader.MenuBar(v.toObject(), &m))
                break;
            if (!barIds.insert(m.id).second) {
                reader.Error("menu bar " + std::to_string(m.id), "menu bar number used twice");
                break;
            }
            result.menuBars.push_back(std::move(m));
        }
        // Runs last because panels are read before the bars they refer to. A menuBar of 0 means
        // the panel has none.
        for (const PanelSpec &p : result.panels)
            if (reader.status == 0 && p.menuBar != 0 && barIds.count(p.menuBar) == 0)
                reader.Error("panel " + std::to_string(p.id), "\"menuBar\" names no menu bar of the file");
    }
    // The reader only collects; the error is reported here, once, with its place.
    if (reader.status != 0)
        return Fail(reader.status, reader.where);
    *file = std::move(result);
    return 0;
}

// Only loads the bytes; all checks of the content are in ParseResourceText, which can therefore be
// used on text that comes from no file.
int ReadResourceFile(const std::string &fileName, ResourceFile *file) {
    QFile f(QString::fromStdString(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return Fail(UIE_FILE_NOT_FOUND, fileName + ": cannot be read (" + S(f.errorString()) + ")");
    QByteArray bytes = f.readAll();
    return ParseResourceText(fileName, bytes.toStdString(), file);
}

} // namespace ui_internal
