// Popups answered by the scripted responder, and what happens when nobody answers.
#include "ui/ui_testing.h"
#include "ui/userint.h"

#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using ui_testing::PopupKind;
using ui_testing::PopupResponder;

// Answers are used up in the order they were scripted, and each popup leaves a record.
// ConfirmPopup turns Yes into 1 and No into 0.
TEST(Popups, ResponderAnswersInOrderAndRecordsEachPopup) {
    PopupResponder responder;
    responder.Ok().Yes().No();
    EXPECT_EQ(MessagePopup("Operator Action", "Connect the sensor."), 0);
    EXPECT_EQ(ConfirmPopup("Confirm Entry", "Write S/N 123 to UUT?"), 1);
    EXPECT_EQ(ConfirmPopup("Confirm Entry", "Again?"), 0);
    ASSERT_EQ(responder.Count(), 3u);
    EXPECT_EQ(responder.Records()[0].kind, PopupKind::Message);
    EXPECT_EQ(responder.Records()[0].title, "Operator Action");
    EXPECT_EQ(responder.Records()[0].text, "Connect the sensor.");
    EXPECT_EQ(responder.Records()[1].kind, PopupKind::Confirm);
    EXPECT_EQ(responder.Last().text, "Again?");
}

TEST(Popups, UnansweredPopupFailsTheTestWithItsTitleAndTextAndAnswersNo) {
    // -1 is neither answer, so the 0 checked at the end must have come from ConfirmPopup.
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            PopupResponder responder;
            answer = ConfirmPopup("Exit Test Executive", "Are you sure you want to exit?");
        },
        "unanswered confirm popup \"Exit Test Executive\": Are you sure you want to exit?");
    EXPECT_EQ(answer, 0);
}

TEST(Popups, UnusedScriptedAnswerFailsTheTest) {
    // The complaint comes when the responder is destroyed with an answer left over. It therefore
    // lives in the inner block, so that it ends while the macro is still catching failures.
    EXPECT_NONFATAL_FAILURE(
        {
            PopupResponder responder;
            responder.Yes();
        },
        "never asked for");
}

TEST(Popups, PopupLetsPendingEventsRunWhileItWaits) {
    PopupResponder responder;
    bool ran = false;
    // A zero timer fires when an event loop next runs. Nothing here runs one before the popup
    // does, so ran shows that the popup processed events before asking for its answer.
    QTimer::singleShot(0, [&] { ran = true; });
    responder.Then([&](const ui_testing::PopupRecord &) {
        EXPECT_TRUE(ran);
        return ui_testing::PopupAnswer::Yes();
    });
    EXPECT_EQ(ConfirmPopup("t", "m"), 1);
}

TEST(PopupsDeathTest, PopupWithoutResponderEndsTheProgramInsteadOfHanging) {
    // This style runs the test binary again for the child process instead of just forking, which
    // matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MessagePopup("Engine Error", "Out of memory."),
                 "Unanswered message popup \"Engine Error\": Out of memory.");
}
