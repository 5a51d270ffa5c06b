// Writing an object as INI text, line by line.
#include "ini_internal.h"

#include <cstdio>

using namespace ini;

namespace {

// Turns an object into INI text one line at a time, handing each finished line to a putter the
// caller supplies. Ini_WriteGeneric checks its arguments and runs WriteText, which puts the
// leading comment, the sections in stored order and the trailing comment, all through one
// LineWriter. A negative status from the putter stops the writing and travels back up unchanged,
// and lines already put stay with the destination.
class LineWriter {
  public:
    LineWriter(Ini_LinePutterFunc putter, void *destination) : putter_(putter), destination_(destination) {}

    int Put(const std::string &line) { return putter_(destination_, line.c_str()); }

    // A comment block holds its lines joined by CR LF; the older build writes no comments.
    int PutComment(const std::string &comment) {
        if (comment.empty() || Ini_LegacyProfile())
            return 0;
        size_t start = 0;
        for (;;) {
            size_t end = comment.find(kLineBreak, start);
            int status =
                Put(comment.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (status < 0 || end == std::string::npos)
                return status;
            // Steps over the two characters of the CR LF. A comment that ends in a break leaves
            // start equal to its size, so one last empty line is put.
            start = end + 2;
        }
    }

  private:
    Ini_LinePutterFunc putter_;
    void *destination_;
};

std::string ItemLine(const IniTextStruct *object, std::string_view tag, std::string_view value, int quoted) {
    std::string line(tag);
    line += object->outputSeparator;
    if (quoted)
        line += '"';
    line += value;
    if (quoted)
        line += '"';
    return line;
}

// A value longer than one piece goes out as numbered pieces that never split a multi-byte character.
int PutItem(LineWriter &out, const IniTextStruct *object, const IniItem &item) {
    int status = item.comment ? out.PutComment(*item.comment) : 0;
    if (status < 0)
        return status;
    std::string_view value = item.value;
    if (value.size() <= kPieceLength)
        return out.Put(ItemLine(object, item.tag, value, item.quoted));
    // Numbering starts at 1, so the suffixes run 0001, 0002 and so on. The item's comment stands
    // only before the first piece, and a quoted item gets its own pair of quotes on every piece.
    for (int number = 1; !value.empty(); ++number) {
        size_t length = CutLength(value, kPieceLength);
        // Taking at least one byte makes value shrink on each pass; with a length of 0 the loop
        // would never end.
        if (length == 0)
            length = 1;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%04d", number);
        status = out.Put(ItemLine(object, std::string(item.tag) + kPieceInfix + suffix,
                                  value.substr(0, length), item.quoted));
        if (status < 0)
            return status;
        value.remove_prefix(length);
    }
    return 0;
}

int PutSection(LineWriter &out, const IniTextStruct *object, const IniSection &section) {
    int status = out.PutComment(section.comment);
    if (status < 0)
        return status;
    status = out.Put(object->sectionStart + section.name + object->sectionEnd);
    for (size_t i = 0; status >= 0 && i < section.items.size(); ++i)
        status = PutItem(out, object, *section.items[i]);
    // The empty line ends the section even when it has no items.
    return status < 0 ? status : out.Put("");
}

} // namespace

namespace ini {

int WriteText(IniTextStruct *object, Ini_LinePutterFunc putter, void *destination) {
    LineWriter out(putter, destination);
    // PutComment would skip an empty or legacy comment by itself, but the empty line after it
    // would still be put, hence the test here.
    if (!object->leadingComment.empty() && !Ini_LegacyProfile()) {
        int status = out.PutComment(object->leadingComment);
        if (status >= 0)
            status = out.Put("");
        if (status < 0)
            return status;
    }
    for (const auto &section : object->sections) {
        int status = PutSection(out, object, *section);
        if (status < 0)
            return status;
    }
    int status = out.PutComment(object->trailingComment);
    // A positive status from the putter is not a failure and is reported as 0.
    return status < 0 ? status : 0;
}

} // namespace ini

extern "C" int Ini_WriteGeneric(IniText object, Ini_LinePutterFunc putter, void *destination) {
    if (!object || !putter)
        return INI_ERR_NULL_ARGUMENT;
    return Guarded([&] { return WriteText(object, putter, destination); });
}
