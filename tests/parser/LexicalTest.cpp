// The source cursor and the lexical rules: blanks and comments, identifiers,
// reserved words, numbers, quoted texts and the places of errors.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "ParseHarness.h"
#include "basic/CompilerContext.h"
#include "parser/SourceCursor.h"

namespace {

// Runs a SourceCursor directly on a text, without a parser around it. The cursor reports into
// `context_`, where Messages() reads the results back.
class LexicalTest : public ::testing::Test {
protected:
    // Splits the text into lines for a file called t.hop and puts a new cursor at its start. The
    // fixture owns both, so the reference is valid until the next call or the end of the test.
    SourceCursor& Cursor(const std::string& text) {
        file_ = std::make_unique<SourceFile>("t.hop");
        file_->SetLines(SplitLines(text));
        cursor_ = std::make_unique<SourceCursor>(context_, file_.get());
        return *cursor_;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        // The loop variable is a copy, so formatting works on it and the messages in the context
        // stay as they were.
        for (CompilerMessage message : context_.GetMessages())
            texts.push_back(message.FormatConsole(8));
        return texts;
    }

    // The test's own run: its messages start empty.
    CompilerContext context_;
    // Must be declared before `cursor_`. Members are destroyed in reverse order, so the cursor
    // goes before the file it points to.
    std::unique_ptr<SourceFile> file_;
    std::unique_ptr<SourceCursor> cursor_;
};

TEST_F(LexicalTest, BlanksAndTheThreeCommentForms) {
    SourceCursor& cursor = Cursor("  \t! remark\n// remark\n /* one\n two */ x / y");
    cursor.SkipBlanks();
    EXPECT_EQ(cursor.GetLine(), 3);
    EXPECT_EQ(cursor.GetColumn(), 8);
    EXPECT_EQ(cursor.Peek(), 'x');
    cursor.Advance(1);
    cursor.SkipBlanks();
    // A single "/" is the division operator, not a comment.
    EXPECT_EQ(cursor.Peek(), '/');
}

TEST_F(LexicalTest, CommentsDoNotNestAndAnUnclosedOneEndsTheFile) {
    SourceCursor& cursor = Cursor("/* a /* b */ c */\n/* ! // open");
    cursor.SkipBlanks();
    EXPECT_EQ(cursor.Peek(), 'c');
    cursor.Advance(1);
    cursor.SkipBlanks();
    EXPECT_EQ(cursor.Peek(), '*');
    cursor.Advance(2);
    cursor.SkipBlanks();
    EXPECT_TRUE(cursor.AtEndOfFile());
    EXPECT_EQ(cursor.Peek(), 0);
}

// Reserved words are matched with their case, so "Part" is an ordinary name while "PART" is not.
// "1x" is refused without a message, since a name cannot begin with a digit.
TEST_F(LexicalTest, IdentifiersAndReservedWords) {
    std::string name;
    SourceCursor& cursor = Cursor("  Part _a1 PART 1x");
    ASSERT_TRUE(cursor.ParseIdentifier(name, true));
    EXPECT_EQ(name, "Part");
    EXPECT_FALSE(cursor.HadReservedWord());
    ASSERT_TRUE(cursor.ParseIdentifier(name, true));
    EXPECT_EQ(name, "_a1");
    // A reserved word is still read, with message 5 at its start.
    ASSERT_TRUE(cursor.ParseIdentifier(name, true));
    EXPECT_EQ(name, "PART");
    EXPECT_TRUE(cursor.HadReservedWord());
    EXPECT_FALSE(cursor.ParseIdentifier(name, true));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Error: file t.hop, line 1, col 12: Illegal use of reserved word 'PART'\n"});
    // ParseIdentifier returned true for the reserved word, yet the cursor as a whole counts as
    // failed. A caller that looks at the return value alone would miss the error.
    EXPECT_FALSE(cursor.IsSuccess());
}

// `message9` separates two ways to fail. Digits that have no accepted int form, such as 2147483648
// or 007, raise the message; text that is no integer, such as 12abc, fails silently. `value` is
// compared just for rows with `ok` set.
struct IntegerCase {
    const char* text;
    bool ok;
    int value;
    bool message9;
};

void PrintTo(const IntegerCase& c, std::ostream* out) { *out << c.text; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class IntegerLiteralTest : public LexicalTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerLiteralTest, ReadsOrRejects) {
    const IntegerCase& c = GetParam();
    int value = 0;
    EXPECT_EQ(Cursor(c.text).ParseInteger(value), c.ok);
    if (c.ok) {
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(Messages().size(), c.message9 ? 1u : 0u);
    if (c.message9) {
        // Each text begins with one blank, so column 2 shows that the message stands at the number
        // itself and not where reading began.
        EXPECT_EQ(Messages()[0],
                  "Error: file t.hop, line 1, col 2: Can't convert value into internal representation\n");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lexical, IntegerLiteralTest,
                         ::testing::Values(IntegerCase{" 2147483647", true, 2147483647, false},
                                           IntegerCase{" -2147483648", true, INT32_MIN, false},
                                           IntegerCase{" -12.", true, -12, false},
                                           IntegerCase{" 2147483648", false, 0, true},
                                           IntegerCase{" 99999999999999999999999", false, 0, true},
                                           IntegerCase{" 007", false, 0, true}, IntegerCase{" -0", false, 0, true},
                                           IntegerCase{" 12abc", false, 0, false}, IntegerCase{" x", false, 0, false},
                                           IntegerCase{" -", false, 0, false}), NumberedCaseName());

struct RealCase {
    const char* text;
    // 1 is a real, with exponent E or none, and 3 is a double with exponent D. TypeKeyword gives
    // the same numbers for REAL and DOUBLE.
    int type;  // 0 failure
    double value;
    bool message9;
};
// clang-format on

void PrintTo(const RealCase& c, std::ostream* out) { *out << c.text; }

class RealLiteralTest : public LexicalTest, public ::testing::WithParamInterface<RealCase> {};

// The range depends on the exponent letter. 1.0E39 lies above the single precision limit of about
// 3.4e38 and fails with a message, while 1.0D39 fits a double. 1.0D999 is too large for both.
TEST_P(RealLiteralTest, ReadsTypeAndValue) {
    const RealCase& c = GetParam();
    double value = 0;
    EXPECT_EQ(Cursor(c.text).ParseReal(value), c.type);
    if (c.type) {
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    EXPECT_EQ(Messages().size(), c.message9 ? 1u : 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lexical, RealLiteralTest,
                         ::testing::Values(RealCase{"1.5E3", 1, 1500, false}, RealCase{"1.5D3", 3, 1500, false},
                                           RealCase{"2.", 1, 2, false}, RealCase{"-0.25E-1", 1, -0.025, false},
                                           RealCase{"1.5e3", 0, 0, false}, RealCase{"1.5Ex", 0, 0, false},
                                           RealCase{"15", 0, 0, false},
                                           // Values the type cannot hold are not turned into infinities.
                                           RealCase{"1.0E39", 0, 0, true}, RealCase{"1.0D39", 3, 1e39, false},
                                           RealCase{"1.0D999", 0, 0, true}), NumberedCaseName());

TEST_F(LexicalTest, QuotedTexts) {
    std::string text;
    // The backslash keeps the inner quote from ending the text and is itself dropped. Blanks after
    // the closing quote are skipped as well, so the cursor lands on `x`. For the open text the
    // message stands at column 17, behind the last character, and not at the opening quote in
    // column 12.
    SourceCursor& cursor = Cursor("'it\\'s'  x 'open");
    ASSERT_TRUE(cursor.ReadQuoted(text, '\''));
    EXPECT_EQ(text, "it's");
    EXPECT_EQ(cursor.Peek(), 'x');
    cursor.Advance(2);
    EXPECT_FALSE(cursor.ReadQuoted(text, '\''));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error: file t.hop, line 1, col 17: Unexpected token, expected: '\n"});
}
// clang-format on

TEST_F(LexicalTest, KeywordIntegers) {
    int value = 0;
    // Starts as true, so the check below fails unless a call clears it.
    bool error = true;
    SourceCursor& cursor = Cursor("STR ( 12 ) TAB(");
    // A keyword that does not match leaves the cursor where it was, so the caller can try one
    // keyword after another. After a match the cursor stops at the closing parenthesis, which the
    // caller has to read.
    EXPECT_FALSE(cursor.ParseKeywordInteger("GAP", value, error));
    ASSERT_TRUE(cursor.ParseKeywordInteger("STR", value, error));
    EXPECT_FALSE(error);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(cursor.Peek(), ')');
}

// The word need not end where the keyword ends: "DOUBLEX" still counts as DOUBLE. Case matters, so
// "Real" gives 0.
TEST_F(LexicalTest, TypeWordsArePrefixes) {
    EXPECT_EQ(TypeKeyword("INTEGER."), 2);
    EXPECT_EQ(TypeKeyword("REAL"), 1);
    EXPECT_EQ(TypeKeyword("DOUBLEX"), 3);
    EXPECT_EQ(TypeKeyword("Real"), 0);
}

// The mark stays at column 0 throughout, and ErrorAtMark neither moves it nor holds back a
// repeated message. With the cursor at column 1 the end is 0 + 3 = 3, at column 5 it is 5, and
// from the next line it is 6, the length of "abcdef".
TEST_F(LexicalTest, EndColumnsOfErrorsAtTheMark) {
    SourceCursor& cursor = Cursor("abcdef\nx");
    cursor.MarkTokenStart();
    cursor.Advance(1);
    cursor.ErrorAtMark(kMsgIdentifierExpected);  // the cursor is too close: mark + 3
    cursor.Advance(4);
    cursor.ErrorAtMark(kMsgIdentifierExpected);  // the cursor on the mark's line
    cursor.NextLine();
    cursor.ErrorAtMark(kMsgIdentifierExpected);  // a later line: the end of the mark's line
    const auto& messages = context_.GetMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].First().endColumn, 3);
    EXPECT_EQ(messages[1].First().endColumn, 5);
    EXPECT_EQ(messages[2].First().endColumn, 6);
}

TEST_F(LexicalTest, OnlyTheFirstExpectedErrorOfAStatementIsReported) {
    SourceCursor& cursor = Cursor("a b");
    cursor.ReportExpected(".");
    cursor.ReportExpected();
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Error: file t.hop, line 1, col 1: Unexpected token, expected: .\n"});
    // The silence covers ReportExpected alone. An error at the mark is still added after it.
    cursor.ErrorAtMark(kMsgIdentifierExpected);
    EXPECT_EQ(Messages().size(), 2u);
}

}  // namespace
