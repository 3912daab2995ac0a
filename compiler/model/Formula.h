#pragma once
// Expression trees: operands and arguments are children of their node, so
// deleting the root deletes the tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/FormulaText.h"
#include "model/ReductionId.h"
#include "model/TypedValue.h"
#include "model/VelixObject.h"

class CActualParameter;
class CDomainObject;
class CDomainRef;
class CIndexCondition;
class CPartObject;
class CScopeObject;
class CVelixConst;

enum FormulaOperatorCode {
    kOpAdd = 0,
    kOpSubtract = 1,
    kOpDivide = 2,
    kOpModulo = 3,
    kOpMultiply = 4,
    kOpPower = 5,
    kOpEqual = 6,
    kOpNotEqual = 7,
    kOpGreater = 8,
    kOpLess = 9,
    kOpGreaterEqual = 10,
    kOpLessEqual = 11,
    kOpAnd = 12,
    kOpOr = 13,
    kOpNot = 14,
    kOpRange = 15,
};

// The result of evaluating a formula: the compile-time value (empty when not
// known), the text in the target language and its precedence level.
struct EvaluatedFormula {
    // -1 a compile-time constant, whose text is made on demand; otherwise a
    // TextLevel: 0 an atom, 1 multiplicative, 2 additive.
    static constexpr int kLevelConstant = -1;

    TypedValue value;
    std::string text;
    int level = kLevelConstant;
    // The context the text is for; a constant's text is made in it. It must
    // outlive the result.
    const FormulaTextContext* context = &PlainFormulaText(kLanguageNone);

    bool IsExpression() const { return level != kLevelConstant; }
    // The text; for a constant the context's text of the value.
    void GetText(std::string& out) const;
    // The text with the level at which it binds.
    OperandText GetOperand() const;
};

class CFormulaReductionFunction;
class COperator;
class CVariableObject;

class CFormula : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) { return IsFormulaKind(kind); }

    explicit CFormula(ObjectKind kind) : CVelixObject(kind) {}

    // Compile-time value and, for a target language, the text. An
    // undetermined node gives an empty result.
    virtual EvaluatedFormula Evaluate(const FormulaTextContext& text) { return EvaluatedFormula(); }
    // The compile-time value alone (empty when not known).
    TypedValue EvaluateValue() { return Evaluate(PlainFormulaText(kLanguageNone)).value; }
    // The value is known at compile time.
    virtual bool IsConstant() const { return false; }
    // 0 none, 1 REAL, 2 INTEGER, 3 DOUBLE, 4 LOGICAL.
    virtual ValueType GetType() const { return kTypeNone; }
    // Checks the formula as read by an operator working on a domain (null
    // for a scalar operator) and registers the reads.
    virtual bool CheckUsage(CDomainObject* domain, COperator* reader) { return IsDetermined(); }
    // The first variable defined on a domain that the formula names, or null.
    virtual CVariableObject* FindArrayVariable() const { return nullptr; }
    // Appends the reductions of the formula; answers whether the list is not empty.
    virtual bool CollectReductions(std::vector<CFormulaReductionFunction*>& list) { return !list.empty(); }
    // An undetermined copy whose names are identifiers of the scope.
    virtual CFormula* Clone(CScopeObject* scope) const { return nullptr; }
};

// Reports, at the operand that has no value of its own (a domain or LEFT
// named inside an operation, say), why a determined formula has no type.
void ReportUntypedOperand(const CFormula& formula);

// A node that carries a name, bound into the identifier map of its scope.
class CNamedFormula : public CFormula {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindFormulaVariable || IsFormulaFunctionKind(kind); }

    explicit CNamedFormula(ObjectKind kind) : CFormula(kind) {}

    const char* GetName() const override { return identifier_.GetName(); }
    const IdentifierRef& GetIdentifierRef() const { return identifier_; }
    // Binds the name; the entry's first object becomes this node when it has none.
    void SetIdentifier(IdentifierEntry* entry);

