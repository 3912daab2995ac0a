/*
 * Generates C or Fortran programs whose work is shared between MPI processes, with OpenMP threads
 * or CUDA linkage where the target asks for them. After the base build, the program finds which
 * processes run each unit and which units hold just their own blocks of distributed arrays, and
 * drops blocks along the calls until caller and callee agree. These decisions steer the generation
 * of each function: its array and loop bounds, the scatter and gather of its parameters and the
 * wake-up of waiting processes. Rank, coordinates and loop limits are computed once, at the mark
 * bodyStart_, which must be set before the body is generated.
 */
#include "outprog/MPIVariant.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "basic/TargetLanguage.h"
#include "codegen/CLexical.h"
#include "codegen/CodeGenerator.h"
#include "model/CallSite.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgOperatorParts.h"

namespace {

// Every object below the root, the root included.
std::vector<const CVelixObject*> Descendants(const CVelixObject* root) {
    std::vector<const CVelixObject*> found;
    std::vector<const CVelixObject*> pending = {root};
    while (!pending.empty()) {
        // Taking from the back makes this a depth-first walk that meets the last child first, so
        // the result is not in source order and callers must not count on one.
        const CVelixObject* object = pending.back();
        pending.pop_back();
        found.push_back(object);
        for (const CVelixObject* child : object->GetChildren())
            pending.push_back(child);
    }
    return found;
}

// The formal parameters of a part, in order.
std::vector<CVariableRef*> FormalParametersOf(const CPartObject* part) {
    std::vector<CVariableRef*> parameters;
    CVelixObject::ChildIterator it;
    for (CVariableRef* parameter = part->FirstFormalParameter(it); parameter; parameter = part->NextFormalParameter(it))
        parameters.push_back(parameter);
    return parameters;
}

// The points of an array of these dimensions, 1 for a scalar.
int64_t PointCount(const BoundsList& bounds) {
    // The product is kept in 64 bits, because a few dimensions together can pass the 32-bit range.
    // Dimensions with counts 10 and 5 give 50; an empty list leaves the starting 1.
    int64_t count = 1;
    for (const IndexBounds& each : bounds)
        count *= each.GetCount();
    return count;
}

// The part of the file that a call reaches, or null for an external or a
// built-in function.
const CPartObject* CalleePart(const CallSite& call) {
    // A call site names its callee either through a COMPUTE statement or through a function in a
    // formula. Without the first, the second is used unchecked, so a call site must have one of
    // them.
    const CVelixObject* callee =
        call.compute ? call.compute->GetIdentifierRef().GetObject() : call.function->GetCallee();
    return callee && IsPartKind(callee->GetKind()) ? static_cast<const CPartObject*>(callee) : nullptr;
}

}  // namespace

// ---- Program ----

MPIProgram::MPIProgram(CProgramObject* program, const ProgramFamily& family, CodeGenerator& generator,
                       const CompilerContext& options)
    : OutPrgProgram(program, family, generator, options),
      withOpenMP_(GetTargetInfo(options.GetTarget()).openMPSwitch),
      withCUDA_(GetTargetInfo(options.GetTarget()).cudaSwitch) {}

// The order of the steps matters: the base build supplies the units, FindRunningProcesses gives
// them the process sets that CanHoldBlocks asks for, and CheckSharedInput needs the final answer
// of DecideBlocks on who holds blocks.
bool MPIProgram::Build() {
    bool result = OutPrgProgram::Build();
    // Under the CUDA switch every unit has C linkage, its prototype too.
    for (const std::unique_ptr<OutPrgFunction>& function : GetFunctions())
        if (withCUDA_ && function->GetPart()->GetKind() != kKindMainPart)
            function->SetLinkage(1);
    // The call stands before the earlier result, so that the step runs and reports its errors even
    // when something has failed already.
    result = FindRunningProcesses() && result;
    DecideBlocks();
    result = CheckSharedInput() && result;
    if (withOpenMP_)
        calledPerPoint_ = UnitsCalledPerPoint(*this);
    return result;
}

// Starts from what each unit could do by itself and takes blocks away until caller and callee
// agree at every COMPUTE call. Blocks are not given back here, so a single call that does not fit
// can pull a whole chain of units back to whole arrays.
void MPIProgram::DecideBlocks() {
    std::map<const CPartObject*, MPIFunction*> functions;
    for (const std::unique_ptr<OutPrgFunction>& unit : GetFunctions()) {
        auto* function = static_cast<MPIFunction*>(unit.get());
        // Every unit is prepared before the first comparison, because PassesBlocks reads the
        // callee's grid and block layout as well as the caller's.
        function->PrepareBlocks();
        functions[function->GetPart()] = function;
    }
    // A drop can spoil a call that was accepted earlier in the round, so the calls are gone
    // through again. A round that sets changed has called DropBlocks on a unit that still held
    // blocks, and as their number only shrinks, the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [part, caller] : functions) {
            for (const CallSite& call : part->GetCallSites()) {
                // Function calls in formulas keep a unit whole by themselves.
                if (!call.compute)
                    continue;
                // The callee stays null when the call leaves the file. A caller that works whole
                // does not mind; one that holds blocks has to drop them, since nothing tells how
                // the external function lays out its arrays.
                const CPartObject* calleePart = CalleePart(call);
                const auto found = calleePart ? functions.find(calleePart) : functions.end();
                MPIFunction* callee = found != functions.end() ? found->second : nullptr;
                // A DISTRIBUTION part takes whole parameters from the root.
                if (callee && callee->TakesWholeParameters())
                    continue;
                // A caller with whole arrays cannot serve a callee that expects blocks. The callee
                // gives way here, and its own callees follow when their calls are looked at again.
                if (!caller->HoldsBlocks()) {
                    if (callee && callee->HoldsBlocks()) {
                        callee->DropBlocks();
                        changed = true;
                    }
                    continue;
                }
                if (callee && callee->HoldsBlocks() && caller->PassesBlocks(call, *callee))
                    continue;
                // Both sides drop together: if A passes blocks to B but their layouts differ,
                // leaving either one on blocks would make the array at the call mean different
                // elements to the two.
                caller->DropBlocks();
                if (callee)
                    callee->DropBlocks();
                changed = true;
            }
        }
    }
}

// A linear search by identity. The result is null for a part that has no unit in this program,
// which PassedFlat takes as a callee it knows nothing about.
MPIFunction* MPIProgram::UnitOf(const CVelixObject* part) const {
    for (const std::unique_ptr<OutPrgFunction>& unit : GetFunctions())
        if (unit->GetPart() == part)
            return static_cast<MPIFunction*>(unit.get());
    return nullptr;
}

// Spreads sets of flags along the calls from the main part, then from units that nothing has
// reached yet. A root-only main part that calls a DISTRIBUTION part P marks P as run by all
// processes through the dispatch; an ordinary part called by P inherits both flags. A DISTRIBUTION
// part called from P is an error, because the other processes are already at work there and do not
// wait for a flag.
bool MPIProgram::FindRunningProcesses() {
    std::map<const CPartObject*, MPIFunction*> functions;
    MPIFunction* main = nullptr;
    for (const std::unique_ptr<OutPrgFunction>& unit : GetFunctions()) {
        auto* function = static_cast<MPIFunction*>(unit.get());
        functions[function->GetPart()] = function;
        if (function->GetPart()->GetKind() == kKindMainPart && !main)
            main = function;
    }
    bool result = true;
    // Keyed by the calling object and the kind of message, so that a call met again with further
    // flags is reported once for each kind.
    std::set<std::pair<const CVelixObject*, int>> reported;
    std::vector<std::pair<MPIFunction*, int>> pending;
    // A unit is queued only when the call brings a flag it does not have yet. That keeps recursive
    // parts from circling for ever: the flags are few and are only added.
    const auto reach = [&pending](MPIFunction* function, int runsOn) {
        if ((function->GetRunsOn() | runsOn) == function->GetRunsOn())
            return;
        function->AddRunsOn(runsOn);
        pending.emplace_back(function, runsOn);
    };
    // Without a distribution type the main part's body is the root's work while the others wait in
    // the dispatch loop that GenerateBody writes; otherwise all processes run it from the start.
    if (main)
        reach(main, main->GetPart()->GetDistributionType() == kDistributionNone ? kMPIRunsOnRoot : kMPIRunsOnAll);
    // After the units that the main part reaches, those of the DISTRIBUTION
    // parts it does not reach, whose callers are in another file: the root
    // alone may call such a part, whose call wakes the other processes for it
    // through the dispatch. Then the other units that nothing reaches, whose
    // callers in another file may run on the root alone or on all processes:
    // they are written for both.
    int seeded = 0;
    // The two seedings happen when the queue has run dry. What the first one reaches is drained
    // before the second looks for units still without flags, so helpers of a DISTRIBUTION part are
    // not mistaken for units with unknown callers.
    while (!pending.empty() || seeded < 2) {
        if (pending.empty()) {
            // The first time round seeded is 0 and picks the DISTRIBUTION parts, the second time
            // it is 1 and picks the rest; the increment also ends the outer loop.
            const bool distribution = seeded++ == 0;
            for (const auto& [part, function] : functions) {
                if (function->GetRunsOn() != kMPIRunsOnNone || part->GetKind() == kKindMainPart ||
                    (part->GetDistributionType() == kDistribution) != distribution)
                    continue;
                // The flag kMPIRunsOnElsewhere travels on to callees and turns off the error
                // below, since a unit with unknown callers is not certain to run on all processes.
                reach(function, distribution ? kMPIRunsOnAll | kMPIRunsOnDispatch
                                             : kMPIRunsOnRoot | kMPIRunsOnAll | kMPIRunsOnElsewhere);
            }
            continue;
        }
        const auto [caller, runsOn] = pending.back();
        pending.pop_back();
        for (const CallSite& call : caller->GetPart()->GetCallSites()) {
            const CPartObject* part = CalleePart(call);
            const auto callee = part ? functions.find(part) : functions.end();
            if (callee == functions.end())
                continue;
            // An ordinary callee runs just where its caller does, so it takes over the caller's
            // flags unchanged, the one for the dispatch and the one for unknown callers included.
            if (part->GetDistributionType() != kDistribution) {
                reach(callee->second, runsOn);
                continue;
            }
            // A DISTRIBUTION part wakes the other processes from the root.
            const CVelixObject* where = call.GetObject();
            const std::string name = part->GetIdentifierRef().GetNameOrEmpty();
            // Called where all processes run is an error only where they
            // surely do.
            if ((runsOn & kMPIRunsOnAll) && !(runsOn & kMPIRunsOnElsewhere) &&
                reported.emplace(where, kMPIRunsOnAll).second) {
                where->ReportError(kMsgDistributionWakeUpUnreceived, {name});
                result = false;
            }
            if ((runsOn & kMPIRunsOnRoot) && reported.emplace(where, kMPIRunsOnRoot).second)
                where->ReportWarning(kMsgDistributionNeedsDispatch, {name});
            // The body of a DISTRIBUTION part runs on all processes whoever calls it. The dispatch
            // flag is added only for a call that the root can make, because that is the call that
            // has to wake the others.
            reach(callee->second, kMPIRunsOnAll | ((runsOn & kMPIRunsOnRoot) ? kMPIRunsOnDispatch : 0));
        }
    }
    return result;
}

