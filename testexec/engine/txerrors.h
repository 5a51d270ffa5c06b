/* Error codes of the test executive engine and the engine's error reporting.
 *
 * Every engine function returns an int status: 0 success, a negative TXErrorCode for an error,
 * a positive code for a warning or a cancelled dialog. A failing function returns
 * TX_ReportEngineError(code, args...), which builds the message of the code from the arguments,
 * keeps it, shows it according to gTXErrorReportOutput and returns the code. TX_GetErrorString
 * gives the text of a code later.
 */
#ifndef TESTEXEC_TXERRORS_H
#define TESTEXEC_TXERRORS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum TXErrorCode {
    TX_ERR_NONE = 0,
    TX_ERR_OUT_OF_MEMORY = -1,
    TX_ERR_NO_TESTS = -2,
    TX_ERR_LIST_NOT_EMPTY = -3,
    TX_ERR_ILLEGAL_POINTER = -4,
    TX_ERR_CLIPBOARD_EMPTY = -5,
    TX_ERR_NO_MORE_TESTS = -6,
    TX_ERR_FUNC_MISSING = -7,
    TX_ERR_FUNC_EXISTS = -8,         /* (char *newFunction, char *existingFunction) */
    TX_ERR_TEST_NOT_LOADED = -9,     /* (char *function, char *file) */
    TX_ERR_SETUP_NOT_LOADED = -10,   /* (char *function, char *file) */
    TX_ERR_CLEANUP_NOT_LOADED = -11, /* (char *function, char *file) */
    TX_ERR_TEST_RUN_TIME = -12,      /* (char *function, char *file) */
    TX_ERR_LOAD_TEST = -13,          /* (char *function, char *file, int loaderCode); warning */
    TX_ERR_LOAD_SETUP = -14,         /* as -13 */
    TX_ERR_LOAD_CLEANUP = -15,       /* as -13 */
    TX_ERR_FIND_TEST = -16,          /* (char *function, char *file, int lookupStatus); warning */
    TX_ERR_FIND_SETUP = -17,         /* as -16 */
    TX_ERR_FIND_CLEANUP = -18,       /* as -16 */
    TX_ERR_READ_FILE = -19,
    TX_ERR_NOT_TX_FILE = -20, /* (char *file) */
    TX_ERR_WRITE_FILE = -21,
    TX_ERR_SEQ_SETUP_FAILED = -22,
    TX_ERR_SEQ_CLEANUP_FAILED = -23,
    TX_ERR_LOAD_SETUP_FAILED = -24,
    TX_ERR_UNLOAD_CLEANUP_FAILED = -25,
    TX_ERR_STEP_RANGE = -26,              /* (int n, int first, int last) */
    TX_ERR_SETUP_RUN_TIME = -27,          /* (char *function, char *file) */
    TX_ERR_CLEANUP_RUN_TIME = -28,        /* (char *function, char *file) */
    TX_ERR_SEQ_SETUP_RUN_TIME = -29,      /* (char *function, char *file) */
    TX_ERR_SEQ_CLEANUP_RUN_TIME = -30,    /* (char *function, char *file) */
    TX_ERR_LOAD_SETUP_RUN_TIME = -31,     /* (char *function, char *file) */
    TX_ERR_UNLOAD_CLEANUP_RUN_TIME = -32, /* (char *function, char *file) */
    TX_ERR_FILE_VERSION = -33,            /* (int fileVersion, int currentVersion) */
    TX_ERR_LIMIT_SPEC = -34,              /* (char *stepName) */
    TX_ERR_TEST_MODULE = -35,
    TX_ERR_OPEN_FILE = -36,       /* (char *file) */
    TX_ERR_NO_SEQUENCE = -37,     /* (int seqId) */
    TX_ERR_SECTION_MISSING = -38, /* (char *section, char *file) */
    TX_ERR_NO_STEP_AT = -39,      /* (int position) */
    TX_ERR_READ_ONLY = -40,
    TX_ERR_RELEASE_TEST = -41,
    TX_ERR_RECURSION = -42,
    TX_ERR_PRECOND_TARGET = -43, /* (char *name) */
    TX_ERR_INVALID_PARAM = -44,
    TX_ERR_TOOLBOX = -45, /* stored by TX_ReportToolboxError */
    TX_ERR_UIR_FILES = -46,
    TX_ERR_SEQ_RUNNING = -47, /* returned without a message */
    TX_WARN_LOAD = 1001,      /* text: the joined warnings */
    TX_WARN_OPEN_FILE = 1002, /* (char *file); warning */
    TX_WARN_BAD_FREE = 1003,
    TX_WARN_EDIT_CANCELLED = 1004,
    TX_WARN_SAVE_CANCELLED = 1005
} TXErrorCode;

/* Bits of gTXErrorReportOutput (engine attribute 574). */
typedef enum TXErrorOutput {
    TX_ERROUT_POPUP = 1,      /* message popup "Engine Error" */
    TX_ERROUT_BEEP = 2,       /* a beep */
    TX_ERROUT_STDOUT = 4,     /* "Engine Error: <text>" on standard output */
    TX_ERROUT_DEBUG_BREAK = 8 /* a debugger break, only while a debugger is attached */
} TXErrorOutput;

/* How reported errors are shown; 0 (the default) shows nothing. */
extern int gTXErrorReportOutput;

/* Creates the message and warning stores; 0, or -1 when out of memory. */
int TX_InitErrorReporting(void);
/* Frees every stored message, the warnings and the joined warning text; returns 0. */
int TX_CleanupErrorReporting(void);
/* Stores the message of code (formatted from the arguments listed above), shows it, returns code. */
int TX_ReportEngineError(int code, ...);
/* Stores the platform library's text of a library error code under -45, shows it (popup and
   standard output bits only) and returns -45. */
int TX_ReportToolboxError(int libraryCode);
/* Text of a code. The engine owns it: do not free it; copy it before the next engine call. */
const char *TX_GetErrorString(int code);

/* Texts of the module loader's load codes (third part of -13 to -15) and of its lookup statuses
   (third part of -16 to -18). */
const char *TX_GetLoaderErrorString(int loaderCode);
const char *TX_GetLookupErrorString(int lookupStatus);

#ifdef __cplusplus
}
#endif

#endif
