#pragma once
// How readers of the station's own files report the lines of a damaged file that they skip:
// the first kProblemLinesShown lines each by file, line number and what is wrong, then one line
// that counts the rest, so that a file of garbage costs no more to read than a good one.

#include <cstddef>
#include <string>

inline constexpr std::size_t kProblemLinesShown = 20;

// What the readers say, after the file name, about the lines they did not list: "<count> more
// problem lines skipped".
inline std::string SkippedProblemLines(std::size_t count) {
    return std::to_string(count) + " more problem lines skipped";
}
