// Getters of the INI store: values as stored, unescaped, or converted to numbers.
#include "ini_internal.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

using namespace ini;

namespace {

enum class Want { Text, Number };

// The start of every getter: checks that the output argument was given, then finds the stored value.
// Returns 1 found, 0 missing, or a negative code. For the numeric and boolean getters a value of only
// white space counts as missing.
int Lookup(IniText object, const char *section, const char *tag, bool outputGiven, Want want,
           const std::string **value) {
    if (!outputGiven || !object || !section || !tag)
        return INI_ERR_NULL_ARGUMENT;
    // FindItem records the line of the item it finds, so Ini_LineOfLastAccess changes even when a
    // blank value is then reported as missing. The pointer handed back refers to the stored string
    // itself and holds only while the item lives.
    IniSection *found = FindSection(object, section);
    const IniItem *item = found ? FindItem(object, found, tag) : nullptr;
    if (!item || (want == Want::Number && Trim(item->value).empty()))
        return 0;
    *value = &item->value;
    return 1;
}

// For the getters that hand out a text: the output is cleared first.
int LookupText(IniText object, const char *section, const char *tag, char **value,
               const std::string **stored) {
    if (value)
        *value = nullptr;
    return Lookup(object, section, tag, value != nullptr, Want::Text, stored);
}

// The copy comes from malloc, so whoever receives it must free it. Failure shows as null, not as
// an exception.
char *CopyOut(std::string_view text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

// Needs bufferSize of at least 1, which the callers check; 0 would wrap around in the subtraction.
// A text that is too long is cut without an error: "abcdef" with bufferSize 4 leaves "abc" and the
// NUL, and a multi-byte character that does not fit is dropped whole.
int IntoBuffer(std::string_view text, char *buffer, int bufferSize) {
    size_t n = CutLength(text, static_cast<size_t>(bufferSize) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 1;
}

// Optional white space, at most one sign, decimal digits, optional white space.
bool ParseDecimal(std::string_view text, bool allowMinus, bool *negative, unsigned long long limit,
                  unsigned long long *magnitude) {
    text = Trim(text);
    *negative = false;
    // Without allowMinus a '-' stays in the text and fails the digit test below. A sign with
    // nothing after it is refused too.
    if (!text.empty() && (text[0] == '+' || (allowMinus && text[0] == '-'))) {
        *negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps value at or below limit before the next multiplication.
        // With the limits used here, at most UINT_MAX, the product cannot overflow 64 bits however
        // long the text is.
        if (value > limit)
            return false;
    }
    *magnitude = value;
    return true;
}

// Created at the first call and kept for the whole run. Ini_GetDouble converts with it so that the
// decimal point is '.' whatever locale the process has set.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

bool EqualsIgnoringCase(std::string_view a, const char *b) {
    return CompareNames(a, b) == 0;
}

} // namespace

extern "C" {

// Hands out the stored text itself, escapes included, without a copy. The caller must neither free
// nor write it, and it stops being valid when the item is removed.
int Ini_GetPointerToRawString(IniText object, const char *section, const char *tag, char **value) {
    const std::string *stored = nullptr;
    int status = LookupText(object, section, tag, value, &stored);
    if (status == 1)
        *value = const_cast<char *>(stored->c_str());
    return status;
}

// The unescaped text lives in the object's one valueBuffer, so the next call on the same object
// overwrites it or moves it. A caller that needs two values at once should take copies with
// Ini_GetStringCopy.
int Ini_GetPointerToString(IniText object, const char *section, const char *tag, char **value) {
    const std::string *stored = nullptr;
    int status = LookupText(object, section, tag, value, &stored);
    if (status != 1)
        return status;
    return Guarded([&] {
        // A value without a backslash unescapes to itself: copied straight into the buffer.
        const bool plain = stored->find('\\') == std::string::npos;
        const std::string unescaped = plain ? std::string() : Unescape(*stored);
        const std::string &text = plain ? *stored : unescaped;
        // Rounded up to whole 1024-byte steps with room for the NUL: 10 bytes of text give 1024,
        // and 1023 bytes give (1024 / 1024 + 1) * 1024 = 2048.
        object->valueBuffer.resize(((text.size() + 1) / 1024 + 1) * 1024);
        std::memcpy(object->valueBuffer.data(), text.c_str(), text.size() + 1);
        *value = object->valueBuffer.data();
        return 1;
    });
}

// The caller owns the unescaped copy. Unescape can throw, hence Guarded, while CopyOut reports its
// own failure by null.
int Ini_GetStringCopy(IniText object, const char *section, const char *tag, char **value) {
    const std::string *stored = nullptr;
    int status = LookupText(object, section, tag, value, &stored);
    if (status != 1)
        return status;
    return Guarded([&] {
        *value = CopyOut(Unescape(*stored));
        return *value ? 1 : INI_ERR_OUT_OF_MEMORY;
    });
}

int Ini_GetRawStringCopy(IniText object, const char *section, const char *tag, char **value) {
    const std::string *stored = nullptr;
    int status = LookupText(object, section, tag, value, &stored);
    if (status != 1)
        return status;
    *value = CopyOut(*stored);
    // No Guarded is needed here, since CopyOut does not throw and nothing else on this path
    // allocates.
    return *value ? 1 : INI_ERR_OUT_OF_MEMORY;
}

int Ini_GetStringIntoBuffer(IniText object, const char *section, const char *tag, char *buffer,
                            int bufferSize) {
    const bool bufferGiven = buffer && bufferSize >= 1;
    // Emptied before the lookup, so a missing item or an error leaves an empty string and not old
    // contents.
    if (bufferGiven)
        buffer[0] = '\0';
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, bufferGiven, Want::Text, &stored);
    if (status != 1)
        return status;
    // Unescaping comes before cutting, so the limit applies to the final text and no escape
    // sequence is cut in half.
    return Guarded([&] { return IntoBuffer(Unescape(*stored), buffer, bufferSize); });
}

int Ini_GetRawStringIntoBuffer(IniText object, const char *section, const char *tag, char *buffer,
                               int bufferSize) {
    const bool bufferGiven = buffer && bufferSize >= 1;
    if (bufferGiven)
        buffer[0] = '\0';
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, bufferGiven, Want::Text, &stored);
    // The raw text is copied straight from the item, with no temporary string that could fail to
    // allocate.
    return status == 1 ? IntoBuffer(*stored, buffer, bufferSize) : status;
}

int Ini_GetInt(IniText object, const char *section, const char *tag, int *value) {
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, value != nullptr, Want::Number, &stored);
    if (status != 1)
        return status;
    bool negative = false;
    unsigned long long magnitude = 0;
    // The limit is the magnitude of INT_MIN, one more than INT_MAX, so positive values need the
    // second test: "-2147483648" passes and "2147483648" is refused. The output is left untouched
    // on an error.
    if (!ParseDecimal(*stored, true, &negative, 2147483648ULL, &magnitude) ||
        (!negative && magnitude > INT_MAX))
        return INI_ERR_INVALID_INTEGER;
    *value = negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
    return 1;
}

