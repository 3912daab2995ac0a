// Folding and the texts of formulas in C and Fortran: every operator with its
// precedence and grouping, so that no text changes the meaning of the tree.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <type_traits>

#include "CaseNames.h"
#include "FormulaTestSupport.h"

namespace {

// N = 10, M = 3 domain parameters; n a formal IN INTEGER parameter (100000
// at compile time); R = 2.5 REAL, D = 1.5 DOUBLE constants.
class FormulaTextTest : public FormulaTest {
public:
    // R and D are REAL and DOUBLE, so that mixing them with the INTEGER N shows the promotion in
    // both value and text; D is a constant here and no domain. Making n an IN parameter is what
    // lets it be folded: a plain INTEGER variable is refused by evaluation.
    FormulaTextTest() {
        DomainParameter("N", 10);
        DomainParameter("M", 3);
        Constant("R", Real(2.5f));
        Constant("D", Double(1.5));
        CVariableObject* n = Variable("n", kTypeInteger);
        n->SetParameterKind(kParamIn);
    }
};

struct TextCase {
    const char* name;
    // Runs in the test body, because the nodes need the part and the declarations of that row's
    // fixture.
    std::function<CFormula*(FormulaTextTest&)> build;
    int type;
    // The literal's type matters as much as its number: 25.0f stands for REAL and 25 for INTEGER.
    // Results wrap at 32 bits. With n = 100000, (n * M) ** 2 is 90000000000, which leaves
    // 4100654080 after taking off 20 * 2^32 and so reads as -194313216.
    TypedValue value;
    // C has no power operator. A power of values known at translation time is written as its
    // number, so N ** 2 * M becomes 100 * M, and one with n in it becomes a call.
    const char* c;
    // Fortran groups powers from the right, so (N ** M) ** 2 must keep its parentheses: 10 ** 3 **
    // 2 would be 10 ** 9 and not 10 ** 6. A minus sign binds weaker than the power, so -N ** 2 is
    // -100 while (-N) ** 2 is 100.
    const char* fortran;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// Builders shared by the rows; each row builds its own tree.
#define TREE(expr) [](FormulaTextTest& t) -> CFormula* { return (expr); }
// Each use makes a new node, since a node has one place in one tree. The one-letter macros would
// replace any such identifier further down, so they are undefined right after the table.
#define N t.Var("N")
#define M t.Var("M")

// clang-format off
const TextCase kTextCases[] = {
    {"SubtractSum", TREE(t.Op(kOpSubtract, N, t.Op(kOpAdd, M, t.Int(1)))), kTypeInteger, 6, "N - (M + 1)", "N - (M + 1)"},
    {"ScaledParameter", TREE(t.Op(kOpMultiply, t.Int(2), N)), kTypeInteger, 20, "2 * N", "2 * N"},
    {"ConstantsFold", TREE(t.Op(kOpAdd, t.Int(2), t.Int(3))), kTypeInteger, 5, "5", "5"},
    {"IntegerDivisionTruncates", TREE(t.Op(kOpDivide, t.Int(7), t.Int(2))), kTypeInteger, 3, "3", "3"},
    {"ProductOfQuotient", TREE(t.Op(kOpMultiply, N, t.Op(kOpDivide, M, t.Int(2)))), kTypeInteger, 10, "N * (M / 2)",
     "N * (M / 2)"},
    {"QuotientOfProduct", TREE(t.Op(kOpDivide, t.Op(kOpMultiply, N, M), t.Int(2))), kTypeInteger, 15, "N * M / 2",
     "N * M / 2"},
    {"ProductOfQuotientOnLeft", TREE(t.Op(kOpMultiply, t.Op(kOpDivide, N, M), t.Int(2))), kTypeInteger, 6,
     "N / M * 2", "N / M * 2"},
    {"QuotientOfProductOnRight", TREE(t.Op(kOpDivide, N, t.Op(kOpMultiply, M, t.Int(2)))), kTypeInteger, 1,
     "N / (M * 2)", "N / (M * 2)"},
    {"PowerOfProduct", TREE(t.Op(kOpPower, t.Op(kOpMultiply, N, M), t.Int(2))), kTypeInteger, 900, "900",
     "(N * M) ** 2"},
    {"PowerWithProductExponent", TREE(t.Op(kOpPower, t.Int(2), t.Op(kOpMultiply, N, M))), kTypeInteger, 1073741824,
     "1073741824", "2 ** (N * M)"},
    {"PowerGroupsLeft", TREE(t.Op(kOpPower, t.Op(kOpPower, N, M), t.Int(2))), kTypeInteger, 1000000,
     "1000000", "(N ** M) ** 2"},
    {"PowerOfPowerOnRight", TREE(t.Op(kOpPower, N, t.Op(kOpPower, M, t.Int(2)))), kTypeInteger, 1000000000,
     "1000000000", "N ** (M ** 2)"},
    {"ProductOfPower", TREE(t.Op(kOpMultiply, t.Op(kOpPower, N, t.Int(2)), M)), kTypeInteger, 300, "100 * M",
     "N ** 2 * M"},
    {"PowerOfNegation", TREE(t.Op(kOpPower, t.Neg(N), t.Int(2))), kTypeInteger, 100, "100", "(-N) ** 2"},
    {"NegatedPower", TREE(t.Neg(t.Op(kOpPower, N, t.Int(2)))), kTypeInteger, -100, "-100", "-N ** 2"},
    // A power of run-time values stays a call in C; a power of values known
    // at translation time is folded there (above), as an array extent needs.
    {"RunTimePowerOfProduct", TREE(t.Op(kOpPower, t.Op(kOpMultiply, t.Var("n"), M), t.Int(2))), kTypeInteger,
     -194313216, "velix_ipow(n * M, 2)", "(n * M) ** 2"},
    {"RunTimePowerGroupsLeft", TREE(t.Op(kOpPower, t.Op(kOpPower, t.Var("n"), M), t.Int(2))), kTypeInteger,
     1073741824, "velix_ipow(velix_ipow(n, M), 2)", "(n ** M) ** 2"},
    {"RunTimePowerOfFoldedPower", TREE(t.Op(kOpPower, t.Var("n"), t.Op(kOpPower, M, t.Int(2)))), kTypeInteger, 0,
     "velix_ipow(n, 9)", "n ** (M ** 2)"},
    {"ProductOfRunTimePower", TREE(t.Op(kOpMultiply, t.Op(kOpPower, t.Var("n"), t.Int(2)), M)), kTypeInteger,
     -64771072, "velix_ipow(n, 2) * M", "n ** 2 * M"},
    {"RunTimePowerOfNegation", TREE(t.Op(kOpPower, t.Neg(t.Var("n")), t.Int(2))), kTypeInteger, 1410065408,
     "velix_ipow(-n, 2)", "(-n) ** 2"},
    {"NegatedRunTimePower", TREE(t.Neg(t.Op(kOpPower, t.Var("n"), t.Int(2)))), kTypeInteger, -1410065408,
     "-velix_ipow(n, 2)", "-n ** 2"},
    {"DifferenceOfDifferenceOnRight", TREE(t.Op(kOpSubtract, N, t.Op(kOpSubtract, M, t.Int(1)))), kTypeInteger, 8,
     "N - (M - 1)", "N - (M - 1)"},
    {"DifferenceGroupsLeft", TREE(t.Op(kOpSubtract, t.Op(kOpSubtract, N, M), t.Int(1))), kTypeInteger, 6,
     "N - M - 1", "N - M - 1"},
    {"SumOfDifferenceOnRight", TREE(t.Op(kOpAdd, N, t.Op(kOpSubtract, M, t.Int(1)))), kTypeInteger, 12,
     "N + (M - 1)", "N + (M - 1)"},
    {"SumOfSumOnLeft", TREE(t.Op(kOpAdd, t.Op(kOpAdd, N, M), t.Int(1))), kTypeInteger, 14, "N + M + 1", "N + M + 1"},
    {"SumOfProduct", TREE(t.Op(kOpAdd, N, t.Op(kOpMultiply, M, t.Int(2)))), kTypeInteger, 16, "N + M * 2",
     "N + M * 2"},
    {"ProductOfSum", TREE(t.Op(kOpMultiply, t.Op(kOpAdd, N, M), t.Int(2))), kTypeInteger, 26, "(N + M) * 2",
     "(N + M) * 2"},
    {"NegatedSum", TREE(t.Neg(t.Op(kOpAdd, N, M))), kTypeInteger, -13, "-(N + M)", "-(N + M)"},
    {"NegatedNegation", TREE(t.Neg(t.Neg(N))), kTypeInteger, 10, "-(-N)", "-(-N)"},
    {"ProductOfNegation", TREE(t.Op(kOpMultiply, t.Neg(N), M)), kTypeInteger, -30, "(-N) * M", "(-N) * M"},
    {"NegationAsRightFactor", TREE(t.Op(kOpMultiply, N, t.Neg(M))), kTypeInteger, -30, "N * (-M)", "N * (-M)"},
    {"DifferenceOfNegation", TREE(t.Op(kOpSubtract, N, t.Neg(M))), kTypeInteger, 13, "N - (-M)", "N - (-M)"},
    {"SumOfNegativeLiteral", TREE(t.Op(kOpAdd, N, t.Int(-1))), kTypeInteger, 9, "N + (-1)", "N + (-1)"},
    {"PowerWithNegativeExponent", TREE(t.Op(kOpPower, N, t.Int(-1))), kTypeInteger, 0, "0", "N ** (-1)"},
    {"Remainder", TREE(t.Op(kOpModulo, N, M)), kTypeInteger, 1, "N % M", "MOD(N, M)"},
    {"RemainderOfSum", TREE(t.Op(kOpModulo, t.Op(kOpAdd, N, M), t.Int(4))), kTypeInteger, 1, "(N + M) % 4",
     "MOD(N + M, 4)"},
    {"RemainderByProduct", TREE(t.Op(kOpModulo, N, t.Op(kOpMultiply, M, t.Int(2)))), kTypeInteger, 4,
     "N % (M * 2)", "MOD(N, M * 2)"},
    {"ProductOfRemainder", TREE(t.Op(kOpMultiply, N, t.Op(kOpModulo, M, t.Int(2)))), kTypeInteger, 10,
     "N * (M % 2)", "N * MOD(M, 2)"},
    {"RealRemainder", TREE(t.Op(kOpModulo, t.Var("R"), t.Real(2.0f))), kTypeReal, 0.5f, "fmodf(R, 2.0f)",
     "MOD(R, 2.0)"},
    // C's fmod takes two doubles: CUDA's device code has no other form.
    {"DoubleRemainder", TREE(t.Op(kOpModulo, t.Var("D"), N)), kTypeDouble, 1.5, "fmod(D, (double)N)",
     "MOD(D, DBLE(N))"},
    {"DoubleRemainderOfSum", TREE(t.Op(kOpModulo, t.Var("D"), t.Op(kOpAdd, N, t.Int(1)))), kTypeDouble, 1.5,
     "fmod(D, (double)(N + 1))", "MOD(D, DBLE(N + 1))"},
    {"RealPromotes", TREE(t.Op(kOpMultiply, t.Var("R"), N)), kTypeReal, 25.0f, "R * N", "R * N"},
    {"DoublePromotes", TREE(t.Op(kOpAdd, t.Var("D"), t.Real(1.0f))), kTypeDouble, 2.5, "D + 1.0f", "D + 1.0"},
    {"RealLiteralText", TREE(t.Op(kOpMultiply, t.Real(2.5f), N)), kTypeReal, 25.0f, "2.5f * N", "2.5 * N"},
    {"DoubleLiteralText", TREE(t.Op(kOpMultiply, t.Double(0.5), N)), kTypeDouble, 5.0, "0.5 * N", "0.5D0 * N"},
    {"InParameterBound", TREE(t.Op(kOpAdd, t.Var("n"), t.Int(1))), kTypeInteger, 100001, "n + 1", "n + 1"},
    {"FoldedConstantInsideExpression", TREE(t.Op(kOpAdd, N, t.Op(kOpMultiply, t.Int(2), t.Int(3)))), kTypeInteger,
     16, "N + 6", "N + 6"},
};
// clang-format on

#undef N
#undef M
#undef TREE

// N, M, R, D and n are declared anew for every row.
class FormulaTextTable : public FormulaTextTest, public ::testing::WithParamInterface<TextCase> {};

// Asks GetText and doesn't read the text member, because a result that is only a constant has no
// text of its own. 2 + 3 still gives "5" this way, and so does the folded power (N * M) ** 2 give
// "900" in C.
std::string TextOf(const EvaluatedFormula& evaluated) {
    std::string text;
    evaluated.GetText(text);
    return text;
}

// Evaluates one determined tree three times, without a language, for C and for Fortran. The tree
// must come out of each evaluation unchanged for the next to be right.
TEST_P(FormulaTextTable, FoldsTypesAndWritesBothLanguages) {
    const TextCase& row = GetParam();
    CFormula* formula = row.build(*this);
    ASSERT_TRUE(formula->Determine());
    EXPECT_EQ(formula->GetType(), row.type);

    const EvaluatedFormula none = formula->Evaluate(PlainFormulaText(kLanguageNone));
    // The tag is compared apart from the number, since 25 and 25.0f are equal once both are turned
    // into doubles.
    EXPECT_EQ(none.value.GetTag(), row.value.GetTag());
    EXPECT_DOUBLE_EQ(none.value.ToDouble(), row.value.ToDouble());
    EXPECT_EQ(none.text, "");

    const EvaluatedFormula c = formula->Evaluate(PlainFormulaText(kLanguageC));
    const EvaluatedFormula fortran = formula->Evaluate(PlainFormulaText(kLanguageFortran));
    EXPECT_EQ(TextOf(c), row.c);
    EXPECT_EQ(TextOf(fortran), row.fortran);
    // The value must not hang on the language, even where C folds a power that Fortran writes out.
    EXPECT_DOUBLE_EQ(c.value.ToDouble(), row.value.ToDouble());
    // Only a tree of literals is a constant without a text of its own.
    EXPECT_EQ(c.IsExpression(), row.c != PlainFormulaText(kLanguageC).ConstantText(row.value));
    // Rows whose result wraps around are among these, so wrapping is not reported as an error.
    EXPECT_TRUE(Messages().empty());
    delete formula;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FormulaTextTable, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Conditions are never folded; their texts come from the same composer,
// which subsystem 3 uses for the right-hand sides of operators. The names
// here are numbers: Fortran tests them against 0 where a truth value is
// wanted and turns a truth value into 1 or 0 where a number is.
OperandText Compose(CFormula* formula, int language) {
    // A literal is read straight from its constant object, so the tree need not be determined.
    if (formula->GetKind() == kKindFormulaValue) {
        TypedValue value;
        static_cast<CFormulaValue*>(formula)->GetValue()->Evaluate(value);
        const std::string text = PlainFormulaText(language).ConstantText(value);
        // The level is taken from the text and not from the value. It is what lets the composer
        // decide whether the constant needs parentheses inside another operation.
        return {text, ConstantTextLevel(text)};
    }
    // The names a, b and c are not declared in the part; only their spelling is used, and a bare
    // name never needs parentheses.
    if (formula->GetKind() != kKindFormulaOperator)
        return {formula->GetName(), kTextAtom};
    auto* op = static_cast<CFormulaOperator*>(formula);
    // Operands are composed before their operator, because each brings the level of its text along
    // and the operator above sets parentheses by it.
    const OperandText left = Compose(op->GetLeft(), language);
    // Stays unfilled for a unary operator. The composer tells unary from binary by the null
    // pointer it is given below, not by an empty text.
    OperandText right;
    if (op->GetRight())
        right = Compose(op->GetRight(), language);
    OperandText result;
    EXPECT_TRUE(ComposeOperatorText(PlainFormulaText(language), op->GetCode(), kTypeInteger, left, op->GetRight() ? &right : nullptr,
                                    result));
    return result;
}
// clang-format on

struct TextConditionCase {
    const char* name;
    // Takes the base fixture, since these rows need no declarations at all.
    std::function<CFormula*(FormulaTest&)> build;
    // In C the ! binds tighter than a comparison or a sum, so !(a < b) needs the parentheses: !a <
    // b would compare the negated a with b.
    const char* c;
    // .NOT. binds weaker than a comparison, so .NOT. a .LT. b negates the whole comparison without
    // parentheses. Where a number is wanted, MERGE(1, 0, a .LT. b) yields 1 if the comparison
    // holds and 0 if not; C needs no such step, as its comparisons are already int.
    const char* fortran;
};

void PrintTo(const TextConditionCase& c, std::ostream* out) { *out << c.name; }

// The same macro name as for the table above, which undefined it, but with the base fixture as its
// parameter.
#define TREE(expr) [](FormulaTest& t) -> CFormula* { return (expr); }
#define A t.Var("a")
#define B t.Var("b")
#define C t.Var("c")

// clang-format off
const TextConditionCase kTextConditionCases[] = {
    {"NotOfComparison", TREE(t.Op(kOpNot, t.Op(kOpLess, A, B))), "!(a < b)", ".NOT. a .LT. b"},
    {"NotThenAnd", TREE(t.Op(kOpAnd, t.Op(kOpNot, A), B)), "!a && b", ".NOT. a .NE. 0 .AND. b .NE. 0"},
    {"NotOfAnd", TREE(t.Op(kOpNot, t.Op(kOpAnd, A, B))), "!(a && b)", ".NOT. (a .NE. 0 .AND. b .NE. 0)"},
    {"NotOfNot", TREE(t.Op(kOpNot, t.Op(kOpNot, A))), "!(!a)", ".NOT. (.NOT. a .NE. 0)"},
    {"NotOfSum", TREE(t.Op(kOpNot, t.Op(kOpAdd, A, B))), "!(a + b)", ".NOT. a + b .NE. 0"},
    {"AndInsideOr", TREE(t.Op(kOpOr, t.Op(kOpAnd, A, B), C)), "(a && b) || c", "(a .NE. 0 .AND. b .NE. 0) .OR. c .NE. 0"},
    {"OrInsideAnd", TREE(t.Op(kOpAnd, t.Op(kOpOr, A, B), C)), "(a || b) && c", "(a .NE. 0 .OR. b .NE. 0) .AND. c .NE. 0"},
    {"OrGroupsLeft", TREE(t.Op(kOpOr, t.Op(kOpOr, A, B), C)), "a || b || c", "a .NE. 0 .OR. b .NE. 0 .OR. c .NE. 0"},
    {"OrOnRight", TREE(t.Op(kOpOr, A, t.Op(kOpOr, B, C))), "a || (b || c)", "a .NE. 0 .OR. (b .NE. 0 .OR. c .NE. 0)"},
    {"ComparisonsUnderAnd", TREE(t.Op(kOpAnd, t.Op(kOpGreater, A, B), t.Op(kOpLessEqual, B, C))),
     "a > b && b <= c", "a .GT. b .AND. b .LE. c"},
    {"ComparisonOfSum", TREE(t.Op(kOpLess, A, t.Op(kOpAdd, B, t.Int(1)))), "a < b + 1", "a .LT. b + 1"},
    {"ComparisonOfNegation", TREE(t.Op(kOpGreaterEqual, A, t.Neg(B))), "a >= -b", "a .GE. -b"},
    {"ComparisonOfComparison", TREE(t.Op(kOpEqual, A, t.Op(kOpLess, B, C))), "a == (b < c)", "a .EQ. MERGE(1, 0, b .LT. c)"},
    {"ComparisonOnLeftOfComparison", TREE(t.Op(kOpNotEqual, t.Op(kOpGreater, A, B), C)), "(a > b) != c",
     "MERGE(1, 0, a .GT. b) .NE. c"},
    {"ComparisonInSum", TREE(t.Op(kOpAdd, t.Op(kOpLess, A, B), t.Int(1))), "(a < b) + 1", "MERGE(1, 0, a .LT. b) + 1"},
    {"NotAsFactor", TREE(t.Op(kOpMultiply, t.Op(kOpNot, A), B)), "(!a) * b", "MERGE(1, 0, .NOT. a .NE. 0) * b"},
};
// clang-format on

#undef A
#undef B
#undef C
#undef TREE

class ConditionTextTable : public FormulaTest, public ::testing::WithParamInterface<TextConditionCase> {};

// The trees are never determined or evaluated, so a wrong grouping can come only from the
// composer. Both languages are composed from the same tree.
TEST_P(ConditionTextTable, KeepsTheGroupingOfTheTree) {
    CFormula* formula = GetParam().build(*this);
    EXPECT_EQ(Compose(formula, kLanguageC).text, GetParam().c);
    EXPECT_EQ(Compose(formula, kLanguageFortran).text, GetParam().fortran);
    delete formula;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ConditionTextTable, ::testing::ValuesIn(kTextConditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A false return is how the composer says that an operator has no text for the operands it was
// given.
TEST(OperatorTextTest, RangeAndMisplacedUnaryOperatorsHaveNoText) {
    const OperandText a{"a", kTextAtom};
    OperandText result;
    // A range is refused even with both of its operands there.
    EXPECT_FALSE(ComposeOperatorText(PlainFormulaText(kLanguageC), kOpRange, kTypeInteger, a, &a, result));
    // A plus with one operand can be evaluated as a node but has no text; among the signs only the
    // minus is written as a unary operator.
    EXPECT_FALSE(ComposeOperatorText(PlainFormulaText(kLanguageC), kOpAdd, kTypeInteger, a, nullptr, result));
    // The reverse case: .NOT. takes one operand and is refused when a second is given.
    EXPECT_FALSE(ComposeOperatorText(PlainFormulaText(kLanguageFortran), kOpNot, kTypeInteger, a, &a, result));
}
// clang-format on

struct ConstantCase {
    // Its type picks the notation: 3.0f and 3.0 are the same number but give different texts in
    // both languages.
    TypedValue value;
    // A REAL carries the suffix f, without which C would read a double. The least INTEGER is
    // written as (-2147483647-1) because 2147483648 doesn't fit an int, and a minus sign before it
    // would come too late.
    const char* c;
    // A DOUBLE always carries a D exponent, if only D0, since Fortran takes 0.1 for a REAL and
    // would lose the further digits.
    const char* fortran;
};

// These rows have no name. The Fortran text identifies them best, as it shows the type along with
// the value.
void PrintTo(const ConstantCase& c, std::ostream* out) { *out << c.fortran; }

// Needs no part or model, because a constant's text comes from the value and the language alone.
// Several sets of rows share the one test.
class ConstantTextTable : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantTextTable, PlainContextWritesEachLanguagesNotation) {
    EXPECT_EQ(PlainFormulaText(kLanguageC).ConstantText(GetParam().value), GetParam().c);
    EXPECT_EQ(PlainFormulaText(kLanguageFortran).ConstantText(GetParam().value), GetParam().fortran);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ConstantTextTable,
                         ::testing::Values(ConstantCase{-12, "-12", "-12"},
                                           ConstantCase{INT32_MIN, "(-2147483647-1)", "(-2147483647-1)"}, ConstantCase{3.0f, "3.0f", "3.0"},
                                           ConstantCase{2.5f, "2.5f", "2.5"}, ConstantCase{1e20f, "1E+20f", "1.0E+20"},
                                           ConstantCase{3.0, "3.0", "3.0D0"}, ConstantCase{2.5, "2.5", "2.5D0"},
                                           ConstantCase{1e20, "1E+20", "1.0D+20"},
                                           ConstantCase{TypedValue::Logical(true), "1", ".TRUE."},
                                           ConstantCase{TypedValue::Logical(false), "0", ".FALSE."}),
                         NumberedCaseName());

// Values whose usual 7 or 15 digits read back as another number: each is
// written with the digits it needs, and no more.
INSTANTIATE_TEST_SUITE_P(EveryDigitNeeded, ConstantTextTable,
                         ::testing::Values(
                             ConstantCase{16777216.0f, "16777216.0f", "16777216.0"},
                             ConstantCase{1.0f / 3.0f, "0.33333334f", "0.33333334"},
                             ConstantCase{10.8580885f, "10.8580885f", "10.8580885"},
                             ConstantCase{std::numeric_limits<float>::max(), "3.4028235E+38f", "3.4028235E+38"},
                             ConstantCase{-std::numeric_limits<float>::max(), "-3.4028235E+38f", "-3.4028235E+38"},
                             ConstantCase{0.1f, "0.1f", "0.1"},
                             ConstantCase{1.0000000000000002, "1.0000000000000002", "1.0000000000000002D0"},
                             ConstantCase{0.1 + 0.2, "0.30000000000000004", "0.30000000000000004D0"},
                             ConstantCase{1.0 / 3.0, "0.3333333333333333", "0.3333333333333333D0"},
                             ConstantCase{std::numeric_limits<double>::max(), "1.7976931348623157E+308",
                                          "1.7976931348623157D+308"},
                             ConstantCase{9007199254740992.0, "9007199254740992.0", "9007199254740992.0D0"},
                             ConstantCase{0.1, "0.1", "0.1D0"}),
                         NumberedCaseName());

// gfortran reads a text below the least subnormal of its kind as zero: the
// least REAL is written above it, though fewer digits read back in C.
INSTANTIATE_TEST_SUITE_P(LeastSubnormals, ConstantTextTable,
                         ::testing::Values(
                             ConstantCase{std::numeric_limits<float>::denorm_min(), "1.4012985E-45f", "1.4012985E-45"},
                             ConstantCase{-std::numeric_limits<float>::denorm_min(), "-1.4012985E-45f",
                                          "-1.4012985E-45"},
                             ConstantCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324",
                                          "4.94065645841247D-324"}),
                         NumberedCaseName());

// The significant digits of a constant's text, without the ".0" the
// languages add and without its exponent and suffix.
size_t SignificantDigits(const std::string& text) {
    // Cuts at the exponent letter of either language or at C's suffix, so 1.4012985E-45f leaves
    // 1.4012985. If there is none, the whole text stays.
    std::string mantissa = text.substr(0, text.find_first_of("EDf"));
    // Zeros at the end are dropped only behind a decimal point, where they add nothing. The loop
    // ends at the point at the latest: 16777216.0 becomes "16777216." and counts 8 digits.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0')
            mantissa.pop_back();
    }
    // Skips the sign and the leading zeros, which only place the point: 0.30000000000000004 counts
    // from the 3 and has 17 digits. A text without such a digit is a zero and counts none.
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return 0;
    // Counts digits and not characters, because a decimal point may still stand between them.
    return static_cast<size_t>(std::count_if(mantissa.begin() + static_cast<std::ptrdiff_t>(first), mantissa.end(),
                                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }));
}

// Both languages' texts of a finite value read back as the value (by the
// reading function of its type), with at most `most` significant digits.
template <typename T>
void ExpectReadsBack(T value, T (*read)(const char*, char**), size_t most) {
    // The reading function must match the type: strtof rounds the text once to a float, while
    // reading a double first and narrowing it would round twice.
    std::string c = PlainFormulaText(kLanguageC).ConstantText(TypedValue(value));
    std::string fortran = PlainFormulaText(kLanguageFortran).ConstantText(TypedValue(value));
    if (std::is_same_v<T, float>) {
        // The suffix is checked before it is taken off, so a REAL written without it fails here
        // and not by chance further down.
        ASSERT_EQ(c.back(), 'f') << c;
        c.pop_back();
    }
    // The C reading functions don't know Fortran's D exponent. They would stop at the letter and
    // take 1.0D+20 for 1.
    std::replace(fortran.begin(), fortran.end(), 'D', 'E');
    // Compared exactly, without a tolerance: a text one digit short gives the neighbouring number
    // and must fail.
    EXPECT_EQ(read(c.c_str(), nullptr), value) << c;
    EXPECT_EQ(read(fortran.c_str(), nullptr), value) << fortran;
    EXPECT_LE(SignificantDigits(fortran), most) << fortran;
}

// Random bit patterns of REAL and DOUBLE, from a fixed seed: every finite
// one is written with no more digits than its type needs and reads back in
// both languages.
TEST(ConstantTextRoundTrip, EveryFiniteValueReadsBackInBothLanguages) {
    // The fixed seed gives the same values in every run, so a failing one can be found again.
    std::mt19937_64 random(20261217);
    for (int k = 0; k < 20000; ++k) {
        // One draw serves both types: its low 32 bits make the REAL and all 64 bits the DOUBLE.
        // Random bits spread over all exponents, so very large and very small numbers turn up,
        // which evenly spread numbers would hardly reach.
        const uint64_t bits = random();
        const uint32_t low = static_cast<uint32_t>(bits);
        float real;
        // The bits are copied, because reading them through a pointer of another type is undefined
        // in C++.
        std::memcpy(&real, &low, sizeof real);
        double wide;
        std::memcpy(&wide, &bits, sizeof wide);
        // Bit patterns that are infinite or no number have no constant to write and are passed
        // over. Nine digits always suffice to tell two REAL values apart, and 17 do so for DOUBLE.
        if (std::isfinite(real))
            ExpectReadsBack<float>(real, std::strtof, 9);
        if (std::isfinite(wide))
            ExpectReadsBack<double>(wide, std::strtod, 17);
    }
}

// Code generation passes its own context for the file being written.
class PrefixingContext : public FormulaTextContext {
public:
    using FormulaTextContext::FormulaTextContext;
    // Writes the same prefix in both languages and goes through ToInteger, so it suits only
    // INTEGER constants.
    std::string ConstantText(const TypedValue& value) const override { return "c" + std::to_string(value.ToInteger()); }
    // The language comes from the base class, whose constructor is taken over, so one class serves
    // for both files.
    std::string DeclarationName(const CVelixNamedObject& declaration) const override {
        return (GetLanguage() == kLanguageC ? "c_" : "f_") + declaration.GetIdentifierRef().GetNameOrEmpty();
    }
};
// clang-format on

TEST_F(FormulaTextTest, GivenContextNamesDeclarationsAndConstants) {
    const PrefixingContext c(kLanguageC);
    const PrefixingContext fortran(kLanguageFortran);
    // The negative literal is chosen for its grouping: the plain text puts -4 in parentheses, the
    // text c-4 of the given context gets none. Parentheses thus follow the text the context
    // returns, not the sign of the value.
    CFormula* formula = Op(kOpAdd, Var("N"), Int(-4));
    ASSERT_TRUE(formula->Determine());
    EXPECT_EQ(TextOf(formula->Evaluate(c)), "c_N + c-4");
    EXPECT_EQ(TextOf(formula->Evaluate(fortran)), "f_N + c-4");
    // The same determined tree gives a third text here, so no name from an earlier context may be
    // kept in its nodes.
    EXPECT_EQ(TextOf(formula->Evaluate(PlainFormulaText(kLanguageC))), "N + (-4)");
    delete formula;
}

TEST_F(FormulaTextTest, DivisionOrRemainderByZeroIsReportedAndLeavesNoValue) {
    // Covers INTEGER, REAL and DOUBLE divisors, both operators, and 0 ** (-1), which amounts to 1
    // / 0.
    const std::vector<CFormula*> formulas = {Op(kOpDivide, Int(7), Int(0)), Op(kOpModulo, Var("N"), Int(0)),
                                             Op(kOpDivide, Var("R"), Real(0.0f)), Op(kOpModulo, Var("D"), Double(0.0)),
                                             Op(kOpPower, Int(0), Int(-1)),
                                             // The empty value climbs to the root without a second message.
                                             Op(kOpAdd, Int(1), Op(kOpDivide, Var("n"), Int(0)))};
    // A zero divisor of a value known only at run time is refused when the
    // formula is determined; of a constant, when it is folded.
    for (CFormula* formula : formulas) {
        // Some of these fail here and have then reported already. The others must report during
        // evaluation, so each formula gives its one message on one of the two ways.
        if (formula->Determine()) {
            const EvaluatedFormula result = formula->Evaluate(PlainFormulaText(kLanguageFortran));
            EXPECT_TRUE(result.value.IsEmpty());
        }
        delete formula;
    }
    // Six formulas, six messages: a formula that reported in both steps, or again at the addition
    // above the failed division, would make the list longer.
    EXPECT_EQ(Messages(), std::vector<std::string>(formulas.size(), "Divide by zero"));
}

TEST_F(FormulaTextTest, IntegerArithmeticWrapsWithoutUndefinedBehaviour) {
    // The least INTEGER is made by a subtraction because its positive counterpart is no int
    // literal. Divided by -1 it should give 2147483648, one more than an INTEGER holds.
    CFormula* formula = Op(kOpDivide, Op(kOpSubtract, Int(-2147483647), Int(1)), Int(-1));
    ASSERT_TRUE(formula->Determine());
    // The quotient wraps around to the least INTEGER itself. Done directly on int this division is
    // undefined in C++ and stops the program on some processors.
    EXPECT_EQ(formula->EvaluateValue().ToInteger(), -2147483647 - 1);
    delete formula;
}

}  // namespace
