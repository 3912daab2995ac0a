#pragma once
// Indexes: the declaration of a named integer range, references to indexes
// by name, index conditions after a variable in a formula, and the
// distribution indexes of the process grid.
#include <cstdint>

#include "model/VelixObject.h"

class CFormula;
class CIntegerConst;

class CIndexObject : public CVelixNamedObject {
public:
    explicit CIndexObject(CVelixObject* owner) : CVelixNamedObject(owner, kKindIndex) {}

    CFormula* GetLowerBound() const { return lowerBound_; }
    // Null for a one-point index.
    CFormula* GetUpperBound() const { return upperBound_; }
    // Bounds become children.
    void SetLowerBound(CFormula* formula);
    void SetUpperBound(CFormula* formula);

    // The values when the index is determined, else 0.
    int32_t GetLower() const { return IsDetermined() ? lower_ : 0; }
    int32_t GetUpper() const { return IsDetermined() ? upper_ : 0; }
    void SetValues(int32_t lower, int32_t upper) {
        lower_ = lower;
        upper_ = upper;
    }
    // The upper bound is known only at run time.
    bool IsRunTimeSize() const { return runTimeSize_; }
    void SetRunTimeSize(bool on) { runTimeSize_ = on; }

private:
    CFormula* lowerBound_ = nullptr;
    CFormula* upperBound_ = nullptr;
    int32_t lower_ = 0;
    int32_t upper_ = 0;
    bool runTimeSize_ = false;
};

class CIndexRef : public CVelixNamedObject {
public:
    explicit CIndexRef(CVelixObject* owner) : CVelixNamedObject(owner, kKindIndexRef) {}

    // The resolved CIndexObject or CIterationIndex, null until determined.
    CVelixNamedObject* GetIndex() const { return index_; }
    void SetIndex(CVelixNamedObject* index) { index_ = index; }

private:
    CVelixNamedObject* index_ = nullptr;
};

class CIndexCondition : public CIndexRef {
public:
    // The formula becomes a child of the condition.
    CIndexCondition(CVelixObject* owner, CFormula* formula);

    // Conditions are checked by the formula variable that holds them.
    bool Determine() override { return true; }

    CFormula* GetFormula() const { return formula_; }
    // -1, or c for a condition t - c on an enclosing iteration's counter.
    int GetStepBack() const { return stepBack_; }
    void SetStepBack(int stepBack) { stepBack_ = stepBack; }

private:
    CFormula* formula_;
    int stepBack_ = -1;
};

class CDistributionIndex : public CVelixNamedObject {
public:
    explicit CDistributionIndex(CVelixObject* owner) : CVelixNamedObject(owner, kKindDistributionIndex) {}

    // The numbers written as = lower or = lower .. upper; pooled constants.
    CIntegerConst* GetLowerConst() const { return lower_; }
    CIntegerConst* GetUpperConst() const { return upper_; }
    void SetLowerConst(CIntegerConst* lower) { lower_ = lower; }
    void SetUpperConst(CIntegerConst* upper) { upper_ = upper; }

private:
    CIntegerConst* lower_ = nullptr;
    CIntegerConst* upper_ = nullptr;
};
