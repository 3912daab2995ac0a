// The OpenMP variant: where the model asks for parallel regions, single
// regions, barriers, private names and loop directives.
#include "outprog/OpenMPVariant.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <map>

#include "basic/CompilerContext.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Commands.h"
#include "model/CallSite.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgOperatorParts.h"

namespace {

// The scope whose declarations a source object sees first.
const CScopeObject* OwnerScopeOf(const CVelixObject* object) {
    for (const CVelixObject* owner = OwnerOf(object); owner; owner = OwnerOf(owner))
        if (const auto* scope = dynamic_cast<const CScopeObject*>(owner))
            return scope;
    return nullptr;
}

bool IsPlainExternal(const CVelixObject* source, const char* name) {
    const CScopeObject* scope = OwnerScopeOf(source);
    return scope && name && scope->IsPlainExternal(name);
}

// Stops at a call that threads may not share: a part or FUNCTION of the
// file, an external that is not PLAIN, LEFT or RIGHT, wherever it stands,
// arguments of reductions and built-ins included (a FUNCTION keeps its
// locals between calls). Notes array arguments passed on a domain, which
// are copied into temporaries that threads would share.
class LocalFormulaVisitor : public CFormulaVisitor {
public:
    explicit LocalFormulaVisitor(const CVelixObject* source) : source_(source) {}

    void VisitFunction(CFormulaFunction* node) override {
        // Reductions and built-ins reach here too, for their arguments.
        if (node->GetKind() != kKindFormulaFunction) {
            CFormulaVisitor::VisitFunction(node);
            return;
        }
        if (!IsPlainExternal(source_, node->GetName())) {
            Stop();
            return;
        }
        CVelixObject::ChildIterator it;
        for (CActualParameter* argument = node->FirstArgument(it); argument; argument = node->NextArgument(it))
            if (argument->GetDomain())
                copiesArguments_ = true;
        CFormulaVisitor::VisitFunction(node);
    }
    void VisitLRFunction(CFormulaLRFunction* node) override { Stop(); }

    bool CopiesArguments() const { return copiesArguments_; }

private:
    const CVelixObject* source_;
    bool copiesArguments_ = false;
};

bool HasMorePoints(CDomainObject* domain) {
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    return std::any_of(indexes.begin(), indexes.end(),
                       [](const CIndexObject* index) { return index->GetLower() < index->GetUpper(); });
}

// The points of the loops that the reductions of a formula run at each point
// of the loop nest around it, nested reductions and reductions side by side
// alike multiplied (more than they cost, never less). Stops at a call, whose
// work is not known, and at a range sized at run time.
class ReductionPointsVisitor : public operator_parts::CallFinder {
public:
    void VisitLRFunction(CFormulaLRFunction* node) override { Stop(); }
    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        CDomainObject* domain = node->GetDomain();
        if (!domain) {
            Stop();
            return;
        }
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        Multiply(indexes);
        CFormulaVisitor::VisitReductionFunction(node);
    }

    // Multiplies the points by those of the ranges.
    void Multiply(const std::vector<CIndexObject*>& indexes) {
        for (const CIndexObject* index : indexes) {
            if (index->IsRunTimeSize()) {
                Stop();
                return;
            }
            // Beyond the threshold the count matters no more.
            points_ = std::min(points_ * std::max<int64_t>(index->GetSize(), 1), kShortLoopPoints);
        }
    }
    int64_t Points() const { return points_; }

private:
    int64_t points_ = 1;
};

// Whether the formula calls what threads may not share.
bool CallsUnshareable(CFormula* formula, const CVelixObject* source) {
    if (!formula)
        return false;
    LocalFormulaVisitor visitor(source);
    visitor.Visit(formula);
    return visitor.IsStopped();
}

// Whether the domain may hold more than one point (a size known only at run
// time may).
bool MayHaveMorePoints(CDomainObject* domain) {
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    return std::any_of(indexes.begin(), indexes.end(), [](const CIndexObject* index) {
        return index->IsRunTimeSize() || index->GetLower() < index->GetUpper();
    });
}

