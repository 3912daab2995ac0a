// The loops of an operator over its domain: conditions, shifts and fixed indexes.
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

using namespace operator_parts;

// ---- Loops ----

bool OutPrgOperator::OpenLoops(CDomainObject* domain, OpenedList& opened) {
    // The two vectors run in parallel: negations[k] belongs to conditions[k], and whoever removes
    // an entry must remove it from both.
    std::vector<CFormula*> conditions;
    std::vector<bool> negations;
    CollectConditions(domain, conditions, negations);
    return OpenIndexLoops(IndexesOf(domain), conditions, negations, opened);
}

// Fortran stores arrays with the first index varying fastest, so its loops are reversed to run
// along the memory: for i, j the outer loop is j and the inner one i. C keeps i outside. When
// sourceLoopOrder_ is set, Fortran keeps the given order as well, as sums that depend on rounding
// need.
std::vector<CIndexObject*> OutPrgOperator::InNestingOrder(std::vector<CIndexObject*> indexes) {
    if (!sourceLoopOrder_ && !Generator().IsCLanguage())
        std::reverse(indexes.begin(), indexes.end());
    return indexes;
}

bool OutPrgOperator::OpenIndexLoops(const std::vector<CIndexObject*>& domainIndexes, std::vector<CFormula*> conditions,
                                    std::vector<bool> negations, OpenedList& opened) {
    // Failures are gathered rather than returned at once, so that opened still lists everything
    // written and CloseLoops can match it.
    bool result = true;
    // The conditions are placed against this nesting order, not the domain's, since it decides
    // which indexes are already running at each depth.
    std::vector<CIndexObject*> indexes = InNestingOrder(domainIndexes);
    FindEnclosingFunction()->OnLoopIndexes(indexes, OutPrgFunction::kLoopsOpening);
    std::vector<CIndexObject*> loopIndexes;
    for (size_t position = 0; position < indexes.size(); ++position) {
        CIndexObject* index = indexes[position];
        if (IsLoopIndex(index)) {
            // A loop that was refused is not closed either.
            if (GenerateFor(index))
                opened.push_back(kOpenedLoop);
            else
                result = false;
            loopIndexes.push_back(index);
        } else {
            // An index without a loop is remembered here, where FindFixedIndex looks it up while
            // the body's text is built.
            fixedIndexes_.push_back(index);
        }
        // The call stands left of the && so that conditions are still placed after an earlier
        // failure.
        result = PlaceConditions(indexes, position, conditions, negations, opened) && result;
    }
    DeclareLoopIndexes(loopIndexes);
    return result;
}

// Puts each condition at the outermost depth where no deeper index occurs in it. With loops i then
// j, a condition on i alone goes between the two loops and spares the inner one, while a condition
// on j waits until both are open.
bool OutPrgOperator::PlaceConditions(const std::vector<CIndexObject*>& indexes, size_t position,
                                     std::vector<CFormula*>& conditions, std::vector<bool>& negations,
                                     OpenedList& opened) {
    bool result = true;
    const std::vector<CIndexObject*> later(indexes.begin() + static_cast<std::ptrdiff_t>(position) + 1, indexes.end());
    // The counter moves on only past a condition that has to wait. After an erase the next
    // condition has slid into place k and must be examined there.
    for (size_t k = 0; k < conditions.size();) {
        IndexesUsageChecker checker(&later);
        checker.Visit(conditions[k]);
        if (checker.IsStopped()) {
            ++k;
            continue;
        }
        std::string text;
        result = ConditionText(conditions[k], text) && result;
        Generator().AddIfThen(text, negations[k]);
        opened.push_back(kOpenedIf);
        conditions.erase(conditions.begin() + static_cast<std::ptrdiff_t>(k));
        negations.erase(negations.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return result;
}

bool OutPrgOperator::GenerateFor(CIndexObject* index) {
    // A loop variable never passes the largest INTEGER: a loop up to it
    // would not end (C) or step past it (Fortran).
    if (!index->IsRunTimeSize() && index->GetUpper() == INT32_MAX) {
        index->ReportError(kMsgLoopCannotEnd, {index->GetName()});
        return false;
    }
    IndexBounds bounds;
    GetIndexBounds(index, bounds, LoopShift(index));
    Generator().AddFor(LocalName(index), bounds, std::string());
    return true;
}

// Tells how far a C loop is moved down; Fortran loops are not moved. The shift comes from the
// operator's own index of the same name, not from the argument, and is 0 if there is none. For
// bounds 2 to 5 it is 2, which puts the end at 3.
int32_t OutPrgOperator::LoopShift(const CIndexObject* index) {
    if (!Generator().IsCLanguage())
        return 0;
    const CIndexObject* same = FindByName(operatorIndexes_, index);
    int32_t shift = same ? same->GetLower() : 0;
    if (same && same->GetLowerBound()) {
        const EvaluatedFormula lower = same->GetLowerBound()->Evaluate(PlainFormulaText(kLanguageC));
        // A lower bound that does not evaluate to a plain value gives no shift, whatever GetLower
        // returned.
        shift = lower.IsExpression() || lower.value.IsEmpty() ? 0 : lower.value.ToInteger();
    }
    // A shift that moves the loop's end past the INTEGER range would wrap:
    // such a loop runs over the index's own values (no array is that long).
    if (!index->IsRunTimeSize() && int64_t{index->GetUpper()} - shift > INT32_MAX)
        return 0;
    // The test above subtracts in 64 bits, so it cannot wrap itself. With lower bound -10 and
    // upper bound 2147483640 the end would be 2147483650, above 2147483647, and 0 is returned
    // instead.
    return shift;
}

// Ends the blocks in the reverse of their opening order, as nesting demands. It empties the whole
// of fixedIndexes_, including entries made before these loops, so a caller inside another nest
// must save that list first and restore it, as GenerateReduction does.
bool OutPrgOperator::CloseLoops(OpenedList& opened) {
    for (auto kind = opened.rbegin(); kind != opened.rend(); ++kind) {
        switch (*kind) {
        case kOpenedLoop: Generator().AddEndFor(); break;
        case kOpenedIf: Generator().AddEndIf(); break;
        }
    }
    opened.clear();
    fixedIndexes_.clear();
    return true;
}

void OutPrgOperator::DeclareLoopIndexes(const std::vector<CIndexObject*>& indexes) {
    FindEnclosingFunction()->DeclareIntegers(indexes);
}

// Matches by IsSameIndex rather than by pointer. Null means that the index is not held at one
// point at present.
CIndexObject* OutPrgOperator::FindFixedIndex(const CIndexObject* index) const {
    // The latest entry wins: a reduction fixes its own indexes over the operator's.
    for (auto it = fixedIndexes_.rbegin(); it != fixedIndexes_.rend(); ++it)
        if (IsSameIndex(**it, *index))
            return *it;
    return nullptr;
}
