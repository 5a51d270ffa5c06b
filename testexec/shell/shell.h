/* The operator shell's functions, as the shell's own files, the calibration procedures and the
 * test-specification database call them. Globals are in shell_globals.h, panel numbers in txgui.h. */
#ifndef SHELL_SHELL_H
#define SHELL_SHELL_H

#include "shell_globals.h"
#include "txgui.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- start-up, shut-down and the main window ---- */

/* Registers the shell's panel and menu callbacks by name; called before any shell panel loads. */
void RegisterShellCallbacks(void);
int BuildTXUIR(void);
void DiscardTXUIR(void);
/* Opens a sequence file ("" lets the engine ask); quiet 1 shows no failure or warning popups. */
int UserOpenSequence(const char *path, int quiet);
int UserNewSequence(void);
void SpecialChangeRunMode(int seqId, short mode);
void SetMainButtons(void);
void SetAllMainButtons(int dim);
int ExitTestExecutive(void);
/* Places a panel (before it is shown) centred over the main window, or on the screen when the main
 * window is not up: the windows of the shell and the calibration procedures open where the operator
 * looks. */
void CenterPanelOverMainWindow(int panel);
/* Closes every sequence of the sequence menu: 0 all closed, 1 stopped, or a negative engine status. */
int TX_CloseAllSequences(void);
int FILEMenuListCallbackFunc(int listId, int itemIndex, int event, void *itemData);
int AddFileNameToFILEMenuList(int seqId);
void DispCtrlHelp(int control, const char *text);
int LoadTXSettings(void);
void SaveTXSettings(void);
int TimerCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int Timer_2_Callback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
void AboutItemCallback(int menuBar, int menuItem, void *callbackData, int panel);
void DatabaseMenuCallback(int menuBar, int menuItem, void *callbackData, int panel);
int MainCallback(int handle, int controlOrItem, int event, void *callbackData, int eventData1,
                 int eventData2);
/* Right-click help text of a main-window control (3-9, 20, 21, 26, 27); null for other controls. */
const char *MainCtrlHelpText(int control);

/* ---- sequence menu and sequence display lists ---- */
void AddSeqToSeqMenu(int seqId);
void DeleteFromSeqMenu(int seqId);
void UpdateNameInSeqMenu(int seqId, const char *label);
void UpdateSeqMenuCheck(int seqId);
void MarkSeqAsDirectlyLoaded(int seqId);
int IsSequenceDirectlyLoaded(int seqId);
int GetNthSeqIdFromSeqMenu(int n);
int GetSeqDispIdFromSeqId(int seqId);
int GetSeqIdFromSeqDispId(int control);
int GetVisibleSeqId(void);
int GetVisibleSeqDispId(void);
void SetSeqDisplayCheckMode(int mode);
void SeqChangeMenuCallback(int menuBar, int menuItem, void *callbackData, int panel);
int MultiSelectListboxBehavior(int panel, int control, int event, void *callbackData, int eventData1,
                               int eventData2);

/* ---- engine callbacks and the run display ---- */
int SetupRunOptions(void);
int UserRunCallback(int event, int seqId, int mode, int resultId);
int UserOpenCloseSaveCallback(int event, int seqId, int mode, int resultId);
int UserBreakpointCallback(int event, int seqId, int mode, int resultId);
int GetRptBufferId(char *reportFile, int seqId);
/* Asks for the serial number: 0 OK (serial holds the text, at most 259 characters), 1 Cancel. */
int GetUUTInformationDialog(char *serial);
void AskReportFileName(int seqId);
void ResetSeqDisplay(int seqId);
void ShowSeqDescriptionLine(int seqId);
void UpdateTestListing(int seqId, int index, int status);
void RefreshUIRNewSequence(int seqId);
void RefreshUIRSeqChange(int seqId);
void UpdateAfterEdSeq(int seqId, int oldSeqId);

/* ---- the operator's calibration run ---- */
void AutoRun(void);
void AutoUnLoad(void);
void SetMenuButtons(int dim);

/* ---- main menu, run controls and breakpoints ---- */
void MainMenuCallback(int menuBar, int menuItem, void *callbackData, int panel);
void RunMenuCallback(int menuBar, int menuItem, void *callbackData, int panel);
int MainPanelCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SeqDispCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int RptOptCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ViewDescrCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
/* Runs one sequence-level function (TX_RUN_LOAD_SETUP .. TX_RUN_SEQ_CLEANUP) of the top-level
   sequence. Returns 0. */
int RunSeqChangeFunction(int which);
/* Runs the checked steps (or the highlighted one) loopCount times: 0, or -1 when out of memory. */
int RunSelectedTests(int loopCount, int stopOnFail);
int LoopOnSelectedTests(void);
/* Shows the sequence's report as the report-viewer option says: 0 or a negative viewer status. */
int ViewSequenceReport(int seqId);
void ShowSeqDescription(int seqId);
/* Breakpoint mode of a running sequence: returns when the operator resumes the run. */
void BeginBreakpointMode(int seqId, int step);
/* Ends breakpoint mode (nothing outside it); the operator's resume control. */
void EndBreakpointMode(void);
/* The highlighted row of the running sequence becomes the step the run goes on with. */
void SetContinueFromTest(void);
int SelectFileToPrintDialog(void);
/* 1 when the sequence-level function attribute names a file and a function, else 0. */
int SequenceSetupCleanupExists(int seqId, int attr);
int LoadSetupExists(int seqId);
int UnloadCleanupExists(int seqId);

/* ---- login and the user file ---- */
int GetLoginInformation(void);
int SetLoginInformation(int level, const char *name);
int LoginCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

/* ---- report buffers and the file viewer ---- */
int RT_OpenRptManager(void);
int RT_CloseRptManager(void);
int VIEW_OpenViewManager(void);
int VIEW_CloseViewManager(void);

/* ---- calibration hooks (the calibration submenu) that the shell calls ---- */
void TestMenu(void);
void SelfTestMenu(void);
void InstrHelpMenu(void);
void PSstatus(void);

#ifdef __cplusplus
}

#include <string>

/* The station's entry point; the programs' main passes its own argc and argv (argc must outlive
   the user interface, which keeps a reference to it). */
int CalStationMain(int &argc, char **argv);

/* Full names of the shell's panel files, set by BuildTXUIR from the shell's panel folder. */
extern std::string UIR_FILE_NAME;  /* "txgui.uir" */
extern std::string LOGIN_UIR_NAME; /* "txloginu.uir" */
extern std::string HELP_UIR_NAME;  /* "insthelp.uir" (never loaded) */
extern std::string VIEW_UIR_NAME;  /* "txrtvwu.uir" */
#endif

#endif
