/*
 * Implements the nodes of formula trees: literals, operators, names, calls, reductions, arithmetic
 * built-ins and LEFT/RIGHT. Determining a node resolves names and checks operands from the leaves
 * up; type, constancy and value are answered from the determined state, and an undetermined node
 * gives no type and an empty value. Evaluation folds the value and composes the target-language
 * text in one walk. The usage check then registers reads with variables and parts, and marks a
 * node failed when it is refused. Operators cache type and constancy in their bits and folded
 * constants in a table of the model.
 */
#include "model/Formula.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "basic/MessageTable.h"
#include "model/BuiltinFunctions.h"
#include "model/ConstantObject.h"
#include "model/DomainObject.h"
#include "model/ExternalPart.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

namespace {

// A formal IN parameter stands for a size known only at run time.
constexpr int32_t kRunTimeSizePlaceholder = 100000;

// Relies on the arithmetic codes standing together from kOpAdd to kOpPower in the enumeration. A
// code placed between them would be treated as foldable; comparisons, logical operators and ranges
// lie outside and get no value.
bool IsArithmeticCode(int code) { return code >= kOpAdd && code <= kOpPower; }

bool HasIndexConditions(const CFormulaVariable& variable) {
    CVelixObject::ChildIterator it;
    return variable.FirstIndexCondition(it) != nullptr;
}

// The remainder of a REAL or DOUBLE pair, as C's fmodf and fmod and
// Fortran's MOD compute it at run time.
bool FloatingRemainder(const TypedValue& a, const TypedValue& b, TypedValue& result) {
    // One DOUBLE operand makes the whole remainder DOUBLE; otherwise both are taken as REAL, an
    // INTEGER partner included. The result has the sign of the dividend: -5.5 and 2.0 give -1.5. A
    // zero divisor returns false, which callers report as a division by zero.
    if (a.GetTag() == kTypeDouble || b.GetTag() == kTypeDouble) {
        if (b.ToDouble() == 0)
            return false;
        result = TypedValue(std::fmod(a.ToDouble(), b.ToDouble()));
        return true;
    }
    if (b.ToReal() == 0)
        return false;
    result = TypedValue(std::fmod(a.ToReal(), b.ToReal()));
    return true;
}

bool IsFloating(const TypedValue& value) { return value.GetTag() == kTypeReal || value.GetTag() == kTypeDouble; }

// A constant operation whose value the program cannot be given: gfortran
// refuses a negative base under a REAL or DOUBLE exponent, even where the
// power has a value, and a value beyond the largest of its type has no
// literal in either language, where C would compute an infinity.
bool CheckConstantOperation(CFormula& node, int code, const TypedValue& left, const TypedValue& right,
                            const TypedValue& folded) {
    // The test looks at the exponent's type, not its value: (-8.0) ** 2 passes with its INTEGER
    // exponent, (-8.0) ** 2.0 is refused.
    if (code == kOpPower && IsFloating(right) && left.ToDouble() < 0) {
        node.ReportError(kMsgNegativeRealPower);
        return false;
    }
    // An INTEGER result is not tested here; OverflowsInteger deals with that range when the text
    // is written.
    if (IsFloating(folded) && !std::isfinite(folded.ToDouble())) {
        node.ReportError(kMsgCannotConvert);
        return false;
    }
    return true;
}

CFormula* CloneOf(const CFormula* formula, CScopeObject* scope) { return formula ? formula->Clone(scope) : nullptr; }

}  // namespace

// --- EvaluatedFormula -----------------------------------------------------

void EvaluatedFormula::GetText(std::string& out) const { out = IsExpression() ? text : context->ConstantText(value); }

OperandText EvaluatedFormula::GetOperand() const {
    OperandText operand;
    GetText(operand.text);
    // No binding level is kept for a constant, so it is derived from the text just written.
    operand.level = IsExpression() ? level : ConstantTextLevel(operand.text);
    operand.type = value.GetTag();
    return operand;
}

// --- Names ------------------------------------------------------------------

void CNamedFormula::SetIdentifier(IdentifierEntry* entry) {
    identifier_.SetEntry(entry);
    // The entry remembers the first formula that named it; later mentions leave that alone.
    if (entry && !entry->firstObject)
        entry->firstObject = this;
}

void CNamedFormula::BindCloneName(CNamedFormula& clone, CScopeObject* scope) const {
    if (!identifier_.IsSet() || !scope)
        return;
    // The entry that already tells what the name denotes there, so that the
    // clone can be determined in its new scope.
    const std::string& name = identifier_.GetNameOrEmpty();
    IdentifierEntry* entry = scope->FindDeclaration(name, true);
    clone.SetIdentifier(entry ? entry : scope->GetIdentifierEntry(name));
}

// --- Values -----------------------------------------------------------------

EvaluatedFormula CFormulaValue::Evaluate(const FormulaTextContext& text) {
    EvaluatedFormula result;
    // The context is set even when no value follows. A missing or undetermined literal leaves the
    // value empty, which callers read as "no value".
    result.context = &text;
    if (value_ && IsDetermined())
        value_->Evaluate(result.value);
    return result;
}

ValueType CFormulaValue::GetType() const {
    if (!value_ || !IsDetermined())
        return kTypeNone;
    TypedValue value;
    value_->Evaluate(value);
    return value.GetTag();
}

CFormula* CFormulaValue::Clone(CScopeObject*) const {
    // The clone points to the same literal. A literal names nothing, so the new scope plays no
    // part.
    CFormulaValue* clone = new (Model()) CFormulaValue(value_);
    clone->CopyPosition(*this);
    return clone;
}

// --- Operators --------------------------------------------------------------

CFormulaOperator::CFormulaOperator(int code, CFormula* left, CFormula* right) : CFormula(kKindFormulaOperator) {
    SetCode(code);
    // The left operand has to be added before the right one: GetLeft reads the first child and
    // GetRight the last.
    SetLeft(left);
    SetRight(right);
    // The operator takes its left operand's position, so that messages point to the start of the
    // expression.
    if (left)
        CopyPosition(*left);
}

