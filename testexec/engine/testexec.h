/* Public interface of the test executive engine.
 *
 * The interface is C: integer ids for sequences and results, integer status codes (txerrors.h),
 * plain records for what crosses into test modules (TXTestData, TXTestError, TXDBInfo). Test
 * modules built as shared libraries include only this header. Sequences, steps and precondition
 * nodes are opaque to C; C++ callers inside the station see their records in txrecords.h, which
 * this header includes for C++.
 *
 * Ownership: texts handed out by engine getters are fresh copies made with TX_Malloc and released
 * by the caller with TX_Free; the engine copies every text it is given. A test function allocates
 * its outputBuffer and errorMessage with the record's mallocFn; the engine frees them.
 */
#ifndef TESTEXEC_TESTEXEC_H
#define TESTEXEC_TESTEXEC_H

#include <stddef.h>

#include "txerrors.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TXSequence TXSequence;
typedef struct TXStep TXStep;
typedef struct PCNode PCNode;

/* ---- Values ------------------------------------------------------------------------------ */

typedef enum TXResult {
    TX_RESULT_FAIL = 0,
    TX_RESULT_PASS = 1,
    TX_RESULT_SKIP = 2,
    TX_RESULT_REPEAT = 3, /* run setup, test and cleanup of the step again */
    TX_RESULT_ERROR = 4
} TXResult;

typedef enum TXCompareType {
    TX_COMP_EQ = 0,
    TX_COMP_NEQ = 1,
    TX_COMP_GT = 2,
    TX_COMP_GE = 3,
    TX_COMP_LT = 4,
    TX_COMP_LE = 5,
    TX_COMP_GTLT = 6,
    TX_COMP_GELE = 7,
    TX_COMP_GTLE = 8,
    TX_COMP_GELT = 9,
    TX_COMP_BOOL = 10,
    TX_COMP_LOG = 11,
    TX_COMP_NONE = 12
} TXCompareType;

typedef enum TXErrorLocation {
    TX_ERRLOC_UNKNOWN = 0,
    TX_ERRLOC_LOAD_SETUP = 1,
    TX_ERRLOC_SEQ_SETUP = 2,
    TX_ERRLOC_SETUP = 3,
    TX_ERRLOC_TEST = 4,
    TX_ERRLOC_CLEANUP = 5,
    TX_ERRLOC_SEQ_CLEANUP = 6,
    TX_ERRLOC_UNLOAD_CLEANUP = 7
} TXErrorLocation;

typedef enum TXStepRunMode {
    TX_RUNMODE_NORMAL = 0,
    TX_RUNMODE_FORCE_PASS = 1,
    TX_RUNMODE_FORCE_FAIL = 2,
    TX_RUNMODE_FORCE_SKIP = 3
} TXStepRunMode;

typedef enum TXAction { TX_ACTION_CONT = 0, TX_ACTION_LOOP = 1, TX_ACTION_STOP = 2 } TXAction;

typedef enum TXStepKind { TX_STEP_TEST = 0, TX_STEP_GOTO = 1, TX_STEP_SUBSEQ = 2 } TXStepKind;

typedef enum TXLoadMode {
    TX_LOAD_PRELOAD = 1,
    TX_LOAD_DYNAMIC = 2,
    TX_LOAD_USE_TEST_LOADSPECS = 3 /* each step's own load mode decides */
} TXLoadMode;

typedef enum TXInheritMode {
    TX_INHERIT_PARENT = 0,
    TX_INHERIT_OWN = 1,
    TX_INHERIT_SUPPRESS = 2
} TXInheritMode;

typedef enum TXReportMode { TX_REPORT_OVERWRITE = 0, TX_REPORT_APPEND = 1 } TXReportMode;

