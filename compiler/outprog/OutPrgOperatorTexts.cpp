// The texts of an operator: assignment targets, elements, subscripts and expressions.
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

// ---- Targets and elements ----

bool OutPrgOperator::TargetText(CVariableRef* reference, std::string& text) {
    // A reference to a variable gets the full element text, with subscripts and result handling.
    // Anything else is written as a bare name: that of the resolved object when there is one, that
    // of the reference itself otherwise.
    if (reference->IsVariable() && reference->GetVariable())
        return VariableTargetText(reference->GetVariable(), text);
    if (!text.empty())
        text += " ";
    CVelixObject* resolved = reference->GetResolved();
    GetLocalName(resolved ? Cast<CVelixNamedObject>(resolved) : reference, text);
    return true;
}

// Appends the assignment target to text, which may already hold a prefix. When the element cannot
// be addressed, text is cleared, prefix included, and the result is false.
bool OutPrgOperator::VariableTargetText(CVariableObject* variable, std::string& text) {
    // An initial iteration variable that has a shadow is stored in it. ReferencedVariable makes
    // the same choice for reads, so both sides name one storage.
    if (IsInitialIterationVariable(variable) && variable->GetShadow())
        variable = variable->GetShadow();
    OutPrgFunction* function = FindEnclosingFunction();
    // A result parameter is dereferenced in front of its name. The mark goes into text first,
    // which is why the code below and ElementText leave out the space after a '*'.
    if (function->GetParameterKind(variable) == kParamResult)
        Generator().DereferenceText(variable, text);
    const std::string name = variable->IsFunctionResult() && !function->GetResultName().empty()
                                 ? function->GetResultName()
                                 : LocalName(variable);
    const CDomainObject* domain = variable->GetDomain();
    if (domain && domain->IsRunTimeSize() && !function->HoldsFlatArray(variable)) {
        variable->ReportError(kMsgCannotCalculate, {name, domain->GetDisplayName()});
        text.clear();
        return false;
    }
    // A flat array of more dimensions is reached through the unit's index
    // macro; one of one dimension is subscripted as it is.
    if (IndexesOf(domain).size() > 1) {
        // An empty macro is no failure. It means a domain of fixed size, or a function without a
        // macro for this number of dimensions, and the plain subscripts at the end serve instead.
        const std::string macro = MacroElementAtLoops(name, variable);
        if (!macro.empty()) {
            // This path does not go through DomainElementText, so the loop indexes have to be
            // announced here.
            FindEnclosingFunction()->OnLoopIndexes(IndexesOf(domain), OutPrgFunction::kElementsWritten);
            text += (!text.empty() && text.back() != '*' ? " " : "") + macro;
            return true;
        }
    }
    return DomainElementText(name, variable->GetDomain(), true, text);
}

// Writes the macro name and, in parentheses, the head, the subscripts and the extents of the
// dimensions, in that order. For macro M, array a and subscripts i and j this gives
// M(a,i,j,e1,e2), where e1 and e2 are the extent texts. An empty result tells the caller to use
// plain subscripts.
std::string OutPrgOperator::IndexMacroElement(const std::string& head, const CVariableObject* variable,
                                              const std::vector<std::string>& subscripts) {
    const CDomainObject* domain = variable->GetDomain();
    OutPrgFunction* function = FindEnclosingFunction();
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    if (!domain || !domain->IsRunTimeSize() || !function->HoldsFlatArray(variable))
        return std::string();
    const std::string* macro = function->FindIndexMacro(indexes.size());
    if (!macro)
        return std::string();
    std::string text = *macro + "(" + head;
    for (const std::string& subscript : subscripts)
        text += "," + subscript;
    for (const CIndexObject* index : indexes) {
        IndexBounds bounds;
        // The bounds are read with shift 0, since an extent belongs to the array and not to the
        // loop that runs over it.
        GetIndexBounds(index, bounds, 0);
        text += "," + Generator().ExtentText(bounds);
    }
    return text + ")";
}

// The source must be an assume operator. The result is empty when the target is no variable, has
// no domain or has no index macro. Unlike VariableTargetText, this path does not switch to the
// shadow and does not announce loop indexes.
std::string OutPrgOperator::ForDomainTargetText(CDomainObject* domain) {
    auto* assume = Cast<COperatorAssume>(GetSource());
    CVariableRef* target = assume->GetTarget();
    CVariableObject* variable = target && target->IsVariable() ? target->GetVariable() : nullptr;
    if (!variable || !variable->GetDomain())
        return std::string();
    return MacroElementAtLoops(LocalName(variable), variable);
}

// Forms the subscripts from the domain's own indexes, as a target has no index conditions to
// follow. Reads build theirs in SubscriptText and join this path in IndexMacroElement.
std::string OutPrgOperator::MacroElementAtLoops(const std::string& head, const CVariableObject* variable) {
    std::vector<std::string> subscripts;
    for (CIndexObject* index : IndexesOf(variable->GetDomain())) {
        std::string subscript;
        ElementSubscript(index, subscript);
        subscripts.push_back(subscript);
    }
    return IndexMacroElement(head, variable, subscripts);
}

