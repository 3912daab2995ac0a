#pragma once
// Executable statements: ASSUME (with the COMPUTE form), INPUT, OUTPUT and
// the EXIT WHEN condition of an iteration. Every operator tells the scheduler
// what it reads and writes through AddUsed/GetUsed/AddCalculated/GetCalculated.
#include <cstdint>
#include <string>
#include <vector>

#include "basic/SmallList.h"
#include "model/ArenaPairs.h"
#include "model/VelixObject.h"

class CActualParameter;
class CDomainObject;
class CDomainRef;
class CFormula;
class CIndexObject;
class CIndexRef;
class CInOutAttributeFormat;
class COperatorCompute;
class COutAttributeGAP;
class COutAttributeORDER;
class COutAttributeSTR;
class COutAttributeString;
class COutAttributeTAB;
class CScopeObject;
class CVariableObject;
class CVariableRef;

using VariableList = std::vector<CVariableObject*>;
using DomainList = std::vector<CDomainObject*>;

class COperator : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) {
        return kind == kKindOperatorAssume || kind == kKindInput || kind == kKindOutput || kind == kKindExitCondition;
    }

    COperator(ObjectKind kind, CScopeObject* owner);

    CScopeObject* GetOwner() const;

    // A read of the variable on the domain (null: a scalar or the whole variable).
    virtual void AddUsed(CVariableObject* variable, CDomainObject* domain) = 0;
    // Appends the reads to the lists, which grow in step.
    virtual void GetUsed(VariableList& variables, DomainList& domains) const = 0;
    virtual void AddCalculated(CVariableObject* variable, CDomainObject* domain) = 0;
    virtual void GetCalculated(VariableList& variables, DomainList& domains) const = 0;

private:
    // The owner as an arena handle, last, so that a subclass's first small
    // field fills the rest of the word.
    std::uint32_t owner_;
};

// A list of (variable, domain) pairs; an operator reads a few variables and
// writes one. Each pair is one word: the arena handles of both objects.
class VariableUses {
public:
    void Add(CVariableObject* variable, CDomainObject* domain) {
        uses_.push_back(model_arena::PairOf(variable, domain));
    }
    // Appends the variables and the domains to the lists, which grow in step.
    void AppendTo(VariableList& outVariables, DomainList& outDomains) const {
        for (std::size_t k = 0; k < uses_.size(); ++k) {
            const std::uint64_t use = uses_[k];
            outVariables.push_back(model_arena::FirstOfPair<CVariableObject>(use));
            outDomains.push_back(model_arena::SecondOfPair<CDomainObject>(use));
        }
    }

private:
    PackedWords uses_;
};

// Objects of the arena named by their handles, read as a sequence of pointers.
template <class T>
class ArenaHandleRange {
    static T* ReadAt(const std::uint32_t* handles, std::size_t at) {
        return static_cast<T*>(model_arena::Resolve(handles[at]));
    }

public:
    using const_iterator = DecodingIterator<std::uint32_t, T*, &ArenaHandleRange::ReadAt>;
    using iterator = const_iterator;
    using value_type = T*;
    using size_type = std::size_t;

    ArenaHandleRange(const std::uint32_t* handles, std::size_t size) : handles_(handles), size_(size) {}

    const_iterator begin() const { return const_iterator(handles_, 0); }
    const_iterator end() const { return const_iterator(handles_, size_); }
    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* operator[](size_type k) const {
        assert(k < size_ && "an item of the range");
        return ReadAt(handles_, k);
    }
    T* front() const { return (*this)[0]; }

private:
    const std::uint32_t* handles_;
    std::size_t size_;
};

class COperatorAssume : public COperator {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindOperatorAssume; }

    explicit COperatorAssume(CScopeObject* owner) : COperator(kKindOperatorAssume, owner) {}
    // The formula is no child, but the operator owns it.
    ~COperatorAssume() override;

    // Binds the call or checks the formula on every domain, then registers
    // the target's calculation.
    bool Determine() override;

    // The domains of the FOR clause; empty without FOR.
    ArenaHandleRange<CDomainObject> GetDomains() const;
    void SetDomains(const std::vector<CDomainObject*>& domains);

    // The assigned variable, a child named in the scope; null in the COMPUTE form.
    CVariableRef* GetTarget() const;
    CVariableRef* CreateTarget(CScopeObject* scope, const std::string& name);
    CFormula* GetFormula() const { return static_cast<CFormula*>(model_arena::Resolve(formula_)); }
    // Takes ownership of the formula.
    void SetFormula(CFormula* formula);
    // The call of the COMPUTE form (a child of the scope); this ASSUME becomes
    // its carrying operator.
    COperatorCompute* GetCompute() const;
    void SetCompute(COperatorCompute* compute);

    void AddUsed(CVariableObject* variable, CDomainObject* domain) override { used_.Add(variable, domain); }
    void GetUsed(VariableList& variables, DomainList& domains) const override { used_.AppendTo(variables, domains); }
    void AddCalculated(CVariableObject* variable, CDomainObject* domain) override { calculated_.Add(variable, domain); }
    void GetCalculated(VariableList& variables, DomainList& domains) const override {
        calculated_.AppendTo(variables, domains);
    }

private:
    // An operator per line of a large source: the formula as an arena
    // handle, the target as the only child, the call of the few COMPUTE
    // forms in a side table.
    static constexpr std::uint16_t kHasCompute = 1u << 0;
    // The FOR clause names more than one domain: domains_ is the handle of
    // a block of the arena that holds their count and their handles.
    static constexpr std::uint16_t kManyDomains = 1u << 1;
    void ReleaseDomains();

    std::uint32_t formula_ = 0;
    // The only domain of the FOR clause, or the block of several.
    std::uint32_t domains_ = 0;
    VariableUses used_;
    VariableUses calculated_;
};

