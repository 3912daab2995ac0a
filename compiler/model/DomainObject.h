#pragma once
// Domain declarations: the domain itself, its ranges and references to
// domains by name.
#include <string>
#include <vector>

#include "model/VelixObject.h"

class CDomainRange;
class CDomainRef;
class CFormula;
class CIndexObject;

class CDomainObject : public CVelixNamedObject {
public:
    explicit CDomainObject(CVelixObject* owner) : CVelixNamedObject(owner, kKindDomain) {}
    // Deletes the condition formulas still in the list.
    ~CDomainObject() override;

    // A range for an index or a nested domain, appended to the children.
    CDomainRange* AddRange(CVelixObject* object);
    // A reference by name, owned by this domain's owner scope's identifier
    // map and appended to this domain's children.
    CDomainRef* AddReference(const std::string& name);
    // Takes ownership of the condition formula.
    void AddCondition(CFormula* formula) { conditions_.push_back(formula); }
    // Called on the second domain of a couple D1, D2: base := first,
    // first's complement := this.
    void SetComplement(CDomainObject* first);

    std::vector<CFormula*>& GetConditionList() { return conditions_; }
    std::vector<CIndexObject*>& GetSubstitutedIndexes() { return substitutedIndexes_; }
    CDomainObject* GetBaseDomain() const { return baseDomain_; }
    bool HasBaseDomain() const { return baseDomain_ != nullptr; }
    CDomainObject* GetComplement() const { return complement_; }
    CDomainObject* GetParent() const { return parent_; }
    void SetParent(CDomainObject* parent) { parent_ = parent; }
    bool IsRunTimeSize() const { return runTimeSize_; }
    void SetRunTimeSize(bool on) { runTimeSize_ = on; }

private:
    std::vector<CFormula*> conditions_;
    std::vector<CIndexObject*> substitutedIndexes_;
    CDomainObject* baseDomain_ = nullptr;
    CDomainObject* complement_ = nullptr;
    CDomainObject* parent_ = nullptr;
    bool runTimeSize_ = false;
};

// One item of a domain: an index or a nested domain, both owned by the scope.
class CDomainRange : public CVelixObject {
public:
    explicit CDomainRange(CVelixObject* object) : CVelixObject(kKindDomainRange), object_(object) {}

    CVelixObject* GetObject() const { return object_; }

private:
    CVelixObject* object_;
};

class CDomainRef : public CVelixNamedObject {
public:
    explicit CDomainRef(CVelixObject* owner) : CVelixNamedObject(owner, kKindDomainRef) {}

    // The referenced domain, null until determined.
    CDomainObject* GetDomain() const { return domain_; }
    void SetDomain(CDomainObject* domain) { domain_ = domain; }

private:
    CDomainObject* domain_ = nullptr;
};