// Finds one function node in a formula and whether it stands inside the
// argument of a reduction.
class CallPlaceVisitor : public CFormulaVisitor {
public:
    explicit CallPlaceVisitor(const CFormulaFunction* call) : call_(call) {}

    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        ++reductions_;
        CFormulaVisitor::VisitReductionFunction(node);
        --reductions_;
    }
    void VisitFunction(CFormulaFunction* node) override {
        if (node == call_) {
            found_ = true;
            inReduction_ = reductions_ > 0;
            Stop();
            return;
        }
        CFormulaVisitor::VisitFunction(node);
    }

    bool Found() const { return found_; }
    bool InReduction() const { return inReduction_; }

private:
    const CFormulaFunction* call_;
    int reductions_ = 0;
    bool found_ = false;
    bool inReduction_ = false;
};

// Whether the call may run once per point: a FOR operator over more points,
// or inside a reduction's argument. A call found nowhere counts as one.
bool CallRunsPerPoint(const CallSite& site) {
    CFormula* formula = nullptr;
    if (const auto* assume = DynCast<COperatorAssume>(site.operatorObject)) {
        for (CDomainObject* domain : assume->GetDomains())
            if (MayHaveMorePoints(domain))
                return true;
        if (site.compute)
            return false;
        formula = assume->GetFormula();
    } else if (const auto* condition = DynCast<CExitCondition>(site.operatorObject)) {
        formula = condition->GetFormula();
    }
    if (!formula || !site.function)
        return true;
    CallPlaceVisitor visitor(site.function);
    visitor.Visit(formula);
    return !visitor.Found() || visitor.InReduction();
}

}  // namespace

bool IsShortLoopNest(const std::vector<CIndexObject*>& indexes, CFormula* formula) {
    ReductionPointsVisitor visitor;
    visitor.Multiply(indexes);
    if (formula && !visitor.IsStopped())
        visitor.Visit(formula);
    return !visitor.IsStopped() && visitor.Points() < kShortLoopPoints;
}

bool IsShortDomainLoop(const CDomainObject* domain, CFormula* formula) {
    std::vector<CIndexObject*> indexes;
    if (domain)
        domain->GetIndexes(indexes);
    return IsShortLoopNest(indexes, formula);
}

std::set<const CPartObject*> UnitsCalledPerPoint(const OutPrgProgram& program) {
    std::map<std::string, const CPartObject*> byName;
    for (const std::unique_ptr<OutPrgFunction>& function : program.GetFunctions())
        if (const CPartObject* part = function->GetPart(); part && part->GetName())
            byName.emplace(part->GetName(), part);
    std::set<const CPartObject*> perPoint;
    // A callee of a unit called per point is called per point too.
    for (bool changed = true; changed;) {
        changed = false;
        for (const std::unique_ptr<OutPrgFunction>& function : program.GetFunctions()) {
            const CPartObject* caller = function->GetPart();
            if (!caller)
                continue;
            for (const CallSite& site : caller->GetCallSites()) {
                const char* name = site.GetName();
                const auto callee = name ? byName.find(name) : byName.end();
                if (callee == byName.end() || perPoint.count(callee->second))
                    continue;
                if (perPoint.count(caller) || CallRunsPerPoint(site)) {
                    perPoint.insert(callee->second);
                    changed = true;
                }
            }
        }
    }
    return perPoint;
}

OpenMPExecType OperatorExecType(CDomainObject* domain, OutPrgOperator& op) {
    const CVelixObject* source = op.GetSource();
    if (const auto* condition = DynCast<CExitCondition>(source))
        return CallsUnshareable(condition->GetFormula(), source) ? OpenMPExecType::kOutsideRegion
                                                                 : OpenMPExecType::kRunsOnce;
    const auto* assume = DynCast<COperatorAssume>(source);
    if (!assume)
        return OpenMPExecType::kRunsOnce;
    bool copies = false;
    // A called external's work is not known: its loops are never short.
    bool mayBeShort = true;
    if (const COperatorCompute* compute = assume->GetCompute()) {
        if (!IsPlainExternal(source, compute->GetName()))
            return OpenMPExecType::kOutsideRegion;
        CVelixObject::ChildIterator it;
        for (CActualParameter* a = compute->FirstActualParameter(it); a; a = compute->NextActualParameter(it))
            copies = copies || a->GetDomain();
        mayBeShort = false;
    } else if (assume->GetFormula()) {
        LocalFormulaVisitor visitor(source);
        visitor.Visit(assume->GetFormula());
        if (visitor.IsStopped())
            return OpenMPExecType::kOutsideRegion;
        copies = visitor.CopiesArguments();
    }
    if (!domain || copies || !HasMorePoints(domain))
        return OpenMPExecType::kRunsOnce;
    if (mayBeShort && IsShortDomainLoop(domain, assume->GetFormula()))
        return OpenMPExecType::kRunsOnce;
    return OpenMPExecType::kWorkShared;
}

