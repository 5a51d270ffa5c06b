// Result records: one record per executed item (sequence pass, step, sequence-level function),
// kept in a tree while a run needs them and read by callers through result attributes.
#pragma once

#include "testexec.h"

#ifdef __cplusplus
extern "C" {
#endif

// Kind of item a result record describes (0 until the record is filled).
typedef enum SRTestType {
    SR_TYPE_SEQUENCE = 1,
    SR_TYPE_SEQ_SETUP = 2,
    SR_TYPE_TEST = 3,
    SR_TYPE_SEQ_CLEANUP = 4,
    SR_TYPE_LOAD_SETUP = 5,
    SR_TYPE_UNLOAD_CLEANUP = 6
} SRTestType;

// The record itself is the engine's own; outside the engine it is only read by attribute.
typedef struct SRTestRec SRTestRec;

// Limits of a step at the time it ran.
typedef struct SRTestLimit {
    short compType;
    double highLimit;
    double lowLimit;
} SRTestLimit;

// --- Building records (used by the run engine) ---

// A new empty record with the next id; it becomes the current record, and the root when there is none.
// Returns none when out of memory.
SRTestRec *SR_NewTest(void);
// A new record as the first child, or as the next sibling, of a record (none when out of memory).
SRTestRec *SR_AddSubTest(SRTestRec *record);
SRTestRec *SR_AddNextTest(SRTestRec *record);

// Fills a record. date is "MM-DD-YYYY" or none for today, time "HH:MM:SS" or none for now.
// Returns 0, a negative sequence or step error, or -12 when a text cannot be made.
int SR_SetTestRecInfo(SRTestRec *record, int ownerSeqId, int type, int stepNumber, int itemSeqId,
                      int runnerValue, int runNumber, int iteration, const char *date, const char *time);

// Attaches elapsed time (unless -1), test data and test error for types 2 to 6; the record then owns both.
// Test data and test error attached to a record must come from TX_NewTestData / TX_NewTestError
// (or TX_Malloc); the record frees them with their texts.
void SR_SetTestRecData(SRTestRec *record, int type, int elapsed, TXTestData *data, TXTestError *err);

// Keeps the step's comparison type and limits in the record (-12 when out of memory).
int SR_SetTestLimit(SRTestRec *record, int seqId, int stepNumber);

// Puts an item into its step's slot of a sequence record's last-results array.
// -1 when a record is missing, the sequence record has no array, or the step has no slot; 0 otherwise.
int SR_SetLastTestArray(SRTestRec *sequenceRecord, SRTestRec *itemRecord);

// Result of step n in this pass; TX_RESULT_SKIP when it has not run or there is nothing to read.
int SR_GetLastTestResult(SRTestRec *sequenceRecord, int n);

// Frees the record's test error when its error flag is 0.
void SR_FreeTestError(SRTestRec *record);

// Destroys a record with its children and following siblings. Every engine reference into the
// destroyed records (root, current record, the parent's last-results slots) is cleared.
void SR_DestroyTestRec(SRTestRec *record);

// Id of a record (0 for none) and the record of an id (none when no reachable record has it).
int SR_GetTestRecId(const SRTestRec *record);
SRTestRec *SR_FindTestRec(int resultId);

// Fresh records for one run item: the test data with result PASS, measurement 0.0, the engine's user
// pointer and value and the engine's allocator; the test error all zeros. None when out of memory.
TXTestData *TX_NewTestData(void);
TXTestError *TX_NewTestError(void);
// Frees a test data or test error record with its texts (none is ignored).
void TX_FreeTestData(TXTestData *data);
void TX_FreeTestError(TXTestError *err);

// --- Reading records (used by the shell in its run callbacks) ---

// Text values are fresh copies for the caller to release with TX_Free.
// Returns 0; -44 (no stored message) for a missing value pointer, an attribute outside 1 to 16,
// an unknown result id, or a test data or test error field of a record that has none; -12 out of memory.
int TX_GetResultAttribute(int resultId, int attr, void *value);
// valuePtr points at the value: int, double, const char * or void * by attribute.
int TX_SetResultAttributeFromParmInfo(int resultId, int attr, void *valuePtr);
// The value is passed as int, double, const char * or void * by attribute.
int TX_SetResultAttribute(int resultId, int attr, ...);

// *count := records from the given record (the root for a negative id) along the next links,
// with their descendants when withChildren is nonzero. Returns 1 (-44 for a missing count pointer).
int TX_GetNumResults(int resultId, int withChildren, int *count);
// *nextId := the first child's id (when firstChild is nonzero and there is one), else the record's own id;
// the current record for a negative id. Returns 1, or 0 with *nextId = -1 when there is no such record.
int TX_GetNextResultId(int resultId, int firstChild, int *nextId);

#ifdef __cplusplus
}
#endif
