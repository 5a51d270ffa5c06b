// The sequence editor's test fixture: a sequence of test steps bound to a built-in module, the
// editor's panel files from the source tree, and the editor run with a scripted operator.
#pragma once

#include "db_options.h"
#include "edit_buffer.h"
#include "edseq_panels.h"
#include "sequence_editor.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace editortest {

// Handle of an editor panel by its number (valid while the editor runs).
inline int Panel(int number) {
    return gEdSeqPanelHandle[number];
}

// Operator actions the scripts use; a refused injection fails the test.
void Commit(ui_testing::OperatorScript &script, int panelNumber, int control);
void Set(ui_testing::OperatorScript &script, int panelNumber, int control, int value);
void SetText(ui_testing::OperatorScript &script, int panelNumber, int control, const char *text);
// Types a name into the name field of the step attribute panel.
void TypeName(ui_testing::OperatorScript &script, const char *name);
// Selects a row of the main window's step list.
void Select(ui_testing::OperatorScript &script, int index);
// Ends the editor with Cancel, answering the discard question with yes.
void CancelEdits(ui_testing::OperatorScript &script, ui_testing::PopupResponder &popups);
// The labels of a list box.
std::vector<std::string> ListLabels(int panel, int control);

struct StepSpec {
    std::string name;
    std::string file = "edtest.obj";
    std::string function = "PassTest";
};

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Adds test steps to the fixture's sequence.
    void AddSteps(const std::vector<StepSpec> &steps);
    // Gives step `step` (0-based) the precondition "PASS name"; returns the condition.
    PCNode *RequirePass(int step, const char *name);
    TXSequence *Seq() const { return TX_FindSequence(seqId_); }
    // Runs the editor on the fixture's sequence; the script plays the operator.
    int RunEditor() { return TX_RunEditSequence(&seqId_, 0); }
    std::vector<std::string> StepNames() const;

    int seqId_ = -1;
};

} // namespace editortest
