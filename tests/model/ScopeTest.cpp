// Scopes: factories, pooled literals, lookup through enclosing scopes, unique
// names, externals, parameters and the distribution type of parts.
#include "ModelTestSupport.h"
#include "basic/SourceFile.h"
#include "model/DomainObject.h"
#include "model/ExternalPart.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

namespace {

// The fixture builds a fixed nest of scopes, so that a test can ask from the innermost block and
// see how far a lookup or a factory reaches. Tests that count or list children have to allow for
// what the constructor already made.
class ScopeTest : public ModelTest {
protected:
    // program > PART p > ITERATION > "#" block
    ScopeTest()
        : part_(program_.NewPart(kKindPart)),
          iteration_(part_->NewIteration()),
          block_(iteration_->NewSequentialBlock()) {
        // The message about a conflicting distribution type quotes this name.
        part_->SetName("p");
        // Every iteration ends with its EXIT WHEN condition.
        iteration_->GetExitCondition()->SetFormula(new (Model()) CFormulaValue(program_.GetIntegerConst(1)));
    }

    // Members are initialised in the order of their declaration, and each factory call above uses
    // the member before it. Keep part, iteration and block in this order.
    CPartObject* part_;
    CIteration* iteration_;
    CSeqExecScopeObject* block_;
};

TEST_F(ScopeTest, FactoriesOwnAndNameTheirObjectsInSourceOrder) {
    CVariableObject* variable = part_->NewVariable(nullptr);
    variable->SetName("x");
    CIndexObject* index = part_->NewIndex("i");
    COperatorInput* input = part_->NewInput("x");
    COperatorOutput* output = part_->NewOutput("x");
    CFunctionObject* function = program_.NewFunction(kTypeDouble);

    // The iteration comes first because the fixture's constructor made it. The function is not in
    // the list, as it was created in the program and not in the part.
    const std::vector<CVelixObject*> expected = {iteration_, variable, index, input, output};
    EXPECT_EQ(std::vector<CVelixObject*>(part_->GetChildren().begin(), part_->GetChildren().end()), expected);
    EXPECT_EQ(variable->GetOwner(), part_);
    EXPECT_STREQ(index->GetName(), "i");
    // Both operators' references and the variable share one entry of the part.
    IdentifierEntry* x = part_->GetIdentifierMap().Find("x");
    // The lines below read through the pointer, so the test has to stop here if the name was not
    // entered.
    ASSERT_NE(x, nullptr);
    // The variable got its name before the operators were created, so it stays the first object of
    // the shared entry.
    EXPECT_EQ(x->firstObject, variable);
    EXPECT_EQ(input->GetVariableRef()->GetIdentifierRef().GetEntry(), x);
    EXPECT_EQ(output->GetVariableRef()->GetIdentifierRef().GetEntry(), x);
    // An input without a file name of its own reads a default file, while an output starts with an
    // empty name.
    EXPECT_EQ(input->GetFileName(), "velix.dat");
    EXPECT_EQ(output->GetFileName(), "");
    // A function's Result variable is its child, of its type, a RESULT parameter.
    CVariableObject* result = function->GetResultVariable();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetOwner(), function);
    EXPECT_EQ(result->GetType(), kTypeDouble);
    EXPECT_EQ(result->GetParameterKind(), kParamResult);
    EXPECT_EQ(function->GetChildren().front(), result);
}

