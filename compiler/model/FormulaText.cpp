#include "model/FormulaText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "model/Formula.h"
#include "model/VelixObject.h"

namespace {

bool Contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// "%G" with the fewest digits, from `fewest` up, that the reading function
// takes back to the same value; `most` digits always do for the type.
// gfortran reads a text below the least subnormal of its kind as zero
// (1.401298E-45 for a REAL), so the least one is written at or above it.
template <typename T>
std::string RoundTripText(T value, int fewest, int most, T (*read)(const char*, char**)) {
    const bool least = std::fabs(value) == std::numeric_limits<T>::denorm_min();
    char buffer[64];
    for (int digits = fewest;; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*G", digits, static_cast<double>(value));
        if (digits >= most)
            return buffer;
        const bool below = least && std::fabs(std::strtold(buffer, nullptr)) < std::fabs(value);
        if (read(buffer, nullptr) == value && !below)
            return buffer;
    }
}

}  // namespace

std::string RealDigits(float value) { return RoundTripText<float>(value, 7, 9, std::strtof); }

std::string DoubleDigits(double value) { return RoundTripText<double>(value, 15, 17, std::strtod); }

std::string RealConstantText(float value, int language) {
    std::string text = RealDigits(value);
    if (language != kLanguageFortran)
        return text + (Contains(text, '.') || Contains(text, 'E') ? "f" : ".0f");
    if (Contains(text, '.'))
        return text;
    const size_t exponent = text.find('E');
    if (exponent != std::string::npos)
        return text.insert(exponent, ".0");
    return text + ".0";
}

std::string DoubleConstantText(double value, int language) {
    std::string text = DoubleDigits(value);
    if (language != kLanguageFortran)
        return Contains(text, '.') || Contains(text, 'E') ? text : text + ".0";
    size_t exponent = text.find('E');
    if (exponent != std::string::npos) {
        text[exponent] = 'D';
    } else {
        exponent = text.size();
        text += "D0";
    }
    if (!Contains(text, '.'))
        text.insert(exponent, ".0");
    return text;
}

