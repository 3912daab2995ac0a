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
#include "outprog/OutPrgScope.h"

namespace {

std::vector<CIndexObject*> IndexesOf(const CDomainObject* domain) {
    std::vector<CIndexObject*> indexes;
    if (domain)
        domain->GetIndexes(indexes);
    return indexes;
}

// The bytes of an array on its domain, as far as the sizes are known at
// translation time; saturates instead of overflowing.
uint64_t KnownArrayBytes(const CVariableObject* variable) {
    uint64_t bytes = variable->GetType() == kTypeDouble ? 8 : 4;
    constexpr uint64_t kSaturated = UINT64_MAX;
    for (const CIndexObject* index : IndexesOf(variable->GetDomain())) {
        if (index->IsRunTimeSize() || index->GetSize() <= 0)
            continue;
        const uint64_t count = static_cast<uint64_t>(index->GetSize());
        bytes = bytes > kSaturated / count ? kSaturated : bytes * count;
    }
    return bytes;
}

// A static array over 2 GB does not link with the usual code model of
// either compiler, and no array can pass the address space: the program
// would not build, so the array is reported instead.
bool CheckArraySize(CVariableObject* variable, bool dynamic) {
    const uint64_t bytes = KnownArrayBytes(variable);
    const uint64_t limit = dynamic ? uint64_t{INT64_MAX} : uint64_t{INT32_MAX};
    if (bytes <= limit)
        return true;
    const std::string shown = bytes == UINT64_MAX ? "over " + std::to_string(UINT64_MAX) : std::to_string(bytes);
    variable->ReportError(kMsgArrayTooLarge,
                          {variable->GetName(), shown,
                           dynamic ? "the address space holds"
                                   : "a static array can hold (2147483647); -dyn-alloc allocates it at run time"});
    return false;
}

CIndexObject* FindByName(const std::vector<CIndexObject*>& indexes, const CVelixNamedObject* index) {
    for (CIndexObject* candidate : indexes)
        if (IsSameIndex(*candidate, *index))
            return candidate;
    return nullptr;
}

bool IsLoopIndex(const CIndexObject* index) { return index->IsRunTimeSize() || index->GetLower() != index->GetUpper(); }

std::string InParentheses(const std::string& text, bool wrap) { return wrap ? "(" + text + ")" : text; }

// The conditions of a domain and of its parents, each with the flag that
// negates it on the second domain of a couple.
void CollectConditions(const CDomainObject* domain, std::vector<CFormula*>& conditions, std::vector<bool>& negations) {
    if (!domain || !domain->GetParentDomain())
        return;
    for (const CDomainObject* d = domain; d; d = d->GetParentDomain()) {
        std::vector<CFormula*> own;
        d->GetConditions(own);
        for (CFormula* condition : own) {
            conditions.push_back(condition);
            negations.push_back(d->HasBaseDomain());
        }
    }
}

// Stops at a call of a part or FUNCTION, which may read or write files.
class CallFinder : public CFormulaVisitor {
public:
    void VisitFunction(CFormulaFunction* node) override {
        if (node->GetKind() == kKindFormulaFunction)
            Stop();
        else
            CFormulaVisitor::VisitFunction(node);
    }
};

// Whether the points of the operator may be visited in any order: an
// assignment without calls, whose points are independent of each other.
bool IsOrderFree(const CVelixObject* op) {
    const auto* assume = DynCast<COperatorAssume>(op);
    if (!assume)
        return false;
    if (assume->GetCompute())
        return false;
    CallFinder finder;
    finder.Visit(assume->GetFormula());
    return !finder.IsStopped();
}

bool HasConditions(const CDomainObject* domain) {
    std::vector<CFormula*> conditions;
    std::vector<bool> negations;
    CollectConditions(domain, conditions, negations);
    return !conditions.empty();
}

// The iteration variable of `variable` when the operator stands in that
// iteration's BOUNDARY scope: boundary values reach the shadow too, so that
// the first step reads them.
CVariableObject* BoundaryShadow(const CVelixObject* op, const CVariableObject* variable) {
    const CVelixObject* scope = HoldingScope(op);
    if (!scope || scope->GetKind() != kKindBoundary || !variable)
        return nullptr;
    const CIterationVar* iterated = Cast<CIteration>(OwnerOf(scope))->FindIterationVar(variable);
    return iterated ? iterated->GetShadowVariable() : nullptr;
}

// The variable's domain index of the same name as `index`, else `index`.
const CIndexObject* DimensionOf(const CVariableObject* variable, const CIndexObject* index) {
    const CDomainObject* domain = variable ? variable->GetDomain() : nullptr;
    CIndexObject* same = domain ? domain->FindSameIndex(*index) : nullptr;
    return same ? same : index;
}

}  // namespace

OutPrgOperator::~OutPrgOperator() = default;

// ---- The operator ----

CVariableObject* OutPrgOperator::GetMainVariable() {
    CVelixObject* source = GetSource();
    switch (source->GetKind()) {
    case kKindInput:
    case kKindOutput: {
        CVariableRef* reference = Cast<COperatorInput>(source)->GetVariableRef();
        return reference ? reference->GetVariable() : nullptr;
    }
    case kKindOperatorAssume: {
        auto* assume = Cast<COperatorAssume>(source);
        CVariableRef* target = assume->GetTarget();
        if (target && target->IsVariable() && target->GetVariable() && target->GetVariable()->GetDomain())
            return target->GetVariable();
        if (assume->GetFormula())
            if (CVariableObject* found = assume->GetFormula()->FindArrayVariable())
                return found;
        if (COperatorCompute* compute = assume->GetCompute()) {
            CVelixObject::ChildIterator it;
            for (CActualParameter* a = compute->FirstActualParameter(it); a; a = compute->NextActualParameter(it))
                if (CVariableObject* found = a->GetFormula() ? a->GetFormula()->FindArrayVariable() : nullptr)
                    return found;
        }
        return nullptr;
    }
    default: return nullptr;
    }
}

