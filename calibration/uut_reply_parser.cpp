// Field rules of the instrument's replies: fields end at blanks, tabs, percent signs (the
// shell's prompt) and line ends; leading separators are skipped. Every field a reply flag
// reads must be a finite decimal number (an integer field one that fits an int): a reply with
// another field is unreadable and changes no reply value, so a value is never half taken
// from one reply and half left from an earlier one.
#include "uut_reply_parser.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *kFieldEnds = " \t%\r\n";
constexpr const char *kErrorFieldEnds = " \t%,\r\n";
constexpr std::string_view kErrorToken = "Error:";

std::vector<std::string_view> SplitFields(std::string_view text, const char *ends) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(ends, pos)) != std::string_view::npos) {
        size_t end = text.find_first_of(ends, pos);
        if (end == std::string_view::npos)
            end = text.size();
        fields.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

size_t SkipDigits(std::string_view text, size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i;
}

// A field that is wholly a decimal number (sign, digits with an optional point, an optional
// exponent) of finite value; "nan", "inf", hexadecimal and out-of-range texts are not.
bool ToNumber(std::string_view field, double *value) {
    size_t i = field.empty() || (field[0] != '+' && field[0] != '-') ? 0 : 1;
    size_t mantissa = SkipDigits(field, i);
    size_t digits = mantissa - i;
    i = mantissa;
    if (i < field.size() && field[i] == '.') {
        size_t fraction = SkipDigits(field, i + 1);
        digits += fraction - i - 1;
        i = fraction;
    }
    if (digits == 0)
        return false;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        size_t sign = i + 1 < field.size() && (field[i + 1] == '+' || field[i + 1] == '-') ? i + 2 : i + 1;
        size_t exponent = SkipDigits(field, sign);
        if (exponent == sign)
            return false;
        i = exponent;
    }
    if (i != field.size())
        return false;
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const std::string text(field);
    errno = 0;
    double v = strtod_l(text.c_str(), nullptr, cLocale); // replies use the C notation
    if (errno == ERANGE || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool ToInt(std::string_view field, int *value) {
    double v = 0.0;
    if (!ToNumber(field, &v) || v != std::floor(v) || v < INT_MIN || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool IsErrorReply(std::string_view text) {
    std::vector<std::string_view> fields = SplitFields(text, kErrorFieldEnds);
    return !fields.empty() && fields[0] == kErrorToken;
}

// The numbers of the first `count` fields (all of them when count is 0); false when one is
// not a number.
bool Numbers(const std::vector<std::string_view> &fields, size_t count, std::vector<double> *numbers) {
    numbers->clear();
    const size_t n = count == 0 ? fields.size() : std::min(count, fields.size());
    for (size_t i = 0; i < n; ++i) {
        double v = 0.0;
        if (!ToNumber(fields[i], &v))
            return false;
        numbers->push_back(v);
    }
    return true;
}

// Integer conversion of the numbers at the given positions (those the reply has).
bool IntsAt(const std::vector<std::string_view> &fields, std::initializer_list<size_t> positions,
            std::vector<int> *ints) {
    ints->clear();
    for (size_t position : positions) {
        if (position >= fields.size())
            break;
        int v = 0;
        if (!ToInt(fields[position], &v))
            return false;
        ints->push_back(v);
    }
    return true;
}

// Field 1 (the entry's index) is not kept, field 2 is the frequency, field 3 the correction;
// further fields are not read; a missing field leaves its value.
bool ParseAnlzCal(const std::vector<std::string_view> &fields, UutReplyState &s,
                  std::vector<double> *numbers) {
    if (!Numbers(fields, 3, numbers))
        return false;
    if (numbers->size() > 1)
        s.cal_freq = (*numbers)[1];
    if (numbers->size() > 2)
        s.anlz_level = (*numbers)[2];
    return true;
}

bool ParseTrace(const std::vector<std::string_view> &fields, UutReplyState &s, std::vector<double> *numbers) {
    if (!Numbers(fields, kUutTraceStored, numbers))
        return false;
    std::copy(numbers->begin(), numbers->end(), s.SpecAmpData);
    return true;
}

bool ParseDate(const std::vector<std::string_view> &fields, UutReplyState &s, std::vector<double> *numbers) {
    std::vector<int> ints;
    if (!Numbers(fields, 1, numbers) || !IntsAt(fields, {0}, &ints))
        return false;
    if (!ints.empty())
        s.Meas_index = ints[0];
    return true;
}

bool ParseSingleRow(const std::vector<std::string_view> &fields, UutReplyState &s,
                    std::vector<double> *numbers) {
    std::vector<int> ints;
    if (!Numbers(fields, 3, numbers) || !IntsAt(fields, {0, 1}, &ints))
        return false;
    if (ints.size() > 0)
        s.Meas_index = ints[0];
    if (ints.size() > 1)
        s.Meas_DAC[0] = ints[1];
    if (numbers->size() > 2)
        s.Meas_cal_pow[0] = (*numbers)[2];
    return true;
}

// Triplets of index, DAC value and level fill rows 1 to 15, then row 1 again; the index is not
// kept, an incomplete last triplet stores what it has.
bool ParseMultiRow(const std::vector<std::string_view> &fields, UutReplyState &s,
                   std::vector<double> *numbers) {
    if (!Numbers(fields, 0, numbers))
        return false;
    std::vector<int> dac(fields.size());
    for (size_t i = 1; i < fields.size(); i += 3)
        if (!ToInt(fields[i], &dac[i]))
            return false;
    int row = 1;
    for (size_t i = 0; i + 1 < fields.size(); i += 3) {
        s.Meas_DAC[row] = dac[i + 1];
        if (i + 2 >= fields.size())
            break;
        s.Meas_cal_pow[row] = (*numbers)[i + 2];
        row = row == kUutMultiRowLast ? 1 : row + 1;
    }
    return true;
}

} // namespace

UutReplyOutcome ParseUutReply(const char *bytes, size_t n, UutReplyState &s, std::vector<double> *fieldsOut) {
    std::string_view text(bytes, bytes == nullptr ? 0 : strnlen(bytes, n));
    if (IsErrorReply(text)) {
        s.error_return = 1;
        return UutReplyOutcome::ErrorReply;
    }
    const std::vector<std::string_view> fields = SplitFields(text, kFieldEnds);
    UutReplyState next = s; // taken over only when every flag that took the reply could read it
    std::vector<double> numbers;
    bool taken = false;
    bool readable = true;
    auto serve = [&](int &flag, bool fits, auto parse) {
        if (!flag || !fits)
            return;
        flag = 0;
        taken = true;
        readable = parse(fields, next, &numbers) && readable;
    };
    serve(next.want_anlz_cal, true, ParseAnlzCal);
    serve(next.want_trace_data, true, ParseTrace);
    serve(next.want_date, n < 20, ParseDate);
    serve(next.want_measurement, n >= 5 && n <= 19, ParseSingleRow);
    serve(next.want_measurement, n > 20, ParseMultiRow);
    if (!taken)
        return UutReplyOutcome::Ignored;
    if (!readable) {
        // The flags are cleared (the reply came), the values stay as they were.
        s.want_anlz_cal = next.want_anlz_cal;
        s.want_trace_data = next.want_trace_data;
        s.want_date = next.want_date;
        s.want_measurement = next.want_measurement;
        return UutReplyOutcome::Unreadable;
    }
    s = next;
    if (fieldsOut)
        *fieldsOut = numbers;
    return UutReplyOutcome::Accepted;
}

std::string InternalSerialText(int internal, bool legacy) {
    return (legacy ? "M" : "") + std::to_string(internal);
}