// Refuses input from a file that the program also writes, in units where several processes would
// read it for themselves: one process could read before another has finished writing. The check
// compares file names over the whole program and takes no account of which statement comes first.
bool MPIProgram::CheckSharedInput() {
    std::set<std::string> written;
    for (const CVelixObject* object : Descendants(GetProgram())) {
        if (object->GetKind() != kKindOutput)
            continue;
        // The cast relies on output statements having the same class as input statements. An empty
        // name is left out of the set, so an input without a file name matches nothing.
        const std::string& file = static_cast<const COperatorInput*>(object)->GetFileName();
        if (!file.empty())
            written.insert(file);
    }
    bool result = true;
    // Where the root reads for all processes, it reads what it wrote before:
    // so it does in a unit that all of them run from the start, and in one
    // that holds blocks, whose input the root reads and sends.
    for (const std::unique_ptr<OutPrgFunction>& unit : GetFunctions()) {
        const auto* function = static_cast<MPIFunction*>(unit.get());
        // HoldsBlocks has its final value only after DecideBlocks; asked earlier, this would skip
        // units that lose their blocks later.
        if (!function->RunsOnAll() || function->RunsOnAllAlone() || function->HoldsBlocks())
            continue;
        for (const CVelixObject* object : Descendants(unit->GetPart())) {
            if (object->GetKind() != kKindInput)
                continue;
            if (written.count(static_cast<const COperatorInput*>(object)->GetFileName())) {
                object->ReportError(kMsgNotSupported);
                result = false;
            }
        }
    }
    return result;
}

// ---- Function ----

MPIProgram& MPIFunction::Program() const { return *static_cast<MPIProgram*>(GetProgramObject()); }

// Depends on the list of units called per point, which Build fills last, so it is a question for
// generation time. A unit called for single points opens no threads of its own, as its caller's
// loop may already be running on them.
bool MPIFunction::RunsThreads() const { return Program().WithOpenMP() && !Program().IsCalledPerPoint(GetPart()); }

// Leaves the layout empty and the unit without blocks when the grid has more processes than a
// 32-bit rank can number. The error for that case is reported by Generate, not here.
void MPIFunction::PrepareBlocks() {
    const UnitAtWork unit(Context(), this);
    grid_ = ProcessGrid::OfPart(GetPart());
    if (grid_.Size() > std::numeric_limits<int32_t>::max())
        return;
    // The layout comes first: CanHoldBlocks refuses a unit that has no distributed dimension or
    // whose ranges do not go together, and both are found out here.
    ComputeDistributions();
    holdsBlocks_ = CanHoldBlocks();
}

bool MPIFunction::Generate() {
    const UnitAtWork unit(Context(), this);
    // Ranks and counts are 32-bit in MPI, and later code narrows the grid's size and strides to
    // int32_t without a further test. It counts on this check having turned larger grids away.
    if (grid_.Size() > std::numeric_limits<int32_t>::max()) {
        GetPart()->ReportError(kMsgNotSupported);
        return false;
    }
    bool result = true;
    return result && CUDACommonFunction::Generate();
}

namespace {

// Whether a call works on the values of one point: every argument is a
// value, none an array passed ON a domain. Such a call of a FUNCTION runs on
// a process's own points as built-in arithmetic does.
bool CallsAtPoint(const CFormulaFunction& call) {
    // A call without arguments passes, as it has no array that could be split between processes. A
    // single argument that is not plain input, or that is passed ON a domain, is enough to refuse.
    CVelixObject::ChildIterator it;
    for (CActualParameter* argument = call.FirstArgument(it); argument; argument = call.NextArgument(it))
        if (argument->GetPassedDomain() || argument->GetParameterKind() != kParamIn)
            return false;
    return true;
}

// Finds the calls in a formula that blocks cannot serve: reductions are no
// calls, and a call at a point is served as its arguments are.
class CallFinder : public CFormulaVisitor {
public:
    void VisitLRFunction(CFormulaLRFunction* node) override { Stop(); }
    // A call at a point and built-in arithmetic are not the end of the search: the visit goes on
    // into the arguments, where a call that takes a whole array may be nested.
    void VisitFunction(CFormulaFunction* node) override {
        if (node->GetKind() == kKindFormulaFunction && !CallsAtPoint(*node))
            Stop();
        else
            CFormulaVisitor::VisitFunction(node);
    }
};

bool Calls(CFormula* formula) {
    if (!formula)
        return false;
    CallFinder finder;
    finder.Visit(formula);
    return finder.IsStopped();
}

// The subscript names the dimension's own index, unshifted.
bool IsOwnIndex(CFormula* subscript, const CIndexObject& dimension) {
    // A subscript written as an equation is judged by its right side, and the loop peels several
    // of them. Names are compared, not objects, so the same index declared in another domain still
    // counts as the dimension's own.
    while (subscript && subscript->GetKind() == kKindFormulaOperator &&
           Cast<CFormulaOperator>(subscript)->GetCode() == kOpEqual)
        subscript = Cast<CFormulaOperator>(subscript)->GetRight();
    auto* variable = subscript ? DynCast<CFormulaVariable>(subscript) : nullptr;
    auto* index = variable ? DynCast<CIndexObject>(variable->GetDeclaration()) : nullptr;
    return index && IsSameIndexName(*index, dimension);
}

// Stops at a read that blocks cannot serve: a distributed variable read
// outside a reduction by an operator whose target is held whole (but at
// one point, outside any loop, whose owner broadcasts it), a
// reduction over distributed points inside another reduction, one per point
// of an operator over an index that the operator's points have too, and,
// inside such a reduction, a distributed dimension read anywhere but at the
// reduction's own point or the operator's, or at such a point moved by a
// constant no larger than a block: the neighbour's slab is received before
// the loops. A farther reach would need the slabs of several processes;
// another index's values lie on other processes than the points'.
class BlockReadChecker : public CFormulaVisitor {
public:
    // points: the indexes of the operator's FOR domains, null without one.
    BlockReadChecker(const MPIFunction& function, const FormulaTextContext& context, bool wholeTarget,
                     const std::vector<CIndexObject*>* points)
        : function_(function), context_(context), wholeTarget_(wholeTarget), points_(points) {}

    // Pushes an entry on reductions_ for the time of the visit, so that variables inside can tell
    // which reduction encloses them. The refusals come before the push and leave the stack as it
    // was.
    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        CDomainObject* domain = node->GetDomain();
        const bool distributed = domain && Distributed(domain);
        if (distributed) {
            const ValueType type = node->GetType();
            // The first test refuses a distributed reduction inside another reduction, distributed
            // or not, so the stack holds at most one domain that is not null, and that at its
            // bottom. The type test limits distributed reductions to integer, real and double
            // results.
            if (!reductions_.empty() || (domain->IsRunTimeSize() && points_) || !SizedAlike(domain) ||
                (points_ && SharesOperatorIndex(domain)) ||
                (type != kTypeInteger && type != kTypeReal && type != kTypeDouble)) {
                Stop();
                return;
            }
        }
        // A reduction over local points is pushed as null. It still makes the stack non-empty,
        // which forbids a distributed reduction inside it and the broadcast of a single point.
        reductions_.push_back(distributed ? domain : nullptr);
        // The conditions of the reduced domain read at the reduction's own
        // points, as its formula does; a neighbour's value there is not
        // received.
        for (const CDomainObject* d = distributed ? domain : nullptr; d && !IsStopped(); d = d->GetParentDomain()) {
            std::vector<CFormula*> conditions;
            d->GetConditions(conditions);
            for (CFormula* condition : conditions) {
                if (ReadsOtherPoints(condition)) {
                    Stop();
                    break;
                }
                Visit(condition);
            }
        }
        if (!IsStopped())
            CFormulaVisitor::VisitReductionFunction(node);
        // Reached after a stop as well, so that each push is matched by one pop.
        reductions_.pop_back();
    }

    void VisitVariable(CFormulaVariable* node) override {
        auto* variable = DynCast<CVariableObject>(node->GetDeclaration());
        // A read of the previous step names the iterated variable.
        if (variable) {
            // Both halves of the pair are noted, because the list of used variables may name the
            // shadow where the formula names the variable, or the other way round. CanHoldBlocks
            // takes a used variable missing from this set as one that only a condition reads.
            seen_.insert(variable);
            seen_.insert(variable->GetPairedVariable());
        }
        if (variable && variable->GetDomain() && Distributed(variable->GetDomain()) && !ReadOnBlocks(node, variable)) {
            Stop();
            return;
        }
        // The base visit goes down into the subscripts, so a distributed variable used as a
        // subscript is checked like one that stands by itself.
        CFormulaVisitor::VisitVariable(node);
    }

    // The variables the formula reads.
    const std::set<const CVariableObject*>& Seen() const { return seen_; }

    // Along a dimension sized at run time the blocks are known only where
    // the program runs: the domain's indexes there are ranges (no single
    // point whose owner is fixed now), and no index sized at run time lies
    // along a dimension sized at compile time.
    bool SizedAlike(const CDomainObject* domain) const {
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        return std::all_of(indexes.begin(), indexes.end(), [this](const CIndexObject* index) {
            const GridDimension* dimension = function_.DimensionOf(index);
            if (!dimension)
                return true;
            return function_.DistributionOf(*dimension).RunTime() ? operator_parts::IsLoopIndex(index)
                                                                  : !index->IsRunTimeSize();
        });
    }

private:
    // Whether the formula reads a variable at a point named by subscripts.
    static bool ReadsOtherPoints(CFormula* formula) {
        // A subscript at any depth stops the search, even one that merely repeats the dimension's
        // own index; this errs towards refusing.
        class Subscripts : public CFormulaVisitor {
        public:
            void VisitVariable(CFormulaVariable* node) override {
                CVelixObject::ChildIterator it;
                if (node->FirstIndexCondition(it))
                    Stop();
                else
                    CFormulaVisitor::VisitVariable(node);
            }
        } finder;
        finder.Visit(formula);
        return finder.IsStopped();
    }

    // A distributed index of the reduction that the operator runs over too,
    // or an operator index at a single point, or one sized at run time.
    bool SharesOperatorIndex(const CDomainObject* domain) const {
        // Needs points_ to be set, which the caller tests first. Besides a shared index it answers
        // true for an operator index that is a single point or is sized at run time, whatever the
        // reduction runs over.
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        for (const CIndexObject* point : *points_)
            if (!operator_parts::IsLoopIndex(point) || point->IsRunTimeSize())
                return true;
        return std::any_of(indexes.begin(), indexes.end(), [this](const CIndexObject* index) {
            return function_.DimensionOf(index) &&
                   std::any_of(points_->begin(), points_->end(),
                               [index](const CIndexObject* point) { return IsSameIndexName(*point, *index); });
        });
    }

    bool Distributed(const CDomainObject* domain) const {
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        for (const CIndexObject* index : indexes)
            if (function_.DimensionOf(index))
                return true;
        return false;
    }

    // Decides a read in two rounds. Dimensions sized at run time are checked first, with or
    // without a reduction around the read; then a read inside a distributed reduction is checked
    // along every distributed dimension. Outside such a reduction, a target held in blocks sets no
    // further condition here on dimensions sized at compile time.
    bool ReadOnBlocks(CFormulaVariable* node, CVariableObject* variable) const {
        const CDomainObject* reduced = nullptr;
        // Takes the innermost entry that is not null, so a local reduction nested in a distributed
        // one does not hide it.
        for (const CDomainObject* domain : reductions_)
            reduced = domain ? domain : reduced;
        // A block sized at run time is read at the point itself, at a point
        // moved by a constant along a loop over the dimension (the
        // neighbour's slab, its extent computed where the program runs), or
        // at one point outside any loop, which its owner broadcasts.
        const bool onePoint = wholeTarget_ && !points_ && reductions_.empty() && AtOnePoint(node, variable);
        std::vector<CIndexObject*> held;
        variable->GetDomain()->GetIndexes(held);
        for (const CIndexObject* dimension : held) {
            if (!function_.IsRunTimeDimension(dimension) || onePoint)
                continue;
            CVelixObject::ChildIterator it;
            for (CIndexCondition* condition = node->FirstIndexCondition(it); condition;
                 condition = node->NextIndexCondition(it))
                if (condition->GetIndex() && IsSameIndex(*condition->GetIndex(), *dimension) &&
                    !IsOwnIndex(condition->GetFormula(), *dimension) &&
                    !RunTimeNeighbourRead(condition, *dimension, *variable, reduced))
                    return false;
        }
        // With no distributed reduction around it, a value needed whole can come from blocks only
        // as one broadcast element, and that only outside operator loops and reductions: in a loop
        // there would be one broadcast for each point.
        if (!reduced)
            return !wholeTarget_ || (!points_ && reductions_.empty() && AtOnePoint(node, variable));
        std::vector<CIndexObject*> dimensions;
        variable->GetDomain()->GetIndexes(dimensions);
        std::vector<CIndexObject*> points;
        reduced->GetIndexes(points);
        // Within a reduction over I, a read of A(I,J) with J distributed is accepted only if the
        // reduction or the operator runs over J too. If neither does, the subscript along J
        // selects values that may lie on a process other than the one computing the point.
        for (const CIndexObject* dimension : dimensions) {
            if (!function_.DimensionOf(dimension))
                continue;
            CVelixObject::ChildIterator it;
            for (CIndexCondition* condition = node->FirstIndexCondition(it); condition;
                 condition = node->NextIndexCondition(it))
                if (condition->GetIndex() && IsSameIndex(*condition->GetIndex(), *dimension) &&
                    !IsOwnIndex(condition->GetFormula(), *dimension) && !NeighbourRead(condition, *dimension))
                    return false;
            const auto same = [dimension](const CIndexObject* point) { return IsSameIndexName(*point, *dimension); };
            if (std::none_of(points.begin(), points.end(), same) &&
                !(points_ && std::any_of(points_->begin(), points_->end(), same)))
                return false;
        }
        return true;
    }