bool OutPrgOperator::DomainElementText(const std::string& name, CDomainObject* domain, bool all, std::string& text) {
    const std::vector<CIndexObject*> indexes = IndexesOf(domain);
    // The announcement covers the whole list, even the indexes that ElementText leaves out when
    // all is false.
    FindEnclosingFunction()->OnLoopIndexes(indexes, OutPrgFunction::kElementsWritten);
    return ElementText(name, indexes, all, text);
}

// A fixed index is replaced by its lower bound instead of being named. The offset that follows
// depends on the index passed in, not on the fixed one found for it.
void OutPrgOperator::ElementSubscript(CIndexObject* index, std::string& text) {
    if (CIndexObject* fixed = FindFixedIndex(index))
        SubstitutedIndexText(fixed, text);
    else
        GetLocalName(index, text);
    if (IsLocalIndex(index))
        Generator().AppendZeroBasedOffset(index, LoopShift(index), text);
}

// With all false, indexes that do not run in a loop are left out: a domain over i and j with a
// loop over j alone gives the name with the subscript of j.
bool OutPrgOperator::ElementText(const std::string& name, const std::vector<CIndexObject*>& indexes, bool all,
                                 std::string& text) {
    if (!text.empty() && text.back() != '*')
        text += " ";
    text += name;
    if (indexes.empty())
        return true;
    CodeGenerator& generator = Generator();
    text += generator.SubscriptOpen();
    // Tracks subscripts written, not positions in the list, so that no separator opens the list
    // when the first index is skipped.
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

// The bounds are read with the loop shift of the index. FormulaVariableText, which needs a fixed
// index as a value, reads them with shift 0.
bool OutPrgOperator::SubstitutedIndexText(CIndexObject* index, std::string& text) {
    IndexBounds bounds;
    GetIndexBounds(index, bounds, LoopShift(index));
    text += bounds.GetLowerText();
    return true;
}

// ---- Expressions ----

bool OutPrgOperator::ExpressionText(CFormula* formula, std::string& text, int& level, ParameterKind mode) {
    // The level tells how loosely the text binds, and callers decide on parentheses by it. The
    // atom set here stays in force for calls and reductions, which hand back no level; the other
    // kinds set their own.
    level = kTextAtom;
    switch (formula->GetKind()) {
    case kKindFormulaVariable: return FormulaVariableText(Cast<CFormulaVariable>(formula), text, mode, level);
    case kKindFormulaOperator: return OperationText(Cast<CFormulaOperator>(formula), text, level);
    case kKindFormulaValue: {
        std::string value;
        // The constant is evaluated by the compiler, and an empty text counts as failure.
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

bool OutPrgOperator::OperationText(CFormulaOperator* node, std::string& text, int& level) {
    // An operation that overflows integers is not written as an operation. Its value is computed
    // here and written as one constant, whose level comes from that text and not from a layout.
    if (node->OverflowsInteger()) {
        const std::string value = Context().ConstantText(node->EvaluateValue());
        text += value;
        level = ConstantTextLevel(value);
        return true;
    }
    OperatorLayout layout;
    // A missing right operand marks the operation as unary. The left operand is tested first,
    // since without it there is nothing to lay out.
    if (!node->GetLeft() || !LayOutOperator(Context(), node->GetCode(), node->GetType(), !node->GetRight(), layout)) {
        // No text; the operands still say what they have to.
        std::string unused;
        int unusedLevel = kTextAtom;
        // A left operand that fails ends the chain, so the right one is then not visited and
        // reports nothing.
        if (node->GetLeft() && ExpressionText(node->GetLeft(), unused, unusedLevel, kParamLocal) && node->GetRight())
            ExpressionText(node->GetRight(), unused, unusedLevel, kParamLocal);
        return false;
    }
    // The operands go straight into the text: a chain of operations is
    // written once, not once a level.
    const size_t start = text.size();
    text += layout.prefix;
    if (!PlacedOperandText(layout, false, node->GetLeft(), text)) {
        text.resize(start);
        return false;
    }
    bool result = true;
    if (node->GetRight()) {
        text += layout.separator;
        result = PlacedOperandText(layout, true, node->GetRight(), text);
    }
    text += layout.suffix;
    level = layout.level;
    return result;
}

// Writes one operand with whatever FrameOperand puts around it. The side matters for operators
// that are not associative: a - (b - c) needs its parentheses, (a - b) - c does not.
bool OutPrgOperator::PlacedOperandText(const OperatorLayout& layout, bool right, CFormula* operand, std::string& text) {
    std::string before;
    std::string after;
    auto* operation = DynCast<CFormulaOperator>(operand);
    OperatorLayout inner;
    // These tests repeat those of OperationText. An operation that is folded to a constant, or has
    // no layout, does not bind as inner says, so it takes the lower path, where the level is read
    // once the text exists.
    if (operation && operation->GetLeft() && !operation->OverflowsInteger() &&
        LayOutOperator(Context(), operation->GetCode(), operation->GetType(), !operation->GetRight(), inner)) {
        // An operation's level is known before its text, which can then be
        // written in its frame.
        FrameOperand(layout, right, inner.level, operand->GetType(), before, after);
        text += before;
        int level = kTextAtom;
        const bool result = ExpressionText(operand, text, level, kParamLocal);
        // The frame was chosen before the text was written, so a different level here would mean
        // parentheses that are missing or not needed.
        assert((!result || level == inner.level) && "an operation's text binds as its layout says");
        text += after;
        return result;
    }
    // Other operands are written on their own: their texts may depend on
    // what stands before them.
    OperandText own;
    const bool result = ExpressionText(operand, own.text, own.level, kParamLocal);
    FrameOperand(layout, right, own.level, operand->GetType(), before, after);
    text += before;
    text += own.text;
    text += after;
    return result;
}

// NumericOperand works on the finished text and level, so the expression is formed apart before it
// is appended. A failed expression is appended too; the result has to be checked.
bool OutPrgOperator::ValueText(CFormula* formula, std::string& text, int& level, ParameterKind mode) {
    OperandText value;
    const bool result = ExpressionText(formula, value.text, value.level, mode);
    value = NumericOperand(Language(), value);
    text += value.text;
    level = value.level;
    return result;
}

// Takes the same route as ValueText, but the operand becomes a condition of the output language.
// No level is handed back, so the caller cannot learn from here whether the text needs
// parentheses.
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
        // Keeps the name from running into the word or operator before it. After an opening
        // parenthesis or a space nothing is needed.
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
            // A numeric bound has no lowerText and gets its level from its own text. A name such
            // as n is an atom. Anything else, such as n-1, is taken as a sum, so that it gets
            // parentheses where they may matter.
            level = bounds.lowerText.empty() ? ConstantTextLevel(value) : name ? kTextAtom : kTextAdditive;
            return true;
        }
        GetLocalName(index, text);
        // The null index asks for the loop shift alone. The array's lower bound plays no part,
        // because the index is used here as a number and not as a subscript.
        if (Generator().AppendZeroBasedOffset(nullptr, LoopShift(index), text))
            level = kTextAdditive;
        return true;
    }
    default: GetLocalName(Cast<CVelixNamedObject>(declaration), text); return true;
    }
}

