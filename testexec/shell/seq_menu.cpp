// The sequence menu: one entry per loaded sequence, tying its id to an item of the sequence menu
// and to a display list box of its own on the main window. Newest entry first.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <cstdint>
#include <list>
#include <string>

namespace {

// Maps each listed sequence id to a menu item and a list box copied from TXGUI_MAIN_SEQDISPLAY.
// AddSeqToSeqMenu creates the pair and DeleteFromSeqMenu discards it together with the entry. A
// menu choice reaches SeqChangeMenuCallback, which sets gTopLevelSeqId, refreshes the header and
// calls UpdateSeqMenuCheck to swap the visible list box. That function also records the shown
// control in gVisibleSeqDispId, from which GetVisibleSeqId finds its way back to a sequence id.
struct SeqMenuEntry {
    int menuItemId;
    int displayCtrlId;
    int seqId;
    int directlyLoaded;
};

std::list<SeqMenuEntry> gMenuIdList; // newest at the front
int gVisibleSeqDispId = TXGUI_MAIN_SEQDISPLAY;

// The pointer refers into a std::list node, so it survives changes to other entries but not the
// erasing of its own.
SeqMenuEntry *FindEntry(int seqId) {
    for (SeqMenuEntry &entry : gMenuIdList)
        if (entry.seqId == seqId)
            return &entry;
    return nullptr;
}

int LoadCount(int seqId) {
    return shell::SeqInt(seqId, -1, TX_SEQ_ATTR_LOAD_COUNT, 0);
}

} // namespace

extern "C" void AddSeqToSeqMenu(int seqId) {
    if (seqId == -1)
        return;
    std::string fileName;
    if (FindEntry(seqId)) { // already listed: a named sequence takes its file name as label
        if (TXGetSeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME, fileName) == 0 && !fileName.empty())
            UpdateNameInSeqMenu(seqId, shell::FileNamePart(fileName).c_str());
        return;
    }
    // A failed read makes no entry, while a successful read of an empty name does and gets an
    // "untitled" label.
    if (TXGetSeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME, fileName) != 0)
        return;
    const int panel = shell::MainPanel();
    int top = 0, left = 0;
    GetCtrlAttribute(panel, TXGUI_MAIN_SEQDISPLAY, ATTR_TOP, &top);
    GetCtrlAttribute(panel, TXGUI_MAIN_SEQDISPLAY, ATTR_LEFT, &left);
    // Every copy takes the template's position, so the list boxes lie on top of each other and
    // visibility decides which one is seen.
    const int control = DuplicateCtrl(panel, TXGUI_MAIN_SEQDISPLAY, panel, "", top, left);
    if (control < 0)
        return;
    // Stays hidden until UpdateSeqMenuCheck picks this sequence.
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, 0);
    const std::string label =
        fileName.empty() ? "untitled" + std::to_string(seqId) : shell::FileNamePart(fileName);
    // The id itself travels in the callback pointer, so there is no memory to free when the item
    // goes.
    const int item = NewMenuItem(gMenubar, MENU_SEQUENCE, label.c_str(), -1, 0, SeqChangeMenuCallback,
                                 reinterpret_cast<void *>(static_cast<intptr_t>(seqId)));
    // Undo the copy, or a list box without an entry would stay on the panel.
    if (item < 0) {
        DiscardCtrl(panel, control);
        return;
    }
    gMenuIdList.push_front({item, control, seqId, 0});
}

extern "C" void DeleteFromSeqMenu(int seqId) {
    for (auto it = gMenuIdList.begin(); it != gMenuIdList.end(); ++it) {
        if (it->seqId != seqId)
            continue;
        // The count still includes the reference being given up: at 2 one other remains, so menu
        // item and list box are kept.
        if (LoadCount(seqId) >= 2) { // still loaded through another reference
            it->directlyLoaded = 0;
            return;
        }
        DiscardMenuItem(gMenubar, it->menuItemId);
        DiscardCtrl(shell::MainPanel(), it->displayCtrlId);
        // Erasing comes last because both ids are read through the iterator, which is invalid
        // afterwards.
        gMenuIdList.erase(it);
        return;
    }
}

