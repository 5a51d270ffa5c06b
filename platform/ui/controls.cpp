// Control values and attributes, and controls made or removed at run time.
#include "ui/ui_internal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <cmath>

using namespace ui_internal;

namespace {

// A value handed in or out by the typed overloads.
struct Val {
    // In a set call the type tells which member holds the value. In a get call the caller fills in
    // only the type, as the kind of answer it wants, and the getters then write the members.
    enum Type { Int, Double, Text } type;
    int i = 0;
    double d = 0.0;
    std::string s;
};

// Builds the start of the error texts. The panel is looked up again by its id, and if it is no
// longer found the plain word "panel" stands in for the file name and resource id.
std::string Where(const Control &c) {
    Panel *p = FindPanel(c.panel);
    return (p ? p->fileName + ", panel " + std::to_string(p->resourceId) : std::string("panel")) +
           ", control " + std::to_string(c.id) + " (" + CtrlKindName(c.kind) + ")";
}

int WrongType(const Control &c, const char *what) {
    return Fail(UIE_BAD_VALUE_TYPE, Where(c) + ": " + what);
}

// Compares one list item with a wanted value under the list's data type. Numbers are compared as
// doubles, so an integer list can be searched with 3.0 and finds 3, while 3.5 matches nothing.
// Double items need exact equality; there is no tolerance.
bool Matches(const ItemValue &item, int dataType, const Val &v) {
    if (dataType == VAL_STRING)
        return v.type == Val::Text && item.s == v.s;
    if (v.type == Val::Text)
        return false;
    double want = v.type == Val::Int ? v.i : v.d;
    return dataType == VAL_INTEGER ? item.i == want : item.d == want;
}

// Selects the first item that holds the value, so of two items with equal values the later one
// cannot be reached this way. It relies on itemValues[i] describing row i of the widget.
int SelectByValue(Control &c, const Val &v) {
    // Only the split between text and number matters here: an int or a double may be used on
    // either numeric data type, and Matches converts.
    if ((c.dataType == VAL_STRING) != (v.type == Val::Text))
        return WrongType(c, "the value type differs from the items' data type");
    for (size_t i = 0; i < c.itemValues.size(); ++i)
        if (Matches(c.itemValues[i], c.dataType, v)) {
            // Blocked so that a selection made by the program does not emit the widget's change
            // signals.
            QSignalBlocker block(c.input);
            if (auto *list = qobject_cast<QListWidget *>(c.input))
                list->setCurrentRow(static_cast<int>(i));
            else
                static_cast<QComboBox *>(c.input.data())->setCurrentIndex(static_cast<int>(i));
            return 0;
        }
    return Fail(UIE_BAD_VALUE, Where(c) + ": no item has this value");
}

// Writes a value by control kind, checking the value type before the widget is touched. The static
// casts rest on c.kind telling the class of c.input, so a new kind needs its own case here and in
// GetValue.
int SetValue(Control &c, const Val &v) {
    // Holds until the function returns, so changes made by the program do not come out as widget
    // signals. QSignalBlocker accepts a null pointer and then does nothing.
    QSignalBlocker block(c.input);
    bool number = v.type != Val::Text;
    double num = v.type == Val::Int ? v.i : v.d;
    switch (c.kind) {
    case CtrlKind::String:
    case CtrlKind::TextMsg:
        if (number)
            return WrongType(c, "takes a text");
        if (auto *edit = qobject_cast<QLineEdit *>(c.input)) {
            edit->setText(QString::fromStdString(v.s)); // cut to the maximum length by the field
            edit->setCursorPosition(0);                 // a text wider than the field shows its start
        } else
            static_cast<QLabel *>(c.input.data())->setText(QString::fromStdString(v.s));
        return 0;
    case CtrlKind::TextBox: {
        if (number)
            return WrongType(c, "takes a text");
        auto *box = static_cast<QPlainTextEdit *>(c.input.data());
        // Inserting through a separate cursor avoids moving the box's own cursor to the end and
        // replacing what the user has selected.
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromStdString(v.s)); // appends, as documented
        return 0;
    }
    case CtrlKind::Numeric:
        if (!number)
            return WrongType(c, "takes a number");
        // Integer fields round to the nearest whole number, halves away from zero: 2.5 becomes 3
        // and -2.5 becomes -3. Both spin box classes then hold the result within their range, so a
        // value outside it is stored as the nearest bound without an error.
        if (auto *spin = qobject_cast<QSpinBox *>(c.input))
            spin->setValue(static_cast<int>(std::lround(num)));
        else
            static_cast<QDoubleSpinBox *>(c.input.data())->setValue(num);
        return 0;
    case CtrlKind::CheckBox:
        if (!number)
            return WrongType(c, "takes 0 or 1");
        static_cast<QCheckBox *>(c.input.data())->setChecked(num != 0.0);
        return 0;
    case CtrlKind::Led:
        if (!number)
            return WrongType(c, "takes 0 or 1");
        // An LED keeps its state in the Control, not in a widget property, so the look must be
        // refreshed for the change to show.
        c.ledOn = num != 0.0;
        RefreshControlLook(c);
        return 0;
    case CtrlKind::Progress:
        if (!number)
            return WrongType(c, "takes a number");
        // The bar counts in tenths of a percent. A value of 42.37 is stored as 424 and reads back
        // as 42.4; 150 is clamped to 100 and stored as 1000.
        static_cast<QProgressBar *>(c.input.data())
            ->setValue(static_cast<int>(std::lround(std::clamp(num, 0.0, 100.0) * 10.0)));
        return 0;
    case CtrlKind::ListBox:
    case CtrlKind::Ring:
        return SelectByValue(c, v);
    default:
        return WrongType(c, "holds no value");
    }
}

