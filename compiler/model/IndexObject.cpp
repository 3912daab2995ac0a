#include "model/IndexObject.h"

#include "model/Formula.h"

void CIndexObject::SetLowerBound(CFormula* formula) {
    lowerBound_ = formula;
    if (formula)
        AddChild(formula);
}

void CIndexObject::SetUpperBound(CFormula* formula) {
    upperBound_ = formula;
    if (formula)
        AddChild(formula);
}

CIndexCondition::CIndexCondition(CVelixObject* owner, CFormula* formula) : CIndexRef(owner), formula_(formula) {
    if (formula)
        AddChild(formula);
}
