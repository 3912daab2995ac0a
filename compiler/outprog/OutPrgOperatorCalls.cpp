// Calls in operators: FUNCTION and part calls, built-in functions, arguments and
// the copies of arguments passed on a domain.
#include "outprog/OutPrgOperator.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <utility>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "codegen/CodeGenerator.h"
#include "model/BuiltinFunctions.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgOperatorParts.h"
#include "outprog/OutPrgScope.h"

using namespace operator_parts;

// ---- Calls ----

namespace {

// The formal parameters of a part of the file, in order; none for an external.
std::vector<const CVariableObject*> FormalParameters(const CVelixObject* callee) {
    std::vector<const CVariableObject*> formals;
    if (!callee || !IsPartKind(callee->GetKind()))
        return formals;
    const auto* part = Cast<CPartObject>(callee);
    CVelixObject::ChildIterator it;
    for (CVariableRef* p = part->FirstFormalParameter(it); p; p = part->NextFormalParameter(it))
        formals.push_back(p->GetVariable());
    return formals;
}

// Whether the reference sets one of the variable's own indexes (a[k = 2],
// a[i = i + 1]): then its points are not the variable's at the loop indexes.
bool SetsOwnIndex(CFormulaVariable* reference, const CVariableObject* variable) {
    const std::vector<CIndexObject*> indexes = IndexesOf(variable->GetDomain());
    CVelixObject::ChildIterator it;
    for (CIndexCondition* c = reference->FirstIndexCondition(it); c; c = reference->NextIndexCondition(it)) {
        const CVelixNamedObject* index = c->GetIndex();
        if (index && std::any_of(indexes.begin(), indexes.end(),
                                 [index](const CIndexObject* x) { return IsSameIndex(*index, *x); }))
            return true;
    }
    return false;
}

}  // namespace

std::string OutPrgOperator::CalleeName(const char* written, const CVelixObject* callee) {
    // A part of the file is called under its unit's name; an external under
    // the name written.
    if (callee && IsPartKind(callee->GetKind()))
        return OutputName(Cast<CVelixNamedObject>(callee));
    return written ? written : std::string();
}

bool OutPrgOperator::FunctionCallText(CFormulaFunction* call, std::string& text) {
    if (auto* arithmetic = DynCast<CFormulaArithmeticFunction>(call))
        return ArithmeticCallText(arithmetic, text);
    std::vector<std::string> arguments;
    if (!CallArgumentTexts(call, arguments))
        return false;
    text += CalleeName(call->GetName(), call->GetCallee()) + "(" + JoinedArguments(arguments) + ")";
    return true;
}

bool OutPrgOperator::CallArgumentTexts(CFormulaFunction* call, std::vector<std::string>& arguments) {
    const std::vector<const CVariableObject*> formals = FormalParameters(call->GetCallee());
    CVelixObject::ChildIterator it;
    for (CActualParameter* a = call->FirstArgument(it); a; a = call->NextArgument(it)) {
        std::string argument;
        if (!CallArgumentText(a, formals, arguments.size(), argument))
            return false;
        arguments.push_back(argument);
    }
    return true;
}

std::string OutPrgOperator::JoinedArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (size_t k = 0; k < arguments.size(); ++k)
        text += (k ? ", " : "") + arguments[k];
    return text;
}

bool OutPrgOperator::ArithmeticCallText(CFormulaArithmeticFunction* call, std::string& text) {
    // The function is chosen by the types of the arguments, not by the name
    // written: SQRT of a DOUBLE is C's sqrt, ABS of an INTEGER is abs.
    const int id = call->GetFunctionId();
    const std::vector<ValueType> types = call->GetArgumentTypes();
    const ValueType resultType = GetArithmeticResultType(id, types);
    std::vector<std::string> arguments;
    if (!CallArgumentTexts(call, arguments))
        return false;
    // Every argument takes the function's type first: C++ would otherwise
    // pick sqrt(float) for a REAL argument of a DOUBLE function, and
    // Fortran's generic intrinsics want all arguments of one type.
    const ValueType argumentType = GetArithmeticArgumentType(id, types);
    for (size_t k = 0; k < arguments.size() && k < types.size(); ++k) {
        if (types[k] != argumentType && types[k] != kTypeNone)
            arguments[k] = Generator().ConversionText(TypeCodeOf(argumentType), arguments[k]);
    }
    if (Generator().IsCLanguage()) {
        const std::string name = GetArithmeticCName(id, resultType);
        // fmin and fmax take two operands; more are nested.
        if (IsPairwiseArithmetic(id) && arguments.size() > 2) {
            std::string nested = arguments.back();
            for (size_t k = arguments.size() - 1; k-- > 0;)
                nested = name + "(" + arguments[k] + ", " + nested + ")";
            text += nested;
            return true;
        }
        text += name + "(" + JoinedArguments(arguments) + ")";
        return true;
    }
    text += std::string(GetArithmeticFortranName(id)) + "(" + JoinedArguments(arguments) + ")";
    return true;
}

