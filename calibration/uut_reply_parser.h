#pragma once
// Parser of the replies of the instrument under calibration: a pure function of
// the bytes of one reply and the armed reply flags, so that the link's data
// callback and the tests share exactly the same rules.

#include <cstddef>
#include <string>
#include <vector>

constexpr int kUutTableRows = 16;    // rows of Meas_DAC and Meas_cal_pow
constexpr int kUutTraceSize = 502;   // entries of SpecAmpData
constexpr int kUutTraceStored = 501; // values a trace reply may store
constexpr int kUutMultiRowLast = 15; // rows 1..15 of a multi-row reply, then row 1 again

// The reply flags and the reply values they fill.
struct UutReplyState {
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
};

enum class UutReplyOutcome {
    Ignored,    // no armed flag took the reply (none armed, or its size was refused)
    Accepted,   // at least one flag took the reply and was cleared
    Unreadable, // the armed flag took the reply and was cleared, but a field it reads is not a
                // finite decimal number (or an integer field not an int): no value changed
    ErrorReply, // the first field was "Error:"; flags and values unchanged but error_return
};

// Parses one reply of n bytes (the text ends at the first NUL, if any) against
// the flags armed in state. Fields end at blanks, tabs, percent signs (the prompt)
// and line ends. When a flag accepted the reply, *fields (if given) receives the
// numbers it read, in reply order: the values stored come from exactly these.
UutReplyOutcome ParseUutReply(const char *bytes, size_t n, UutReplyState &state,
                              std::vector<double> *fields = nullptr);

// The internal serial number as the station shows it and compares it with the unit's: the
// number, after an "M" in the older build.
std::string InternalSerialText(int internal, bool legacy);
