#include "outprog/OutPrgIteration.h"

#include <memory>

#include "codegen/CodeGenerator.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/ProgramFamily.h"

OutPrgIteration::OutPrgIteration(CIteration* source) : OutPrgExecScope(kOutPrgIteration, source) {}
OutPrgIteration::~OutPrgIteration() = default;
CIteration* OutPrgIteration::GetIteration() const { return Cast<CIteration>(GetSource()); }

std::string OutPrgIteration::CounterName() const {
    const CIterationIndex* index = GetIteration()->GetIterationIndex();
    return index && index->GetName() ? index->GetName() : std::string();
}

std::string OutPrgIteration::CounterLocalName() {
    const CIterationIndex* index = GetIteration()->GetIterationIndex();
    return index ? LocalName(index) : std::string();
}

bool OutPrgIteration::Generate() {
    bool result = true;
    CodeGenerator& generator = Generator();
    OutPrgFunction* function = FindEnclosingFunction();
    CIteration* iteration = GetIteration();
    if (iteration->GetIterationIndex())
        function->DeclareIntegerOnce(iteration->GetIterationIndex());
    const CommandPosition begin = generator.MarkInsertPoint();
    const CommandPosition start = generator.MarkInsertPoint();
    const CommandPosition end = generator.MarkInsertPoint();
    function->SetIterationBegin(iteration, begin);
    function->SetIterationLoopEnd(iteration, end);
    generator.PushInsertPoint(start);
    // Every run of the iteration counts its steps from the start, also when
    // the unit runs it again.
    if (iteration->GetIterationIndex())
        generator.AddAssignment(CounterLocalName(), "0");
    result = GenerateBody() && result;
    result = GenerateEnd(true) && result;
    generator.PopInsertPoint();
    return result;
}

int OutPrgIteration::LoopHeadGroup() const {
    // With nothing planned in the INITIAL scope the first body group took
    // over the initial group: the loop head goes before it, so that no body
    // operator runs once before the loop.
    for (const ExecutionPlan::Group& group : GetIteration()->GetInitialScope()->GetPlan().GetGroups())
        if (!group.empty())
            return GetBodyGroup();
    return GetInitialGroup();
}

bool OutPrgIteration::GenerateBody() {
    bool result = true;
    CodeGenerator& generator = Generator();
    OutPrgFunction* function = FindEnclosingFunction();
    const std::string where = CounterName() + " " + GetIteration()->GetPositionText();
    const int head = LoopHeadGroup();
    const std::vector<Group>& groups = GetGroups();
    for (int g = 0; g < GetGroupCount(); ++g) {
        function->BeginGroup();
        if (g == head)
            result = GenerateStart() && result;
        else if (g == GetInitialGroup())
            generator.AddComment("Initial values of ITERATION " + where);
        else if (g == GetBoundaryGroup())
            generator.AddComment("Boundary values of ITERATION " + where);
        result = GenerateGroup(groups[static_cast<size_t>(g)]) && result;
    }
    if (head >= GetGroupCount())
        result = GenerateStart() && result;
    return result;
}

bool OutPrgIteration::GenerateStart() {
    CodeGenerator& generator = Generator();
    FindEnclosingFunction()->SetIterationLoopStart(GetIteration(), generator.MarkInsertPoint());
    loopHeadMark_ = generator.MarkInsertPoint();
    generator.AddComment("ITERATION " + CounterName() + " " + GetIteration()->GetPositionText());
    PlaceLabel();
    IncrementCounter();
    return true;
}

bool OutPrgIteration::GenerateEnd(bool withIterationVariables) {
    CodeGenerator& generator = Generator();
    CIteration* iteration = GetIteration();
    const int32_t exitLabel = generator.NewLabel();
    std::unique_ptr<OutPrgOperator> exitTest(NewOperator(iteration->GetExitCondition()));
    exitTest->SetParent(this);
    exitTest->Generate();
    generator.AddGoto(exitLabel);
    if (withIterationVariables) {
        CVelixObject::ChildIterator it;
        for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it))
            if (var->GetVariable() && var->GetVariable()->GetDomain() && var->GetShadowVariable())
                CopyArrayVariable(var, exitTest.get());
        for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it))
            if (var->GetVariable() && !var->GetVariable()->GetDomain() && var->GetShadowVariable())
                CopyScalarVariable(var);
    }
    exitTest.reset();
    GotoLabel();
    generator.AddComment("END ITERATION " + CounterName() + " " + iteration->GetPositionText());
    generator.AddLabel(exitLabel);
    return true;
}

void OutPrgIteration::IncrementCounter() {
    const std::string counter = CounterLocalName();
    if (!counter.empty())
        Generator().AddAssignment(counter, counter + " + 1");
}

void OutPrgIteration::PlaceLabel() {
    loopLabel_ = Generator().NewLabel();
    Generator().AddLabel(loopLabel_);
}

void OutPrgIteration::GotoLabel() { Generator().AddGoto(loopLabel_); }

void OutPrgIteration::CopyArrayVariable(CIterationVar* variable, OutPrgOperator* exitOperator) {
    CVariableObject* iterated = variable->GetVariable();
    exitOperator->SetOperatorIndexes(iterated);
    exitOperator->CopyOnDomain(LocalName(iterated), iterated->GetDomain(), variable->GetShadowVariable(), true);
}

void OutPrgIteration::CopyScalarVariable(CIterationVar* variable) {
    // A RESULT parameter is reached through its address in C.
    const auto text = [this](CVariableObject* scalar) {
        std::string name;
        if (scalar->GetParameterKind() == kParamResult)
            Generator().DereferenceText(scalar, name);
        return name + LocalName(scalar);
    };
    Generator().AddAssignment(text(variable->GetShadowVariable()), text(variable->GetVariable()));
}

OutPrgSeqExec::OutPrgSeqExec(CExecScopeObject* source) : OutPrgExecScope(kOutPrgSeqExec, source) {}

OutPrgParExec* OutPrgSeqExec::NewParExec(CExecScopeObject* source) { return GetFamily().NewParExec(source); }

OutPrgParExec::OutPrgParExec(CExecScopeObject* source) : OutPrgExecScope(kOutPrgParExec, source) {}
