#pragma once
// Typed views of formula nodes, for the code that reads the shape of a
// formula (domain conditions, index conditions).
#include "model/Formula.h"

inline CFormulaVariable* AsFormulaVariable(const CFormula* formula) {
    return formula && formula->GetKind() == kKindFormulaVariable
               ? static_cast<CFormulaVariable*>(const_cast<CFormula*>(formula))
               : nullptr;
}

inline CFormulaOperator* AsFormulaOperator(const CFormula* formula) {
    return formula && formula->GetKind() == kKindFormulaOperator
               ? static_cast<CFormulaOperator*>(const_cast<CFormula*>(formula))
               : nullptr;
}

// The declaration that a formula variable names, when it is of that kind.
template <typename Object>
Object* DeclaredAs(const CFormula* formula, int kind) {
    const CFormulaVariable* variable = AsFormulaVariable(formula);
    CVelixObject* declaration = variable ? variable->GetDeclaration() : nullptr;
    return declaration && declaration->GetKind() == kind ? static_cast<Object*>(declaration) : nullptr;
}