class COperatorInput : public COperator {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindInput || kind == kKindOutput; }

    explicit COperatorInput(CScopeObject* owner) : COperatorInput(kKindInput, owner) {}

    // The variable, calculated on the ON domain; then the default format.
    bool Determine() override;

    // The variable read (or written by OUTPUT): a child named in the scope.
    CVariableRef* GetVariableRef() const { return variable_; }
    CVariableRef* CreateVariableRef(CScopeObject* scope, const std::string& name);
    // The ON domain; null for a scalar.
    CDomainRef* GetDomainRef() const { return domainRef_; }
    void SetDomainRef(CDomainRef* domainRef) { domainRef_ = domainRef; }
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(std::string name) { fileName_ = std::move(name); }
    // The ON domain, or null.
    CDomainObject* GetDomain() const;
    // The indexes of the ON domain, in domain order.
    void GetDomainIndexes(std::vector<CIndexObject*>& indexes) const;
    // The domain indexes in the order of the ORDER attributes, else in
    // domain order.
    void GetIndexOrder(std::vector<CIndexObject*>& indexes) const;

    // The first format attribute, or null.
    CInOutAttributeFormat* GetFormatAttribute() const;
    // How many values one line holds: 80 divided by the format width, at
    // least one; 4 without a usable width.
    int GetValuesPerLine() const;
    // Without a format attribute, one chosen by the variable's type: REAL
    // E15.8, INTEGER I5, DOUBLE (and anything else) D15.8.
    void SetDefaultFormat();

    // Attribute factories: each appends the attribute to the children.
    CInOutAttributeFormat* NewFormatAttribute(int code, int width, int decimals);
    COutAttributeORDER* NewOrderAttribute(CIndexRef* index);
    COutAttributeString* NewStringAttribute(const std::string& text);
    COutAttributeGAP* NewGapAttribute(int value);
    COutAttributeTAB* NewTabAttribute(int value);
    COutAttributeSTR* NewStrAttribute(int value);

    void AddUsed(CVariableObject* variable, CDomainObject* domain) override {}
    void GetUsed(VariableList& variables, DomainList& domains) const override {}
    void AddCalculated(CVariableObject* variable, CDomainObject* domain) override {}
    void GetCalculated(VariableList& variables, DomainList& domains) const override;

protected:
    COperatorInput(ObjectKind kind, CScopeObject* owner);
    // The variable with its ON domain, or nothing while unresolved.
    void GetOwnVariable(VariableList& variables, DomainList& domains) const;
    // The checks INPUT and OUTPUT share: the reference and the ON domain
    // determine and the name stands for a variable, which is answered.
    CVariableObject* DetermineVariable();

private:
    CVariableRef* variable_ = nullptr;
    CDomainRef* domainRef_ = nullptr;
    std::string fileName_;
};

class COperatorOutput : public COperatorInput {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindOutput; }

    explicit COperatorOutput(CScopeObject* owner) : COperatorInput(kKindOutput, owner) {}

    // The variable, read on the ON domain; the default format; the ORDER checks.
    bool Determine() override;

    bool IsAll() const { return all_; }
    void SetAll() { all_ = true; }

    void GetUsed(VariableList& variables, DomainList& domains) const override { GetOwnVariable(variables, domains); }
    void GetCalculated(VariableList& variables, DomainList& domains) const override {}

private:
    // Every domain index named once by the ORDER attributes, nothing else.
    bool CheckOrder() const;

    bool all_ = false;
};

class CExitCondition : public COperator {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindExitCondition; }

    explicit CExitCondition(CScopeObject* owner) : COperator(kKindExitCondition, owner) {}
    // The formula is no child, but the condition owns it.
    ~CExitCondition() override;

    // The condition is read on no domain.
    bool Determine() override;

    CFormula* GetFormula() const { return formula_; }
    // Takes ownership and the formula's position.
    void SetFormula(CFormula* formula);

    void AddUsed(CVariableObject* variable, CDomainObject* domain) override { used_.Add(variable, domain); }
    void GetUsed(VariableList& variables, DomainList& domains) const override { used_.AppendTo(variables, domains); }
    void AddCalculated(CVariableObject* variable, CDomainObject* domain) override {}
    void GetCalculated(VariableList& variables, DomainList& domains) const override {}

private:
    CFormula* formula_ = nullptr;
    VariableUses used_;
};

// The call of a part or function, named by the callee; its children are the
// actual parameters in argument order.
class COperatorCompute : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindOperatorCompute; }

    explicit COperatorCompute(CVelixObject* owner) : CVelixNamedObject(owner, kKindOperatorCompute) {}

    // The call is determined through its carrying ASSUME only (BindCall).
    bool Determine() override { return true; }
    // Determines and binds the arguments on the domain (null: a call without
    // FOR) once, and records the call in its part; later domains bind nothing.
    bool BindCall(CDomainObject* domain);

    COperatorAssume* GetCarrier() const { return static_cast<COperatorAssume*>(model_arena::Resolve(carrier_)); }
    void SetCarrier(COperatorAssume* carrier) { carrier_ = model_arena::HandleOf(carrier); }
    CActualParameter* AddArgument(CFormula* formula, ParameterKind parameterKind, CDomainObject* domain);

private:
    std::uint32_t carrier_ = 0;
};
