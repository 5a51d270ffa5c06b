// Binary data as INI text: two lower-case hex digits per byte, stored as a raw string.
#include "ini_internal.h"

#include <cstdlib>
#include <cstring>

extern "C" {

// A null data pointer is accepted only together with size 0, which stores an empty text.
int Ini_PutData(IniText object, const char *section, const char *tag, const void *data, int size) {
    if (size < 0 || (size > 0 && !data))
        return INI_ERR_NULL_ARGUMENT;
    return ini::Guarded([&] {
        static const char kDigits[] = "0123456789abcdef";
        const auto *bytes = static_cast<const unsigned char *>(data);
        std::string text;
        text.reserve(static_cast<size_t>(size) * 2);
        for (int i = 0; i < size; ++i) {
            // The high half goes first: byte 0x3F adds '3' and then 'f'. Ini_GetData depends on
            // this order.
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 0xF];
        }
        return ini::PutValue(object, section, tag, std::move(text), 1);
    });
}

// Both outputs are cleared before the lookup, so a missing item or bad text leaves them null and
// 0. On success the caller owns the block, which comes from malloc.
int Ini_GetData(IniText object, const char *section, const char *tag, void **data, int *size) {
    if (!data || !size)
        return INI_ERR_NULL_ARGUMENT;
    *data = nullptr;
    *size = 0;
    char *text = nullptr;
    int status = Ini_GetPointerToRawString(object, section, tag, &text);
    if (status != 1)
        return status;
    size_t length = std::strlen(text);
    if (length % 2 != 0)
        return INI_ERR_BAD_TEXT;
    // The extra byte keeps the request above zero, so an empty value yields a real block with size
    // 0 and not a null that would pass for a failed malloc.
    auto *bytes = static_cast<unsigned char *>(std::malloc(length / 2 + 1));
    if (!bytes)
        return INI_ERR_OUT_OF_MEMORY;
    for (size_t i = 0; i < length; i += 2) {
        int high = ini::HexValue(text[i]), low = ini::HexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            std::free(bytes);
            return INI_ERR_BAD_TEXT;
        }
        // '3' and 'f' give 3 * 16 + 15 = 63.
        bytes[i / 2] = static_cast<unsigned char>(high * 16 + low);
    }
    *data = bytes;
    *size = static_cast<int>(length / 2);
    return 1;
}

} // extern "C"