CFormulaOperator::~CFormulaOperator() {
    // The folded value is stored in the model under this node's address, so the entry has to go
    // when the node does.
    if (HasBit(kValueKept))
        Model().FoldedValues().erase(this);
}

CFormulaOperator* CFormulaOperator::CFormulaOperatorWithValue(int code, CFormula* left, CVelixConst* literal) {
    // The literal's model supplies the memory for both nodes, so the literal must not be null; the
    // left operand may be.
    CFormulaValue* value = new (literal->Model()) CFormulaValue(literal);
    if (left)
        value->CopyPosition(*left);
    return new (literal->Model()) CFormulaOperator(code, left, value);
}

void CFormulaOperator::SetCode(int code) {
    assert(code >= 0 && code <= kCodeMask && "an operator code fits in its bits");
    // The code shares its word with the operand flags and the cached type, which are kept. Cached
    // answers are not dropped here, so the code has to be settled before the node is determined.
    SetSubclassBits(static_cast<std::uint16_t>((GetSubclassBits() & ~kCodeMask) | code));
}

CFormula* CFormulaOperator::GetLeft() const {
    return HasBit(kHasLeft) ? static_cast<CFormula*>(GetChildren().front()) : nullptr;
}

CFormula* CFormulaOperator::GetRight() const {
    // With a single operand the first and the last child are the same node. The bit keeps a unary
    // minus from returning its left operand as the right one too.
    return HasBit(kHasRight) ? static_cast<CFormula*>(GetChildren().back()) : nullptr;
}

// Type, constancy and folded value all derive from the operands, so a changed operand makes all
// three stale. The table entry is erased before its bit is cleared, since the bit is what tells
// that there is one.
void CFormulaOperator::ForgetOperands() {
    SetBit(kTypeCached, false);
    SetBit(kConstantCached, false);
    if (HasBit(kValueKept))
        Model().FoldedValues().erase(this);
    SetBit(kValueKept, false);
}

void CFormulaOperator::SetLeft(CFormula* left) {
    ForgetOperands();
    if (left) {
        assert(!HasBit(kHasLeft) && !HasBit(kHasRight) && "the left operand comes first, once");
        AddChild(left);
    }
    SetBit(kHasLeft, left != nullptr);
}

void CFormulaOperator::SetRight(CFormula* right) {
    ForgetOperands();
    if (right) {
        assert(!HasBit(kHasRight) && "the right operand is set once");
        AddChild(right);
    }
    SetBit(kHasRight, right != nullptr);
}

bool CFormulaOperator::Determine() {
    bool result = false;
    // BeginDetermine answers false when there is nothing to do and leaves the answer in result.
    // Once it has accepted, each way out of a Determine in these classes goes through
    // EndDetermine, which settles the state.
    if (!BeginDetermine(result))
        return result;
    if (!DetermineChildren())
        return EndDetermine(false);
    // A constant zero divisor must not reach the program: gfortran refuses
    // it (MOD(i, 0), 1.0 / 0.0) and C computes it without meaning. Operator
    // formulas are written out unfolded, so the fold alone would not see one.
    if (!GetRight() || !GetRight()->IsConstant() || !IsArithmeticCode(GetCode()))
        return EndDetermine(true);
    // An empty divisor or exponent leaves nothing to test, and the operation passes.
    const TypedValue value = GetRight()->EvaluateValue();
    if (value.IsEmpty())
        return EndDetermine(true);
    if (GetLeft() && GetLeft()->IsConstant()) {
        // The whole operation is constant: the fold's own rule, any type
        // (0 ** -1 included).
        const TypedValue left = GetLeft()->EvaluateValue();
        TypedValue folded;
        if (left.IsEmpty())
            return EndDetermine(true);
        ++Model().OperandWalks();
        if (!Fold(GetCode(), left, value, folded)) {
            ReportError(kMsgDivideByZero);
            return EndDetermine(false);
        }
        // Checked before the value is kept, so that a refused result does not enter the table of
        // folded values.
        if (!CheckConstantOperation(*this, GetCode(), left, value, folded))
            return EndDetermine(false);
        // The next operation of a chain asks for it.
        KeepValue(folded);
        return EndDetermine(true);
    }
    // From here on the left operand is unknown, so a zero matters only as a divisor.
    if (GetCode() != kOpDivide && GetCode() != kOpModulo)
        return EndDetermine(true);
    // An INTEGER zero is refused for both operators, a floating zero only for the remainder: x / 0
    // and MOD(x, 0.0) are errors, while x / 0.0 passes when x is not constant.
    const bool zero =
        value.GetTag() == kTypeInteger ? value.ToInteger() == 0 : GetCode() == kOpModulo && value.ToDouble() == 0;
    if (!zero)
        return EndDetermine(true);
    // Reported at the divisor, which is what is wrong here; a failed fold of two constants is
    // reported at the operator.
    GetRight()->ReportError(kMsgDivideByZero);
    return EndDetermine(false);
}

// Computes one operation on two values; false means there is no value, because of a zero divisor,
// a power without one or a code that is not arithmetic. A unary operation arrives with an empty b.
bool CFormulaOperator::Fold(int code, const TypedValue& a, const TypedValue& b, TypedValue& result) {
    switch (static_cast<FormulaOperatorCode>(code)) {
    case kOpAdd: result.Add(a, b); return true;
    case kOpSubtract: result.Subtract(a, b); return true;
    case kOpMultiply: result.Multiply(a, b); return true;
    case kOpDivide: return result.Divide(a, b);
    case kOpModulo:
        // The generated program takes the remainder of REAL and DOUBLE
        // operands too; the fold must agree with it.
        if (IsFloating(a) || IsFloating(b))
            return FloatingRemainder(a, b, result);
        return result.Modulo(a, b);
    case kOpPower: return result.Power(a, b);
    // These codes are listed rather than left to a default, so that a compiler which checks enum
    // switches can point out a new operator.
    case kOpEqual:
    case kOpNotEqual:
    case kOpGreater:
    case kOpLess:
    case kOpGreaterEqual:
    case kOpLessEqual:
    case kOpAnd:
    case kOpOr:
    case kOpNot:
    case kOpRange: return false;
    }
    return false;
}

