// Menu bars from the panel file and menus built at run time.
#include "sample_panel.h"

#include <QWidget>

using namespace sample;

// Checks what a chosen item passes to its callback, then which items refuse to be chosen. The
// count of calls stays at 1 through all the refusals.
TEST_F(SamplePanelTest, ChosenMenuItemDispatchesToItsCallback) {
    ASSERT_GT(menuBar, 1000);
    ASSERT_EQ(ui_testing::ChooseMenuItem(menuBar, kRunAll), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, menuBar);
    EXPECT_EQ(calls[0].id, kRunAll);
    EXPECT_EQ(calls[0].panel, panel);
    // Dimmed items, menus and separators cannot be chosen; nothing is called.
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, kClose), UIE_NOT_OPERABLE);
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, kSeparator), UIE_NOT_OPERABLE);
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, kFileMenu), UIE_NOT_OPERABLE);
    // Only the menu is dimmed, yet an item below it is refused too: the state of a menu holds for
    // what it contains.
    ASSERT_EQ(SetMenuBarAttribute(menuBar, kRunMenu, ATTR_DIMMED, 1), 0); // the whole menu
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, kForcePass), UIE_NOT_OPERABLE);
    // A number that the bar does not know gives another error than an item that exists but cannot
    // be chosen.
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, 99), UIE_BAD_MENU_ITEM);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(ui_testing::MenuItemChecked(menuBar, kNormal));
    EXPECT_EQ(ui_testing::MenuItemLabel(menuBar, kOpen), "__Open...");
    int shortcut = 0;
    EXPECT_EQ(GetMenuBarAttribute(menuBar, kOpen, ATTR_SHORTCUT_KEY, &shortcut), 0);
    EXPECT_EQ(shortcut, VAL_MENUKEY_MODIFIER | 'O');
}

TEST_F(SamplePanelTest, ItemsMadeAtRunTimeStandWhereAskedAndGetNewNumbers) {
    // Static, so that the address handed to the callback outlives the menu item; the test compares
    // the pointer itself.
    static int data = 5;
    // Each new entry goes directly before kExit, so entries added in turn stand in the order of
    // the calls: first, second, separator, kExit.
    int first = NewMenuItem(menuBar, kFileMenu, "__1 KORA_Cal_v13.squ", kExit, 0, SampleMenuCallback, &data);
    int second = NewMenuItem(menuBar, kFileMenu, "__2 other.squ", kExit, 0, SampleMenuCallback, nullptr);
    int separator = InsertSeparator(menuBar, kFileMenu, kExit);
    // New numbers lie above those from the panel file and keep rising, so they cannot clash with a
    // constant such as kForcePass.
    ASSERT_GT(first, kForcePass);
    ASSERT_GT(second, first);
    ASSERT_GT(separator, second);
    EXPECT_EQ(ui_testing::MenuItems(menuBar, kFileMenu),
              (std::vector<int>{kOpen, kClose, kSeparator, first, second, separator, kExit}));
    ASSERT_EQ(ui_testing::ChooseMenuItem(menuBar, first), 0);
    EXPECT_EQ(calls.back().data, &data);
    EXPECT_EQ(DiscardMenuItem(menuBar, first), 0);
    EXPECT_EQ(ui_testing::MenuItems(menuBar, kFileMenu),
              (std::vector<int>{kOpen, kClose, kSeparator, second, separator, kExit}));
    // The discarded number is unknown from now on; it does not pass to the entry that moved up.
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, first), UIE_BAD_MENU_ITEM);
    // The item to insert before must stand in the same menu. kForcePass exists, but not in
    // kFileMenu.
    EXPECT_EQ(NewMenuItem(menuBar, kFileMenu, "x", kForcePass, 0, nullptr, nullptr), UIE_BAD_MENU_ITEM);

    // An item turned into a submenu, as the calibration submenu is built.
    int host = NewMenuItem(menuBar, kRunMenu, "ZUL-7351 (KORA)", -1, 0, nullptr, nullptr);
    int sub = NewSubMenu(menuBar, host);
    ASSERT_GT(sub, host);
    int complete = NewMenuItem(menuBar, sub, "Complete Calibration", -1, 0, SampleMenuCallback, nullptr);
    ASSERT_EQ(ui_testing::ChooseMenuItem(menuBar, complete), 0);
    EXPECT_EQ(calls.back().id, complete);
    // Dimming the host item closes the whole submenu, although the item inside was never dimmed
    // itself.
    EXPECT_EQ(SetMenuBarAttribute(menuBar, host, ATTR_DIMMED, 1), 0);
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, complete), UIE_NOT_OPERABLE);
    EXPECT_EQ(DiscardMenu(menuBar, kRunMenu), 0); // takes its items and submenus along
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, complete), UIE_BAD_MENU_ITEM);
    // Handles pending events while the test still runs, so that trouble left by the discarded
    // menus would show up here.
    ProcessSystemEvents();
}

