// What an iteration may do faster than copying and reading its arrays once
// more every step: array variables that alternate with their shadows by the
// counter's parity, and reductions of the exit test that the loops of a body
// operator compute while they write the reduced values.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "basic/CompilerContext.h"
#include "codegen/CodeGenerator.h"
#include "model/BuiltinFunctions.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgOperatorParts.h"

using namespace operator_parts;

namespace {

template <class List>
bool Holds(const List& list, const CVelixObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// The sources of the operators of groups first to end - 1 in the order they
// are written; false when those groups hold anything but operators and
// blocks of them.
bool CollectOperators(const std::vector<OutPrgExecScope::Group>& groups, size_t first, size_t end,
                      std::vector<const CVelixObject*>& operators) {
    for (size_t g = first; g < end && g < groups.size(); ++g) {
        for (const auto& item : groups[g]) {
            OutPrgObject* object = item->AsObject();
            switch (object->GetKind()) {
            case kOutPrgOperator: operators.push_back(object->GetSource()); break;
            // A kernel runs its operators in order at each point, as a loop
            // would; the kernels of a staged reduction repeat its operator.
            case kOutPrgSeqExec:
            case kOutPrgParExec:
            case kOutPrgCUDAKernel: {
                const auto* block = dynamic_cast<const OutPrgExecScope*>(object);
                if (!block || !CollectOperators(block->GetGroups(), 0, block->GetGroups().size(), operators))
                    return false;
                break;
            }
            case kOutPrgProgram:
            case kOutPrgFunction:
            case kOutPrgIteration: return false;
            }
        }
    }
    return true;
}

// The points of a domain without conditions, as one range per axis.
struct Range {
    int64_t lower = 0;
    int64_t upper = 0;
};
using Box = std::vector<Range>;

// The domain as a box over the axes (indexes named as the axes, in any
// order); false for a domain with conditions or run-time bounds.
bool BoxOf(const CDomainObject* domain, const std::vector<CIndexObject*>& axes, Box& box) {
    box.clear();
    if (!domain || domain->IsRunTimeSize() || HasConditions(domain))
        return false;
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    if (indexes.size() != axes.size())
        return false;
    for (const CIndexObject* axis : axes) {
        const CIndexObject* index = FindByName(indexes, axis);
        if (!index || !index->IsDetermined() || index->IsRunTimeSize() || index->GetLower() > index->GetUpper())
            return false;
        box.push_back({index->GetLower(), index->GetUpper()});
    }
    return true;
}

// Whether the pieces cover every point of the box: the box is cut at every
// bound of a piece, and each cell must lie in one piece.
bool Covered(const Box& box, const std::vector<Box>& pieces) {
    std::vector<std::vector<int64_t>> cuts(box.size());
    int64_t cells = 1;
    for (size_t axis = 0; axis < box.size(); ++axis) {
        std::vector<int64_t>& at = cuts[axis];
        at = {box[axis].lower, box[axis].upper + 1};
        for (const Box& piece : pieces)
            for (const int64_t cut : {piece[axis].lower, piece[axis].upper + 1})
                if (cut > box[axis].lower && cut <= box[axis].upper)
                    at.push_back(cut);
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        cells *= static_cast<int64_t>(at.size() - 1);
        if (cells > 1000000)
            return false;
    }
    std::vector<size_t> cell(box.size(), 0);
    for (;;) {
        const bool inside = std::any_of(pieces.begin(), pieces.end(), [&](const Box& piece) {
            for (size_t axis = 0; axis < box.size(); ++axis)
                if (cuts[axis][cell[axis]] < piece[axis].lower || cuts[axis][cell[axis] + 1] - 1 > piece[axis].upper)
                    return false;
            return true;
        });
        if (!inside)
            return false;
        size_t axis = 0;
        for (; axis < box.size(); ++axis) {
            if (++cell[axis] + 1 < cuts[axis].size())
                break;
            cell[axis] = 0;
        }
        if (axis == box.size())
            return true;
    }
}

// The boxes an assignment writes; false when what it writes is no set of
// boxes (a call, no FOR clause, a domain with conditions).
bool WrittenBoxes(const CVelixObject* writer, const std::vector<CIndexObject*>& axes, std::vector<Box>& boxes) {
    const auto* assume = DynCast<COperatorAssume>(writer);
    if (!assume || assume->GetCompute() || assume->GetDomains().empty())
        return false;
    for (const CDomainObject* domain : assume->GetDomains()) {
        Box box;
        if (!BoxOf(domain, axes, box))
            return false;
        boxes.push_back(box);
    }
    return true;
}

// The variables a formula reads, and whether it calls anything but
// built-ins or holds a reduction, whose points would run in another order.
class OperandFinder : public CFormulaVisitor {
public:
    void VisitVariable(CFormulaVariable* node) override {
        variables.push_back(node);
        CFormulaVisitor::VisitVariable(node);
    }
    void VisitFunction(CFormulaFunction* node) override {
        if (node->GetKind() == kKindFormulaFunction)
            Stop();
        CFormulaVisitor::VisitFunction(node);
    }
    void VisitReductionFunction(CFormulaReductionFunction* node) override { Stop(); }
    void VisitLRFunction(CFormulaLRFunction* node) override { Stop(); }

    std::vector<CFormulaVariable*> variables;
};

// The reductions of the exit condition that no other reduction encloses.
class ReductionFinder : public CFormulaVisitor {
public:
    void VisitReductionFunction(CFormulaReductionFunction* node) override { reductions.push_back(node); }

    std::vector<CFormulaReductionFunction*> reductions;
};

bool Calculates(const CVelixObject* op, const CVariableObject* variable) {
    const auto* source = DynCast<COperator>(op);
    if (!source)
        return false;
    VariableList variables;
    DomainList domains;
    source->GetCalculated(variables, domains);
    return Holds(variables, variable);
}

bool Uses(const CVelixObject* op, const CVariableObject* variable) {
    const auto* source = DynCast<COperator>(op);
    if (!source)
        return false;
    VariableList variables;
    DomainList domains;
    source->GetUsed(variables, domains);
    return Holds(variables, variable);
}

// Whether each operator of the body reads the variable, and whether it reads
// the shadow, by position. The kernels of a staged reduction repeat its
// operator, whose used list holds a variable once a read: a formula of many
// reductions is asked once, not once a kernel.
struct BodyReads {
    std::vector<bool> variable;
    std::vector<bool> shadow;
};

BodyReads ReadsAlong(const std::vector<const CVelixObject*>& body, const CVariableObject* variable,
                     const CVariableObject* shadow) {
    BodyReads reads;
    for (size_t at = 0; at < body.size(); ++at) {
        const bool repeated = at > 0 && body[at] == body[at - 1];
        const auto* source = repeated ? nullptr : DynCast<COperator>(body[at]);
        VariableList variables;
        DomainList domains;
        if (source)
            source->GetUsed(variables, domains);
        reads.variable.push_back(repeated ? reads.variable.back() : Holds(variables, variable));
        reads.shadow.push_back(repeated ? reads.shadow.back() : Holds(variables, shadow));
    }
    return reads;
}

// The single domain of an assignment over one, or null.
const CDomainObject* AssignedDomain(const CVelixObject* op) {
    const auto* assume = DynCast<COperatorAssume>(op);
    if (!assume || assume->GetCompute() || assume->GetDomains().size() != 1)
        return nullptr;
    return assume->GetDomains().front();
}

// The domain of a couple (D1, D2 : P / condition) that an assignment writes
// over whole: the couple's domain itself or a reference to it that adds
// neither conditions nor narrower ranges; else null.
const CDomainObject* CoupleMember(const CDomainObject* domain) {
    if (!domain)
        return nullptr;
    if (!domain->GetComplement() && !domain->HasBaseDomain()) {
        const CDomainObject* named = domain->GetParentDomain();
        if (!named || !domain->GetConditionList().empty())
            return nullptr;
        const std::vector<CIndexObject*> own = IndexesOf(domain);
        const std::vector<CIndexObject*> whole = IndexesOf(named);
        if (own.size() != whole.size())
            return nullptr;
        for (const CIndexObject* index : own) {
            const CIndexObject* same = FindByName(whole, index);
            if (!same || same->GetLower() != index->GetLower() || same->GetUpper() != index->GetUpper())
                return nullptr;
        }
        domain = named;
    }
    if (domain->GetComplement())
        return domain;
    const CDomainObject* base = domain->GetBaseDomain();
    return base && base->GetComplement() == domain ? domain : nullptr;
}

// The variables, indexes and constants that the domain's conditions read;
// false when a condition holds something the finder cannot follow.
bool ConditionOperands(const CDomainObject* domain, std::vector<CFormulaVariable*>& references) {
    std::vector<CFormula*> conditions;
    std::vector<bool> negations;
    CollectConditions(domain, conditions, negations);
    for (CFormula* condition : conditions) {
        OperandFinder operands;
        operands.Visit(condition);
        if (operands.IsStopped())
            return false;
        references.insert(references.end(), operands.variables.begin(), operands.variables.end());
    }
    return true;
}

// Whether the assignment writes one domain of a couple and another
// assignment of the body writes the other: the two write every point of the
// couple's domain P whatever the condition says at each step. `box` is then
// P's.
bool WritesCoupleWith(const CVelixObject* writer, const std::vector<const CVelixObject*>& body,
                      const CVariableObject* variable, const std::vector<CIndexObject*>& axes, Box& box) {
    const CDomainObject* member = CoupleMember(AssignedDomain(writer));
    if (!member)
        return false;
    const CDomainObject* partner = member->GetComplement() ? member->GetComplement() : member->GetBaseDomain();
    if (partner->GetParentDomain() != member->GetParentDomain() || !BoxOf(member->GetParentDomain(), axes, box))
        return false;
    // The condition holds the same values for both writes: nothing of the
    // step writes what it reads.
    std::vector<CFormulaVariable*> references;
    if (!ConditionOperands(member, references))
        return false;
    for (CFormulaVariable* reference : references) {
        const auto* read = DynCast<CVariableObject>(reference->GetDeclaration());
        if (read && std::any_of(body.begin(), body.end(), [&](const CVelixObject* op) { return Calculates(op, read); }))
            return false;
    }
    return std::any_of(body.begin(), body.end(), [&](const CVelixObject* op) {
        return op != writer && CoupleMember(AssignedDomain(op)) == partner && Calculates(op, variable);
    });
}

// Whether the assignment writes the same points at every step although
// not a set of boxes: its domains have fixed ranges, and their conditions
// read only constants, indexes and variables that no operator of the body
// writes and that are no iteration variables or shadows. A condition on a
// value the loop changes writes other points at each step.
bool WritesSamePointsEachStep(const CVelixObject* writer, const std::vector<CIndexObject*>& axes,
                              const std::vector<const CVelixObject*>& body, CIteration* iteration) {
    const auto* assume = DynCast<COperatorAssume>(writer);
    if (!assume || assume->GetCompute() || assume->GetDomains().empty())
        return false;
    for (const CDomainObject* domain : assume->GetDomains()) {
        if (!domain || domain->IsRunTimeSize())
            return false;
        const std::vector<CIndexObject*> indexes = IndexesOf(domain);
        if (indexes.size() != axes.size())
            return false;
        for (const CIndexObject* index : indexes)
            if (!FindByName(axes, index) || !index->IsDetermined() || index->IsRunTimeSize())
                return false;
        std::vector<CFormulaVariable*> references;
        if (!ConditionOperands(domain, references))
            return false;
        for (CFormulaVariable* reference : references) {
            const CVelixObject* declaration = reference->GetDeclaration();
            if (!declaration)
                return false;
            switch (declaration->GetKind()) {
            case kKindConstant:
            case kKindDomainParameter:
            case kKindIndex:
            case kKindIndexRef: continue;
            case kKindVariable: {
                CVelixObject::ChildIterator it;
                for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it))
                    if (var->GetVariable() == declaration || var->GetShadowVariable() == declaration)
                        return false;
                for (const CVelixObject* op : body)
                    if (Calculates(op, Cast<CVariableObject>(declaration)))
                        return false;
                continue;
            }
            default: return false;
            }
        }
    }
    return true;
}