// Reads the value in the form asked for by v->type. Numeric kinds fill both i and d, so each typed
// overload can take its own member. On a type error v is left as it was.
int GetValue(Control &c, Val *v) {
    QWidget *w = c.input;
    switch (c.kind) {
    case CtrlKind::String:
    case CtrlKind::TextMsg:
    case CtrlKind::TextBox:
        if (v->type != Val::Text)
            return WrongType(c, "holds a text");
        v->s = ControlText(c);
        return 0;
    case CtrlKind::Numeric: {
        if (v->type == Val::Text)
            return WrongType(c, "holds a number");
        double num = 0;
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            num = spin->value();
        else
            num = static_cast<QDoubleSpinBox *>(w)->value();
        v->d = num;
        // Reading drops the fraction where writing rounds: a double field showing 2.7 gives 2 to a
        // caller that asks for an int.
        v->i = static_cast<int>(num);
        return 0;
    }
    case CtrlKind::CheckBox:
    case CtrlKind::Led:
        if (v->type == Val::Text)
            return WrongType(c, "holds 0 or 1");
        v->i = c.kind == CtrlKind::Led ? c.ledOn : static_cast<QCheckBox *>(w)->isChecked();
        v->d = v->i;
        return 0;
    case CtrlKind::Progress:
        if (v->type == Val::Text)
            return WrongType(c, "holds a number");
        v->d = static_cast<QProgressBar *>(w)->value() / 10.0;
        // Cut toward zero as well, so a bar at 42.4 reads as 42 for an int caller.
        v->i = static_cast<int>(v->d);
        return 0;
    case CtrlKind::ListBox:
    case CtrlKind::Ring: {
        // The same rule as in SelectByValue, so a value read from a list can be handed back to set
        // it.
        if ((c.dataType == VAL_STRING) != (v->type == Val::Text))
            return WrongType(c, "the value type differs from the items' data type");
        int row = -1;
        if (auto *list = qobject_cast<QListWidget *>(w))
            row = list->currentRow();
        else
            row = static_cast<QComboBox *>(w)->currentIndex();
        // Qt reports -1 when no row is current, as in an empty list. The upper check keeps the
        // index within itemValues.
        if (row < 0 || row >= static_cast<int>(c.itemValues.size()))
            return Fail(UIE_INDEX_OUT_OF_RANGE, Where(c) + ": the list is empty");
        const ItemValue &item = c.itemValues[row];
        v->s = item.s;
        // Converts between the two numeric data types: an item of 2.9 in a double list gives 2 as
        // an int, and an item of 3 in an integer list gives 3.0 as a double.
        v->i = c.dataType == VAL_DOUBLE ? static_cast<int>(item.d) : item.i;
        v->d = c.dataType == VAL_INTEGER ? item.i : item.d;
        return 0;
    }
    default:
        return WrongType(c, "holds no value");
    }
}

