// An operator of the output program: its plan, its loops over the domain
// and its statements, and the arrays it declares.
#include "outprog/OutPrgOperator.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <utility>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "codegen/CodeGenerator.h"
#include "model/BuiltinFunctions.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgOperatorParts.h"
#include "outprog/OutPrgScope.h"

namespace operator_parts {

// A null domain, as a scalar has, gives an empty list, so callers can loop without a test.
std::vector<CIndexObject*> IndexesOf(const CDomainObject* domain) {
    std::vector<CIndexObject*> indexes;
    if (domain)
        domain->GetIndexes(indexes);
    return indexes;
}

// Matches by IsSameIndex rather than by pointer, because domains hold index objects of their own
// for the same name. The first match wins, and null means none.
CIndexObject* FindByName(const std::vector<CIndexObject*>& indexes, const CVelixNamedObject* index) {
    for (CIndexObject* candidate : indexes)
        if (IsSameIndex(*candidate, *index))
            return candidate;
    return nullptr;
}

// A run-time size counts as a loop even if the two numbers happen to agree, since they do not tell
// its extent.
bool IsLoopIndex(const CIndexObject* index) { return index->IsRunTimeSize() || index->GetLower() != index->GetUpper(); }

std::string InParentheses(const std::string& text, bool wrap) { return wrap ? "(" + text + ")" : text; }

// The conditions of a domain and of its parents, each with the flag that
// negates it on the second domain of a couple.
void CollectConditions(const CDomainObject* domain, std::vector<CFormula*>& conditions, std::vector<bool>& negations) {
    // A domain without a parent contributes nothing. Otherwise the walk goes outwards from the
    // domain itself, and the two lists grow together, so entry k of one belongs to entry k of the
    // other.
    if (!domain || !domain->GetParentDomain())
        return;
    for (const CDomainObject* d = domain; d; d = d->GetParentDomain()) {
        std::vector<CFormula*> own;
        d->GetConditions(own);
        for (CFormula* condition : own) {
            conditions.push_back(condition);
            negations.push_back(d->HasBaseDomain());
        }
    }
}

void CallFinder::VisitFunction(CFormulaFunction* node) {
    // Only a node of exactly this kind counts as a call. Other function nodes are walked through,
    // so a call inside their arguments is still found.
    if (node->GetKind() == kKindFormulaFunction)
        Stop();
    else
        CFormulaVisitor::VisitFunction(node);
}

std::string ReductionStartText(ReductionId kind, ValueType type) {
    // A product starts from 1 and every other kind from 0; types other than integer get a decimal
    // point, so a REAL product starts from "1.0".
    const std::string start = kind == kReductionMult ? "1" : "0";
    return type == kTypeInteger ? start : start + ".0";
}

// Whether the points of the operator may be visited in any order: an
// assignment without calls, whose points are independent of each other.
bool IsOrderFree(const CVelixObject* op) {
    // Everything but a plain assignment answers false, which makes GenerateForDomain ask for the
    // source's loop order.
    const auto* assume = DynCast<COperatorAssume>(op);
    if (!assume)
        return false;
    if (assume->GetCompute())
        return false;
    CallFinder finder;
    finder.Visit(assume->GetFormula());
    return !finder.IsStopped();
}

bool HasConditions(const CDomainObject* domain) {
    std::vector<CFormula*> conditions;
    std::vector<bool> negations;
    CollectConditions(domain, conditions, negations);
    return !conditions.empty();
}

// The iteration variable of `variable` when the operator stands in that
// iteration's BOUNDARY scope: boundary values reach the shadow too, so that
// the first step reads them.
CVariableObject* BoundaryShadow(const CVelixObject* op, const CVariableObject* variable) {
    const CVelixObject* scope = HoldingScope(op);
    if (!scope || scope->GetKind() != kKindBoundary || !variable)
        return nullptr;
    const CIterationVar* iterated = Cast<CIteration>(OwnerOf(scope))->FindIterationVar(variable);
    return iterated ? iterated->GetShadowVariable() : nullptr;
}

// The variable's domain index of the same name as `index`, else `index`.
const CIndexObject* DimensionOf(const CVariableObject* variable, const CIndexObject* index) {
    const CDomainObject* domain = variable ? variable->GetDomain() : nullptr;
    CIndexObject* same = domain ? domain->FindSameIndex(*index) : nullptr;
    return same ? same : index;
}

}  // namespace operator_parts