void OutPrgOperator::SetOperatorIndexes(CVariableObject* variable) {
    operatorIndexes_.clear();
    if (variable && variable->GetDomain())
        variable->GetDomain()->GetIndexes(operatorIndexes_);
}

bool OutPrgOperator::Generate() {
    bool result = true;
    SetOperatorIndexes(GetMainVariable());
    commentMark_ = Generator().MarkInsertPoint();
    result = GenerateComment() && result;
    bodyMark_ = Generator().MarkInsertPoint();
    result = GenerateAllocations() && result;
    if (auto* assume = DynCast<COperatorAssume>(GetSource())) {
        if (!assume->GetCompute() && assume->GetFormula()) {
            RedFuncIndexAdder adder(&operatorIndexes_);
            adder.Visit(assume->GetFormula());
        }
        VariableList variables;
        DomainList domains;
        assume->GetUsed(variables, domains);
        for (size_t k = 0; k < variables.size(); ++k) {
            const CDomainObject* domain = domains[k] ? domains[k] : variables[k]->GetDomain();
            for (CIndexObject* index : IndexesOf(domain))
                if (!FindByName(operatorIndexes_, index))
                    operatorIndexes_.push_back(index);
        }
    }
    result = GenerateBody() && result;
    result = GenerateDeallocations() && result;
    FindEnclosingFunction()->MarkOperatorGenerated(GetSource());
    return result;
}

bool OutPrgOperator::GenerateComment() {
    Generator().AddComment("Operator " + GetSource()->GetPositionText());
    return true;
}

bool OutPrgOperator::GenerateBody() {
    if (const auto* assume = DynCast<COperatorAssume>(GetSource())) {
        if (!assume->GetDomains().empty()) {
            bool result = true;
            for (CDomainObject* domain : assume->GetDomains())
                result = GenerateForDomain(domain) && result;
            return result;
        }
    }
    return GenerateForDomain(nullptr);
}

bool OutPrgOperator::GenerateForDomain(CDomainObject* domain) {
    bool result = true;
    OpenedList opened;
    currentDomain_ = domain;
    sourceLoopOrder_ = !IsOrderFree(GetSource());
    if (domain)
        result = OpenLoops(domain, opened) && result;
    statementMarks_.push_back(Generator().MarkInsertPoint());
    switch (GetSource()->GetKind()) {
    case kKindInput: result = GenerateInput() && result; break;
    case kKindOutput: result = GenerateOutput() && result; break;
    case kKindExitCondition: result = GenerateIf() && result; break;
    case kKindOperatorAssume: result = GenerateAssignment(domain) && result; break;
    default: break;
    }
    for (; openIfs_ > 0; --openIfs_)
        Generator().AddEndIf();
    FlushPendingCopies(true);
    statementMarks_.pop_back();
    if (domain)
        result = CloseLoops(opened) && result;
    FlushPendingCopies(false);
    ReleaseTempArrays();
    ReleaseNames();
    currentDomain_ = nullptr;
    return result;
}

bool OutPrgOperator::GenerateAssignment(CDomainObject* domain) {
    auto* assume = Cast<COperatorAssume>(GetSource());
    if (COperatorCompute* compute = assume->GetCompute())
        return GenerateCall(compute);
    bool result = true;
    std::string target;
    if (domain)
        target = ForDomainTargetText(domain);
    if (target.empty() && !(assume->GetTarget() && TargetText(assume->GetTarget(), target)))
        result = false;
    std::string value;
    int level = kTextAtom;
    if (!assume->GetFormula() || !ValueText(assume->GetFormula(), value, level, kParamLocal))
        result = false;
    Generator().AddAssignment(target, value);
    // A BOUNDARY value of an iteration variable is also the previous step's
    // value that the first step reads.
    CVariableRef* reference = assume->GetTarget();
    CVariableObject* variable = reference && reference->IsVariable() ? reference->GetVariable() : nullptr;
    if (CVariableObject* shadow = result ? BoundaryShadow(GetSource(), variable) : nullptr) {
        std::string shadowTarget;
        if (VariableTargetText(shadow, shadowTarget))
            Generator().AddAssignment(shadowTarget, target);
    }
    return result;
}

// ---- Loops ----

bool OutPrgOperator::OpenLoops(CDomainObject* domain, OpenedList& opened) {
    std::vector<CFormula*> conditions;
    std::vector<bool> negations;
    CollectConditions(domain, conditions, negations);
    return OpenIndexLoops(IndexesOf(domain), conditions, negations, opened);
}

bool OutPrgOperator::OpenIndexLoops(const std::vector<CIndexObject*>& domainIndexes, std::vector<CFormula*> conditions,
                                    std::vector<bool> negations, OpenedList& opened) {
    bool result = true;
    std::vector<CIndexObject*> indexes = domainIndexes;
    if (!sourceLoopOrder_ && !Generator().IsCLanguage())
        std::reverse(indexes.begin(), indexes.end());
    FindEnclosingFunction()->OnLoopIndexes(indexes, OutPrgFunction::kLoopsOpening);
    std::vector<CIndexObject*> loopIndexes;
    for (size_t position = 0; position < indexes.size(); ++position) {
        CIndexObject* index = indexes[position];
        if (IsLoopIndex(index)) {
            result = GenerateFor(index) && result;
            opened.push_back(kOpenedLoop);
            loopIndexes.push_back(index);
        } else {
            fixedIndexes_.push_back(index);
        }
        result = PlaceConditions(indexes, position, conditions, negations, opened) && result;
    }
    DeclareLoopIndexes(loopIndexes);
    return result;
}

