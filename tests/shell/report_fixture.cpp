// Helpers of the shell's report, viewer and documentation tests.
#include "report_fixture.h"

#include "txattributes.h"

namespace shelltest {

namespace {

// The report tests look controls and items up by number, so the ids here are part of the contract.
// Within each group of four items the position equals the option value: with option 2 for the
// screen, item 53 + 2 = 55 carries the check mark.
const char *const kStandInPanelFile = R"({
  "comment": "Stand-in of the main window for the report tests: the message box and the report-option items.",
  "panels": [
    {"id": 6, "name": "TXGUI_MAIN", "title": "Test Executive", "width": 400, "height": 300, "menuBar": 1,
     "controls": [
       {"id": 10, "name": "MESSAGES", "type": "textbox", "top": 10, "left": 10, "width": 380, "height": 280}
     ]}
  ],
  "menuBars": [
    {"id": 1, "name": "MAIN_MENU", "menus": [
      {"id": 41, "label": "Report", "items": [
        {"id": 53, "label": "Screen: all", "checked": true}, {"id": 54, "label": "Screen: passed"},
        {"id": 55, "label": "Screen: failed"}, {"id": 56, "label": "Screen: none"},
        {"id": 59, "label": "File: all", "checked": true}, {"id": 60, "label": "File: passed"},
        {"id": 61, "label": "File: failed"}, {"id": 62, "label": "File: none"}
      ]}
    ]}
  ]
})";

} // namespace

StandInMainWindow::StandInMainWindow() {
    const std::string file = dir_.file("txgui.uir");
    testsupport::WriteFileBytes(file, kStandInPanelFile);
    panel_ = LoadPanel(0, file.c_str(), TXGUI_MAIN);
    // A constructor cannot use ASSERT, so a failed load is recorded here and construction goes on
    // with the unusable handle.
    EXPECT_GT(panel_, 0) << UILLastErrorDetail();
    gPanelHandle[TXGUI_MAIN] = panel_;
    gMenubar = GetPanelMenuBar(panel_);
}

StandInMainWindow::~StandInMainWindow() {
    DiscardPanel(panel_);
    gPanelHandle[TXGUI_MAIN] = 0;
    gMenubar = 0;
}

std::string StandInMainWindow::MessageBox() const {
    std::string text;
    GetCtrlVal(panel_, TXGUI_MAIN_MESSAGES, &text);
    return text;
}

void EngineSequence::SetUp() {
    ASSERT_EQ(TX_OpenEngine(), 0);
    seq = TX_NewSequence();
    ASSERT_GT(seq, 0);
}

void EngineSequence::TearDown() {
    // The root stays null in a test that made no results. last_ points into the tree below the
    // root and is not destroyed on its own.
    if (root_)
        SR_DestroyTestRec(root_);
    TX_CloseEngine();
}

int EngineSequence::AddStep(const std::string &name, const std::string &params, short compType, double low,
                            double high) {
    int count = 0;
    TXGetSeqInt(seq, -1, TX_SEQ_ATTR_NUM_STEPS, count);
    // The new step goes behind the current one, so the last step is made current first. With two
    // steps, step 2 becomes current and the new one is number 3; an empty sequence has no step to
    // select.
    if (count > 0)
        TX_SetCurrTest(seq, count);
    EXPECT_EQ(TX_AddTestNext(seq, name.c_str(), "", "cal.so", (name + "Fn").c_str(), "", "", "", ""), 0);
    const int step = count + 1;
    EXPECT_EQ(TXSetSeqText(seq, step, TX_STEP_ATTR_PARAMS, params), 0);
    EXPECT_EQ(TXSetSeqShort(seq, step, TX_STEP_ATTR_COMPARE_TYPE, compType), 0);
    EXPECT_EQ(TXSetSeqDouble(seq, step, TX_STEP_ATTR_LOW_LIMIT, low), 0);
    EXPECT_EQ(TXSetSeqDouble(seq, step, TX_STEP_ATTR_HIGH_LIMIT, high), 0);
    return step;
}

int EngineSequence::AddResult(int step, const ResultSpec &spec) {
    if (!root_) {
        root_ = SR_NewTest();
        EXPECT_EQ(SR_SetTestRecInfo(root_, -1, SR_TYPE_SEQUENCE, 0, seq, 1, 0, 1, nullptr, nullptr), 0);
    }
    // The first result becomes the child of the sequence record and later ones follow it as
    // siblings, in call order. A step may therefore own several records, told apart by the
    // returned id.
    SRTestRec *rec = last_ ? SR_AddNextTest(last_) : SR_AddSubTest(root_);
    last_ = rec;
    EXPECT_EQ(SR_SetTestRecInfo(rec, seq, SR_TYPE_TEST, step, seq, 1, step, 1, nullptr, nullptr), 0);
    TXTestData *data = TX_NewTestData();
    TXTestError *err = TX_NewTestError();
    data->result = spec.result;
    data->measurement = spec.measurement;
    data->outputBuffer = TX_StrDup(spec.output);
    err->errorFlag = spec.errorFlag;
    err->errorLocation = spec.errorLocation;
    err->errorCode = spec.errorCode;
    err->errorMessage = TX_StrDup(spec.errorMessage);
    SR_SetTestRecData(rec, SR_TYPE_TEST, 0, data, err);
    return SR_GetTestRecId(rec);
}

} // namespace shelltest
