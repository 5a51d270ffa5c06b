// The connect step: the address panel, the link and log-in, and the serial-number check
// against the number stored in the simulated instrument.
#include "kora_fixture.h"
#include "panel_geometry.h"

#include "communication_calibration.h"
#include "kora_calibration.h"
#include "shell.h"

#include "settings/settings.h"
#include "ui/ui_testing.h"
#include "util/build_profile.h"

#include <cstring>
#include <gtest/gtest.h>

namespace koratest {
namespace {

using ui_testing::PopupKind;
using ui_testing::PopupRecord;
using ui_testing::PopupResponder;

constexpr int kAddressPanelResource = 2;
constexpr int kConnectButton = 7;

class ConnectStep : public KoraTest {
  protected:
    // The log-in and safe-state lines each wait one second for the instrument's prompt. Shortened
    // too far, their prompts arrive together after the serial query is armed and are taken for its
    // reply; a twentieth of the time still lets the simulator answer each line first.
    void SetUp() override {
        KoraTest::SetUp();
        settings::Set("time.scale", kConnectTimeScale);
    }
    static constexpr double kConnectTimeScale = 0.02;

    // The operator types the address into the panel (fields 4, 6, 5, 3) and clicks Connect.
    void TypeAddress(const char *a, const char *b, const char *c, const char *d) {
        script_.Then([=] {
            int panel = ui_testing::FindPanelByResource(kAddressPanelResource);
            ASSERT_GT(panel, 0);
            EXPECT_EQ(ui_testing::OperatorSetValue(panel, 4, a), 0);
            EXPECT_EQ(ui_testing::OperatorSetValue(panel, 6, b), 0);
            EXPECT_EQ(ui_testing::OperatorSetValue(panel, 5, c), 0);
            EXPECT_EQ(ui_testing::OperatorSetValue(panel, 3, d), 0);
            EXPECT_EQ(ui_testing::CommitControl(panel, kConnectButton), 0);
        });
    }
    int Connect(std::string *output = nullptr) {
        TypeAddress("127", "0", "0", "1");
        return RunProcedure("Network_Connect", "", output);
    }
    std::vector<std::string> SerialQueries() const { return Starting(Wire(), "ZUL_options ser"); }