using namespace operator_parts;

namespace {

// The bytes of an array on its domain, as far as the sizes are known at
// translation time; saturates instead of overflowing.
uint64_t KnownArrayBytes(const CVariableObject* variable) {
    uint64_t bytes = variable->GetType() == kTypeDouble ? 8 : 4;
    constexpr uint64_t kSaturated = UINT64_MAX;
    for (const CIndexObject* index : IndexesOf(variable->GetDomain())) {
        // Dimensions of unknown size are left out, so the result is a lower limit for the array
        // and can only miss an excess, not invent one.
        if (index->IsRunTimeSize() || index->GetSize() <= 0)
            continue;
        const uint64_t count = static_cast<uint64_t>(index->GetSize());
        // The division tests for overflow before multiplying. A DOUBLE array of 1000 by 1000 goes
        // from 8 to 8000 to 8000000 bytes.
        bytes = bytes > kSaturated / count ? kSaturated : bytes * count;
    }
    return bytes;
}

// A static array over 2 GB does not link with the usual code model of
// either compiler, and no array can pass the address space: the program
// would not build, so the array is reported instead.
bool CheckArraySize(CVariableObject* variable, bool dynamic) {
    const uint64_t bytes = KnownArrayBytes(variable);
    // A DOUBLE array of 20000 by 20000 needs 3200000000 bytes: too many for a static array, but
    // accepted when it is allocated dynamically.
    const uint64_t limit = dynamic ? uint64_t{INT64_MAX} : uint64_t{INT32_MAX};
    if (bytes <= limit)
        return true;
    // A saturated count is no exact size, so the message says "over" before it.
    const std::string shown = bytes == UINT64_MAX ? "over " + std::to_string(UINT64_MAX) : std::to_string(bytes);
    variable->ReportError(kMsgArrayTooLarge,
                          {variable->GetName(), shown,
                           dynamic ? "the address space holds"
                                   : "a static array can hold (2147483647); -dyn-alloc allocates it at run time"});
    return false;
}

}  // namespace

OutPrgOperator::~OutPrgOperator() = default;

// ---- The operator ----

CVariableObject* OutPrgOperator::GetMainVariable() {
    // Picks the variable whose domain shapes the operator: for input and output the one referred
    // to, for an assignment the target, then the first array in the formula, then the first array
    // among the call's arguments. Other kinds, such as an exit condition, have none and give null.
    CVelixObject* source = GetSource();
    switch (source->GetKind()) {
    case kKindInput:
    case kKindOutput: {
        CVariableRef* reference = Cast<COperatorInput>(source)->GetVariableRef();
        return reference ? reference->GetVariable() : nullptr;
    }
    case kKindOperatorAssume: {
        auto* assume = Cast<COperatorAssume>(source);
        CVariableRef* target = assume->GetTarget();
        // A scalar target is passed over, so that s = a[i] takes its indexes from a.
        if (target && target->IsVariable() && target->GetVariable() && target->GetVariable()->GetDomain())
            return target->GetVariable();
        if (assume->GetFormula())
            if (CVariableObject* found = assume->GetFormula()->FindArrayVariable())
                return found;
        if (COperatorCompute* compute = assume->GetCompute()) {
            CVelixObject::ChildIterator it;
            for (CActualParameter* a = compute->FirstActualParameter(it); a; a = compute->NextActualParameter(it))
                if (CVariableObject* found = a->GetFormula() ? a->GetFormula()->FindArrayVariable() : nullptr)
                    return found;
        }
        return nullptr;
    }
    default: return nullptr;
    }
}

void OutPrgOperator::SetOperatorIndexes(CVariableObject* variable) {
    // Cleared first, so that a null or scalar variable leaves the list empty instead of keeping
    // the former indexes.
    operatorIndexes_.clear();
    if (variable && variable->GetDomain())
        variable->GetDomain()->GetIndexes(operatorIndexes_);
}

