#include "model/FormulaText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

// How one operator places its operands: an operand whose level is above the
// limit of its side is put in parentheses.
struct OperatorForm {
    std::string prefix;     // before the left operand
    const char* separator;  // between the operands
    const char* suffix;     // after the last operand
    int level;
    int leftLimit;
    int rightLimit;
    // C warns about && inside || without parentheses; both languages get them.
    bool wrapAndOnLeft = false;
};

constexpr int kNoLimit = kTextOr;

// Binary operators of one class associate to the left, so an operand of the
// same level needs parentheses on the right side only.
OperatorForm Infix(const char* separator, int level) { return {"", separator, "", level, level, level - 1}; }
OperatorForm Call(const std::string& name) { return {name, ", ", ")", kTextAtom, kNoLimit, kNoLimit}; }
// Comparisons do not chain in Fortran and read badly in C: a comparison
// operand of a comparison is always put in parentheses.
OperatorForm Comparison(const char* separator) {
    return {"", separator, "", kTextComparison, kTextAdditive, kTextAdditive};
}

bool FormOf(const FormulaTextContext& context, int code, ValueType operandType, bool unary, OperatorForm& form) {
    const bool c = context.GetLanguage() != kLanguageFortran;
    switch (static_cast<FormulaOperatorCode>(code)) {
    case kOpAdd: form = Infix(" + ", kTextAdditive); return true;
    case kOpSubtract:
        // A unary minus before a sum or another minus would merge with it.
        form = unary ? OperatorForm{"-", "", "", kTextAdditive, kTextMultiplicative, 0} : Infix(" - ", kTextAdditive);
        return true;
    case kOpMultiply: form = Infix(" * ", kTextMultiplicative); return true;
    case kOpDivide: form = Infix(" / ", kTextMultiplicative); return true;
    case kOpModulo:
        if (!c)
            form = Call("MOD(");
        else if (operandType == kTypeReal)
            form = Call("fmodf(");
        else if (operandType == kTypeDouble)
            form = Call("fmod(");
        else
            form = Infix(" % ", kTextMultiplicative);
        return true;
    case kOpPower:
        // Fortran's ** binds tighter than * and groups to the right, so every
        // compound operand keeps its parentheses. C has no power operator: an
        // INTEGER power stays exact and INTEGER through a helper of the file.
        if (!c)
            form = OperatorForm{"", " ** ", "", kTextMultiplicative, kTextAtom, kTextAtom};
        else if (operandType == kTypeInteger)
            form = Call(context.IntegerPowerFunction() + "(");
        else
            form = Call("pow(");
        return true;
    case kOpEqual: form = Comparison(c ? " == " : " .EQ. "); return true;
    case kOpNotEqual: form = Comparison(c ? " != " : " .NE. "); return true;
    case kOpGreater: form = Comparison(c ? " > " : " .GT. "); return true;
    case kOpLess: form = Comparison(c ? " < " : " .LT. "); return true;
    case kOpGreaterEqual: form = Comparison(c ? " >= " : " .GE. "); return true;
    case kOpLessEqual: form = Comparison(c ? " <= " : " .LE. "); return true;
    case kOpAnd: form = {"", c ? " && " : " .AND. ", "", kTextAnd, kTextAnd, kTextNot}; return true;
    case kOpOr: form = {"", c ? " || " : " .OR. ", "", kTextOr, kTextOr, kTextNot, true}; return true;
    case kOpNot:
        // C's ! binds tighter than any binary operator; Fortran's .NOT. only
        // above .AND. and .OR.
        form = c ? OperatorForm{"!", "", "", kTextNot, kTextAtom, 0}
                 : OperatorForm{".NOT. ", "", "", kTextNot, kTextComparison, 0};
        return true;
    case kOpRange: return false;
    }
    return false;
}

std::string Placed(const OperandText& operand, int limit, bool wrapAnd) {
    if (operand.level > limit || (wrapAnd && operand.level == kTextAnd))
        return "(" + operand.text + ")";
    return operand.text;
}

bool IsConnectiveCode(int code) { return code == kOpAnd || code == kOpOr || code == kOpNot; }

// A C operand of fmod cast to double: CUDA's device code has fmod only for
// two doubles (with an int or a float beside a double the call picks a host
// template), while fmodf, which is no overload, takes any operand as a float.
OperandText DoubleOperand(const OperandText& operand) {
    if (operand.type == kTypeNone || operand.type == kTypeDouble)
        return operand;
    return {"(double)" + Placed(operand, kTextAtom, false), kTextAtom, kTypeDouble};
}

// A Fortran operand of a known type converted to a wider floating type.
OperandText ConvertedOperand(const OperandText& operand, ValueType type) {
    if (operand.type == kTypeNone || operand.type == type)
        return operand;
    if (type == kTypeDouble)
        return {"DBLE(" + operand.text + ")", kTextAtom, type};
    if (type == kTypeReal && operand.type == kTypeInteger)
        return {"REAL(" + operand.text + ")", kTextAtom, type};
    return operand;
}

}  // namespace

std::string IntegerConstantText(int32_t value) {
    if (value == INT32_MIN)
        return "(-2147483647-1)";
    return std::to_string(value);
}

bool IsLogicalText(const OperandText& operand) { return operand.level >= kTextComparison; }

OperandText NumericOperand(int language, const OperandText& operand) {
    // Fortran keeps LOGICAL apart from numbers; C's comparisons are 0 or 1 already.
    if (language != kLanguageFortran || !IsLogicalText(operand))
        return operand;
    return {"MERGE(1, 0, " + operand.text + ")", kTextAtom, kTypeInteger};
}

OperandText ConditionOperand(int language, const OperandText& operand) {
    if (language != kLanguageFortran || IsLogicalText(operand))
        return operand;
    return {Placed(operand, kTextAdditive, false) + " .NE. 0", kTextComparison};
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

bool ComposeOperatorText(const FormulaTextContext& context, int code, ValueType operandType, const OperandText& left,
                         const OperandText* right, OperandText& result) {
    // Only "-" may be unary, and NOT is nothing else.
    const bool unary = right == nullptr;
    if (unary != (code == kOpNot) && !(unary && code == kOpSubtract))
        return false;
    OperatorForm form{};
    if (!FormOf(context, code, operandType, unary, form))
        return false;
    // Numbers and truth values meet only where the operator asks for the other.
    const int language = context.GetLanguage();
    const auto adapt = [language, code, operandType](const OperandText& operand) {
        if (IsConnectiveCode(code))
            return ConditionOperand(language, operand);
        OperandText number = NumericOperand(language, operand);
        // Fortran's MOD wants both operands of one type, C's fmod two doubles.
        if (code == kOpModulo && language == kLanguageFortran)
            number = ConvertedOperand(number, operandType);
        else if (code == kOpModulo && language == kLanguageC && operandType == kTypeDouble)
            number = DoubleOperand(number);
        return number;
    };
    result.text = form.prefix + Placed(adapt(left), form.leftLimit, form.wrapAndOnLeft);
    if (right)
        result.text += form.separator + Placed(adapt(*right), form.rightLimit, false);
    result.text += form.suffix;
    result.level = form.level;
    return true;
}
