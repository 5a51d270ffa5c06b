// The main menu's Edit command with the real sequence editor: a sequence made from nothing is
// saved, closed and opened again through the File menu.
#include "shell_fixture.h"

#include "edit_buffer.h"
#include "edseq_panels.h"
#include "shell_internal.h"
#include "shell_paths.h"
#include "ui/ui_testing.h"

#include <filesystem>

namespace shelltest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// Walks one sequence through the main window's menu commands, with gTopLevelSeqId telling at each
// stage which sequence is current, or -1 for none. The editor panels are worked from an
// OperatorScript: the steps are queued first, and choosing the Edit command runs them in order.
// Popup answers are likewise queued before the command that asks. The closing checks read the
// reopened sequence through the engine, so they cover what the saved file carries.
class EditSequenceTest : public ShellTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the copy replaces a file it has put in engine-uir;
        // without overwrite_existing, copy_file would throw on the existing target.
        ShellTest::SetUp();
        // The real editor panels in place of the fixture's empty file.
        std::filesystem::copy_file(testsupport::SourceDir() + "/uir/txedsequ.uir",
                                   dir.path() / "engine-uir" / "txedsequ.uir",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A failed ASSERT here leaves only this helper, so the calling test still runs its next line.
    void Choose(int item) { ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, item), 0) << item; }
};

// Called inside the queued steps, not while they are being queued, so the handle is the one
// current when the step runs.
int Ed(int number) {
    return gEdSeqPanelHandle[number];
}

void Commit(OperatorScript &script, int panel, int control) {
    script.Then(
        [=] { EXPECT_EQ(ui_testing::CommitControl(Ed(panel), control), 0) << panel << "/" << control; });
}

// The text is taken by value and copied into the step, which runs long after the caller's string
// may be gone.
void Type(OperatorScript &script, int panel, int control, std::string text) {
    script.Then(
        [=] { EXPECT_EQ(ui_testing::OperatorSetValue(Ed(panel), control, text.c_str()), 0) << control; });
}

TEST_F(EditSequenceTest, ASequenceMadeInTheEditorIsSavedClosedAndOpenedAgain) {
    StartWindow();
    // What start-up does: the engine finds the editor's panels in its panel folder.
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_ENGINE_UIR_DIR, shell::EnginePanelFolder()), 0);
    LogIn(USER_LEVEL_DEVELOPER);
    ASSERT_EQ(gTopLevelSeqId, -1);
    PopupResponder popups;
    popups.No();           // not saved before it holds anything
    Choose(MENU_FILE_NEW); // an empty sequence to edit
    ASSERT_GT(gTopLevelSeqId, 0);
    OperatorScript script;
    for (const char *name : {"Connect", "Warm-up", "Level"}) {
        Commit(script, EDSEQ_EDITOR, EDITOR_INSERT_TEST);
        Type(script, EDSEQ_TESTATTR, TESTATTR_NAME, name);
        Type(script, EDSEQ_TESTATTR, TESTATTR_FUNCTION, "Measure");
        Type(script, EDSEQ_TESTATTR, TESTATTR_FILE, kModule);
    }
    // The attribute panel still shows the test inserted last, so the precondition goes to Level,
    // index 2.
    Commit(script, EDSEQ_TESTATTR, TESTATTR_PRECOND);
    Commit(script, EDSEQ_PRECOND, PRECOND_INSERT_ALL_OF);
    script.Then(
        [] { EXPECT_EQ(ui_testing::OperatorSetValue(Ed(EDSEQ_PRECOND), PRECOND_INSERT_AFTER, 1), 0); });
    Commit(script, EDSEQ_PRECOND, PRECOND_ADD_CONDITIONS);
    // The pass/fail value is set between the two ticks, yet both conditions come out as FAIL: it
    // applies to every ticked step when Add is pressed.
    script.Then([] {
        EXPECT_EQ(ui_testing::OperatorToggleCheck(Ed(EDSEQ_ADDCOND), ADDCOND_STEP_LIST, 0), 0);
        EXPECT_EQ(ui_testing::OperatorSetValue(Ed(EDSEQ_ADDCOND), ADDCOND_PASS_FAIL, 0), 0);
        EXPECT_EQ(ui_testing::OperatorToggleCheck(Ed(EDSEQ_ADDCOND), ADDCOND_STEP_LIST, 1), 0);
    });
    Commit(script, EDSEQ_ADDCOND, ADDCOND_ADD);
    Commit(script, EDSEQ_PRECOND, PRECOND_OK);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    Choose(MENU_SEQUENCE_EDIT);
    // A step left over would mean that the editor closed before the script was through.
    ASSERT_EQ(script.Pending(), 0u);
    const int made = gTopLevelSeqId;
    ASSERT_GT(made, 0);
    EXPECT_EQ(TX_FindSequence(made)->stepCount(), 3);
    EXPECT_EQ(gTxState, TX_STATE_LOADED);

    const std::string path = dir.file("made.squ");
    popups.File(path);
    Choose(MENU_FILE_SAVE);
    ASSERT_TRUE(std::filesystem::exists(path));
    Choose(MENU_FILE_CLOSE);
    EXPECT_EQ(gTopLevelSeqId, -1);
    // With nothing left loaded, the sequence opened next can only come from the file.
    EXPECT_EQ(TX_GetNumSeqIds(), 0);

    // The answers are used in this order: the file to open first, then the question about the
    // report.
    popups.File(path).No(); // no report file for it
    Choose(MENU_FILE_OPEN);
    const int opened = gTopLevelSeqId;
    ASSERT_GT(opened, 0);
    TXSequence *seq = TX_FindSequence(opened);
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->stepCount(), 3);
    EXPECT_EQ(seq->steps[0]->name, "Connect");
    EXPECT_EQ(seq->steps[2]->name, "Level");
    for (const auto &step : seq->steps)
        EXPECT_NE(step->testFunc, nullptr) << step->name;
    EXPECT_STREQ(TX_GetTestPreconditions(opened, 2, ""), "ALL OF\n  FAIL Connect\n  FAIL Warm-up\n");
    EXPECT_TRUE(
        ui_testing::SavePanelImage(Main(), testsupport::ScreenshotPath("main_window_after_edit.png")));
}

} // namespace
} // namespace shelltest
