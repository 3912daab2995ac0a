#pragma once
// Builders for the operator tests: a PART p inside the program, with
// variables, operators and calls made through the scope factories as the
// parser makes them, then checked and determined as the driver does.
#include <string>
#include <vector>

#include "../domains/DomainTestSupport.h"
#include "model/InOutAttributes.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"

// A formula that reads one variable where it is used, as a formula variable
// does: the read is registered with the operator on the operator's domain.
class ReadFormula : public CFormula {
public:
    explicit ReadFormula(CVariableObject* variable) : CFormula(kKindFormulaValue), variable_(variable) {}

    bool CheckUsage(CDomainObject* domain, COperator* reader) override {
        return variable_->AddReader(domain, reader, nullptr);
    }
    ValueType GetType() const override { return variable_->GetType(); }

private:
    CVariableObject* variable_;
};

class OperatorModelTest : public DomainModelTest {
public:
    OperatorModelTest() : part_(program_.NewPart(kKindPart)) { part_->SetName("p"); }

    // VARIABLE name [DEFINED ON domain], of a type (0: none given).
    static CVariableObject* Variable(CScopeObject* scope, const std::string& name, const std::string& domain,
                                     ValueType type = kTypeReal) {
        CDomainRef* reference = domain.empty() ? nullptr : scope->NewDomainRef(domain);
        CVariableObject* variable = scope->NewVariable(reference);
        variable->SetName(name);
        variable->SetType(type);
        return variable;
    }
    CVariableObject* Variable(const std::string& name, const std::string& domain, ValueType type = kTypeReal) {
        return Variable(part_, name, domain, type);
    }
    // An unnamed FOR domain over a declared one: (reference / conditions).
    CDomainObject* For(CScopeObject* scope, const std::string& reference,
                       const std::vector<CFormula*>& conditions = {}) {
        CDomainObject* domain = Domain(scope, "", {});
        domain->AddReference(reference);
        for (CFormula* condition : conditions)
            domain->AddCondition(condition);
        return domain;
    }
    // i = lower .. upper, a condition that narrows a domain's index.
    CFormula* Narrow(const std::string& index, int lower, int upper) {
        return Op(kOpEqual, Name(index), Op(kOpRange, Num(lower), Num(upper)));
    }
    // target = formula FOR domains, in the scope.
    static COperatorAssume* Assume(CScopeObject* scope, const std::string& target, CFormula* formula,
                                   const std::vector<CDomainObject*>& domains = {}) {
        COperatorAssume* assume = scope->NewAssume();
        assume->CreateTarget(scope, target);
        assume->SetFormula(formula);
        assume->SetDomains(domains);
        return assume;
    }
    // COMPUTE callee(...) FOR domains; the arguments are added to the call.
    static COperatorCompute* Compute(CScopeObject* scope, const std::string& callee,
                                     const std::vector<CDomainObject*>& domains = {}) {
        COperatorCompute* call = scope->NewCompute(callee);
        COperatorAssume* assume = scope->NewAssume();
        assume->SetCompute(call);
        assume->SetDomains(domains);
        return call;
    }
    CFormula* PartName(const std::string& name) { return Name(part_, name); }
    // An argument on a domain: name ON (domain).
    CDomainObject* ArgumentDomain(const std::string& reference) { return For(part_, reference); }

    CPartObject* part_;
};
