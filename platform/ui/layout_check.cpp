// Test hook: finds what an operator would see cut or covered in a panel as it is drawn now
// (text wider or taller than its control, captions over other controls, controls outside the
// panel, a title too long for the window's title bar).
#include "ui/ui_internal.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>

namespace ui_internal {
namespace {

// Room a push button's frame and a ring's arrow take beside the text.
constexpr int kButtonMargin = 16;
constexpr int kRingMargin = 36;

std::string Name(const Control &c) {
    return "control " + std::to_string(c.id) + (c.name.empty() ? "" : " (" + c.name + ")");
}

std::string Quoted(const QString &text) {
    return "\"" + S(text) + "\"";
}

// Visibility is asked relative to the window, so a control counts as shown even while the window
// itself is still hidden.
bool Shown(const Control &c) {
    return c.widget && c.widget->isVisibleTo(c.widget->window());
}

std::string TooWide(const QString &text, int needed, int width) {
    return Quoted(text) + " needs " + std::to_string(needed) + " pixels, has " + std::to_string(width);
}

std::string LabelFault(const QLabel &msg) {
    const QFontMetrics fm(msg.font());
    if (msg.text().isEmpty())
        return "";
    // Wrapping breaks lines between words, so a single word wider than the label is cut whether or
    // not the label wraps.
    for (const QString &word : msg.text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) > msg.width())
            return TooWide(word, fm.horizontalAdvance(word), msg.width());
    // A wrapping label is measured at its present width; otherwise the height follows from the
    // line breaks in the text itself.
    const int needed =
        msg.wordWrap() ? msg.heightForWidth(msg.width()) : fm.boundingRect(QRect(), 0, msg.text()).height();
    if (needed > msg.height())
        return Quoted(msg.text()) + " needs " + std::to_string(needed) + " pixels of height, has " +
               std::to_string(msg.height());
    return "";
}

// The text that does not fit the control's width or height, if any.
std::string TextFault(const Control &c) {
    // Text is measured on the input widget, while Areas takes the geometry of c.widget and the
    // caption.
    QWidget *w = c.input;
    const QFontMetrics fm(w->font());
    const int width = w->width();
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        // A text 70 pixels wide needs 86 with the margin, so it is reported on a button 80 wide.
        const int needed = fm.horizontalAdvance(button->text()) + kButtonMargin;
        return needed > width ? TooWide(button->text(), needed, width) : "";
    }
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        // The size hint already includes the check box's square and the gap beside it, so no
        // margin is added.
        const int needed = box->sizeHint().width();
        return needed > width ? TooWide(box->text(), needed, width) : "";
    }
    if (auto *ring = qobject_cast<QComboBox *>(w)) {
        // Every item is measured, not just the current one, because a long item shows its fault
        // only once it is selected. The first one too wide is reported.
        for (int i = 0; i < ring->count(); ++i) {
            const int needed = fm.horizontalAdvance(ring->itemText(i)) + kRingMargin;
            if (needed > width)
                return TooWide(ring->itemText(i), needed, width);
        }
        return "";
    }
    if (auto *msg = qobject_cast<QLabel *>(w))
        return LabelFault(*msg);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        if (c.mode == VAL_INDICATOR && spin->buttonSymbols() != QAbstractSpinBox::NoButtons)
            return "an indicator shows arrows";
    if (c.kind == CtrlKind::Led && !c.labelText.empty()) {
        // The light is the height less 4, kept between 6 and 18: a control 12 high has a light of
        // 8, one 30 high a light of 18. The text must fit beside it with 8 pixels to spare.
        const int light = std::max(6, std::min(w->height() - 4, 18));
        const QString text = QString::fromStdString(c.labelText);
        const int needed = light + 8 + fm.horizontalAdvance(text);
        return needed > width ? TooWide(text, needed, width) : "";
    }
    return "";
}

