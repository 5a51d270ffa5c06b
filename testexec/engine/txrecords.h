// The engine's in-memory records of sequences, steps and precondition trees, for the station's
// own C++ code (engine, shell, editor). C callers and test modules see these types as opaque and
// go through the TX_ functions and the attribute interface.
//
// Ownership: the registry owns each TXSequence (std::unique_ptr), a sequence owns its steps, its
// four sequence-level function records, its precondition trees and its database options. Texts
// are std::string; where a text can be absent ("none", handed out as null by the getters) it is a
// std::optional<std::string>. Pointers to steps stay valid while the step is in its sequence.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One node of a step's precondition tree.
struct PCNode {
    int type = 3;                  // PCNodeType: 0 ALL OF, 1 ANY OF, 2 condition, 3 empty
    std::unique_ptr<PCNode> next;  // next sibling in the same group
    std::unique_ptr<PCNode> child; // first member of a group
    int required = 1;              // condition: 1 must have passed ("PASS"), 0 must not ("FAIL")
    int stepIndex = 0;             // condition: 0-based index of the named step
    std::string name;              // condition: name of the named step

    PCNode() = default;
    ~PCNode(); // frees members and siblings without deep recursion
    PCNode(const PCNode &) = delete;
    PCNode &operator=(const PCNode &) = delete;
};

// One step of a sequence (test, goto or subsequence), or one of the four sequence-level functions.
//
// Binding (module ids and function pointers) is filled by the module binder; tests may bind
// in-process functions by setting the pointers directly. A sequence-level function record keeps
// its module id in testModule and its address in setupFunc (pre-sequence and load-sequence setup)
// or cleanupFunc (post-sequence and unload-sequence cleanup).
struct TXStep {
    TXTestFunction testFunc = nullptr;       // bound test function; null while unbound
    TXPrePostFunction setupFunc = nullptr;   // bound setup (pretest) function
    TXPrePostFunction cleanupFunc = nullptr; // bound cleanup (posttest) function
    int testModule = -1;                     // module ids; -1 = not loaded
    int setupModule = -1;
    int cleanupModule = -1;

    std::string name;
    std::string description;
    std::string file;     // module file of the test function (a ".squ" file for a subsequence step)
    std::string function; // test function name
    std::string setupFile;
    std::string setupFunction;
    std::string cleanupFile;
    std::string cleanupFunction;

    std::string params; // the test's input text (a sequence-level function's parameters); empty = none
    std::string setupParams;
    std::string cleanupParams;

    short runMode = 0; // TXStepRunMode
    double lowLimit = 0.0;
    double highLimit = 0.0;
    short compareType = 12;     // TXCompareType; TX_COMP_NONE
    short passAction = 0;       // TXAction after PASS
    short failAction = 0;       // TXAction after FAIL
    int maxLoops = 0;           // loop limit of a Loop action
    int loopCount = 0;          // loops done so far (run engine)
    short kind = 0;             // TXStepKind
    int gotoTarget = -1;        // 0-based index of a goto's target step
    std::string gotoTargetName; // name of the target step as read from the file
    int failsSequence = 1;      // "Sequence fails on test fail"
    short loadMode = 1;         // own TXLoadMode (1 or 2), used when the sequence's load mode is 3
    short reportMode = 0;       // TXInheritMode of a subsequence step for reports
    short dbMode = 0;           // TXInheritMode of a subsequence step for database options
    short suppressReport = 0;
    short suppressDb = 0;
    short breakpoint = 0;
    int subsequence = -1; // id of the opened subsequence of a subsequence step
};

// One loaded sequence. The steps are kept in order in a vector (step n is steps[n - 1]);
// currentStep points at one of them or is null.
struct TXSequence {
    std::vector<std::unique_ptr<TXStep>> steps;
    TXStep *currentStep = nullptr;         // the step attributes, TX_RunTest and the runner act on
    std::unique_ptr<TXStep> preSeqFunc;    // pre-sequence setup
    std::unique_ptr<TXStep> postSeqFunc;   // post-sequence cleanup
    std::unique_ptr<TXStep> loadSeqFunc;   // load-sequence setup
    std::unique_ptr<TXStep> unloadSeqFunc; // unload-sequence cleanup
    int declaredStepCount = 0;             // "Size" a sequence file declared; not the step count
    std::optional<std::string> description;
    std::optional<std::string> reportFile;
    short reportMode = 0; // TXReportMode
    short reportLock = 1;
    std::optional<std::string> fileName; // none for a sequence never saved
    std::optional<std::string> generalPurpose;
    int modified = 0;
    // One tree per step, in step order (null = no precondition); empty when the sequence has none.
    std::vector<std::unique_ptr<PCNode>> preconditions;
    // Owned options; null only while the sequence runs as a subsequence whose step suppresses
    // database output.
    std::unique_ptr<TXDBInfo> dbInfo;
    int id = -1;
    int legacyFile = 0; // 1 when read from a legacy binary file
    int loadCount = 1;  // opens of the same file sharing this record
    short running = 0;  // 1 while the sequence runs
    short loadMode = 1; // TXLoadMode
    int runRoot = 0;    // 1 while the sequence is the top of a run
    int parentSeq = -1; // calling sequence while it runs as a subsequence

    int stepCount() const { return static_cast<int>(steps.size()); }
    // Step n (1-based) or null.
    TXStep *step(int n) const { return n >= 1 && n <= stepCount() ? steps[n - 1].get() : nullptr; }
    // 1-based number of a step of this sequence, 0 when it is not one of its steps (or null).
    int stepNumber(const TXStep *s) const;
    // Sequence-level function slot of (isLoad, isPre).
    std::unique_ptr<TXStep> &prePostSlot(int isLoad, int isPre);
};

// Fresh record of a new sequence: defaults of every field and default database options.
std::unique_ptr<TXSequence> TXNewSequenceRecord(int id, int loadCount);
// Points a registered sequence's node at another record (the old one is freed): 1, or -1.
int TX_ReplaceSequenceRec(int seqId, std::unique_ptr<TXSequence> record);
// The comparison of a step's limits with a result (see TX_CheckLimits): 1 fails, 0 passes.
int TXCheckStepLimits(const TXStep &step, TXTestData *data);
// Limit text of a comparison as a std::string (see TX_GenerateCompareTypeString).
std::string TXCompareTypeString(int compType, double low, double high);
// Deep copy of a precondition node with its members and following siblings (throws std::bad_alloc).
std::unique_ptr<PCNode> TXCopyPreconditionTree(const PCNode *tree);
// A limit value in the shared number format (see TX_FormatLimitValue).
std::string TXFormatLimitValue(double value);
