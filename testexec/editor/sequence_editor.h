// The sequence editor: edits one sequence of the engine in a modal window.
#pragma once

#include "testexec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Edits the sequence *seqId modally (an id below 1 creates a new sequence and stores its id).
   0 after OK, 1004 (TX_WARN_EDIT_CANCELLED) after Cancel, or the negative code of a failed panel
   operation or set-up. Cancel on a sequence created for the edit closes it and stores -1. */
int TX_RunEditSequence(int *seqId, int standAlone);
/* Releases the editor's retained sequence description (the engine's close calls it). */
void SpecialFreeForStandAlone(void);

#ifdef __cplusplus
}

// Registers the editor's panel callbacks by name (idempotent); TX_RunEditSequence does it too.
void RegisterEditorCallbacks();
#endif