bool OutPrgOperator::GenerateCall(COperatorCompute* compute) {
    bool result = true;
    TextList arguments;
    const CVelixObject* callee = compute->GetIdentifierRef().GetObject();
    const std::vector<const CVariableObject*> formals = FormalParameters(callee);
    CVelixObject::ChildIterator it;
    for (CActualParameter* a = compute->FirstActualParameter(it); a; a = compute->NextActualParameter(it)) {
        std::string argument;
        result = CallArgumentText(a, formals, arguments.size(), argument) && result;
        arguments.push_back(argument);
    }
    Generator().AddCall(CalleeName(compute->GetName(), callee), arguments);
    return result;
}

bool OutPrgOperator::CallArgumentText(CActualParameter* argument, const std::vector<const CVariableObject*>& formals,
                                      size_t position, std::string& text) {
    currentFormal_ = position < formals.size() ? formals[position] : nullptr;
    const bool result = ArgumentText(argument, text);
    currentFormal_ = nullptr;
    return result;
}

bool OutPrgOperator::ArgumentText(CActualParameter* argument, std::string& text) {
    CFormula* formula = argument->GetFormula();
    CDomainObject* domain = argument->GetDomain();
    if (domain && currentDomain_) {
        CDomainObject* effective = nullptr;
        bool covers = true;
        if (CDomainObject::ApplyModifications(currentDomain_, domain, effective, covers) && effective)
            domain = effective;
    }
    auto* reference = DynCast<CFormulaVariable>(formula);
    if (!argument->GetDomain() && reference && currentFormal_ && currentFormal_->GetDomain()) {
        // An array without ON for an array parameter: the whole array.
        CVelixObject::ChildIterator conditions;
        const CVariableObject* declared = DynCast<CVariableObject>(reference->GetDeclaration());
        if (!reference->FirstIndexCondition(conditions) && declared && declared->GetDomain()) {
            CVariableObject* variable = ReferencedVariable(reference);
            text += WholeArrayText(LocalName(variable), StoredRank(variable));
            return true;
        }
    }
    if (!argument->GetDomain())
        domain = nullptr;
    if (!domain || !reference) {
        int level = kTextAtom;
        return formula && ValueText(formula, text, level, argument->GetParameterKind());
    }
    CVariableObject* variable = ReferencedVariable(reference);
    const CDomainObject* own = variable->GetDomain();
    // Points the reference sets are read at its subscripts, never at the
    // copy's loop indexes.
    CFormulaVariable* setting = SetsOwnIndex(reference, variable) ? reference : nullptr;
    if (!setting && HoldsWholeArray(domain, own)) {
        text += WholeArrayText(LocalName(variable), StoredRank(variable));
        return true;
    }
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    if (std::none_of(indexes.begin(), indexes.end(), IsLoopIndex)) {
        std::vector<CIndexObject*> saved = fixedIndexes_;
        fixedIndexes_ = indexes;
        std::string element;
        if (setting) {
            VariableElementText(setting, variable, element, argument->GetParameterKind());
        } else {
            if (argument->GetParameterKind() == kParamResult &&
                FindEnclosingFunction()->GetParameterKind(variable) != kParamResult)
                element = Generator().AddressPrefix();
            DomainElementText(LocalName(variable), domain, true, element);
        }
        text += element;
        fixedIndexes_ = saved;
        return true;
    }
    const bool runTime = (own && own->IsRunTimeSize()) || std::any_of(indexes.begin(), indexes.end(), IsSizedAtRunTime);
    // A flat copy is one pointer to its first point; a part that declares
    // the parameter with fixed extents takes rows of another type.
    if (HoldsCopyFlat(domain) && currentFormal_ && currentFormal_->GetDomain() && !PassedFlat(currentFormal_)) {
        argument->ReportError(kMsgNotSupported);
        return false;
    }
    const size_t rank = HoldsCopyFlat(domain) ? 1 : LoopRank(domain);
    if (argument->GetParameterKind() == kParamResult) {
        // Its copy would go back to the variable's points at the loop
        // indexes, not to those the reference sets.
        if (setting) {
            argument->ReportError(kMsgNotSupported);
            return false;
        }
        // A copy of the variable's rank goes back after the statement's
        // loops: allocated inside them, it would be allocated on every
        // pass and released once.
        const bool fullRank = IndexesOf(domain).size() == IndexesOf(own).size();
        const bool hoisted = currentDomain_ && fullRank && (runTime || Context().Options().IsDynAlloc());
        if (hoisted)
            Generator().PushInsertPoint(bodyMark_);
        const std::string temporary = DeclareCopy(domain, variable, runTime);
        if (hoisted)
            Generator().PopInsertPoint();
        AddPendingCopy(temporary, domain, variable);
        text += WholeArrayText(temporary, rank);
        return true;
    }
    const std::string temporary = DomainArgumentText(domain, variable, setting, runTime);
    tempArrays_.push_back(temporary);
    text += WholeArrayText(temporary, rank);
    return !temporary.empty();
}