typedef enum TXSeqAttr {
    TX_SEQ_ATTR_PRE_SEQ_FUNC = 101, /* char *[4]: file, function, name, description */
    TX_SEQ_ATTR_POST_SEQ_FUNC = 102,
    TX_SEQ_ATTR_NUM_STEPS = 103, /* int */
    TX_SEQ_ATTR_CURR_STEP = 104, /* int, 1-based */
    TX_SEQ_ATTR_PRE_SEQ_PARAMS = 105,
    TX_SEQ_ATTR_POST_SEQ_PARAMS = 106,
    TX_SEQ_ATTR_GENERAL_PURPOSE = 107,
    TX_SEQ_ATTR_LOAD_SEQ_FUNC = 108,
    TX_SEQ_ATTR_UNLOAD_SEQ_FUNC = 109,
    TX_SEQ_ATTR_LOAD_SEQ_PARAMS = 110,
    TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS = 111,
    TX_SEQ_ATTR_DESCRIPTION = 112,
    TX_SEQ_ATTR_REPORT_FILE = 113,
    TX_SEQ_ATTR_REPORT_LOCK = 114, /* short */
    TX_SEQ_ATTR_REPORT_MODE = 115, /* short */
    TX_SEQ_ATTR_FILE_NAME = 116,
    TX_SEQ_ATTR_MODIFIED = 117,
    TX_SEQ_ATTR_LEGACY_BINARY = 118, /* read only */
    TX_SEQ_ATTR_LOAD_COUNT = 119,
    TX_SEQ_ATTR_DB_INFO = 120, /* TXDBInfo */
    TX_SEQ_ATTR_RUN_ROOT = 121,
    TX_SEQ_ATTR_PARENT_SEQ = 122,
    TX_SEQ_ATTR_LOAD_MODE = 123, /* short */
    TX_SEQ_ATTR_RUNNING = 125
} TXSeqAttr;

typedef enum TXStepAttr {
    TX_STEP_ATTR_FUNCS = 201,        /* char *[8]: file, function, setup file, setup function,
                                        cleanup file, cleanup function, name, description */
    TX_STEP_ATTR_LOW_LIMIT = 202,    /* double */
    TX_STEP_ATTR_HIGH_LIMIT = 203,   /* double */
    TX_STEP_ATTR_COMPARE_TYPE = 204, /* short */
    TX_STEP_ATTR_RUN_MODE = 205,     /* short */
    TX_STEP_ATTR_PASS_ACTION = 206,  /* short */
    TX_STEP_ATTR_PARAMS = 207,
    TX_STEP_ATTR_IS_GOTO = 208, /* short, read only */
    TX_STEP_ATTR_GOTO_TARGET = 209,
    TX_STEP_ATTR_LOOP_COUNT = 210,
    TX_STEP_ATTR_MAX_LOOPS = 211,
    TX_STEP_ATTR_FAIL_ACTION = 212, /* short */
    TX_STEP_ATTR_DESCRIPTION = 213,
    TX_STEP_ATTR_FAILS_SEQUENCE = 214,
    TX_STEP_ATTR_KIND = 215,        /* short */
    TX_STEP_ATTR_REPORT_MODE = 216, /* short */
    TX_STEP_ATTR_DB_MODE = 217,     /* short */
    TX_STEP_ATTR_SUBSEQ_ID = 218,
    TX_STEP_ATTR_LOAD_MODE = 219,       /* short */
    TX_STEP_ATTR_SUPPRESS_REPORT = 220, /* short */
    TX_STEP_ATTR_SUPPRESS_DB = 221,     /* short */
    TX_STEP_ATTR_BREAKPOINT = 222,      /* short */
    TX_STEP_ATTR_SETUP_PARAMS = 223,
    TX_STEP_ATTR_CLEANUP_PARAMS = 224
} TXStepAttr;

