// The messages of formulas from the command line: each source with the exact
// diagnostics that -check-syntax prints for it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

struct SourceCase {
    const char* name;
    const char* source;
    std::vector<std::string> messages;  // empty: the file compiles
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// clang-format off
const SourceCase kSources[] = {
    {"DivisionByZeroInAParameter",
     "DOMAIN PARAMETERS N = 5 / 0.\nMAIN PART M.\nBEGIN\n  E : (k = 1 .. N).\nEND PART.\n",
     {"Error: file t.hop, line 1, col 23: Divide by zero"}},
    {"RemainderOfRealsFoldsButNotByZero", "CONSTANT c = 5.5 % 2.0, d = 7 % 0.\nMAIN PART M.\nBEGIN\nEND PART.\n",
     {"Error: file t.hop, line 1, col 29: Divide by zero"}},
    {"CallInABound", "MAIN PART M.\nBEGIN\n  D : (i = 1 .. sqrt(4)).\nEND PART.\n",
     {"Error: file t.hop, line 3, col 17: Function call is not allowed here"}},
    {"IndexInABound", "MAIN PART M.\nBEGIN\n  F : (j = 1 .. 4; m = 1 .. j).\nEND PART.\n",
     {"Error: file t.hop, line 3, col 29: Variable 'j' at declaration of range"}},
    {"LocalVariablesInBounds",
     "MAIN PART M.\nBEGIN\n  VARIABLE r.\n  VARIABLE n INTEGER.\n  R : (q = 1 .. r).\n  S : (p = n .. 2).\nEND PART.\n",
     {"Error: file t.hop, line 5, col 17: Boundary of index 'r' is not integer constant",
      "Error: file t.hop, line 5, col 17:   'r' can't has the indexes",
      "Error: file t.hop, line 6, col 12:   'n' can't has the indexes"}},
    {"LeftAndRightAmounts",
     "MAIN PART M.\nBEGIN\n  E : (k = 1 .. 10).\n  G : (E) / E + LEFT(1.5).\n  H : (E) / E - RIGHT(1, 2).\n"
     "  K : (E) / E + LEFT(2) - RIGHT(1).\nEND PART.\n",
     {"Error: file t.hop, line 4, col 22: Value must be an integer constant",
      "Error: file t.hop, line 5, col 17: 'RIGHT' function must has 1 actual parameter"}},
    {"NamesThatAreNoValues",
     "MAIN PART M.\nBEGIN\n  E : (k = 1 .. 10).\n  VARIABLE f DEFINED ON E.\n  A, B : E / f(1) > k[1] + SUM((E)).\n"
     "  C : (q = 1 .. M).\nEND PART.\n",
     {"Error: file t.hop, line 5, col 14: VARIABLE 'f' is not function",
      "Error: file t.hop, line 5, col 21: INDEX 'k' can't has the indexes",
      "Error: file t.hop, line 5, col 28: Reduction function must has 1 actual parameter",
      "Error: file t.hop, line 6, col 17: MAIN PART 'M' can't be used in expression"}},
    {"InParameterBoundIsOpen",
     "PART P. n RESULT y\nBEGIN\n  VARIABLE n INTEGER.\n  D : (i = 1 .. n + 1).\n  VARIABLE y DEFINED ON D.\n"
     "  FOR D ASSUME y = i.\nEND PART.\n",
     {}},
};
// clang-format on

class CommandLineMessageTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(CommandLineMessageTest, PrintsTheMessagesOfTheSource) {
    const SourceCase& c = GetParam();
    TempDir dir;
    dir.Write("t.hop", c.source);
    const ProcessResult result = RunVelixplus({"-check-syntax", "t.hop"}, dir.Path());
    EXPECT_EQ(Lines(result.err), c.messages);
    EXPECT_EQ(result.exitCode, c.messages.empty() ? 0 : 9);
    EXPECT_NE(result.out.find(c.messages.empty() ? "OK" : "FAIL"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sources, CommandLineMessageTest, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
