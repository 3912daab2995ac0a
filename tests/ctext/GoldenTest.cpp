// Whole C programs written through the generator, kept as golden files
// beside the tests (VELIX_UPDATE_GOLDEN=1 writes them anew); every golden
// file compiles as C and as C++.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "GoldenPrograms.h"
#include "ProcessRunner.h"

namespace {

const std::filesystem::path kGoldenDir = golden::GoldenPath("ctext/golden");

class Golden : public ::testing::TestWithParam<GoldenProgram> {};

TEST_P(Golden, GeneratedTextMatchesTheGoldenFile) {
    const std::string text = GenerateText(GetParam());
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(golden::MatchesGolden(text, "ctext/golden/" + std::string(GetParam().name) + ".c"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Programs, Golden, ::testing::ValuesIn(GoldenPrograms()),
                         [](const ::testing::TestParamInfo<GoldenProgram>& info) { return info.param.name; });

// Each golden file with each compiler: C, and the same text as C++.
struct Compiler {
    const char* name;
    std::vector<std::string> arguments;
};
// clang-format on

// clang-format off
const Compiler kCompilers[] = {
    {"gcc",
     {"-x", "c", "-fsyntax-only", "-Wall", "-Werror=implicit-function-declaration", "-Werror=format",
      "-Werror=array-parameter", "-Werror=incompatible-pointer-types"}},
    {"g++", {"-x", "c++", "-fsyntax-only", "-Wall", "-Werror=format"}},
};
// clang-format on

TEST(GoldenFiles, EveryOneCompilesAsCAndAsCxx) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDir)) {
        if (entry.path().extension() != ".c")
            continue;
        ++files;
        for (const Compiler& compiler : kCompilers) {
            std::vector<std::string> arguments = compiler.arguments;
            arguments.push_back(entry.path().string());
            const ProcessResult result = RunProcess(compiler.name, arguments);
            EXPECT_EQ(result.exitCode, 0) << compiler.name << " " << entry.path() << "\n" << result.both;
        }
    }
    EXPECT_EQ(files, static_cast<int>(GoldenPrograms().size()));
}

}  // namespace