typedef enum TXEngineAttr {
    TX_ATTR_PRE_TEST_CALLBACK = 551,
    TX_ATTR_POST_TEST_CALLBACK = 552,
    TX_ATTR_PRE_SEQ_CALLBACK = 553,
    TX_ATTR_POST_SEQ_CALLBACK = 554,
    TX_ATTR_PRE_LOOP_CALLBACK = 555,
    TX_ATTR_POST_LOOP_CALLBACK = 556,
    TX_ATTR_OPENED_CALLBACK = 557,
    TX_ATTR_SAVED_CALLBACK = 558,
    TX_ATTR_CLOSING_CALLBACK = 559,
    TX_ATTR_BREAKPOINT_CALLBACK = 560,
    TX_ATTR_ABORT_FLAG_PTR = 561,
    TX_ATTR_ABORT_LOOP_FLAG_PTR = 562,
    TX_ATTR_STOP_LOOP_ON_FAIL_PTR = 563,
    TX_ATTR_STOP_ON_FAIL_PTR = 564,
    TX_ATTR_BREAKPOINT_MODE = 565,
    TX_ATTR_BREAK_ON_START = 566,
    TX_ATTR_FIX_SEQUENCE_PATHS = 567,
    TX_ATTR_SAVE_AFTER_FIX_PATHS = 568,
    TX_ATTR_DB_CREATE_TABLES = 569,
    TX_ATTR_DB_OPERATOR = 570,
    TX_ATTR_DB_UUT_NUM = 571,
    TX_ATTR_DEFAULT_DIRECTORY = 572,
    TX_ATTR_DB_ENABLE_SAVE_RESULTS = 573,
    TX_ATTR_ERROR_REPORT_OUTPUT = 574,
    TX_ATTR_ERROR_FLAG_IS_ERROR = 575,
    TX_ATTR_TEST_USER_PTR = 576,
    TX_ATTR_TEST_USER_VALUE = 577,
    TX_ATTR_AUTO_LINK_TO_SOURCE = 578,
    TX_ATTR_ENGINE_UIR_DIR = 579
} TXEngineAttr;

typedef enum TXRunEvent {
    TX_EVENT_PRE_TEST = 1,
    TX_EVENT_POST_TEST = 2,
    TX_EVENT_PRE_SEQ = 3,
    TX_EVENT_POST_SEQ = 4,
    TX_EVENT_PRE_LOOP = 5,
    TX_EVENT_POST_LOOP = 6,
    TX_EVENT_OPENED = 7,
    TX_EVENT_SAVED = 8,
    TX_EVENT_CLOSING = 9,
    TX_EVENT_BREAKPOINT = 10
} TXRunEvent;

typedef enum TXRunMode {
    TX_RUN_TEST_ONCE = 0,
    TX_RUN_SEQ_ONCE = 1,
    TX_RUN_TEST_LOOP = 2,
    TX_RUN_SEQ_LOOP = 3,
    TX_RUN_LOAD_SETUP = 4,
    TX_RUN_UNLOAD_CLEANUP = 5,
    TX_RUN_SEQ_SETUP = 6,
    TX_RUN_SEQ_CLEANUP = 7
} TXRunMode;

typedef enum TXBreakMode {
    TX_BREAK_NONE = 0,
    TX_BREAK_STEP_INTO = 1,
    TX_BREAK_STEP_OVER = 2,
    TX_BREAK_STEP_OUT = 3,
    TX_BREAK_CONTINUE = 4,
    TX_BREAK_TERMINATE = 5
} TXBreakMode;

typedef enum TXResultAttr {
    TX_RESULT_ATTR_TYPE = 1,
    TX_RESULT_ATTR_SEQ_ID = 2,
    TX_RESULT_ATTR_STEP_NUM = 3,
    TX_RESULT_ATTR_TIME = 4,
    TX_RESULT_ATTR_ELAPSED = 5,
    TX_RESULT_ATTR_RESULT = 6,
    TX_RESULT_ATTR_MEASUREMENT = 7,
    TX_RESULT_ATTR_INPUT_BUFFER = 8,
    TX_RESULT_ATTR_OUTPUT_BUFFER = 9,
    TX_RESULT_ATTR_USER_PTR = 10,
    TX_RESULT_ATTR_ERROR_FLAG = 11,
    TX_RESULT_ATTR_ERROR_LOCATION = 12,
    TX_RESULT_ATTR_ERROR_CODE = 13,
    TX_RESULT_ATTR_ERROR_MESSAGE = 14,
    TX_RESULT_ATTR_ITERATION = 15,
    TX_RESULT_ATTR_RUN_NUMBER = 16
} TXResultAttr;

/* The shell's hook: (event, sequence id, run mode, result id) -> int. */
typedef int (*TXRunCallback)(int event, int seqId, int mode, int resultId);

/* ---- Records shared with test modules (field order and widths are fixed) -------------------- */

