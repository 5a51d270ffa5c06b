// The editor's callbacks by name: the one table its panel file binds against.
#include "editor_callbacks.h"
#include "sequence_editor.h"
#include "ui/userint.h"

#include <iterator>
#include <string>

namespace {

// The same rows serve registration and EdSeqFindCtrlCallback, so a callback added here is known to
// both. Names must match the panel file's spelling exactly.
const CallbackEntry kEditorCallbacks[] = {
    {"SeqEdCallback", SeqEdCallback},
    {"SeqListCallback", SeqListCallback},
    {"EditorPanelCallback", EditorPanelCallback},
    {"TestAttrCallback", TestAttrCallback},
    {"TestAttrPanelCallback", TestAttrPanelCallback},
    {"GotoCallback", GotoCallback},
    {"LimitCallback", LimitCallback},
    {"RunOptionCallback", RunOptionCallback},
    {"ReportCallback", ReportCallback},
    {"AdvancedAttrCallback", AdvancedAttrCallback},
    {"TestPrePostCallback", TestPrePostCallback},
    {"SeqPrePostCallback", SeqPrePostCallback},
    {"DescrCallback", DescrCallback},
    {"TestDescrCallback", TestDescrCallback},
    {"EdPathsCallback", EdPathsCallback},
    {"DatabaseEntryCallback", DatabaseEntryCallback},
    {"PreCondEdCallback", PreCondEdCallback},
    {"AddCondListCallback", AddCondListCallback},
    {"AddConditionCallback", AddConditionCallback},
    {"EdSeqMenuCallback", EdSeqMenuCallback},
    {"EdSeqAboutItemCallback", EdSeqAboutItemCallback},
};

} // namespace

// LoadEdSeqPanel calls this before it loads a panel, because the panel file refers to its
// callbacks by name. The count comes from the array, so a new row needs no other change.
void RegisterEditorCallbacks() {
    RegisterCallbacks(kEditorCallbacks, static_cast<int>(std::size(kEditorCallbacks)));
}

// Exact, case-sensitive lookup that skips rows without a control callback. A null result therefore
// means either an unknown name or a callback of another kind.
EdSeqCtrlCallback EdSeqFindCtrlCallback(const std::string &name) {
    for (const CallbackEntry &entry : kEditorCallbacks)
        if (entry.control && name == entry.name)
            return entry.control;
    return nullptr;
}