bool HasIndexConditions(CFormulaVariable* reference) {
    CVelixObject::ChildIterator it;
    return reference->FirstIndexCondition(it) != nullptr;
}

}  // namespace

bool OutPrgIteration::IsAlternating(const CIterationVar* variable) const { return Holds(alternating_, variable); }

bool OutPrgIteration::IsInPlace(const CIterationVar* variable) const { return Holds(inPlace_, variable); }

bool OutPrgIteration::CopiesAfterFirstStep(const CIterationVar* variable) const {
    return Holds(firstStepCopies_, variable);
}

void OutPrgIteration::SwapAlternatingNames(bool swapped) {
    std::vector<std::pair<const CVelixNamedObject*, const CVelixNamedObject*>> pairs;
    if (swapped)
        for (const CIterationVar* var : alternating_)
            pairs.emplace_back(var->GetVariable(), var->GetShadowVariable());
    FindEnclosingFunction()->SetSwappedNames(pairs);
}

// A variable may alternate with its shadow when the two hold the same value
// at every point that a step does not write: the BOUNDARY values (which
// reach both) and the body's writes must cover the whole domain, INITIAL
// values only go where the body writes, nothing else writes either, and the
// body reads the variable only after its last write of the step, so that it
// never sees a value two steps old.
//
// A family that alternates by device copies (AlternatesByCopies) needs less:
// the step must write the same points every step, and where those and the
// BOUNDARY values do not cover the domain, one copy of the whole variable
// into its shadow after the first step makes the two agree at the points no
// step writes, as the sequential copy leaves them, whatever INITIAL wrote.
void OutPrgIteration::PlanShadows() {
    alternating_.clear();
    firstStepCopies_.clear();
    inPlace_.clear();
    if (!MayAlternate() && !MayUpdateInPlace())
        return;
    CIteration* iteration = GetIteration();
    // The BOUNDARY and INITIAL operators, then the body's.
    std::vector<const CVelixObject*> ahead;
    std::vector<const CVelixObject*> body;
    const size_t head = static_cast<size_t>(std::max(LoopHeadGroup(), 0));
    const std::vector<OutPrgExecScope::Group>& groups = GetGroups();
    if (!CollectOperators(groups, head, groups.size(), body) || !CollectOperators(groups, 0, head, ahead))
        return;
    // Input and output of the body would be written twice.
    for (const CVelixObject* op : body)
        if (op->GetKind() == kKindInput || op->GetKind() == kKindOutput)
            return;
    OutPrgFunction* function = FindEnclosingFunction();
    // An array allocated and released within a step is declared once, at its
    // first use: the body written a second time would use it after its
    // release.
    if (Context().Options().IsDynAlloc())
        for (const CVelixObject* op : body)
            if (function->AllocatesWithinSteps(op, iteration))
                return;
    const CVelixObject* boundary = iteration->GetBoundaryScope();
    CVelixObject::ChildIterator it;
    for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it)) {
        CVariableObject* variable = var->GetVariable();
        CVariableObject* shadow = var->GetShadowVariable();
        if (!variable || !shadow)
            continue;
        const bool byCopies = AlternatesByCopies();
        // Names of parameters cannot change places; device copies can.
        if (variable->IsFunctionResult() ||
            (!byCopies && (function->IsParameter(variable) || function->IsParameter(shadow))))
            continue;
        if (!variable->GetDomain()) {
            if (MayAlternateScalars() && !function->IsParameter(variable) && !function->IsParameter(shadow) &&
                ScalarMayAlternate(variable, shadow, ahead, body))
                alternating_.push_back(var);
            continue;
        }
        const std::vector<CIndexObject*> axes = IndexesOf(variable->GetDomain());
        Box whole;
        if (!BoxOf(variable->GetDomain(), axes, whole))
            continue;
        bool fits = true;
        // The step writes points that no set of boxes describes, the same
        // at every step.
        bool unboxed = false;
        std::vector<Box> stepWrites;
        std::vector<Box> bothWrites;
        std::vector<Box> initialWrites;
        int64_t lastWrite = -1;
        for (const CVariableObject* written : {variable, shadow})
            for (const CVelixObject* writer : written->GetWriters())
                fits = fits && writer->GetKind() != kKindVariableRef;
        for (const CVelixObject* op : ahead) {
            if (!Calculates(op, variable) && !Calculates(op, shadow))
                continue;
            if (LiesIn(op, boundary)) {
                // Boundary values of an assignment reach both; they help
                // cover when they are boxes.
                const auto* assume = DynCast<COperatorAssume>(op);
                fits = fits && assume && !assume->GetCompute();
                std::vector<Box> boxes;
                if (WrittenBoxes(op, axes, boxes))
                    bothWrites.insert(bothWrites.end(), boxes.begin(), boxes.end());
            } else if (!WrittenBoxes(op, axes, initialWrites)) {
                const auto* assume = DynCast<COperatorAssume>(op);
                unboxed = true;
                fits = fits && byCopies && assume && !assume->GetCompute();
            }
        }
        for (size_t at = 0; at < body.size(); ++at) {
            if (Calculates(body[at], shadow))
                fits = false;
            if (!Calculates(body[at], variable))
                continue;
            Box couple;
            if (byCopies && WritesCoupleWith(body[at], body, variable, axes, couple)) {
                stepWrites.push_back(couple);
            } else if (!WrittenBoxes(body[at], axes, stepWrites)) {
                unboxed = true;
                fits = fits && byCopies && WritesSamePointsEachStep(body[at], axes, body, iteration);
            }
            lastWrite = static_cast<int64_t>(at);
        }
        // The body reads the variable after its last write of the step, and
        // passes neither to a call.
        const BodyReads reads = ReadsAlong(body, variable, shadow);
        for (size_t at = 0; at < body.size(); ++at) {
            if (reads.variable[at] && static_cast<int64_t>(at) <= lastWrite)
                fits = false;
            // The exit test, which kernels may compute among the body's
            // items, only reads.
            const auto* assume = DynCast<COperatorAssume>(body[at]);
            const bool exitTest = body[at]->GetKind() == kKindExitCondition;
            if ((reads.variable[at] || reads.shadow[at]) && !exitTest && (!assume || assume->GetCompute()))
                fits = false;
        }
        for (const CVelixObject* reader : shadow->GetReaders())
            fits = fits && LiesIn(reader, iteration);
        if (!fits || lastWrite < 0)
            continue;
        bool covered = !unboxed;
        for (const Box& box : initialWrites)
            covered = covered && Covered(box, stepWrites);
        std::vector<Box> everything = stepWrites;
        everything.insert(everything.end(), bothWrites.begin(), bothWrites.end());
        covered = covered && Covered(whole, everything);
        if (!covered && !byCopies)
            continue;
        // Allocated arrays are allocated and released by their names.
        if (covered && MayUpdateInPlace() && !Context().Options().IsDynAlloc() &&
            ReadsOldValuesInPlace(variable, shadow, body)) {
            inPlace_.push_back(var);
            function->SetLocalName(shadow->GetIdentifierRef().GetEntry(), LocalName(variable));
            continue;
        }
        if (!MayAlternate())
            continue;
        alternating_.push_back(var);
        if (!covered)
            firstStepCopies_.push_back(var);
    }
}

