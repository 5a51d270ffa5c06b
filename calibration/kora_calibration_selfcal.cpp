// The analyzer's self-calibrations: the IF gain calibration and the normalisation run inside
// the instrument; the station starts one, polls its state into a status panel and judges the
// state it ends in.
#include "abortable_wait.h"
#include "bench_calls.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "shell.h"

#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char *kStatusPanelFile = "setupv13.uir";
constexpr int kStatusPanel = 1;
constexpr int kStatusText = 2;
constexpr double kPollWait = 0.2;
constexpr const char *kStateQuery = "Analyzer norm";
constexpr const char *kFirstState = "Reconfig Analyzer"; // state 1, where each self-calibration starts

struct SelfCalState {
    int code;
    const char *text;
    bool final;
};

const SelfCalState kStates[] = {
    {0, "Idle/Complete", false},
    {1, "Reconfig Analyzer", false},
    {2, "Setup RF Gen", false},
    {4, "Adjusting RF Gen for Reference Level", false},
    {5, "Adjust TOS for Cal Point", false},
    {6, "Saving Compensation Value", false},
    {7, "Doing Next RBW", false},
    {8, "Cal Complete", true},
    {9, "Cal Error", true},
    {10, "User Aborted", true},
    {13, "Adjusting Trace to match Ref Level", false},
    {14, "Power Term Reading Zero Err", true},
    {15, "IOCTL Error", true},
    {16, "Power Term Reading Converge Err", true},
    {17, "Gain Adjust Ref Error", true},
    {18, "Tweek IF Gain", false},
    {20, "Config Analyzer", false},
    {21, "Set Analyzer TOS", false},
    {22, "Find 0 dB DAC Steps", false},
    {23, "Find 1 dB DAC Steps", false},
    {24, "Gain Adjust Done", false},
    {25, "Adjusting Gain", false},
    {26, "Gain Adjustment Complete", true},
    {27, "Gain Calibration Skipped", true},
    {28, "Save state requested", false},
};

const SelfCalState *StateOf(int code) {
    for (const SelfCalState &state : kStates)
        if (state.code == code)
            return &state;
    return nullptr;
}

void ShowState(int panel, const std::string &text) {
    DeleteTextBoxLine(panel, kStatusText, 0);
    InsertTextBoxLine(panel, kStatusText, 0, text.c_str());
}

// The station's seconds since start: the program's clock divided by the time scale, so that
// the limit keeps its proportion to the scaled waits.
double StationSeconds(double start) {
    return (Timer() - start) / std::max(TimeScale(), 1e-6);
}

// Polls the state until a final code. True with the final code in *code; false with a
// message in *error when a query did not go out, a reply came unreadable or the limit passed
// first, and false at once when the operator aborts the run. A reply that misses its cycle's
// wait is taken by a later cycle; no new query goes out while one is awaited.
bool PollSelfCal(int panel, int *code, std::string *stateText, std::string *error) {
    const double start = Timer();
    bool awaiting = false;
    for (;;) {
        if (RunAbortRequested())
            return false;
        if (!awaiting && send_query_uut(handle, &want_date, kStateQuery, kPollWait) != kUutReplyOk) {
            *error = NotSentMessage(kStateQuery);
            return false;
        }
        const int status = await_reply_uut(&want_date, kPollWait);
        awaiting = status == kUutNoReply;
        // The parse took the state code only as a whole number (into Meas_index).
        std::vector<double> numbers;
        if (!awaiting) {
            if (std::string problem = ReplyNumbersTo(kStateQuery, status, 1, &numbers); !problem.empty()) {
                *error = problem;
                return false;
            }
        }
        const SelfCalState *state = StateOf(Meas_index);
        if (state)
            *stateText = state->text;
        ShowState(panel, *stateText);
        if (state && state->final) {
            *code = state->code;
            return true;
        }
        if (StationSeconds(start) > kSelfCalLimit) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "The self-calibration did not finish within %.0f s (last state: %s).",
                          kSelfCalLimit, stateText->c_str());
            *error = text;
            return false;
        }
    }
}

// Runs the poll with the status panel up; the verdict as the step's result. failedText holds
// a %s for the final state's text; size is the output text's size.
void JudgeSelfCal(TXTestData *data, int panel, const std::vector<int> &passing, const char *failedText,
                  size_t size, bool settle) {
    int code = -1;
    std::string stateText = kFirstState, error;
    bool finished = PollSelfCal(panel, &code, &stateText, &error);
    want_date = 0; // a reply still awaited answers no later query
    if (settle)
        ProcessSystemEvents();
    char text[256];
    std::snprintf(text, sizeof text, failedText, finished ? stateText.c_str() : error.c_str());
    if (!finished && RunAbortRequested()) {
        FailAborted(data);
        DiscardPanel(panel);
        return;
    }
    if (finished && std::find(passing.begin(), passing.end(), code) != passing.end())
        data->result = TX_RESULT_PASS;
    else if (finished)
        FailStep(data, std::string(text).substr(0, size - 1));
    else
        FailStep(data, text);
    Delay(2.0);
    DiscardPanel(panel);
}

int LoadStatusPanel(TXTestData *data) {
    int panel = LoadPanel(0, CalPanelFile(kStatusPanelFile).c_str(), kStatusPanel);
    if (panel < 0) {
        FailStep(data, std::string("The status panel of ") + kStatusPanelFile + " cannot be loaded.");
        return -1;
    }
    CenterPanelOverMainWindow(panel);
    DisplayPanel(panel);
    ShowState(panel, kFirstState); // shown at once, not after the first poll
    ProcessDrawEvents();
    return panel;
}

} // namespace

void IF_Gain_Cal(TXTestData *data, TXTestError *) {
    std::string error;
    if (!SendCommand("::Screens::Show . AnalyzerCal_Screen", &error))
        return FailStep(data, error);
    Delay(3.0);
    int panel = LoadStatusPanel(data);
    if (panel < 0)
        return;
    if (!SendCommand("Analyzer normalize 2", &error)) {
        DiscardPanel(panel);
        return FailStep(data, error);
    }
    Meas_index = 1;
    ProcessSystemEvents();
    Delay(0.5);
    ProcessSystemEvents();
    Delay(3.0);
    JudgeSelfCal(data, panel, {26, 27}, "IF Gain Calibration failed.\n%s", 100, false);
}

void SA_Normalize(TXTestData *data, TXTestError *) {
    std::string error;
    // The analyzer normalises without an input signal.
    if (!SetGeneratorOutput(false, &error))
        return FailStep(data, error);
    int panel = LoadStatusPanel(data);
    if (panel < 0)
        return;
    if (!SendCommand("Analyzer normalize 1", &error)) {
        DiscardPanel(panel);
        return FailStep(data, error);
    }
    Delay(3.0);
    Meas_index = 1;
    ProcessSystemEvents();
    Delay(1.0);
    ProcessSystemEvents();
    Delay(1.0);
    ProcessSystemEvents();
    Delay(3.0);
    JudgeSelfCal(data, panel, {8}, "Normalization failed.\n%s", 200, true);
}
