// Reductions in operators (SUM, MULT, MIN, MAX) and fixed-point expressions.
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
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperatorParts.h"
#include "outprog/OutPrgScope.h"

using namespace operator_parts;

namespace operator_parts {

std::string ExtremumIdentityText(bool c, ReductionId kind, ValueType type, const std::string& total) {
    const bool min = kind == kReductionMin;
    const bool integer = type != kTypeReal && type != kTypeDouble;
    if (!c)
        return min ? "HUGE(" + total + ")" : integer ? "-HUGE(" + total + ") - 1" : "-HUGE(" + total + ")";
    if (integer)
        return min ? "2147483647" : "(-2147483647 - 1)";
    const std::string huge = type == kTypeDouble ? "HUGE_VAL" : "HUGE_VALF";
    return min ? huge : "-" + huge;
}

}  // namespace operator_parts

// ---- Reductions ----

namespace {

OutPrgIteration* EnclosingIteration(OutPrgObject* object) {
    for (OutPrgObject* parent = object->GetParent(); parent; parent = parent->GetParent()) {
        switch (parent->GetKind()) {
        case kOutPrgSeqExec:
        case kOutPrgParExec: continue;
        case kOutPrgIteration: return static_cast<OutPrgIteration*>(parent);
        case kOutPrgProgram:
        case kOutPrgFunction:
        case kOutPrgOperator:
        case kOutPrgCUDAKernel: return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

void OutPrgOperator::GetLocalName(const CVelixNamedObject* object, std::string& text) {
    if (object->GetKind() == kKindIndex) {
        for (auto renamed = renamedIndexes_.rbegin(); renamed != renamedIndexes_.rend(); ++renamed) {
            if (IsSameIndex(*renamed->first, *object)) {
                text += renamed->second;
                return;
            }
        }
    }
    OutPrgObject::GetLocalName(object, text);
}

std::vector<CIndexObject*> OutPrgOperator::EnclosingLoopIndexes() const {
    std::vector<CIndexObject*> indexes = IndexesOf(currentDomain_);
    indexes.insert(indexes.end(), reductionLoops_.begin(), reductionLoops_.end());
    return indexes;
}

bool OutPrgOperator::GenerateReduction(CFormulaFunction* reduction, std::string& text,
                                       const std::vector<CIndexObject*>* indexes) {
    auto* node = Cast<CFormulaReductionFunction>(reduction);
    CVelixObject::ChildIterator it;
    CActualParameter* argument = node->FirstArgument(it);
    CFormula* reduced = argument ? argument->GetFormula() : nullptr;
    CDomainObject* domain = node->GetDomain();
    if (!reduced || (!indexes && !domain))
        return false;
    // The body's loops computed it already: the exit test's, or that of a
    // step's value which the exit test reads.
    OutPrgIteration* iteration = nullptr;
    if (!indexes)
        iteration = GetSource()->GetKind() == kKindExitCondition ? dynamic_cast<OutPrgIteration*>(GetParent())
                                                                 : EnclosingIteration(this);
    if (iteration) {
        if (const std::string* total = iteration->FusedTotal(node)) {
            text += *total;
            return true;
        }
    }
    CodeGenerator& generator = Generator();
    auto* scope = dynamic_cast<OutPrgExecScope*>(GetParent());
    assert(scope && "an operator lies in an execution scope");
    const ReductionId kind = node->GetReductionId();
    const ValueType type = node->GetType();
    const bool extremum = kind == kReductionMin || kind == kReductionMax;
    const FormulaTextContext& context = Context();
    bool result = true;

    const std::vector<CIndexObject*> reducedIndexes = indexes ? *indexes : IndexesOf(domain);
    ReductionParts parts;
    parts.kind = kind;
    parts.shared = SharesReduction(reducedIndexes, reduced);

    generator.PushInsertPoint(statementMarks_.back());
    const std::string total = scope->DeclareLocalVariable(TypeCodeOf(type), "Total");
    parts.total = total;
    std::string tmp;
    std::string first;
    bool fromIdentity = false;
    if (extremum) {
        tmp = scope->DeclareLocalVariable(TypeCodeOf(type), "Tmp");
        parts.tmp = tmp;
        fromIdentity =
            (!indexes && HasConditions(domain) && parts.shared) || ExtremumStartsFromIdentity(reducedIndexes);
        if (fromIdentity) {
            // Every thread starts from the identity, and so does the result.
            generator.AddAssignment(total, ExtremumIdentityText(generator.IsCLanguage(), kind, type, total));
        } else if (!indexes && HasConditions(domain)) {
            // The first point of the bounding box may lie outside the
            // domain: the first point met inside starts the comparison.
            first = scope->DeclareLocalVariable(kTypeCodeInteger, "First");
            parts.first = first;
            generator.AddAssignment(first, "1");
        } else {
            std::string start;
            result = (indexes ? FixedPointExpressionText(*indexes, reduced, start)
                              : FixedDomainExpressionText(domain, reduced, start)) &&
                     result;
            generator.AddAssignment(total, start);
        }
    } else {
        generator.AddAssignment(total, ReductionStartText(kind, type));
    }
    BeforeReductionLoops(parts);
    // The reduction's indexes are its own: one that an enclosing loop runs
    // over too gets a loop variable of its own, so that the enclosing loop
    // keeps its point.
    const std::vector<CIndexObject*> enclosing = EnclosingLoopIndexes();
    const size_t outerRenamed = renamedIndexes_.size();
    for (CIndexObject* index : reducedIndexes) {
        if (!IsLoopIndex(index) || !FindByName(enclosing, index))
            continue;
        const std::string name = scope->DeclareLocalVariable(kTypeCodeInteger, LocalName(index));
        renamedIndexes_.emplace_back(index, name);
    }
    reductionLoops_.insert(reductionLoops_.end(), reducedIndexes.begin(), reducedIndexes.end());
    // Rounding makes a sum or product of REAL or DOUBLE values depend on
    // the order of its points. One that threads share, or whose partial
    // result is combined with other processes', adds its points in another
    // order anyway: its loops run along the memory.
    const bool outerOrder = sourceLoopOrder_;
    sourceLoopOrder_ =
        !extremum && type != kTypeInteger && type != kTypeLogical && !parts.shared && !CombinesPartialResult();
    // The reduction's loops fix nothing beyond themselves.
    const std::vector<CIndexObject*> outerFixed = fixedIndexes_;
    OpenedList opened;
    if (indexes)
        result = OpenIndexLoops(*indexes, {}, {}, opened) && result;
    else
        result = OpenLoops(domain, opened) && result;
    ReductionLoopsOpened(parts);
    statementMarks_.push_back(generator.MarkInsertPoint());
    OperandText value;
    result = ValueText(reduced, value.text, value.level, kParamLocal) && result;
    if (extremum) {
        const int relation = kind == kReductionMin ? kOpGreater : kOpLess;
        generator.AddAssignment(tmp, value.text);
        if (!first.empty()) {
            OperandText isFirst;
            OperandText beyond;
            OperandText either;
            const OperandText one{"1", kTextAtom};
            const OperandText totalText{total, kTextAtom};
            const OperandText tmpText{tmp, kTextAtom};
            ComposeOperatorText(context, kOpEqual, kTypeInteger, {first, kTextAtom}, &one, isFirst);
            ComposeOperatorText(context, relation, type, totalText, &tmpText, beyond);
            ComposeOperatorText(context, kOpOr, kTypeLogical, isFirst, &beyond, either);
            generator.AddIfThen(either.text, false);
            generator.AddAssignment(total, tmp);
            generator.AddAssignment(first, "0");
            generator.AddEndIf();
        } else {
            AddExtremumStep(kind, type, total, tmp, fromIdentity);
        }
    } else {
        OperandText accumulated;
        ComposeOperatorText(context, kind == kReductionMult ? kOpMultiply : kOpAdd, type, {total, kTextAtom}, &value,
                            accumulated);
        generator.AddAssignment(total, accumulated.text);
    }
    statementMarks_.pop_back();
    CloseLoops(opened);
    ReductionLoopsClosed(parts);
    fixedIndexes_ = outerFixed;
    reductionLoops_.resize(reductionLoops_.size() - reducedIndexes.size());
    sourceLoopOrder_ = outerOrder;
    renamedIndexes_.resize(outerRenamed);
    releasedNames_.push_back(total);
    if (extremum)
        scope->ReleaseLocalVariable(tmp);
    generator.PopInsertPoint();
    text += total;
    return result;
}

void OutPrgOperator::AddExtremumStep(ReductionId kind, ValueType type, const std::string& total, const std::string& tmp,
                                     bool fromIdentity) {
    CodeGenerator& generator = Generator();
    // gfortran vectorises its MIN and MAX, which pass over a NaN argument as
    // the comparison below does; a total started from a point that is NaN
    // must stay NaN, which only the comparison keeps.
    if (!generator.IsCLanguage() && (fromIdentity || type == kTypeInteger)) {
        generator.AddAssignment(total, std::string(kind == kReductionMin ? "MIN(" : "MAX(") + total + ", " + tmp + ")");
        return;
    }
    generator.AddIfThenCompare(total, kind == kReductionMin ? kOpGreater : kOpLess, tmp, false);
    generator.AddAssignment(total, tmp);
    generator.AddEndIf();
}

bool OutPrgOperator::FixedPointExpressionText(const std::vector<CIndexObject*>& indexes, CFormula* formula,
                                              std::string& text) {
    const std::vector<CIndexObject*> saved = fixedIndexes_;
    fixedIndexes_.insert(fixedIndexes_.end(), indexes.begin(), indexes.end());
    int level = kTextAtom;
    const bool result = ValueText(formula, text, level, kParamLocal);
    fixedIndexes_ = saved;
    return result;
}

bool OutPrgOperator::FixedDomainExpressionText(CDomainObject* domain, CFormula* formula, std::string& text) {
    return FixedPointExpressionText(IndexesOf(domain), formula, text);
}

// ---- Reductions of the exit test in the loops of the body ----

namespace {

CFormula* ReducedFormula(CFormulaReductionFunction* reduction) {
    CVelixObject::ChildIterator it;
    CActualParameter* argument = reduction->FirstArgument(it);
    return argument ? argument->GetFormula() : nullptr;
}

}  // namespace

std::vector<OutPrgOperator::FusedLoop> OutPrgOperator::BeginFusedReductions(CDomainObject* domain) {
    std::vector<FusedLoop> loops;
    OutPrgIteration* iteration = domain ? EnclosingIteration(this) : nullptr;
    if (!iteration)
        return loops;
    for (OutPrgIteration::FusedReduction* fused : iteration->FusedAt(GetSource(), domain)) {
        FusedLoop loop;
        loop.reduction = fused->reduction;
        loop.parts.kind = fused->reduction->GetReductionId();
        loop.parts.total = fused->total;
        loop.parts.tmp = fused->tmp;
        loop.parts.shared = SharesFusedLoops();
        loops.push_back(loop);
    }
    return loops;
}

bool OutPrgOperator::AccumulateFusedReductions(const std::vector<FusedLoop>& loops) {
    CodeGenerator& generator = Generator();
    const FormulaTextContext& context = Context();
    bool result = true;
    for (const FusedLoop& loop : loops) {
        CFormula* reduced = ReducedFormula(loop.reduction);
        OperandText value;
        result = reduced && ValueText(reduced, value.text, value.level, kParamLocal) && result;
        const std::string& total = loop.parts.total;
        if (loop.parts.kind == kReductionMin || loop.parts.kind == kReductionMax) {
            generator.AddAssignment(loop.parts.tmp, value.text);
            // A fused MIN or MAX starts from the identity.
            AddExtremumStep(loop.parts.kind, loop.reduction->GetType(), total, loop.parts.tmp, true);
            continue;
        }
        OperandText accumulated;
        ComposeOperatorText(context, loop.parts.kind == kReductionMult ? kOpMultiply : kOpAdd,
                            loop.reduction->GetType(), {total, kTextAtom}, &value, accumulated);
        generator.AddAssignment(total, accumulated.text);
    }
    return result;
}

bool OutPrgOperator::EndFusedReductions(CDomainObject* domain, const std::vector<FusedLoop>& loops) {
    CodeGenerator& generator = Generator();
    const FormulaTextContext& context = Context();
    bool result = true;
    for (const FusedLoop& loop : loops) {
        const ValueType type = loop.reduction->GetType();
        const bool extremum = loop.parts.kind == kReductionMin || loop.parts.kind == kReductionMax;
        if (!extremum || loop.parts.shared || (type != kTypeReal && type != kTypeDouble) ||
            ExtremumStartsFromIdentity(IndexesOf(domain)))
            continue;
        // Started from the first point, a MIN or MAX keeps a NaN found
        // there; the identity passes over it.
        std::string first;
        result = FixedDomainExpressionText(domain, ReducedFormula(loop.reduction), first) && result;
        generator.AddAssignment(loop.parts.tmp, first);
        const OperandText tmp{loop.parts.tmp, kTextAtom};
        OperandText differs;
        ComposeOperatorText(context, kOpNotEqual, type, tmp, &tmp, differs);
        generator.AddIfThen(differs.text, false);
        generator.AddAssignment(loop.parts.total, loop.parts.tmp);
        generator.AddEndIf();
    }
    return result;
}

// ---- Sums and products added into the target column by column ----

namespace {

// Walks the reduced formula of `FOR D ASSUME y = SUM((R) f)`: stops where
// adding f into y point by point in another order of the loops could change
// a value (f reads y, calls a FUNCTION or holds a reduction of its own), and
// tells whether f reads an array along D's first index, the only case where
// the other order runs along the memory.
class ColumnReductionChecker : public CallFinder {
public:
    ColumnReductionChecker(const CVariableObject* target, const CIndexObject* first) : target_(target), first_(first) {}

    bool ReadsAlongFirst() const { return readsAlongFirst_; }

    void VisitVariable(CFormulaVariable* node) override {
        const auto* variable = DynCast<CVariableObject>(node->GetDeclaration());
        if (variable == target_) {
            Stop();
            return;
        }
        CVelixObject::ChildIterator it;
        if (variable && !node->FirstIndexCondition(it) && StoredFirst(variable))
            readsAlongFirst_ = true;
        CFormulaVisitor::VisitVariable(node);
    }
    void VisitReductionFunction(CFormulaReductionFunction*) override { Stop(); }

    bool StoredFirst(const CVariableObject* variable) const {
        const std::vector<CIndexObject*> indexes = IndexesOf(variable->GetDomain());
        return !indexes.empty() && IsSameIndex(*indexes.front(), *first_);
    }

private:
    const CVariableObject* target_;
    const CIndexObject* first_;
    bool readsAlongFirst_ = false;
};

}  // namespace

CFormulaReductionFunction* OutPrgOperator::ColumnReduction(CDomainObject* domain) {
    if (!domain || !MayAccumulateInTarget() || HasConditions(domain))
        return nullptr;
    const auto* assume = DynCast<COperatorAssume>(GetSource());
    if (!assume || assume->GetCompute() || !assume->GetTarget() || !assume->GetTarget()->IsVariable())
        return nullptr;
    auto* reduction = DynCast<CFormulaReductionFunction>(assume->GetFormula());
    if (!reduction || (reduction->GetReductionId() != kReductionSum && reduction->GetReductionId() != kReductionMult))
        return nullptr;
    // The target holds the partial totals: it must round as the total does.
    CVariableObject* target = assume->GetTarget()->GetVariable();
    if (!target || target->GetType() != reduction->GetType() || BoundaryShadow(GetSource(), target))
        return nullptr;
    CDomainObject* reduced = reduction->GetDomain();
    CFormula* formula = ReducedFormula(reduction);
    if (!reduced || !formula || HasConditions(reduced))
        return nullptr;
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    if (indexes.empty() || !IsLoopIndex(indexes.front()))
        return nullptr;
    // A reduction index named as one of the domain's would need a loop
    // variable of its own.
    for (CIndexObject* index : IndexesOf(reduced))
        if (FindByName(indexes, index))
            return nullptr;
    ColumnReductionChecker checker(target, indexes.front());
    checker.Visit(formula);
    if (checker.IsStopped() || !checker.ReadsAlongFirst() || !checker.StoredFirst(target))
        return nullptr;
    return reduction;
}

bool OutPrgOperator::ColumnTargetText(CDomainObject* domain, std::string& text) {
    text = ForDomainTargetText(domain);
    return !text.empty() || TargetText(Cast<COperatorAssume>(GetSource())->GetTarget(), text);
}

bool OutPrgOperator::GenerateColumnReduction(CDomainObject* domain, CFormulaReductionFunction* reduction,
                                             const std::vector<FusedLoop>& fused) {
    CodeGenerator& generator = Generator();
    const ReductionId kind = reduction->GetReductionId();
    const ValueType type = reduction->GetType();
    bool result = true;
    const bool outerOrder = std::exchange(sourceLoopOrder_, false);
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    CIndexObject* first = indexes.front();
    // Threads share each column's rows alike: each adds into its own rows,
    // still along the memory, every one running the loops around.
    const bool shared = SharesColumnRows();
    const auto loops = [this, shared](ColumnLoops mode) {
        if (shared)
            SetColumnLoops(mode);
    };
    loops(ColumnLoops::kRowsShared);
    // Every element of the target starts from the identity ...
    OpenedList opened;
    result = OpenIndexLoops(indexes, {}, {}, opened) && result;
    std::string element;
    result = ColumnTargetText(domain, element) && result;
    generator.AddAssignment(element, ReductionStartText(kind, type));
    CloseLoops(opened);
    // ... and takes its terms inside the reduction's loops, with the first
    // index innermost: each element still meets its terms in the source's
    // order, so that the rounding is the same.
    std::vector<CIndexObject*> outer = indexes;
    outer.erase(outer.begin());
    std::reverse(outer.begin(), outer.end());
    const std::vector<CIndexObject*> reducedIndexes = IndexesOf(reduction->GetDomain());
    sourceLoopOrder_ = true;
    // Each nest opened is closed by itself, as the variants count them.
    OpenedList reducedOpened;
    OpenedList firstOpened;
    loops(ColumnLoops::kEveryThread);
    result = OpenIndexLoops(outer, {}, {}, opened) && result;
    result = OpenIndexLoops(reducedIndexes, {}, {}, reducedOpened) && result;
    reductionLoops_.insert(reductionLoops_.end(), reducedIndexes.begin(), reducedIndexes.end());
    loops(ColumnLoops::kRowsShared);
    result = OpenIndexLoops({first}, {}, {}, firstOpened) && result;
    statementMarks_.push_back(generator.MarkInsertPoint());
    OperandText value;
    result = ValueText(ReducedFormula(reduction), value.text, value.level, kParamLocal) && result;
    element.clear();
    result = ColumnTargetText(domain, element) && result;
    OperandText accumulated;
    ComposeOperatorText(Context(), kind == kReductionMult ? kOpMultiply : kOpAdd, type, {element, kTextAtom}, &value,
                        accumulated);
    generator.AddAssignment(element, accumulated.text);
    statementMarks_.pop_back();
    CloseLoops(firstOpened);
    loops(ColumnLoops::kEveryThread);
    CloseLoops(reducedOpened);
    CloseLoops(opened);
    loops(ColumnLoops::kRowsShared);
    reductionLoops_.resize(reductionLoops_.size() - reducedIndexes.size());
    sourceLoopOrder_ = false;
    // The reductions found in this sweep read the finished elements.
    if (!fused.empty()) {
        result = OpenIndexLoops(indexes, {}, {}, opened) && result;
        for (const FusedLoop& loop : fused)
            ReductionLoopsOpened(loop.parts);
        statementMarks_.push_back(generator.MarkInsertPoint());
        result = AccumulateFusedReductions(fused) && result;
        statementMarks_.pop_back();
        CloseLoops(opened);
    }
    loops(ColumnLoops::kPlain);
    sourceLoopOrder_ = outerOrder;
    return result;
}
