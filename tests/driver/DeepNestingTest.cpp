// Blocks inside one another, as deep as the compiler takes them, give a
// program on every target that computes what the source says; deeper nests
// end with the message of the limit, on every target, never with a crash.
#include <gtest/gtest.h>

#include <string>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "basic/TargetLanguage.h"

namespace {

constexpr int kLimit = 256;

// `depth` sequential and parallel blocks inside one another, alternately;
// every sequential one adds 1 to a, which the outermost sets to 0.
std::string NestedBlocks(int depth) {
    std::string text = "MAIN PART Nest.\nBEGIN\n  VARIABLE a.\n";
    for (int k = 0; k < depth; ++k) {
        text += k % 2 == 0 ? "#\n" : "@\n";
        if (k % 2 == 0)
            text += k == 0 ? "a = 0.0.\n" : "a = a + 1.0.\n";
    }
    text += "a = a + 1.0.\n";
    for (int k = depth - 1; k >= 0; --k)
        text += k % 2 == 0 ? "#\n" : "@\n";
    return text + "OUTPUT a (F8.2).\nEND PART.\n";
}

TEST(DeepNesting, BlocksAtTheLimitTranslateOnEveryTarget) {
    TempDir dir;
    dir.Write("nest.hop", NestedBlocks(kLimit));
    for (int k = 0; k < kTargetCount; ++k) {
        const char* target = GetTargetInfo(static_cast<TargetLanguage>(k)).optionName;
        const ProcessResult result = RunVelixplus({"-t", target, "nest.hop"}, dir.Path());
        EXPECT_EQ(result.exitCode, 0) << target << result.both;
    }
    // 128 sequential blocks: the outermost sets 0, each other one adds 1, and
    // the innermost statement adds 1 more.
    ASSERT_EQ(RunVelixplus({"-t", "CSEQ", "nest.hop"}, dir.Path()).exitCode, 0);
    const ProcessResult compiled = RunProcess("gcc", {"-x", "c", "-o", "nest", "nest.cc"}, dir.Path());
    ASSERT_EQ(compiled.exitCode, 0) << compiled.both;
    const ProcessResult run = RunProcess(dir.File("nest"), {}, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("128.00"), std::string::npos) << run.out;
}

TEST(DeepNesting, DeeperNestsEndWithTheLimitOnEveryTarget) {
    TempDir dir;
    const std::string message = "Error: file nest.hop, line " + std::to_string(3 + kLimit + kLimit / 2 + 1) +
                                ", col 1: Blocks and iterations are nested too deeply: more than 256 inside each "
                                "other\n";
    for (int depth : {kLimit + 1, 20000}) {
        dir.Write("nest.hop", NestedBlocks(depth));
        const ProcessResult checked = RunVelixplus({"-check-syntax", "nest.hop"}, dir.Path());
        EXPECT_EQ(checked.exitCode, 9) << depth;
        EXPECT_EQ(checked.err, message) << depth;
        for (int k = 0; k < kTargetCount; ++k) {
            const char* target = GetTargetInfo(static_cast<TargetLanguage>(k)).optionName;
            const ProcessResult result = RunVelixplus({"-t", target, "nest.hop"}, dir.Path());
            EXPECT_EQ(result.exitCode, 9) << target << " " << depth;
            EXPECT_EQ(result.err, message) << target << " " << depth;
        }
    }
}

}  // namespace
