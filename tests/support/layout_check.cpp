/*
 * Walks through all widgets below a window and compares the room each text needs, measured with
 * the widget's own font, with the room the widget leaves for it. Controls are also checked against
 * the window's edges. Each fault becomes one line that names the widget through Name.
 */
#include "layout_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace testsupport {

namespace {

std::string Name(const QWidget *w) {
    const QVariant control = w->property("uiControl");
    return (control.isValid() ? "control " + std::to_string(control.toInt()) : std::string("widget")) + " (" +
           w->metaObject()->className() + ")";
}

// The room the text takes, drawn on one line or, where it has line breaks, on several.
QSize TextSize(const QWidget *w, QString text) {
    // The ampersand marks a shortcut key and is not drawn: "&Start" is measured as "Start".
    text.remove('&');
    // The rectangle is far larger than a window, so it does not limit the measured size.
    return w->fontMetrics()
        .boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text)
        .size();
}

// The room a button or check box leaves for its text.
int TextRoom(const QAbstractButton *button) {
    int room = button->contentsRect().width();
    // The indicator and the gap beside it take their width from the text.
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
        room -= button->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    return room;
}

} // namespace

std::vector<std::string> LayoutFaults(QWidget *window) {
    std::vector<std::string> faults;
    if (window == nullptr)
        return {"no window"};
    const QRect inside = window->rect();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo also works while the window itself is not shown. Child widgets that are
        // windows of their own have their own edges and are left out.
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        if (w->property("uiControl").isValid()) {
            // A widget's position is relative to its parent, so it is converted to window
            // coordinates before the comparison.
            const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!inside.contains(at))
                faults.push_back(Name(w) + " reaches outside the window");
        }
        // Labels that wrap are left out, because their text is not meant to fit on one line.
        if (auto *label = qobject_cast<QLabel *>(w);
            label && !label->wordWrap() && !label->text().isEmpty()) {
            const QSize text = TextSize(label, label->text());
            if (text.width() > label->contentsRect().width() ||
                text.height() > label->contentsRect().height())
                faults.push_back(Name(w) + " cuts its text \"" + label->text().toStdString() + "\"");
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
            if (TextSize(button, button->text()).width() > TextRoom(button))
                faults.push_back(Name(w) + " cuts its text \"" + button->text().toStdString() + "\"");
        }
    }
    return faults;
}

} // namespace testsupport
