// Helpers shared by the procedures of module "KORA Calibration".
#pragma once

#include "communication_calibration.h"
#include "testexec.h"

#include <functional>
#include <string>
#include <vector>

// Reads the power meter the given number of times and gives the last reading; false, with
// a message naming the meter in *error, when any reading failed.
bool MeasureMeter(int times, double *reading, std::string *error);

// Sends a query to the instrument and waits for its reply: "" when a whole reply (its line
// end came) holding at least `fields` numbers arrived, with the numbers the link's parse read
// from it (the values it stored in the reply variables) in *numbers; otherwise a message
// naming the command and quoting the reply (not sent, no reply, a reply cut short, or one
// with a field that is not a finite number).
std::string QueryNumbers(int *flag, const std::string &command, double waitSeconds, size_t fields,
                         std::vector<double> *numbers);
// The check of QueryNumbers on the last reply a flag took, the reply to command, given the
// status the link's wait ended with (kUutReplyOk, kUutUnreadable or kUutCutShort): "" with the
// numbers in *numbers, or a message naming the command (a reply cut short or not numbers).
std::string ReplyNumbersTo(const std::string &command, int status, size_t fields,
                           std::vector<double> *numbers);

// The last reply of the instrument as messages quote it: its fields, a long one (a trace) cut
// after its start.
std::string QuotedUutReply();

// The messages of a command that did not go out, a query the instrument did not answer, and a
// reply to a point's query that names another point.
std::string NotSentMessage(const std::string &command);
std::string NoReplyMessage(const std::string &command);
std::string OtherPointMessage(const std::string &query);

// Allocates the step's output text (size bytes, the engine frees it) holding text.
void SetOutputText(TXTestData *data, const char *text, size_t size = 200);

// Fails the step with the message as its output text.
void FailStep(TXTestData *data, const std::string &message);

// Sends one command to the instrument; false, with a message naming the command in *error,
// when it did not go out.
bool SendCommand(const std::string &command, std::string *error);
// Sends the commands in order, up to the first that did not go out.
bool SendCommands(const std::vector<std::string> &commands, std::string *error);
// Sends a command that stores calibration data in the instrument, waits `seconds` and reads
// the instrument's answer; false, with a message naming the command (and the instrument's
// error reply) in *error, when it did not go out, was refused or was not answered.
bool StoreCommand(const std::string &command, double seconds, std::string *error);

// The account of the instrument's answers over one step. BeginStepAnswers starts it; after
// the step's function, EndStepAnswers awaits the answers to the lines a passing step sent and,
// when the instrument refused a line the step sent, fails the step with the refusal (before
// the step's own text), unmarks what the step marked measured and puts warm_up_done back;
// false then. (Stores made during the step are refused by the link after such a refusal.)
void BeginStepAnswers();
bool EndStepAnswers(TXTestData *data);
// The message of a command the instrument refused, with its error reply.
std::string RefusedMessage(const UutRefusal &refusal);
// Marks a value as measured on the unit under calibration (gUUTNum) by the running step.
void MarkMeasured(std::string &measuredFor);

// Calibration values live for the whole program; each remembers the serial number of the unit
// it was measured on ("" before it is measured), so that only the unit's own values are sent
// and saved. True when the value measured for `measuredFor` belongs to the unit `serial`.
inline bool MeasuredOn(const std::string &measuredFor, const std::string &serial) {
    return !measuredFor.empty() && measuredFor == serial;
}
// The labels of the `count` values not measured on `serial`, joined by ", " ("" when none).
std::string NotMeasuredOn(const std::string *measuredFor, int count, const std::string &serial,
                          const std::function<std::string(int)> &label);

// Comparisons of readings with limits: a reading that equals a limit in its printed
// decimals counts as on the limit, whatever the binary rounding of the subtraction.
inline constexpr double kReadingEpsilon = 1e-9;
