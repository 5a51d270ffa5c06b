// The sequence path an outside launcher leaves in the hand-off file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// The most bytes of the hand-off file that are read.
inline constexpr size_t kHandOffMaxBytes = 260;

// The path in what was read of the file: its first kHandOffMaxBytes bytes, without the line
// end (and blanks before it) that launchers and editors add.
std::string HandOffPath(std::string_view bytes);

} // namespace shell
