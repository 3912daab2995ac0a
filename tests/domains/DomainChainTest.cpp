// Long chains of domains, each derived from the one before it: the walks
// along the chain (index lists, determination, condition use) must neither
// exhaust the stack nor grow with the square of the length, and the chain
// must keep the substitution made near its start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

// D0 has i = 1 .. 10, D1 narrows it to i = 2 .. 5, and every further domain
// refers to the one before it; the operator on the last one squares i, so
// s = 4 + 9 + 16 + 25 = 54 whatever the length.
std::string ChainSource(int length) {
    std::string text = "MAIN PART P.\nBEGIN\n  D0 : (i = 1 .. 10).\n  D1 : (D0) / i = 2 .. 5.\n";
    for (int k = 2; k <= length; ++k)
        text += "  D" + std::to_string(k) + " : (D" + std::to_string(k - 1) + ").\n";
    const std::string last = "D" + std::to_string(length);
    text += "  VARIABLE x DEFINED ON " + last + ".\n  FOR " + last + " ASSUME x = i * i.\n";
    text += "  VARIABLE s REAL.\n  s = SUM((" + last + ") x).\n  OUTPUT s (F10.1).\nEND PART.\n";
    return text;
}

class DomainChainTest : public ::testing::TestWithParam<int> {};

TEST_P(DomainChainTest, ChecksTranslatesAndComputesTheSum) {
    const int length = GetParam();
    TempDir dir;
    dir.Write("chain.hop", ChainSource(length));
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

INSTANTIATE_TEST_SUITE_P(Lengths, DomainChainTest, ::testing::Values(3, 40000),
                         [](const auto& info) { return "Length" + std::to_string(info.param); });

}  // namespace
