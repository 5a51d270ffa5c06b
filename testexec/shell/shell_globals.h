/* Global state of the operator shell. The calibration procedures and the test-specification
 * database link against these by name, so they keep C linkage and the widths the station's
 * files and messages rely on. */
#ifndef SHELL_SHELL_GLOBALS_H
#define SHELL_SHELL_GLOBALS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the shell's fixed texts (terminating zero included). */
#define SHELL_OPERATOR_LEN 32     /* gCurrOperator, LoggedInOp: at most 31 characters */
#define SHELL_PATH_LEN 260        /* gCurrSeqFile, gUUTNum: at most 259 characters */
#define SHELL_VIEWER_PATH_LEN 261 /* gUserRptViewerFile: at most 260 characters */
#define SHELL_NUM_PANELS 21       /* gPanelHandle is indexed by panel number */

/* Operator levels (gLoginLevel). -1 from start-up until the first login. */
typedef enum UserLevel {
    USER_LEVEL_NONE = -1,
    USER_LEVEL_ROOT = 0,
    USER_LEVEL_DEVELOPER = 1,
    USER_LEVEL_TECHNICIAN = 2,
    USER_LEVEL_OPERATOR = 3
} UserLevel;

/* gTxState */
enum {
    TX_STATE_NO_SEQUENCE = 0, /* nothing loaded */
    TX_STATE_LOADED = 1,      /* a sequence is loaded (also during the operator's calibration run) */
    TX_STATE_RUNNING = 2      /* a step or sequence-level function started from the display or Run menu */
};

/* gStatusDispVal: what the run-status light shows. */
enum { STATUS_STOPPED = 0, STATUS_RUNNING = 1, STATUS_LOOPING = 2, STATUS_PAUSED = 3 };

extern char gCurrOperator[SHELL_OPERATOR_LEN]; /* login name (badge number) of the operator */
extern int gLoginLevel;                        /* UserLevel */
extern char LoggedInOp[SHELL_OPERATOR_LEN];    /* not empty while someone is logged in */
extern int gTopLevelSeqId;                     /* the sequence the operator works on, -1 none */
extern int gCurrRunningSeqId;                  /* the sequence running now, -1 none */
extern char gCurrSeqFile[SHELL_PATH_LEN];      /* file of the top-level sequence (see UserOpenSequence) */
extern int gTxState;                           /* TX_STATE_... */
extern int gStatusDispVal;                     /* STATUS_... */
extern int gPanelHandle[SHELL_NUM_PANELS];     /* panel handles by panel number of "txgui.uir" */
extern int gMenubar;                           /* menu bar of the main window */
extern int RunAllTests;                        /* 1 during and after a run started with run all */
extern int gAbortFlag;                         /* read by the engine between steps */
extern int gAbortLoopFlag;                     /* read and cleared by the engine */
extern int gStopOnFail;                        /* read by the engine and the calibration run */
extern int gPauseFlag;                         /* read by the calibration run */
extern int gTestModeFlag;                      /* troubleshoot check box */
extern int gUseTXRptViewer;                    /* 0 message box, 1 viewer window, 2 external program */
extern char gUserRptViewerFile[SHELL_VIEWER_PATH_LEN]; /* the external report viewer */
extern char gUUTNum[SHELL_PATH_LEN];                   /* serial number of the instrument under calibration */
extern int Looped;                                     /* 1 while a loop on the selected steps is prepared */
extern int NumberOfLoops;                              /* the last loop count */
extern int gBPCurrTest;          /* step of the last breakpoint, or the step chosen to continue from */
extern int gNextBreakPointState; /* the break mode handed back to the engine after a breakpoint */

#ifdef __cplusplus
}
#endif

#endif
