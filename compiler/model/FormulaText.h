#pragma once
// Expression text of formulas in the two target languages. The text of an
// operator is composed from its operands' texts with exactly the parentheses
// that keep the meaning of the tree in the target language; constant texts
// and the output names of declarations come from the context the caller
// passes, which code generation gives while it writes a file.
#include <cstdint>
#include <string>

#include "model/TypedValue.h"

class CVelixNamedObject;

// The output language a formula's text is made for.
enum FormulaLanguage {
    kLanguageNone = 0,
    kLanguageC = 1,
    kLanguageFortran = 2,
};

// How tightly a text binds: an operand is put in parentheses when its level
// would let the enclosing operator regroup it. 0 to 2 are the levels of the
// arithmetic texts; the others only occur in conditions.
enum TextLevel {
    kTextAtom = 0,
    kTextMultiplicative = 1,
    kTextAdditive = 2,
    kTextComparison = 3,
    kTextNot = 4,
    kTextAnd = 5,
    kTextOr = 6,
};

// The name of C's INTEGER power helper in generated files.
constexpr const char* kIntegerPowerFunction = "velix_ipow";

// What formula texts need from code generation: the language, the text of
// a constant and the name of a declaration. This base gives the languages'
// own notation and the source names; code generation passes its own context
// to Evaluate while it writes a file.
class FormulaTextContext {
public:
    explicit FormulaTextContext(int language) : language_(language) {}
    virtual ~FormulaTextContext() = default;

    // The language the texts are made in; kLanguageNone asks for values only.
    int GetLanguage() const { return language_; }
    // The value as a constant of the language.
    virtual std::string ConstantText(const TypedValue& value) const;
    // The name under which the generated program knows the declaration.
    virtual std::string DeclarationName(const CVelixNamedObject& declaration) const;
    // The C function that raises an INTEGER to an INTEGER power; the file
    // being written defines it once it is asked for.
    virtual std::string IntegerPowerFunction() const;

private:
    int language_;
};

// The plain context of a language (kLanguageNone for values only): constants
// in the language's notation and the declarations' source names.
const FormulaTextContext& PlainFormulaText(int language);

// One operand of an operator text.
struct OperandText {
    std::string text;
    int level = kTextAtom;
    // The operand's ValueType when known, else kTypeNone.
    ValueType type = kTypeNone;
};

// The digits of a finite REAL or DOUBLE value as "%G" prints them, with as
// many significant digits as it takes (7 to 9 for a REAL, 15 to 17 for a
// DOUBLE) for a compiler that reads the text to get the same value back.
std::string RealDigits(float value);
std::string DoubleDigits(double value);
// A finite REAL or DOUBLE value as a constant of the language: "2.5f" and
// "2.5" in C, "2.5" and "2.5D0" in Fortran.
std::string RealConstantText(float value, int language);
std::string DoubleConstantText(double value, int language);

// An INTEGER constant in either language. The least INTEGER has no literal
// (its digits are too big for an INTEGER before the minus applies), so it is
// written as the difference that computes it.
std::string IntegerConstantText(int32_t value);

// A comparison, AND, OR or NOT: a truth value, which Fortran keeps apart
// from numbers.
bool IsLogicalText(const OperandText& operand);
// The operand as a number: in Fortran a truth value becomes 1 or 0.
OperandText NumericOperand(int language, const OperandText& operand);
// The operand as a truth value: in Fortran a number is true when not 0.
OperandText ConditionOperand(int language, const OperandText& operand);

// The level at which a constant's text takes part in an enclosing text: a
// negative number reads like a unary minus.
int ConstantTextLevel(const std::string& text);

// How the text of an operator is laid out: its own texts before, between and
// after the operands, the level it binds at and the levels above which an
// operand of each side is put in parentheses.
struct OperatorLayout {
    std::string prefix;          // before the left operand
    const char* separator = "";  // between the operands
    const char* suffix = "";     // after the last operand
    int level = kTextAtom;
    int leftLimit = 0;
    int rightLimit = 0;
    // C warns about && inside || without parentheses; both languages get them.
    bool wrapAndOnLeft = false;
    // What the operands are adapted for.
    int language = kLanguageNone;
    int code = 0;
    ValueType operandType = kTypeNone;
};

// The layout of operator `code` (the formula operator codes); unary when it
// has no right operand. operandType is the promoted type of the operands (it
// chooses the C remainder function). False for the range operator, which has
// no text in either language, and for a unary use of an operator that is
// never unary.
bool LayOutOperator(const FormulaTextContext& context, int code, ValueType operandType, bool unary,
                    OperatorLayout& layout);
// What goes before and after the text of an operand of that level and type
// on the left or right: conversions between numbers and truth values, type
// conversions and parentheses. The text itself is not needed, so that an
// operand can be written in place.
void FrameOperand(const OperatorLayout& layout, bool right, int level, ValueType type, std::string& before,
                  std::string& after);

// The text of operator `code` over its operands; right is null for a unary
// operator. False where LayOutOperator is.
bool ComposeOperatorText(const FormulaTextContext& context, int code, ValueType operandType, const OperandText& left,
                         const OperandText* right, OperandText& result);