// Resolves the ids first. When ControlOrFail gives null, the code it left in status is what the
// caller gets.
int SetValueAt(int panel, int control, const Val &v) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    return c ? SetValue(*c, v) : status;
}

int GetValueAt(int panel, int control, Val *v) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    return c ? GetValue(*c, v) : status;
}

int BadAttr(const Control &c, int attribute, const char *why) {
    return Fail(UIE_BAD_ATTRIBUTE, Where(c) + ": attribute " + std::to_string(attribute) + " " + why);
}

// Switches check boxes on or off for the items present now. The mode is kept as a dynamic property
// on the widget, where GetAttr and DuplicateCtrl read it. The control must be a list box, since
// the cast result is used unchecked.
void SetCheckMode(Control &c, bool on) {
    auto *list = qobject_cast<QListWidget *>(c.input);
    // Changing the flags or data of an item makes the list emit itemChanged, which must not look
    // like a click by the user.
    QSignalBlocker block(list);
    list->setProperty("uiCheckMode", on);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (on) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Only items without a check state start unchecked, so switching the mode on a second
            // time keeps the marks already set.
            if (!item->data(Qt::CheckStateRole).isValid())
                item->setCheckState(Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Qt draws a check box whenever this role holds a valid value, so clearing the flag
            // alone would leave it visible. The marks are lost with it: switching the mode off and
            // on again starts with unchecked items.
            item->setData(Qt::CheckStateRole, QVariant());
        }
    }
}

