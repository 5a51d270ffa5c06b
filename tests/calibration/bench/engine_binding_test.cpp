#include "bench_fixture.h"
#include "instr/session.h"
#include "module_binding.h"

#include <gtest/gtest.h>

namespace {

// A calibration sequence opens the bench in its load set-up and shuts it in its unload
// clean-up, with both functions bound by module file and function name.
TEST_F(BenchFunctions, ASequenceBindsAndRunsTheBenchFunctionsByName) {
    int seq = TX_NewSequence();
    ASSERT_GT(seq, 0);
    const char *file = "C:\\ATE\\Calibration Station Init2.c";
    ASSERT_EQ(TX_AddPrePostTest(seq, "Open bench", "", file, "Rack_INIT", 1, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(seq, "Close bench", "", file, "SystemClose", 1, 0), 0);
    ASSERT_EQ(TX_LoadSeqPrePostTest(seq, 1, 1), 0);
    ASSERT_EQ(TX_LoadSeqPrePostTest(seq, 1, 0), 0);

    TXTestData data;
    TXTestError err;
    TX_InitTestData(&data);
    TX_InitTestError(&err);
    EXPECT_EQ(TX_RunPrePostTest(seq, &data, &err, 1, 1), 0);
    EXPECT_EQ(data.result, 1);
    EXPECT_TRUE(InstrIsOpen(gen_handle2));
    int meter = PMeter2_handle;

    TX_InitTestData(&data);
    EXPECT_EQ(TX_RunPrePostTest(seq, &data, &err, 1, 0), 0);
    EXPECT_FALSE(InstrIsOpen(meter));
    EXPECT_TRUE(InstrIsOpen(Freq_Ctr_Handle));

    TX_ReleaseSeqPrePostTest(seq, 1, 1);
    TX_ReleaseSeqPrePostTest(seq, 1, 0);
    TX_UnloadSequence(seq);
}

} // namespace
