// Compile-time values: promotion over every type pair, the arithmetic and its
// 32-bit INTEGER edge values, and the folding of operators with "Divide by zero".
#include <cmath>
#include <limits>
#include <memory>

#include "ModelTestSupport.h"
#include "model/ScopeObjects.h"
#include "model/VelixConst.h"

namespace {

// The two ends of the INTEGER range, where the wrapping and saturating cases below take place.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TypedValue Empty() { return TypedValue(); }
TypedValue Int(int32_t v) { return TypedValue(v); }
TypedValue Real(float v) { return TypedValue(v); }
TypedValue Dbl(double v) { return TypedValue(v); }
TypedValue Bool(bool v) { return TypedValue::Logical(v); }

// One operand of each tag, all non-zero so that every operation computes.
TypedValue OperandOfTag(int tag) {
    switch (static_cast<ValueType>(tag)) {
    case kTypeNone: return Empty();
    case kTypeReal: return Real(2.0f);
    case kTypeInteger: return Int(2);
    case kTypeDouble: return Dbl(2.0);
    // True counts as 1, so it can serve as a divisor.
    case kTypeLogical: return Bool(true);
    }
    // Reached only for a tag that is not among the cases above.
    return Empty();
}

// DOUBLE wins over REAL and REAL over INTEGER, while an empty value and a LOGICAL count as
// INTEGER. That is why rows 0, 2 and 4 are the same, and why LOGICAL times LOGICAL gives INTEGER.
TEST(TypedValuePromotion, EveryTypePairGivesTheWiderType) {
    // Row a, column b: none, REAL, INTEGER, DOUBLE, LOGICAL.
    const int expected[5][5] = {
        {kTypeInteger, kTypeReal, kTypeInteger, kTypeDouble, kTypeInteger},
        {kTypeReal, kTypeReal, kTypeReal, kTypeDouble, kTypeReal},
        {kTypeInteger, kTypeReal, kTypeInteger, kTypeDouble, kTypeInteger},
        {kTypeDouble, kTypeDouble, kTypeDouble, kTypeDouble, kTypeDouble},
        {kTypeInteger, kTypeReal, kTypeInteger, kTypeDouble, kTypeInteger},
    };
    for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 5; ++b) {
            SCOPED_TRACE(testing::Message() << "a tag " << a << ", b tag " << b);
            const TypedValue left = OperandOfTag(a);
            const TypedValue right = OperandOfTag(b);
            TypedValue result;
            result.Multiply(left, right);
            EXPECT_EQ(result.GetTag(), expected[a][b]);
            // An empty right operand makes addition and subtraction unary, where a LOGICAL can
            // keep its type, and as a divisor it counts as zero. The table does not describe these
            // cases, so they are left out here.
            if (b != kTypeNone) {
                result.Add(left, right);
                EXPECT_EQ(result.GetTag(), expected[a][b]);
                result.Subtract(left, right);
                EXPECT_EQ(result.GetTag(), expected[a][b]);
                ASSERT_TRUE(result.Divide(left, right));
                EXPECT_EQ(result.GetTag(), expected[a][b]);
                ASSERT_TRUE(result.Power(left, right));
                EXPECT_EQ(result.GetTag(), expected[a][b]);
            }
            // Modulo is stricter than the other operations: a LOGICAL is refused here, although it
            // counts as INTEGER elsewhere.
            const bool bothInteger = a == kTypeInteger && b == kTypeInteger;
            EXPECT_EQ(result.Modulo(left, right), bothInteger);
        }
    }
}

