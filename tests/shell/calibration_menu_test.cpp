// The calibration station's operator window: title, unused menus and controls, and the
// calibration submenu that opens the three calibration sequences from the current folder.
#include "shell_fixture.h"

#include "test_menu.h"

#include "ui/ui_testing.h"

#include <filesystem>

namespace shelltest {
namespace {

using ui_testing::MenuItemLabel;
using ui_testing::MenuItems;

// The current folder belongs to the whole process, so this fixture puts it back after tests that
// move it into their temporary folder.
class CalibrationMenuTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start_ = std::filesystem::current_path();
    }
    void TearDown() override {
        // Done before the base class cleans up, so the process no longer stands in the test's
        // folder by then.
        std::filesystem::current_path(start_);
        ShellTest::TearDown();
    }
    std::filesystem::path start_;
};

TEST_F(CalibrationMenuTest, AdaptsTheWindowAndAddsTheSubmenu) {
    StartWindow();
    TestMenu();
    std::string title;
    GetPanelAttribute(Main(), ATTR_TITLE, &title);
    EXPECT_EQ(title, "Corvanta Melbury Test Executive -- Calibration Test Station");
    EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_63));
    EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_65));
    // The controls have bare numbers here, so the number is streamed into the message to tell
    // which one is still visible.
    for (int control : {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 43})
        EXPECT_FALSE(ui_testing::CtrlVisible(Main(), control)) << control;
    EXPECT_TRUE(ui_testing::CtrlVisible(Main(), TXGUI_MAIN_OPERATOR));

    const std::vector<int> items = MenuItems(gMenubar, MENU_CALIBRATION);
    // Must stop the test here: back() on an empty vector is undefined.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(MenuItemLabel(gMenubar, items.back()), "ZUL-7351 (KORA)");
    std::vector<std::string> labels;
    // Collected in the order BurnIn, BurnIn1, BurnIn2 and compared as one vector, so swapped
    // labels fail as well as wrong ones.
    for (int item : {BurnIn, BurnIn1, BurnIn2})
        labels.push_back(MenuItemLabel(gMenubar, item));
    EXPECT_EQ(labels, (std::vector<std::string>{"Complete Calibration", "Generator Calibration",
                                                "Spectrum Analyzer Calibration"}));
}

TEST_F(CalibrationMenuTest, EachItemOpensItsSequenceFromTheCurrentFolder) {
    for (const char *name : {kCompleteCalSequence, kGeneratorCalSequence, kAnalyzerCalSequence}) {
        // Stored under its bare name, as the station's own sequences are.
        const std::string path = WriteSequence(name);
        std::string text = testsupport::ReadFileBytes(path);
        // Swaps the first full path in the file for the bare name. If the path were not in the
        // text, find would return npos and replace would throw, which fails the test.
        text.replace(text.find(path), path.size(), name);
        testsupport::WriteFileBytes(path, text);
    }
    StartWindow();
    TestMenu();
    LogIn(USER_LEVEL_OPERATOR);
    std::filesystem::current_path(dir.path()); // as the login left it: the sequences' folder
    const std::pair<int, const char *> choices[] = {
        {BurnIn1, kGeneratorCalSequence}, {BurnIn2, kAnalyzerCalSequence}, {BurnIn, kCompleteCalSequence}};
    for (const auto &[item, file] : choices) {
        ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, item), 0);
        EXPECT_STREQ(gCurrSeqFile, file);
        int id = -1;
        // The engine must know the sequence by its bare name too, and under the same id that the
        // shell holds as its top-level sequence.
        EXPECT_NE(TX_FindSequenceByFile(file, &id), nullptr) << file;
        EXPECT_EQ(id, gTopLevelSeqId);
        // Unloaded so that the next choice starts without the sequence just opened.
        AutoUnLoad();
    }
}

TEST_F(CalibrationMenuTest, AMissingSequenceFileIsReportedByTheShell) {
    StartWindow();
    TestMenu();
    LogIn(USER_LEVEL_OPERATOR);
    std::filesystem::current_path(dir.path());
    ui_testing::PopupResponder popups;
    // The answer is queued before the menu choice because the warning comes up inside
    // ChooseMenuItem.
    popups.Ok();
    ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, BurnIn1), 0);
    // Asserted first, so that Last() below has a record to read.
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Open Sequence Warning");
    EXPECT_NE(popups.Last().text.find("Unable to open file KORA_Cal_v13_1.squ."), std::string::npos)
        << popups.Last().text;
    EXPECT_EQ(gTopLevelSeqId, -1);
}

} // namespace
} // namespace shelltest
