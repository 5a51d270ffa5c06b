// List boxes and rings: items, values, selection, check marks, images.
#include "sample_panel.h"

using namespace sample;

// Builds a three-row list, then replaces and deletes rows, checking at each step that label and
// value move together. The later checks depend on the rows left by the earlier ones.
TEST_F(SamplePanelTest, ListItemsKeepLabelsAndValuesInOrder) {
    ASSERT_EQ(ClearListCtrl(panel, kSteps), 0);
    int index = 0;
    EXPECT_EQ(GetCtrlIndex(panel, kSteps, &index), 0);
    EXPECT_EQ(index, -1); // empty
    // Index -1 appends. The next two inserts go before this row and push it down, which gives
    // AB12, CD34, (none).
    ASSERT_EQ(InsertListItem(panel, kSteps, -1, "(none)", -1), 0);
    ASSERT_EQ(InsertListItem(panel, kSteps, 0, "AB12", 0), 0);
    // Two rows may share a value: AB12 and CD34 both hold 0.
    ASSERT_EQ(InsertListItem(panel, kSteps, 1, "CD34", 0), 0);
    int count = 0;
    EXPECT_EQ(GetNumListItems(panel, kSteps, &count), 0);
    EXPECT_EQ(count, 3);
    std::string label;
    EXPECT_EQ(GetLabelFromIndex(panel, kSteps, 2, &label), 0);
    EXPECT_EQ(label, "(none)");
    int value = 0;
    EXPECT_EQ(GetValueFromIndex(panel, kSteps, 2, &value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(GetIndexFromValue(panel, kSteps, &index, -1), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(SetCtrlIndex(panel, kSteps, 1), 0);
    EXPECT_EQ(GetCtrlVal(panel, kSteps, &value), 0);
    // Reading the control gives the value of the selected row, not its index: row 1 is selected
    // and holds 0.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ui_testing::CtrlText(panel, kSteps), "CD34");
    EXPECT_EQ(ReplaceListItem(panel, kSteps, 1, "EF56", 3), 0);
    // Deletes one row from index 0, so EF56 moves up from row 1 to row 0.
    EXPECT_EQ(DeleteListItem(panel, kSteps, 0, 1), 0);
    EXPECT_EQ(GetLabelFromIndex(panel, kSteps, 0, &label), 0);
    EXPECT_EQ(label, "EF56");
    EXPECT_EQ(DeleteListItem(panel, kSteps, 1, -1), 0); // to the end
    EXPECT_EQ(GetNumListItems(panel, kSteps, &count), 0);
    EXPECT_EQ(count, 1);
    // Changes made by code, selection included, do not reach the control callback.
    EXPECT_TRUE(calls.empty());

    char shortLabel[3];
    // With a char array the label is cut to fit: 3 bytes take "EF" and the terminator.
    EXPECT_EQ(GetLabelFromIndex(panel, kSteps, 0, shortLabel), 0);
    EXPECT_STREQ(shortLabel, "EF");
    EXPECT_EQ(GetLabelFromIndex(panel, kSteps, 1, &label), UIE_INDEX_OUT_OF_RANGE);
    // One row is left at this point, so index 5 lies past the end and the insert is refused
    // instead of being moved to the end.
    EXPECT_EQ(InsertListItem(panel, kSteps, 5, "x", 1), UIE_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(InsertListItem(panel, kSteps, 0, "x", "text"), UIE_BAD_VALUE_TYPE);
    EXPECT_EQ(InsertListItem(panel, kName, 0, "x", 1), UIE_NOT_LIST_CONTROL);
    // A value that no row holds cannot be set.
    EXPECT_EQ(SetCtrlVal(panel, kSteps, 99), UIE_BAD_VALUE);
}

TEST_F(SamplePanelTest, RingSelectsByValueAndCommitsTheOperatorsChoice) {
    EXPECT_EQ(SetCtrlVal(panel, kMode, 2), 0);
    EXPECT_EQ(ui_testing::CtrlText(panel, kMode), "Force Fail");
    ASSERT_EQ(ui_testing::OperatorSelectIndex(panel, kMode, 3), 0);
    // Only the operator's choice is recorded, as the change first and the commit after it; the
    // SetCtrlVal above added no call.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].event, EVENT_VAL_CHANGED);
    EXPECT_EQ(calls[1].event, EVENT_COMMIT);
    int value = 0;
    EXPECT_EQ(GetCtrlVal(panel, kMode, &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(DefaultCtrl(panel, kMode), 0);
    EXPECT_EQ(GetCtrlVal(panel, kMode, &value), 0);
    EXPECT_EQ(value, 0);
}

// Marks set by code stay silent, while the operator's toggle commits. Switching the check mode off
// makes marking an error and drops the existing marks, so row 0 is no longer checked once the mode
// is back on.
TEST_F(SamplePanelTest, CheckMarksFollowCodeAndOperator) {
    EXPECT_EQ(CheckListItem(panel, kSteps, 0, 1), 0);
    EXPECT_EQ(CheckListItem(panel, kSteps, 2, 1), 0);
    int checked = 0, count = 0;
    EXPECT_EQ(GetNumCheckedItems(panel, kSteps, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(ui_testing::OperatorToggleCheck(panel, kSteps, 2), 0); // the operator clears it
    EXPECT_EQ(IsListItemChecked(panel, kSteps, 2, &checked), 0);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(CallsOf(EVENT_COMMIT, kSteps).size(), 1u);
    ASSERT_EQ(SetCtrlAttribute(panel, kSteps, ATTR_CHECK_MODE, 0), 0);
    EXPECT_EQ(CheckListItem(panel, kSteps, 0, 1), UIE_BAD_ATTRIBUTE);
    ASSERT_EQ(SetCtrlAttribute(panel, kSteps, ATTR_CHECK_MODE, 1), 0);
    EXPECT_EQ(GetNumCheckedItems(panel, kSteps, &count), 0);
    EXPECT_EQ(count, 0); // marks start cleared again
    EXPECT_EQ(SetListItemImage(panel, kSteps, 1, VAL_FOLDER), 0);
    EXPECT_EQ(SetListItemImage(panel, kSteps, 1, 42), UIE_BAD_VALUE);
}

TEST_F(SamplePanelTest, ClicksOnAListReportPanelCoordinatesAndTheRowUnderThem) {
    int top = 0, left = 0;
    ASSERT_EQ(GetCtrlAttribute(panel, kSteps, ATTR_TOP, &top), 0);
    ASSERT_EQ(GetCtrlAttribute(panel, kSteps, ATTR_LEFT, &left), 0);
    ASSERT_EQ(ui_testing::ClickControl(panel, kSteps, EVENT_RIGHT_CLICK, top + 8, left + 40), 0);
    std::vector<Call> clicks = CallsOf(EVENT_RIGHT_CLICK, kSteps);
    ASSERT_EQ(clicks.size(), 1u);
    // The first data value is the vertical position and the second the horizontal one, both
    // measured from the panel and not from the list.
    EXPECT_EQ(clicks[0].data1, top + 8);
    EXPECT_EQ(clicks[0].data2, left + 40);
    // Starts at -2, since both 0 and -1 are valid answers and an untouched variable must not pass
    // for either.
    int row = -2;
    EXPECT_EQ(GetIndexFromPoint(panel, kSteps, top + 8, left + 40, &row), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(GetIndexFromPoint(panel, kSteps, top + 125, left + 40, &row), 0);
    EXPECT_EQ(row, -1); // below the last row
}

TEST_F(SamplePanelTest, RowsHaveOneHeightSoVisibleLinesMapPointerToRow) {
    int top = 0, height = 0, lines = 0;
    ASSERT_EQ(SetCtrlAttribute(panel, kSteps, ATTR_VISIBLE_LINES, 5), 0);
    ASSERT_EQ(GetCtrlAttribute(panel, kSteps, ATTR_TOP, &top), 0);
    ASSERT_EQ(GetCtrlAttribute(panel, kSteps, ATTR_HEIGHT, &height), 0);
    ASSERT_EQ(GetCtrlAttribute(panel, kSteps, ATTR_VISIBLE_LINES, &lines), 0);
    EXPECT_EQ(lines, 5);
    // The division must come out as the true row height; any error would grow with each row and in
    // the end hit a neighbour.
    int rowHeight = height / lines; // the shell's own arithmetic
    for (int row = 0; row < 3; ++row) {
        int index = -2;
        // Aims at the middle of the row: with a height of 20, row 2 would be probed at 2 * 20 + 10
        // = 50 below the top.
        ASSERT_EQ(GetIndexFromPoint(panel, kSteps, top + row * rowHeight + rowHeight / 2, 60, &index), 0);
        EXPECT_EQ(index, row);
    }
}

TEST_F(SamplePanelTest, PointerPositionIsReadRelativeToThePanel) {
    ASSERT_EQ(ui_testing::MovePointer(panel, 40, 70), 0);
    int x = 0, y = 0, left = 1, right = 1;
    // MovePointer takes the vertical position first, but this call returns x first, so 40 comes
    // back in y and 70 in x. The buttons start at 1 to show that the call really clears them, and
    // the last output may be null.
    ASSERT_EQ(GetRelativeMouseState(panel, 0, &x, &y, &left, &right, nullptr), 0);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
}

TEST_F(SamplePanelTest, SwallowedClickLeavesTheListAsItWas) {
    // A callback that returns 1 swallows the event, so the list never acts on the click; 0 lets it
    // through.
    onControl = [](const Call &c) { return c.event == EVENT_LEFT_CLICK ? 1 : 0; };
    int top = 0, left = 0, index = -1;
    ASSERT_EQ(GetCtrlAttribute(panel, kSteps, ATTR_TOP, &top), 0);
    ASSERT_EQ(GetCtrlAttribute(panel, kSteps, ATTR_LEFT, &left), 0);
    ASSERT_EQ(ui_testing::ClickControl(panel, kSteps, EVENT_LEFT_CLICK, top + 50, left + 60), 0); // row 2
    EXPECT_EQ(GetCtrlIndex(panel, kSteps, &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(CallsOf(EVENT_VAL_CHANGED).empty());
    onControl = nullptr;
    // Repeats the same click at the same point without the handler. The selection now moves to row
    // 2, so the first click missed only because it was swallowed.
    ASSERT_EQ(ui_testing::ClickControl(panel, kSteps, EVENT_LEFT_CLICK, top + 50, left + 60), 0);
    EXPECT_EQ(GetCtrlIndex(panel, kSteps, &index), 0);
    EXPECT_EQ(index, 2); // not swallowed, the click selects the row
    EXPECT_EQ(CallsOf(EVENT_VAL_CHANGED, kSteps).size(), 1u);
}
