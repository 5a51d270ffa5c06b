// List boxes and rings: items with labels and values, selection, check marks, images.
#include "ui/ui_internal.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>

using namespace ui_internal;

namespace {

// Keeps the items of list boxes and rings in two places: the Qt widget holds label, icon and check
// mark, and the control's itemValues holds the value at the same index. Calls find the control
// through ListOrFail, check their arguments, and then change both sides in step. The insert and
// replace overloads pack their value into an ItemValue and meet in PutItem; the searches by value
// meet in FindValue. Failures come back as negative codes, success as 0, and results go out
// through pointers.
std::string Where(const Control &c) {
    Panel *p = FindPanel(c.panel);
    return (p ? p->fileName + ", panel " + std::to_string(p->resourceId) : std::string("panel")) +
           ", control " + std::to_string(c.id);
}

// The control as a list or ring, or null with *status set.
Control *ListOrFail(int panel, int control, int *status) {
    Control *c = ControlOrFail(panel, control, status);
    if (c == nullptr)
        return nullptr;
    if (c->kind != CtrlKind::ListBox && c->kind != CtrlKind::Ring) {
        *status = Fail(UIE_NOT_LIST_CONTROL, Where(*c) + " is not a list box or ring");
        return nullptr;
    }
    return c;
}

// Rows without an image keep the image's room when the list leaves room for images.
QIcon NoImage(const Control &c) {
    // The transparent 16 by 16 icon makes labels of rows without an image start where the others
    // do.
    if (!c.roomForImages)
        return QIcon();
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// The count comes from the stored values, not from the widget, so index checks hold for the widget
// only while both have the same length.
int Count(const Control &c) {
    return static_cast<int>(c.itemValues.size());
}

// Null means the control is not a list box. Once ListOrFail has accepted a control, the callers
// then treat it as a ring.
QListWidget *AsList(const Control &c) {
    return qobject_cast<QListWidget *>(c.input);
}
QComboBox *AsRing(const Control &c) {
    return qobject_cast<QComboBox *>(c.input);
}

// Valid positions run from 0 to n - 1; allowEnd adds n itself, for inserting behind the last item.
// With 3 items, 3 is accepted for an insert and refused for a read.
int CheckIndex(const Control &c, int index, bool allowEnd) {
    int n = Count(c);
    if (index < 0 || index > n || (index == n && !allowEnd))
        return Fail(UIE_INDEX_OUT_OF_RANGE,
                    Where(c) + ": no item " + std::to_string(index) + " (" + std::to_string(n) + " items)");
    return 0;
}

// Only texts and numbers are kept apart. An int may be given to a control of doubles and the
// reverse, and Convert or the getters adapt it.
int TypeCheck(const Control &c, int dataType) {
    bool textItems = c.dataType == VAL_STRING;
    if (textItems != (dataType == VAL_STRING))
        return Fail(UIE_BAD_VALUE_TYPE,
                    Where(c) + ": item values must be " + (textItems ? "texts" : "numbers"));
    return 0;
}

// A number fills both numeric fields, whichever type it came in, and a null text becomes an empty
// one.
ItemValue MakeValue(int dataType, int i, double d, const char *s) {
    ItemValue v;
    if (dataType == VAL_STRING)
        v.s = s ? s : "";
    else if (dataType == VAL_INTEGER) {
        v.i = i;
        v.d = i;
    } else {
        v.d = d;
        // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
        v.i = static_cast<int>(d);
    }
    return v;
}

// Item values are stored as the control's data type holds them.
ItemValue Convert(const Control &c, const ItemValue &given, bool givenIsDouble) {
    ItemValue v = given;
    // A double put into an integer control loses its fraction, so 3.7 is kept as 3 in the field
    // that integer controls read.
    if (c.dataType == VAL_INTEGER && givenIsDouble)
        v.i = static_cast<int>(given.d);
    if (c.dataType == VAL_DOUBLE && !givenIsDouble)
        v.d = given.i;
    return v;
}

// Selects between PutItem's two jobs, which share their checks and differ in whether the end
// position is allowed.
enum class Put { Insert, Replace };

// Inserts an item before `index` (-1: at the end), or gives the item at `index` a new label and value.
int PutItem(Put put, int panel, int control, int index, const char *label, const ItemValue &value,
            int valueType) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (label == nullptr)
        return Fail(UIE_BAD_ARGUMENT, Where(*c) + ": null item label");
    // All checks come before the first change, so a refused call leaves both the widget and the
    // values as they were.
    if (int rc = TypeCheck(*c, valueType); rc < 0)
        return rc;
    const bool insert = put == Put::Insert;
    // This must come before CheckIndex, which refuses negative indexes. For a replacement -1 stays
    // as it is and is refused.
    if (insert && index == -1)
        index = Count(*c);
    if (int rc = CheckIndex(*c, index, insert); rc < 0)
        return rc;
    // Changes made by the program should not look like the operator's, so the widget emits no
    // signals until the blocker goes out of scope.
    QSignalBlocker block(c->input);
    QString text = QString::fromUtf8(label);
    ItemValue stored = Convert(*c, value, valueType == VAL_DOUBLE);
    if (!insert) {
        // Only the label changes in the widget; the row's check mark, icon and selection stay.
        if (QListWidget *list = AsList(*c))
            list->item(index)->setText(text);
        else
            AsRing(*c)->setItemText(index, text);
        c->itemValues[index] = stored;
        return 0;
    }
    if (QListWidget *list = AsList(*c)) {
        auto *item = new QListWidgetItem(NoImage(*c), text);
        // The mode is read when the row is made: a new row in a list in check mode starts with an
        // empty check box.
        if (list->property("uiCheckMode").toBool()) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        list->insertItem(index, item);
        // A list that has no current row gets its first one, so the first insert into an empty
        // list selects row 0. Later inserts leave the selection alone.
        if (list->currentRow() < 0)
            list->setCurrentRow(0);
    } else {
        AsRing(*c)->insertItem(index, text);
    }
    // The value goes in at the index used for the widget, which keeps the values behind it beside
    // their labels.
    c->itemValues.insert(c->itemValues.begin() + index, stored);
    return 0;
}

// Gives -1 when no row or ring item is current.
int CurrentIndex(const Control &c) {
    if (QListWidget *list = AsList(c))
        return list->currentRow();
    return AsRing(c)->currentIndex();
}

int FindValue(int panel, int control, int *index, const ItemValue &value, int valueType) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (index == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetIndexFromValue: null index");
    if (int rc = TypeCheck(*c, valueType); rc < 0)
        return rc;
    *index = -1;
    // The first match wins, so of several equal values the lowest index is returned. Finding
    // nothing is no error: the result is 0 and *index stays -1.
    for (int i = 0; i < Count(*c); ++i) {
        const ItemValue &v = c->itemValues[i];
        // Numbers are compared without cutting the wanted value. In an integer control holding 3,
        // a search for 3.0 succeeds and one for 3.5 does not.
        bool same = c->dataType == VAL_STRING    ? v.s == value.s
                    : c->dataType == VAL_INTEGER ? v.i == (valueType == VAL_DOUBLE ? value.d : value.i)
                                                 : v.d == (valueType == VAL_DOUBLE ? value.d : value.i);
        if (same) {
            *index = i;
            break;
        }
    }
    return 0;
}

// The list box in check mode, or null with *status set.
Control *CheckListOrFail(int panel, int control, int index, int *status) {
    Control *c = ListOrFail(panel, control, status);
    if (c == nullptr)
        return nullptr;
    // A ring fails here as well, since only a QListWidget has check marks.
    if (AsList(*c) == nullptr || !c->input->property("uiCheckMode").toBool()) {
        *status = Fail(UIE_BAD_ATTRIBUTE, Where(*c) + ": the list box is not in check mode");
        return nullptr;
    }
    // GetNumCheckedItems passes -2 because it looks at the whole list and has no single index to
    // check.
    if (index != -2 && (*status = CheckIndex(*c, index, false)) < 0)
        return nullptr;
    return c;
}

} // namespace

