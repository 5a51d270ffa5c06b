// Building the widgets of each control kind and wiring the operator's input to events.
#include "ui/ui_internal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <cmath>

namespace ui_internal {

namespace {

// Height in pixels reserved for a caption above its control; see ApplyControlGeometry.
constexpr int kCaptionHeight = 16;

// The font of text kept in columns (step lists, reports).
QFont FixedPitchFont(QFont font) {
    font.setStyleHint(QFont::TypeWriter);
    font.setFamily("DejaVu Sans Mono");
    font.setFixedPitch(true);
    return font;
}

// Takes red from the high byte and blue from the low one: 0xFF8000 becomes 255, 128, 0. Bits above
// the lowest 24 are ignored.
QColor ColorOf(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A round light with its label to the right.
class LedWidget : public QWidget {
  public:
    explicit LedWidget(QWidget *parent) : QWidget(parent) {}
    bool on = false;
    QColor onColor, offColor;
    QString text;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The light follows the height of the widget between 6 and 18 pixels: height 30 gives 18,
        // height 16 gives 12, height 8 gives 6.
        int d = std::max(6, std::min(height() - 4, 18));
        QRect light(2, (height() - d) / 2, d, d);
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(on ? onColor : offColor);
        painter.drawEllipse(light);
        painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : Qt::gray);
        // The light ends at d + 2, so the text starts 6 pixels to its right.
        painter.drawText(QRect(d + 8, 0, width() - d - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

// Kinds that get their label as a separate QLabel above the widget. Buttons, check boxes and
// lights show the label themselves, and a text message falls back to it when it has no value.
bool HasCaption(CtrlKind kind) {
    switch (kind) {
    case CtrlKind::String:
    case CtrlKind::Numeric:
    case CtrlKind::TextBox:
    case CtrlKind::ListBox:
    case CtrlKind::Ring:
    case CtrlKind::Progress:
    case CtrlKind::Decoration:
        return true;
    default:
        return false;
    }
}

// Connects the widget's operator signals to the layer's events. Code that changes a
// value blocks the signals, so only the operator's changes get here.
void Wire(Control &c) {
    int panel = c.panel, id = c.id;
    // The handlers keep the panel handle and control id instead of a pointer, and look the control
    // up at each signal. A control or panel that is gone by then gives null and the signal is
    // dropped.
    auto find = [panel, id]() -> Control * {
        Panel *p = FindPanel(panel);
        if (p == nullptr)
            return nullptr;
        auto it = p->controls.find(id);
        return it == p->controls.end() ? nullptr : it->second.get();
    };
    QWidget *w = c.input;
    switch (c.kind) {
    case CtrlKind::Command:
        QObject::connect(static_cast<QPushButton *>(w), &QPushButton::clicked, [find] {
            if (Control *ctl = find())
                OperatorCommit(*ctl);
        });
        break;
    case CtrlKind::String: {
        auto *edit = static_cast<QLineEdit *>(w);
        QObject::connect(edit, &QLineEdit::textEdited, [find] {
            if (Control *ctl = find()) {
                ctl->editedSinceCommit = true;
                OperatorValueChanged(*ctl);
            }
        });
        // Qt sends editingFinished for Enter and for loss of focus alike. The flag lets only a
        // text that the operator has edited commit here, so merely tabbing through the field does
        // nothing.
        QObject::connect(edit, &QLineEdit::editingFinished, [find] {
            Control *ctl = find();
            if (ctl && ctl->editedSinceCommit) {
                // Cleared before the commit, so that another editingFinished raised while it runs
                // does not commit the same text again.
                ctl->editedSinceCommit = false;
                OperatorCommit(*ctl);
            }
        });
        // Qt sends returnPressed before editingFinished. After an edit the flag is still set here
        // and the commit is left to the handler above; without an edit this one commits. Either
        // way Enter commits once.
        QObject::connect(edit, &QLineEdit::returnPressed, [find] {
            Control *ctl = find();
            if (ctl && !ctl->editedSinceCommit)
                OperatorCommit(*ctl); // Enter commits an unchanged text too
        });
        break;
    }
    case CtrlKind::Numeric: {
        auto changed = [find] {
            if (Control *ctl = find()) {
                OperatorValueChanged(*ctl);
                // Looked up again because handling the value change may have removed the control,
                // which would leave ctl dangling.
                if ((ctl = find()) != nullptr)
                    OperatorCommit(*ctl);
            }
        };
        // CreateControl builds a QSpinBox for VAL_INTEGER and a QDoubleSpinBox for other data
        // types; the cast tells which one this is.
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            QObject::connect(spin, &QSpinBox::valueChanged, changed);
        else
            QObject::connect(static_cast<QDoubleSpinBox *>(w), &QDoubleSpinBox::valueChanged, changed);
        break;
    }
    case CtrlKind::TextBox:
        // A text box reports changes only; it has no commit event here.
        QObject::connect(static_cast<QPlainTextEdit *>(w), &QPlainTextEdit::textChanged, [find] {
            if (Control *ctl = find())
                OperatorValueChanged(*ctl);
        });
        break;
    case CtrlKind::CheckBox:
        // clicked comes only from the operator, whereas toggled would also report setChecked calls
        // made by code.
        QObject::connect(static_cast<QCheckBox *>(w), &QCheckBox::clicked, [find] {
            if (Control *ctl = find()) {
                OperatorValueChanged(*ctl);
                if ((ctl = find()) != nullptr)
                    OperatorCommit(*ctl);
            }
        });
        break;
    case CtrlKind::ListBox: {
        auto *list = static_cast<QListWidget *>(w);
        QObject::connect(list, &QListWidget::currentRowChanged, [find] {
            if (Control *ctl = find())
                OperatorValueChanged(*ctl);
        });
        // Qt also sends itemChanged when code alters an item's text, icon or flags, so such code
        // must block the list's signals to avoid a false commit.
        QObject::connect(list, &QListWidget::itemChanged, [find] { // a check mark toggled
            if (Control *ctl = find())
                OperatorCommit(*ctl);
        });
        QObject::connect(list, &QListWidget::itemActivated, [find] { // double click or Enter
            if (Control *ctl = find())
                OperatorCommit(*ctl);
        });
        break;
    }
    case CtrlKind::Ring:
        // activated is sent for an operator's choice only, also when the entry already shown is
        // chosen again.
        QObject::connect(static_cast<QComboBox *>(w), &QComboBox::activated, [find] {
            if (Control *ctl = find()) {
                OperatorValueChanged(*ctl);
                if ((ctl = find()) != nullptr)
                    OperatorCommit(*ctl);
            }
        });
        break;
    default:
        break;
    }
}

} // namespace

// Copies the specification into a new Control, builds the widget for its kind, fills in items and
// the start value, and connects the signals last. The caller owns the Control, while the Qt parent
// (the panel's client area, or its window for a timer) owns the widgets. The caller must still put
// the Control into panel.controls under its id, since the signal handlers find it there.
std::unique_ptr<Control> CreateControl(Panel &panel, const ControlSpec &spec) {
    auto c = std::make_unique<Control>();
    c->id = spec.id;
    c->panel = panel.handle;
    c->kind = spec.kind;
    c->dataType = spec.dataType;
    c->name = spec.name;
    c->callbackName = spec.callback;
    // Resolved once, here: a name that is registered only later does not reach this pointer by
    // itself.
    c->callback = spec.callback.empty() ? nullptr : FindCtrlCallback(spec.callback);
    c->mode = spec.mode;
    c->dimmed = spec.dimmed;
    c->visible = spec.visible;
    c->labelText = spec.label;
    c->defaultValue = spec.value;
    c->onColor = spec.onColor;
    c->offColor = spec.offColor;
    c->maxLength = spec.maxLength;
    c->interval = spec.interval;
    c->timerEnabled = spec.enabled;
    c->minValue = spec.minValue;
    c->maxValue = spec.maxValue;
    c->precision = spec.precision;
    c->roomForImages = spec.roomForImages;
    c->spec = spec;
    QWidget *client = panel.client;
    QString label = QString::fromStdString(spec.label);

    switch (spec.kind) {
    case CtrlKind::Command:
        c->input = new QPushButton(label, client);
        break;
    case CtrlKind::String: {
        auto *edit = new QLineEdit(client);
        // A negative maxLength keeps Qt's own limit.
        if (spec.maxLength >= 0)
            edit->setMaxLength(spec.maxLength);
        if (spec.password) {
            // The toolkit keeps the text, shows one '*' per character and never copies it out.
            edit->setEchoMode(QLineEdit::Password);
            edit->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
        }
        if (spec.fixedPitch)
            edit->setFont(FixedPitchFont(edit->font()));
        edit->setText(QString::fromStdString(spec.value.s));
        c->input = edit;
        break;
    }
    case CtrlKind::Numeric:
        if (spec.dataType == VAL_INTEGER) {
            auto *spin = new QSpinBox(client);
            // The range must come before the value: setValue cuts to the current range, and a
            // fresh QSpinBox ends at 99, so 250 would become 99.
            spin->setRange(ClampToInt(spec.minValue), ClampToInt(spec.maxValue));
            spin->setValue(spec.value.i);
            // Without keyboard tracking, typing 125 reports one change when the entry is finished
            // instead of 1, 12 and 125, each of which would be committed.
            spin->setKeyboardTracking(false);
            c->input = spin;
        } else {
            auto *spin = new QDoubleSpinBox(client);
            // Decimals come first because the spin box rounds its range and value to them: with
            // the default of 2, a value of 0.125 would lose its last digit.
            spin->setDecimals(spec.precision);
            spin->setRange(std::max(spec.minValue, -1e15), std::min(spec.maxValue, 1e15));
            spin->setValue(spec.value.d);
            spin->setKeyboardTracking(false);
            c->input = spin;
        }
        break;
    case CtrlKind::TextBox: {
        auto *box = new QPlainTextEdit(client);
        box->setReadOnly(spec.noEditText);
        if (spec.fixedPitch)
            box->setFont(FixedPitchFont(box->font()));
        if (!spec.scrollBars) {
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        box->setPlainText(QString::fromStdString(spec.value.s));
        c->input = box;
        break;
    }
    case CtrlKind::TextMsg: {
        auto *msg = new QLabel(client);
        // An empty value shows the label instead.
        msg->setText(QString::fromStdString(spec.value.s.empty() ? spec.label : spec.value.s));
        msg->setWordWrap(true);
        msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        c->input = msg;
        break;
    }
    case CtrlKind::CheckBox: {
        auto *box = new QCheckBox(label, client);
        box->setChecked(spec.value.i != 0);
        c->input = box;
        break;
    }
    case CtrlKind::Led: {
        auto *led = new LedWidget(client);
        led->text = label;
        // Only the state is noted here; RefreshControlLook at the end hands it to the widget
        // together with the colours.
        c->ledOn = spec.value.i != 0;
        c->input = led;
        break;
    }
    case CtrlKind::ListBox: {
        auto *list = new QListWidget(client);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        const QFont mono = FixedPitchFont(list->font());
        list->setFont(mono); // step lists line up in columns
        // Rows of one fixed height, so that a row can be found from a pointer position.
        int rowHeight = std::max(QFontMetrics(mono).height() + 4, 20);
        // Kept on the widget so that LineHeight can return the same height that the style sheet
        // sets. A font height of 18 gives rows of 22 pixels; one of 14 gives the minimum of 20.
        list->setProperty("uiRowHeight", rowHeight);
        list->setStyleSheet(QString("QListWidget::item { height: %1px; padding: 0px; }").arg(rowHeight));
        list->setUniformItemSizes(true);
        c->input = list;
        break;
    }
    case CtrlKind::Ring:
        c->input = new QComboBox(client);
        break;
    case CtrlKind::Timer: {
        // A timer has no widget: c->input stays null, so the geometry, signal and item steps below
        // are skipped.
        auto *timer = new QTimer(panel.window);
        // The interval is in seconds and Qt wants whole milliseconds: 0.25 becomes 250.
        timer->setInterval(static_cast<int>(std::lround(spec.interval * 1000.0)));
        int p = panel.handle, id = spec.id;
        QObject::connect(timer, &QTimer::timeout, [p, id] {
            Panel *pp = FindPanel(p);
            if (pp == nullptr)
                return;
            auto it = pp->controls.find(id);
            if (it != pp->controls.end())
                CallCtrl(*it->second, EVENT_TIMER_TICK, 0, 0);
        });
        c->timer = timer;
        if (spec.enabled)
            timer->start();
        break;
    }
    case CtrlKind::Progress: {
        auto *bar = new QProgressBar(client);
        // The bar counts tenths of a percent, so 42.3 is stored as 423; values outside 0 to 100
        // are cut to that range first. ControlText divides by 10 again.
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(std::lround(std::clamp(spec.value.d, 0.0, 100.0) * 10.0)));
        bar->setTextVisible(false);
        c->input = bar;
        break;
    }
    case CtrlKind::Decoration: {
        auto *frame = new QFrame(client);
        frame->setFrameShape(QFrame::StyledPanel);
        // Puts the frame beneath its sibling widgets, so that it does not cover the controls it
        // surrounds.
        frame->lower();
        c->input = frame;
        break;
    }
    }
    c->widget = c->input;
    if (c->input) {
        // Tags the widget with its panel handle and control id, so that both can be read back from
        // the widget alone.
        c->input->setProperty("uiPanel", panel.handle);
        c->input->setProperty("uiControl", spec.id);
        if (HasCaption(spec.kind) && !spec.label.empty())
            c->caption = new QLabel(label, client);
        for (const ListItemSpec &item : spec.items) {
            if (auto *list = qobject_cast<QListWidget *>(c->input)) {
                // The transparent picture takes up the icon's space from the start, so the labels
                // keep their place when a real one is set later.
                QPixmap blank(16, 16);
                blank.fill(Qt::transparent);
                list->addItem(new QListWidgetItem(spec.roomForImages ? QIcon(blank) : QIcon(),
                                                  QString::fromStdString(item.label)));
            } else if (auto *ring = qobject_cast<QComboBox *>(c->input))
                ring->addItem(QString::fromStdString(item.label));
            // Runs parallel to the rows: the value at index i belongs to row i, so code that adds
            // or removes rows must change both.
            c->itemValues.push_back(item.value);
        }
        if (auto *list = qobject_cast<QListWidget *>(c->input)) {
            if (spec.checkMode)
                list->setProperty("uiCheckMode", true);
            for (int i = 0; i < list->count(); ++i)
                if (spec.checkMode) {
                    list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsUserCheckable);
                    list->item(i)->setCheckState(Qt::Unchecked);
                }
            // Starts on the first row. The list is not wired yet, so neither this nor the check
            // marks above raise events.
            if (list->count() > 0)
                list->setCurrentRow(0);
            if (spec.roomForImages)
                list->setIconSize(QSize(16, 16));
        }
        if (auto *ring = qobject_cast<QComboBox *>(c->input)) {
            for (size_t i = 0; i < c->itemValues.size(); ++i) {
                const ItemValue &v = c->itemValues[i];
                // Finds the entry to show by its value, not its label, in the member that matches
                // the data type. The first match wins; without one the ring stays on its first
                // entry, which Qt selects when it is added.
                bool same = spec.dataType == VAL_STRING
                                ? v.s == spec.value.s
                                : (spec.dataType == VAL_INTEGER ? v.i == spec.value.i : v.d == spec.value.d);
                if (same) {
                    ring->setCurrentIndex(static_cast<int>(i));
                    break;
                }
            }
        }
        ApplyControlGeometry(*c, spec.top, spec.left, spec.width, spec.height);
        // Must follow the filling above, whose changes would otherwise be reported as the
        // operator's.
        Wire(*c);
        WatchControl(*c);
    }
    // Also runs for timers, whose part comes before the widget check.
    RefreshControlLook(*c);
    return c;
}

void ApplyControlGeometry(Control &c, int top, int left, int width, int height) {
    if (!c.widget)
        return;
    c.widget->setGeometry(left, top, width, height);
    if (c.caption) {
        c.caption->adjustSize();
        // The caption sits above the given position, outside the control's own rectangle: with top
        // 100 it starts at 82.
        c.caption->move(left, top - kCaptionHeight - 2);
    }
}

// Brings the timer or widget in line with the fields of c. Code that changes such a field calls
// this to make the change show; repeated calls do no harm to the widget's value.
void RefreshControlLook(Control &c) {
    if (c.timer) {
        c.timer->setInterval(static_cast<int>(std::lround(c.interval * 1000.0)));
        if (c.timerEnabled && !c.timer->isActive())
            c.timer->start();
        if (!c.timerEnabled)
            c.timer->stop();
    }
    if (!c.widget)
        return;
    c.widget->setVisible(c.visible);
    if (c.caption) {
        c.caption->setText(QString::fromStdString(c.labelText));
        c.caption->adjustSize();
        // A label emptied later hides its caption. A caption exists only if the label was not
        // empty at creation, so setting a label afterwards does not add one.
        c.caption->setVisible(c.visible && !c.labelText.empty());
        c.caption->setEnabled(!c.dimmed);
    }
    c.widget->setEnabled(!c.dimmed);
    bool indicator = c.mode == VAL_INDICATOR;
    // The kinds left out here take no operator input, so their mouse and focus settings stay as Qt
    // made them.
    if (c.kind != CtrlKind::TextMsg && c.kind != CtrlKind::Led && c.kind != CtrlKind::Decoration &&
        c.kind != CtrlKind::Progress) {
        // An indicator lets mouse events through to the widget behind it and never takes the
        // focus.
        c.input->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);
        c.input->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
    }
    if (auto *edit = qobject_cast<QLineEdit *>(c.input))
        edit->setReadOnly(indicator);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(c.input)) {
        // An indicator shows its number only: no arrows that suggest it could be changed.
        spin->setButtonSymbols(indicator ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
        spin->setReadOnly(indicator);
    }
    // LedWidget has no Q_OBJECT macro, so qobject_cast cannot recognise it and dynamic_cast is
    // needed.
    if (auto *led = dynamic_cast<LedWidget *>(c.input.data())) {
        led->on = c.ledOn;
        led->onColor = ColorOf(c.onColor);
        led->offColor = ColorOf(c.offColor);
        led->text = QString::fromStdString(c.labelText);
        led->update();
    }
    QPalette pal = c.input->palette();
    // Entry fields and lists draw with Text, labels and the light with WindowText; setting both
    // covers either kind.
    pal.setColor(QPalette::Text, ColorOf(c.textColor));
    pal.setColor(QPalette::WindowText, ColorOf(c.textColor));
    c.input->setPalette(pal);
}

// deleteLater leaves the deletion to the event loop, because this may run inside a signal of the
// very widget that goes away. Stopping the timer and hiding the widget take effect at once.
void DestroyControlWidgets(Control &c) {
    if (c.timer) {
        c.timer->stop();
        c.timer->deleteLater();
    }
    if (c.caption)
        c.caption->deleteLater();
    if (c.widget) {
        c.widget->hide();
        c.widget->deleteLater();
    }
}

// Reads the text from the widget itself, so it includes what the operator has typed but not yet
// committed. The result is empty for kinds without text, such as timers and decorations.
std::string ControlText(const Control &c) {
    QWidget *w = c.input;
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return S(edit->text());
    if (auto *box = qobject_cast<QPlainTextEdit *>(w))
        return S(box->toPlainText());
    if (auto *msg = qobject_cast<QLabel *>(w))
        return S(msg->text());
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        return std::to_string(spin->value());
    // Gives the number with all its decimals and a point whatever the locale: 1.5 with 2 decimals
    // reads "1.50".
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(w))
        return S(QString::number(spin->value(), 'f', spin->decimals()));
    if (auto *box = qobject_cast<QCheckBox *>(w))
        return box->isChecked() ? "1" : "0";
    if (auto *list = qobject_cast<QListWidget *>(w))
        return list->currentItem() ? S(list->currentItem()->text()) : std::string();
    if (auto *ring = qobject_cast<QComboBox *>(w))
        return S(ring->currentText());
    if (auto *bar = qobject_cast<QProgressBar *>(w))
        return S(QString::number(bar->value() / 10.0, 'f', 1));
    // The light is a plain QWidget to the casts above, so it is recognised by its kind and its
    // state comes from the Control.
    if (c.kind == CtrlKind::Led)
        return c.ledOn ? "1" : "0";
    if (auto *button = qobject_cast<QPushButton *>(w))
        return S(button->text());
    return {};
}

// Pixels from one line to the next: the fixed row height for a list, the font's line spacing for a
// text box, and 1 for other kinds.
int LineHeight(const Control &c) {
    if (auto *list = qobject_cast<QListWidget *>(c.input))
        return list->property("uiRowHeight").toInt();
    if (auto *box = qobject_cast<QPlainTextEdit *>(c.input))
        return box->fontMetrics().lineSpacing();
    return 1;
}

// Pixels of height a control needs beyond its lines, top and bottom together: a frame of 1 and a
// document margin of 4 give 2 + 8 = 10.
int LinesExtra(const Control &c) {
    auto *frame = qobject_cast<QFrame *>(c.input);
    int extra = frame ? 2 * frame->frameWidth() : 0;
    if (auto *box = qobject_cast<QPlainTextEdit *>(c.input))
        extra += 2 * static_cast<int>(box->document()->documentMargin());
    return extra;
}

bool ControlOperable(const Control &c) {
    if (c.dimmed || !c.visible || c.mode == VAL_INDICATOR || !c.widget)
        return false;
    // isVisibleTo checks the parents up to the window but not the window itself, so a hidden panel
    // needs the second test.
    return c.widget->isVisibleTo(c.widget->window()) && c.widget->window()->isVisible();
}

} // namespace ui_internal