// A variable that may alternate updates its values in place instead, its
// shadow sharing its storage, when one assignment of the step writes it and
// reads the old values only at the point it writes: every read of the shadow
// (its name, or the variable a step back) is that assignment's, over the
// domain it writes, with no reduction or call around it, and the assignment
// reads no new value of the variable. Each old value is then read before its
// point is written, and nothing reads it after. The step needs no second
// array and no copy.
bool OutPrgIteration::ReadsOldValuesInPlace(const CVariableObject* variable, const CVariableObject* shadow,
                                            const std::vector<const CVelixObject*>& body) const {
    const CVelixObject* writer = nullptr;
    for (const CVelixObject* op : body) {
        if (!Calculates(op, variable))
            continue;
        if (writer)
            return false;
        writer = op;
    }
    const auto* assume = DynCast<COperatorAssume>(writer);
    if (!assume || assume->GetCompute() || !assume->GetFormula() || assume->GetDomains().empty() ||
        Uses(assume, variable))
        return false;
    OperandFinder operands;
    operands.Visit(assume->GetFormula());
    if (operands.IsStopped())
        return false;
    const CVariableObject::ObjectSide readers = shadow->GetReaders();
    const CVariableObject::DomainSide reads = shadow->GetReadableDomains();
    for (size_t k = 0; k < readers.size(); ++k) {
        if (readers[k] != writer)
            return false;
        const CDomainObject* read = reads[k];
        if (std::none_of(assume->GetDomains().begin(), assume->GetDomains().end(),
                         [read](const CDomainObject* domain) { return domain == read; }))
            return false;
    }
    return true;
}

