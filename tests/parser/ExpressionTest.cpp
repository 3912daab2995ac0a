// Expression trees: precedence classes, associativity, unary operators, built-in
// functions, reductions, calls and index conditions.
#include <gtest/gtest.h>

#include "ParseHarness.h"
#include "model/Formula.h"
#include "model/OperatorObject.h"

namespace {

// `expression` is the right side of one assignment, and `tree` is the text that FormulaText makes
// of the parsed formula, operator first.
struct ExpressionCase {
    const char* name;
    const char* expression;
    const char* tree;
};

void PrintTo(const ExpressionCase& c, std::ostream* out) { *out << c.name; }

class ExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

// The expression becomes the right side of `x = ... .` inside a small part, because a formula is
// parsed as part of a statement. The closing dot is added here, so a row must not bring its own.
TEST_P(ExpressionTest, BuildsTheTree) {
    const ExpressionCase& c = GetParam();
    ParseHarness parse(std::string("PART P. BEGIN\nx = ") + c.expression + ".\nEND PART.\n");
    // A failed parse stops the test here with its messages, before a tree is looked for. The next
    // check also demands that a successful parse raised no message.
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    EXPECT_EQ(parse.AllMessages(), "");
    // FindChild gives null for a null parent, and dynamic_cast keeps null. A missing part or
    // assignment thus ends at the ASSERT below instead of in a null dereference.
    auto* assume =
        dynamic_cast<COperatorAssume*>(FindChild(FindChild(parse.Program(), kKindPart), kKindOperatorAssume));
    ASSERT_NE(assume, nullptr);
    // Brackets show the grouping, and the number of operands tells unary from binary. "-a * b"
    // must give "(- (* a b))", a minus with one operand that holds the product, while "-a + b"
    // gives "(+ (- a) b)", where the minus holds `a` alone. Number literals carry a type suffix:
    // 1.5E3 prints as "1500r", because the stream drops the exponent form and adds no decimal
    // point.
    EXPECT_EQ(FormulaText(assume->GetFormula()), c.tree);
}

// clang-format off
const ExpressionCase kExpressionCases[] = {
    {"MultiplicationBindsTighter", "a + b * c", "(+ a (* b c))"},
    {"MinusIsLeftAssociative", "a - b - c", "(- (- a b) c)"},
    {"LeadingUnaryMinus", "-a + b", "(+ (- a) b)"},
    {"LeadingMinusTakesTheProduct", "-a * b", "(- (* a b))"},
    {"NotBindsTighterThanAnd", "NOT a AND b", "(AND (NOT a) b)"},
    {"NotTakesTheComparison", "NOT a < b", "(NOT (< a b))"},
    {"MinusAfterComparison", "a < -b", "(< a (- b))"},
    {"PowerIsLeftAssociative", "a ** b ** c", "(** (** a b) c)"},
    {"PowerBindsLikeTimes", "a * b ** c", "(** (* a b) c)"},
    {"AndBeforeOr", "a OR b AND c", "(OR a (AND b c))"},
    {"ComparisonsChainLeft", "a >= b <= c", "(<= (>= a b) c)"},
    {"NotEqualBothSpellings", "(a <> b) = (a >< b)", "(= (<> a b) (<> a b))"},
    {"Modulo", "a % b / c", "(/ (% a b) c)"},
    {"Parentheses", "a * (b + c)", "(* a (+ b c))"},
    {"RangeOperator", "1 .. n + 1", "(.. 1 (+ n 1))"},
    // A unary operator applies to the operand that follows it.
    {"UnaryAfterPlus", "a + -b", "(+ a (- b))"},
    {"UnaryAfterMinus", "a - -b", "(- a (- b))"},
    {"UnaryAfterMinusTakesThePower", "a - -b ** 2", "(- a (- (** b 2)))"},
    {"UnaryAfterTimes", "a * -b * c", "(* (* a (- b)) c)"},
    {"NegativeExponent", "2 ** -1", "(** 2 (- 1))"},
    {"NotAfterComparison", "a < NOT b", "(< a (NOT b))"},
    {"NotAfterComparisonTakesTheSum", "a < NOT b + 1", "(< a (NOT (+ b 1)))"},
    {"DoubleMinus", "- - a", "(- (- a))"},
    {"MinusInsideNot", "NOT - a + b", "(NOT (+ (- a) b))"},
    {"MinusAfterParenthesisedComparison", "(a < b) - c", "(- (< a b) c)"},
    // Word operators are prefixes of the text.
    {"NotIsAPrefix", "NOTE", "(NOT E)"},
    {"Literals", "1.5 + 2.5D0 + 3 + 1.5E3", "(+ (+ (+ 1.5r 2.5d) 3) 1500r)"},
    {"IndexConditions", "A[i, j + 1] + B[i = 1]", "(+ A[i; (+ j 1)] B[(= i 1)])"},
    {"BuiltinNamesIgnoreCase", "sqrt(a) + SQRT(b) + Sqrt(c)", "(+ (+ @sqrt(a) @sqrt(b)) @sqrt(c))"},
    {"ArithmeticWithTwoArguments", "amax1(a, b)", "@amax1(a; b)"},
    {"Reduction", "SUM((D) a * 2) + max((E) b)", "(+ SUM{D}((* a 2)) MAX{E}(b))"},
    {"Neighbours", "left(1) + LEFT(2) - RIGHT(3)", "(- (+ @LEFT(1) @LEFT(2)) @RIGHT(3))"},
    {"CallWithResultArguments", "f(a, b RESULT c, d)", "f(a; b; RESULT c; RESULT d)"},
    {"CallWithResultFirst", "f(RESULT c)", "f(RESULT c)"},
    {"ArgumentOnDomain", "f(a ON D / i = 1, b)", "f(a ON; b)"},
    {"EmptyCall", "f()", "f()"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Parser, ExpressionTest, ::testing::ValuesIn(kExpressionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
