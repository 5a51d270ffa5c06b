// The shell's registry settings (recent sequence files, report-viewer choice) and the File menu's
// recent-file list.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <string>

namespace {

constexpr const char *kFileListSection = "FILE MenuList";
constexpr const char *kFileListPrefix = "Filename";
constexpr const char *kReportSection = "Report Options";
constexpr const char *kUseViewerItem = "Use Internal Viewer";
constexpr const char *kViewerProgramItem = "External Viewer Program";
constexpr int kFileListMax = 5;
// Longest label in characters; the buffer in AddFileNameToFILEMenuList is 33 bytes, so the
// terminating zero still fits.
constexpr int kLabelLength = 32;

// Null means there is nothing to save: SaveTXSettings then returns at once, and the next
// LoadTXSettings creates a new object.
IniText sTXSettings = nullptr; // created at the first login, released at exit
int sFileMenuList = 0;         // recent-file list id, 0 when absent

} // namespace

namespace shell {

bool FileMenuListExists() {
    return sFileMenuList > 0;
}

// Resetting the id makes a repeated call harmless and lets the next LoadTXSettings build the list
// again.
void DeleteFileMenuList() {
    if (sFileMenuList > 0)
        TX_DeleteMenuList(sFileMenuList);
    sFileMenuList = 0;
}

} // namespace shell

// Returns 0 only when the settings object cannot be created. If just the menu list fails, the
// result is still 1, and AddFileNameToFILEMenuList then adds nothing.
extern "C" int LoadTXSettings(void) {
    if (!sTXSettings) {
        sTXSettings = Ini_New(0);
        if (!sTXSettings)
            return 0;
    }
    TX_ReadRegistryInfo(sTXSettings, shell::kTXSettingsKey);
    // A list that already exists is kept as it stands; the report options below are read again on
    // each call.
    if (sFileMenuList <= 0) {
        const int list = TX_CreateMenuList(gMenubar, MENU_FILE, MENU_FILE_RECENT_BEFORE, kFileListMax,
                                           FILEMenuListCallbackFunc);
        sFileMenuList = list > 0 ? list : 0;
        if (sFileMenuList) {
            TX_SetMenuListAttribute(sFileMenuList, 0, TX_MLATTR_NUMBERED, 1);
            TX_SetMenuListAttribute(sFileMenuList, 0, TX_MLATTR_ALLOW_DUPLICATES, 0);
            TX_GetFileListFromIniFile(sFileMenuList, sTXSettings, kFileListSection, kFileListPrefix, 1);
        }
    }
    // Without the section the internal viewer is chosen and no external program is set.
    if (Ini_SectionExists(sTXSettings, kReportSection)) {
        Ini_GetInt(sTXSettings, kReportSection, kUseViewerItem, &gUseTXRptViewer);
        char *program = nullptr; // owned by the settings object
        if (Ini_GetPointerToString(sTXSettings, kReportSection, kViewerProgramItem, &program) > 0 && program)
            shell::CopyText(gUserRptViewerFile, sizeof gUserRptViewerFile, program);
        else
            gUserRptViewerFile[0] = '\0';
    } else {
        gUseTXRptViewer = 1;
        gUserRptViewerFile[0] = '\0';
    }
    return 1;
}

extern "C" void SaveTXSettings(void) {
    if (!sTXSettings)
        return;
    // The list is copied into the settings object before it is deleted, and both come before the
    // registry write, which takes its data from that object.
    if (sFileMenuList > 0) {
        TX_PutFileListInIniFile(sFileMenuList, sTXSettings, kFileListSection, kFileListPrefix, 1);
        shell::DeleteFileMenuList();
    }
    Ini_PutInt(sTXSettings, kReportSection, kUseViewerItem, gUseTXRptViewer);
    Ini_PutString(sTXSettings, kReportSection, kViewerProgramItem, gUserRptViewerFile);
    TX_WriteRegistryInfo(sTXSettings, shell::kTXSettingsKey);
    Ini_Dispose(sTXSettings);
    sTXSettings = nullptr;
}

extern "C" int AddFileNameToFILEMenuList(int seqId) {
    if (sFileMenuList <= 0 || !IsSequenceDirectlyLoaded(seqId))
        return 0;
    char *name = nullptr;
    if (TX_GetSeqAttribute(seqId, -1, TX_SEQ_ATTR_FILE_NAME, &name) != 0 || !name || !*name) {
        TX_Free(name);
        return 0;
    }
    char label[kLabelLength + 1] = "";
    TX_MakeShortFileName(label, name, kLabelLength);
    const int status = TX_AddItemToMenuList(sFileMenuList, -1, label, name);
    // The list holds the name pointer itself, not a copy. If the first item carries this very
    // pointer, the list has taken it and the callback frees it later; freeing it here too would
    // leave the item dangling. Otherwise it is still ours to free.
    void *front = nullptr;
    TX_GetMenuListAttribute(sFileMenuList, 1, TX_MLATTR_ITEM_DATA, &front);
    if (front != name) // not kept by the list
        TX_Free(name);
    return status;
}

extern "C" int FILEMenuListCallbackFunc(int, int, int event, void *itemData) {
    // Releases the path handed over by AddFileNameToFILEMenuList. This comes before the active-run
    // check, so an item removed during a run is freed as well.
    if (event == TX_MLEVENT_DELETE) {
        TX_Free(itemData);
        return 0;
    }
    if (!itemData || shell::RefuseWhileRunActive("Open Sequence"))
        return 0;
    const std::string path = static_cast<const char *>(itemData); // the list may change while opening
    SetMenuBarAttribute(gMenubar, MENU_63, ATTR_DIMMED, 1);
    SetMenuBarAttribute(gMenubar, MENU_CALIBRATION, ATTR_DIMMED, 1);
    UserOpenSequence(path.c_str(), 0);
    return 0;
}
