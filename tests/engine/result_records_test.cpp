// Result records: the tree of one run, every result attribute, ids, destruction and the last-results array.
#include "engine_attributes.h"
#include "result_record_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads a text result attribute and releases the engine's copy; "<none>" for a none text.
std::string TextAttr(int id, int attr) {
    char *text = nullptr;
    EXPECT_EQ(TX_GetResultAttribute(id, attr, &text), 0);
    std::string out = text ? text : "<none>";
    TX_Free(text);
    return out;
}

// A test step whose module file is "mod<name>.so".
int AddStep(int seq, const std::string &name) {
    const std::string file = "mod" + name + ".so";
    return TX_AddTestNext(seq, name.c_str(), "", file.c_str(), "Test", "", "", "", "");
}

int IntAttr(int id, int attr) {
    int value = -999;
    EXPECT_EQ(TX_GetResultAttribute(id, attr, &value), 0);
    return value;
}

// A three-step sequence with a pre- and post-sequence function, and the records of one pass over it,
// built the way the run engine builds them. Every record is destroyed with the pass.
class ResultTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TX_OpenEngine(), 0);
        seq = TX_NewSequence();
        ASSERT_GT(seq, 0);
        BuildSequence();
    }
    void TearDown() override {
        SR_DestroyTestRec(pass);
        TX_CloseEngine();
    }

    void BuildSequence();

    // The pass record, its pre-sequence item and three step items.
    void BuildPass() {
        pass = SR_NewTest();
        ASSERT_NE(pass, nullptr);
        ASSERT_EQ(SR_SetTestRecInfo(pass, -1, SR_TYPE_SEQUENCE, 0, seq, 1, 0, 1, "12-31-1999", "23:59:58"),
                  0);
        SRTestRec *prev = SR_AddSubTest(pass);
        ASSERT_EQ(SR_SetTestRecInfo(prev, seq, SR_TYPE_SEQ_SETUP, 0, seq, 0, 0, 1, nullptr, nullptr), 0);
        for (int step = 1; step <= 3; ++step) {
            items[step] = SR_AddNextTest(prev);
            ASSERT_EQ(
                SR_SetTestRecInfo(items[step], seq, SR_TYPE_TEST, step, seq, 1, step, 1, nullptr, nullptr),
                0);
            prev = items[step];
        }
    }

    // Gives an item test data with a result, and puts it in the pass's last-results array.
    void Finish(SRTestRec *item, int result, double measurement) {
        TXTestData *data = TX_NewTestData();
        TXTestError *err = TX_NewTestError();
        data->result = result;
        data->measurement = measurement;
        SR_SetTestRecData(item, SR_TYPE_TEST, 25, data, err);
        ASSERT_EQ(SR_SetLastTestArray(pass, item), 0);
    }

    int seq = 0;
    SRTestRec *pass = nullptr;
    SRTestRec *items[4] = {};
};

void ResultTree::BuildSequence() {
    TX_FindSequence(seq)->fileName = "/seq/main.squ";
    ASSERT_EQ(TX_AddPrePostTest(seq, "pre", "", "setup.so", "Setup", 0, 1), 0);
    for (const char *name : {"one", "two", "three"})
        ASSERT_EQ(AddStep(seq, name), 0);
}

