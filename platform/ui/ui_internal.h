// Internal helpers shared by the layer's source files.
#pragma once

#include "ui/ui_hooks.h"

#include <QString>
#include <string>

namespace ui_internal {

// True once a QApplication exists (every public function checks this first).
bool HaveApplication();
// Records a failure detail for UILLastErrorDetail() and returns `status`.
int Fail(int status, std::string detail);
// Null-safe conversion from the C texts the API takes.
QString Q(const char *text);
std::string S(const QString &text);

// Answers a popup through the test handler when one is installed; otherwise runs
// `showDialog` (a real modal dialog). On the offscreen platform without a handler the
// popup cannot be answered: the program ends with its title and text.
ui_testing::PopupAnswer AskOperator(ui_testing::PopupKind kind, const char *title, const char *text,
                                    const std::function<ui_testing::PopupAnswer()> &showDialog);

} // namespace ui_internal
