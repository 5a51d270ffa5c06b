// The precondition editor's line form of a step's precondition tree: one indented line per
// condition or group, and the conversions between lines and trees.
#pragma once

#include "sequence_file.h"
#include "testexec.h"

#include <memory>
#include <string>
#include <vector>

// Kinds of a line: the group kinds are the node types PC_ALL_OF and PC_ANY_OF.
constexpr int kPELineAllOf = PC_ALL_OF;
constexpr int kPELineAnyOf = PC_ANY_OF;
constexpr int kPELineCondition = PC_CONDITION;

// Deepest indent of a line: the root line is level 0, and a sequence file holds groups nested
// kMaxPreconditionDepth deep.
constexpr int kPELineMaxLevel = kMaxPreconditionDepth - 1;

// One line: a condition (the step name it names) or a group ("ALL OF:" / "ANY OF:").
struct PELine {
    std::string text;
    short level = 0; // indent depth, 0 for the root
    int outcome = 1; // 1 PASS, 0 FAIL; groups carry 1
    int kind = kPELineCondition;
};

// The lines of one step.
struct PELineList {
    std::vector<PELine> lines;
    int changed = 0; // 1 once the lines were edited
};

// Inserts a line at pos (0 to count). A negative level is chosen from the line before: 0 at the
// front, one deeper after a group (at most kPELineMaxLevel), the same after a condition. False
// when out of memory.
bool PEInsertLine(PELineList &list, int pos, const std::string &text, int kind, int outcome, int level);
void PERemoveLine(PELineList &list, int pos);
// What the list box shows for a line: four blanks per level, "PASS " or "FAIL " before a
// condition's step name.
std::string PELineText(const PELineList &list, int pos);
// Replaces the lines by the line form of a tree (none: no lines); the changed flag becomes 0.
// Conversion stops at a group without members, at a member group of its parent's own kind and
// at an empty member; the lines made so far stay.
void PETreeToLines(PELineList &list, const PCNode *tree);
// Parses the lines into a tree. No lines give an empty node (no preconditions). A fault shows
// its message titled "Precondition Error" and gives null.
std::unique_ptr<PCNode> PELinesToTree(const PELineList &list);