typedef struct TXTestData {
    int result;         /* TXResult; preset TX_RESULT_PASS */
    double measurement; /* compared with the limits; preset 0.0 */
    char *inputBuffer;  /* copy of the step's parameters */
    char *outputBuffer; /* allocated by the function with mallocFn; freed by the engine */
    char *moduleDir;    /* directory of the called function's module, during the call only */
    char *moduleFile;   /* file-name part of that module, during the call only */
    void *userPtr;      /* engine attribute 576 */
    int userValue;      /* engine attribute 577 */
    void *(*mallocFn)(size_t size);
    void (*freeFn)(void *ptr);
} TXTestData;

typedef struct TXTestError {
    int errorFlag;      /* 1: run-time error (set by the function) */
    int errorLocation;  /* TXErrorLocation, set by the engine */
    int errorCode;      /* set by the function */
    char *errorMessage; /* allocated by the function with mallocFn; freed by the engine */
} TXTestError;

/* Test function: reports only through the two records. */
typedef void (*TXTestFunction)(TXTestData *data, TXTestError *err);
/* Setup, cleanup and sequence-level function: returns 0 for failure, nonzero for success. */
typedef int (*TXPrePostFunction)(char *params, TXTestData *data, TXTestError *err);

/* Database-logging options of a sequence (texts are fixed-size and always terminated). */
typedef struct TXDBInfo {
    int active;
    char dataSourceName[255];
    char separateDatabaseName[50];
    char sequenceTableName[11];
    int storeDate;
    int storeOperator;
    int storeSeqRunOrder;
    int storeSeqNameInSeqTable;
    int storeTestResults;
    char testTableName[12];
    int storeFailed;
    int storePassed;
    int storeSkipped;
    int storeMeasurement;
    int storeLimitSpec;
    int storeOutputBuffer;
    int storeErrorFlag;
    int storeErrorCode;
    int storeErrorMessage;
    int storeSeqNameInTestTable;
} TXDBInfo;

/* ---- Memory, texts and file names ------------------------------------------------------------ */

/* The engine's allocator on the C heap. TX_Free ignores a null pointer and refuses (warning 1003)
   a pointer that TX_Malloc or TX_Realloc did not hand out. */
void *TX_Malloc(size_t size);
void *TX_Realloc(void *ptr, size_t size);
void TX_Free(void *ptr);

/* Copy made with TX_Malloc; null for null; out of memory reports -1 and gives null. */
char *TX_StrDup(const char *s);
/* Compares ignoring letter case: -1, 0 or 1; null is smaller than any text, two nulls are equal. */
int TX_StrICmp(const char *a, const char *b);
/* Fresh copy of the part after the last '\', '/' or ':' (the whole text when there is none). */
char *TX_GetBaseFileName(const char *path);
/* Fresh copy of the text up to and including the last '\', '/' or ':' (empty when none). */
char *TX_GetFileDir(const char *path);
/* Pointer into path at its last '.', or null. */
char *TX_GetFileExt(const char *path);

/* ---- Sequences and steps --------------------------------------------------------------------- */

/* New empty sequence; returns its id (from 1, never reused) or -1 when out of memory. */
int TX_NewSequence(void);
/* Empties a sequence in place, keeping its id, registry position and load count. */
int TX_ClearSequence(int seqId);
/* New test step after the current step; it becomes the current step. All texts required. */
int TX_AddTestNext(int seqId, const char *name, const char *description, const char *file,
                   const char *function, const char *setupFile, const char *setupFunction,
                   const char *cleanupFile, const char *cleanupFunction);
/* One of the four sequence-level function records: (isLoad, isPre) = (0, 1) pre-sequence,
   (0, 0) post-sequence, (1, 1) load-sequence setup, (1, 0) unload-sequence cleanup. */
int TX_AddPrePostTest(int seqId, const char *name, const char *description, const char *file,
                      const char *function, int isLoad, int isPre);
/* Makes step n (1-based) the current step; -26 when out of range. */
int TX_SetCurrTest(int seqId, int n);
int TX_SetCurrStep(TXSequence *seq, int n);

