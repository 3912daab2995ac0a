#pragma once
// Shared pieces of the object-model tests: a fixture with a model of its
// own, and a formula whose value comes from another object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestModel.h"
#include "model/ConstantObject.h"
#include "model/Formula.h"

// Public, so that tables of cases can build in the model.
class ModelTest : public ::testing::Test {
public:
    std::vector<std::string> MessageTexts() const { return testModel_.MessageTexts(); }
    ModelContext& Model() { return testModel_.Model(); }

    TestModel testModel_;
    CProgramObject& program_ = testModel_.Program();
};

// A formula that stands for "other constant + offset", or for a plain value
// when no constant is named: it determines the constant it refers to, as a
// formula variable does.
class ConstantRefFormula : public CFormula {
public:
    ConstantRefFormula(CConstant* target, int offset)
        : CFormula(kKindFormulaVariable), target_(target), offset_(offset) {}
    explicit ConstantRefFormula(bool constant) : CFormula(kKindFormulaVariable), constant_(constant) {}

    bool Determine() override {
        bool result = false;
        if (!BeginDetermine(result))
            return result;
        return EndDetermine(!target_ || target_->Determine());
    }
    bool IsConstant() const override { return constant_; }
    EvaluatedFormula Evaluate(const FormulaTextContext&) override {
        EvaluatedFormula result;
        TypedValue base = target_ ? target_->GetValue() : TypedValue(0);
        result.value.Add(base, TypedValue(offset_));
        return result;
    }

private:
    CConstant* target_ = nullptr;
    int offset_ = 0;
    bool constant_ = true;
};
