/*
 * Makes a widget's top-level window active and asserts that it took effect.
 */
#include "window_focus.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

void ActivateWindowOf(QWidget *widget) {
    ASSERT_NE(widget, nullptr);
    QWidget *window = widget->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    // A failed assertion leaves only this function; the caller continues.
    ASSERT_EQ(QApplication::activeWindow(), window);
}

} // namespace testsupport
