// Limit values through the limits dialog, and an apply that fails leaving the sequence alone.
#include "editor_fixture.h"
#include "editor_internal.h"
#include "temp_dir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace editortest {
namespace {

using ui_testing::CtrlText;
using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// Limit values are followed from typed or stored form through the limits dialog into the sequence,
// then a failing apply is checked for leaving no trace. The dialog tests queue a script and let
// RunEditor play it, while EdSeqParseLimit is also called directly, without an editor. Values are
// compared here by their bytes because == treats 0.0 and -0.0 as equal and would miss a lost sign.
// The failure test records the step pointer and the number of open sequences before the run and
// compares them afterwards.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(EditorTest, TheLimitsDialogShowsAndKeepsEveryFiniteValueExactly) {
    struct Case {
        double value;
        const char *shown;
    };
    // The values strain the conversion to text: 1.0000005 would become "1" with six significant
    // digits, 1e300 needs an exponent, and -0.0 has to keep its sign.
    const Case cases[] = {{2e-7, "2e-07"}, {1.0000005, "1.0000005"}, {1e300, "1e+300"}, {-0.0, "-0"}};
    AddSteps({{"A"}, {"B"}, {"C"}, {"D"}});
    for (int n = 1; n <= 4; ++n) {
        TX_SetSeqAttribute(seqId_, n, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_GELE);
        TX_SetSeqAttribute(seqId_, n, TX_STEP_ATTR_LOW_LIMIT, cases[n - 1].value);
        // The high limit is the negated low one, so both fields are tested with both signs. Low
        // may then lie above high, as with 1e300 and -1e300, and the dialog must accept that too.
        TX_SetSeqAttribute(seqId_, n, TX_STEP_ATTR_HIGH_LIMIT, -cases[n - 1].value);
    }
    OperatorScript script;
    for (int i = 0; i < 4; ++i) {
        Select(script, i);
        Commit(script, EDSEQ_TESTATTR, TESTATTR_LIMITS);
        // The case is copied into the lambda because it runs later, inside RunEditor, when the
        // loop is over.
        script.Then([c = cases[i]] {
            EXPECT_EQ(CtrlText(Panel(EDSEQ_LIMITS), LIMITS_LOW), c.shown);
            // Negating the text removes a leading minus or adds one: "2e-07" becomes "-2e-07", and
            // "-0" becomes "0".
            const std::string negated = c.shown[0] == '-' ? c.shown + 1 : std::string("-") + c.shown;
            EXPECT_EQ(CtrlText(Panel(EDSEQ_LIMITS), LIMITS_HIGH), negated);
        });
        Commit(script, EDSEQ_LIMITS, LIMITS_OK); // unchanged
    }
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(Seq()->stepCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // OK was pressed without any typing, so a difference in even one bit means that the trip
        // through the text lost something.
        EXPECT_TRUE(SameBits(Seq()->steps[i]->lowLimit, cases[i].value)) << cases[i].shown;
        EXPECT_TRUE(SameBits(Seq()->steps[i]->highLimit, -cases[i].value)) << cases[i].shown;
    }
}

