#include "model/VariableObject.h"

#include <cassert>

#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/ScopeObjects.h"

void CVariableObject::SetDomainRef(CDomainRef* domainRef) {
    domainRef_ = domainRef;
    if (domainRef)
        AddChild(domainRef);
}

CActualParameter::CActualParameter(CFormula* formula, int parameterKind, CDomainObject* domain)
    : CVelixObject(kKindActualParameter), domain_(domain), formula_(formula), parameterKind_(parameterKind) {
    if (formula)
        AddChild(formula);
}

CDomainParameter::~CDomainParameter() { delete formula_; }

void CDomainParameter::SetValue(int32_t n) {
    CScopeObject* scope = dynamic_cast<CScopeObject*>(GetOwner());
    assert(scope && "a domain parameter is declared in a scope");
    value_ = scope->GetIntegerConst(n);
}

void CDomainParameter::SetFormula(CFormula* formula) {
    delete formula_;
    formula_ = formula;
}

bool CDomainParameter::Determine() {
    constexpr int kMessageIntegerExpected = 6;
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    // The formula is no child: the base determination does not run.
    if (!formula_ || !formula_->Determine())
        return EndDetermine(false);
    const bool constant = formula_->IsConstant();
    const TypedValue value = constant ? formula_->Evaluate(kLanguageNone).value : TypedValue();
    // An empty constant was reported where it failed (a division by zero).
    if (constant && value.IsEmpty())
        return EndDetermine(false);
    if (value.GetTag() != kTypeInteger) {
        formula_->ReportError(kMessageIntegerExpected);
        return EndDetermine(false);
    }
    SetValue(value.ToInteger());
    return EndDetermine(true);
}
