/* Database-logging options: defaults, copies, the edit copy used by the sequence editor and the
 * Database Options popup. Neither station program logs results from these options; the database
 * calls that would use them answer "not available" or do nothing. */
#pragma once

#include "testexec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Panel and controls of the Database Options popup (panel 1 of "txdbuir.uir"). */
enum {
    DB_OPTIONS = 1,
    DB_OPTIONS_ACTIVE = 2,
    DB_OPTIONS_DSN = 3,
    DB_OPTIONS_SELECT_DSN = 4,
    DB_OPTIONS_SEP_DB_NAME = 5,
    DB_OPTIONS_SEQ_TABLE = 6,
    DB_OPTIONS_STORE_DATE = 7,
    DB_OPTIONS_STORE_OPERATOR = 8,
    DB_OPTIONS_STORE_RUN_ORDER = 9,
    DB_OPTIONS_STORE_SEQ_NAME = 10,
    DB_OPTIONS_STORE_TESTS = 11,
    DB_OPTIONS_TEST_TABLE = 12,
    DB_OPTIONS_STORE_FAIL = 13,
    DB_OPTIONS_STORE_PASS = 14,
    DB_OPTIONS_STORE_SKIP = 15,
    DB_OPTIONS_STORE_MEAS = 16,
    DB_OPTIONS_STORE_LIMITS = 17,
    DB_OPTIONS_STORE_OUTPUT = 18,
    DB_OPTIONS_STORE_ERR_FLAG = 19,
    DB_OPTIONS_STORE_ERR_CODE = 20,
    DB_OPTIONS_STORE_ERR_MSG = 21,
    DB_OPTIONS_STORE_TEST_SEQ_NAME = 22,
    DB_OPTIONS_ADVANCED = 23,
    DB_OPTIONS_OK = 24,
    DB_OPTIONS_CANCEL = 25
};

/* The sequence editor's "something was edited" flag; the popup's OK sets it when the options
 * changed. Defined here because the engine's popup writes it and the editor links the engine. */
extern int gSeqEditsExist;

/* Defaults (DBInitOptions), DBDupOptions and TX_DBGetInfo are declared in testexec.h. */

/* Frees a sequence's options and clears its pointer; returns 0. */
int DBFreeOptions(TXSequence *seq);
/* Copies the four texts and the sixteen flags; texts are cut to their fields and terminated. */
void DBCopyOptionFields(TXDBInfo *dst, const TXDBInfo *src);
/* 1 when any of the four texts (exact comparison) or any of the sixteen flags differs. */
int DBOptionsDiffer(const TXDBInfo *a, const TXDBInfo *b);

/* Starts an edit: the edit copy becomes a copy of the sequence's options. 0, or -37 reported. */
int DBSetupEdit(int seqId);
/* Shows the popup for the edit copy as a modal popup that the caller's event loop runs.
 * 0, or a negative code of the user-interface layer when the panel cannot be loaded. */
int EditDatabaseOptions(void);
/* Copies the edit copy's fields into the sequence's options; nothing without an edit copy or
 * for an id that names no sequence. */
void DBApplyEdits(int seqId);
/* Ends the edit: frees the edit copy. */
void DBEndEdits(void);
/* The edit copy while an edit is going on (for the editor and tests), else null. */
const TXDBInfo *DBGetEditCopy(void);
/* Handle of the Database Options panel, 0 until it was first loaded (for tests). */
int DBGetOptionsPanel(void);

int DBOptsCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int DBResultsCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int DBSeqDetailCallback(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int SelectDBCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SelectSourceCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int TX_DBCreateTables(int seqId);
int TX_DBSeqResultsBrowser(int seqId);

/* Registers the database callbacks by name with the user-interface layer (idempotent). */
void RegisterDBOptionsCallbacks(void);

#ifdef __cplusplus
}
#endif
