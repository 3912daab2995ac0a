/*
 * Gives indexes their INTEGER ranges and ties each use of an index to its declaration.
 * CIndexObject folds its bound formulas to numbers in Determine; later range operations change the
 * numbers, and some of them the formulas as well. CIndexRef resolves a name to an index or an
 * iteration counter. CIndexCondition builds on that: Check determines the formula, finds a name
 * for the condition, resolves it and matches it against the variable's indexes or an enclosing
 * iteration, while AnalyseShape reads an offset and another index from the formula. Failures are
 * recorded in the determine state.
 */
#include "model/IndexObject.h"

#include <cassert>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "model/Formula.h"
#include "model/FormulaShapes.h"
#include "model/Iteration.h"
#include "model/ScopeObjects.h"
#include "model/VelixConst.h"

namespace {

// Stands in messages for a condition that has no name to print.
const char* const kUnknownIndexName = "UnknownIndex";

// Tells whether an evaluation reported why it gave no value.
size_t MessageCount(const CVelixObject* object) { return object->Model().Compiler().GetReportCount(); }

// Distribution indexes are left out here; CDistributionIndex makes its own test of the kind.
bool IsIndexKind(int kind) { return kind == kKindIndex || kind == kKindIterationIndex; }

}  // namespace

// --- CIndexObject --------------------------------------------------------

void CIndexObject::SetLowerBound(CFormula* formula) {
    // As a child, the formula is determined by DetermineChildren before Determine evaluates it.
    lowerBound_ = formula;
    if (formula)
        AddChild(formula);
}

void CIndexObject::SetUpperBound(CFormula* formula) {
    upperBound_ = formula;
    if (formula)
        AddChild(formula);
}

// Writes value only on success, so a failed bound leaves the caller's number as it was. A REAL
// result is refused and not converted, even when it is whole.
bool CIndexObject::EvaluateBound(CFormula* bound, int32_t& value) const {
    if (!bound)
        return false;
    // Taken before the evaluation, so that a higher count afterwards shows that the evaluation
    // reported something itself.
    const size_t messagesBefore = MessageCount(this);
    const TypedValue result = bound->EvaluateValue();
    if (result.IsEmpty()) {
        // Reported where it failed; but a bound that is no number at all (a
        // comparison, say) fails in silence there, and must not here.
        const bool reported = MessageCount(this) != messagesBefore;
        if (bound->IsDetermined() && !reported)
            ReportError(kMsgBoundNotInteger, {GetName()});
        return false;
    }
    if (result.GetTag() != kTypeInteger) {
        ReportError(kMsgBoundNotInteger, {GetName()});
        return false;
    }
    value = result.ToInteger();
    return true;
}

bool CIndexObject::Determine() {
    bool result = false;
    // When BeginDetermine returns false there is nothing to do, and result already holds the
    // answer.
    if (!BeginDetermine(result))
        return result;
    if (!DetermineChildren())
        return EndDetermine(false);

    bool ok = EvaluateBound(lowerBound_, lower_);
    if (upperBound_ && runTimeSize_) {
        // The upper value is known only at run time; a lower bound that
        // failed still fails the index.
        upper_ = 0;
        return EndDetermine(ok);
    }
    // The call stands before "&& ok", so the upper bound is evaluated and reported even when the
    // lower one failed. An index without an upper formula is a single point.
    if (upperBound_)
        ok = EvaluateBound(upperBound_, upper_) && ok;
    else
        upper_ = lower_;
    // The ends are compared only when both are valid numbers. 3 to 3 passes, 5 to 3 is reported.
    if (ok && lower_ > upper_) {
        ReportError(kMsgLowerAboveUpper, {GetName()});
        ok = false;
    }
    return EndDetermine(ok);
}

// Moves the numbers only: 1 to 10 shifted by 2 becomes 3 to 12, while the bound formulas stay as
// they were.
void CIndexObject::Shift(int32_t k) {
    lower_ = WrapAdd(lower_, k);
    upper_ = WrapAdd(upper_, k);
}