// Computes the operation again in 64 bits to see whether the exact INTEGER result fits in 32.
// WantsText uses the answer to write such an operation as its folded value instead of as an
// expression.
bool CFormulaOperator::OverflowsInteger() const {
    if (!IsDetermined() || !IsConstant() || GetType() != kTypeInteger || !GetLeft())
        return false;
    const TypedValue left = GetLeft()->EvaluateValue();
    const TypedValue right = GetRight() ? GetRight()->EvaluateValue() : TypedValue();
    if (left.GetTag() != kTypeInteger || (GetRight() && right.GetTag() != kTypeInteger))
        return false;
    // Sums, differences and products of two 32-bit values are exact in 64 bits: 2147483647 + 1
    // gives 2147483648, which is outside, where 32-bit arithmetic could not show it.
    const int64_t a = left.ToInteger();
    const int64_t b = GetRight() ? right.ToInteger() : 0;
    const auto outside = [](int64_t value) { return value < INT32_MIN || value > INT32_MAX; };
    switch (static_cast<FormulaOperatorCode>(GetCode())) {
    case kOpAdd: return outside(a + b);
    case kOpSubtract: return outside(GetRight() ? a - b : -a);
    case kOpMultiply: return outside(a * b);
    case kOpDivide:
    // The smallest INTEGER divided by -1 is 2147483648, one more than the largest. The remainder
    // would be 0, but C leaves its computation undefined along with the quotient.
    case kOpModulo: return a == INT32_MIN && b == -1;
    case kOpPower: {
        // Bases 0, 1 and, below, -1 stay in range for any exponent. They have to leave here, since
        // the loop would otherwise run b times.
        if (b < 0 || a == 0 || a == 1)
            return false;
        if (a == -1)
            return false;
        // The base now has a magnitude of at least 2, so the range is left after at most 32
        // multiplications however large b is. 2 ** 31 is outside at its last step; (-2) ** 31 is
        // exactly the smallest INTEGER and fits. Stopping at once also keeps the 64-bit product
        // from overflowing.
        int64_t result = 1;
        for (int64_t k = 0; k < b; ++k) {
            result *= a;
            if (outside(result))
                return true;
        }
        return false;
    }
    case kOpEqual:
    case kOpNotEqual:
    case kOpGreater:
    case kOpLess:
    case kOpGreaterEqual:
    case kOpLessEqual:
    case kOpAnd:
    case kOpOr:
    case kOpNot:
    case kOpRange: return false;
    }
    return false;
}

void CFormulaOperator::KeepValue(const TypedValue& value) const {
    // The first value stays, and an empty one is not kept. A set bit therefore means that the
    // table has an entry with a value, which EvaluateInto counts on when it looks it up.
    if (HasBit(kValueKept) || value.IsEmpty())
        return;
    Model().FoldedValues()[this] = value;
    SetBit(kValueKept, true);
}

EvaluatedFormula CFormulaOperator::Evaluate(const FormulaTextContext& text) {
    EvaluatedFormula result;
    std::string composed;
    EvaluateInto(text, composed, result);
    // EvaluateInto leaves the text in the buffer it is given, not in the result; it is moved over
    // here, once, at the top of the chain.
    if (result.IsExpression())
        result.text = std::move(composed);
    return result;
}

bool CFormulaOperator::WantsText(const FormulaTextContext& text) const {
    // An operation that leaves the INTEGER range is written as its value. C
    // has no power operator: its text is a call, which no array extent or
    // other constant expression may hold, so a power of values known at
    // translation time is written as its value too.
    if (text.GetLanguage() == kLanguageNone || OverflowsInteger())
        return false;
    // With a domain parameter N of 8, N ** 2 is written as 64 in C and stays a power in Fortran.
    return GetCode() != kOpPower || text.GetLanguage() != kLanguageC || !IsConstant();
}

// Appends the operation's text to out and puts its value in result. On failure, or when the result
// is to be written as a plain constant, out is cut back to the length it came with, so a caller
// may have text of its own in front. An empty value in result means failure.
void CFormulaOperator::EvaluateInto(const FormulaTextContext& text, std::string& out, EvaluatedFormula& result) {
    result = EvaluatedFormula();
    result.context = &text;
    // Comparisons, logical operators and ranges end here with an empty value and without a
    // message.
    if (!IsDetermined() || !GetLeft() || !IsArithmeticCode(GetCode()))
        return;
    // A determined constant operation folds without a message, to the same
    // value every time.
    if (text.GetLanguage() == kLanguageNone && HasBit(kValueKept)) {
        // The shortcut serves a request for the value alone; with a language the operands still
        // have to be walked for their text.
        result.value = Model().FoldedValues().at(this);
        return;
    }
    // The text goes straight into `out`, so that a chain of operations is
    // written once, not once a level; it is taken back where the operation
    // turns out to have none.
    const bool wanted = WantsText(text);
    OperatorLayout layout;
    // An operation may want a text and still get no layout. Its operands are then evaluated for
    // their values, and nothing of them is written.
    const bool laid = wanted && LayOutOperator(text, GetCode(), GetType(), !GetRight(), layout);
    const size_t start = out.size();
    out += layout.prefix;
    EvaluatedFormula left;
    EvaluatedFormula right;
    // Operands are evaluated even when no text is wanted, because the fold needs their values.
    if (!EvaluateOperand(text, laid ? &layout : nullptr, false, *GetLeft(), out, left)) {
        out.resize(start);
        return;
    }
    out += layout.separator;
    if (GetRight() && !EvaluateOperand(text, laid ? &layout : nullptr, true, *GetRight(), out, right)) {
        out.resize(start);
        return;
    }
    out += layout.suffix;
    ++Model().OperandWalks();
    if (!Fold(GetCode(), left.value, right.value, result.value)) {
        ReportError(kMsgDivideByZero);
        // After a failed fold the value is emptied explicitly, as that is how the levels above
        // notice the failure and withdraw their own text.
        result.value = TypedValue();
        out.resize(start);
        return;
    }
    // An operation on an INTEGER IN parameter folds with a placeholder size. It is not constant,
    // so that value is not kept.
    if (IsConstant())
        KeepValue(result.value);
    // Two plain constants make another one: 2 * 3 is written as 6. One operand with a text of its
    // own, such as a named constant N, keeps the operation written out as N * 3.
    if (!wanted || (!left.IsExpression() && !(GetRight() && right.IsExpression()))) {
        out.resize(start);
        return;
    }
    // An operation without a text of its own, such as a unary plus, is an
    // empty expression.
    result.level = laid ? layout.level : kTextAtom;
}

