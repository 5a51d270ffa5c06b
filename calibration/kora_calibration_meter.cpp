/*
 * Takes power meter readings, exchanges commands and queries with the instrument, and turns the
 * outcome into operator text for the calibration steps. The send and store helpers return false
 * with a message in *error, while the query helpers return the message itself, so an empty string
 * means success. Replies are not passed between functions: the parsing and quoting code reads the
 * last reply kept by the communication layer, so it has to run before another exchange.
 */
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration_internal.h"

#include "instr/hpe4418.h"

#include <algorithm>
#include <cstdio>

// Only the last of the readings is kept, so a count of 2 discards the first. If a later reading
// fails, *reading still holds the earlier one; use it only when the result is true.
bool MeasureMeter(int times, double *reading, std::string *error) {
    for (int i = 0; i < times; ++i) {
        double value = 0.0;
        int status = hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &value);
        if (status != 0) {
            char text[256] = "";
            hpe4418_error_message(PMeter2_handle, status, text);
            if (error)
                *error = std::string("The power meter gave no reading:\n") + text;
            return false;
        }
        *reading = value;
    }
    return true;
}

// The old buffer is released before the copy, so text must not point into it. Text longer than
// size - 1 is truncated.
void SetOutputText(TXTestData *data, const char *text, size_t size) {
    if (!data || !data->mallocFn)
        return;
    if (data->outputBuffer && data->freeFn)
        data->freeFn(data->outputBuffer);
    data->outputBuffer = static_cast<char *>(data->mallocFn(size));
    if (data->outputBuffer)
        std::snprintf(data->outputBuffer, size, "%s", text);
}

void FailStep(TXTestData *data, const std::string &message) {
    data->result = TX_RESULT_FAIL;
    // The buffer has at least 200 bytes; a 300-character message gets 301, leaving room for the
    // terminator.
    SetOutputText(data, message.c_str(), std::max<size_t>(200, message.size() + 1));
}

std::string NotSentMessage(const std::string &command) {
    return "The command \"" + command + "\" could not be sent to the instrument.";
}

std::string NoReplyMessage(const std::string &command) {
    return "No reply from the instrument to \"" + command + "\".";
}

std::string OtherPointMessage(const std::string &query) {
    return "The instrument's reply to \"" + query + "\" is for another point: \"" + QuotedUutReply() + "\".";
}

bool SendCommand(const std::string &command, std::string *error) {
    if (transmit_uut(handle, command.c_str()) == 0)
        return true;
    if (error)
        *error = NotSentMessage(command);
    return false;
}

// Stops at the first failure; lines already sent are not undone.
bool SendCommands(const std::vector<std::string> &commands, std::string *error) {
    for (const std::string &command : commands)
        if (!SendCommand(command, error))
            return false;
    return true;
}

// Unlike SendCommand, this writes *error without a null check, so callers must pass a string.
bool StoreCommand(const std::string &command, double seconds, std::string *error) {
    std::string answer;
    switch (store_uut(handle, command.c_str(), seconds, &answer)) {
    case kUutReplyOk:
        return true;
    case kUutSendFailed:
        *error = NotSentMessage(command);
        break;
    case kUutRefused: {
        // This store, or (then the store was not sent) an earlier line of the step.
        UutRefusal refusal{command, answer};
        UutStepRefusal(&refusal);
        *error = RefusedMessage(refusal);
        break;
    }
    default: {
        // This store, or (then the store was not sent) an earlier line still unanswered.
        const std::string unanswered = OldestUnansweredLine();
        *error = unanswered.empty() || unanswered == command
                     ? NoReplyMessage(command)
                     : NoReplyMessage(unanswered) + " \"" + command + "\" was not sent.";
        break;
    }
    }
    return false;
}

// Empty when every entry matches the serial; otherwise the labels of the rest, such as "5 MHz, 25
// MHz".
std::string NotMeasuredOn(const std::string *measuredFor, int count, const std::string &serial,
                          const std::function<std::string(int)> &label) {
    std::string missing;
    for (int i = 0; i < count; ++i)
        if (!MeasuredOn(measuredFor[i], serial))
            missing += (missing.empty() ? "" : ", ") + label(i);
    return missing;
}

std::string QuotedUutReply() {
    const std::string &reply = LastUutReply();
    size_t first = reply.find_first_not_of(" %\r\n\t");
    size_t last = reply.find_last_not_of(" %\r\n\t");
    constexpr size_t kQuoted = 60;
    // For "% 12\r\n", first is 2 and last is 3, giving the two characters "12". A reply of nothing
    // but trimmed characters gives an empty string.
    std::string fields = first == std::string::npos ? "" : reply.substr(first, last - first + 1);
    if (fields.size() > kQuoted)
        fields = fields.substr(0, kQuoted) + "...";
    return fields;
}

std::string QueryNumbers(int *flag, const std::string &command, double waitSeconds, size_t fields,
                         std::vector<double> *numbers) {
    numbers->clear();
    int status = query_uut(handle, flag, command.c_str(), waitSeconds);
    if (status == kUutSendFailed)
        return NotSentMessage(command);
    if (status == kUutNoReply)
        return NoReplyMessage(command);
    return ReplyNumbersTo(command, status, fields, numbers);
}

std::string ReplyNumbersTo(const std::string &command, int status, size_t fields,
                           std::vector<double> *numbers) {
    numbers->clear();
    const std::string fieldsText = QuotedUutReply();
    if (status == kUutCutShort)
        return "The instrument's reply to \"" + command + "\" was cut short: \"" + fieldsText + "\".";
    // The field count is a minimum: with 3 asked for, two numbers are rejected, but five are all
    // handed back.
    if (status != kUutReplyOk || LastUutFields().size() < fields)
        return "The instrument's reply to \"" + command + "\" cannot be read: \"" + fieldsText + "\".";
    *numbers = LastUutFields();
    return {};
}
