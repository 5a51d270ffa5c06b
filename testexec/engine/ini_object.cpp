// The INI object: creation, tokens, sorting, indexes, lookup and removal.
#include "ini_internal.h"

#include <algorithm>

namespace {

// Built on CompareNames, so the order of sorted lists and the equality test of the lookups treat
// letter case alike. If the two differed, binary searches would miss names.
bool NameLess(std::string_view a, std::string_view b) {
    return ini::CompareNames(a, b) < 0;
}

// Lets the templates below serve sections, which have a name, and items, which have a tag, through
// owning as well as plain pointers.
template <typename Ptr> auto ByName(const Ptr &p) -> std::string_view {
    if constexpr (requires { p->name; })
        return p->name;
    else
        return p->tag;
}

// The first element whose name equals key in a range sorted by name, or last. The given positions
// are tried before a binary search: key belongs at a position when the element before it sorts
// before key and the element at it does not. position gets where key belongs.
template <typename It>
It HintedFind(It first, It last, std::string_view key, size_t &position,
              std::initializer_list<size_t> tries) {
    const size_t size = static_cast<size_t>(last - first);
    // In the list a, c, e the key "c" belongs at 1: "a" sorts before it and "c" does not. The
    // bound on at comes first, so a position remembered from a longer list is refused and not
    // read. As the element before must be strictly smaller, a hit among equal names is the first
    // of them, just as lower_bound gives.
    auto belongs = [&](size_t at) {
        return at <= size && (at == 0 || NameLess(ByName(first[at - 1]), key)) &&
               (at == size || !NameLess(ByName(first[at]), key));
    };
    It it = last;
    bool hinted = false;
    for (size_t at : tries) {
        if (belongs(at)) {
            it = first + static_cast<long>(at);
            hinted = true;
            break;
        }
    }
    if (!hinted)
        it = std::lower_bound(first, last, key,
                              [](const auto &p, std::string_view k) { return NameLess(ByName(p), k); });
    // Set even when the key is absent, so the next lookup can start from the place where it would
    // stand.
    position = static_cast<size_t>(it - first);
    return (it != last && ini::CompareNames(ByName(*it), key) == 0) ? it : last;
}

template <typename It> It LinearFind(It first, It last, std::string_view key) {
    return std::find_if(first, last, [&](const auto &p) { return ini::CompareNames(ByName(p), key) == 0; });
}

// Position after every element that sorts before or equal to name.
template <typename Vec> size_t SortedPosition(const Vec &v, std::string_view name) {
    // Using the upper bound puts a new element behind its equals. Duplicates thus keep the order
    // they were added in, and a lookup finds the oldest.
    auto it = std::upper_bound(v.begin(), v.end(), name,
                               [](std::string_view k, const auto &p) { return NameLess(k, ByName(p)); });
    return static_cast<size_t>(it - v.begin());
}

// A list read from a file the station wrote is in order already: checking costs one comparison
// per element, sorting many.
template <typename Vec> void StableSortByName(Vec &v) {
    // The sort has to be stable: among names that differ only in case or not at all, the first one
    // must stay first, as it is the one lookups return.
    auto less = [](const auto &a, const auto &b) { return NameLess(ByName(a), ByName(b)); };
    if (!std::is_sorted(v.begin(), v.end(), less))
        std::stable_sort(v.begin(), v.end(), less);
}

// The index holds plain pointers and leaves the owning list in its own order. Anything removed
// from the owner must leave the index as well.
template <typename Owned> std::vector<typename Owned::value_type::pointer> SortedIndex(const Owned &owned) {
    std::vector<typename Owned::value_type::pointer> index;
    index.reserve(owned.size());
    for (const auto &p : owned)
        index.push_back(p.get());
    StableSortByName(index);
    return index;
}

template <typename Vec, typename T> void EraseValue(Vec &v, T *value) {
    std::erase(v, value);
}

// Copies a section item by item as raw strings.
int CopyOneSection(const IniSection *section, IniTextStruct *to, const std::string &toName, int overwrite) {
    // The callers make sure that the target is another object, so this removal cannot destroy the
    // section being copied. Without overwrite the items are put into whatever the target section
    // already holds.
    if (overwrite)
        Ini_RemoveSection(to, toName.c_str());
    for (const auto &item : section->items) {
        // tag.data() can serve as a C string because interned tags end in a NUL. A failure stops
        // the copy, and the items put so far stay in the target.
        int status = ini::PutValue(to, toName.c_str(), item->tag.data(), item->value, 1);
        if (status < 0)
            return status;
    }
    return 0;
}

} // namespace

