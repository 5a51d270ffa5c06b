// The text preconditions of a single-step run: the step's precondition in its text form, judged
// against the results of earlier step runs (Test_PF).
#include "run_internal.h"

#include <string>
#include <string_view>

std::vector<int> Test_PF;

namespace txrun {

namespace {

constexpr std::string_view kMemberIndent = "  ";

int StepResult(int stepNumber) {
    if (stepNumber < 1 || stepNumber >= static_cast<int>(Test_PF.size()))
        return kTestPFNotRun;
    return Test_PF[static_cast<size_t>(stepNumber)];
}

// The first step (1 to the step count) with the name; 0 when there is none.
int StepNamed(const TXSequence &seq, std::string_view name) {
    for (int n = 1; n <= seq.stepCount(); ++n)
        if (seq.step(n)->name == name)
            return n;
    return 0;
}

// A condition line: "PASS" or "FAIL", one blank and a step name. It holds when the named step's last
// result is PASS, or FAIL, as the word says; a step that did not run, or a name that names no step,
// does not hold.
bool ConditionHolds(const TXSequence &seq, std::string_view line) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return false;
    const std::string_view word = line.substr(0, blank);
    const int stepNumber = StepNamed(seq, line.substr(blank + 1));
    if (stepNumber == 0)
        return false;
    const int result = StepResult(stepNumber);
    return (word == "PASS" && result == TX_RESULT_PASS) || (word == "FAIL" && result == TX_RESULT_FAIL);
}

// The member lines of the top group: the lines after the header with exactly one level of
// indentation, without it. Lines of a nested group's members are not read; the nested group's own
// line is a member that does not hold.
std::vector<std::string_view> TopGroupMembers(std::string_view text) {
    std::vector<std::string_view> members;
    size_t pos = text.find('\n');
    while (pos != std::string_view::npos && pos + 1 < text.size()) {
        const size_t start = pos + 1;
        pos = text.find('\n', start);
        std::string_view line =
            text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start);
        if (line.substr(0, kMemberIndent.size()) != kMemberIndent)
            continue;
        line.remove_prefix(kMemberIndent.size());
        if (!line.empty() && line.front() != ' ')
            members.push_back(line);
    }
    return members;
}

bool GroupHolds(const TXSequence &seq, std::string_view text, bool all) {
    const std::vector<std::string_view> members = TopGroupMembers(text);
    if (members.empty())
        return false; // an empty group lets nothing run
    for (std::string_view member : members) {
        const bool holds = ConditionHolds(seq, member);
        if (all && !holds)
            return false;
        if (!all && holds)
            return true;
    }
    return all;
}

} // namespace

bool TextPreconditionsHold(int seqId, int stepNumber) {
    const std::string text = PreconditionText(seqId, stepNumber);
    const TXSequence *seq = TX_FindSequence(seqId);
    if (text.empty() || !seq)
        return true;
    const std::string_view view(text);
    const std::string_view firstLine = view.substr(0, view.find('\n'));
    const std::string_view firstWord = firstLine.substr(0, firstLine.find(' '));
    if (firstWord == "ALL")
        return GroupHolds(*seq, view, true);
    if (firstWord == "ANY")
        return GroupHolds(*seq, view, false);
    return ConditionHolds(*seq, firstLine);
}

void StoreStepResult(int stepNumber, int result) {
    if (stepNumber < 1)
        return;
    if (stepNumber >= static_cast<int>(Test_PF.size()))
        Test_PF.resize(static_cast<size_t>(stepNumber) + 1, kTestPFNotRun);
    Test_PF[static_cast<size_t>(stepNumber)] = result;
}

void ClearStepResults() {
    Test_PF.assign(Test_PF.size(), kTestPFNotRun);
}

} // namespace txrun
