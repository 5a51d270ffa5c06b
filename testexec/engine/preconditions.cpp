// Precondition trees of steps: making, copying and freeing nodes, evaluation, and replacing a
// sequence's trees.
#include "testexec.h"

#include <new>

namespace {

int gNextTemporaryIndex = -10;

using NodePtr = std::unique_ptr<PCNode>;

// Deep copy of a node, its members and its following siblings (siblings copied in a loop, so a
// long group cannot exhaust the stack). Throws std::bad_alloc.
NodePtr copyChain(const PCNode *node) {
    NodePtr head;
    NodePtr *tail = &head;
    for (; node; node = node->next.get()) {
        auto copy = std::make_unique<PCNode>();
        copy->type = node->type;
        copy->required = node->required;
        copy->stepIndex = node->stepIndex;
        copy->name = node->name;
        copy->child = copyChain(node->child.get());
        *tail = std::move(copy);
        tail = &(*tail)->next;
    }
    return head;
}

bool evalNode(PCResultFn resultFn, void *context, const PCNode *node);

// ALL OF: every member taken into account holds (conditions and ANY OF groups; nested ALL OF groups
// and empty nodes are passed over), and there is at least one member.
bool evalAllOf(PCResultFn resultFn, void *context, const PCNode *group) {
    if (!group->child)
        return false;
    for (const PCNode *m = group->child.get(); m; m = m->next.get()) {
        if (m->type != PC_CONDITION && m->type != PC_ANY_OF)
            continue;
        if (!evalNode(resultFn, context, m))
            return false;
    }
    return true;
}

// ANY OF: one member taken into account holds (conditions and ALL OF groups).
bool evalAnyOf(PCResultFn resultFn, void *context, const PCNode *group) {
    for (const PCNode *m = group->child.get(); m; m = m->next.get()) {
        if (m->type != PC_CONDITION && m->type != PC_ALL_OF)
            continue;
        if (evalNode(resultFn, context, m))
            return true;
    }
    return false;
}

bool evalNode(PCResultFn resultFn, void *context, const PCNode *node) {
    switch (node->type) {
    case PC_ALL_OF:
        return evalAllOf(resultFn, context, node);
    case PC_ANY_OF:
        return evalAnyOf(resultFn, context, node);
    case PC_CONDITION: {
        const int r = resultFn ? resultFn(context, node->stepIndex + 1) : TX_RESULT_SKIP;
        return node->required ? r == TX_RESULT_PASS : r != TX_RESULT_PASS;
    }
    default:
        return false;
    }
}

} // namespace

PCNode::~PCNode() {
    // Unlinks members and siblings into a work list, so freeing never recurses deeply.
    std::vector<NodePtr> pending;
    if (next)
        pending.push_back(std::move(next));
    if (child)
        pending.push_back(std::move(child));
    while (!pending.empty()) {
        NodePtr n = std::move(pending.back());
        pending.pop_back();
        if (n->next)
            pending.push_back(std::move(n->next));
        if (n->child)
            pending.push_back(std::move(n->child));
    }
}

std::unique_ptr<PCNode> TXCopyPreconditionTree(const PCNode *tree) {
    return copyChain(tree);
}

extern "C" PCNode *PC_NewNode(int type, int required, int stepIndex, const char *name) {
    if (!name)
        return nullptr;
    try {
        auto node = std::make_unique<PCNode>();
        node->type = type;
        node->required = required;
        node->stepIndex = stepIndex;
        node->name = name;
        return node.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

extern "C" PCNode *PC_NewEmptyNode(void) {
    try {
        auto node = std::make_unique<PCNode>();
        node->type = PC_EMPTY;
        node->required = 1;
        node->stepIndex = gNextTemporaryIndex--;
        return node.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

extern "C" int PC_DupNode(PCNode **out, const PCNode *tree) {
    if (!out)
        return 0;
    *out = nullptr;
    try {
        *out = copyChain(tree).release();
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

extern "C" void PC_FreeNode(PCNode *node) {
    if (!node)
        return;
    // The members and siblings stay with whoever still links them.
    (void)node->next.release();
    (void)node->child.release();
    NodePtr owned(node);
}

extern "C" void PC_FreeTree(PCNode *tree) {
    NodePtr owned(tree);
}

extern "C" PCNode **PC_Init(int n) {
    if (n < 1)
        return nullptr;
    auto **array = static_cast<PCNode **>(TX_Malloc(sizeof(PCNode *) * static_cast<size_t>(n)));
    for (int i = 0; array && i < n; ++i)
        array[i] = nullptr;
    return array;
}

extern "C" PCNode *PC_GetTestPreConditions(int seqId, int stepIndex) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq || stepIndex < 0 || stepIndex >= static_cast<int>(seq->preconditions.size()))
        return nullptr;
    return seq->preconditions[stepIndex].get();
}

extern "C" int PC_ApplyEdits(int seqId, PCNode **trees, int oldCount, int newCount) {
    (void)oldCount; // the sequence knows how many trees it holds
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq) {
        TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
        return 0;
    }
    try {
        std::vector<NodePtr> fresh(newCount > 0 ? newCount : 0);
        for (int i = 0; trees && i < newCount; ++i)
            if (trees[i] && trees[i]->type != PC_EMPTY)
                fresh[i] = copyChain(trees[i]);
        seq->preconditions.swap(fresh);
    } catch (const std::bad_alloc &) {
        TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
        return 0;
    }
    return 1;
}

extern "C" int PC_EvalPreconditions(PCResultFn resultFn, void *context, const PCNode *tree) {
    return !tree || evalNode(resultFn, context, tree);
}