int InsertListItem(int panel, int control, int index, const char *label, int value) {
    return PutItem(Put::Insert, panel, control, index, label, MakeValue(VAL_INTEGER, value, 0, nullptr),
                   VAL_INTEGER);
}
int InsertListItem(int panel, int control, int index, const char *label, double value) {
    return PutItem(Put::Insert, panel, control, index, label, MakeValue(VAL_DOUBLE, 0, value, nullptr),
                   VAL_DOUBLE);
}
int InsertListItem(int panel, int control, int index, const char *label, const char *value) {
    return PutItem(Put::Insert, panel, control, index, label, MakeValue(VAL_STRING, 0, 0, value), VAL_STRING);
}
int ReplaceListItem(int panel, int control, int index, const char *label, int value) {
    return PutItem(Put::Replace, panel, control, index, label, MakeValue(VAL_INTEGER, value, 0, nullptr),
                   VAL_INTEGER);
}
int ReplaceListItem(int panel, int control, int index, const char *label, double value) {
    return PutItem(Put::Replace, panel, control, index, label, MakeValue(VAL_DOUBLE, 0, value, nullptr),
                   VAL_DOUBLE);
}
int ReplaceListItem(int panel, int control, int index, const char *label, const char *value) {
    return PutItem(Put::Replace, panel, control, index, label, MakeValue(VAL_STRING, 0, 0, value),
                   VAL_STRING);
}

