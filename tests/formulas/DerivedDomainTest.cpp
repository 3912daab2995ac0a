// Derived domains: sums, argument domains with index equations and without
// them, and the points a variable node reads under its index conditions,
// with their resulting ranges and names.
#include "FormulaTestSupport.h"
#include "model/Iteration.h"

namespace {

// The helpers are public because the lambdas in the case tables below are not members and call
// them through a fixture reference.
class DerivedDomainTest : public FormulaTest {
public:
    // A domain with index equations written after "/".
    CDomainObject* Equations(const std::string& name, std::initializer_list<CIndexObject*> indexes,
                             std::initializer_list<CFormula*> conditions) {
        CDomainObject* domain = part_->NewDomain();
        domain->SetName(name);
        Declare(domain);
        // Ranges and conditions go in before Determine, and the conditions are handed over
        // undetermined, unlike the domain that WithoutModificationsDropsTheMappedDimensions builds
        // by hand.
        for (CIndexObject* index : indexes)
            domain->AddRange(index);
        for (CFormula* condition : conditions)
            domain->AddCondition(condition);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void. A failure is recorded and the domain is still returned.
        EXPECT_TRUE(domain->Determine());
        return domain;
    }
    // Builds the node "index = right". The left side is always a plain variable, so the table rows
    // differ only in the right side.
    CFormula* Equation(const std::string& index, CFormula* right) { return Op(kOpEqual, Var(index), right); }
};

TEST_F(DerivedDomainTest, SumJoinsDimensionsOnceWhenSharingIsAllowed) {
    CDomainObject* a = Domain("A", {Index("i", 1, 2), Index("k", 1, 3)});
    CDomainObject* b = Domain("B", {Index("k", 2, 4), Index("m", 1, 5)});
    CDomainObject* sum = CDomainObject::Sum(a, b, true);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->GetDisplayName(), "A + B");
    // Both operands have k, with 1:3 in A and 2:4 in B. The sum holds k once with the left
    // operand's range, neither the union 1:4 nor the intersection 2:3. New dimensions of B follow
    // those of A.
    EXPECT_EQ(Ranges(sum), "i=1:2, k=1:3, m=1:5");
    EXPECT_EQ(sum->GetOwner(), part_);
    // With sharing disallowed, the common k is enough to make the sum null.
    EXPECT_EQ(CDomainObject::Sum(a, b, false), nullptr);
    // An absent operand adds nothing, so the other one comes back as the same object and not as a
    // copy.
    EXPECT_EQ(CDomainObject::Sum(a, nullptr, false), a);
}

