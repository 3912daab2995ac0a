// Indexes: bound evaluation, range arithmetic, index conditions with their
// naming and shape analysis, and distribution indexes.
#include <climits>
#include <functional>
#include <memory>

#include "DomainTestSupport.h"
#include "model/ConstantObject.h"
#include "model/Iteration.h"
#include "model/VariableObject.h"

namespace {

// --- Bounds ---------------------------------------------------------------

struct BoundCase {
    const char* name;
    std::function<CFormula*(DomainModelTest&)> lower;
    std::function<CFormula*(DomainModelTest&)> upper;  // empty: a one-point index
    // A run-time index has its lower bound evaluated and its upper one left open: with N = 4
    // written as the upper bound, the upper value is still 0.
    bool runTime;
    bool ok;
    // Both are 0 after a failure, even where the bounds could be evaluated: 10 .. 1 is refused and
    // neither number is kept.
    int lowerValue, upperValue;
    std::vector<std::string> messages;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class IndexBoundTest : public DomainModelTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(IndexBoundTest, EvaluatesBoundsAtCompileTime) {
    const BoundCase& c = GetParam();
    // These names serve the table: N = 4 can be used in a bound, R is a constant but real, Z = 0
    // is a divisor, and k is an index, which a bound must not depend on.
    program_.NewDomainParameter("N")->SetFormula(Num(4));
    program_.NewConstant("R")->SetFormula(Real(1.5f));
    program_.NewConstant("Z")->SetFormula(Num(0));
    Index("k", 1, 2);
    // Calling an empty std::function would throw, so a missing upper bound is passed as null. The
    // index then takes its lower value for both ends.
    CIndexObject* index = Index(&program_, "i", c.lower(*this), c.upper ? c.upper(*this) : nullptr);
    index->SetRunTimeSize(c.runTime);
    ASSERT_TRUE(program_.CheckDeclarations());

    EXPECT_EQ(index->Determine(), c.ok);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(index->GetLower(), c.lowerValue);
    EXPECT_EQ(index->GetUpper(), c.upperValue);
}

// Makes a bound from the fixture t. A divisor is judged by its evaluated value: 7 modulo (N - 4)
// is refused because N - 4 is 0. The expression -2147483647 - 1 gives INT_MIN, and dividing that
// by -1 has no int result, so the expected value is INT_MIN again and not a trap.
#define F(...) [](DomainModelTest& t) -> CFormula* { return __VA_ARGS__; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexBoundTest,
    ::testing::Values(
        BoundCase{"OnePoint", F(t.Num(5)), nullptr, false, true, 5, 5, {}},
        BoundCase{"Range", F(t.Num(1)), F(t.Num(10)), false, true, 1, 10, {}},
        BoundCase{"Reversed", F(t.Num(10)), F(t.Num(1)), false, false, 0, 0,
                  {"Lower boundary of range for index 'i' larger than upper boundary"}},
        BoundCase{"RealUpper", F(t.Num(1)), F(t.Real(2.5f)), false, false, 0, 0,
                  {"Boundary of index 'i' is not integer constant"}},
        BoundCase{"RealConstantLower", F(t.Name("R")), F(t.Num(3)), false, false, 0, 0,
                  {"Boundary of index 'i' is not integer constant"}},
        BoundCase{"DomainParameter", F(t.Num(1)), F(t.Op(kOpAdd, t.Name("N"), t.Num(1))), false, true, 1, 5, {}},
        BoundCase{"ComparisonInBound", F(t.Num(1)), F(t.Op(kOpLess, t.Num(1), t.Num(2))), false, false, 0, 0,
                  {"Boundary of index 'i' is not integer constant"}},
        BoundCase{"IndexInBound", F(t.Num(1)), F(t.Name("k")), false, false, 0, 0,
                  {"Variable 'k' at declaration of range"}},
        BoundCase{"RunTimeUpperStaysOpen", F(t.Num(2)), F(t.Name("N")), true, true, 2, 0, {}},
        BoundCase{"RunTimeWithFailingLower", F(t.Op(kOpDivide, t.Num(1), t.Num(0))), F(t.Name("N")), true, false, 0,
                  0, {"Divide by zero"}},
        BoundCase{"DivisorZeroInUpper", F(t.Num(1)), F(t.Op(kOpDivide, t.Num(10), t.Name("Z"))), false, false, 0, 0,
                  {"Divide by zero"}},
        BoundCase{"ModuloZero", F(t.Op(kOpModulo, t.Num(7), t.Op(kOpSubtract, t.Name("N"), t.Num(4)))),
                  F(t.Num(9)), false, false, 0, 0, {"Divide by zero"}},
        BoundCase{"ZeroToNegativePower", F(t.Op(kOpPower, t.Num(0), t.Num(-1))), F(t.Num(9)), false, false, 0, 0,
                  {"Divide by zero"}},
        BoundCase{"MinimumDividedByMinusOneWraps",
                  F(t.Op(kOpDivide, t.Op(kOpSubtract, t.Num(-2147483647), t.Num(1)), t.Num(-1))), F(t.Num(0)), false,
                  true, INT_MIN, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef F

// The operations change the evaluated values in place, and each step starts from what the one
// before it left. A refused division by zero leaves 1 .. 10 untouched.
TEST_F(DomainModelTest, RangeArithmeticWrapsAndNeverDividesByZero) {
    CIndexObject* i = Index("i", 1, 10);
    ASSERT_TRUE(i->Determine());
    EXPECT_FALSE(i->Divide(0));
    EXPECT_EQ(i->GetLower(), 1);
    EXPECT_EQ(i->GetUpper(), 10);
    // Both ends are multiplied and not swapped: 1 .. 10 times -3 gives -3 .. -30, with the lower
    // value above the upper. Code that needs ordered ends has to reorder them after a negative
    // factor.
    i->Scale(-3);
    EXPECT_EQ(i->GetLower(), -3);
    EXPECT_EQ(i->GetUpper(), -30);
    // Integer division truncates towards zero, so -3 / 2 is -1 and not -2, while -30 / 2 is
    // exactly -15.
    EXPECT_TRUE(i->Divide(2));
    EXPECT_EQ(i->GetLower(), -1);
    EXPECT_EQ(i->GetUpper(), -15);
    // INT_MAX + 1 has to wrap to INT_MIN. Signed overflow is undefined in C++, so the addition
    // cannot be left to plain int.
    i->SetPoint(INT_MAX);
    i->Shift(1);
    EXPECT_EQ(i->GetLower(), INT_MIN);
    // The quotient of INT_MIN and -1 wraps to INT_MIN, and 0 stays 0. The size is then 0 -
    // (-2147483648) + 1 = 2147483649, which no longer fits an int.
    i->SetValues(INT_MIN, 0);
    EXPECT_TRUE(i->Divide(-1));
    EXPECT_EQ(i->GetLower(), INT_MIN);
    EXPECT_EQ(i->GetSize(), 2147483649LL);  // sizes never overflow

    CIndexObject* j = Index("j", 1, 10);
    ASSERT_TRUE(j->Determine());
    EXPECT_TRUE(j->ShiftBounds(-1, 2));
    EXPECT_EQ(j->GetLower(), 0);
    EXPECT_EQ(j->GetUpper(), 12);
    // The range is 0 .. 12 by now, and 0 + 13 lies above 12, so nothing would be left. The call
    // returns false and marks the index as failed but reports nothing, as the empty message list
    // at the end shows; the message is up to the caller.
    EXPECT_FALSE(j->ShiftBounds(13, 0));
    EXPECT_EQ(j->GetDetermineState(), kDetermineFailed);

    CIndexObject* point = Index(&program_, "p", Num(4));
    ASSERT_TRUE(point->Determine());
    CIndexObject* copy = program_.NewIndex("q");
    // Copies more than the numbers: q takes over the name j and the failed state too, so the copy
    // of a failed index is itself failed.
    copy->CopyRange(*j);
    EXPECT_TRUE(copy->IsSameName(*j));
    EXPECT_EQ(copy->GetDetermineState(), kDetermineFailed);
    // p was given one bound, so its lower formula stands for the upper one, and that is what the
    // copy receives.
    copy->CopyUpper(*point);
    EXPECT_EQ(copy->GetUpperBound(), point->GetLowerBound());
    EXPECT_TRUE(Messages().empty());
}
// clang-format on

// --- Index conditions -------------------------------------------------------

// PART p with D : (i = 1..10; j = 1..10), VARIABLE A DEFINED ON D, an index
// k of another domain, a constant c and an ITERATION ON t.
class IndexConditionTest : public DomainModelTest {
public:
    // The iteration is a scope inside p: names used in it reach the indexes of p as well as its
    // own counter t.
    IndexConditionTest() : part_(program_.NewPart(kKindPart)) {
        part_->SetName("p");
        Domain(part_, "D", {Index(part_, "i", Num(1), Num(10)), Index(part_, "j", Num(1), Num(10))});
        Domain(part_, "F", {Index(part_, "k", Num(1), Num(3))});
        CVariableObject* a = part_->NewVariable(part_->NewDomainRef("D"));
        a->SetName("A");
        a->SetType(kTypeReal);
        part_->NewConstant("c")->SetFormula(Num(2));
        iteration_ = part_->NewIteration();
        iteration_->SetIterationIndex("t");
    }

    // A[conditions] standing in `scope`; an entry "name=" names the condition.
    CFormulaVariable* Use(CScopeObject* scope, const std::vector<std::pair<std::string, CFormula*>>& conditions) {
        // Name creates a CFormulaVariable and returns it as its base type, so the cast is exact.
        // From the next line on, uses_ owns the use.
        CFormulaVariable* use = static_cast<CFormulaVariable*>(Name(scope, "A"));
        uses_.emplace_back(use);
        for (const auto& [name, formula] : conditions) {
            CIndexCondition* condition = use->AddIndexCondition(scope, formula);
            if (!name.empty())
                condition->SetName(name);
        }
        return use;
    }
    static std::vector<CIndexCondition*> Conditions(const CFormulaVariable* use) {
        std::vector<CIndexCondition*> list;
        CVelixObject::ChildIterator it;
        for (CIndexCondition* c = use->FirstIndexCondition(it); c; c = use->NextIndexCondition(it))
            list.push_back(c);
        return list;
    }
    static std::vector<std::string> Names(const CFormulaVariable* use) {
        std::vector<std::string> names;
        for (const CIndexCondition* condition : Conditions(use))
            names.push_back(condition->GetIdentifierRef().GetNameOrEmpty());
        return names;
    }

    CPartObject* part_;
    CIteration* iteration_;
    // Owns the uses. As a member of the derived class it is destroyed before the program_
    // inherited from the base, so the formulas go while the scopes they refer to still exist.
    std::vector<std::unique_ptr<CFormulaVariable>> uses_;
};

// A condition that holds an index is named after it, a number takes the index at its position, and
// a name given explicitly is kept. In A[5, j + 1] the 5 becomes the condition for i; in A[i = 3,
// 4] the 4 stands second and becomes the one for j.
TEST_F(IndexConditionTest, ConditionsAreNamedByTheirIndexOrPosition) {
    CFormulaVariable* positional = Use(part_, {{"", Num(5)}, {"", Op(kOpAdd, Name(part_, "j"), Num(1))}});
    // A constant is no index: it takes the name by position.
    CFormulaVariable* constant = Use(part_, {{"", Name(part_, "c")}, {"", Name(part_, "j")}});
    CFormulaVariable* named = Use(part_, {{"i", Num(3)}, {"", Num(4)}});
    ASSERT_TRUE(program_.CheckDeclarations());
    EXPECT_TRUE(positional->Determine());
    EXPECT_TRUE(constant->Determine());
    EXPECT_TRUE(named->Determine());
    const std::vector<std::string> expected = {"i", "j"};
    EXPECT_EQ(Names(positional), expected);
    EXPECT_EQ(Names(constant), expected);
    EXPECT_EQ(Names(named), expected);
    EXPECT_TRUE(Messages().empty());
}

struct ConditionErrorCase {
    const char* name;
    bool inIteration;
    // Takes the scope as well, since a name is looked up where the use stands: t belongs to the
    // iteration.
    std::function<std::vector<std::pair<std::string, CFormula*>>(DomainModelTest&, CScopeObject*)> conditions;
    std::vector<std::string> messages;
    std::vector<int> stepBacks;  // per condition, when the use succeeds
};

void PrintTo(const ConditionErrorCase& c, std::ostream* out) { *out << c.name; }

class IndexConditionCheckTest : public IndexConditionTest, public ::testing::WithParamInterface<ConditionErrorCase> {};

TEST_P(IndexConditionCheckTest, ChecksEachCondition) {
    const ConditionErrorCase& c = GetParam();
    CScopeObject* scope = c.inIteration ? static_cast<CScopeObject*>(iteration_) : part_;
    CFormulaVariable* use = Use(scope, c.conditions(*this, scope));
    ASSERT_TRUE(program_.CheckDeclarations());
    EXPECT_EQ(use->Determine(), c.messages.empty());
    EXPECT_EQ(Messages(), c.messages);
    if (!c.messages.empty())
        return;
    std::vector<int> stepBacks;
    // The condition t - 2 has a step back of 2; -1 stands for none, and the bare t gives it as
    // well. A[t - 2, 5, j] has three conditions for two indexes and is accepted, because the
    // counter's condition takes no position and 5 falls to i. Three plain numbers are refused.
    for (const CIndexCondition* condition : Conditions(use))
        stepBacks.push_back(condition->GetStepBack());
    EXPECT_EQ(stepBacks, c.stepBacks);
}

using Items = std::vector<std::pair<std::string, CFormula*>>;
// Braces do not protect commas from the preprocessor, so the pairs reach the macro in pieces, and
// __VA_ARGS__ puts them together again.
#define C(...) [](DomainModelTest& t, CScopeObject* s) { return Items{__VA_ARGS__}; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexConditionCheckTest,
    ::testing::Values(
        ConditionErrorCase{"SameIndexTwice", false, C({"", t.Name(s, "j")}, {"", t.Name(s, "j")}),
                           {"Index condition for index j defined twice. First here", "and then here"}, {}},
        ConditionErrorCase{"MoreConditionsThanIndexes", false, C({"", t.Num(1)}, {"", t.Num(2)}, {"", t.Num(3)}),
                           {"Index UnknownIndex doesn't exists in variable domain"}, {}},
        ConditionErrorCase{"ForeignIndex", false, C({"", t.Name(s, "k")}),
                           {"Index k doesn't exists in variable domain"}, {}},
        ConditionErrorCase{"NamedByNonIndex", false, C({"c", t.Num(1)}), {"CONSTANT 'c' is not index"}, {}},
        ConditionErrorCase{"CounterStepBack", true,
                           C({"", t.Op(kOpSubtract, t.Name(s, "t"), t.Num(2))}, {"", t.Num(5)}, {"", t.Name(s, "j")}),
                           {}, {2, -1, -1}},
        ConditionErrorCase{"CounterItself", true, C({"", t.Name(s, "t")}), {}, {-1}},
        ConditionErrorCase{"CounterStepDividedByZero", true,
                           C({"", t.Op(kOpSubtract, t.Name(s, "t"), t.Op(kOpDivide, t.Num(1), t.Num(0)))}),
                           {"Divide by zero"}, {}},
        ConditionErrorCase{"CounterAhead", true, C({"", t.Op(kOpAdd, t.Name(s, "t"), t.Num(1))}),
                           {"Illegal type for Index condition"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef C

struct ShapeCase {
    const char* name;
    const char* conditionName;  // "" for a positional condition
    std::function<CFormula*(DomainModelTest&, CScopeObject*)> formula;
    const char* otherIndex;     // null when none is found
    // Tells an offset of 0 from no offset: the equation i = j yields the other index j with offset
    // 0, whereas the plain condition j yields neither.
    bool hasOffset;
    int offset;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }
// clang-format on

class ShapeTest : public IndexConditionTest, public ::testing::WithParamInterface<ShapeCase> {};

// A condition is taken apart into another index and a constant. Named i, the formula j - 3 gives j
// and -3, but 3 - j does not fit the form and gives nothing. In the positional j + 1 the index is
// the condition's own, so there is no other index, just the offset 1.
TEST_P(ShapeTest, FindsTheOtherIndexAndTheOffset) {
    const ShapeCase& c = GetParam();
    CFormulaVariable* use = Use(part_, {{c.conditionName, c.formula(*this, part_)}});
    ASSERT_TRUE(program_.CheckDeclarations());
    ASSERT_TRUE(use->Determine()) << ::testing::PrintToString(Messages());
    const CIndexCondition* condition = Conditions(use).front();
    const CIndexObject* other = condition->GetOtherIndex();
    // EXPECT_STREQ accepts null pointers and takes two nulls as equal, so rows without another
    // index need no branch of their own.
    EXPECT_STREQ(other ? other->GetName() : nullptr, c.otherIndex);
    TypedValue offset;
    condition->GetOffset(offset);
    EXPECT_EQ(!offset.IsEmpty(), c.hasOffset);
    if (c.hasOffset) {
        EXPECT_EQ(offset.ToInteger(), c.offset);
    }
    EXPECT_TRUE(Messages().empty());
}

#define S(...) [](DomainModelTest& t, CScopeObject* s) -> CFormula* { return __VA_ARGS__; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTest,
    ::testing::Values(ShapeCase{"NamedPlus", "i", S(t.Op(kOpAdd, t.Name(s, "j"), t.Num(3))), "j", true, 3},
                      ShapeCase{"ConstantFirst", "i", S(t.Op(kOpAdd, t.Num(3), t.Name(s, "j"))), "j", true, 3},
                      ShapeCase{"Minus", "i", S(t.Op(kOpSubtract, t.Name(s, "j"), t.Num(3))), "j", true, -3},
                      ShapeCase{"ConstantMinusIndex", "i", S(t.Op(kOpSubtract, t.Num(3), t.Name(s, "j"))), nullptr,
                                false, 0},
                      ShapeCase{"Equation", "", S(t.Op(kOpEqual, t.Name(s, "i"), t.Op(kOpAdd, t.Name(s, "j"), t.Num(3)))),
                                "j", true, 3},
                      ShapeCase{"EquationOfIndexes", "", S(t.Op(kOpEqual, t.Name(s, "i"), t.Name(s, "j"))), "j", true,
                                0},
                      ShapeCase{"OwnIndexShifted", "", S(t.Op(kOpAdd, t.Name(s, "j"), t.Num(1))), nullptr, true, 1},
                      ShapeCase{"ConstantCondition", "", S(t.Num(5)), nullptr, false, 0},
                      ShapeCase{"PlainIndex", "", S(t.Name(s, "j")), nullptr, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

#undef S

TEST_F(IndexConditionTest, ZeroDivisorInAnOffsetIsReported) {
    CFormulaVariable* use = Use(part_, {{"", Op(kOpAdd, Name(part_, "i"), Op(kOpDivide, Num(1), Num(0)))}});
    ASSERT_TRUE(program_.CheckDeclarations());
    // The constant division is refused as soon as it is determined, once.
    EXPECT_FALSE(use->Determine());
    // A refused condition may still be asked for its offset: the value comes back empty and the
    // message is not repeated, so the list below keeps its one entry.
    for (const auto* condition : Conditions(use)) {
        TypedValue offset;
        condition->GetOffset(offset);
        EXPECT_TRUE(offset.IsEmpty());
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{"Divide by zero"});
}
// clang-format on

// --- Distribution indexes ---------------------------------------------------

struct DistributionCase {
    const char* name;
    int lower;  // 0: none written
    int upper;  // 0: none written
    bool ok;
    // A single number is a count, so 4 gives 4; a range includes both ends, so 2 .. 5 gives 5 - 2
    // + 1 = 4 as well. Failing rows do not compare it.
    int64_t size;
};

void PrintTo(const DistributionCase& c, std::ostream* out) { *out << c.name; }

class DistributionIndexTest : public DomainModelTest, public ::testing::WithParamInterface<DistributionCase> {};

TEST_P(DistributionIndexTest, ChecksTheNumbers) {
    const DistributionCase& c = GetParam();
    CDistributionIndex* index = program_.NewDistributionIndex("k");
    // A 0 in the table leaves the constant unset. The first row therefore writes one number, -1,
    // and the row with two zeros writes none; both pass the checks and are refused by the
    // determination.
    if (c.lower)
        index->SetLowerConst(program_.GetIntegerConst(c.lower));
    if (c.upper)
        index->SetUpperConst(program_.GetIntegerConst(c.upper));
    ASSERT_TRUE(program_.CheckDeclarations());
    EXPECT_EQ(index->Determine(), c.ok);
    EXPECT_EQ(Messages(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{"Wrong distribution index 'k'"});
    if (c.ok) {
        EXPECT_EQ(index->GetSize(), c.size);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DistributionIndexTest,
                         ::testing::Values(DistributionCase{"Zero", -1, 0, false, 0},
                                           DistributionCase{"Reversed", 2, 1, false, 0},
                                           DistributionCase{"NoNumber", 0, 0, false, 0},
                                           DistributionCase{"Count", 4, 0, true, 4},
                                           DistributionCase{"Range", 2, 5, true, 4},
                                           DistributionCase{"OneProcess", 1, 0, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A distribution index of a part has to name an index known there: i is found in D, m is not. The
// checks accept m all the same, and the determination reports it.
TEST_F(DomainModelTest, PartDistributionIndexNamesAnIndex) {
    CPartObject* part = program_.NewPart(kKindPart);
    part->SetName("p");
    Domain(part, "D", {Index(part, "i", Num(1), Num(8))});
    part->AddDistributionIndex("i")->SetLowerConst(program_.GetIntegerConst(2));
    part->AddDistributionIndex("m")->SetLowerConst(program_.GetIntegerConst(2));
    ASSERT_TRUE(program_.CheckDeclarations());
    EXPECT_FALSE(program_.Determine());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Undefined DISTRIBUTION INDEX 'm'"});
    // The refused m stays in the part's list, so code that walks the list after a failure still
    // meets it.
    EXPECT_EQ(part->GetDistributionIndexes().size(), 2u);
}
// clang-format on

}  // namespace
