// How the bytes of a source become lines: CR LF, LF and a lone CR each end a
// line, a UTF-8 byte-order mark is skipped, a NUL byte is an illegal
// character inside its line; and how deep parentheses may nest.
#include <gtest/gtest.h>

#include <string>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "basic/SourceFile.h"

namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    std::string err;  // exact diagnostics
    int exitCode;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class SourceTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SourceTextTest, ReadsTheLinesAsWritten) {
    const TextCase& c = GetParam();
    TempDir dir;
    dir.Write("t.hop", c.bytes);
    const ProcessResult r = RunVelixplus({"-check-syntax", "t.hop"}, dir.Path());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// A statement that is wrong in the second line, so that a file read as one
// line (everything after the "!" a comment) would wrongly pass.
std::string Program(const std::string& end) {
    return "! a comment" + end + "MAIN PART P." + end + "BEGIN" + end + "  VARIABLE x." + end + "  x = ." + end +
           "END PART." + end;
}

std::string Parentheses(int depth) {
    return "MAIN PART P.\nBEGIN\n  VARIABLE x.\n  x = " + std::string(depth, '(') + "1" + std::string(depth, ')') +
           ".\nEND PART.\n";
}

const std::string kMissingValue = "Error: file t.hop, line 5, col 7: Value expected\n";

// clang-format off
const TextCase kTextCases[] = {
    {"LineFeeds", Program("\n"), kMissingValue, 9},
    {"CarriageReturnLineFeeds", Program("\r\n"), kMissingValue, 9},
    {"CarriageReturnsAlone", Program("\r"), kMissingValue, 9},
    {"ByteOrderMark", "\xEF\xBB\xBF" "MAIN PART P.\nBEGIN\nEND PART.\n", "", 0},
    {"ByteOrderMarkOnlyAtTheStart", "MAIN PART P.\n\xEF\xBB\xBF" "BEGIN\nEND PART.\n",
     "Error: file t.hop, line 2, col 1: VELIX construction not recognized\n"
     "Error: file t.hop, line 3, col 1: Unexpected end of the file\n",
     9},
    {"NulByteIsAnIllegalCharacter", "MAIN PART P.\nBEGIN\n  VARIABLE x.\n  x = 1." + std::string(1, '\0') + " x = .\nEND PART.\n",
     "Error: file t.hop, line 4, col 9: Unexpected token\n"
     "Error: file t.hop, line 4, col 15: Value expected\n",
     9},
    {"TwoHundredParentheses", Parentheses(200), "", 0},
    {"TwoHundredAndOneParentheses", Parentheses(201),
     "Error: file t.hop, line 4, col 208: Parentheses and brackets are nested too deeply: more than 200 inside each "
     "other\n", 9},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SourceTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SourceLines, SplitAtEveryLineEnd) {
    const std::vector<std::string> expected{"a", "b", "", "c", "d"};
    EXPECT_EQ(SplitSourceLines("a\rb\r\n\nc\rd"), expected);
    EXPECT_EQ(SplitSourceLines("\xEF\xBB\xBF" "a\rb\r\n\nc\rd\n"), expected);
    EXPECT_EQ(SplitSourceLines(""), std::vector<std::string>{});
    EXPECT_EQ(SplitSourceLines("\r\r\n"), (std::vector<std::string>{"", ""}));
}
// clang-format on

}  // namespace