struct ModificationCase {
    const char* name;
    int32_t operatorLower, operatorUpper;
    bool secondOperatorIndex;  // m = 1..3 besides j
    // A factory and not a finished formula: the table is built before any fixture exists, so the
    // nodes can only be created inside the running test.
    std::function<CFormula*(DerivedDomainTest&)> equation;
    const char* ranges;  // null: error 61
    // Expected true when the equation uses up every operator dimension. With i = j + 1 over (j,
    // m), m stays free and the value is false. Rows that expect an error return before it is
    // compared.
    bool covers;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of the
// type. It puts the row's name into failure output.
void PrintTo(const ModificationCase& c, std::ostream* out) { *out << c.name; }

#define EQ(expr) [](DerivedDomainTest& t) -> CFormula* { return (expr); }

// clang-format off
const ModificationCase kModificationCases[] = {
    {"ShiftedUp", 1, 10, false, EQ(t.Equation("i", t.Op(kOpAdd, t.Var("j"), t.Int(1)))), "i=2:11, k=1:5", true},
    {"ShiftedDown", 5, 9, false, EQ(t.Equation("i", t.Op(kOpSubtract, t.Var("j"), t.Int(2)))), "i=3:7, k=1:5", true},
    {"ShiftedTwice", 1, 10, false,
     EQ(t.Equation("i", t.Op(kOpSubtract, t.Op(kOpAdd, t.Var("j"), t.Int(4)), t.Int(1)))), "i=4:13, k=1:5", true},
    {"FreeOperatorDimension", 1, 10, true, EQ(t.Equation("i", t.Op(kOpAdd, t.Var("j"), t.Int(1)))),
     "i=2:11, k=1:5", false},
    {"ScaledIsIllegal", 1, 10, false, EQ(t.Equation("i", t.Op(kOpMultiply, t.Var("j"), t.Int(2)))), nullptr, false},
    {"IndexMissingInOperator", 1, 10, false, EQ(t.Equation("i", t.Op(kOpAdd, t.Var("k"), t.Int(1)))), nullptr,
     false},
};
// clang-format on

#undef EQ

class ModificationTable : public DerivedDomainTest, public ::testing::WithParamInterface<ModificationCase> {};

// The operator's bounds are put through the equation: j = 5..9 with i = j - 2 gives i = 3:7, and j
// = 1..10 with i = j + 4 - 1 gives i = 4:13. The mapped range replaces D's own i = 1:20, while k,
// which no equation sets, keeps 1:5.
TEST_P(ModificationTable, MapsTheOperatorsRangeOntoTheArgument) {
    const ModificationCase& row = GetParam();
    CIndexObject* j = Index("j", row.operatorLower, row.operatorUpper);
    CDomainObject* operatorDomain = row.secondOperatorIndex ? Domain("O", {j, Index("m", 1, 3)}) : Domain("O", {j});
    CDomainObject* d = Domain("D", {Index("i", 1, 20), Index("k", 1, 5)});
    CDomainObject* argument = part_->NewDomain();
    // The argument refers to D by name, so D is set up first.
    argument->AddReference("D");
    argument->AddCondition(row.equation(*this));
    // Rows with an illegal equation must get through here as well: scaling, or an index the
    // operator lacks, is refused only by ApplyModifications.
    ASSERT_TRUE(argument->Determine());
    CDomainObject* result = nullptr;
    bool covers = false;
    const bool ok = CDomainObject::ApplyModifications(operatorDomain, argument, result, covers);
    EXPECT_EQ(ok, row.ranges != nullptr);
    // The error rows stop here, before result is dereferenced.
    if (!row.ranges) {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Illegal type for Index condition"});
        return;
    }
    EXPECT_EQ(result->GetDisplayName(), "D with Domain Modifications");
    EXPECT_EQ(Ranges(result), row.ranges);
    EXPECT_EQ(covers, row.covers);
    // Without its equations the argument keeps the dimensions they do not map from.
    CDomainObject* plain = CDomainObject::WithoutModifications(argument);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDisplayName(), "Dwithout modificators");
    // The equations that get this far read j, which D does not have, so nothing is dropped. The
    // range of i is D's 1:20 again and not the mapped one.
    EXPECT_EQ(Ranges(plain), Ranges(d));
    EXPECT_TRUE(Messages().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ModificationTable, ::testing::ValuesIn(kModificationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DerivedDomainTest, ArgumentWithoutEquationsIsTakenAsItIs) {
    CDomainObject* onePoint = Domain("P", {Index("j", 4, 4)});
    CDomainObject* wide = Domain("W", {Index("m", 1, 2)});
    CDomainObject* argument = Domain("D", {Index("i", 1, 20)});
    CDomainObject* result = nullptr;
    bool covers = false;
    // With no equations, covers depends on the operator's size: the single point j = 4:4 is
    // covered, the two points of m = 1:2 below are not.
    EXPECT_TRUE(CDomainObject::ApplyModifications(onePoint, argument, result, covers));
    EXPECT_EQ(result, argument);
    EXPECT_TRUE(covers);
    EXPECT_TRUE(CDomainObject::ApplyModifications(wide, argument, result, covers));
    EXPECT_FALSE(covers);
    // A null operator domain yields the argument, and a null argument yields the operator domain.
    // Neither case is a failure.
    EXPECT_TRUE(CDomainObject::ApplyModifications(nullptr, argument, result, covers));
    EXPECT_EQ(result, argument);
    EXPECT_TRUE(CDomainObject::ApplyModifications(wide, nullptr, result, covers));
    EXPECT_EQ(result, wide);
    EXPECT_EQ(CDomainObject::WithoutModifications(argument), argument);
}
// clang-format on

TEST_F(DerivedDomainTest, WithoutModificationsDropsTheMappedDimensions) {
    CIndexObject* i = Index("i", 1, 10);
    CIndexObject* j = Index("j", 1, 10);
    // A logical condition asks for a couple; its formulas are determined alone here.
    CFormula* logical = Op(kOpGreater, Var("i"), Int(2));
    CDomainObject* d = part_->NewDomain();
    d->SetName("D");
    d->AddRange(i);
    d->AddRange(j);
    for (CFormula* condition : {Equation("i", Op(kOpAdd, Var("j"), Int(1))), logical}) {
        // Each formula is determined by itself and d->Determine() is not called, so the logical
        // condition can sit in this domain without a couple.
        ASSERT_TRUE(condition->Determine());
        d->AddCondition(condition);
    }
    CDomainObject* plain = CDomainObject::WithoutModifications(d);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDisplayName(), "Dwithout modificators");
    // The equation i = j + 1 reads j, so j is the dimension that goes. The index on the left
    // stays, with its declared 1:10 and not the shifted 2:11.
    EXPECT_EQ(Ranges(plain), "i=1:10");
    // The other conditions are the source's own formulas.
    EXPECT_EQ(plain->GetConditionList(), std::vector<CFormula*>{logical});
    CDomainObject* single = Equations("S", {Index("j", 1, 3)}, {Equation("j", Op(kOpAdd, Var("j"), Int(1)))});
    // Here j = j + 1 maps from the only dimension. None is left, and the result is null without a
    // message.
    EXPECT_EQ(CDomainObject::WithoutModifications(single), nullptr);
    EXPECT_TRUE(Messages().empty());
}

struct ConditionCase {
    const char* name;
    std::function<CFormula*(DerivedDomainTest&)> condition;
    const char* ranges;   // of the read domain; null: an error
    const char* message;  // for an error
};

void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }

