// Text helpers of the INI store: trimming, name comparison, character lengths and escaping.
#include "ini_internal.h"
#include "util/build_profile.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsContinuation(std::string_view text, size_t pos, unsigned char low = 0x80, unsigned char high = 0xBF) {
    if (pos >= text.size())
        return false;
    unsigned char c = static_cast<unsigned char>(text[pos]);
    return c >= low && c <= high;
}

} // namespace

// The INI store follows the station's build profile.
extern "C" void Ini_SetLegacyProfile(int on) {
    SetLegacyBuild(on);
}
extern "C" int Ini_LegacyProfile(void) {
    return IsLegacyBuild();
}

namespace ini {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool SameName(std::string_view a, std::string_view b) {
    return CompareNames(Trim(a), Trim(b)) == 0;
}

// Multi-byte characters are complete UTF-8 sequences; any other byte stands alone, so texts in a
// single-byte code page are handled exactly as byte by byte.
size_t CharLength(std::string_view text, size_t pos) {
    if (IsLegacyBuild() || pos >= text.size())
        return 1;
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0xC2 && c <= 0xDF)
        return IsContinuation(text, pos + 1) ? 2 : 1;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        return IsContinuation(text, pos + 1, low, high) && IsContinuation(text, pos + 2) ? 3 : 1;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(text, pos + 1, low, high) && IsContinuation(text, pos + 2) &&
                       IsContinuation(text, pos + 3)
                   ? 4
                   : 1;
    }
    return 1;
}

size_t CutLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text.size();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t len = CharLength(text, pos);
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return pos;
}

bool HasLineBreak(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Whether a byte is one that escaping changes. Bytes of multi-byte characters never are.
bool NeedsEscape(unsigned char c) {
    return c == '"' || c == '\\' || c < 0x20 || c == 0x7F;
}

std::string Escape(std::string_view raw) {
    if (std::none_of(raw.begin(), raw.end(),
                     [](char c) { return NeedsEscape(static_cast<unsigned char>(c)); }))
        return std::string(raw); // most texts: nothing to escape
    std::string out;
    out.reserve(raw.size() + raw.size() / 8);
    for (size_t i = 0; i < raw.size();) {
        size_t len = CharLength(raw, i);
        if (len > 1) {
            out.append(raw.substr(i, len));
            i += len;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(raw[i++]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string Unescape(std::string_view stored) {
    if (stored.find('\\') == std::string_view::npos)
        return std::string(stored); // no escape (a backslash is never part of a multi-byte character)
    std::string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size();) {
        size_t len = CharLength(stored, i);
        if (len > 1 || stored[i] != '\\') {
            out.append(stored.substr(i, len));
            i += len;
            continue;
        }
        if (++i >= stored.size())
            break; // a backslash at the very end is dropped
        char c = stored[i++];
        switch (c) {
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'x':
            // Two hex digits give that byte; otherwise the x stands for itself.
            if (i + 1 < stored.size() && HexValue(stored[i]) >= 0 && HexValue(stored[i + 1]) >= 0) {
                out += static_cast<char>(HexValue(stored[i]) * 16 + HexValue(stored[i + 1]));
                i += 2;
            } else {
                out += 'x';
            }
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace ini
