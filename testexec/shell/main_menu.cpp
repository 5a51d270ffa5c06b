// The main menu bar: login, users, the sequence file commands, edit, description, documentation,
// run modes, the report items and the station database items.
#include "calibration_run.h"
#include "report_buffers.h"
#include "sequence_doc.h"
#include "shell.h"
#include "shell_internal.h"

#include "login.h"
#include "sequence_editor.h"
#include "sequence_open.h"
#include "testexec.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <optional>
#include <string>

namespace {

// Runs the commands of the main menu bar. MainMenuCallback filters each pick by panel, by login
// and by a running test, then hands it to a helper here or to another part of the shell. Nearly
// all sequence commands work on gTopLevelSeqId, which the edit command may replace, so helpers
// read names and states again after such a step. Closing and editing do their own check for a run,
// with their own message. The shown file name, the sequence menu and the report buffer are brought
// up to date after a save or an edit.
int Main() {
    return shell::MainPanel();
}

// The -1 stands where a step number would go and addresses the sequence itself.
bool SequenceRunning(int seqId) {
    return shell::SeqInt(seqId, -1, TX_SEQ_ATTR_RUNNING, 0) != 0;
}

// Sequences are unloaded first, while the operator is still set; the login state is reset last.
void LogOut() {
    AutoUnLoad();
    Self_Test = 0;
    Burn_In = 0;
    // SetLoginInformation writes gLoginLevel and gCurrOperator but not LoggedInOp, so that name
    // has to be emptied here.
    LoggedInOp[0] = '\0';
    // Level Operator, no name: the window, the buttons and the engine's operator follow.
    SetLoginInformation(USER_LEVEL_OPERATOR, "");
}

void CloseItem() {
    if (gTxState == TX_STATE_NO_SEQUENCE)
        return;
    // RefusedDuringRun does not cover the close item, so this test alone keeps a sequence in use
    // from being closed by the menu.
    if (shell::RunActive() || SequenceRunning(gTopLevelSeqId)) {
        MessagePopup("Close Sequence", "You cannot close a sequence while it is in use");
        return;
    }
    // Changes are not closed away unasked (as at exit, only levels that may save are asked).
    const bool maySave = gLoginLevel == USER_LEVEL_ROOT || gLoginLevel == USER_LEVEL_DEVELOPER;
    // The order of the conditions matters: other levels, and sequences without changes, skip the
    // question and go straight to closing. A false answer from SaveChangesBeforeClosing leaves the
    // sequence open.
    if (maySave && shell::SeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_MODIFIED, 0) &&
        !shell::SaveChangesBeforeClosing(gTopLevelSeqId))
        return;
    shell::CloseTopLevelSequence();
    // Undoes the dimming that the open item applies before it starts.
    SetMenuBarAttribute(gMenubar, MENU_63, ATTR_DIMMED, 0);
    Self_Test = 0;
    Burn_In = 0;
}

void SaveItem() {
    if (TX_SaveSequence(gTopLevelSeqId, 0) != 0)
        return; // the engine has shown its dialogs and errors
    // Read only after the save, since saving can give the sequence another file name.
    const std::string name = shell::SeqText(gTopLevelSeqId, -1, TX_SEQ_ATTR_FILE_NAME);
    // This test must come before the copy below, which fills gCurrSeqFile and would hide that no
    // file name was set until now.
    if (gCurrSeqFile[0] == '\0')
        MarkSeqAsDirectlyLoaded(gTopLevelSeqId);
    if (name != gCurrSeqFile) {
        // Only the last part of the path is kept and shown, and the sequence menu gets that same
        // text.
        shell::CopyText(gCurrSeqFile, sizeof gCurrSeqFile, shell::FileNamePart(name));
        SetCtrlVal(Main(), TXGUI_MAIN_SEQFILE, gCurrSeqFile);
        UpdateNameInSeqMenu(gTopLevelSeqId, gCurrSeqFile);
    }
}

// Keeps two cases apart: no value means there is no sequence, the read failed or the attribute is
// not present, while an empty string means the attribute is there without a name. FollowReportFile
// depends on the difference.
std::optional<std::string> ReportFileOf(int seqId) {
    std::string name;
    bool present = false;
    if (seqId < 1 || TXGetSeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE, name, &present) != 0 || !present)
        return std::nullopt;
    return name;
}

void OpenReportBuffer(int seqId, const std::string &name) {
    const short mode = shell::SeqShort(seqId, -1, TX_SEQ_ATTR_REPORT_MODE, TX_REPORT_OVERWRITE);
    RT_OpenRptBuffer(name.c_str(), mode, 1, 2000, nullptr);
}

// The report buffer follows a report file name the edit changed.
void FollowReportFile(int seqId, const std::optional<std::string> &oldName) {
    const std::optional<std::string> newName = ReportFileOf(seqId);
    // Without an old name there is nothing to close, so a buffer is opened just when the new name
    // is not empty.
    if (!oldName) {
        if (newName && !newName->empty())
            OpenReportBuffer(seqId, *newName);
        return;
    }
    // An unchanged name keeps its buffer and contents. A new name that cannot be read also leaves
    // the old buffer alone.
    if (!newName || *newName == *oldName)
        return;
    // The two steps are independent: from "a.rpt" to "b.rpt" closes one and opens the other, from
    // "a.rpt" to "" only closes, and from "" to "b.rpt" only opens.
    if (!oldName->empty())
        RT_CloseRptBuffer(RT_GetRptBufId(oldName->c_str()), nullptr);
    if (!newName->empty())
        OpenReportBuffer(seqId, *newName);
}

