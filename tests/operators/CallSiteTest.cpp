// Call sites: the calls of one callee made inside a part are compared, and
// every difference in number, kind, type or domain of the arguments is a
// warning that leaves the part determined.
#include <functional>
#include <memory>

#include "CaseNames.h"
#include "OperatorTestSupport.h"
#include "basic/SourceFile.h"
#include "basic/TargetLanguage.h"

namespace {

// One argument: a variable, its kind and the domain it is passed on, given
// as the narrowing of F = (i = 0..20; j = 1..20) or K = (k = 1..20).
struct Arg {
    // For a RESULT argument this name is not used: Call() replaces it with a fresh one, so {"s",
    // kParamResult} passes r1, r2 and so on, never s.
    const char* variable;  // s and r REAL scalars, n INTEGER scalar, x on F, z on K
    ParameterKind kind = kParamIn;
    const char* on = "";  // "F", "K" or "" for none
    // Index name with its first and last value, both included: {"i", {1, 10}} leaves ten points of
    // i. Read only when "on" names a domain.
    std::vector<std::pair<const char*, std::pair<int, int>>> narrow = {};
};

// Builds calls of the part q by hand, without parsing a source. A test first adds its calls with
// Call(), then runs CheckAndDetermine(), and only after that reads the messages and the part's
// call sites.
class CallSiteTest : public OperatorModelTest {
public:
    CallSiteTest() : file_("p.hop") {
        file_.SetLines(std::vector<std::string>(40, "line"));
        // i starts at 0 while j and k start at 1, which lets the Boundary case move a range of ten
        // points from 1..10 to 0..9 and stay inside F.
        CIndexObject* i = Index("i", 0, 20);
        CIndexObject* j = Index("j", 1, 20);
        Domain("F", {i, j});
        Domain("K", {Index("k", 1, 20)});
        Variable("s", "");
        Variable("n", "", kTypeInteger);
        Variable("x", "F");
        Variable("z", "K");
        // q gets a name but no parameters here, so the expected warnings come from holding one
        // call against another.
        program_.NewPart(kKindPart)->SetName("q");
    }

    // COMPUTE q(arguments) on the line, in the scope; every RESULT argument
    // writes a result variable of its own.
    COperatorCompute* Call(CScopeObject* scope, int line, const std::vector<Arg>& arguments) {
        COperatorCompute* call = Compute(scope, "q");
        // The call and its arguments are put on the same line, so a test can tell the calls apart
        // by line whether a warning is placed at the call or at an argument.
        call->SetStart(&file_, line, 0, {});
        for (const Arg& argument : arguments) {
            std::string name = argument.variable;
            if (argument.kind == kParamResult) {
                name = "r" + std::to_string(++results_);
                // The cast is unchecked: with a RESULT argument the scope must be a part, not an
                // iteration. The new variable is REAL and lies on the argument's own domain, so
                // its type never follows the name in Arg.
                Variable(static_cast<CPartObject*>(scope), name, argument.on, kTypeReal);
            }
            // Stays null for an argument passed without a domain.
            CDomainObject* domain = nullptr;
            if (*argument.on) {
                std::vector<CFormula*> conditions;
                for (const auto& [index, range] : argument.narrow)
                    conditions.push_back(Narrow(index, range.first, range.second));
                domain = For(scope, argument.on, conditions);
            }
            // Arguments are added in list order, which gives the numbers in the warnings: the
            // second entry is "argument 2".
            CActualParameter* parameter = call->AddArgument(Name(scope, name), argument.kind, domain);
            parameter->SetStart(&file_, line, 4, {});
        }
        return call;
    }

    SourceFile file_;
    // Counts through all calls of one test, across parts too, so no result variable is written by
    // two calls.
    int results_ = 0;
};

// The warnings are whole texts in the order they are reported. Equal point counts lead to finer
// checks: Extents has 2 * 6 and 3 * 4 points, both 12, so its warnings name the ranges that
// differ, while PointCount with 10 against 20 gets only "different domain ranges".
struct CompareCase {
    const char* name;
    std::vector<std::vector<Arg>> calls;
    std::vector<std::string> warnings;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CompareCase;
// without it a failing case would be shown as raw bytes.
void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.name; }

class CompareCallsTest : public CallSiteTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareCallsTest, DifferencesAreWarnings) {
    const CompareCase& c = GetParam();
    int line = 0;
    for (const std::vector<Arg>& arguments : c.calls)
        Call(part_, line += 3, arguments);

