// Domains: index lists, comparison, range texts, the sorting of conditions
// into substitutions, modifiers, index equations and logical conditions, and
// the relations between the halves of conditional couples.
#include <functional>

#include "DomainTestSupport.h"
#include "model/ConstantObject.h"

namespace {

// --- Comparison of index ranges and domains ------------------------------

struct RangeCase {
    const char* name;
    int aLower, aUpper;
    bool aRunTime;
    int bLower, bUpper;
    // The relation is seen from a: kRelationContains means that a holds b. Swapping two fixed
    // ranges turns contains into contained, while overlap, equal and unrelated stay as they are.
    int expected;
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class CompareIndexRangesTest : public DomainModelTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(CompareIndexRangesTest, RelatesTwoRanges) {
    const RangeCase& c = GetParam();
    CIndexObject* a = Index("a", c.aLower, c.aUpper);
    CIndexObject* b = Index("b", c.bLower, c.bUpper);
    // Set before Determine, which then leaves the upper bound unevaluated. The 99 of the run-time
    // rows therefore plays no part: 1 .. 99 against 1 .. 3 is expected to be equal, because the
    // lower bounds agree.
    a->SetRunTimeSize(c.aRunTime);
    ASSERT_TRUE(a->Determine());
    ASSERT_TRUE(b->Determine());
    EXPECT_EQ(CompareIndexRanges(*a, *b), c.expected);
    EXPECT_TRUE(Messages().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CompareIndexRangesTest,
                         ::testing::Values(RangeCase{"Overlap", 1, 10, false, 5, 20, kRelationOverlap},
                                           RangeCase{"Disjoint", 1, 10, false, 11, 20, kRelationUnrelated},
                                           RangeCase{"DisjointBelow", 11, 20, false, 1, 10, kRelationUnrelated},
                                           RangeCase{"Equal", 1, 10, false, 1, 10, kRelationEqual},
                                           RangeCase{"ContainsInside", 1, 10, false, 2, 5, kRelationContains},
                                           RangeCase{"ContainsSameStart", 1, 10, false, 1, 5, kRelationContains},
                                           RangeCase{"ContainedInside", 2, 5, false, 1, 10, kRelationContained},
                                           RangeCase{"ContainedSameEnd", 3, 10, false, 1, 10, kRelationContained},
                                           RangeCase{"OverlapOtherSide", 5, 20, false, 1, 10, kRelationOverlap},
                                           RangeCase{"RunTimeLowerSmaller", 1, 99, true, 2, 5, kRelationContains},
                                           RangeCase{"RunTimeLowerLarger", 2, 99, true, 1, 3, kRelationContained},
                                           RangeCase{"RunTimeLowerEqual", 1, 99, true, 1, 3, kRelationEqual}),
                         [](const auto& info) { return std::string(info.param.name); });

// Domains small enough to compare by hand, built anew for every test. Against A (i, j) the others
// lack an index, have a one-point j, have a run-time index in place of j, use a foreign index or
// shift i, so that a row of the table can single out one rule.
class DomainCompareTest : public DomainModelTest {
protected:
    DomainCompareTest() {
        CIndexObject* n = Index("n", 1, 7);
        n->SetRunTimeSize(true);
        a_ = Domain("A", {Index("i", 1, 10), Index("j", 1, 5)});
        b_ = Domain("B", {Index("i", 1, 10)});
        onePoint_ = Domain("C", {Index("i", 1, 10), Index("j", 3, 3)});
        runTime_ = Domain("R", {Index("i", 1, 10), n});
        other_ = Domain("E", {Index("k", 1, 4)});
        shifted_ = Domain("F", {Index("i", 5, 20), Index("j", 1, 5)});
        // gtest's fatal ASSERT macros return from the function and cannot be used in a
        // constructor. A failure here is recorded, but the test body still runs.
        EXPECT_TRUE(CheckAndDetermine());
    }

    CDomainObject* a_;
    CDomainObject* b_;
    CDomainObject* onePoint_;
    CDomainObject* runTime_;
    CDomainObject* other_;
    CDomainObject* shifted_;
};
// clang-format on

TEST_F(DomainCompareTest, RelatesDomainsByTheirIndexes) {
    struct Case {
        const char* what;
        CDomainObject* first;
        CDomainObject* second;
        // Lets one-point and run-time indexes of the first domain drop out of the comparison. A
        // run-time index of the second domain is left out even when this is false.
        bool ignoreOnePoint;
        bool sameDimension;
        int expected;
    };
    // An extra index makes a domain the larger one: A (i, j) contains B (i), as the shared i is
    // equal and j is left over. B and E each have an index the other lacks, i and k, so they are
    // unrelated. When the same dimension is asked for, the left-over j makes A and B unrelated
    // too.
    const Case cases[] = {
        {"extra index of this", a_, b_, false, false, kRelationContains},
        {"extra index of the other", b_, a_, false, false, kRelationContained},
        {"one-point index ignored", onePoint_, b_, true, false, kRelationEqual},
        {"one-point index counted", onePoint_, b_, false, false, kRelationContains},
        {"same dimension asked", a_, b_, false, true, kRelationUnrelated},
        {"same dimension given", a_, a_, false, true, kRelationEqual},
        {"against no domain", a_, nullptr, false, false, kRelationContains},
        {"extra on both sides", b_, other_, false, false, kRelationUnrelated},
        {"run-time index of this counted", runTime_, b_, false, false, kRelationContains},
        {"run-time index of this ignored", runTime_, b_, true, false, kRelationEqual},
        {"run-time index of the other always skipped", b_, runTime_, false, false, kRelationEqual},
        {"overlapping range", a_, shifted_, false, false, kRelationOverlap},
        {"overlapping range, other way", shifted_, a_, false, false, kRelationOverlap},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.first->Compare(c.second, c.ignoreOnePoint, c.sameDimension), c.expected) << c.what;
}

TEST_F(DomainCompareTest, FindsIndexesByNameAndCountsPoints) {
    // The probe is found by its name: its bounds 0 .. 0 differ from the 1 .. 5 of F's j, and it
    // belongs to no domain.
    CIndexObject* otherJ = shifted_->FindSameIndex(*Index("j", 0, 0));
    ASSERT_NE(otherJ, nullptr);
    EXPECT_EQ(otherJ->GetLower(), 1);
    EXPECT_EQ(a_->FindIndex(*otherJ)->GetUpper(), 5);
    EXPECT_FALSE(b_->HasIndex(*otherJ));
    EXPECT_EQ(a_->GetPointCount(), 50);
    std::vector<CIndexObject*> indexes;
    a_->GetIndexes(indexes);
    // Positions count from 0 in list order, so i is 0 and j is 1. The -1 for an absent index has
    // to be tested before the result is used as a subscript.
    EXPECT_EQ(IndexPosition(*otherJ, indexes), 1);
    EXPECT_EQ(IndexPosition(*Index("z", 1, 1), indexes), -1);
}

// The product is 10^15. Two of these ranges already give 10^10, past the 32-bit limit of
// 2147483647, so the multiplication must be 64-bit from the start.
TEST_F(DomainModelTest, PointCountsAreSixtyFourBit) {
    CDomainObject* big = Domain("Big", {Index("i", 1, 100000), Index("j", 1, 100000), Index("k", 1, 100000)});
    ASSERT_TRUE(CheckAndDetermine());
    EXPECT_EQ(big->GetPointCount(), 1000000000000000LL);
}

// --- Range texts and display names ---------------------------------------

TEST_F(DomainModelTest, RangeTextListsIndexesOnceDetermined) {
    // Created first but listed last in N's text: the order follows N's nested domains and then its
    // reference, not the order of creation.
    CDomainObject* f = Domain("F", {Index("k", 1, 4)});
    CDomainObject* plain = Domain("D", {Index("i", 1, 10), Index("j", 0, 5)});
    // Nested domains, anonymous and named, and a reference.
    CDomainObject* nested = Domain("N", {Domain("", {Index("a", 1, 2)}), Domain("E", {Index("b", -3, 3)})});
    nested->AddReference("F");
    CDomainObject* unnamed = Domain("", {});
    unnamed->AddReference("D");
    EXPECT_EQ(RangeText(plain), "");  // not yet determined

    ASSERT_TRUE(CheckAndDetermine());
    EXPECT_EQ(RangeText(plain), "(i=1:10, j=0:5)");
    EXPECT_EQ(RangeText(nested), "(a=1:2, b=-3:3, k=1:4)");
    EXPECT_EQ(RangeText(f), "(k=1:4)");
    EXPECT_EQ(RangeText(unnamed), "(i=1:10, j=0:5)");
    EXPECT_EQ(plain->GetDisplayName(), "D");
    // Without a name of its own, a domain shows that of the domain it refers to. With neither, the
    // placeholder below is given, and this works before determination.
    EXPECT_EQ(unnamed->GetDisplayName(), "D");
    EXPECT_EQ(Domain("", {Index("z", 1, 1)})->GetDisplayName(), "<no name>");
}

// --- Conditions: substitutions, modifiers, equations, logical conditions --

using ConditionMaker = std::function<std::vector<CFormula*>(DomainModelTest&)>;

// A substitution or modifier is worked into D's ranges and taken off the condition list; an index
// equation or logical condition stays on it. A condition refused for its form or its index stays
// too, whereas a substitution with bad bounds has already been taken off: i = 5 .. 2 leaves 0
// conditions, the foreign k = 2 leaves 1.
struct ConditionCase {
    const char* name;
    bool couple;  // D, Q : E / conditions, else D : E / conditions
    // A function and not a list of formulas, because gtest makes the parameters before the fixture
    // exists, and the formulas are allocated in the fixture's model.
    ConditionMaker conditions;
    const char* rangeText;  // of D; empty when D fails
    size_t conditionsLeft;
    // Exact texts in the order of reporting; an empty list means that the determination must
    // succeed. One error does not hide the next: the conditions k = 2 and 7 on one domain give two
    // messages.
    std::vector<std::string> messages;
};

void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }

class DomainConditionTest : public DomainModelTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(DomainConditionTest, SortsEachCondition) {
    const ConditionCase& c = GetParam();
    // These domains supply the names for the conditions: E is the base of D, L has the single
    // index a modifier can work with, H is refused as a modifier for its two dimensions, and G
    // brings k, which D lacks.
    Domain("E", {Index("i", 1, 10), Index("j", 1, 5)});
    Domain("L", {Index("i", 1, 10)});
    Domain("H", {Index("i", 1, 10), Index("j", 1, 5)});
    Domain("G", {Index("k", 1, 3)});
    const std::vector<CFormula*> conditions = c.conditions(*this);
    CDomainObject* d = c.couple ? Couple("D", "Q", "E", conditions) : DomainOn("D", "E", conditions);