TEST(TypedValueConversions, EmptyAndLogicalAndOutOfRange) {
    EXPECT_EQ(Empty().ToInteger(), 0);
    EXPECT_FALSE(Empty().ToBool());
    EXPECT_EQ(Bool(true).ToDouble(), 1.0);
    EXPECT_EQ(Bool(false).ToInteger(), 0);
    // The test is for a value other than zero and does not go through INTEGER, where 0.4 would be
    // cut to 0 and give false.
    EXPECT_TRUE(Dbl(0.4).ToBool());
    // The fraction is cut off toward zero, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(Dbl(-2.9).ToInteger(), -2);
    EXPECT_EQ(Real(2.9f).ToInteger(), 2);
    EXPECT_FLOAT_EQ(Dbl(0.1).ToReal(), 0.1f);
    // Outside the 32-bit range the conversion saturates instead of being undefined.
    EXPECT_EQ(Dbl(1e10).ToInteger(), kMax);
    EXPECT_EQ(Dbl(-1e10).ToInteger(), kMin);
    // NaN has no nearest end of the range to saturate to, and gives 0.
    EXPECT_EQ(Dbl(std::nan("")).ToInteger(), 0);
    // The conversion from DOUBLE to REAL does not saturate: a number too large for REAL becomes
    // infinity.
    EXPECT_TRUE(std::isinf(Dbl(1e300).ToReal()));
}

enum Op { kAdd, kSub, kMul, kDiv, kMod, kPow };

struct ArithmeticCase {
    const char* name;
    Op op;
    TypedValue a;
    TypedValue b;
    // False stands for a refused operation; tag and value are then not read, and the table fills
    // them with 0.
    bool ok;
    int tag;       // expected tag when ok
    // A double holds every 32-bit integer exactly, so one field serves the INTEGER cases too and
    // the cast back loses nothing.
    double value;  // expected value when ok
};

void PrintTo(const ArithmeticCase& c, std::ostream* out) { *out << c.name; }

class TypedValueArithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(TypedValueArithmetic, ComputesAsSpecified) {
    const ArithmeticCase& c = GetParam();
    // The value starts with a known number and not empty, so that the check after a refused
    // operation can tell whether it was left alone.
    TypedValue result(int32_t{12345});
    // Addition, subtraction and multiplication have no outcome to report, so for them this stays
    // true.
    bool ok = true;
    switch (c.op) {
    case kAdd: result.Add(c.a, c.b); break;
    case kSub: result.Subtract(c.a, c.b); break;
    case kMul: result.Multiply(c.a, c.b); break;
    case kDiv: ok = result.Divide(c.a, c.b); break;
    case kMod: ok = result.Modulo(c.a, c.b); break;
    case kPow: ok = result.Power(c.a, c.b); break;
    }
    // Stops at a wrong outcome, since the checks below would otherwise compare fields that do not
    // apply to the case.
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        // A failed operation leaves the value as it was.
        EXPECT_EQ(result.GetTag(), kTypeInteger);
        EXPECT_EQ(result.ToInteger(), 12345);
        return;
    }
    EXPECT_EQ(result.GetTag(), c.tag);
    // INTEGER results are compared exactly, which the wrapped ones need: 7**13 is 96889010407,
    // less 22 times 2**32 is 2399729895, and read as a signed 32-bit number that is -1895237401.
    // REAL is compared in single precision, and the last branch takes DOUBLE and also LOGICAL,
    // where true reads as 1.
    if (c.tag == kTypeInteger)
        EXPECT_EQ(result.ToInteger(), static_cast<int32_t>(c.value));
    else if (c.tag == kTypeReal)
        EXPECT_FLOAT_EQ(result.ToReal(), static_cast<float>(c.value));
    else
        EXPECT_DOUBLE_EQ(result.ToDouble(), c.value);
}