// Removed slots are used first, then the rest of the last block, then a new block. Blocks never
// move once allocated, so item pointers stay valid while the pool grows.
IniItem *IniItemPool::Take() {
    Slot *slot = free_;
    if (slot) {
        free_ = slot->next;
    } else {
        if (used_ == capacity_) {
            // Block sizes run 64, 128, 256 and so on up to 8192, and stay there.
            const size_t size = capacity_ < 64 ? 64 : (capacity_ < 8192 ? capacity_ * 2 : capacity_);
            blocks_.reserve(blocks_.size() + 1);
            blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(size));
            // Updated only after both allocations have succeeded; an exception before this point
            // leaves the pool's counters matching its last block.
            capacity_ = size;
            used_ = 0;
        }
        slot = &blocks_.back()[used_++];
    }
    return new (slot->bytes) IniItem();
}

void IniItemPool::Give(IniItem *item) noexcept {
    // The destructor must run first, because the free-list link is then written over the item's
    // own bytes. The item must have come from this pool; its memory is not released until the pool
    // goes.
    item->~IniItem();
    Slot *slot = reinterpret_cast<Slot *>(item);
    slot->next = free_;
    free_ = slot;
}

namespace ini {

IniItemPtr NewItem(IniTextStruct *object) {
    // The deleter keeps the address of this object's pool, so the item must not outlive the object
    // or be moved into another one.
    return IniItemPtr(object->itemPool.Take(), IniItemReturn{&object->itemPool});
}

// Elements of an unordered_set stay in place when it rehashes, so the returned view holds as long
// as the tag remains in the set. The set is case-sensitive: "Gain" and "GAIN" are stored
// separately although lookups treat them as equal.
std::string_view InternTag(IniTextStruct *object, std::string_view tag) {
    auto found = object->tags.find(tag);
    if (found == object->tags.end())
        found = object->tags.emplace(tag).first;
    return *found;
}

IniSection *FindSection(IniTextStruct *object, std::string_view name) {
    name = Trim(name);
    // Repeated access to one section skips the search. This requires lastSection to be cleared
    // whenever that section is removed.
    if (object->lastSection && CompareNames(object->lastSection->name, name) == 0)
        return object->lastSection;
    IniSection *found = nullptr;
    // Readers go through the sections in order: where the last name belonged, or the next place.
    size_t &hint = object->sectionHint;
    // The values are copied here, before HintedFind overwrites hint through its reference. After
    // "a" was found at 0 in the list a, b, c, a lookup of "b" fails at 0 and succeeds at 1.
    const std::initializer_list<size_t> tries = {hint, hint + 1};
    // An index takes precedence over the list's own order. Only a list that is neither indexed nor
    // sorted is searched from the front, which leaves the hint unused.
    if (object->index) {
        auto it = HintedFind(object->index->begin(), object->index->end(), name, hint, tries);
        found = it == object->index->end() ? nullptr : *it;
    } else {
        auto &s = object->sections;
        auto it = object->sorted ? HintedFind(s.begin(), s.end(), name, hint, tries)
                                 : LinearFind(s.begin(), s.end(), name);
        found = it == s.end() ? nullptr : it->get();
    }
    if (found)
        object->lastSection = found;
    return found;
}

IniItem *FindItem(IniTextStruct *object, IniSection *section, std::string_view tag) {
    tag = Trim(tag);
    // The slot is chosen by the address and length of the caller's text, not by its characters.
    // The address is compared but never read through, and a buffer reused for another tag does no
    // harm, because HintedFind checks the position against the actual names.
    auto &hint = object->itemHints[((reinterpret_cast<uintptr_t>(tag.data()) >> 3) ^ tag.size()) %
                                   object->itemHints.size()];
    if (hint.text != tag.data() || hint.size != tag.size())
        hint = {tag.data(), tag.size(), 0};
    IniItem *found = nullptr;
    if (section->index) {
        auto it =
            HintedFind(section->index->begin(), section->index->end(), tag, hint.position, {hint.position});
        found = it == section->index->end() ? nullptr : *it;
    } else {
        auto &items = section->items;
        auto it = section->sorted
                      ? HintedFind(items.begin(), items.end(), tag, hint.position, {hint.position})
                      : LinearFind(items.begin(), items.end(), tag);
        found = it == items.end() ? nullptr : it->get();
    }
    // A failed lookup keeps the line of the previous hit.
    if (found)
        object->lineOfLastAccess = found->line;
    return found;
}

void InsertSection(IniTextStruct *object, std::unique_ptr<IniSection> section) {
    IniSection *raw = section.get();
    if (object->index) // reserve first so a failed allocation leaves both lists as they were
        ReserveOneMore(*object->index);
    size_t pos = object->sorted ? SortedPosition(object->sections, raw->name) : object->sections.size();
    // This insertion may still throw, but the index has not been touched yet. The index insertion
    // that follows has its room reserved and needs no allocation, so the two lists cannot drift
    // apart.
    object->sections.insert(object->sections.begin() + static_cast<long>(pos), std::move(section));
    if (object->index) {
        size_t at = SortedPosition(*object->index, raw->name);
        object->index->insert(object->index->begin() + static_cast<long>(at), raw);
    }
}

void InsertItem(IniSection *section, IniItemPtr item, std::optional<size_t> position) {
    IniItem *raw = item.get();
    if (section->index)
        ReserveOneMore(*section->index);
    size_t pos = section->items.size();
    // A sorted section ignores the requested position, since honouring it would break binary
    // search. In an unsorted one the position is capped at the end: 10 in a list of 3 items
    // becomes 3.
    if (section->sorted)
        pos = SortedPosition(section->items, raw->tag);
    else if (position)
        pos = std::min(*position, pos);
    section->items.insert(section->items.begin() + static_cast<long>(pos), std::move(item));
    if (section->index) {
        size_t at = SortedPosition(*section->index, raw->tag);
        section->index->insert(section->index->begin() + static_cast<long>(at), raw);
    }
}

// An exception can leave some sections indexed and others not; Ini_SortInternally then drops all
// the indexes.
void RebuildIndexes(IniTextStruct *object) {
    object->index = SortedIndex(object->sections);
    for (auto &section : object->sections)
        section->index = SortedIndex(section->items);
}

} // namespace ini

