// The sequence editor's editable copy of a sequence's precondition trees and its clipboard.
// Every change builds what it needs first, so running out of memory loses nothing.
#include "testexec.h"

#include <algorithm>
#include <new>

namespace {

using NodePtr = std::unique_ptr<PCNode>;

// A null entry stands for a step without preconditions. The entries and the clipboard own their
// trees.
struct EditState {
    std::vector<NodePtr> entries; // one per step of the edited sequence; may hold spare entries
    NodePtr clipboard;
};

EditState &edit() {
    // One state serves the whole program, so only one sequence can be edited at a time.
    static EditState state;
    return state;
}

bool validEntry(int n) {
    return n >= 0 && n < static_cast<int>(edit().entries.size());
}

// Makes room so that entries 0 to count exist.
void ensureEntries(int count) {
    auto &entries = edit().entries;
    // Entries are only added here, never dropped, so a smaller count leaves spare ones at the end.
    if (static_cast<int>(entries.size()) < count + 1)
        entries.resize(count + 1);
}

// Inserts tree at position, moving entries position to count - 1 up by one.
void insertEntry(int count, int position, NodePtr tree) {
    ensureEntries(count);
    auto &entries = edit().entries;
    entries[count] = std::move(tree);
    // The new tree, placed last, is turned down to position: with count 3 and position 1, a, b, c,
    // new becomes a, new, b, c.
    std::rotate(entries.begin() + position, entries.begin() + count, entries.begin() + count + 1);
}

} // namespace

extern "C" int PC_SetupEdit(int seqId, int n) {
    EditState &state = edit();
    TXSequence *seq = TX_FindSequence(seqId);
    try {
        // Copies are built aside and swapped in once complete, so a failure keeps the earlier
        // edit. Steps beyond the stored preconditions, or an unknown sequence, give empty entries.
        // The clipboard is kept.
        std::vector<NodePtr> copies(n > 0 ? n : 0);
        for (int i = 0; seq && i < n && i < static_cast<int>(seq->preconditions.size()); ++i)
            copies[i] = TXCopyPreconditionTree(seq->preconditions[i].get());
        state.entries.swap(copies);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

extern "C" PCNode *PC_GetEditablePreConditions(int count, int n) {
    (void)count;
    // The edit state still owns the returned tree; the pointer ends with its entry.
    return validEntry(n) ? edit().entries[n].get() : nullptr;
}

extern "C" int PC_PutEditablePreConditions(int count, int n, PCNode *tree) {
    // Ownership passes at once, so the tree is freed even when the call returns 0.
    NodePtr owned(tree);
    if (n < 0)
        return 0;
    (void)count;
    try {
        ensureEntries(n);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    edit().entries[n] = std::move(owned);
    return 1;
}

extern "C" int PC_Grow(int count, int position) {
    if (count < 0 || position < 0 || position > count)
        return 0;
    try {
        insertEntry(count, position, nullptr);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

extern "C" int PC_Cut(int count, int position) {
    if (position < 0 || position >= count || !validEntry(position))
        return 0;
    auto &entries = edit().entries;
    NodePtr copy;
    try {
        // Copying may throw, so it comes before the clipboard or the entry is changed.
        copy = TXCopyPreconditionTree(entries[position].get());
    } catch (const std::bad_alloc &) {
        return 0;
    }
    edit().clipboard = std::move(copy);
    entries[position].reset();
    // The count may exceed the entries held, so the rotation stops at the smaller. Cutting
    // position 1 of a, b, c, d leaves a, c, d and an empty entry.
    const int end = std::min(count, static_cast<int>(entries.size()));
    std::rotate(entries.begin() + position, entries.begin() + position + 1, entries.begin() + end);
    return 1;
}

extern "C" int PC_Copy(int position) {
    if (!validEntry(position))
        return 0;
    try {
        // The old clipboard is replaced only after the copy has succeeded.
        edit().clipboard = TXCopyPreconditionTree(edit().entries[position].get());
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

// Inserts after position, so -1 puts the tree first and count - 1 puts it last. The clipboard is
// copied, not moved, and can be pasted again.
extern "C" int PC_Paste(int count, int position) {
    if (count < 0 || position < -1 || position + 1 > count)
        return 0;
    try {
        NodePtr copy = TXCopyPreconditionTree(edit().clipboard.get());
        insertEntry(count, position + 1, std::move(copy));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

extern "C" void PC_EndEdit(int count) {
    (void)count;
    // Swapping with an empty vector also gives back its storage, which clear would keep. Trees
    // obtained from PC_GetEditablePreConditions are gone after this.
    std::vector<NodePtr>().swap(edit().entries);
    edit().clipboard.reset();
}
