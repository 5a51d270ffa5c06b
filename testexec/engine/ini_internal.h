// Inner records of the INI text store, shared by its source files only.
#pragma once

#include "inifile.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct IniItem {
    std::string_view tag; // trimmed; one copy per object of each tag text, ending in a NUL
    std::string value;
    std::unique_ptr<std::string> comment; // null: none (most items); kept out of line to keep items small
    int line = 0;                         // 0 when made in memory
    int quoted = 0;
};

// The items of one object: slots in blocks that grow geometrically, a removed item's slot taken
// again by the next new item, and every block freed at once with the object. A file of many small
// items thus costs a few large allocations instead of one or more per item.
class IniItemPool {
  public:
    IniItemPool() = default;
    IniItemPool(const IniItemPool &) = delete;
    IniItemPool &operator=(const IniItemPool &) = delete;
    IniItem *Take(); // a new empty item; throws std::bad_alloc
    void Give(IniItem *item) noexcept;

  private:
    union Slot {
        Slot *next;
        alignas(IniItem) unsigned char bytes[sizeof(IniItem)];
    };
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    size_t used_ = 0;     // slots handed out from the last block
    size_t capacity_ = 0; // slots of the last block
    Slot *free_ = nullptr;
};

struct IniItemReturn {
    IniItemPool *pool = nullptr;
    void operator()(IniItem *item) const noexcept { pool->Give(item); }
};
using IniItemPtr = std::unique_ptr<IniItem, IniItemReturn>;

struct IniSection {
    std::string name; // trimmed
    std::vector<IniItemPtr> items;
    std::optional<std::vector<IniItem *>> index; // sorted copy used for lookup only
    bool sorted = false;
    int line = 0;
    std::string comment;
};

struct IniTagHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct IniTextStruct {
    // Declared first: the sections' items return to the pool and refer to the tags until the end.
    IniItemPool itemPool;
    std::unordered_set<std::string, IniTagHash, std::equal_to<>> tags;
    std::vector<std::unique_ptr<IniSection>> sections;
    std::optional<std::vector<IniSection *>> index;
    IniSection *lastSection = nullptr;
    bool sorted = false;
    int lineOfLastAccess = -1;
    std::string separator = "=";
    std::string outputSeparator = " = ";
    char sectionStart = '[';
    char sectionEnd = ']';
    std::string commentToken = ";";
    int duplicateChecking = 1;
    Ini_SectionFilterFunc filter = nullptr;
    void *filterData = nullptr;
    // Where a lookup by a tag text found the place of its item last: readers look up the same tags in section
    // after section of the same layout, so that position is tried before a search.
    struct ItemHint {
        const char *text = nullptr;
        size_t size = 0;
        size_t position = 0;
    };
    std::array<ItemHint, 64> itemHints{};
    size_t sectionHint = 0; // where the last section looked up belongs
    std::vector<char> valueBuffer;
    std::string leadingComment;
    std::string trailingComment;
};

namespace ini {

inline constexpr size_t kMaxLine = 255;      // bytes of a line kept on reading
inline constexpr size_t kPieceLength = 80;   // longest value written on one line
inline constexpr size_t kMaxTokenLength = 7; // separator and comment tokens
inline constexpr const char *kLineBreak = "\r\n";
inline constexpr const char *kPieceInfix = " Line";

// Text helpers (ini_text.cpp).
// Defined here, inline: every line read and every lookup goes through them.
inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}
inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return TrimEnd(text);
}
inline unsigned char LowerByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
// Case-insensitive comparison, by lower case.
inline int CompareNames(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca == cb)
            continue;
        const unsigned char la = LowerByte(ca), lb = LowerByte(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
int HexValue(char c); // 0 to 15, or -1 for no hex digit
bool SameName(std::string_view a, std::string_view b);
// Bytes of the character at pos: 2 to 4 for a complete multi-byte character (byte by byte in the
// older build), else 1.
size_t CharLength(std::string_view text, size_t pos);
// The longest prefix of at most maxBytes bytes that splits no multi-byte character.
size_t CutLength(std::string_view text, size_t maxBytes);
// CR, LF or NUL: bytes that would split a line or cut a text short.
bool HasLineBreak(std::string_view text);
std::string Escape(std::string_view raw);
std::string Unescape(std::string_view stored);

// Structure (ini_object.cpp).
// A new empty item of the object, and the object's copy of a tag text.
IniItemPtr NewItem(IniTextStruct *object);
std::string_view InternTag(IniTextStruct *object, std::string_view tag);
IniSection *FindSection(IniTextStruct *object, std::string_view name);
IniItem *FindItem(IniTextStruct *object, IniSection *section, std::string_view tag);
void InsertSection(IniTextStruct *object, std::unique_ptr<IniSection> section);
void InsertItem(IniSection *section, IniItemPtr item, std::optional<size_t> position);
void RebuildIndexes(IniTextStruct *object);
int PutValue(IniTextStruct *object, const char *section, const char *tag, std::string value, int quoted);

// Reading and writing (ini_read.cpp, ini_write.cpp).
void JoinMultiLineItems(IniTextStruct *object, IniSection *section);
int WriteText(IniTextStruct *object, Ini_LinePutterFunc putter, void *destination);

// Room for one more element, grown geometrically: a failed allocation throws before anything
// changed, and a run of inserts costs linear time (an exact reserve would copy the list each time).
template <typename Vec> void ReserveOneMore(Vec &v) {
    if (v.size() == v.capacity())
        v.reserve(v.capacity() < 8 ? 8 : v.capacity() * 2);
}

// Runs body, turning a failed allocation into the store's out-of-memory code.
template <typename Body> int Guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return INI_ERR_OUT_OF_MEMORY;
    }
}

} // namespace ini