bool OutPrgOperator::HoldsCopyFlat(const CDomainObject* domain) {
    // Rows of run-time extents are no C type.
    if (!Generator().IsCLanguage() || LoopRank(domain) < 2)
        return false;
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    return std::any_of(indexes.begin(), indexes.end(),
                       [](const CIndexObject* x) { return IsLoopIndex(x) && IsSizedAtRunTime(x); });
}

std::string OutPrgOperator::DeclareCopy(CDomainObject* domain, CVariableObject* variable, bool runTime) {
    const TypeCode type = TypeCodeOf(variable->GetType());
    if (!HoldsCopyFlat(domain))
        return DeclareDomainTempArray(domain, type, LocalName(variable), runTime);
    std::vector<CIndexObject*> loops = IndexesOf(domain);
    loops.erase(std::remove_if(loops.begin(), loops.end(), [](const CIndexObject* x) { return !IsLoopIndex(x); }),
                loops.end());
    const BoundsList extents = IndexBoundsList(loops);
    IndexBounds points;
    points.SetLower(1);
    points.SetUpperText(Generator().SizeText(extents));
    points.openUpper = true;
    return DeclareTempArray({points}, type, LocalName(variable), true);
}

bool OutPrgOperator::CopyElementText(const std::string& name, CDomainObject* domain, std::string& text) {
    if (!HoldsCopyFlat(domain))
        return DomainElementText(name, domain, false, text);
    // Row after row, the last index running fastest, as a flat parameter.
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    FindEnclosingFunction()->OnLoopIndexes(indexes, OutPrgFunction::kElementsWritten);
    std::string offset;
    for (CIndexObject* index : indexes) {
        if (!IsLoopIndex(index))
            continue;
        if (!offset.empty()) {
            IndexBounds bounds;
            GetIndexBounds(index, bounds, 0);
            offset = "(" + offset + ")*" + Generator().ExtentText(bounds) + "+";
        }
        ElementSubscript(index, offset);
    }
    if (!text.empty() && text.back() != '*')
        text += " ";
    text += name + Generator().SubscriptOpen() + offset + Generator().SubscriptClose();
    return true;
}

size_t OutPrgOperator::StoredRank(const CVariableObject* variable) {
    // A parameter sized at run time is a flat array already.
    const CDomainObject* domain = variable->GetDomain();
    if (!domain)
        return 0;
    if (domain->IsRunTimeSize() && FindEnclosingFunction()->HoldsFlatArray(variable))
        return 1;
    return IndexesOf(domain).size();
}

size_t OutPrgOperator::LoopRank(const CDomainObject* domain) {
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    return static_cast<size_t>(std::count_if(indexes.begin(), indexes.end(), IsLoopIndex));
}

bool OutPrgOperator::PassedFlat(const CVariableObject* formal) {
    return formal->GetDomain() && formal->GetDomain()->IsRunTimeSize();
}

std::string OutPrgOperator::WholeArrayText(const std::string& name, size_t rank) {
    // A C parameter sized at run time is a flat pointer: an array of more
    // dimensions is passed as the address of its first element, which is the
    // type the prototype names.
    const bool flatFormal = currentFormal_ && PassedFlat(currentFormal_);
    if (!Generator().IsCLanguage() || !flatFormal || rank < 2)
        return name;
    std::string text = "&" + name;
    for (size_t k = 0; k < rank; ++k)
        text += "[0]";
    return text;
}