// ---- Operators ----

void OpenMPOperatorSteps::BeginOperator(CDomainObject* domain, OutPrgOperator& op) {
    CodeGenerator& generator = op.Generator();
    execType_ = OperatorExecType(domain, op);
    // The first state stands before the comment, so that it holds for the
    // operator's allocations too; a further FOR domain's before its loops.
    const bool atComment = std::exchange(firstDomain_, false);
    if (atComment)
        generator.PushInsertPoint(op.GetCommentMark());
    switch (execType_) {
    case OpenMPExecType::kRunsOnce: generator.AddOpenMP_EnsureNotParallelOrSingle(); break;
    case OpenMPExecType::kWorkShared: generator.AddOpenMP_EnsureParallel(); break;
    case OpenMPExecType::kOutsideRegion: generator.AddOpenMP_EnsureNotParallel(); break;
    }
    if (atComment)
        generator.PopInsertPoint();
}

void OpenMPOperatorSteps::EndOperator(OutPrgOperator& op) {
    EmitLoopDirectives(op.Generator());
    if (closeSingleAfter_)
        op.Generator().AddOpenMP_EnsureNotSingle();
}

bool OpenMPOperatorSteps::IsActive() const {
    return execType_ == OpenMPExecType::kWorkShared || sharedReduction_ || shadowCopyMode_;
}

void OpenMPOperatorSteps::OnOpenLoops() {
    // Loops that every thread runs whole belong to no nest; Fortran makes
    // their variables private.
    if (!IsActive() || columnLoops_ == OutPrgOperator::ColumnLoops::kEveryThread)
        return;
    if (loopNestState_ == 0) {
        loopNestState_ = 1;
        loopNestDepth_ = 0;
    } else {
        ++loopNestDepth_;
    }
}

void OpenMPOperatorSteps::OnLoop(CIndexObject* index, OutPrgOperator& op) {
    CodeGenerator& generator = op.Generator();
    if (columnLoops_ == OutPrgOperator::ColumnLoops::kEveryThread)
        return;
    switch (loopNestState_) {
    case 0:
        // A loop of one thread: its variable is private to the single region.
        generator.AddOpenMP_AddLocalPrivateVar(op.LocalName(index));
        break;
    case 1: {
        // The work-shared loop: its own variable is private anyway.
        OpenMPLoopDirective directive;
        directive.position = generator.MarkInsertPoint();
        directive.staticSchedule = columnLoops_ == OutPrgOperator::ColumnLoops::kRowsShared;
        pendingDirectives_.push_back(directive);
        loopNestState_ = 2;
        break;
    }
    default: pendingDirectives_.back().privateNames.Add(op.LocalName(index)); break;
    }
}

void OpenMPOperatorSteps::OnCloseLoops(OutPrgOperator& op) {
    if (loopNestState_ == 0 || columnLoops_ == OutPrgOperator::ColumnLoops::kEveryThread)
        return;
    if (loopNestDepth_ > 0) {
        --loopNestDepth_;
        return;
    }
    if (loopNestState_ == 2)
        op.Generator().AddOpenMP_EndDo();
    loopNestState_ = 0;
}

OpenMPLoopDirective* OpenMPOperatorSteps::OpenDirective() {
    return loopNestState_ == 2 && !pendingDirectives_.empty() ? &pendingDirectives_.back() : nullptr;
}

void OpenMPOperatorSteps::AddPrivateToLoops(const std::string& name) {
    if (OpenMPLoopDirective* directive = OpenDirective())
        directive->privateNames.Add(name);
}

void OpenMPOperatorSteps::EmitLoopDirectives(CodeGenerator& generator) {
    for (const OpenMPLoopDirective& directive : pendingDirectives_) {
        generator.PushInsertPoint(directive.position);
        generator.AddOpenMP_Do(directive.privateNames.Names(), directive.reductions, directive.staticSchedule);
        generator.PopInsertPoint();
    }
    pendingDirectives_.clear();
}

