// Field rules of the instrument's replies. Fields are split the way the
// instrument's shell output has always been read: the first field ends at a
// blank, a percent sign (the shell's prompt) or a line feed, later fields only
// at a blank or a percent sign - except in a multi-row reply, where line feeds
// separate every field. Leading separators are skipped.
#include "uut_reply_parser.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char *kFirstFieldEnds = " %\n";
constexpr const char *kFieldEnds = " %";
constexpr const char *kRowFieldEnds = " %\n";
constexpr const char *kErrorFieldEnds = " %,";
constexpr std::string_view kErrorToken = "Error:";

// Successive fields of a text, the first with its own separators.
class Fields {
  public:
    Fields(std::string_view text, const char *firstEnds, const char *laterEnds)
        : text_(text), firstEnds_(firstEnds), laterEnds_(laterEnds) {}

    std::optional<std::string> Next() {
        const char *ends = first_ ? firstEnds_ : laterEnds_;
        first_ = false;
        size_t start = text_.find_first_not_of(ends, pos_);
        if (start == std::string_view::npos) {
            pos_ = text_.size();
            return std::nullopt;
        }
        size_t end = text_.find_first_of(ends, start);
        if (end == std::string_view::npos)
            end = text_.size();
        pos_ = end < text_.size() ? end + 1 : end; // the separator is used up
        return std::string(text_.substr(start, end - start));
    }

  private:
    std::string_view text_;
    const char *firstEnds_;
    const char *laterEnds_;
    size_t pos_ = 0;
    bool first_ = true;
};

// Leading decimal integer of a field (white space and a sign allowed), 0 when
// there is none; values beyond int are held at its limits.
int ToInt(const std::string &field) {
    long value = std::strtol(field.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Leading decimal number of a field, read with the C conventions whatever the
// process locale is; 0 when there is none.
double ToDouble(const std::string &field) {
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(field.c_str(), nullptr, cLocale);
}

bool IsErrorReply(std::string_view text) {
    Fields fields(text, kErrorFieldEnds, kErrorFieldEnds);
    std::optional<std::string> first = fields.Next();
    return first && *first == kErrorToken;
}

void ParseAnlzCal(std::string_view text, UutReplyState &s) {
    Fields fields(text, kFirstFieldEnds, kFieldEnds);
    if (!fields.Next())
        return;
    if (auto freq = fields.Next())
        s.cal_freq = ToDouble(*freq);
    else
        return;
    if (auto level = fields.Next())
        s.anlz_level = ToDouble(*level);
}

void ParseTrace(std::string_view text, UutReplyState &s) {
    Fields fields(text, kFirstFieldEnds, kFieldEnds);
    for (int i = 0; i < kUutTraceStored; ++i) {
        std::optional<std::string> value = fields.Next();
        if (!value)
            return;
        s.SpecAmpData[i] = ToDouble(*value);
    }
}

void ParseSingleRow(std::string_view text, UutReplyState &s) {
    Fields fields(text, kFirstFieldEnds, kFieldEnds);
    std::optional<std::string> index = fields.Next();
    if (!index)
        return;
    s.Meas_index = ToInt(*index);
    std::optional<std::string> dac = fields.Next();
    if (!dac)
        return;
    s.Meas_DAC[0] = ToInt(*dac);
    if (auto level = fields.Next())
        s.Meas_cal_pow[0] = ToDouble(*level);
}

// Triplets of index, DAC value and level fill rows 1 to 15, then row 1 again.
void ParseMultiRow(std::string_view text, UutReplyState &s) {
    Fields fields(text, kRowFieldEnds, kRowFieldEnds);
    int row = 1;
    for (;;) {
        if (!fields.Next()) // the index field is not kept
            return;
        std::optional<std::string> dac = fields.Next();
        if (!dac)
            return;
        s.Meas_DAC[row] = ToInt(*dac);
        std::optional<std::string> level = fields.Next();
        if (!level)
            return;
        s.Meas_cal_pow[row] = ToDouble(*level);
        row = row == kUutMultiRowLast ? 1 : row + 1;
    }
}

} // namespace

UutReplyOutcome ParseUutReply(const char *bytes, size_t n, UutReplyState &s) {
    std::string_view text(bytes, bytes == nullptr ? 0 : strnlen(bytes, n));
    if (IsErrorReply(text)) {
        s.error_return = 1;
        return UutReplyOutcome::ErrorReply;
    }
    bool accepted = false;
    if (s.want_anlz_cal) {
        ParseAnlzCal(text, s);
        s.want_anlz_cal = 0;
        accepted = true;
    }
    if (s.want_trace_data) {
        ParseTrace(text, s);
        s.want_trace_data = 0;
        accepted = true;
    }
    if (s.want_date && n < 20) {
        Fields fields(text, kFirstFieldEnds, kFieldEnds);
        if (auto code = fields.Next())
            s.Meas_index = ToInt(*code);
        s.want_date = 0;
        accepted = true;
    }
    if (s.want_measurement && n >= 5 && n <= 19) {
        ParseSingleRow(text, s);
        s.want_measurement = 0;
        accepted = true;
    }
    if (s.want_measurement && n > 20) {
        ParseMultiRow(text, s);
        s.want_measurement = 0;
        accepted = true;
    }
    return accepted ? UutReplyOutcome::Accepted : UutReplyOutcome::Ignored;
}

long CountUutPrompts(const char *bytes, size_t n) {
    long prompts = 0;
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] == '%' && (i + 1 == n || bytes[i + 1] == ' '))
            ++prompts;
    return prompts;
}

std::string InternalSerialText(int internal, bool legacy) {
    return (legacy ? "M" : "") + std::to_string(internal);
}
