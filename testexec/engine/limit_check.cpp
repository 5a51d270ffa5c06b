// Judging a measurement against a step's limits, and the limit text.
#include "testexec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Judges a measurement against a step's limits and writes those limits as text. TXCheckStepLimits
// returns 1 when the step fails and 0 when it passes, and may change the result held in the test
// data. The text functions take their words and symbols from one table indexed by the compare
// type.
struct CompareText {
    const char *word;
    const char *symbol; // null for the comparisons without limits
};

// The row order must match the TX_COMP_ values, which index the table directly.
constexpr CompareText kCompare[] = {
    {"EQ", "=="},      {"NEQ", "!="},      {"GT", ">"},          {"GE", ">="},        {"LT", "<"},
    {"LE", "<="},      {"GTLT", "> && <"}, {"GELE", ">= && <="}, {"GTLE", "> && <="}, {"GELT", ">= && <"},
    {"BOOL", nullptr}, {"LOG", nullptr},   {"None", nullptr},
};

constexpr int kCompareCount = sizeof kCompare / sizeof kCompare[0];

} // namespace

extern "C" int TX_ApproxEqual(double a, double b) {
    // Both the relative and the absolute difference must be below 1e-8. For 1000.000001 against
    // 1000 the ratio is off by only 1e-9, but the difference of 1e-6 makes them unequal. A zero b
    // would divide by zero, so a itself is tested.
    const double x = b == 0.0 ? a : a / b - 1.0;
    return -1e-8 < x && x < 1e-8 && std::fabs(a - b) < 1e-8;
}

int TXCheckStepLimits(const TXStep &step, TXTestData *data) {
    const int r = data->result;
    const int c = step.compareType;
    const double m = data->measurement;
    const double low = step.lowLimit;
    const double high = step.highLimit;
    // A FAIL set earlier stands whatever the measurement says, except for LOG and NONE, which turn
    // it into PASS below. An ERROR fails every type.
    if (c != TX_COMP_LOG && c != TX_COMP_NONE && r == TX_RESULT_FAIL)
        return 1;
    if (r == TX_RESULT_ERROR)
        return 1;
    // Each numeric comparison says when the step passes, so a value that is not a number (the
    // measurement or a limit it is compared with) satisfies none of them.
    switch (c) {
    case TX_COMP_EQ:
        return !TX_ApproxEqual(m, low);
    case TX_COMP_NEQ:
        // Not-a-number compares unequal to everything, so != alone would let it pass.
        return !(m != low && !std::isnan(m) && !std::isnan(low));
    case TX_COMP_GT:
        return !(m > low);
    case TX_COMP_GE:
        return !(m >= low);
    case TX_COMP_LT:
        return !(m < low);
    case TX_COMP_LE:
        return !(m <= low);
    case TX_COMP_GTLT:
        return !(m > low && m < high);
    case TX_COMP_GELE:
        return !(m >= low && m <= high);
    case TX_COMP_GTLE:
        return !(m > low && m <= high);
    case TX_COMP_GELT:
        return !(m >= low && m < high);
    case TX_COMP_LOG:
    case TX_COMP_NONE:
        if (r == TX_RESULT_FAIL)
            data->result = TX_RESULT_PASS;
        return 0;
    default:
        return 0; // BOOL: FAIL and ERROR were judged above
    }
}

extern "C" int TX_CheckLimits(TXSequence *seq, TXTestData *data) {
    // With nothing to judge the answer is 0, the same as a pass.
    if (!seq || !seq->currentStep || !data)
        return 0;
    return TXCheckStepLimits(*seq->currentStep, data);
}

std::string TXFormatLimitValue(double value) {
    char buf[64];
    // Gives the shortest text that reads back as the same double, whatever the locale: 0.1 becomes
    // 0.1. No terminator is written, so the length comes from res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string TXCompareTypeString(int compType, double low, double high) {
    if (compType < 0 || compType >= kCompareCount || !kCompare[compType].symbol) {
        if (compType == TX_COMP_BOOL || compType == TX_COMP_LOG)
            return std::string("{") + kCompare[compType].word + "}";
        return "{NONE}";
    }
    std::string out = std::string("{") + kCompare[compType].word + "(" + kCompare[compType].symbol + ")," +
                      TXFormatLimitValue(low);
    // Types without symbols have already returned, so only two-limit types get the high limit:
    // GELE with 1 and 5 gives {GELE(>= && <=),1,5}, while GT with 3 gives {GT(>),3}.
    if (compType >= TX_COMP_GTLT)
        out += "," + TXFormatLimitValue(high);
    return out + "}";
}

extern "C" void TX_GenerateCompareTypeString(short compType, double low, double high, char *out) {
    if (!out)
        return;
    const std::string text = TXCompareTypeString(compType, low, high);
    // Longer text is cut, so out needs room for at most 256 bytes with the terminator.
    const size_t n = std::min<size_t>(text.size(), 255);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

extern "C" char *TX_FormatLimitValue(double value) {
    return TX_StrDup(TXFormatLimitValue(value).c_str());
}

extern "C" const char *TX_GetCompareTypeWord(int compType) {
    // The word belongs to the static table and must not be freed; a type outside the table gives
    // null.
    return compType >= 0 && compType < kCompareCount ? kCompare[compType].word : nullptr;
}
