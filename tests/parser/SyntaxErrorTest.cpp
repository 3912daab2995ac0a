// Syntax errors: the text, line and column of each message, in order, and
// that the parse goes on with the next statement after each error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParseHarness.h"

namespace {

// Parses short source texts through ParseHarness and compares the messages it collects with the
// expected ones, so that wording, position and order are all checked. Each row of the table of
// small mistakes becomes a test of its own, which compares the list of messages first and the
// overall verdict second. The SyntaxErrorLimits tests build their sources in loops instead, to
// reach nesting depths and expression lengths that a table row could not hold: they check that
// depth up to a limit parses, that depth beyond it ends in a message, and that long operator
// chains without nesting parse.
struct ErrorCase {
    // Becomes the last part of the test's name through the generator given to
    // INSTANTIATE_TEST_SUITE_P, so it must be unique in the table and hold only letters, digits
    // and underscores, which is what GoogleTest accepts there.
    const char* name;
    // The whole program text. Line breaks, blanks and tabs in it matter, because the expected
    // messages give positions counted from 1: in "PART P. BEGIN x = + a." fourteen characters
    // precede x, so x is at column 15 and the plus sign at column 19.
    const char* source;
    // One element for each reported error, with its closing newline. An error that names two
    // positions is still one element, with a line break inside. Columns are counted as displayed:
    // a leading tab puts the next character at column 9, so in "\tx = * 1." the star is at column
    // 13.
    std::vector<std::string> messages;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing test would show the parameter as raw bytes instead of the name
// of the row.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// Needs no members: the row comes from GetParam(), and each test body builds its own harness.
class SyntaxErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Runs once for each row of kErrorCases. A new case needs only a new row, unless its message
// leaves the parse successful, since the verdict check at the end knows a single such message.
TEST_P(SyntaxErrorTest, ReportsEachErrorInOrder) {
    const ErrorCase& c = GetParam();
    ParseHarness parse(c.source);
    EXPECT_EQ(parse.Messages(), c.messages);
    // Message 85 does not fail the parse; every other error here does.
    const bool onlyConditionItem =
        parse.AllMessages().find("compilation condition") != std::string::npos && parse.Messages().size() == 1;
    // The expected verdict is derived from the messages, not stored in the row. For
    // IllegalConditionItem the single message contains "compilation condition", so ok() must be
    // true; for StrayDot it does not, so ok() must be false. The size check keeps a second error
    // beside the condition message from counting as success.
    EXPECT_EQ(parse.ok(), onlyConditionItem);
}

// Where a statement holds "." inside a number or a file name, the skip after
// an error stops there, and the rest of that statement is reported too.
// clang-format off
const ErrorCase kErrorCases[] = {
    {"StrayDot", ". PART P. BEGIN END PART.\n",
     {"Error: file t.hop, line 1, col 1: Unexpected token\n"}},
    {"TwoErrorsBothReported", "PART P. BEGIN\n  x = 1 +.\n  y = * 2.\nEND PART.\n",
     {"Error: file t.hop, line 2, col 10: Unexpected token\n",
      "Error: file t.hop, line 3, col 7: Unexpected token\n"}},
    {"ReservedWordInExpression", "PART P. BEGIN x = PART + 1. y = 2. END PART.\n",
     {"Error: file t.hop, line 1, col 19: Illegal use of reserved word 'PART'\n"}},
    {"MixedCaseNameIsNoReservedWord", "PART P. BEGIN Part = 1. x = PART. END PART.\n",
     {"Error: file t.hop, line 1, col 29: Illegal use of reserved word 'PART'\n"}},
    {"IntegerOutOfRange", "PART P. BEGIN x = 2147483648. y = 2147483647. END PART.\n",
     {"Error: file t.hop, line 1, col 19: Can't convert value into internal representation\n"}},
    {"LeadingZeros", "PART P. BEGIN x = 007. END PART.\n",
     {"Error: file t.hop, line 1, col 19: Can't convert value into internal representation\n"}},
    {"DigitsThenLetters", "PART P. BEGIN x = 12abc. END PART.\n",
     {"Error: file t.hop, line 1, col 19: Integer expected\n"}},
    {"LowerCaseExponent", "PART P. BEGIN x = 1.5e3. END PART.\n",
     {"Error: file t.hop, line 1, col 19: Double expected\n",
      "Error: file t.hop, line 1, col 21: VELIX construction not recognized\n"}},
    {"UnclosedParenthesis", "PART P. BEGIN x = (a + b. END PART.\n",
     {"Error: file t.hop, line 1, col 25: Unexpected token, expected: )\n",
      "Error: file t.hop, line 1, col 19: No corresponded closed parenthesis found\n"}},
    {"UnclosedBracket", "PART P. BEGIN x = a[i, j. END PART.\n",
     {"Error: file t.hop, line 1, col 20: No corresponded closed parenthesis found\n"}},
    {"UnclosedArguments", "PART P. BEGIN x = f(a, b. END PART.\n",
     {"Error: file t.hop, line 1, col 20: No corresponded closed parenthesis found\n"}},
    {"PlusCannotBeUnary", "PART P. BEGIN x = + a. END PART.\n",
     {"Error: file t.hop, line 1, col 19: Unexpected token\n"}},
    {"NameStartingWithAnd", "PART P. BEGIN x = ANDY. END PART.\n",
     {"Error: file t.hop, line 1, col 19: Unexpected token\n"}},
    {"NotAfterOperand", "PART P. BEGIN x = a NOT b. END PART.\n",
     {"Error: file t.hop, line 1, col 21: Unexpected token\n"}},
    {"ReductionWithTwoArguments", "PART P. BEGIN s = SUM((D) a, b). END PART.\n",
     {"Error: file t.hop, line 1, col 28: Unexpected token\n"}},
    {"ReductionWithoutDomainName", "PART P. BEGIN s = SUM(() a). END PART.\n",
     {"Error: file t.hop, line 1, col 24: Identifier expected\n"}},
    {"ResultAfterComma", "PART P. BEGIN x = f(a, RESULT b). END PART.\n",
     {"Error: file t.hop, line 1, col 24: Illegal use of reserved word 'RESULT'\n"}},
    {"UnexpectedEndOfFile", "PART P. BEGIN\n  x = 1.\n",
     {"Error: file t.hop, line 2, col 1: Unexpected end of the file\n"}},
    {"PartInsidePart", "PART P. BEGIN\nPART Q. BEGIN\nx = 1.\nEND PART.\n",
     {"Error: file t.hop, line 2, col 1: Part definition is not allowed here\n",
      "Error: file t.hop, line 2, col 9: Illegal use of reserved word 'BEGIN'\n"}},
    {"MainPartWithResult", "MAIN PART M. RESULT x\nBEGIN END PART.\n",
     {"Error: file t.hop, line 1, col 14: RESULT is not allowed here\n",
      "Error: file t.hop, line 2, col 1: Unexpected end of the file\n"}},
    {"EndPartClosesOpenScopes", "PART P. BEGIN\n ITERATION x ON t.\n  #\nEND PART.\n",
     {"Error: file t.hop, line 4, col 1\n       and t.hop, line 3, col 3: Unexpected end of part, # expected\n",
      "Error: file t.hop, line 4, col 1\n       and t.hop, line 2, col 2: Unexpected end of part, END ITERATION expected\n"}},
    {"EndPartOutsidePart", "END PART. x = 1.\n",
     {"Error: file t.hop, line 1, col 1: END scope has no corresponded BEGIN scope\n",
      "Error: file t.hop, line 1, col 13: Operator is not allowed here\n"}},
    {"EndBoundaryOutsideBoundary", "PART P. BEGIN END BOUNDARY END PART.\n",
     {"Error: file t.hop, line 1, col 15: END scope has no corresponded BEGIN scope\n",
      "Error: file t.hop, line 1, col 1: Unexpected end of the file\n"}},
    {"EndIterationWithoutExit", "PART P. BEGIN\nITERATION x ON t.\nEND ITERATION t.\nEND PART.\n",
     {"Error: file t.hop, line 3, col 1: Exit condition 'EXIT WHEN' is missed for this iteration\n"}},
    {"EndFollowedByAnythingElse", "PART P. BEGIN END FOO. END PART.\n",
     {"Error: file t.hop, line 1, col 15: VELIX construction not recognized\n"}},
    {"ParallelOutsideSequential", "PART P. BEGIN @ END PART.\n",
     {"Error: file t.hop, line 1, col 15: Parallel scope is not allowed here\n",
      "Error: file t.hop, line 1, col 1: Unexpected end of the file\n"}},
    {"SequentialAtProgramLevel", "# x = 1.\n",
     {"Error: file t.hop, line 1, col 1: Sequential scope is not allowed here\n"}},
    {"BoundaryOutsideIteration", "PART P. BEGIN BOUNDARY END PART.\n",
     {"Error: file t.hop, line 1, col 24: This constuction is allowed in iteration only\n",
      "Error: file t.hop, line 1, col 1: Unexpected end of the file\n"}},
    {"ExitWhenOutsideIteration", "PART P. BEGIN EXIT WHEN a. END PART.\n",
     {"Error: file t.hop, line 1, col 25: This constuction is allowed in iteration only\n"}},
    {"ExitWithoutWhen", "PART P. BEGIN EXIT a. END PART.\n",
     {"Error: file t.hop, line 1, col 15: VELIX construction not recognized\n"}},
    {"IterationAtProgramLevel", "ITERATION x ON t.\n",
     {"Error: file t.hop, line 1, col 1: Operator is not allowed here\n"}},
    {"VariableAtProgramLevel", "VARIABLE a.\n",
     {"Error: file t.hop, line 1, col 1: Variable declaration is not allowed here\n"}},
    {"VariableWithoutName", "PART P. BEGIN VARIABLE . END PART.\n",
     {"Error: file t.hop, line 1, col 24: Unexpected token, expected: variable name\n"}},
    {"DefinedWithoutOn", "PART P. BEGIN VARIABLE a DEFINED D. END PART.\n",
     {"Error: file t.hop, line 1, col 26: VELIX construction not recognized\n"}},
    {"VariableWithBadType", "PART P. BEGIN VARIABLE a LONG. END PART.\n",
     {"Error: file t.hop, line 1, col 26: Unexpected token, expected: INTEGER, REAL or DOUBLE\n"}},
    {"DomainWithoutParameters", "DOMAIN N = 1.\n",
     {"Error: file t.hop, line 1, col 1: VELIX construction not recognized\n"}},
    {"ParameterWithoutValue", "DOMAIN PARAMETERS N = . CONSTANT c = .\n",
     {"Error: file t.hop, line 1, col 23: Integer expected\n",
      "Error: file t.hop, line 1, col 38: Value expected\n"}},
    {"ConstantListNeedsComma", "CONSTANT a = 1 b = 2.\n",
     {"Error: file t.hop, line 1, col 16: Unexpected token, expected: ,.\n"}},
    {"DomainReferenceNeedsSlash", "PART P. BEGIN D : E. F : E / i = 1. END PART.\n",
     {"Error: file t.hop, line 1, col 20: Unexpected token, expected: /\n"}},
    {"EmptyRangeList", "PART P. BEGIN D : (). END PART.\n",
     {"Error: file t.hop, line 1, col 20: Identifier expected\n"}},
    {"ComputeNeedsArgumentsOrDot", "PART P. BEGIN COMPUTE P x. COMPUTE P. COMPUTE Q(a RESULT b). END PART.\n",
     {"Error: file t.hop, line 1, col 25: Unexpected token, expected: (.\n"}},
    {"ComputeAtProgramLevel", "COMPUTE P.\n",
     {"Error: file t.hop, line 1, col 1: Operator is not allowed here\n"}},
    {"AssignmentAtProgramLevel", "x = 1.\n",
     {"Error: file t.hop, line 1, col 3: Operator is not allowed here\n"}},
    {"ForWithoutAssume", "PART P. BEGIN FOR D x = 1. END PART.\n",
     {"Error: file t.hop, line 1, col 21: VELIX construction not recognized\n"}},
    {"ForItemWithoutEquals", "PART P. BEGIN FOR D ASSUME x 1. END PART.\n",
     {"Error: file t.hop, line 1, col 30: Unexpected token\n"}},
    {"InputAttributeForOutputOnly", "PART P. BEGIN INPUT a (TAB(3)) ON D. END PART.\n",
     {"Error: file t.hop, line 1, col 24: Attribute isn't allowed for INPUT declaration\n"}},
    {"RepeatedFormat", "PART P. BEGIN OUTPUT a (I5), b (F10.3) ON D. END PART.\n",
     {"Error: file t.hop, line 1, col 25\n       and t.hop, line 1, col 33: Repeated format description\n"}},
    {"UnknownAttribute", "PART P. BEGIN OUTPUT a (X5). END PART.\n",
     {"Error: file t.hop, line 1, col 25: Unexpected token, expected: IFED\n"}},
    {"FormatWidthBelowOne", "PART P. BEGIN OUTPUT a (I0). OUTPUT b (F-3.1). END PART.\n",
     {"Error: file t.hop, line 1, col 25: Attribute isn't allowed for OUTPUT declaration\n",
      "Error: file t.hop, line 1, col 40: Attribute isn't allowed for OUTPUT declaration\n"}},
    {"InputAtProgramLevel", "INPUT a.\n",
     {"Error: file t.hop, line 1, col 7: INPUT/OUTPUT declaration is not allowed here\n"}},
    {"DistributedAtProgramLevel", "DISTRIBUTED INDEX k = 2.\n",
     {"Error: file t.hop, line 1, col 1: DISTRIBUTION(ED) is not allowed here\n"}},
    {"DistributionWithoutIndex", "DISTRIBUTION k = 2.\n",
     {"Error: file t.hop, line 1, col 1: VELIX construction not recognized\n"}},
    {"PrefixCombinations", "CUDA PLAIN EXTERNAL PART X. CUDA MAIN PART M. PLAIN FUNCTION F. MAIN FUNCTION G.\n",
     {"Error: file t.hop, line 1, col 1: VELIX construction not recognized\n",
      "Error: file t.hop, line 1, col 29: VELIX construction not recognized\n",
      "Error: file t.hop, line 1, col 47: VELIX construction not recognized\n",
      "Error: file t.hop, line 1, col 65: VELIX construction not recognized\n"}},
    {"ExternalWithoutPartOrFunction", "EXTERNAL X.\n",
     {"Error: file t.hop, line 1, col 1: VELIX construction not recognized\n"}},
    {"ExternalFunctionWithBadType", "EXTERNAL FUNCTION f LONG.\n",
     {"Error: file t.hop, line 1, col 21: Unexpected token, expected: INTEGER, REAL or DOUBLE\n"}},
    {"ExternalWithoutName", "EXTERNAL PART .\n",
     {"Error: file t.hop, line 1, col 15: Unexpected token, expected: part name\n"}},
    {"MisplacedElseAndEndif", "#else\nCONSTANT a = 1.\n#endif\nCONSTANT b = 2.\n",
     {"Error: file t.hop, line 1, col 1: Misplaced #else\n",
      "Error: file t.hop, line 3, col 1: Misplaced #endif\n"}},
    {"IllegalConditionItem", "#if 1\nCONSTANT a = 1.\n#endif\n",
     {"Error: file t.hop, line 1, col 5: Illegal item in compilation condition\n"}},
    {"ConditionWithoutName", "#if\nCONSTANT a = 1.\n#endif\n",
     {"Error: file t.hop, line 2, col 1: Illegal use of reserved word 'CONSTANT'\n"}},
    {"NotRecognized", "PART P. BEGIN x + 1. 5 = x. END PART.\n",
     {"Error: file t.hop, line 1, col 15: VELIX construction not recognized\n",
      "Error: file t.hop, line 1, col 22: VELIX construction not recognized\n"}},
    {"IncludeWithoutQuote", "INCLUDE common.hin.\n",
     {"Error: file t.hop, line 1, col 9: Unexpected token, expected: \"\n",
      "Error: file t.hop, line 1, col 16: VELIX construction not recognized\n"}},
    {"IncludeUnclosedName", "INCLUDE \"common.hin\n",
     {"Error: file t.hop, line 1, col 20: Unexpected token, expected: \"\n"}},
    {"StrayDotBetweenStatements", "CONSTANT a = 1. . CONSTANT b = 2.\n",
     {"Error: file t.hop, line 1, col 17: Unexpected token\n"}},
    {"PartInsidePartGoesOn", "PART P. BEGIN\nPART Q. BEGIN\nx = 1.\ny = 2.\nEND PART.\n",
     {"Error: file t.hop, line 2, col 1: Part definition is not allowed here\n",
      "Error: file t.hop, line 2, col 9: Illegal use of reserved word 'BEGIN'\n"}},
    {"TabsGiveVisualColumns", "PART P. BEGIN\n\tx = * 1.\nEND PART.\n",
     {"Error: file t.hop, line 2, col 13: Unexpected token\n"}},
    {"NestedIncludeOfMissingFile", "INCLUDE \"nothere.hin\".\nCONSTANT a = 1.\nCONSTANT b = .\n",
     {"Error: file t.hop, line 1, col 1: Can't open include file: 'nothere.hin'\n",
      "Error: file t.hop, line 3, col 14: Value expected\n"}},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Parser, SyntaxErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens 5000 levels, far beyond the limit of 200, and closes none of them. The refusal must
// replace the messages about missing closing brackets that a shallow unclosed expression gets.
TEST(SyntaxErrorLimits, DeepNestingEndsWithAMessage) {
    // Ends with the newline of the message, so finding it also shows that nothing else follows on
    // that line after the limit.
    const std::string limit = "Parentheses and brackets are nested too deeply: more than 200 inside each other\n";
    // One opener for each way an expression can nest: plain parentheses, call arguments, index
    // brackets and reductions. "SUM((D) " closes its inner pair at once, so it too leaves one
    // parenthesis open for each repetition.
    for (const char* open : {"(", "f(", "a[", "SUM((D) "}) {
        std::string expression;
        for (int i = 0; i < 5000; ++i)
            expression += open;
        ParseHarness parse("PART P. BEGIN x = " + expression + "a. END PART.\n");
        EXPECT_FALSE(parse.ok());
        // Must be an ASSERT: the lines below index element 0, which does not exist if the list is
        // empty. A failure leaves the whole test, so the remaining openers and the domain check
        // are then skipped; the opener is printed to show which one failed.
        ASSERT_EQ(parse.Messages().size(), 1u) << open << parse.AllMessages();
        // Comparing the result of find with 0 makes this a prefix check. The column is left out
        // because it depends on the length of the opener.
        EXPECT_EQ(parse.Messages()[0].find("Error: file t.hop, line 1, col "), 0u) << parse.Messages()[0];
        EXPECT_NE(parse.Messages()[0].find(limit), std::string::npos) << parse.Messages()[0];
    }
    // The same nesting in the range list of a domain declaration, outside any expression, must run
    // into the same limit.
    std::string domain = "PART P. BEGIN D : ";
    for (int i = 0; i < 5000; ++i)
        domain += "(";
    ParseHarness parse(domain + "i = 1. END PART.\n");
    EXPECT_FALSE(parse.ok());
    // Asks only for at least one message, unlike the loop above, so further messages after the
    // refusal are accepted here. It still has to stop the test before element 0 is read.
    ASSERT_FALSE(parse.Messages().empty());
    EXPECT_NE(parse.Messages()[0].find(limit), std::string::npos) << parse.Messages()[0];
}

// 200 parentheses inside the expression are read; the 201st is refused where
// it opens, with the limit in the message.
TEST(SyntaxErrorLimits, ParenthesesUpToTheLimitParse) {
    const auto nested = [](int depth) {
        return "PART P. BEGIN\n  VARIABLE x.\n  x = " + std::string(static_cast<size_t>(depth), '(') + "1" +
               std::string(static_cast<size_t>(depth), ')') + ".\nEND PART.\n";
    };
    ParseHarness within(nested(200));
    EXPECT_TRUE(within.ok()) << within.AllMessages();
    // One level more than the accepted depth, so the two parses together fix the exact limit. Six
    // characters stand before the first parenthesis, so 201 of them fill columns 7 to 207, and the
    // expected column 208 is the one just inside the last.
    ParseHarness beyond(nested(201));
    EXPECT_EQ(beyond.Messages(), std::vector<std::string>{"Error: file t.hop, line 3, col 208: Parentheses and "
                                                          "brackets are nested too deeply: more than 200 inside each "
                                                          "other\n"});
}

// Blocks and iterations open inside one another up to 256 levels; the one
// beyond is refused at its first word and the parse of the file ends there,
// however deep the nest goes on.
TEST(SyntaxErrorLimits, BlocksAndIterationsUpToTheLimitParse) {
    // Alternates the two marks because "@" is accepted only inside a "#" block, and because a mark
    // that repeats the innermost open one closes it instead of opening another level. Even levels
    // are therefore "#" and odd levels "@".
    const auto blocks = [](int depth) {
        std::string text = "PART P. BEGIN\n  VARIABLE a.\n";
        for (int k = 0; k < depth; ++k)
            text += k % 2 == 0 ? "#\n" : "@\n";
        text += "a = 1.0.\n";
        // Counts down so that each level is closed by the mark that opened it, innermost first.
        // For a depth of 3 the text opens with #, @, # and closes with #, @, #.
        for (int k = depth - 1; k >= 0; --k)
            text += k % 2 == 0 ? "#\n" : "@\n";
        return text + "END PART.\n";
    };
    ParseHarness within(blocks(256));
    EXPECT_TRUE(within.ok()) << within.AllMessages();
    for (int depth : {257, 20000}) {
        ParseHarness beyond(blocks(depth));
        EXPECT_EQ(beyond.Messages(), std::vector<std::string>{"Error: file t.hop, line 259, col 1: Blocks and "
                                                              "iterations are nested too deeply: more than 256 inside "
                                                              "each other\n"})
            << depth;
    }
    // Puts each ITERATION on a line of its own after two header lines, as the blocks are laid out,
    // so the expected line of the refusal is again 259. The levels share the same names, which
    // lets the closing lines be identical and their order not matter.
    const auto iterations = [](int depth) {
        std::string text = "PART P. BEGIN\n  VARIABLE c.\n";
        std::string closing;
        for (int k = 0; k < depth; ++k) {
            text += "ITERATION c (o) ON t.\n";
            // EXIT WHEN has to come before END ITERATION; without it each level would report a
            // missing exit condition and hide what is tested here.
            closing += "EXIT WHEN c > 1. END ITERATION t.\n";
        }
        return text + "c = o + 1.\n" + closing + "END PART.\n";
    };
    ParseHarness deep(iterations(256));
    EXPECT_TRUE(deep.ok()) << deep.AllMessages();
    // Iterations must share the limit and the message of the blocks. The 744 levels after the
    // refused one, and their closing lines, must not be reported.
    ParseHarness deeper(iterations(1000));
    EXPECT_EQ(deeper.Messages(), std::vector<std::string>{"Error: file t.hop, line 259, col 1: Blocks and iterations "
                                                          "are nested too deeply: more than 256 inside each other\n"});
}
// clang-format on

TEST(SyntaxErrorLimits, LongExpressionsAndUnaryChainsParse) {
    // Starts with one operand, so the loop ends with 2001 operands joined by 2000 plus signs.
    std::string sum = "a";
    std::string negations;
    for (int i = 0; i < 2000; ++i) {
        sum += " + a";
        // The chain uses minus because plus is not accepted as a unary operator. With the final a
        // it reads "- - - a", 2000 signs long.
        negations += "- ";
    }
    ParseHarness parse("PART P. BEGIN x = " + sum + ". y = " + negations + "a. END PART.\n");
    // Both chains are ten times longer than the 200 levels allowed for brackets, so this fails if
    // operators are ever counted towards that limit.
    EXPECT_TRUE(parse.ok()) << parse.AllMessages();
}

}  // namespace