protected:
    // Binds the clone to the name in the scope: the entry that the name
    // finds there or outward, else a new one of the scope.
    void BindCloneName(CNamedFormula& clone, CScopeObject* scope) const;

private:
    IdentifierRef identifier_;
};

class CFormulaValue : public CFormula {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindFormulaValue; }

    CFormulaValue() : CFormula(kKindFormulaValue) {}
    explicit CFormulaValue(CVelixConst* literal) : CFormula(kKindFormulaValue), value_(literal) {}

    // The literal is pooled in the program scope, not owned.
    CVelixConst* GetValue() const { return value_; }
    void SetValue(CVelixConst* literal) { value_ = literal; }

    EvaluatedFormula Evaluate(const FormulaTextContext& text) override;
    bool IsConstant() const override { return value_ != nullptr; }
    ValueType GetType() const override;
    CFormula* Clone(CScopeObject* scope) const override;

private:
    CVelixConst* value_ = nullptr;
};

class CFormulaOperator : public CFormula {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindFormulaOperator; }

    explicit CFormulaOperator(int code) : CFormula(kKindFormulaOperator) { SetCode(code); }
    // Takes the position of the left operand.
    CFormulaOperator(int code, CFormula* left, CFormula* right);
    ~CFormulaOperator() override;
    // The right operand becomes a new value node of the literal, placed at the
    // left operand.
    static CFormulaOperator* CFormulaOperatorWithValue(int code, CFormula* left, CVelixConst* literal);

    // The operands, then a divisor that is a constant zero.
    bool Determine() override;

    int GetCode() const { return GetSubclassBits() & kCodeMask; }
    // The operands are the node's children: the left one first.
    CFormula* GetLeft() const;
    // Null for a unary operator, which keeps its operand on the left.
    CFormula* GetRight() const;
    // Operands become children, the left one before the right one; null
    // forgets an operand that was taken out of the children.
    void SetLeft(CFormula* left);
    void SetRight(CFormula* right);

    // Folds arithmetic (codes 0 to 5) over compile-time operands; a zero
    // divisor reports "Divide by zero" here and leaves the value empty.
    EvaluatedFormula Evaluate(const FormulaTextContext& text) override;
    bool IsConstant() const override;
    ValueType GetType() const override;
    bool CheckUsage(CDomainObject* domain, COperator* reader) override;
    CVariableObject* FindArrayVariable() const override;
    bool CollectReductions(std::vector<CFormulaReductionFunction*>& list) override;
    CFormula* Clone(CScopeObject* scope) const override;

    // The value of an arithmetic code applied to a and b (b empty for a unary
    // minus); false when it cannot be computed.
    static bool Fold(int code, const TypedValue& a, const TypedValue& b, TypedValue& result);
    // A constant INTEGER operation whose exact result lies outside the
    // INTEGER range, which the fold wraps: the target's compiler would refuse
    // the text or take it as undefined, so it is written as the folded value.
    bool OverflowsInteger() const;