TEST_F(ScopeTest, IterationMakesItsScopesAndShadowsInTheEnclosingPart) {
    // The fixture made only the block itself; the other three children came with the iteration.
    ASSERT_EQ(iteration_->GetChildren().size(), 4u);  // BOUNDARY, INITIAL, exit condition, block
    EXPECT_EQ(iteration_->GetChildren().front(), iteration_->GetBoundaryScope());
    EXPECT_EQ(iteration_->GetBoundaryScope()->GetOwner(), iteration_);
    EXPECT_EQ(iteration_->GetInitialScope()->GetKind(), kKindInitial);
    // The iteration index is set between the two variables on purpose: the walk further down must
    // still give u and then v, with nothing between them.
    CIterationVar* u = iteration_->NewIterationVar("u");
    iteration_->SetIterationIndex("t");
    CIterationVar* v = iteration_->NewIterationVar("v");
    // The shadow is made through the iteration variable but belongs to the part, one level outside
    // the iteration. The two stay linked in both directions.
    CVariableObject* shadow = u->CreateShadow("uold");
    EXPECT_EQ(shadow->GetOwner(), part_);
    EXPECT_EQ(shadow->GetSourceRef(), u);
    EXPECT_EQ(u->GetShadowVariable(), shadow);
    // With false the search stays in the part's own scope, so this shows that the name was entered
    // there and not in the iteration.
    EXPECT_EQ(part_->FindDeclaration("uold", false)->firstObject, shadow);

    // The iterator holds the position between the calls. FirstIterationVar sets it, so that call
    // must come before NextIterationVar, and a null result marks the end.
    CVelixObject::ChildIterator it;
    EXPECT_EQ(iteration_->FirstIterationVar(it), u);
    EXPECT_EQ(iteration_->NextIterationVar(it), v);
    EXPECT_EQ(iteration_->NextIterationVar(it), nullptr);
    EXPECT_EQ(u->GetEnclosingPart(), part_);
    EXPECT_EQ(iteration_->GetIterationIndex()->GetKind(), kKindIterationIndex);
}

TEST_F(ScopeTest, LiteralsArePooledInTheProgram) {
    // The block asks first, and the same pointer then comes back from the part and the program, so
    // the request is passed outward and a second literal is not made.
    CIntegerConst* five = block_->GetIntegerConst(5);
    EXPECT_EQ(part_->GetIntegerConst(5), five);
    EXPECT_EQ(program_.GetIntegerConst(5), five);
    EXPECT_NE(program_.GetIntegerConst(6), five);
    // Equal numbers of different types are separate objects. The casts below bring both pointers
    // to their common base, so that they can be compared.
    CRealConst* realFive = block_->GetRealConst(5.0f);
    CDoubleConst* doubleFive = block_->GetDoubleConst(5.0);
    EXPECT_EQ(program_.GetRealConst(5.0f), realFive);
    EXPECT_EQ(program_.GetDoubleConst(5.0), doubleFive);
    EXPECT_NE(static_cast<CVelixObject*>(realFive), static_cast<CVelixObject*>(doubleFive));
    EXPECT_EQ(realFive->GetKind(), kKindRealConstant);
    // Only the program holds them.
    EXPECT_EQ(block_->GetChildren().size(), 0u);
    // The repeated requests above found existing literals and added no child, which leaves the
    // DOUBLE literal, the last new one, at the end.
    EXPECT_EQ(program_.GetChildren().back(), doubleFive);

    // One value is used for both calls: the tag must change from DOUBLE to INTEGER, so Evaluate
    // has to replace the tag as well as the number.
    TypedValue value;
    doubleFive->Evaluate(value);
    EXPECT_EQ(value.GetTag(), kTypeDouble);
    five->Evaluate(value);
    EXPECT_EQ(value.GetTag(), kTypeInteger);
}

TEST_F(ScopeTest, IntegerConstantTextIsTheDecimalValue) {
    EXPECT_EQ(program_.GetIntegerConst(-12)->GetText(), "-12");
    EXPECT_EQ(program_.GetIntegerConst(2147483647)->GetText(), "2147483647");
    // The smallest value is written as a subtraction because 2147483648 does not fit in a 32-bit
    // int, and the minus sign is applied only after the literal has been read.
    EXPECT_EQ(program_.GetIntegerConst(-2147483647 - 1)->GetText(), "-2147483648");
}

