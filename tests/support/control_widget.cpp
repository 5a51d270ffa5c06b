#include "control_widget.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

QWidget *ControlWidget(int panel, int control) {
    // The layer tags each input widget with its panel and control.
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->property("uiPanel").toInt() != panel || w->property("uiControl").toInt() != control)
            continue;
        QWidget *parent = w->parentWidget();
        if (parent && parent->property("uiControl").isValid())
            continue; // a list's viewport: the list itself is the control
        return w;
    }
    ADD_FAILURE() << "no widget for panel " << panel << " control " << control;
    return nullptr;
}

void ActivateWindowOf(QWidget *widget) {
    ASSERT_NE(widget, nullptr);
    QWidget *window = widget->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
}

} // namespace testsupport
