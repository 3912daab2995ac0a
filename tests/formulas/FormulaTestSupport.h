#pragma once
// A part with declarations made by hand, and builders for formula trees over
// their names, so that formulas are tested without the parser.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../support/TestModel.h"
#include "model/ConstantObject.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

// Builders are public so that tables of cases can build trees.
class FormulaTest : public ::testing::Test {
public:
    FormulaTest() : part_(program_.NewPart(kKindPart)) { part_->SetName("p"); }

    std::vector<std::string> Messages() const { return testModel_.MessageTexts(); }
    ModelContext& Model() { return testModel_.Model(); }

    // The name now denotes the object in the part, as the declaration checks
    // would decide.
    template <typename Object>
    Object* Declare(Object* object) {
        part_->GetIdentifierEntry(object->GetName())->declaration = object;
        return object;
    }

    CFormulaValue* Int(int32_t value) { return new (Model()) CFormulaValue(part_->GetIntegerConst(value)); }
    CFormulaValue* Real(float value) { return new (Model()) CFormulaValue(part_->GetRealConst(value)); }
    CFormulaValue* Double(double value) { return new (Model()) CFormulaValue(part_->GetDoubleConst(value)); }
    CFormulaVariable* Var(const std::string& name) {
        auto* node = new (Model()) CFormulaVariable();
        node->SetIdentifier(part_->GetIdentifierEntry(name));
        return node;
    }
    // A variable node with index conditions.
    CFormulaVariable* Var(const std::string& name, std::initializer_list<CFormula*> conditions) {
        CFormulaVariable* node = Var(name);
        for (CFormula* condition : conditions)
            node->AddIndexCondition(part_, condition);
        return node;
    }
    CFormulaOperator* Op(int code, CFormula* left, CFormula* right = nullptr) {
        return new (Model()) CFormulaOperator(code, left, right);
    }
    CFormulaOperator* Neg(CFormula* operand) { return Op(kOpSubtract, operand); }

    CDomainParameter* DomainParameter(const std::string& name, int32_t value) {
        CDomainParameter* parameter = Declare(part_->NewDomainParameter(name));
        parameter->SetFormula(Int(value));
        return parameter;
    }
    CConstant* Constant(const std::string& name, CFormula* formula) {
        CConstant* constant = Declare(part_->NewConstant(name));
        constant->SetFormula(formula);
        return constant;
    }
    // An index lower .. upper, determined.
    CIndexObject* Index(const std::string& name, int32_t lower, int32_t upper) {
        CIndexObject* index = Declare(part_->NewIndex(name));
        index->SetLowerBound(Int(lower));
        index->SetUpperBound(Int(upper));
        EXPECT_TRUE(index->Determine());
        return index;
    }
    // A named domain of the indexes, determined.
    CDomainObject* Domain(const std::string& name, std::initializer_list<CIndexObject*> indexes) {
        CDomainObject* domain = part_->NewDomain();
        domain->SetName(name);
        Declare(domain);
        for (CIndexObject* index : indexes)
            domain->AddRange(index);
        EXPECT_TRUE(domain->Determine());
        return domain;
    }
    // A variable of the type, on the named domain or scalar.
    CVariableObject* Variable(const std::string& name, ValueType type, const std::string& domainName = "") {
        CDomainRef* reference = domainName.empty() ? nullptr : part_->NewDomainRef(domainName);
        CVariableObject* variable = part_->NewVariable(reference);
        variable->SetName(name);
        Declare(variable);
        variable->SetType(type);
        if (reference) {
            EXPECT_TRUE(reference->Determine());
        }
        return variable;
    }
    // The indexes of a domain as "i=1:10, j=2:3".
    static std::string Ranges(const CDomainObject* domain) {
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        std::string text;
        for (const CIndexObject* index : indexes) {
            if (!text.empty())
                text += ", ";
            text += std::string(index->GetName()) + "=" + std::to_string(index->GetLower()) + ":" +
                    std::to_string(index->GetUpper());
        }
        return text;
    }

    TestModel testModel_;
    CProgramObject& program_ = testModel_.Program();
    CPartObject* part_;
};
