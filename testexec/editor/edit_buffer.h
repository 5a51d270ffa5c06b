// The sequence editor's edit buffer and edit state. The editor works on this copy; nothing reaches
// the sequence before OK, which validates the buffer and rebuilds the sequence from it.
//
// Ownership: the char * texts of the records (parameters, setup and cleanup parameters,
// description, the sequence description and the sequence-level parameters) are allocated with the
// engine's allocator (TX_StrDup, TX_Malloc) and released with TX_Free. Moving a record inside the
// buffer moves its pointers; copying one duplicates them (EdSeqCopyTestRec). Text copied into a
// fixed field is cut to the field's size less one (EdSeqCopyField).
#pragma once

#include "testexec.h"

#include <string>

// One step of the edit buffer, in list order.
struct EdSeqTestRec {
    char name[40];       // step name (what gotos and preconditions refer to)
    char file[260];      // module file of the test function (a ".squ" file for a subsequence)
    char function[36];   // test function name
    short compareType;   // TXCompareType
    double lowLimit;     // the only limit of the one-limit types EQ to LE
    double highLimit;    //
    int failsSequence;   // TX_STEP_ATTR_FAILS_SEQUENCE
    short runMode;       // TXStepRunMode
    short passAction;    // TXAction after PASS
    short failAction;    // TXAction after FAIL
    int maxLoops;        // TX_STEP_ATTR_MAX_LOOPS
    short kind;          // TXStepKind: 0 test, 1 goto, 2 subsequence
    char gotoTarget[42]; // name of a goto's target step; "" for other kinds
    char *parameters;    // parameter text of the test function (owned)
    char setupFunction[35];
    char setupFile[260];
    char *setupParameters; // owned
    char cleanupFunction[35];
    char cleanupFile[260];
    char *cleanupParameters; // owned
    char *description;       // owned
    short suppressReport;
    short suppressDatabase;
    short loadMode;     // 1 Pre-Load, 2 Dynamic-Load
    short reportMode;   // TXInheritMode of a subsequence step
    short databaseMode; // TXInheritMode of a subsequence step
};

// One sequence-level function: pre-sequence setup, post-sequence cleanup, load-sequence setup,
// unload-sequence cleanup (the order of sEdSeqFuncs).
struct EdSeqFuncRec {
    char function[35];
    char file[260];
    char *parameters; // owned
};

// A text field changed but not yet copied into the buffer (panels EDSEQ_TESTATTR and EDSEQ_GOTO).
struct EdSeqPendingEdit {
    short pending;
    int panel; // panel number in the panel file (EDSEQ_TESTATTR or EDSEQ_GOTO)
    int control;
    int step; // the step that was selected when the change began
};

// ---- The edit buffer -------------------------------------------------------------------------
extern EdSeqTestRec *gEditData; // one record per step, in list order
extern int gNumTestsInSeqEd;    // records in use
extern int sEdSeqCapacity;      // records allocated (step count at set-up + 20; grows by 4)

// ---- Sequence-level edit state -----------------------------------------------------------------
extern int gCurrEditSeqId;      // sequence being edited, -1 when none
extern int sEdSeqOrigNumTests;  // step count when the edit began
extern char *sEdSeqDescription; // owned; null for none
extern char sEdSeqReportFile[260];
extern short sEdSeqReportLock;
extern short sEdSeqReportMode; // TXReportMode
extern short sEdSeqLoadMode;   // TXLoadMode
extern EdSeqFuncRec sEdSeqFuncs[4];
extern EdSeqTestRec sEdSeqClipboard; // the one-step clipboard
extern int sEdSeqClipboardValid;
extern int sEdSeqNewSeq;     // 1 when the sequence was created for this edit
extern int sEdSeqOK;         // 1 when the edit ended with OK
extern int sEdSeqInLoop;     // 1 while the editor's nested event loop runs
extern short sEdSeqEditable; // argument of EdSeqSetButtons (always 1)
extern EdSeqPendingEdit sEdSeqPending;
extern int sEdSeqFileFullShown; // 1 while the module-file field shows the full path
// The step whose values the fields of the attribute panel, and the goto panel's target field,
// were filled with (-1 while none, or while they are being filled). A field writes only into
// the step it shows, and a goto's target is read from its field only once the field shows it.
extern int sEdSeqAttrStep;
extern int sEdSeqGotoStep;
// gSeqEditsExist (1 once anything was edited) is declared in db_options.h.

// Panel handles by panel number 1 to 16; entry EDSEQ_LIMITS holds the limit panel in use.
extern int gEdSeqPanelHandle[17];
extern int sEdSeqLimitsPanel;
extern int sEdSeqSubLimitsPanel;
extern int sEdSeqMenuBar;

// Field sizes of the step record's names, for the maximum entry lengths of the fields.
constexpr int kEdSeqMaxName = 39;
constexpr int kEdSeqMaxFunction = 34;
constexpr int kEdSeqMaxFile = 259;
constexpr int kEdSeqMaxGotoTarget = 41;

// ---- Buffer operations ---------------------------------------------------------------------------
// Copies text into a fixed field, cut to the field's size less one, always terminated.
void EdSeqCopyField(char *field, size_t fieldSize, const char *text);
template <size_t N> void EdSeqCopyField(char (&field)[N], const char *text) {
    EdSeqCopyField(field, N, text);
}
template <size_t N> void EdSeqCopyField(char (&field)[N], const std::string &text) {
    EdSeqCopyField(field, N, text.c_str());
}
// Replaces an owned text by a fresh copy of text (the old one released); false when out of memory.
bool EdSeqReplaceText(char **owned, const char *text);
// Releases an owned text and clears the pointer.
void EdSeqFreeText(char **owned);

// Grows the buffer by 4 records: 1, or 0 after "Out of Memory" (buffer unchanged).
int EdSeqGrowBuffer();
// Releases every used record's texts and the array; capacity 0.
void EdSeqFreeEditData();
// Releases the sequence description and the four sequence-level parameter texts.
void EdSeqFreeSeqTexts();

// Blank record of the given kind at pos (step list editing).
void EdSeqInitTestRec(int pos, short kind);
// Deep copy (the destination's previous owned texts released).
void EdSeqCopyTestRec(EdSeqTestRec *dst, const EdSeqTestRec *src);
// Releases a record's owned texts.
void EdSeqFreeTestRecTexts(EdSeqTestRec *rec);

// Selected step of the step list, -1 when the list is empty.
int EdSeqSelection();