// The label is handled first because it is the one attribute set here from a text; the rest must
// be numbers. In the switch, cases that only store a field break to the refresh at the end, while
// cases that have already updated the widget, or failed, return directly.
int SetAttr(Control &c, int attribute, const Val &v) {
    bool number = v.type != Val::Text;
    // A double given for an integer attribute loses its fraction, so 0.5 counts as 0 and would
    // turn a flag such as ATTR_VISIBLE off.
    int iv = v.type == Val::Int ? v.i : static_cast<int>(v.d);
    double dv = v.type == Val::Int ? v.i : v.d;
    auto needNumber = [&]() { return number ? 0 : WrongType(c, "the attribute takes a number"); };
    if (attribute == ATTR_LABEL_TEXT) {
        if (number)
            return WrongType(c, "the label is a text");
        c.labelText = v.s;
        // Buttons and check boxes draw the label as their own text, so the widget must be updated
        // along with labelText.
        if (auto *button = qobject_cast<QPushButton *>(c.input))
            button->setText(QString::fromStdString(v.s));
        else if (auto *box = qobject_cast<QCheckBox *>(c.input))
            box->setText(QString::fromStdString(v.s));
        RefreshControlLook(c);
        return 0;
    }
    if (int rc = needNumber(); rc < 0)
        return rc;
    switch (attribute) {
    case ATTR_DIMMED:
        c.dimmed = iv != 0;
        break;
    case ATTR_VISIBLE:
        c.visible = iv != 0;
        break;
    case ATTR_TOP:
    case ATTR_LEFT:
    case ATTR_WIDTH:
    case ATTR_HEIGHT: {
        if (!c.widget)
            return BadAttr(c, attribute, "is not valid for a timer");
        // ApplyControlGeometry takes all four numbers, so the three not being set are read from
        // the widget. With top 10, left 20, width 100 and height 30, setting ATTR_LEFT to 50
        // passes 10, 50, 100, 30.
        QRect g = c.widget->geometry();
        // Only sizes are limited; a negative top or left is passed on.
        if ((attribute == ATTR_WIDTH || attribute == ATTR_HEIGHT) && iv < 0)
            return Fail(UIE_BAD_VALUE, Where(c) + ": a size must not be negative");
        ApplyControlGeometry(c, attribute == ATTR_TOP ? iv : g.top(), attribute == ATTR_LEFT ? iv : g.left(),
                             attribute == ATTR_WIDTH ? iv : g.width(),
                             attribute == ATTR_HEIGHT ? iv : g.height());
        return 0;
    }
    case ATTR_CTRL_MODE:
        if (iv < VAL_HOT || iv > VAL_VALIDATE)
            return Fail(UIE_BAD_VALUE, Where(c) + ": unknown control mode " + std::to_string(iv));
        c.mode = iv;
        break;
    case ATTR_MAX_ENTRY_LENGTH:
        if (c.kind != CtrlKind::String)
            return BadAttr(c, attribute, "is only for string controls");
        c.maxLength = iv;
        // A negative length means no limit of its own and gives the field 32767, Qt's default
        // maximum. maxLength keeps the negative number, so GetAttr returns what was set. A limit
        // shorter than the present text cuts that text at once.
        static_cast<QLineEdit *>(c.input.data())->setMaxLength(iv < 0 ? 32767 : iv);
        return 0;
    case ATTR_NO_EDIT_TEXT:
        if (c.kind != CtrlKind::TextBox)
            return BadAttr(c, attribute, "is only for text boxes");
        static_cast<QPlainTextEdit *>(c.input.data())->setReadOnly(iv != 0);
        return 0;
    case ATTR_CHECK_MODE:
        if (c.kind != CtrlKind::ListBox)
            return BadAttr(c, attribute, "is only for list boxes");
        SetCheckMode(c, iv != 0);
        return 0;
    case ATTR_ALLOW_ROOM_FOR_IMAGES:
        if (c.kind != CtrlKind::ListBox)
            return BadAttr(c, attribute, "is only for list boxes");
        {
            // Items without an image get a transparent icon of 16 by 16 pixels, so their text
            // lines up with that of items that have one. Items with an image keep it whether the
            // room is switched on or off.
            c.roomForImages = iv != 0;
            auto *list = static_cast<QListWidget *>(c.input.data());
            QSignalBlocker block(list);
            list->setIconSize(QSize(16, 16));
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole + 1).toInt() == VAL_NO_IMAGE)
                    list->item(i)->setIcon(c.roomForImages ? QIcon(blank) : QIcon());
            return 0;
        }
    case ATTR_ON_COLOR:
    case ATTR_OFF_COLOR:
        if (c.kind != CtrlKind::Led)
            return BadAttr(c, attribute, "is only for LEDs");
        (attribute == ATTR_ON_COLOR ? c.onColor : c.offColor) = iv;
        break;
    case ATTR_TEXT_COLOR:
        c.textColor = iv;
        break;
    case ATTR_INTERVAL:
        if (c.kind != CtrlKind::Timer)
            return BadAttr(c, attribute, "is only for timers");
        // Written as a negated range so that NaN is refused too: every comparison with NaN is
        // false, which a test for "too small or too large" would let through.
        if (!(dv > 0.0 && dv <= kMaxTimerInterval))
            return Fail(UIE_BAD_VALUE, Where(c) + ": a timer interval must be above 0 and at most 2147483 s");
        c.interval = dv;
        break;
    case ATTR_ENABLED:
        if (c.kind != CtrlKind::Timer)
            return BadAttr(c, attribute, "is only for timers");
        c.timerEnabled = iv != 0;
        break;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE: {
        if (c.kind != CtrlKind::Numeric)
            return BadAttr(c, attribute, "is only for numerics");
        (attribute == ATTR_MIN_VALUE ? c.minValue : c.maxValue) = dv;
        // Narrowing the range can move the current value, and that must not be signalled as an
        // edit. Both bounds are applied together from the Control, so the one not being set keeps
        // its stored value.
        QSignalBlocker block(c.input);
        if (auto *spin = qobject_cast<QSpinBox *>(c.input))
            spin->setRange(ClampToInt(c.minValue), ClampToInt(c.maxValue));
        else
            static_cast<QDoubleSpinBox *>(c.input.data())->setRange(c.minValue, c.maxValue);
        return 0;
    }
    case ATTR_PRECISION:
        // The cast is also the kind check: integer numerics use QSpinBox, which has no decimals,
        // and fall through to the error.
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(c.input)) {
            // Fewer decimals round the value shown, for example 1.26 to 1.3 with one decimal, and
            // this would otherwise emit a change.
            QSignalBlocker block(spin);
            c.precision = iv;
            spin->setDecimals(iv);
            return 0;
        }
        return BadAttr(c, attribute, "is only for double numerics");
    case ATTR_VISIBLE_LINES:
        if (c.kind != CtrlKind::ListBox && c.kind != CtrlKind::TextBox)
            return BadAttr(c, attribute, "is only for list and text boxes");
        if (iv <= 0)
            return Fail(UIE_BAD_VALUE, Where(c) + ": visible lines must be above 0");
        // Converts lines to a height. With a line height of 18 and an extra of 4, 5 lines give 5 *
        // 18 + 4 = 94. GetAttr does the reverse, so keep the two formulas in step.
        c.widget->resize(c.widget->width(), iv * LineHeight(c) + LinesExtra(c));
        return 0;
    case ATTR_FIRST_VISIBLE_LINE:
        if (auto *list = qobject_cast<QListWidget *>(c.input)) {
            // In an empty list every index fails here, 0 included, so item(iv) below is not null.
            if (iv < 0 || iv >= list->count())
                return Fail(UIE_INDEX_OUT_OF_RANGE, Where(c) + ": no line " + std::to_string(iv));
            list->scrollToItem(list->item(iv), QAbstractItemView::PositionAtTop);
            return 0;
        }
        return BadAttr(c, attribute, "is only for list boxes");
    case ATTR_CTRL_INDEX:
        return SetCtrlIndex(c.panel, c.id, iv);
    // These attributes are known but not writable from a number. The callback data has its own
    // overload that takes a pointer.
    case ATTR_CALLBACK_DATA:
    case ATTR_CALLBACK_NAME:
    case ATTR_DATA_TYPE:
    case ATTR_STRING_TEXT_LENGTH:
        return BadAttr(c, attribute, "cannot be set this way");
    default:
        return BadAttr(c, attribute, "is not a control attribute");
    }
    // Reached only by the cases that changed a field of the Control and left the widget to be
    // brought up to date.
    RefreshControlLook(c);
    return 0;
}

