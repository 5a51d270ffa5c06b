// The operator's first action at start-up in tests of the whole station: cancels the start-up
// login when its panel is shown. Header only; the test executable links calstation_shell.
#pragma once

#include "shell_globals.h"
#include "txgui.h"
#include "ui/ui_testing.h"
#include "ui/userint.h"

namespace testsupport {

inline void CancelLoginIfShown() {
    for (int panel : ui_testing::LoadedPanels()) {
        int resource = 0;
        GetPanelAttribute(panel, ATTR_RESOURCE_ID, &resource);
        if (resource == TXLOGIN_PANEL && panel != gPanelHandle[TXGUI_ABORT] &&
            ui_testing::IsPopupInstalled(panel))
            ui_testing::CommitControl(panel, TXLOGIN_PANEL_CANCEL);
    }
}

} // namespace testsupport