TEST_F(ResultTree, RecordsReadThroughEveryAttribute) {
    BuildPass();
    Finish(items[2], TX_RESULT_FAIL, 2.5);
    const int id = SR_GetTestRecId(items[2]);
    TXTestData *data = nullptr;
    {
        // Fill the texts and the error record through the attributes themselves.
        ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_INPUT_BUFFER, "T1300"), 0);
        ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_OUTPUT_BUFFER, "reason"), 0);
        ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_ERROR_FLAG, 1), 0);
        ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_ERROR_LOCATION, 4), 0);
        ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_ERROR_CODE, -77), 0);
        ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_ERROR_MESSAGE, "boom"), 0);
        ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_USER_PTR, static_cast<void *>(&data)), 0);
    }
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_TYPE), SR_TYPE_TEST);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_SEQ_ID), seq);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_STEP_NUM), 2);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_ELAPSED), 25);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_RESULT), TX_RESULT_FAIL);
    double measurement = 0.0;
    EXPECT_EQ(TX_GetResultAttribute(id, TX_RESULT_ATTR_MEASUREMENT, &measurement), 0);
    EXPECT_DOUBLE_EQ(measurement, 2.5);
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_INPUT_BUFFER), "T1300");
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_OUTPUT_BUFFER), "reason");
    void *userPtr = nullptr;
    EXPECT_EQ(TX_GetResultAttribute(id, TX_RESULT_ATTR_USER_PTR, &userPtr), 0);
    EXPECT_EQ(userPtr, static_cast<void *>(&data));
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_ERROR_FLAG), 1);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_ERROR_LOCATION), 4);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_ERROR_CODE), -77);
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_ERROR_MESSAGE), "boom");
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_ITERATION), 1);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_RUN_NUMBER), 2);
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_TIME).size(), 8u);

    // The pass record keeps the time it was given; ints set on it read back.
    const int passId = SR_GetTestRecId(pass);
    EXPECT_EQ(TextAttr(passId, TX_RESULT_ATTR_TIME), "23:59:58");
    EXPECT_EQ(IntAttr(passId, TX_RESULT_ATTR_SEQ_ID), -1);
    for (int attr : {TX_RESULT_ATTR_TYPE, TX_RESULT_ATTR_SEQ_ID, TX_RESULT_ATTR_STEP_NUM,
                     TX_RESULT_ATTR_ELAPSED, TX_RESULT_ATTR_ITERATION, TX_RESULT_ATTR_RUN_NUMBER}) {
        ASSERT_EQ(TX_SetResultAttribute(passId, attr, 40 + attr), 0);
        EXPECT_EQ(IntAttr(passId, attr), 40 + attr) << "attribute " << attr;
    }
    ASSERT_EQ(TX_SetResultAttribute(passId, TX_RESULT_ATTR_TIME, "01:02:03"), 0);
    EXPECT_EQ(TextAttr(passId, TX_RESULT_ATTR_TIME), "01:02:03");
}

TEST_F(ResultTree, RecordWithoutTestDataReadsNoneAndRefusesDataSets) {
    BuildPass();
    const int id = SR_GetTestRecId(items[1]);
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_RESULT), 0);
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_OUTPUT_BUFFER), "<none>");
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_ERROR_MESSAGE), "<none>");
    EXPECT_EQ(IntAttr(id, TX_RESULT_ATTR_ERROR_FLAG), 0);
    EXPECT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_RESULT, 1), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_MEASUREMENT, 1.0), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_ERROR_MESSAGE, "x"), TX_ERR_INVALID_PARAM);

    // A test that wrote no output text reads none, not an empty text; its input is the given copy.
    Finish(items[1], TX_RESULT_PASS, 0.0);
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_OUTPUT_BUFFER), "<none>");
    ASSERT_EQ(TX_SetResultAttribute(id, TX_RESULT_ATTR_OUTPUT_BUFFER, static_cast<const char *>(nullptr)), 0);
    EXPECT_EQ(TextAttr(id, TX_RESULT_ATTR_OUTPUT_BUFFER), "<none>");
}

TEST_F(ResultTree, BadAttributeIdOrPointerGivesInvalidParameter) {
    BuildPass();
    const int id = SR_GetTestRecId(items[1]);
    int value = 0;
    EXPECT_EQ(TX_GetResultAttribute(id, 0, &value), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_GetResultAttribute(id, 17, &value), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_GetResultAttribute(id, TX_RESULT_ATTR_TYPE, nullptr), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_GetResultAttribute(123456, TX_RESULT_ATTR_TYPE, &value), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_SetResultAttribute(id, 17, 1), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_SetResultAttributeFromParmInfo(id, TX_RESULT_ATTR_TYPE, nullptr), TX_ERR_INVALID_PARAM);
}

