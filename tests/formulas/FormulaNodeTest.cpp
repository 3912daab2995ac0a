// Formula nodes: determination with its messages, types, constants, usage
// checks with the reads they register, lookups and cloning.
#include <functional>
#include <memory>

#include "FormulaTestSupport.h"
#include "model/ExternalPart.h"
#include "model/Iteration.h"

namespace {

// Formula trees are built by hand over one small part and then asked what they are. Determine
// comes first in nearly every test, since types, values and usage checks rest on the names it
// resolves; CheckUsage then registers reads and call sites on the variables and the part. Messages
// pile up in the test model, and a test compares the whole list, so an extra message fails it as
// surely as a lacking one. Nodes are made with new, and each test deletes the roots it built.
class FormulaNodeTest : public FormulaTest {
public:
    // The order matters: D takes the index i, and declaring A determines a reference to D, so both
    // must exist by then. The index k is declared but left out of D, which gives the tests an
    // index that is known by name yet foreign to A.
    FormulaNodeTest() {
        i_ = Index("i", 1, 10);
        k_ = Index("k", 1, 5);
        d_ = Domain("D", {i_});
        Variable("A", kTypeReal, "D");
        Variable("x", kTypeReal);
        assume_ = part_->NewAssume();
    }

    // Only the name's identifier entry is attached here, so the name need not denote a function.
    // That lets a case build a call of the variable x and see determination refuse it.
    CFormulaFunction* Call(const std::string& name, std::initializer_list<CFormula*> arguments) {
        auto* call = new (part_->Model()) CFormulaFunction(part_);
        call->SetIdentifier(part_->GetIdentifierEntry(name));
        for (CFormula* argument : arguments)
            call->AddArgument(argument, kParamIn, nullptr);
        return call;
    }
    // Takes a node that is already constructed and hands it back with its own type, so a caller
    // can go on to GetAmount or GetDomainRef without a cast. An empty list is allowed and leaves
    // the node without arguments.
    template <typename Node>
    Node* BuiltIn(Node* node, std::initializer_list<CFormula*> arguments) {
        for (CFormula* argument : arguments)
            node->AddArgument(argument, kParamIn, nullptr);
        return node;
    }
    // The domain is given by name through a new reference, which is resolved later, when the
    // formula is determined.
    CFormulaReductionFunction* Reduction(ReductionId id, const std::string& domain,
                                         std::initializer_list<CFormula*> arguments) {
        auto* node = BuiltIn(new (part_->Model()) CFormulaReductionFunction(part_, id), arguments);
        node->SetDomainRef(part_->NewDomainRef(domain));
        return node;
    }

