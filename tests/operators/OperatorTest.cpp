// Operators: what each one reads and writes, default formats, values per
// line, the ORDER checks of OUTPUT, and the binding of COMPUTE arguments.
#include <algorithm>
#include <functional>
#include <utility>

#include "OperatorTestSupport.h"

namespace {

// x and y DEFINED ON E = (i = 1..20); scalars s, t; INTEGER n; DOUBLE d.
class OperatorTest : public OperatorModelTest {
public:
    // The base class has already made the part p, so the variables can be declared in it here.
    // Index i comes first because the domain E takes the index object itself, while x and y refer
    // to E by its name.
    OperatorTest() {
        i_ = Index("i", 1, 20);
        Domain("E", {i_});
        x_ = Variable("x", "E");
        y_ = Variable("y", "E");
        s_ = Variable("s", "");
        t_ = Variable("t", "");
        // The COMPUTE tests call q. It has to exist as a part of the program, but it needs no
        // body, because those tests look only at the calling side.
        program_.NewPart(kKindPart)->SetName("q");
    }

    // A use as "name@domain", "@" alone for no domain.
    static std::vector<std::string> Uses(const VariableList& variables, const DomainList& domains) {
        // The two lists run in parallel: domains[k] belongs to variables[k], and a null domain
        // marks a scalar use. A read of x on E gives "x@E" and a read of the scalar t gives "t@".
        // Both lists must have the same length, or the index into domains would run past its end.
        std::vector<std::string> uses;
        for (size_t k = 0; k < variables.size(); ++k)
            uses.push_back(std::string(variables[k]->GetName()) + "@" +
                           (domains[k] ? domains[k]->GetDisplayName() : ""));
        return uses;
    }

    CIndexObject* i_;
    CVariableObject* x_;
    CVariableObject* y_;
    CVariableObject* s_;
    CVariableObject* t_;
};

// --- What each operator reads and writes ----------------------------------

struct ProtocolCase {
    const char* name;
    // Builds the operator inside the running test. The cases are created before a fixture exists,
    // so a case can hold only the recipe and gets the fixture, with its variables and part, as an
    // argument.
    std::function<COperator*(OperatorTest&)> make;
    // Expected uses in the form that Uses() prints, in the order the operator lists them. The
    // comparison is exact, so an additional, missing or reordered use fails the case.
    std::vector<std::string> used;
    std::vector<std::string> calculated;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages.
// Without it a parameter of this type would be shown as raw bytes.
void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.name; }

class ProtocolTest : public OperatorTest, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(ProtocolTest, OperatorTellsWhatItReadsAndWrites) {
    const ProtocolCase& c = GetParam();
    COperator* op = c.make(*this);
    // Reads are registered while the model is checked: ReadFormula passes its variable to
    // AddReader from CheckUsage. The lists asked for below therefore mean something only after a
    // successful check, and a failure ends the test here.
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());

    VariableList variables;
    DomainList domains;
    op->GetUsed(variables, domains);
    EXPECT_EQ(Uses(variables, domains), c.used);
    // The lists are appended to, never cleared.
    op->GetUsed(variables, domains);
    // The second call adds the same uses behind the first ones. An operator with two uses, such as
    // the assignment on L and H, ends with four entries, and INPUT, which reads nothing, stays at
    // zero.
    EXPECT_EQ(variables.size(), 2 * c.used.size());

    // Both lists are emptied together, since GetCalculated appends as well. Leftover reads would
    // otherwise stand before the writes in the comparison, and clearing just one list would shift
    // the pairs against each other.
    variables.clear();
    domains.clear();
    op->GetCalculated(variables, domains);
    EXPECT_EQ(Uses(variables, domains), c.calculated);
}

