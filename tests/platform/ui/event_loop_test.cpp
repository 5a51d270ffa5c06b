// Nested event loops, ProcessSystemEvents and the quit code.
#include "ui/ui_testing.h"
#include "ui/userint.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

TEST(EventLoop, NestedLoopsEndInnermostFirstWithTheirCodes) {
    int inner = -1;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QuitUserInterface(5); });
        inner = RunUserInterface();
        QuitUserInterface(7);
    });
    EXPECT_EQ(RunUserInterface(), 7);
    EXPECT_EQ(inner, 5);
}

TEST(EventLoop, QuitWithoutARunningLoopIsAnError) {
    EXPECT_EQ(QuitUserInterface(0), UIE_NO_EVENT_LOOP);
    EXPECT_STRNE(UILErrorString(UIE_NO_EVENT_LOOP), UILErrorString(12345));
}

TEST(EventLoop, ProcessSystemEventsDeliversPendingEventsOnlyWhenCalled) {
    int delivered = 0;
    QTimer::singleShot(0, [&] { ++delivered; });
    EXPECT_EQ(delivered, 0);
    ProcessSystemEvents();
    EXPECT_EQ(delivered, 1);
}

TEST(EventLoop, BeepDoesNotNeedAWindow) {
    // Each test runs in a process of its own: no panel has been loaded, no window is shown.
    const int before = ui_testing::BeepCount();
    Beep();
    EXPECT_EQ(ui_testing::BeepCount(), before + 1);
}

TEST(EventLoop, StartingTheLibraryKeepsTheProgramsApplication) {
    int argc = 1;
    char name[] = "ui_test";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(InitUserInterface(argc, argv), 0); // the test's own application stays
    EXPECT_NE(QCoreApplication::instance(), nullptr);
}
