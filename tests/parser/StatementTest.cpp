// What the statements build: scopes, declarations, domains, operators and
// attributes, with the fields the parser fills.
#include <gtest/gtest.h>

#include "ParseHarness.h"
#include "basic/CompilerContext.h"
#include "model/DomainObject.h"
#include "model/ExternalPart.h"
#include "model/Formula.h"
#include "model/InOutAttributes.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

namespace {

// The first part of the parsed program.
CVelixObject* PartOf(const ParseHarness& parse, int kind = kKindPart) { return FindChild(parse.Program(), kind); }

TEST(StatementTest, AnEmptyOrCommentOnlyFileIsAnEmptyProgram) {
    ParseHarness parse("! nothing\n/* at\n all */\n");
    ASSERT_TRUE(parse.ok());
    EXPECT_TRUE(parse.Program()->GetChildren().empty());
}

// Names before RESULT become input parameters and names after it result parameters. A comma
// between names may be left out, as in "c d".
TEST(StatementTest, PartsFunctionsAndTheirParameters) {
    ParseHarness parse(
        "MAIN PART M. BEGIN END PART.\n"
        "PART P. a, b RESULT c d BEGIN END PART.\n"
        "CUDA FUNCTION F DOUBLE. x BEGIN END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    ASSERT_NE(PartOf(parse, kKindMainPart), nullptr);
    auto* part = static_cast<CPartObject*>(PartOf(parse));
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->GetName(), "P");
    std::vector<std::pair<std::string, int>> parameters;
    // Holds the place of the walk. FirstFormalParameter sets it, and NextFormalParameter goes on
    // from there.
    CVelixObject::ChildIterator it;
    for (CVariableRef* p = part->FirstFormalParameter(it); p; p = part->NextFormalParameter(it))
        parameters.emplace_back(p->GetName(), p->GetParameterKind());
    EXPECT_EQ(parameters, (std::vector<std::pair<std::string, int>>{
                              {"a", kParamIn}, {"b", kParamIn}, {"c", kParamResult}, {"d", kParamResult}}));
    auto* function = static_cast<CFunctionObject*>(PartOf(parse, kKindFunction));
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->IsCUDA());
    // The type word in the header does not stay with the function itself but becomes the type of
    // its result variable.
    EXPECT_EQ(function->GetResultVariable()->GetType(), kTypeDouble);
    // The part runs from its header to the cursor after END PART.
    EXPECT_EQ(part->GetLine(), 1);
    EXPECT_EQ(part->GetColumn(), 0);
    EXPECT_EQ(part->GetEndLine(), 1);
}

