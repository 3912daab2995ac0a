// Conditional compilation: which text is parsed for which target.
#include <gtest/gtest.h>

#include "ParseHarness.h"
#include "basic/TargetLanguage.h"
#include "model/VelixObject.h"

namespace {

// One row of the table. `source` is parsed for `target`, and then `constants` and `messages` are
// compared as whole texts, so a row fixes both what was built and what was reported.
struct ConditionalCase {
    const char* name;
    TargetLanguage target;
    const char* source;
    const char* constants;  // the names of the CONSTANTs parsed, in order
    // Console texts joined by AllMessages with nothing between them. Each expected message
    // therefore carries its own line end.
    const char* messages;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name when a test
// fails, instead of the raw bytes of the struct.
void PrintTo(const ConditionalCase& c, std::ostream* out) { *out << c.name; }

class ConditionalTest : public ::testing::TestWithParam<ConditionalCase> {};

// Comparing constants and messages together shows what an error does to the text around it. In
// MisplacedEndif the stray #endif is reported and `a` is lost with it, while `b` is parsed, so the
// expected names are just "b".
TEST_P(ConditionalTest, ParsesTheActiveText) {
    const ConditionalCase& c = GetParam();
    ParseHarness parse(c.source, c.target);
    std::string names;
    // The loop sees direct children of the program scope, in the order the model holds them. Names
    // are joined by one blank, so parsing both branches of a case would give "a b" and fail
    // against "a" or "b". A CONSTANT declared inside a part would not be seen here.
    for (const CVelixObject* child : parse.Program()->GetChildren())
        if (child->GetKind() == kKindConstant)
            names += std::string(names.empty() ? "" : " ") + child->GetName();
    EXPECT_EQ(names, c.constants);
    EXPECT_EQ(parse.AllMessages(), c.messages);
}

// clang-format off
const ConditionalCase kCases[] = {
    {"ElseBranchForC", kTargetCSEQ, "#if __FORTRAN\nCONSTANT a = 1.\n#else\nCONSTANT b = 1.\n#endif\n", "b", ""},
    {"IfBranchForFortran", kTargetFSEQ, "#if __FORTRAN\nCONSTANT a = 1.\n#else\nCONSTANT b = 1.\n#endif\n", "a", ""},
    {"InnerBranchesOfAFalseCondition", kTargetCOPENMP,
     "#if __SEQ\n#if __C\nCONSTANT a = 1.\n#else\nCONSTANT b = 1.\n#endif\n#endif\nCONSTANT c = 1.\n", "c", ""},
    {"NotCudaAndCForCSEQ", kTargetCSEQ, "#if NOT __CUDA AND __C\nCONSTANT a = 1.\n#endif\n", "a", ""},
    {"NotCudaAndCForCOPENMP", kTargetCOPENMP, "#if NOT __CUDA AND __C\nCONSTANT a = 1.\n#endif\n", "a", ""},
    {"NotCudaAndCForCCUDA", kTargetCCUDA, "#if NOT __CUDA AND __C\nCONSTANT a = 1.\n#endif\n", "", ""},
    {"CudaIsNotC", kTargetFSEQ, "#if __CUDA OR __C\nCONSTANT a = 1.\n#endif\n", "", ""},
    {"OtherNamesAreFalse", kTargetCSEQ, "#if __MPI OR x\nCONSTANT a = 1.\n#endif\n", "", ""},
    {"NamesArePrefixes", kTargetCSEQ, "#if __Cxyz\nCONSTANT a = 1.\n#endif\n", "a", ""},
    {"EveryNameIsFalseForMPI", kTargetCMPI,
     "#if __SEQ OR __OPENMP OR __CUDA OR __FORTRAN OR __C\nCONSTANT a = 1.\n#endif\n", "", ""},
    {"IllegalItemCountsTrue", kTargetFSEQ, "#if 1\nCONSTANT a = 1.\n#endif\n", "a",
     "Error: file t.hop, line 1, col 5: Illegal item in compilation condition\n"},
    // The message stands at the comparison's operator.
    {"ComparisonIsIllegal", kTargetFSEQ, "#if __C = 1 OR __SEQ\nCONSTANT a = 1.\n#endif\n", "a",
     "Error: file t.hop, line 1, col 9: Illegal item in compilation condition\n"},
    {"DirectivesShareALineWithStatements", kTargetCSEQ, "#if __C CONSTANT a = 1. #else CONSTANT b = 1. #endif\n",
     "a", ""},
    {"InactiveTextIsNotParsed", kTargetCSEQ, "#if __CUDA\n@@@ . PART ( \"x.\n#endif\nCONSTANT a = 1.\n", "a", ""},
    {"OpenIfAtTheEndIsNoError", kTargetFSEQ, "#if __FORTRAN\nCONSTANT a = 1.\n", "a", ""},
    {"DirectivesInCommentsAreIgnored", kTargetCSEQ, "/* #if __CUDA */ ! #if __CUDA\nCONSTANT a = 1.\n", "a", ""},
    {"MisplacedEndif", kTargetFSEQ, "#endif CONSTANT a = 1. CONSTANT b = 1.\n", "b",
     "Error: file t.hop, line 1, col 1: Misplaced #endif\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Parser, ConditionalTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