    ASSERT_TRUE(program_.CheckDeclarations());
    const bool ok = program_.Determine();
    EXPECT_EQ(ok, c.messages.empty());
    EXPECT_EQ(Messages(), c.messages);
    // A failed domain gives an empty text, so no half-changed range can be read from it. In the
    // widening modifier, L + left 1 - right 2 turns 1 .. 10 into 0 .. 8: adding moves an end
    // outwards, subtracting moves it inwards.
    EXPECT_EQ(RangeText(d), c.rangeText);
    EXPECT_EQ(d->GetConditionList().size(), c.conditionsLeft);
}

// Variadic, because the commas between the formulas would otherwise split the list into several
// macro arguments.
#define MAKE(...) [](DomainModelTest& t) { return std::vector<CFormula*>{__VA_ARGS__}; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DomainConditionTest,
    ::testing::Values(
        ConditionCase{"PointSubstitution", false, MAKE(t.Op(kOpEqual, t.Name("i"), t.Num(3))), "(i=3:3, j=1:5)", 0,
                      {}},
        ConditionCase{"RangeSubstitution", false,
                      MAKE(t.Op(kOpEqual, t.Name("i"), t.Op(kOpRange, t.Num(2), t.Num(4)))), "(i=2:4, j=1:5)", 0, {}},
        ConditionCase{"TwoSubstitutions", false,
                      MAKE(t.Op(kOpEqual, t.Name("i"), t.Num(3)),
                           t.Op(kOpEqual, t.Name("j"), t.Op(kOpRange, t.Num(2), t.Num(4)))),
                      "(i=3:3, j=2:4)", 0, {}},
        ConditionCase{"ForeignIndex", false, MAKE(t.Op(kOpEqual, t.Name("k"), t.Num(2))), "", 1,
                      {"Domain 'D' has no index 'k'"}},
        ConditionCase{"IndexEquationStays", false,
                      MAKE(t.Op(kOpEqual, t.Name("i"), t.Op(kOpAdd, t.Name("j"), t.Num(1)))), "(i=1:10, j=1:5)", 1,
                      {}},
        ConditionCase{"LogicalNeedsCouple", false, MAKE(t.Op(kOpGreater, t.Name("i"), t.Name("j"))), "", 1,
                      {"Conditional domain must has an opposite couple"}},
        ConditionCase{"LogicalWithCouple", true, MAKE(t.Op(kOpGreater, t.Name("i"), t.Name("j"))),
                      "(i=1:10, j=1:5)", 1, {}},
        // Every point would divide by zero at run time: refused here.
        ConditionCase{"LogicalDivisorZeroIsRefused", true,
                      MAKE(t.Op(kOpGreater, t.Name("i"), t.Op(kOpDivide, t.Name("j"), t.Num(0)))),
                      "", 1, {"Divide by zero"}},
        ConditionCase{"ValueIsNoCondition", false, MAKE(t.Num(5)), "", 1, {"Illegal condition for domain"}},
        ConditionCase{"ArithmeticIsNoCondition", false, MAKE(t.Op(kOpAdd, t.Name("i"), t.Num(1))), "", 1,
                      {"Illegal condition for domain"}},
        ConditionCase{"EmptySubstitution", false,
                      MAKE(t.Op(kOpEqual, t.Name("i"), t.Op(kOpRange, t.Num(5), t.Num(2)))), "", 0,
                      {"Lower boundary of range for index 'i' larger than upper boundary"}},
        ConditionCase{"RealSubstitution", false, MAKE(t.Op(kOpEqual, t.Name("i"), t.Real(2.5f))), "", 0,
                      {"Boundary of index 'i' is not integer constant"}},
        ConditionCase{"DivisorZeroInPoint", false,
                      // refused when determined, so the condition is never sorted
                      MAKE(t.Op(kOpEqual, t.Name("i"), t.Op(kOpDivide, t.Num(10), t.Num(0)))), "", 1,
                      {"Divide by zero"}},
        ConditionCase{"DivisorZeroInRange", false,
                      MAKE(t.Op(kOpEqual, t.Name("i"),
                                t.Op(kOpRange, t.Num(1), t.Op(kOpModulo, t.Num(10), t.Num(0))))),
                      // refused when determined, so the condition is never sorted
                      "", 1, {"Divide by zero"}},
        ConditionCase{"SeveralErrorsInOneDomain", false,
                      MAKE(t.Op(kOpEqual, t.Name("k"), t.Num(2)), t.Num(7)), "", 2,
                      {"Domain 'D' has no index 'k'", "Illegal condition for domain"}},
        ConditionCase{"ModifierWidens", false,
                      MAKE(t.Op(kOpSubtract, t.Op(kOpAdd, t.Name("L"), t.LR(kLRLeft, 1)), t.LR(kLRRight, 2))),
                      "(i=0:8, j=1:5)", 0, {}},
        ConditionCase{"ModifierLeavesNothing", false,
                      MAKE(t.Op(kOpSubtract, t.Op(kOpSubtract, t.Name("L"), t.LR(kLRLeft, 6)), t.LR(kLRRight, 6))),
                      "", 0, {"Lower boundary of range for index 'i' larger than upper boundary"}},
        ConditionCase{"ModifierOperation", false, MAKE(t.Op(kOpMultiply, t.Name("L"), t.LR(kLRLeft, 1))), "", 1,
                      {"Illegal operation for domain's modificator"}},
        ConditionCase{"ModifierItem", false,
                      MAKE(t.Op(kOpAdd, t.Op(kOpAdd, t.Name("L"), t.LR(kLRLeft, 1)), t.Num(3))), "", 1,
                      {"Illegal item for domain's modificator"}},
        ConditionCase{"ModifierOfTwoDimensions", false, MAKE(t.Op(kOpAdd, t.Name("H"), t.LR(kLRLeft, 1))), "", 1,
                      {"Illegal item for domain's modificator"}},
        ConditionCase{"ModifierOfIndex", false, MAKE(t.Op(kOpAdd, t.Name("i"), t.LR(kLRRight, 1))), "", 1,
                      {"Illegal item for domain's modificator"}},
        ConditionCase{"ModifierForeignIndex", false, MAKE(t.Op(kOpAdd, t.Name("G"), t.LR(kLRLeft, 1))), "", 1,
                      {"Domain 'D' has no index 'k'"}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef MAKE

// The two ranges differ, so the repetition is judged by the name. The checks let it pass and the
// determination refuses it.
TEST_F(DomainModelTest, RepeatedIndexIsReportedOncePerPair) {
    Domain("D", {Index("i", 1, 10), Index("i", 1, 5)});
    ASSERT_TRUE(program_.CheckDeclarations());
    EXPECT_FALSE(program_.Determine());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Repeated index 'i'"});
}
// clang-format on

TEST_F(DomainModelTest, ReferencesResolveToDomainsOnly) {
    // Because c exists, the checks can resolve D's reference to it; that it is no domain comes out
    // in the determination.
    program_.NewConstant("c")->SetFormula(Num(1));
    DomainOn("D", "c");
    DomainOn("X", "Y");
    DomainOn("Y", "X");
    ASSERT_TRUE(program_.CheckDeclarations());
    EXPECT_FALSE(program_.Determine());
    // The failure of D does not end the determination, so the cycle is still found. It gets one
    // message, under X, and none for Y.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"CONSTANT 'c' is not domain", "Interdependence founded while determine 'X'"}));
}

TEST_F(DomainModelTest, UndefinedReferenceIsReportedByTheChecks) {
    DomainOn("D", "Nowhere");
    EXPECT_FALSE(program_.CheckDeclarations());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Undefined DOMAIN 'Nowhere'"});
}

// --- Conditional couples --------------------------------------------------

TEST_F(DomainModelTest, CoupleHalvesShareIndexesAndConditionsAndKnowTheirSides) {
    // D is split by i > j into P and its complement Q, and P is split again by i > 5 into R and S.
    // U refers to D without a condition, so it is no half of a couple and has no parent.
    CDomainObject* d = Domain("D", {Index("i", 1, 10), Index("j", 1, 10)});
    CDomainObject* p = Couple("P", "Q", "D", {Op(kOpGreater, Name("i"), Name("j"))});
    CDomainObject* q = p->GetComplement();
    CDomainObject* r = Couple("R", "S", "P", {Op(kOpGreater, Name("i"), Num(5))});
    CDomainObject* s = r->GetComplement();
    CDomainObject* plain = DomainOn("U", "D");
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());

    // Q was made without ranges or a reference and takes them from P, its base. Its parent is
    // still D, the domain that the couple splits, and not P.
    EXPECT_EQ(q->GetBaseDomain(), p);
    EXPECT_EQ(p->GetParentDomain(), d);
    EXPECT_EQ(q->GetParentDomain(), d);
    EXPECT_EQ(r->GetParentDomain(), p);
    EXPECT_FALSE(plain->HasParentDomain());
    std::vector<CFormula*> pConditions;
    std::vector<CFormula*> qConditions;
    p->GetConditions(pConditions);
    q->GetConditions(qConditions);
    EXPECT_EQ(pConditions.size(), 1u);
    // The vectors hold pointers, so equality means the same formula objects and not copies. Q thus
    // lists P's condition i > j unnegated, and code that uses the list has to know on which side
    // it stands.
    EXPECT_EQ(qConditions, pConditions);
    std::vector<CIndexObject*> pIndexes;
    std::vector<CIndexObject*> qIndexes;
    p->GetIndexes(pIndexes);
    q->GetIndexes(qIndexes);
    EXPECT_EQ(qIndexes, pIndexes);
    EXPECT_EQ(RangeText(q), "(i=1:10, j=1:10)");

    EXPECT_TRUE(CDomainObject::IsOppositeCouple(p, q));
    EXPECT_TRUE(CDomainObject::IsOppositeCouple(s, r));
    EXPECT_FALSE(CDomainObject::IsOppositeCouple(p, r));
    // R and S both lie within P, so P is the answer whichever argument it is. Neither of two
    // opposite halves contains the other, and U is not part of a couple, so those calls give null.
    EXPECT_EQ(CDomainObject::FindContaining(r, p), p);
    EXPECT_EQ(CDomainObject::FindContaining(p, s), p);
    EXPECT_EQ(CDomainObject::FindContaining(p, q), nullptr);
    EXPECT_EQ(CDomainObject::FindContaining(p, plain), nullptr);
    // R is opposite to Q although they are not one couple: R lies within P, and P is opposite to
    // Q. P is R's own parent, so these two are on the same side.
    EXPECT_TRUE(CDomainObject::IsOnOppositeSide(r, q));
    EXPECT_TRUE(CDomainObject::IsOnOppositeSide(r, s));
    EXPECT_TRUE(CDomainObject::IsOnOppositeSide(p, q));
    EXPECT_FALSE(CDomainObject::IsOnOppositeSide(r, p));
    EXPECT_FALSE(CDomainObject::IsOnOppositeSide(r, plain));
}

// --- Index list helpers ---------------------------------------------------

TEST_F(DomainModelTest, ClonedIndexesLiveInTheirScopeUntilRemoved) {
    CIndexObject* i = Index("i", 2, 9);
    ASSERT_TRUE(i->Determine());
    const size_t before = program_.GetChildren().size();
    std::vector<CIndexObject*> clones;
    CloneIndexes(clones, {i});
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_NE(clones[0], i);
    EXPECT_TRUE(IsSameIndex(*clones[0], *i));
    EXPECT_EQ(clones[0]->GetLower(), 2);
    EXPECT_EQ(clones[0]->GetUpper(), 9);
    // The clone is a separate index but shares the bound formula with the original, so altering
    // the formula through one would alter it for the other.
    EXPECT_EQ(clones[0]->GetLowerBound(), i->GetLowerBound());
    // Cloning enters the copy among the children of the scope, so temporary clones have to be
    // removed again or they pile up there.
    EXPECT_EQ(program_.GetChildren().size(), before + 1);
    // Takes each clone out of its scope and empties the list, so that no pointer to a removed
    // clone stays behind in it.
    RemoveFromOwners(clones);
    EXPECT_TRUE(clones.empty());
    EXPECT_EQ(program_.GetChildren().size(), before);
}

}  // namespace
