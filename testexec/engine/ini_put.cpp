// Putters of the INI store: every value ends as text in one item.
#include "ini_internal.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace ini {

// Turns values of several types into text and stores each as one item of a named section, creating
// the section when it is missing. The C entry points format or escape their argument and pass it
// to PutValue. PutValue checks the arguments, completes the new item and then, when duplicate
// checking is on, removes the items of the same tag before inserting it.
int PutValue(IniTextStruct *object, const char *section, const char *tag, std::string value, int quoted) {
    if (!object || !section || !tag)
        return INI_ERR_NULL_ARGUMENT;
    // Checks the text as it will be stored: a raw string with a line feed is refused, while
    // Ini_PutString passes because its line feed has already become a backslash and an n.
    if (HasLineBreak(section) || HasLineBreak(tag) || HasLineBreak(value))
        return INI_ERR_BAD_TEXT;
    return Guarded([&] {
        IniItemPtr item = NewItem(object);
        item->tag = InternTag(object, Trim(tag));
        item->value = std::move(value);
        item->quoted = quoted;

        IniSection *found = FindSection(object, section);
        if (!found) {
            auto made = std::make_unique<IniSection>();
            made->name = Trim(section);
            made->sorted = object->sorted;
            InsertItem(made.get(), std::move(item), std::nullopt);
            InsertSection(object, std::move(made));
            return 0;
        }
        // Stays empty unless an old item is replaced. It is the index of the first match, so
        // removing all matches shifts nothing before it: putting A into A, B, A leaves B and gives
        // 0.
        std::optional<size_t> position;
        if (object->duplicateChecking) {
            std::string_view key = item->tag;
            auto matches = [key](const IniItem *p) { return CompareNames(p->tag, key) == 0; };
            // Allocate before removing anything, so a failure leaves the section as it was.
            ReserveOneMore(found->items);
            if (found->index)
                ReserveOneMore(*found->index);
            // In a sorted section the items of one tag lie together where the tag sorts.
            size_t from = 0, to = found->items.size();
            if (found->sorted) {
                auto byTag = [](const auto &p, std::string_view k) { return CompareNames(p->tag, k) < 0; };
                // The binary search relies on CompareNames order. With tags a, b, b, c and key b,
                // from becomes 1 and to ends at 3; without a match they stay equal.
                from = static_cast<size_t>(
                    std::lower_bound(found->items.begin(), found->items.end(), key, byTag) -
                    found->items.begin());
                to = from;
                while (to < found->items.size() && matches(found->items[to].get()))
                    ++to;
                if (from < to)
                    position = from;
            } else {
                for (size_t i = 0; i < found->items.size(); ++i) {
                    if (matches(found->items[i].get())) {
                        position = i;
                        break;
                    }
                }
            }
            if (position) {
                // The index holds plain pointers and the predicate reads tags through them, so its
                // entries must go while the items still exist.
                if (found->index)
                    std::erase_if(*found->index, matches);
                std::erase_if(found->items, [&](const auto &p) { return matches(p.get()); });
            }
            if (Ini_LegacyProfile())
                position.reset(); // the older build puts a replaced item at the end
        }
        InsertItem(found, std::move(item), position);
        return 0;
    });
}

} // namespace ini

using ini::PutValue;

namespace {
// A null value is stored as empty text, since a std::string must not be built from null.
const char *OrEmpty(const char *text) {
    return text ? text : "";
}
} // namespace

extern "C" {

int Ini_PutString(IniText object, const char *section, const char *tag, const char *value) {
    return ini::Guarded([&] { return PutValue(object, section, tag, ini::Escape(OrEmpty(value)), 1); });
}

int Ini_PutRawString(IniText object, const char *section, const char *tag, const char *value) {
    return ini::Guarded([&] { return PutValue(object, section, tag, OrEmpty(value), 1); });
}

int Ini_PutInt(IniText object, const char *section, const char *tag, int value) {
    return ini::Guarded([&] { return PutValue(object, section, tag, std::to_string(value), 0); });
}

int Ini_PutUInt(IniText object, const char *section, const char *tag, unsigned int value) {
    return ini::Guarded([&] { return PutValue(object, section, tag, std::to_string(value), 0); });
}

// "%.16g" in the C locale, whatever locale the program runs under.
int Ini_PutDouble(IniText object, const char *section, const char *tag, double value) {
    char text[64];
    // Sixteen digits hide rounding noise, so 0.1 + 0.2 is stored as 0.3. Even
    // -1.234567890123456e-308 fits easily in the buffer.
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
    return ini::Guarded([&] { return PutValue(object, section, tag, std::string(text, result.ptr), 0); });
}

int Ini_PutBoolean(IniText object, const char *section, const char *tag, int value) {
    return ini::Guarded([&] { return PutValue(object, section, tag, value ? "True" : "False", 0); });
}

} // extern "C"
