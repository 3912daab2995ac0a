/*
 * Parses a text through a ModelBuilder and turns the resulting model into short texts that tests
 * can compare. The constructor does all the parsing and then takes a copy of the messages, so a
 * harness is ready for questions as soon as it exists. FindChild and CountChildren pick nodes from
 * the direct children of a scope. FormulaText walks down a formula recursively and hands argument
 * lists to ArgumentsText, which calls it back for each argument.
 */
#include "ParseHarness.h"

#include <sstream>

#include "basic/CompilerContext.h"
#include "model/BuiltinFunctions.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

namespace {

// Indexed by the operator code of a CFormulaOperator, so the order must match those codes. Both
// spellings of "not equal" print as "<>".
const char* const kOperatorTexts[] = {"+", "-", "/",  "%",  "*",   "**", "=",   "<>",
                                      ">", "<", ">=", "<=", "AND", "OR", "NOT", ".."};

// The suffix keeps the literal types apart, since 3 and 3.0 would both print as "3". Real values
// appear with the stream's default six significant digits. A literal of another type gives an
// empty text.
std::string ConstantText(const CVelixConst* literal) {
    std::ostringstream out;
    if (auto* integer = dynamic_cast<const CIntegerConst*>(literal))
        out << integer->GetValue();
    else if (auto* real = dynamic_cast<const CRealConst*>(literal))
        out << real->GetValue() << "r";
    else if (auto* dbl = dynamic_cast<const CDoubleConst*>(literal))
        out << dbl->GetValue() << "d";
    return out.str();
}

// Writes the CActualParameter children in order and passes over other children. For `f(a, b RESULT
// c, d)` the result is "(a; b; RESULT c; RESULT d)". Without arguments it is "()".
std::string ArgumentsText(const CVelixObject* call) {
    std::string out = "(";
    const char* separator = "";
    for (const CVelixObject* child : call->GetChildren()) {
        auto* argument = dynamic_cast<const CActualParameter*>(child);
        if (!argument)
            continue;
        out += separator;
        if (argument->GetParameterKind() == kParamResult)
            out += "RESULT ";
        out += FormulaText(argument->GetFormula());
        // Shows that the argument has a domain but not which one, so a test of the domain itself
        // must look at the model.
        if (argument->GetDomain())
            out += " ON";
        separator = "; ";
    }
    return out + ")";
}

}  // namespace

// `messages_` is filled from `builder_` and so must be declared after it. It is a copy: messages
// raised later, as by CheckDeclarations, appear in Context() but not in Messages().
ParseHarness::ParseHarness(const std::string& text, TargetLanguage target, const std::string& fileName)
    : builder_(text, Phase::kParse, target, fileName), messages_(builder_.MessageLines()) {}

ParseHarness::~ParseHarness() = default;

std::string ParseHarness::AllMessages() const {
    std::string all;
    for (const std::string& message : messages_)
        all += message;
    return all;
}

CVelixObject* ParseHarness::Program() const { return builder_.Program(); }

CVelixObject* FindChild(const CVelixObject* parent, int kind, int n) {
    if (!parent)
        return nullptr;
    // `n` goes down just for children of the right kind, because && skips the decrement for the
    // others. With n = 1 the first match is passed over and the second returned.
    for (CVelixObject* child : parent->GetChildren())
        if (child->GetKind() == kind && n-- == 0)
            return child;
    return nullptr;
}

// Unlike FindChild, this needs a parent that is not null.
int CountChildren(const CVelixObject* parent, int kind) {
    int count = 0;
    for (const CVelixObject* child : parent->GetChildren())
        count += child->GetKind() == kind;
    return count;
}

// A null formula or a kind without a case gives a marker text, so a wrong tree shows up as a
// readable difference in the test. The casts below rely on GetKind() naming the true class.
std::string FormulaText(const CFormula* formula) {
    if (!formula)
        return "<null>";
    switch (formula->GetKind()) {
    case kKindFormulaValue: return ConstantText(static_cast<const CFormulaValue*>(formula)->GetValue());
    case kKindFormulaVariable: {
        std::string out = formula->GetName() ? formula->GetName() : "?";
        // The separator also records whether an index was written. It becomes "; " after the first
        // one, giving "A[i; (+ j 1)]". If it is still "[" at the end, the variable has no indexes
        // and no bracket is closed.
        const char* separator = "[";
        for (const CVelixObject* child : formula->GetChildren()) {
            if (auto* condition = dynamic_cast<const CIndexCondition*>(child)) {
                out += separator + FormulaText(condition->GetFormula());
                separator = "; ";
            }
        }
        return *separator == ';' ? out + "]" : out;
    }
    case kKindFormulaOperator: {
        auto* op = static_cast<const CFormulaOperator*>(formula);
        std::string out = std::string("(") + kOperatorTexts[op->GetCode()] + " " + FormulaText(op->GetLeft());
        // A unary operator keeps its operand on the left and has no right side, so "(- a)" stands
        // for the sign and "(- a b)" for the difference.
        if (op->GetRight())
            out += " " + FormulaText(op->GetRight());
        return out + ")";
    }
    case kKindReductionFunction: {
        auto* reduction = static_cast<const CFormulaReductionFunction*>(formula);
        return std::string(GetReductionName(reduction->GetReductionId())) + "{" + reduction->GetDomainRef()->GetName() +
               "}" + ArgumentsText(formula);
    }
    case kKindArithmeticFunction:
        return std::string("@") +
               GetArithmeticName(static_cast<const CFormulaArithmeticFunction*>(formula)->GetFunctionId()) +
               ArgumentsText(formula);
    case kKindLRFunction:
        return std::string("@") + GetLRName(static_cast<const CFormulaLRFunction*>(formula)->GetWhich()) +
               ArgumentsText(formula);
    case kKindFormulaFunction:
        return std::string(formula->GetName() ? formula->GetName() : "?") + ArgumentsText(formula);
    default: return "<kind " + std::to_string(formula->GetKind()) + ">";
    }
}