// Each end keeps its place: 1 to 10 times -1 gives lower -1 and upper -10.
void CIndexObject::Scale(int32_t m) {
    lower_ = WrapMultiply(lower_, m);
    upper_ = WrapMultiply(upper_, m);
}

bool CIndexObject::Divide(int32_t d) {
    TypedValue lower;
    TypedValue upper;
    // Both quotients are made before either is stored, so a division that fails leaves the range
    // unchanged.
    if (!lower.Divide(TypedValue(lower_), TypedValue(d)) || !upper.Divide(TypedValue(upper_), TypedValue(d)))
        return false;
    lower_ = lower.ToInteger();
    upper_ = upper.ToInteger();
    return true;
}

// Moves each end by its own amount: 1 to 10 with -1 and 1 becomes 0 to 11. 3 to 4 with 2 and 0
// would be 5 to 4, which marks the index as failed; the moved numbers stay.
bool CIndexObject::ShiftBounds(int32_t dLower, int32_t dUpper) {
    lower_ = WrapAdd(lower_, dLower);
    upper_ = WrapAdd(upper_, dUpper);
    if (lower_ > upper_) {
        SetDetermineState(kDetermineFailed);
        return false;
    }
    return true;
}

// Moves the numbers first and, if a range is left, makes the formulas follow them.
bool CIndexObject::WidenBounds(int32_t dLower, int32_t dUpper) {
    if (!ShiftBounds(dLower, dUpper))
        return false;
    // A one-point index widens into a range: its upper formula starts from the lower one.
    CFormula* upper = upperBound_ ? upperBound_ : lowerBound_;
    // The start of the upper formula had to be picked before this line. For the single point 5
    // widened by -1 and 1, reading lowerBound_ afterwards would start from 4 and give 5 in place
    // of 6.
    if (dLower != 0)
        lowerBound_ = ShiftedBound(lowerBound_, dLower);
    // Without an upper formula the index would still read as one point. The point 5 widened by -1
    // and 0 must become 4 to 5, so the former lower formula serves as the upper one.
    if (dUpper != 0 || !upperBound_)
        upperBound_ = dUpper != 0 ? ShiftedBound(upper, dUpper) : upper;
    return true;
}

// Builds a new formula and leaves the given one alone, since other indexes may point to it after
// SetRangeFrom. A literal 5 moved by -1 becomes the literal 4; any other formula N becomes N - 1.
CFormula* CIndexObject::ShiftedBound(CFormula* bound, int32_t delta) {
    if (!bound)
        return nullptr;
    CScopeObject* scope = DynCast<CScopeObject>(GetOwner());
    assert(scope && "a widened index belongs to the scope of the index it widens");
    CFormula* shifted = nullptr;
    const CFormulaValue* value = DynCast<CFormulaValue>(bound);
    const CIntegerConst* literal = value ? DynCast<CIntegerConst>(value->GetValue()) : nullptr;
    if (literal) {
        shifted = new (Model()) CFormulaValue(scope->GetIntegerConst(WrapAdd(literal->GetValue(), delta)));
    } else {
        // The operator follows the sign, so that the constant is written positive: N - 1 and not N
        // + -1.
        const bool up = delta > 0;
        shifted =
            CFormulaOperator::CFormulaOperatorWithValue(up ? kOpAdd : kOpSubtract, bound->Clone(scope),
                                                        scope->GetIntegerConst(up ? delta : WrapSubtract(0, delta)));
    }
    // Messages about the new formula then point to the bound it was made from.
    shifted->CopyPosition(*bound);
    AddChild(shifted);
    // Determined at once, because the index's own Determine, which would do it for a child, may
    // have run already.
    shifted->Determine();
    return shifted;
}

