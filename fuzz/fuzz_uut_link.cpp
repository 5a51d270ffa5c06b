// The link's framing of what the instrument under calibration sends: arbitrary bytes cut
// into reads as the data callback gets them (a byte of flags to arm and the read's length
// before each), every read made into lines with its prompts counted, each whole line parsed
// against the armed flags, with the reply values carried from line to line; a line is handed
// over whole, never with a line feed inside and never longer than the bound, however long the
// peer goes without a line end, and the line being received stays within the bound too; a
// serial number the reply gives must come back whole from the text the station compares.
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
    size_t added = 0; // bytes given to the assembler
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        // A read of up to 255 bytes, or (flag bit 5) the same bytes many times over: a peer
        // that sends far more than a line may hold.
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const char *read = reinterpret_cast<const char *>(data + at + 2);
        const int repeats = (flags & 0x20) ? 80 : 1;
        at += 2 + length;
        state.want_measurement = flags & 1;
        state.want_date = (flags >> 1) & 1;
        state.want_trace_data = (flags >> 2) & 1;
        state.want_anlz_cal = (flags >> 3) & 1;
        for (int r = 0; r < repeats; ++r)
            lines.Add(read, length);
        added += length * static_cast<size_t>(repeats);
        // Prompts only grow, by at most one for every two bytes.
        if (lines.Prompts() < prompts || static_cast<size_t>(lines.Prompts()) > added / 2)
            std::abort();
        for (UutLine line; lines.NextLine(&line);) {
            if (line.promptsBefore < 0 || line.promptsBefore > lines.Prompts())
                std::abort();
            if (line.tooLong) {
                if (line.text.size() > kUutLineQuoted || line.text.find('\n') != std::string::npos)
                    std::abort();
                continue;
            }
            if (line.text.empty() || line.text.size() > kUutLineMax ||
                line.text.find('\n') != line.text.size() - 1)
                std::abort();
            // The link parses the line with the prompt that follows it.
            const std::string reply = line.text + "% ";
            std::vector<double> fields;
            const UutReplyOutcome outcome = ParseUutReply(reply.c_str(), reply.size(), state, &fields);
            // A reply the measurement flag took may be the serial number.
            if ((flags & 1) && state.want_measurement == 0 && outcome == UutReplyOutcome::Accepted &&
                !fields.empty() && fields[0] == state.Meas_index)
                CheckSerial(state.Meas_index, (flags >> 4) & 1);
        }
        prompts = lines.Prompts();
        const std::string partial = lines.Partial();
        if (partial.size() >= kUutLineMax || partial.find('\n') != std::string::npos)
            std::abort();
        if ((flags & 0x40) && lines.HasPartial())
            lines.DropPartial();
    }
    return 0;
}
