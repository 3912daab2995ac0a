/*
 * Computes with compile-time values and converts them between types. Apart from Modulo, which
 * takes INTEGER pairs alone, a binary operation finds the common type with Promote, converts both
 * operands to it and replaces this value with a newly built one. INTEGER results pass through
 * unsigned words and wrap, whereas conversions from REAL and DOUBLE to INTEGER saturate. The
 * operations that can fail test their operands before they assign, so a false answer leaves the
 * value as it was.
 */
#include "model/TypedValue.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Two's complement wrap-around through unsigned arithmetic, which is fully
// defined; the way back to signed is spelled out so that it is too.
int32_t ToSigned(uint32_t bits) {
    if (bits <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return static_cast<int32_t>(bits);
    // Here 0xFFFFFFFF - bits is at most 0x7FFFFFFF, so the cast fits. 0xFFFFFFFE gives 1 and then
    // -1 - 1 = -2; 0x80000000 gives 2147483647 and then -2147483648, with no step overflowing.
    return -static_cast<int32_t>(0xFFFFFFFFu - bits) - 1;
}

uint32_t ToBits(int32_t value) { return static_cast<uint32_t>(value); }

// b is not 0. The minimum value divided by -1 wraps to itself.
int32_t WrapDivide(int32_t a, int32_t b) { return b == -1 ? WrapSubtract(0, a) : a / b; }
// The remainder by -1 is 0 for every a, but evaluating the minimum value % -1 is undefined, so
// that divisor is answered without dividing.
int32_t WrapRemainder(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

// Exact power by repeated squaring, wrapping like every INTEGER operation.
// The caller has ruled out 0 to a negative power.
int32_t WrapPower(int32_t base, int32_t exponent) {
    if (exponent < 0) {
        // 1 / base**n truncated toward zero: only 1 and -1 survive.
        if (base == 1)
            return 1;
        // For a negative odd exponent % 2 gives -1, not 1, so the test is against 0: -4 gives 1
        // and -3 gives -1.
        if (base == -1)
            return (exponent % 2 == 0) ? 1 : -1;
        return 0;
    }
    uint32_t result = 1;
    uint32_t square = ToBits(base);
    // The bits of the exponent, lowest first, choose which squares enter the result. For 3**5, n =
    // 5 makes result 3 and square 9, n = 2 only squares to 81, and n = 1 makes result 243.
    // Exponent 0 skips the loop and leaves 1.
    for (uint32_t n = static_cast<uint32_t>(exponent); n != 0; n >>= 1) {
        if (n & 1u)
            result *= square;
        square *= square;
    }
    return ToSigned(result);
}

float DoubleToReal(double value) {
    // Out of the float range the result is the infinity of that sign, spelled
    // out rather than left to the conversion.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    // NaN and the infinities skip the test above and keep their nature in the cast.
    return static_cast<float>(value);
}

int32_t DoubleToInteger(double value) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(value))
        return 0;
    // Both limits are exact in DOUBLE and are tested before the cast, since casting a value
    // outside the INTEGER range is undefined. 3e9 gives 2147483647, and -2.7 passes both tests and
    // gives -2.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

// 2147483647 + 1 is 0x80000000 as an unsigned word, which ToSigned turns into -2147483648.
int32_t WrapAdd(int32_t a, int32_t b) { return ToSigned(ToBits(a) + ToBits(b)); }
int32_t WrapSubtract(int32_t a, int32_t b) { return ToSigned(ToBits(a) - ToBits(b)); }
int32_t WrapMultiply(int32_t a, int32_t b) { return ToSigned(ToBits(a) * ToBits(b)); }

TypedValue TypedValue::Logical(bool value) {
    TypedValue result;
    result.tag_ = kTypeLogical;
    // Stored as exactly 1 or 0, because the numeric conversions return this byte as the number.
    result.payload_.b = value ? 1 : 0;
    return result;
}

bool TypedValue::ToBool() const {
    switch (tag_) {
    case kTypeNone: return false;
    case kTypeReal: return payload_.r != 0;
    case kTypeInteger: return payload_.i != 0;
    case kTypeDouble: return payload_.d != 0;
    case kTypeLogical: return payload_.b != 0;
    }
    return false;
}

double TypedValue::ToDouble() const {
    switch (tag_) {
    case kTypeNone: return 0;
    case kTypeReal: return payload_.r;
    case kTypeInteger: return payload_.i;
    case kTypeDouble: return payload_.d;
    case kTypeLogical: return payload_.b;
    }
    return 0;
}

float TypedValue::ToReal() const {
    switch (tag_) {
    case kTypeNone: return 0;
    case kTypeReal: return payload_.r;
    // A float holds 24 significant bits, so a large INTEGER may be rounded: 16777217 has no exact
    // REAL.
    case kTypeInteger: return static_cast<float>(payload_.i);
    case kTypeDouble: return DoubleToReal(payload_.d);
    case kTypeLogical: return payload_.b;
    }
    return 0;
}

int32_t TypedValue::ToInteger() const {
    switch (tag_) {
    case kTypeNone: return 0;
    case kTypeReal: return DoubleToInteger(payload_.r);
    case kTypeInteger: return payload_.i;
    case kTypeDouble: return DoubleToInteger(payload_.d);
    case kTypeLogical: return payload_.b;
    }
    return 0;
}

ValueType TypedValue::Promote(const TypedValue& a, const TypedValue& b) {
    if (a.tag_ == kTypeDouble || b.tag_ == kTypeDouble)
        return kTypeDouble;
    if (a.tag_ == kTypeReal || b.tag_ == kTypeReal)
        return kTypeReal;
    // LOGICAL and empty operands end up here as well, so true plus true is INTEGER 2.
    return kTypeInteger;
}

void TypedValue::SetSameType(const TypedValue& other) {
    tag_ = other.tag_;
    payload_ = other.payload_;
}

void TypedValue::Add(const TypedValue& a, const TypedValue& b) {
    // Unary plus copies a with its tag and skips Promote, so a LOGICAL stays LOGICAL.
    if (b.IsEmpty()) {
        SetSameType(a);
        return;
    }
    switch (Promote(a, b)) {
    case kTypeDouble: *this = TypedValue(a.ToDouble() + b.ToDouble()); return;
    case kTypeReal: *this = TypedValue(a.ToReal() + b.ToReal()); return;
    default: *this = TypedValue(WrapAdd(a.ToInteger(), b.ToInteger())); return;
    }
}

void TypedValue::Subtract(const TypedValue& a, const TypedValue& b) {
    if (b.IsEmpty()) {
        // Unary minus: INTEGER 0 minus a, promoted like any pair.
        const TypedValue operand = a;
        // When a is empty too, the nested call comes back to this branch once, with INTEGER 0 as
        // its operand, and the result is INTEGER 0.
        Subtract(TypedValue(int32_t{0}), operand);
        return;
    }
    switch (Promote(a, b)) {
    case kTypeDouble: *this = TypedValue(a.ToDouble() - b.ToDouble()); return;
    case kTypeReal: *this = TypedValue(a.ToReal() - b.ToReal()); return;
    default: *this = TypedValue(WrapSubtract(a.ToInteger(), b.ToInteger())); return;
    }
}

void TypedValue::Multiply(const TypedValue& a, const TypedValue& b) {
    switch (Promote(a, b)) {
    case kTypeDouble: *this = TypedValue(a.ToDouble() * b.ToDouble()); return;
    case kTypeReal: *this = TypedValue(a.ToReal() * b.ToReal()); return;
    default: *this = TypedValue(WrapMultiply(a.ToInteger(), b.ToInteger())); return;
    }
}

bool TypedValue::Divide(const TypedValue& a, const TypedValue& b) {
    bool zeroDivisor = false;
    switch (b.tag_) {
    case kTypeDouble: zeroDivisor = b.payload_.d == 0; break;
    case kTypeReal: zeroDivisor = b.payload_.r == 0; break;
    // An empty or false b converts to 0 and so counts as a zero divisor too.
    default: zeroDivisor = b.ToInteger() == 0; break;
    }
    if (zeroDivisor)
        return false;
    switch (Promote(a, b)) {
    case kTypeDouble: *this = TypedValue(a.ToDouble() / b.ToDouble()); return true;
    case kTypeReal: *this = TypedValue(a.ToReal() / b.ToReal()); return true;
    default: *this = TypedValue(WrapDivide(a.ToInteger(), b.ToInteger())); return true;
    }
}

bool TypedValue::Modulo(const TypedValue& a, const TypedValue& b) {
    // The tags are tested before payload_.i is read, because that member holds the value only
    // under the INTEGER tag.
    if (a.tag_ != kTypeInteger || b.tag_ != kTypeInteger || b.payload_.i == 0)
        return false;
    *this = TypedValue(WrapRemainder(a.payload_.i, b.payload_.i));
    return true;
}

bool TypedValue::Power(const TypedValue& a, const TypedValue& b) {
    switch (Promote(a, b)) {
    // A negative base with a fractional exponent is no failure here: std::pow gives NaN, which is
    // stored, and the answer is true.
    case kTypeDouble: {
        const double base = a.ToDouble();
        const double exponent = b.ToDouble();
        if (base == 0 && exponent < 0)
            return false;
        *this = TypedValue(std::pow(base, exponent));
        return true;
    }
    // The power is computed in DOUBLE and narrowed once, so 1e30 squared becomes the REAL
    // infinity.
    case kTypeReal: {
        const double base = a.ToReal();
        const double exponent = b.ToReal();
        if (base == 0 && exponent < 0)
            return false;
        *this = TypedValue(DoubleToReal(std::pow(base, exponent)));
        return true;
    }
    default: {
        const int32_t base = a.ToInteger();
        const int32_t exponent = b.ToInteger();
        // This test meets the precondition of WrapPower. 0**0 passes it and gives 1.
        if (base == 0 && exponent < 0)
            return false;
        *this = TypedValue(WrapPower(base, exponent));
        return true;
    }
    }
}
