// The first byte arms the reply flags (one bit each); the rest is one reply.
#include "uut_reply_parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    UutReplyState state;
    state.want_measurement = data[0] & 1;
    state.want_date = (data[0] >> 1) & 1;
    state.want_trace_data = (data[0] >> 2) & 1;
    state.want_anlz_cal = (data[0] >> 3) & 1;
    const UutReplyState before = state;
    UutReplyOutcome outcome = ParseUutReply(reinterpret_cast<const char *>(data + 1), size - 1, state);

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
    if (cleared != (outcome == UutReplyOutcome::Accepted))
        abort();
    if (outcome == UutReplyOutcome::ErrorReply && state.error_return != 1)
        abort();
    return 0;
}
