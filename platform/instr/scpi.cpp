/*
 * Turns SCPI text into status codes and numbers on top of the line-based session calls. Commands
 * and queries go out through InstrWrite and InstrQuery, and the answers are then parsed by text
 * functions that touch no session. A refused command leaves its text in a map keyed by session
 * number, from which ScpiStatusText completes the fixed status text. TakeScpiLine serves the
 * opposite direction: the session code calls it to cut answers out of received bytes.
 */
#include "instr/scpi.h"

#include "instr/session.h"
#include "instr/status.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The result is a view into the caller's text and must not outlive it. The casts keep bytes above
// 127 from reaching isspace as negative values, which is undefined.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// SCPI's value for +/- infinity (overrange) and for not a number (an invalid measurement).
constexpr double kScpiInfinity = 9.9e37;
// Matched within one part in a million, so 9.91E37 is invalid, while 9.9E37, -9.91E37 and 1E999
// (infinite after strtod) lie further away and count as overrange.
constexpr double kScpiNotANumber = 9.91e37;

// The refused command and error-queue answer of each session's last refused command.
std::map<int, std::string> &LastErrors() {
    static std::map<int, std::string> errors;
    return errors;
}

} // namespace

int ScpiNumberStatus(std::string_view text, double *value) {
    // strtod needs a terminating zero, which a view does not promise, hence the copy.
    std::string trimmed(Trim(text));
    if (trimmed.empty() || !value)
        return kInstrErrResponse;
    char c = trimmed.front();
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
        return kInstrErrResponse; // strtod would also take "nan", "inf" and hexadecimal
    if (trimmed.find_first_of("xXnN") != std::string::npos)
        return kInstrErrResponse;
    char *end = nullptr;
    double v = std::strtod(trimmed.c_str(), &end);
    // Text left after the number refuses the whole answer: for "12.5 V" strtod stops at the blank.
    if (end != trimmed.c_str() + trimmed.size())
        return kInstrErrResponse;
    // Beyond the range of doubles the text is an overrange as much as 9.9E37 is.
    if (!std::isfinite(v) || std::fabs(v) >= kScpiInfinity)
        return std::fabs(v - kScpiNotANumber) <= kScpiNotANumber * 1e-6 ? kInstrErrInvalid
                                                                        : kInstrErrOverrange;
    *value = v;
    return kInstrOk;
}

bool ParseScpiNumber(std::string_view text, double *value) {
    return ScpiNumberStatus(text, value) == kInstrOk;
}

bool ParseScpiError(std::string_view text, int *code) {
    text = Trim(text);
    size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    double v = 0;
    // The code must be whole, and the magnitude limit keeps the later cast within int.
    if (!ParseScpiNumber(text.substr(0, comma), &v) || v != std::floor(v) || std::fabs(v) > 100000)
        return false;
    *code = static_cast<int>(v);
    return true;
}

int ScpiSend(int session, std::string_view command) {
    return InstrWrite(session, command);
}

int ScpiCommand(int session, std::string_view command, long timeoutMs) {
    int status = InstrWrite(session, command);
    if (status != kInstrOk)
        return status;
    std::string answer;
    status = InstrQuery(session, "SYST:ERR?", &answer, timeoutMs);
    if (status != kInstrOk)
        return status;
    int code = 0;
    if (!ParseScpiError(answer, &code))
        return kInstrErrResponse;
    if (code != 0) {
        // Stored before the clear below, whose own status is ignored because the refusal is
        // already the result.
        LastErrors()[session] = "\"" + std::string(command) + "\": " + std::string(Trim(answer));
        InstrWrite(session, "*CLS");
        return kInstrErrInstrument;
    }
    return kInstrOk;
}

std::string ScpiLastError(int session) {
    auto found = LastErrors().find(session);
    return found == LastErrors().end() ? std::string() : found->second;
}

void ScpiStatusText(int session, int status, char message[256]) {
    InstrCopyStatusText(status, message);
    const std::string refused = ScpiLastError(session);
    if (status == kInstrErrInstrument && !refused.empty() && message)
        std::snprintf(message, 256, "%s\n%s", InstrStatusText(status), refused.c_str());
}

int ScpiQueryNumber(int session, std::string_view query, double *value, long timeoutMs) {
    std::string answer;
    int status = InstrQuery(session, query, &answer, timeoutMs);
    if (status != kInstrOk)
        return status;
    double v = 0;
    // Parsed into a local, so the caller's value changes only on success.
    status = ScpiNumberStatus(answer, &v);
    if (status == kInstrOk)
        *value = v;
    return status;
}

bool TakeScpiLine(std::string *pending, std::string *line) {
    const size_t end = pending->find('\n');
    if (end == std::string::npos)
        return false;
    *line = pending->substr(0, end);
    // With "+1\r\n+2" pending, line becomes "+1" and "+2" stays for the next call.
    pending->erase(0, end + 1);
    while (!line->empty() && line->back() == '\r')
        line->pop_back();
    return true;
}

int ScpiCheckIdentity(int session, std::initializer_list<std::string_view> models) {
    std::string answer;
    int status = InstrQuery(session, "*IDN?", &answer);
    if (status != kInstrOk)
        return status;
    return CheckScpiIdentity(answer, models);
}

int CheckScpiIdentity(std::string_view idn, std::initializer_list<std::string_view> models) {
    size_t first = idn.find(',');
    if (first == std::string_view::npos)
        return kInstrErrResponse;
    // For "MAKER,X100,0,1" the commas are at 5 and 10, so 4 characters from 6 give "X100". Without
    // a second comma the count is huge and substr stops at the end of the text.
    std::string_view model = Trim(idn.substr(first + 1, idn.find(',', first + 1) - first - 1));
    if (model.empty())
        return kInstrErrResponse;
    // A prefix is enough, so "X100A" passes for "X100"; a model shorter than the prefix cannot
    // match.
    for (std::string_view m : models)
        if (model.substr(0, m.size()) == m)
            return kInstrOk;
    return kInstrErrIdentity;
}