// Reads one attribute into v, in the form v->type asks for. The two helpers refuse a text request
// and fill both numeric members, so int and double callers can read the same attribute.
int GetAttr(Control &c, int attribute, Val *v) {
    bool wantText = v->type == Val::Text;
    auto setInt = [&](int value) {
        if (wantText)
            return WrongType(c, "the attribute is a number");
        v->i = value;
        v->d = value;
        return 0;
    };
    auto setDouble = [&](double value) {
        if (wantText)
            return WrongType(c, "the attribute is a number");
        v->d = value;
        v->i = static_cast<int>(value);
        return 0;
    };
    // A timer has no widget and so reports 0 for position and size, although SetAttr refuses to
    // set them.
    QRect g = c.widget ? c.widget->geometry() : QRect();
    switch (attribute) {
    case ATTR_LABEL_TEXT:
    case ATTR_CALLBACK_NAME:
        if (!wantText)
            return WrongType(c, "the attribute is a text");
        v->s = attribute == ATTR_LABEL_TEXT ? c.labelText : c.callbackName;
        return 0;
    case ATTR_DIMMED:
        return setInt(c.dimmed);
    case ATTR_VISIBLE:
        return setInt(c.visible);
    case ATTR_TOP:
        return setInt(g.top());
    case ATTR_LEFT:
        return setInt(g.left());
    case ATTR_WIDTH:
        return setInt(g.width());
    case ATTR_HEIGHT:
        return setInt(g.height());
    case ATTR_CTRL_MODE:
        return setInt(c.mode);
    case ATTR_DATA_TYPE:
        return setInt(c.dataType);
    case ATTR_MAX_ENTRY_LENGTH:
        return setInt(c.maxLength);
    case ATTR_STRING_TEXT_LENGTH:
        if (c.kind != CtrlKind::String && c.kind != CtrlKind::TextBox && c.kind != CtrlKind::TextMsg)
            return BadAttr(c, attribute, "is only for text controls");
        // Counts the chars of the std::string, not the characters on screen; a character that
        // takes several bytes counts more than once.
        return setInt(static_cast<int>(ControlText(c).size()));
    case ATTR_NO_EDIT_TEXT:
        if (auto *box = qobject_cast<QPlainTextEdit *>(c.input))
            return setInt(box->isReadOnly());
        return BadAttr(c, attribute, "is only for text boxes");
    case ATTR_CHECK_MODE:
        if (c.kind != CtrlKind::ListBox)
            return BadAttr(c, attribute, "is only for list boxes");
        // A property that was never set gives an invalid QVariant, which reads as false.
        return setInt(c.input->property("uiCheckMode").toBool());
    case ATTR_ALLOW_ROOM_FOR_IMAGES:
        return setInt(c.roomForImages);
    case ATTR_VISIBLE_LINES:
        if (c.kind != CtrlKind::ListBox && c.kind != CtrlKind::TextBox)
            return BadAttr(c, attribute, "is only for list and text boxes");
        // Whole lines only: with a line height of 18 and an extra of 4, a height of 100 gives 96 /
        // 18 = 5. The inner max prevents a division by zero, the outer one reports at least one
        // line even for a very low box.
        return setInt(std::max(1, (g.height() - LinesExtra(c)) / std::max(1, LineHeight(c))));
    case ATTR_FIRST_VISIBLE_LINE:
        if (auto *list = qobject_cast<QListWidget *>(c.input)) {
            QListWidgetItem *top = list->itemAt(1, 1);
            return setInt(top ? list->row(top) : 0);
        }
        return BadAttr(c, attribute, "is only for list boxes");
    case ATTR_ON_COLOR:
        return setInt(c.onColor);
    case ATTR_OFF_COLOR:
        return setInt(c.offColor);
    case ATTR_TEXT_COLOR:
        return setInt(c.textColor);
    case ATTR_INTERVAL:
        if (c.kind != CtrlKind::Timer)
            return BadAttr(c, attribute, "is only for timers");
        return setDouble(c.interval);
    case ATTR_ENABLED:
        if (c.kind != CtrlKind::Timer)
            return BadAttr(c, attribute, "is only for timers");
        return setInt(c.timerEnabled);
    case ATTR_MIN_VALUE:
        return setDouble(c.minValue);
    case ATTR_MAX_VALUE:
        return setDouble(c.maxValue);
    case ATTR_PRECISION:
        return setInt(c.precision);
    case ATTR_CTRL_INDEX: {
        int index = -1;
        // The index is worked out by GetCtrlIndex, whose error code is passed on unchanged.
        int rc = GetCtrlIndex(c.panel, c.id, &index);
        return rc < 0 ? rc : setInt(index);
    }
    default:
        return BadAttr(c, attribute, "is not a control attribute");
    }
}