// clang-format off
const ArithmeticCase kArithmeticCases[] = {
    {"IntegerDivisionTruncates", kDiv, Int(7), Int(2), true, kTypeInteger, 3},
    {"NegativeDivisionTruncatesTowardZero", kDiv, Int(-7), Int(2), true, kTypeInteger, -3},
    {"ModuloTakesSignOfDividend", kMod, Int(-7), Int(2), true, kTypeInteger, -1},
    {"IntegerByRealIsReal", kDiv, Int(7), Real(2), true, kTypeReal, 3.5},
    {"RealPlusDoubleIsDouble", kAdd, Real(1), Dbl(1), true, kTypeDouble, 2},
    {"DivideByIntegerZero", kDiv, Dbl(1), Int(0), false, 0, 0},
    {"DivideByRealZero", kDiv, Int(1), Real(0), false, 0, 0},
    {"DivideByDoubleZero", kDiv, Real(1), Dbl(0), false, 0, 0},
    {"DivideByFalse", kDiv, Int(1), Bool(false), false, 0, 0},
    {"DivideByEmpty", kDiv, Int(1), Empty(), false, 0, 0},
    {"DoubleDivisorBelowOneIsNotZero", kDiv, Int(2), Dbl(0.4), true, kTypeDouble, 5},
    {"ModuloByZero", kMod, Int(5), Int(0), false, 0, 0},
    {"ModuloOfReal", kMod, Real(5), Int(2), false, 0, 0},
    {"ModuloByDouble", kMod, Int(5), Dbl(2), false, 0, 0},
    {"IntegerPower", kPow, Int(3), Int(2), true, kTypeInteger, 9},
    {"NegativeExponentTruncates", kPow, Int(2), Int(-1), true, kTypeInteger, 0},
    {"OneToNegativePower", kPow, Int(1), Int(-5), true, kTypeInteger, 1},
    {"MinusOneToOddNegativePower", kPow, Int(-1), Int(-3), true, kTypeInteger, -1},
    {"MinusOneToEvenNegativePower", kPow, Int(-1), Int(-4), true, kTypeInteger, 1},
    {"ZeroToZero", kPow, Int(0), Int(0), true, kTypeInteger, 1},
    {"ZeroToNegativePower", kPow, Int(0), Int(-1), false, 0, 0},
    {"RealZeroToNegativePower", kPow, Real(0), Int(-2), false, 0, 0},
    {"DoubleZeroToNegativePower", kPow, Dbl(0), Dbl(-0.5), false, 0, 0},
    {"RealToIntegerPower", kPow, Real(2), Int(3), true, kTypeReal, 8},
    {"DoublePower", kPow, Dbl(2), Dbl(0.5), true, kTypeDouble, std::sqrt(2.0)},
    {"NegativeBaseOddPower", kPow, Int(-3), Int(7), true, kTypeInteger, -2187},
    // Exact where a double would not be: 3**19 = 1162261467 needs all 31 bits.
    {"LargeExactPower", kPow, Int(3), Int(19), true, kTypeInteger, 1162261467},
    // C-INT edge values: wrap-around in 32 bits.
    {"PowerWraps", kPow, Int(3), Int(40), true, kTypeInteger, 689956897},
    {"PowerWrapsNegative", kPow, Int(7), Int(13), true, kTypeInteger, -1895237401},
    {"TwoToThe31Wraps", kPow, Int(2), Int(31), true, kTypeInteger, kMin},
    {"TwoToThe32IsZero", kPow, Int(2), Int(32), true, kTypeInteger, 0},
    {"MaxPlusOneWraps", kAdd, Int(kMax), Int(1), true, kTypeInteger, kMin},
    {"MinMinusOneWraps", kSub, Int(kMin), Int(1), true, kTypeInteger, kMax},
    {"MinTimesMinusOneWraps", kMul, Int(kMin), Int(-1), true, kTypeInteger, kMin},
    {"MaxTimesTwoWraps", kMul, Int(kMax), Int(2), true, kTypeInteger, -2},
    {"MinDividedByMinusOneWraps", kDiv, Int(kMin), Int(-1), true, kTypeInteger, kMin},
    {"MinModuloMinusOneIsZero", kMod, Int(kMin), Int(-1), true, kTypeInteger, 0},
    {"UnaryMinusOfMinWraps", kSub, Int(kMin), Empty(), true, kTypeInteger, kMin},
    // Unary forms: an empty right operand.
    {"UnaryMinusReal", kSub, Real(1.5f), Empty(), true, kTypeReal, -1.5},
    {"UnaryMinusInteger", kSub, Int(4), Empty(), true, kTypeInteger, -4},
    {"UnaryMinusLogicalIsInteger", kSub, Bool(true), Empty(), true, kTypeInteger, -1},
    {"UnaryPlusKeepsType", kAdd, Dbl(2.5), Empty(), true, kTypeDouble, 2.5},
    {"UnaryPlusKeepsLogical", kAdd, Bool(true), Empty(), true, kTypeLogical, 1},
    {"LogicalTakesPartAsInteger", kAdd, Bool(true), Int(2), true, kTypeInteger, 3},
    {"RealRoundsToSingle", kAdd, Real(0.1f), Real(0.2f), true, kTypeReal, 0.1f + 0.2f},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TypedValueArithmetic, ::testing::ValuesIn(kArithmeticCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TypedValueArithmetic, OperandMayBeTheResult) {
    TypedValue v(int32_t{5});
    // Both operands are the object that is written to, so the operation must read them before it
    // stores tag or value.
    v.Multiply(v, v);
    EXPECT_EQ(v.ToInteger(), 25);
    // An empty right operand makes this the unary minus, again with the operand as its own result.
    v.Subtract(v, TypedValue());
    EXPECT_EQ(v.ToInteger(), -25);
}
// clang-format on

// Folding through formula operators: the arithmetic codes map to the
// operations and a zero divisor reports "Divide by zero" at the operator.
struct FoldCase {
    const char* name;
    // The operator code handed to the formula node, from which the node has to choose the matching
    // operation.
    int code;
    int32_t left;
    int32_t right;
    // False for the cases where the operator must be refused; the expected value is then not read.
    bool hasValue;
    int32_t value;
};

void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.name; }