    // Read outside any loop at constant subscripts along every distributed
    // dimension: the value of one point, which its owner broadcasts.
    bool AtOnePoint(CFormulaVariable* node, const CVariableObject* variable) const {
        std::vector<CIndexObject*> dimensions;
        variable->GetDomain()->GetIndexes(dimensions);
        int32_t point = 0;
        // Dimensions that are not distributed pass with any subscript, since the owner holds them
        // whole. The value left in point is not used; only the success of ConstantSubscript
        // counts.
        return std::all_of(dimensions.begin(), dimensions.end(), [&](const CIndexObject* dimension) {
            return !function_.DimensionOf(dimension) || ConstantSubscript(node, *dimension, context_, point);
        });
    }

    // The subscript is the dimension's own index moved by a constant that
    // reaches no farther than the next block (along a range sized at run
    // time, the program checks that where it runs).
    bool NeighbourRead(CIndexCondition* condition, const CIndexObject& dimension) const {
        CIndexObject* index = nullptr;
        int32_t shift = 0;
        if (!ShiftedIndexSubscript(condition->GetFormula(), context_, index, shift) ||
            !IsSameIndexName(*index, dimension))
            return false;
        const GridDimension* grid = function_.DimensionOf(&dimension);
        // With blocks of 25, a shift of 25 or -25 passes and one of 26 does not, as it would reach
        // over the next block. Along a range sized at run time blockSize is a placeholder of 1 and
        // must not be compared. Widening before std::abs keeps the smallest 32-bit shift from
        // overflowing.
        return grid && (function_.DistributionOf(*grid).RunTime() ||
                        std::abs(int64_t{shift}) <= function_.DistributionOf(*grid).blockSize);
    }

    // A neighbour read along a dimension sized at run time: the index moved
    // is that of a loop over the dimension, the operator's or the innermost
    // reduction's, and the variable's other dimensions have sizes known at
    // compile time, so that the neighbour's slab is a block of rows.
    bool RunTimeNeighbourRead(CIndexCondition* condition, const CIndexObject& dimension,
                              const CVariableObject& variable, const CDomainObject* reduced) const {
        if (!NeighbourRead(condition, dimension))
            return false;
        std::vector<CIndexObject*> held;
        variable.GetDomain()->GetIndexes(held);
        // The dimension has to be the variable's first one, compared by identity, and the others
        // must have fixed sizes. If a second dimension had its size from the run, the slab's
        // length would not be known here either.
        if (held.empty() || held.front() != &dimension ||
            std::any_of(held.begin() + 1, held.end(), [](const CIndexObject* other) { return other->IsRunTimeSize(); }))
            return false;
        const auto looped = [&dimension](const CIndexObject* point) {
            return IsSameIndexName(*point, dimension) && operator_parts::IsLoopIndex(point);
        };
        if (reduced) {
            std::vector<CIndexObject*> points;
            reduced->GetIndexes(points);
            return std::any_of(points.begin(), points.end(), looped);
        }
        // Without a reduction the operator's own loops have to run over the dimension; a null
        // points_ means there are none, and the read is refused.
        return points_ && std::any_of(points_->begin(), points_->end(), looped);
    }

    // The references and points_ are borrowed. The checker is meant to live no longer than the
    // statement check that creates it.
    const MPIFunction& function_;
    const FormulaTextContext& context_;
    // Set when the result is kept whole, or is needed by every process as in an exit condition, so
    // that a block on one process cannot supply it directly.
    bool wholeTarget_;
    const std::vector<CIndexObject*>* points_;
    // The enclosing reductions, null for one over points of this process.
    std::vector<const CDomainObject*> reductions_;
    std::set<const CVariableObject*> seen_;
};

// Stops at a read of a distributed variable other than the one given.
class BlockVariableFinder : public CFormulaVisitor {
public:
    // A null own matches no variable, so that every distributed variable stops the search. The
    // test goes through DimensionOf and therefore finds something only while the unit counts as
    // holding blocks.
    BlockVariableFinder(const MPIFunction& function, const CVariableObject* own) : function_(function), own_(own) {}

    void VisitVariable(CFormulaVariable* node) override {
        const auto* variable = DynCast<CVariableObject>(node->GetDeclaration());
        if (variable && variable != own_ && function_.IsDistributedVariable(variable)) {
            Stop();
            return;
        }
        CFormulaVisitor::VisitVariable(node);
    }

private:
    const MPIFunction& function_;
    const CVariableObject* own_;
};

}  // namespace

// Conditions can hang on each level of a nested domain, so the parents are searched too. The
// variable own is allowed in them because an output statement runs on a whole copy of it.
bool MPIFunction::ConditionsReadBlocks(const CDomainObject* domain, const CVariableObject* own) const {
    for (const CDomainObject* d = domain; d; d = d->GetParentDomain()) {
        std::vector<CFormula*> conditions;
        d->GetConditions(conditions);
        for (CFormula* condition : conditions) {
            BlockVariableFinder finder(*this, own);
            finder.Visit(condition);
            if (finder.IsStopped())
                return true;
        }
    }
    return false;
}

// Answers for this unit alone; DecideBlocks may still take the blocks away because of a call. It
// goes over every statement of the part and gives up at the first that needs an element that would
// be neither in the local block, nor received from a neighbour, nor supplied by a reduction or a
// broadcast.
bool MPIFunction::CanHoldBlocks() {
    const CPartObject* part = GetPart();
    // A DISTRIBUTION part called by the root runs on the others only
    // through the configurator's dispatch; without it the root computes
    // the part alone, which it can only with whole variables. A DISTRIBUTED
    // part called by the root alone runs there alone too. Built-in
    // arithmetic and calls of FUNCTIONs at a point work on the values of one
    // point; COMPUTE statements are checked against their callees.
    const bool mainPart = part->GetKind() == kKindMainPart && part->GetDistributionType() == kDistribution;
    // The root flag disqualifies a DISTRIBUTED part even if all processes also run it from another
    // call: the one generated body has to serve both, and on the root alone the other blocks would
    // be missing.
    const bool withCallers = part->GetDistributionType() == kDistributed && RunsOnAll() && !(runsOn_ & kMPIRunsOnRoot);
    const std::vector<CallSite>& calls = part->GetCallSites();
    if (!(mainPart || withCallers || TakesWholeParameters()) || distributions_.empty() || mixedSizes_ ||
        std::any_of(calls.begin(), calls.end(), [](const CallSite& call) {
            return call.function && call.function->GetKind() != kKindArithmeticFunction &&
                   !CallsAtPoint(*call.function);
        }))
        return false;
    const auto distributed = [this](const CVariableObject* variable) { return IsDistributedVariable(variable); };
    // A variable held whole is computed from distributed ones only through
    // the formula's reductions, not through conditions of its domains.
    const auto readsOnBlocks = [this, &distributed](CFormula* formula, const VariableList& used, bool wholeTarget,
                                                    const std::vector<CIndexObject*>* points) {
        BlockReadChecker checker(*this, Context(), wholeTarget, points);
        checker.Visit(formula);
        if (checker.IsStopped())
            return false;
        // A used variable that the formula did not show must come from a condition of a domain.
        // For a target held whole that is refused, since each process would need values of the
        // condition from the other blocks.
        for (const CVariableObject* variable : used)
            if (wholeTarget && distributed(variable) && !checker.Seen().count(variable))
                return false;
        return true;
    };
    // DimensionOf answers only for a unit that holds blocks.
    holdsBlocks_ = true;
    bool result = true;
    for (const CVelixObject* object : Descendants(part)) {
        VariableList used;
        VariableList calculated;
        DomainList domains;
        switch (object->GetKind()) {
        case kKindInput:
        case kKindOutput: {
            // The root reads into, or writes from, a whole copy of a
            // distributed variable; the loops over the statement's points
            // there test its conditions, which can read no other block.
            const auto* io = static_cast<const COperatorInput*>(object);
            const CVariableRef* reference = io->GetVariableRef();
            const CVariableObject* variable = reference ? reference->GetVariable() : nullptr;
            const CDomainObject* domain = io->GetDomain();
            const bool input = object->GetKind() == kKindInput;
            // A statement without a variable has no block to move. That is accepted for output and
            // refused for input.
            if (!variable) {
                result = !input;
                break;
            }
            if (!distributed(variable))
                break;
            // The root's whole copy is allocated from the sizes where they
            // are known only at run time.
            if (input && !domain)
                result = false;
            else if (domain && ConditionsReadBlocks(domain, input ? nullptr : variable))
                result = false;
            break;
        }
        case kKindExitCondition: {
            const auto* exit = static_cast<const CExitCondition*>(object);
            // Treated as a target held whole without loop points, because every process must come
            // to the same decision about leaving the iteration.
            exit->GetUsed(used, domains);
            if (Calls(exit->GetFormula()) || !readsOnBlocks(exit->GetFormula(), used, true, nullptr))
                result = false;
            break;
        }
        case kKindOperatorAssume: {
            const auto* assume = static_cast<const COperatorAssume*>(object);
            if (Calls(assume->GetFormula()))
                result = false;
            // What a call passes is checked against its callee.
            const bool call = assume->GetCompute() != nullptr;
            assume->GetUsed(used, domains);
            assume->GetCalculated(calculated, domains);
            // One calculated variable that is held whole is enough to make the stricter rule hold
            // for the statement, since the formula then has to give its value on every process.
            bool wholeTarget = false;
            for (const CVariableObject* variable : calculated)
                wholeTarget = wholeTarget || !distributed(variable);
            std::vector<CIndexObject*> points;
            for (const CDomainObject* domain : assume->GetDomains()) {
                domain->GetIndexes(points);
                // A throwaway checker does here, as SizedAlike uses nothing but the function; the
                // other arguments have no effect on it.
                if (!BlockReadChecker(*this, Context(), false, nullptr).SizedAlike(domain))
                    result = false;
            }
            // For a COMPUTE the whole-target rule is lifted, because PassesBlocks compares its
            // arguments with the callee later. Null instead of an empty list of points says that
            // the statement runs outside any loop.
            if (!readsOnBlocks(assume->GetFormula(), used, wholeTarget && !call,
                               assume->GetDomains().empty() ? nullptr : &points))
                result = false;
            break;
        }
        default: break;
        }
        if (!result)
            break;
    }
    holdsBlocks_ = false;
    return result;
}