private:
    // The arithmetic type from the operands.
    ValueType OperandsType() const;
    // Whether the text of the operation in the language may be an expression
    // (it is one where an operand is).
    bool WantsText(const FormulaTextContext& text) const;
    // Evaluate, with the text of an expression appended to `out` and not
    // kept in the result.
    void EvaluateInto(const FormulaTextContext& text, std::string& out, EvaluatedFormula& result);
    // Evaluates an operand into `value` and, for an operation laid out so
    // (null when it wants no text), appends its text framed for its side.
    // False, with nothing appended, when the operand has no value.
    static bool EvaluateOperand(const FormulaTextContext& text, const OperatorLayout* layout, bool right,
                                CFormula& operand, std::string& out, EvaluatedFormula& value);
    // Keeps the value of a determined constant operation aside once folded,
    // so that asking it again at every level of a long chain walks no
    // operands.
    void KeepValue(const TypedValue& value) const;
    // Forgets what was worked out from the operands.
    void ForgetOperands();

    // An expression per operator in a large source: the code, the operands
    // present, the arithmetic type and constancy once asked and whether the
    // value is kept aside live in the base's bits, the operands in its
    // children.
    static constexpr std::uint16_t kCodeMask = 0x1f;
    static constexpr unsigned kTypeShift = 5;
    static constexpr std::uint16_t kTypeMask = 0x7;
    static constexpr std::uint16_t kTypeCached = 1u << 8;
    static constexpr std::uint16_t kHasLeft = 1u << 9;
    static constexpr std::uint16_t kHasRight = 1u << 10;
    static constexpr std::uint16_t kConstantCached = 1u << 11;
    static constexpr std::uint16_t kConstant = 1u << 12;
    static constexpr std::uint16_t kValueKept = 1u << 13;
    void SetCode(int code);
    bool HasBit(std::uint16_t bit) const { return (GetSubclassBits() & bit) != 0; }
    void SetBit(std::uint16_t bit, bool on) const {
        SetSubclassBits(static_cast<std::uint16_t>(on ? GetSubclassBits() | bit : GetSubclassBits() & ~bit));
    }
};

class CFormulaVariable : public CNamedFormula {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindFormulaVariable; }

    CFormulaVariable() : CNamedFormula(kKindFormulaVariable) {}

    // Resolves the name and checks the index conditions.
    bool Determine() override;
    EvaluatedFormula Evaluate(const FormulaTextContext& text) override;
    bool IsConstant() const override;
    ValueType GetType() const override;
    bool CheckUsage(CDomainObject* domain, COperator* reader) override;
    CVariableObject* FindArrayVariable() const override;
    // The same name without the index conditions.
    CFormula* Clone(CScopeObject* scope) const override;

    // The object the name resolves to, null until determined.
    CVelixObject* GetDeclaration() const { return static_cast<CVelixObject*>(model_arena::Resolve(declaration_)); }
    void SetDeclaration(CVelixObject* declaration);

    // Index conditions are children, in source order.
    CIndexCondition* AddIndexCondition(CScopeObject* scope, CFormula* formula);
    CIndexCondition* FirstIndexCondition(ChildIterator& it) const;
    CIndexCondition* NextIndexCondition(ChildIterator& it) const;

    // The domain of the variable's points that this node reads when an
    // operator runs over operatorDomain (null for a scalar operator); null
    // after an error. stepBack tells whether a condition reads the previous
    // step of an enclosing iteration.
    static CDomainObject* GetConditionDomain(CDomainObject* operatorDomain, CFormulaVariable* formula, int& stepBack);
    // The same, telling a failure (false) from a scalar read (true, null).
    static bool FindConditionDomain(CDomainObject* operatorDomain, CFormulaVariable* formula, CDomainObject*& result,
                                    int& stepBack);

private:
    // The declared object as the node sees it: a FUNCTION stands for its
    // Result variable.
    bool Resolve(CVelixObject* declared);
    bool CheckIndexConditions(CVariableObject* variable);

    // A large source reads variables hundreds of thousands of times: the
    // declaration is an arena handle that fills the word of the name's
    // handle.
    std::uint32_t declaration_ = 0;
};

class CFormulaFunction : public CNamedFormula {
public:
    static bool HasKind(ObjectKind kind) { return IsFormulaFunctionKind(kind); }

    // Records as part the scope itself when it is a part or function, else
    // the part enclosing it.
    explicit CFormulaFunction(CScopeObject* scope) : CFormulaFunction(scope, kKindFormulaFunction) {}

    // Resolves the callee and determines the arguments.
    bool Determine() override;
    // Calls are never folded: message 41.
    EvaluatedFormula Evaluate(const FormulaTextContext& text) override;
    ValueType GetType() const override;
    bool CheckUsage(CDomainObject* domain, COperator* reader) override;
    CVariableObject* FindArrayVariable() const override;
    bool CollectReductions(std::vector<CFormulaReductionFunction*>& list) override;
    // The same call without its arguments.
    CFormula* Clone(CScopeObject* scope) const override;

