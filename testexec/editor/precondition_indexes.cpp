// Resolving the step names of an editable precondition tree to positions in the edit buffer.
#include "editor_internal.h"
#include "ui/userint.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Trimmed(const std::string &text) {
    size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

// Resolves the conditions of a chain of siblings and their members; false after the message.
bool Resolve(PCNode *node, int test) {
    for (; node; node = node->next.get()) {
        if (node->type == PC_EMPTY)
            continue;
        if (node->type != PC_CONDITION) {
            if (!Resolve(node->child.get(), test))
                return false;
            continue;
        }
        node->name = Trimmed(node->name);
        int found = -1;
        for (int i = 0; i < gNumTestsInSeqEd && found < 0; ++i)
            if (node->name == gEditData[i].name)
                found = i;
        if (found < 0) {
            const char *format = "Could not find test %s to use as precondition for test %s";
            const int size = std::snprintf(nullptr, 0, format, node->name.c_str(), gEditData[test].name);
            std::string message(static_cast<size_t>(size > 0 ? size : 0), '\0');
            std::snprintf(message.data(), message.size() + 1, format, node->name.c_str(),
                          gEditData[test].name);
            MessagePopup("Precondition Error", message.c_str());
            return false;
        }
        node->stepIndex = found;
    }
    return true;
}

} // namespace

int PC_UpdateIndexes(int numTests, int test) {
    if (test < 0 || test >= numTests)
        return 1;
    PCNode *tree = PC_GetEditablePreConditions(numTests, test);
    if (!tree || tree->type == PC_EMPTY)
        return 1;
    if (tree->type == PC_CONDITION) {
        // Only the root: a condition root has no siblings that belong to it.
        PCNode *next = tree->next.release();
        const bool ok = Resolve(tree, test);
        tree->next.reset(next);
        return ok ? 1 : 0;
    }
    return Resolve(tree->child.get(), test) ? 1 : 0;
}
