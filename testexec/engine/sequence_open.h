/* Bringing sequence files into memory and out again: opening (file dialog, moved-file and
 * old-binary-file questions, binding, load-sequence setup, opened event), binding and releasing a
 * loaded sequence's functions by load mode, closing (closing event, unload-sequence cleanup,
 * release), saving with its dialog and overwrite question, and fixing the stored paths of a
 * sequence file that was opened from another folder than the one it was saved in.
 *
 * A load mode argument is a TXLoadMode; 0 means the sequence's own load mode. Results are 0, a
 * warning (1001 TX_WARN_LOAD: the texts through TX_GetErrorString(1001); 1005 a cancelled save) or
 * a negative TXErrorCode. */
#ifndef TESTEXEC_SEQUENCE_OPEN_H
#define TESTEXEC_SEQUENCE_OPEN_H

#include "testexec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a sequence file (an empty fileName asks with a file dialog) and stores its id in *seqId,
   or -1. A file already loaded under the same name gets one more load and keeps its id. A file
   that names itself as a subsequence, directly or through others, gives -42. */
int TX_OpenSequence(const char *fileName, short loadMode, short noLoadSetup, int *seqId);
/* Binds the pre- and post-sequence functions and the steps as the load mode says; opens the
   sequence files of subsequence steps. 0, 1001, or the first negative code. */
int TX_LoadTests(int seqId, short loadMode);
/* Binds one step (1-based; a number below 1: the current step) and, for a subsequence step, opens
   its sequence file into the step's subsequence id. 0, 1001 or a negative code. */
int TX_LoadTestOrSubseq(int seqId, int stepNum);

/* Closes one load of a sequence: closing event, unload-sequence cleanup at the last load, release.
   0 also for an id that names no loaded sequence; -47 (not reported) while it runs. */
int TX_CloseSequence(int seqId, short loadMode, short noUnloadCleanup);
/* Releases the functions (TX_ReleaseTests), then one load of the sequence. While other loads
   remain, the functions stay bound and only the subsequences opened for this load are closed. */
int TX_ReleaseSequenceAndTests(int seqId, short loadMode);
/* Releases what TX_LoadTests bound and closes the subsequences it opened. 0, a warning, or the
   first negative code (every function is still released). */
int TX_ReleaseTests(int seqId, short loadMode);
/* Releases one step's functions and closes its subsequence. 0 or a code. */
int TX_ReleaseTestOrSubseq(int seqId, int stepNum);

/* Writes a sequence to its file (no file name: asks with a save dialog). The file name is set
   only when the write succeeded. 0, 1005 when cancelled, or a negative code. */
int TX_SaveSequence(int seqId, short confirmOverwrite);
/* Writes a copy (an empty or null fileName: asks). The sequence keeps its file name and its
   modified flag; one without a file name takes the copy's name when the write succeeded. */
int TX_SaveSequenceCopy(int seqId, const char *fileName, short confirmOverwrite);

/* Moves the stored paths of a loaded sequence from the folder of its stored file name to the
   folder of newPath (asking once per path that points elsewhere), makes newPath its file name and
   saves as engine attribute 568 says. */
void TX_FixSequencePaths(int seqId, const char *newPath);

#ifdef __cplusplus
}
#endif

#endif
