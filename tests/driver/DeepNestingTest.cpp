// Blocks inside one another, as deep as the compiler takes them, give a
// program on every target that computes what the source says; deeper nests
// end with the message of the limit, on every target, never with a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// The message of a nest deeper than the limit, at the block that passes it.
std::string LimitMessage(const std::string& file) {
    return "Error: file " + file + ", line " + std::to_string(3 + kLimit + kLimit / 2 + 1) +
           ", col 1: Blocks and iterations are nested too deeply: more than 256 inside each other\n";
}

// Each target translates the nest at the limit and two deeper ones (one
// block deeper, and 20,000 deep) in one run, into a folder of its own: a
// file's translation does not depend on the others of its run, and the
// sanitised velixplus starts once a target, not once a file.
class DeepNesting : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        dir_->Write("nest.hop", NestedBlocks(kLimit));
        dir_->Write("deep.hop", NestedBlocks(kLimit + 1));
        dir_->Write("deeper.hop", NestedBlocks(20000));
        checked_ = RunVelixplus({"-check-syntax", "deep.hop", "deeper.hop"}, dir_->Path());
        runs_.clear();
        for (int k = 0; k < kTargetCount; ++k) {
            const char* target = GetTargetInfo(static_cast<TargetLanguage>(k)).optionName;
            std::filesystem::create_directory(dir_->File(target));
            runs_.push_back(
                RunVelixplus({"-t", target, "-o", target, "nest.hop", "deep.hop", "deeper.hop"}, dir_->Path()));
        }
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::unique_ptr<TempDir> dir_;
    static ProcessResult checked_;
    // By target number.
    static std::vector<ProcessResult> runs_;
};

std::unique_ptr<TempDir> DeepNesting::dir_;
ProcessResult DeepNesting::checked_;
std::vector<ProcessResult> DeepNesting::runs_;

// The verdicts of the run's files, in order, after the banner.
std::string Verdicts(const ProcessResult& run) { return run.out.substr(run.out.find('\n') + 1); }

TEST_F(DeepNesting, BlocksAtTheLimitTranslateOnEveryTarget) {
    for (int k = 0; k < kTargetCount; ++k) {
        const TargetInfo& target = GetTargetInfo(static_cast<TargetLanguage>(k));
        const ProcessResult& run = runs_[k];
        EXPECT_EQ(Verdicts(run).substr(0, 3), "OK\n") << target.optionName << run.both;
        EXPECT_EQ(run.err.find("nest.hop"), std::string::npos) << target.optionName << run.both;
        EXPECT_TRUE(dir_->Exists(std::string(target.optionName) + "/nest." + target.extension)) << target.optionName;
    }
    // 128 sequential blocks: the outermost sets 0, each other one adds 1, and
    // the innermost statement adds 1 more.
    const std::string folder = dir_->File("CSEQ");
    const ProcessResult compiled = RunProcess("gcc", {"-x", "c", "-o", "nest", "nest.cc"}, folder);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.both;
    const ProcessResult run = RunProcess(folder + "/nest", {}, folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("128.00"), std::string::npos) << run.out;
}

TEST_F(DeepNesting, DeeperNestsEndWithTheLimitOnEveryTarget) {
    const std::string messages = LimitMessage("deep.hop") + LimitMessage("deeper.hop");
    EXPECT_EQ(checked_.exitCode, 9);
    EXPECT_EQ(Verdicts(checked_), "FAIL\nFAIL\n");
    EXPECT_EQ(checked_.err, messages);
    for (int k = 0; k < kTargetCount; ++k) {
        const char* target = GetTargetInfo(static_cast<TargetLanguage>(k)).optionName;
        const ProcessResult& run = runs_[k];
        EXPECT_EQ(run.exitCode, 9) << target;
        EXPECT_EQ(Verdicts(run), "OK\nFAIL\nFAIL\n") << target;
        EXPECT_EQ(run.err, messages) << target;
    }
}

}  // namespace
