#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration_internal.h"

#include "instr/hpe4418.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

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

bool ReplyNumbers(const std::string &reply, std::vector<double> *numbers) {
    numbers->clear();
    size_t pos = 0;
    while ((pos = reply.find_first_not_of(" %\r\n\t", pos)) != std::string::npos) {
        size_t end = reply.find_first_of(" %\r\n\t", pos);
        std::string field = reply.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        char *stop = nullptr;
        errno = 0;
        static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        double value = strtod_l(field.c_str(), &stop, cLocale); // replies use the C notation
        if (stop == field.c_str() || *stop != '\0' || errno == ERANGE)
            return false;
        numbers->push_back(value);
        pos = end;
    }
    return true;
}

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
    SetOutputText(data, message.c_str(), std::max<size_t>(200, message.size() + 1));
}

bool SendCommand(const std::string &command, std::string *error) {
    if (transmit_uut(handle, command.c_str()) == 0)
        return true;
    if (error)
        *error = "The command \"" + command + "\" could not be sent to the instrument.";
    return false;
}

bool SendCommands(const std::vector<std::string> &commands, std::string *error) {
    for (const std::string &command : commands)
        if (!SendCommand(command, error))
            return false;
    return true;
}

bool StoreCommand(const std::string &command, double seconds, std::string *error) {
    std::string answer;
    switch (store_uut(handle, command.c_str(), seconds, &answer)) {
    case kUutReplyOk:
        return true;
    case kUutSendFailed:
        *error = "The command \"" + command + "\" could not be sent to the instrument.";
        break;
    case kUutRefused:
        *error = "The instrument refused \"" + command + "\": \"" + answer + "\".";
        break;
    default:
        *error = "No reply from the instrument to \"" + command + "\".";
        break;
    }
    return false;
}

std::string NotMeasuredOn(const std::string *measuredFor, int count, const std::string &serial,
                          const std::function<std::string(int)> &label) {
    std::string missing;
    for (int i = 0; i < count; ++i)
        if (!MeasuredOn(measuredFor[i], serial))
            missing += (missing.empty() ? "" : ", ") + label(i);
    return missing;
}

std::string QueryNumbers(int *flag, const std::string &command, double waitSeconds, size_t fields,
                         std::vector<double> *numbers) {
    numbers->clear();
    int status = query_uut(handle, flag, command.c_str(), waitSeconds);
    if (status == kUutSendFailed)
        return "The command \"" + command + "\" could not be sent to the instrument.";
    if (status == kUutNoReply)
        return "No reply from the instrument to \"" + command + "\".";
    return ReplyNumbersTo(command, fields, numbers);
}

std::string ReplyNumbersTo(const std::string &command, size_t fields, std::vector<double> *numbers) {
    numbers->clear();
    const std::string &reply = LastUutReply();
    size_t first = reply.find_first_not_of(" %\r\n\t");
    size_t last = reply.find_last_not_of(" %\r\n\t");
    // The reply as the message quotes it: its fields, a long one (a trace) cut after its start.
    constexpr size_t kQuoted = 60;
    std::string fieldsText = first == std::string::npos ? "" : reply.substr(first, last - first + 1);
    if (fieldsText.size() > kQuoted)
        fieldsText = fieldsText.substr(0, kQuoted) + "...";
    // The instrument ends every answer with a line end: a reply without one after its last
    // field is the first piece of an answer whose rest came after the wait.
    if (first != std::string::npos && reply.find('\n', last) == std::string::npos)
        return "The instrument's reply to \"" + command + "\" was cut short: \"" + fieldsText + "\".";
    if (!ReplyNumbers(reply, numbers) || numbers->size() < fields)
        return "The instrument's reply to \"" + command + "\" cannot be read: \"" + fieldsText + "\".";
    return {};
}
