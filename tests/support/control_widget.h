// The toolkit's widget behind a control of the user-interface layer, for tests that drive the
// toolkit's own input path (real focus changes, mouse clicks, keys) or look at a layout.
#pragma once

class QWidget;

namespace testsupport {

// The input widget of the control (a list box itself, not its viewport); null, with a test
// failure added, when there is none.
QWidget *ControlWidget(int panel, int control);

// Makes the window holding the widget the active one, so that focus changes reach its widgets.
void ActivateWindowOf(QWidget *widget);

} // namespace testsupport
