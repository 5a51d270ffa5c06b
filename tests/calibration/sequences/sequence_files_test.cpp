// The three calibration sequence files as files: our reader reads them, our writer writes them
// back byte for byte, and every function they name is one the station binds.
#include "calibration_modules.h"
#include "test_menu.h"

#include "engine_attributes.h"
#include "module_binding.h"
#include "temp_dir.h"
#include "testexec.h"
#include "txattributes.h"
#include "txerrors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string SequenceSource(const std::string &name) {
    return testsupport::SourceDir() + "/sequences/" + name;
}

// Runs the test body in a folder of its own (the files name themselves without a folder).
class SequenceFiles : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override {
        start_ = fs::current_path();
        TX_OpenEngine();
        RegisterCalibrationModules();
    }
    void TearDown() override {
        if (seq_ > 0) {
            TX_ReleaseTests(seq_, 0);
            TX_UnloadSequence(seq_);
        }
        fs::current_path(start_);
    }

    // Loads the file from a copy in folder `in` under its bare name.
    void Load(const fs::path &in) {
        fs::copy_file(SequenceSource(GetParam()), in / GetParam());
        fs::current_path(in);
        const int status = TX_LoadSequence(GetParam(), &seq_);
        ASSERT_EQ(status, 0) << TX_GetErrorString(status);
    }

    testsupport::ScopedStationHome home_;
    testsupport::TempDir read_;
    testsupport::TempDir written_;
    fs::path start_;
    int seq_ = -1;
};

TEST_P(SequenceFiles, AreWrittenBackByteForByte) {
    Load(read_.path());
    fs::current_path(written_.path());
    ASSERT_EQ(TX_SaveSequenceFile(GetParam(), seq_), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(written_.file(GetParam())),
              testsupport::ReadFileBytes(SequenceSource(GetParam())));
}

// Every test, setup and cleanup function of every step, and every sequence-level function,
// names a function the station binds.
TEST_P(SequenceFiles, NameOnlyFunctionsTheStationBinds) {
    Load(read_.path());
    int steps = 0;
    ASSERT_EQ(TX_GetSeqAttribute(seq_, -1, TX_SEQ_ATTR_NUM_STEPS, &steps), 0);
    EXPECT_GT(steps, 0);
    for (int n = 1; n <= steps; ++n)
        EXPECT_EQ(TX_LoadTest(seq_, n), 0) << "step " << n;
    for (int isLoad : {0, 1})
        for (int isPre : {0, 1})
            EXPECT_EQ(TX_LoadSeqPrePostTest(seq_, isLoad, isPre), 0) << isLoad << isPre;
}

INSTANTIATE_TEST_SUITE_P(Calibration, SequenceFiles,
                         ::testing::Values(kCompleteCalSequence, kGeneratorCalSequence,
                                           kAnalyzerCalSequence));

} // namespace
