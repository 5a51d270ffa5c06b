// Reading INI text into an object: classifying lines, comments and multi-line items.
#include "ini_internal.h"

#include <climits>
#include <cstdio>
#include <memory>

using namespace ini;

namespace {

// Reads INI text line by line and appends its sections and items to an object. Ini_ReadGeneric
// pulls lines from a getter, and Ini_ReadFromFile supplies one that reads a file. Reader
// classifies each line and carries the current section and the comment lines that still wait for
// an owner. After the last line it joins multi-line items, then sorts and rebuilds indexes where
// the object calls for it.
enum class LineKind { Comment, Section, Item, Other };

// The views point into the line given to Classify, so they must be copied before the next line
// overwrites the buffer.
struct Classified {
    LineKind kind = LineKind::Other;
    std::string_view name; // section name or item tag
    std::string_view value;
};

Classified Classify(const IniTextStruct *object, std::string_view line) {
    Classified result;
    std::string_view text = line;
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    if (text.starts_with(object->commentToken)) {
        result.kind = LineKind::Comment;
        return result;
    }
    if (!text.empty() && text.front() == object->sectionStart) {
        // The last end mark closes the name, so with square brackets [a]b] names a]b. A result of
        // 0 means start and end mark are the same character and it occurs once; the length end - 1
        // would then wrap around.
        size_t end = text.rfind(object->sectionEnd);
        if (end == std::string_view::npos || end == 0 || !Trim(text.substr(end + 1)).empty())
            return result;
        result.name = Trim(text.substr(1, end - 1));
        if (!result.name.empty())
            result.kind = LineKind::Section;
        return result;
    }
    // The first separator splits the line. If it is an equals sign, "a = b = c" gives the tag a
    // and the value "b = c".
    size_t separator = text.find(object->separator);
    if (separator == std::string_view::npos)
        return result;
    result.name = TrimEnd(text.substr(0, separator));
    result.value = Trim(text.substr(separator + object->separator.size()));
    // A tag with nothing after the separator is no item, but one followed by "" is, and AddItem
    // stores it with an empty value.
    if (!result.name.empty() && !result.value.empty())
        result.kind = LineKind::Item;
    return result;
}

void AppendComment(std::string &pending, std::string_view line) {
    if (!pending.empty())
        pending += kLineBreak;
    pending += line;
}

// Reading state across the lines of one text.
struct Reader {
    IniTextStruct *object;
    // Null before the first section and inside a section the filter refused; items met then are
    // dropped.
    IniSection *current = nullptr;
    std::string pending;
    // Only the sections of this read, so Finish joins no items in sections the object already had.
    std::vector<IniSection *> added;

    void Take(std::string_view line, int lineNumber) {
        Classified c = Classify(object, line);
        switch (c.kind) {
        case LineKind::Comment:
            if (!Ini_LegacyProfile())
                AppendComment(pending, line);
            break;
        case LineKind::Section:
            AddSection(c.name, lineNumber);
            break;
        case LineKind::Item:
            AddItem(c.name, c.value, lineNumber);
            break;
        case LineKind::Other:
            // Otherwise a pending comment stays pending across other lines.
            if (!pending.empty() && !current && object->leadingComment.empty()) {
                // A line such as a blank one ends the comment block and makes it the object's
                // leading comment. Without that line the block would go to the section that
                // follows.
                object->leadingComment = std::move(pending);
                pending.clear();
            }
            break;
        }
    }

    void AddSection(std::string_view name, int lineNumber) {
        std::string nameText(name);
        if (object->filter && object->filter(object, object->filterData, nameText.c_str()) == 0) {
            current = nullptr;
            pending.clear();
            return;
        }
        auto section = std::make_unique<IniSection>();
        section->name = std::move(nameText);
        section->line = lineNumber;
        section->comment = std::move(pending);
        pending.clear();
        current = section.get();
        // Room is made before the object takes the section, so the later push into added need not
        // allocate and the two lists cannot disagree.
        ReserveOneMore(added);
        object->sections.push_back(std::move(section));
        added.push_back(current);
    }

    void AddItem(std::string_view tag, std::string_view value, int lineNumber) {
        if (!current) {
            pending.clear();
            return;
        }
        IniItemPtr item = NewItem(object);
        item->tag = InternTag(object, tag);
        item->line = lineNumber;
        if (!pending.empty())
            item->comment = std::make_unique<std::string>(std::move(pending));
        pending.clear();
        // A lone quote is both front and back, so the length test keeps it as text and keeps size
        // - 2 from wrapping around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
            item->quoted = 1;
        }
        item->value = value;
        current->items.push_back(std::move(item));
    }

