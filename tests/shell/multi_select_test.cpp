// Check marks of the sequence display lists as a multiple selection.
#include "shell_fixture.h"

#include "shell_internal.h"
#include "ui/ui_testing.h"

namespace shelltest {
namespace {

int sModifiers = 0;
int FakeModifiers() {
    return sModifiers;
}

class MultiSelectTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        const std::string path = WriteSequence("six.squ", 6);
        StartWindow();
        LogIn(USER_LEVEL_DEVELOPER);
        ASSERT_EQ(UserOpenSequence(path.c_str(), 1), 0);
        list = GetSeqDispIdFromSeqId(gTopLevelSeqId);
        shell::SetModifierSourceForTesting(FakeModifiers);
        sModifiers = 0;
    }
    void TearDown() override {
        shell::SetModifierSourceForTesting(nullptr);
        ShellTest::TearDown();
    }
    // The operator clicks a row with the given modifier keys held.
    void Click(int row, int modifiers = 0) {
        sModifiers = modifiers;
        ASSERT_EQ(ui_testing::OperatorSelectIndex(Main(), list, row), 0);
        sModifiers = 0;
    }
    std::vector<int> Checked() {
        std::vector<int> rows;
        for (int i = 0; i < 6; ++i) {
            int checked = 0;
            IsListItemChecked(Main(), list, i, &checked);
            if (checked)
                rows.push_back(i);
        }
        return rows;
    }
    int list = 0;
};

TEST_F(MultiSelectTest, PlainShiftAndCtrlClicksSelectLikeAMultipleSelectionList) {
    Click(1);
    EXPECT_EQ(Checked(), (std::vector<int>{1}));
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_CURRSTEP), "2");
    Click(4, VAL_SHIFT_MODIFIER); // the range between the two clicks
    EXPECT_EQ(Checked(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(ui_testing::PressKey(Main(), list, VAL_SHIFT_MODIFIER | VAL_DOWN_ARROW_VKEY), 0);
    EXPECT_EQ(Checked(), (std::vector<int>{1, 2, 3, 4, 5})); // extended by one row
    Click(2, VAL_SHIFT_MODIFIER);                            // a shorter range from the same anchor
    EXPECT_EQ(Checked(), (std::vector<int>{1, 2}));
    Click(5, VAL_MENUKEY_MODIFIER); // Ctrl toggles one row and leaves the others
    EXPECT_EQ(Checked(), (std::vector<int>{1, 2, 5}));
    Click(1, VAL_MENUKEY_MODIFIER);
    EXPECT_EQ(Checked(), (std::vector<int>{2, 5}));
    Click(3); // a plain click selects that row alone
    EXPECT_EQ(Checked(), (std::vector<int>{3}));
}

TEST_F(MultiSelectTest, ACheckColumnClickIsLeftToTheListBox) {
    Click(1);
    int left = 0;
    GetCtrlAttribute(Main(), list, ATTR_LEFT, &left);
    MultiSelectListboxBehavior(Main(), list, EVENT_LEFT_CLICK, nullptr, 40, left + 10);
    SetCtrlIndex(Main(), list, 4);
    MultiSelectListboxBehavior(Main(), list, EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(Checked(), (std::vector<int>{1})); // no change by the shell
    Click(0);                                    // the next plain click is handled as usual
    EXPECT_EQ(Checked(), (std::vector<int>{0}));
}

TEST_F(MultiSelectTest, WithoutCheckMarksTheListsAreSingleSelectionLists) {
    LogIn(USER_LEVEL_OPERATOR); // no check marks for operators
    Click(2);
    Click(5, VAL_SHIFT_MODIFIER);
    int row = -1;
    GetCtrlIndex(Main(), list, &row);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_CURRSTEP), "1"); // the shell left the list alone
    LogIn(USER_LEVEL_DEVELOPER);
    EXPECT_TRUE(Checked().empty()); // nothing was checked meanwhile
}

} // namespace
} // namespace shelltest
