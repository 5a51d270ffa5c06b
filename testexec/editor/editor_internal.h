// Functions shared by the sequence editor's files: the session (load, set-up, OK, Cancel), the
// windows' helpers and the step-list operations.
#pragma once

#include "edit_buffer.h"
#include "edseq_panels.h"

// Handle of a panel by its number in the panel file (the limit panel in use for EDSEQ_LIMITS).
inline int EdPanel(int number) {
    return gEdSeqPanelHandle[number];
}

// ---- Session ---------------------------------------------------------------------------------------
int LoadEdSeqPanel(int standAlone);
int DiscardEdSeqPanel();
int EdSeqSetButtons(short editable);
int SetupEdit(int *seqId);
int EdSeqValidate();
int EdSeqApplyEdits(int seqId);
void EdSeqOk();     // OK button or menu item
void EdSeqCancel(); // Cancel button, close box or menu item

// ---- Windows -------------------------------------------------------------------------------------
void EdSeqCommitPendingEdit();
void EdSeqMoveFocus(int panel, int control);
int EdSeqBrowseFile(int panelNumber, int control, int byKind);
void EdSeqLayoutLimits();
// Parses a limit field's text: any finite number (exponents allowed, surrounding blanks ignored).
bool EdSeqParseLimit(const std::string &text, double *value);
void EdSeqDimMaxLoops();
void EdSeqOpenRunOptions();
void EdSeqOpenReport();
void EdSeqOpenStepFuncs();
void EdSeqOpenSeqFuncs();
void EdSeqOpenSeqDescr();
void EdSeqOpenPaths();
void EdSeqFreePaths();
// Releases *text and reads the control's text into a fresh engine allocation.
void EdSeqGetTextCtrl(int panel, int control, char **text);
// Short form (at most maxLen characters) of a path, as the recent-file lists make it.
std::string EdSeqShortName(const char *path, int maxLen);

// ---- Step list: showing and marking ---------------------------------------------------------------
void EdSeqSetGotoRec(int pos);
void EdSeqMarkEdited(int pos);
void EdSeqSetListLine(int pos);
void EdSeqFillGotoList(const char *targetName);
void EdSeqShowStepAttrs();
void EdSeqClearAttrPanels();
// Puts the selected step's values back into the controls of one dialog.
void EdSeqShowRunOptions(const EdSeqTestRec &rec);
void EdSeqShowLimits(int limitPanel, const EdSeqTestRec &rec);
void EdSeqShowStepFuncs(const EdSeqTestRec &rec);
void EdSeqShowAdvanced(const EdSeqTestRec &rec);

// ---- Step list: changing it (insert, clipboard) --------------------------------------------------
void EdSeqInsertStep(short kind);
void EdSeqCut();
void EdSeqCopy();
void EdSeqPaste();

// ---- Precondition editor -------------------------------------------------------------------------
// Builds the line lists of every step and fills the precondition panel: 1, or 0 after a message.
int PE_SetupPreCondEd(int numTests);
// Resolves the step names of step test's editable precondition tree to buffer positions: 1, or 0
// after "Could not find test %s to use as precondition for test %s".
int PC_UpdateIndexes(int numTests, int test);
