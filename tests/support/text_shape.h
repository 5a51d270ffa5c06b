// Checks of texts whose digits change from run to run (dates, times, run numbers).
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace testsupport {

// Whether text has the shape of pattern, where '9' stands for any digit.
inline bool HasShape(const std::string &text, const std::string &pattern) {
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    return true;
}

} // namespace testsupport