// The rectangles a control covers: the control and its caption.
std::vector<QRect> Areas(const Control &c) {
    std::vector<QRect> areas{c.widget->geometry()};
    if (c.caption && c.caption->isVisibleTo(c.caption->window()))
        areas.push_back(c.caption->geometry());
    return areas;
}

// Rectangles that only touch do not intersect: a control 50 wide at x 0 ends at pixel 49, and its
// neighbour may start at 50.
bool Overlap(const Control &a, const Control &b) {
    for (const QRect &ra : Areas(a))
        for (const QRect &rb : Areas(b))
            if (ra.intersects(rb))
                return true;
    return false;
}

void CheckControls(const Panel &p, std::vector<std::string> &faults) {
    // Control positions are compared in the client area's own coordinates, so its rectangle starts
    // at 0, 0.
    const QRect client(0, 0, p.client->width(), p.client->height());
    std::vector<const Control *> shown;
    for (const auto &entry : p.controls)
        if (Shown(*entry.second))
            shown.push_back(entry.second.get());
    for (const Control *c : shown) {
        if (std::string fault = TextFault(*c); !fault.empty())
            faults.push_back(Name(*c) + ": " + fault);
        // The control and its caption are tested apart, so one control can be reported twice.
        for (const QRect &area : Areas(*c))
            if (!client.contains(area))
                faults.push_back(Name(*c) + " reaches outside the panel");
    }
    // A decoration frames other controls, and a copy of a control may lie exactly on its template
    // (one list per sequence in the same place); everything else stands apart.
    auto stacked = [](const Control &a, const Control &b) {
        return a.name == b.name && a.widget->geometry() == b.widget->geometry();
    };
    // Starting j after i compares each pair once and never a control with itself.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->kind != CtrlKind::Decoration && shown[j]->kind != CtrlKind::Decoration &&
                !stacked(*shown[i], *shown[j]) && Overlap(*shown[i], *shown[j]))
                faults.push_back(Name(*shown[i]) + " and " + Name(*shown[j]) + " overlap");
}

void CheckWindow(const Panel &p, std::vector<std::string> &faults) {
    // The title and menu bar are checked for top-level panels only.
    if (p.parent != 0)
        return;
    const QString title = p.window->windowTitle();
    const int needed = QFontMetrics(p.window->font()).horizontalAdvance(title) + kTitleBarExtra;
    if (needed > p.window->width())
        faults.push_back("title " + TooWide(title, needed, p.window->width()));
    MenuBar *bar = FindMenuBar(p.menuBar);
    if (bar && bar->bar && bar->bar->sizeHint().width() > p.window->width())
        faults.push_back("the menu bar needs " + std::to_string(bar->bar->sizeHint().width()) + " pixels");
}

} // namespace
} // namespace ui_internal

namespace ui_testing {

// Returns one line per fault, the window's first and then the controls'; an empty result means
// none was found. An unknown panel gives a single line saying so, without the file name in front.
std::vector<std::string> LayoutFaults(int panel) {
    using namespace ui_internal;
    Panel *p = FindPanel(panel);
    if (p == nullptr || !p->window || !p->client)
        return {"no panel with handle " + std::to_string(panel)};
    std::vector<std::string> faults;
    CheckWindow(*p, faults);
    CheckControls(*p, faults);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept; "forms/main" becomes "main".
    const std::string file = p->fileName.substr(p->fileName.find_last_of("/\\") + 1);
    for (std::string &fault : faults)
        fault = file + ", panel " + std::to_string(p->resourceId) + ": " + fault;
    return faults;
}

// Hands out the input widget, not the outer widget that Areas measures, or null when the control
// is not found. The status is dropped.
QWidget *CtrlWidget(int panel, int control) {
    int status = 0;
    ui_internal::Control *c = ui_internal::ControlOrFail(panel, control, &status);
    return c ? c->input.data() : nullptr;
}

} // namespace ui_testing