bool OutPrgOperator::PlaceConditions(const std::vector<CIndexObject*>& indexes, size_t position,
                                     std::vector<CFormula*>& conditions, std::vector<bool>& negations,
                                     OpenedList& opened) {
    bool result = true;
    const std::vector<CIndexObject*> later(indexes.begin() + static_cast<std::ptrdiff_t>(position) + 1, indexes.end());
    for (size_t k = 0; k < conditions.size();) {
        IndexesUsageChecker checker(&later);
        checker.Visit(conditions[k]);
        if (checker.IsStopped()) {
            ++k;
            continue;
        }
        std::string text;
        result = ConditionText(conditions[k], text) && result;
        Generator().AddIfThen(text, negations[k]);
        opened.push_back(kOpenedIf);
        conditions.erase(conditions.begin() + static_cast<std::ptrdiff_t>(k));
        negations.erase(negations.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return result;
}

bool OutPrgOperator::GenerateFor(CIndexObject* index) {
    // A loop variable never passes the largest INTEGER: a loop up to it
    // would not end (C) or step past it (Fortran).
    if (!index->IsRunTimeSize() && index->GetUpper() == INT32_MAX) {
        index->ReportError(kMsgLoopCannotEnd, {index->GetName()});
        return false;
    }
    IndexBounds bounds;
    GetIndexBounds(index, bounds, LoopShift(index));
    Generator().AddFor(LocalName(index), bounds, std::string());
    return true;
}

int32_t OutPrgOperator::LoopShift(const CIndexObject* index) {
    if (!Generator().IsCLanguage())
        return 0;
    const CIndexObject* same = FindByName(operatorIndexes_, index);
    int32_t shift = same ? same->GetLower() : 0;
    if (same && same->GetLowerBound()) {
        const EvaluatedFormula lower = same->GetLowerBound()->Evaluate(PlainFormulaText(kLanguageC));
        shift = lower.IsExpression() || lower.value.IsEmpty() ? 0 : lower.value.ToInteger();
    }
    // A shift that moves the loop's end past the INTEGER range would wrap:
    // such a loop runs over the index's own values (no array is that long).
    if (!index->IsRunTimeSize() && int64_t{index->GetUpper()} - shift > INT32_MAX)
        return 0;
    return shift;
}

bool OutPrgOperator::CloseLoops(OpenedList& opened) {
    for (auto kind = opened.rbegin(); kind != opened.rend(); ++kind) {
        switch (*kind) {
        case kOpenedLoop: Generator().AddEndFor(); break;
        case kOpenedIf: Generator().AddEndIf(); break;
        }
    }
    opened.clear();
    fixedIndexes_.clear();
    return true;
}

void OutPrgOperator::DeclareLoopIndexes(const std::vector<CIndexObject*>& indexes) {
    FindEnclosingFunction()->DeclareIntegers(indexes);
}

CIndexObject* OutPrgOperator::FindFixedIndex(const CIndexObject* index) const {
    // The latest entry wins: a reduction fixes its own indexes over the operator's.
    for (auto it = fixedIndexes_.rbegin(); it != fixedIndexes_.rend(); ++it)
        if (IsSameIndex(**it, *index))
            return *it;
    return nullptr;
}

// ---- Targets and elements ----

bool OutPrgOperator::TargetText(CVariableRef* reference, std::string& text) {
    if (reference->IsVariable() && reference->GetVariable())
        return VariableTargetText(reference->GetVariable(), text);
    if (!text.empty())
        text += " ";
    CVelixObject* resolved = reference->GetResolved();
    GetLocalName(resolved ? Cast<CVelixNamedObject>(resolved) : reference, text);
    return true;
}

bool OutPrgOperator::VariableTargetText(CVariableObject* variable, std::string& text) {
    if (IsInitialIterationVariable(variable) && variable->GetShadow())
        variable = variable->GetShadow();
    if (variable->GetParameterKind() == kParamResult)
        Generator().DereferenceText(variable, text);
    OutPrgFunction* function = FindEnclosingFunction();
    const std::string name = variable->IsFunctionResult() && !function->GetResultName().empty()
                                 ? function->GetResultName()
                                 : LocalName(variable);
    const CDomainObject* domain = variable->GetDomain();
    if (domain && domain->IsRunTimeSize() && !function->IsParameter(variable)) {
        variable->ReportError(kMsgCannotCalculate, {name, domain->GetDisplayName()});
        text.clear();
        return false;
    }
    return DomainElementText(name, variable->GetDomain(), true, text);
}

std::string OutPrgOperator::IndexMacroElement(const std::string& head, const CVariableObject* variable,
                                              const std::vector<std::string>& subscripts) {
    const CDomainObject* domain = variable->GetDomain();
    OutPrgFunction* function = FindEnclosingFunction();
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    if (!domain || !domain->IsRunTimeSize() || !function->IsParameter(variable))
        return std::string();
    const std::string* macro = function->FindIndexMacro(indexes.size());
    if (!macro)
        return std::string();
    std::string text = *macro + "(" + head;
    for (const std::string& subscript : subscripts)
        text += "," + subscript;
    for (const CIndexObject* index : indexes) {
        IndexBounds bounds;
        GetIndexBounds(index, bounds, 0);
        text += "," + Generator().ExtentText(bounds);
    }
    return text + ")";
}

std::string OutPrgOperator::ForDomainTargetText(CDomainObject* domain) {
    auto* assume = Cast<COperatorAssume>(GetSource());
    CVariableRef* target = assume->GetTarget();
    CVariableObject* variable = target && target->IsVariable() ? target->GetVariable() : nullptr;
    if (!variable || !variable->GetDomain())
        return std::string();
    std::vector<std::string> subscripts;
    for (CIndexObject* index : IndexesOf(variable->GetDomain())) {
        std::string subscript;
        ElementSubscript(index, subscript);
        subscripts.push_back(subscript);
    }
    return IndexMacroElement(LocalName(variable), variable, subscripts);
}

bool OutPrgOperator::DomainElementText(const std::string& name, CDomainObject* domain, bool all, std::string& text) {
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    FindEnclosingFunction()->OnLoopIndexes(indexes, OutPrgFunction::kElementsWritten);
    return ElementText(name, indexes, all, text);
}

void OutPrgOperator::ElementSubscript(CIndexObject* index, std::string& text) {
    if (CIndexObject* fixed = FindFixedIndex(index))
        SubstitutedIndexText(fixed, text);
    else
        GetLocalName(index, text);
    if (IsLocalIndex(index))
        Generator().AppendZeroBasedOffset(index, LoopShift(index), text);
}

bool OutPrgOperator::ElementText(const std::string& name, const std::vector<CIndexObject*>& indexes, bool all,
                                 std::string& text) {
    if (!text.empty() && text.back() != '*')
        text += " ";
    text += name;
    if (indexes.empty())
        return true;
    CodeGenerator& generator = Generator();
    text += generator.SubscriptOpen();
    bool first = true;
    for (CIndexObject* index : indexes) {
        if (!all && !IsLoopIndex(index))
            continue;
        if (!first)
            text += generator.SubscriptSeparator();
        first = false;
        ElementSubscript(index, text);
    }
    text += generator.SubscriptClose();
    return true;
}

bool OutPrgOperator::SubstitutedIndexText(CIndexObject* index, std::string& text) {
    IndexBounds bounds;
    GetIndexBounds(index, bounds, LoopShift(index));
    text += bounds.GetLowerText();
    return true;
}

// ---- Expressions ----

bool OutPrgOperator::ExpressionText(CFormula* formula, std::string& text, int& level, ParameterKind mode) {
    level = kTextAtom;
    switch (formula->GetKind()) {
    case kKindFormulaVariable: return FormulaVariableText(Cast<CFormulaVariable>(formula), text, mode, level);
    case kKindFormulaOperator: {
        auto* node = Cast<CFormulaOperator>(formula);
        OperandText left;
        OperandText right;
        if (!node->GetLeft() || !ExpressionText(node->GetLeft(), left.text, left.level, kParamLocal))
            return false;
        bool result = true;
        if (node->GetRight())
            result = ExpressionText(node->GetRight(), right.text, right.level, kParamLocal);
        left.type = node->GetLeft()->GetType();
        right.type = node->GetRight() ? node->GetRight()->GetType() : kTypeNone;
        OperandText composed;
        if (!ComposeOperatorText(Context(), node->GetCode(), node->GetType(), left,
                                 node->GetRight() ? &right : nullptr, composed))
            return false;
        text += composed.text;
        level = composed.level;
        return result;
    }
    case kKindFormulaValue: {
        std::string value;
        formula->Evaluate(Context()).GetText(value);
        text += value;
        level = ConstantTextLevel(value);
        return !value.empty();
    }
    case kKindFormulaFunction:
    case kKindArithmeticFunction: return FunctionCallText(Cast<CFormulaFunction>(formula), text);
    case kKindReductionFunction: return GenerateReduction(Cast<CFormulaFunction>(formula), text, nullptr);
    default: return false;
    }
}

bool OutPrgOperator::ValueText(CFormula* formula, std::string& text, int& level, ParameterKind mode) {
    OperandText value;
    const bool result = ExpressionText(formula, value.text, value.level, mode);
    value = NumericOperand(Language(), value);
    text += value.text;
    level = value.level;
    return result;
}

bool OutPrgOperator::ConditionText(CFormula* formula, std::string& text) {
    OperandText value;
    const bool result = ExpressionText(formula, value.text, value.level, kParamLocal);
    text += ConditionOperand(Language(), value).text;
    return result;
}

bool OutPrgOperator::FormulaVariableText(CFormulaVariable* variable, std::string& text, ParameterKind mode,
                                         int& level) {
    level = kTextAtom;
    CVelixObject* declaration = variable->GetDeclaration();
    if (!declaration)
        return false;
    switch (declaration->GetKind()) {
    case kKindVariable:
        if (!text.empty() && text.back() != '(' && text.back() != ' ')
            text += " ";
        return VariableElementText(variable, ReferencedVariable(variable), text, mode);
    case kKindIndex: {
        auto* index = Cast<CIndexObject>(declaration);
        if (CIndexObject* fixed = FindFixedIndex(index)) {
            IndexBounds bounds;
            GetIndexBounds(fixed, bounds, 0);
            const std::string value = bounds.GetLowerText();
            text += value;
            // A bound given by a name stands alone; an expression may not.
            const bool name = std::all_of(value.begin(), value.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            });
            level = bounds.lowerText.empty() ? ConstantTextLevel(value) : name ? kTextAtom : kTextAdditive;
            return true;
        }
        GetLocalName(index, text);
        if (Generator().AppendZeroBasedOffset(nullptr, LoopShift(index), text))
            level = kTextAdditive;
        return true;
    }
    default: GetLocalName(Cast<CVelixNamedObject>(declaration), text); return true;
    }
}

CVariableObject* OutPrgOperator::ReferencedVariable(CFormulaVariable* reference) {
    auto* variable = Cast<CVariableObject>(reference->GetDeclaration());
    if (!variable->GetShadow())
        return variable;
    if (IsInitialIterationVariable(variable))
        return variable->GetShadow();
    CVelixObject::ChildIterator it;
    for (CIndexCondition* c = reference->FirstIndexCondition(it); c; c = reference->NextIndexCondition(it))
        if (c->GetStepBack() > 0)
            return variable->GetShadow();
    return variable;
}

bool OutPrgOperator::VariableElementText(CFormulaVariable* reference, CVariableObject* variable, std::string& text,
                                         ParameterKind mode) {
    CodeGenerator& generator = Generator();
    const bool resultParameter = variable->GetParameterKind() == kParamResult;
    std::string element;
    if (mode == kParamResult && !resultParameter)
        element += generator.AddressPrefix();
    else if (mode != kParamResult && resultParameter)
        generator.DereferenceText(variable, element);
    OutPrgFunction* function = FindEnclosingFunction();
    // The FUNCTION's own result is read under the result name.
    if (variable->IsFunctionResult() && !function->GetResultName().empty())
        element += function->GetResultName();
    else
        GetLocalName(variable, element);
    const std::vector<CIndexObject*> indexes = IndexesOf(variable->GetDomain());
    if (indexes.empty()) {
        text += element;
        return true;
    }
    bool result = true;
    std::vector<std::string> subscripts;
    for (CIndexObject* index : indexes) {
        std::string subscript;
        int level = kTextAtom;
        result = SubscriptText(reference, index, subscript, level) && result;
        subscripts.push_back(subscript);
    }
    const std::string macro = IndexMacroElement(element, variable, subscripts);
    if (!macro.empty()) {
        text += macro;
        return result;
    }
    function->OnLoopIndexes(indexes, OutPrgFunction::kElementsWritten);
    element += generator.SubscriptOpen();
    for (size_t k = 0; k < subscripts.size(); ++k)
        element += (k ? generator.SubscriptSeparator() : std::string()) + subscripts[k];
    text += element + generator.SubscriptClose();
    return result;
}

bool OutPrgOperator::SubscriptText(CFormulaVariable* reference, CIndexObject* index, std::string& text, int& level) {
    level = kTextAtom;
    CIndexCondition* condition = nullptr;
    CVelixObject::ChildIterator it;
    for (CIndexCondition* c = reference->FirstIndexCondition(it); c && !condition;
         c = reference->NextIndexCondition(it))
        if (c->GetIndex() && IsSameIndex(*c->GetIndex(), *index))
            condition = c;
    CodeGenerator& generator = Generator();
    if (!condition) {
        const size_t before = text.size();
        ElementSubscript(index, text);
        if (text.find_first_of("+-", before) != std::string::npos)
            level = kTextAdditive;
        return true;
    }
    // The condition (i+1, i-1, 2*i, i/2, a constant) is walked from the top:
    // head, tail and the offset that must stay inside a scaled operand.
    std::string head;
    std::string tail;
    std::string offset;
    bool scaled = false;
    bool shifted = false;
    CFormula* e = condition->GetFormula();
    const FormulaTextContext& context = Context();
    const auto operandText = [&context](CFormula* operand) {
        EvaluatedFormula value = operand->Evaluate(context);
        OperandText result;
        value.GetText(result.text);
        result.level = value.IsExpression() ? value.level : ConstantTextLevel(result.text);
        return result;
    };
    while (e) {
        if (e->IsConstant()) {
            head = operandText(e).text;
            text += head + tail;
            if (IsLocalIndex(index) && generator.AppendZeroBasedOffset(index, 0, text))
                level = kTextAdditive;
            return true;
        }
        if (const CFormulaVariable* variable = DynCast<CFormulaVariable>(e)) {
            auto* other = DynCast<CIndexObject>(variable->GetDeclaration());
            if (!other)
                break;
            if (CIndexObject* fixed = FindFixedIndex(other))
                SubstitutedIndexText(fixed, head);
            else if (IsSameIndex(*other, *index))
                GetLocalName(other, head);
            else
                head = CrossIndexSubscript(index, other);
            if (!IsLocalIndex(other)) {
                text += head + tail;
                return true;
            }
            const int32_t shift = LoopShift(other);
            if (scaled || shifted) {
                // The value of the index is formed inside the scaling, and the
                // array's lower bound comes off after it.
                std::string value;
                generator.AppendZeroBasedOffset(nullptr, shift, value);
                head = InParentheses(head + value + offset, !value.empty() || !offset.empty());
                text += head + tail;
                generator.AppendZeroBasedOffset(index, 0, text);
            } else {
                generator.AppendZeroBasedOffset(index, shift, head);
                text += head + tail;
            }
            level = kTextAdditive;
            return true;
        }
        auto* node = DynCast<CFormulaOperator>(e);
        if (!node)
            break;
        CFormula* right = node->GetRight();
        switch (node->GetCode()) {
        case kOpAdd:
        case kOpSubtract: {
            if (!right)
                return false;
            const OperandText r = operandText(right);
            const std::string piece = (node->GetCode() == kOpAdd ? " + " : " - ") + InParentheses(r.text, r.level > 1);
            if (scaled) {
                offset = piece + offset;
                shifted = true;
            } else {
                tail = piece + tail;
            }
            e = node->GetLeft();
            break;
        }
        case kOpDivide: {
            const OperandText r = operandText(right);
            tail = " / " + InParentheses(r.text, r.level > 0) + tail;
            scaled = true;
            e = node->GetLeft();
            break;
        }
        case kOpMultiply: {
            const bool rightConstant = right && right->IsConstant();
            CFormula* factor = rightConstant ? right : node->GetLeft();
            const OperandText c = operandText(factor);
            tail = " * " + InParentheses(c.text, c.level > 1) + tail;
            scaled = true;
            e = rightConstant ? node->GetLeft() : right;
            break;
        }
        case kOpEqual: e = right; break;
        default: e = nullptr; break;
        }
    }
    text += head + tail;
    if (IsLocalIndex(index) && generator.AppendZeroBasedOffset(index, LoopShift(index), text))
        level = kTextAdditive;
    return true;
}

std::string OutPrgOperator::CrossIndexSubscript(CIndexObject* index, CIndexObject* other) { return LocalName(other); }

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
    if (own && domain->Compare(own, false, false) == kRelationEqual) {
        text += WholeArrayText(LocalName(variable), StoredRank(variable));
        return true;
    }
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    if (std::none_of(indexes.begin(), indexes.end(), IsLoopIndex)) {
        std::vector<CIndexObject*> saved = fixedIndexes_;
        fixedIndexes_ = indexes;
        std::string element;
        if (argument->GetParameterKind() == kParamResult && variable->GetParameterKind() != kParamResult)
            element = Generator().AddressPrefix();
        DomainElementText(LocalName(variable), domain, true, element);
        text += element;
        fixedIndexes_ = saved;
        return true;
    }
    if (argument->GetParameterKind() == kParamResult) {
        const std::string temporary =
            DeclareDomainTempArray(domain, TypeCodeOf(variable->GetType()), LocalName(variable));
        AddPendingCopy(temporary, domain, variable);
        text += WholeArrayText(temporary, LoopRank(domain));
        return true;
    }
    const std::string temporary = DomainArgumentText(domain, variable);
    tempArrays_.push_back(temporary);
    text += WholeArrayText(temporary, LoopRank(domain));
    return !temporary.empty();
}

