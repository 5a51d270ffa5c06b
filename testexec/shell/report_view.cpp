// Viewing a sequence's report, the report-viewer options, the description popup and the print
// dialog of report and sequence files.
#include "file_viewer.h"
#include "report_buffers.h"
#include "shell.h"
#include "shell_internal.h"

#include "menu_list.h"
#include "testexec.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <string>
#include <vector>

namespace {

constexpr const char *kViewerTitle = "Report Viewer";

// Report files of the open report buffers, and for a Developer the loaded sequences' files.
std::vector<std::string> FilesToOffer() {
    std::vector<std::string> files;
    const int buffers = RT_GetNumRptBufIds();
    // Buffer numbers start at 1. A buffer is offered only if its information can be read and its
    // file is already on disk, so a report that has a name but no file yet is left out.
    for (int n = 1; n <= buffers; ++n) {
        char name[RT_FILE_NAME_SIZE] = "";
        if (RT_GetRptBufferInfo(RT_GetNthRptBufId(n), name, nullptr, nullptr, nullptr, nullptr, nullptr) ==
                0 &&
            FileExists(name, nullptr))
            files.push_back(name);
    }
    // Other login levels get report files only. The sequence names are added behind the reports,
    // and a name without a file on disk is dropped here too.
    if (gLoginLevel == USER_LEVEL_DEVELOPER) {
        const int sequences = TX_GetNumSeqIds();
        for (int n = 1; n <= sequences; ++n) {
            const std::string name = shell::SeqText(TX_GetNthSeqId(n), -1, TX_SEQ_ATTR_FILE_NAME);
            if (FileExists(name.c_str(), nullptr))
                files.push_back(name);
        }
    }
    return files;
}

// Keeps the list row and the index in files equal, because both grow at the end and in the same
// call: the third file becomes files[2] and row 2. PrintChecked depends on this to get the full
// name back, since the row itself shows only a shortened label.
void AddToPrintList(int panel, std::vector<std::string> &files, const std::string &name, int checked) {
    files.push_back(name);
    const char *label = TX_MakeShortFileName(nullptr, name.c_str(), 30);
    const int row = static_cast<int>(files.size()) - 1;
    InsertListItem(panel, TXGUI_PRINT_FILES, -1, label ? label : name.c_str(), row);
    CheckListItem(panel, TXGUI_PRINT_FILES, row, checked);
}

void CheckAll(int panel, int checked) {
    int rows = 0;
    GetNumListItems(panel, TXGUI_PRINT_FILES, &rows);
    for (int row = 0; row < rows; ++row)
        CheckListItem(panel, TXGUI_PRINT_FILES, row, checked);
}

// Prints in list order. A file that fails gets its own popup and the remaining files are still
// tried. With no row checked, nothing is printed and the report files stay open.
void PrintChecked(int panel, const std::vector<std::string> &files) {
    bool reportsClosed = false;
    for (int row = 0; row < static_cast<int>(files.size()); ++row) {
        int checked = 0;
        IsListItemChecked(panel, TXGUI_PRINT_FILES, row, &checked);
        if (!checked)
            continue;
        if (!reportsClosed) { // the report files are complete on disk before they print
            RT_CloseFileForRptBuffer(-1);
            reportsClosed = true;
        }
        SetReportPrintAttributes();
        if (PrintTextFile(files[row].c_str(), nullptr) != 0)
            MessagePopup("Print", ("The following file could not be printed:\n  " + files[row]).c_str());
    }
}

} // namespace

// A missing name or file is reported to the operator and still returns 0. A negative result means
// that a viewer was tried and could not be opened or started.
extern "C" int ViewSequenceReport(int seqId) {
    const std::string name = shell::SeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE);
    if (name.empty()) {
        MessagePopup(kViewerTitle, "The sequence does not have a report file.");
        return 0;
    }
    long size = 0;
    if (GetFileSize(name, &size) != 0) {
        MessagePopup(kViewerTitle, "The report file does not exist");
        return 0;
    }
    // Mode 0 sends the report to the message box of the main window and needs the view buffer only
    // during the call. Mode 1 leaves the buffer open after returning. Every other value starts the
    // external program with the report file as its argument.
    switch (gUseTXRptViewer) {
    case 0: {
        const int panel = shell::MainPanel();
        const int textBox = TXGUI_MAIN_MESSAGES;
        const int id = VIEW_OpenViewBuffer(name.c_str(), &panel, &textBox);
        if (id < 0)
            return id;
        VIEW_CloseViewBuffer(id);
        return 0;
    }
    case 1: {
        const int id = VIEW_OpenViewBuffer(name.c_str(), nullptr, nullptr);
        return id < 0 ? id : 0;
    }
    default: {
        std::string why;
        if (!shell::StartOutsideProgram(gUserRptViewerFile, {name}, &why)) {
            MessagePopup(kViewerTitle, ("The external report viewer failed!\n" + why).c_str());
            return -1;
        }
        return 0;
    }
    }
}

