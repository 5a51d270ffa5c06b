// Database-logging options: defaults, copies, the change test and the edit copy.
#include "db_options.h"
#include "engine_fixture.h"
#include "module_binding.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Gives each test a new sequence with its own options record. The edit copy is reached without a
// sequence id, so it is shared by the whole program and must be ended after each test.
class DBOptionsTest : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so no test works with an invalid
    // id.
    void SetUp() override {
        seqId_ = TX_NewSequence();
        ASSERT_GT(seqId_, 0);
    }
    // Ends the edit copy even when a test made none or has already ended it; otherwise it would
    // still be there for the next test.
    void TearDown() override {
        DBEndEdits();
        TX_UnloadSequence(seqId_);
    }
    int seqId_ = -1;
};

TEST(DBOptionsDefaults, NewRecordHasTheStationDefaults) {
    TXDBInfo info;
    // Fills every byte with a nonzero pattern, so a flag or text that DBInitOptions left out would
    // show up as a wrong value and not happen to be zero.
    std::memset(&info, 0x5a, sizeof info);
    DBInitOptions(&info);
    EXPECT_EQ(info.active, 0);
    EXPECT_STREQ(info.dataSourceName, "DSN=Station_Samples");
    EXPECT_STREQ(info.separateDatabaseName, "");
    EXPECT_STREQ(info.sequenceTableName, "");
    EXPECT_STREQ(info.testTableName, "");
    // Flags in record order: date, operator, run order, seq name (seq table), test results,
    // fail, pass, skip, measurement, limits, output, error flag, error code, error message,
    // seq name (test table).
    const int flags[] = {info.storeDate,
                         info.storeOperator,
                         info.storeSeqRunOrder,
                         info.storeSeqNameInSeqTable,
                         info.storeTestResults,
                         info.storeFailed,
                         info.storePassed,
                         info.storeSkipped,
                         info.storeMeasurement,
                         info.storeLimitSpec,
                         info.storeOutputBuffer,
                         info.storeErrorFlag,
                         info.storeErrorCode,
                         info.storeErrorMessage,
                         info.storeSeqNameInTestTable};
    // Must keep the order of flags, because the two arrays are compared by index. A failure on
    // flag 8, for example, means storeMeasurement, which is off by default.
    const int expected[] = {1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0};
    for (size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(flags[i], expected[i]) << "flag " << i;
}

TEST_F(DBOptionsTest, NewSequenceCarriesDefaultOptions) {
    TXDBInfo defaults;
    DBInitOptions(&defaults);
    // Points at the sequence's own record and not at a copy; later tests change the options by
    // writing through such a pointer.
    const TXDBInfo *own = TX_DBGetInfo(seqId_);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(DBOptionsDiffer(own, &defaults), 0);
    EXPECT_EQ(TX_DBGetInfo(seqId_ + 1000), nullptr);
}

// The duplicate is a separate record that the caller owns and releases with TX_Free. Duplicating
// null gives null.
TEST(DBOptionsCopy, DuplicateIsAWholeSeparateCopy) {
    TXDBInfo src;
    DBInitOptions(&src);
    src.active = 1;
    std::strcpy(src.sequenceTableName, "SEQRES");
    src.storeSeqNameInTestTable = 1;
    TXDBInfo *copy = DBDupOptions(&src);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &src);
    EXPECT_EQ(DBOptionsDiffer(copy, &src), 0);
    EXPECT_EQ(DBDupOptions(nullptr), nullptr);
    TX_Free(copy);
}

TEST(DBOptionsCopy, UnterminatedTextsAreCutToTheirField) {
    TXDBInfo src;
    DBInitOptions(&src);
    // Overwrites the whole array, so no terminating zero is left. The copy must stop at the field
    // size and keep the last byte for its own terminator, which gives a length of size minus 1.
    std::memset(src.sequenceTableName, 'S', sizeof src.sequenceTableName);
    std::memset(src.dataSourceName, 'D', sizeof src.dataSourceName);
    TXDBInfo dst;
    DBInitOptions(&dst);
    DBCopyOptionFields(&dst, &src);
    EXPECT_EQ(std::strlen(dst.sequenceTableName), sizeof dst.sequenceTableName - 1);
    EXPECT_EQ(std::strlen(dst.dataSourceName), sizeof dst.dataSourceName - 1);
}