// Evaluates one operand and, given a layout, writes it framed into out. An operand that is an
// operation is written straight into the shared buffer with a frame chosen beforehand; other
// operands, and guesses that prove wrong, are framed from their finished text. False means the
// operand has no value, and out is then as it was.
bool CFormulaOperator::EvaluateOperand(const FormulaTextContext& text, const OperatorLayout* layout, bool right,
                                       CFormula& operand, std::string& out, EvaluatedFormula& value) {
    std::string before;
    std::string after;
    const size_t start = out.size();
    auto* operation = DynCast<CFormulaOperator>(&operand);
    OperatorLayout inner;
    if (layout && operation && operation->WantsText(text) &&
        LayOutOperator(text, operation->GetCode(), operation->GetType(), !operation->GetRight(), inner)) {
        // An operation that has a text binds as its layout says and is of its
        // type: its text is written in place inside its frame.
        const ValueType type = operation->GetType();
        // The frame's opening part has to precede the operand's text, so it is chosen from the
        // level and type the operation is expected to have.
        FrameOperand(*layout, right, inner.level, type, before, after);
        out += before;
        // Marks where the operand's own text begins, after the opening part of the frame.
        const size_t own = out.size();
        operation->EvaluateInto(text, out, value);
        if (value.value.IsEmpty()) {
            out.resize(start);
            return false;
        }
        // The frame holds only if level and type came out as assumed. A constant folded from
        // literals, for example, is no expression and falls through to be framed again.
        if (value.IsExpression() && value.level == inner.level && value.value.GetTag() == type) {
            out += after;
            return true;
        }
        // Otherwise it is framed as what it turned out to be.
        if (value.IsExpression())
            value.text = out.substr(own);
        // The operand's text was saved into value just above; now the buffer can be cut back,
        // wrong frame included.
        out.resize(start);
    } else {
        // This text arrives in a string of its own and is copied into out below.
        value = operand.Evaluate(text);
        if (value.value.IsEmpty())
            return false;
    }
    // Without a layout the caller wants the value alone, and out stays untouched.
    if (!layout)
        return true;
    const OperandText placed = value.GetOperand();
    FrameOperand(*layout, right, placed.level, placed.type, before, after);
    out += before;
    out += placed.text;
    out += after;
    return true;
}

bool CFormulaOperator::IsConstant() const {
    // An answer given before the node is determined is computed afresh each time, because a name
    // counts as not constant until it is determined and may become constant later.
    if (HasBit(kConstantCached))
        return HasBit(kConstant);
    ++Model().OperandWalks();
    const bool constant = IsArithmeticCode(GetCode()) && GetLeft() && GetLeft()->IsConstant() &&
                          (!GetRight() || GetRight()->IsConstant());
    // Once determined, the operands' constancy is fixed; it is asked at
    // every level of a chain, which would make long chains quadratic.
    if (IsDetermined()) {
        SetBit(kConstant, constant);
        SetBit(kConstantCached, true);
    }
    return constant;
}

ValueType CFormulaOperator::GetType() const {
    if (!IsDetermined())
        return kTypeNone;
    // Comparisons, logical operators and ranges count as INTEGER whatever their operands are.
    if (!IsArithmeticCode(GetCode()))
        return kTypeInteger;
    // The operands' types are fixed once determined; the type is asked at
    // every level of a chain, which would make long chains quadratic.
    if (!HasBit(kTypeCached)) {
        const auto type = static_cast<std::uint16_t>(OperandsType());
        assert(type <= kTypeMask && "a type fits in its bits");
        // Clears the old type bits and sets the new type together with its flag in one store,
        // leaving the code and the operand bits as they are.
        SetSubclassBits(static_cast<std::uint16_t>((GetSubclassBits() & ~(kTypeMask << kTypeShift)) |
                                                   type << kTypeShift | kTypeCached));
    }
    return static_cast<ValueType>((GetSubclassBits() >> kTypeShift) & kTypeMask);
}

// Picks the wider operand type: INTEGER with REAL gives REAL, REAL with DOUBLE gives DOUBLE. An
// operand without a type leaves the operation without one, except that a DOUBLE left operand
// decides alone. A LOGICAL right operand gives no type unless the left one is DOUBLE.
ValueType CFormulaOperator::OperandsType() const {
    const ValueType left = GetLeft() ? GetLeft()->GetType() : kTypeNone;
    if (left == kTypeNone || left == kTypeDouble || !GetRight())
        return left;
    const ValueType right = GetRight()->GetType();
    switch (right) {
    case kTypeInteger: return left;
    case kTypeNone:
    case kTypeReal:
    case kTypeDouble: return right;
    case kTypeLogical: return kTypeNone;
    }
    return kTypeNone;
}

bool CFormulaOperator::CheckUsage(CDomainObject* domain, COperator* reader) {
    if (!IsDetermined())
        return false;
    // A range belongs to index ranges and domain conditions, which are never
    // read as values: read anywhere else, no program could compute it.
    if (GetCode() == kOpRange) {
        ReportError(kMsgCannotBeUsed, {"RANGE", ".."});
        // The failed state makes later questions for type or value treat the node as undetermined.
        SetDetermineState(kDetermineFailed);
        return false;
    }
    // A failure on the left ends the check, so the right operand's reads are then not recorded.
    if (GetLeft() && !GetLeft()->CheckUsage(domain, reader))
        return false;
    return !GetRight() || GetRight()->CheckUsage(domain, reader);
}

CVariableObject* CFormulaOperator::FindArrayVariable() const {
    // The left side is searched first, so the result is the first array in reading order.
    CVariableObject* variable = GetLeft() ? GetLeft()->FindArrayVariable() : nullptr;
    if (!variable && GetRight())
        variable = GetRight()->FindArrayVariable();
    return variable;
}