TEST_F(ResultTree, ItemFilesAndDatesFollowTheRecordType) {
    BuildPass();
    // The type-1 record holds the date turned round, the step count and three empty slots.
    EXPECT_EQ(SR_RecordDate(*pass), "1999-12-31");
    EXPECT_EQ(*pass->itemFile, "/seq/main.squ");
    EXPECT_EQ(*pass->seqFile, "/seq/main.squ");
    EXPECT_EQ(pass->numSteps, 3);
    ASSERT_EQ(pass->lastResults.size(), 3u);
    EXPECT_EQ(*pass->firstChild->itemFile, "setup.so");
    EXPECT_EQ(*items[2]->itemFile, "modtwo.so");
    EXPECT_EQ(*items[2]->seqFile, "/seq/main.squ");
    const std::string date = SR_RecordDate(*items[2]), time = SR_RecordTime(*items[2]);
    EXPECT_EQ(date.size(), 10u);
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], ':');

    // A sequence-level slot that holds no function gives an empty item file; an unknown type none.
    SRTestRec *extra = SR_AddNextTest(items[3]);
    EXPECT_EQ(SR_SetTestRecInfo(extra, seq, SR_TYPE_SEQ_CLEANUP, 0, seq, 0, 4, 1, nullptr, nullptr), 0);
    EXPECT_EQ(*extra->itemFile, "");
    EXPECT_EQ(SR_SetTestRecInfo(extra, seq, 9, 0, seq, 0, 4, 1, nullptr, nullptr), 0);
    EXPECT_EQ(extra->itemFile, nullptr);

    // Errors: unknown sequence, step out of range; a short date does not read past its end.
    EXPECT_EQ(SR_SetTestRecInfo(extra, -1, SR_TYPE_TEST, 1, 999, 0, 0, 1, nullptr, nullptr),
              TX_ERR_NO_SEQUENCE);
    EXPECT_EQ(SR_SetTestRecInfo(extra, seq, SR_TYPE_TEST, 4, seq, 0, 0, 1, nullptr, nullptr),
              TX_ERR_STEP_RANGE);
    EXPECT_EQ(SR_SetTestRecInfo(extra, seq, SR_TYPE_TEST, 1, seq, 0, 0, 1, "1-2", "x"), 0);
    EXPECT_EQ(SR_RecordDate(*extra), "-1-2");
    EXPECT_EQ(SR_RecordTime(*extra), "x");
}

TEST_F(ResultTree, LastResultsArrayHoldsEachStepsLatestRecord) {
    BuildPass();
    EXPECT_EQ(SR_GetLastTestResult(pass, 2), TX_RESULT_SKIP); // not run in this pass
    Finish(items[2], TX_RESULT_FAIL, 0.0);
    EXPECT_EQ(pass->lastResults[1], items[2]);
    EXPECT_EQ(SR_GetLastTestResult(pass, 2), TX_RESULT_FAIL);
    EXPECT_EQ(SR_GetLastTestResult(pass, 1), TX_RESULT_SKIP);
    EXPECT_EQ(SR_GetLastTestResult(nullptr, 2), TX_RESULT_SKIP);
    // Slots outside the array are refused and read as SKIP.
    for (int n : {0, 4, -1})
        EXPECT_EQ(SR_GetLastTestResult(pass, n), TX_RESULT_SKIP) << n;
    SRTestRec *stray = SR_AddNextTest(items[3]);
    stray->stepNumber = 4;
    EXPECT_EQ(SR_SetLastTestArray(pass, stray), -1);
    stray->stepNumber = 0;
    EXPECT_EQ(SR_SetLastTestArray(pass, stray), -1);
    EXPECT_EQ(SR_SetLastTestArray(pass, nullptr), -1);
    // A non-sequence record has no array and is left alone.
    EXPECT_EQ(SR_SetLastTestArray(items[1], items[2]), 0);
    // Destroying an item clears its slot: the pass never reads a freed record.
    SR_DestroyTestRec(items[2]); // takes item 3 and the stray record with it
    EXPECT_EQ(pass->lastResults[1], nullptr);
    EXPECT_EQ(SR_GetLastTestResult(pass, 2), TX_RESULT_SKIP);
    EXPECT_EQ(items[1]->next, nullptr);
}