TEST(DBOptionsCopy, ChangeTestSeesEveryTextAndFlag) {
    TXDBInfo base;
    DBInitOptions(&base);
    // One change per field; each must count as a difference.
    void (*changes[])(TXDBInfo &) = {
        [](TXDBInfo &i) { i.active = 1; },
        [](TXDBInfo &i) { std::strcpy(i.dataSourceName, "DSN=station_samples"); },
        [](TXDBInfo &i) { std::strcpy(i.separateDatabaseName, "x"); },
        [](TXDBInfo &i) { std::strcpy(i.sequenceTableName, "x"); },
        [](TXDBInfo &i) { i.storeDate = 0; },
        [](TXDBInfo &i) { i.storeOperator = 0; },
        [](TXDBInfo &i) { i.storeSeqRunOrder = 1; },
        [](TXDBInfo &i) { i.storeSeqNameInSeqTable = 1; },
        [](TXDBInfo &i) { i.storeTestResults = 0; },
        [](TXDBInfo &i) { std::strcpy(i.testTableName, "x"); },
        [](TXDBInfo &i) { i.storeFailed = 0; },
        [](TXDBInfo &i) { i.storePassed = 0; },
        [](TXDBInfo &i) { i.storeSkipped = 0; },
        [](TXDBInfo &i) { i.storeMeasurement = 1; },
        [](TXDBInfo &i) { i.storeLimitSpec = 1; },
        [](TXDBInfo &i) { i.storeOutputBuffer = 1; },
        [](TXDBInfo &i) { i.storeErrorFlag = 0; },
        [](TXDBInfo &i) { i.storeErrorCode = 0; },
        [](TXDBInfo &i) { i.storeErrorMessage = 1; },
        [](TXDBInfo &i) { i.storeSeqNameInTestTable = 1; },
    };
    // Each round starts again from base, so exactly one field differs. The first check fails if
    // the comparison overlooks that field, the second if the copy does. Change 1 alters only
    // letter case, so it also shows that texts are compared case-sensitively.
    for (size_t n = 0; n < std::size(changes); ++n) {
        TXDBInfo changed = base;
        changes[n](changed);
        EXPECT_EQ(DBOptionsDiffer(&base, &changed), 1) << "change " << n;
        TXDBInfo copied;
        // The target starts with defaults, so it differs from changed in just the field under test
        // until the copy is made.
        DBInitOptions(&copied);
        DBCopyOptionFields(&copied, &changed);
        EXPECT_EQ(DBOptionsDiffer(&copied, &changed), 0) << "copy " << n;
    }
}

// Follows an edit from start to end: DBSetupEdit copies the sequence's options, changes stay in
// that copy, DBApplyEdits writes them to the sequence, and DBEndEdits drops the copy.
TEST_F(DBOptionsTest, EditCopyReachesTheSequenceOnlyThroughApply) {
    ASSERT_EQ(DBSetupEdit(seqId_), 0);
    ASSERT_NE(DBGetEditCopy(), nullptr);
    // The edit copy is handed out as const, so the cast is needed to change it here without the
    // popup.
    const_cast<TXDBInfo *>(DBGetEditCopy())->active = 1;
    EXPECT_EQ(TX_DBGetInfo(seqId_)->active, 0);
    DBApplyEdits(seqId_ + 1000); // no such sequence: nothing happens
    DBApplyEdits(seqId_);
    EXPECT_EQ(TX_DBGetInfo(seqId_)->active, 1);
    DBEndEdits();
    EXPECT_EQ(DBGetEditCopy(), nullptr);
    DBApplyEdits(seqId_); // no edit copy: nothing happens
    // Ending the edit does not undo what was applied before it.
    EXPECT_EQ(TX_DBGetInfo(seqId_)->active, 1);
}

TEST_F(DBOptionsTest, FreedOptionsLeaveNoRecordAndEditStartsFromDefaults) {
    // Differs from the default, so the 0 found in the edit copy below proves that it was filled
    // from defaults and not from the freed record.
    TX_DBGetInfo(seqId_)->active = 1;
    EXPECT_EQ(DBFreeOptions(TX_FindSequence(seqId_)), 0);
    EXPECT_EQ(TX_DBGetInfo(seqId_), nullptr);
    ASSERT_EQ(DBSetupEdit(seqId_), 0);
    EXPECT_EQ(DBGetEditCopy()->active, 0);
    const_cast<TXDBInfo *>(DBGetEditCopy())->storeMeasurement = 1;
    DBApplyEdits(seqId_);
    // The sequence had no record when the edits were applied, so applying them had to create one.
    ASSERT_NE(TX_DBGetInfo(seqId_), nullptr);
    EXPECT_EQ(TX_DBGetInfo(seqId_)->storeMeasurement, 1);
}

// A failed setup leaves no edit copy behind, so there is nothing a later apply could write.
TEST_F(DBOptionsTest, SetupEditOfAMissingSequenceFails) {
    EXPECT_EQ(DBSetupEdit(seqId_ + 1000), -37);
    EXPECT_EQ(DBGetEditCopy(), nullptr);
}

} // namespace
