#pragma once
// Internal: the key tree of the registry store and its text form.
//
//   ; comment
//   [Software\Maker\Station]
//   [Software\Maker\Station\FILE MenuList]
//   "Filename1"="C:\\ATE\\Load.seq"
//
// Every key has its own line, so empty keys survive. Names and data are quoted with
// the escapes \\ \" \n \r \t and \xHH (other control bytes).

#include "registry/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<Key> children; // kept in name order, letter case ignored
};

bool SameName(std::string_view a, std::string_view b);
// Splits "A\B\C" into its parts; false for an empty part or a control character.
bool SplitKeyPath(std::string_view keyPath, std::vector<std::string> &parts);
// The child of key named name, or null.
Key *FindChild(Key &key, std::string_view name);
// The child of key named name, made in its sorted place when missing.
Key &AddChild(Key &key, std::string_view name);

// Parses the text form into root; each line that cannot be read is skipped. The first
// kProblemLinesShown of them add a message "<file>:<line>: <problem>: <text>" to problems (a
// long text cut, ending in "..."), and a last message counts any more.
void ParseStore(const std::string &text, const std::string &fileName, Key &root,
                std::vector<std::string> &problems);
std::string FormatStore(const Key &root);

} // namespace registry::detail