int Ini_GetUInt(IniText object, const char *section, const char *tag, unsigned int *value) {
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, value != nullptr, Want::Number, &stored);
    if (status != 1)
        return status;
    bool negative = false;
    unsigned long long magnitude = 0;
    // With allowMinus off "-5" is an error, while "+5" is read as 5.
    if (!ParseDecimal(*stored, false, &negative, UINT_MAX, &magnitude))
        return INI_ERR_INVALID_UNSIGNED;
    *value = static_cast<unsigned int>(magnitude);
    return 1;
}

// The 64-bit getters store what the conversion produced, also when they report an error.
int Ini_GetInt64(IniText object, const char *section, const char *tag, long long *value) {
    if (Ini_LegacyProfile())
        return INI_ERR_NOT_AVAILABLE;
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, value != nullptr, Want::Number, &stored);
    if (status != 1)
        return status;
    const std::string &copy = *stored;
    char *end = nullptr;
    // strtoll sets errno only on failure, so a value left from an earlier call would look like a
    // range error.
    errno = 0;
    *value = std::strtoll(copy.c_str(), &end, 10);
    // The conversion must use up the whole text: "12x" stores 12 but returns the error code, and a
    // text without digits stores 0.
    return (errno == ERANGE || end == copy.c_str() || *end != '\0') ? INI_ERR_INVALID_INTEGER : 1;
}

