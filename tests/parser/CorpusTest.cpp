// The corpus of valid sources: every statement form parses without a message,
// and velixplus -check-syntax prints OK for each file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ParseHarness.h"
#include "ProcessRunner.h"
#include "ReadFile.h"

namespace {

// Returns bare file names, not paths, because they serve as test parameters and as command line
// arguments. Callers put PARSER_CORPUS_DIR in front when they open a file themselves.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(PARSER_CORPUS_DIR))
        if (entry.path().extension() == ".hop")
            files.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order. Sorting keeps the order of the tests
    // the same on each machine.
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, ParsesWithoutMessages) {
    const std::string path = std::string(PARSER_CORPUS_DIR) + "/" + GetParam();
    ParseHarness parse(ReadFile(path), kDefaultTarget, path);
    EXPECT_TRUE(parse.ok());
    EXPECT_EQ(parse.AllMessages(), "");
}

TEST_P(CorpusTest, CheckSyntaxPrintsOK) {
    const ProcessResult r = RunVelixplus({"-check-syntax", GetParam()}, PARSER_CORPUS_DIR);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The line ends on both sides demand OK on a line by itself, after other output. An "OK"
    // inside a longer line does not count.
    EXPECT_NE(r.out.find("\nOK\n"), std::string::npos) << r.out;
}

// GoogleTest allows letters, digits and underscores in these names, so the name is cut at its
// first dot. Files that are equal up to that dot would clash.
INSTANTIATE_TEST_SUITE_P(Parser, CorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return info.param.substr(0, info.param.find('.')); });

// This is a plain text search, so a form inside a comment or a longer word also counts. The line
// end in "\nPART" keeps "MAIN PART" from passing for a plain PART.
TEST(CorpusCoverage, EveryStatementFormIsThere) {
    std::string all;
    for (const std::string& name : CorpusFiles())
        all += ReadFile(std::string(PARSER_CORPUS_DIR) + "/" + name);
    // clang-format off
    for (const char* form : {"DOMAIN PARAMETERS", "CONSTANT", "INCLUDE", "END PART", "END BOUNDARY", "END INITIAL",
                             "END ITERATION", "VARIABLE", "CUDA PART", "PLAIN EXTERNAL", "CUDA EXTERNAL", "MAIN PART",
                             "\nPART", "FUNCTION", "EXTERNAL PART", "COMPUTE", "FOR", "ITERATION", "BOUNDARY",
                             "INITIAL", "EXIT WHEN", "INPUT", "OUTPUT", "DISTRIBUTION INDEX", "DISTRIBUTED INDEX",
                             "#\n", "@", "#if", "#else", "#endif", ", High :", "RESULT"})
        // clang-format on
        EXPECT_NE(all.find(form), std::string::npos) << form;
}

}  // namespace