// Finds the variables whose whole copy on the root can serve several output statements. The search
// runs at the first call and covers the whole part; later calls only look up. The result points
// into the table, from which nothing here erases after that first call.
MPIFunction::SharedWholeCopy* MPIFunction::SharedCopyOf(const CVariableObject* variable) {
    if (!sharedCopiesFound_) {
        sharedCopiesFound_ = true;
        const CPartObject* part = GetPart();
        std::set<const CVariableObject*> apart;
        for (const CVelixObject* object : Descendants(part)) {
            if (object->GetKind() != kKindInput && object->GetKind() != kKindOutput)
                continue;
            const CVariableRef* reference = static_cast<const COperatorInput*>(object)->GetVariableRef();
            const CVariableObject* read = reference ? reference->GetVariable() : nullptr;
            if (!read)
                continue;
            // An input, or an output inside a nested scope, rules the variable out altogether,
            // even if other outputs of it stand directly in the part: such statements do not run
            // in the plain order that the count assumes.
            if (object->GetKind() == kKindInput || HoldingScope(object) != part)
                apart.insert(read);
            else
                ++sharedCopies_[read].pending;
        }
        for (auto it = sharedCopies_.begin(); it != sharedCopies_.end();)
            it = apart.count(it->first) || it->second.pending < 2 ? sharedCopies_.erase(it) : std::next(it);
    }
    const auto found = sharedCopies_.find(variable);
    return found == sharedCopies_.end() ? nullptr : &found->second;
}

// Marks a gathered copy as out of date, so that the next output gathers again. The paired variable
// is marked too, as the two can stand for each other's storage in an iteration. Before
// SharedCopyOf has built the table there is nothing to mark.
void MPIFunction::VariableWritten(const CVariableObject* variable) {
    for (const CVariableObject* written :
         {variable, static_cast<const CVariableObject*>(variable->GetPairedVariable())}) {
        const auto found = written ? sharedCopies_.find(written) : sharedCopies_.end();
        if (found != sharedCopies_.end())
            found->second.current = false;
    }
}

// True when each argument can be handed over just as the caller holds it. The callee must hold
// blocks at the time of the question, or its parameters would seem undistributed. A COMPUTE over a
// domain is refused, as it runs the callee once for each point.
bool MPIFunction::PassesBlocks(const CallSite& call, const MPIFunction& callee) const {
    const auto* assume = call.operatorObject ? DynCast<COperatorAssume>(call.operatorObject) : nullptr;
    if (!call.compute || (assume && !assume->GetDomains().empty()))
        return false;
    // Equal grids number and place the processes alike.
    const std::vector<GridDimension>& mine = grid_.Active();
    const std::vector<GridDimension>& theirs = callee.grid_.Active();
    if (mine.size() != theirs.size())
        return false;
    // The dimensions are compared in order, by name and by count: a grid of 2 by 3 processes does
    // not match one of 3 by 2, although both have six.
    for (size_t k = 0; k < mine.size(); ++k)
        if (mine[k].name != theirs[k].name || mine[k].count != theirs[k].count)
            return false;
    std::vector<const CVariableObject*> formals;
    CVelixObject::ChildIterator it;
    for (const CVariableRef* p = callee.GetPart()->FirstFormalParameter(it); p;
         p = callee.GetPart()->NextFormalParameter(it))
        formals.push_back(p->GetVariable());
    size_t position = 0;
    for (CActualParameter* argument = call.FirstArgument(it); argument; argument = call.NextArgument(it)) {
        const CVariableObject* formal = position < formals.size() ? formals[position] : nullptr;
        ++position;
        CFormula* formula = argument->GetFormula();
        auto* reference = formula ? DynCast<CFormulaVariable>(formula) : nullptr;
        auto* actual = reference ? DynCast<CVariableObject>(reference->GetDeclaration()) : nullptr;
        // The previous step's values of an iterated variable pass as its
        // shadow, held in the same blocks.
        bool stepBack = false;
        bool subscripted = false;
        CVelixObject::ChildIterator conditions;
        for (CIndexCondition* c = reference ? reference->FirstIndexCondition(conditions) : nullptr; c;
             c = reference->NextIndexCondition(conditions)) {
            if (c->GetStepBack() > 0)
                stepBack = true;
            else
                subscripted = true;
        }
        // If there is no shadow, actual becomes null here; the argument then no longer counts as
        // whole and the call is refused below, unless the argument is a constant for an
        // undistributed parameter.
        if (stepBack && actual)
            actual = actual->GetShadow();
        // Whole means a plain variable, without subscripts other than the step back, and passed
        // either without a domain or with one equal to its own. A part of an array would not start
        // where the callee's block does.
        const bool whole = actual && !subscripted &&
                           (!argument->GetDomain() ||
                            (actual->GetDomain() &&
                             argument->GetDomain()->Compare(actual->GetDomain(), false, false) == kRelationEqual));
        if (!formal)
            return false;
        // With neither side distributed, only a whole variable or a constant is let through. Other
        // expressions are refused without looking further, even when they read nothing
        // distributed.
        if (!IsDistributedVariable(actual) && !callee.IsDistributedVariable(formal)) {
            // An expression could read a distributed element.
            if (!whole && !(formula && formula->IsConstant()))
                return false;
            continue;
        }
        // Here at least one side is distributed, and SameBlocks turns down the case where only one
        // is. Testing whole first also keeps a null actual away from it.
        if (!whole || !SameBlocks(actual, callee, formal, call))
            return false;
    }
    return true;
}

// Works out the upper bound of the callee's index from the constant passed at this call. It
// understands a parameter alone, or one plus or minus an integer constant on the right: with the
// bound N-1 and 100 passed for N, value becomes 99. A bound written 1+N is not recognised. On
// false, value is left untouched.
bool MPIFunction::UpperAtCall(const CIndexObject* index, const CallSite& call, int64_t& value) const {
    // Evaluating a constant changes nothing of the unit.
    GenerationContext& context = const_cast<MPIFunction*>(this)->Context();
    CFormula* bound = index->GetUpperBound();
    int64_t offset = 0;
    if (auto* sum = bound ? DynCast<CFormulaOperator>(bound) : nullptr) {
        const int code = sum->GetCode();
        CFormula* constant = sum->GetRight();
        if ((code != kOpAdd && code != kOpSubtract) || !constant || !constant->IsConstant() ||
            constant->GetType() != kTypeInteger)
            return false;
        offset = constant->Evaluate(context).value.ToInteger();
        offset = code == kOpAdd ? offset : -offset;
        bound = sum->GetLeft();
    }
    auto* reference = bound ? DynCast<CFormulaVariable>(bound) : nullptr;
    const auto* parameter = reference ? DynCast<CVariableObject>(reference->GetDeclaration()) : nullptr;
    // Only an input parameter has its value fixed by the call; a result or a local variable would
    // get its value inside the callee.
    if (!parameter || parameter->GetParameterKind() != kParamIn)
        return false;
    const CPartObject* part = index->GetEnclosingPart();
    if (!part)
        return false;
    size_t position = 0;
    CVelixObject::ChildIterator it;
    const CVariableRef* formal = part->FirstFormalParameter(it);
    for (; formal && formal->GetVariable() != parameter; formal = part->NextFormalParameter(it))
        ++position;
    if (!formal)
        return false;
    CActualParameter* argument = call.FirstArgument(it);
    // The argument is found by counting: the formal's position among the parameters is the number
    // of arguments to step over. If the call has fewer, argument ends as null and the answer is
    // false.
    for (size_t k = 0; argument && k < position; ++k)
        argument = call.NextArgument(it);
    CFormula* actual = argument ? argument->GetFormula() : nullptr;
    if (!actual || !actual->IsConstant() || actual->GetType() != kTypeInteger)
        return false;
    value = actual->Evaluate(context).value.ToInteger() + offset;
    return true;
}

// Two arrays have the same blocks when, index by index, name and range agree, both sides
// distribute the dimension or neither does, and the blocks start at the same value and have the
// same size.
bool MPIFunction::SameBlocks(const CVariableObject* mine, const MPIFunction& callee, const CVariableObject* theirs,
                             const CallSite& call) const {
    if (!mine->GetDomain() || !theirs->GetDomain())
        return false;
    std::vector<CIndexObject*> ours;
    std::vector<CIndexObject*> others;
    mine->GetDomain()->GetIndexes(ours);
    theirs->GetDomain()->GetIndexes(others);
    if (ours.size() != others.size())
        return false;
    for (size_t k = 0; k < ours.size(); ++k) {
        const CIndexObject* a = ours[k];
        const CIndexObject* b = others[k];
        // The callee may size its range at run time: the call gives the size.
        int64_t upper = b->GetUpper();
        // A range that the caller itself sizes at run time is refused, since no number is known to
        // compare. For the callee's, UpperAtCall has to find one, and it replaces the declared
        // upper bound in the comparison.
        if (a->IsRunTimeSize() || (b->IsRunTimeSize() && !callee.UpperAtCall(b, call, upper)) ||
            a->GetLower() != b->GetLower() || a->GetUpper() != upper ||
            a->GetIdentifierRef().GetNameOrEmpty() != b->GetIdentifierRef().GetNameOrEmpty())
            return false;
        const GridDimension* here = DimensionOf(a);
        const GridDimension* there = callee.DimensionOf(b);
        if (!here || !there) {
            if (here || there)
                return false;
            continue;
        }
        const DistributionInfo& x = DistributionOf(*here);
        const DistributionInfo& y = callee.DistributionOf(*there);
        // Along a dimension sized at run time, every range of the callee
        // is the one given.
        const int32_t theirBlock =
            y.RunTime() ? BlockSize(y.rangeLower, static_cast<int32_t>(upper), there->count) : y.blockSize;
        if (x.rangeLower != y.rangeLower || x.blockSize != theirBlock)
            return false;
    }
    return true;
}

// The one place that decides whether an index is distributed; much of the file asks it. It needs
// three things: the unit holds blocks, the grid has a dimension of that name, and some variable
// gave that dimension a layout. The result points into grid_.
const GridDimension* MPIFunction::DimensionOf(const CVelixNamedObject* index) const {
    if (!holdsBlocks_ || !index)
        return nullptr;
    const GridDimension* dimension = grid_.Find(index->GetIdentifierRef().GetNameOrEmpty());
    return dimension && distributions_.count(dimension->index) ? dimension : nullptr;
}

bool MPIFunction::IsDistributedVariable(const CVariableObject* variable) const {
    const CDomainObject* domain = variable ? variable->GetDomain() : nullptr;
    if (!domain)
        return false;
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    for (const CIndexObject* index : indexes)
        if (DimensionOf(index))
            return true;
    return false;
}

const DistributionInfo& MPIFunction::DistributionOf(const GridDimension& dimension) const {
    const auto found = distributions_.find(dimension.index);
    // Callers come here with a dimension that DimensionOf has returned. For another one the
    // iterator would be the end of the map, and without assertions it would be read all the same.
    assert(found != distributions_.end() && "DimensionOf answers only dimensions with a block layout");
    return found->second;
}

std::string MPIFunction::BlockSizeText(const GridDimension& dimension) const {
    const DistributionInfo& info = DistributionOf(dimension);
    if (!info.RunTime())
        return std::to_string(info.blockSize);
    // (upper - lower + 1) / count rounded up.
    const int64_t offset = dimension.count - int64_t{info.rangeLower};
    // Rounding up adds count-1 before the division, which together with upper-lower+1 makes
    // upper+count-lower. For four processes and the range 1 to N the text is (((N)+3)/4): with
    // N=10 the division 13/4 gives blocks of 3. The sign is written apart, so that no +- appears
    // in the text.
    std::string sum = "(" + info.rangeUpperText + ")";
    if (offset != 0)
        sum += (offset > 0 ? "+" : "-") + std::to_string(offset > 0 ? offset : -offset);
    return "((" + sum + ")/" + std::to_string(dimension.count) + ")";
}