int Ini_GetUInt64(IniText object, const char *section, const char *tag, unsigned long long *value) {
    if (Ini_LegacyProfile())
        return INI_ERR_NOT_AVAILABLE;
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, value != nullptr, Want::Number, &stored);
    if (status != 1)
        return status;
    const std::string &copy = *stored;
    // A minus sign would wrap around to a huge number: it is refused.
    if (Trim(copy).starts_with('-')) {
        *value = 0;
        // This path stores 0 itself because strtoull, which would accept the sign, is not called.
        return INI_ERR_INVALID_UNSIGNED;
    }
    char *end = nullptr;
    errno = 0;
    *value = std::strtoull(copy.c_str(), &end, 10);
    return (errno == ERANGE || end == copy.c_str() || *end != '\0') ? INI_ERR_INVALID_UNSIGNED : 1;
}

int Ini_GetDouble(IniText object, const char *section, const char *tag, double *value) {
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, value != nullptr, Want::Number, &stored);
    if (status != 1)
        return status;
    // The infinity words are matched before the conversion, in any letter case and with white
    // space around them, and count as valid values.
    std::string_view word = Trim(*stored);
    if (EqualsIgnoringCase(word, "+Inf") || EqualsIgnoringCase(word, "Inf")) {
        *value = HUGE_VAL;
        return 1;
    }
    if (EqualsIgnoringCase(word, "-Inf")) {
        *value = -HUGE_VAL;
        return 1;
    }
    const std::string &copy = *stored;
    // This view serves only the test for a hexadecimal prefix behind an optional sign; the
    // conversion below still reads the full stored text.
    std::string_view unsignedPart = Trim(copy);
    if (!unsignedPart.empty() && (unsignedPart[0] == '+' || unsignedPart[0] == '-'))
        unsignedPart.remove_prefix(1);
    // Decimal numbers only: the C library would also take hexadecimal ones.
    bool hex = unsignedPart.size() > 1 && unsignedPart[0] == '0' &&
               (unsignedPart[1] == 'x' || unsignedPart[1] == 'X');
    char *end = nullptr;
    errno = 0;
    *value = strtod_l(copy.c_str(), &end, CLocale());
    // For "0x10" strtod_l yields 16, so the result is replaced by 0 and the error code returned.
    if (hex)
        *value = 0.0;
    return (hex || errno == ERANGE || end == copy.c_str() || *end != '\0') ? INI_ERR_INVALID_DOUBLE : 1;
}

int Ini_GetBoolean(IniText object, const char *section, const char *tag, int *value) {
    const std::string *stored = nullptr;
    int status = Lookup(object, section, tag, value != nullptr, Want::Number, &stored);
    if (status != 1)
        return status;
    // Only the words True and False are known, in any letter case. "1" or "yes" gives the error
    // code and leaves the output as it was.
    std::string_view word = Trim(*stored);
    if (EqualsIgnoringCase(word, "True"))
        *value = 1;
    else if (EqualsIgnoringCase(word, "False"))
        *value = 0;
    else
        return INI_ERR_INVALID_BOOLEAN;
    return 1;
}

} // extern "C"
