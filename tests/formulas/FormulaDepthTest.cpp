// Long operator chains from the command line: every walk of a formula
// recurses along its depth, so chains deeper than the limit are refused with
// their own message (never a stack overflow), and chains up to the limit go
// through the whole pipeline into a program that computes their value.
#include <gtest/gtest.h>

#include <string>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

constexpr int kLimit = 4000;

// x = - - ... - 1.0 (count minus signs) or x = 1.0 + ... + 1.0 (count pluses).
std::string ChainSource(bool negations, int count) {
    std::string expression;
    if (negations) {
        for (int i = 0; i < count; ++i)
            expression += "- ";
        expression += "1.0";
    } else {
        expression = "1.0";
        for (int i = 0; i < count; ++i)
            expression += " + 1.0";
    }
    return "MAIN PART P.\nBEGIN\n  VARIABLE x REAL.\n  x = " + expression + ".\n  OUTPUT x (F10.1).\nEND PART.\n";
}

struct ChainCase {
    const char* name;
    bool negations;
    int count;
    const char* target;
    int column;  // of the operator reported, 0 when the chain is accepted
};

void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

class FormulaDepthTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FormulaDepthTest, RefusesChainsDeeperThanTheLimit) {
    const ChainCase& c = GetParam();
    TempDir dir;
    dir.Write("t.hop", ChainSource(c.negations, c.count));
    const ProcessResult r = RunVelixplus({"-t", c.target, "t.hop"}, dir.Path());
    const std::string output = std::string("t.") + (std::string(c.target) == "CSEQ" ? "cc" : "for");
    if (c.column == 0) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(dir.Exists(output));
        return;
    }
    EXPECT_EQ(r.exitCode, 9) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err, "Error: file t.hop, line 4, col " + std::to_string(c.column) +
                         ": Expression is nested too deeply: more than 4000 operations inside each other\n");
    EXPECT_FALSE(dir.Exists(output));
}

// "  x = " puts the first operator at column 7; each " + 1.0" is 6 columns and
// the first refused sum is the one that closes the 4001st operation.
// clang-format off
const ChainCase kCases[] = {
    {"NegationsAtTheLimitC", true, kLimit, "CSEQ", 0},
    {"SumsAtTheLimitFortran", false, kLimit, "FSEQ", 0},
    {"NegationsBeyondTheLimitC", true, kLimit + 1, "CSEQ", 7},
    {"SumsBeyondTheLimitC", false, kLimit + 1, "CSEQ", 10 + 6 * kLimit + 1},
    {"Negations34000C", true, 34000, "CSEQ", 7 + 2 * (34000 - kLimit - 1)},
    {"Negations34000Fortran", true, 34000, "FSEQ", 7 + 2 * (34000 - kLimit - 1)},
    {"Sums34000C", false, 34000, "CSEQ", 10 + 6 * kLimit + 1},
    {"Sums34000Fortran", false, 34000, "FSEQ", 10 + 6 * kLimit + 1},
    {"Negations100000C", true, 100000, "CSEQ", 7 + 2 * (100000 - kLimit - 1)},
    {"Sums100000Fortran", false, 100000, "FSEQ", 10 + 6 * kLimit + 1},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Chains, FormulaDepthTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Chains at the limit compute their value: 4000 negations of 1.0 give 1.0,
// 4001 terms of 1.0 give 4001.0.
TEST(FormulaDepth, ChainsAtTheLimitComputeTheirValue) {
    TempDir dir;
    dir.Write("neg.hop", ChainSource(true, kLimit));
    dir.Write("sum.hop", ChainSource(false, kLimit));
    const ProcessResult r = RunVelixplus({"-t", "CSEQ", "neg.hop", "sum.hop"}, dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const struct {
        const char* name;
        const char* value;
    } programs[] = {{"neg", "x=       1.0\n"}, {"sum", "x=    4001.0\n"}};
    for (const auto& program : programs) {
        const std::string source = std::string(program.name) + ".cc";
        const ProcessResult cc =
            RunProcess("gcc", {"-x", "c", source, "-o", program.name, "-lm"}, dir.Path());
        ASSERT_EQ(cc.exitCode, 0) << cc.both;
        const ProcessResult run = RunProcess(dir.File(program.name), {}, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.both;
        EXPECT_EQ(run.out, program.value);
    }
}
// clang-format on

}  // namespace
