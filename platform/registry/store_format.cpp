/*
 * Turns a tree of keys and values into text and back. Parsing goes line by line: a bracketed line
 * walks down from the root, finding or making each key on its path, and the quoted pairs after it
 * go to the key it reached. Formatting walks the tree depth first and writes the same two kinds of
 * line. Both finding and sorting keys use one comparison that ignores letter case. No state stays
 * here between calls; the tree and the problem list are the caller's.
 */
#include "registry/store_format.h"

#include "toolbox/problem_lines.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace registry::detail {
namespace {

// How much of a line that cannot be read its message shows.
constexpr std::size_t kShownLineBytes = 80;

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Orders by the shared prefix first and then by length, so "Key" sorts before "Keys". AddChild
// sorts with it and SameName tests equality with it, so a change here affects both.
int CompareNames(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which strncasecmp must not be given.
    int order = common == 0 ? 0 : strncasecmp(a.data(), b.data(), common);
    if (order != 0)
        return order;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void AppendHexEscape(std::string &out, unsigned char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

// The result holds no raw line break, so a value always fits on one line, as ParseStore needs.
// Bytes from 0x80 up pass through unchanged, unlike in Printable.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(static_cast<unsigned char>(c))) {
                AppendHexEscape(out, static_cast<unsigned char>(c));
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// The text with every byte outside printable ASCII written as \xHH: a line of the file shown
// on a terminal never carries a control sequence to it.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (IsControl(byte) || byte >= 0x80)
            AppendHexEscape(out, byte);
        else
            out += c;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at text[pos]; on success pos is just after the closing quote.
bool Unquote(std::string_view text, std::size_t &pos, std::string &out) {
    if (pos >= text.size() || text[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last byte has nothing to escape.
        if (++pos >= text.size())
            return false;
        switch (text[pos]) {
        case '\\':
        case '"':
            out += text[pos];
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Here pos is on the "x", and both digits must exist. For \x1b they are 1 and 11,
            // giving 1 * 16 + 11 = 27; pos then moves to the last digit and the loop steps past
            // it.
            if (pos + 2 >= text.size())
                return false;
            int high = HexDigit(text[pos + 1]), low = HexDigit(text[pos + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    // The text ended before a closing quote; out may hold part of it.
    return false;
}

// The root has an empty path and gets no line of its own, so its children start the paths. A
// parent's line and values come before those of its children.
void FormatKey(const Key &key, const std::string &path, std::string &out) {
    if (!path.empty()) {
        out += "[" + path + "]\n";
        for (const Value &value : key.values)
            out += Quote(value.name) + "=" + Quote(value.data) + "\n";
    }
    for (const Key &child : key.children)
        FormatKey(child, path.empty() ? child.name : path + "\\" + child.name, out);
}

} // namespace

bool SameName(std::string_view a, std::string_view b) {
    return CompareNames(a, b) == 0 && a.size() == b.size();
}

// An empty path gives true and no parts. On failure parts keeps what was split before the bad
// part, so use it only after true.
bool SplitKeyPath(std::string_view keyPath, std::vector<std::string> &parts) {
    parts.clear();
    std::size_t start = 0;
    // Running while start equals the size lets a trailing backslash show up as an empty part: for
    // "A\" start becomes 2, the part is empty and the path is refused.
    while (start <= keyPath.size() && !keyPath.empty()) {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string_view::npos)
            end = keyPath.size();
        std::string_view part = keyPath.substr(start, end - start);
        if (part.empty() || std::any_of(part.begin(), part.end(),
                                        [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
            return false;
        parts.emplace_back(part);
        start = end + 1;
    }
    return true;
}

Key *FindChild(Key &key, std::string_view name) {
    for (Key &child : key.children)
        if (SameName(child.name, name))
            return &child;
    return nullptr;
}

// A key that exists keeps its first spelling. The reference points into key.children, so adding
// another child to the same key can make it dangle.
Key &AddChild(Key &key, std::string_view name) {
    if (Key *existing = FindChild(key, name))
        return *existing;
    // Stops at the first sibling that sorts after name, so "b" goes between "A" and "C"; with none
    // it goes at the end.
    auto place = std::find_if(key.children.begin(), key.children.end(),
                              [&](const Key &child) { return CompareNames(name, child.name) < 0; });
    return *key.children.insert(place, Key{std::string(name), {}, {}});
}

// Adds to what root already holds rather than clearing it, so keys and values merge with those
// there.
void ParseStore(const std::string &text, const std::string &fileName, Key &root,
                std::vector<std::string> &problems) {
    Key *current = nullptr;
    std::size_t lineNumber = 0;
    std::size_t problemLines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first lines that cannot be read are listed, with the start of their text; the
        // rest only counted.
        auto report = [&](const char *problem) {
            // Counting goes on past the limit because the closing message needs the full number.
            if (++problemLines > kProblemLinesShown)
                return;
            const std::string_view shown = line.substr(0, kShownLineBytes);
            problems.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + problem + ": " +
                               Printable(shown) + (shown.size() < line.size() ? "..." : ""));
        };
        // The blank test comes first and also catches an empty line, for which front() would be
        // undefined.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';')
            continue;
        if (line.front() == '[') {
            std::vector<std::string> parts;
            if (line.size() < 3 || line.back() != ']' ||
                !SplitKeyPath(line.substr(1, line.size() - 2), parts)) {
                report("bad key line");
                current = nullptr; // its values must not land in the key before it
                continue;
            }
            // The walk only goes down, so an insertion that moves a key's children never moves the
            // key that current points to.
            current = &root;
            for (const std::string &part : parts)
                current = &AddChild(*current, part);
            continue;
        }
        std::size_t pos = 0;
        Value value;
        // Each step leaves pos where the next starts: in "a"="b" the name ends at 3, the equals
        // sign moves it to 4 and the data ends at 7, the size. Text after the last quote makes the
        // line bad.
        bool good = Unquote(line, pos, value.name) && pos < line.size() && line[pos++] == '=' &&
                    Unquote(line, pos, value.data) && pos == line.size();
        if (!good || current == nullptr) {
            report(good ? "value outside a key" : "bad value line");
            continue;
        }
        // A repeated name takes the later data but keeps its first position and spelling.
        auto existing = std::find_if(current->values.begin(), current->values.end(),
                                     [&](const Value &v) { return SameName(v.name, value.name); });
        if (existing != current->values.end())
            existing->data = std::move(value.data);
        else
            current->values.push_back(std::move(value));
    }
    if (problemLines > kProblemLinesShown)
        problems.push_back(fileName + ": " + SkippedProblemLines(problemLines - kProblemLinesShown));
}

// The heading starts with a semicolon, so ParseStore skips it when the text is read back.
std::string FormatStore(const Key &root) {
    std::string out =
        "; Station registry: [key path] lines, each followed by its \"name\"=\"value\" lines.\n";
    FormatKey(root, "", out);
    return out;
}

} // namespace registry::detail