bool OpenMPOperatorSteps::GenerateExitTest(OutPrgOperator& op) {
    CodeGenerator& generator = op.Generator();
    OpenMPIterationSteps* iteration = OpenMPIterationSteps::OfParent(&op);
    const bool serial = !iteration || iteration->HasSerialBody();
    const auto* condition = Cast<CExitCondition>(op.GetSource());
    std::string text;
    const bool result = condition->GetFormula() && op.ConditionText(condition->GetFormula(), text);
    auto* scope = dynamic_cast<OutPrgExecScope*>(op.GetParent());
    assert(scope && "an exit test lies in its iteration");
    const std::string flag = scope->DeclareLocalVariable(kTypeCodeLogical, "ExitCnd");
    if (serial) {
        generator.AddOpenMP_EnsureNotParallel();
    } else {
        // One thread sets the flag; every thread reads it after the barrier.
        generator.AddOpenMP_EnsureNotParallelOrSingle();
        generator.AddOpenMP_SetWait();
    }
    generator.AddAssignment(flag, text);
    if (!serial) {
        iteration->AfterExitFlag(generator, flag);
        generator.AddOpenMP_EnsureParallel();
    }
    generator.AddIf(flag);
    return result;
}

void OpenMPOperatorSteps::BeginCopy(OutPrgOperator& op) {
    // Other copies (RESULT arguments back into their variables) stay where
    // their operator runs.
    if (shadowCopyMode_)
        op.Generator().AddOpenMP_EnsureParallel();
}

bool OpenMPOperatorSteps::SharesReduction(const std::vector<CIndexObject*>& indexes, CFormula* reduced) {
    // Inside a loop nest the reduction belongs to each point of the nest; an
    // operator that calls what threads may not share keeps its loops to one
    // thread, and so does a short nest.
    const bool hasLoops = std::any_of(indexes.begin(), indexes.end(), operator_parts::IsLoopIndex);
    const bool shared = hasLoops && execType_ == OpenMPExecType::kRunsOnce && loopNestState_ == 0 && openBlocks_ == 0 &&
                        !shadowCopyMode_ && !IsShortLoopNest(indexes, reduced);
    reductionMode_ = reductionMode_ || shared;
    return shared;
}

void OpenMPOperatorSteps::BeforeReductionLoops(const OutPrgOperator::ReductionParts& parts, OutPrgOperator& op) {
    if (!parts.shared)
        return;
    sharedReduction_ = true;
    op.Generator().AddOpenMP_SetWait();
    op.Generator().AddOpenMP_EnsureParallel();
}

void OpenMPOperatorSteps::ReductionLoopsOpened(const OutPrgOperator::ReductionParts& parts) {
    OpenMPLoopDirective* directive = OpenDirective();
    if (!directive)
        return;
    if (parts.shared) {
        // MIN and MAX too: both languages have their reduction clauses.
        const OpenMPReduction reduction{parts.total, parts.kind};
        if (std::find(directive->reductions.begin(), directive->reductions.end(), reduction) ==
            directive->reductions.end())
            directive->reductions.push_back(reduction);
    } else {
        directive->privateNames.Add(parts.total);
    }
    for (const std::string& name : {parts.tmp, parts.first})
        if (!name.empty())
            directive->privateNames.Add(name);
}

void OpenMPOperatorSteps::ReductionLoopsClosed(const OutPrgOperator::ReductionParts& parts, OutPrgOperator& op) {
    if (!parts.shared)
        return;
    sharedReduction_ = false;
    // The statement that reads the result runs once again.
    op.Generator().AddOpenMP_EnsureNotParallelOrSingle();
}

void OpenMPOperatorSteps::AroundAllocations(OutPrgOperator& op, CommandPosition before, CommandPosition after,
                                            bool release) {
    const bool allocates = std::any_of(std::next(before), after, [](const std::unique_ptr<Command>& command) {
        return dynamic_cast<const CommandAllocate*>(command.get()) ||
               dynamic_cast<const CommandDeallocate*>(command.get());
    });
    if (!allocates)
        return;
    CodeGenerator& generator = op.Generator();
    generator.PushInsertPoint(before);
    generator.AddOpenMP_PushState();
    // A release waits until every thread has left the operator's loops.
    if (release)
        generator.AddOpenMP_SetWait();
    generator.AddOpenMP_EnsureNotParallelOrSingle();
    generator.PopInsertPoint();
    generator.PushInsertPoint(after);
    generator.AddOpenMP_SetWait();
    generator.AddOpenMP_PopState();
    generator.PopInsertPoint();
}