TEST_F(ScopeTest, LookupGoesOutwardThroughEnclosingScopes) {
    CConstant* outer = program_.NewConstant("n");
    CConstant* inner = part_->NewConstant("n");
    // The declarations are set by hand here: creating a constant enters its name but leaves the
    // entry's declaration empty, as "m" below shows.
    program_.GetIdentifierEntry("n")->declaration = outer;
    part_->GetIdentifierEntry("n")->declaration = inner;
    program_.NewConstant("m");  // entered, no declaration yet

    // Both the part and the program declare "n"; seen from the block, the nearer one hides the
    // outer one.
    EXPECT_EQ(block_->FindDeclaredObject("n"), inner);
    EXPECT_EQ(iteration_->FindDeclaration("n", true), part_->GetIdentifierMap().Find("n"));
    // The search runs outward only, so the program does not see the constant of the part inside
    // it.
    EXPECT_EQ(program_.FindDeclaredObject("n"), outer);
    // With false the search ends at the block itself, which has no entry for "n" at this point.
    EXPECT_EQ(block_->FindDeclaration("n", false), nullptr);
    // An entry without a declaration still stops the search.
    EXPECT_NE(block_->FindDeclaration("m", true), nullptr);
    // The entry for "m" is found but has no declaration, so there is no object to return.
    EXPECT_EQ(block_->FindDeclaredObject("m"), nullptr);
    EXPECT_EQ(block_->FindDeclaration("zz", true), nullptr);
    // GetIdentifierEntry creates in this scope only.
    IdentifierEntry* local = block_->GetIdentifierEntry("n");
    EXPECT_EQ(block_->FindDeclaration("n", true), local);
    // The new entry in the block has no declaration, yet it hides the part's "n", which has one.
    // Creating an entry can thus make a declared object unreachable from that scope.
    EXPECT_EQ(block_->FindDeclaredObject("n"), nullptr);
}

TEST_F(ScopeTest, EnclosureAndEnclosingPart) {
    EXPECT_TRUE(block_->IsEnclosedBy(&program_));
    EXPECT_TRUE(block_->IsEnclosedBy(part_));
    // Enclosure is strict: a scope does not enclose itself.
    EXPECT_FALSE(block_->IsEnclosedBy(block_));
    EXPECT_FALSE(part_->IsEnclosedBy(block_));
    EXPECT_EQ(block_->GetEnclosingPart(), part_);
    // A part is not its own enclosing part, and around this one there is only the program.
    EXPECT_EQ(part_->GetEnclosingPart(), nullptr);
    EXPECT_EQ(block_->GetProgramScope(), &program_);
}

struct UniqueNameCase {
    const char* name;
    // These are entered in the program, three levels outside the block that asks, so avoiding them
    // takes a search through the enclosing scopes.
    std::vector<std::string> taken;  // names entered at program level
    // Asks for a number even when the bare name is free: Forced starts with "t1", where Free
    // starts with "t".
    bool force;
    std::vector<std::string> expected;  // results of three calls in a row
};

void PrintTo(const UniqueNameCase& c, std::ostream* out) { *out << c.name; }

class UniqueNameTest : public ScopeTest, public ::testing::WithParamInterface<UniqueNameCase> {};

TEST_P(UniqueNameTest, SkipsNamesTakenHereOrOutward) {
    const UniqueNameCase& c = GetParam();
    for (const std::string& name : c.taken)
        program_.GetIdentifierEntry(name);
    // The counter is passed to the three calls in turn and must not be reset between them. In Gap,
    // "t" and "t2" are taken: the first call gives "t1", the second passes over "t2" and gives
    // "t3", the third gives "t4".
    int counter = 0;
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k) {
        std::string name;
        block_->MakeUniqueName(name, counter, "t", c.force);
        names.push_back(name);
        // The name is reserved in the asking scope, with the scope as declaration.
        IdentifierEntry* entry = block_->GetIdentifierMap().Find(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->declaration, block_);
    }
    EXPECT_EQ(names, c.expected);
}