int SetAttrAt(int panel, int control, int attribute, const Val &v) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    return c ? SetAttr(*c, attribute, v) : status;
}

int GetAttrAt(int panel, int control, int attribute, Val *v) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    return c ? GetAttr(*c, attribute, v) : status;
}

} // namespace

// The C++ type of the argument picks the overload and thereby the tag in Val. The braces fill the
// members in order (type, i, d, s), so reordering the struct would break these calls.
int SetCtrlVal(int panel, int control, int value) {
    return SetValueAt(panel, control, {Val::Int, value, 0.0, {}});
}
int SetCtrlVal(int panel, int control, double value) {
    return SetValueAt(panel, control, {Val::Double, 0, value, {}});
}
int SetCtrlVal(int panel, int control, const char *value) {
    // Must come before Val is built, because making a std::string from a null pointer is undefined
    // behaviour.
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "SetCtrlVal: null text");
    return SetValueAt(panel, control, {Val::Text, 0, 0.0, value});
}

// Like the other typed getters, writes to the caller's variable only on success; after an error it
// keeps its old content.
int GetCtrlVal(int panel, int control, int *value) {
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlVal: null value");
    Val v{Val::Int, 0, 0.0, {}};
    int rc = GetValueAt(panel, control, &v);
    if (rc == 0)
        *value = v.i;
    return rc;
}

int GetCtrlVal(int panel, int control, double *value) {
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlVal: null value");
    Val v{Val::Double, 0, 0.0, {}};
    int rc = GetValueAt(panel, control, &v);
    if (rc == 0)
        *value = v.d;
    return rc;
}

int GetCtrlVal(int panel, int control, std::string *value) {
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlVal: null value");
    Val v{Val::Text, 0, 0.0, {}};
    int rc = GetValueAt(panel, control, &v);
    if (rc == 0)
        *value = v.s;
    return rc;
}

