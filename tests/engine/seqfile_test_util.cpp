/*
 * Turns a sequence into plain text so that tests can compare two of them with one string
 * comparison, and fills an empty sequence with varied data for such tests. SequenceText prints the
 * sequence fields, passes the four function slots to functionText and the steps to StepsText,
 * which in turn prints each step's preconditions through TreeText. BuildRichSequence adds steps
 * and functions through engine calls, then sets the other fields directly on the records, so the
 * sequence must already exist.
 */
#include "seqfile_test_util.h"

#include <cstdio>
#include <sstream>

namespace seqfiletest {

namespace {

// Two limits that agree to 16 significant digits print alike: 123456789.12345678 and
// 123456789.1234568 both give 123456789.1234568, so rounding in the file does not show as a
// difference.
std::string number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16g", v); // the precision files keep
    return text;
}

// The quotes keep a text that is present but empty ("") apart from an absent one (none).
std::string opt(const std::optional<std::string> &s) {
    return s ? "\"" + *s + "\"" : "none";
}

// Prints five of the step's fields; a difference in any other field of a slot's step does not show
// in the comparison.
void functionText(std::ostringstream &out, const char *slot, const TXStep *f) {
    out << slot << ": ";
    if (f)
        out << f->name << "|" << f->description << "|" << f->file << "|" << f->function << "|" << f->params;
    else
        out << "none";
    out << "\n";
}

} // namespace

// Siblings are followed by the loop and children by recursion, so the recursion goes as deep as
// the groups nest. A null node gives an empty string.
std::string TreeText(const PCNode *node) {
    std::string out;
    for (; node; node = node->next.get()) {
        if (!out.empty())
            out += ",";
        // Type 2 is a condition, 0 an ALL group and 1 an ANY group; any other value prints as
        // EMPTY instead of being dropped, so stray nodes stay visible.
        if (node->type == 2)
            out += std::string(node->required ? "PASS " : "FAIL ") + node->name + "@" +
                   std::to_string(node->stepIndex);
        else if (node->type == 0 || node->type == 1)
            out += std::string(node->type == 0 ? "ALL(" : "ANY(") + TreeText(node->child.get()) + ")";
        else
            out += "EMPTY";
    }
    return out;
}

std::string StepsText(const TXSequence &seq) {
    std::ostringstream out;
    for (int n = 1; n <= seq.stepCount(); ++n) {
        const TXStep &s = *seq.step(n);
        out << n << ": kind " << s.kind << " [" << s.name << "|" << s.description << "|" << s.file << "|"
            << s.function << "|" << s.setupFile << "|" << s.setupFunction << "|" << s.cleanupFile << "|"
            << s.cleanupFunction << "] params [" << s.params << "|" << s.setupParams << "|" << s.cleanupParams
            << "] cmp " << s.compareType << " " << number(s.lowLimit) << " " << number(s.highLimit) << " run "
            << s.runMode << " actions " << s.passAction << "/" << s.failAction << " loops " << s.maxLoops
            << " fails " << s.failsSequence << " load " << s.loadMode << " inherit " << s.reportMode << "/"
            << s.dbMode << " suppress " << s.suppressReport << "/" << s.suppressDb << " goto " << s.gotoTarget
            << " subseq " << s.subsequence;
        // Steps count from 1 but preconditions from 0. The list may be shorter than the steps, and
        // a missing entry prints the same {} as a null one.
        const size_t i = static_cast<size_t>(n - 1);
        out << " pre {" << (i < seq.preconditions.size() ? TreeText(seq.preconditions[i].get()) : "")
            << "}\n";
    }
    return out.str();
}

std::string SequenceText(const TXSequence &seq) {
    std::ostringstream out;
    // The file name, modified flag and load count are left out, since they differ between a built
    // sequence and the same one read back.
    out << "steps " << seq.stepCount() << " load " << seq.loadMode << " description " << opt(seq.description)
        << " gp " << opt(seq.generalPurpose) << " report " << opt(seq.reportFile) << " " << seq.reportMode
        << "/" << seq.reportLock << "\n";
    functionText(out, "pre", seq.preSeqFunc.get());
    functionText(out, "post", seq.postSeqFunc.get());
    functionText(out, "load", seq.loadSeqFunc.get());
    functionText(out, "unload", seq.unloadSeqFunc.get());
    out << StepsText(seq);
    const TXDBInfo &db = *seq.dbInfo;
    out << "db " << db.active << " [" << db.dataSourceName << "|" << db.separateDatabaseName << "|"
        << db.sequenceTableName << "|" << db.testTableName << "]";
    // The flags print without names, so a mismatch has to be traced by its position in this list.
    for (int flag : {db.storeDate, db.storeOperator, db.storeSeqRunOrder, db.storeSeqNameInSeqTable,
                     db.storeTestResults, db.storeFailed, db.storePassed, db.storeSkipped,
                     db.storeMeasurement, db.storeLimitSpec, db.storeOutputBuffer, db.storeErrorFlag,
                     db.storeErrorCode, db.storeErrorMessage, db.storeSeqNameInTestTable})
        out << " " << flag;
    out << "\n";
    return out.str();
}

