#include "model/Formula.h"

#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

void CNamedFormula::SetIdentifier(IdentifierEntry* entry) {
    identifier_.SetEntry(entry);
    if (entry && !entry->firstObject)
        entry->firstObject = this;
}

EvaluatedFormula CFormulaValue::Evaluate(int language) {
    EvaluatedFormula result;
    if (value_ && IsDetermined())
        value_->Evaluate(result.value);
    return result;
}

int CFormulaValue::GetType() const {
    if (!value_ || !IsDetermined())
        return kTypeNone;
    TypedValue value;
    value_->Evaluate(value);
    return value.GetTag();
}

CFormulaOperator::CFormulaOperator(int code, CFormula* left, CFormula* right)
    : CFormula(kKindFormulaOperator), code_(code) {
    SetLeft(left);
    SetRight(right);
    if (left)
        CopyPosition(*left);
}

CFormulaOperator* CFormulaOperator::CFormulaOperatorWithValue(int code, CFormula* left, CVelixConst* literal) {
    CFormulaValue* value = new CFormulaValue(literal);
    if (left)
        value->CopyPosition(*left);
    return new CFormulaOperator(code, left, value);
}

void CFormulaOperator::SetLeft(CFormula* left) {
    left_ = left;
    if (left)
        AddChild(left);
}

void CFormulaOperator::SetRight(CFormula* right) {
    right_ = right;
    if (right)
        AddChild(right);
}

namespace {
constexpr int kMessageDivideByZero = 37;

bool IsArithmeticCode(int code) { return code >= kOpAdd && code <= kOpPower; }
}  // namespace

bool CFormulaOperator::Fold(int code, const TypedValue& a, const TypedValue& b, TypedValue& result) {
    switch (static_cast<FormulaOperatorCode>(code)) {
    case kOpAdd: result.Add(a, b); return true;
    case kOpSubtract: result.Subtract(a, b); return true;
    case kOpMultiply: result.Multiply(a, b); return true;
    case kOpDivide: return result.Divide(a, b);
    case kOpModulo: return result.Modulo(a, b);
    case kOpPower: return result.Power(a, b);
    case kOpEqual:
    case kOpNotEqual:
    case kOpGreater:
    case kOpLess:
    case kOpGreaterEqual:
    case kOpLessEqual:
    case kOpAnd:
    case kOpOr:
    case kOpNot:
    case kOpRange:
        return false;
    }
    return false;
}

EvaluatedFormula CFormulaOperator::Evaluate(int language) {
    EvaluatedFormula result;
    if (!IsDetermined() || !left_ || !IsArithmeticCode(code_))
        return result;
    const EvaluatedFormula left = left_->Evaluate(language);
    if (left.value.IsEmpty())
        return left;
    EvaluatedFormula right;
    if (right_) {
        right = right_->Evaluate(language);
        if (right.value.IsEmpty())
            return right;
    }
    if (!Fold(code_, left.value, right.value, result.value)) {
        ReportError(kMessageDivideByZero);
        result.value = TypedValue();
    }
    return result;
}

bool CFormulaOperator::IsConstant() const {
    if (!IsArithmeticCode(code_) || !left_ || !left_->IsConstant())
        return false;
    return !right_ || right_->IsConstant();
}

int CFormulaOperator::GetType() const {
    if (!IsDetermined())
        return kTypeNone;
    if (!IsArithmeticCode(code_))
        return kTypeInteger;
    const int left = left_ ? left_->GetType() : kTypeNone;
    if (left == kTypeNone || left == kTypeDouble || !right_)
        return left;
    const int right = right_->GetType();
    switch (right) {
    case kTypeInteger: return left;
    case kTypeNone:
    case kTypeReal:
    case kTypeDouble: return right;
    default: return kTypeNone;
    }
}

CIndexCondition* CFormulaVariable::AddIndexCondition(CScopeObject* scope, CFormula* formula) {
    CIndexCondition* condition = new CIndexCondition(scope, formula);
    AddChild(condition);
    return condition;
}

// Index conditions are the only children of kind INDEX (8) of a variable node.
CIndexCondition* CFormulaVariable::FirstIndexCondition(ChildIterator& it) const {
    return static_cast<CIndexCondition*>(FirstChildOfKind(it, kKindIndexRef));
}

CIndexCondition* CFormulaVariable::NextIndexCondition(ChildIterator& it) const {
    return static_cast<CIndexCondition*>(NextChildOfKind(it, kKindIndexRef));
}

CFormulaFunction::CFormulaFunction(CScopeObject* scope, int kind) : CNamedFormula(kind) {
    if (!scope)
        return;
    part_ = IsPartKind(scope->GetKind()) ? static_cast<CPartObject*>(scope) : scope->GetEnclosingPart();
}

CActualParameter* CFormulaFunction::AddArgument(CFormula* formula, int parameterKind, CDomainObject* domain) {
    CActualParameter* argument = new CActualParameter(formula, parameterKind, domain);
    AddChild(argument);
    return argument;
}
