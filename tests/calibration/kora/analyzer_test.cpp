// The analyzer's self-calibrations, the trace markers and the filter centring against the
// instrument simulator, whose filters show the bench generator's carrier off their centre
// by offsets of their own.
#include "kora_fixture.h"
#include "panel_geometry.h"

#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "run_engine.h"
#include "shell.h"

#include "instr/session.h"
#include "settings/settings.h"
#include "ui/ui_testing.h"
#include "util/utility.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>

namespace koratest {
namespace {

using ui_testing::PopupResponder;

class Analyzer : public KoraTest {
  protected:
    void SetUp() override {
        KoraTest::SetUp();
        settings::Set("time.scale", 0.01);
        ConnectLink();
        OpenBench();
        CharacteriseBench();
        FeedReceiver(500e6);
        Sim("set selfcal_step 0.01");
    }
    // The six filter steps, "T2120" to "T2145", as one sequence.
    int FilterSequence() {
        std::vector<std::pair<std::string, std::string>> steps;
        for (const char *step : {"T2120", "T2125", "T2130", "T2135", "T2140", "T2145"})
            steps.push_back({"CAL_T2120_T2145", step});
        return BuildSequence(steps);
    }
};

TEST_F(Analyzer, SelfCalibrationsPassOnlyOnTheirOwnFinalStates) {
    const struct {
        const char *function;
        int end; // the instrument's final state; 0 its own
        int result;
        const char *output;
    } cases[] = {
        {"IF_Gain_Cal", 0, TX_RESULT_PASS, ""},
        {"IF_Gain_Cal", 27, TX_RESULT_PASS, ""},
        {"IF_Gain_Cal", 8, TX_RESULT_FAIL, "IF Gain Calibration failed.\nCal Complete"},
        {"SA_Normalize", 0, TX_RESULT_PASS, ""},
        {"SA_Normalize", 27, TX_RESULT_FAIL, "Normalization failed.\nGain Calibration Skipped"},
        {"SA_Normalize", 9, TX_RESULT_FAIL, "Normalization failed.\nCal Error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.end));
        Sim("set selfcal_end " + std::to_string(c.end));
        std::string output;
        EXPECT_EQ(RunProcedure(c.function, "", &output), c.result);
        EXPECT_EQ(output, c.output);
    }
    EXPECT_EQ(SimValues(ShellPort(), "ifgain_done"), std::vector<double>{1});
    EXPECT_EQ(SimValues(ShellPort(), "normalized"), std::vector<double>{1});
    std::vector<std::string>
        wire; // the station's lines (the test's own controls come in on their own connections)
    for (const std::string &line : Wire())
        if (line.rfind("sim::", 0) != 0 && line != "Master")
            wire.push_back(line);
    auto start = std::find(wire.begin(), wire.end(), "::Screens::Show . AnalyzerCal_Screen");
    ASSERT_NE(start, wire.end());
    EXPECT_EQ(*(start + 1), "Analyzer normalize 2");
    EXPECT_EQ(*(start + 2), "Analyzer norm");
}

TEST_F(Analyzer, SelfCalibrationThatNeverEndsOrDoesNotAnswerFails) {
    settings::Set("time.scale", 0.001); // the limit: 0.6 s
    Sim("set selfcal_end -1");
    std::string output;
    EXPECT_EQ(RunProcedure("IF_Gain_Cal", "", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "IF Gain Calibration failed.\nThe self-calibration did not finish within 600 s "
                      "(last state: Gain Adjust Done).");

    Sim("set selfcal_end 0");
    Sim("set reply silent Analyzer norm"); // no reply ends the wait before the limit
    EXPECT_EQ(RunProcedure("SA_Normalize", "", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "Normalization failed.\nThe self-calibration did not finish within 600 s "
                      "(last state: Reconfig Analyzer).");

    Sim("set reply garbled Analyzer norm");
    EXPECT_EQ(RunProcedure("SA_Normalize", "", &output), TX_RESULT_FAIL);
    EXPECT_EQ(
        output.rfind("Normalization failed.\nThe instrument's reply to \"Analyzer norm\" cannot be read", 0),
        0u)
        << output;
}

// The instrument answers every state query after the cycle's 0.2 s wait: a later cycle takes
// the reply, and the self-calibration ends in its own final state.
TEST_F(Analyzer, ALateStateReplyIsTakenByALaterCycle) {
    Sim("set reply late Analyzer norm");
    for (const char *function : {"IF_Gain_Cal", "SA_Normalize"}) {
        SCOPED_TRACE(function);
        std::string output;
        EXPECT_EQ(RunProcedure(function, "", &output), TX_RESULT_PASS);
        EXPECT_EQ(output, "");
    }
}

// The operator aborts while the poll waits for a self-calibration that never ends (its limit
// 30 s here): the step ends within a poll round, failed, its panel gone.
TEST_F(Analyzer, AbortEndsTheSelfCalibrationPoll) {
    settings::Set("time.scale", 0.05);
    Sim("set selfcal_end -1");
    for (const char *function : {"IF_Gain_Cal", "SA_Normalize"}) {
        SCOPED_TRACE(function);
        QTimer::singleShot(500, [] { gAbortFlag = 1; });
        const double start = Timer();
        std::string output;
        EXPECT_EQ(RunProcedure(function, "", &output), TX_RESULT_FAIL);
        const double seconds = Timer() - start;
        gAbortFlag = 0;
        EXPECT_EQ(output, "Aborted by the operator.");
        EXPECT_GE(seconds, 0.5);
        EXPECT_LT(seconds, 5.0); // a poll round and the closing waits, on a loaded machine
        EXPECT_EQ(ui_testing::FindPanelByResource(1), 0) << "the status panel is left";
    }
}

// The status panel opens over the operator window and names the state the self-calibration starts
// in as soon as it is up, before the first answer to the poll.
TEST_F(Analyzer, TheStatusPanelOpensOverTheMainWindowWithTheFirstState) {
    const MainWindowUp main;
    for (const char *function : {"IF_Gain_Cal", "SA_Normalize"}) {
        SCOPED_TRACE(function);
        std::string firstLine = "<the panel never came up>";
        int distance = -1;
        QTimer watch; // looks at every turn of event processing until the panel is there
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const int panel = ui_testing::FindPanelByResource(1);
            if (panel == 0 || !ui_testing::PanelVisible(panel))
                return;
            const std::string text = ui_testing::CtrlText(panel, 2);
            firstLine = text.substr(0, text.find('\n'));
            distance = testsupport::CentreDistance(panel, main.panel());
            ProcessDrawEvents();
            ui_testing::SavePanelImage(
                panel, testsupport::ScreenshotPath(std::string("selfcal_panel_") + function + ".png"));
            watch.stop();
        });
        watch.start();
        EXPECT_EQ(RunProcedure(function, ""), TX_RESULT_PASS);
        watch.stop();
        EXPECT_EQ(firstLine, "Reconfig Analyzer");
        EXPECT_GE(distance, 0);
        EXPECT_LE(distance, testsupport::kCentredWithin);
    }
}

// Markers on scripted ten-point traces of 2000 Hz around 500 MHz: point i at 499 999 000 Hz
// plus i x 200 Hz.
TEST_F(Analyzer, TraceMarkers) {
    const struct {
        const char *trace;
        int mode;
        double drop;
        double freq, level;
        const char *error;
    } cases[] = {
        // The last point takes no part in the peak search.
        {"10 -90 -80 -70 -5 -60 -50 -40 -30 -20 0", 0, 0, 499999600, -5, ""},
        // A tie between a point and its outer neighbour puts the edge on the neighbour.
        {"10 -90 -20 -12 0 -3 -12 -90 -95 -95 -95", 1, 6, 499999600, 0, ""},
        {"10 -90 -90 -90 -90 -90 -90 -90 -90 0 -1", 1, 6, 0, 0,
         "The filter response runs off the end of the analyzer trace."},
        {"5 -90 -80", 0, 0, 0, 0, "The instrument's reply to \"Analyzer trace\" cannot be read as a trace."},
        {"1 -90", 0, 0, 0, 0, "The instrument's reply to \"Analyzer trace\" cannot be read as a trace."},
        {"1e300 -90 -80", 0, 0, 0, 0,
         "The instrument's reply to \"Analyzer trace\" cannot be read as a trace."},
        {"2.5 -90 -80 -85", 0, 0, 0, 0,
         "The instrument's reply to \"Analyzer trace\" cannot be read as a trace."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        Sim(std::string("set trace ") + c.trace);
        marker1_freq = marker1_level = 0;
        std::string error;
        int status = Trace_Response(500e6, 2000, c.drop, c.mode, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(status, *c.error ? -1 : 0);
        if (!*c.error) {
            EXPECT_DOUBLE_EQ(marker1_freq, c.freq);
            EXPECT_DOUBLE_EQ(marker1_level, c.level);
        }
    }
    Sim("set reply silent Analyzer trace");
    std::string error;
    EXPECT_EQ(Trace_Response(500e6, 2000, 0, 0, &error), -1);
    EXPECT_EQ(error, "No reply from the instrument to \"Analyzer trace\".");
    // A trace that comes in two pieces is taken whole once its line end has come within the wait;
    // one whose second half comes after the wait is not taken as a shorter trace.
    Sim("set reply split Analyzer trace");
    Sim("set split_gap 0.05");
    EXPECT_EQ(Trace_Response(500e6, 2000, 0, 0, &error), 0) << error;
    Sim("set split_gap 1.5");
    EXPECT_EQ(Trace_Response(500e6, 2000, 0, 0, &error), -1);
    EXPECT_EQ(error.rfind("The instrument's reply to \"Analyzer trace\" was cut short: \"401 ", 0), 0u)
        << error;
}

// The six steps in order: each filter ends centred in the instrument, and the last step writes
// all six offsets and saves them.
TEST_F(Analyzer, FiltersAreCentredAndSaved) {
    int seq = FilterSequence();
    PopupResponder popups;
    popups.Ok().Ok().Ok();
    for (int n = 1; n <= 6; ++n) {
        std::string output;
        EXPECT_EQ(RunStep(seq, n, &output), TX_RESULT_PASS) << n << ": " << output;
    }
    EXPECT_EQ(popups.Records()[0].title, "User action");
    std::vector<std::string> wire = WireEndingWith("anlz_cal save");
    const double windows[] = {4, 60, 2000, 400, 6000, 80000};
    for (int f = 1; f <= 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_LE(std::fabs(SimValues(ShellPort(), "filter_centre " + std::to_string(f)).at(0)),
                  windows[f - 1]);
        EXPECT_NE(Fin_freq_adj[f - 1], 0.0);
    }
    ASSERT_GE(wire.size(), 7u);
    for (int f = 1; f <= 6; ++f) {
        char line[64];
        std::snprintf(line, sizeof line, "anlz_cal bw_sw %d %.3f 0.000", f, Fin_freq_adj[f - 1]);
        EXPECT_EQ(wire[wire.size() - 7 + f - 1], line);
    }
    // Filter 2's first correction is the centre's distance from 500 MHz, in kHz.
    std::vector<std::string> filter2 = Starting(wire, "anlz_cal bw_sw 2 ");
    ASSERT_GE(filter2.size(), 2u);
    EXPECT_EQ(filter2[0], "anlz_cal bw_sw 2 0.000 0.00");
    EXPECT_TRUE(std::regex_match(filter2[1], std::regex(R"(anlz_cal bw_sw 2 -0\.4[0-4]\d 0\.00)")))
        << filter2[1];
    EXPECT_FALSE(GeneratorOn());

    // An offset line or the save that the instrument refuses fails the last step, naming the
    // command and the instrument's answer; nothing after it goes out.
    for (const char *refused : {"anlz_cal bw_sw 3", "anlz_cal save"}) {
        SCOPED_TRACE(refused);
        std::string output;
        std::vector<std::string> sent;
        WhileRefusing(refused, [&] {
            size_t before = Wire().size();
            EXPECT_EQ(RunStep(seq, 6, &output), TX_RESULT_FAIL);
            sent = WireSince(before);
        });
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().rfind(refused, 0), 0u) << sent.back();
        EXPECT_EQ(output, "The instrument refused \"" + sent.back() +
                              "\": \"Error: calibration memory is write-protected\".");
    }

    // Yes to Abort while the offsets go out (confirmed once filter 2's line is taken, at the
    // latest while filter 3's is answered, late) stops them before filter 3's or 4's line:
    // "anlz_cal save" is not sent, and the step's text names the first line not sent.
    Sim("set reply late anlz_cal bw_sw 3");
    size_t before = Wire().size();
    std::string output;
    {
        AbortOnLine abort(wireLog_, "anlz_cal bw_sw 2 ", before);
        EXPECT_EQ(RunStep(seq, 6, &output), TX_RESULT_FAIL);
        EXPECT_TRUE(abort.fired());
    }
    Sim("set reply normal anlz_cal bw_sw 3");
    std::vector<std::string> sent = WireSince(before);
    EXPECT_EQ(Starting(sent, "anlz_cal save"), std::vector<std::string>{});
    size_t finalLines = 0; // the offsets' lines sent: filter 1 and on, level 0.000
    for (const std::string &line : Starting(sent, "anlz_cal bw_sw "))
        finalLines += line.size() > 6 && line.compare(line.size() - 6, 6, " 0.000") == 0;
    ASSERT_TRUE(finalLines == 2 || finalLines == 3) << finalLines;
    EXPECT_EQ(output.rfind("Aborted by the operator before \"anlz_cal bw_sw " +
                               std::to_string(finalLines + 1) + " ",
                           0),
              0u)
        << output;
}

// A filter whose bandwidth the instrument refuses would be "centred" on the previous filter's
// trace: its step fails naming the command and the instrument's answer, and the last step
// saves nothing, naming the filter not centred on this unit.
TEST_F(Analyzer, ARefusedBandwidthFailsItsFilterAndNothingIsSaved) {
    int seq = FilterSequence();
    PopupResponder popups;
    popups.Ok().Ok().Ok();
    std::string output;
    EXPECT_EQ(RunStep(seq, 1, &output), TX_RESULT_PASS) << output;
    WhileRefusing("Analyzer resolutionbandwidth 3000HZ",
                  [&] { EXPECT_EQ(RunStep(seq, 2, &output), TX_RESULT_FAIL); });
    EXPECT_EQ(output.rfind("The instrument refused \"Analyzer resolutionbandwidth 3000HZ\": "
                           "\"Error: calibration memory is write-protected\".",
                           0),
              0u)
        << output;
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(RunStep(seq, n, &output), TX_RESULT_PASS) << n << ": " << output;
    const size_t before = Wire().size();
    EXPECT_EQ(RunStep(seq, 6, &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "The filter offsets were not saved: filters not centred on serial number 1234567: 2.");
    EXPECT_TRUE(Starting(WireSince(before), "anlz_cal save").empty());
}

// Filter 2 centred on one unit, then a unit whose filter 2 does not centre: its last step
// sends no offset and saves nothing, naming the filter not centred on it.
TEST_F(Analyzer, OffsetsOfAnotherUnitAreNotSaved) {
    std::strcpy(gUUTNum, "1111111");
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2120_T2145", "T2125", &output), TX_RESULT_PASS) << output;
    const double firstUnits = Fin_freq_adj[1];
    EXPECT_NE(firstUnits, 0.0);

    // The next unit: its filter 2 has an offset of its own (none) and does not move.
    std::strcpy(gUUTNum, "2222222");
    InstrumentCommand(ShellPort(), "anlz_cal bw_sw 2 0.000 0.0");
    Sim("set filter_stuck 2");
    int seq = FilterSequence();
    PopupResponder popups;
    popups.Ok().Ok().Ok();
    size_t before = Wire().size();
    const int expected[] = {TX_RESULT_PASS, TX_RESULT_FAIL, TX_RESULT_PASS,
                            TX_RESULT_PASS, TX_RESULT_PASS, TX_RESULT_FAIL};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(RunStep(seq, n, &output), expected[n - 1]) << n << ": " << output;
    EXPECT_EQ(output, "The filter offsets were not saved: filters not centred on serial number 2222222: 2.");
    std::vector<std::string> sent = WireSince(before);
    EXPECT_EQ(Starting(sent, "anlz_cal save"), std::vector<std::string>{});
    for (const std::string &line : Starting(sent, "anlz_cal bw_sw "))
        EXPECT_EQ(line.find(" 0.000", line.size() - 6), std::string::npos) << line; // no final line
    EXPECT_DOUBLE_EQ(Fin_freq_adj[1], firstUnits);
}

TEST_F(Analyzer, AFilterThatWillNotCentreFailsAfterTenCorrections) {
    Sim("set filter_stuck 2");
    Fin_freq_adj[1] = 0.25;
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2120_T2145", "T2125", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "Could not center filter within 10 adjustments.");
    EXPECT_EQ(Starting(WireEndingWith("Analyzer trace"), "anlz_cal bw_sw 2 ").size(), 11u);
    EXPECT_DOUBLE_EQ(Fin_freq_adj[1], 0.25);
    EXPECT_TRUE(GeneratorOn());

    Sim("set reply silent Analyzer trace");
    EXPECT_EQ(RunProcedure("CAL_T2120_T2145", "T2130", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "No reply from the instrument to \"Analyzer trace\".");
    Sim("set reply normal Analyzer trace");

    // The first filter levels the bench first: a meter without a reading fails it.
    MeterControl("SIM:ANS \"#!garbled\""); // the next reading is no number
    PopupResponder popups;
    popups.Ok().Ok().Ok();
    EXPECT_EQ(RunProcedure("CAL_T2120_T2145", "T2120", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output.rfind(
                  "The bench generator could not be levelled at 500 MHz: The power meter gave no reading", 0),
              0u)
        << output;
}

} // namespace
} // namespace koratest