// A scalar alternates with its shadow when the steps start from a value
// that a BOUNDARY or INITIAL assignment gave, every step assigns it before
// anything of the step reads it, nothing but the iteration writes
// the shadow, and the shadow is read only inside the iteration: then the
// copy a step did not write holds the previous step's value, as the
// shadow would.
bool OutPrgIteration::ScalarMayAlternate(const CVariableObject* variable, const CVariableObject* shadow,
                                         const std::vector<const CVelixObject*>& ahead,
                                         const std::vector<const CVelixObject*>& body) const {
    for (const CVariableObject* written : {variable, shadow})
        for (const CVelixObject* writer : written->GetWriters())
            if (writer->GetKind() == kKindVariableRef)
                return false;
    bool started = false;
    for (const CVelixObject* op : ahead) {
        if (!Calculates(op, variable) && !Calculates(op, shadow))
            continue;
        const auto* assume = DynCast<COperatorAssume>(op);
        if (!assume || assume->GetCompute())
            return false;
        started = true;
    }
    int writes = 0;
    int64_t lastWrite = -1;
    for (size_t at = 0; at < body.size(); ++at) {
        if (Calculates(body[at], shadow))
            return false;
        if (!Calculates(body[at], variable))
            continue;
        const auto* assume = DynCast<COperatorAssume>(body[at]);
        if (!assume || assume->GetCompute() || !assume->GetDomains().empty())
            return false;
        ++writes;
        lastWrite = static_cast<int64_t>(at);
    }
    if (!started || writes == 0)
        return false;
    const BodyReads reads = ReadsAlong(body, variable, shadow);
    for (size_t at = 0; at < body.size(); ++at) {
        if (reads.variable[at] && static_cast<int64_t>(at) <= lastWrite)
            return false;
        const auto* assume = DynCast<COperatorAssume>(body[at]);
        const bool exitTest = body[at]->GetKind() == kKindExitCondition;
        if ((reads.variable[at] || reads.shadow[at]) && !exitTest && (!assume || assume->GetCompute()))
            return false;
    }
    CIteration* iteration = GetIteration();
    for (const CVelixObject* reader : shadow->GetReaders())
        if (!LiesIn(reader, iteration))
            return false;
    return true;
}

