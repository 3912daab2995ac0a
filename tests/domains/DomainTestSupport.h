/*
 * Builds small models from nested calls, so that a test reads much like the source text it stands
 * for. The formula builders allocate in the model and return plain formulas, which then become
 * index bounds or domain conditions; indexes and domains are created by a scope and filled
 * afterwards. Nothing is evaluated while building: names and references are given as text, and
 * range texts stay empty until the checks and then the determination have run. The overloads
 * without a scope work on the program itself.
 */
#pragma once
// Builders for domain, index and scope tests: the model is made through the
// scope factories, as the parser makes it, then checked and determined.
#include <string>
#include <vector>

#include "../model/ModelTestSupport.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VelixConst.h"

class DomainModelTest : public ModelTest {
public:
    std::vector<std::string> Messages() const { return MessageTexts(); }

    CFormula* Num(int value) { return new (Model()) CFormulaValue(program_.GetIntegerConst(value)); }
    CFormula* Real(float value) { return new (Model()) CFormulaValue(program_.GetRealConst(value)); }
    // A name used in a formula standing in `scope`.
    static CFormula* Name(CScopeObject* scope, const std::string& name) {
        CFormulaVariable* variable = new (scope->Model()) CFormulaVariable();
        variable->SetIdentifier(scope->GetIdentifierEntry(name));
        return variable;
    }
    CFormula* Name(const std::string& name) { return Name(&program_, name); }
    CFormula* Op(int code, CFormula* left, CFormula* right) {
        return new (Model()) CFormulaOperator(code, left, right);
    }
    CFormula* LR(int which, int amount) {
        CFormulaLRFunction* function = new (Model()) CFormulaLRFunction(&program_, which);
        function->AddArgument(Num(amount), kParamLocal, nullptr);
        return function;
    }

    static CIndexObject* Index(CScopeObject* scope, const std::string& name, CFormula* lower,
                               CFormula* upper = nullptr) {
        CIndexObject* index = scope->NewIndex(name);
        index->SetLowerBound(lower);
        // Null for a one-point index, whose upper value then follows from the lower bound.
        index->SetUpperBound(upper);
        return index;
    }
    CIndexObject* Index(const std::string& name, int lower, int upper) {
        return Index(&program_, name, Num(lower), Num(upper));
    }
    // name : ( items ), each an index or a nested domain; unnamed for "".
    static CDomainObject* Domain(CScopeObject* scope, const std::string& name,
                                 const std::vector<CVelixObject*>& items) {
        CDomainObject* domain = scope->NewDomain();
        // An unnamed domain is left without a name instead of getting an empty one; its display
        // name then falls back to that of its reference.
        if (!name.empty())
            domain->SetName(name);
        for (CVelixObject* item : items)
            domain->AddRange(item);
        return domain;
    }
    CDomainObject* Domain(const std::string& name, const std::vector<CVelixObject*>& items) {
        return Domain(&program_, name, items);
    }
    // name : reference / conditions.
    CDomainObject* DomainOn(const std::string& name, const std::string& reference,
                            const std::vector<CFormula*>& conditions = {}) {
        CDomainObject* domain = Domain(name, {});
        domain->AddReference(reference);
        for (CFormula* condition : conditions)
            domain->AddCondition(condition);
        return domain;
    }
    // first , second : reference / conditions.
    CDomainObject* Couple(const std::string& first, const std::string& second, const std::string& reference,
                          const std::vector<CFormula*>& conditions) {
        CDomainObject* domain = DomainOn(first, reference, conditions);
        // The link is set from the second half, and GetComplement on the first finds it as well.
        // The second half gets no reference or conditions, because it takes both from the first.
        Domain(second, {})->SetComplement(domain);
        return domain;
    }

    // The phases as the driver runs them: checks, then determination.
    bool CheckAndDetermine() {
        // A failed check ends the run here, so that the determination does not start on names that
        // were not resolved.
        if (!program_.CheckDeclarations())
            return false;
        return program_.Determine();
    }

    static std::string RangeText(const CDomainObject* domain) {
        std::string text;
        domain->GetRangeText(text);
        return text;
    }
};
