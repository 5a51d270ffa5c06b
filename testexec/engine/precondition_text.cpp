// Text form of a step's precondition: one line per node, groups indented two blanks per level.
#include "testexec.h"

#include <new>
#include <string>

namespace {

std::string &textBuffer() {
    static std::string text;
    return text;
}

void appendNode(std::string &out, const PCNode *node, int level, const std::string &prefix) {
    if (node->type == PC_EMPTY)
        return;
    out += prefix;
    out.append(static_cast<size_t>(level) * 2, ' ');
    if (node->type == PC_CONDITION) {
        out += node->required ? "PASS " : "FAIL ";
        out += node->name.empty() ? "<UNKNOWN>" : node->name;
        out += '\n';
        return;
    }
    out += node->type == PC_ALL_OF ? "ALL OF\n" : "ANY OF\n";
    for (const PCNode *m = node->child.get(); m; m = m->next.get())
        appendNode(out, m, level + 1, prefix);
}

} // namespace

extern "C" const char *TX_GetTestPreconditions(int seqId, int stepIndex, const char *linePrefix) {
    std::string &text = textBuffer();
    text.clear();
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq) {
        TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
        return text.c_str();
    }
    const PCNode *root = PC_GetTestPreConditions(seqId, stepIndex);
    if (!root || root->type == PC_EMPTY)
        return text.c_str();
    try {
        // Built in place: after running out of memory the text built so far is handed out.
        appendNode(text, root, 0, linePrefix ? linePrefix : "");
    } catch (const std::bad_alloc &) {
        TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    return text.c_str();
}

extern "C" void TX_FreePreconditionText(void) {
    std::string().swap(textBuffer());
}