bool CFormulaOperator::CollectReductions(std::vector<CFormulaReductionFunction*>& list) {
    // Reductions are appended from right to left. The result tells whether the list holds
    // anything, which includes entries the caller had put there before.
    if (GetRight())
        GetRight()->CollectReductions(list);
    if (GetLeft())
        GetLeft()->CollectReductions(list);
    return !list.empty();
}

CFormula* CFormulaOperator::Clone(CScopeObject* scope) const {
    // The copy takes the code, the operands and the position. Cached type, constancy and value
    // stay behind, since the names may denote something else in the new scope.
    CFormulaOperator* clone =
        new (Model()) CFormulaOperator(GetCode(), CloneOf(GetLeft(), scope), CloneOf(GetRight(), scope));
    clone->CopyPosition(*this);
    return clone;
}

// --- Variables --------------------------------------------------------------

CIndexCondition* CFormulaVariable::AddIndexCondition(CScopeObject* scope, CFormula* formula) {
    CIndexCondition* condition = new (Model()) CIndexCondition(scope, formula);
    AddChild(condition);
    return condition;
}

// Index conditions are the only children of kind INDEX (8) of a variable node.
CIndexCondition* CFormulaVariable::FirstIndexCondition(ChildIterator& it) const {
    return static_cast<CIndexCondition*>(FirstChildOfKind(it, kKindIndexRef));
}

CIndexCondition* CFormulaVariable::NextIndexCondition(ChildIterator& it) const {
    return static_cast<CIndexCondition*>(NextChildOfKind(it, kKindIndexRef));
}

void CFormulaVariable::SetDeclaration(CVelixObject* declaration) { declaration_ = model_arena::HandleOf(declaration); }

bool CFormulaVariable::Resolve(CVelixObject* declared) {
    if (!declared)
        return false;
    // A function's name stands for its Result variable. The function itself
    // is not determined from here: inside its own body it is still in
    // progress, which is no cycle.
    if (CFunctionObject* function = DynCast<CFunctionObject>(declared))
        declared = function->GetResultVariable();
    // Recorded before the declaration is determined, so that ReportUntypedOperand can still name
    // its kind if that fails.
    SetDeclaration(declared);
    switch (declared->GetKind()) {
    case kKindDomain:
    case kKindIndex:
    case kKindDomainParameter:
    case kKindConstant:
    case kKindIterationIndex:
    case kKindVariable: return declared->Determine();
    default:
        // No value: refused below without determining it, so that a part
        // named inside its own body is no cycle either.
        return true;
    }
}

bool CFormulaVariable::CheckIndexConditions(CVariableObject* variable) {
    // The reference is the scope's, and may not have been met yet.
    if (CDomainRef* reference = variable->GetDomainRef())
        reference->Determine();
    // Stays empty for a variable without a domain, so the index conditions are then checked
    // against no index at all.
    std::vector<CIndexObject*> indexes;
    if (CDomainObject* domain = variable->GetDomain())
        domain->GetIndexes(indexes);
    std::vector<CIndexCondition*> earlier;
    int iterationCount = 0;
    bool ok = true;
    ChildIterator it;
    for (CIndexCondition* condition = FirstIndexCondition(it); condition; condition = NextIndexCondition(it)) {
        const bool checked = condition->Check(indexes, earlier, iterationCount);
        // A refused condition leaves a null in its place, so the positions in the list still match
        // the order of the conditions. The loop goes on after a failure, which lets each bad
        // condition get its own message.
        earlier.push_back(checked ? condition : nullptr);
        ok = checked && ok;
    }
    return ok;
}

bool CFormulaVariable::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    // Undefined names are the declaration checks' to report.
    if (!Resolve(GetIdentifierRef().GetObject()))
        return EndDetermine(false);
    // Set by Resolve just before, so there is a declaration to look at. For a function's name it
    // is the Result variable and takes the variable's branch below.
    CVelixObject* const declaration = GetDeclaration();
    bool ok = true;
    switch (declaration->GetKind()) {
    case kKindDomain:
        // Named by LEFT/RIGHT modifiers; anywhere else the usage check refuses it.
        break;
    case kKindIndex:
    case kKindDomainParameter:
    case kKindConstant:
    case kKindIterationIndex:
        // These names stand for a single value, so there is nothing an index condition could
        // select.
        if (HasIndexConditions(*this)) {
            ReportError(kMsgCannotHaveIndexes, {declaration->GetKindName(), GetName()});
            ok = false;
        }
        break;
    case kKindVariable: ok = CheckIndexConditions(Cast<CVariableObject>(declaration)); break;
    default:
        ReportError(kMsgCannotBeUsed, {declaration->GetKindName(), GetName()});
        ok = false;
        break;
    }
    if (!ok)
        return EndDetermine(false);
    return EndDetermine(DetermineChildren());
}

// Gives the value of a name as far as translation knows it: a domain parameter, a constant, or an
// INTEGER IN parameter. Other names are reported and leave the value empty.
EvaluatedFormula CFormulaVariable::Evaluate(const FormulaTextContext& text) {
    CVelixObject* const declaration = GetDeclaration();
    EvaluatedFormula result;
    result.context = &text;
    if (!IsDetermined() || !declaration)
        return result;
    switch (declaration->GetKind()) {
    case kKindDomainParameter: {
        CDomainParameter* parameter = Cast<CDomainParameter>(declaration);
        if (!parameter->Determine() || !parameter->GetValue())
            return result;
        result.value = TypedValue(parameter->GetValue()->GetValue());
        break;
    }
    case kKindConstant: {
        CConstant* constant = Cast<CConstant>(declaration);
        if (!constant->Determine())
            return result;
        result.value = constant->GetValue();
        break;
    }
    case kKindVariable: {
        const CVariableObject* variable = Cast<CVariableObject>(declaration);
        const bool integer = variable->GetType() == kTypeInteger;
        const bool inParameter = variable->GetParameterKind() == kParamIn;
        if (integer && inParameter) {
            // The value merely stands in for a size; the text below names the parameter itself, so
            // the generated program works with the real one.
            result.value = TypedValue(kRunTimeSizePlaceholder);
            break;
        }
        // The two tests are independent: a REAL variable that is no IN parameter gets both
        // messages.
        if (!integer)
            ReportError(kMsgBoundNotInteger, {GetName()});
        if (!inParameter)
            ReportError(kMsgCannotHaveIndexes, {" ", GetName()});
        return result;
    }
    default: ReportError(kMsgVariableInRange, {GetName()}); return result;
    }
    result.level = kTextAtom;
    // Without a language there is no text, though the level marks the result as coming from a
    // name.
    if (text.GetLanguage() != kLanguageNone)
        result.text = text.DeclarationName(*Cast<CVelixNamedObject>(declaration));
    return result;
}