namespace {

constexpr int kNoLimit = kTextOr;

// Binary operators of one class associate to the left, so an operand of the
// same level needs parentheses on the right side only.
void Infix(OperatorLayout& layout, const char* separator, int level) {
    layout.separator = separator;
    layout.level = level;
    layout.leftLimit = level;
    layout.rightLimit = level - 1;
}
void Call(OperatorLayout& layout, std::string name) {
    layout.prefix = std::move(name);
    layout.separator = ", ";
    layout.suffix = ")";
    layout.level = kTextAtom;
    layout.leftLimit = kNoLimit;
    layout.rightLimit = kNoLimit;
}
// Comparisons do not chain in Fortran and read badly in C: a comparison
// operand of a comparison is always put in parentheses.
void Comparison(OperatorLayout& layout, const char* separator) {
    Infix(layout, separator, kTextComparison);
    layout.leftLimit = kTextAdditive;
    layout.rightLimit = kTextAdditive;
}
void Prefixed(OperatorLayout& layout, const char* prefix, int level, int limit) {
    layout.prefix = prefix;
    layout.level = level;
    layout.leftLimit = limit;
    layout.rightLimit = 0;
}

bool FormOf(const FormulaTextContext& context, int code, ValueType operandType, bool unary, OperatorLayout& layout) {
    const bool c = context.GetLanguage() != kLanguageFortran;
    switch (static_cast<FormulaOperatorCode>(code)) {
    case kOpAdd: Infix(layout, " + ", kTextAdditive); return true;
    case kOpSubtract:
        // A unary minus before a sum or another minus would merge with it.
        if (unary)
            Prefixed(layout, "-", kTextAdditive, kTextMultiplicative);
        else
            Infix(layout, " - ", kTextAdditive);
        return true;
    case kOpMultiply: Infix(layout, " * ", kTextMultiplicative); return true;
    case kOpDivide: Infix(layout, " / ", kTextMultiplicative); return true;
    case kOpModulo:
        if (!c)
            Call(layout, "MOD(");
        else if (operandType == kTypeReal)
            Call(layout, "fmodf(");
        else if (operandType == kTypeDouble)
            Call(layout, "fmod(");
        else
            Infix(layout, " % ", kTextMultiplicative);
        return true;
    case kOpPower:
        // Fortran's ** binds tighter than * and groups to the right, so every
        // compound operand keeps its parentheses. C has no power operator: an
        // INTEGER power stays exact and INTEGER through a helper of the file.
        if (!c) {
            Infix(layout, " ** ", kTextMultiplicative);
            layout.leftLimit = kTextAtom;
            layout.rightLimit = kTextAtom;
        } else if (operandType == kTypeInteger) {
            Call(layout, context.IntegerPowerFunction() + "(");
        } else {
            Call(layout, "pow(");
        }
        return true;
    case kOpEqual: Comparison(layout, c ? " == " : " .EQ. "); return true;
    case kOpNotEqual: Comparison(layout, c ? " != " : " .NE. "); return true;
    case kOpGreater: Comparison(layout, c ? " > " : " .GT. "); return true;
    case kOpLess: Comparison(layout, c ? " < " : " .LT. "); return true;
    case kOpGreaterEqual: Comparison(layout, c ? " >= " : " .GE. "); return true;
    case kOpLessEqual: Comparison(layout, c ? " <= " : " .LE. "); return true;
    case kOpAnd:
        Infix(layout, c ? " && " : " .AND. ", kTextAnd);
        layout.rightLimit = kTextNot;
        return true;
    case kOpOr:
        // C warns about && inside || without parentheses; both languages get them.
        Infix(layout, c ? " || " : " .OR. ", kTextOr);
        layout.rightLimit = kTextNot;
        layout.wrapAndOnLeft = true;
        return true;
    case kOpNot:
        // C's ! binds tighter than any binary operator; Fortran's .NOT. only
        // above .AND. and .OR.
        if (c)
            Prefixed(layout, "!", kTextNot, kTextAtom);
        else
            Prefixed(layout, ".NOT. ", kTextNot, kTextComparison);
        return true;
    case kOpRange: return false;
    }
    return false;
}

bool IsConnectiveCode(int code) { return code == kOpAnd || code == kOpOr || code == kOpNot; }

bool IsLogicalLevel(int level) { return level >= kTextComparison; }

// What goes before and after an operand's text, built from the inside out,
// with the level and type of the whole; the text itself is not needed.
struct Frame {
    std::string before;
    std::string after;
    int level;
    ValueType type;

    void Wrap(const char* head, const char* tail, int newLevel, ValueType newType) {
        before.insert(0, head);
        after += tail;
        level = newLevel;
        type = newType;
    }
    // In parentheses when its level would let the enclosing operator regroup it.
    void Place(int limit, bool wrapAnd) {
        if (level > limit || (wrapAnd && level == kTextAnd))
            Wrap("(", ")", level, type);
    }
    // Fortran keeps LOGICAL apart from numbers: a truth value becomes 1 or
    // 0; C's comparisons are 0 or 1 already.
    void Numeric(int language) {
        if (language == kLanguageFortran && IsLogicalLevel(level))
            Wrap("MERGE(1, 0, ", ")", kTextAtom, kTypeInteger);
    }
    // In Fortran a number is true when not 0.
    void Condition(int language) {
        if (language != kLanguageFortran || IsLogicalLevel(level))
            return;
        Place(kTextAdditive, false);
        Wrap("", " .NE. 0", kTextComparison, kTypeNone);
    }
    // A Fortran operand of a known type converted to a wider floating type.
    void Converted(ValueType wide) {
        if (type == kTypeNone || type == wide)
            return;
        if (wide == kTypeDouble)
            Wrap("DBLE(", ")", kTextAtom, wide);
        else if (wide == kTypeReal && type == kTypeInteger)
            Wrap("REAL(", ")", kTextAtom, wide);
    }
    // A C operand of fmod cast to double: CUDA's device code has fmod only
    // for two doubles (with an int or a float beside a double the call picks
    // a host template), while fmodf, which is no overload, takes any operand
    // as a float.
    void Double() {
        if (type == kTypeNone || type == kTypeDouble)
            return;
        Place(kTextAtom, false);
        Wrap("(double)", "", kTextAtom, kTypeDouble);
    }

