#pragma once
// Variables and parameters: declarations, references by name, the actual
// parameters of calls and named compile-time integers (DOMAIN PARAMETERS).
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ArenaPairs.h"
#include "model/VelixObject.h"

class CDomainObject;
class CDomainRef;
class COperator;
class CFormula;
class CIntegerConst;
class COperator;
class CVariableRef;

// The most dimensions an array of the generated program may have: Fortran's
// limit, which C would take past.
constexpr std::size_t kMaxArrayDimensions = 15;

class CVariableObject : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindVariable; }

    CVariableObject(CVelixObject* owner, CDomainRef* domainRef)
        : CVelixNamedObject(owner, kKindVariable), domainRef_(model_arena::HandleOf(domainRef)) {}
    ~CVariableObject() override;

    // An untyped variable becomes REAL; a shadow takes type and domain
    // reference from the variable it was made for.
    bool Determine() override;

    // 0 until determined when the declaration gave none.
    ValueType GetType() const { return static_cast<ValueType>(GetSubclassBits() & kTypeMask); }
    void SetType(ValueType type) {
        assert(type >= 0 && type <= kTypeMask && "a type fits in its bits");
        SetSubclassBits(static_cast<std::uint16_t>((GetSubclassBits() & ~kTypeMask) | type));
    }
    // The domain the variable is DEFINED ON; null for a scalar. Owned by the
    // scope, shared by the variables of one declaration.
    CDomainRef* GetDomainRef() const { return static_cast<CDomainRef*>(model_arena::Resolve(domainRef_)); }
    void ShareDomainRef(CDomainRef* domainRef) { domainRef_ = model_arena::HandleOf(domainRef); }
    // Stores the reference and makes it a child, for variables the compiler makes.
    void SetDomainRef(CDomainRef* domainRef);
    bool IsScalar() const { return domainRef_ == 0; }
    // A shadow's domain is its iterated variable's; null for a scalar.
    CDomainObject* GetDomain() const;

    ParameterKind GetParameterKind() const {
        return static_cast<ParameterKind>((GetSubclassBits() >> kParameterKindShift) & kParameterKindMask);
    }
    void SetParameterKind(ParameterKind kind) {
        assert(kind >= 0 && kind <= kParameterKindMask && "a parameter kind fits in its bits");
        SetSubclassBits(static_cast<std::uint16_t>((GetSubclassBits() & ~(kParameterKindMask << kParameterKindShift)) |
                                                   kind << kParameterKindShift));
    }
    bool IsParameter() const { return GetParameterKind() == kParamIn || GetParameterKind() == kParamResult; }

    // For a shadow variable: the iteration variable it was made for.
    CVariableRef* GetSourceRef() const { return HasBit(kPaired) ? GetPairing().sourceRef : nullptr; }
    void SetSourceRef(CVariableRef* sourceRef);
    // For an iterated variable: its shadow.
    CVariableObject* GetShadow() const { return HasBit(kPaired) ? GetPairing().shadow : nullptr; }
    void SetShadow(CVariableObject* shadow);
    bool HasSource() const { return HasBit(kPaired); }
    // The iterated variable of a shadow, else the shadow (null for other variables).
    CVariableObject* GetPairedVariable() const;
    // The Result variable of the FUNCTION that owns it.
    bool IsFunctionResult() const;

    bool IsPartlyCalculated() const { return HasBit(kPartlyCalculated); }
    void SetPartlyCalculated() { SetSubclassBits(GetSubclassBits() | kPartlyCalculated); }

    // The writers and the domains they calculate, in step; the readers and
    // the domains they read likewise.
    using DomainSide = ArenaPairList<CVelixObject*, CDomainObject*>::SecondSide;
    using ObjectSide = ArenaPairList<CVelixObject*, CDomainObject*>::FirstSide;
    DomainSide GetCalculatedDomains() const { return writes_.Seconds(); }
    DomainSide GetReadableDomains() const { return reads_.Seconds(); }
    ObjectSide GetWriters() const { return writes_.Firsts(); }
    ObjectSide GetReaders() const { return reads_.Firsts(); }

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
    // The earlier writes, in order, that a write on the domain may overlap:
    // all of them, or, for a variable written on many domains, those whose
    // range of one index meets the domain's.
    std::vector<size_t> EarlierWritesToCompare(const CDomainObject* domain) const;
    // The links between an iterated variable and its shadow, which few
    // variables have: they are kept in a side table by variable.
    using Pairing = VariablePairing;
    const Pairing& GetPairing() const;
    Pairing& TakePairing();
    // Forgets the entry once neither link is left.
    void DropEmptyPairing();

    // A large source declares a variable per operator: the type, the
    // parameter kind and the flags live in the base's bits.
    static constexpr std::uint16_t kTypeMask = 0x7;
    static constexpr unsigned kParameterKindShift = 3;
    static constexpr std::uint16_t kParameterKindMask = 0x3;
    static constexpr std::uint16_t kPartlyCalculated = 1u << 5;
    // The variable has an entry in the pairing table.
    static constexpr std::uint16_t kPaired = 1u << 6;
    bool HasBit(std::uint16_t bit) const { return (GetSubclassBits() & bit) != 0; }

    // The domain reference as an arena handle, first, in the rest of the
    // base's last word.
    std::uint32_t domainRef_;
    // Most variables have one writer and a few readers.
    ArenaPairList<CVelixObject*, CDomainObject*> writes_;
    ArenaPairList<CVelixObject*, CDomainObject*> reads_;
};

