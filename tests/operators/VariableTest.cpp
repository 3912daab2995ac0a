// Variables and their writers and readers: the re-assignment rule, the
// domains a variable can be read and calculated on, formal parameters, and
// the reads and writes of an iterated variable in INITIAL and BOUNDARY scopes.
#include <functional>
#include <utility>

#include "OperatorTestSupport.h"
#include "basic/SourceFile.h"

namespace {

// Adds source positions to the model fixture. Messages about two objects, such as a re-assignment,
// name two places, and the tests can tell the objects apart only if they stand on different lines
// of a file.
class VariableTest : public OperatorModelTest {
public:
    // Twenty lines of filler text, so that the line numbers given to Place, which go up to 7, lie
    // inside the file.
    VariableTest() : file_("p.hop") { file_.SetLines(std::vector<std::string>(20, "line")); }

    // Has to be called before the model is checked, because the messages produced there take their
    // lines from the objects. The object is handed the address of file_, so the fixture's file
    // must remain in place while positions are used.
    void Place(CVelixObject* object, int line) { object->SetStart(&file_, line, 0, {}); }

    SourceFile file_;
};

TEST_F(VariableTest, UntypedVariableBecomesReal) {
    CVariableObject* x = Variable("x", "", kTypeNone);
    CVariableObject* n = Variable("n", "", kTypeInteger);
    ASSERT_TRUE(CheckAndDetermine());
    // The missing type is filled in by the check. The INTEGER next to it shows that a type once
    // given is not overwritten by that default.
    EXPECT_EQ(x->GetType(), kTypeReal);
    EXPECT_EQ(n->GetType(), kTypeInteger);
}

// --- Re-assignment -------------------------------------------------------

struct ReassignCase {
    const char* name;
    // The FOR domains of the two writers of x (x DEFINED ON E = (i = 1..20));
    // none for a scalar x.
    std::function<std::pair<CDomainObject*, CDomainObject*>(VariableTest&)> domains;
    // Inside such a block the statements run one after the other, so a later write may replace an
    // earlier one, and overlapping domains are no conflict.
    bool inBlock;  // both writers stand in a "#" block
    bool conflict;
};

void PrintTo(const ReassignCase& c, std::ostream* out) { *out << c.name; }

class ReassignTest : public VariableTest, public ::testing::WithParamInterface<ReassignCase> {};

TEST_P(ReassignTest, SecondWriterOverlappingTheFirstIsReported) {
    const ReassignCase& c = GetParam();
    Domain("E", {Index("i", 1, 20)});
    // The domains are built only now, after E has been declared, since the cases derive their
    // domains from it by name.
    const auto [d1, d2] = c.domains(*this);
    Variable("x", d1 ? "E" : "");
    // The cast brings both branches of the conditional to the common scope type, as a block
    // pointer and a part pointer do not convert to each other.
    CScopeObject* scope = c.inBlock ? static_cast<CScopeObject*>(part_->NewSequentialBlock()) : part_;
    // A null domain becomes an empty list, meaning an operator without FOR. A list holding a null
    // pointer would be something else.
    auto forClause = [](CDomainObject* d) {
        return d ? std::vector<CDomainObject*>{d} : std::vector<CDomainObject*>{};
    };
    // The order of creation decides which writer counts as the earlier one. The first is accepted,
    // and the second is then compared with it.
    COperatorAssume* first = Assume(scope, "x", Num(1), forClause(d1));
    COperatorAssume* second = Assume(scope, "x", Num(2), forClause(d2));
    Place(first, 3);
    Place(second, 7);

    const bool ok = CheckAndDetermine();
    EXPECT_EQ(ok, !c.conflict);
    CVariableObject* x = first->GetTarget()->GetVariable();
    ASSERT_NE(x, nullptr);
    if (c.conflict) {
        // Just one message for the pair. With i = 1..10 and i = 5..20 the writers share i = 5..10,
        // while 1..5 and 6..10 share nothing and pass.
        ASSERT_EQ(Messages(), std::vector<std::string>{"Variable 'x' is being re-assigned"});
        const CompilerMessage& message = testModel_.Context().GetMessages().front();
        EXPECT_EQ(message.First().line, 7) << "the new writer first";
        EXPECT_EQ(message.Second().line, 3) << "the writer it overlaps second";
        // The rejected writer is not added to the list, so the variable keeps only the writer that
        // was there first.
        EXPECT_EQ(x->GetWriters(), std::vector<CVelixObject*>{first});
    } else {
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(x->GetWriters(), (std::vector<CVelixObject*>{first, second}));
        // The list has one entry per writer, in step with GetWriters. For a scalar written twice
        // in a block both entries are null.
        EXPECT_EQ(x->GetCalculatedDomains(), (std::vector<CDomainObject*>{d1, d2}));
    }
}

// The explicit template arguments make nullptr a domain pointer, where plain deduction would give
// it a type of its own. They also make make_pair take temporaries only, which is why CoupleHalves,
// needing a named d1 to ask for its complement, has its own lambda.
#define DOMAINS(first, second) \
    [](VariableTest& t) { return std::make_pair<CDomainObject*, CDomainObject*>(first, second); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReassignTest,
    ::testing::Values(
        ReassignCase{"CoupleHalves",
                     [](VariableTest& t) {
                         // D1 holds i = 11..20 and its complement i = 1..10. The two halves never
                         // meet, so x may be written on both.
                         CDomainObject* d1 = t.Couple("D1", "D2", "E", {t.Op(kOpGreater, t.Name("i"), t.Num(10))});
                         return std::make_pair(d1, d1->GetComplement());
                     },
                     false, false},
        ReassignCase{"Overlapping", DOMAINS(t.DomainOn("A", "E", {t.Narrow("i", 1, 10)}),
                                            t.DomainOn("B", "E", {t.Narrow("i", 5, 20)})),
                     false, true},
        ReassignCase{"Disjoint", DOMAINS(t.DomainOn("A", "E", {t.Narrow("i", 1, 5)}),
                                         t.DomainOn("B", "E", {t.Narrow("i", 6, 10)})),
                     false, false},
        ReassignCase{"SameDomainTwice", DOMAINS(t.For(&t.program_, "E"), t.For(&t.program_, "E")), false, true},
        ReassignCase{"OverlappingInSequentialBlock", DOMAINS(t.DomainOn("A", "E", {t.Narrow("i", 1, 10)}),
                                                             t.DomainOn("B", "E", {t.Narrow("i", 5, 20)})),
                     true, false},
        ReassignCase{"ScalarTwice", DOMAINS(nullptr, nullptr), false, true},
        ReassignCase{"ScalarTwiceInSequentialBlock", DOMAINS(nullptr, nullptr), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

#undef DOMAINS

// A variable written on many domains compares a new write only with the
// earlier writes whose range of its first index meets the new one's; an
// overlap is still reported against the first writer it meets, and writes
// that share that range but not the other index are all compared.
TEST_F(VariableTest, ManyWritesAreComparedOnlyWithThoseTheyMayOverlap) {
    // Large enough that comparing each pair of writes would stand out in the count checked at the
    // end.
    constexpr int kWrites = 3000;
    Domain("E", {Index("i", 1, kWrites), Index("j", 1, 4)});
    Variable("x", "E");
    for (int k = 1; k <= kWrites; ++k) {
        // Each domain fixes i at one value and leaves j at 1..4. No two of these 3,000 writes
        // meet, and the range of i alone is enough to tell them apart.
        CDomainObject* point = DomainOn("P" + std::to_string(k), "E", {Narrow("i", k, k)});
        Place(Assume(part_, "x", Num(k), {point}), k == 1000 ? 3 : 5);
    }
    // A last write over one point of the 1,000th.
    CDomainObject* again = DomainOn("Again", "E", {Narrow("i", 1000, 1000), Narrow("j", 2, 2)});
    Place(Assume(part_, "x", Num(0), {again}), 7);

    EXPECT_FALSE(CheckAndDetermine());
    ASSERT_EQ(Messages(), std::vector<std::string>{"Variable 'x' is being re-assigned"});
    EXPECT_EQ(testModel_.Context().GetMessages().front().Second().line, 3) << "against the 1,000th writer";
    // The limit is 20 * 3,000 = 60,000 comparisons. Comparing each write with all the earlier ones
    // would take 3,001 * 3,000 / 2 = 4,501,500, so the bound leaves room for some needless
    // comparisons but not for a full pairwise search.
    EXPECT_LE(Model().WriteComparisons(), size_t{20} * kWrites) << "each write meets a few others at most";
}

TEST_F(VariableTest, WritesSharingTheFirstIndexAreComparedByTheirOtherIndexes) {
    constexpr int kWrites = 40;
    // Here i is the first index and the domains below narrow only j. Every write covers i = 1..4,
    // so the range of the first index separates none of them.
    Domain("E", {Index("i", 1, 4), Index("j", 1, kWrites)});
    Variable("x", "E");
    for (int k = 1; k <= kWrites; ++k)
        Place(Assume(part_, "x", Num(k), {DomainOn("P" + std::to_string(k), "E", {Narrow("j", k, k)})}), 5);
    // Writes j = 40 again, the same elements as P40. Each of the other 39 writes has a different j
    // and must not be reported.
    COperatorAssume* last = Assume(part_, "x", Num(0), {DomainOn("Again", "E", {Narrow("j", kWrites, kWrites)})});
    Place(last, 7);
    EXPECT_FALSE(CheckAndDetermine());
    // A single message shows two things: the 40 writes are not taken for overlapping merely
    // because they share i, and the true overlap is still found among them.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Variable 'x' is being re-assigned"});
}

TEST_F(VariableTest, InParameterIsCalculatedOnItsWholeDomainByItsReference) {
    Domain("E", {Index("i", 1, 20)});
    // The parameters are named before a and r are declared, as in a part's heading. The references
    // hold just the names, which are matched with the variables during the check.
    CVariableRef* reference = part_->NewFormalParameter("a", kParamIn);
    CVariableRef* result = part_->NewFormalParameter("r", kParamResult);
    CVariableObject* a = Variable("a", "E");
    CVariableObject* r = Variable("r", "E");
    COperatorAssume* assume = Assume(part_, "a", Num(1), {For(part_, "E")});
    Place(reference, 1);
    Place(assume, 5);

    EXPECT_FALSE(CheckAndDetermine());
    EXPECT_EQ(a->GetParameterKind(), kParamIn);
    EXPECT_EQ(r->GetParameterKind(), kParamResult);
    // The reference in the parameter list itself counts as the writer: the value of an IN
    // parameter arrives from the caller. The assignment is refused and does not join the list.
    ASSERT_EQ(a->GetWriters(), std::vector<CVelixObject*>{reference});
    // The domain recorded is the variable's own, not a copy or a narrower one, so any further
    // write inside E overlaps it.
    EXPECT_EQ(a->GetCalculatedDomains(), std::vector<CDomainObject*>{a->GetDomain()});
    EXPECT_TRUE(r->GetWriters().empty()) << "a RESULT parameter arrives uncalculated";
    // Assigning the IN parameter re-assigns it.
    ASSERT_EQ(Messages(), std::vector<std::string>{"Variable 'a' is being re-assigned"});
    EXPECT_EQ(testModel_.Context().GetMessages().front().Second().line, 1);
    EXPECT_TRUE(result->IsVariable());
}
// clang-format on

TEST_F(VariableTest, ParameterNamedTwiceIsReportedAtTheSecondName) {
    part_->NewFormalParameter("a", kParamIn);
    CVariableRef* second = part_->NewFormalParameter("a", kParamResult);
    Place(second, 2);
    CVariableObject* a = Variable("a", "");
    EXPECT_FALSE(CheckAndDetermine());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Parameter of part 'a' declared twice"});
    EXPECT_EQ(testModel_.Context().GetMessages().front().First().line, 2);
    // The first naming wins: a stays an IN parameter, and the RESULT kind of the second is
    // dropped.
    EXPECT_EQ(a->GetParameterKind(), kParamIn);
    // The second reference stays unbound after the error, so code that follows a reference to its
    // variable has to allow for null.
    EXPECT_EQ(second->GetVariable(), nullptr);
}

TEST_F(VariableTest, ReferenceToWhatIsNoVariableIsReported) {
    Domain("E", {Index("i", 1, 20)});
    // The name E is found, but it belongs to a domain. The message therefore tells what kind of
    // object it is instead of calling the name undeclared.
    part_->NewFormalParameter("E", kParamIn);
    EXPECT_FALSE(CheckAndDetermine());
    EXPECT_EQ(Messages(), std::vector<std::string>{"DOMAIN 'E' is not variable"});
}

TEST_F(VariableTest, FunctionNameStandsForItsResultVariable) {
    CFunctionObject* function = program_.NewFunction(kTypeInteger);
    function->SetName("f");
    // No variable f is declared. The target name f inside the function leads to the result
    // variable that the function object holds, and the assignment becomes its writer.
    COperatorAssume* assume = Assume(function, "f", Num(1));
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    CVariableObject* result = function->GetResultVariable();
    EXPECT_EQ(assume->GetTarget()->GetVariable(), result);
    EXPECT_TRUE(result->IsFunctionResult());
    EXPECT_EQ(result->GetWriters(), std::vector<CVelixObject*>{assume});
    EXPECT_FALSE(Variable("x", "")->IsFunctionResult());
}

// --- Domains a variable is read and calculated on ------------------------

struct DefinedCase {
    const char* name;
    const char* variableDomain;  // x DEFINED ON it; "" a scalar
    // The operator's FOR domain; null for an operator without FOR.
    std::function<CDomainObject*(VariableTest&)> operatorDomain;
    // Chooses between the two ways to use x, which have different messages: "isn't defined on" for
    // a read, "can't be calculated on" for a write.
    bool read;  // y = x (else x = 1)
    std::vector<std::string> messages;
};

void PrintTo(const DefinedCase& c, std::ostream* out) { *out << c.name; }

class DefinedOnTest : public VariableTest, public ::testing::WithParamInterface<DefinedCase> {};

TEST_P(DefinedOnTest, VariableIsUsedOnlyInsideItsDomain) {
    const DefinedCase& c = GetParam();
    Domain("E", {Index("i", 1, 20)});
    // L is the part i = 1..10 of E. The cases refer to it by name, both as the domain of x and as
    // a FOR domain.
    DomainOn("L", "E", {Narrow("i", 1, 10)});
    CVariableObject* x = Variable("x", c.variableDomain);
    CDomainObject* d = c.operatorDomain(*this);
    const std::vector<CDomainObject*> domains = d ? std::vector<CDomainObject*>{d} : std::vector<CDomainObject*>{};
    // y is shaped to fit the operator: on E under a FOR domain, otherwise scalar. It then raises
    // no message of its own, and whatever is reported concerns x.
    Variable("y", d ? "E" : "");
    COperatorAssume* assume =
        c.read ? Assume(part_, "y", new (Model()) ReadFormula(x), domains) : Assume(part_, "x", Num(1), domains);

    EXPECT_EQ(CheckAndDetermine(), c.messages.empty());
    EXPECT_EQ(Messages(), c.messages);
    VariableList variables;
    DomainList used;
    assume->GetUsed(variables, used);
    // Only a read that passed the check is recorded, with the operator and with the variable
    // alike. The other branch covers refused reads as well as assignments, which read nothing
    // here.
    if (c.read && c.messages.empty()) {
        EXPECT_EQ(variables, VariableList{x});
        // The domain recorded is the operator's, not the variable's. In ReadInside x is defined on
        // i = 1..10, but the use is noted on S, i = 2..5.
        EXPECT_EQ(used, DomainList{d});
        EXPECT_EQ(x->GetReaders(), std::vector<CVelixObject*>{assume});
    } else {
        EXPECT_TRUE(variables.empty());
        EXPECT_TRUE(x->GetReaders().empty());
    }
}

// The expression is evaluated inside the test, after E and L have been declared, so a case may
// build its domain on either of them.
#define OPERATOR_ON(expression) [](VariableTest& t) -> CDomainObject* { return expression; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinedOnTest,
    ::testing::Values(
        DefinedCase{"ReadOnWiderDomain", "L", OPERATOR_ON(t.For(t.part_, "E")), true,
                    {"Variable 'x' isn't defined on 'E' domain"}},
        DefinedCase{"ReadInside", "L", OPERATOR_ON(t.DomainOn("S", "E", {t.Narrow("i", 2, 5)})), true, {}},
        DefinedCase{"ReadOnSameDomain", "L", OPERATOR_ON(t.For(t.part_, "L")), true, {}},
        DefinedCase{"ArrayReadAsScalar", "L", OPERATOR_ON(nullptr), true,
                    {"Variable 'x' isn't defined on 'scalar' domain"}},
        DefinedCase{"ScalarReadOnDomain", "", OPERATOR_ON(t.For(t.part_, "E")), true,
                    {"Variable 'x' isn't defined on 'E' domain"}},
        DefinedCase{"ScalarRead", "", OPERATOR_ON(nullptr), true, {}},
        DefinedCase{"CalculatedOnWiderDomain", "L", OPERATOR_ON(t.For(t.part_, "E")), false,
                    {"Variable 'x' can't be calculated on 'E' domain"}},
        DefinedCase{"ArrayCalculatedAsScalar", "L", OPERATOR_ON(nullptr), false,
                    {"Variable 'x' can't be calculated on 'scalar' domain"}},
        DefinedCase{"CalculatedInside", "E", OPERATOR_ON(t.For(t.part_, "L")), false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef OPERATOR_ON

// --- Iterated variables in INITIAL and BOUNDARY scopes --------------------

class ShadowTest : public VariableTest {
public:
    // Sets up an iteration over x with a second variable, the shadow x_old, beside it. Nothing is
    // checked yet, so each test can still add its own operators to the iteration's scopes.
    ShadowTest() {
        Domain("E", {Index("i", 1, 20)});
        x_ = Variable("x", "E");
        y_ = Variable("y", "E");
        iteration_ = part_->NewIteration();
        iteration_->SetIterationIndex("t");
        iteration_->GetExitCondition()->SetFormula(Num(1));
        CIterationVar* iterated = iteration_->NewIterationVar("x");
        // The shadow gets only a name here. Its type and domain are taken over from x during the
        // check, which the first test below confirms.
        shadow_ = iterated->CreateShadow("x_old");
        // Tells x which variable is its shadow, so that a read or write of x can be redirected
        // according to the scope in which the operator stands.
        x_->SetShadow(shadow_);
    }

    CVariableObject* x_;
    CVariableObject* y_;
    CVariableObject* shadow_;
    CIteration* iteration_;
};
// clang-format on

TEST_F(ShadowTest, InitialValuesCalculateOnlyTheShadow) {
    // The target is written as x, yet the INITIAL scope turns the write towards x_old. x itself
    // keeps no writer and remains free to be calculated by the iteration's body.
    COperatorAssume* assume = Assume(iteration_->GetInitialScope(), "x", Num(0), {For(part_, "E")});
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(shadow_->GetType(), kTypeReal);
    EXPECT_EQ(shadow_->GetDomain(), x_->GetDomain());
    EXPECT_EQ(shadow_->GetPairedVariable(), x_);
    EXPECT_EQ(x_->GetPairedVariable(), shadow_);
    EXPECT_TRUE(x_->GetWriters().empty());
    EXPECT_EQ(shadow_->GetWriters(), std::vector<CVelixObject*>{assume});
    VariableList variables;
    DomainList domains;
    assume->GetCalculated(variables, domains);
    EXPECT_EQ(variables, VariableList{shadow_});
}

TEST_F(ShadowTest, BoundaryValuesCalculateBoth) {
    COperatorAssume* assume = Assume(iteration_->GetBoundaryScope(), "x", Num(0), {For(part_, "E")});
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(shadow_->GetWriters(), std::vector<CVelixObject*>{assume});
    EXPECT_EQ(x_->GetWriters(), std::vector<CVelixObject*>{assume});
    VariableList variables;
    DomainList domains;
    assume->GetCalculated(variables, domains);
    // A single assignment yields two writes, the shadow first and x after it. The comparison
    // includes that order.
    EXPECT_EQ(variables, (VariableList{shadow_, x_}));
}

TEST_F(ShadowTest, ReadsInInitialScopeAndItsBlocksReadTheShadow) {
    // The block lies one level below the INITIAL scope, so the rule must be found by climbing from
    // the operator's scope and not by looking at the direct parent alone.
    CSeqExecScopeObject* block = iteration_->GetInitialScope()->NewSequentialBlock();
    // Both formulas hold x_ itself. Which variable ends up being read is decided when the reader
    // registers, from the place of the operator.
    COperatorAssume* inBlock = Assume(block, "y", new (Model()) ReadFormula(x_), {For(part_, "E")});
    COperatorAssume* inBody = Assume(iteration_, "x", new (Model()) ReadFormula(x_), {For(part_, "E")});
    ASSERT_TRUE(CheckAndDetermine()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(shadow_->GetReaders(), std::vector<CVelixObject*>{inBlock});
    EXPECT_EQ(x_->GetReaders(), std::vector<CVelixObject*>{inBody});
}

// The scopes are climbed without checking the model first. The assignments to y have no FOR
// domain, though y is defined on E, so a check would refuse them; their place in the scopes is all
// that matters.
TEST_F(ShadowTest, IterationClimbSkipsTheIterationOfInitialAndBoundaryScopes) {
    CIteration* inner = iteration_->NewIteration();
    COperatorAssume* inBody = Assume(inner, "y", Num(0));
    COperatorAssume* inInitial = Assume(inner->GetInitialScope(), "y", Num(0));
    COperatorAssume* inBoundaryBlock = Assume(inner->GetBoundaryScope()->NewParallelBlock(), "y", Num(0));
    COperatorAssume* outside = Assume(part_, "y", Num(0));

    EXPECT_EQ(inBody->GetInnermostIteration(), inner);
    EXPECT_EQ(inBody->GetOutermostIteration(), iteration_);
    // The INITIAL scope of the inner iteration hangs under it, but its operators do not run within
    // its steps. They belong to the next iteration outwards, which here is both the innermost and
    // the outermost.
    EXPECT_EQ(inInitial->GetInnermostIteration(), iteration_);
    EXPECT_EQ(inInitial->GetOutermostIteration(), iteration_);
    // The climb starts in a parallel block, passes the BOUNDARY scope and leaves out the iteration
    // owning that scope, so nesting a block does not change the answer.
    EXPECT_EQ(inBoundaryBlock->GetInnermostIteration(), iteration_);
    // Above the INITIAL scope of the outer iteration there is no further one, so the result is
    // null, just as for an operator standing directly in the part.
    EXPECT_EQ(Assume(iteration_->GetInitialScope(), "y", Num(0))->GetInnermostIteration(), nullptr);
    EXPECT_EQ(outside->GetInnermostIteration(), nullptr);
    EXPECT_EQ(outside->GetOutermostIteration(), nullptr);
}

}  // namespace