TEST_F(EditorTest, TypedLimitsTakeExponentsAndTextThatIsNoNumberKeepsTheDialogOpen) {
    AddSteps({{"A"}});
    PopupResponder popups;
    // One answer for each refused value: the text with the comma and the number that is too large.
    popups.Ok().Ok();
    OperatorScript script;
    Commit(script, EDSEQ_TESTATTR, TESTATTR_LIMITS);
    Set(script, EDSEQ_LIMITS, LIMITS_COMPARE_TYPE, TX_COMP_GTLT);
    // Blanks on either side, a plus sign and an exponent are all accepted, and the field is read
    // as 1.5e-9.
    SetText(script, EDSEQ_LIMITS, LIMITS_LOW, " +1.5e-9 ");
    SetText(script, EDSEQ_LIMITS, LIMITS_HIGH, "2,5");
    Commit(script, EDSEQ_LIMITS, LIMITS_OK);
    // The refusal leaves the dialog installed, so the next text goes into the same dialog and the
    // low limit typed before is kept.
    script.Then([] { EXPECT_TRUE(ui_testing::IsPopupInstalled(Panel(EDSEQ_LIMITS))); });
    SetText(script, EDSEQ_LIMITS, LIMITS_HIGH, "1e400"); // beyond any double
    Commit(script, EDSEQ_LIMITS, LIMITS_OK);
    SetText(script, EDSEQ_LIMITS, LIMITS_HIGH, "2.5E3");
    Commit(script, EDSEQ_LIMITS, LIMITS_OK);
    script.Then([] {
        EXPECT_FALSE(ui_testing::IsPopupInstalled(Panel(EDSEQ_LIMITS)));
        // The attribute panel must show the new limits as soon as the dialog closes, before the
        // editor's own OK. 2.5E3 is 2500.
        EXPECT_EQ(CtrlText(Panel(EDSEQ_TESTATTR), TESTATTR_LIMIT_TEXT),
                  TXCompareTypeString(TX_COMP_GTLT, 1.5e-9, 2500.0));
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[0].title, "Limit Error");
    EXPECT_EQ(popups.Records()[0].text, "The high limit \"2,5\" is not a finite number.");
    EXPECT_EQ(popups.Records()[1].text, "The high limit \"1e400\" is not a finite number.");
    EXPECT_EQ(Seq()->steps[0]->lowLimit, 1.5e-9);
    EXPECT_EQ(Seq()->steps[0]->highLimit, 2500.0);
}

TEST(EditorLimitText, OnlyWholeFiniteNumbersAreLimits) {
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // Surrounding white space and one sign are allowed, but the whole text must be a finite
    // decimal number. The standard strtod would take "inf", "nan" and "0x10" as well, and would
    // stop before the V of "1.5V", so these cases need checks of their own.
    const Case cases[] = {
        {"0", true, 0.0},  {"-2.5e-3", true, -2.5e-3}, {"+7", true, 7.0},   {"\t3 ", true, 3.0},
        {"", false, 0},    {"  ", false, 0},           {"1.5V", false, 0},  {"inf", false, 0},
        {"nan", false, 0}, {"+-1", false, 0},          {"1e309", false, 0}, {"0x10", false, 0}};
    for (const Case &c : cases) {
        // The starting value 42 shows whether a refused text leaves the caller's variable
        // untouched.
        double value = 42.0;
        EXPECT_EQ(EdSeqParseLimit(c.text, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 42.0) << '"' << c.text << '"';
    }
}

TEST_F(EditorTest, AnApplyThatCannotBindLeavesTheSequenceAsItWas) {
    // A subsequence file that calls itself cannot be opened: binding the new steps fails.
    testsupport::TempDir dir;
    // The only step of this sequence is a subsequence that names the very file it is saved in, so
    // the path must be known before the step is added.
    const std::string broken = dir.file("self.squ");
    const int self = TX_NewSequence();
    ASSERT_EQ(TX_AddTestNext(self, "Self", "", broken.c_str(), "", "", "", "", ""), 0);
    TX_SetSeqAttribute(self, 1, TX_STEP_ATTR_KIND, TX_STEP_SUBSEQ);
    ASSERT_EQ(TX_SaveSequenceFile(broken.c_str(), self), 0);
    // The helper sequence is removed before the sequences are counted below, so only what the
    // editor opens can change the count.
    TX_UnregisterSequence(self);
    AddSteps({{"A"}, {"B"}});
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_GENERAL_PURPOSE, "kept");
    // Loading binds the functions of both steps now, which gives the failed apply something to
    // lose.
    ASSERT_EQ(TX_LoadTests(seqId_, TX_LOAD_PRELOAD), 0);
    // The address serves only for comparison: the same pointer afterwards means that the step was
    // not rebuilt.
    const TXStep *first = Seq()->steps[0].get();
    const int sequences = TX_GetNumSeqIds();
    PopupResponder popups;
    // Ok answers the loading error, and Yes answers the discard question, since Cancel comes with
    // the inserted step still pending.
    popups.Ok().Yes();
    OperatorScript script;
    Select(script, 1);
    Commit(script, EDSEQ_EDITOR, EDITOR_INSERT_SUBSEQ);
    TypeName(script, "Sub");
    SetText(script, EDSEQ_TESTATTR, TESTATTR_FILE, broken.c_str());
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    script.Then([sequences, first] {
        EXPECT_TRUE(ui_testing::IsPopupInstalled(Panel(EDSEQ_EDITOR))); // the editor stays open
        // The edit copy keeps its three steps for the operator to correct, while any sequence
        // opened during the attempt has been released again.
        EXPECT_EQ(gNumTestsInSeqEd, 3);
        EXPECT_EQ(TX_GetNumSeqIds(), sequences);
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    ASSERT_GE(popups.Count(), 1u);
    EXPECT_EQ(popups.Records()[0].title, "Loading Tests Error") << popups.Records()[0].text;
    EXPECT_EQ(Seq()->steps[0].get(), first);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Seq()->generalPurpose.value_or("(none)"), "kept");
    EXPECT_NE(Seq()->steps[0]->testFunc, nullptr); // still bound
    EXPECT_EQ(TX_GetNumSeqIds(), sequences);
}

} // namespace
} // namespace editortest