// Shares the formulas by pointer without making them children of this index.
void CIndexObject::SetRangeFrom(const CIndexObject& other) {
    lower_ = other.lower_;
    upper_ = other.upper_;
    lowerBound_ = other.lowerBound_;
    upperBound_ = other.upperBound_;
}

// Takes the name and the determine state along with the range, so the copy stands where the other
// index stood and repeats neither its evaluation nor its messages.
void CIndexObject::CopyRange(const CIndexObject& other) {
    runTimeSize_ = other.runTimeSize_;
    SetRangeFrom(other);
    SetIdentifier(other.GetIdentifierRef().GetEntry());
    SetDetermineState(other.GetDetermineState());
}

void CIndexObject::CopyLower(const CIndexObject& other) {
    lower_ = other.lower_;
    lowerBound_ = other.lowerBound_;
}

void CIndexObject::CopyUpper(const CIndexObject& other) {
    upper_ = other.upper_;
    // A single point has no upper formula of its own. Its lower one is taken, since null would
    // make this index read as a point at its own lower bound.
    upperBound_ = other.upperBound_ ? other.upperBound_ : other.lowerBound_;
}

// --- CIndexRef -----------------------------------------------------------

bool CIndexRef::Determine() {
    // The name is resolved on the first call only; later calls go straight to the base. A name
    // without a declaration fails here without a message.
    if (GetDetermineState() == kDetermineNotStarted) {
        CVelixObject* declared = GetIdentifierRef().GetObject();
        if (!declared) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
        if (!IsIndexKind(declared->GetKind())) {
            ReportError(kMsgNotIndex, {declared->GetKindName(), GetName()});
            index_ = nullptr;
            SetDetermineState(kDetermineFailed);
            return false;
        }
        index_ = Cast<CVelixNamedObject>(declared);
    }
    return CVelixObject::Determine();
}

// --- CIndexCondition -----------------------------------------------------

CIndexCondition::CIndexCondition(CVelixObject* owner, CFormula* formula) : CIndexRef(owner), formula_(formula) {
    if (formula)
        AddChild(formula);
}

// Tries three sources in turn: a name already set, the index the formula starts with, and the
// position among the variable's indexes. Reads declarations in the formula, so Check determines
// the formula first.
bool CIndexCondition::TakeName(const std::vector<CIndexObject*>& varIndexes,
                               const std::vector<CIndexCondition*>& earlier, int iterationCount) {
    if (GetIdentifierRef().IsSet())
        return true;
    // A[j + 1] constrains j: the index the formula starts with names it.
    const CFormulaVariable* named = AsFormulaVariable(formula_);
    // Only the formula itself or its left operand is looked at. In 1 + j nothing is found this
    // way, and the position decides.
    if (!named) {
        const CFormulaOperator* op = AsFormulaOperator(formula_);
        named = op ? AsFormulaVariable(op->GetLeft()) : nullptr;
    }
    const CVelixObject* declaration = named ? named->GetDeclaration() : nullptr;
    if (declaration && IsIndexKind(declaration->GetKind())) {
        SetIdentifier(named->GetIdentifierRef().GetEntry());
        return true;
    }
    // Otherwise by position among the conditions that are not counters of
    // enclosing iterations. The variable's index lends its own entry, so the
    // name resolves where the index was declared.
    const size_t position = earlier.size() - static_cast<size_t>(iterationCount);
    // With three earlier conditions, one of them on a counter, the position is 2 and the third
    // index lends its name. If the count exceeded the number of conditions, the unsigned
    // difference would wrap, and the second test rejects that case.
    if (iterationCount >= 0 && static_cast<size_t>(iterationCount) <= earlier.size() && position < varIndexes.size()) {
        SetIdentifier(varIndexes[position]->GetIdentifierRef().GetEntry());
        return true;
    }
    // More conditions than the variable has indexes: nothing names this one,
    // which must not fail the file in silence.
    ReportError(kMsgNotInVariableDomain, {kUnknownIndexName});
    return false;
}