TEST(StatementTest, ExternalsTakeTheirMarksAndResultType) {
    ParseHarness parse("PLAIN EXTERNAL FUNCTION F, G DOUBLE.\nCUDA EXTERNAL PART X.\nEXTERNAL PART Y.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    // The second name of the list is checked on purpose: PLAIN before the list and DOUBLE after it
    // must reach `G` as well as `F`.
    auto* f = static_cast<CExternalFunction*>(FindChild(parse.Program(), kKindExternalFunction, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetName(), "G");
    EXPECT_EQ(f->GetExecutionMark(), kMarkPlain);
    EXPECT_EQ(f->GetResultType(), kTypeDouble);
    EXPECT_EQ(static_cast<CExternalPart*>(FindChild(parse.Program(), kKindExternalPart, 0))->GetExecutionMark(),
              kMarkCUDA);
    EXPECT_EQ(static_cast<CExternalPart*>(FindChild(parse.Program(), kKindExternalPart, 1))->GetExecutionMark(),
              kMarkNone);
}

TEST(StatementTest, VariablesOfOneStatementShareTheirDomainAndType) {
    ParseHarness parse("PART P. BEGIN VARIABLE a, b DEFINED ON D DOUBLE. VARIABLE s. END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    auto* a = static_cast<CVariableObject*>(FindChild(PartOf(parse), kKindVariable, 0));
    auto* b = static_cast<CVariableObject*>(FindChild(PartOf(parse), kKindVariable, 1));
    auto* s = static_cast<CVariableObject*>(FindChild(PartOf(parse), kKindVariable, 2));
    ASSERT_TRUE(a && b && s);
    EXPECT_EQ(a->GetType(), kTypeDouble);
    EXPECT_EQ(b->GetType(), kTypeDouble);
    ASSERT_NE(a->GetDomainRef(), nullptr);
    // Both variables point to one and the same reference object, so a change made through `a` is
    // seen through `b`.
    EXPECT_EQ(a->GetDomainRef(), b->GetDomainRef());
    EXPECT_STREQ(a->GetDomainRef()->GetName(), "D");
    EXPECT_TRUE(s->IsScalar());
    // Without a type word the parser leaves the type open and puts in no default.
    EXPECT_EQ(s->GetType(), kTypeNone);
    // The position is that of the variable's own name, counted from 0, and not that of the
    // VARIABLE keyword at column 14.
    EXPECT_EQ(b->GetColumn(), 26);
}

// `N` is a domain parameter with a value in the source, so bounds that use it are not run-time
// sizes. `n` is a variable of the part, so `1 .. n` and `1 .. n + 1` are. One such index is enough
// to mark its domain.
TEST(StatementTest, RunTimeBoundsAreMarked) {
    ParseHarness parse(
        "DOMAIN PARAMETERS N = 4.\n"
        "D : (i = 1 .. 10; j = 1 .. N).\n"
        "PART P. n BEGIN VARIABLE n INTEGER. E : (i = 1 .. n; j = 1 .. n + 1). END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    auto* d = static_cast<CDomainObject*>(FindChild(parse.Program(), kKindDomain));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsRunTimeSize());
    // Index objects are children of the scope around the domain. The second one in the program is
    // therefore `j` of `D`.
    auto* j = static_cast<CIndexObject*>(FindChild(parse.Program(), kKindIndex, 1));
    EXPECT_FALSE(j->IsRunTimeSize());
    auto* e = static_cast<CDomainObject*>(FindChild(PartOf(parse), kKindDomain));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsRunTimeSize());
    EXPECT_TRUE(static_cast<CIndexObject*>(FindChild(PartOf(parse), kKindIndex, 0))->IsRunTimeSize());
    EXPECT_TRUE(static_cast<CIndexObject*>(FindChild(PartOf(parse), kKindIndex, 1))->IsRunTimeSize());
}

TEST(StatementTest, DomainForms) {
    ParseHarness parse(
        "PART P. BEGIN\n"
        "D : (i = 1 .. 10; (k = 0); E; F : (m = 2 .. 3)) / i < 5.\n"
        "D1, D2 : D / i < 5.\n"
        "G : D / (i = 1, k = 0).\n"
        "END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    CVelixObject* part = PartOf(parse);
    auto* d = static_cast<CDomainObject*>(FindChild(part, kKindDomain, 0));
    ASSERT_STREQ(d->GetName(), "D");
    // `i`, the bracketed `k` and the nested `F` count as ranges of `D`, while the bare name `E`
    // becomes a reference. The condition after "/" is kept apart in the condition list.
    EXPECT_EQ(CountChildren(d, kKindDomainRange), 3);
    EXPECT_EQ(CountChildren(d, kKindDomainRef), 1);
    ASSERT_EQ(d->GetConditionList().size(), 1u);
    EXPECT_EQ(FormulaText(d->GetConditionList()[0]), "(< i 5)");
    CDomainObject* d1 = nullptr;
    CDomainObject* d2 = nullptr;
    for (CVelixObject* child : part->GetChildren()) {
        // Children of a scope can have no name, so the null test must come before the std::string
        // is built. Searching by name also frees the test from the number of domains that the
        // first statement leaves in the part.
        if (child->GetName() && std::string(child->GetName()) == "D1")
            d1 = static_cast<CDomainObject*>(child);
        if (child->GetName() && std::string(child->GetName()) == "D2")
            d2 = static_cast<CDomainObject*>(child);
    }
    ASSERT_TRUE(d1 && d2);
    // Two names before the colon split one domain by its condition: `D1` is the part where it
    // holds and `D2` the rest. The two are linked in both directions, `D1` to its complement and
    // `D2` to its base.
    EXPECT_EQ(d1->GetComplement(), d2);
    EXPECT_EQ(d2->GetBaseDomain(), d1);
    EXPECT_EQ(d1->GetConditionList().size(), 1u);
    // Joins the conditions of the named domain, each followed by a blank. The bracketed list of
    // `G` must come out as two separate conditions and not as one formula.
    auto conditionsOf = [&](const char* name) {
        std::string text;
        for (CVelixObject* child : part->GetChildren())
            if (child->GetKind() == kKindDomain && child->GetName() && std::string(child->GetName()) == name)
                for (CFormula* condition : static_cast<CDomainObject*>(child)->GetConditionList())
                    text += FormulaText(condition) + " ";
        return text;
    };
    EXPECT_EQ(conditionsOf("G"), "(= i 1) (= k 0) ");
}

TEST(StatementTest, ConditionsThatBeginWithAParenthesis) {
    // A parenthesis that opens the first condition is read again as part of it.
    ParseHarness retry("PART P. BEGIN H : D / (i + 1) < 5, k = 0. END PART.\n");
    ASSERT_TRUE(retry.ok()) << retry.AllMessages();
    auto* h = static_cast<CDomainObject*>(FindChild(PartOf(retry), kKindDomain));
    // The "," before `k = 0` continues the list because an equation follows it. This gives the
    // second condition.
    ASSERT_EQ(h->GetConditionList().size(), 2u);
    EXPECT_EQ(FormulaText(h->GetConditionList()[0]), "(< (+ i 1) 5)");
}

TEST(StatementTest, ConditionsEndBeforeAnythingButAnEquation) {
    // A "," before anything but an "=" condition ends the list there.
    ParseHarness ended("PART P. BEGIN H : D / i < 5, k. END PART.\n");
    // Column 28 is the comma itself. The parser has looked past it, found no equation behind `k`,
    // and reports the place where the list ended.
    EXPECT_EQ(ended.Messages(), std::vector<std::string>{"Error: file t.hop, line 1, col 28: Unexpected token\n"});
}

// FOR stands before three items here, two assignments and a COMPUTE. Each must carry both domains,
// `D` and `E / i = 1`, and not just the first item.
TEST(StatementTest, ForGivesEveryItemItsDomains) {
    ParseHarness parse("PART P. BEGIN FOR D; E / i = 1 ASSUME x = 1; y = x + 1 COMPUTE Q(x RESULT z). END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    CVelixObject* part = PartOf(parse);
    // The COMPUTE adds an assignment object of its own to the two written ones, which makes three.
    // That third one leads back to the call through GetCompute().
    ASSERT_EQ(CountChildren(part, kKindOperatorAssume), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(static_cast<COperatorAssume*>(FindChild(part, kKindOperatorAssume, n))->GetDomains().size(), 2u);
    auto* y = static_cast<COperatorAssume*>(FindChild(part, kKindOperatorAssume, 1));
    EXPECT_STREQ(y->GetTarget()->GetName(), "y");
    EXPECT_EQ(FormulaText(y->GetFormula()), "(+ x 1)");
    auto* call = static_cast<COperatorCompute*>(FindChild(part, kKindOperatorCompute));
    ASSERT_NE(call, nullptr);
    EXPECT_STREQ(call->GetName(), "Q");
    EXPECT_EQ(static_cast<COperatorAssume*>(FindChild(part, kKindOperatorAssume, 2))->GetCompute(), call);
    // The arguments `x` and `z` are the children of the call.
    EXPECT_EQ(call->GetChildren().size(), 2u);
}

TEST(StatementTest, ForOverANameAloneHoldsTheName) {
    // FOR E makes a domain that holds the name E; a domain with conditions
    // refers to E through a reference child.
    ParseHarness parse(
        "PART P. BEGIN\n  E : (i = 1 .. 4).\n  VARIABLE x DEFINED ON E.\n  FOR E ASSUME x = i.\n"
        "  FOR E / i > 2; Q ASSUME x = 1.\nEND PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    auto* part = static_cast<CPartObject*>(PartOf(parse));
    auto* e = static_cast<CDomainObject*>(FindChild(part, kKindDomain, 0));
    CDomainObject* plain = static_cast<COperatorAssume*>(FindChild(part, kKindOperatorAssume, 0))->GetDomains().front();
    EXPECT_TRUE(plain->GetChildren().empty());
    // The domain has no name of its own, because it declares nothing. GetDisplayName() is what
    // yields the `E` it holds.
    EXPECT_EQ(plain->GetName(), nullptr);
    EXPECT_EQ(plain->GetDisplayName(), "E");
    const auto second = static_cast<COperatorAssume*>(FindChild(part, kKindOperatorAssume, 1))->GetDomains();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(CountChildren(second[0], kKindDomainRef), 1);
    EXPECT_EQ(second[1]->GetDisplayName(), "Q");

    // Q is undefined: the message stands at the name, as on a reference.
    const size_t before = parse.Context().GetMessages().size();
    EXPECT_FALSE(static_cast<CScopeObject*>(parse.Program())->CheckDeclarations());
    const auto& messages = parse.Context().GetMessages();
    ASSERT_EQ(messages.size(), before + 1);
    const SourcePlace& place = messages.back().First();
    // Counted from 0, this is the second FOR, where `Q` stands at column 17. The end column lies
    // just behind the name: 17 + 1 = 18.
    EXPECT_EQ(place.line, 4);
    EXPECT_EQ(place.column, 17);
    EXPECT_EQ(place.endColumn, 18);

    // The domain of FOR E answers E's index.
    ASSERT_TRUE(plain->Determine());
    std::vector<CIndexObject*> indexes;
    plain->GetIndexes(indexes);
    std::vector<CIndexObject*> declared;
    e->GetIndexes(declared);
    // The lists hold pointers, so equality means the very same index object as in the declaration
    // and not a copy of it.
    EXPECT_EQ(indexes, declared);
    EXPECT_EQ(indexes.size(), 1u);
}

// The same sign opens and closes a block, so its meaning depends on the innermost open block.
// Inside "@" a "#" opens a new sequential block, although an outer "#" is still open. In this
// source the blocks close in the order "#", "@", "#".
TEST(StatementTest, BlocksNest) {
    ParseHarness parse("PART P. BEGIN # x = 1. @ y = 2. # z = 3. # @ # END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    CVelixObject* seq = FindChild(PartOf(parse), kKindSequentialBlock);
    ASSERT_NE(seq, nullptr);
    CVelixObject* par = FindChild(seq, kKindParallelBlock);
    ASSERT_NE(par, nullptr);
    ASSERT_NE(FindChild(par, kKindSequentialBlock), nullptr);
    EXPECT_EQ(CountChildren(FindChild(par, kKindSequentialBlock), kKindOperatorAssume), 1);
}

// An iteration keeps its parts in separate places: the variables with their shadows, the boundary
// and initial scopes, the exit condition and the statements of its body.
TEST(StatementTest, IterationWithItsScopes) {
    ParseHarness parse(
        "PART P. BEGIN\n"
        "ITERATION x (xs), y ON t.\n"
        "  BOUNDARY b = 1. END BOUNDARY\n"
        "  INITIAL y = 0 : z = 1. END INITIAL\n"
        "  x = xs + 1.\n"
        "  EXIT WHEN t > 10.\n"
        "END ITERATION t.\n"
        "END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    auto* iteration = static_cast<CIteration*>(FindChild(PartOf(parse), kKindIteration));
    ASSERT_NE(iteration, nullptr);
    EXPECT_STREQ(iteration->GetIterationIndex()->GetName(), "t");
    CVelixObject::ChildIterator it;
    CIterationVar* x = iteration->FirstIterationVar(it);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->GetName(), "x");
    // The name in parentheses after an iteration variable is its shadow, so `x` carries `xs`.
    ASSERT_NE(x->GetShadowVariable(), nullptr);
    EXPECT_STREQ(x->GetShadowVariable()->GetName(), "xs");
    EXPECT_STREQ(iteration->NextIterationVar(it)->GetName(), "y");
    EXPECT_EQ(CountChildren(iteration->GetBoundaryScope(), kKindOperatorAssume), 1);
    // The colon separates two assignments inside INITIAL, so `y` and `z` are counted one by one.
    EXPECT_EQ(CountChildren(iteration->GetInitialScope(), kKindOperatorAssume), 2);
    // Just `x = xs + 1` is a direct child. The assignments of BOUNDARY and INITIAL belong to their
    // own scopes and must not be counted here.
    EXPECT_EQ(CountChildren(iteration, kKindOperatorAssume), 1);
    EXPECT_EQ(FormulaText(iteration->GetExitCondition()->GetFormula()), "(> t 10)");
    EXPECT_EQ(iteration->GetLine(), 1);
    EXPECT_EQ(iteration->GetEndLine(), 6);
}

// Attributes in parentheses belong to the variable before them, while ON after the list holds for
// the whole statement.
TEST(StatementTest, InputAndOutputWithAttributes) {
    ParseHarness parse(
        "PART P. BEGIN\n"
        "INPUT a (FILE = 'in.dat', I5), b ON D.\n"
        "OUTPUT c (STR(2), TAB(3), GAP(1), ORDER(j, i), ALL, 'text', E12.4).\n"
        "END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    CVelixObject* part = PartOf(parse);
    auto* a = static_cast<COperatorInput*>(FindChild(part, kKindInput, 0));
    auto* b = static_cast<COperatorInput*>(FindChild(part, kKindInput, 1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetFileName(), "in.dat");
    ASSERT_NE(a->GetDomainRef(), nullptr);
    // The ON D stands behind `b`, yet `a` gets it too, and both share one reference object.
    EXPECT_EQ(a->GetDomainRef(), b->GetDomainRef());
    auto* format = static_cast<CInOutAttributeFormat*>(FindChild(a, kKindAttributeFormat));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetCode(), kFormatI);
    EXPECT_EQ(format->GetWidth(), 5);
    auto* c = static_cast<COperatorOutput*>(FindChild(part, kKindOutput));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsAll());
    // A statement without ON leaves the reference null, so code that uses it has to test for that.
    EXPECT_EQ(c->GetDomainRef(), nullptr);
    std::vector<int> kinds;
    // The output variable is itself a child of the statement and is left out, so that the list
    // shows the attributes in the order written. ORDER(j, i) appears twice, one child for each
    // index, while ALL makes no child and just sets the flag checked above.
    for (CVelixObject* child : c->GetChildren())
        if (child->GetKind() != kKindVariableRef)
            kinds.push_back(child->GetKind());
    EXPECT_EQ(kinds, (std::vector<int>{kKindAttributeSTR, kKindAttributeTAB, kKindAttributeGAP, kKindAttributeORDER,
                                       kKindAttributeORDER, kKindAttributeString, kKindAttributeFormat}));
    EXPECT_STREQ(static_cast<COutAttributeORDER*>(FindChild(c, kKindAttributeORDER))->GetIndex()->GetName(), "j");
    EXPECT_EQ(static_cast<COutAttributeString*>(FindChild(c, kKindAttributeString))->GetText(), "text");
    auto* e = static_cast<CInOutAttributeFormat*>(FindChild(c, kKindAttributeFormat));
    // E12.4 is split at the dot into width 12 and 4 decimals.
    EXPECT_EQ(e->GetWidth(), 12);
    EXPECT_EQ(e->GetDecimals(), 4);
}

TEST(StatementTest, DistributionIndexes) {
    ParseHarness parse("DISTRIBUTION INDEX k = 1 .. 4, m = 2.\nPART P. BEGIN DISTRIBUTED INDEX i. END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    auto* k = static_cast<CDistributionIndex*>(FindChild(parse.Program(), kKindDistributionIndex, 0));
    auto* m = static_cast<CDistributionIndex*>(FindChild(parse.Program(), kKindDistributionIndex, 1));
    ASSERT_TRUE(k && m);
    EXPECT_EQ(k->GetLowerConst()->GetValue(), 1);
    EXPECT_EQ(k->GetUpperConst()->GetValue(), 4);
    // `m = 2` gives a single value and not a range, so the upper constant is null. Code that reads
    // it must check first.
    EXPECT_EQ(m->GetUpperConst(), nullptr);
    auto* part = static_cast<CPartObject*>(PartOf(parse));
    // DISTRIBUTED INDEX does two things: it sets the distribution type of the part around it and
    // adds the index as a child there.
    EXPECT_EQ(part->GetDistributionType(), kDistributed);
    EXPECT_NE(FindChild(part, kKindDistributionIndex), nullptr);
}

// The value 5 is written three times, once of them inside a part, yet the program scope holds one
// integer constant for it. The real 5.0 is a separate object, because literals of different types
// are not merged. As the object is shared, a change to it would reach each place that uses the
// literal.
TEST(StatementTest, LiteralsArePooledInTheProgram) {
    ParseHarness parse("CONSTANT a = 5, b = 5, c = 5.0.\nPART P. BEGIN x = 5. END PART.\n");
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    EXPECT_EQ(CountChildren(parse.Program(), kKindIntegerConstant), 1);
    EXPECT_EQ(CountChildren(parse.Program(), kKindRealConstant), 1);
}

// A part cannot begin inside the body of another, so the header of `Q` is an error. Recovery skips
// `x = 1.` along with it, and `y = 2.` is the first statement that counts again. It goes into `P`,
// which the one END PART then closes, so the program holds a single part.
TEST(StatementTest, StatementsAfterAMisplacedPartGoIntoTheOuterPart) {
    ParseHarness parse("PART P. BEGIN\nPART Q. BEGIN\nx = 1.\ny = 2.\nEND PART.\n");
    EXPECT_FALSE(parse.ok());
    auto* assume = static_cast<COperatorAssume*>(FindChild(PartOf(parse), kKindOperatorAssume));
    ASSERT_NE(assume, nullptr);
    EXPECT_STREQ(assume->GetTarget()->GetName(), "y");
    EXPECT_EQ(CountChildren(parse.Program(), kKindPart), 1);
}

}  // namespace
