/*
 * Turns a resource text into the host and port to connect to. A TCPIP socket resource carries both
 * itself, while a GPIB resource names only a board and an address, for which the settings supply a
 * "host:port" text. Parsing is therefore separate from resolving, which adds the settings lookup.
 */
#include "instr/resource.h"

#include "instr/status.h"
#include "settings/settings.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace {

// Yields at least one field, even for empty text, so fields[0] exists for the callers. Empty
// fields are kept, and the views are valid only as long as the text they point into.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find("::", start);
        fields.push_back(text.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos)
            return fields;
        start = pos + 2;
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whole text as a decimal number within [low, high].
bool ParseNumber(std::string_view text, int low, int high, int *value) {
    if (text.empty())
        return false;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "12x" fails because parsing stops before the end, and a number too large for int fails
    // through ec. The target is written only on success.
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// "GPIB", "GPIB0", "TCPIP3": the interface keyword with an optional board number.
bool ParseInterface(std::string_view field, std::string_view keyword, int *board) {
    if (field.size() < keyword.size() || !EqualsNoCase(field.substr(0, keyword.size()), keyword))
        return false;
    std::string_view number = field.substr(keyword.size());
    if (number.empty()) {
        *board = 0;
        return true;
    }
    return ParseNumber(number, 0, 99, board);
}

} // namespace

bool ParseHostPort(std::string_view text, std::string *host, int *port) {
    // The last colon separates the port, and a colon at position 0 would mean an empty host.
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    int p = 0;
    if (!ParseNumber(text.substr(colon + 1), 1, 65535, &p))
        return false;
    *host = std::string(text.substr(0, colon));
    *port = p;
    return true;
}

int ParseResource(std::string_view text, InstrResource *out) {
    if (!out)
        return kInstrErrResource;
    *out = InstrResource{};
    std::vector<std::string_view> fields = SplitFields(text);
    int board = 0;
    if (ParseInterface(fields[0], "GPIB", &board)) {
        bool shapeOk = fields.size() == 2 || (fields.size() == 3 && EqualsNoCase(fields[2], "INSTR"));
        if (!shapeOk || !ParseNumber(fields[1], 0, 30, &out->address))
            return kInstrErrResource;
        out->gpib = true;
        out->board = board;
        return kInstrOk;
    }
    if (ParseInterface(fields[0], "TCPIP", &board)) {
        // The port is parsed last, after the other checks have passed, so a refused text leaves
        // *out at its defaults.
        if (fields.size() != 4 || !EqualsNoCase(fields[3], "SOCKET") || fields[1].empty() ||
            !ParseNumber(fields[2], 1, 65535, &out->port))
            return kInstrErrResource;
        out->host = std::string(fields[1]);
        out->board = -1;
        return kInstrOk;
    }
    return kInstrErrResource;
}

std::string GpibSettingKey(int board, int address) {
    return "gpib." + std::to_string(board) + "." + std::to_string(address);
}

int ResolveResource(std::string_view text, InstrResource *out) {
    int status = ParseResource(text, out);
    if (status != kInstrOk || !out->gpib)
        return status;
    // "GPIB0::5" looks up "gpib.0.5". An entry that is absent, or lacks a host or a port from 1 to
    // 65535, gives kInstrErrNoAddress.
    std::string mapping = settings::GetString(GpibSettingKey(out->board, out->address), "");
    if (mapping.empty() || !ParseHostPort(mapping, &out->host, &out->port))
        return kInstrErrNoAddress;
    return kInstrOk;
}
