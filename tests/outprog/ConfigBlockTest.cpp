// The configuration-information block at the head of every unit, compared
// with golden files: each source under golden/ beside the blocks it gives.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "GoldenFile.h"
#include "UnitHarness.h"
#include "basic/CompilerContext.h"
#include "basic/TargetLanguage.h"

namespace {

struct ConfigCase {
    const char* source;  // below tests/outprog/golden/
    int target;
    const char* blocks;  // the golden blocks beside it
};

void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.blocks; }

class ConfigBlockTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigBlockTest, BlocksMatchGolden) {
    const ConfigCase& c = GetParam();
    UnitHarness harness(golden::ReadGolden(std::string("outprog/golden/") + c.source), c.target);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    EXPECT_TRUE(golden::MatchesGolden(ConfigBlocks(harness.GenerateAll()), std::string("outprog/golden/") + c.blocks));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Units, ConfigBlockTest,
                         ::testing::Values(ConfigCase{"config_params.hop", kTargetCSEQ, "config_params.cseq.cfg"},
                                           ConfigCase{"config_params.hop", kTargetFSEQ, "config_params.fseq.cfg"},
                                           ConfigCase{"config_calls.hop", kTargetCSEQ, "config_calls.cseq.cfg"}),
                         PrintedCaseName());

TEST(ConfigBlockOptions, DebugAndTargetWordsStandInTheOptionsLine) {
    const char* source = "MAIN PART M.\nBEGIN\nEND PART.\n";
    struct Case {
        int target;
        bool debug;
        const char* line;
    };
    const Case cases[] = {
        {kTargetCSEQ, false, "C $DIR OPTIONS: cseq nodebug "},
        {kTargetCSEQ, true, "C $DIR OPTIONS: cseq debug "},
        {kTargetFSEQ, false, "C $DIR OPTIONS: fseq nodebug "},
    };
    for (const Case& c : cases) {
        UnitHarness harness(source, c.target);
        GetCompilerContext().SetDebug(c.debug);
        ASSERT_TRUE(harness.ok()) << harness.Messages();
        const std::string blocks = ConfigBlocks(harness.GenerateAll());
        EXPECT_EQ(blocks,
                  std::string("C $DIR CONFIG INFORMATION\nC $DIR MAIN PART\nC $DIR PART M\n") + c.line +
                      "\nC $DIR {\"unit.hop\", 1, 0}\nC $DIR proc:\nC $DIR send:\nC $DIR END OF CONFIG INFORMATION\n")
            << c.target << " " << c.debug;
    }
}
// clang-format on

}  // namespace
