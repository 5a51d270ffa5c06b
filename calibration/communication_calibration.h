#pragma once
// The link to the instrument under calibration: one TCP conversation with its
// command shell, the commands sent over it and the reply state its data
// callback fills. Everything runs on the user-interface thread; replies are
// parsed only while events are processed.

#include "uut_reply_parser.h"

#include <string>
#include <vector>

// ---- link state -------------------------------------------------------------------
extern unsigned int handle;  // conversation handle of the link; 0 = never opened
extern char serverName[260]; // network address of the instrument (dotted IPv4 text)

// Reply flags: 1 = parse the next reply for this kind of answer.
extern int want_measurement; // triplets of index, DAC value and level
extern int want_date;        // one integer
extern int want_trace_data;  // a list of numbers
extern int want_anlz_cal;    // one receiver-table entry

// Reply values; they keep their last values until a later reply overwrites them.
extern int Meas_index;
extern int Meas_DAC[kUutTableRows];
extern double Meas_cal_pow[kUutTableRows];
extern double cal_freq;
extern double anlz_level;
extern double SpecAmpData[kUutTraceSize];
extern int error_return; // 1 once a reply began with "Error:"

// ---- settings and limits ------------------------------------------------------------
constexpr int kUutCommandMax = 254;                       // longest command text the link sends
constexpr long kUutDefaultPort = 23;                      // the instrument's command shell
constexpr const char *kUutAddressSetting = "uut.address"; // no default
constexpr const char *kUutPortSetting = "uut.port";

// Puts the station's setting of the instrument's address into serverName.
void LoadUutLinkSettings();
// TCP port of the instrument's command shell (setting, default 23).
unsigned int UutPort();

// ---- sending ----------------------------------------------------------------------
// Sends the text and a line feed (time-out 10 s). A failed write shows the
// "TCP Server" popup, once for a link: later writes over the same lost link (or
// none), and writes after the instrument closed it, fail without one. A text longer
// than kUutCommandMax is refused with a popup and not sent. Returns 0 when the
// line went out, -1 otherwise.
int transmit_uut(unsigned int handle, const char *text);
// Sends IAC DONT ECHO (time-out 1 s). Returns 0 or -1 like transmit_uut.
int noecho2(unsigned int handle);
// Waits the given seconds after commands whose effect the bench instruments then measure.
// With waits scaled down (tests) it lasts until the instrument has answered every line sent
// so far with its prompt, within the full unscaled length; in service it is a plain Delay.
void SettleUut(double seconds);
// Log-in exchange right after connecting ("Master" and two empty lines). Stops at the first
// line that does not go out and returns -1 then (one write-error popup), 0 otherwise.
int init_comm(unsigned int handle);
// Puts the instrument's own generator into its safe state; stops and returns -1 like init_comm.
int init_uut(unsigned int handle);
// Closes the link; a write that fails afterwards shows its popup again (once).
void drop_uut(unsigned int handle);

// Data and disconnect callback of the link (the TCP support's callback form).
int ClientCallback(unsigned int handle, int xType, int errCode, void *callbackData);

// ---- queries ----------------------------------------------------------------------
enum UutQueryStatus {
    kUutReplyOk = 0,     // the armed flag took a reply
    kUutNoReply = -1,    // no accepted reply within the wait; the flag was disarmed
    kUutSendFailed = -2, // the command did not go out; the flag was disarmed
    kUutRefused = -3,    // the instrument answered the command with an error reply
    kUutCutShort = -4,   // the reply's line end had not come when the wait ended; nothing of it
                         // was taken (its rest is dropped when it comes); the flag was disarmed
    kUutUnreadable = -5, // the reply came but a field the flag reads is not a finite number
};
// Arms *flag, sends the command, processes events, waits waitSeconds and
// processes events again; a reply counts once its line end has come. Replies
// still pending from earlier commands are parsed first, while no flag is armed.
// When the flag is still armed after the wait it is disarmed, so a late reply
// cannot answer a later query.
int query_uut(unsigned int handle, int *flag, const char *command, double waitSeconds);
// The two halves of query_uut, for a poll that leaves a late reply to a later wait.
// send_query_uut arms *flag and sends the command after the replies still pending from
// earlier commands: kUutReplyOk, or kUutSendFailed with the flag disarmed.
int send_query_uut(unsigned int handle, int *flag, const char *command, double waitSeconds);
// await_reply_uut processes events, waits waitSeconds and processes events again: kUutReplyOk
// or kUutUnreadable when the flag took a whole reply, otherwise kUutNoReply with the flag
// still armed.
int await_reply_uut(int *flag, double waitSeconds);
// Longest wait (unscaled seconds) for the instrument's answer to a command that stores a
// calibration, counted from the send.
constexpr double kUutStoreAnswerLimit = 5.0;

// The instrument executes the lines in the order sent and ends its answer to each with its
// prompt; a line it refuses is answered with an error reply ("Error: ...") before that prompt.
// So each answer is matched to its own line by counting.
struct UutRefusal {
    std::string command; // the line refused ("" when no longer known)
    std::string reply;   // the error reply, from "Error:" to its line end
};
// Starts the account of a step: error replies to the lines sent from now on are the step's.
// (Log-in starts one too.)
void BeginUutStep();
// Processes events until the instrument has answered every line sent, at most `seconds`;
// true when it has.
bool AwaitUutAnswers(double seconds);
// The same for a step: at once true when it sent no line, otherwise AwaitUutAnswers (the
// answers to its lines come after those to the lines before).
bool AwaitUutStepAnswers(double seconds);
// The first error reply to a line sent since BeginUutStep; false when there is none.
bool UutStepRefusal(UutRefusal *refusal);
// The oldest line sent that the instrument has not answered yet ("" when none).
std::string OldestUnansweredLine();
// Sends a command that stores calibration data in the instrument and reads the instrument's
// answer to it. The answers to the lines sent before are awaited first (within the same limit):
// while one of them is missing, its late answer could not be told from the store's own, so
// the store is not sent and kUutNoReply is returned; after an error reply to a line of the
// running step the store is not sent either (kUutRefused with that reply in *answer). Waits
// waitSeconds after the send, and for the answer until kUutStoreAnswerLimit seconds (or
// waitSeconds, if longer) after it. kUutReplyOk when the instrument took the command;
// kUutRefused with the error reply in *answer; kUutNoReply when it did not answer;
// kUutSendFailed.
int store_uut(unsigned int handle, const char *command, double waitSeconds, std::string *answer);
// Text of the last reply that an armed flag took (after kUutCutShort: the part that came),
// for the messages that quote it.
const std::string &LastUutReply();
// The numbers the parse read from that reply, in reply order (empty unless it was accepted):
// exactly the values it stored in the reply variables.
const std::vector<double> &LastUutFields();