bool OpenMPOperator::GenerateForDomain(CDomainObject* domain) {
    if (!UsesOpenMP())
        return OutPrgOperator::GenerateForDomain(domain);
    BeginOperator(domain, *this);
    const bool result = OutPrgOperator::GenerateForDomain(domain);
    EndOperator(*this);
    return result;
}

bool OpenMPOperator::OpenIndexLoops(const std::vector<CIndexObject*>& indexes, std::vector<CFormula*> conditions,
                                    std::vector<bool> negations, OpenedList& opened) {
    if (UsesOpenMP())
        OnOpenLoops();
    const size_t before = opened.size();
    const bool result = OutPrgOperator::OpenIndexLoops(indexes, std::move(conditions), std::move(negations), opened);
    AddOpenBlocks(static_cast<std::ptrdiff_t>(opened.size() - before));
    return result;
}

bool OpenMPOperator::CloseLoops(OpenedList& opened) {
    AddOpenBlocks(-static_cast<std::ptrdiff_t>(opened.size()));
    const bool result = OutPrgOperator::CloseLoops(opened);
    if (UsesOpenMP())
        OnCloseLoops(*this);
    return result;
}

bool OpenMPOperator::GenerateFor(CIndexObject* index) {
    if (UsesOpenMP())
        OnLoop(index, *this);
    return OutPrgOperator::GenerateFor(index);
}

bool OpenMPOperator::SharesFusedLoops() { return UsesOpenMP() && GetExecType() == OpenMPExecType::kWorkShared; }

bool OpenMPOperator::MayAccumulateInTarget() {
    // The threads' loops over the rows give each the same rows only where
    // the target has one index.
    if (!UsesOpenMP())
        return !Generator().IsCLanguage();
    const auto* assume = DynCast<COperatorAssume>(GetSource());
    return !Generator().IsCLanguage() && GetExecType() == OpenMPExecType::kWorkShared && assume &&
           std::all_of(assume->GetDomains().begin(), assume->GetDomains().end(),
                       [](const CDomainObject* domain) { return IndexesOf(domain).size() == 1; });
}

bool OpenMPOperator::SharesColumnRows() { return UsesOpenMP() && GetExecType() == OpenMPExecType::kWorkShared; }

void OpenMPOperator::SetColumnLoops(ColumnLoops loops) { OpenMPOperatorSteps::SetColumnLoops(loops); }

bool OpenMPOperator::SharesReduction(const std::vector<CIndexObject*>& indexes, CFormula* reduced) {
    return UsesOpenMP() && OpenMPOperatorSteps::SharesReduction(indexes, reduced);
}

void OpenMPOperator::BeforeReductionLoops(const ReductionParts& parts) {
    if (UsesOpenMP())
        OpenMPOperatorSteps::BeforeReductionLoops(parts, *this);
}

void OpenMPOperator::ReductionLoopsOpened(const ReductionParts& parts) {
    if (UsesOpenMP())
        OpenMPOperatorSteps::ReductionLoopsOpened(parts);
}

void OpenMPOperator::ReductionLoopsClosed(const ReductionParts& parts) {
    if (UsesOpenMP())
        OpenMPOperatorSteps::ReductionLoopsClosed(parts, *this);
}

bool OpenMPOperator::CopyOnDomain(const std::string& name, CDomainObject* domain, CVariableObject* variable,
                                  bool sourceHasAllDimensions) {
    if (UsesOpenMP())
        BeginCopy(*this);
    return OutPrgOperator::CopyOnDomain(name, domain, variable, sourceHasAllDimensions);
}

// What is read is there for every thread, and what is written was computed
// by all of them, once the statement's single region ends with a barrier.
bool OpenMPOperator::GenerateInput() {
    Generator().AddOpenMP_SetWait();
    return OutPrgOperator::GenerateInput();
}

bool OpenMPOperator::GenerateOutput() {
    Generator().AddOpenMP_SetWait();
    return OutPrgOperator::GenerateOutput();
}

