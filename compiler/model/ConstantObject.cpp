/*
 * Turns a constant's defining formula into its value; the formula must be determined and found
 * constant before it is evaluated.
 */
#include "model/ConstantObject.h"

#include "basic/MessageTable.h"
#include "model/Formula.h"

namespace {}

CConstant::~CConstant() { delete formula_; }

void CConstant::SetFormula(CFormula* formula) {
    delete formula_;
    formula_ = formula;
}

bool CConstant::Determine() {
    bool result = false;
    // When this is false, result already holds the answer; later returns pass through
    // EndDetermine.
    if (!BeginDetermine(result))
        return result;
    if (!formula_ || !formula_->Determine())
        return EndDetermine(false);
    if (!formula_->IsConstant()) {
        formula_->ReportError(kMsgValueExpected);
        return EndDetermine(false);
    }
    value_ = formula_->EvaluateValue();
    return EndDetermine(true);
}
