// The plans of small scopes: which items share a group, in which order the
// groups come, and the messages of the calculation check, with their places.
#include <gtest/gtest.h>

#include <string>

#include "AnalysisHarness.h"

namespace {

// One row of the table: a source and everything analysis must leave for it. The strings are
// compared whole, so a row fixes the order of items inside a group, the order of groups and the
// order of messages.
struct PlanCase {
    // Becomes the last piece of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, which is what googletest accepts there.
    const char* name;
    // The statements of main part M, without its header and without the last END PART. A row with
    // a second part closes M itself and leaves the second one open: in PartCalledByCompute the END
    // PART. added at the end closes Twice. An empty text is allowed and gives the plan "M:" with
    // no groups.
    const char* source;
    // Every plan line, outer scopes first.
    const char* plans;
    // Every message in its console form.
    const char* messages;
    // Warnings leave this true, errors make it false. OneCoupleHalfIsPartial gets a warning about
    // x and expects true; ReadWithoutWriter gets errors about a and expects false.
    bool ok;
};

// googletest finds this through the argument's namespace, so it must stay beside PlanCase. Without
// it a failure would show the bytes of the struct instead of the row's name.
void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }

const char* const kHead = "MAIN PART M.\nBEGIN\n";

// The conversion to std::string has to come first, as two character pointers cannot be added. Each
// non-empty source ends with a newline, which puts the closing END PART. on a line of its own.
std::string Source(const PlanCase& c) { return std::string(kHead) + c.source + "END PART.\n"; }

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, GroupsAndMessages) {
    const PlanCase& c = GetParam();
    // Local to the test, so it is gone before the next row builds its own; the messages of two
    // live harnesses would meet in the same context.
    AnalysisHarness harness(Source(c));
    // Asks for analysed() rather than ok(), because rows such as SelfReadIsAStrongComponent expect
    // an error and still have a plan to compare. A source that stops in an earlier phase ends the
    // test here, with its messages as the reason.
    ASSERT_TRUE(harness.analysed()) << harness.Messages();
    EXPECT_EQ(harness.Plans(), c.plans);
    EXPECT_EQ(harness.Messages(), c.messages);
    EXPECT_EQ(harness.ok(), c.ok);
}

