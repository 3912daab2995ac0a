// ITERATIONs nested as deep as the compiler takes them, each with a variable
// declared outside the nest: the work of translating one grows with the
// depth on every target, counted in steps outwards from a scope (to the
// declarations of the names, to the part and the unit around an object)
// and, under the sanitizers, in bytes of memory asked for, which a copy of
// what every inner level holds once a level would make grow with its square.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "TranslationWork.h"

namespace {

constexpr int kDepthLimit = 256;

// c0 .. c(depth-1) declared in the part; ITERATION k sets ck and leaves
// after one step, with the next iteration inside it.
std::string Nest(int depth) {
    std::string text = "MAIN PART P.\nBEGIN\n  VARIABLE s INTEGER.\n";
    for (int k = 0; k < depth; ++k)
        text += "  VARIABLE c" + std::to_string(k) + " INTEGER.\n";
    for (int k = 0; k < depth; ++k) {
        const std::string c = "c" + std::to_string(k);
        text += "  ITERATION " + c + " (" + c + "Old) ON t" + std::to_string(k) + ".\n    INITIAL " + c +
                " = 0 :\n    END INITIAL\n    " + c + " = " + c + "Old + 1.\n";
    }
    for (int k = depth - 1; k >= 0; --k)
        text += "    EXIT WHEN c" + std::to_string(k) + " >= 1.\n  END ITERATION t" + std::to_string(k) + ".\n";
    return text + "  s = c0.\n  OUTPUT s.\nEND PART.\n";
}

class IterationNests : public ::testing::TestWithParam<TargetLanguage> {};

TEST_P(IterationNests, TranslationWorkGrowsWithTheDepth) {
    const TargetLanguage target = GetParam();
    const char* name = GetTargetInfo(target).optionName;
    // What a first translation sets up once is left out of the measure.
    translation_work::Translate(Nest(1), target, "nest.hop");
    const translation_work::Work half = translation_work::Translate(Nest(kDepthLimit / 2), target, "nest.hop");
    const translation_work::Work whole = translation_work::Translate(Nest(kDepthLimit), target, "nest.hop");
    ASSERT_FALSE(whole.text.empty()) << name;
    RecordProperty(std::string(name) + "Work",
                   std::to_string(half.climbSteps) + " " + std::to_string(whole.climbSteps) + " " +
                       std::to_string(half.allocatedBytes) + " " + std::to_string(whole.allocatedBytes));
    // A few steps a name and an object, not one for every level between.
    EXPECT_LE(whole.climbSteps, std::size_t{30} * kDepthLimit) << name;
    // Twice the depth asks for about twice the memory.
    EXPECT_LE(whole.allocatedBytes * 10, half.allocatedBytes * 23) << name;
}

std::vector<TargetLanguage> AllTargets() {
    std::vector<TargetLanguage> targets;
    for (int k = 0; k < kTargetCount; ++k)
        targets.push_back(static_cast<TargetLanguage>(k));
    return targets;
}

INSTANTIATE_TEST_SUITE_P(Targets, IterationNests, ::testing::ValuesIn(AllTargets()),
                         [](const auto& info) { return CaseNameFromText(GetTargetInfo(info.param).optionName); });

}  // namespace