TEST_F(SamplePanelTest, MenuItemDiscardedFromItsOwnCallbackIsSafe) {
    // The item is discarded while its own callback is still running, so the dispatching code must
    // not touch the item after the callback returns.
    onMenu = [&](const Call &c) { EXPECT_EQ(DiscardMenuItem(c.handle, c.id), 0); };
    ASSERT_EQ(ui_testing::ChooseMenuItem(menuBar, kRunAll), 0);
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, kRunAll), UIE_BAD_MENU_ITEM);
    ProcessSystemEvents();
}

TEST_F(SamplePanelTest, MenuAttributesAndTheirErrors) {
    EXPECT_EQ(SetMenuBarAttribute(menuBar, kOpen, ATTR_ITEM_NAME, "__Load"), 0);
    EXPECT_EQ(ui_testing::MenuItemLabel(menuBar, kOpen), "__Load");
    EXPECT_EQ(SetMenuBarAttribute(menuBar, kForcePass, ATTR_CHECKED, 1), 0);
    EXPECT_TRUE(ui_testing::MenuItemChecked(menuBar, kForcePass));
    int count = 0;
    EXPECT_EQ(GetMenuBarAttribute(menuBar, kFileMenu, ATTR_NUM_MENU_ITEMS, &count), 0);
    // The separator counts as an item: kOpen, kClose, kSeparator and kExit make 4.
    EXPECT_EQ(count, 4);
    // A menu cannot carry a check mark, unlike the item kForcePass above.
    EXPECT_EQ(SetMenuBarAttribute(menuBar, kFileMenu, ATTR_CHECKED, 1), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetMenuBarAttribute(menuBar, kOpen, ATTR_ITEM_NAME, 3), UIE_BAD_VALUE_TYPE);
    EXPECT_EQ(SetMenuBarAttribute(menuBar + 5, kOpen, ATTR_DIMMED, 1), UIE_BAD_MENU_BAR);
    EXPECT_EQ(SetMenuBarAttribute(menuBar, 77, ATTR_DIMMED, 1), UIE_BAD_MENU_ITEM);
}

TEST_F(SamplePanelTest, PopupMenuChoiceRunsTheItemCallback) {
    ui_testing::PopupResponder responder;
    // The answers are queued before a popup opens and used up in order, one for each RunPopupMenu
    // call. Item 0 stands for closing the menu without a choice.
    responder.Then(ui_testing::PopupAnswer::MenuItem(kForcePass)).Then(ui_testing::PopupAnswer::MenuItem(0));
    // The choice arrives twice: as the return value and through the item's callback. A dismissed
    // menu returns 0 and calls nothing.
    EXPECT_EQ(RunPopupMenu(menuBar, kModes, panel, 40, 30), kForcePass);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, kForcePass);
    EXPECT_EQ(responder.Last().kind, ui_testing::PopupKind::Menu);
    EXPECT_NE(responder.Last().text.find("11 Force Pass"), std::string::npos);
    EXPECT_EQ(RunPopupMenu(menuBar, kModes, panel, 40, 30), 0); // dismissed
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SamplePanelTest, DiscardingThePanelDiscardsItsMenuBar) {
    ASSERT_EQ(DiscardPanel(panel), 0);
    // The error names the bar and not the item, so the handle of the bar went away together with
    // its panel.
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, kRunAll), UIE_BAD_MENU_BAR);
}

// A menu bar loaded into a shown panel, or taken away, moves the window's edge: the controls keep
// their whole area.
TEST_F(SamplePanelTest, AMenuBarLoadedIntoAPanelKeepsItsClientArea) {
    const int ask = LoadPanel(0, SampleFile().c_str(), kAskPanel);
    ASSERT_GT(ask, 0);
    ASSERT_EQ(DisplayPanel(ask), 0);
    ProcessSystemEvents();
    // Reads the size anew at each call, so the same lambda serves before the bar is loaded, with
    // it, and after it is gone.
    auto size = [ask] {
        int width = 0, height = 0;
        GetPanelAttribute(ask, ATTR_WIDTH, &width);
        GetPanelAttribute(ask, ATTR_HEIGHT, &height);
        return std::make_pair(width, height);
    };
    const auto before = size();
    EXPECT_EQ(before, std::make_pair(300, 120));
    QWidget *window = ui_testing::CtrlWidget(panel, kName)->window();
    // The sample panel's window already has a menu bar, and its height beyond the 380 of the panel
    // is the height of that bar. Measuring it keeps the test independent of style and font.
    const int barHeight = window->height() - 380;
    ASSERT_GT(barHeight, 0);
    const int bar = LoadMenuBar(ask, SampleFile().c_str(), 1);
    ASSERT_GT(bar, 0);
    ProcessSystemEvents();
    EXPECT_EQ(size(), before);
    // The window grows by the bar while the panel's own size stays 300 by 120; a bar of 22 pixels
    // would make the window 142 high.
    EXPECT_EQ(ui_testing::CtrlWidget(ask, 2)->window()->height(), 120 + barHeight);
    // Discards only the bar. The panel stays open, and its window must shrink back to 120.
    ASSERT_EQ(DiscardMenuBar(bar), 0);
    ProcessSystemEvents();
    EXPECT_EQ(size(), before);
    EXPECT_EQ(ui_testing::CtrlWidget(ask, 2)->window()->height(), 120);
    DiscardPanel(ask);
}
