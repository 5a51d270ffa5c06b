// The sequence menu and the sequence display lists.
#include "shell_fixture.h"

#include "ui/ui_testing.h"

namespace shelltest {
namespace {

using SeqMenuTest = ShellTest;

// A new sequence has no file name, so its menu item is "untitled" followed by its id. The newest
// entry is the last item of the menu, which is why the tests look at the back of the labels.
TEST_F(SeqMenuTest, NewSequenceIsListedUntitledAndRenamedOnceSaved) {
    StartWindow();
    LogIn(USER_LEVEL_DEVELOPER);
    UserNewSequence();
    const int id = gTopLevelSeqId;
    ASSERT_GT(id, 0);
    const std::string untitled = "untitled" + std::to_string(id);
    EXPECT_EQ(MenuLabels(MENU_SEQUENCE).back(), untitled);
    EXPECT_EQ(IsSequenceDirectlyLoaded(id), 1);
    EXPECT_EQ(gTxState, TX_STATE_LOADED);

    AddSeqToSeqMenu(id); // still unnamed: the label stays
    EXPECT_EQ(MenuLabels(MENU_SEQUENCE).back(), untitled);
    ASSERT_EQ(TX_SaveSequenceCopy(id, dir.file("named.squ").c_str(), 0), 0); // takes the copy's name
    // Adding an id that is already listed refreshes its label and makes no second entry, so the
    // call is also the way to rename an item after saving.
    AddSeqToSeqMenu(id);
    EXPECT_EQ(MenuLabels(MENU_SEQUENCE).back(), "named.squ");
    EXPECT_EQ(GetNthSeqIdFromSeqMenu(2), -1); // listed once
}

// Two orders meet here. GetNthSeqIdFromSeqMenu counts from 1 at the newest entry and gives -1 past
// the oldest, while the menu shows the oldest first. With first.squ and then second.squ loaded,
// entry 1 is the last menu item.
TEST_F(SeqMenuTest, EntriesCountFromTheNewestAndTheMenuListsThemInLoadingOrder) {
    const std::string a = WriteSequence("first.squ"), b = WriteSequence("second.squ");
    StartWindow();
    LogIn(USER_LEVEL_TECHNICIAN); // the sequence menu needs someone logged in
    // The id -1 stands for no sequence and maps to the display list that is part of the main
    // panel. The way back from that list gives -1 again.
    EXPECT_EQ(GetSeqDispIdFromSeqId(-1), TXGUI_MAIN_SEQDISPLAY);
    EXPECT_EQ(GetVisibleSeqId(), -1);
    ASSERT_EQ(UserOpenSequence(a.c_str(), 1), 0);
    const int first = gTopLevelSeqId;
    ASSERT_EQ(UserOpenSequence(b.c_str(), 1), 0);
    const int second = gTopLevelSeqId;
    EXPECT_EQ(GetNthSeqIdFromSeqMenu(1), second);
    EXPECT_EQ(GetNthSeqIdFromSeqMenu(2), first);
    EXPECT_EQ(GetNthSeqIdFromSeqMenu(3), -1);
    const std::vector<std::string> labels = MenuLabels(MENU_SEQUENCE);
    // Compares the last two labels alone, so items ahead of the sequences in the menu do not
    // matter.
    EXPECT_EQ(std::vector<std::string>(labels.end() - 2, labels.end()),
              (std::vector<std::string>{"first.squ", "second.squ"}));

    const int firstList = GetSeqDispIdFromSeqId(first), secondList = GetSeqDispIdFromSeqId(second);
    EXPECT_NE(firstList, secondList);
    EXPECT_EQ(GetSeqIdFromSeqDispId(firstList), first);
    EXPECT_EQ(GetSeqIdFromSeqDispId(TXGUI_MAIN_SEQDISPLAY), -1);
    EXPECT_TRUE(ui_testing::CtrlVisible(Main(), secondList));
    EXPECT_FALSE(ui_testing::CtrlVisible(Main(), firstList));
    EXPECT_EQ(GetVisibleSeqId(), second);

    // Choosing the first sequence's menu item shows its list and checks its item only.
    std::vector<int> items = ui_testing::MenuItems(gMenubar, MENU_SEQUENCE);
    // Relies on the loading order checked above: the last item but one belongs to the first
    // sequence.
    const int firstItem = items[items.size() - 2], secondItem = items.back();
    ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, firstItem), 0);
    EXPECT_EQ(gTopLevelSeqId, first);
    EXPECT_TRUE(ui_testing::MenuItemChecked(gMenubar, firstItem));
    EXPECT_FALSE(ui_testing::MenuItemChecked(gMenubar, secondItem));
    EXPECT_TRUE(ui_testing::CtrlVisible(Main(), firstList));
    EXPECT_FALSE(ui_testing::CtrlVisible(Main(), secondList));
    EXPECT_EQ(GetVisibleSeqDispId(), firstList);

    UpdateSeqMenuCheck(9999); // unlisted: every list hidden, the visible id kept
    EXPECT_FALSE(ui_testing::CtrlVisible(Main(), firstList));
    EXPECT_EQ(GetVisibleSeqDispId(), firstList);
}

