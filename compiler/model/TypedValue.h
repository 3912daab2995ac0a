#pragma once
// A value known at compile time, with its type. INTEGER arithmetic is 32-bit
// two's complement with wrap-around and never has undefined behaviour.
#include <cstdint>

#include "model/ObjectKind.h"

class TypedValue {
public:
    TypedValue() { payload_.d = 0; }
    TypedValue(int32_t value) : tag_(kTypeInteger) {
        payload_.d = 0;
        payload_.i = value;
    }
    TypedValue(float value) : tag_(kTypeReal) {
        payload_.d = 0;
        payload_.r = value;
    }
    TypedValue(double value) : tag_(kTypeDouble) { payload_.d = value; }
    static TypedValue Logical(bool value);

    ValueType GetTag() const { return tag_; }
    bool IsEmpty() const { return tag_ == kTypeNone; }

    // Conversions; an empty value converts to 0 or false.
    bool ToBool() const;
    double ToDouble() const;
    float ToReal() const;
    // REAL and DOUBLE truncate toward zero; values outside the 32-bit range
    // saturate and NaN gives 0.
    int32_t ToInteger() const;

    // Each sets this value from the operands a and b (which may be this one).
    // An empty b makes Add a unary plus and Subtract a unary minus.
    void Add(const TypedValue& a, const TypedValue& b);
    void Subtract(const TypedValue& a, const TypedValue& b);
    void Multiply(const TypedValue& a, const TypedValue& b);
    // False, leaving this value as it was, on a zero divisor (judged in b's
    // own type).
    bool Divide(const TypedValue& a, const TypedValue& b);
    // False unless both are INTEGER and b is not 0; the remainder takes a's sign.
    bool Modulo(const TypedValue& a, const TypedValue& b);
    // False on zero raised to a negative power. INTEGER powers are exact;
    // a negative INTEGER exponent truncates 1/a**-b toward zero.
    bool Power(const TypedValue& a, const TypedValue& b);

private:
    // The type an operation of a and b yields.
    static ValueType Promote(const TypedValue& a, const TypedValue& b);
    void SetSameType(const TypedValue& other);

    ValueType tag_ = kTypeNone;
    union {
        float r;
        int32_t i;
        double d;
        unsigned char b;
    } payload_;
};

// INTEGER arithmetic with two's complement wrap-around, for the compile-time
// arithmetic of ranges.
int32_t WrapAdd(int32_t a, int32_t b);
int32_t WrapSubtract(int32_t a, int32_t b);
int32_t WrapMultiply(int32_t a, int32_t b);
