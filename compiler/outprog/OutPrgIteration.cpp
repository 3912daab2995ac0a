/*
 * Writes an iteration as a counted loop made of a label, an exit test and jumps. Generate marks
 * the positions other code inserts at, sets the counter to 0 and plans the shadows and fused
 * reductions; GenerateBody then writes the groups with the loop head among them, and GenerateEnd
 * the exit test, the copies and the jump back. When variables alternate with their shadows, the
 * body is written twice, the second time with the names swapped. The plans must stand before the
 * body is written, since the loop head starts the fused totals and the end reads the alternating
 * variables. The sequential and parallel blocks at the end only pass their source on.
 */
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

// Empty when the iteration has no index; CountStep then writes no increment.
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
    // The three marks are taken in the order in which their positions stand in the text. The whole
    // loop is written at the middle one, so what is inserted at begin comes before the counter's
    // start value, and what is inserted at end comes after the exit label.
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
    PlanShadows();
    PlanFusedReductions();
    // The call stands before && so that it runs even after an earlier failure; the rest of the
    // text is still written and the failure is kept.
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
    // This may equal or exceed the group count when no group follows, so both callers check for
    // that after their loops.
    return GetInitialGroup();
}

bool OutPrgIteration::GenerateBody() {
    bool result = true;
    CodeGenerator& generator = Generator();
    OutPrgFunction* function = FindEnclosingFunction();
    const std::string where = CounterName() + " " + GetIteration()->GetPositionText();
    const int head = LoopHeadGroup();
    const std::vector<Group>& groups = GetGroups();
    // Groups before the head run once, ahead of the label; those from the head on run in each
    // step. The head group itself is never skipped, even when empty, because it carries the loop
    // head.
    for (int g = 0; g < GetGroupCount(); ++g) {
        // An empty group of the body orders nothing: what follows it is
        // the next group or the exit test, which order themselves.
        if (g > head && groups[static_cast<size_t>(g)].empty())
            continue;
        function->BeginGroup();
        if (g == head)
            result = GenerateStart() && result;
        else if (g == GetInitialGroup())
            generator.AddComment("Initial values of ITERATION " + where);
        else if (g == GetBoundaryGroup())
            generator.AddComment("Boundary values of ITERATION " + where);
        result = GenerateGroup(groups[static_cast<size_t>(g)]) && result;
    }
    // No group was left to carry the loop head. Without this the jump back in GenerateEnd would
    // have no label to go to.
    if (head >= GetGroupCount())
        result = GenerateStart() && result;
    return result;
}

// The increment follows the label, so each jump back counts a step: starting from 0, the first
// step sees 1.
bool OutPrgIteration::GenerateStart() {
    MarkLoopHead();
    PlaceLabel();
    IncrementCounter();
    return true;
}

// Both marks are taken before GenerateStart places the label, so commands inserted there run once
// and not in each step.
void OutPrgIteration::MarkLoopHead() {
    CodeGenerator& generator = Generator();
    FindEnclosingFunction()->SetIterationLoopStart(GetIteration(), generator.MarkInsertPoint());
    loopHeadMark_ = generator.MarkInsertPoint();
    generator.AddComment("ITERATION " + CounterName() + " " + GetIteration()->GetPositionText());
}

bool OutPrgIteration::GenerateEnd(bool withIterationVariables) {
    CodeGenerator& generator = Generator();
    CIteration* iteration = GetIteration();
    // Taken now because the exit test jumps forward to it, but placed last. With alternating
    // variables, a loop that stops after step 3 jumps straight here, while one that stops after
    // step 4 goes to evenExit, copies the shadows back and then falls through to this label.
    const int32_t exitLabel = generator.NewLabel();
    bool result = true;
    GenerateExitStep(exitLabel, withIterationVariables);
    if (withIterationVariables && !alternating_.empty()) {
        // The even steps read the variables where the odd steps wrote them.
        const int32_t evenExit = generator.NewLabel();
        SwapAlternatingNames(true);
        evenStep_ = true;
        result = GenerateSecondStep() && result;
        GenerateExitStep(evenExit, true);
        evenStep_ = false;
        // The names must be back in place before the copies below, which name the variable and its
        // shadow by their own roles.
        SwapAlternatingNames(false);
        GotoLabel();
        // After an even number of steps the newest values stand in the
        // shadows.
        generator.AddLabel(evenExit);
        std::unique_ptr<OutPrgOperator> copier = NewOperator(iteration->GetExitCondition());
        copier->SetParent(this);
        copyBack_ = true;
        for (CIterationVar* var : alternating_)
            CopyArrayVariable(var, copier.get());
        copyBack_ = false;
        AfterCopyBack();
    } else {
        GotoLabel();
    }
    generator.AddComment("END ITERATION " + CounterName() + " " + iteration->GetPositionText());
    generator.AddLabel(exitLabel);
    return result;
}

