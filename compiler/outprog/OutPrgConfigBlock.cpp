// The configuration-information block at the head of every unit: what the
// configurator needs to know about the unit, its parameters and its calls.
#include <cassert>
#include <string>
#include <vector>

#include "basic/CompilerContext.h"
#include "basic/SourceFile.h"
#include "basic/TargetLanguage.h"
#include "codegen/CLexical.h"
#include "codegen/CodeGenerator.h"
#include "model/CallSite.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"

namespace {

// The letter of a type, with its trailing blank.
std::string ConfigTypeLetter(TypeCode type) {
    // Without a default case a compiler can warn when a new type code is left out here. The codes
    // that just break share the "? " below the switch, so a descriptor still has a letter in that
    // place.
    switch (type) {
    case kTypeCodeReal: return "R ";
    case kTypeCodeInteger: return "I ";
    case kTypeCodeDouble: return "D ";
    case kTypeCodeNone:
    case kTypeCodeLogical:
    case kTypeCodeCharacter:
    case kTypeCodeVoid:
    case kTypeCodeFile:
    case kTypeCodeMPIStatus:
    case kTypeCodeMPIRequest:
    case kTypeCodeMPIComm: break;
    }
    return "? ";
}

// Maps the declared value type to its type code first, so both overloads give the same letter for
// the same type.
std::string ConfigTypeLetter(ValueType type) { return ConfigTypeLetter(TypeCodeOf(type)); }

// The word of the OPTIONS line, by target number.
// "\"file\", line": where an object stands in the source, 1-based.
std::string SourceFileAndLine(const CVelixObject* object) {
    // An object without a source file gets an empty quoted name, which keeps the line number in
    // its usual place. Stored lines count from 0: a stored 41 is written as 42.
    const SourceFile* file = object->GetSourceFile();
    // The name as the body of a C string literal, so that a quote in it does
    // not end the quoted name early.
    return "\"" + EscapeCString(file ? file->GetName() : std::string()) + "\", " +
           std::to_string(object->GetLine() + 1);
}

// The number of IN parameters before the first RESULT parameter.
int CountLeadingInParameters(const CPartObject* part) {
    // The walk stops at the first RESULT, so parameters after it don't count, whatever their kind.
    // With the kinds IN, IN, RESULT, IN the answer is 2; without a RESULT it is the number of all
    // parameters.
    int count = 0;
    CVelixObject::ChildIterator it;
    for (const CVariableRef* parameter = part->FirstFormalParameter(it); parameter;
         parameter = part->NextFormalParameter(it)) {
        if (parameter->GetParameterKind() == kParamResult)
            break;
        ++count;
    }
    return count;
}

// Evaluates the formula in the given context before turning it into text, so the block shows the
// evaluated form and not the source form. A null formula gives empty text.
std::string EvaluatedText(const FormulaTextContext& context, CFormula* formula) {
    if (!formula)
        return std::string();
    std::string text;
    formula->Evaluate(context).GetText(text);
    return text;
}

// The upper bound of an index sized at run time, from its formula.
std::string RunTimeUpperText(const FormulaTextContext& context, const CIndexObject* index) {
    // An index without an upper bound formula leaves the place after the colon empty.
    CFormula* formula = index->GetUpperBound();
    if (!formula)
        return std::string();
    // An operator formula is split at its top operator and each side is evaluated by itself, so
    // that operator stays visible: for N - 1 the text is the evaluated N, then "-", then the
    // evaluated 1. The table is indexed by the operator code itself, so its order must follow the
    // codes from kOpAdd to kOpMultiply.
    if (const auto* op = DynCast<CFormulaOperator>(formula)) {
        static const char* const kOperatorCharacters[] = {"+", "-", "/", "%", "*"};
        const int code = op->GetCode();
        const std::string character = code >= kOpAdd && code <= kOpMultiply ? kOperatorCharacters[code] : "";
        return EvaluatedText(context, op->GetLeft()) + character + EvaluatedText(context, op->GetRight());
    }
    // Any other formula is written by its name, without evaluation; one without a name gives empty
    // text.
    const char* name = formula->GetName();
    return name ? name : std::string();
}

}  // namespace