// Fetches the whole text through the std::string overload, then leaves the fitting into the buffer
// to CopyOut, whose result is returned.
int GetCtrlVal(int panel, int control, char *buffer, size_t bufferSize) {
    std::string text;
    int rc = GetCtrlVal(panel, control, &text);
    return rc < 0 ? rc : CopyOut(text, buffer, bufferSize);
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    return SetAttrAt(panel, control, attribute, {Val::Int, value, 0.0, {}});
}
int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    return SetAttrAt(panel, control, attribute, {Val::Double, 0, value, {}});
}
int SetCtrlAttribute(int panel, int control, int attribute, const char *value) {
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "SetCtrlAttribute: null text");
    return SetAttrAt(panel, control, attribute, {Val::Text, 0, 0.0, value});
}
// Bypasses SetAttr because Val has no pointer member. Only the pointer is stored, so what it
// points to must outlive its use by the callback.
int SetCtrlAttribute(int panel, int control, int attribute, void *value) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (attribute != ATTR_CALLBACK_DATA)
        return WrongType(*c, "only the callback data is a pointer");
    c->callbackData = value;
    return 0;
}

int GetCtrlAttribute(int panel, int control, int attribute, int *value) {
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlAttribute: null value");
    Val v{Val::Int, 0, 0.0, {}};
    int rc = GetAttrAt(panel, control, attribute, &v);
    if (rc == 0)
        *value = v.i;
    return rc;
}
int GetCtrlAttribute(int panel, int control, int attribute, double *value) {
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlAttribute: null value");
    Val v{Val::Double, 0, 0.0, {}};
    int rc = GetAttrAt(panel, control, attribute, &v);
    if (rc == 0)
        *value = v.d;
    return rc;
}
int GetCtrlAttribute(int panel, int control, int attribute, std::string *value) {
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlAttribute: null value");
    Val v{Val::Text, 0, 0.0, {}};
    int rc = GetAttrAt(panel, control, attribute, &v);
    if (rc == 0)
        *value = v.s;
    return rc;
}
int GetCtrlAttribute(int panel, int control, int attribute, void **value) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (value == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlAttribute: null value");
    if (attribute != ATTR_CALLBACK_DATA)
        return WrongType(*c, "only the callback data is a pointer");
    *value = c->callbackData;
    return 0;
}

int SetActiveCtrl(int panel, int control) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    // FindPanel is used without a null check because ControlOrFail has just found a control on
    // this panel. The id is recorded even if the control has no input widget to take the focus.
    FindPanel(panel)->activeCtrl = control;
    if (c->input) {
        // The old value is saved and put back, not simply reset to false, so a caller that had
        // already set the flag stays quiet after this returns.
        bool quiet = gQuietChanges;
        gQuietChanges = true;
        c->input->setFocus(Qt::OtherFocusReason);
        gQuietChanges = quiet;
    }
    return 0;
}

// The result is either the active control's id or an error code. DiscardCtrl sets the id to 0 when
// the active control goes away, so 0 can come back without an error.
int GetActiveCtrl(int panel) {
    int status = 0;
    Panel *p = PanelOrFail(panel, &status);
    return p ? p->activeCtrl : status;
}

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void *callbackData) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    c->callback = callback;
    c->callbackData = callbackData;
    // The name belonged to the earlier callback; if kept, ATTR_CALLBACK_NAME would report a
    // function that is no longer installed.
    c->callbackName.clear();
    return 0;
}

