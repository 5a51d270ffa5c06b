// The generator warm-up: the analyzer-only sequence's question, readings 120 s apart until two
// agree within 0.1 dB, and the 15-minute limit, with the meter's readings scripted.
#include "kora_fixture.h"

#include "calibration_station_init2.h"
#include "kora_calibration.h"
#include "shell.h"

#include "instr/session.h"
#include "settings/settings.h"
#include "ui/ui_testing.h"
#include "util/utility.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace koratest {
namespace {

using ui_testing::PopupResponder;

constexpr const char *kSetUpCommands[] = {
    "::Ndbefiruuue_Updorv::qupvb_gzp_hkkhyjpy", "::Screens::Show . RFGenCal_Screen",
    "rfgencal::start_rfgencal .rfgencal", "rfgencal::set_rfgencal_reference .rfgencal",
    "gencal_send_vlevel 0"};

class WarmUp : public KoraTest {
  protected:
    // The warm-up as a step of a sequence stored under fileName, which is the top-level sequence.
    int Run(const char *fileName, std::string *output = nullptr) {
        int seq = BuildSequence({{"CAL_Warm_Up", ""}});
        std::string path = std::string("C:\\ATE\\Sequences\\") + fileName;
        EXPECT_EQ(TX_SetSeqAttribute(seq, -1, TX_SEQ_ATTR_FILE_NAME, path.c_str()), 0);
        gTopLevelSeqId = seq;
        return RunStep(seq, 1, output);
    }
};

TEST_F(WarmUp, AnalyzerOnlySequenceAsksOnlyForTheOperatorsWord) {
    ConnectLink();
    OpenBench();
    PopupResponder popups;
    popups.Ok();
    EXPECT_EQ(Run("KORA_Cal_v13_2.squ"), TX_RESULT_PASS);
    EXPECT_EQ(popups.Last().title, "UUT Warm-Up");
    EXPECT_EQ(popups.Last().text,
              "The UUT requires a 15 minute warm-up prior to calibration.\nClick OK when UUT "
              "has been powered on for at least 15 minutes.");
    EXPECT_EQ(warm_up_done, 0);
    EXPECT_EQ(Starting(Wire(), "::").size(), 1u);
}

// Changes of 0.2 and exactly 0.1 dB are not stable; 0.09 dB is. A name that differs from the
// analyzer-only sequence in letter case only runs the generator warm-up.
TEST_F(WarmUp, GeneratorSettlesWhenAChangeIsBelowATenthOfADecibel) {
    ConnectLink();
    OpenBench();
    MeterControl("SIM:READ -10.00,-10.50,-10.30,-10.20,-10.11");
    PopupResponder popups;
    popups.Ok();
    double start = Timer();
    EXPECT_EQ(Run("kora_cal_v13_2.squ"), TX_RESULT_PASS);
    double seconds = (Timer() - start) / kTimeScale;
    EXPECT_EQ(popups.Last().title, "Operator Action");
    EXPECT_EQ(popups.Last().text, "Connect the ECP-18A Sensor Head to the 7351 GEN port");
    EXPECT_EQ(warm_up_done, 1);
    EXPECT_GE(seconds, 3 * 119.0);
    EXPECT_EQ(ScriptedReadingsLeft(), 0);
    std::vector<std::string> lines = Wire();
    std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail, std::vector<std::string>(std::begin(kSetUpCommands), std::end(kSetUpCommands)));
}

// A set-up command the instrument refuses fails the warm-up, naming it and the instrument's
// answer, though the level settled: the level table does not take the generator as warmed up.
TEST_F(WarmUp, ARefusedSetUpCommandFailsTheWarmUp) {
    ConnectLink();
    OpenBench();
    MeterControl("SIM:READ -10.00,-10.05");
    Sim("set reply refuse gencal_send_vlevel");
    PopupResponder popups;
    popups.Ok().Ok();
    std::string output;
    EXPECT_EQ(Run("KORA_Cal_v13.squ", &output), TX_RESULT_FAIL);
    EXPECT_EQ(popups.Last().text, "Error returned from UUT");
    EXPECT_EQ(output, "The instrument refused \"gencal_send_vlevel 0\": "
                      "\"Error: calibration memory is write-protected\".");
    EXPECT_EQ(warm_up_done, 0);
}

