#pragma once
// The firmware version named in the read-me of an update set.

#include <cstddef>
#include <string>
#include <string_view>

// Bytes of the read-me that are looked at.
inline constexpr size_t kReadmeBytes = 256;

// The version named in the first bytes of a read-me: the second of the two blank-separated
// words that begin at the first capital "V" ("Version 2.31" -> "2.31"); empty when there
// are not two words. The text ends at the first NUL byte.
std::string ReadmeVersion(std::string_view firstBytes);