    // FUNCTION or EXTERNAL FUNCTION, null until determined.
    CVelixObject* GetCallee() const { return callee_; }
    void SetCallee(CVelixObject* callee) { callee_ = callee; }
    CPartObject* GetPart() const { return part_; }
    // Arguments are children, in order.
    CActualParameter* AddArgument(CFormula* formula, ParameterKind parameterKind, CDomainObject* domain);
    CActualParameter* FirstArgument(ChildIterator& it) const;
    CActualParameter* NextArgument(ChildIterator& it) const;

protected:
    CFormulaFunction(CScopeObject* scope, ObjectKind kind);

    // The part of the call as the scope of a clone, which keeps it.
    CScopeObject* GetPartScope() const;
    // Completes a clone of this call: same name and position.
    CFormula* Completed(CFormulaFunction* clone, CScopeObject* scope) const;
    // Registers the call with its part and binds every argument.
    bool BindCall(CDomainObject* domain, COperator* reader);

private:
    CVelixObject* callee_ = nullptr;
    CPartObject* part_ = nullptr;
};

class CFormulaReductionFunction : public CFormulaFunction {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindReductionFunction; }

    CFormulaReductionFunction(CScopeObject* scope, ReductionId reductionId)
        : CFormulaFunction(scope, kKindReductionFunction), reductionId_(reductionId) {}

    // The table name.
    const char* GetName() const override;
    bool Determine() override;
    ValueType GetType() const override;
    // The argument is read on the reduction's domain summed with the operator's.
    bool CheckUsage(CDomainObject* domain, COperator* reader) override;
    bool CollectReductions(std::vector<CFormulaReductionFunction*>& list) override;
    CFormula* Clone(CScopeObject* scope) const override;

    // The domain to reduce over; the reference belongs to its scope.
    CDomainRef* GetDomainRef() const { return domainRef_; }
    void SetDomainRef(CDomainRef* domainRef) { domainRef_ = domainRef; }
    // The domain the reference resolves to, or null.
    CDomainObject* GetDomain() const;
    ReductionId GetReductionId() const { return reductionId_; }

private:
    CDomainRef* domainRef_ = nullptr;
    ReductionId reductionId_;
};

class CFormulaArithmeticFunction : public CFormulaFunction {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindArithmeticFunction; }

    CFormulaArithmeticFunction(CScopeObject* scope, int functionId)
        : CFormulaFunction(scope, kKindArithmeticFunction), functionId_(functionId) {}

    // The table name.
    const char* GetName() const override;
    bool Determine() override;
    // The result type for the types of the arguments.
    ValueType GetType() const override;
    CFormula* Clone(CScopeObject* scope) const override;

    int GetFunctionId() const { return functionId_; }
    // The types of the arguments' formulas, in order (0 for one without).
    std::vector<ValueType> GetArgumentTypes() const;

private:
    // Each argument is one value, and a call of values all known at
    // translation time has a value of its type.
    bool CheckArguments() const;

    int functionId_;
};

enum LRWhich { kLRLeft = 0, kLRRight = 1 };

class CFormulaLRFunction : public CFormulaFunction {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindLRFunction; }

    CFormulaLRFunction(CScopeObject* scope, int which) : CFormulaFunction(scope, kKindLRFunction), which_(which) {}

    // LEFT or RIGHT.
    const char* GetName() const override;
    // One INTEGER constant argument, which becomes the amount.
    bool Determine() override;
    ValueType GetType() const override { return kTypeNone; }
    // LEFT and RIGHT belong in domain modifiers only: message 5 here.
    bool CheckUsage(CDomainObject* domain, COperator* reader) override;
    CFormula* Clone(CScopeObject* scope) const override;

    int GetWhich() const { return which_; }
    int GetAmount() const { return amount_; }
    void SetAmount(int amount) { amount_ = amount; }

private:
    int which_;
    int amount_ = 0;
};
