/* Binding test, setup, cleanup and sequence-level functions by module file and function name,
 * releasing them, and dropping loaded sequences. */
#pragma once

#include "testexec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Loads a module file (the program's own built-in modules by base name, else a shared library);
   returns a module id (0 or more) or the loader's negative code. */
int TX_LoadModule(const char *moduleFile);

/* Binds the test, setup and cleanup functions of step stepNum (-1 or any number below 1: the
   current step; the current step is put back afterwards). 0; 1001 (TX_WARN_LOAD) when any function
   could not be bound (each failure reported and added to the warnings); -37; -2; -26. */
int TX_LoadTest(int seqId, int stepNum);
/* Binds one sequence-level function ((isLoad, isPre) as TX_AddPrePostTest). 0 (also for an empty
   slot), 1001 after a reported failure, -37. */
int TX_LoadSeqPrePostTest(int seqId, int isLoad, int isPre);
/* Releases the modules of a step, or of a sequence-level function. 0; -41 (not reported) when the
   loader refused a release (the other modules are still released); -37; -2; -26. */
int TX_ReleaseTest(int seqId, int stepNum);
int TX_ReleaseSeqPrePostTest(int seqId, int isLoad, int isPre);

/* Drops one open of a sequence: with a load count of 2 or more only the count falls, otherwise
   the sequence is unloaded. 0 or the unload's error; -37. */
int TX_ReleaseSequence(int seqId);
/* Frees a sequence completely and removes it from the registry. Releases no modules: callers
   release its functions first. 0 or -37. */
int TX_UnloadSequence(int seqId);

/* byName nonzero: looks for a loaded sequence whose file name equals fileName ignoring letter case
   and stores its id in *seqId (when given). byName 0: looks for the sequence *seqId and copies its
   file name into fileName (when given; empty for a sequence without a file), at most
   TX_MAX_PATHNAME_LEN bytes with the terminator. 1 when found, else 0. */
int TX_IsSequenceLoaded(int byName, int *seqId, char *fileName);
/* As TX_IsSequenceLoaded, copying at most fileNameSize bytes (terminator included). */
int TX_IsSequenceLoadedSized(int byName, int *seqId, char *fileName, size_t fileNameSize);

#ifdef __cplusplus
}
#endif
