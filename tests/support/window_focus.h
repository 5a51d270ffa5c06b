// Focus changes through the toolkit's own input path in tests.
#pragma once

class QWidget;

namespace testsupport {

// Makes the window holding the widget the active one, so that focus changes reach its widgets.
void ActivateWindowOf(QWidget *widget);

} // namespace testsupport