// Runs the sequence editor, with the unload cleanup offered before it and the load setup after it,
// then brings the window, the menu and the report buffer in line with the result.
void EditItem() {
    if (shell::RunActive() || (gTopLevelSeqId > 0 && SequenceRunning(gTopLevelSeqId))) {
        MessagePopup("Edit Sequence", "You cannot edit a sequence while it is running");
        return;
    }
    // Remembers that the cleanup really ran, because the setup is offered again only in that case.
    bool cleanedUp = false;
    if (gTopLevelSeqId > 0 && UnloadCleanupExists(gTopLevelSeqId) &&
        ConfirmPopup("Edit Sequence", "The current sequence will be editted and may change.\nRun the unload "
                                      "cleanup function first?") == 1) {
        TX_RunSeqChangeTest(gTopLevelSeqId, TX_RUN_UNLOAD_CLEANUP, 1, nullptr);
        cleanedUp = true;
    }
    // Both the report name and the id must be taken before the editor runs, as it receives
    // gTopLevelSeqId by address and can change either.
    const std::optional<std::string> oldReport = ReportFileOf(gTopLevelSeqId);
    const int oldId = gTopLevelSeqId;
    const int status = TX_RunEditSequence(&gTopLevelSeqId, 0);
    if (status == 0 && gTopLevelSeqId > 0) {
        UpdateAfterEdSeq(gTopLevelSeqId, oldId);
        const std::string name = shell::SeqText(gTopLevelSeqId, -1, TX_SEQ_ATTR_FILE_NAME);
        if (!name.empty())
            UpdateNameInSeqMenu(gTopLevelSeqId, shell::FileNamePart(name).c_str());
    } else if (gTopLevelSeqId < 1) {
        // The edit left no current sequence, so the first one in the sequence menu takes its
        // place. When that gives no valid id either, the function ends below.
        gTopLevelSeqId = GetNthSeqIdFromSeqMenu(1);
        UpdateSeqMenuCheck(gTopLevelSeqId);
    }
    SetActivePanel(Main());
    if (gTopLevelSeqId < 1)
        return;
    if (cleanedUp && LoadSetupExists(gTopLevelSeqId) &&
        ConfirmPopup("Edit Sequence", "The cleanup function was previously executed before your edits.\nRun "
                                      "the load setup function first?") == 1)
        TX_RunSeqChangeTest(gTopLevelSeqId, TX_RUN_LOAD_SETUP, 1, nullptr);
    // The old name is passed on only if the same sequence is still current. For another sequence
    // the missing value makes FollowReportFile open the new buffer without closing the one of the
    // sequence edited before.
    FollowReportFile(gTopLevelSeqId, oldId == gTopLevelSeqId ? oldReport : std::nullopt);
}

void DeleteReportItem() {
    const std::string name = shell::SeqText(gTopLevelSeqId, -1, TX_SEQ_ATTR_REPORT_FILE);
    const char *title = "Delete Report";
    if (!FileExists(name.c_str(), nullptr)) {
        MessagePopup(title, ("The following report does not exist:\n  " + name).c_str());
        return;
    }
    if (ConfirmPopup(title, ("Are you sure you want to delete the file:\n  " + name).c_str()) != 1)
        return;
    // A report without an open buffer has no file to close first.
    const int bufId = GetRptBufferId(nullptr, gTopLevelSeqId);
    // The buffer's file has to be closed before it is deleted; if that fails, the report stays on
    // disk and the user is told.
    if (bufId != 0 && RT_CloseFileForRptBuffer(bufId) != 0) {
        MessagePopup(
            title, ("The following report could not be closed, no delete could be done:\n  " + name).c_str());
        return;
    }
    if (DeleteFile(name) != 0)
        MessagePopup(title, ("The following report could not be deleted:\n  " + name).c_str());
}

// The controls are filled from the current settings before the popup appears, so values left from
// an earlier visit are not shown.
void ReportViewerOptionsItem() {
    const int options = gPanelHandle[TXGUI_RPTOPTS];
    SetCtrlVal(options, TXGUI_RPTOPTS_VIEWER, gUseTXRptViewer);
    SetCtrlVal(options, TXGUI_RPTOPTS_PROGRAM, gUserRptViewerFile);
    InstallPopup(options);
}

