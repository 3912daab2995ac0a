/*
 * Holds each literal as a model object whose kind tag tells which C++ type its value has. Through
 * the base, Evaluate yields the value without knowing that type; after a HasKind test, GetValue
 * reads it directly. The value is set at construction and has no setter, so one pooled object can
 * serve many uses.
 */
#pragma once
// Literal constants: every number of the source and every computed bound.
// They are pooled in the program scope, one object per value and type.
#include <cstdint>
#include <string>

#include "model/TypedValue.h"
#include "model/VelixObject.h"

class CVelixConst : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) {
        // Must name the kind of each subclass below, or its objects fail the test for the base.
        return kind == kKindIntegerConstant || kind == kKindRealConstant || kind == kKindDoubleConstant;
    }

    explicit CVelixConst(ObjectKind kind) : CVelixObject(kind) {}
    virtual void Evaluate(TypedValue& value) const = 0;
};

class CIntegerConst : public CVelixConst {
public:
    // Hides the base's wider test: a real constant passes that one but not this.
    static bool HasKind(ObjectKind kind) { return kind == kKindIntegerConstant; }

    explicit CIntegerConst(int32_t value) : CVelixConst(kKindIntegerConstant), value_(value) {}
    void Evaluate(TypedValue& value) const override { value = TypedValue(value_); }
    int32_t GetValue() const { return value_; }
    // The value in decimal.
    std::string GetText() const { return std::to_string(value_); }

private:
    int32_t value_;
};

class CRealConst : public CVelixConst {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindRealConstant; }

    explicit CRealConst(float value) : CVelixConst(kKindRealConstant), value_(value) {}
    void Evaluate(TypedValue& value) const override { value = TypedValue(value_); }
    float GetValue() const { return value_; }

private:
    float value_;
};

// Separate from CRealConst because float would round the value: 0.1 would become about
// 0.100000001.
class CDoubleConst : public CVelixConst {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindDoubleConstant; }

    explicit CDoubleConst(double value) : CVelixConst(kKindDoubleConstant), value_(value) {}
    void Evaluate(TypedValue& value) const override { value = TypedValue(value_); }
    double GetValue() const { return value_; }

private:
    double value_;
};
