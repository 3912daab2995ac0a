#pragma once
// Indexes: the declaration of a named integer range, references to indexes
// by name, index conditions after a variable in a formula, and the
// distribution indexes of the process grid.
#include <cstdint>
#include <vector>

#include "model/TypedValue.h"
#include "model/VelixObject.h"

class CFormula;
class CIntegerConst;

class CIndexObject : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindIndex; }

    explicit CIndexObject(CVelixObject* owner) : CVelixNamedObject(owner, kKindIndex) {}

    // Evaluates the bounds at compile time; a bound sized at run time is left
    // open and its upper value stays 0.
    bool Determine() override;

    CFormula* GetLowerBound() const { return lowerBound_; }
    // Null for a one-point index.
    CFormula* GetUpperBound() const { return upperBound_; }
    // Bounds become children.
    void SetLowerBound(CFormula* formula);
    void SetUpperBound(CFormula* formula);

    // The values when the index is determined, else 0.
    int32_t GetLower() const { return IsDetermined() ? lower_ : 0; }
    int32_t GetUpper() const { return IsDetermined() ? upper_ : 0; }
    // upper - lower + 1, without overflow.
    int64_t GetSize() const { return int64_t{GetUpper()} - GetLower() + 1; }
    bool IsOnePoint() const { return GetLower() == GetUpper(); }
    void SetValues(int32_t lower, int32_t upper) {
        lower_ = lower;
        upper_ = upper;
    }
    // The upper bound is known only at run time.
    bool IsRunTimeSize() const { return runTimeSize_; }
    void SetRunTimeSize(bool on) { runTimeSize_ = on; }

    // Value arithmetic for derived ranges; INTEGER arithmetic wraps.
    void SetPoint(int32_t value) { SetValues(value, value); }
    void Shift(int32_t k);
    void Scale(int32_t m);
    // Both values divided by d, truncating; false (values unchanged) for d = 0,
    // which the caller reports as a division by zero.
    bool Divide(int32_t d);
    // lower += dLower, upper += dUpper; an empty range fails the index.
    bool ShiftBounds(int32_t dLower, int32_t dUpper);
    // ShiftBounds, and the bound formulas moved with the values, so that
    // declarations, loops and copies written from the formulas cover the
    // widened range too (a range sized at run time included).
    bool WidenBounds(int32_t dLower, int32_t dUpper);

    // Values and both bound formulas of the other index (the formulas stay
    // the other's children).
    void SetRangeFrom(const CIndexObject& other);
    // Run-time flag, values, bound formulas, identifier and state; not the position.
    void CopyRange(const CIndexObject& other);
    void CopyLower(const CIndexObject& other);
    // A one-point other gives its lower bound formula as upper bound formula.
    void CopyUpper(const CIndexObject& other);

private:
    bool EvaluateBound(CFormula* bound, int32_t& value) const;
    // A new formula for bound + delta, owned by this index.
    CFormula* ShiftedBound(CFormula* bound, int32_t delta);

    CFormula* lowerBound_ = nullptr;
    CFormula* upperBound_ = nullptr;
    int32_t lower_ = 0;
    int32_t upper_ = 0;
    bool runTimeSize_ = false;
};

class CIndexRef : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindIndexRef; }

    explicit CIndexRef(CVelixObject* owner) : CVelixNamedObject(owner, kKindIndexRef) {}

    // Resolves the name to an INDEX or ITERATION INDEX (message 32 for any
    // other declaration; an undefined name is the declaration checks' to report).
    bool Determine() override;

    // The resolved CIndexObject or CIterationIndex, null until determined.
    CVelixNamedObject* GetIndex() const { return index_; }
    void SetIndex(CVelixNamedObject* index) { index_ = index; }

private:
    CVelixNamedObject* index_ = nullptr;
};

class CIndexCondition : public CIndexRef {
public:
    // A condition carries its reference's kind: only its holder knows it for one.
    static bool HasKind(ObjectKind kind) = delete;

    // The formula becomes a child of the condition.
    CIndexCondition(CVelixObject* owner, CFormula* formula);

    // Conditions are checked by the formula variable that holds them.
    bool Determine() override { return true; }

    // Names and resolves the condition during the determination of the
    // formula variable that holds it. varIndexes: the indexes of the
    // variable's domain; earlier: the conditions checked before (null for a
    // failed one); iterationCount: how many of them matched an enclosing
    // iteration's counter, increased when this one does.
    bool Check(const std::vector<CIndexObject*>& varIndexes, const std::vector<CIndexCondition*>& earlier,
               int& iterationCount);

    CFormula* GetFormula() const { return formula_; }
    // -1, or c for a condition t - c on an enclosing iteration's counter.
    int GetStepBack() const { return stepBack_; }
    void SetStepBack(int stepBack) { stepBack_ = stepBack; }

    // The index the formula depends on (i = j + 3, j - 3, 3 + j find j),
    // unless it is this condition's own index.
    CIndexObject* GetOtherIndex() const;
    // The shift the same analysis finds; empty when none.
    void GetOffset(TypedValue& offset) const;

private:
    void AnalyseShape(TypedValue& offset, CIndexObject*& found) const;
    // Naming from the formula or by position; false when nothing names it.
    bool TakeName(const std::vector<CIndexObject*>& varIndexes, const std::vector<CIndexCondition*>& earlier,
                  int iterationCount);
    bool CheckIterationCounter(int& iterationCount);

    CFormula* formula_;
    int stepBack_ = -1;
};

class CDistributionIndex : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindDistributionIndex; }

    explicit CDistributionIndex(CVelixObject* owner) : CVelixNamedObject(owner, kKindDistributionIndex) {}

    bool Determine() override;

    // The numbers written as = lower or = lower .. upper; pooled constants.
    CIntegerConst* GetLowerConst() const { return lower_; }
    CIntegerConst* GetUpperConst() const { return upper_; }
    void SetLowerConst(CIntegerConst* lower) { lower_ = lower; }
    void SetUpperConst(CIntegerConst* upper) { upper_ = upper; }
    // The number of processes along this dimension: upper - lower + 1, or
    // the lower number alone; 0 when no number was written.
    int64_t GetSize() const;

private:
    CIntegerConst* lower_ = nullptr;
    CIntegerConst* upper_ = nullptr;
};