// A reduction of the exit test is computed in the loops of a body operator
// on the same domain when its value there is final: what it reads is not
// written later in the step, and the operator's own variable is read only at
// the point just written. Sums and products of REAL and DOUBLE values keep
// the order of their points: Fortran runs assignments with the first index
// innermost, so they join such a sweep only where one index at most takes
// more than one value, or where the sweep keeps the domain's order itself.
// Where the family allows it, so are the reductions of a scalar assignment
// of the step whose variable the exit test reads (or of any scalar
// assignment of the step), when the sweep comes before that assignment.
void OutPrgIteration::PlanFusedReductions() {
    fused_.clear();
    fusedIndex_.clear();
    headTotals_.clear();
    if (!MayFuseReductions())
        return;
    CIteration* iteration = GetIteration();
    CExitCondition* exit = iteration->GetExitCondition();
    std::vector<const CVelixObject*> body;
    if (!exit || !exit->GetFormula() ||
        !CollectOperators(GetGroups(), static_cast<size_t>(std::max(LoopHeadGroup(), 0)), GetGroups().size(), body))
        return;
    // Each reduction with the position in the body before which its sweep
    // must stand.
    std::vector<std::pair<CFormulaReductionFunction*, size_t>> candidates;
    ReductionFinder finder;
    finder.Visit(exit->GetFormula());
    for (CFormulaReductionFunction* reduction : finder.reductions)
        candidates.emplace_back(reduction, body.size());
    if (FusesStepReductions()) {
        OperandFinder tested;
        tested.Visit(exit->GetFormula());
        for (size_t at = 0; at < body.size(); ++at) {
            const auto* assume = DynCast<COperatorAssume>(body[at]);
            if (!assume || assume->GetCompute() || !assume->GetDomains().empty() || !assume->GetFormula() ||
                !assume->GetTarget() || !assume->GetTarget()->GetVariable() ||
                assume->GetTarget()->GetVariable()->GetDomain() ||
                (!FusesEveryStepReduction() &&
                 std::none_of(tested.variables.begin(), tested.variables.end(), [assume](CFormulaVariable* read) {
                     return read->GetDeclaration() == assume->GetTarget()->GetVariable();
                 })))
                continue;
            ReductionFinder step;
            step.Visit(assume->GetFormula());
            for (CFormulaReductionFunction* reduction : step.reductions)
                candidates.emplace_back(reduction, at);
        }
    }
    const bool c = Generator().IsCLanguage();
    const bool blocks = SweepsRunOverBlocks();
    for (const auto& [reduction, reader] : candidates) {
        const ReductionId kind = reduction->GetReductionId();
        const ValueType type = reduction->GetType();
        const bool ordered = (kind == kReductionSum || kind == kReductionMult) && type != kTypeInteger;
        CDomainObject* domain = reduction->GetDomain();
        CVelixObject::ChildIterator it;
        CActualParameter* argument = reduction->FirstArgument(it);
        if (!domain || !argument || !argument->GetFormula())
            continue;
        const std::vector<CIndexObject*> axes = IndexesOf(domain);
        Box box;
        if (!BoxOf(domain, axes, box))
            continue;
        const bool reversible =
            ordered && (!c || blocks) &&
            std::count_if(box.begin(), box.end(), [](const Range& range) { return range.lower < range.upper; }) > 1;
        OperandFinder operands;
        operands.Visit(argument->GetFormula());
        // A block holds no neighbour of its border points.
        if (operands.IsStopped() ||
            (blocks && std::any_of(operands.variables.begin(), operands.variables.end(), HasIndexConditions)))
            continue;
        for (size_t at = 0; at < reader; ++at) {
            const auto* sweep = DynCast<COperatorAssume>(body[at]);
            if (!sweep || sweep->GetCompute() || !sweep->GetTarget() || !sweep->GetTarget()->GetVariable())
                continue;
            if (reversible && IsOrderFree(sweep))
                continue;
            const CVariableObject* target = sweep->GetTarget()->GetVariable();
            CDomainObject* same = nullptr;
            for (CDomainObject* candidate : sweep->GetDomains()) {
                Box other;
                const std::vector<CIndexObject*> order = IndexesOf(candidate);
                const bool sameOrder =
                    order.size() == axes.size() &&
                    std::equal(order.begin(), order.end(), axes.begin(),
                               [](const CIndexObject* a, const CIndexObject* b) { return IsSameIndexName(*a, *b); });
                if (sameOrder && BoxOf(candidate, axes, other) &&
                    std::equal(other.begin(), other.end(), box.begin(),
                               [](const Range& a, const Range& b) { return a.lower == b.lower && a.upper == b.upper; }))
                    same = candidate;
            }
            if (!same)
                continue;
            bool final = true;
            for (CFormulaVariable* reference : operands.variables) {
                const auto* variable = DynCast<CVariableObject>(reference->GetDeclaration());
                if (!variable)
                    continue;
                const bool stepBack = variable->GetShadow() && [reference] {
                    CVelixObject::ChildIterator conditions;
                    for (CIndexCondition* c = reference->FirstIndexCondition(conditions); c;
                         c = reference->NextIndexCondition(conditions))
                        if (c->GetStepBack() > 0)
                            return true;
                    return false;
                }();
                const CVariableObject* read = stepBack ? variable->GetShadow() : variable;
                if (read == target && HasIndexConditions(reference))
                    final = false;
                for (size_t later = at + 1; later < body.size(); ++later)
                    if (Holds(read->GetWriters(), body[later]))
                        final = false;
            }
            if (!final)
                continue;
            fusedIndex_.emplace(reduction, fused_.size());
            fused_.push_back({reduction, sweep, same, std::string(), std::string()});
            break;
        }
    }
}