class FormulaFoldTest : public ModelTest, public ::testing::WithParamInterface<FoldCase> {};

// An operator node that the test owns; its operands become its children.
std::unique_ptr<CFormulaOperator> OwnedOperator(int code, CFormula* left, CFormula* right) {
    // The node is allocated in the model of its left operand, so left must not be null. The right
    // operand may be, which makes the operator unary.
    return std::unique_ptr<CFormulaOperator>(new (left->Model()) CFormulaOperator(code, left, right));
}

// Zero to a negative power belongs to the refused cases, because 0 ** -1 means 1 / 0; it gives the
// same message as a division or a modulo by zero.
TEST_P(FormulaFoldTest, FoldsOrReportsDivideByZero) {
    const FoldCase& c = GetParam();
    CProgramObject& program = program_;
    // The literals belong to the program's pool, and the formula nodes only refer to them. The
    // operator is destroyed at the end of the test, before the fixture and its program.
    const auto op = OwnedOperator(c.code, new (Model()) CFormulaValue(program.GetIntegerConst(c.left)),
                                  new (Model()) CFormulaValue(program.GetIntegerConst(c.right)));
    // A constant zero divisor is refused as soon as the operator is
    // determined, once: the formula may be written out without a fold.
    ASSERT_EQ(op->Determine(), c.hasValue);
    // Constant says that the operands are known, not that there is a value: it holds for the
    // refused operators too, so a caller still has to look at the result.
    ASSERT_TRUE(op->IsConstant());
    // A refused operator keeps no type, even though both operands are INTEGER.
    EXPECT_EQ(op->GetType(), c.hasValue ? kTypeInteger : kTypeNone);
    // Evaluating after a failed determination is deliberate. The messages are compared only
    // afterwards, so a second "Divide by zero" from this call would show up.
    const EvaluatedFormula result = op->Evaluate(PlainFormulaText(kLanguageNone));
    // A folded or refused operator gives no expression text; what tells the two apart is whether
    // the value is empty.
    EXPECT_FALSE(result.IsExpression());
    EXPECT_EQ(result.value.IsEmpty(), !c.hasValue);
    if (c.hasValue) {
        EXPECT_EQ(result.value.ToInteger(), c.value);
        EXPECT_TRUE(MessageTexts().empty());
    } else {
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Divide by zero"});
    }
}