    // The order matters. Pieces are joined while they still lie in reading order, before sorting
    // can move them, and indexes come last because items were appended and erased without updating
    // them.
    void Finish(bool hadIndex) {
        if (!pending.empty() && object->trailingComment.empty())
            object->trailingComment = std::move(pending);
        for (IniSection *section : added)
            JoinMultiLineItems(object, section);
        if (object->sorted)
            Ini_Sort(object);
        if (hadIndex)
            RebuildIndexes(object);
    }
};

// A piece of a multi-line item: its tag holds " Line" followed by an int32 number up to its end.
bool ParsePiece(std::string_view tag, std::string_view *base, int *number) {
    if (tag.empty() || tag.back() < '0' || tag.back() > '9')
        return false; // no number at its end: no piece (most tags)
    size_t at = tag.find(kPieceInfix);
    if (at == std::string_view::npos)
        return false;
    std::string_view digits = tag.substr(at + std::string_view(kPieceInfix).size());
    if (digits.empty())
        return false;
    // The limit is tested after each digit, so the wider type cannot overflow however long the tag
    // is; 2147483648 is refused with a 32-bit int.
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return false;
    }
    *base = tag.substr(0, at);
    *number = static_cast<int>(value);
    return true;
}

struct FileSource {
    LineFile reader;
};

int FileLineGetter(void *source, char *buffer, int maxChars, int *endOfFile, int *lineNumber) {
    auto *file = static_cast<FileSource *>(source);
    int status = LineFile_Read(file->reader, buffer, maxChars, nullptr, endOfFile);
    *lineNumber = LineFile_NumLinesRead(file->reader);
    return status;
}

} // namespace

namespace ini {

// A run starts at a piece numbered 1 and ends before the next 1 or the first item that is no
// piece. "Text Line0001" and "Text Line0002" holding ab and cd become one item Text holding abcd.
// A piece with no 1 before it stays an ordinary item.
void JoinMultiLineItems(IniTextStruct *object, IniSection *section) {
    auto &items = section->items;
    for (size_t i = 0; i < items.size(); ++i) {
        std::string_view base;
        int number = 0;
        if (!ParsePiece(items[i]->tag, &base, &number) || number != 1)
            continue;
        size_t end = i + 1;
        std::string_view nextBase;
        while (end < items.size() && ParsePiece(items[end]->tag, &nextBase, &number) && number != 1)
            ++end;
        IniItem &first = *items[i];
        first.tag = InternTag(object, TrimEnd(base)); // "Tag  Line0001" names "Tag", as a one-line item would
        for (size_t k = i + 1; k < end; ++k) {
            first.value += items[k]->value;
            if (!items[k]->comment) // keep a comment found inside the run
                continue;
            if (!first.comment)
                first.comment = std::move(items[k]->comment);
            else
                AppendComment(*first.comment, *items[k]->comment);
        }
        // Only the first piece remains, so the loop goes on with the item after the run. For a run
        // of one piece the range is empty.
        items.erase(items.begin() + static_cast<long>(i) + 1, items.begin() + static_cast<long>(end));
    }
}

} // namespace ini

extern "C" {

int Ini_ReadGeneric(IniText object, Ini_LineGetterFunc getter, void *source) {
    if (!object || !getter)
        return INI_ERR_NULL_ARGUMENT;
    Reader reader{object, nullptr, {}, {}};
    bool hadIndex = object->index.has_value();
    return Guarded([&] {
        int status = 0;
        char line[kMaxLine + 1];
        for (;;) {
            int endOfFile = 0, lineNumber = 0;
            line[0] = '\0';
            status = getter(source, line, static_cast<int>(kMaxLine), &endOfFile, &lineNumber);
            // The buffer is ignored once the end is reported, so a getter must deliver its last
            // line in a call before that.
            if (status < 0 || endOfFile)
                break;
            // Bounds the text even if the getter filled all kMaxLine bytes without ending it.
            line[kMaxLine] = '\0';
            reader.Take(line, lineNumber);
        }
        // What was read before a failure stays in the object.
        reader.Finish(hadIndex);
        return status < 0 ? status : 0;
    });
}

int Ini_ReadFromFile(IniText object, const char *path) {
    if (!object || !path)
        return INI_ERR_NULL_ARGUMENT;
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return INI_ERR_OPEN_FOR_READING;
    FileSource source{LineFile_New(nullptr, file)};
    int status = source.reader ? Ini_ReadGeneric(object, FileLineGetter, &source) : INI_ERR_OUT_OF_MEMORY;
    // The reader was built on the open file, so it is disposed of before the file is closed.
    LineFile_Dispose(source.reader);
    std::fclose(file);
    return status;
}

} // extern "C"