// Checks at about 0, 120, ..., 840 s pass; the reading taken at about 960 s is the last, and the
// check after it fails the step. The flag is set all the same.
TEST_F(WarmUp, LevelThatNeverSettlesFailsAfterFifteenMinutes) {
    settings::Set("time.scale", 0.01); // leaves the eighth check 0.6 s of real time to spare
    ConnectLink();
    OpenBench();
    MeterControl("SIM:READ -10,-10,-9,-10,-9,-10,-9,-10,-9,-10,-9,-10,-9");
    PopupResponder popups;
    popups.Ok();
    std::string output;
    EXPECT_EQ(Run("KORA_Cal_v13.squ", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "UUT generator output level has not stablized\nwithin the allowed the 15 minutes.");
    EXPECT_EQ(warm_up_done, 1);
    // 2 starting readings and 8 cycles: three scripted readings are left.
    EXPECT_EQ(ScriptedReadingsLeft(), 3);
}

// No reading is never stable: a meter that gives none, from the start or after a cycle, fails
// the step at once with a message instead of counting two missing readings as settled.
TEST_F(WarmUp, MeterWithoutReadingFailsTheStep) {
    ConnectLink();
    OpenBench();
    InstrSetTimeout(PMeter2_handle, 300);
    for (bool afterACycle : {false, true}) {
        SCOPED_TRACE(afterACycle ? "after a cycle" : "from the start");
        PopupResponder popups;
        popups.Then([afterACycle](const ui_testing::PopupRecord &) {
            if (afterACycle) // the meter goes silent while the warm-up waits its first 120 s
                QTimer::singleShot(0, [] { InstrWrite(PMeter2_handle, "SIM:MUTE ON"); });
            else
                InstrWrite(PMeter2_handle, "SIM:MUTE ON");
            return ui_testing::PopupAnswer::Ok();
        });
        std::string output;
        double start = Timer();
        EXPECT_EQ(Run("KORA_Cal_v13.squ", &output), TX_RESULT_FAIL);
        double seconds = (Timer() - start) / kTimeScale;
        MeterControl("SIM:MUTE OFF");
        EXPECT_NE(output.find("The power meter gave no reading"), std::string::npos) << output;
        EXPECT_GE(seconds, afterACycle ? 119.0 : 0.0);
        EXPECT_LT((Timer() - start), 30.0); // not the 15 minutes of an unsettled level
    }
}

TEST_F(WarmUp, TimeDelayServesEventsAndCountsWholeSeconds) {
    double start = Timer();
    TimeDelay(0);
    EXPECT_LT(Timer() - start, 0.05);
    // A timer of the event loop keeps firing through the wait.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    start = Timer();
    TimeDelay(120);
    double seconds = (Timer() - start) / kTimeScale;
    timer.stop();
    EXPECT_GE(seconds, 119.0);
    EXPECT_LT(seconds, 600.0); // a loaded machine may add a little
    EXPECT_GE(ticks, 3) << "events served during the wait";
}

// The operator's abort 1 s into a 120 s wait (12 s of real time here) ends the step within
// about a second, failed; a pending abort ends TimeDelay before it waits.
TEST_F(WarmUp, AbortEndsTheWaitAtOnceAndFailsTheStep) {
    settings::Set("time.scale", 0.1);
    ConnectLink();
    OpenBench();
    MeterControl("SIM:READ -10,-10,-9,-10,-9");
    PopupResponder popups;
    popups.Then([](const ui_testing::PopupRecord &) {
        QTimer::singleShot(1000, [] { gAbortFlag = 1; });
        return ui_testing::PopupAnswer::Ok();
    });
    double start = Timer();
    std::string output;
    EXPECT_EQ(Run("KORA_Cal_v13.squ", &output), TX_RESULT_FAIL);
    double seconds = Timer() - start;
    EXPECT_EQ(output, "Aborted by the operator.");
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 4.0);  // 1 s, the set-up waits of 0.25 s, and a loaded machine
    EXPECT_EQ(gAbortFlag, 1); // left for the run, which asks the operator
    start = Timer();
    TimeDelay(120);
    EXPECT_LT(Timer() - start, 0.5);
    gAbortFlag = 0;
}

} // namespace
} // namespace koratest