// Chooses between a variable and its shadow; the reference must be declared as a variable. One
// index condition that steps back is enough: a reference one step back reads the shadow, one at
// the current step reads the variable.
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
    const bool resultParameter = FindEnclosingFunction()->GetParameterKind(variable) == kParamResult;
    std::string element;
    // Where a result is wanted, a plain variable gets the address prefix and a result parameter is
    // passed on as it is. Where a value is wanted, a result parameter is dereferenced and a plain
    // variable is just named.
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
        // SubscriptText stands before the && so that the remaining subscripts are still formed
        // after one has failed.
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

// Without a condition for this index, the subscript is the same as in a target. With one, its
// formula is rebuilt piece by piece as text. The result is false just for an addition or
// subtraction without a right operand.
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
        // A sign in the new text, from an offset or from a bound such as n-1, makes it a sum. The
        // search starts at before, so signs in earlier text do not count.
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
    // The walk meets the outermost operation first, so each piece goes in front of those already
    // found. For i+1-2 the tail is " - 2", then " + 1 - 2", and the head i is put before it.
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
        // A constant ends the walk. It does not move with a loop, so the offset is asked for with
        // shift 0.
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
            // A fixed index gives its bound, the index of this dimension gives its own name, and
            // for a foreign index CrossIndexSubscript supplies the text.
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
                // For 2*(i+1) the walk leaves the tail " * 2" and the offset " + 1", which gives
                // (i + 1) * 2 when there is no shift. For 2*i nothing is added to the head, so it
                // stays without parentheses: i * 2.
                head = InParentheses(head + value + offset, !value.empty() || !offset.empty());
                text += head + tail;
                generator.AppendZeroBasedOffset(index, 0, text);
            } else {
                // Without scaling, shift and lower bound can go into one offset beside the name,
                // and the tail follows it.
                generator.AppendZeroBasedOffset(index, shift, head);
                text += head + tail;
            }
            // The text counts as a sum even if no offset was added, which costs at most a pair of
            // parentheses.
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
            // A loosely binding operand is put in parentheses: without them i - (n - 1) would turn
            // into i - n - 1.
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
            // The test is stricter than for the other operators, because a product as divisor must
            // stay whole: i / (2 * n) is not i / 2 * n.
            tail = " / " + InParentheses(r.text, r.level > 0) + tail;
            scaled = true;
            e = node->GetLeft();
            break;
        }
        case kOpMultiply: {
            // In 2*i the right operand is not constant, so the left one is the factor and the walk
            // goes on into i. In i*2 it is the other way round, and both give the tail " * 2".
            const bool rightConstant = right && right->IsConstant();
            CFormula* factor = rightConstant ? right : node->GetLeft();
            const OperandText c = operandText(factor);
            tail = " * " + InParentheses(c.text, c.level > 1) + tail;
            scaled = true;
            e = rightConstant ? node->GetLeft() : right;
            break;
        }
        // A condition written as an equation, such as i = i+1, is worth its right side.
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