// Deletes `count` items from `index` on. A negative count, or one reaching past the end, means all
// the rest: with 5 items, index 3 and count 10 remove 2. The index itself must exist, so the call
// fails on an empty list.
int DeleteListItem(int panel, int control, int index, int count) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (int rc = CheckIndex(*c, index, false); rc < 0)
        return rc;
    int n = Count(*c);
    if (count < 0 || index + count > n)
        count = n - index;
    QSignalBlocker block(c->input);
    // The items behind move up after each removal, so the same index is removed every time.
    for (int k = 0; k < count; ++k) {
        // takeItem hands the item over to the caller, who has to delete it.
        if (QListWidget *list = AsList(*c))
            delete list->takeItem(index);
        else
            AsRing(*c)->removeItem(index);
    }
    // The values of the removed rows go in one step, after count has been limited to what exists.
    c->itemValues.erase(c->itemValues.begin() + index, c->itemValues.begin() + index + count);
    return 0;
}

int ClearListCtrl(int panel, int control) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    QSignalBlocker block(c->input);
    if (QListWidget *list = AsList(*c))
        list->clear();
    else
        AsRing(*c)->clear();
    // Labels and values must go together, or Count would still report the old items.
    c->itemValues.clear();
    return 0;
}

int GetNumListItems(int panel, int control, int *count) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (count == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetNumListItems: null count");
    *count = Count(*c);
    return 0;
}

// An empty control gives -1 with a result of 0, so callers have to look at the index and not only
// at the return value.
int GetCtrlIndex(int panel, int control, int *index) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (index == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetCtrlIndex: null index");
    *index = Count(*c) == 0 ? -1 : CurrentIndex(*c);
    return 0;
}

// Needs an existing item; -1 is refused, so this call cannot clear the selection.
int SetCtrlIndex(int panel, int control, int index) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (int rc = CheckIndex(*c, index, false); rc < 0)
        return rc;
    QSignalBlocker block(c->input);
    if (QListWidget *list = AsList(*c)) {
        list->setCurrentRow(index);
        // Selecting by program may hit a row that is scrolled out of view, so the list is moved to
        // show it.
        list->scrollToItem(list->item(index));
    } else {
        AsRing(*c)->setCurrentIndex(index);
    }
    return 0;
}

int GetLabelFromIndex(int panel, int control, int index, std::string *label) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (label == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetLabelFromIndex: null label");
    if (int rc = CheckIndex(*c, index, false); rc < 0)
        return rc;
    *label = AsList(*c) ? S(AsList(*c)->item(index)->text()) : S(AsRing(*c)->itemText(index));
    return 0;
}

// On failure the buffer is left untouched; CopyOut runs only once the label has been read.
int GetLabelFromIndex(int panel, int control, int index, char *buffer, size_t bufferSize) {
    std::string label;
    int rc = GetLabelFromIndex(panel, control, index, &label);
    return rc < 0 ? rc : CopyOut(label, buffer, bufferSize);
}

// The length is that of the std::string, without a terminating zero. A null `length` is accepted,
// and the index is still checked.
int GetLabelLengthFromIndex(int panel, int control, int index, int *length) {
    std::string label;
    int rc = GetLabelFromIndex(panel, control, index, &label);
    if (rc == 0 && length != nullptr)
        *length = static_cast<int>(label.size());
    return rc;
}

namespace {

// The item at `index`, checked against the type the caller wants.
const ItemValue *ItemAt(int panel, int control, int index, int wantedType, const void *out, int *status,
                        int *dataType) {
    Control *c = ListOrFail(panel, control, status);
    if (c == nullptr)
        return nullptr;
    // The type is checked before the index, so asking a text control for a number reports the type
    // even if the index is wrong too.
    if ((*status = TypeCheck(*c, wantedType)) < 0 || (*status = CheckIndex(*c, index, false)) < 0)
        return nullptr;
    if (out == nullptr) {
        *status = Fail(UIE_BAD_ARGUMENT, "GetValueFromIndex: null value");
        return nullptr;
    }
    *dataType = c->dataType;
    // The pointer leads into the control's own vector and holds only until items are inserted or
    // deleted; the getters copy the value at once.
    return &c->itemValues[index];
}

} // namespace

// A value held as a double is cut towards zero: 2.9 is returned as 2. On failure *value is not
// written.
int GetValueFromIndex(int panel, int control, int index, int *value) {
    int status = 0, dataType = 0;
    const ItemValue *v = ItemAt(panel, control, index, VAL_INTEGER, value, &status, &dataType);
    if (v != nullptr)
        *value = dataType == VAL_INTEGER ? v->i : static_cast<int>(v->d);
    return status;
}

