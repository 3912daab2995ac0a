// The configuration-information block at the head of every unit, compared
// with golden files: each source under golden/ beside the blocks it gives
// for a target, NAME.cseq.cfg and NAME.fseq.cfg.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CaseNames.h"
#include "GoldenFile.h"
#include "UnitHarness.h"
#include "basic/CompilerContext.h"
#include "basic/TargetLanguage.h"

namespace {

const char* const kFolder = "outprog/golden/";

struct ConfigCase {
    std::string name;  // the source NAME.hop
    TargetLanguage target;
    std::string blocks;  // the golden blocks beside it, NAME.<target>.cfg
};

void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.blocks; }

// Every source with golden blocks for a sequential target, once for that target.
std::vector<ConfigCase> Cases() {
    std::vector<ConfigCase> cases;
    for (const std::string& name : golden::Sources(kFolder)) {
        for (const auto& [target, word] : {std::pair{kTargetCSEQ, "cseq"}, std::pair{kTargetFSEQ, "fseq"}}) {
            const std::string blocks = name + "." + word + ".cfg";
            if (golden::GoldenExists(kFolder + blocks))
                cases.push_back({name, target, blocks});
        }
    }
    return cases;
}

class ConfigBlockTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigBlockTest, BlocksMatchGolden) {
    const ConfigCase& c = GetParam();
    UnitHarness harness(golden::ReadGolden(kFolder + c.name + ".hop"), c.target);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    EXPECT_TRUE(golden::MatchesGolden(ConfigBlocks(harness.GenerateAll()), kFolder + c.blocks));
}

INSTANTIATE_TEST_SUITE_P(Units, ConfigBlockTest, ::testing::ValuesIn(Cases()), PrintedCaseName());

// clang-format off
TEST(ConfigBlockOptions, DebugAndTargetWordsStandInTheOptionsLine) {
    const char* source = "MAIN PART M.\nBEGIN\nEND PART.\n";
    struct Case {
        TargetLanguage target;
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
        harness.Context().SetDebug(c.debug);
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