bool CFormulaVariable::IsConstant() const {
    CVelixObject* const declaration = GetDeclaration();
    if (!IsDetermined() || !declaration)
        return false;
    // An IN parameter is left out although Evaluate gives it a value. That value is a placeholder,
    // and checks or folds that count on constants must not use it.
    return declaration->GetKind() == kKindDomainParameter || declaration->GetKind() == kKindConstant;
}

ValueType CFormulaVariable::GetType() const {
    CVelixObject* const declaration = GetDeclaration();
    if (!IsDetermined() || !declaration)
        return kTypeNone;
    switch (declaration->GetKind()) {
    case kKindIndex:
    case kKindDomainParameter:
    case kKindIterationIndex: return kTypeInteger;
    case kKindVariable: return Cast<CVariableObject>(declaration)->GetType();
    case kKindConstant: return Cast<CConstant>(declaration)->GetValue().GetTag();
    // A domain's name has no type, which is how it shows up as an untyped operand.
    default: return kTypeNone;
    }
}

// Checks the name as a value read at the points of the domain, and registers the reader with the
// variable. Each refusal marks the node failed, so that it gives no type or value afterwards.
bool CFormulaVariable::CheckUsage(CDomainObject* domain, COperator* reader) {
    CVelixObject* const declaration = GetDeclaration();
    if (!IsDetermined() || !declaration)
        return false;
    switch (declaration->GetKind()) {
    case kKindDomain:
        ReportError(kMsgCannotBeUsed, {"DOMAIN", GetName()});
        SetDetermineState(kDetermineFailed);
        return false;
    case kKindIndex:
        // An index has a value only while its domain is run through. A reader without a domain can
        // therefore use none.
        if (!domain || !domain->HasIndex(*Cast<CIndexObject>(declaration))) {
            ReportError(kMsgIndexUndefinedHere, {GetName()});
            SetDetermineState(kDetermineFailed);
            return false;
        }
        return true;
    case kKindVariable: {
        CVariableObject* variable = Cast<CVariableObject>(declaration);
        int stepBack = 0;
        CDomainObject* read = nullptr;
        // FindConditionDomain works out from the index conditions where the variable is read and
        // whether an earlier iteration step is meant. A null domain passes, as for a scalar.
        if (!FindConditionDomain(domain, this, read, stepBack) || (read && !read->Determine())) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
        if (stepBack) {
            // The previous step of an iteration lives in the variable's shadow.
            if (!variable->GetShadow()) {
                ReportError(kMsgNotIterated, {GetName()});
                SetDetermineState(kDetermineFailed);
                return false;
            }
            // The reader is registered with the shadow, so the read does not depend on the writers
            // of the variable's current step.
            variable = variable->GetShadow();
        }
        if (!variable->AddReader(read, reader, nullptr)) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
        return true;
    }
    default:
        // Constants, domain parameters and iteration counters are no data.
        return true;
    }
}

CVariableObject* CFormulaVariable::FindArrayVariable() const {
    CVelixObject* const declaration = GetDeclaration();
    CVariableObject* variable = DynCast<CVariableObject>(declaration);
    if (!variable)
        return nullptr;
    // A scalar does not count as an array variable, so callers go on searching.
    return variable->GetDomain() ? variable : nullptr;
}

CFormula* CFormulaVariable::Clone(CScopeObject* scope) const {
    CFormulaVariable* clone = new (Model()) CFormulaVariable();
    BindCloneName(*clone, scope);
    clone->CopyPosition(*this);
    return clone;
}

void ReportUntypedOperand(const CFormula& formula) {
    // Down along the operands that have no type, to the one that has none of
    // its own; a walk, not a recursion, since operator chains are long.
    const CFormula* node = &formula;
    for (;;) {
        const CFormula* next = nullptr;
        if (const auto* op = DynCast<CFormulaOperator>(node)) {
            for (const CFormula* operand : {op->GetLeft(), op->GetRight()}) {
                // The first operand without a type is followed, left before right. In (a + D) * 2
                // with a REAL variable a and a domain D, the walk goes from the product to the sum
                // to D and reports there. If both operands have a type and the operation still has
                // none, the operator itself is reported.
                if (operand && operand->GetType() == kTypeNone) {
                    next = operand;
                    break;
                }
            }
        } else if (const auto* reduction = DynCast<CFormulaReductionFunction>(node)) {
            CVelixObject::ChildIterator it;
            const CActualParameter* argument = reduction->FirstArgument(it);
            // A reduction takes its type from its first argument, so a missing type is looked for
            // there.
            next = argument ? argument->GetFormula() : nullptr;
        }
        if (!next)
            break;
        node = next;
    }
    if (const auto* variable = DynCast<CFormulaVariable>(node)) {
        const CVelixObject* declaration = variable->GetDeclaration();
        // An undeclared name has no kind to show, so the node's own kind takes its place.
        node->ReportError(kMsgCannotBeUsed,
                          {declaration ? declaration->GetKindName() : node->GetKindName(), variable->GetName()});
    } else if (Isa<CFormulaLRFunction>(node)) {
        node->ReportError(kMsgReservedWord, {node->GetName()});
    } else {
        node->ReportError(kMsgCannotBeUsed, {node->GetKindName(), node->GetName()});
    }
}

// --- Function calls ---------------------------------------------------------