// clang-format off
const FoldCase kFoldCases[] = {
    {"Add", kOpAdd, 2, 3, true, 5},
    {"Subtract", kOpSubtract, 2, 3, true, -1},
    {"Multiply", kOpMultiply, 4, 3, true, 12},
    {"Divide", kOpDivide, 7, 2, true, 3},
    {"Modulo", kOpModulo, -7, 2, true, -1},
    {"Power", kOpPower, 2, 10, true, 1024},
    {"DivideByZero", kOpDivide, 7, 0, false, 0},
    {"ModuloByZero", kOpModulo, 7, 0, false, 0},
    {"ZeroToNegativePower", kOpPower, 0, -1, false, 0},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FormulaFoldTest, ::testing::ValuesIn(kFoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, ComparisonsAreNotFoldedAndAreInteger) {
    CProgramObject& program = program_;
    // The operands are an INTEGER and a REAL literal, which arithmetic would promote to REAL. The
    // comparison must still be INTEGER, and it is not constant although both operands are.
    const auto op = OwnedOperator(kOpLess, new (Model()) CFormulaValue(program.GetIntegerConst(1)),
                        new (Model()) CFormulaValue(program.GetRealConst(2.0f)));
    ASSERT_TRUE(op->Determine());
    EXPECT_FALSE(op->IsConstant());
    EXPECT_EQ(op->GetType(), kTypeInteger);
    // The comparison 1 < 2.0 could be computed here, but the value stays empty, so callers must
    // not expect a number from it.
    EXPECT_TRUE(op->Evaluate(PlainFormulaText(kLanguageNone)).value.IsEmpty());
}
// clang-format on

TEST_F(ModelTest, UnaryMinusFoldsAndTakesTheOperandType) {
    CProgramObject& program = program_;
    // The missing right operand makes this a unary minus: 1.5 becomes -1.5, and the type comes
    // from the one operand alone.
    const auto op = OwnedOperator(kOpSubtract, new (Model()) CFormulaValue(program.GetDoubleConst(1.5)), nullptr);
    ASSERT_TRUE(op->Determine());
    EXPECT_EQ(op->GetType(), kTypeDouble);
    const EvaluatedFormula result = op->Evaluate(PlainFormulaText(kLanguageNone));
    EXPECT_EQ(result.value.GetTag(), kTypeDouble);
    EXPECT_DOUBLE_EQ(result.value.ToDouble(), -1.5);
}

TEST_F(ModelTest, OperatorTypeFollowsItsOperands) {
    CProgramObject& program = program_;
    // Both operators have an INTEGER on the left, so the types REAL and DOUBLE expected below can
    // only come from the right operand.
    const auto mixed = OwnedOperator(kOpAdd, new (Model()) CFormulaValue(program.GetIntegerConst(1)),
                                     new (Model()) CFormulaValue(program.GetRealConst(2.0f)));
    const auto wide = OwnedOperator(kOpMultiply, new (Model()) CFormulaValue(program.GetIntegerConst(1)),
                                    new (Model()) CFormulaValue(program.GetDoubleConst(2.0)));
    // The type is worked out by Determine, so it must not be relied on before that call.
    EXPECT_EQ(mixed->GetType(), kTypeNone);  // undetermined
    ASSERT_TRUE(mixed->Determine());
    ASSERT_TRUE(wide->Determine());
    EXPECT_EQ(mixed->GetType(), kTypeReal);
    EXPECT_EQ(wide->GetType(), kTypeDouble);
}

}  // namespace