bool OutPrgOperator::HoldsWholeArray(const CDomainObject* domain, const CDomainObject* own) {
    if (!own || domain->Compare(own, false, false) != kRelationEqual)
        return false;
    const std::vector<CIndexObject*> mine = IndexesOf(domain);
    const std::vector<CIndexObject*> theirs = IndexesOf(own);
    if (domain == own || (std::none_of(mine.begin(), mine.end(), IsSizedAtRunTime) &&
                          std::none_of(theirs.begin(), theirs.end(), IsSizedAtRunTime)))
        return true;
    // The comparison takes a range sized at run time by its lower bound
    // alone, and passes over an index of the variable's sized at run time
    // that the domain lacks: only the same indexes with the same bound texts
    // are the whole array.
    if (mine.size() != theirs.size())
        return false;
    for (const CIndexObject* x : mine) {
        const CIndexObject* y = own->FindSameIndex(*x);
        if (!y || IsSizedAtRunTime(x) != IsSizedAtRunTime(y))
            return false;
        IndexBounds ours;
        IndexBounds their;
        GetIndexBounds(x, ours, 0);
        GetIndexBounds(y, their, 0);
        if (ours.GetLowerText() != their.GetLowerText() || ours.GetUpperText() != their.GetUpperText())
            return false;
    }
    return true;
}

std::string OutPrgOperator::DomainArgumentText(CDomainObject* domain, CVariableObject* variable,
                                               CFormulaVariable* setting, bool runTime) {
    CodeGenerator& generator = Generator();
    const bool fullRank = IndexesOf(domain).size() == IndexesOf(variable->GetDomain()).size();
    if (fullRank)
        generator.PushInsertPoint(bodyMark_);
    const std::string temporary = DeclareCopy(domain, variable, runTime);
    // The copy's own loops keep the indexes the statement has fixed.
    const std::vector<CIndexObject*> saved = fixedIndexes_;
    // A copy's points are independent of each other.
    const bool outerOrder = std::exchange(sourceLoopOrder_, false);
    OpenedList opened;
    OpenLoops(domain, opened);
    std::string target;
    CopyElementText(temporary, domain, target);
    std::string value;
    if (setting)
        VariableElementText(setting, variable, value, kParamLocal);
    else
        VariableTargetText(variable, value);
    generator.AddAssignment(target, value);
    CloseLoops(opened);
    sourceLoopOrder_ = outerOrder;
    fixedIndexes_ = saved;
    if (fullRank)
        generator.PopInsertPoint();
    return temporary;
}

bool OutPrgOperator::CopyOnDomain(const std::string& name, CDomainObject* domain, CVariableObject* variable,
                                  bool sourceHasAllDimensions) {
    const std::vector<CIndexObject*> saved = fixedIndexes_;
    const bool outerOrder = std::exchange(sourceLoopOrder_, false);
    OpenedList opened;
    bool result = OpenLoops(domain, opened);
    std::string target;
    result = VariableTargetText(variable, target) && result;
    std::string value;
    if (sourceHasAllDimensions)
        DomainElementText(name, domain, true, value);
    else
        CopyElementText(name, domain, value);
    Generator().AddAssignment(target, value);
    CloseLoops(opened);
    sourceLoopOrder_ = outerOrder;
    fixedIndexes_ = saved;
    return result;
}

void OutPrgOperator::AddPendingCopy(const std::string& name, CDomainObject* domain, CVariableObject* variable) {
    pendingCopies_.push_back(PendingCopy{name, domain, variable});
}

void OutPrgOperator::FlushPendingCopies(bool rankDiffers) {
    for (auto copy = pendingCopies_.begin(); copy != pendingCopies_.end();) {
        const bool differs = IndexesOf(copy->domain).size() != IndexesOf(copy->variable->GetDomain()).size();
        if (differs != rankDiffers) {
            ++copy;
            continue;
        }
        CopyOnDomain(copy->name, copy->domain, copy->variable, false);
        // The temporary has served once its values are back in the variable.
        ReleaseTempArray(copy->name);
        copy = pendingCopies_.erase(copy);
    }
}

void OutPrgOperator::ReleaseTempArrays() {
    for (const std::string& name : tempArrays_)
        ReleaseTempArray(name);
    tempArrays_.clear();
}

void OutPrgOperator::ReleaseNames() {
    auto* scope = dynamic_cast<OutPrgExecScope*>(GetParent());
    for (const std::string& name : releasedNames_)
        if (scope)
            scope->ReleaseLocalVariable(name);
    releasedNames_.clear();
}
