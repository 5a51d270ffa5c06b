// Waiting for the operator: nested RunUserInterface loops ended from callbacks,
// GetUserEvent, timer ticks only while events are processed, deferred calls.
#include "sample_panel.h"

#include <chrono>
#include <thread>

using namespace sample;

TEST_F(SamplePanelTest, NestedLoopEndsWithTheCodeItsCallbackPassed) {
    int ask = LoadPanel(0, SampleFile().c_str(), kAskPanel);
    ASSERT_GT(ask, 0);
    ASSERT_EQ(InstallCtrlCallback(ask, 3, SampleCtrlCallback, nullptr), 0);
    onControl = [&](const Call &c) {
        if (c.event == EVENT_COMMIT && c.handle == ask && c.id == 3)
            QuitUserInterface(7); // the inner loop
        if (c.event == EVENT_COMMIT && c.handle == panel && c.id == kOk) {
            // An operator action that opens a nested modal wait, like a login panel.
            EXPECT_EQ(InstallPopup(ask), 0);
            int inner = RunUserInterface();
            EXPECT_EQ(inner, 7);
            RemovePopup(0);
            QuitUserInterface(inner + 1); // then the outer loop
        }
        return 0;
    };
    ui_testing::OperatorScript script;
    script.Commit(panel, kOk).Commit(ask, 3);
    EXPECT_EQ(RunUserInterface(), 8);
    EXPECT_EQ(script.Pending(), 0u);
    DiscardPanel(ask);
}

TEST_F(SamplePanelTest, GetUserEventReturnsTheNextCommitAfterItsCallback) {
    ui_testing::OperatorScript script;
    script.Then([&] { ui_testing::OperatorSetValue(panel, kLevel, 1.5); })
        .Choose(menuBar, kOpen)
        .Commit(panel, kCancel);
    int p = 0, c = 0;
    EXPECT_EQ(GetUserEvent(1, &p, &c), EVENT_COMMIT);
    EXPECT_EQ(p, panel);
    EXPECT_EQ(c, kLevel);
    EXPECT_EQ(calls.back().event, EVENT_COMMIT); // the callback ran first
    EXPECT_EQ(GetUserEvent(1, &p, &c), EVENT_MENU_COMMIT);
    EXPECT_EQ(p, menuBar);
    EXPECT_EQ(c, kOpen);
    EXPECT_EQ(GetUserEvent(1, &p, &c), EVENT_COMMIT);
    EXPECT_EQ(c, kCancel);
}

TEST_F(SamplePanelTest, GetUserEventWithoutWaitingSeesOnlyPendingInput) {
    int p = -1, c = -1;
    ASSERT_EQ(ui_testing::CommitControl(panel, kOk), 0); // before the call: not returned
    EXPECT_EQ(GetUserEvent(0, &p, &c), EVENT_NONE);
    EXPECT_EQ(p, 0);
    PostDeferredCall([](void *data) { ui_testing::CommitControl(*static_cast<int *>(data), kCancel); },
                     &panel);
    EXPECT_EQ(GetUserEvent(0, &p, &c), EVENT_COMMIT); // pending operator input is taken
    EXPECT_EQ(c, kCancel);
}

TEST_F(SamplePanelTest, CommitsInsideANestedLoopDoNotEndAWaitingGetUserEvent) {
    int nested = 0;
    onControl = [&](const Call &call) {
        if (call.event == EVENT_COMMIT && call.id == kOk && nested++ == 0)
            RunUserInterface(); // ended by the Cancel commit below
        if (call.event == EVENT_COMMIT && call.id == kCancel)
            QuitUserInterface(0);
        return 0;
    };
    ui_testing::OperatorScript script;
    script.Commit(panel, kOk).Commit(panel, kCancel).Commit(panel, kStopOnFail);
    int p = 0, c = 0;
    // The wait's first commit is OK, whose callback runs the nested loop that Cancel ends.
    EXPECT_EQ(GetUserEvent(1, &p, &c), EVENT_COMMIT);
    EXPECT_EQ(c, kOk);
    EXPECT_EQ(script.Pending(), 1u);
    EXPECT_EQ(GetUserEvent(1, &p, &c), EVENT_COMMIT);
    EXPECT_EQ(c, kStopOnFail);
}

TEST_F(SamplePanelTest, TimerTicksOnlyWhileEventsAreProcessed) {
    ASSERT_EQ(SetCtrlAttribute(panel, kTicker, ATTR_INTERVAL, 0.005), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, kTicker, ATTR_ENABLED, 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // a wait like Delay: nothing delivered
    EXPECT_TRUE(CallsOf(EVENT_TIMER_TICK).empty());
    ProcessSystemEvents();
    std::vector<Call> ticks = CallsOf(EVENT_TIMER_TICK, kTicker);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].handle, panel);
    // Disabled, it stays quiet however long events are processed.
    ASSERT_EQ(SetCtrlAttribute(panel, kTicker, ATTR_ENABLED, 0), 0);
    calls.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ProcessSystemEvents();
    EXPECT_TRUE(CallsOf(EVENT_TIMER_TICK).empty());
    double interval = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, kTicker, ATTR_INTERVAL, &interval), 0);
    EXPECT_DOUBLE_EQ(interval, 0.005);
    EXPECT_EQ(SetCtrlAttribute(panel, kTicker, ATTR_INTERVAL, 0.0), UIE_BAD_VALUE);
}

TEST_F(SamplePanelTest, TimerTicksDuringAWaitForTheOperator) {
    ASSERT_EQ(SetCtrlAttribute(panel, kTicker, ATTR_INTERVAL, 0.001), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, kTicker, ATTR_ENABLED, 1), 0);
    onControl = [&](const Call &c) {
        if (c.event == EVENT_TIMER_TICK && CallsOf(EVENT_TIMER_TICK).size() == 3)
            QuitUserInterface(3);
        return 0;
    };
    // An operator who does nothing: idle turns until the ticks end the loop.
    auto previous = ui_testing::SetWaitHandler([](ui_testing::WaitKind) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    EXPECT_EQ(RunUserInterface(), 3);
    ui_testing::SetWaitHandler(previous);
}

TEST(WaitsDeathTest, WaitWithNoScriptedActionLeftEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ui_testing::OperatorScript script;
            RunUserInterface();
        },
        "waits in RunUserInterface");
}