// The control's own type decides which field is read, as only that one is sure to hold the stored
// value.
int GetValueFromIndex(int panel, int control, int index, double *value) {
    int status = 0, dataType = 0;
    const ItemValue *v = ItemAt(panel, control, index, VAL_DOUBLE, value, &status, &dataType);
    if (v != nullptr)
        *value = dataType == VAL_INTEGER ? v->i : v->d;
    return status;
}

int GetValueFromIndex(int panel, int control, int index, std::string *value) {
    int status = 0, dataType = 0;
    const ItemValue *v = ItemAt(panel, control, index, VAL_STRING, value, &status, &dataType);
    if (v != nullptr)
        *value = v->s;
    return status;
}

int GetIndexFromValue(int panel, int control, int *index, int value) {
    return FindValue(panel, control, index, MakeValue(VAL_INTEGER, value, 0, nullptr), VAL_INTEGER);
}
int GetIndexFromValue(int panel, int control, int *index, double value) {
    return FindValue(panel, control, index, MakeValue(VAL_DOUBLE, 0, value, nullptr), VAL_DOUBLE);
}
// A null value is searched for as an empty text, just as the inserting calls store it.
int GetIndexFromValue(int panel, int control, int *index, const char *value) {
    return FindValue(panel, control, index, MakeValue(VAL_STRING, 0, 0, value), VAL_STRING);
}

int CheckListItem(int panel, int control, int index, int checked) {
    int status = 0;
    Control *c = CheckListOrFail(panel, control, index, &status);
    if (c == nullptr)
        return status;
    // Setting a check mark would otherwise make the list report a changed item.
    QSignalBlocker block(c->input);
    AsList(*c)->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return 0;
}

int IsListItemChecked(int panel, int control, int index, int *checked) {
    int status = 0;
    Control *c = CheckListOrFail(panel, control, index, &status);
    if (c == nullptr)
        return status;
    if (checked == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "IsListItemChecked: null result");
    *checked = AsList(*c)->item(index)->checkState() == Qt::Checked;
    return 0;
}

// Counts the rows that have a check mark; the list must be in check mode even when it is empty.
int GetNumCheckedItems(int panel, int control, int *count) {
    int status = 0;
    Control *c = CheckListOrFail(panel, control, -2, &status);
    if (c == nullptr)
        return status;
    if (count == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetNumCheckedItems: null count");
    *count = 0;
    for (int i = 0; i < Count(*c); ++i)
        *count += AsList(*c)->item(i)->checkState() == Qt::Checked;
    return 0;
}

int SetListItemImage(int panel, int control, int index, int image) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (AsList(*c) == nullptr)
        return Fail(UIE_NOT_LIST_CONTROL, Where(*c) + ": only list boxes show images");
    if (int rc = CheckIndex(*c, index, false); rc < 0)
        return rc;
    // Stays unset until the switch picks an icon; the other cases return before it is used.
    QStyle::StandardPixmap pixmap;
    switch (image) {
    case VAL_NO_IMAGE:
        // Removing an image puts the blank icon back if the list leaves room for images, so the
        // label does not shift.
        AsList(*c)->item(index)->setIcon(NoImage(*c));
        return 0;
    case VAL_FOLDER:
        pixmap = QStyle::SP_DirClosedIcon;
        break;
    case VAL_OPEN_FOLDER:
        pixmap = QStyle::SP_DirOpenIcon;
        break;
    case VAL_FILE:
        pixmap = QStyle::SP_FileIcon;
        break;
    default:
        return Fail(UIE_BAD_VALUE, Where(*c) + ": unknown image " + std::to_string(image));
    }
    QSignalBlocker block(c->input);
    AsList(*c)->item(index)->setIcon(QApplication::style()->standardIcon(pixmap));
    // The image number is kept with the row, because it cannot be read back from the icon.
    AsList(*c)->item(index)->setData(Qt::UserRole + 1, image);
    return 0;
}

// The position comes as y before x, while QPoint takes x first.
int GetIndexFromPoint(int panel, int control, int y, int x, int *index) {
    int status = 0;
    Control *c = ListOrFail(panel, control, &status);
    if (c == nullptr)
        return status;
    if (index == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetIndexFromPoint: null index");
    *index = -1;
    QListWidget *list = AsList(*c);
    if (list == nullptr)
        return Fail(UIE_NOT_LIST_CONTROL, Where(*c) + ": only list boxes have rows under a point");
    // The point is given in the panel's client area, but itemAt wants viewport coordinates; the
    // mapping takes off the list's position, and itemAt allows for scrolling.
    QPoint inViewport = list->viewport()->mapFrom(FindPanel(panel)->client, QPoint(x, y));
    // A point below the last row or outside the list meets no item, so *index stays -1 and the
    // call still succeeds.
    if (QListWidgetItem *item = list->itemAt(inViewport))
        *index = list->row(item);
    return 0;
}
