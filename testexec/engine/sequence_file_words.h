// The value words of sequence files ("Pre-Load", "Parent", "GELE", "ForcePass", "Cont" ...)
// and the numbers they stand for.
#pragma once

#include <optional>
#include <string_view>

namespace seqfile {

enum class WordKind { LoadMode, Inherit, Compare, RunMode, Action };

// Word of a value; null when the value has no word.
const char *WordOf(WordKind kind, int value);
// Value of a word, compared case-sensitively; nothing for an unknown word.
std::optional<int> ValueOf(WordKind kind, std::string_view word);

} // namespace seqfile
