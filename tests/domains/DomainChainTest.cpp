// Long chains of domains, each derived from the one before it: the walks
// along the chain (index lists, determination, condition use) must neither
// exhaust the stack nor grow with the square of the length, and the chain
// must keep the substitution made near its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

struct Chain {
    int length;
    // Declared from the last link back to D0, each domain before the one it
    // derives from.
    bool reversed;
};

void PrintTo(const Chain& c, std::ostream* out) { *out << c.length << (c.reversed ? " reversed" : ""); }

// D0 has i = 1 .. 10, D1 narrows it to i = 2 .. 5, and every further domain
// refers to the one before it; the operator on the last one squares i, so
// s = 4 + 9 + 16 + 25 = 54 whatever the length and the order.
std::string ChainSource(const Chain& chain) {
    std::vector<std::string> declarations = {"  D0 : (i = 1 .. 10).\n", "  D1 : (D0) / i = 2 .. 5.\n"};
    for (int k = 2; k <= chain.length; ++k)
        declarations.push_back("  D" + std::to_string(k) + " : (D" + std::to_string(k - 1) + ").\n");
    if (chain.reversed)
        std::reverse(declarations.begin(), declarations.end());
    std::string text = "MAIN PART P.\nBEGIN\n";
    for (const std::string& declaration : declarations)
        text += declaration;
    const std::string last = "D" + std::to_string(chain.length);
    text += "  VARIABLE x DEFINED ON " + last + ".\n  FOR " + last + " ASSUME x = i * i.\n";
    text += "  VARIABLE s REAL.\n  s = SUM((" + last + ") x).\n  OUTPUT s (F10.1).\nEND PART.\n";
    return text;
}

class DomainChainTest : public ::testing::TestWithParam<Chain> {};

TEST_P(DomainChainTest, ChecksTranslatesAndComputesTheSum) {
    TempDir dir;
    dir.Write("chain.hop", ChainSource(GetParam()));
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult check = RunVelixplus({"-check-syntax", "chain.hop"}, dir.Path());
    ASSERT_EQ(check.exitCode, 0) << check.err.substr(0, 2000);
    const ProcessResult translate = RunVelixplus({"-t", "CSEQ", "chain.hop"}, dir.Path());
    ASSERT_EQ(translate.exitCode, 0) << translate.err.substr(0, 2000);
    // A bound on a hang or a quadratic walk, with a wide margin for a busy
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));

    const ProcessResult cc = RunProcess("gcc", {"-x", "c", "chain.cc", "-o", "chain", "-lm"}, dir.Path());
    ASSERT_EQ(cc.exitCode, 0) << cc.both.substr(0, 2000);
    const ProcessResult run = RunProcess(dir.File("chain"), {}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.both;
    EXPECT_EQ(run.out, "s=      54.0\n");
}

INSTANTIATE_TEST_SUITE_P(Lengths, DomainChainTest,
                         ::testing::Values(Chain{3, false}, Chain{40000, false}, Chain{3, true}, Chain{40000, true}),
                         [](const auto& info) {
                             return "Length" + std::to_string(info.param.length) +
                                    (info.param.reversed ? "Reversed" : "");
                         });

// Domains that derive from each other in a cycle are reported, whichever of
// them the determination meets first.
TEST(DomainCycleTest, IsReportedOnce) {
    TempDir dir;
    dir.Write("cycle.hop",
              "MAIN PART P.\nBEGIN\n  D1 : (D3).\n  D2 : (D1).\n  D3 : (D2).\n  D4 : (i = 1 .. 3).\n"
              "  VARIABLE x DEFINED ON D4.\n  FOR D4 ASSUME x = i.\nEND PART.\n");
    const ProcessResult check = RunVelixplus({"-check-syntax", "cycle.hop"}, dir.Path());
    EXPECT_NE(check.exitCode, 0);
    EXPECT_EQ(check.err, "Error: file cycle.hop, line 3, col 3: Interdependence founded while determine 'D1'\n");
}

}  // namespace
