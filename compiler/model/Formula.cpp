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
    if (value_)
        value_->Evaluate(result.value);
    return result;
}

int CFormulaValue::GetType() const {
    if (!value_)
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