bool OpenMPOperator::GenerateIf() { return UsesOpenMP() ? GenerateExitTest(*this) : OutPrgOperator::GenerateIf(); }

bool OpenMPOperator::GenerateAllocations() {
    const CommandPosition before = Generator().MarkInsertPoint();
    const bool result = OutPrgOperator::GenerateAllocations();
    if (UsesOpenMP())
        AroundAllocations(*this, before, Generator().MarkInsertPoint(), false);
    return result;
}

bool OpenMPOperator::GenerateDeallocations() {
    const CommandPosition before = Generator().MarkInsertPoint();
    const bool result = OutPrgOperator::GenerateDeallocations();
    if (UsesOpenMP())
        AroundAllocations(*this, before, Generator().MarkInsertPoint(), true);
    return result;
}

// ---- Iterations ----

void OpenMPIterationSteps::ScanBody(OutPrgIteration& iteration) {
    serialBody_ = false;
    const auto& groups = iteration.GetGroups();
    for (size_t g = static_cast<size_t>(std::max(iteration.LoopHeadGroup(), 0)); g < groups.size(); ++g) {
        for (const std::unique_ptr<OutPrgExecItem>& item : groups[g]) {
            auto* op = dynamic_cast<OutPrgOperator*>(item->AsObject());
            if (!op) {
                serialBody_ = true;
                return;
            }
            std::vector<CDomainObject*> domains;
            if (const auto* assume = DynCast<COperatorAssume>(op->GetSource()))
                domains.assign(assume->GetDomains().begin(), assume->GetDomains().end());
            if (domains.empty())
                domains.push_back(nullptr);
            for (CDomainObject* domain : domains) {
                if (OperatorExecType(domain, *op) == OpenMPExecType::kOutsideRegion) {
                    serialBody_ = true;
                    return;
                }
            }
        }
    }
    const CExitCondition* condition = iteration.GetIteration()->GetExitCondition();
    serialBody_ = condition && CallsUnshareable(condition->GetFormula(), condition);
    // A loop that would share no work among the threads runs on one thread
    // outside any region: its steps would only wait at barriers.
    serialBody_ = serialBody_ || RunsOnOneThread(iteration);
}

// Whether every loop of the steps is short (IsShortLoopNest): the body's
// operators, the exit test and the arrays copied into their shadows at every
// step. A call, whose work is not known, counts as long.
bool OpenMPIterationSteps::RunsOnOneThread(OutPrgIteration& iteration) {
    const auto& groups = iteration.GetGroups();
    for (size_t g = static_cast<size_t>(std::max(iteration.LoopHeadGroup(), 0)); g < groups.size(); ++g) {
        for (const std::unique_ptr<OutPrgExecItem>& item : groups[g]) {
            auto* op = dynamic_cast<OutPrgOperator*>(item->AsObject());
            if (!op)
                return false;
            const auto* assume = DynCast<COperatorAssume>(op->GetSource());
            if (!assume)
                continue;
            if (assume->GetCompute())
                return false;
            if (assume->GetDomains().empty() && !IsShortDomainLoop(nullptr, assume->GetFormula()))
                return false;
            for (CDomainObject* domain : assume->GetDomains()) {
                if (!IsShortDomainLoop(domain, assume->GetFormula()))
                    return false;
            }
        }
    }
    CIteration* source = iteration.GetIteration();
    const CExitCondition* condition = source->GetExitCondition();
    if (condition && !IsShortDomainLoop(nullptr, condition->GetFormula()))
        return false;
    CVelixObject::ChildIterator it;
    for (CIterationVar* var = source->FirstIterationVar(it); var; var = source->NextIterationVar(it)) {
        CVariableObject* variable = var->GetVariable();
        if (variable && variable->GetDomain() && var->GetShadowVariable() && !iteration.IsAlternating(var) &&
            !IsShortCopy(variable))
            return false;
    }
    return true;
}

bool IsShortCopy(CVariableObject* variable) {
    return !variable->GetDomain() || IsShortDomainLoop(variable->GetDomain(), nullptr);
}

