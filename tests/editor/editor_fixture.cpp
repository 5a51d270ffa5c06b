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

const BuiltinFunction kFunctions[] = {
    {"SetupFn", kModuleFormPrePost, reinterpret_cast<void (*)()>(&SetupFn)},
    {"PassTest", kModuleFormTest, reinterpret_cast<void (*)()>(&PassTest)},
    {"OtherTest", kModuleFormTest, reinterpret_cast<void (*)()>(&OtherTest)},
};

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
    if (seqId_ > 0 && TX_FindSequence(seqId_)) {
        for (int n = 1; n <= Seq()->stepCount(); ++n)
            TX_ReleaseTest(seqId_, n);
        TX_UnregisterSequence(seqId_);
    }
    UnregisterBuiltinModule("edtest");
    gSeqEditsExist = 0;
}

void EditorTest::AddSteps(const std::vector<StepSpec> &steps) {
    for (const StepSpec &step : steps)
        ASSERT_EQ(TX_AddTestNext(seqId_, step.name.c_str(), "", step.file.c_str(), step.function.c_str(), "",
                                 "", "", ""),
                  0);
}

std::vector<std::string> EditorTest::StepNames() const {
    std::vector<std::string> names;
    for (const auto &step : Seq()->steps)
        names.push_back(step->name);
    return names;
}

} // namespace editortest
