#pragma once
// Expression trees: operands and arguments are children of their node, so
// deleting the root deletes the tree.
#include <string>

#include "model/TypedValue.h"
#include "model/VelixObject.h"

class CActualParameter;
class CDomainObject;
class CDomainRef;
class CIndexCondition;
class COperator;
class CPartObject;
class CScopeObject;
class CVelixConst;

// The output language a formula's text is made for.
enum FormulaLanguage {
    kLanguageNone = 0,
    kLanguageC = 1,
    kLanguageFortran = 2,
};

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
    // -1 a compile-time constant, 0 an atom, 1 multiplicative, 2 additive.
    static constexpr int kLevelConstant = -1;

    TypedValue value;
    std::string text;
    int level = kLevelConstant;

    bool IsExpression() const { return level != kLevelConstant; }
};

class CFormula : public CVelixObject {
public:
    explicit CFormula(int kind) : CVelixObject(kind) {}

    // Compile-time value and, for a target language, the text.
    virtual EvaluatedFormula Evaluate(int language) { return EvaluatedFormula(); }
    // The value is known at compile time.
    virtual bool IsConstant() const { return false; }
    // 0 none, 1 REAL, 2 INTEGER, 3 DOUBLE, 4 LOGICAL.
    virtual int GetType() const { return kTypeNone; }
    // Checks the formula as read by an operator working on the domain and
    // registers the reads; a node without reads only needs to be determined.
    virtual bool CheckUsage(CDomainObject* domain, COperator* op) { return IsDetermined(); }
};

// A node that carries a name, bound into the identifier map of its scope.
class CNamedFormula : public CFormula {
public:
    explicit CNamedFormula(int kind) : CFormula(kind) {}

    const char* GetName() const override { return identifier_.GetName(); }
    const IdentifierRef& GetIdentifierRef() const { return identifier_; }
    // Binds the name; the entry's first object becomes this node when it has none.
    void SetIdentifier(IdentifierEntry* entry);

private:
    IdentifierRef identifier_;
};

class CFormulaValue : public CFormula {
public:
    CFormulaValue() : CFormula(kKindFormulaValue) {}
    explicit CFormulaValue(CVelixConst* literal) : CFormula(kKindFormulaValue), value_(literal) {}

    // The literal is pooled in the program scope, not owned.
    CVelixConst* GetValue() const { return value_; }
    void SetValue(CVelixConst* literal) { value_ = literal; }

    EvaluatedFormula Evaluate(int language) override;
    bool IsConstant() const override { return value_ != nullptr; }
    int GetType() const override;

private:
    CVelixConst* value_ = nullptr;
};

class CFormulaOperator : public CFormula {
public:
    explicit CFormulaOperator(int code) : CFormula(kKindFormulaOperator), code_(code) {}
    // Takes the position of the left operand.
    CFormulaOperator(int code, CFormula* left, CFormula* right);
    // The right operand becomes a new value node of the literal, placed at the
    // left operand.
    static CFormulaOperator* CFormulaOperatorWithValue(int code, CFormula* left, CVelixConst* literal);

    int GetCode() const { return code_; }
    CFormula* GetLeft() const { return left_; }
    // Null for a unary operator, which keeps its operand on the left.
    CFormula* GetRight() const { return right_; }
    // Operands become children.
    void SetLeft(CFormula* left);
    void SetRight(CFormula* right);

    // Folds arithmetic (codes 0 to 5) over compile-time operands; a zero
    // divisor reports "Divide by zero" here and leaves the value empty.
    EvaluatedFormula Evaluate(int language) override;
    bool IsConstant() const override;
    int GetType() const override;
    // The value of an arithmetic code applied to a and b (b empty for a unary
    // minus); false when it cannot be computed.
    static bool Fold(int code, const TypedValue& a, const TypedValue& b, TypedValue& result);

private:
    CFormula* left_ = nullptr;
    CFormula* right_ = nullptr;
    int code_;
};

class CFormulaVariable : public CNamedFormula {
public:
    CFormulaVariable() : CNamedFormula(kKindFormulaVariable) {}

    // Resolves the name; a variable's index conditions are checked here.
    bool Determine() override;
    // Domain parameters and constants fold; IN parameters stand for a
    // placeholder size; anything else cannot be a compile-time value.
    EvaluatedFormula Evaluate(int language) override;
    bool IsConstant() const override;
    int GetType() const override;

    // The object the name resolves to, null until determined.
    CVelixObject* GetDeclaration() const { return declaration_; }
    void SetDeclaration(CVelixObject* declaration) { declaration_ = declaration; }

    // Index conditions are children, in source order.
    CIndexCondition* AddIndexCondition(CScopeObject* scope, CFormula* formula);
    CIndexCondition* FirstIndexCondition(ChildIterator& it) const;
    CIndexCondition* NextIndexCondition(ChildIterator& it) const;

private:
    CVelixObject* declaration_ = nullptr;
};

class CFormulaFunction : public CNamedFormula {
public:
    // Records as part the scope itself when it is a part or function, else
    // the part enclosing it.
    explicit CFormulaFunction(CScopeObject* scope) : CFormulaFunction(scope, kKindFormulaFunction) {}

    // FUNCTION or EXTERNAL FUNCTION, null until determined.
    CVelixObject* GetCallee() const { return callee_; }
    void SetCallee(CVelixObject* callee) { callee_ = callee; }
    CPartObject* GetPart() const { return part_; }
    // Calls are never folded.
    EvaluatedFormula Evaluate(int language) override;
    // Arguments are children, in order.
    CActualParameter* AddArgument(CFormula* formula, int parameterKind, CDomainObject* domain);

protected:
    CFormulaFunction(CScopeObject* scope, int kind);

private:
    CVelixObject* callee_ = nullptr;
    CPartObject* part_ = nullptr;
};

enum ReductionId { kReductionSum = 0, kReductionMult = 1, kReductionMin = 2, kReductionMax = 3 };

class CFormulaReductionFunction : public CFormulaFunction {
public:
    CFormulaReductionFunction(CScopeObject* scope, int reductionId)
        : CFormulaFunction(scope, kKindReductionFunction), reductionId_(reductionId) {}

    // The domain to reduce over; the reference belongs to its scope.
    CDomainRef* GetDomainRef() const { return domainRef_; }
    void SetDomainRef(CDomainRef* domainRef) { domainRef_ = domainRef; }
    int GetReductionId() const { return reductionId_; }

private:
    CDomainRef* domainRef_ = nullptr;
    int reductionId_;
};

class CFormulaArithmeticFunction : public CFormulaFunction {
public:
    CFormulaArithmeticFunction(CScopeObject* scope, int functionId)
        : CFormulaFunction(scope, kKindArithmeticFunction), functionId_(functionId) {}

    int GetFunctionId() const { return functionId_; }

private:
    int functionId_;
};

enum LRWhich { kLRLeft = 0, kLRRight = 1 };

class CFormulaLRFunction : public CFormulaFunction {
public:
    CFormulaLRFunction(CScopeObject* scope, int which) : CFormulaFunction(scope, kKindLRFunction), which_(which) {}

    // One INTEGER argument, which becomes the amount.
    bool Determine() override;
    int GetWhich() const { return which_; }
    int GetAmount() const { return amount_; }
    void SetAmount(int amount) { amount_ = amount; }

private:
    int which_;
    int amount_ = 0;
};
