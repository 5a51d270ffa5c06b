// Module "Communication_Calibration": the link to the instrument under
// calibration - its state, the sending functions, the log-in and safe-state
// sequences, the data callback that parses replies, and the query helper.
#include "communication_calibration.h"

#include "uut_line_assembler.h"

#include "settings/settings.h"
#include "tcp/tcpsupp.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

unsigned int handle = 0;
char serverName[260] = "";

int want_measurement = 0;
int want_date = 0;
int want_trace_data = 0;
int want_anlz_cal = 0;

int Meas_index = 0;
int Meas_DAC[kUutTableRows] = {};
double Meas_cal_pow[kUutTableRows] = {};
double cal_freq = 0.0;
double anlz_level = 0.0;
double SpecAmpData[kUutTraceSize] = {};
int error_return = 0;

namespace {

UutLineAssembler lines;         // what the instrument sent, made into lines
std::string lastReply;          // text of the last reply an armed flag took (or the start of one)
std::vector<double> lastFields; // the numbers the parse read from it
UutReplyOutcome lastOutcome = UutReplyOutcome::Ignored;
// The instrument executes the lines in the order sent and ends the answer to each with its
// prompt, so the k-th prompt ends the answer to the k-th line, and an error reply belongs to
// the line after the last prompt before it. Lines are counted from 1 in a conversation.
long linesSent = 0;   // command lines written to the instrument
long promptsSeen = 0; // prompts ("% ") it answered with, one per line it executed
long promptBase = 0;  // prompts of the log-in beyond one per line (a banner's), not counted
// The lines not yet answered, oldest first, for naming the line an error reply refuses.
std::deque<std::pair<long, std::string>> unanswered;
constexpr size_t kUnansweredKept = 1024;
UutRefusal lastRefusal; // the latest error reply, and its line
long lastRefusalLine = 0;
long stepFirstLine = 1;               // first line sent by the running step
std::vector<UutRefusal> stepRefusals; // error replies to its lines (the first few)
constexpr size_t kStepRefusalsKept = 8;

constexpr unsigned int kNoConversation = ~0u;
constexpr unsigned int kWriteTimeoutMs = 10000;
constexpr unsigned int kOptionTimeoutMs = 1000;
constexpr unsigned int kReadTimeoutMs = 1000;
constexpr size_t kReadMax = 6499; // bytes taken per data-ready event
constexpr size_t kReadBuffer = 6504;

// The conversation whose loss the operator has been told of (handles are never reused; 0 is
// no link at all). Every command sent over a lost link fails; one popup says so, not one each.
unsigned int lossTold = kNoConversation;

void ShowWriteError(unsigned int conversation) {
    if (lossTold == conversation)
        return;
    lossTold = conversation;
    MessagePopup("TCP Server", "TCP write error!");
}

// The reply globals as one state for the parser, and back.
UutReplyState CaptureReplyState() {
    UutReplyState s;
    s.want_measurement = want_measurement;
    s.want_date = want_date;
    s.want_trace_data = want_trace_data;
    s.want_anlz_cal = want_anlz_cal;
    s.Meas_index = Meas_index;
    std::memcpy(s.Meas_DAC, Meas_DAC, sizeof Meas_DAC);
    std::memcpy(s.Meas_cal_pow, Meas_cal_pow, sizeof Meas_cal_pow);
    s.cal_freq = cal_freq;
    s.anlz_level = anlz_level;
    std::memcpy(s.SpecAmpData, SpecAmpData, sizeof SpecAmpData);
    s.error_return = error_return;
    return s;
}

void StoreReplyState(const UutReplyState &s) {
    want_measurement = s.want_measurement;
    want_date = s.want_date;
    want_trace_data = s.want_trace_data;
    want_anlz_cal = s.want_anlz_cal;
    Meas_index = s.Meas_index;
    std::memcpy(Meas_DAC, s.Meas_DAC, sizeof Meas_DAC);
    std::memcpy(Meas_cal_pow, s.Meas_cal_pow, sizeof Meas_cal_pow);
    cal_freq = s.cal_freq;
    anlz_level = s.anlz_level;
    std::memcpy(SpecAmpData, s.SpecAmpData, sizeof SpecAmpData);
    error_return = s.error_return;
}

// The text of the line with the given number, if it is still unanswered.
std::string UnansweredLine(long number) {
    for (const auto &[line, text] : unanswered)
        if (line == number)
            return text;
    return {};
}

// Keeps an error reply, its line from "Error:" on, for the line it answers.
void NoteErrorReply(std::string_view reply, long line) {
    size_t start = reply.find("Error:");
    start = start == std::string_view::npos ? 0 : start;
    size_t end = reply.find_first_of("\r\n", start);
    lastRefusal.reply = std::string(reply.substr(start, end == std::string_view::npos ? end : end - start));
    lastRefusal.command = UnansweredLine(line);
    lastRefusalLine = line;
    if (line >= stepFirstLine && stepRefusals.size() < kStepRefusalsKept)
        stepRefusals.push_back(lastRefusal);
}

// The prompts counted so far: the lines they answer are answered.
void NotePrompts(long prompts) {
    promptsSeen = prompts - promptBase;
    while (!unanswered.empty() && unanswered.front().first <= promptsSeen)
        unanswered.pop_front();
}

using Clock = std::chrono::steady_clock;

// The time `seconds` after from.
Clock::time_point After(Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Processes events, in short pauses, while waiting(), the replies parsed as they come, is true
// and the deadline has not passed.
template <typename Waiting> void ProcessEventsWhile(Waiting waiting, Clock::time_point deadline) {
    while (waiting() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ProcessSystemEvents();
    }
}

// One whole line of the instrument's output, parsed against the armed flags. The parser's size
// classes count a reply as the instrument sends it: the line, its line end and the prompt
// that follows.
void ParseLine(const UutLine &line) {
    if (line.tooLong) {
        // Longer than any reply: the armed flag's reply cannot be read.
        if (want_measurement || want_date || want_trace_data || want_anlz_cal) {
            want_measurement = want_date = want_trace_data = want_anlz_cal = 0;
            lastReply = line.text + "...";
            lastFields.clear();
            lastOutcome = UutReplyOutcome::Unreadable;
        }
        return;
    }
    UutReplyState state = CaptureReplyState();
    std::vector<double> fields;
    const std::string reply = line.text + "% ";
    UutReplyOutcome outcome = ParseUutReply(reply.data(), reply.size(), state, &fields);
    StoreReplyState(state);
    if (outcome == UutReplyOutcome::Accepted || outcome == UutReplyOutcome::Unreadable) {
        lastReply = line.text;
        lastFields = outcome == UutReplyOutcome::Accepted ? fields : std::vector<double>();
        lastOutcome = outcome;
    }
    if (outcome == UutReplyOutcome::ErrorReply) {
        NoteErrorReply(line.text, line.promptsBefore - promptBase + 1);
        MessagePopup("Failure", "Error returned from UUT");
    }
}

// A read gives whatever part of the output has come; a reply is parsed once its line end has.
void ReadReply(unsigned int conversation) {
    std::vector<char> buffer(kReadBuffer);
    int n = ClientTCPRead(conversation, buffer.data(), kReadMax, kReadTimeoutMs);
    if (n < 0) {
        MessagePopup("TCP Client", "TCP read error!");
        return;
    }
    buffer[static_cast<size_t>(n)] = '\0';
    lines.Add(buffer.data(), static_cast<size_t>(n));
    for (UutLine line; lines.NextLine(&line);)
        ParseLine(line);
    NotePrompts(lines.Prompts());
}

// Sends one line and waits the given seconds, then lets replies be parsed. -1 when the line
// did not go out (nothing waited then).
int SendAndSettle(unsigned int conversation, const char *text, double seconds) {
    if (transmit_uut(conversation, text) != 0)
        return -1;
    Delay(seconds);
    ProcessSystemEvents();
    return 0;
}

} // namespace

void LoadUutLinkSettings() {
    std::string address = settings::GetString(kUutAddressSetting, "");
    std::strncpy(serverName, address.c_str(), sizeof serverName - 1);
    serverName[sizeof serverName - 1] = '\0';
}

unsigned int UutPort() {
    long port = settings::GetInt(kUutPortSetting, kUutDefaultPort);
    return port > 0 && port <= 65535 ? static_cast<unsigned int>(port) : 0;
}

int transmit_uut(unsigned int conversation, const char *text) {
    size_t length = text == nullptr ? 0 : std::strlen(text);
    if (length > static_cast<size_t>(kUutCommandMax)) {
        MessagePopup("TCP Server", "Command longer than 254 characters: not sent.");
        return -1;
    }
    std::string line(text == nullptr ? "" : text);
    line += '\n';
    if (ClientTCPWrite(conversation, line.data(), line.size(), kWriteTimeoutMs) < 0) {
        ShowWriteError(conversation);
        return -1;
    }
    for (size_t start = 0, end; (end = line.find('\n', start)) != std::string::npos; start = end + 1) {
        unanswered.emplace_back(++linesSent, line.substr(start, end - start));
        if (unanswered.size() > kUnansweredKept)
            unanswered.pop_front();
    }
    return 0;
}

void SettleUut(double seconds) {
    const auto start = Clock::now();
    const long sent = linesSent;
    Delay(seconds);
    ProcessEventsWhile([&] { return promptsSeen < sent; }, After(start, seconds));
}

int noecho2(unsigned int conversation) {
    static const unsigned char kDontEcho[] = {255, 254, 1};
    if (ClientTCPWrite(conversation, kDontEcho, sizeof kDontEcho, kOptionTimeoutMs) < 0) {
        ShowWriteError(conversation);
        return -1;
    }
    return 0;
}

int init_comm(unsigned int conversation) {
    // A new conversation: nothing of an earlier one is awaited.
    linesSent = promptsSeen = promptBase = lastRefusalLine = 0;
    stepFirstLine = 1;
    unanswered.clear();
    stepRefusals.clear();
    lines.Reset();
    if (SendAndSettle(conversation, "Master\n", 1.0) != 0 || SendAndSettle(conversation, "\n", 1.0) != 0 ||
        SendAndSettle(conversation, "\n", 1.0) != 0)
        return -1;
    Delay(10.0);
    ProcessSystemEvents();
    // The log-in is answered by now; prompts beyond one a line (a banner's) are not answers.
    promptBase = std::max(0L, lines.Prompts() - linesSent);
    NotePrompts(lines.Prompts());
    return 0;
}

int init_uut(unsigned int conversation) {
    static const char *const kSafeState[] = {"Generator RFOUT 0", "Generator RFLEV -40",
                                             "Generator FREQ 100 MHz", "Generator dcpower on",
                                             "Generator ptt 1"};
    if (noecho2(conversation) != 0)
        return -1;
    for (const char *command : kSafeState)
        if (SendAndSettle(conversation, command, 1.0) != 0)
            return -1;
    return 0;
}

void drop_uut(unsigned int conversation) {
    DisconnectFromTCPServer(conversation);
    lossTold = kNoConversation; // closed on purpose: a later loss is news again
}

int ClientCallback(unsigned int conversation, int xType, int /*errCode*/, void * /*callbackData*/) {
    switch (xType) {
    case TCP_DISCONNECT:
        lines.Reset();
        DisconnectFromTCPServer(conversation);
        if (lossTold != conversation) {
            lossTold = conversation;
            MessagePopup("TCP Client", "Server has closed connection!");
        }
        break;
    case TCP_DATAREADY:
        ReadReply(conversation);
        break;
    default:
        break;
    }
    return 0;
}

const std::string &LastUutReply() {
    return lastReply;
}

const std::vector<double> &LastUutFields() {
    return lastFields;
}

int send_query_uut(unsigned int conversation, int *flag, const char *command, double waitSeconds) {
    ProcessSystemEvents();
    // With waits shortened in tests, the prompt of an earlier line may still be on its way; it
    // must not pass for this query's reply. Within the part of the wait the time scale took
    // away (none in service), the prompts of all lines sent come in first.
    ProcessEventsWhile([] { return promptsSeen < linesSent; },
                       After(Clock::now(), waitSeconds * std::max(0.0, 1.0 - TimeScale())));
    *flag = 1;
    if (transmit_uut(conversation, command) != 0) {
        *flag = 0;
        return kUutSendFailed;
    }
    return kUutReplyOk;
}

int await_reply_uut(int *flag, double waitSeconds) {
    const auto start = Clock::now();
    ProcessSystemEvents();
    Delay(waitSeconds);
    ProcessSystemEvents();
    // Waits are shortened in tests; a reply still ends the wait no earlier than
    // it comes, within the full unscaled length.
    ProcessEventsWhile([&] { return *flag != 0; }, After(start, waitSeconds));
    if (*flag)
        return kUutNoReply;
    return lastOutcome == UutReplyOutcome::Unreadable ? kUutUnreadable : kUutReplyOk;
}

int query_uut(unsigned int conversation, int *flag, const char *command, double waitSeconds) {
    if (send_query_uut(conversation, flag, command, waitSeconds) != kUutReplyOk)
        return kUutSendFailed;
    const int status = await_reply_uut(flag, waitSeconds);
    if (status != kUutNoReply)
        return status;
    *flag = 0; // a late reply cannot answer a later query
    if (!lines.HasPartial())
        return kUutNoReply;
    // Part of the reply came, its line end did not: none of it is taken, not even its rest.
    lastReply = lines.Partial();
    lastFields.clear();
    lines.DropPartial();
    return kUutCutShort;
}

void BeginUutStep() {
    stepFirstLine = linesSent + 1;
    stepRefusals.clear();
}

bool AwaitUutAnswers(double seconds) {
    ProcessSystemEvents();
    ProcessEventsWhile([] { return promptsSeen < linesSent; }, After(Clock::now(), seconds));
    return promptsSeen >= linesSent;
}

bool AwaitUutStepAnswers(double seconds) {
    return linesSent < stepFirstLine || AwaitUutAnswers(seconds);
}

bool UutStepRefusal(UutRefusal *refusal) {
    if (stepRefusals.empty())
        return false;
    if (refusal)
        *refusal = stepRefusals.front();
    return true;
}

std::string OldestUnansweredLine() {
    return unanswered.empty() ? std::string() : unanswered.front().second;
}

int store_uut(unsigned int conversation, const char *command, double waitSeconds, std::string *answer) {
    const double limit = std::max(waitSeconds, kUutStoreAnswerLimit);
    // The answers to the lines already sent come first. A store is not sent after a line of the
    // step was refused, nor while an earlier line is unanswered: that line's late answer could
    // not be told apart from the store's own.
    const bool answered = AwaitUutAnswers(limit);
    if (!stepRefusals.empty()) {
        if (answer)
            *answer = stepRefusals.front().reply;
        return kUutRefused;
    }
    if (!answered)
        return kUutNoReply;
    if (transmit_uut(conversation, command) != 0)
        return kUutSendFailed;
    const long own = linesSent;
    const auto sent = Clock::now();
    ProcessSystemEvents();
    Delay(waitSeconds);
    ProcessSystemEvents();
    // The prompt that ends the answer, or an error reply before it.
    ProcessEventsWhile([&] { return promptsSeen < own && lastRefusalLine != own; }, After(sent, limit));
    if (lastRefusalLine == own) {
        if (answer)
            *answer = lastRefusal.reply;
        return kUutRefused;
    }
    return promptsSeen >= own ? kUutReplyOk : kUutNoReply;
}