    CIndexObject* i_;
    CIndexObject* k_;
    CDomainObject* d_;
    COperatorAssume* assume_;
};

struct DetermineCase {
    const char* name;
    // A function and not a finished tree, because the table is built before there is a part to
    // hold nodes. It runs inside the test with that test's own fixture.
    std::function<CFormula*(FormulaNodeTest&)> build;
    // Null and empty differ: null stands for success, while an empty text still means failure,
    // only without a message.
    const char* message;  // null: determines without a message
};

// Without this, googletest would print a failing row as the raw bytes of the struct.
void PrintTo(const DetermineCase& c, std::ostream* out) { *out << c.name; }

// The lambda captures nothing and reaches everything through t, so the members it uses must stay
// public. An expression with a comma outside call parentheses needs a pair of its own, as the row
// that first declares an external part has, or the macro would see two arguments.
#define TREE(expr) [](FormulaNodeTest& t) -> CFormula* { return (expr); }

// clang-format off
const DetermineCase kDetermineCases[] = {
    {"IndexWithConditions", TREE(t.Var("i", {t.Int(1)})), "INDEX 'i' can't has the indexes"},
    {"ExternalPartInExpression",
     TREE((t.Declare(t.part_->NewExternalPart("e")), t.Var("e"))), "EXTERNAL PART 'e' can't be used in expression"},
    {"CallOfVariable", TREE(t.Call("x", {t.Int(1)})), "VARIABLE 'x' is not function"},
    {"ReductionWithoutArgument", TREE(t.Reduction(kReductionSum, "D", {})),
     "Reduction function must has 1 actual parameter"},
    {"LeftWithRealAmount", TREE(t.BuiltIn(new (t.part_->Model()) CFormulaLRFunction(t.part_, kLRLeft), {t.Real(1.5f)})),
     "Value must be an integer constant"},
    {"LeftWithTwoArguments", TREE(t.BuiltIn(new (t.part_->Model()) CFormulaLRFunction(t.part_, kLRLeft), {t.Int(1), t.Int(2)})),
     "'LEFT' function must has 1 actual parameter"},
    {"RightWithoutArgument", TREE(t.BuiltIn(new (t.part_->Model()) CFormulaLRFunction(t.part_, kLRRight), {})),
     "'RIGHT' function must has 1 actual parameter"},
    {"UndefinedNameFailsSilently", TREE(t.Var("nowhere")), ""},
    {"ConditionOutsideTheVariablesDomain", TREE(t.Var("A", {t.Op(kOpEqual, t.Var("k"), t.Int(1))})),
     "Index k doesn't exists in variable domain"},
    {"VariableWithCondition", TREE(t.Var("A", {t.Op(kOpAdd, t.Var("i"), t.Int(1))})), nullptr},
    {"DomainForModifiers", TREE(t.Var("D")), nullptr},
    {"LeftWithAmount", TREE(t.BuiltIn(new (t.part_->Model()) CFormulaLRFunction(t.part_, kLRLeft), {t.Int(2)})), nullptr},
};
// clang-format on

#undef TREE

// Every row runs in a fresh fixture, so a name declared or a message reported by one row can't
// reach another.
class DetermineTable : public FormulaNodeTest, public ::testing::WithParamInterface<DetermineCase> {};

TEST_P(DetermineTable, ReportsItsMessageOnceAndFails) {
    CFormula* formula = GetParam().build(*this);
    const char* message = GetParam().message;
    EXPECT_EQ(formula->Determine(), message == nullptr);
    // A second determination answers the stored result without a message.
    EXPECT_EQ(formula->Determine(), message == nullptr);
    // At most one message is expected after two determinations, so a second call that reported
    // again would make the list too long.
    std::vector<std::string> expected;
    if (message && *message)
        expected.push_back(message);
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(formula->GetDetermineState(), message ? kDetermineFailed : kDetermineDone);
    delete formula;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DetermineTable, ::testing::ValuesIn(kDetermineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Determining the sum also determines the nested LEFT, which is how its amount is known here
// although it was never determined directly.
TEST_F(FormulaNodeTest, LeftAmountAndItsUseInAnExpression) {
    auto* left = BuiltIn(new (part_->Model()) CFormulaLRFunction(part_, kLRLeft), {Int(2)});
    CFormula* formula = Op(kOpAdd, Var("x"), left);
    ASSERT_TRUE(formula->Determine());
    EXPECT_EQ(left->GetAmount(), 2);
    EXPECT_STREQ(left->GetName(), "LEFT");
    EXPECT_EQ(left->GetType(), kTypeNone);
    // LEFT and RIGHT belong in domain modifiers; determined or not, an
    // operator's formula reports them.
    EXPECT_FALSE(formula->CheckUsage(nullptr, assume_));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Illegal use of reserved word 'LEFT'"});
    // The usage check itself turns the node to failed: determination had succeeded above, so the
    // state must have changed since.
    EXPECT_EQ(left->GetDetermineState(), kDetermineFailed);
    delete formula;
}
// clang-format on

TEST_F(FormulaNodeTest, EvaluationRefusesWhatIsNoCompileTimeValue) {
    // Neither r nor m is an index or a parameter. They differ in type because a REAL variable
    // draws one message more than an INTEGER one.
    Variable("r", kTypeReal);
    Variable("m", kTypeInteger);
    CFunctionObject* f = program_.NewFunction(kTypeDouble);
    f->SetName("f");
    Declare(f);
    // Each formula comes with all the messages of its evaluation in order, and the last one with
    // none.
    const std::vector<std::pair<CFormula*, std::vector<std::string>>> cases = {
        {Var("r"), {"Boundary of index 'r' is not integer constant", "  'r' can't has the indexes"}},
        {Var("m"), {"  'm' can't has the indexes"}},
        {Var("i"), {"Variable 'i' at declaration of range"}},
        {Op(kOpAdd, Int(1), Call("f", {Int(2)})), {"Function call is not allowed here"}},
        // Comparisons are not folded, and say nothing.
        {Op(kOpLess, Int(1), Int(2)), {}},
    };
    for (const auto& [formula, expected] : cases) {
        // Determination accepts all of these; the refusal comes only when a value is asked for.
        EXPECT_TRUE(formula->Determine());
        EXPECT_TRUE(formula->Evaluate(PlainFormulaText(kLanguageC)).value.IsEmpty());
        EXPECT_EQ(Messages(), expected);
        // The list is shared by the whole test, so without clearing it the second case would also
        // see the messages of the first.
        testModel_.Context().ClearErrors();
        delete formula;
    }
}

TEST_F(FormulaNodeTest, TypesFollowThePromotionOfTheirOperands) {
    Variable("n", kTypeInteger);
    Variable("dd", kTypeDouble);
    CFunctionObject* f = program_.NewFunction(kTypeDouble);
    f->SetName("f");
    Declare(f);
    // g is left without a result type and h gets one, which shows the default beside a set type: a
    // call of g is REAL, a call of h INTEGER.
    Declare(part_->NewExternalFunction("g"));
    auto* h = Declare(part_->NewExternalFunction("h"));
    h->SetResultType(kTypeInteger);
    // The wider operand decides, in either order: INTEGER gives way to REAL and REAL to DOUBLE. A
    // comparison is INTEGER whatever it compares. For arithmetic functions the number counts too:
    // with the same REAL x, 22 gives INTEGER and 11 gives DOUBLE.
    const std::vector<std::pair<CFormula*, int>> cases = {
        {Op(kOpAdd, Var("n"), Var("dd")), kTypeDouble},
        {Op(kOpMultiply, Var("x"), Var("n")), kTypeReal},
        {Op(kOpMultiply, Var("n"), Var("x")), kTypeReal},
        {Op(kOpSubtract, Var("n"), Int(1)), kTypeInteger},
        {Op(kOpLess, Var("x"), Var("dd")), kTypeInteger},
        {Op(kOpAdd, Var("i"), Int(1)), kTypeInteger},
        {Neg(Var("x")), kTypeReal},
        {Call("f", {Int(1)}), kTypeDouble},
        {Call("g", {}), kTypeReal},
        {Call("h", {}), kTypeInteger},
        {BuiltIn(new (part_->Model()) CFormulaArithmeticFunction(part_, 22), {Var("x")}), kTypeInteger},
        {BuiltIn(new (part_->Model()) CFormulaArithmeticFunction(part_, 11), {Var("x")}), kTypeDouble},
        {Reduction(kReductionMax, "D", {Var("dd")}), kTypeDouble},
        // An untyped operand makes the result untyped.
        {Op(kOpAdd, Var("n"), BuiltIn(new (part_->Model()) CFormulaLRFunction(part_, kLRRight), {Int(1)})), kTypeNone},
    };
    for (const auto& [formula, type] : cases) {
        // A node has no type before it is determined, so asking too early gives kTypeNone and not
        // a guess.
        EXPECT_EQ(formula->GetType(), kTypeNone) << "undetermined";
        EXPECT_TRUE(formula->Determine());
        EXPECT_EQ(formula->GetType(), type);
        delete formula;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FormulaNodeTest, OnlyArithmeticOverLiteralsParametersAndConstantsIsConstant) {
    DomainParameter("N", 4);
    Constant("C", Int(2));
    // Constant operands are not enough. The comparison 1 < 2 and the arithmetic function of 4 have
    // nothing but literals below them and still don't count as constant.
    const std::vector<std::pair<CFormula*, bool>> cases = {
        {Int(3), true},
        {Op(kOpAdd, Var("N"), Op(kOpMultiply, Var("C"), Int(2))), true},
        {Neg(Var("N")), true},
        {Op(kOpLess, Int(1), Int(2)), false},
        {Op(kOpAdd, Var("N"), Var("x")), false},
        {Var("i"), false},
        {BuiltIn(new (part_->Model()) CFormulaArithmeticFunction(part_, 0), {Int(4)}), false},
    };
    for (const auto& [formula, constant] : cases) {
        EXPECT_TRUE(formula->Determine());
        EXPECT_EQ(formula->IsConstant(), constant);
        delete formula;
    }
}

// Code generation asks every operation of a chain whether it is constant,
// what it folds to, whether it leaves the INTEGER range and of what type it
// is, and each operation asks the same of its left operand: each works it
// out from its operands once, however long the chain and however often
// asked.
TEST_F(FormulaNodeTest, EachOperationOfALongChainWorksOutItsValueOnce) {
    constexpr int kCount = 4000;
    // C and N are both 1, so 4000 negations (an even number) or 4000 products end at 1 again and
    // no chain leaves the INTEGER range.
    Constant("C", Real(1.0f));
    DomainParameter("N", 1);
    struct Chain {
        const char* name;
        // Called once for every place in the chain, since each place needs a node of its own.
        std::function<CFormula*()> leaf;
        int code;  // kOpSubtract alone: a chain of negations
        bool constant;
        double value;
        const char* text;  // the start of the C text of a constant chain
    };
    // The sum has 4000 additions and so 4001 leaves of 1.0, hence the value kCount + 1.
    const Chain chains[] = {
        {"sum of literals", [this] { return Real(1.0f); }, kOpAdd, true, kCount + 1.0, ""},
        {"sum of a variable", [this] { return Var("x"); }, kOpAdd, false, 0, ""},
        {"negations of a constant", [this] { return Var("C"); }, kOpSubtract, true, 1.0, "-(-(-(-("},
        {"products of a parameter", [this] { return Var("N"); }, kOpMultiply, true, 1.0, "N * N * N"},
    };
    for (const Chain& chain : chains) {
        CFormula* root = chain.leaf();
        // Each round puts the old root on the left of a new operation, so the tree is 4000 levels
        // deep on its left side.
        for (int k = 0; k < kCount; ++k)
            root = chain.code == kOpSubtract ? Neg(root) : Op(chain.code, root, chain.leaf());
        // The counter is reset after building and before Determine, so the limit below covers
        // determination, all the questions and the final evaluation.
        Model().OperandWalks() = 0;
        ASSERT_TRUE(root->Determine()) << chain.name;
        // Goes from the root down to the leaf and asks every operation. The root's answers already
        // need those of all operations below it, so the later nodes should only hand out what they
        // hold.
        for (CFormula* node = root; Isa<CFormulaOperator>(node); node = Cast<CFormulaOperator>(node)->GetLeft()) {
            auto* operation = Cast<CFormulaOperator>(node);
            ASSERT_EQ(operation->IsConstant(), chain.constant) << chain.name;
            EXPECT_FALSE(operation->OverflowsInteger()) << chain.name;
            EXPECT_NE(operation->GetType(), kTypeNone) << chain.name;
            if (chain.constant) {
                EXPECT_FALSE(operation->EvaluateValue().IsEmpty()) << chain.name;
            }
        }
        if (chain.constant) {
            const EvaluatedFormula c = root->Evaluate(PlainFormulaText(kLanguageC));
            EXPECT_EQ(c.value.ToDouble(), chain.value) << chain.name;
            EXPECT_EQ(c.text.substr(0, std::string(chain.text).size()), chain.text) << chain.name;
        }
        // The limit is 16000 walks. Working a single answer out afresh at every node would take
        // about 4000 * 4000 / 2, or 8 million, so a lost stored result can't pass.
        EXPECT_LE(Model().OperandWalks(), size_t{4} * kCount) << chain.name;
        delete root;
    }
    EXPECT_TRUE(Messages().empty());
}

// An operation whose operands are taken out or put in forgets what it had
// worked out from the old ones.
TEST_F(FormulaNodeTest, ChangedOperandsForgetWhatWasWorkedOutFromThem) {
    // The pointer is kept because the node is taken out of the sum later and then has to be
    // deleted apart from it.
    CFormulaValue* three = Int(3);
    auto* sum = Op(kOpAdd, Int(2), three);
    ASSERT_TRUE(sum->Determine());
    EXPECT_TRUE(sum->IsConstant());
    EXPECT_EQ(sum->EvaluateValue().ToInteger(), 5);
    EXPECT_EQ(sum->GetType(), kTypeInteger);
    // A unary plus of 2.
    ASSERT_TRUE(sum->RemoveChild(three));
    // RemoveChild and SetRight(nullptr) go together here before another operand is put in. With
    // the right side gone, the value falls from 5 to 2 without a new determination.
    sum->SetRight(nullptr);
    EXPECT_EQ(sum->EvaluateValue().ToInteger(), 2);
    CFormulaValue* half = Real(0.5f);
    // The sum is not determined again, so the new operand must be determined before it goes in.
    // The type then turns from INTEGER to REAL and the value becomes 2 + 0.5 = 2.5.
    ASSERT_TRUE(half->Determine());
    sum->SetRight(half);
    EXPECT_EQ(sum->GetType(), kTypeReal);
    EXPECT_EQ(sum->EvaluateValue().ToDouble(), 2.5);
    // A variable not yet determined is no constant.
    ASSERT_TRUE(sum->RemoveChild(half));
    sum->SetRight(nullptr);
    sum->SetRight(Var("x"));
    EXPECT_FALSE(sum->IsConstant());
    EXPECT_TRUE(sum->EvaluateValue().IsEmpty());
    // The two nodes taken out get a delete of their own; x is still in the sum and gets none.
    delete half;
    delete three;
    delete sum;
}

TEST_F(FormulaNodeTest, CloneCopiesTheTreeButNotIndexConditionsOrArguments) {
    CFormula* source =
        Op(kOpMultiply, Var("A", {Op(kOpAdd, Var("i"), Int(1))}), Reduction(kReductionMin, "D", {Var("x")}));
    source->SetStart(nullptr, 3, 7, IncludeChain());
    ASSERT_TRUE(source->Determine());
    CIteration* iteration = part_->NewIteration();
    CFormula* clone = source->Clone(iteration);
    ASSERT_EQ(clone->GetKind(), kKindFormulaOperator);
    auto* op = static_cast<CFormulaOperator*>(clone);
    EXPECT_EQ(op->GetCode(), kOpMultiply);
    EXPECT_EQ(op->GetLine(), 3);
    EXPECT_EQ(op->GetColumn(), 7);
    // The source was determined before cloning, yet the clone starts undetermined and must be
    // determined before its names mean anything.
    EXPECT_EQ(op->GetDetermineState(), kDetermineNotStarted);
    auto* variable = static_cast<CFormulaVariable*>(op->GetLeft());
    EXPECT_STREQ(variable->GetName(), "A");
    CVelixObject::ChildIterator it;
    // The source's A has the condition i + 1; the clone's A has none.
    EXPECT_EQ(variable->FirstIndexCondition(it), nullptr);
    auto* reduction = static_cast<CFormulaReductionFunction*>(op->GetRight());
    ASSERT_EQ(reduction->GetKind(), kKindReductionFunction);
    EXPECT_STREQ(reduction->GetName(), "MIN");
    // The domain reference is shared and not copied: both reductions give the same pointer.
    EXPECT_EQ(
        reduction->GetDomainRef(),
        static_cast<CFormulaReductionFunction*>(static_cast<CFormulaOperator*>(source)->GetRight())->GetDomainRef());
    // The clone was made for the iteration, but its reduction still answers with the part.
    EXPECT_EQ(reduction->GetPart(), part_);
    EXPECT_EQ(reduction->FirstArgument(it), nullptr);
    // The names resolve where the clone is determined.
    EXPECT_TRUE(variable->Determine());
    EXPECT_EQ(variable->GetDeclaration(), part_->FindDeclaredObject("A"));
    delete clone;
    delete source;
}

// A read keeps its declaration, also one of another model, and forgets it
// when told to.
TEST_F(FormulaNodeTest, ReadKeepsItsDeclarationAndForgetsIt) {
    CConstant* inModel = Constant("c", Int(2));
    TestModel other;
    // Both constants are called c, so only comparing the pointers tells which of them the read
    // holds.
    CConstant* elsewhere = other.Program().NewConstant("c");
    // Declared after the other model and so destroyed before it, which keeps the read from
    // outliving a declaration it may hold.
    std::unique_ptr<CFormulaVariable> read(Var("c"));
    // The name c is already declared in the part, but a read has no declaration until it is
    // determined or given one.
    EXPECT_EQ(read->GetDeclaration(), nullptr);
    read->SetDeclaration(elsewhere);
    EXPECT_EQ(read->GetDeclaration(), elsewhere);
    read->SetDeclaration(inModel);
    EXPECT_EQ(read->GetDeclaration(), inModel);
    read->SetDeclaration(nullptr);
    EXPECT_EQ(read->GetDeclaration(), nullptr);
}

TEST_F(FormulaNodeTest, FindsTheFirstArrayVariableAndCollectsReductionsRightToLeft) {
    CFunctionObject* f = program_.NewFunction(kTypeReal);
    f->SetName("f");
    Declare(f);
    // A appears only here, inside a reduction within a reduction, so finding it proves that the
    // search goes through both.
    auto* sum = Reduction(kReductionSum, "D", {Reduction(kReductionMult, "D", {Var("A")})});
    auto* max = Reduction(kReductionMax, "D", {Var("x")});
    CFormula* formula = Op(kOpAdd, Op(kOpMultiply, Var("x"), sum), Call("f", {Var("x"), max}));
    ASSERT_TRUE(formula->Determine());
    std::vector<CFormulaReductionFunction*> reductions;
    // The walk meets the call first and finds max among its arguments, then goes to the product on
    // the left and finds sum. The MULT inside sum is left out.
    EXPECT_TRUE(formula->CollectReductions(reductions));
    // The right operand first; a reduction's own argument is not searched.
    EXPECT_EQ(reductions, (std::vector<CFormulaReductionFunction*>{max, sum}));
    // Unlike the collection, this search does enter the arguments of reductions. The scalar x is
    // passed over.
    EXPECT_EQ(formula->FindArrayVariable(), part_->FindDeclaredObject("A"));
    CFormula* scalar = Op(kOpAdd, Var("x"), Int(1));
    ASSERT_TRUE(scalar->Determine());
    EXPECT_EQ(scalar->FindArrayVariable(), nullptr);
    reductions.clear();
    EXPECT_FALSE(scalar->CollectReductions(reductions));
    delete scalar;
    delete formula;
}

// The domain names of the reads a variable has registered.
std::vector<std::string> ReadDomains(const CVariableObject* variable) {
    std::vector<std::string> names;
    // A scalar read is kept as a null domain, so the pointer must be tested before its name is
    // asked for.
    for (const CDomainObject* domain : variable->GetReadableDomains())
        names.push_back(domain ? domain->GetDisplayName() : "scalar");
    return names;
}

TEST_F(FormulaNodeTest, UsageCheckRefusesDomainsAndIndexesOutsideTheOperator) {
    // A domain name passes determination, since modifiers may use it; it is the usage check that
    // refuses it in an expression.
    CFormula* domain = Op(kOpAdd, Var("x"), Var("D"));
    // i belongs to D and k doesn't, so only k may be reported.
    CFormula* index = Op(kOpAdd, Var("i"), Var("k"));
    ASSERT_TRUE(domain->Determine());
    ASSERT_TRUE(index->Determine());
    EXPECT_FALSE(domain->CheckUsage(d_, assume_));
    EXPECT_FALSE(index->CheckUsage(d_, assume_));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"DOMAIN 'D' can't be used in expression",
                                                    "Index k is undefined at this position"}));
    delete index;
    delete domain;
}

TEST_F(FormulaNodeTest, UsageCheckRegistersReadsOnTheReadPoints) {
    // E has k in addition, an index A does not have.
    CDomainObject* wide = Domain("E", {i_, k_});
    auto* a = static_cast<CVariableObject*>(part_->FindDeclaredObject("A"));
    auto* x = static_cast<CVariableObject*>(part_->FindDeclaredObject("x"));
    // On its own domain, on a wider one, and a scalar read.
    CFormula* same = Op(kOpAdd, Var("A"), Var("i"));
    CFormula* wider = Var("A");
    CFormula* scalar = Var("x");
    for (CFormula* formula : {same, wider, scalar})
        ASSERT_TRUE(formula->Determine());
    EXPECT_TRUE(same->CheckUsage(d_, assume_));
    EXPECT_TRUE(wider->CheckUsage(wide, assume_));
    EXPECT_TRUE(scalar->CheckUsage(nullptr, assume_));
    // The read under E is registered on a reduced domain that keeps only i, the one index A is
    // declared on. The read under D needs no reduction and registers D itself.
    EXPECT_EQ(ReadDomains(a), (std::vector<std::string>{"D", "E Reduced"}));
    EXPECT_EQ(a->GetReadableDomains()[0], d_);
    EXPECT_EQ(Ranges(a->GetReadableDomains()[1]), "i=1:10");
    EXPECT_EQ(ReadDomains(x), std::vector<std::string>{"scalar"});
    VariableList used;
    DomainList on;
    assume_->GetUsed(used, on);
    // The operator lists one entry for each read, not for each variable, so A stands there twice.
    EXPECT_EQ(used, (VariableList{a, a, x}));
    EXPECT_TRUE(Messages().empty());
    for (CFormula* formula : {same, wider, scalar})
        delete formula;
}

TEST_F(FormulaNodeTest, PreviousStepIsReadFromTheShadow) {
    CIteration* iteration = part_->NewIteration();
    Declare(iteration->SetIterationIndex("t"));
    auto makeRead = [&] {
        CFormulaVariable* node = Var("A");
        // The condition t - 1 is added under the iteration that owns t, and asks for the value of
        // the step before.
        node->AddIndexCondition(iteration, Op(kOpSubtract, Var("t"), Int(1)));
        return node;
    };
    CFormulaVariable* unshadowed = makeRead();
    ASSERT_TRUE(unshadowed->Determine());
    int stepBack = 0;
    // The step condition leaves the domain as it was and comes back in stepBack: t - 1 gives 1.
    EXPECT_EQ(CFormulaVariable::GetConditionDomain(d_, unshadowed, stepBack), d_);
    EXPECT_EQ(stepBack, 1);
    EXPECT_FALSE(unshadowed->CheckUsage(d_, assume_));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Variable 'A' isn't an iterated variable"});

    auto* a = static_cast<CVariableObject*>(part_->FindDeclaredObject("A"));
    CVariableObject* shadow = Variable("Aold", kTypeReal, "D");
    // From here on A has a second variable to hold the earlier step, on the same domain, and the
    // same read is accepted.
    a->SetShadow(shadow);
    CFormulaVariable* shadowed = makeRead();
    ASSERT_TRUE(shadowed->Determine());
    EXPECT_TRUE(shadowed->CheckUsage(d_, assume_));
    // Only the shadow gets a reader. A has none, which also shows that the refused check above
    // registered nothing.
    EXPECT_TRUE(a->GetReaders().empty());
    EXPECT_EQ(shadow->GetReaders(), std::vector<CVelixObject*>{assume_});
    delete shadowed;
    delete unshadowed;
}

TEST_F(FormulaNodeTest, CallsRegisterTheirSiteAndArgumentReads) {
    CFunctionObject* f = program_.NewFunction(kTypeReal);
    f->SetName("f");
    Declare(f);
    CFormulaFunction* call = Call("f", {Var("A")});
    auto* sqrt = BuiltIn(new (part_->Model()) CFormulaArithmeticFunction(part_, 0), {Var("x")});
    CFormula* formula = Op(kOpAdd, call, sqrt);
    ASSERT_TRUE(formula->Determine());
    EXPECT_TRUE(formula->CheckUsage(d_, assume_));
    const std::vector<CallSite>& sites = part_->GetCallSites();
    // An ASSERT, because the lines below index the list. Both the declared function and the
    // built-in one count as call sites, the left operand first.
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].function, call);
    EXPECT_EQ(sites[0].operatorObject, assume_);
    EXPECT_EQ(sites[1].function, sqrt);
    auto* a = static_cast<CVariableObject*>(part_->FindDeclaredObject("A"));
    // A is read as an argument on the operator's own domain, as it would be outside the call.
    EXPECT_EQ(ReadDomains(a), std::vector<std::string>{"D"});
    delete formula;
}

TEST_F(FormulaNodeTest, ReductionReadsItsArgumentOnTheSumOfBothDomains) {
    CDomainObject* outer = Domain("K", {k_});
    // The operator runs over k only. The index i is legal in the argument because the reduction's
    // own domain supplies it.
    CFormula* formula = Reduction(kReductionSum, "D", {Op(kOpMultiply, Var("A"), Var("i"))});
    ASSERT_TRUE(formula->Determine());
    EXPECT_TRUE(formula->CheckUsage(outer, assume_));
    auto* a = static_cast<CVariableObject*>(part_->FindDeclaredObject("A"));
    // The argument is checked on D and K together, and that sum is then reduced to i, since A has
    // no k.
    EXPECT_EQ(ReadDomains(a), std::vector<std::string>{"D + K Reduced"});
    EXPECT_EQ(Ranges(a->GetReadableDomains()[0]), "i=1:10");
    EXPECT_TRUE(Messages().empty());
    delete formula;
}

}  // namespace
