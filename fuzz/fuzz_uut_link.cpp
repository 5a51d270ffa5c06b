// The link's framing of what the instrument under calibration sends: arbitrary bytes cut
// into reads as the data callback gets them (a byte of flags to arm and the read's length
// before each), every read counted for prompts and made into lines, each whole line parsed
// against the armed flags, with the reply values carried from line to line; a line is handed
// over whole, never with a line feed inside; a serial number the reply gives must come back
// whole from the text the station compares.
#include "uut_line_assembler.h"
#include "uut_reply_parser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void CheckSerial(int internal, bool legacy) {
    const std::string text = InternalSerialText(internal, legacy);
    const std::string digits = legacy ? text.substr(1) : text;
    if ((legacy && text[0] != 'M') || digits.empty() || digits.size() > 11)
        std::abort();
    char *end = nullptr;
    const long back = std::strtol(digits.c_str(), &end, 10);
    if (*end != '\0' || back != internal)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    UutReplyState state;
    UutLineAssembler lines;
    long prompts = 0;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const char *read = reinterpret_cast<const char *>(data + at + 2);
        at += 2 + length;
        state.want_measurement = flags & 1;
        state.want_date = (flags >> 1) & 1;
        state.want_trace_data = (flags >> 2) & 1;
        state.want_anlz_cal = (flags >> 3) & 1;
        const long found = CountUutPrompts(read, length);
        if (found < 0 || static_cast<size_t>(found) > length)
            std::abort();
        prompts += found;
        lines.Add(read, length);
        for (std::string line; lines.NextLine(&line);) {
            if (line.empty() || line.find('\n') != line.size() - 1)
                std::abort();
            // The link parses the line with the prompt that follows it.
            const std::string reply = line + "% ";
            std::vector<double> fields;
            const UutReplyOutcome outcome = ParseUutReply(reply.c_str(), reply.size(), state, &fields);
            // A reply the measurement flag took may be the serial number.
            if ((flags & 1) && state.want_measurement == 0 && outcome == UutReplyOutcome::Accepted &&
                !fields.empty() && fields[0] == state.Meas_index)
                CheckSerial(state.Meas_index, (flags >> 4) & 1);
        }
        if (lines.HasPartial() && lines.Partial().find('\n') != std::string::npos)
            std::abort();
    }
    if (prompts < 0 || static_cast<size_t>(prompts) > size)
        std::abort();
    return 0;
}