// Goes outward through the owners, so the nearest iteration whose counter has this name decides.
// The formula may be a lone variable or a variable minus something that folds to an INTEGER: K - 1
// sets stepBack_ to 1, while K + 1 is reported.
bool CIndexCondition::CheckIterationCounter(int& iterationCount) {
    for (CVelixObject* object = GetOwner(); object;) {
        if (const CIteration* iteration = DynCast<CIteration>(object)) {
            const CIterationIndex* counter = iteration->GetIterationIndex();
            if (counter && counter->IsSameName(*this)) {
                // Counted before the formula's form is checked. The caller's total tells TakeName
                // how many conditions to leave out of later positions.
                ++iterationCount;
                if (AsFormulaVariable(formula_))
                    return true;
                const CFormulaOperator* op = AsFormulaOperator(formula_);
                bool reported = false;
                if (op && op->GetCode() == kOpSubtract && op->GetRight() && AsFormulaVariable(op->GetLeft())) {
                    const size_t messagesBefore = MessageCount(this);
                    const TypedValue back = op->GetRight()->EvaluateValue();
                    if (back.GetTag() == kTypeInteger) {
                        stepBack_ = back.ToInteger();
                        return true;
                    }
                    // A step that failed to fold (a zero divisor) was reported there.
                    reported = back.IsEmpty() && MessageCount(this) != messagesBefore;
                }
                // Reported at the formula when there is one, else at the condition itself.
                if (!reported)
                    (formula_ ? static_cast<const CVelixObject*>(formula_) : this)
                        ->ReportError(kMsgIllegalIndexCondition);
                SetDetermineState(kDetermineFailed);
                return false;
            }
        }
        // Only named objects have an owner to go on to; the search ends at any other object.
        const CVelixNamedObject* named = dynamic_cast<const CVelixNamedObject*>(object);
        object = named ? named->GetOwner() : nullptr;
    }
    ReportError(kMsgNotInVariableDomain, {GetName()});
    SetDetermineState(kDetermineFailed);
    return false;
}

// The order matters: TakeName reads the determined formula, and CIndexRef::Determine resolves the
// name that TakeName set. earlier holds the conditions that come before this one; they serve to
// find repeats and to count positions.
bool CIndexCondition::Check(const std::vector<CIndexObject*>& varIndexes, const std::vector<CIndexCondition*>& earlier,
                            int& iterationCount) {
    if (GetDetermineState() == kDetermineNotStarted && formula_ && !formula_->Determine()) {
        SetDetermineState(kDetermineFailed);
        return false;
    }
    if (!TakeName(varIndexes, earlier, iterationCount)) {
        SetDetermineState(kDetermineFailed);
        return false;
    }
    if (!CIndexRef::Determine())
        return false;
    for (const CIndexCondition* other : earlier) {
        if (other && other->IsSameName(*this)) {
            // The first message goes to the earlier condition and the second to this one, so both
            // places are shown.
            other->ReportError(kMsgConditionTwice, {GetName()});
            ReportError(kMsgAndThenHere);
            SetDetermineState(kDetermineFailed);
            return false;
        }
    }
    // An index of the variable itself is accepted here, before any counter of the same name is
    // considered, and leaves iterationCount alone.
    for (const CIndexObject* index : varIndexes) {
        if (index->IsSameName(*this))
            return true;
    }
    return CheckIterationCounter(iterationCount);
}