OutPrgOperator::SourceWalks OutPrgOperator::WalkSource() {
    SourceWalks walks;
    // The main variable's indexes go in first, because later finds of the same name are skipped
    // and the first index object stands for the name.
    if (CVariableObject* variable = GetMainVariable(); variable && variable->GetDomain())
        variable->GetDomain()->GetIndexes(walks.indexes);
    walks.orderFree = IsOrderFree(GetSource());
    auto* assume = DynCast<COperatorAssume>(GetSource());
    if (!assume)
        return walks;
    if (!assume->GetCompute() && assume->GetFormula()) {
        RedFuncIndexAdder adder(&walks.indexes);
        adder.Visit(assume->GetFormula());
    }
    VariableList variables;
    DomainList domains;
    assume->GetUsed(variables, domains);
    for (size_t k = 0; k < variables.size(); ++k) {
        // A domain given with the use takes precedence over the variable's own. If the list holds
        // i and j, a use on j and k adds only k.
        const CDomainObject* domain = domains[k] ? domains[k] : variables[k]->GetDomain();
        for (CIndexObject* index : IndexesOf(domain))
            if (!FindByName(walks.indexes, index))
                walks.indexes.push_back(index);
    }
    return walks;
}

bool OutPrgOperator::Generate() {
    bool result = true;
    // The walk comes before any output, since the steps below work with the indexes and the order
    // flag it sets.
    SourceWalks walks = WalkSource();
    operatorIndexes_ = std::move(walks.indexes);
    orderFree_ = walks.orderFree;
    commentMark_ = Generator().MarkInsertPoint();
    // Each step is called on the left of the && so that it runs even after an earlier failure;
    // swapping the operands would skip the remaining steps and their messages.
    result = GenerateComment() && result;
    // Taken after the comment and before the allocations, so that commands inserted here stay
    // below the operator's comment.
    bodyMark_ = Generator().MarkInsertPoint();
    result = GenerateAllocations() && result;
    result = GenerateBody() && result;
    result = GenerateDeallocations() && result;
    // Only releases ask which operators are generated.
    if (Context().Options().IsDynAlloc())
        FindEnclosingFunction()->MarkOperatorGenerated(GetSource());
    return result;
}

bool OutPrgOperator::GenerateComment() {
    Generator().AddComment("Operator " + GetSource()->GetPositionText());
    return true;
}

bool OutPrgOperator::GenerateBody() {
    if (const auto* assume = DynCast<COperatorAssume>(GetSource())) {
        // Each FOR domain gets its own loops and statement, one after the other in the source's
        // order. Without FOR domains the null domain below writes the statement once, with no
        // loops around it.
        if (!assume->GetDomains().empty()) {
            bool result = true;
            for (CDomainObject* domain : assume->GetDomains())
                result = GenerateForDomain(domain) && result;
            return result;
        }
    }
    return GenerateForDomain(nullptr);
}

bool OutPrgOperator::GenerateForDomain(CDomainObject* domain) {
    bool result = true;
    OpenedList opened;
    currentDomain_ = domain;
    // Set afresh for each domain, so that a change made while one domain is written does not carry
    // over to the next.
    sourceLoopOrder_ = !orderFree_;
    // The exit test's reductions are begun before the loops, accumulated after the statement in
    // every pass, and ended once the loops are closed. Their order around the loops must stay so.
    const std::vector<FusedLoop> fused = BeginFusedReductions(domain);
    CFormulaReductionFunction* columns = ColumnReduction(domain);
    // This way writes its own loops and assignment, so the general path is skipped whole, and the
    // fused reductions are handed over for a loop of their own.
    if (columns) {
        result = GenerateColumnReduction(domain, columns, fused) && result;
    } else {
        if (domain)
            result = OpenLoops(domain, opened) && result;
        for (const FusedLoop& loop : fused)
            ReductionLoopsOpened(loop.parts);
        // Without a domain there is no innermost loop to split, so the statement is written once.
        const int32_t passes = domain ? InnermostPasses() : 1;
        for (int32_t pass = 0; pass < passes; ++pass) {
            if (pass > 0)
                result = NextInnermostPass() && result;
            // The mark lies inside the open loops and is valid only for this pass, so text that
            // needs commands ahead of the statement can insert them there. It is popped at the end
            // of the pass.
            statementMarks_.push_back(Generator().MarkInsertPoint());
            switch (GetSource()->GetKind()) {
            case kKindInput: result = GenerateInput() && result; break;
            case kKindOutput: result = GenerateOutput() && result; break;
            case kKindExitCondition: result = GenerateIf() && result; break;
            case kKindOperatorAssume: result = GenerateAssignment(domain) && result; break;
            default: break;
            }
            // The statement's if-blocks are closed here, before the copies and accumulations,
            // which would otherwise run only where the statement's condition holds.
            for (; openIfs_ > 0; --openIfs_)
                Generator().AddEndIf();
            FlushPendingCopies(true);
            result = AccumulateFusedReductions(fused) && result;
            statementMarks_.pop_back();
        }
        if (domain)
            result = CloseLoops(opened) && result;
    }
    result = EndFusedReductions(domain, fused) && result;
    // The second round of copies comes after the loops and before the release, because a pending
    // copy reads its array by name and the temporaries must still exist.
    FlushPendingCopies(false);
    ReleaseTempArrays();
    ReleaseNames();
    currentDomain_ = nullptr;
    return result;
}