bool MPIFunction::IsRunTimeDimension(const CVelixNamedObject* index) const {
    const GridDimension* dimension = DimensionOf(index);
    return dimension && DistributionOf(*dimension).RunTime();
}

ProcessRange MPIFunction::RangeOf(const CIndexObject* index, const GridDimension& dimension) {
    const DistributionInfo& info = DistributionOf(dimension);
    if (!info.RunTime())
        return ProcessRange::Of(info, index->GetLower(), index->GetUpper(), !Generator().IsCLanguage(),
                                dimension.index);
    // With the block size unknown, every process along the dimension may hold points. Only the
    // processes and the index are filled in, so a caller must not read local positions from this
    // range.
    ProcessRange range;
    range.firstProcess = 0;
    range.lastProcess = static_cast<int32_t>(dimension.count - 1);
    range.distributionIndex = dimension.index;
    return range;
}

// Local positions start where arrays of the language do, at 0 in C and at 1 in Fortran. Bounds,
// origins and interiors of blocks are all counted from here.
int32_t MPIFunction::LocalLower() { return Generator().IsCLanguage() ? 0 : 1; }

// Along a distributed dimension the base's bounds are replaced by those of the local block, and
// the shift has no effect there. A block of 25 is declared 0 to 24 in C and 1 to 25 in Fortran.
// While wholeRanges_ is set, the full range is kept for the root's own arrays.
void MPIFunction::GetIndexBounds(const CIndexObject* index, IndexBounds& bounds, int32_t shift) {
    CUDACommonFunction::GetIndexBounds(index, bounds, shift);
    const GridDimension* dimension = wholeRanges_ ? nullptr : DimensionOf(index);
    if (!dimension)
        return;
    // The texts have to be cleared first, because a bound given as text counts before one given as
    // a number.
    bounds.lowerText.clear();
    bounds.upperText.clear();
    bounds.openUpper = false;
    bounds.SetLower(LocalLower());
    if (DistributionOf(*dimension).RunTime()) {
        const std::string size = BlockSizeText(*dimension);
        bounds.SetUpperText(LocalLower() == 0 ? size + "-1" : size);
        bounds.SetLower(LocalLower());
        return;
    }
    bounds.SetUpper(LocalLower() + DistributionOf(*dimension).blockSize - 1);
}

// Writes the loop limits of a block whose size is known when the program runs. With N=10, the
// range 1 to N, four processes and C, the size is 3 and process 3 starts at the value 10: from is
// 1-10=-9, raised to 0, and to is 10-10=0, so it runs one position. A process behind the end gets
// a negative to and an empty loop.
IndexBounds MPIFunction::RunTimeLoopBounds(const CIndexObject* index, const GridDimension& dimension) {
    CodeGenerator& generator = Generator();
    IndexBounds range;
    CUDACommonFunction::GetIndexBounds(index, range, 0);
    const DistributionInfo& info = DistributionOf(dimension);
    const std::string size = BlockSizeText(dimension);
    const std::string c = GetCoordinateName(dimension.index);
    const std::string name = index->GetIdentifierRef().GetNameOrEmpty();
    // The global value of the block's first position, less that position.
    const int64_t origin = int64_t{info.rangeLower} - LocalLower();
    std::string start = c + "*" + size;
    if (origin != 0)
        start += (origin > 0 ? "+" : "-") + std::to_string(origin > 0 ? origin : -origin);
    const std::string from = DeclareLocalVariable(kTypeCodeInteger, name + "from");
    const std::string to = DeclareLocalVariable(kTypeCodeInteger, name + "to");
    const std::string last = LocalLower() == 0 ? size + "-1" : size;
    // The limits are computed at the start of the body, outside all loops, where the coordinate
    // and the sizes are already known.
    generator.PushInsertPoint(bodyStart_);
    generator.AddAssignment(from, "(" + range.GetLowerText() + ")-(" + start + ")");
    generator.AddIfThenCompare(from, kOpLess, std::to_string(LocalLower()), false);
    generator.AddAssignment(from, std::to_string(LocalLower()));
    generator.AddEndIf();
    generator.AddAssignment(to, "(" + range.GetUpperText() + ")-(" + start + ")");
    generator.AddIfThenCompare(to, kOpGreater, last, false);
    generator.AddAssignment(to, last);
    generator.AddEndIf();
    generator.PopInsertPoint();
    IndexBounds bounds;
    bounds.SetName(name);
    bounds.SetLowerText(from);
    bounds.SetUpperText(to);
    // The cache is what keeps the variables and their code from being written again for the next
    // loop over the same index.
    loopBounds_[index] = bounds;
    return bounds;
}

// Take the range 1 to 100 in blocks of 25 on four processes in C, and an index from 30 to 60.
// Value 30 is position 4 of process 1, value 60 is position 9 of process 2. The code written gives
// 25..24, 4..24, 0..9 and 0..-1 on processes 0 to 3: two empty loops, and 21+10=31 points in the
// others.
IndexBounds MPIFunction::LocalLoopBounds(const CIndexObject* index, const GridDimension& dimension) {
    const auto cached = loopBounds_.find(index);
    if (cached != loopBounds_.end())
        return cached->second;
    if (DistributionOf(dimension).RunTime())
        return RunTimeLoopBounds(index, dimension);
    CodeGenerator& generator = Generator();
    const ProcessRange r = ProcessRange::Of(DistributionOf(dimension), index->GetLower(), index->GetUpper(),
                                            !generator.IsCLanguage(), dimension.index);
    // The name is fetched before the insert point is pushed, so that the coordinate's own
    // assignment is in the program ahead of the tests that use it.
    const std::string c = GetCoordinateName(dimension.index);
    const std::string name = index->GetIdentifierRef().GetNameOrEmpty();
    IndexBounds bounds;
    bounds.SetName(name);
    generator.PushInsertPoint(bodyStart_);
    // When the index starts at the first position of process 0, the lower limit is the same number
    // everywhere and no variable is needed.
    if (r.firstProcess == 0 && r.firstLocal == r.localLower) {
        bounds.SetLower(r.firstLocal);
    } else {
        const std::string from = DeclareLocalVariable(kTypeCodeInteger, name + "from");
        bounds.SetLowerText(from);
        generator.AddIfThenCompare(c, kOpGreater, std::to_string(r.firstProcess), false);
        generator.AddAssignment(from, std::to_string(r.localLower));
        generator.AddElse();
        if (r.firstProcess > 0) {
            generator.AddIfThenCompare(c, kOpLess, std::to_string(r.firstProcess), false);
            // One past the block's end, so that a process before the index's first point runs an
            // empty loop.
            generator.AddAssignment(from, std::to_string(r.localUpper + 1));
            generator.AddElse();
        }
        generator.AddAssignment(from, std::to_string(r.firstLocal));
        if (r.firstProcess > 0)
            generator.AddEndIf();
        generator.AddEndIf();
    }
    // The counterpart for the upper end: a plain number does only when the index ends exactly at
    // the end of the last process's block.
    if (r.lastLocal == r.localUpper && r.lastProcess + 1 == dimension.count) {
        bounds.SetUpper(r.lastLocal);
    } else {
        const std::string to = DeclareLocalVariable(kTypeCodeInteger, name + "to");
        bounds.SetUpperText(to);
        const bool before = r.lastProcess >= 1;
        const bool after = r.lastProcess < dimension.count - 1;
        // The tests before and after the last process are left out where no such process exists,
        // and the two flags decide again below which of them has to be closed.
        if (before) {
            generator.AddIfThenCompare(c, kOpLess, std::to_string(r.lastProcess), false);
            generator.AddAssignment(to, std::to_string(r.localUpper));
            generator.AddElse();
        }
        if (after) {
            generator.AddIfThenCompare(c, kOpGreater, std::to_string(r.lastProcess), false);
            generator.AddAssignment(to, std::to_string(r.localLower - 1));
            generator.AddElse();
        }
        generator.AddAssignment(to, std::to_string(r.lastLocal));
        if (after)
            generator.AddEndIf();
        if (before)
            generator.AddEndIf();
    }
    generator.PopInsertPoint();
    loopBounds_[index] = bounds;
    return bounds;
}

// The same limits that LocalLoopBounds writes as program text, as numbers, one pair for each
// process in the order of the coordinate. The two must agree, because SegmentBounds uses these
// numbers to decide whether the written variables are needed. An empty loop shows as lower greater
// than upper.
std::vector<std::pair<int64_t, int64_t>> MPIFunction::LocalIntervals(const CIndexObject* index,
                                                                     const GridDimension& dimension) {
    assert(!DistributionOf(dimension).RunTime() && "blocks sized at run time have no positions before the run");
    const ProcessRange r = ProcessRange::Of(DistributionOf(dimension), index->GetLower(), index->GetUpper(),
                                            !Generator().IsCLanguage(), dimension.index);
    std::vector<std::pair<int64_t, int64_t>> intervals;
    for (int32_t p = 0; p < dimension.count; ++p) {
        const int64_t lower = p > r.firstProcess   ? r.localLower
                              : p < r.firstProcess ? int64_t{r.localUpper} + 1
                                                   : r.firstLocal;
        const int64_t upper = p < r.lastProcess   ? r.localUpper
                              : p > r.lastProcess ? int64_t{r.localLower} - 1
                                                  : r.lastLocal;
        intervals.emplace_back(lower, upper);
    }
    return intervals;
}

// Looks for positions that lie in the interior on every process, where low and high points at the
// block's ends wait for neighbours. With blocks of 25 in C, the range 1 to 100, an index from 3 to
// 98 and low=high=1, the interiors are 2..23, 1..23, 1..23 and 1..22; the common core is 2..22,
// with a head and a tail.
std::optional<MPIFunction::InteriorSplit> MPIFunction::SplitInterior(const CIndexObject* index,
                                                                     const GridDimension& dimension, int32_t low,
                                                                     int32_t high) {
    if (DistributionOf(dimension).RunTime())
        return std::nullopt;
    const int64_t blockLower = LocalLower();
    const int64_t interiorLower = blockLower + low;
    const int64_t interiorUpper = blockLower + DistributionOf(dimension).blockSize - 1 - high;
    std::vector<std::pair<int64_t, int64_t>> interiors;
    for (const auto& [lower, upper] : LocalIntervals(index, dimension))
        interiors.emplace_back(std::max(lower, interiorLower), std::min(upper, interiorUpper));
    InteriorSplit split;
    int64_t common = interiors.front().first;
    int64_t commonUpper = interiors.front().second;
    for (const auto& [lower, upper] : interiors) {
        common = std::max(common, lower);
        commonUpper = std::min(commonUpper, upper);
    }
    // A process whose interior is empty would run the common positions.
    if (common > commonUpper)
        return std::nullopt;
    // A head is needed when some process starts before the core, a tail when some process goes on
    // after it. If neither happens, the interior is alike everywhere and is not split.
    for (const auto& [lower, upper] : interiors) {
        split.head = split.head || lower < common;
        split.tail = split.tail || upper > commonUpper;
    }
    if (!split.head && !split.tail)
        return std::nullopt;
    split.lower = static_cast<int32_t>(common);
    split.upper = static_cast<int32_t>(commonUpper);
    return split;
}