int TX_GetNumSeqIds(void);
/* Id of the n-th loaded sequence, newest first; -37 (not reported) when there is none. */
int TX_GetNthSeqId(int n);
/* Record of a loaded sequence or null; remembers the id as the last one looked up. */
TXSequence *TX_FindSequence(int seqId);
/* Newest sequence whose file name equals fileName exactly; *seqId := its id, or -1. */
TXSequence *TX_FindSequenceByFile(const char *fileName, int *seqId);
/* Removes a sequence from the registry and frees it: 1, or -1 when absent. */
int TX_UnregisterSequence(int seqId);
/* Id of the last sequence found by TX_FindSequence (-1 at first). */
int TX_GetLastSeqId(void);

/* ---- Sequence files ---------------------------------------------------------------------------- */

/* Reads a sequence file (the text form, or else the older binary form) into a new sequence and
   stores its id. A file already loaded under exactly this name is not read again: its id is
   stored and its load count rises. A read that fails unloads what it built and stores -1. */
int TX_LoadSequence(const char *fileName, int *seqId);
/* Writes a sequence as a text sequence file; clears its modified flag on success. The stored
   file name of the sequence is not changed. On failure the file stays as it was. */
int TX_SaveSequenceFile(const char *fileName, int seqId);

/* ---- Running one step and judging it ------------------------------------------------------------ */

/* Presets a test data record (result PASS, measurement 0.0, no texts, user values 0, the engine's
   allocator) and a test error record (all zero). */
void TX_InitTestData(TXTestData *data);
void TX_InitTestError(TXTestError *err);
/* Free the texts a record owns (with TX_Free) and reset them to null. */
void TX_FreeTestDataTexts(TXTestData *data);
void TX_FreeTestErrorTexts(TXTestError *err);

/* Runs the current step: setup, test, limit comparison, cleanup, again while the result is
   REPEAT. data->result holds the step's result; *funcFailed := 1 when setup or cleanup returned 0. */
int TX_RunTest(int seqId, TXTestData *data, TXTestError *err, int *funcFailed);
/* Only the current step's setup, or cleanup, function. */
int TX_RunPreTest(int seqId, TXTestData *data, TXTestError *err, int *failed);
int TX_RunPostTest(int seqId, TXTestData *data, TXTestError *err, int *failed);
/* One sequence-level function (slots as TX_AddPrePostTest); 0 when the slot is empty. */
int TX_RunPrePostTest(int seqId, TXTestData *data, TXTestError *err, int isLoad, int isPre);
/* Limit comparison of the current step: 1 fails, 0 passes; LOG and None turn FAIL into PASS. */
int TX_CheckLimits(TXSequence *seq, TXTestData *data);
/* For a test function while the engine calls it: how the limits of its own step judge a
   measurement of a passing test. 0 with *failed (1 fails, 0 passes), or -1 when no test function
   runs. */
int TX_CheckRunningTestLimits(double measurement, int *failed);
/* Equality of EQ: relative and absolute difference both below 1e-8. */
int TX_ApproxEqual(double a, double b);
/* Directory handed to a function as moduleDir (fresh copy). Never changes the working directory. */
char *TX_GetModuleDir(const char *moduleFile);
/* Limit text, e.g. "{GELE(>= && <=),1,2}", into out (at least 256 bytes; always terminated). */
void TX_GenerateCompareTypeString(short compType, double low, double high, char *out);
/* A limit value in the one number format shared by limit texts, reports and the editor
   (shortest text that reads back to the same double, C locale): fresh copy. */
char *TX_FormatLimitValue(double value);
/* Word of a comparison type as sequence files and limit texts spell it ("EQ" ... "None"); null
   outside 0 to 12. */
const char *TX_GetCompareTypeWord(int compType);

/* ---- Sequence and step attributes ------------------------------------------------------------ */

/* Reads attribute attr of a sequence (step number -1) or of a step (its 1-based number; a number
   below 1 means the current step) into *value: int, short, double, char * (a fresh copy, null for
   an absent text where the attribute says so), char *[4] or char *[8] (filled with copies) or
   TXDBInfo * (a fresh copy). A step number selects that step for the call only. */
int TX_GetSeqAttribute(int seqId, int stepNum, int attr, void *value);
/* Writes an attribute; the value follows as int (int and short attributes), double (202, 203),
   char *, char ** (the array of 4 or 8 texts) or TXDBInfo *. Step attributes need a step number. */
