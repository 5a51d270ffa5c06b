// The shell's callbacks that its panel files name, registered by name before a panel loads.
#include "shell.h"

#include "ui/userint.h"

#include <iterator>

namespace {

// The breakpoint commands are bound by their names to the operator's controls.
int EndBreakpointModeControl(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        EndBreakpointMode();
    return 0;
}

int SetContinueFromTestControl(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        SetContinueFromTest();
    return 0;
}

const CallbackEntry kShellCallbacks[] = {
    {"TimerCallback", TimerCallback},
    {"Timer_2_Callback", Timer_2_Callback},
    {"AboutItemCallback", AboutItemCallback},
    {"DatabaseMenuCallback", DatabaseMenuCallback},
    {"MainMenuCallback", MainMenuCallback},
    {"RunMenuCallback", RunMenuCallback},
    {"MainPanelCallback", MainPanelCallback},
    {"SeqDispCallback", SeqDispCallback},
    {"RptOptCallback", RptOptCallback},
    {"ViewDescrCallback", ViewDescrCallback},
    {"LoginCallback", LoginCallback},
    {"EndBreakpointMode", EndBreakpointModeControl},
    {"SetContinueFromTest", SetContinueFromTestControl},
};

} // namespace

extern "C" void RegisterShellCallbacks(void) {
    RegisterCallbacks(kShellCallbacks, static_cast<int>(std::size(kShellCallbacks)));
}
