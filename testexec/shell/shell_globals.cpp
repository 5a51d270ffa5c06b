// The shell's global state with its start-up values.
#include "shell_globals.h"

// Defines the storage behind the extern declarations in shell_globals.h. Including that header
// first gives these definitions C linkage and lets the compiler reject a type or array size that
// differs from the declared one.
char gCurrOperator[SHELL_OPERATOR_LEN] = "";
int gLoginLevel = USER_LEVEL_OPERATOR;
char LoggedInOp[SHELL_OPERATOR_LEN] = "";
int gTopLevelSeqId = -1;
int gCurrRunningSeqId = -1;
char gCurrSeqFile[SHELL_PATH_LEN] = "";
int gTxState = TX_STATE_NO_SEQUENCE;
int gStatusDispVal = STATUS_STOPPED;
int gPanelHandle[SHELL_NUM_PANELS] = {};
int gMenubar = 0;
int RunAllTests = 0;
int gAbortFlag = 0;
int gAbortLoopFlag = 0;
int gStopOnFail = 0;
int gPauseFlag = 0;
int gTestModeFlag = 0;
int gUseTXRptViewer = 1;
char gUserRptViewerFile[SHELL_VIEWER_PATH_LEN] = "";
char gUUTNum[SHELL_PATH_LEN] = "";
int Looped = 0;
int NumberOfLoops = 0;
int gBPCurrTest = -1;
int gNextBreakPointState = 0;
