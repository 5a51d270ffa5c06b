// Precondition trees as indented lines and back.
#include "precondition_lines.h"

#include "txrecords.h"
#include "ui/userint.h"

#include <new>

namespace {

const char kTitle[] = "Precondition Error";

const char *GroupText(int kind) {
    return kind == kPELineAllOf ? "ALL OF:" : "ANY OF:";
}

// Appends at the current count, which is a valid position for an empty list too. Callers give a
// level of 0 or more, so PEInsertLine keeps it as it is and neither derives nor caps it.
void AddLine(PELineList &list, const std::string &text, int kind, int outcome, int level) {
    PEInsertLine(list, static_cast<int>(list.lines.size()), text, kind, outcome, level);
}

// Adds the lines of a group's members at level; false where the conversion stops.
bool MembersToLines(PELineList &list, const PCNode &group, int level) {
    // The group's own line is in the list by now. The false travels up through each enclosing
    // call, so later siblings of the group and of its parents are left out as well.
    if (!group.child)
        return false;
    for (const PCNode *member = group.child.get(); member; member = member->next.get()) {
        if (member->type == PC_CONDITION) {
            AddLine(list, member->name, kPELineCondition, member->required, level);
            continue;
        }
        // A group of its parent's kind is refused here because LineParser refuses it too. Other
        // types must stop as well, since GroupText labels whatever is not ALL OF as "ANY OF:".
        if (member->type == PC_EMPTY || member->type == group.type ||
            (member->type != PC_ALL_OF && member->type != PC_ANY_OF))
            return false;
        AddLine(list, GroupText(member->type), member->type, 1, level);
        // Depth first, so members follow their group directly: ALL OF with A and ANY OF with B
        // gives levels 0, 1, 1, 2.
        if (!MembersToLines(list, *member, level + 1))
            return false;
    }
    return true;
}

// Parses lines; the position moves past what was read. Every fault shows its message.
class LineParser {
  public:
    explicit LineParser(const PELineList &list) : lines_(list.lines) {}

    // Recursive descent over one shared position: each group reads its members and leaves pos_ at
    // the first line that is not its own.
    std::unique_ptr<PCNode> Parse() {
        if (lines_.empty())
            return Node(PC_EMPTY, 1, "");
        const PELine &first = lines_[0];
        if (first.level != 0)
            return LevelConflict(first);
        if (first.kind == kPELineCondition) {
            // A lone condition can be the whole tree, but two have no rule for combining them
            // without a group above.
            if (lines_.size() > 1)
                return Fail("Multiple conditions must fall under 'ALL OF:' or 'ANY OF:'");
            return Node(PC_CONDITION, first.outcome, first.text);
        }
        auto root = Node(first.kind, 1, "");
        pos_ = 1;
        if (!ReadMembers(*root, 0, 1))
            return nullptr;
        // Lines after the root group's members would be dropped: refuse them.
        if (pos_ < lines_.size())
            return LevelConflict(lines_[pos_]);
        return root;
    }

  private:
    // Reads the members of the group whose line is at groupLine, at level.
    bool ReadMembers(PCNode &group, size_t groupLine, int level) {
        // On entry pos_ is groupLine + 1, so this test also guards the read of lines_[pos_] below.
        if (groupLine + 1 >= lines_.size()) {
            Message(std::string("'") + GroupText(group.type) + "' with no children");
            return false;
        }
        if (lines_[pos_].level != level) {
            LevelConflict(lines_[pos_]);
            return false;
        }
        PCNode *last = nullptr;
        // A shallower line ends this group unread and is left to the caller. With levels 0, 1, 2,
        // 1 the inner group stops at index 3 and the outer loop takes that line as its next
        // member.
        while (pos_ < lines_.size() && lines_[pos_].level >= level) {
            const PELine &line = lines_[pos_];
            if (line.level > level) { // deeper, but not under a group line
                LevelConflict(line);
                return false;
            }
            // Moves on before the recursion below, which expects pos_ to be just past the group's
            // line.
            const size_t at = pos_++;
            if (line.kind == group.type) {
                const std::string kind = GroupText(group.type);
                Message("'" + kind + "' not allowed as direct child of '" + kind + "'");
                return false;
            }
            auto member = Node(line.kind, line.outcome, line.text);
            // Ownership passes into the chain next; the raw pointer stays valid because the node
            // itself does not move.
            PCNode *added = member.get();
            if (last)
                last->next = std::move(member);
            else
                group.child = std::move(member);
            last = added;
            if (added->type != PC_CONDITION && !ReadMembers(*added, at, level + 1))
                return false;
        }
        return true;
    }