CFormulaFunction::CFormulaFunction(CScopeObject* scope, ObjectKind kind) : CNamedFormula(kind) {
    if (!scope)
        return;
    CPartObject* part = DynCast<CPartObject>(scope);
    // The scope may be a part itself or lie inside one. Without a scope no part is set, and
    // BindCall then records no call site.
    part_ = part ? part : scope->GetEnclosingPart();
}

CActualParameter* CFormulaFunction::AddArgument(CFormula* formula, ParameterKind parameterKind, CDomainObject* domain) {
    CActualParameter* argument = new (Model()) CActualParameter(formula, parameterKind, domain);
    AddChild(argument);
    return argument;
}

CActualParameter* CFormulaFunction::FirstArgument(ChildIterator& it) const {
    return DynCast<CActualParameter>(FirstChildOfKind(it, kKindActualParameter));
}

CActualParameter* CFormulaFunction::NextArgument(ChildIterator& it) const {
    return DynCast<CActualParameter>(NextChildOfKind(it, kKindActualParameter));
}

bool CFormulaFunction::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    CVelixObject* callee = GetIdentifierRef().GetObject();
    // An undefined name fails without a message here, as it does for a variable.
    if (!callee)
        return EndDetermine(false);
    if (callee->GetKind() != kKindFunction && callee->GetKind() != kKindExternalFunction) {
        ReportError(kMsgNotFunction, {callee->GetKindName(), GetName()});
        callee_ = nullptr;
        return EndDetermine(false);
    }
    // The callee is not determined from here, so a function called inside its own body makes no
    // cycle.
    callee_ = callee;
    return EndDetermine(DetermineChildren());
}

EvaluatedFormula CFormulaFunction::Evaluate(const FormulaTextContext& text) {
    EvaluatedFormula result;
    result.context = &text;
    // The generated program makes the call; nothing is folded.
    if (IsDetermined())
        ReportError(kMsgCallNotAllowed);
    return result;
}

ValueType CFormulaFunction::GetType() const {
    if (!IsDetermined() || !callee_)
        return kTypeNone;
    ValueType type = kTypeNone;
    if (const auto* external = DynCast<CExternalFunction>(callee_))
        type = external->GetResultType();
    else if (const auto* function = DynCast<CFunctionObject>(callee_))
        type = function->GetResultVariable()->GetType();
    // A function that declares no result type counts as REAL.
    return type == kTypeNone ? kTypeReal : type;
}

bool CFormulaFunction::BindCall(CDomainObject* domain, COperator* reader) {
    if (!IsDetermined())
        return false;
    // The call site is recorded before the arguments are bound, so the part knows of the call even
    // when an argument is refused.
    if (part_)
        part_->GetCallSites().push_back(CallSite{nullptr, this, reader});
    bool ok = true;
    ChildIterator it;
    // Bind stands before the conjunction with ok, so each argument is bound and reported even
    // after an earlier one has failed.
    for (CActualParameter* argument = FirstArgument(it); argument; argument = NextArgument(it))
        ok = argument->Bind(domain, reader) && ok;
    if (!ok)
        SetDetermineState(kDetermineFailed);
    return ok;
}

bool CFormulaFunction::CheckUsage(CDomainObject* domain, COperator* reader) { return BindCall(domain, reader); }

CVariableObject* CFormulaFunction::FindArrayVariable() const {
    ChildIterator it;
    for (CActualParameter* argument = FirstArgument(it); argument; argument = NextArgument(it)) {
        CFormula* formula = argument->GetFormula();
        if (CVariableObject* variable = formula ? formula->FindArrayVariable() : nullptr)
            return variable;
    }
    return nullptr;
}

bool CFormulaFunction::CollectReductions(std::vector<CFormulaReductionFunction*>& list) {
    ChildIterator it;
    for (CActualParameter* argument = FirstArgument(it); argument; argument = NextArgument(it)) {
        if (CFormula* formula = argument->GetFormula())
            formula->CollectReductions(list);
    }
    return !list.empty();
}

CScopeObject* CFormulaFunction::GetPartScope() const { return part_; }

// The common end of cloning for calls: gives the new node its name in the target scope and this
// node's position.
CFormula* CFormulaFunction::Completed(CFormulaFunction* clone, CScopeObject* scope) const {
    BindCloneName(*clone, scope);
    clone->CopyPosition(*this);
    return clone;
}

CFormula* CFormulaFunction::Clone(CScopeObject* scope) const {
    return Completed(new (Model()) CFormulaFunction(GetPartScope()), scope);
}

// --- Reductions -------------------------------------------------------------

const char* CFormulaReductionFunction::GetName() const { return GetReductionName(reductionId_); }

CDomainObject* CFormulaReductionFunction::GetDomain() const { return domainRef_ ? domainRef_->GetDomain() : nullptr; }

bool CFormulaReductionFunction::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    // A bad domain does not end the check; the argument is still determined below, so errors in
    // both are reported.
    bool ok = domainRef_ && domainRef_->Determine();
    ChildIterator it;
    CActualParameter* argument = FirstArgument(it);
    if (!argument) {
        ReportError(kMsgReductionArgument);
        return EndDetermine(false);
    }
    ok = argument->Determine() && ok;
    return EndDetermine(ok);
}

ValueType CFormulaReductionFunction::GetType() const {
    if (!IsDetermined())
        return kTypeNone;
    ChildIterator it;
    CActualParameter* argument = FirstArgument(it);
    // A reduction has the type of what it reduces: over an INTEGER argument it is INTEGER.
    return argument && argument->GetFormula() ? argument->GetFormula()->GetType() : kTypeNone;
}

bool CFormulaReductionFunction::CheckUsage(CDomainObject* domain, COperator* reader) {
    if (!IsDetermined())
        return false;
    // With an operator running over i and a reduction over j, the argument is read at pairs of i
    // and j, so the two domains are joined. An operator without a domain leaves the reduction's
    // own.
    CDomainObject* reduced = GetDomain();
    // The reduction runs at every point of the operator's domain.
    CDomainObject* read = domain ? CDomainObject::Sum(reduced, domain, true) : reduced;
    ChildIterator it;
    CActualParameter* argument = FirstArgument(it);
    // Binds the argument directly rather than through BindCall: a reduction calls no part, so no
    // call site is recorded.
    bool ok = argument && argument->Bind(read, reader);
    // A reduction over a conditional domain reads what its conditions read,
    // at its points within the operator's: a condition may name the
    // operator's indexes.
    if (reduced && read)
        ok = reduced->RecordConditionUse(reader, read) && ok;
    if (!ok)
        SetDetermineState(kDetermineFailed);
    return ok;
}

