// What a person would see wrong in a window: a control that reaches outside the window, or a
// label, button or check box whose text is cut. For the tests that take a window's picture.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// One line for each fault found among the window's visible controls; empty for a sound layout.
std::vector<std::string> LayoutFaults(QWidget *window);

} // namespace testsupport
