/*
 * Gives every editor test a fresh sequence and a built-in module whose functions its steps can
 * bind to. SetUp sets the panel paths and registers the module before creating the sequence;
 * TearDown releases the steps and the sequence before removing the module. The script helpers only
 * queue actions, which look up their panel when the script runs, so their checks fail during the
 * editor run and not where they were queued.
 */
#include "editor_fixture.h"

#include "module_binding.h"
#include "temp_dir.h"
#include "util/module_loader.h"

#include <cstring>

namespace editortest {

namespace {

void PassTest(TXTestData *data, TXTestError *) {
    data->result = TX_RESULT_PASS;
}

void OtherTest(TXTestData *data, TXTestError *) {
    data->measurement = 1.0;
}

int SetupFn(char *, TXTestData *, TXTestError *) {
    return 1;
}

// Functions of different signatures share one table through a cast to a plain pointer; the form
// beside each name tells which signature it really has.
const BuiltinFunction kFunctions[] = {
    {"SetupFn", kModuleFormPrePost, reinterpret_cast<void (*)()>(&SetupFn)},
    {"PassTest", kModuleFormTest, reinterpret_cast<void (*)()>(&PassTest)},
    {"OtherTest", kModuleFormTest, reinterpret_cast<void (*)()>(&OtherTest)},
};

// Taking the array by reference keeps its size for the check, and the strict comparison leaves
// room for the terminating zero.
void SetPanelFile(char (&target)[TX_MAX_PATHNAME_LEN], const char *name) {
    const std::string file = testsupport::SourceDir() + "/uir/" + name;
    ASSERT_LT(file.size(), sizeof target);
    std::strcpy(target, file.c_str());
}

} // namespace

void EditorTest::SetUp() {
    TX_InitErrorReporting();
    SetPanelFile(gED_UIR_FILENAME, "txedsequ.uir");
    SetPanelFile(gDB_UIR_FILENAME, "txdbuir.uir");
    RegisterBuiltinModule("edtest", kFunctions, 3);
    seqId_ = TX_NewSequence();
    ASSERT_GT(seqId_, 0);
}

void EditorTest::TearDown() {
    // A test may already have unregistered the sequence, so it is looked up before its steps are
    // touched.
    if (seqId_ > 0 && TX_FindSequence(seqId_)) {
        for (int n = 1; n <= Seq()->stepCount(); ++n)
            TX_ReleaseTest(seqId_, n);
        TX_UnregisterSequence(seqId_);
    }
    UnregisterBuiltinModule("edtest");
    // This global flag would otherwise carry over into the next test.
    gSeqEditsExist = 0;
}

void EditorTest::AddSteps(const std::vector<StepSpec> &steps) {
    for (const StepSpec &step : steps)
        ASSERT_EQ(TX_AddTestNext(seqId_, step.name.c_str(), "", step.file.c_str(), step.function.c_str(), "",
                                 "", "", ""),
                  0);
}

void Commit(ui_testing::OperatorScript &script, int panelNumber, int control) {
    script.Then([panelNumber, control] {
        EXPECT_EQ(ui_testing::CommitControl(Panel(panelNumber), control), 0) << panelNumber << "/" << control;
    });
}

void Set(ui_testing::OperatorScript &script, int panelNumber, int control, int value) {
    script.Then([=] {
        EXPECT_EQ(ui_testing::OperatorSetValue(Panel(panelNumber), control, value), 0)
            << panelNumber << "/" << control;
    });
}

void SetText(ui_testing::OperatorScript &script, int panelNumber, int control, const char *text) {
    // The text is copied because the action runs later, when the caller's pointer may no longer be
    // valid.
    const std::string value = text;
    script.Then([=] {
        EXPECT_EQ(ui_testing::OperatorSetValue(Panel(panelNumber), control, value.c_str()), 0)
            << panelNumber << "/" << control;
    });
}

void TypeName(ui_testing::OperatorScript &script, const char *name) {
    SetText(script, EDSEQ_TESTATTR, TESTATTR_NAME, name);
}

void Select(ui_testing::OperatorScript &script, int index) {
    script.Then([index] {
        EXPECT_EQ(ui_testing::OperatorSelectIndex(Panel(EDSEQ_EDITOR), EDITOR_STEP_LIST, index), 0) << index;
    });
}

void CancelEdits(ui_testing::OperatorScript &script, ui_testing::PopupResponder &popups) {
    popups.Yes();
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
}

std::vector<std::string> ListLabels(int panel, int control) {
    int count = 0;
    GetNumListItems(panel, control, &count);
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) {
        std::string label;
        GetLabelFromIndex(panel, control, i, &label);
        labels.push_back(label);
    }
    return labels;
}

// Puts a required condition on a step, given by its index from 0. The sequence owns the node; the
// returned pointer is for further changes and lasts only while that slot keeps it.
PCNode *EditorTest::RequirePass(int step, const char *name) {
    auto condition = std::make_unique<PCNode>();
    condition->type = PC_CONDITION;
    condition->required = 1;
    condition->name = name;
    PCNode *made = condition.get();
    // One slot per step, with the new ones null, so the index below must be less than the step
    // count.
    Seq()->preconditions.resize(static_cast<size_t>(Seq()->stepCount()));
    Seq()->preconditions[static_cast<size_t>(step)] = std::move(condition);
    return made;
}

std::vector<std::string> EditorTest::StepNames() const {
    std::vector<std::string> names;
    for (const auto &step : Seq()->steps)
        names.push_back(step->name);
    return names;
}

} // namespace editortest
