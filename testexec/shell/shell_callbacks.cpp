// The shell's callbacks that its panel files name, registered by name before a panel loads.
#include "shell.h"

#include "ui/userint.h"

#include <iterator>

namespace {

const CallbackEntry kShellCallbacks[] = {
    {"TimerCallback", TimerCallback},         {"Timer_2_Callback", Timer_2_Callback},
    {"AboutItemCallback", AboutItemCallback}, {"DatabaseMenuCallback", DatabaseMenuCallback},
    {"MainMenuCallback", MainMenuCallback},   {"RunMenuCallback", RunMenuCallback},
    {"MainPanelCallback", MainPanelCallback}, {"SeqDispCallback", SeqDispCallback},
    {"RptOptCallback", RptOptCallback},       {"ViewDescrCallback", ViewDescrCallback},
    {"LoginCallback", LoginCallback},
};

} // namespace

extern "C" void RegisterShellCallbacks(void) {
    RegisterCallbacks(kShellCallbacks, static_cast<int>(std::size(kShellCallbacks)));
}
