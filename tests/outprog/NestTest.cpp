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
#include "NestedIterations.h"
#include "TranslationWork.h"

namespace {

constexpr int kDepthLimit = 256;

class IterationNests : public ::testing::TestWithParam<TargetLanguage> {};

TEST_P(IterationNests, TranslationWorkGrowsWithTheDepth) {
    const TargetLanguage target = GetParam();
    const char* name = GetTargetInfo(target).optionName;
    // What a first translation sets up once is left out of the measure.
    translation_work::Translate(NestedIterations(1), target, "nest.hop");
    const translation_work::Work half =
        translation_work::Translate(NestedIterations(kDepthLimit / 2), target, "nest.hop");
    const translation_work::Work whole = translation_work::Translate(NestedIterations(kDepthLimit), target, "nest.hop");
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
