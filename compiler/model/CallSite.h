#pragma once
// One call of a part or function made inside a part.

class COperatorCompute;
class CFormulaFunction;
class CVelixObject;

struct CallSite {
    // Exactly one of the two is set.
    COperatorCompute* compute = nullptr;
    CFormulaFunction* function = nullptr;
    // The operator in which the call stands.
    CVelixObject* operatorObject = nullptr;
    bool compared = false;
};