// Cuts a local loop in three so that the interior can run while slabs are on their way: kind 0 is
// the start that reads the previous block, 1 the interior, another value the end that reads the
// next block. With positions 0..24 and low=high=1 these are 0..0, 1..23 and 24..24. The pieces
// must cover each point exactly once.
IndexBounds MPIFunction::SegmentBounds(const CIndexObject* index, const GridDimension& dimension, int kind, int32_t low,
                                       int32_t high, InteriorPiece piece) {
    const auto key = std::make_tuple(index, kind, low, high, piece);
    const auto cached = segmentBounds_.find(key);
    if (cached != segmentBounds_.end())
        return cached->second;
    if (piece != InteriorPiece::kWhole) {
        // A piece of the interior: the core's bounds are numbers, the pieces
        // before and after it end at the core and start where the whole
        // interior starts (ends) on each process.
        const std::optional<InteriorSplit> split = SplitInterior(index, dimension, low, high);
        assert(kind == 1 && split && "only an interior that differs between the processes comes in pieces");
        // The whole interior is made first, and a piece then overwrites the limits that are the
        // core's. The head keeps the interior's start and the tail its end, which may be variables
        // that differ between processes.
        IndexBounds bounds = SegmentBounds(index, dimension, kind, low, high);
        if (piece != InteriorPiece::kHead) {
            bounds.SetLowerText(std::string());
            bounds.SetLower(piece == InteriorPiece::kCore ? split->lower : split->upper + 1);
        }
        if (piece != InteriorPiece::kTail) {
            // Emptying the text is what makes the number set next take effect.
            bounds.SetUpperText(std::string());
            bounds.SetUpper(piece == InteriorPiece::kCore ? split->upper : split->lower - 1);
        }
        segmentBounds_[key] = bounds;
        return bounds;
    }
    // Has to come before the insert point is pushed: the clamping below reads the variables that
    // this call assigns.
    const IndexBounds whole = LocalLoopBounds(index, dimension);
    CodeGenerator& generator = Generator();
    const int32_t blockLower = LocalLower();
    const int32_t blockUpper = blockLower + DistributionOf(dimension).blockSize - 1;
    const int32_t interiorLower = blockLower + low;
    const int32_t interiorUpper = blockUpper - high;
    const std::string name = index->GetIdentifierRef().GetNameOrEmpty();
    IndexBounds bounds = whole;
    generator.PushInsertPoint(bodyStart_);
    // The values that the loop's bounds take on the processes.
    std::vector<int64_t> lowers;
    std::vector<int64_t> uppers;
    if (!DistributionOf(dimension).RunTime()) {
        for (const auto& [lower, upper] : LocalIntervals(index, dimension)) {
            lowers.push_back(lower);
            uppers.push_back(upper);
        }
    }
    // The loop's bound moved up to the limit (or down to it), a number where
    // the bound is one.
    const auto clamp = [&](bool lower, int32_t limit) {
        const std::string& text = lower ? whole.lowerText : whole.upperText;
        const int32_t number = lower ? whole.lower : whole.upper;
        // A limit that is a number already is clamped here and now, and no code is written for it.
        if (text.empty()) {
            const int32_t value = lower ? std::max(number, limit) : std::min(number, limit);
            lower ? bounds.SetLower(value) : bounds.SetUpper(value);
            return;
        }
        // Every process's bound lies in its block already.
        if ((lower && limit <= blockLower) || (!lower && limit >= blockUpper))
            return;
        // Every process's bound lies beyond the limit: the limit is the
        // bound everywhere, a number, with which a compiler knows the loop's
        // length (the interior's loops of a block, which it may vectorise).
        const std::vector<int64_t>& values = lower ? lowers : uppers;
        if (std::all_of(values.begin(), values.end(),
                        [lower, limit](int64_t value) { return lower ? value <= limit : value >= limit; })) {
            lower ? bounds.SetLowerText(std::string()) : bounds.SetUpperText(std::string());
            lower ? bounds.SetLower(limit) : bounds.SetUpper(limit);
            return;
        }
        // A variable of its own is used for the clamped limit, since the original belongs to the
        // cached bounds of the whole loop and is still needed there.
        const std::string clamped = DeclareLocalVariable(kTypeCodeInteger, name + (lower ? "from" : "to"));
        generator.AddAssignment(clamped, text);
        generator.AddIfThenCompare(clamped, lower ? kOpLess : kOpGreater, std::to_string(limit), false);
        generator.AddAssignment(clamped, std::to_string(limit));
        generator.AddEndIf();
        lower ? bounds.SetLowerText(clamped) : bounds.SetUpperText(clamped);
    };
    if (DistributionOf(dimension).RunTime()) {
        // The block's size is program text: so are the interior's upper
        // limit and the start of the points after it. The run-time loop's
        // bounds are variables already.
        assert(!whole.lowerText.empty() && !whole.upperText.empty() && "run-time loop bounds are variables");
        const std::string size = BlockSizeText(dimension);
        const auto clampText = [&](bool lower, const std::string& from, const std::string& limit) {
            const std::string clamped = DeclareLocalVariable(kTypeCodeInteger, name + (lower ? "from" : "to"));
            generator.AddAssignment(clamped, from);
            generator.AddIfThenCompare(clamped, lower ? kOpLess : kOpGreater, limit, false);
            generator.AddAssignment(clamped, limit);
            generator.AddEndIf();
            return clamped;
        };
        // The first position after the interior: the block's end less the
        // points that read the next block.
        const int64_t offset = int64_t{blockLower} - high;
        const std::string afterInterior =
            size + (offset == 0 ? std::string() : (offset > 0 ? "+" : "-") + std::to_string(std::abs(offset)));
        switch (kind) {
        case 0: bounds.SetUpperText(clampText(false, whole.upperText, std::to_string(interiorLower - 1))); break;
        case 1:
            if (low > 0)
                bounds.SetLowerText(clampText(true, whole.lowerText, std::to_string(interiorLower)));
            if (high > 0)
                bounds.SetUpperText(clampText(false, whole.upperText, afterInterior + "-1"));
            break;
        default:
            // The two clamps together give the larger of both limits, as std::max does for sizes
            // known now. The inner call is an argument of the outer one, so its code is written
            // first.
            bounds.SetLowerText(clampText(
                true, low > 0 ? clampText(true, whole.lowerText, std::to_string(interiorLower)) : whole.lowerText,
                afterInterior));
            break;
        }
        generator.PopInsertPoint();
        segmentBounds_[key] = bounds;
        return bounds;
    }
    switch (kind) {
    case 0: clamp(false, interiorLower - 1); break;
    case 1:
        clamp(true, interiorLower);
        clamp(false, interiorUpper);
        break;
    // In a short block the two ends can overlap. With positions 0..2 and low=high=2, the start
    // runs 0..1, the interior is empty and the end runs only position 2; starting at
    // interiorUpper+1=1 would run position 1 twice.
    default: clamp(true, std::max(interiorLower, interiorUpper + 1)); break;
    }
    generator.PopInsertPoint();
    segmentBounds_[key] = bounds;
    return bounds;
}

// Writes the rank of a process some steps away in the grid, as the sum of stride times coordinate.
// With strides 3 and 1 and a step of 1 along the first dimension, the text has the form
// 3*(IMATR_a+1)+IMATR_b. It contains no test for the edge of the grid, so that belongs around its
// use.
std::string MPIFunction::PeerNumberText(const std::map<const GridDimension*, int32_t>& steps) {
    std::string text;
    for (const GridDimension& dimension : grid_.Active()) {
        std::string term = GetCoordinateName(dimension.index);
        // The steps are found by address, so their keys have to point to the elements of this
        // unit's grid_.Active().
        const auto step = steps.find(&dimension);
        if (step != steps.end() && step->second != 0)
            term += (step->second > 0 ? "+" : "-") + std::to_string(std::abs(int64_t{step->second}));
        if (dimension.stride > 1)
            term = std::to_string(dimension.stride) + "*(" + term + ")";
        text += (text.empty() ? "" : "+") + term;
    }
    return text.empty() ? std::string("0") : text;
}

// One position variable is kept for each nesting depth and shared by loops that follow one
// another. Asking for depth 2 first declares those for 0 and 1 too.
std::string MPIFunction::PositionName(size_t depth) {
    while (positionNames_.size() <= depth)
        positionNames_.push_back(DeclareLocalVariable(kTypeCodeInteger, "IPOS"));
    return positionNames_[depth];
}

// Gives each grid dimension one layout, wide enough for the ranges of all variables along it, so
// that equal index values lie on the same process whatever the variable. Ranges 1 to 100 and 0 to
// 101 merge into 0 to 101, which is 102 points and needs blocks of 26 on four processes.
void MPIFunction::ComputeDistributions() {
    const int type = GetPart()->GetDistributionType();
    if (type != kDistribution && type != kDistributed)
        return;
    std::vector<CVariableObject*> variables;
    std::vector<CDomainObject*> domains;
    for (CVelixObject* child : GetPart()->GetChildren()) {
        if (auto* parameter = DynCast<CVariableRef>(child)) {
            if (parameter->GetVariable())
                variables.push_back(parameter->GetVariable());
        } else if (auto* op = DynCast<COperator>(child)) {
            op->GetUsed(variables, domains);
            op->GetCalculated(variables, domains);
        } else if (auto* scope = DynCast<CExecScopeObject>(child)) {
            scope->AppendRequired(variables, domains);
            scope->AppendCalculated(variables, domains);
        }
    }
    for (const CVariableObject* variable : variables) {
        const CDomainObject* domain = variable ? variable->GetDomain() : nullptr;
        if (!domain)
            continue;
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        for (const CIndexObject* index : indexes) {
            const GridDimension* dimension = grid_.Find(index->GetIdentifierRef().GetNameOrEmpty());
            if (!dimension)
                continue;
            const auto found = distributions_.find(dimension->index);
            DistributionInfo info;
            std::string upperText;
            if (index->IsRunTimeSize()) {
                IndexBounds bounds;
                CUDACommonFunction::GetIndexBounds(index, bounds, 0);
                upperText = bounds.upperText;
                // A run-time range can be divided only with a fixed lower bound and an upper bound
                // as text, which is the form BlockSizeText builds on. Other forms set mixedSizes_,
                // and CanHoldBlocks then refuses the unit.
                if (upperText.empty() || !bounds.lowerText.empty())
                    mixedSizes_ = true;
            }
            if (found == distributions_.end()) {
                info.rangeLower = index->GetLower();
                info.rangeUpper = index->GetUpper();
                info.rangeUpperText = upperText;
            } else {
                info = found->second;
                // One rule for all: the same run-time range, or ranges known
                // at compile time.
                if (info.rangeUpperText != upperText || (info.RunTime() && info.rangeLower != index->GetLower()))
                    mixedSizes_ = true;
                info.rangeLower = std::min(info.rangeLower, index->GetLower());
                info.rangeUpper = std::max(info.rangeUpper, index->GetUpper());
            }
            // Recomputed at each merge, because a wider range can make the block larger. At run
            // time the 1 merely fills the field; the real size comes from BlockSizeText.
            info.blockSize = info.RunTime() ? 1 : BlockSize(info.rangeLower, info.rangeUpper, dimension->count);
            info.stride = static_cast<int32_t>(dimension->stride);
            distributions_[dimension->index] = info;
        }
    }
}

// The empty name stands for "not declared yet", and name is the member that remembers it. A unit
// thus declares only the helper variables it asks for.
std::string MPIFunction::DeclaredOnce(std::string& name, TypeCode type, const char* base) {
    if (name.empty())
        name = DeclareLocalVariable(type, base);
    return name;
}

std::string MPIFunction::GetErrorName() {
    // C's MPI functions return their error code; only Fortran passes one.
    if (Generator().IsCLanguage())
        return std::string();
    return DeclaredOnce(errorName_, kTypeCodeInteger, "IERROR");
}

std::string MPIFunction::GetRankName() { return DeclaredOnce(rankName_, kTypeCodeInteger, "IPROC_ID"); }

std::string MPIFunction::GetSizeName() { return DeclaredOnce(sizeName_, kTypeCodeInteger, "ISIZE"); }

std::string MPIFunction::GetStatusName() { return DeclaredOnce(statusName_, kTypeCodeMPIStatus, "STTS"); }

std::string MPIFunction::GetProcName() { return DeclaredOnce(procName_, kTypeCodeInteger, "IPROC"); }

