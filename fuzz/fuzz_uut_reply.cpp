// The first byte arms the reply flags (one bit each); the rest is one reply.
#include "uut_reply_parser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    UutReplyState state;
    state.want_measurement = data[0] & 1;
    state.want_date = (data[0] >> 1) & 1;
    state.want_trace_data = (data[0] >> 2) & 1;
    state.want_anlz_cal = (data[0] >> 3) & 1;
    const UutReplyState before = state;
    std::vector<double> fields;
    UutReplyOutcome outcome =
        ParseUutReply(reinterpret_cast<const char *>(data + 1), size - 1, state, &fields);

    // A flag is only ever cleared, and only by a reply it accepts.
    bool cleared = false;
    const int *flagsBefore[] = {&before.want_measurement, &before.want_date, &before.want_trace_data,
                                &before.want_anlz_cal};
    const int *flagsAfter[] = {&state.want_measurement, &state.want_date, &state.want_trace_data,
                               &state.want_anlz_cal};
    for (int i = 0; i < 4; ++i) {
        if (*flagsAfter[i] > *flagsBefore[i])
            abort();
        cleared = cleared || *flagsAfter[i] != *flagsBefore[i];
    }
    const bool taken = outcome == UutReplyOutcome::Accepted || outcome == UutReplyOutcome::Unreadable;
    if (cleared != taken)
        abort();
    // Only finite numbers are ever stored, and the numbers handed out are finite too.
    for (double v : fields)
        if (!std::isfinite(v))
            abort();
    for (int i = 0; i < kUutTableRows; ++i)
        if (!std::isfinite(state.Meas_cal_pow[i]))
            abort();
    for (double v : state.SpecAmpData)
        if (!std::isfinite(v))
            abort();
    if (!std::isfinite(state.cal_freq) || !std::isfinite(state.anlz_level))
        abort();
    if (outcome == UutReplyOutcome::ErrorReply && state.error_return != 1)
        abort();
    return 0;
}