// Writes the block in a fixed order: the unit's name and options, its own descriptor, the proc
// line, a name line and a descriptor line for each callee, the send line and the end mark.
void OutPrgFunction::WriteConfigInformation() {
    CodeGenerator* generator = &Generator();
    CPartObject* part = GetPart();
    const CompilerContext& context = Context().Options();
    generator->AddSpecComment("CONFIG INFORMATION");
    if (part->GetKind() == kKindMainPart)
        generator->AddSpecComment("MAIN PART");
    generator->AddSpecComment(std::string("PART ") + part->GetIdentifierRef().GetNameOrEmpty());
    // The target's word and the debug word are joined with nothing between them, so a blank there
    // has to come from configWord itself.
    generator->AddSpecComment(std::string("OPTIONS: ") + GetTargetInfo(context.GetTarget()).configWord +
                              (context.IsDebug() ? "debug " : "nodebug "));

    std::string unit = "{" + SourceFileAndLine(part) + ", " + std::to_string(CountLeadingInParameters(part));
    CVelixObject::ChildIterator it;
    for (const CVariableRef* parameter = part->FirstFormalParameter(it); parameter;
         parameter = part->NextFormalParameter(it)) {
        if (const CVariableObject* variable = parameter->GetVariable())
            unit += ", " + ParameterDescriptor(variable);
    }
    // A function ends its descriptor with the type letter of its result, without a name; other
    // parts have no such entry.
    if (const auto* function = DynCast<CFunctionObject>(part)) {
        const CVariableObject* result = function->GetResultVariable();
        unit += ", " + ConfigTypeLetter(result ? result->GetType() : kTypeNone);
    }
    generator->AddSpecComment(unit + "}");

    WriteProcConfig();

    // Each callee once, with all its calls of this unit on one line.
    const std::vector<CallSite>& calls = part->GetCallSites();
    for (const std::vector<size_t>& group : CallsByCallee(calls)) {
        // The first call of a group stands for its callee: its name heads the entry, and when it
        // is an arithmetic function of the target the whole group is left out.
        const CallSite& call = calls[group[0]];
        if (call.IsArithmeticFunction(context.GetTarget()))
            continue;
        std::string line = "{" + CallDescriptor(call);
        // Starts at 1 because the first descriptor is already in the line. Three calls of one
        // callee give {first;second;third}.
        for (size_t k = 1; k < group.size(); ++k)
            line += ";" + CallDescriptor(calls[group[k]]);
        generator->AddSpecComment(call.GetName() ? call.GetName() : "");
        generator->AddSpecComment(line + "}");
    }

    WriteSendConfig();
    generator->AddSpecComment("END OF CONFIG INFORMATION");
}

// Type letter, source name and, for a variable with a domain, its index ranges, such as "R
// A(I=0:9)". A scalar without a domain ends after its name.
std::string OutPrgFunction::ParameterDescriptor(const CVariableObject* variable) {
    std::string text = ConfigTypeLetter(variable->GetType()) + variable->GetIdentifierRef().GetNameOrEmpty();
    if (const CDomainObject* domain = variable->GetDomain())
        text += DomainText(domain, nullptr);
    return text;
}

// Has the layout of the unit descriptor but describes the actual arguments at one call. It adds no
// braces, since WriteConfigInformation joins several of these inside one pair.
std::string OutPrgFunction::CallDescriptor(const CallSite& call) {
    const CVelixObject* object = call.GetObject();
    std::string text = SourceFileAndLine(object) + ", " + std::to_string(call.CountLeadingInArguments());
    CVelixObject::ChildIterator it;
    for (const CActualParameter* argument = call.FirstArgument(it); argument; argument = call.NextArgument(it)) {
        text += ", " + ConfigTypeLetter(argument->GetType());
        const CFormula* formula = argument->GetFormula();
        // A named formula adds its name to the letter; a compound expression has none to show and
        // leaves the letter alone.
        if (Isa<CNamedFormula>(formula)) {
            const char* name = formula->GetName();
            text += name ? name : "";
        }
        if (const CDomainObject* domain = argument->GetEffectiveDomain())
            text += DomainText(domain, call.operatorObject);
    }
    // A function call closes with its result type and the callee's name, where the unit's own
    // descriptor has just the type.
    if (call.function)
        text += ", " + ConfigTypeLetter(call.GetType()) + (call.GetName() ? call.GetName() : "");
    return text;
}

void OutPrgFunction::WriteProcConfig() { Generator().AddSpecComment("proc:"); }

void OutPrgFunction::WriteSendConfig() { Generator().AddSpecComment("send:"); }

std::string OutPrgFunction::DomainText(const CDomainObject* domain, const CVelixObject* callOperator) {
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    std::string text = "(";
    for (size_t k = 0; k < indexes.size(); ++k) {
        const CIndexObject* index = indexes[k];
        if (k > 0)
            text += ", ";
        // Bounds fixed at compile time are printed as numbers, an upper bound sized at run time as
        // formula text, so two indexes may read (I=0:9, J=1:N). A domain without indexes gives
        // "()".
        text += index->GetIdentifierRef().GetNameOrEmpty() + "=" + std::to_string(index->GetLower()) + ":" +
                (index->IsRunTimeSize() ? RunTimeUpperText(Context(), index) : std::to_string(index->GetUpper()));
    }
    return text + ")";
}