using namespace ini;

extern "C" {

// Exceptions must not reach C callers, so a failed allocation becomes null. The object belongs to
// the caller until Ini_Dispose.
IniText Ini_New(int sorted) {
    try {
        auto object = std::make_unique<IniTextStruct>();
        object->sorted = sorted != 0;
        return object.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void Ini_Dispose(IniText object) {
    delete object;
}

int Ini_SetTokens(IniText object, char sectionStart, char sectionEnd, const char *separator,
                  const char *comment) {
    if (!object)
        return INI_ERR_NULL_ARGUMENT;
    // A zero character and a null or empty string each mean "keep the current token", so one token
    // can be changed alone.
    if (sectionStart)
        object->sectionStart = sectionStart;
    if (sectionEnd)
        object->sectionEnd = sectionEnd;
    if (separator && *separator) {
        // Cut to kMaxTokenLength bytes. The output form is derived from the shortened text: ":" is
        // written as " : ".
        object->separator = std::string(separator).substr(0, kMaxTokenLength);
        object->outputSeparator = " " + object->separator + " ";
    }
    if (comment && *comment)
        object->commentToken = std::string(comment).substr(0, kMaxTokenLength);
    return 0;
}

int Ini_SetSectionFilter(IniText object, Ini_SectionFilterFunc filter, void *data) {
    if (!object)
        return INI_ERR_NULL_ARGUMENT;
    // The data pointer is only stored beside the filter; the object does not free it.
    object->filter = filter;
    object->filterData = data;
    return 0;
}

int Ini_SetDuplicateChecking(IniText object, int on) {
    if (!object)
        return INI_ERR_NULL_ARGUMENT;
    // The old setting is returned so that a caller can switch checking for a while and then
    // restore it.
    int previous = object->duplicateChecking;
    object->duplicateChecking = on;
    return previous;
}

// Reorders the owning lists themselves, so Ini_NthSectionName and Ini_NthItemName follow the new
// order. Existing indexes remain valid, because the sections and items are not moved in memory,
// only the pointers to them.
void Ini_Sort(IniText object) {
    if (!object)
        return;
    for (auto &section : object->sections) {
        StableSortByName(section->items);
        section->sorted = true;
    }
    StableSortByName(object->sections);
    object->sorted = true;
}

// The present order is kept, but searches without an index become linear and new elements are no
// longer placed by name.
void Ini_DisableSorting(IniText object) {
    if (!object)
        return;
    object->sorted = false;
    for (auto &section : object->sections)
        section->sorted = false;
}

// Speeds up lookups while the visible order stays as it is. If memory runs out, every index is
// dropped and lookups fall back to the lists.
int Ini_SortInternally(IniText object) {
    if (!object)
        return INI_ERR_NULL_ARGUMENT;
    try {
        RebuildIndexes(object);
        return 0;
    } catch (const std::bad_alloc &) {
        Ini_DisableInternalSorting(object);
        return INI_ERR_OUT_OF_MEMORY;
    }
}

void Ini_DisableInternalSorting(IniText object) {
    if (!object)
        return;
    object->index.reset();
    for (auto &section : object->sections)
        section->index.reset();
}

int Ini_NumberOfSections(IniText object) {
    return object ? static_cast<int>(object->sections.size()) : INI_ERR_NULL_ARGUMENT;
}

int Ini_NthSectionName(IniText object, int n, char **name) {
    if (!object || !name)
        return INI_ERR_NULL_ARGUMENT;
    // n counts from 1 in list order, not index order. The name handed out is the stored one:
    // changing it would upset sorted lists and indexes, and it goes away with its section.
    if (n < 1 || static_cast<size_t>(n) > object->sections.size())
        return 0;
    *name = object->sections[static_cast<size_t>(n) - 1]->name.data();
    return 1;
}

int Ini_SectionExists(IniText object, const char *section) {
    return object && section && FindSection(object, section) ? 1 : 0;
}

int Ini_NumberOfItems(IniText object, const char *section) {
    IniSection *found = object && section ? FindSection(object, section) : nullptr;
    // A missing section, an empty one and a null argument all give 0.
    return found ? static_cast<int>(found->items.size()) : 0;
}

int Ini_NthItemName(IniText object, const char *section, int n, char **tag) {
    // A null object or section counts as "no such item" and gives 0; only a missing output pointer
    // is reported as an error.
    if (!object || !section)
        return 0;
    if (!tag)
        return INI_ERR_NULL_ARGUMENT;
    IniSection *found = FindSection(object, section);
    if (!found || n < 1 || static_cast<size_t>(n) > found->items.size())
        return 0;
    *tag = const_cast<char *>(
        found->items[static_cast<size_t>(n) - 1]->tag.data()); // read only: shared by the items of a tag
    return 1;
}

int Ini_ItemExists(IniText object, const char *section, const char *tag) {
    if (!object || !section || !tag)
        return INI_ERR_NULL_ARGUMENT;
    IniSection *found = FindSection(object, section);
    // A hit also updates the line that Ini_LineOfLastAccess reports.
    return found && FindItem(object, found, tag) ? 1 : 0;
}

int Ini_ItemOrMultiLineItemExists(IniText object, const char *section, const char *tag) {
    return Ini_ItemExists(object, section, tag);
}

int Ini_LineOfLastAccess(IniText object) {
    // -1 until an item has been found, and 0 when the last one found was made in memory.
    return object ? object->lineOfLastAccess : INI_ERR_NULL_ARGUMENT;
}

int Ini_RemoveSection(IniText object, const char *section) {
    if (!object || !section)
        return 0;
    IniSection *found = FindSection(object, section);
    if (!found)
        return 0;
    // FindSection has just remembered this section, so the shortcut must be cleared or the next
    // lookup would use freed memory. The index entry goes before the section for the same reason.
    if (object->lastSection == found)
        object->lastSection = nullptr;
    if (object->index)
        EraseValue(*object->index, found);
    std::erase_if(object->sections, [found](const auto &p) { return p.get() == found; });
    return 1;
}

int Ini_RemoveItem(IniText object, const char *section, const char *tag) {
    if (!object || !section || !tag)
        return 0;
    IniSection *found = FindSection(object, section);
    if (!found)
        return 0;
    std::string_view key = Trim(tag);
    auto matches = [key](const IniItem *item) { return CompareNames(item->tag, key) == 0; };
    // The index must be cleaned first, as the test reads each item's tag and erasing from items
    // destroys them. All items with this tag go, not just the first.
    if (found->index)
        std::erase_if(*found->index, matches);
    size_t removed = std::erase_if(found->items, [&](const auto &p) { return matches(p.get()); });
    return removed ? 1 : 0;
}

int Ini_CopySection(IniText from, const char *section, IniText to, int overwrite) {
    if (!from || !to)
        return INI_ERR_NULL_ARGUMENT;
    // Copying an object onto itself does nothing; otherwise the loop below would run over a list
    // that the copying changes.
    if (from == to)
        return 0;
    return Guarded([&] {
        if (section) {
            IniSection *found = FindSection(from, section);
            return found ? CopyOneSection(found, to, found->name, overwrite) : 0;
        }
        // A null section name copies every section under its own name. The first failure ends the
        // loop, and sections copied before it remain.
        for (const auto &s : from->sections) {
            int status = CopyOneSection(s.get(), to, s->name, overwrite);
            if (status < 0)
                return status;
        }
        return 0;
    });
}

int Ini_CopySectionEx(IniText from, const char *fromSection, IniText to, const char *toSection,
                      int overwrite) {
    if (Ini_LegacyProfile())
        return INI_ERR_NOT_AVAILABLE;
    if (!from || !to || !fromSection || !toSection)
        return INI_ERR_NULL_ARGUMENT;
    if (from == to)
        return 0;
    return Guarded([&] {
        IniSection *found = FindSection(from, fromSection);
        // The target name is trimmed here because CopyOneSection uses it as given. A missing
        // source section gives 0 and leaves the target untouched, even with overwrite.
        return found ? CopyOneSection(found, to, std::string(Trim(toSection)), overwrite) : 0;
    });
}

} // extern "C"