// Builds a new control from the source's spec, updated with its present size and state, and
// returns the new id or an error code. Source and destination may be the same panel.
int DuplicateCtrl(int sourcePanel, int control, int destPanel, const char *label, int top, int left) {
    int status = 0;
    Control *src = ControlOrFail(sourcePanel, control, &status);
    if (src == nullptr)
        return status;
    Panel *dest = PanelOrFail(destPanel, &status);
    if (dest == nullptr)
        return status;
    ControlSpec spec = src->spec;
    // One above the highest id in the ordered map: ids 1, 2 and 7 give 8, and gaps are not filled.
    // Once 7 is discarded, the next copy gets 3, so an id can come back for a different control.
    spec.id = dest->controls.empty() ? 1 : dest->controls.rbegin()->first + 1;
    spec.label = label ? label : "";
    spec.top = top;
    spec.left = left;
    // The widget may have been resized since it was made, so its present size replaces the one in
    // the spec. Timers have no widget and keep the spec's numbers.
    if (src->widget) {
        spec.width = src->widget->width();
        spec.height = src->widget->height();
    }
    spec.items.clear();
    // The input is tested first because it can be null; check mode is then off.
    spec.checkMode = src->input && src->input->property("uiCheckMode").toBool();
    spec.dimmed = src->dimmed;
    spec.visible = src->visible;
    spec.mode = src->mode;
    spec.roomForImages = src->roomForImages;
    auto copy = CreateControl(*dest, spec);
    copy->callback = src->callback;
    copy->callbackData = src->callbackData;
    copy->callbackName = src->callbackName;
    int id = spec.id;
    // The copy must be in the map before the items are added, because InsertListItem finds it by
    // panel and id.
    dest->controls[id] = std::move(copy);
    // The items as they are now, with their values and check marks.
    if (auto *from = qobject_cast<QListWidget *>(src->input)) {
        for (int i = 0; i < from->count(); ++i) {
            // Row i of the widget and itemValues[i] belong together; the widget gives the text
            // shown and the other the value behind it.
            const ItemValue &v = src->itemValues[i];
            std::string text = S(from->item(i)->text());
            int rc = src->dataType == VAL_STRING
                         ? InsertListItem(destPanel, id, -1, text.c_str(), v.s.c_str())
                     : src->dataType == VAL_DOUBLE ? InsertListItem(destPanel, id, -1, text.c_str(), v.d)
                                                   : InsertListItem(destPanel, id, -1, text.c_str(), v.i);
            if (rc < 0)
                return rc;
        }
    }
    if (src->kind != CtrlKind::ListBox && src->kind != CtrlKind::Timer && src->kind != CtrlKind::Command) {
        // Copy the current value through its text where the kinds hold one.
        Val v{src->dataType == VAL_STRING ? Val::Text : Val::Double, 0, 0.0, {}};
        if (GetValue(*src, &v) == 0 && src->kind != CtrlKind::TextBox)
            SetValue(*dest->controls[id], v);
        else if (src->kind == CtrlKind::TextBox)
            SetValue(*dest->controls[id], {Val::Text, 0, 0.0, ControlText(*src)});
    }
    return id;
}

int DiscardCtrl(int panel, int control) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    // The callback runs while the control still exists. It may itself discard the control or the
    // whole panel, so c must not be used after this call; both are looked up again by id, and
    // finding either gone counts as success.
    CallCtrl(*c, EVENT_DISCARD, 0, 0);
    Panel *p = FindPanel(panel);
    if (p == nullptr)
        return 0;
    auto it = p->controls.find(control);
    if (it == p->controls.end())
        return 0;
    // The widgets are destroyed while the Control record that refers to them still exists; erasing
    // comes after.
    DestroyControlWidgets(*it->second);
    p->controls.erase(it);
    // Ids can be given out again by DuplicateCtrl, so a leftover id could later point at an
    // unrelated control.
    if (p->activeCtrl == control)
        p->activeCtrl = 0;
    if (p->closeCtrl == control)
        p->closeCtrl = 0;
    return 0;
}

int DefaultCtrl(int panel, int control) {
    int status = 0;
    Control *c = ControlOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    const ItemValue &d = c->defaultValue;
    switch (c->kind) {
    case CtrlKind::String:
    case CtrlKind::TextMsg:
        return SetValue(*c, {Val::Text, 0, 0.0, d.s});
    case CtrlKind::TextBox:
        // SetValue appends to a text box, so the default would be added after the present text;
        // ResetTextBox is used instead.
        return ResetTextBox(panel, control, d.s.c_str());
    case CtrlKind::Numeric:
    case CtrlKind::Progress:
        // The conditional gives a double in both cases, and SetValue rounds it back for integer
        // fields, so one call serves both data types.
        return SetValue(*c, {Val::Double, 0, c->dataType == VAL_INTEGER ? d.i : d.d, {}});
    case CtrlKind::CheckBox:
    case CtrlKind::Led:
        return SetValue(*c, {Val::Int, d.i, 0.0, {}});
    case CtrlKind::ListBox:
    case CtrlKind::Ring:
        // With no items SelectByValue would report an unknown value; an empty list has nothing to
        // reset, so this is a success.
        if (c->itemValues.empty())
            return 0;
        return c->dataType == VAL_STRING
                   ? SetValue(*c, {Val::Text, 0, 0.0, d.s})
                   : SetValue(*c, {Val::Double, 0, c->dataType == VAL_INTEGER ? d.i : d.d, {}});
    // Kinds without a default value are left alone and reported as success, unlike in SetValue,
    // where they are an error.
    default:
        return 0;
    }
}
