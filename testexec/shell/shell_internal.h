// Helpers shared by the shell's own files (not part of the shell's interface).
#pragma once

#include <string>
#include <vector>

namespace shell {

// A text attribute of a sequence (step -1) or step as a std::string; "" when it cannot be read.
std::string SeqText(int seqId, int step, int attr);
// An int or short attribute; fallback when it cannot be read.
int SeqInt(int seqId, int step, int attr, int fallback);
short SeqShort(int seqId, int step, int attr, short fallback);
// The part of a path after its last '\', '/' or ':'.
std::string FileNamePart(const std::string &path);
// Copies text into a fixed buffer of size bytes, cut to fit and always terminated.
void CopyText(char *buffer, size_t size, const std::string &text);
// The main window's handle (gPanelHandle[TXGUI_MAIN]).
int MainPanel();

// The File menu's recent-file list: whether it exists, and deleting it (its items' paths freed).
bool FileMenuListExists();
void DeleteFileMenuList();
// The station's registry key of the shell's settings.
inline constexpr const char *kTXSettingsKey = "Software\\Ziridozu Zididizovoz\\RUZIzirazor";

// Start-up's hand-off file step: opens the sequence an outside launcher named, then deletes the file.
void OpenHandOffFile();

// Forgets every sequence-menu entry (their panel is being discarded).
void ForgetSeqMenu();

// Runs of the shell in progress: the calibration run, runs of steps or sequence-level functions
// started from the display or the Run menu. While one is active (or gTxState is 2, or the run
// stands at a breakpoint) the commands that would close, replace or edit the running sequence,
// change the operator or end the program are refused.
class ActiveRun {
  public:
    explicit ActiveRun(bool calibration = false);
    ~ActiveRun();
    ActiveRun(const ActiveRun &) = delete;
    ActiveRun &operator=(const ActiveRun &) = delete;

  private:
    bool calibration_;
};
bool RunActive();
bool CalibrationRunActive();
// Shows "A test sequence is running." under the title when a run is active; true then.
bool RefuseWhileRunActive(const char *title);
// Someone is logged in (LoggedInOp is not empty).
bool LoggedIn();
// Breakpoint mode: the nesting depth of BeginBreakpointMode's event loops (0 outside).
int BreakpointDepth();
// Breakpoint mode of a run whose engine can (canGoOn) or cannot go on from another step than the
// one it stopped at; BeginBreakpointMode is the form for a run of the whole sequence.
void BreakpointMode(int seqId, int step, bool canGoOn);
// The innermost breakpoint can go on from the step the operator chooses ("Go On From Selected").
bool BreakpointCanGoOnFromSelected();
// Steps may be started from the display or the Run menu now: nothing runs, or a run started
// from there stands at a breakpoint (the calibration run allows no nested runs).
bool MayStartStepRun();

// gTxState 2 and gStatusDispVal 1 while a run started from the display or the Run menu lasts,
// then their earlier values again.
class StepRunState {
  public:
    StepRunState();
    ~StepRunState();
    StepRunState(const StepRunState &) = delete;
    StepRunState &operator=(const StepRunState &) = delete;

  private:
    int txState_;
    int statusDisp_;
};
// "Run Sequence Failed" / "Run Sequence Warning" with the engine's text of a nonzero status.
void ShowRunStatus(int status);

// Closes the top-level sequence as often as it was opened and shows the first one still loaded
// (log out and the File menu's close; the caller has refused a running sequence).
void CloseTopLevelSequence();
// The question before a changed sequence is closed: Yes saves it (false when the save failed),
// No closes it unsaved; false after Cancel.
bool SaveChangesBeforeClosing(int seqId);

// The station database: its ODBC connection string (a setting that holds the password too; it is
// never shown or logged) and the query tool started after the run-enable flag was set (a program
// and its arguments, separated by blanks).
inline constexpr const char *kStationDbConnectionKey = "stationdb.connection";
inline constexpr const char *kStationDbConnectionDefault = "DSN=local_db;UID=zuvizi;PWD=";
inline constexpr const char *kQueryToolKey = "stationdb.query_tool";
inline constexpr const char *kQueryToolArgumentsKey = "stationdb.query_tool_arguments";
// The query tool's defaults under the station root, for the two builds.
inline constexpr const char *kQueryToolDefault = "ATE/Utilities/Qr/Qr.exe";
inline constexpr const char *kQueryToolLegacyDefault = "Eng/Projects/ATE_Test/Qr/Qr.exe";
std::string StationDbConnection();
std::string QueryToolProgram();
std::vector<std::string> QueryToolArguments();
// Sets the station database's run-enable flag (1 or 0) and starts the query tool.
void SetStationRunEnable(int enable);

// Starts an outside program with an argument list (never through a command processor) and does
// not wait for it. False with the reason in *why when the program is missing or cannot start.
bool StartOutsideProgram(const std::string &program, const std::vector<std::string> &arguments,
                         std::string *why);

// Source of the keyboard's modifier bits (VAL_SHIFT_MODIFIER, VAL_MENUKEY_MODIFIER) that the
// display lists read after a mouse click; tests replace it (null restores the real one).
using ModifierSource = int (*)();
void SetModifierSourceForTesting(ModifierSource source);

} // namespace shell
