#include "model/Formula.h"

#include "model/ConstantObject.h"
#include "model/DomainObject.h"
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

// --- Name resolution and folding of formula variables ---------------------

namespace {
constexpr int kMessageBoundNotInteger = 26;
constexpr int kMessageCannotBeUsed = 34;
constexpr int kMessageCannotHaveIndexes = 35;
constexpr int kMessageVariableInRange = 36;
constexpr int kMessageCallNotAllowed = 41;
constexpr int kMessageOneArgument = 49;
constexpr int kMessageIntegerValue = 50;
constexpr int kPlaceholderRunTimeSize = 100000;
}  // namespace

bool CFormulaVariable::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    CVelixObject* declaration = GetIdentifierRef().GetObject();
    // A function's name stands for its Result variable inside the function.
    if (declaration && declaration->GetKind() == kKindFunction)
        declaration = static_cast<CFunctionObject*>(declaration)->GetResultVariable();
    // Undefined names are reported by the declaration checks.
    if (!declaration || !declaration->Determine())
        return EndDetermine(false);
    bool ok = true;
    switch (declaration->GetKind()) {
    case kKindDomain:
        break;
    case kKindIndex:
    case kKindDomainParameter:
    case kKindConstant:
    case kKindIterationIndex: {
        ChildIterator it;
        if (FirstIndexCondition(it)) {
            ReportError(kMessageCannotHaveIndexes, {declaration->GetKindName(), GetName()});
            ok = false;
        }
        break;
    }
    case kKindVariable: {
        CVariableObject* variable = static_cast<CVariableObject*>(declaration);
        std::vector<CIndexObject*> indexes;
        if (CDomainRef* domainRef = variable->GetDomainRef()) {
            if (domainRef->Determine() && domainRef->GetDomain())
                domainRef->GetDomain()->GetIndexes(indexes);
        }
        std::vector<CIndexCondition*> earlier;
        int iterationCount = 0;
        ChildIterator it;
        for (CIndexCondition* condition = FirstIndexCondition(it); condition; condition = NextIndexCondition(it)) {
            const bool checked = condition->Check(indexes, earlier, iterationCount);
            earlier.push_back(checked ? condition : nullptr);
            ok = checked && ok;
        }
        break;
    }
    default:
        ReportError(kMessageCannotBeUsed, {declaration->GetKindName(), GetName()});
        ok = false;
        break;
    }
    declaration_ = declaration;
    if (!ok)
        return EndDetermine(false);
    return EndDetermine(DetermineChildren());
}

EvaluatedFormula CFormulaVariable::Evaluate(int language) {
    EvaluatedFormula result;
    if (!IsDetermined() || !declaration_)
        return result;
    const std::string name = GetName() ? GetName() : "";
    switch (declaration_->GetKind()) {
    case kKindDomainParameter: {
        CDomainParameter* parameter = static_cast<CDomainParameter*>(declaration_);
        if (!parameter->Determine() || !parameter->GetValue())
            return result;
        result.value = TypedValue(parameter->GetValue()->GetValue());
        break;
    }
    case kKindConstant: {
        CConstant* constant = static_cast<CConstant*>(declaration_);
        if (!constant->Determine())
            return result;
        result.value = constant->GetValue();
        break;
    }
    case kKindVariable: {
        const CVariableObject* variable = static_cast<const CVariableObject*>(declaration_);
        const bool isInteger = variable->GetType() == kTypeInteger;
        const bool isInParameter = variable->GetParameterKind() == kParamIn;
        if (isInteger && isInParameter) {
            result.value = TypedValue(kPlaceholderRunTimeSize);
            break;
        }
        if (!isInteger)
            ReportError(kMessageBoundNotInteger, {name});
        if (!isInParameter)
            ReportError(kMessageCannotHaveIndexes, {" ", name});
        return result;
    }
    default:
        ReportError(kMessageVariableInRange, {name});
        return result;
    }
    result.level = 0;
    if (language != kLanguageNone)
        result.text = name;
    return result;
}

bool CFormulaVariable::IsConstant() const {
    if (!IsDetermined() || !declaration_)
        return false;
    return declaration_->GetKind() == kKindDomainParameter || declaration_->GetKind() == kKindConstant;
}

int CFormulaVariable::GetType() const {
    if (!IsDetermined() || !declaration_)
        return kTypeNone;
    switch (declaration_->GetKind()) {
    case kKindIndex:
    case kKindDomainParameter:
    case kKindIterationIndex:
        return kTypeInteger;
    case kKindVariable:
        return static_cast<const CVariableObject*>(declaration_)->GetType();
    case kKindConstant:
        return static_cast<const CConstant*>(declaration_)->GetValue().GetTag();
    default:
        return kTypeNone;
    }
}

EvaluatedFormula CFormulaFunction::Evaluate(int language) {
    ReportError(kMessageCallNotAllowed);
    return EvaluatedFormula();
}

bool CFormulaLRFunction::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    ChildIterator it;
    CVelixObject* argument = FirstChildOfKind(it, kKindActualParameter);
    if (!argument || NextChildOfKind(it, kKindActualParameter)) {
        ReportError(kMessageOneArgument, {which_ == kLRRight ? "RIGHT" : "LEFT"});
        return EndDetermine(false);
    }
    if (!argument->Determine())
        return EndDetermine(false);
    CFormula* formula = static_cast<CActualParameter*>(argument)->GetFormula();
    const TypedValue value = formula ? formula->Evaluate(kLanguageNone).value : TypedValue();
    if (value.GetTag() != kTypeInteger) {
        argument->ReportError(kMessageIntegerValue);
        return EndDetermine(false);
    }
    amount_ = value.ToInteger();
    return EndDetermine(true);
}