    OperandText Around(const OperandText& operand) const { return {before + operand.text + after, level, type}; }
};

}  // namespace

std::string IntegerConstantText(int32_t value) {
    if (value == INT32_MIN)
        return "(-2147483647-1)";
    return std::to_string(value);
}

bool IsLogicalText(const OperandText& operand) { return IsLogicalLevel(operand.level); }

OperandText NumericOperand(int language, const OperandText& operand) {
    Frame frame{"", "", operand.level, operand.type};
    frame.Numeric(language);
    return frame.Around(operand);
}

OperandText ConditionOperand(int language, const OperandText& operand) {
    Frame frame{"", "", operand.level, operand.type};
    frame.Condition(language);
    return frame.Around(operand);
}

std::string FormulaTextContext::IntegerPowerFunction() const { return kIntegerPowerFunction; }

std::string FormulaTextContext::ConstantText(const TypedValue& value) const {
    const bool fortran = language_ == kLanguageFortran;
    switch (value.GetTag()) {
    case kTypeNone: return std::string();
    case kTypeInteger: return IntegerConstantText(value.ToInteger());
    case kTypeReal: return RealConstantText(value.ToReal(), language_);
    case kTypeDouble: return DoubleConstantText(value.ToDouble(), language_);
    case kTypeLogical:
        if (fortran)
            return value.ToBool() ? ".TRUE." : ".FALSE.";
        return value.ToBool() ? "1" : "0";
    }
    return std::string();
}

std::string FormulaTextContext::DeclarationName(const CVelixNamedObject& declaration) const {
    return declaration.GetIdentifierRef().GetNameOrEmpty();
}

const FormulaTextContext& PlainFormulaText(int language) {
    static const FormulaTextContext none(kLanguageNone), c(kLanguageC), fortran(kLanguageFortran);
    switch (language) {
    case kLanguageC: return c;
    case kLanguageFortran: return fortran;
    default: return none;
    }
}

int ConstantTextLevel(const std::string& text) { return !text.empty() && text[0] == '-' ? kTextAdditive : kTextAtom; }

bool LayOutOperator(const FormulaTextContext& context, int code, ValueType operandType, bool unary,
                    OperatorLayout& layout) {
    // Only "-" may be unary, and NOT is nothing else.
    if (unary != (code == kOpNot) && !(unary && code == kOpSubtract))
        return false;
    layout = OperatorLayout();
    layout.language = context.GetLanguage();
    layout.code = code;
    layout.operandType = operandType;
    return FormOf(context, code, operandType, unary, layout);
}

void FrameOperand(const OperatorLayout& layout, bool right, int level, ValueType type, std::string& before,
                  std::string& after) {
    Frame frame{"", "", level, type};
    // Numbers and truth values meet only where the operator asks for the other.
    if (IsConnectiveCode(layout.code)) {
        frame.Condition(layout.language);
    } else {
        frame.Numeric(layout.language);
        // Fortran's MOD wants both operands of one type, C's fmod two doubles.
        if (layout.code == kOpModulo && layout.language == kLanguageFortran)
            frame.Converted(layout.operandType);
        else if (layout.code == kOpModulo && layout.language == kLanguageC && layout.operandType == kTypeDouble)
            frame.Double();
    }
    frame.Place(right ? layout.rightLimit : layout.leftLimit, !right && layout.wrapAndOnLeft);
    before = std::move(frame.before);
    after = std::move(frame.after);
}

bool ComposeOperatorText(const FormulaTextContext& context, int code, ValueType operandType, const OperandText& left,
                         const OperandText* right, OperandText& result) {
    OperatorLayout layout;
    if (!LayOutOperator(context, code, operandType, right == nullptr, layout))
        return false;
    std::string before;
    std::string after;
    FrameOperand(layout, false, left.level, left.type, before, after);
    result.text = layout.prefix + before + left.text + after;
    if (right) {
        FrameOperand(layout, true, right->level, right->type, before, after);
        result.text += layout.separator + before + right->text + after;
    }
    result.text += layout.suffix;
    result.level = layout.level;
    return true;
}