#define COND(expr) [](DerivedDomainTest& t) -> CFormula* { return (expr); }

// The operator runs over O = (j = 1..10); A is defined on (i = 1..30).
// clang-format off
const ConditionCase kConditionCases[] = {
    {"Point", COND(t.Equation("i", t.Int(5))), "i=5:5", nullptr},
    {"ScaledAndShifted",
     COND(t.Equation("i", t.Op(kOpAdd, t.Op(kOpMultiply, t.Int(2), t.Var("j")), t.Int(1)))), "i=3:21", nullptr},
    {"ShiftedThenHalved", COND(t.Equation("i", t.Op(kOpDivide, t.Op(kOpAdd, t.Var("j"), t.Int(1)), t.Int(2)))),
     "i=1:5", nullptr},
    {"FactorOnTheRight", COND(t.Equation("i", t.Op(kOpMultiply, t.Var("j"), t.Int(3)))), "i=3:30", nullptr},
    {"ShiftedBothSidesOfTheFactor",
     COND(t.Equation("i", t.Op(kOpSubtract, t.Op(kOpMultiply, t.Op(kOpAdd, t.Var("j"), t.Int(2)), t.Int(2)),
                               t.Int(1)))),
     "i=5:23", nullptr},
    {"NegativeFactorKeepsLowerBelowUpper", COND(t.Equation("i", t.Op(kOpMultiply, t.Int(-1), t.Var("j")))),
     "i=-10:-1", nullptr},
    {"ParameterPoint", COND(t.Equation("i", t.Var("N"))), "i=7:7", nullptr},
    {"TwoFactors", COND(t.Equation("i", t.Op(kOpMultiply, t.Op(kOpDivide, t.Var("j"), t.Int(2)), t.Int(2)))),
     nullptr, "Illegal type for Index condition"},
    {"TwoShiftsInOnePlace",
     COND(t.Equation("i", t.Op(kOpAdd, t.Op(kOpAdd, t.Var("j"), t.Int(1)), t.Int(1)))), nullptr,
     "Illegal type for Index condition"},
    {"RealPoint", COND(t.Equation("i", t.Real(2.5f))), nullptr, "Illegal type for Index condition"},
    {"DivisorZero", COND(t.Equation("i", t.Op(kOpDivide, t.Var("j"), t.Int(0)))), nullptr, "Divide by zero"},
};
// clang-format on

#undef COND

class ConditionDomainTable : public DerivedDomainTest, public ::testing::WithParamInterface<ConditionCase> {};