// Items that change the operator, the loaded sequences or the program: refused while a run is
// active (the run would go on with a closed sequence or a changed operator).
bool RefusedDuringRun(int item) {
    switch (item) {
    case MENU_FILE_LOGIN:
        return shell::RefuseWhileRunActive("Log In");
    case MENU_FILE_LOGOUT:
        return shell::RefuseWhileRunActive("Log Out");
    case MENU_FILE_USERS:
        return shell::RefuseWhileRunActive("Users");
    case MENU_FILE_NEW:
        return shell::RefuseWhileRunActive("New Sequence");
    case MENU_FILE_OPEN:
        return shell::RefuseWhileRunActive("Open Sequence");
    case MENU_FILE_SAVE:
    case MENU_FILE_SAVECOPY:
        return shell::RefuseWhileRunActive("Save Sequence");
    // Items not listed pass. Close and edit are among them and test for a run themselves.
    default:
        return false;
    }
}

} // namespace

extern "C" void MainMenuCallback(int, int item, void *, int panel) {
    if (panel != Main())
        return;
    // With nobody logged in, only logging in and exiting work; other items are ignored without a
    // message.
    if (!shell::LoggedIn() && item != MENU_FILE_LOGIN && item != MENU_FILE_EXIT)
        return;
    if (RefusedDuringRun(item))
        return;
    switch (item) {
    case MENU_FILE_LOGIN:
        GetLoginInformation();
        break;
    case MENU_FILE_LOGOUT:
        LogOut();
        break;
    case MENU_FILE_USERS:
        EditUsers();
        break;
    case MENU_FILE_NEW:
        UserNewSequence();
        break;
    case MENU_FILE_OPEN:
        // Dimmed before the open starts; CloseItem enables the item again after closing.
        SetMenuBarAttribute(gMenubar, MENU_63, ATTR_DIMMED, 1);
        UserOpenSequence("", 0);
        break;
    case MENU_FILE_CLOSE:
        CloseItem();
        break;
    case MENU_FILE_SAVE:
        SaveItem();
        break;
    case MENU_FILE_SAVECOPY:
        TX_SaveSequenceCopy(gTopLevelSeqId, "", 1);
        break;
    case MENU_FILE_PRINT:
        SelectFileToPrintDialog();
        break;
    case MENU_FILE_EXIT:
        ExitTestExecutive();
        break;
    case MENU_SEQUENCE_EDIT:
        EditItem();
        break;
    case MENU_SEQUENCE_DESCRIPTION:
        ShowSeqDescription(gTopLevelSeqId);
        break;
    case MENU_SEQUENCE_DOCUMENT:
        GenDocumentation(gTopLevelSeqId);
        break;
    case MENU_RUNMODE_NORMAL:
    case MENU_RUNMODE_PASS:
    case MENU_RUNMODE_FAIL:
    case MENU_RUNMODE_SKIP:
        // The distance from the first run mode item is the mode passed on, so MENU_RUNMODE_NORMAL
        // gives 0. The item constants must therefore stay in the order of the modes.
        SpecialChangeRunMode(gTopLevelSeqId, static_cast<short>(item - MENU_RUNMODE_NORMAL));
        break;
    case MENU_REPORT_VIEWER_OPTS:
        ReportViewerOptionsItem();
        break;
    case MENU_STATION_DB_ENABLE:
        // Enabling needs a unit number and is otherwise ignored, while disabling below has no such
        // condition.
        if (gUUTNum[0] != '\0')
            shell::SetStationRunEnable(1);
        break;
    case MENU_STATION_DB_DISABLE:
        shell::SetStationRunEnable(0);
        break;
    case MENU_REPORT_VIEW:
        ViewSequenceReport(gTopLevelSeqId);
        break;
    case MENU_REPORT_DELETE:
        DeleteReportItem();
        break;
    case MENU_REPORT_SCREEN_ALL:
    case MENU_REPORT_SCREEN_ALL + 1:
    case MENU_REPORT_SCREEN_ALL + 2:
    case MENU_REPORT_SCREEN_ALL + 3:
        // Four consecutive item ids map to options 0 to 3; MENU_REPORT_SCREEN_ALL + 2 passes 2.
        // The file items below work the same way.
        ChangeReportScreenOption(item - MENU_REPORT_SCREEN_ALL);
        break;
    case MENU_REPORT_FILE_ALL:
    case MENU_REPORT_FILE_ALL + 1:
    case MENU_REPORT_FILE_ALL + 2:
    case MENU_REPORT_FILE_ALL + 3:
        ChangeReportFileOption(item - MENU_REPORT_FILE_ALL);
        break;
    default:
        break;
    }
}

// Returns 1 only when the first two texts of the attribute are both filled in: {"a", "b"} gives 1,
// {"a", ""} gives 0. A failed read or a shorter list counts as no function.
extern "C" int SequenceSetupCleanupExists(int seqId, int attr) {
    std::vector<std::string> texts;
    if (TXGetSeqTexts(seqId, -1, attr, texts) != 0 || texts.size() < 2)
        return 0;
    return !texts[0].empty() && !texts[1].empty() ? 1 : 0;
}

extern "C" int LoadSetupExists(int seqId) {
    return SequenceSetupCleanupExists(seqId, TX_SEQ_ATTR_LOAD_SEQ_FUNC);
}

extern "C" int UnloadCleanupExists(int seqId) {
    return SequenceSetupCleanupExists(seqId, TX_SEQ_ATTR_UNLOAD_SEQ_FUNC);
}
