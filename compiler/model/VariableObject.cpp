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
