#include "instr/scpi.h"

#include "instr/session.h"
#include "instr/status.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool ParseScpiNumber(std::string_view text, double *value) {
    std::string trimmed(Trim(text));
    if (trimmed.empty() || !value)
        return false;
    char c = trimmed.front();
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
        return false; // strtod would also take "nan", "inf" and hexadecimal
    if (trimmed.find_first_of("xXnN") != std::string::npos)
        return false;
    char *end = nullptr;
    double v = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool ParseScpiError(std::string_view text, int *code) {
    text = Trim(text);
    size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    double v = 0;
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
        InstrWrite(session, "*CLS");
        return kInstrErrInstrument;
    }
    return kInstrOk;
}

int ScpiQueryNumber(int session, std::string_view query, double *value, long timeoutMs) {
    std::string answer;
    int status = InstrQuery(session, query, &answer, timeoutMs);
    if (status != kInstrOk)
        return status;
    double v = 0;
    if (!ParseScpiNumber(answer, &v))
        return kInstrErrResponse;
    *value = v;
    return kInstrOk;
}

bool TakeScpiLine(std::string *pending, std::string *line) {
    const size_t end = pending->find('\n');
    if (end == std::string::npos)
        return false;
    *line = pending->substr(0, end);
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
    std::string_view model = Trim(idn.substr(first + 1, idn.find(',', first + 1) - first - 1));
    if (model.empty())
        return kInstrErrResponse;
    for (std::string_view m : models)
        if (model.substr(0, m.size()) == m)
            return kInstrOk;
    return kInstrErrIdentity;
}