void OpenMPIterationSteps::BeforeLoopLabel(OutPrgIteration& iteration) {
    // With a parallel body the whole loop lies in one region, and every
    // thread runs the loop control.
    CodeGenerator& generator = iteration.Generator();
    generator.PushInsertPoint(iteration.GetLoopHeadMark());
    if (serialBody_)
        generator.AddOpenMP_EnsureNotParallel();
    else
        generator.AddOpenMP_EnsureParallel();
    generator.PopInsertPoint();
}

void OpenMPIterationSteps::BeforeCounter(CodeGenerator& generator) {
    // One thread counts, and the step starts once every thread is here.
    generator.AddOpenMP_EnsureNotParallelOrSingle();
    generator.AddOpenMP_SetWait();
}

void OpenMPIterationSteps::BeforeJumpBack(CodeGenerator& generator) {
    if (serialBody_)
        generator.AddOpenMP_EnsureNotParallel();
    else
        generator.AddOpenMP_EnsureParallel();
}

void OpenMPIterationSteps::BeforeArrayCopy(CodeGenerator& generator, OutPrgOperator& op) {
    generator.AddOpenMP_EnsureParallel();
    if (OpenMPOperatorSteps* steps = OpenMPOperatorSteps::Of(&op))
        steps->SetShadowCopyMode(true);
}

void OpenMPIterationSteps::AfterArrayCopy(CodeGenerator& generator, OutPrgOperator& op) {
    if (OpenMPOperatorSteps* steps = OpenMPOperatorSteps::Of(&op)) {
        steps->EmitLoopDirectives(generator);
        steps->SetShadowCopyMode(false);
    }
}

void OpenMPIterationSteps::BeforeScalarCopy(CodeGenerator& generator) {
    generator.AddOpenMP_EnsureNotParallelOrSingle();
}

bool OpenMPIteration::Generate() {
    if (!UsesOpenMP())
        return OpenMPCommonIteration::Generate();
    Generator().AddOpenMP_EnsureNotParallel();
    return OpenMPCommonIteration::Generate();
}

// The barriers of an iteration whose parallel body alternates its arrays with
// their shadows. A step writes: the body, whose work-shared loops wait where a
// later group reads what they wrote; the single region of the exit test, after
// a barrier that ends the body (BeforeExitTest asks it of the body's last
// work share, which a reduction loop keeps anyway); the jump out when the
// flag is set. The flag is read by every thread after the barrier at the end
// of that single region, and the single region itself also copies the scalars
// into their shadows, counts the next step and starts its fused totals when
// the flag is not set. That ordering is sound because:
// - nothing of the body runs while the single region does (the barrier before
//   it), and nothing of the next step starts before every thread left it
//   (the barrier at its end), so the counter, the scalar shadows and the
//   totals change where no thread reads or combines them;
// - the odd and the even steps have flags and totals of their own, so a flag
//   or a total is written again only in the next step of its parity, after
//   the single region of the other parity, whose barrier every thread reaches
//   only after it read the flag and left the loops that combine the total;
// - the first step is counted before the loop label, in a single region that
//   waits, so the steps that follow need no barrier at the loop head. The
//   jump back waits for the last work share of the even step (the copies of
//   arrays that do not alternate), since the label's own predecessor in the
//   text is not the jump.
// A loop that copies all its arrays has one flag and one set of totals: its
// loop head keeps the single region that counts each step and waits, which
// orders the reading of the flag before its next write.
bool OpenMPIteration::GenerateBody() {
    if (!UsesOpenMP())
        return OpenMPCommonIteration::GenerateBody();
    ScanBody(*this);
    countsInExitTest_ = !HasSerialBody() && !alternating_.empty();
    return OpenMPCommonIteration::GenerateBody();
}

bool OpenMPIteration::GenerateStart() {
    if (!UsesOpenMP())
        return OpenMPCommonIteration::GenerateStart();
    CodeGenerator& generator = Generator();
    // What other steps insert at the loop start runs once, outside a region.
    generator.AddOpenMP_EnsureNotParallel();
    if (!countsInExitTest_)
        return OpenMPCommonIteration::GenerateStart();
    // The first step is counted before the label; the exit tests count the
    // others.
    MarkLoopHead();
    BeforeLoopLabel(*this);
    BeforeCounter(generator);
    CountStep();
    generator.AddOpenMP_EnsureParallel();
    OpenMPCommonIteration::PlaceLabel();
    return true;
}