// Both bounds of j = 1..10 go through the formula: 2 * j + 1 gives 3:21, and (j + 2) * 2 - 1 gives
// 5:23. Division is integral, so (j + 1) / 2 runs from 2 / 2 = 1 to 11 / 2 = 5. A factor of -1
// turns 1 and 10 into -1 and -10, which are swapped to keep the lower bound first.
TEST_P(ConditionDomainTable, ReshapesTheOperatorsRange) {
    CDomainObject* o = Domain("O", {Index("j", 1, 10)});
    // The result is not checked against this range: the row with the negative factor expects
    // -10:-1, wholly outside 1:30.
    Domain("V", {Index("i", 1, 30)});
    Variable("A", kTypeReal, "V");
    DomainParameter("N", 7);
    CFormulaVariable* read = Var("A", {GetParam().condition(*this)});
    // Most rows with an error pass this step and are refused by GetConditionDomain, so an error
    // may surface in either branch and both compare the same message.
    if (!read->Determine()) {
        // A constant zero divisor is refused already here.
        EXPECT_EQ(GetParam().ranges, nullptr);
        EXPECT_EQ(Messages(), std::vector<std::string>{GetParam().message});
        // The test owns the variable nodes it creates, so the early return has to delete the node
        // too.
        delete read;
        return;
    }
    // Starts at a value no row expects, so the later check for 0 shows that the call really set
    // it.
    int stepBack = -1;
    CDomainObject* result = CFormulaVariable::GetConditionDomain(o, read, stepBack);
    if (GetParam().ranges) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetDisplayName(), "O + Index Conditions");
        EXPECT_EQ(Ranges(result), GetParam().ranges);
        EXPECT_EQ(stepBack, 0);
        EXPECT_TRUE(Messages().empty());
    } else {
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(Messages(), std::vector<std::string>{GetParam().message});
    }
    delete read;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ConditionDomainTable, ::testing::ValuesIn(kConditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DerivedDomainTest, WithoutConditionsTheSharedDimensionsAreRead) {
    CIndexObject* i = Index("i", 1, 10);
    CIndexObject* j = Index("j", 1, 20);
    CIndexObject* k = Index("k", 1, 5);
    CDomainObject* same = Domain("IJ", {i, j});
    CDomainObject* wider = Domain("IJK", {i, j, k});
    Variable("A", kTypeReal, "IJ");
    Variable("x", kTypeReal);
    CFormulaVariable* read = Var("A");
    CFormulaVariable* scalar = Var("x");
    ASSERT_TRUE(read->Determine());
    ASSERT_TRUE(scalar->Determine());
    int stepBack = 0;
    // When the operator runs over exactly the variable's domain, that object itself is returned. A
    // reduced domain is built only when there are dimensions to leave out, such as k below.
    EXPECT_EQ(CFormulaVariable::GetConditionDomain(same, read, stepBack), same);
    CDomainObject* reduced = CFormulaVariable::GetConditionDomain(wider, read, stepBack);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->GetDisplayName(), "IJK Reduced");
    EXPECT_EQ(Ranges(reduced), "i=1:10, j=1:20");
    // Read by a scalar operator, the variable's own domain is named.
    reduced = CFormulaVariable::GetConditionDomain(nullptr, read, stepBack);
    EXPECT_EQ(reduced, nullptr);
    // One message per dimension, in the domain's order: the search does not stop at the first
    // unconstrained index.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Index 'i' of variable 'A' is unconstrainted here",
                                                    "Index 'j' of variable 'A' is unconstrainted here"}));
    // Null is the regular answer here, since x has no dimensions to read over.
    EXPECT_EQ(CFormulaVariable::GetConditionDomain(wider, scalar, stepBack), nullptr);
    delete scalar;
    delete read;
}
// clang-format on

TEST_F(DerivedDomainTest, UnconstrainedDimensionOfTheVariableIsReported) {
    CIndexObject* j = Index("j", 1, 10);
    CDomainObject* o = Domain("O", {j});
    Domain("JK", {Index("j", 1, 20), Index("k", 1, 5)});
    Variable("A", kTypeReal, "JK");
    // One condition for two dimensions: j is bound by the plain index, k gets nothing and O has no
    // k to supply it. Only k is reported, although the ranges of j differ (1:10 and 1:20).
    CFormulaVariable* read = Var("A", {Var("j")});
    ASSERT_TRUE(read->Determine());
    int stepBack = 0;
    EXPECT_EQ(CFormulaVariable::GetConditionDomain(o, read, stepBack), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Index 'k' of variable 'A' is unconstrainted here"});
    delete read;
}

TEST_F(DerivedDomainTest, IterationCounterConditionsReachOneStepBackAtMost) {
    CDomainObject* o = Domain("O", {Index("i", 1, 10)});
    Variable("A", kTypeReal, "O");
    CIteration* iteration = part_->NewIteration();
    // The counter is declared before any formula names t.
    Declare(iteration->SetIterationIndex("t"));
    auto read = [&](CFormula* counter) {
        CFormulaVariable* node = Var("A");
        node->AddIndexCondition(iteration, counter);
        // Even t - 2 must be determined successfully. The limit of one step is enforced later, in
        // GetConditionDomain.
        EXPECT_TRUE(node->Determine());
        return node;
    };
    CFormulaVariable* current = read(Var("t"));
    CFormulaVariable* previous = read(Op(kOpSubtract, Var("t"), Int(1)));
    CFormulaVariable* twoBack = read(Op(kOpSubtract, Var("t"), Int(2)));
    int stepBack = -1;
    // A condition on the counter selects a step and not points, so the operator's domain comes
    // back unchanged. The distance is reported through stepBack: t gives 0, t - 1 gives 1.
    EXPECT_EQ(CFormulaVariable::GetConditionDomain(o, current, stepBack), o);
    EXPECT_EQ(stepBack, 0);
    EXPECT_EQ(CFormulaVariable::GetConditionDomain(o, previous, stepBack), o);
    EXPECT_EQ(stepBack, 1);
    EXPECT_EQ(CFormulaVariable::GetConditionDomain(o, twoBack, stepBack), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Illegal type for Index condition"});
    // The nodes are deleted only after the last call that reads them.
    for (CFormulaVariable* node : {current, previous, twoBack})
        delete node;
}

}  // namespace
