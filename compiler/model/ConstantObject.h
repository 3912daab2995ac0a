#pragma once
// A named constant declared with CONSTANT name = formula.
#include <string>

#include "model/TypedValue.h"
#include "model/VelixObject.h"

class CFormula;

class CConstant : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindConstant; }

    explicit CConstant(CVelixObject* owner) : CVelixNamedObject(owner, kKindConstant) {}
    // The defining formula is no child, but the constant owns it.
    ~CConstant() override;

    // Determines the formula, which must be constant, and takes its value.
    bool Determine() override;

    const TypedValue& GetValue() const { return value_; }
    CFormula* GetFormula() const { return formula_; }
    // Takes ownership of the formula.
    void SetFormula(CFormula* formula);

private:
    TypedValue value_;
    CFormula* formula_ = nullptr;
};