// clang-format off
const PlanCase kCases[] = {
    {"IndependentShareAGroup",
     "  VARIABLE a, b, c.\n"
     "  c = a + b.\n"
     "  a = 1.\n"
     "  b = 2.\n"
     "  OUTPUT c.\n",
     "M: {ASSUME@5 ASSUME@6} {ASSUME@4} {OUTPUT@7}\n", "", true},
    {"ChainAgainstSourceOrder",
     "  VARIABLE a, b, c.\n"
     "  c = b + 1.\n"
     "  b = a + 1.\n"
     "  a = 1.\n"
     "  OUTPUT c.\n",
     "M: {ASSUME@6} {ASSUME@5} {ASSUME@4} {OUTPUT@7}\n", "", true},
    {"SelfReadIsAStrongComponent",
     "  VARIABLE a.\n"
     "  a = a + 1.\n"
     "  OUTPUT a.\n",
     "M: {ASSUME@4} {OUTPUT@5}\n", "Error: file t.hop, line 4, col 3: Strong connected component not supported in this version of compiler (variable \'a\' at left and at right part of operator)\n", false},
    {"ReadWithoutWriter",
     "  VARIABLE a, b.\n"
     "  OUTPUT a.\n"
     "  b = a.\n",
     "M: {OUTPUT@4} {ASSUME@5}\n", "Error: file t.hop, line 4, col 10: Values of variable \'a\' are not defined, but used here\n"
     "Error: file t.hop, line 5, col 3: Values of variable \'a\' are not defined, but used here\n", false},
    {"PartlyCalculatedAcceptedInRelaxedPass",
     "  D : (i = 1 .. 10).\n"
     "  Left : D / i = 1 .. 5.\n"
     "  VARIABLE x DEFINED ON D.\n"
     "  FOR Left ASSUME x = 1.\n"
     "  OUTPUT x ON D.\n",
     "M: {ASSUME@6} {OUTPUT@7}\n", "Warning: file t.hop, line 7, col 10: Values of variable \'x\' are not defined, but used here\n", true},
    {"TwoHalvesCoverTheDomain",
     "  D : (i = 1 .. 10).\n"
     "  Left : D / i = 1 .. 5.\n"
     "  Right : D / i = 6 .. 10.\n"
     "  VARIABLE x DEFINED ON D.\n"
     "  OUTPUT x ON D.\n"
     "  FOR Right ASSUME x = 2.\n"
     "  FOR Left ASSUME x = 1.\n",
     "M: {ASSUME@8 ASSUME@9} {OUTPUT@7}\n", "", true},
    {"OppositeCouplesCoverTheirParent",
     "  D : (i = 1 .. 10).\n"
     "  Low, High : D / i < 6.\n"
     "  VARIABLE x DEFINED ON D.\n"
     "  OUTPUT x ON D.\n"
     "  FOR High ASSUME x = 2.\n"
     "  FOR Low ASSUME x = 1.\n",
     "M: {ASSUME@7 ASSUME@8} {OUTPUT@6}\n", "", true},
    {"OneCoupleHalfIsPartial",
     "  D : (i = 1 .. 10).\n"
     "  Low, High : D / i < 6.\n"
     "  VARIABLE x DEFINED ON D.\n"
     "  FOR Low ASSUME x = 1.\n"
     "  OUTPUT x ON D.\n",
     "M: {ASSUME@6} {OUTPUT@7}\n", "Warning: file t.hop, line 7, col 10: Values of variable \'x\' are not defined, but used here\n", true},
    {"BlockKeepsSourceOrder",
     "  VARIABLE s, t, u.\n"
     "  #\n"
     "    u = 1.\n"
     "    t = s + 1.\n"
     "    s = 1.\n"
     "  #\n"
     "  OUTPUT u.\n",
     "M: {#@4} {OUTPUT@9}\n#@4: {ASSUME@5} {ASSUME@7}\n", "Error: file t.hop, line 6, col 5: Values of variable \'s\' are not defined, but used here\n", false},
    {"ParallelBlockAfterItsInputs",
     "  VARIABLE s, t, u.\n"
     "  #\n"
     "    @ t = s + 1. u = s + 2. @\n"
     "  #\n"
     "  OUTPUT t, u.\n"
     "  s = 1.\n",
     "M: {ASSUME@8} {#@4} {OUTPUT@7 OUTPUT@7}\n#@4: {@@5}\n@@5: {ASSUME@5} {ASSUME@5}\n", "", true},
    {"Iteration",
     "  VARIABLE s INTEGER.\n"
     "  VARIABLE a.\n"
     "  ITERATION s ON t.\n"
     "    INITIAL s = a :\n"
     "    END INITIAL\n"
     "    s = s[t - 1] + 1.\n"
     "    EXIT WHEN s > 10.\n"
     "  END ITERATION t.\n"
     "  OUTPUT s.\n"
     "  a = 2.\n",
     "M: {ASSUME@12} {ITERATION@5} {OUTPUT@11}\nITERATION@5: {BOUNDARY@1} {INITIAL@6} {ASSUME@8} {EXIT@9}\nBOUNDARY@1:\nINITIAL@6: {ASSUME@6}\n", "", true},
    {"PartCalledByCompute",
     "  VARIABLE x, y.\n"
     "  OUTPUT y.\n"
     "  COMPUTE Twice(x RESULT y).\n"
     "  x = 1.\n"
     "END PART.\n"
     "PART Twice. a RESULT b\n"
     "BEGIN\n"
     "  VARIABLE a, b.\n"
     "  b = a * 2.\n",
     "M: {ASSUME@6} {ASSUME@5} {OUTPUT@4}\nTwice: {ASSUME@11}\n", "", true},
    {"ResultParameterNotCalculated",
     "  VARIABLE x.\n"
     "  x = 1.\n"
     "END PART.\n"
     "PART P. RESULT b\n"
     "BEGIN\n"
     "  VARIABLE b.\n",
     "M: {ASSUME@4}\nP:\n", "Error: file t.hop, line 8, col 12: Formal RESULT parameter \'b\' was not completely calculated\n", false},
    {"ResultParameterPartlyCalculated",
     "  VARIABLE x.\n"
     "  x = 1.\n"
     "END PART.\n"
     "PART P. RESULT b\n"
     "BEGIN\n"
     "  D : (i = 1 .. 10).\n"
     "  Left : D / i = 1 .. 5.\n"
     "  VARIABLE b DEFINED ON D.\n"
     "  FOR Left ASSUME b = 1.\n",
     "M: {ASSUME@4}\nP: {ASSUME@11}\n", "Warning: file t.hop, line 10, col 12: Formal RESULT parameter \'b\' was not completely calculated\n", true},
    {"BoundaryAndInitialFirst",
     "  VARIABLE s, e.\n"
     "  ITERATION s ON t.\n"
     "    BOUNDARY\n"
     "      e = 1.\n"
     "    END BOUNDARY\n"
     "    INITIAL s = 0 :\n"
     "    END INITIAL\n"
     "    s = s[t - 1] + e.\n"
     "    EXIT WHEN s > 10.\n"
     "  END ITERATION t.\n"
     "  OUTPUT s, e.\n",
     "M: {ITERATION@4} {OUTPUT@13 OUTPUT@13}\nITERATION@4: {BOUNDARY@5} {INITIAL@8} {ASSUME@10} {EXIT@11}\nBOUNDARY@5: {ASSUME@6}\nINITIAL@8: {ASSUME@8}\n", "", true},
    {"IterationBodyFailsWithoutExitGroup",
     "  VARIABLE s, b.\n"
     "  ITERATION s ON t.\n"
     "    INITIAL s = 0 :\n"
     "    END INITIAL\n"
     "    s = s[t - 1] + b.\n"
     "    EXIT WHEN s > 10.\n"
     "  END ITERATION t.\n",
     "M: {ITERATION@4}\nITERATION@4: {BOUNDARY@1} {INITIAL@5} {ASSUME@7}\nBOUNDARY@1:\nINITIAL@5: {ASSUME@5}\n", "Error: file t.hop, line 7, col 5: Values of variable \'b\' are not defined, but used here\n", false},
    {"JacobiRelaxation",
     "  Square : (i = 1 .. 6; j = 1 .. 6).\n"
     "  Inner : (i = 2 .. 5; j = 2 .. 5).\n"
     "  Top : (i = 1; j = 1 .. 6).\n"
     "  Bottom : (i = 6; j = 1 .. 6).\n"
     "  Left : (i = 2 .. 5; j = 1).\n"
     "  Right : (i = 2 .. 5; j = 6).\n"
     "  VARIABLE u DEFINED ON Square.\n"
     "  VARIABLE change.\n"
     "  OUTPUT u ON Square.\n"
     "  ITERATION u (uOld), change ON t.\n"
     "    BOUNDARY\n"
     "      FOR Top; Bottom ASSUME u = j.\n"
     "      FOR Left; Right ASSUME u = i.\n"
     "    END BOUNDARY\n"
     "    INITIAL change = 1 :\n"
     "      FOR Inner ASSUME u = 0.\n"
     "    END INITIAL\n"
     "    change = MAX((Inner) abs(u - uOld)).\n"
     "    FOR Inner ASSUME u = (uOld[i = i - 1] + uOld[i = i + 1] + uOld[j = j - 1] + uOld[j = j + 1]) * 0.25.\n"
     "    EXIT WHEN change < 0.001.\n"
     "  END ITERATION t.\n",
     "M: {ITERATION@12} {OUTPUT@11}\nITERATION@12: {BOUNDARY@13} {INITIAL@17} {ASSUME@21} {ASSUME@20} {EXIT@22}\n"
     "BOUNDARY@13: {ASSUME@14 ASSUME@15}\nINITIAL@17: {ASSUME@17 ASSUME@18}\n",
     "", true},
    // y stays partly calculated through a relaxed pass that accepts nothing;
    // the first waiting item then comes after a placed one, and y is ready
    // once the placing of a completes x.
    {"StuckItemAfterRelaxedPass",
     "  D : (i = 1 .. 10).\n"
     "  Left : D / i = 1 .. 5.\n"
     "  Right : D / i = 6 .. 10.\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  VARIABLE a, b, c.\n"
     "  c = 1.\n"
     "  a = b + 1.\n"
     "  b = a + 1.\n"
     "  FOR D ASSUME y = x + a.\n"
     "  OUTPUT y ON D.\n"
     "  FOR Left ASSUME x = c.\n"
     "  FOR Right ASSUME x = a.\n",
     "M: {ASSUME@8} {ASSUME@13} {ASSUME@9} {ASSUME@10 ASSUME@14} {ASSUME@11} {OUTPUT@12}\n",
     "Warning: file t.hop, line 11, col 16: Values of variable \'x\' are not defined, but used here\n"
     "Error: file t.hop, line 9, col 3: Values of variable \'b\' are not defined, but used here\n", false},
    {"EmptyScope", "", "M:\n", "", true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Scheduler, PlanTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