class CVariableRef : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindVariableRef || kind == kKindIterationVariable; }

    explicit CVariableRef(CVelixObject* owner) : CVariableRef(owner, kKindVariableRef) {}

    // Resolves the name to a variable, a FUNCTION's Result variable or an
    // iteration counter; a formal parameter marks its variable.
    bool Determine() override;

    // After determination: resolved to a variable (not an iteration counter).
    bool IsVariable() const { return HasBit(kIsVariable); }
    // The resolved variable, or a FUNCTION's Result variable; null when
    // the name stands for no variable.
    CVariableObject* GetVariable() const;
    // The variable is the resolved object's (the resolved object when none was set).
    void SetVariable(CVariableObject* variable);
    // The object declared under the name: variable, FUNCTION or ITERATION INDEX.
    CVelixObject* GetResolved() const { return static_cast<CVelixObject*>(model_arena::Resolve(resolved_)); }
    void SetResolved(CVelixObject* resolved) { resolved_ = model_arena::HandleOf(resolved); }

    bool IsFormalParameter() const { return HasBit(kFormalParameter); }
    ParameterKind GetParameterKind() const {
        return static_cast<ParameterKind>(GetSubclassBits() & kParameterKindMask);
    }
    void SetFormalParameter(ParameterKind kind) {
        assert(kind >= 0 && kind <= kParameterKindMask && "a parameter kind fits in its bits");
        SetSubclassBits(
            static_cast<std::uint16_t>((GetSubclassBits() & ~kParameterKindMask) | kind | kFormalParameter));
    }

protected:
    CVariableRef(CVelixObject* owner, ObjectKind kind) : CVelixNamedObject(owner, kind) {}

private:
    // A reference per operator in a large source: the resolved object as an
    // arena handle, the kind and flags in the base's bits.
    static constexpr std::uint16_t kParameterKindMask = 0x3;
    static constexpr std::uint16_t kIsVariable = 1u << 2;
    static constexpr std::uint16_t kFormalParameter = 1u << 3;
    bool HasBit(std::uint16_t bit) const { return (GetSubclassBits() & bit) != 0; }
    void SetBit(std::uint16_t bit, bool on) {
        SetSubclassBits(static_cast<std::uint16_t>(on ? GetSubclassBits() | bit : GetSubclassBits() & ~bit));
    }

    // The variable follows from the resolved object.
    std::uint32_t resolved_ = 0;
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