// Recognises a few shapes and leaves offset empty and found null for the others. J + 1 and 1 + J
// give offset 1 and index J.
void CIndexCondition::AnalyseShape(TypedValue& offset, CIndexObject*& found) const {
    offset = TypedValue();
    found = nullptr;
    if (!formula_ || formula_->IsConstant())
        return;
    for (const CFormula* node = formula_; node;) {
        // Reached by way of an equality: for J = 5 the right side gives offset 0 and no index.
        if (node->GetKind() == kKindFormulaValue) {
            offset = TypedValue(0);
            return;
        }
        const CFormulaOperator* op = AsFormulaOperator(node);
        if (!op || !op->GetLeft() || !op->GetRight())
            return;
        CFormula* left = op->GetLeft();
        CFormula* right = op->GetRight();
        const int code = op->GetCode();
        if ((code == kOpAdd || code == kOpSubtract) && right->IsConstant() && AsFormulaVariable(left)) {
            const TypedValue value = right->EvaluateValue();
            if (code == kOpAdd)
                offset = value;
            else
                offset.Subtract(value, TypedValue());
            found = DeclaredAs<CIndexObject>(left);
            return;
        }
        if (code == kOpAdd && left->IsConstant() && AsFormulaVariable(right)) {
            offset = left->EvaluateValue();
            found = DeclaredAs<CIndexObject>(right);
            return;
        }
        if (code != kOpEqual || !AsFormulaVariable(left))
            return;
        // K = J gives offset 0 and index J, the one on the right.
        if (AsFormulaVariable(right)) {
            offset = TypedValue(0);
            found = DeclaredAs<CIndexObject>(right);
            return;
        }
        // Goes on with the right side of an equality: J = K + 1 is read as K + 1 in the next
        // round, giving offset 1 and index K.
        node = right;
    }
}

// Null as well when the formula is about the condition's own index: a condition on J with J + 1
// has no other index, with K + 1 it has K.
CIndexObject* CIndexCondition::GetOtherIndex() const {
    TypedValue offset;
    CIndexObject* found = nullptr;
    AnalyseShape(offset, found);
    if (found && found->IsSameName(*this))
        return nullptr;
    return found;
}

// The offset stays empty when the formula has none of the shapes AnalyseShape knows.
void CIndexCondition::GetOffset(TypedValue& offset) const {
    CIndexObject* found = nullptr;
    AnalyseShape(offset, found);
}

// --- CDistributionIndex --------------------------------------------------

bool CDistributionIndex::Determine() {
    if (GetDetermineState() == kDetermineNotStarted) {
        const CVelixObject* declared = GetIdentifierRef().GetObject();
        if (!declared) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
        const CScopeObject* scope = dynamic_cast<const CScopeObject*>(GetOwner());
        // No scope, or one without an owner scope, counts as the program level. Only there may the
        // name stand for a distribution index; further in, it is reported as undefined.
        const bool atProgramLevel = !scope || !scope->GetOwnerScope();
        if (declared->GetKind() == kKindDistributionIndex && !atProgramLevel) {
            ReportError(kMsgUndefined, {GetKindName(), GetName()});
            SetDetermineState(kDetermineFailed);
            return false;
        }
        if (declared->GetKind() != kKindIndex && declared->GetKind() != kKindDistributionIndex) {
            ReportError(kMsgNotIndex, {declared->GetKindName(), GetName()});
            SetDetermineState(kDetermineFailed);
            return false;
        }
        // The lower value is required and starts at 1, and the upper one is optional. 4 alone and
        // 2 to 5 pass; 0 alone and 5 to 2 are reported.
        const bool lowerOk = lower_ && lower_->GetValue() >= 1;
        const bool upperOk = !upper_ || (lower_ && upper_->GetValue() >= lower_->GetValue());
        if (!lowerOk || !upperOk) {
            ReportError(kMsgWrongDistributionIndex, {GetName()});
            SetDetermineState(kDetermineFailed);
            return false;
        }
    }
    return CVelixObject::Determine();
}

// A value alone is the size itself, so 4 gives 4, and 2 to 5 gives 5 - 2 + 1 = 4. The subtraction
// is done in 64 bits, so bounds far apart do not overflow it.
int64_t CDistributionIndex::GetSize() const {
    if (!lower_)
        return 0;
    if (!upper_)
        return lower_->GetValue();
    return int64_t{upper_->GetValue()} - lower_->GetValue() + 1;
}