size_t OutPrgOperator::StoredRank(const CVariableObject* variable) {
    // A parameter sized at run time is a flat array already.
    const CDomainObject* domain = variable->GetDomain();
    if (!domain)
        return 0;
    if (domain->IsRunTimeSize() && FindEnclosingFunction()->IsParameter(variable))
        return 1;
    return IndexesOf(domain).size();
}

size_t OutPrgOperator::LoopRank(const CDomainObject* domain) {
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    return static_cast<size_t>(std::count_if(indexes.begin(), indexes.end(), IsLoopIndex));
}

std::string OutPrgOperator::WholeArrayText(const std::string& name, size_t rank) {
    // A C parameter sized at run time is a flat pointer: an array of more
    // dimensions is passed as the address of its first element, which is the
    // type the prototype names.
    const bool flatFormal =
        currentFormal_ && currentFormal_->GetDomain() && currentFormal_->GetDomain()->IsRunTimeSize();
    if (!Generator().IsCLanguage() || !flatFormal || rank < 2)
        return name;
    std::string text = "&" + name;
    for (size_t k = 0; k < rank; ++k)
        text += "[0]";
    return text;
}

std::string OutPrgOperator::DomainArgumentText(CDomainObject* domain, CVariableObject* variable) {
    CodeGenerator& generator = Generator();
    const bool fullRank = IndexesOf(domain).size() == IndexesOf(variable->GetDomain()).size();
    if (fullRank)
        generator.PushInsertPoint(bodyMark_);
    const std::string temporary = DeclareDomainTempArray(domain, TypeCodeOf(variable->GetType()), LocalName(variable));
    // The copy's own loops keep the indexes the statement has fixed.
    const std::vector<CIndexObject*> saved = fixedIndexes_;
    // A copy's points are independent of each other.
    const bool outerOrder = std::exchange(sourceLoopOrder_, false);
    OpenedList opened;
    OpenLoops(domain, opened);
    std::string target;
    DomainElementText(temporary, domain, false, target);
    std::string value;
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
    DomainElementText(name, domain, sourceHasAllDimensions, value);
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

// ---- Reductions ----

void OutPrgOperator::GetLocalName(const CVelixNamedObject* object, std::string& text) {
    if (object->GetKind() == kKindIndex) {
        for (auto renamed = renamedIndexes_.rbegin(); renamed != renamedIndexes_.rend(); ++renamed) {
            if (IsSameIndex(*renamed->first, *object)) {
                text += renamed->second;
                return;
            }
        }
    }
    OutPrgObject::GetLocalName(object, text);
}

std::vector<CIndexObject*> OutPrgOperator::EnclosingLoopIndexes() const {
    std::vector<CIndexObject*> indexes = IndexesOf(currentDomain_);
    indexes.insert(indexes.end(), reductionLoops_.begin(), reductionLoops_.end());
    return indexes;
}

bool OutPrgOperator::GenerateReduction(CFormulaFunction* reduction, std::string& text,
                                       const std::vector<CIndexObject*>* indexes) {
    auto* node = Cast<CFormulaReductionFunction>(reduction);
    CVelixObject::ChildIterator it;
    CActualParameter* argument = node->FirstArgument(it);
    CFormula* reduced = argument ? argument->GetFormula() : nullptr;
    CDomainObject* domain = node->GetDomain();
    if (!reduced || (!indexes && !domain))
        return false;
    CodeGenerator& generator = Generator();
    auto* scope = dynamic_cast<OutPrgExecScope*>(GetParent());
    assert(scope && "an operator lies in an execution scope");
    const int kind = node->GetReductionId();
    const ValueType type = node->GetType();
    const bool extremum = kind == kReductionMin || kind == kReductionMax;
    const FormulaTextContext& context = Context();
    bool result = true;

    generator.PushInsertPoint(statementMarks_.back());
    const std::string total = scope->DeclareLocalVariable(TypeCodeOf(type), "Total");
    std::string tmp;
    std::string first;
    if (extremum) {
        tmp = scope->DeclareLocalVariable(TypeCodeOf(type), "Tmp");
        if (!indexes && HasConditions(domain)) {
            // The first point of the bounding box may lie outside the
            // domain: the first point met inside starts the comparison.
            first = scope->DeclareLocalVariable(kTypeCodeInteger, "First");
            generator.AddAssignment(first, "1");
        } else {
            std::string start;
            result = (indexes ? FixedPointExpressionText(*indexes, reduced, start)
                              : FixedDomainExpressionText(domain, reduced, start)) &&
                     result;
            generator.AddAssignment(total, start);
        }
    } else {
        std::string start = kind == kReductionMult ? "1" : "0";
        if (type != kTypeInteger)
            start += ".0";
        generator.AddAssignment(total, start);
    }
    // The reduction's indexes are its own: one that an enclosing loop runs
    // over too gets a loop variable of its own, so that the enclosing loop
    // keeps its point.
    const std::vector<CIndexObject*> reducedIndexes = indexes ? *indexes : IndexesOf(domain);
    const std::vector<CIndexObject*> enclosing = EnclosingLoopIndexes();
    const size_t outerRenamed = renamedIndexes_.size();
    for (CIndexObject* index : reducedIndexes) {
        if (!IsLoopIndex(index) || !FindByName(enclosing, index))
            continue;
        const std::string name = scope->DeclareLocalVariable(kTypeCodeInteger, LocalName(index));
        renamedIndexes_.emplace_back(index, name);
    }
    reductionLoops_.insert(reductionLoops_.end(), reducedIndexes.begin(), reducedIndexes.end());
    // Rounding makes a sum or product of REAL or DOUBLE values depend on
    // the order of its points.
    const bool outerOrder = sourceLoopOrder_;
    sourceLoopOrder_ = !extremum && type != kTypeInteger && type != kTypeLogical;
    OpenedList opened;
    if (indexes)
        result = OpenIndexLoops(*indexes, {}, {}, opened) && result;
    else
        result = OpenLoops(domain, opened) && result;
    statementMarks_.push_back(generator.MarkInsertPoint());
    OperandText value;
    result = ValueText(reduced, value.text, value.level, kParamLocal) && result;
    if (extremum) {
        const int relation = kind == kReductionMin ? kOpGreater : kOpLess;
        generator.AddAssignment(tmp, value.text);
        if (!first.empty()) {
            OperandText isFirst;
            OperandText beyond;
            OperandText either;
            const OperandText one{"1", kTextAtom};
            const OperandText totalText{total, kTextAtom};
            const OperandText tmpText{tmp, kTextAtom};
            ComposeOperatorText(context, kOpEqual, kTypeInteger, {first, kTextAtom}, &one, isFirst);
            ComposeOperatorText(context, relation, type, totalText, &tmpText, beyond);
            ComposeOperatorText(context, kOpOr, kTypeLogical, isFirst, &beyond, either);
            generator.AddIfThen(either.text, false);
            generator.AddAssignment(total, tmp);
            generator.AddAssignment(first, "0");
        } else {
            generator.AddIfThenCompare(total, relation, tmp, false);
            generator.AddAssignment(total, tmp);
        }
        generator.AddEndIf();
    } else {
        OperandText accumulated;
        ComposeOperatorText(context, kind == kReductionMult ? kOpMultiply : kOpAdd, type, {total, kTextAtom}, &value,
                            accumulated);
        generator.AddAssignment(total, accumulated.text);
    }
    statementMarks_.pop_back();
    // The reduction's loops fix nothing beyond themselves.
    const std::vector<CIndexObject*> outerFixed = fixedIndexes_;
    CloseLoops(opened);
    fixedIndexes_ = outerFixed;
    reductionLoops_.resize(reductionLoops_.size() - reducedIndexes.size());
    sourceLoopOrder_ = outerOrder;
    renamedIndexes_.resize(outerRenamed);
    releasedNames_.push_back(total);
    if (extremum)
        scope->ReleaseLocalVariable(tmp);
    generator.PopInsertPoint();
    text += total;
    return result;
}

bool OutPrgOperator::FixedPointExpressionText(const std::vector<CIndexObject*>& indexes, CFormula* formula,
                                              std::string& text) {
    const std::vector<CIndexObject*> saved = fixedIndexes_;
    fixedIndexes_.insert(fixedIndexes_.end(), indexes.begin(), indexes.end());
    int level = kTextAtom;
    const bool result = ValueText(formula, text, level, kParamLocal);
    fixedIndexes_ = saved;
    return result;
}

bool OutPrgOperator::FixedDomainExpressionText(CDomainObject* domain, CFormula* formula, std::string& text) {
    return FixedPointExpressionText(IndexesOf(domain), formula, text);
}

// ---- Input and output ----

BoundsList OutPrgOperator::InOutBounds(const std::vector<CIndexObject*>& indexes, const CVariableObject* variable,
                                       bool subscripts) {
    BoundsList list;
    // Fortran's implied loops run over these indexes too.
    FindEnclosingFunction()->DeclareIntegers(indexes);
    for (const CIndexObject* index : indexes) {
        IndexBounds bounds;
        // C subscripts count from the variable's own lower bound, whatever
        // part of it the statement reads or writes.
        GetIndexBounds(subscripts ? DimensionOf(variable, index) : index, bounds, LoopShift(index));
        // The statement names the loop variable as the unit knows it.
        bounds.SetName(LocalName(index));
        list.push_back(bounds);
    }
    return list;
}

void OutPrgOperator::SetFixedLoopVariables() {
    // C statements subscript through the index names, also for one point.
    for (CIndexObject* index : fixedIndexes_) {
        std::string value;
        SubstitutedIndexText(index, value);
        FindEnclosingFunction()->DeclareIntegerOnce(index);
        Generator().AddAssignment(LocalName(index), value);
    }
}

bool OutPrgOperator::GenerateInput() {
    auto* op = Cast<COperatorInput>(GetSource());
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    CVariableObject* variable = GetMainVariable();
    if (!variable)
        return false;
    function->OpenDataFile(op->GetFileName(), OutPrgFunction::kDataFileRead);
    const int32_t unit = function->GetDataFileUnit();
    const std::string format = generator.FormatText(op);
    CDomainObject* domain = op->GetDomain();
    if (!domain) {
        std::string target = function->IsParameter(variable) ? std::string() : generator.AddressPrefix();
        target += LocalName(variable);
        generator.AddInputScalar(unit, target, format);
    } else {
        // Both languages loop over the points of the domain, its conditions
        // included, and read one value at each, so that they take the same
        // values from one file.
        OpenedList opened;
        OpenLoops(domain, opened);
        SetFixedLoopVariables();
        const bool c = generator.IsCLanguage();
        const BoundsList bounds = InOutBounds(IndexesOf(domain), variable, c);
        if (c) {
            generator.AddInputArray(unit, LocalName(variable), format, bounds);
        } else {
            std::string element = LocalName(variable) + generator.SubscriptOpen();
            for (size_t i = 0; i < bounds.size(); ++i)
                element += (i > 0 ? generator.SubscriptSeparator() : "") + bounds[i].indexName;
            generator.AddInputScalar(unit, element + generator.SubscriptClose(), format);
        }
        CloseLoops(opened);
    }
    function->MarkDataFileEnd();
    return true;
}

bool OutPrgOperator::GenerateOutput() {
    auto* op = Cast<COperatorOutput>(GetSource());
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    CVariableObject* variable = GetMainVariable();
    if (!variable)
        return false;
    function->OpenDataFile(op->GetFileName(), OutPrgFunction::kDataFileWrite);
    const int32_t unit = function->GetDataFileUnit();
    const std::string format = generator.FormatText(op);
    CDomainObject* domain = op->GetDomain();
    std::string name;
    if (variable->GetParameterKind() == kParamResult)
        generator.DereferenceText(variable, name);
    name += LocalName(variable);
    if (!domain) {
        generator.AddOutputScalar(unit, name, format);
        function->MarkDataFileEnd();
        return true;
    }
    generator.AddOutputString(unit, format);
    std::vector<CIndexObject*> order;
    op->GetIndexOrder(order);
    std::vector<CIndexObject*> domainIndexes;
    op->GetDomainIndexes(domainIndexes);
    const bool c = generator.IsCLanguage();
    const BoundsList orderBounds = InOutBounds(order, variable, false);
    const BoundsList elementBounds = InOutBounds(domainIndexes, variable, c);
    if (c || domain->HasParentDomain()) {
        // C writes the loops around the statement in the output order.
        OpenedList opened;
        std::vector<CFormula*> conditions;
        std::vector<bool> negations;
        CollectConditions(domain, conditions, negations);
        OpenIndexLoops(order, conditions, negations, opened);
        if (c)
            SetFixedLoopVariables();
        generator.AddOutputArray(unit, name, op, elementBounds, orderBounds);
        CloseLoops(opened);
    } else {
        generator.AddOutputArray(unit, name, op, elementBounds, orderBounds);
    }
    generator.AddOutputString(unit, std::string());
    function->MarkDataFileEnd();
    return true;
}

bool OutPrgOperator::GenerateIf() {
    auto* condition = Cast<CExitCondition>(GetSource());
    std::string text;
    const bool result = condition->GetFormula() && ConditionText(condition->GetFormula(), text);
    Generator().AddIf(text);
    return result;
}

// ---- Declarations and dynamic allocation ----

bool OutPrgOperator::GenerateAllocations() {
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    const bool dynamic = Context().Options().IsDynAlloc();
    bool ok = true;
    for (const VariableAtIteration& entry : function->VariablesToDeclare(GetSource())) {
        CVariableObject* variable = entry.variable;
        if (!CheckArraySize(variable, dynamic)) {
            ok = false;
            continue;
        }
        const std::string name = LocalName(variable);
        const BoundsList bounds = VariableBounds(variable);
        const TypeCode type = TypeCodeOf(variable->GetType());
        if (!dynamic || bounds.empty()) {
            generator.AddVariable(type, name, kStorageChosen, std::string(), false, bounds);
            continue;
        }
        generator.AddVariablePtr(type, name, kStorageChosen, std::string(), false, bounds);
        if (entry.iteration)
            generator.PushInsertPoint(function->GetIterationBegin(entry.iteration));
        generator.AddAllocate(type, name, true, bounds);
        if (entry.iteration)
            generator.PopInsertPoint();
    }
    return ok;
}

bool OutPrgOperator::GenerateDeallocations() {
    if (!Context().Options().IsDynAlloc())
        return true;
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    for (const VariableAtIteration& entry : function->VariablesToRelease(GetSource())) {
        if (entry.variable->IsScalar())
            continue;
        if (entry.iteration)
            generator.PushInsertPoint(function->GetIterationLoopEnd(entry.iteration));
        generator.AddDeallocate(LocalName(entry.variable), true);
        if (entry.iteration)
            generator.PopInsertPoint();
    }
    return true;
}
