#pragma once
// Variables and parameters: declarations, references by name, the actual
// parameters of calls and named compile-time integers (DOMAIN PARAMETERS).
#include <cstdint>
#include <vector>

#include "basic/SmallList.h"
#include "model/VelixObject.h"

class CDomainObject;
class CDomainRef;
class COperator;
class CFormula;
class CIntegerConst;
class COperator;
class CVariableRef;

class CVariableObject : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindVariable; }

    CVariableObject(CVelixObject* owner, CDomainRef* domainRef)
        : CVelixNamedObject(owner, kKindVariable), domainRef_(model_arena::HandleOf(domainRef)) {}

    // An untyped variable becomes REAL; a shadow takes type and domain
    // reference from the variable it was made for.
    bool Determine() override;

    // 0 until determined when the declaration gave none.
    ValueType GetType() const { return static_cast<ValueType>(type_); }
    void SetType(ValueType type) { type_ = static_cast<std::uint8_t>(type); }
    // The domain the variable is DEFINED ON; null for a scalar. Owned by the
    // scope, shared by the variables of one declaration.
    CDomainRef* GetDomainRef() const { return static_cast<CDomainRef*>(model_arena::Resolve(domainRef_)); }
    void ShareDomainRef(CDomainRef* domainRef) { domainRef_ = model_arena::HandleOf(domainRef); }
    // Stores the reference and makes it a child, for variables the compiler makes.
    void SetDomainRef(CDomainRef* domainRef);
    bool IsScalar() const { return domainRef_ == 0; }
    // A shadow's domain is its iterated variable's; null for a scalar.
    CDomainObject* GetDomain() const;

    ParameterKind GetParameterKind() const { return static_cast<ParameterKind>(parameterKind_); }
    void SetParameterKind(ParameterKind kind) { parameterKind_ = static_cast<std::uint8_t>(kind); }
    bool IsParameter() const { return GetParameterKind() == kParamIn || GetParameterKind() == kParamResult; }

    // For a shadow variable: the iteration variable it was made for.
    CVariableRef* GetSourceRef() const { return sourceRef_; }
    void SetSourceRef(CVariableRef* sourceRef) { sourceRef_ = sourceRef; }
    // For an iterated variable: its shadow.
    CVariableObject* GetShadow() const { return shadow_; }
    void SetShadow(CVariableObject* shadow) { shadow_ = shadow; }
    bool HasSource() const { return sourceRef_ || shadow_; }
    // The iterated variable of a shadow, else the shadow (null for other variables).
    CVariableObject* GetPairedVariable() const;
    // The Result variable of the FUNCTION that owns it.
    bool IsFunctionResult() const;

    bool IsPartlyCalculated() const { return partlyCalculated_; }
    void SetPartlyCalculated() { partlyCalculated_ = true; }

    const SmallList<CDomainObject*>& GetCalculatedDomains() const { return calculatedDomains_; }
    const SmallList<CDomainObject*>& GetReadableDomains() const { return readableDomains_; }
    const SmallList<CVelixObject*>& GetWriters() const { return writers_; }
    const SmallList<CVelixObject*>& GetReaders() const { return readers_; }

    // Both scalar, or the variable's domain equals or contains the given one,
    // index by index.
    bool IsDefinedOn(const CDomainObject* domain, bool ignoreOnePoint) const;
    // Register a read or a calculation on a domain (null: a scalar use);
    // shownAs names the variable in messages, null for itself. A failed
    // registration reports why and leaves the lists unchanged.
    bool AddReader(CDomainObject* domain, COperator* reader, CVariableObject* shownAs);
    // The writer is an operator, a formal IN parameter's reference, or the
    // operator that carries a call with a RESULT argument.
    bool AddWriter(CDomainObject* domain, CVelixObject* writer, CVariableObject* shownAs);

private:
    // Most variables have one writer and a few readers.
    SmallList<CDomainObject*> calculatedDomains_;
    SmallList<CDomainObject*> readableDomains_;
    SmallList<CVelixObject*> writers_;
    SmallList<CVelixObject*> readers_;
    CVariableRef* sourceRef_ = nullptr;
    CVariableObject* shadow_ = nullptr;
    // A large source declares a variable per operator: the domain reference
    // as an arena handle, type and kind in a byte each.
    std::uint32_t domainRef_;
    std::uint8_t type_ = kTypeNone;
    std::uint8_t parameterKind_ = kParamLocal;
    bool partlyCalculated_ = false;
};