// clang-format off
const UniqueNameCase kUniqueNameCases[] = {
    {"Free", {}, false, {"t", "t1", "t2"}},
    {"Taken", {"t"}, false, {"t1", "t2", "t3"}},
    {"TakenTwice", {"t", "t1"}, false, {"t2", "t3", "t4"}},
    {"Forced", {}, true, {"t1", "t2", "t3"}},
    {"Gap", {"t", "t2"}, false, {"t1", "t3", "t4"}},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, UniqueNameTest, ::testing::ValuesIn(kUniqueNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScopeTest, ExternalsAreFoundHereOrOutward) {
    CExternalFunction* f = program_.NewExternalFunction("f");
    f->SetCUDA();
    f->SetResultType(kTypeDouble);
    // The program's "q" is marked plain, so that the unmarked "q" of the part has something to
    // hide.
    program_.NewExternalPart("q")->SetPlain();
    CExternalPart* localQ = part_->NewExternalPart("q");  // no mark: decides for the part
    EXPECT_EQ(localQ->GetKind(), kKindExternalPart);
    EXPECT_EQ(f->GetKind(), kKindExternalFunction);
    EXPECT_EQ(localQ->GetExecutionMark(), kMarkNone);

    EXPECT_TRUE(block_->IsCUDAExternal("f"));
    EXPECT_FALSE(block_->IsPlainExternal("f"));
    EXPECT_TRUE(program_.IsPlainExternal("q"));
    // The search from the block stops at the part's "q", which has no mark, and does not go on to
    // the plain one in the program.
    EXPECT_FALSE(block_->IsPlainExternal("q"));
    // An unknown name is answered with false and not treated as an error.
    EXPECT_FALSE(block_->IsCUDAExternal("none"));
}
// clang-format on

TEST_F(ScopeTest, FormalParametersAndParameterKinds) {
    CVariableRef* a = part_->NewFormalParameter("a", kParamIn);
    CVariableRef* r = part_->NewFormalParameter("r", kParamResult);
    // A local variable and an index reference stand between "r" and "b", so the walk has to pass
    // over children that are not formal parameters.
    part_->NewVariable(nullptr)->SetName("local");
    part_->NewIndexRef("i");
    CVariableRef* b = part_->NewFormalParameter("b", kParamIn);

    CVelixObject::ChildIterator it;
    EXPECT_EQ(part_->FirstFormalParameter(it), a);
    EXPECT_EQ(part_->NextFormalParameter(it), r);
    EXPECT_EQ(part_->NextFormalParameter(it), b);
    EXPECT_EQ(part_->NextFormalParameter(it), nullptr);

    EXPECT_EQ(part_->FindParameterKind("a"), kParamIn);
    EXPECT_EQ(part_->FindParameterKind("r"), kParamResult);
    // Local is the answer for a name that is not a parameter, and below also for one that the
    // scope does not know. It does not prove that the name exists.
    EXPECT_EQ(part_->FindParameterKind("local"), kParamLocal);
    EXPECT_EQ(part_->FindParameterKind("i"), kParamLocal);
    // Only names entered in this scope match.
    EXPECT_EQ(block_->FindParameterKind("a"), kParamLocal);
}

struct DistributionCase {
    const char* name;
    // The position of a step also gives the source line of its index, counted from 1.
    std::vector<char> steps;  // 'D' DISTRIBUTION, 'd' DISTRIBUTED, 'C' CUDA
    int type;
};

void PrintTo(const DistributionCase& c, std::ostream* out) { *out << c.name; }

class DistributionTypeTest : public ScopeTest, public ::testing::WithParamInterface<DistributionCase> {};

TEST_P(DistributionTypeTest, SettersAgreeOrConflict) {
    const DistributionCase& c = GetParam();
    SourceFile file("p.hop");
    file.SetLines(std::vector<std::string>(10, "line"));
    part_->SetStart(&file, 0, 0, {});
    int line = 0;
    for (char step : c.steps) {
        const std::string name = "k" + std::to_string(++line);
        CDistributionIndex* index = nullptr;
        if (step == 'D')
            index = part_->AddDistributionIndex(name);
        else if (step == 'd')
            index = part_->AddDistributedIndex(name);
        else
            part_->SetCUDA();
        // A CUDA step marks the part and creates no index, so there is nothing to place or bound.
        if (!index)
            continue;
        index->SetStart(&file, line, 0, {});
        // A part's distribution index names an index of the part's domains
        // and gives its number of processes.
        index->SetLowerConst(program_.GetIntegerConst(2));
        part_->NewIndex(name)->SetLowerBound(new (Model()) CFormulaValue(program_.GetIntegerConst(1)));
    }
    // This must succeed for the conflicting cases as well: the conflict is already visible in the
    // type below, but is reported only when the part is determined.
    ASSERT_TRUE(program_.CheckDeclarations());
    EXPECT_EQ(part_->GetDistributionType(), c.type);
    // A conflict replaces the earlier type, so after CudaTwice the part no longer counts as CUDA.
    EXPECT_EQ(part_->IsCUDA(), c.type == kDistributionCUDA);

    // The fixture's iteration needs its counter to determine.
    iteration_->SetIterationIndex("t");
    const bool ok = part_->Determine();
    EXPECT_EQ(ok, c.type != kDistributionConflict);
    if (ok) {
        EXPECT_TRUE(MessageTexts().empty());
        return;
    }
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Redefinition type (DISTRIBUTION or DISTRIBUTED) of part 'p'"});
    // Placed at the first and second distribution index, the part standing
    // in for a missing first and the first for a missing second.
    std::vector<int> indexLines;
    for (size_t k = 0; k < c.steps.size(); ++k) {
        if (c.steps[k] != 'C')
            indexLines.push_back(static_cast<int>(k) + 1);
    }
    const int first = indexLines.empty() ? 0 : indexLines[0];
    const int second = indexLines.size() < 2 ? first : indexLines[1];
    const CompilerMessage& message = testModel_.Context().GetMessages().front();
    EXPECT_EQ(message.First().line, first);
    ASSERT_TRUE(message.HasSecondPlace());
    EXPECT_EQ(message.Second().line, second);
}

// clang-format off
const DistributionCase kDistributionCases[] = {
    {"None", {}, kDistributionNone},
    {"Distribution", {'D', 'D'}, kDistribution},
    {"Distributed", {'d'}, kDistributed},
    {"Cuda", {'C'}, kDistributionCUDA},
    {"DistributionThenDistributed", {'D', 'd'}, kDistributionConflict},
    {"CudaThenDistribution", {'C', 'D'}, kDistributionConflict},
    {"DistributedThenCuda", {'d', 'C'}, kDistributionConflict},
    {"CudaTwice", {'C', 'C'}, kDistributionConflict},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DistributionTypeTest, ::testing::ValuesIn(kDistributionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScopeTest, FunctionResultTakesTheFunctionsNameAtDetermination) {
    CFunctionObject* function = program_.NewFunction(kTypeInteger);
    function->SetName("g");
    // The result variable exists from the start but has no name until the function is determined,
    // so code that runs earlier must allow for a null name.
    EXPECT_EQ(function->GetResultVariable()->GetName(), nullptr);
    ASSERT_TRUE(function->Determine());
    EXPECT_STREQ(function->GetResultVariable()->GetName(), "g");
    EXPECT_TRUE(function->GetResultVariable()->IsSameName(*function));
}
// clang-format on

TEST_F(ScopeTest, DomainPartsAndCouples) {
    CDomainObject* d1 = part_->NewDomain();
    d1->SetName("D1");
    CDomainObject* d2 = part_->NewDomain();
    d2->SetName("D2");
    // Setting the complement on one domain links both: d2 gets d1 as its base, and d1 gets d2 as
    // its complement.
    d2->SetComplement(d1);
    EXPECT_EQ(d2->GetBaseDomain(), d1);
    EXPECT_EQ(d1->GetComplement(), d2);
    CIndexObject* i = part_->NewIndex("i");
    d1->AddRange(i);
    // The reference becomes a child of the domain, but its owner is the part, and its name is
    // entered in the part's map. Child list and owner therefore do not agree here.
    CDomainRef* e = d1->AddReference("E");
    EXPECT_EQ(e->GetOwner(), part_);
    EXPECT_EQ(d1->GetChildren().back(), e);
    // The range is a wrapper around the index. The cast relies on it being the domain's first
    // child, as it was added before the reference.
    EXPECT_EQ(static_cast<CDomainRange*>(d1->GetChildren().front())->GetObject(), i);
    EXPECT_NE(part_->GetIdentifierMap().Find("E"), nullptr);
}

}  // namespace