extern "C" void UpdateNameInSeqMenu(int seqId, const char *label) {
    if (SeqMenuEntry *entry = FindEntry(seqId); entry && label)
        SetMenuBarAttribute(gMenubar, entry->menuItemId, ATTR_ITEM_NAME, label);
}

// An id without an entry unchecks and hides all entries and leaves gVisibleSeqDispId unchanged.
extern "C" void UpdateSeqMenuCheck(int seqId) {
    const int panel = shell::MainPanel();
    for (const SeqMenuEntry &entry : gMenuIdList) {
        const bool mine = entry.seqId == seqId;
        SetMenuBarAttribute(gMenubar, entry.menuItemId, ATTR_CHECKED, mine ? 1 : 0);
        SetCtrlAttribute(panel, entry.displayCtrlId, ATTR_VISIBLE, mine ? 1 : 0);
        if (mine)
            gVisibleSeqDispId = entry.displayCtrlId;
    }
}

extern "C" void MarkSeqAsDirectlyLoaded(int seqId) {
    if (LoadCount(seqId) >= 2)
        return;
    if (SeqMenuEntry *entry = FindEntry(seqId))
        entry->directlyLoaded = 1;
}

extern "C" int IsSequenceDirectlyLoaded(int seqId) {
    const SeqMenuEntry *entry = seqId == -1 ? nullptr : FindEntry(seqId);
    return entry ? entry->directlyLoaded : 0;
}

// Counts from 1 at the newest entry; 0, negative numbers and numbers past the end give -1.
extern "C" int GetNthSeqIdFromSeqMenu(int n) {
    int position = 1;
    for (const SeqMenuEntry &entry : gMenuIdList)
        if (position++ == n)
            return entry.seqId;
    return -1;
}

// A negative id means the template list box; an id without an entry gives 0, which ResetSeqDisplay
// and UpdateTestListing take as nothing to draw.
extern "C" int GetSeqDispIdFromSeqId(int seqId) {
    if (seqId < 0)
        return TXGUI_MAIN_SEQDISPLAY;
    const SeqMenuEntry *entry = FindEntry(seqId);
    return entry ? entry->displayCtrlId : 0;
}

// The template belongs to no entry, so its control id gives -1.
extern "C" int GetSeqIdFromSeqDispId(int control) {
    for (const SeqMenuEntry &entry : gMenuIdList)
        if (entry.displayCtrlId == control)
            return entry.seqId;
    return -1;
}

extern "C" int GetVisibleSeqId(void) {
    return GetSeqIdFromSeqDispId(gVisibleSeqDispId);
}

extern "C" int GetVisibleSeqDispId(void) {
    return gVisibleSeqDispId;
}

extern "C" void SetSeqDisplayCheckMode(int mode) {
    const int panel = shell::MainPanel();
    // The template is set too, so that list boxes copied from it later start in the same mode.
    SetCtrlAttribute(panel, TXGUI_MAIN_SEQDISPLAY, ATTR_CHECK_MODE, mode);
    for (const SeqMenuEntry &entry : gMenuIdList)
        SetCtrlAttribute(panel, entry.displayCtrlId, ATTR_CHECK_MODE, mode);
}

extern "C" void SeqChangeMenuCallback(int, int, void *callbackData, int panel) {
    const int seqId = static_cast<int>(reinterpret_cast<intptr_t>(callbackData));
    if (panel != shell::MainPanel() || seqId == gTopLevelSeqId)
        return;
    gTopLevelSeqId = seqId;
    RefreshUIRSeqChange(seqId);
    UpdateSeqMenuCheck(seqId);
}

namespace shell {

// Forgets every entry (the panels they belong to are being discarded).
void ForgetSeqMenu() {
    gMenuIdList.clear();
    // The recorded control may be a copy on a discarded panel, so fall back to the template's id.
    gVisibleSeqDispId = TXGUI_MAIN_SEQDISPLAY;
}

} // namespace shell
