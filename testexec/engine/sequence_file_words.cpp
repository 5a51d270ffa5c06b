// Value words of sequence files. Comparison words are the engine's own (limit texts use them too).
#include "sequence_file_words.h"

#include "testexec.h"

namespace seqfile {

namespace {

// Translates between the numbers a sequence holds and the words its file stores, in both
// directions. WordOf and ValueOf choose a table by kind and pass it to one of the two find
// overloads, which scan it in order, so one entry serves both writing and reading. Comparison
// words have no table here and come from TX_GetCompareTypeWord. Nothing is reported on a miss: a
// null pointer or an empty optional leaves the choice of a default to the caller.
struct Word {
    int value;
    const char *text;
};

constexpr Word kLoadModes[] = {{TX_LOAD_PRELOAD, "Pre-Load"},
                               {TX_LOAD_DYNAMIC, "Dynamic-Load"},
                               {TX_LOAD_USE_TEST_LOADSPECS, "Use test loadspecs"}};
constexpr Word kInherit[] = {
    {TX_INHERIT_PARENT, "Parent"}, {TX_INHERIT_OWN, "Own"}, {TX_INHERIT_SUPPRESS, "Suppress"}};
constexpr Word kRunModes[] = {{TX_RUNMODE_NORMAL, "Normal"},
                              {TX_RUNMODE_FORCE_PASS, "ForcePass"},
                              {TX_RUNMODE_FORCE_FAIL, "ForceFail"},
                              {TX_RUNMODE_FORCE_SKIP, "ForceSkip"}};
constexpr Word kActions[] = {{TX_ACTION_CONT, "Cont"}, {TX_ACTION_LOOP, "Loop"}, {TX_ACTION_STOP, "Stop"}};

template <size_t N> const char *find(const Word (&table)[N], int value) {
    for (const Word &w : table)
        if (w.value == value)
            return w.text;
    return nullptr;
}

// The view is compared by content and length, so "cont" and "Cont " both miss "Cont".
template <size_t N> std::optional<int> find(const Word (&table)[N], std::string_view word) {
    for (const Word &w : table)
        if (word == w.text)
            return w.value;
    return std::nullopt;
}

} // namespace

const char *WordOf(WordKind kind, int value) {
    switch (kind) {
    case WordKind::LoadMode:
        return find(kLoadModes, value);
    case WordKind::Inherit:
        return find(kInherit, value);
    case WordKind::Compare:
        return TX_GetCompareTypeWord(value);
    case WordKind::RunMode:
        return find(kRunModes, value);
    case WordKind::Action:
        return find(kActions, value);
    }
    return nullptr;
}

std::optional<int> ValueOf(WordKind kind, std::string_view word) {
    switch (kind) {
    case WordKind::LoadMode:
        return find(kLoadModes, word);
    case WordKind::Inherit:
        return find(kInherit, word);
    case WordKind::Compare:
        // With no table to search, each number in the range is turned into its word and compared.
        // A comparison type outside TX_COMP_EQ to TX_COMP_NONE would be written but not read back.
        for (int v = TX_COMP_EQ; v <= TX_COMP_NONE; ++v)
            if (word == TX_GetCompareTypeWord(v))
                return v;
        return std::nullopt;
    case WordKind::RunMode:
        return find(kRunModes, word);
    case WordKind::Action:
        return find(kActions, word);
    }
    return std::nullopt;
}

} // namespace seqfile