bool OutPrgOperator::GenerateAssignment(CDomainObject* domain) {
    auto* assume = Cast<COperatorAssume>(GetSource());
    // A COMPUTE has no value to assign here; its call is generated as a whole.
    if (COperatorCompute* compute = assume->GetCompute())
        return GenerateCall(compute);
    bool result = true;
    std::string target;
    if (domain)
        target = ForDomainTargetText(domain);
    // The domain's target text comes first, and the written target serves only when that is empty.
    // With neither, the assignment fails.
    if (target.empty() && !(assume->GetTarget() && TargetText(assume->GetTarget(), target)))
        result = false;
    std::string value;
    int level = kTextAtom;
    if (!assume->GetFormula() || !ValueText(assume->GetFormula(), value, level, kParamLocal))
        result = false;
    Generator().AddAssignment(target, value);
    // A BOUNDARY value of an iteration variable is also the previous step's
    // value that the first step reads.
    CVariableRef* reference = assume->GetTarget();
    CVariableObject* variable = reference && reference->IsVariable() ? reference->GetVariable() : nullptr;
    // The shadow gets its value from the target just assigned, so the formula is not evaluated
    // twice. For u with shadow v the output is u = value, then v = u. A failed assignment writes
    // no shadow.
    if (CVariableObject* shadow = result ? BoundaryShadow(GetSource(), variable) : nullptr) {
        std::string shadowTarget;
        if (VariableTargetText(shadow, shadowTarget))
            Generator().AddAssignment(shadowTarget, target);
    }
    return result;
}

// ---- Declarations and dynamic allocation ----

bool OutPrgOperator::GenerateAllocations() {
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    const bool dynamic = Context().Options().IsDynAlloc();
    bool ok = true;
    for (const VariableAtIteration& entry : function->VariablesToDeclare(GetSource())) {
        CVariableObject* variable = entry.variable;
        // An array that is too large is reported and left undeclared, but the loop goes on, so
        // that one run reports all such arrays of this operator.
        if (!CheckArraySize(variable, dynamic)) {
            ok = false;
            continue;
        }
        const std::string name = LocalName(variable);
        const BoundsList bounds = VariableBounds(variable);
        const TypeCode type = TypeCodeOf(variable->GetType());
        // Scalars are declared plainly even under dynamic allocation; GenerateDeallocations skips
        // them to match.
        if (!dynamic || bounds.empty()) {
            generator.AddVariable(type, name, kStorageChosen, std::string(), false, bounds);
            continue;
        }
        generator.AddVariablePtr(type, name, kStorageChosen, std::string(), false, bounds);
        // Only the allocation moves to the iteration's begin, so that it is not repeated in each
        // step; the declaration stays outside the pushed insert point. The pop must follow, or the
        // operator's later commands would land there too.
        if (entry.iteration)
            generator.PushInsertPoint(function->GetIterationBegin(entry.iteration));
        generator.AddAllocate(type, name, true, bounds);
        if (entry.iteration)
            generator.PopInsertPoint();
    }
    return ok;
}

bool OutPrgOperator::GenerateDeallocations() {
    // Without dynamic allocation GenerateAllocations has allocated nothing, so nothing is
    // released.
    if (!Context().Options().IsDynAlloc())
        return true;
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    for (const VariableAtIteration& entry : function->VariablesToRelease(GetSource())) {
        if (entry.variable->IsScalar())
            continue;
        // The counterpart of the allocation at the iteration's begin: the array is released at the
        // iteration's loop end, as the steps in between still use it.
        if (entry.iteration)
            generator.PushInsertPoint(function->GetIterationLoopEnd(entry.iteration));
        generator.AddDeallocate(LocalName(entry.variable), true);
        if (entry.iteration)
            generator.PopInsertPoint();
    }
    return true;
}
