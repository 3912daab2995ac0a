// Long operator chains, up to the deepest formula the compiler takes: the
// work of translating one grows with its length, counted in operands walked
// and, under the sanitizers, in bytes of memory asked for, which copying a
// growing text once a level would make grow with its square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "TranslationWork.h"

namespace {

constexpr int kLimit = 4000;

// The operand of a chain, then `count` operations of the shape.
struct ChainShape {
    const char* name;
    const char* leaf;
    // "+": a sum; "-": negations; "(": sums of parenthesised sums nested a
    // hundred deep, each nest to the right.
    char shape;
};

std::string Expression(const ChainShape& chain, int count) {
    const std::string leaf = chain.leaf;
    std::string text;
    switch (chain.shape) {
    case '+':
        text = leaf;
        for (int k = 0; k < count; ++k)
            text += " + " + leaf;
        return text;
    case '-':
        for (int k = 0; k < count; ++k)
            text += "- ";
        return text + leaf;
    default: {
        constexpr int kNest = 100;
        std::string nest;
        for (int k = 0; k < kNest; ++k)
            nest += leaf + " + (";
        nest += leaf + std::string(kNest, ')');
        for (int k = 0; k < std::max(1, count / (kNest + 1)); ++k)
            text += (k == 0 ? "" : " + ") + nest;
        return text;
    }
    }
}

std::string Source(const ChainShape& chain, int count) {
    return "MAIN PART P.\nBEGIN\n  VARIABLE x REAL.\n  VARIABLE y REAL.\n  y = 2.0.\n  x = " +
           Expression(chain, count) + ".\n  OUTPUT x (F10.1).\nEND PART.\n";
}

using translation_work::Work;

Work Translate(const std::string& source, TargetLanguage target) {
    return translation_work::Translate(source, target, "chain.hop");
}

class ChainTest : public ::testing::TestWithParam<ChainShape> {};

void PrintTo(const ChainShape& chain, std::ostream* out) { *out << chain.name; }

TEST_P(ChainTest, TranslationWorkGrowsWithTheLength) {
    const ChainShape& chain = GetParam();
    for (const TargetLanguage target : {kTargetCSEQ, kTargetFSEQ}) {
        const char* name = GetTargetInfo(target).optionName;
        // What a first translation sets up once is left out of the measure.
        Translate(Source(chain, 1), target);
        const Work half = Translate(Source(chain, kLimit / 2), target);
        const Work whole = Translate(Source(chain, kLimit), target);
        ASSERT_FALSE(whole.text.empty()) << name;
        // Each operation works out its constancy and value once.
        EXPECT_LE(whole.operandWalks, std::size_t{3} * kLimit) << name;
        RecordProperty(std::string(name) + "Work", std::to_string(whole.operandWalks) + " " +
                                                       std::to_string(half.allocatedBytes) + " " +
                                                       std::to_string(whole.allocatedBytes));
        // Twice the length asks for about twice the memory; a text copied
        // once a level, four times as much.
        EXPECT_LE(whole.allocatedBytes * 10, half.allocatedBytes * 23) << name;
    }
}

// clang-format off
const ChainShape kChains[] = {
    {"SumOfAVariable", "y", '+'},
    {"SumOfLiterals", "1.0", '+'},
    {"NegationsOfAVariable", "y", '-'},
    {"NegationsOfALiteral", "1.0", '-'},
    {"SumsNestedToTheRight", "y", '('},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Chains, ChainTest, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

// An iteration whose exit condition is a chain of comparisons of its
// variable, and whose step reads the variable's previous value as often:
// every target walks each formula a few times, not once a read.
TEST(IterationChains, LongConditionsWalkTheirFormulasAFewTimesOnEveryTarget) {
    constexpr int kCount = kLimit / 4;
    std::string step = "cOld";
    std::string exit = "c > 0";
    for (int k = 1; k < kCount; ++k) {
        step += " + cOld";
        exit += " OR c > " + std::to_string(k);
    }
    const std::string source =
        "MAIN PART P.\nBEGIN\n  VARIABLE c INTEGER.\n  VARIABLE n INTEGER.\n"
        "  ITERATION c (cOld), n (nOld) ON t.\n    INITIAL c = 1 :\n      n = 0.\n"
        "    END INITIAL\n    c = (" +
        step + ") / " + std::to_string(kCount) + ".\n    n = nOld + 1.\n    EXIT WHEN n > 2 AND (" + exit +
        ").\n  END ITERATION t.\n  OUTPUT c.\nEND PART.\n";
    for (int k = 0; k < kTargetCount; ++k) {
        const auto target = static_cast<TargetLanguage>(k);
        const Work work = Translate(source, target);
        EXPECT_FALSE(work.text.empty()) << GetTargetInfo(target).optionName;
        // Both formulas hold about 4 * kCount nodes.
        EXPECT_LE(work.formulaVisits, std::size_t{40} * 4 * kCount) << GetTargetInfo(target).optionName;
        EXPECT_LE(work.operandWalks, std::size_t{3} * 4 * kCount) << GetTargetInfo(target).optionName;
        RecordProperty(std::string(GetTargetInfo(target).optionName) + "Work",
                       std::to_string(work.formulaVisits) + " " + std::to_string(work.operandWalks));
    }
}

// Formulas of many reductions, which the CUDA target computes in kernels of
// their own, a reduction after the other: an assignment, one in an
// iteration's step, an assignment over a domain that takes their values
// from such kernels, and an exit test. Every target walks each formula a few
// times, not once a kernel, and twice the reductions ask for about twice the
// memory.
std::string ReductionsSource(int count) {
    std::string sums = "SUM((D) a)";
    for (int k = 1; k < count; ++k)
        sums += " + SUM((D) a)";
    return "MAIN PART P.\nBEGIN\n  D : (i = 1 .. 8).\n  VARIABLE a, b DEFINED ON D.\n  VARIABLE r, s.\n"
           "  VARIABLE c INTEGER.\n  ITERATION a (aOld), s (sOld), c (cOld) ON t.\n    INITIAL c = 0 :\n"
           "      FOR D ASSUME a = i.\n      s = 0.\n    END INITIAL\n    FOR D ASSUME a = aOld[i] * 0.5.\n"
           "    c = cOld + 1.\n    s = " +
           sums + ".\n    FOR D ASSUME b = a[i] + " + sums + ".\n    EXIT WHEN c > 3 OR " + sums +
           " < 1.0.\n  END ITERATION t.\n  r = " + sums + ".\n  OUTPUT r.\n  OUTPUT s.\n  OUTPUT b ON D.\nEND PART.\n";
}

TEST(ReductionChains, ManyReductionsWalkTheirFormulasAFewTimesOnEveryTarget) {
    constexpr int kCount = 120;
    for (int k = 0; k < kTargetCount; ++k) {
        const auto target = static_cast<TargetLanguage>(k);
        const char* name = GetTargetInfo(target).optionName;
        // What a first translation sets up once is left out of the measure.
        Translate(ReductionsSource(1), target);
        const Work half = Translate(ReductionsSource(kCount / 2), target);
        const Work whole = Translate(ReductionsSource(kCount), target);
        ASSERT_FALSE(whole.text.empty()) << name;
        // The four formulas hold about 3 * kCount nodes each.
        EXPECT_LE(whole.formulaVisits, std::size_t{20} * 4 * 3 * kCount) << name;
        EXPECT_LE(whole.allocatedBytes * 10, half.allocatedBytes * 23) << name;
        RecordProperty(std::string(name) + "Work", std::to_string(whole.formulaVisits) + " " +
                                                       std::to_string(half.allocatedBytes) + " " +
                                                       std::to_string(whole.allocatedBytes));
    }
}

}  // namespace