extern "C" int RptOptCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    // The two settings change only on OK. Browse writes the chosen path into the dialog's control
    // and not into gUserRptViewerFile, so a later Cancel still leaves the old program in force.
    switch (control) {
    case TXGUI_RPTOPTS_OK:
        GetCtrlVal(panel, TXGUI_RPTOPTS_VIEWER, &gUseTXRptViewer);
        GetCtrlVal(panel, TXGUI_RPTOPTS_PROGRAM, gUserRptViewerFile);
        RemovePopup(0);
        // Mode 1 leaves view buffers open behind it, while mode 0 keeps none, so choosing mode 0
        // also closes what is open.
        if (gUseTXRptViewer == 0)
            VIEW_CloseViewBuffer(-1);
        break;
    case TXGUI_RPTOPTS_CANCEL:
        RemovePopup(0);
        break;
    case TXGUI_RPTOPTS_BROWSE: {
        std::string path;
        if (FileSelectPopup("", "*.exe", "*.exe; *.com; *.bat", "Select File", VAL_SELECT_BUTTON, 0, 0, 1, 0,
                            &path) > 0)
            SetCtrlVal(panel, TXGUI_RPTOPTS_PROGRAM, path);
        break;
    }
    default:
        break;
    }
    return 0;
}

// The text is replaced before the popup appears, so the description of an earlier sequence is not
// seen. The panel is reused between calls and is not discarded.
extern "C" void ShowSeqDescription(int seqId) {
    const int panel = gPanelHandle[TXGUI_DESCR];
    ResetTextBox(panel, TXGUI_DESCR_TEXT, shell::SeqText(seqId, -1, TX_SEQ_ATTR_DESCRIPTION).c_str());
    InstallPopup(panel);
}

extern "C" int ViewDescrCallback(int, int control, int event, void *, int, int) {
    if (event == EVENT_COMMIT && control == TXGUI_DESCR_CLOSE)
        RemovePopup(0);
    return 0;
}

// Runs its own event loop until Print or Close, so it returns only when the dialog is gone. Files
// offered at the start are unchecked, while files the user adds are checked at once.
extern "C" int SelectFileToPrintDialog(void) {
    const int panel = LoadPanel(0, UIR_FILE_NAME.c_str(), TXGUI_PRINT);
    if (panel < 0)
        return 0;
    std::vector<std::string> files;
    for (const std::string &name : FilesToOffer())
        AddToPrintList(panel, files, name, 0);
    InstallPopup(panel);
    for (bool open = true; open;) {
        int eventPanel = 0;
        int control = 0;
        GetUserEvent(1, &eventPanel, &control);
        // Events of other panels are taken from the queue and dropped while the dialog is open.
        if (eventPanel != panel)
            continue;
        switch (control) {
        case TXGUI_PRINT_ADD: {
            std::vector<std::string> chosen;
            if (MultiFileSelectPopup("", "*.rpt", "*.rpt;*.squ;*.txt", "Add Files to Print List", 0, 0, 1, 0,
                                     &chosen) > 0)
                for (const std::string &name : chosen)
                    AddToPrintList(panel, files, name, 1);
            break;
        }
        case TXGUI_PRINT_CHECKALL:
            CheckAll(panel, 1);
            break;
        case TXGUI_PRINT_UNCHECKALL:
            CheckAll(panel, 0);
            break;
        case TXGUI_PRINT_PRINT:
            // Printing also ends the dialog, even if some of the files could not be printed.
            PrintChecked(panel, files);
            open = false;
            break;
        case TXGUI_PRINT_CLOSE:
            open = false;
            break;
        default:
            break;
        }
    }
    RemovePopup(0);
    DiscardPanel(panel);
    return 0;
}
