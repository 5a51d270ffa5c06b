/*
 * Helpers for C strings: copying, comparing without case, trimming, testing for blanks and
 * printf-style formatting. They keep no state, and each one checks its pointers for null before
 * reading through them. Trimming and the blank test share IsWhite, so they agree on what counts as
 * white space.
 */
#include "toolbox/toolbox.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Without the cast, a char above 127 could arrive as a negative int, for which isspace is
// undefined.
bool IsWhite(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

char *StrDup(const char *text) {
    if (text == nullptr)
        return nullptr;
    std::size_t length = std::strlen(text);
    auto *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

int StrICmp(const char *a, const char *b) {
    // Two nulls compare equal; a null first argument alone gives -1, a null second alone gives 1.
    if (a == nullptr || b == nullptr)
        return (a != nullptr) - (b != nullptr);
    for (;; ++a, ++b) {
        int left = std::toupper(static_cast<unsigned char>(*a));
        int right = std::toupper(static_cast<unsigned char>(*b));
        if (left != right || left == 0)
            return left - right;
    }
}

void StringCopyMax(char *dest, const char *source, std::size_t destSize) {
    if (dest == nullptr || destSize == 0)
        return;
    // strnlen stops at the limit, so a long source is not read to its end: "abcdef" with destSize
    // 4 gives length 3 and the result "abc".
    std::size_t length = source != nullptr ? strnlen(source, destSize - 1) : 0;
    std::memmove(dest, source != nullptr ? source : "", length);
    dest[length] = '\0';
}

void RemoveSurroundingWhiteSpace(char *text) {
    if (text == nullptr)
        return;
    char *start = text;
    while (*start != '\0' && IsWhite(*start))
        ++start;
    std::size_t length = std::strlen(start);
    while (length > 0 && IsWhite(start[length - 1]))
        --length;
    // Source and target overlap when leading blanks are dropped: for "  ab " start is 2 characters
    // in and length is 2.
    std::memmove(text, start, length);
    text[length] = '\0';
}

int HasNonWhiteSpace(const char *text) {
    if (text == nullptr)
        return 0;
    for (; *text != '\0'; ++text)
        if (!IsWhite(*text))
            return 1;
    return 0;
}

std::string FormatText(const char *format, ...) {
    if (format == nullptr)
        return {};
    std::va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the pass that writes needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // A negative length means that formatting failed; the result is then an empty text.
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}