int TX_SetSeqAttribute(int seqId, int stepNum, int attr, ...);
/* The same with a pointer to the value: int *, double *, char **, char *** or TXDBInfo **. */
int TX_SetSeqAttributeFromParmInfo(int seqId, int stepNum, int attr, void *valuePtr);
/* Older interface: info codes 1 to 42 mapped onto the attributes of the last sequence looked up,
   step number -1. TX_SetEngineInfo's value points at a double (codes 6, 7), a short or an int for
   numbers, and is the text, array or options pointer itself otherwise. */
int TX_GetEngineInfo(short code, void *value);
int TX_SetEngineInfo(short code, void *value);

/* ---- Preconditions ------------------------------------------------------------------------------ */

typedef enum PCNodeType { PC_ALL_OF = 0, PC_ANY_OF = 1, PC_CONDITION = 2, PC_EMPTY = 3 } PCNodeType;

/* Result of step stepNumber (1-based) in the current pass: a TXResult. */
typedef int (*PCResultFn)(void *context, int stepNumber);

/* New node with a copy of name; null when name is null or memory runs out. */
PCNode *PC_NewNode(int type, int required, int stepIndex, const char *name);
/* New PC_EMPTY node, required 1, the next temporary index (-10, -11, ...), no name. */
PCNode *PC_NewEmptyNode(void);
/* Deep copy of a node with its members and following siblings: 1, or 0 (and *out null). */
int PC_DupNode(PCNode **out, const PCNode *tree);
/* Frees one node (not its members or siblings). */
void PC_FreeNode(PCNode *node);
/* Frees a node with its members and its following siblings. */
void PC_FreeTree(PCNode *tree);
/* Array of n null entries made with TX_Malloc (freed with TX_Free); null when n < 1. */
PCNode **PC_Init(int n);
/* Tree of step stepIndex (0-based), owned by the sequence; null when it has none. */
PCNode *PC_GetTestPreConditions(int seqId, int stepIndex);
/* Replaces a sequence's trees by copies of newCount given trees (null or an empty root: none).
   The new set is built before the old one is dropped. 1, or 0 when out of memory or no sequence. */
int PC_ApplyEdits(int seqId, PCNode **trees, int oldCount, int newCount);
/* 1 when the tree holds (no tree holds). */
int PC_EvalPreconditions(PCResultFn resultFn, void *context, const PCNode *tree);

/* The editor's editable copy of a sequence's trees and the one-tree clipboard. Each returns 1, or
   0 when a copy failed or a position is outside the entries. */
int PC_SetupEdit(int seqId, int n);
PCNode *PC_GetEditablePreConditions(int count, int n);
int PC_PutEditablePreConditions(int count, int n, PCNode *tree); /* takes the tree */
int PC_Grow(int count, int position);
int PC_Cut(int count, int position);
int PC_Copy(int position);
int PC_Paste(int count, int position);
void PC_EndEdit(int count);

/* Text form of a step's precondition (0-based index), each line begun with linePrefix (may be
   null). The engine owns the text until the next call. */
const char *TX_GetTestPreconditions(int seqId, int stepIndex, const char *linePrefix);
/* Frees the text of TX_GetTestPreconditions (engine close). */
void TX_FreePreconditionText(void);

/* ---- Database options (defaults and copies) ------------------------------------------------------- */

/* Sets a record to the defaults of a new sequence. */
void DBInitOptions(TXDBInfo *info);
/* Fresh copy made with TX_Malloc (freed with TX_Free); null for null. */
TXDBInfo *DBDupOptions(const TXDBInfo *src);
/* The sequence's own record (not a copy); null when no sequence has the id or it has none. */
TXDBInfo *TX_DBGetInfo(int seqId);

#ifdef __cplusplus
}
#include "txattributes.h"
#include "txrecords.h"
#endif

/* Result records (TX_GetResultAttribute, SR_ calls), engine attributes and the engine's lifecycle,
   menu lists and their registry storage, the run engine. */
#include "engine_attributes.h"
#include "menu_list.h"
#include "result_records.h"
#include "run_engine.h"
/* Opening, binding, closing and saving sequences, and fixing the paths of a moved sequence. */
#include "sequence_open.h"

#endif