    ui_testing::OperatorScript script_;
};

TEST_F(ConnectStep, MatchingSerialPassesWithoutPromptAfterLogInAndSafeState) {
    PopupResponder popups;
    EXPECT_EQ(Connect(), TX_RESULT_PASS);
    EXPECT_STREQ(serverName, "127.0.0.1");
    EXPECT_STREQ(UUT, "1234567");
    EXPECT_EQ(popups.Count(), 0u);
    const std::vector<std::string> expected = {"Master",
                                               "Generator RFOUT 0",
                                               "Generator RFLEV -40",
                                               "Generator FREQ 100 MHz",
                                               "Generator dcpower on",
                                               "Generator ptt 1",
                                               "ZUL_options ser"};
    EXPECT_EQ(Wire(), expected);
}

TEST_F(ConnectStep, DifferingSerialIsCorrectedAfterConfirmation) {
    std::strcpy(gUUTNum, "7654321");
    PopupResponder popups;
    popups.Text("7654321").No().Text("7654321").Yes();
    EXPECT_EQ(Connect(), TX_RESULT_PASS);

    ASSERT_EQ(popups.Count(), 4u);
    const PopupRecord &prompt = popups.Records()[0];
    EXPECT_EQ(prompt.kind, PopupKind::Prompt);
    EXPECT_EQ(prompt.title, "Serial Number Entry");
    EXPECT_EQ(prompt.text, "The scanned and internally read serial #s\ndo not match!!!\n\nScanned:  7654321\n"
                           "Internal: 1234567\n\nManually enter the correct number in the response box.\n"
                           "Omit the M.\n");
    EXPECT_EQ(popups.Records()[1].title, "Confirm Entry");
    EXPECT_EQ(popups.Records()[1].text, "Write S/N 7654321 to UUT?");
    // No wrote nothing and asked again; Yes wrote the number and read it back.
    const std::vector<std::string> expected = {"ZUL_options ser", "ZUL_options ser 7654321",
                                               "ZUL_options ser"};
    EXPECT_EQ(SerialQueries(), expected);
    EXPECT_STREQ(UUT, "7654321");
    EXPECT_STREQ(gUUTNum, "7654321");
    EXPECT_EQ(InstrumentCommand(ShellPort(), "ZUL_options ser"), "7654321");
}

// The decimal form of the internal number has no leading zero, so "01234567" does not match.
TEST_F(ConnectStep, LeadingZeroOfTheScannedSerialAsksForCorrection) {
    std::strcpy(gUUTNum, "01234567");
    PopupResponder popups;
    popups.Text("1234567").Yes();
    EXPECT_EQ(Connect(), TX_RESULT_PASS);
    EXPECT_EQ(popups.Records()[0].title, "Serial Number Entry");
    EXPECT_STREQ(UUT, "1234567");
}

// Only digits go into the instrument's command; anything else is refused and asked again.
TEST_F(ConnectStep, CorrectionOtherThanDigitsIsNeverSent) {
    std::strcpy(gUUTNum, "7654321");
    PopupResponder popups;
    popups.Text("1; set x").Ok().Text("7654321").Yes();
    EXPECT_EQ(Connect(), TX_RESULT_PASS);
    EXPECT_EQ(popups.Records()[1].kind, PopupKind::Message);
    EXPECT_EQ(popups.Records()[1].text, "Enter the serial number as digits only.");
    EXPECT_EQ(popups.Records()[2].kind, PopupKind::Prompt);
    const std::vector<std::string> expected = {"ZUL_options ser", "ZUL_options ser 7654321",
                                               "ZUL_options ser"};
    EXPECT_EQ(SerialQueries(), expected);
}

// Both serial-number loops end with the operator's Cancel, and the step fails; nothing is
// written into the instrument.
TEST_F(ConnectStep, CancelEndsTheSerialNumberLoopsAsFail) {
    std::strcpy(gUUTNum, "7654321");
    PopupResponder popups;
    popups.Cancel();
    std::string output;
    EXPECT_EQ(Connect(&output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "The serial number check was cancelled by the operator.");
    EXPECT_EQ(popups.Records().at(0).kind, PopupKind::Prompt);

    drop_uut(handle);
    StartSims(0);
    PopupResponder unset;
    unset.Ok().Cancel();
    EXPECT_EQ(Connect(&output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "The UUT's internal serial number is not set.");
    ASSERT_EQ(unset.Count(), 2u);
    for (const PopupRecord &record : unset.Records()) {
        EXPECT_EQ(record.title, "Serial Number Entry");
        EXPECT_EQ(record.kind, PopupKind::Generic);
    }
    const std::vector<std::string> expected = {"ZUL_options ser", "ZUL_options ser"}; // asked again after OK
    EXPECT_EQ(SerialQueries(), expected);
}

// A serial query without a usable answer fails the step naming the query: the previous unit's
// number (still in the reply value) is not taken, and a garbled answer is no serial number 0.
TEST_F(ConnectStep, SerialQueryWithoutUsableAnswerFails) {
    const struct {
        const char *mode;
        const char *output;
    } cases[] = {
        {"silent", "No reply from the instrument to \"ZUL_options ser\"."},
        {"garbled", "The instrument's reply to \"ZUL_options ser\" cannot be read: \"###\"."},
    };
    StartSims(7654321);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        Sim(std::string("set reply ") + c.mode + " ZUL_options ser");
        Meas_index = 1234567; // the unit connected before
        std::strcpy(gUUTNum, "1234567");
        PopupResponder popups;
        std::string output;
        EXPECT_EQ(Connect(&output), TX_RESULT_FAIL);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(popups.Count(), 0u);
    }
}

// An instrument that closes the connection during the log-in ends the step at the first line
// that cannot be sent: no popup beyond the closing one, and no serial query.
TEST_F(ConnectStep, LinkLostDuringTheLogInFailsAtTheFirstFailedWrite) {
    Sim("set reply drop Generator RFOUT");
    PopupResponder popups;
    popups.Ok();
    std::string output;
    EXPECT_EQ(Connect(&output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "The link to the UUT was lost during the log-in.");
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Records()[0].text, "Server has closed connection!");
    EXPECT_TRUE(SerialQueries().empty());
}

// A part typed with a leading zero is the number it shows: "010" is 10, where the resolver
// would read the text as octal 8 and reach another instrument.
TEST_F(ConnectStep, AddressPartWithLeadingZeroIsItsDecimalNumber) {
    StartSims(1234567, {"--host", "127.0.0.10"});
    PopupResponder popups;
    TypeAddress("127", "000", "0", "010");
    EXPECT_EQ(RunProcedure("Network_Connect", ""), TX_RESULT_PASS);
    EXPECT_STREQ(serverName, "127.0.0.10");
    EXPECT_EQ(Starting(Wire(), "Generator RFOUT 0").size(), 1u);
}

TEST_F(ConnectStep, UnsetInternalSerialKeepsAskingUntilSetOnTheInstrument) {
    StartSims(0);
    PopupResponder popups;
    popups.Ok().Then([&](const PopupRecord &) {
        EXPECT_EQ(InstrumentCommand(ShellPort(), "ZUL_options ser 1234567"), "");
        return ui_testing::PopupAnswer::Ok();
    });
    EXPECT_EQ(Connect(), TX_RESULT_PASS);
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[0].title, "Serial Number Entry");
    EXPECT_EQ(popups.Records()[0].text.rfind("The UUT's internal serial number is not set!!\n\n", 0), 0u);
    EXPECT_EQ(popups.Records()[1].text, popups.Records()[0].text);
    EXPECT_STREQ(UUT, "1234567");
}

TEST_F(ConnectStep, SpecialBadgeSkipsTheSerialCheck) {
    settings::Set(kSpecialBadgeKey, "4321");
    std::strcpy(gCurrOperator, "4321");
    std::strcpy(gUUTNum, "555");
    PopupResponder popups;
    EXPECT_EQ(Connect(), TX_RESULT_PASS);
    EXPECT_TRUE(SerialQueries().empty());
    EXPECT_STREQ(UUT, "555");
}

// The popup says why the connect failed and where it tried; the step's text is the usual one.
TEST_F(ConnectStep, RefusedConnectionFailsWithItsText) {
    uut_->stop(); // nothing listens on the port any more
    PopupResponder popups;
    popups.Ok();
    std::string output;
    EXPECT_EQ(Connect(&output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "Failed to connect to UUT");
    EXPECT_EQ(popups.Last().title, "error Message");
    EXPECT_EQ(popups.Last().text, "Failed to connect to UUT\n\nAddress 127.0.0.1, port " +
                                      std::to_string(UutPort()) +
                                      ": the connection was refused or the address cannot be reached.");
    EXPECT_EQ(handle, 0u);
}

TEST_F(ConnectStep, AddressPartsOutsideZeroTo255AreRefusedOnThePanel) {
    PopupResponder popups;
    popups.Ok();
    TypeAddress("127", "0", "0", "300");
    TypeAddress("127", "0", "0", "1");
    EXPECT_EQ(RunProcedure("Network_Connect", ""), TX_RESULT_PASS) << "after the corrected address";
    EXPECT_EQ(popups.Records()[0].title, "error Message");
    EXPECT_STREQ(serverName, "127.0.0.1");
}

// The older build compares "M" and the internal number, and keeps the answer with an "M" in
// front while the instrument gets the digits alone.
TEST_F(ConnectStep, OlderBuildSerialsCarryALeadingM) {
    SetLegacyBuild(1);
    std::strcpy(gUUTNum, "M7654321");
    PopupResponder popups;
    popups.Text("7654321").Yes();
    int result = Connect();
    SetLegacyBuild(0);
    EXPECT_EQ(result, TX_RESULT_PASS);
    EXPECT_EQ(popups.Records()[0].text.find("Internal: 1234567\n") != std::string::npos, true);
    const std::vector<std::string> expected = {"ZUL_options ser", "ZUL_options ser 7654321",
                                               "ZUL_options ser"};
    EXPECT_EQ(SerialQueries(), expected);
    EXPECT_STREQ(UUT, "M7654321");
    EXPECT_STREQ(gUUTNum, "M7654321");
}

// The address panel opens over the operator window, as the shell's popups do.
TEST_F(ConnectStep, TheAddressPanelOpensOverTheMainWindow) {
    const MainWindowUp main;
    script_.Then([&main] {
        const int panel = ui_testing::FindPanelByResource(kAddressPanelResource);
        ASSERT_GT(panel, 0);
        EXPECT_LE(testsupport::CentreDistance(panel, main.panel()), testsupport::kCentredWithin);
        ui_testing::SavePanelImage(panel, testsupport::ScreenshotPath("uut_address_panel.png"));
    });
    EXPECT_EQ(Connect(), TX_RESULT_PASS);
}

} // namespace
} // namespace koratest