namespace {

std::unique_ptr<PCNode> condition(int required, int index, const std::string &name) {
    auto n = std::make_unique<PCNode>();
    n->type = 2;
    n->required = required;
    n->stepIndex = index;
    n->name = name;
    return n;
}

// Takes over the first member together with all siblings linked behind it.
std::unique_ptr<PCNode> group(int type, std::unique_ptr<PCNode> first) {
    auto n = std::make_unique<PCNode>();
    n->type = type;
    n->child = std::move(first);
    return n;
}

} // namespace

void BuildRichSequence(int id) {
    TXSequence &seq = *TX_FindSequence(id);
    seq.description = "Rich \"sequence\"\twith\\escapes\nand a second line";
    seq.generalPurpose = "general purpose";
    seq.reportFile = "C:\\Reports\\cal report.txt";
    seq.reportMode = TX_REPORT_APPEND;
    seq.reportLock = 0;
    seq.loadMode = TX_LOAD_USE_TEST_LOADSPECS;
    const char *slots[4] = {"PreSeq", "PostSeq", "LoadSeq", "UnloadSeq"};
    // Each pair is isLoad, isPre, in the order of slots: {0, 1} is the function before the
    // sequence and {1, 0} the one at unload.
    const int flags[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        TX_AddPrePostTest(id, "", "", "C:\\mods\\seqfuncs.so", slots[i], flags[i][0], flags[i][1]);
        seq.prePostSlot(flags[i][0], flags[i][1])->params = std::string("params of ") + slots[i];
    }

    TX_AddTestNext(id, "Warm up", "Warm the unit", "C:\\mods\\cal.so", "WarmUp", "C:\\mods\\setup.so",
                   "Setup", "C:\\mods\\clean.so", "Cleanup");
    // Adding a step makes it the current one, so the pointer has to be fetched again after each
    // TX_AddTestNext.
    TXStep *s = seq.currentStep;
    s->params = "T1300";
    s->setupParams = "setup \"quoted\"";
    s->cleanupParams = "cleanup";
    s->compareType = TX_COMP_GELE;
    s->lowLimit = 0.1;
    s->highLimit = 123456789.12345678;
    s->runMode = TX_RUNMODE_FORCE_PASS;
    s->passAction = TX_ACTION_LOOP;
    s->failAction = TX_ACTION_STOP;
    s->maxLoops = 5;
    s->failsSequence = 0;
    s->loadMode = TX_LOAD_DYNAMIC;
    s->suppressReport = 1;

    TX_AddTestNext(id, "", "", "", "", "", "", "", "");
    s = seq.currentStep;
    s->kind = TX_STEP_GOTO;
    // Goto targets count from 0, so 3 is the fourth step, Level.
    s->gotoTarget = 3;

    TX_AddTestNext(id, "Sub", "Runs the levels", "C:\\seq\\levels.squ", "", "", "", "", "");
    s = seq.currentStep;
    s->kind = TX_STEP_SUBSEQ;
    s->reportMode = TX_INHERIT_OWN;
    s->dbMode = TX_INHERIT_SUPPRESS;
    s->suppressDb = 1;
    s->compareType = TX_COMP_LOG;

    TX_AddTestNext(id, "Level", "", "C:\\mods\\cal.so", "Level", "", "", "", "");
    s = seq.currentStep;
    s->params = "T2175";
    s->compareType = TX_COMP_LT;
    s->lowLimit = 1e-5;
    s->highLimit = -2.5;

    TX_AddTestNext(id, "Report", "", "C:\\mods\\cal.so", "Report", "", "", "", "");
    seq.currentStep->compareType = TX_COMP_EQ;
    seq.currentStep->highLimit = 1e300;

    // ALL OF (PASS Warm up, ANY OF (FAIL Sub, ALL OF (PASS Level)), FAIL Level) on step 5, a lone
    // condition on step 3 and a precondition on the goto.
    seq.preconditions.resize(5);
    // Built from the inside out, because each group takes ownership of its members; siblings are
    // linked before the move. Entry 4 becomes ALL(PASS Warm up@0,ANY(FAIL Sub@2,ALL(PASS
    // Level@3)),FAIL Level@3).
    auto inner = group(0, condition(1, 3, "Level"));
    auto anyOf = condition(0, 2, "Sub");
    anyOf->next = std::move(inner);
    auto members = condition(1, 0, "Warm up");
    members->next = group(1, std::move(anyOf));
    members->next->next = condition(0, 3, "Level");
    seq.preconditions[4] = group(0, std::move(members));
    seq.preconditions[2] = condition(1, 0, "Warm up");
    seq.preconditions[1] = group(1, condition(0, 0, "Warm up"));

    TXDBInfo &db = *seq.dbInfo;
    db.active = 1;
    // The database names are fixed char arrays, so each copy is bounded by its own size. The
    // quotes and the backslash in this one exercise escaping.
    std::snprintf(db.dataSourceName, sizeof db.dataSourceName, "%s", "DSN=Cal \"Station\";UID=a\\b");
    std::snprintf(db.separateDatabaseName, sizeof db.separateDatabaseName, "%s", "separate");
    std::snprintf(db.sequenceTableName, sizeof db.sequenceTableName, "%s", "SEQ_RES");
    std::snprintf(db.testTableName, sizeof db.testTableName, "%s", "TEST_RES");
    db.storeSeqRunOrder = 1;
    db.storeSeqNameInSeqTable = 1;
    db.storeDate = 0;
    db.storeMeasurement = 1;
    db.storeSkipped = 0;
    db.storeErrorMessage = 1;
    db.storeSeqNameInTestTable = 1;
}

} // namespace seqfiletest