std::vector<OutPrgIteration::FusedReduction*> OutPrgIteration::FusedAt(const CVelixObject* sweep,
                                                                       const CDomainObject* domain) {
    std::vector<FusedReduction*> list;
    for (FusedReduction& f : fused_)
        if (f.sweep == sweep && f.domain == domain)
            list.push_back(&f);
    return list;
}

const std::string* OutPrgIteration::FusedTotal(const CFormulaReductionFunction* reduction) const {
    // The totals are named all at once, so the first entry of a reduction
    // answers for any later one.
    const auto found = fusedIndex_.find(reduction);
    if (found == fusedIndex_.end() || fused_[found->second].total.empty())
        return nullptr;
    return &fused_[found->second].total;
}

void OutPrgIteration::StartFusedReductions(bool headNames) {
    CodeGenerator& generator = Generator();
    const bool first = headTotals_.empty();
    for (size_t at = 0; at < fused_.size(); ++at) {
        FusedReduction& f = fused_[at];
        const ReductionId kind = f.reduction->GetReductionId();
        const ValueType type = f.reduction->GetType();
        const bool extremum = kind == kReductionMin || kind == kReductionMax;
        if (headNames && at < headTotals_.size()) {
            f.total = headTotals_[at].first;
            f.tmp = headTotals_[at].second;
        } else {
            f.total = DeclareLocalVariable(TypeCodeOf(type), "Total");
            f.tmp = extremum ? DeclareLocalVariable(TypeCodeOf(type), "Tmp") : std::string();
            if (first)
                headTotals_.emplace_back(f.total, f.tmp);
        }
        // The first point is not written yet: a MIN or MAX starts from the
        // identity.
        generator.AddAssignment(f.total, extremum ? ExtremumIdentityText(generator.IsCLanguage(), kind, type, f.total)
                                                  : ReductionStartText(kind, type));
    }
}