    static std::unique_ptr<PCNode> Node(int type, int required, const std::string &name) {
        auto node = std::make_unique<PCNode>();
        node->type = type;
        node->required = required;
        // Not resolved yet: PC_UpdateIndexes later looks the name up among the steps.
        node->stepIndex = -1;
        node->name = name;
        return node;
    }

    static void Message(const std::string &text) { MessagePopup(kTitle, text.c_str()); }
    static std::unique_ptr<PCNode> Fail(const std::string &text) {
        Message(text);
        return nullptr;
    }
    static std::unique_ptr<PCNode> LevelConflict(const PELine &line) {
        return Fail("Level conflict on " + line.text + ".");
    }

    // A reference, so the list must outlive the parser and stay unchanged while it runs.
    const std::vector<PELine> &lines_;
    size_t pos_ = 0;
};

} // namespace

bool PEInsertLine(PELineList &list, int pos, const std::string &text, int kind, int outcome, int level) {
    if (pos < 0 || pos > static_cast<int>(list.lines.size()))
        return false;
    if (level < 0) {
        if (pos == 0)
            level = 0;
        else {
            const PELine &before = list.lines[static_cast<size_t>(pos - 1)];
            level = before.kind == kPELineCondition ? before.level : before.level + 1;
        }
        if (level > kPELineMaxLevel)
            level = kPELineMaxLevel;
    }
    try {
        // May move the vector's storage: references to lines taken before an insert must not be
        // used after it.
        list.lines.insert(list.lines.begin() + pos, PELine{text, static_cast<short>(level), outcome, kind});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Lines under a removed group keep their level. Removing the middle one of levels 0, 1, 2 leaves
// 0, 2, which PELinesToTree reports as a level conflict.
void PERemoveLine(PELineList &list, int pos) {
    if (pos >= 0 && pos < static_cast<int>(list.lines.size()))
        list.lines.erase(list.lines.begin() + pos);
}

std::string PELineText(const PELineList &list, int pos) {
    if (pos < 0 || pos >= static_cast<int>(list.lines.size()))
        return "";
    const PELine &line = list.lines[static_cast<size_t>(pos)];
    std::string text(static_cast<size_t>(line.level) * 4, ' ');
    if (line.kind == kPELineCondition)
        text += line.outcome ? "PASS " : "FAIL ";
    return text + line.text;
}

void PETreeToLines(PELineList &list, const PCNode *tree) {
    list.lines.clear();
    // Loading is not an edit. PEApplyAllLines stores just the changed steps, so a tree that was
    // converted in part stays as stored unless its lines are edited.
    list.changed = 0;
    if (!tree || tree->type == PC_EMPTY)
        return;
    if (tree->type == PC_CONDITION) {
        AddLine(list, tree->name, kPELineCondition, tree->required, 0);
        return;
    }
    if (tree->type != PC_ALL_OF && tree->type != PC_ANY_OF)
        return;
    AddLine(list, GroupText(tree->type), tree->type, 1, 0);
    MembersToLines(list, *tree, 1);
}

// Null means failure alone, with the message already shown; an empty list gives a PC_EMPTY node
// instead.
std::unique_ptr<PCNode> PELinesToTree(const PELineList &list) {
    try {
        return LineParser(list).Parse();
    } catch (const std::bad_alloc &) {
        MessagePopup("Sequence Editor Error", "Out of Memory");
        return nullptr;
    }
}