// Variadic because the bodies hold commas inside braces, as in {low, high}, and braces do not keep
// the preprocessor from splitting arguments there. The stated return type lets bodies that return
// different operator classes all yield a COperator pointer.
#define MAKE(...) [](OperatorTest& t) -> COperator* { __VA_ARGS__ }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolTest,
    ::testing::Values(
        ProtocolCase{"Assume", MAKE(return t.Assume(t.part_, "y", new (t.Model()) ReadFormula(t.x_), {t.For(t.part_, "E")});),
                     {"x@E"}, {"y@E"}},
        ProtocolCase{"AssumeScalar", MAKE(return t.Assume(t.part_, "s", new (t.Model()) ReadFormula(t.t_));), {"t@"}, {"s@"}},
        ProtocolCase{"AssumeOnTwoDomains",
                     MAKE(CDomainObject* low = t.DomainOn("L", "E", {t.Narrow("i", 1, 10)});
                          CDomainObject* high = t.DomainOn("H", "E", {t.Narrow("i", 11, 20)});
                          return t.Assume(t.part_, "y", new (t.Model()) ReadFormula(t.x_), {low, high});),
                     {"x@L", "x@H"}, {"y@L", "y@H"}},
        ProtocolCase{"Input", MAKE(COperatorInput* input = t.part_->NewInput("y");
                                   input->SetDomainRef(t.part_->NewDomainRef("E")); return input;),
                     {}, {"y@E"}},
        ProtocolCase{"InputScalar", MAKE(return t.part_->NewInput("s");), {}, {"s@"}},
        ProtocolCase{"Output", MAKE(COperatorOutput* output = t.part_->NewOutput("x");
                                    output->SetDomainRef(t.part_->NewDomainRef("E")); return output;),
                     {"x@E"}, {}},
        ProtocolCase{"OutputScalar", MAKE(return t.part_->NewOutput("s");), {"s@"}, {}},
        ProtocolCase{"ExitWhen", MAKE(CIteration* iteration = t.part_->NewIteration();
                                      iteration->SetIterationIndex("step");
                                      iteration->GetExitCondition()->SetFormula(new (t.Model()) ReadFormula(t.t_));
                                      return iteration->GetExitCondition();),
                     {"t@"}, {}},
        ProtocolCase{"Compute", MAKE(COperatorCompute* call = t.Compute(t.part_, "q");
                                     call->AddArgument(new (t.Model()) ReadFormula(t.t_), kParamIn, nullptr);
                                     call->AddArgument(t.PartName("s"), kParamResult, nullptr);
                                     return call->GetCarrier();),
                     {"t@"}, {"s@"}},
        ProtocolCase{"ComputeResultOnDomain", MAKE(COperatorCompute* call = t.Compute(t.part_, "q");
                                                   call->AddArgument(t.PartName("y"), kParamResult,
                                                                     t.ArgumentDomain("E"));
                                                   return call->GetCarrier();),
                     {}, {"y@E"}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef MAKE

// The operator has two FOR domains, i = 1..10 and i = 11..20, but the call is made once. Its
// RESULT argument is bound on the first domain alone.
TEST_F(OperatorTest, ComputeOverSeveralDomainsBindsOnTheFirstAndRecordsOneCall) {
    CDomainObject* low = DomainOn("L", "E", {Narrow("i", 1, 10)});
    CDomainObject* high = DomainOn("H", "E", {Narrow("i", 11, 20)});
    COperatorCompute* call = Compute(part_, "q", {low, high});
    // With no domain of its own, the argument y takes the one of the operator, which is what makes
    // the choice between L and H visible.
    call->AddArgument(PartName("y"), kParamResult, nullptr);
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    // Exactly one entry: H does not appear, although the operator runs over it too. A second entry
    // would mean that the argument had been bound once per domain.
    EXPECT_EQ(y_->GetCalculatedDomains(), DomainList{low});
    ASSERT_EQ(part_->GetCallSites().size(), 1u);
    EXPECT_EQ(part_->GetCallSites()[0].compute, call);
    // A call site keeps both objects: the COMPUTE itself and its carrier, the assignment operator
    // that holds the FOR domains.
    EXPECT_EQ(part_->GetCallSites()[0].operatorObject, call->GetCarrier());
    EXPECT_TRUE(call->IsDetermined());
}
// clang-format on

// An operator over a conditional domain reads what the condition reads, so
// that it is never planned before those values exist; a call over such a
// domain as much as an assignment.
TEST_F(OperatorTest, ConditionalDomainReadsWhatItsConditionReads) {
    // Couple returns the first half, D1, where x > 0 holds. The other half is D2, its complement.
    CDomainObject* positive = Couple("D1", "D2", "E", {Op(kOpGreater, PartName("x"), Num(0))});
    COperatorAssume* assume = Assume(part_, "y", Num(1), {positive});
    COperatorCompute* call = Compute(part_, "q", {positive});
    call->AddArgument(PartName("s"), kParamIn, nullptr);
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    // The casts give both entries one type, which the braced list needs for its element type to be
    // deduced.
    for (COperator* op : {static_cast<COperator*>(assume), static_cast<COperator*>(call->GetCarrier())}) {
        VariableList variables;
        DomainList domains;
        op->GetUsed(variables, domains);
        // Neither the formula 1 nor the argument s mentions x, so x can have come only from the
        // condition of D1. The test searches the list instead of comparing it whole, because the
        // call also reads s.
        EXPECT_NE(std::find(variables.begin(), variables.end(), x_), variables.end()) << op->GetKindName();
    }
}

// A couple inside one half of another: its operators read what both
// conditions read, the outer half's as much as their own.
TEST_F(OperatorTest, NestedConditionalDomainReadsWhatTheOuterConditionReads) {
    // The returned half is not needed here, as the next couple refers to it by the name D1. That
    // makes two levels: E is split by x > 0, then D1 is split by s > 0.
    Couple("D1", "D2", "E", {Op(kOpGreater, PartName("x"), Num(0))});
    CDomainObject* inner = Couple("F1", "F2", "D1", {Op(kOpGreater, PartName("s"), Num(0))});
    COperatorAssume* first = Assume(part_, "y", Num(1), {inner});
    // F1 and F2 are complementary halves of D1, so two assignments to y over them do not count as
    // a re-assignment and the model still determines.
    COperatorAssume* second = Assume(part_, "y", Num(2), {For(part_, "F2")});
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    for (COperator* op : {static_cast<COperator*>(first), static_cast<COperator*>(second)}) {
        VariableList variables;
        DomainList domains;
        op->GetUsed(variables, domains);
        // The condition on x sits one level above the operator's own domain. It must be found for
        // F1 and equally for F2, the half where the inner condition is false.
        EXPECT_NE(std::find(variables.begin(), variables.end(), x_), variables.end());
        EXPECT_NE(std::find(variables.begin(), variables.end(), s_), variables.end());
    }
}

// --- Arguments that cannot be passed ---------------------------------------

struct ArgumentCase {
    const char* name;
    // Adds the faulty arguments to a call that the test has already made. The test supplies the
    // call, so that each case differs from the others in its arguments alone.
    std::function<void(OperatorTest&, COperatorCompute*)> arguments;
    std::vector<std::string> messages;
};

void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class ArgumentTest : public OperatorTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentTest, ArgumentIsReportedAndTheCallFails) {
    const ArgumentCase& c = GetParam();
    // The operator runs over E, so i is the index of its FOR domain. The case
    // ResultNotCoveringTheOperatorDomain depends on this: y is written on the whole of E for each
    // i, and so the same elements are written again and again.
    COperatorCompute* call = Compute(part_, "q", {For(part_, "E")});
    c.arguments(*this, call);
    EXPECT_FALSE(CheckAndDetermine());
    EXPECT_EQ(Messages(), c.messages);
    // A call whose arguments are rejected leaves no call site behind, so code that walks the call
    // sites of a part does not meet half-bound calls.
    EXPECT_TRUE(part_->GetCallSites().empty());
    // The failure is recorded on the carrier, the operator that stands in the scope, and not just
    // reported as a message.
    EXPECT_EQ(call->GetCarrier()->GetDetermineState(), kDetermineFailed);
}

#define ARGS(...) [](OperatorTest& t, COperatorCompute* call) { __VA_ARGS__; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTest,
    ::testing::Values(
        ArgumentCase{"ResultExpression",
                     ARGS(call->AddArgument(t.Op(kOpAdd, t.PartName("s"), t.Num(1)), kParamResult, nullptr)),
                     {"Only variables may be passed as RESULT actual parameter"}},
        ArgumentCase{"ExpressionOnDomain", ARGS(call->AddArgument(t.Num(1), kParamIn, t.ArgumentDomain("E"))),
                     {"Only variables may be passed as actual parameter on domain"}},
        ArgumentCase{"DomainOnDomain", ARGS(call->AddArgument(t.PartName("E"), kParamIn, t.ArgumentDomain("E"))),
                     {"DOMAIN 'E' is not variable"}},
        ArgumentCase{"DomainAsValue", ARGS(call->AddArgument(t.PartName("E"), kParamIn, nullptr)),
                     {"DOMAIN 'E' is not variable"}},
        // The argument's domain does not reach the FOR domain's index i.
        ArgumentCase{"ResultNotCoveringTheOperatorDomain",
                     ARGS(call->AddArgument(t.PartName("y"), kParamResult, t.ArgumentDomain("E"))),
                     {"Variable 'y' is being re-assigned"}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ARGS

// --- Formats ----------------------------------------------------------------

struct DefaultFormatCase {
    const char* name;
    // kTypeNone stands for a variable declared without a type. Its expected format is the one of a
    // real, E with width 15 and 8 decimals.
    ValueType variableType;
    bool output;
    int code;
    int width;
    int decimals;
};

void PrintTo(const DefaultFormatCase& c, std::ostream* out) { *out << c.name; }
// clang-format on

class DefaultFormatTest : public OperatorTest, public ::testing::WithParamInterface<DefaultFormatCase> {};

TEST_P(DefaultFormatTest, FormatFollowsTheVariableType) {
    const DefaultFormatCase& c = GetParam();
    Variable("v", "", c.variableType);
    // Both branches fit one pointer type because an OUTPUT operator is also an INPUT operator as
    // far as the class hierarchy goes. The checks below can then serve both directions.
    COperatorInput* op = c.output ? part_->NewOutput("v") : part_->NewInput("v");
    // Right after creation the operator has no format. The default is added by the check that
    // follows, when the type of the variable is known, so asking earlier yields null.
    EXPECT_EQ(op->GetFormatAttribute(), nullptr);
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    const CInOutAttributeFormat* format = op->GetFormatAttribute();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetCode(), c.code);
    EXPECT_EQ(format->GetWidth(), c.width);
    EXPECT_EQ(format->GetDecimals(), c.decimals);
    EXPECT_EQ(op->GetFileName(), c.output ? "" : "velix.dat");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DefaultFormatTest,
                         ::testing::Values(DefaultFormatCase{"InputReal", kTypeReal, false, kFormatE, 15, 8},
                                           DefaultFormatCase{"InputUntyped", kTypeNone, false, kFormatE, 15, 8},
                                           DefaultFormatCase{"InputInteger", kTypeInteger, false, kFormatI, 5, 0},
                                           DefaultFormatCase{"InputDouble", kTypeDouble, false, kFormatD, 15, 8},
                                           DefaultFormatCase{"OutputReal", kTypeReal, true, kFormatE, 15, 8},
                                           DefaultFormatCase{"OutputInteger", kTypeInteger, true, kFormatI, 5, 0},
                                           DefaultFormatCase{"OutputDouble", kTypeDouble, true, kFormatD, 15, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperatorTest, WrittenFormatIsKept) {
    COperatorOutput* output = part_->NewOutput("s");
    // The string attribute stands before the format, so finding the format has to pass over an
    // attribute of another kind.
    output->NewStringAttribute("s =");
    output->NewFormatAttribute(kFormatF, 10, 3);
    ASSERT_TRUE(CheckAndDetermine());
    const CInOutAttributeFormat* format = output->GetFormatAttribute();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetCode(), kFormatF);
    EXPECT_EQ(format->GetWidth(), 10);
    CVelixObject::ChildIterator it;
    int formats = 0;
    // Counts the format attributes among the children. The lookup above returns a single one and
    // could not show that a default had been added next to the written F format. The iterator
    // keeps the position between the two calls.
    for (CVelixObject* child = output->FirstChildOfKind(it, kKindAttributeFormat); child;
         child = output->NextChildOfKind(it, kKindAttributeFormat))
        ++formats;
    EXPECT_EQ(formats, 1);
}
// clang-format on

struct ValuesPerLineCase {
    int width;  // 0: no format attribute
    int values;
};

void PrintTo(const ValuesPerLineCase& c, std::ostream* out) { *out << "width " << c.width; }

class ValuesPerLineTest : public OperatorTest, public ::testing::WithParamInterface<ValuesPerLineCase> {};

TEST_P(ValuesPerLineTest, LineHoldsWhatFitsInEightyColumns) {
    COperatorOutput* output = part_->NewOutput("x");
    // Width 0 leaves the format out altogether. The model is not checked in this test, so no
    // default is filled in either, and GetValuesPerLine has to cope with an operator that has no
    // format.
    if (GetParam().width > 0)
        output->NewFormatAttribute(kFormatF, GetParam().width, 2);
    // The count is 80 divided by the width, rounded down: width 15 gives 5 values in 75 columns,
    // width 5 gives 16. Widths 81 and 200 would give 0, but a line holds at least one value.
    // Without a format the answer is 4, not the 5 that a width of 15 would give.
    EXPECT_EQ(output->GetValuesPerLine(), GetParam().values);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ValuesPerLineTest,
                         ::testing::Values(ValuesPerLineCase{15, 5}, ValuesPerLineCase{5, 16}, ValuesPerLineCase{0, 4},
                                           ValuesPerLineCase{80, 1}, ValuesPerLineCase{81, 1},
                                           ValuesPerLineCase{200, 1}),
                         [](const auto& info) { return "Width" + std::to_string(info.param.width); });

// --- ORDER ------------------------------------------------------------------

struct OrderCase {
    const char* name;
    bool scalar;                      // OUTPUT s, else OUTPUT f ON F = (i; j)
    // An empty list means that the operator gets no ORDER attribute at all, not an empty one.
    std::vector<std::string> order;  // the ORDER attribute's names
    std::vector<std::string> messages;
    std::vector<std::string> indexOrder;  // when it determines
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
// clang-format on

class OrderTest : public OperatorTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderTest, OrderNamesEveryIndexOfTheDomainOnce) {
    const OrderCase& c = GetParam();
    // k is declared but does not belong to F. In the case Foreign the name is therefore found, and
    // the complaint is about the domain lacking that index, not about an unknown name.
    Index("k", 1, 2);
    // F = (i = 1..20; j = 1..4); i is E's index.
    Domain("F", {i_, Index("j", 1, 4)});
    Variable("f", "F");
    COperatorOutput* output = part_->NewOutput(c.scalar ? "s" : "f");
    if (!c.scalar)
        output->SetDomainRef(part_->NewDomainRef("F"));
    // Each name becomes an attribute of its own, added in the order of the list, and that sequence
    // is the one later checked and returned.
    for (const std::string& name : c.order)
        output->NewOrderAttribute(part_->NewIndexRef(name));

    const bool ok = CheckAndDetermine();
    EXPECT_EQ(ok, c.messages.empty());
    // Checking does not stop at the first fault. For {j, j} the second j is reported as repeated,
    // and then i as missing, in that order.
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(output->IsDetermined(), c.messages.empty());
    // A rejected ORDER has no index order worth asking for, and the failing cases leave indexOrder
    // empty.
    if (!ok)
        return;
    std::vector<CIndexObject*> order;
    // Without ORDER the indexes come in the order in which F declares them, i then j. With {j, i}
    // the written order replaces it.
    output->GetIndexOrder(order);
    std::vector<std::string> names;
    for (const CIndexObject* index : order)
        names.push_back(index->GetName());
    EXPECT_EQ(names, c.indexOrder);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderTest,
    ::testing::Values(OrderCase{"NoOrder", false, {}, {}, {"i", "j"}},
                      OrderCase{"Swapped", false, {"j", "i"}, {}, {"j", "i"}},
                      OrderCase{"Missing", false, {"i"}, {"Index 'j' missed at attribute ORDER"}, {}},
                      OrderCase{"Foreign", false, {"i", "j", "k"}, {"Domain 'F' has no index 'k'"}, {}},
                      OrderCase{"Repeated", false, {"i", "i", "j"}, {"Repeated index 'i'"}, {}},
                      OrderCase{"RepeatedAndMissing",
                                false,
                                {"j", "j"},
                                {"Repeated index 'j'", "Index 'i' missed at attribute ORDER"},
                                {}},
                      OrderCase{"Scalar", true, {"i", "j"}, {"Attribute ORDER not allowed at scalar"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
// clang-format on
