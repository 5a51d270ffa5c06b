/* The run engine: runs one step or a whole sequence, once or repeatedly, and one sequence-level
 * function on its own, reporting every item to the shell through the run callbacks (engine
 * attributes 551 to 560) and reading the shell's flags (561 to 564) between items. */
#pragma once

#include "testexec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs step testNumber (TX_RUN_TEST_ONCE, TX_RUN_TEST_LOOP) or the whole sequence (TX_RUN_SEQ_ONCE,
   TX_RUN_SEQ_LOOP). The loop modes run count times, -1 meaning until a flag ends the loop; other
   modes do nothing and return 0. *result (when given) receives the result of the last step run or
   the sequence's result (SKIP when nothing ran). Returns 0 or an error code. */
int TX_RunSeqOrTest(int seqId, int mode, int testNumber, int count, int *result);

/* Runs one sequence-level function count times (-1: until a flag ends it): which is
   TX_RUN_LOAD_SETUP, TX_RUN_UNLOAD_CLEANUP, TX_RUN_SEQ_SETUP or TX_RUN_SEQ_CLEANUP; other values
   run nothing. The function is bound before each run and released after it; its callbacks
   receive mode TX_RUN_TEST_ONCE. *result receives the result of the last run. */
int TX_RunSeqChangeTest(int seqId, int which, int count, int *result);

#ifdef __cplusplus
}

#include <vector>

/* The result of every step run by step number (1-based; index 0 unused), read by the text
   preconditions of single-step runs. Shared by all sequences; it grows with the step numbers. A
   step that has not run since the last clearing reads kTestPFNotRun. It is cleared when a
   top-level sequence pass starts and when the pre-sequence function runs on its own (the start of
   the operator's calibration run). */
extern std::vector<int> Test_PF;
inline constexpr int kTestPFNotRun = -1;
#endif