// The jump comes directly after the test's text and before the copies, so on leaving, the shadows
// have not yet taken the last step's values. Alternating and in-place arrays are left out: the
// first change roles with their shadows, the second share their storage.
void OutPrgIteration::GenerateExitStep(int32_t label, bool withIterationVariables) {
    CodeGenerator& generator = Generator();
    CIteration* iteration = GetIteration();
    BeforeExitTest();
    std::unique_ptr<OutPrgOperator> exitTest = NewOperator(iteration->GetExitCondition());
    exitTest->SetParent(this);
    exitTest->Generate();
    generator.AddGoto(label);
    if (!withIterationVariables)
        return;
    const bool scalars = !CopiesScalarsWithExitTest();
    CVelixObject::ChildIterator it;
    for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it))
        if (var->GetVariable() && var->GetVariable()->GetDomain() && var->GetShadowVariable() && !IsAlternating(var) &&
            !IsInPlace(var))
            CopyArrayVariable(var, exitTest.get());
    for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it))
        if (scalars && var->GetVariable() && !var->GetVariable()->GetDomain() && var->GetShadowVariable())
            CopyScalarVariable(var);
}

// Starts at the head group, so initial and boundary values are not written again. Only the
// counter's increment is repeated, not the label or the marks: the even step is entered by falling
// through from the odd step's exit test.
bool OutPrgIteration::GenerateSecondStep() {
    bool result = true;
    OutPrgFunction* function = FindEnclosingFunction();
    const int head = LoopHeadGroup();
    const std::vector<Group>& groups = GetGroups();
    for (int g = head; g < GetGroupCount(); ++g) {
        if (g > head && groups[static_cast<size_t>(g)].empty())
            continue;
        function->BeginGroup();
        if (g == head)
            IncrementCounter();
        result = GenerateGroup(groups[static_cast<size_t>(g)]) && result;
    }
    if (head >= GetGroupCount())
        IncrementCounter();
    return result;
}

void OutPrgIteration::IncrementCounter() { CountStep(); }

void OutPrgIteration::CountStep(bool headNames) {
    const std::string counter = CounterLocalName();
    if (!counter.empty())
        Generator().AddAssignment(counter, counter + " + 1");
    // Where the counter is set once for all threads, so are the totals.
    StartFusedReductions(headNames);
}

// Keeps the label for GotoLabel, which therefore must come later.
void OutPrgIteration::PlaceLabel() {
    loopLabel_ = Generator().NewLabel();
    Generator().AddLabel(loopLabel_);
}

void OutPrgIteration::GotoLabel() { Generator().AddGoto(loopLabel_); }

// Normally the variable's values go into its shadow, ready to be read as old values in the next
// step; with copyBack_ set, source and target change places. The domain and the operator's indexes
// are the variable's in both directions.
void OutPrgIteration::CopyArrayVariable(CIterationVar* variable, OutPrgOperator* exitOperator) {
    CVariableObject* iterated = variable->GetVariable();
    CVariableObject* shadow = variable->GetShadowVariable();
    exitOperator->SetOperatorIndexes(iterated);
    if (copyBack_)
        exitOperator->CopyOnDomain(LocalName(shadow), iterated->GetDomain(), iterated, true);
    else
        exitOperator->CopyOnDomain(LocalName(iterated), iterated->GetDomain(), shadow, true);
}

void OutPrgIteration::CopyScalarVariable(CIterationVar* variable) {
    // A RESULT parameter is reached through its address in C.
    const auto text = [this](CVariableObject* scalar) {
        // Stays empty except for a RESULT parameter, so other scalars are written by their plain
        // local name.
        std::string name;
        if (FindEnclosingFunction()->GetParameterKind(scalar) == kParamResult)
            Generator().DereferenceText(scalar, name);
        return name + LocalName(scalar);
    };
    Generator().AddAssignment(text(variable->GetShadowVariable()), text(variable->GetVariable()));
}

OutPrgSeqExec::OutPrgSeqExec(CExecScopeObject* source) : OutPrgExecScope(kOutPrgSeqExec, source) {}

std::unique_ptr<OutPrgSeqExec> OutPrgSeqExec::NewSeqExec(CExecScopeObject* source) { return nullptr; }

// The family chooses the class of the parallel block, so a variant can supply its own.
std::unique_ptr<OutPrgParExec> OutPrgSeqExec::NewParExec(CExecScopeObject* source) {
    return GetFamily().NewParExec(source);
}

OutPrgParExec::OutPrgParExec(CExecScopeObject* source) : OutPrgExecScope(kOutPrgParExec, source) {}
