#pragma once
// Typed views of formula nodes, for the code that reads the shape of a
// formula (domain conditions, index conditions).
#include "model/Formula.h"

inline CFormulaVariable* AsFormulaVariable(const CFormula* formula) {
    return DynCast<CFormulaVariable>(const_cast<CFormula*>(formula));
}

inline CFormulaOperator* AsFormulaOperator(const CFormula* formula) {
    return DynCast<CFormulaOperator>(const_cast<CFormula*>(formula));
}

// The declaration that a formula variable names, when it is an Object.
template <typename Object>
Object* DeclaredAs(const CFormula* formula) {
    const CFormulaVariable* variable = AsFormulaVariable(formula);
    return DynCast<Object>(variable ? variable->GetDeclaration() : nullptr);
}