// The rank is needed at many places but queried once. GenerateBody sets rankQueried_ when it
// writes the query itself; otherwise the query goes to the start of the body, ahead of its uses.
std::string MPIFunction::QueriedRankName() {
    const std::string rank = GetRankName();
    if (!rankQueried_) {
        CodeGenerator& generator = Generator();
        generator.PushInsertPoint(bodyStart_);
        generator.AddMPI_Comm_rank(rank, GetErrorName());
        generator.PopInsertPoint();
        rankQueried_ = true;
    }
    return rank;
}

// Declares and computes a coordinate when it is first asked for. The index must be one of the
// grid's active dimensions; the assertion guards the dereference further down.
std::string MPIFunction::GetCoordinateName(const CDistributionIndex* index) {
    const auto cached = coordinates_.find(index);
    if (cached != coordinates_.end())
        return cached->second;
    const GridDimension* dimension = nullptr;
    for (const GridDimension& active : grid_.Active())
        if (active.index == index)
            dimension = &active;
    assert(dimension && "coordinates exist along active distribution indexes only");
    // A coordinate gives the dimension no block layout: a dimension along
    // which no variable lies keeps its loops whole.
    const std::string name =
        DeclareLocalVariable(kTypeCodeInteger, "IMATR_" + index->GetIdentifierRef().GetNameOrEmpty());
    CodeGenerator& generator = Generator();
    generator.PushInsertPoint(bodyStart_);
    // QueriedRankName is evaluated before the assignment is added, so a query of the rank that it
    // writes comes ahead of the coordinate computed from it.
    generator.AddAssignment(name, grid_.CoordinateText(QueriedRankName(), *dimension, generator));
    generator.PopInsertPoint();
    coordinates_[index] = name;
    return name;
}

// A broadcast from rank 0 is collective: the root's call here has to meet a matching call of the
// waiting processes, which stands in the dispatch loop of the main part.
void MPIFunction::BroadcastFlag(const std::string& flag) {
    CodeGenerator& generator = Generator();
    generator.AddMPI_Bcast(kTypeCodeInteger, generator.AddressPrefix() + flag, "1", "0", std::string(), GetErrorName());
}

void MPIFunction::StopUnlessDispatched(const std::string& flag) {
    // A grid of one process has nobody to wake, so a flag left at 0 does no harm there.
    if (grid_.Size() <= 1)
        return;
    CodeGenerator& generator = Generator();
    generator.AddIfThenCompare(flag, kOpEqual, "0", false);
    AddStop("The program dispatch was not configured: DISTRIBUTION part " + OutputName(GetPart()));
    generator.AddEndIf();
}

// The message goes unchanged into a printf format in C and between single quotes in Fortran, so it
// must hold no percent sign, quote or backslash. The output is flushed first, as MPI_Abort ends
// the processes without a promise to do so.
void MPIFunction::AddStop(const std::string& message) {
    CodeGenerator& generator = Generator();
    if (generator.IsCLanguage()) {
        generator.AddExpression("printf(\"" + message + "\\n\")");
        generator.AddExpression("fflush(stdout)");
        generator.AddExpression("MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER)");
        generator.AddExpression("exit(1)");
    } else {
        generator.AddExpression("PRINT*, '" + message + "'");
        generator.AddExpression("FLUSH(6)");
        generator.AddExpression("CALL MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER, " + GetErrorName() + ")");
        generator.AddExpression("STOP 1");
    }
}

// Such a part is called on the root with whole arrays and spreads them itself, so neither its
// callers nor its formal parameters need to know about blocks. DecideBlocks skips calls to it for
// that reason.
bool MPIFunction::TakesWholeParameters() const {
    const CPartObject* part = GetPart();
    return part->GetKind() != kKindMainPart && part->GetDistributionType() == kDistribution;
}

// Once a variable has a _FULL name, that name is the formal parameter, and the plain one is a
// local copy on each process. The body has to treat it as local.
bool MPIFunction::IsParameter(const CVariableObject* variable) {
    return CUDACommonFunction::IsParameter(variable) && !fullNames_.count(variable);
}

// Asks the base class and not the override above, so the answer stays the same after the variable
// has received its _FULL name.
bool MPIFunction::HoldsFlatArray(const CVariableObject* variable) { return CUDACommonFunction::IsParameter(variable); }

ParameterKind MPIFunction::GetParameterKind(const CVariableObject* variable) {
    return fullNames_.count(variable) ? kParamLocal : CUDACommonFunction::GetParameterKind(variable);
}

std::string MPIFunction::FormalParameterName(const CVariableObject* variable) {
    if (!TakesWholeParameters())
        return CUDACommonFunction::FormalParameterName(variable);
    return FullName(variable);
}

// Giving out the name also changes what IsParameter and GetParameterKind say about the variable.
// MovedParameters reads the names from the table directly, so the formal parameters must have been
// named by then.
std::string MPIFunction::FullName(const CVariableObject* variable) {
    const auto found = fullNames_.find(variable);
    if (found != fullNames_.end())
        return found->second;
    return fullNames_[variable] = MakeUniqueSourceName(LocalName(variable) + "_FULL");
}

namespace {

// The text with every whole name `from` written `to`.
std::string RenamedText(const std::string& text, const std::string& from, const std::string& to) {
    // Replacing N by N_FULL turns N+NX-1 into N_FULL+NX-1: NX is left alone because a name
    // character follows. A skipped match does not move start, so its text is copied with the next
    // piece. The name from must not be empty, or the search would not advance.
    std::string result;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + from.size())) {
        if ((at > 0 && IsNameChar(text[at - 1])) ||
            (at + from.size() < text.size() && IsNameChar(text[at + from.size()])))
            continue;
        result += text.substr(start, at - start) + to;
        start = at + from.size();
    }
    return result + text.substr(start);
}

}  // namespace

BoundsList MPIFunction::FormalParameterBounds(const CVariableObject* variable) {
    // The switch is on just for this one query, so that the array is declared with its full range
    // and not with the block's. It has to be off again before the body asks for bounds.
    wholeRanges_ = TakesWholeParameters();
    BoundsList bounds = VariableBounds(variable);
    wholeRanges_ = false;
    if (!TakesWholeParameters() || !variable->GetDomain() || !variable->GetDomain()->IsRunTimeSize())
        return bounds;
    // The root's whole arrays are sized by the root's values: the formal
    // parameters, not the copies that the body uses.
    for (const CVariableRef* parameter : FormalParametersOf(GetPart())) {
        const CVariableObject* value = parameter->GetVariable();
        if (!value || value->GetDomain())
            continue;
        const std::string local = LocalName(value);
        const std::string whole = FullName(value);
        for (IndexBounds& each : bounds)
            for (std::string* text : {&each.lowerText, &each.upperText, &each.lowerBaseText, &each.upperBaseText})
                *text = RenamedText(*text, local, whole);
    }
    return bounds;
}

// Gathers what scatter and gather need to know about each parameter, so that both see the same
// names, sizes and order. The bounds are those of the local block where the variable is
// distributed; the count is program text when the size is known only at run time.
std::vector<MPIFunction::MovedParameter> MPIFunction::MovedParameters() {
    std::vector<MovedParameter> moved;
    for (CVariableRef* parameter : FormalParametersOf(GetPart())) {
        CVariableObject* variable = parameter->GetVariable();
        BoundsList bounds = VariableBounds(variable);
        const bool runTime = variable->GetDomain() && variable->GetDomain()->IsRunTimeSize();
        const std::string count = runTime ? Generator().SizeText(bounds) : std::to_string(PointCount(bounds));
        moved.push_back({parameter->GetParameterKind(), variable, LocalName(variable), fullNames_[variable],
                         std::move(bounds), TypeCodeOf(variable->GetType()), count, runTime});
    }
    return moved;
}

bool MPIFunction::SizedAtRunTime() const {
    const std::vector<CVariableRef*> parameters = FormalParametersOf(GetPart());
    return std::any_of(parameters.begin(), parameters.end(), [](const CVariableRef* parameter) {
        const CVariableObject* variable = parameter->GetVariable();
        return variable && variable->GetDomain() && variable->GetDomain()->IsRunTimeSize();
    });
}

// Scalars and arrays of fixed size become plain variables, unless dynamic allocation is chosen,
// which applies to arrays. Arrays sized at run time are allocated in either case.
// GatherResultParameters repeats this distinction to decide what to free, so the two have to
// change together.
void MPIFunction::DeclareCopy(const MovedParameter& moved, const std::string& name) {
    CodeGenerator& generator = Generator();
    if (!moved.runTime) {
        if (Context().Options().IsDynAlloc() && !moved.bounds.empty()) {
            generator.AddVariablePtr(moved.type, name, kStorageChosen, std::string(), false, moved.bounds);
            generator.AddAllocate(moved.type, name, true, moved.bounds);
        } else {
            generator.AddVariable(moved.type, name, kStorageChosen, std::string(), false, moved.bounds);
        }
        return;
    }
    // C holds it flat, as its parameters sized at run time; Fortran with
    // its bounds.
    BoundsList held = moved.bounds;
    if (generator.IsCLanguage()) {
        IndexBounds flat;
        flat.SetLower(0);
        // The count is put in brackets because it may be a sum: without them, the text would still
        // subtract, but a product in it could bind differently once embedded.
        flat.SetUpperText("(" + moved.count + ")-1");
        held = {flat};
    }
    generator.AddVariablePtr(moved.type, name, kStorageChosen, std::string(), false, held);
    generator.AddAllocate(moved.type, name, true, held);
}

// A buffer for one block on its way. Fixed sizes come from the pool of temporary arrays, others
// are allocated; ReleaseMoveBuffer makes the same choice by runTime and has to be called for each
// buffer.
std::string MPIFunction::DeclareMoveBuffer(const MovedParameter& moved) {
    if (!moved.runTime)
        return DeclareTempArray(moved.bounds, moved.type, moved.name);
    const std::string name = MakeUniqueSourceName(moved.name);
    DeclareCopy(moved, name);
    return name;
}

void MPIFunction::ReleaseMoveBuffer(const MovedParameter& moved, const std::string& name) {
    if (moved.runTime)
        Generator().AddDeallocate(name, true);
    else
        ReleaseTempArray(name);
}

// The two switches let a part sized at run time move its scalars first and its arrays later. A
// parameter without bounds counts as a value, the others as arrays. Result parameters get their
// local copy here but no data.
void MPIFunction::ScatterInParameters(bool values, bool arrays) {
    CodeGenerator& generator = Generator();
    const std::string rank = QueriedRankName();
    const std::string error = GetErrorName();
    for (const MovedParameter& moved : MovedParameters()) {
        if (moved.bounds.empty() ? !values : !arrays)
            continue;
        CVariableObject* variable = moved.variable;
        const std::string& name = moved.name;
        const BoundsList& bounds = moved.bounds;
        // Each process's copy, under the name the body uses.
        DeclareCopy(moved, name);
        KeepsStorageOf(variable);
        if (moved.kind != kParamIn)
            continue;
        generator.AddIfThenCompare(rank, kOpEqual, "0", false);
        // A parameter that is not distributed is copied to the root's local name and then
        // broadcast. The broadcast stands after the end of the root's branch, because all
        // processes have to take part.
        if (!IsDistributedVariable(variable)) {
            // Every process holds it whole: the root's value for all.
            if (bounds.empty())
                generator.AddAssignment(name, moved.whole);
            else
                CopyBlock(variable, name, moved.whole, std::string(), false);
            generator.AddEndIf();
            generator.AddMPI_Bcast(moved.type, (bounds.empty() ? generator.AddressPrefix() : std::string()) + name,
                                   moved.count, "0", std::string(), error);
            continue;
        }
        // Each process receives its block.
        const int32_t tag = NextTag();
        const std::string sent = DeclareMoveBuffer(moved);
        const std::string proc = GetProcName();
        // The loop starts at 1, since the root does not send to itself; its own block is copied
        // directly after the loop. The buffer is filled anew for each process and can be reused,
        // as the send is a blocking one.
        OpenProcessLoop(1);
        CopyBlock(variable, sent, moved.whole, proc, false);
        generator.AddMPI_Send(moved.type, sent, moved.count, proc, tag, error);
        generator.AddEndFor();
        ReleaseMoveBuffer(moved, sent);
        CopyBlock(variable, name, moved.whole, std::string(), false);
        generator.AddElse();
        generator.AddMPI_Recv(moved.type, name, moved.count, "0", tag, GetStatusName(), error);
        generator.AddEndIf();
    }
}