bool CFormulaReductionFunction::CollectReductions(std::vector<CFormulaReductionFunction*>& list) {
    // The argument is not searched, so a reduction nested in this one is not added to the list
    // here.
    list.push_back(this);
    return true;
}

CFormula* CFormulaReductionFunction::Clone(CScopeObject* scope) const {
    auto* clone = new (Model()) CFormulaReductionFunction(GetPartScope(), reductionId_);
    // The copy shares the domain reference instead of getting one for the new scope.
    clone->SetDomainRef(domainRef_);
    return Completed(clone, scope);
}

// --- Arithmetic built-ins ---------------------------------------------------

const char* CFormulaArithmeticFunction::GetName() const { return GetArithmeticName(functionId_); }

bool CFormulaArithmeticFunction::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    // The table holds no callee to resolve; the argument count is checked
    // here, since neither language would take a call with another one.
    int least = 1;
    int most = 1;
    GetArithmeticArity(functionId_, least, most);
    // Just the number is used here; the types themselves are not settled until the arguments are
    // determined below.
    const int count = static_cast<int>(GetArgumentTypes().size());
    if (count < least || (most != kUnboundedArguments && count > most)) {
        if (least == 1 && most == 1)
            ReportError(kMsgOneArgument, {GetName()});
        else
            ReportError(kMsgFunctionArgumentCount, {GetName(), most == least ? "2" : "2 or more"});
        return EndDetermine(false);
    }
    // The order matters: CheckArguments asks the arguments for values and types, which they have
    // only once determined.
    return EndDetermine(DetermineChildren() && CheckArguments());
}

bool CFormulaArithmeticFunction::CheckArguments() const {
    std::vector<double> values;
    bool known = true;
    ChildIterator it;
    for (CActualParameter* argument = FirstArgument(it); argument; argument = NextArgument(it)) {
        // ON passes a whole array, which neither language's function takes.
        if (argument->GetDomain()) {
            argument->ReportError(kMsgBuiltinArrayArgument, {GetName()});
            return false;
        }
        CFormula* formula = argument->GetFormula();
        const TypedValue value = formula && formula->IsConstant() ? formula->EvaluateValue() : TypedValue();
        // One unknown value rules out the trial computation, but the loop goes on, because a whole
        // array passed in a later argument still has to be refused.
        known = known && !value.IsEmpty();
        values.push_back(value.ToDouble());
    }
    if (!known)
        return true;
    // gfortran computes such a call while it compiles and refuses one
    // without a value, where C would give the program a NaN or infinity.
    const std::vector<ValueType> types = GetArgumentTypes();
    // The call is tried with the argument and result types the program will use, so an overflow is
    // judged by the result's type rather than by the DOUBLE values collected here.
    switch (EvaluateConstantCall(functionId_, GetArithmeticArgumentType(functionId_, types),
                                 GetArithmeticResultType(functionId_, types), values)) {
    case ConstantCallOutcome::kValue: return true;
    case ConstantCallOutcome::kDivideByZero: ReportError(kMsgDivideByZero); return false;
    case ConstantCallOutcome::kOutsideDomain: ReportError(kMsgOutsideFunctionDomain, {GetName()}); return false;
    case ConstantCallOutcome::kOverflow: ReportError(kMsgCannotConvert); return false;
    }
    return false;
}

ValueType CFormulaArithmeticFunction::GetType() const {
    return IsDetermined() ? GetArithmeticResultType(functionId_, GetArgumentTypes()) : kTypeNone;
}

std::vector<ValueType> CFormulaArithmeticFunction::GetArgumentTypes() const {
    std::vector<ValueType> types;
    ChildIterator it;
    // An argument without a formula still takes its place with no type, so positions and count
    // stay right.
    for (CActualParameter* a = FirstArgument(it); a; a = NextArgument(it))
        types.push_back(a->GetFormula() ? a->GetFormula()->GetType() : kTypeNone);
    return types;
}

CFormula* CFormulaArithmeticFunction::Clone(CScopeObject* scope) const {
    return Completed(new (Model()) CFormulaArithmeticFunction(GetPartScope(), functionId_), scope);
}

// --- LEFT and RIGHT ---------------------------------------------------------

const char* CFormulaLRFunction::GetName() const { return GetLRName(which_); }

bool CFormulaLRFunction::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    ChildIterator it;
    CActualParameter* argument = FirstArgument(it);
    // The second call continues the same iteration: exactly one argument is accepted, and both
    // none and two are refused.
    if (!argument || NextArgument(it)) {
        ReportError(kMsgOneArgument, {GetName()});
        return EndDetermine(false);
    }
    if (!argument->Determine())
        return EndDetermine(false);
    CFormula* formula = argument->GetFormula();
    const TypedValue value = formula ? formula->EvaluateValue() : TypedValue();
    // One test refuses both a value of another type and a formula without a value.
    if (value.GetTag() != kTypeInteger) {
        argument->ReportError(kMsgIntegerValue);
        return EndDetermine(false);
    }
    amount_ = value.ToInteger();
    return EndDetermine(true);
}

bool CFormulaLRFunction::CheckUsage(CDomainObject*, COperator*) {
    // Only domain modifiers take LEFT and RIGHT, and those are never checked
    // as reads; wherever else one stands it is reported, however far its
    // formula was determined before.
    if (GetDetermineState() == kDetermineFailed)
        return false;
    ReportError(kMsgReservedWord, {GetName()});
    // The failed state also keeps a second check of the same node from repeating the message.
    SetDetermineState(kDetermineFailed);
    return false;
}

CFormula* CFormulaLRFunction::Clone(CScopeObject* scope) const {
    return Completed(new (Model()) CFormulaLRFunction(GetPartScope(), which_), scope);
}