void OpenMPIteration::AfterExitFlag(CodeGenerator& generator, const std::string& flag) {
    if (!countsInExitTest_)
        return;
    CIteration* iteration = GetIteration();
    std::vector<CIterationVar*> scalars;
    CVelixObject::ChildIterator it;
    for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it))
        if (var->GetVariable() && !var->GetVariable()->GetDomain() && var->GetShadowVariable())
            scalars.push_back(var);
    if (scalars.empty() && CounterLocalName().empty() && fused_.empty())
        return;
    // After the last step the shadows keep the values of the step before,
    // and the counter the number of steps.
    generator.AddIfThen(flag, true);
    for (CIterationVar* var : scalars)
        OpenMPCommonIteration::CopyScalarVariable(var);
    // The even steps' exit starts the totals of the odd steps again.
    CountStep(evenStep_);
    generator.AddEndIf();
}

// The exit test's single region waits; the body's last work share needs its
// own barrier only when the test touches what the body may still be doing.
void OpenMPIteration::BeforeExitTest() { Generator().AddOpenMP_SetWaitIfTouched(); }

bool OpenMPIteration::GenerateEnd(bool withIterationVariables) {
    const bool result = OpenMPCommonIteration::GenerateEnd(withIterationVariables);
    if (UsesOpenMP())
        Generator().AddOpenMP_EnsureNotParallel();
    return result;
}

void OpenMPIteration::PlaceLabel() {
    if (UsesOpenMP())
        BeforeLoopLabel(*this);
    OpenMPCommonIteration::PlaceLabel();
}

void OpenMPIteration::IncrementCounter() {
    // Counted before the label and in the exit tests.
    if (countsInExitTest_)
        return;
    if (UsesOpenMP())
        BeforeCounter(Generator());
    OpenMPCommonIteration::IncrementCounter();
}

void OpenMPIteration::GotoLabel() {
    // Every thread finishes the step's copies before any starts the next
    // step: the next step reads the shadows (the odd step of an alternating
    // loop reads the arrays that the even step copied), and its first single
    // region may already set the exit flag that a late thread of this step
    // has still to read.
    if (countsInExitTest_ || UsesOpenMP())
        Generator().AddOpenMP_SetWait();
    if (UsesOpenMP())
        BeforeJumpBack(Generator());
    OpenMPCommonIteration::GotoLabel();
}

void OpenMPIteration::CopyArrayVariable(CIterationVar* variable, OutPrgOperator* exitOperator) {
    if (!UsesOpenMP()) {
        OpenMPCommonIteration::CopyArrayVariable(variable, exitOperator);
        return;
    }
    // A short copy runs on one thread, in the single region of the scalar
    // copies where a region is open.
    if (IsShortCopy(variable->GetVariable())) {
        Generator().AddOpenMP_EnsureNotParallelOrSingle();
        OpenMPCommonIteration::CopyArrayVariable(variable, exitOperator);
        return;
    }
    BeforeArrayCopy(Generator(), *exitOperator);
    OpenMPCommonIteration::CopyArrayVariable(variable, exitOperator);
    AfterArrayCopy(Generator(), *exitOperator);
}

void OpenMPIteration::CopyScalarVariable(CIterationVar* variable) {
    if (UsesOpenMP())
        BeforeScalarCopy(Generator());
    OpenMPCommonIteration::CopyScalarVariable(variable);
}

// ---- Units ----

bool OpenMPProgram::Build() {
    const bool result = OutPrgProgram::Build();
    calledPerPoint_ = UnitsCalledPerPoint(*this);
    return result;
}

bool OpenMPFunction::RunsSerially() {
    if (serial_ == 0) {
        const auto* program = dynamic_cast<const OpenMPProgram*>(FindProgram());
        serial_ = program && program->IsCalledPerPoint(GetPart()) ? 1 : 2;
    }
    return serial_ == 1;
}

bool InRegionsUnit(OutPrgObject& object) {
    auto* function = dynamic_cast<OpenMPFunction*>(object.FindEnclosingFunction());
    return !function || !function->RunsSerially();
}

bool OpenMPFunction::BeginGroup() {
    Generator().AddOpenMP_SetWait();
    return true;
}

bool OpenMPFunction::GenerateBody() {
    const bool result = OutPrgFunction::GenerateBody();
    Generator().AddOpenMP_EnsureNotParallel();
    return result;
}
