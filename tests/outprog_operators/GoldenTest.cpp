// The C and Fortran text of small programs, kept as golden files beside
// their sources (VELIX_UPDATE_GOLDEN=1 writes them anew): loops and
// subscripts, conditional couples, reductions, argument copies, iterations
// with their shadow copies and labels, and dynamic allocation.
#include <string>

#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

struct GoldenCase {
    const char* name;
    // Below tests/outprog_operators.
    const char* source;
    const char* target;
    bool dynAlloc;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const GoldenCase kCases[] = {
    {"LoopsC", "golden/loops.hop", "CSEQ", false},
    {"LoopsFortran", "golden/loops.hop", "FSEQ", false},
    {"CoupleC", "golden/couple.hop", "CSEQ", false},
    {"CoupleFortran", "golden/couple.hop", "FSEQ", false},
    {"SubArrayC", "run/subarray.hop", "CSEQ", false},
    {"SubArrayFortran", "run/subarray.hop", "FSEQ", false},
    {"RelaxC", "run/relax.hop", "CSEQ", false},
    {"RelaxFortran", "run/relax.hop", "FSEQ", false},
    {"NestedC", "run/nested.hop", "CSEQ", false},
    {"TwiceFortran", "run/twice.hop", "FSEQ", false},
    {"InOutC", "run/inout.hop", "CSEQ", false},
    {"InOutFortran", "run/inout.hop", "FSEQ", false},
    {"RunTimeC", "run/runtime.hop", "CSEQ", false},
    {"ClashFortran", "run/clash.hop", "FSEQ", false},
    {"BlocksC", "run/blocks.hop", "CSEQ", false},
    {"DynAllocC", "golden/dynalloc.hop", "CSEQ", true},
    {"DynAllocFortran", "golden/dynalloc.hop", "FSEQ", true},
};
// clang-format on

class OperatorGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(OperatorGolden, GeneratedTextMatchesTheGoldenFile) {
    const GoldenCase& c = GetParam();
    const std::string source = c.source;
    const std::string base = source.substr(source.find('/') + 1, source.rfind('.') - source.find('/') - 1);
    TempDir dir;
    dir.Write(base + ".hop", golden::ReadGolden("outprog_operators/" + source));
    std::vector<std::string> arguments = {"-t", c.target};
    if (c.dynAlloc)
        arguments.push_back("-dyn-alloc");
    arguments.push_back(base + ".hop");
    const ProcessResult result = RunVelixplus(arguments, dir.Path());
    ASSERT_EQ(result.exitCode, 0) << result.both;
    const bool isC = std::string(c.target) == "CSEQ";
    const std::string text = dir.Read(base + (isC ? ".cc" : ".for"));
    EXPECT_TRUE(golden::MatchesGolden(text, "outprog_operators/golden/" + std::string(c.name) + (isC ? ".c" : ".f")));
}

INSTANTIATE_TEST_SUITE_P(Programs, OperatorGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