TEST_F(ResultTree, LimitsAreKeptAsTheStepHadThem) {
    BuildPass();
    TXStep *step = TX_FindSequence(seq)->step(2);
    step->compareType = TX_COMP_GELE;
    step->lowLimit = -1.5;
    step->highLimit = 3.25;
    ASSERT_EQ(SR_SetTestLimit(items[2], seq, 2), 0);
    step->highLimit = 99.0; // later changes do not reach the record
    ASSERT_TRUE(items[2]->limit.has_value());
    EXPECT_EQ(items[2]->limit->compType, TX_COMP_GELE);
    EXPECT_EQ(items[2]->limit->lowLimit, -1.5);
    EXPECT_EQ(items[2]->limit->highLimit, 3.25);
    EXPECT_EQ(SR_SetTestLimit(items[2], seq, 4), TX_ERR_STEP_RANGE);
    EXPECT_EQ(SR_SetTestLimit(items[2], 999, 1), TX_ERR_NO_SEQUENCE);
}

TEST_F(ResultTree, CountsAndNextIds) {
    BuildPass();
    const int passId = SR_GetTestRecId(pass);
    int count = 0;
    EXPECT_EQ(TX_GetNumResults(passId, 1, &count), 1);
    EXPECT_EQ(count, 5); // the pass, its setup item and three steps
    EXPECT_EQ(TX_GetNumResults(passId, 0, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(TX_GetNumResults(-1, 1, &count), 1); // from the root
    EXPECT_EQ(count, 5);
    EXPECT_EQ(TX_GetNumResults(SR_GetTestRecId(items[1]), 0, &count), 1);
    EXPECT_EQ(count, 3);

    int next = 0;
    EXPECT_EQ(TX_GetNextResultId(passId, 1, &next), 1);
    EXPECT_EQ(next, SR_GetTestRecId(pass->firstChild.get()));
    EXPECT_EQ(TX_GetNextResultId(passId, 0, &next), 1);
    EXPECT_EQ(next, passId);
    EXPECT_EQ(TX_GetNextResultId(-1, 1, &next), 1); // the current record: step 3, no children
    EXPECT_EQ(next, SR_GetTestRecId(items[3]));
    EXPECT_EQ(TX_GetNextResultId(999999, 1, &next), 0);
    EXPECT_EQ(next, -1);
}

TEST_F(ResultTree, SubsequenceStepBecomesASequenceRecord) {
    int sub = TX_NewSequence();
    TX_FindSequence(sub)->fileName = "/seq/sub.squ";
    ASSERT_EQ(AddStep(sub, "a"), 0);
    ASSERT_EQ(AddStep(sub, "b"), 0);
    BuildPass();
    // Step 2 of the caller runs the subsequence: its record is refilled as a pass of the subsequence.
    ASSERT_EQ(SR_SetTestRecInfo(items[2], seq, SR_TYPE_SEQUENCE, 2, sub, 1, 2, 1, nullptr, nullptr), 0);
    EXPECT_EQ(*items[2]->itemFile, "/seq/sub.squ");
    EXPECT_EQ(*items[2]->seqFile, "/seq/main.squ");
    ASSERT_EQ(items[2]->lastResults.size(), 2u);
    SRTestRec *subItem = SR_AddSubTest(items[2]);
    ASSERT_EQ(SR_SetTestRecInfo(subItem, sub, SR_TYPE_TEST, 2, sub, 1, 1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(*subItem->itemFile, "modb.so");
    SR_SetTestRecData(subItem, SR_TYPE_TEST, 1, TX_NewTestData(), TX_NewTestError());
    ASSERT_EQ(SR_SetLastTestArray(items[2], subItem), 0);
    EXPECT_EQ(SR_GetLastTestResult(items[2], 2), TX_RESULT_PASS);
    int count = 0;
    TX_GetNumResults(SR_GetTestRecId(pass), 1, &count);
    EXPECT_EQ(count, 6);
    // Found by id deep in the tree even when it is not near the current record.
    SRTestRec *other = SR_NewTest(); // becomes current, outside the tree
    EXPECT_EQ(SR_FindTestRec(SR_GetTestRecId(subItem)), subItem);
    SR_DestroyTestRec(other);
}

TEST(ResultIds, GrowAcrossRunsAndDieWithTheirRecords) {
    SRTestRec *first = SR_NewTest();
    const int firstId = SR_GetTestRecId(first);
    EXPECT_GE(firstId, 1);
    SRTestRec *child = SR_AddSubTest(first);
    const int childId = SR_GetTestRecId(child);
    EXPECT_EQ(childId, firstId + 1);
    SR_DestroyTestRec(first);
    int value = 0;
    EXPECT_EQ(TX_GetResultAttribute(firstId, TX_RESULT_ATTR_TYPE, &value), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_GetResultAttribute(childId, TX_RESULT_ATTR_TYPE, &value), TX_ERR_INVALID_PARAM);
    // No current or root record is left pointing into the destroyed tree.
    int next = 0;
    EXPECT_EQ(TX_GetNextResultId(-1, 0, &next), 0);
    int count = 7;
    TX_GetNumResults(-1, 1, &count);
    EXPECT_EQ(count, 0);
    // Ids are never reused; the next record made becomes the root.
    SRTestRec *again = SR_NewTest();
    EXPECT_EQ(SR_GetTestRecId(again), childId + 1);
    TX_GetNumResults(-1, 1, &count);
    EXPECT_EQ(count, 1);
    SR_DestroyTestRec(again);
}

TEST(ResultIds, DestroyingTheRootLeavesNoPathToItsChildren) {
    SRTestRec *root = SR_NewTest();
    SRTestRec *child = SR_AddSubTest(root);
    SRTestRec *grandchild = SR_AddSubTest(child); // current record, deep inside the root's tree
    const int id = SR_GetTestRecId(grandchild);
    SR_DestroyTestRec(root);
    int value = 0;
    EXPECT_EQ(TX_GetResultAttribute(id, TX_RESULT_ATTR_TYPE, &value), TX_ERR_INVALID_PARAM);
}

TEST(ResultIds, LongSiblingChainsAreDestroyedWithoutRecursion) {
    SRTestRec *first = SR_NewTest();
    SRTestRec *last = first;
    for (int i = 0; i < 200000; ++i)
        last = SR_AddNextTest(last);
    int count = 0;
    TX_GetNumResults(SR_GetTestRecId(first), 1, &count);
    EXPECT_EQ(count, 200001);
    SR_DestroyTestRec(first);
}

TEST(TestRecords, NewTestDataTakesTheEngineUserValues) {
    static int marker = 0;
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_TEST_USER_PTR, static_cast<void *>(&marker)), 0);
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_TEST_USER_VALUE, 42), 0);
    TXTestData *data = TX_NewTestData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->result, TX_RESULT_PASS);
    EXPECT_EQ(data->measurement, 0.0);
    EXPECT_EQ(data->userPtr, &marker);
    EXPECT_EQ(data->userValue, 42);
    EXPECT_EQ(data->outputBuffer, nullptr);
    // A test allocates its output with the engine's allocator; the record frees it.
    data->outputBuffer = static_cast<char *>(data->mallocFn(6));
    std::strcpy(data->outputBuffer, "hello");
    TXTestError *err = TX_NewTestError();
    err->errorFlag = 1;
    SRTestRec *rec = SR_NewTest();
    SR_SetTestRecData(rec, SR_TYPE_TEST, -1, data, err);
    SR_SetTestRecData(rec, SR_TYPE_TEST, 10, data, err); // attaching the same records again keeps them
    EXPECT_EQ(rec->elapsed, 10);
    SR_SetTestRecData(rec, SR_TYPE_SEQUENCE, 99, nullptr, nullptr); // ignored for a sequence pass
    EXPECT_EQ(rec->testData.get(), data);
    SR_FreeTestError(rec); // error flag set: kept
    EXPECT_NE(rec->testError, nullptr);
    err->errorFlag = 0;
    SR_FreeTestError(rec);
    EXPECT_EQ(rec->testError, nullptr);
    SR_DestroyTestRec(rec);
    tx::SetEngineAttribute(TX_ATTR_TEST_USER_VALUE, 0);
}

} // namespace