class CVariableRef : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindVariableRef || kind == kKindIterationVariable; }

    explicit CVariableRef(CVelixObject* owner) : CVariableRef(owner, kKindVariableRef) {}

    // Resolves the name to a variable, a FUNCTION's Result variable or an
    // iteration counter; a formal parameter marks its variable.
    bool Determine() override;

    // After determination: resolved to a variable (not an iteration counter).
    bool IsVariable() const { return isVariable_; }
    CVariableObject* GetVariable() const { return static_cast<CVariableObject*>(model_arena::Resolve(variable_)); }
    void SetVariable(CVariableObject* variable) {
        variable_ = model_arena::HandleOf(variable);
        isVariable_ = variable != nullptr;
    }
    // The object declared under the name: variable, FUNCTION or ITERATION INDEX.
    CVelixObject* GetResolved() const { return resolved_; }
    void SetResolved(CVelixObject* resolved) { resolved_ = resolved; }

    bool IsFormalParameter() const { return formalParameter_; }
    ParameterKind GetParameterKind() const { return static_cast<ParameterKind>(parameterKind_); }
    void SetFormalParameter(ParameterKind kind) {
        formalParameter_ = true;
        parameterKind_ = static_cast<std::uint8_t>(kind);
    }

protected:
    CVariableRef(CVelixObject* owner, ObjectKind kind) : CVelixNamedObject(owner, kind) {}

private:
    // A reference per operator in a large source: the variable as an arena
    // handle and the kind in a byte fit beside the owner's fields.
    std::uint32_t variable_ = 0;
    std::uint8_t parameterKind_ = kParamLocal;
    bool isVariable_ = false;
    bool formalParameter_ = false;
    CVelixObject* resolved_ = nullptr;
};

// One argument of a call; the formula is its child.
class CActualParameter : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindActualParameter; }

    CActualParameter(CFormula* formula, ParameterKind parameterKind, CDomainObject* domain);

    // Determines the formula and the ON domain and checks the argument's form.
    bool Determine() override;
    // Registers what the argument reads, or for a RESULT argument writes,
    // when the call runs on the operator's domain (null: a scalar call).
    bool Bind(CDomainObject* operatorDomain, COperator* op);

    // The domain written after ON, owned by the scope; null when none.
    CDomainObject* GetDomain() const { return domain_; }
    CFormula* GetFormula() const { return formula_; }
    ParameterKind GetParameterKind() const { return parameterKind_; }
    ValueType GetType() const { return type_; }
    void SetType(ValueType type) { type_ = type; }
    CDomainObject* GetPlainDomain() const { return plainDomain_; }
    void SetPlainDomain(CDomainObject* domain) { plainDomain_ = domain; }
    // The domain the argument is passed on once its index equations are
    // mapped onto the operator's domain (set by Bind); null for a scalar.
    CDomainObject* GetEffectiveDomain() const { return effectiveDomain_; }
    void SetEffectiveDomain(CDomainObject* domain) { effectiveDomain_ = domain; }
    // The domain an argument is passed on, which calls of one callee compare:
    // the domain written after ON, with its index equations mapped once
    // bound; null without ON, whatever the operator's domain.
    CDomainObject* GetPassedDomain() const { return effectiveDomain_ ? effectiveDomain_ : domain_; }

private:
    CDomainObject* domain_;
    CFormula* formula_;
    ParameterKind parameterKind_;
    ValueType type_ = kTypeNone;
    CDomainObject* plainDomain_ = nullptr;
    CDomainObject* effectiveDomain_ = nullptr;
};

class CDomainParameter : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindDomainParameter; }

    explicit CDomainParameter(CVelixObject* owner) : CVelixNamedObject(owner, kKindDomainParameter) {}
    // The defining formula is no child, but the parameter owns it.
    ~CDomainParameter() override;

    // The formula must fold to an INTEGER, which becomes the value.
    bool Determine() override;

    // The pooled constant, null before determination.
    CIntegerConst* GetValue() const { return value_; }
    // value := the program's pooled constant for n.
    void SetValue(int32_t n);
    CFormula* GetFormula() const { return formula_; }
    // Takes ownership of the formula.
    void SetFormula(CFormula* formula);

private:
    CIntegerConst* value_ = nullptr;
    CFormula* formula_ = nullptr;
};
