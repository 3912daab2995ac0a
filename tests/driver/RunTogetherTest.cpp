// A file's generated text does not depend on what else the run translated:
// several examples translated in one run give, each, the text it gives alone,
// on every target.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "ReadFile.h"
#include "TempDir.h"
#include "basic/TargetLanguage.h"

namespace {

// Examples with kernels on the device targets, one of them with reductions,
// one including a file of its own.
const std::vector<std::string> kExamples = {"jacobi", "reduction", "matmul", "moments"};

// Every file of `folder` by name, with its content.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

class RunTogetherTest : public ::testing::TestWithParam<int> {};

TEST_P(RunTogetherTest, EachFileGivesTheTextItGivesAlone) {
    const std::string target = GetTargetInfo(static_cast<TargetLanguage>(GetParam())).optionName;
    TempDir dir;
    std::vector<std::string> together = {"-t", target, "-o", dir.File("together")};
    for (const std::string& example : kExamples)
        together.push_back(example + ".hop");
    std::filesystem::create_directories(dir.File("together"));
    const ProcessResult all = RunVelixplus(together, VELIX_EXAMPLES_DIR);
    ASSERT_EQ(all.exitCode, 0) << all.both;
    const std::map<std::string, std::string> allFiles = FilesOf(dir.File("together"));

    std::map<std::string, std::string> aloneFiles;
    for (const std::string& example : kExamples) {
        const std::string out = dir.File("alone-" + example);
        std::filesystem::create_directories(out);
        // Alone, each example is translated by the optimised build: the
        // sanitised one checks the run of them all, where state could leak.
        const ProcessResult one =
            RunOptimisedVelixplus({"-t", target, "-o", out, example + ".hop"}, VELIX_EXAMPLES_DIR);
        ASSERT_EQ(one.exitCode, 0) << one.both;
        for (auto& [name, text] : FilesOf(out))
            ASSERT_TRUE(aloneFiles.emplace(name, std::move(text)).second) << name << " written by two examples";
    }
    ASSERT_EQ(allFiles.size(), aloneFiles.size());
    for (const auto& [name, text] : aloneFiles) {
        const auto found = allFiles.find(name);
        ASSERT_NE(found, allFiles.end()) << name << " missing from the run of all examples";
        EXPECT_TRUE(found->second == text) << name << " differs when translated with the other examples";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, RunTogetherTest, ::testing::Range(0, kTargetCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = GetTargetInfo(static_cast<TargetLanguage>(info.param)).optionName;
                             for (char& c : name)
                                 if (c == '+')
                                     c = '_';
                             return name;
                         });

}  // namespace