// A file opened twice is one sequence with one entry and one list box, but with two loads to
// close. The entry stays until the second close.
TEST_F(SeqMenuTest, ClosingOneOfTwoReferencesKeepsTheEntry) {
    const std::string path = WriteSequence("twice.squ");
    StartWindow();
    ASSERT_EQ(UserOpenSequence(path.c_str(), 1), 0);
    const int id = gTopLevelSeqId;
    ASSERT_EQ(UserOpenSequence(path.c_str(), 1), 0); // same file: one more load of the same id
    ASSERT_EQ(gTopLevelSeqId, id);
    const int list = GetSeqDispIdFromSeqId(id);
    EXPECT_EQ(IsSequenceDirectlyLoaded(id), 1);

    ASSERT_EQ(TX_CloseSequence(id, 0, 0), 0);
    EXPECT_EQ(GetSeqDispIdFromSeqId(id), list); // kept with its list box
    EXPECT_EQ(IsSequenceDirectlyLoaded(id), 0); // but no longer as a direct load
    // The first close took the direct-load mark away although a load remains. Setting it again
    // shows that the mark can be given back to an entry that is still listed.
    MarkSeqAsDirectlyLoaded(id);
    EXPECT_EQ(IsSequenceDirectlyLoaded(id), 1); // a single load again

    ASSERT_EQ(TX_CloseSequence(id, 0, 0), 0);
    // A closed id gives 0 here, not the main panel's own list, which is the answer for -1.
    EXPECT_EQ(GetSeqDispIdFromSeqId(id), 0);
    EXPECT_FALSE(ui_testing::CtrlVisible(Main(), list));
    EXPECT_EQ(IsSequenceDirectlyLoaded(id), 0);
    EXPECT_EQ(IsSequenceDirectlyLoaded(-1), 0);
}

// An operator sees no check marks on any display list; every other level does, also on a
// list made after the login.
TEST_F(SeqMenuTest, CheckModeFollowsTheLevelOnEveryDisplayList) {
    const std::string first = WriteSequence("marks.squ"), second = WriteSequence("more.squ");
    StartWindow();
    ASSERT_EQ(UserOpenSequence(first.c_str(), 1), 0);
    // Begins with the main panel's own list, which belongs to no sequence, and the list of the
    // open one; both have to follow the login level.
    std::vector<int> lists = {TXGUI_MAIN_SEQDISPLAY, GetSeqDispIdFromSeqId(gTopLevelSeqId)};
    // Takes the lists by reference, so a list added further down is covered by the later calls.
    auto expectCheckMode = [&](int expected, const char *when) {
        for (int control : lists) {
            // Starts at a value that is neither mode, so a read that sets nothing cannot pass for
            // a match.
            int checkMode = -1;
            EXPECT_EQ(GetCtrlAttribute(Main(), control, ATTR_CHECK_MODE, &checkMode), 0);
            EXPECT_EQ(checkMode, expected) << when << ", list " << control;
        }
    };
    LogIn(USER_LEVEL_OPERATOR);
    expectCheckMode(0, "operator");
    LogIn(USER_LEVEL_TECHNICIAN);
    expectCheckMode(1, "technician");
    // This list box is made after the technician's login. It has to take the mode at its making,
    // as no further login comes before the check.
    ASSERT_EQ(UserOpenSequence(second.c_str(), 1), 0);
    lists.push_back(GetSeqDispIdFromSeqId(gTopLevelSeqId));
    expectCheckMode(1, "technician, second sequence");
    LogIn(USER_LEVEL_OPERATOR);
    expectCheckMode(0, "operator again");
    LogIn(USER_LEVEL_DEVELOPER);
    expectCheckMode(1, "developer");
}

TEST_F(SeqMenuTest, RunModeChangesOnTheHighlightedStepButNotOnAGoto) {
    const std::string path = WriteSequence("modes.squ", 3);
    StartWindow();
    ASSERT_EQ(UserOpenSequence(path.c_str(), 1), 0);
    const int id = gTopLevelSeqId, list = GetSeqDispIdFromSeqId(id);
    // SpecialChangeRunMode is given no step number; it works on the highlighted row. Rows count
    // from 0 and steps from 1, so row 1 is step 2 in the check below.
    SetCtrlIndex(Main(), list, 1);
    SpecialChangeRunMode(id, TX_RUNMODE_FORCE_FAIL);
    short mode = -1;
    TXGetSeqShort(id, 2, TX_STEP_ATTR_RUN_MODE, mode);
    EXPECT_EQ(mode, TX_RUNMODE_FORCE_FAIL);

    // Turns the third step into a goto directly in the engine's data, index 2 in the vector. The
    // display is not told, so the refusal has to come from the kind of the step itself.
    TX_FindSequence(id)->steps[2]->kind = TX_STEP_GOTO;
    SetCtrlIndex(Main(), list, 2);
    SpecialChangeRunMode(id, TX_RUNMODE_FORCE_PASS);
    TXGetSeqShort(id, 3, TX_STEP_ATTR_RUN_MODE, mode);
    // The variable still held the forced fail of step 2, so reading the normal mode here shows
    // that step 3 was really read and left unchanged.
    EXPECT_EQ(mode, TX_RUNMODE_NORMAL);
}

} // namespace
} // namespace shelltest