// The counterpart of ScatterInParameters at the end of the body. A local copy is freed after its
// result has been sent, and input copies are freed as well; scalars own no allocated storage.
void MPIFunction::GatherResultParameters() {
    CodeGenerator& generator = Generator();
    for (const MovedParameter& moved : MovedParameters()) {
        if (moved.kind == kParamResult)
            GatherResult(moved);
        if ((moved.runTime || Context().Options().IsDynAlloc()) && !moved.bounds.empty())
            generator.AddDeallocate(moved.name, true);
    }
}

// Brings a result back into the root's whole array. For a variable that is not distributed the
// root's own copy is complete, and no message is sent.
void MPIFunction::GatherResult(const MovedParameter& moved) {
    CodeGenerator& generator = Generator();
    const bool distributed = IsDistributedVariable(moved.variable);
    const int32_t tag = distributed ? NextTag() : 0;
    // One holder of each copy sends it.
    const std::string sender = distributed ? FirstHolderCondition(moved.variable, std::string()) : std::string();
    generator.AddIfThenCompare(QueriedRankName(), kOpEqual, "0", false);
    if (moved.bounds.empty()) {
        std::string target;
        generator.DereferenceText(moved.variable, target);
        generator.AddAssignment(target + moved.whole, moved.name);
    } else {
        CopyBlock(moved.variable, moved.name, moved.whole, std::string(), true);
    }
    if (distributed) {
        const std::string received = DeclareMoveBuffer(moved);
        const std::string proc = GetProcName();
        OpenProcessLoop(1);
        // The same condition as the sender's, this time for the process of the loop. The two have
        // to pick the same processes, or the root would wait for a message that nobody sends.
        const std::string holder = FirstHolderCondition(moved.variable, proc);
        if (!holder.empty())
            generator.AddIfThen(holder, false);
        generator.AddMPI_Recv(moved.type, received, moved.count, proc, tag, GetStatusName(), GetErrorName());
        CopyBlock(moved.variable, received, moved.whole, proc, true);
        if (!holder.empty())
            generator.AddEndIf();
        generator.AddEndFor();
        ReleaseMoveBuffer(moved, received);
        generator.AddElse();
        if (!sender.empty())
            generator.AddIfThen(sender, false);
        generator.AddMPI_Send(moved.type, moved.name, moved.count, "0", tag, GetErrorName());
        if (!sender.empty())
            generator.AddEndIf();
    }
    generator.AddEndIf();
}

// Writes the frame around the generated body. In a root-only main part the other processes loop on
// a broadcast flag; a DISTRIBUTION part called by the root broadcasts its own flag to wake them,
// and -1 at the end sends them to the label before MPI_Finalize. The order of the pieces is the
// order in which the processes meet.
bool MPIFunction::GenerateBody() {
    CodeGenerator& generator = Generator();
    const CPartObject* part = GetPart();
    const bool main = part->GetKind() == kKindMainPart;
    const int type = part->GetDistributionType();
    if (!generator.IsCLanguage())
        generator.AddInclude("mpif.h");
    if (main) {
        const std::string provided =
            Program().WithOpenMP() ? DeclareLocalVariable(kTypeCodeInteger, "IPROVIDED") : std::string();
        generator.AddMPI_Init(GetErrorName(), provided);
    }
    if (main || type == kDistribution || type == kDistributed) {
        generator.AddMPI_Comm_rank(GetRankName(), GetErrorName());
        // Noted at once, because ScatterInParameters may ask for the rank before bodyStart_ has
        // been set.
        rankQueried_ = true;
        // The number of processes is fixed for a DISTRIBUTION part and handed over to be checked;
        // -1 stands for no expected number.
        const int32_t expected = type == kDistribution ? static_cast<int32_t>(grid_.Size()) : -1;
        generator.AddMPI_Comm_size(GetSizeName(), GetErrorName(), expected);
    }
    std::string flag;
    int32_t dispatchEnd = 0;
    if (main && type == kDistributionNone) {
        // The other processes wait for the flag of the part to run with the
        // root; the configurator puts the dispatch on it.
        generator.AddIfThenCompare(GetRankName(), kOpNotEqual, "0", false);
        generator.AddComment("Slave processors");
        const int32_t dispatch = generator.NewLabel();
        generator.AddLabel(dispatch);
        flag = DeclareLocalVariable(kTypeCodeInteger, "MPIFLAG");
        BroadcastFlag(flag);
        generator.AddSpecComment("CASE MPIFLG " + flag);
        dispatchEnd = generator.NewLabel();
        generator.AddIfCompare(flag, kOpEqual, "-1");
        generator.AddGoto(dispatchEnd);
        // Reached when the flag is not -1: the process goes back and waits for the next broadcast.
        // The part selected by the flag is expected to have run by then.
        generator.AddGoto(dispatch);
        generator.AddEndIf();
        generator.AddComment("Root processor");
    } else if (!main && type == kDistribution) {
        // The root wakes the others with the part's flag, which the
        // configurator sets after the special comment; left at 0, no process
        // would join.
        generator.AddIfThenCompare(GetRankName(), kOpEqual, "0", false);
        const std::string wakeUp = DeclareLocalVariable(kTypeCodeInteger, "MPIFLAG");
        generator.AddAssignment(wakeUp, "0");
        generator.AddSpecComment("MPIFLG=" + wakeUp);
        // Tested before the broadcast, so that a flag left at 0 ends the program with a message
        // instead of reaching processes that would ignore it and leave the root waiting in the
        // scatter.
        StopUnlessDispatched(wakeUp);
        BroadcastFlag(wakeUp);
        generator.AddEndIf();
    }
    // The values of a part sized at run time give its blocks' bounds, which
    // are computed at the start of the body.
    const bool valuesFirst = TakesWholeParameters() && SizedAtRunTime();
    if (valuesFirst)
        ScatterInParameters(true, false);
    // Set after the scalars of a part sized at run time have arrived, because code put here later
    // divides by means of them, and before the arrays, whose copies already need the block sizes.
    bodyStart_ = generator.MarkInsertPoint();
    if (TakesWholeParameters())
        ScatterInParameters(!valuesFirst, true);
    const bool result = CUDACommonFunction::GenerateBody();
    // No region stays open past the body: the root's last broadcast runs on
    // one thread, and the waiting processes' jump to the end enters none.
    if (RunsThreads())
        generator.AddOpenMP_EnsureNotParallel();
    // The results are collected after the body and, on the woken processes, before they return to
    // the dispatch loop; the root needs them complete when it goes back to its caller.
    if (TakesWholeParameters())
        GatherResultParameters();
    if (main && type == kDistributionNone) {
        generator.AddExpression(flag + " = -1");
        BroadcastFlag(flag);
        generator.AddLabel(dispatchEnd);
    }
    CreateGroups();
    // MPI_Finalize is collective, and the waiting processes come to it through the label above.
    // Only the main part writes it, as only the main part writes MPI_Init.
    if (main)
        generator.AddMPI_Finalize(GetErrorName());
    return result;
}

bool MPIFunction::BeginGroup() {
    if (RunsThreads())
        Generator().AddOpenMP_SetWait();
    return true;
}

// Writes special comments for the configurator. A DISTRIBUTION part on a grid of 2 by 3 processes
// gives "proc: 2+0,3+0", and its name is followed by one 0 for each parameter, so (0,0) for two
// and () for none.
void MPIFunction::WriteProcConfig() {
    CodeGenerator& generator = Generator();
    switch (GetPart()->GetDistributionType()) {
    case kDistribution: {
        std::string line = "proc: ";
        const ProcessGrid grid = ProcessGrid::OfPart(GetPart());
        for (size_t k = 0; k < grid.Active().size(); ++k)
            line += (k > 0 ? "," : "") + std::to_string(grid.Active()[k].count) + "+0";
        generator.AddSpecComment(line);
        std::string zeros;
        CVelixObject::ChildIterator it;
        for (const CVariableRef* parameter = GetPart()->FirstFormalParameter(it); parameter;
             parameter = GetPart()->NextFormalParameter(it))
            zeros += zeros.empty() ? "0" : ",0";
        generator.AddSpecComment("DISTRNAME " + OutputName(GetPart()) + "(" + zeros + ")");
        return;
    }
    case kDistributed: generator.AddSpecComment("proc: distributed"); return;
    default: generator.AddSpecComment("proc:"); return;
    }
}

std::string MPIFunction::DomainText(const CDomainObject* domain, const CVelixObject* callOperator) {
    const int type = GetPart()->GetDistributionType();
    // Input and output work on whole copies on the root.
    const bool inOut =
        callOperator && (callOperator->GetKind() == kKindInput || callOperator->GetKind() == kKindOutput);
    const bool blocks = (type == kDistribution && callOperator && !inOut) || (type == kDistributed && !inOut);
    if (!holdsBlocks_ || !blocks)
        return CUDACommonFunction::DomainText(domain, callOperator);
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    std::string text = "(";
    for (size_t k = 0; k < indexes.size(); ++k) {
        IndexBounds bounds;
        GetIndexBounds(indexes[k], bounds, 0);
        text += (k > 0 ? ", " : "") + indexes[k]->GetIdentifierRef().GetNameOrEmpty() + "=" + bounds.GetLowerText() +
                ":" + bounds.GetUpperText();
    }
    return text + ")";
}

// Follows the same switch as the linkage set in Build, so that calls to functions outside the file
// and the units written here agree.
bool MPIFunction::ExternalLinkage(const CVelixObject* external) { return Program().WithCUDA(); }

bool MPIFunction::ReachesDeviceRuntime() { return GetTargetInfo(Context().Options().GetTarget()).mpiReachesDevice; }

// Tells the caller whether to pass the array as one flat run of elements. It has to match the way
// the callee declares the parameter, which is why the callee's unit is looked up.
bool MPIOperator::PassedFlat(const CVariableObject* formal) {
    if (!CUDACommonOperator::PassedFlat(formal))
        return false;
    // A callee holding blocks declares them with their bounds: only a range
    // sized at run time that it keeps whole leaves the array flat.
    const MPIFunction* callee = Function()->Program().UnitOf(OwnerOf(formal));
    if (!callee || !callee->HoldsBlocks() || callee->TakesWholeParameters())
        return true;
    const std::vector<CIndexObject*> indexes = IndexesOf(formal->GetDomain());
    return std::any_of(indexes.begin(), indexes.end(), [callee](const CIndexObject* index) {
        return index->IsRunTimeSize() && !callee->DimensionOf(index);
    });
}

// ---- Iteration ----

bool MPIIteration::UsesOpenMP() {
    const OutPrgFunction* function = FindEnclosingFunction();
    // A loop outside any unit has no threads. The answer is the enclosing function's, so that the
    // iteration and its operators do not disagree about an open parallel region.
    return function && static_cast<const MPIFunction*>(function)->RunsThreads();
}

// True only after DecideBlocks has settled the unit, since HoldsBlocks can still change before
// that.
bool MPIIteration::SweepsRunOverBlocks() const {
    auto* function = static_cast<MPIFunction*>(const_cast<MPIIteration*>(this)->FindEnclosingFunction());
    return function && function->HoldsBlocks();
}

bool MPIIteration::MayAlternate() const {
    // With threads every variable is copied into its shadow at each step.
    return !const_cast<MPIIteration*>(this)->UsesOpenMP();
}

// ---- Operator ----

bool MPIOperator::UsesOpenMP() { return Function()->RunsThreads(); }