    EXPECT_TRUE(CheckAndDetermine()) << "warnings never fail the part";
    EXPECT_TRUE(part_->IsDetermined());
    // Compares number, order and text, so an additional warning fails the case as much as a
    // lacking one.
    EXPECT_EQ(Messages(), c.warnings);
    for (const CompilerMessage& message : testModel_.Context().GetMessages()) {
        EXPECT_FALSE(message.IsError());
        EXPECT_TRUE(message.HasSecondPlace());
        EXPECT_EQ(message.First().line, 3) << "the first call's place comes first";
        EXPECT_GT(message.Second().line, 3);
    }
    EXPECT_EQ(part_->GetCallSites().size(), c.calls.size());
    // The mark is set on the first site and on sites that differ, not just on those that match.
    for (const CallSite& site : part_->GetCallSites())
        EXPECT_TRUE(site.compared);
}

using P = std::pair<int, int>;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareCallsTest,
    ::testing::Values(
        CompareCase{"Same", {{{"s"}, {"x", kParamIn, "F"}}, {{"s"}, {"x", kParamIn, "F"}}}, {}},
        CompareCase{"ArgumentCount",
                    {{{"s"}, {"n"}}, {{"s"}, {"n"}, {"s"}}},
                    {"Part q called with different number of arguments"}},
        CompareCase{"Types", {{{"s"}, {"n"}}, {{"n"}, {"n"}}}, {"Part call q: argument 1, different types"}},
        CompareCase{"Kinds",
                    {{{"s"}, {"s", kParamResult}}, {{"s"}, {"s"}}},
                    {"Part q called with different number of IN-arguments"}},
        CompareCase{"DomainOnOneSide",
                    {{{"s"}, {"x", kParamIn, "F"}}, {{"s"}, {"s"}}},
                    {"Part call q: argument 2, different domain ranges"}},
        CompareCase{"PointCount",
                    {{{"x", kParamIn, "F", {{"i", P{1, 10}}, {"j", P{1, 1}}}}},
                     {{"x", kParamIn, "F", {{"i", P{1, 20}}, {"j", P{1, 1}}}}}},
                    {"Part call q: argument 1, different domain ranges"}},
        CompareCase{"Boundary",
                    {{{"x", kParamIn, "F", {{"i", P{1, 10}}, {"j", P{1, 1}}}}},
                     {{"x", kParamIn, "F", {{"i", P{0, 9}}, {"j", P{1, 1}}}}}},
                    {"Part call q: argument 1, different boundary of range 1 of domain"}},
        CompareCase{"Indexes",
                    {{{"x", kParamIn, "F", {{"i", P{1, 10}}, {"j", P{1, 1}}}}},
                     {{"z", kParamIn, "K", {{"k", P{1, 10}}}}}},
                    {"Part call q: argument 1, different indexes of range 1 of domain"}},
        CompareCase{"OnePointRangeSkipped",
                    {{{"x", kParamIn, "F", {{"i", P{1, 10}}, {"j", P{5, 5}}}}},
                     {{"z", kParamIn, "K", {{"k", P{1, 10}}}}}},
                    {"Part call q: argument 1, different indexes of range 1 of domain"}},
        CompareCase{"Extents",
                    {{{"x", kParamIn, "F", {{"i", P{1, 2}}, {"j", P{1, 6}}}}},
                     {{"x", kParamIn, "F", {{"i", P{1, 3}}, {"j", P{1, 4}}}}}},
                    {"Part call q: argument 1, different range 1 of domain",
                     "Part call q: argument 1, different range 2 of domain"}},
        CompareCase{"Shape",
                    {{{"x", kParamIn, "F", {{"i", P{1, 4}}, {"j", P{1, 3}}}}},
                     {{"z", kParamIn, "K", {{"k", P{1, 12}}}}}},
                    {"Part call q: argument 1, different range 1 of domain",
                     "Part call q: argument 1, different indexes of range 1 of domain",
                     "Part call q: argument 1, different domain shape"}},
        // The first call is compared with each later one; the later ones
        // are not compared with each other.
        CompareCase{"FirstAgainstEachLater",
                    {{{"s"}}, {{"s"}}, {{"n"}}, {{"n"}, {"n"}}},
                    {"Part call q: argument 1, different types", "Part q called with different number of arguments"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two calls differ in both number and type of arguments, so they would give a warning if they
// stood in one part.
TEST_F(CallSiteTest, CallsInDifferentPartsAreNotCompared) {
    CPartObject* other = program_.NewPart(kKindPart);
    other->SetName("p2");
    Variable(other, "n", "", kTypeInteger);
    Call(part_, 3, {{"s"}});
    Call(other, 6, {{"n"}, {"n"}});
    EXPECT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(part_->GetCallSites().size(), 1u);
    EXPECT_EQ(other->GetCallSites().size(), 1u);
}
// clang-format on

TEST_F(CallSiteTest, SiteTellsItsCallee) {
    // The RESULT argument stands between IN arguments on purpose, so that counting all arguments
    // and counting the leading ones give different answers.
    COperatorCompute* call = Call(part_, 3, {{"s"}, {"n"}, {"s", kParamResult}, {"n"}});
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    const CallSite& site = part_->GetCallSites().at(0);
    EXPECT_EQ(site.GetObject(), call);
    EXPECT_STREQ(site.GetName(), "q");
    EXPECT_TRUE(site.GetIdentifierRef().NameEquals("q"));
    EXPECT_EQ(site.GetType(), 6);
    EXPECT_FALSE(site.IsArithmeticFunction(kTargetFSEQ));
    EXPECT_EQ(site.CountArguments(), 4);
    // Counting stops at the first RESULT: s and n count, the last n does not, although three
    // arguments are IN.
    EXPECT_EQ(site.CountLeadingInArguments(), 2);
    CVelixObject::ChildIterator it;
    int count = 0;
    // The walk includes the RESULT argument. Positions 1 and 3 are n, INTEGER; position 0 is s and
    // position 2 is the created r1, both REAL.
    for (CActualParameter* argument = site.FirstArgument(it); argument; argument = site.NextArgument(it))
        EXPECT_EQ(argument->GetType(), count++ % 2 == 1 ? kTypeInteger : kTypeReal);
    // Without this check a walk that ended early or found nothing would pass.
    EXPECT_EQ(count, 4);
}

// The answer depends on function and target together: 23 is false for kTargetCSEQ but true for
// kTargetFSEQ, while 22 and 27 are true for kTargetCSEQ.
struct ArithmeticCase {
    int functionId;
    TargetLanguage target;
    bool arithmetic;
};

void PrintTo(const ArithmeticCase& c, std::ostream* out) {
    *out << "function " << c.functionId << " target " << c.target;
}

class ArithmeticSiteTest : public CallSiteTest, public ::testing::WithParamInterface<ArithmeticCase> {};

TEST_P(ArithmeticSiteTest, MinMaxOfTwoAreCallsOfTheirOwnInC) {
    // The function is made directly, not through a method of the part that adds a child, so the
    // test owns it. As a local it is deleted before the fixture's model, whose arena holds it.
    const std::unique_ptr<CFormulaArithmeticFunction> function(
        new (Model()) CFormulaArithmeticFunction(part_, GetParam().functionId));
    CallSite site;
    // The site is filled by hand and only borrows the function; it is not entered in the part's
    // call sites, and no CheckAndDetermine() is needed before asking it.
    site.function = function.get();
    EXPECT_EQ(site.IsArithmeticFunction(GetParam().target), GetParam().arithmetic);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ArithmeticSiteTest,
                         ::testing::Values(ArithmeticCase{5, kTargetCSEQ, true}, ArithmeticCase{22, kTargetCSEQ, true},
                                           ArithmeticCase{23, kTargetCSEQ, false},
                                           ArithmeticCase{26, kTargetCMPI, false},
                                           ArithmeticCase{27, kTargetCSEQ, true},
                                           ArithmeticCase{23, kTargetFSEQ, true},
                                           ArithmeticCase{26, kTargetFOPENMP, true}), NumberedCaseName());

}  // namespace
// clang-format on
