#pragma once
// Domain declarations: the domain itself, its ranges and references to
// domains by name, and the operations the rest of the compiler asks of
// domains (index lists, comparison, conditional couples, range texts).
#include <cstdint>
#include <string>
#include <vector>

#include "basic/SmallList.h"
#include "model/VelixObject.h"

class COperator;
class CDomainRange;
class CDomainRef;
class CFormula;
class CIndexObject;

// Relations of two domains or two index ranges.
enum DomainRelation {
    kRelationEqual = 0,
    kRelationContains = 1,   // the first contains the second
    kRelationContained = 2,  // the second contains the first
    kRelationOverlap = 3,    // they overlap without containment
    kRelationUnrelated = 4,  // not comparable or disjoint
};

class CDomainObject : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindDomain; }

    explicit CDomainObject(CVelixObject* owner) : CVelixNamedObject(owner, kKindDomain) {}
    // Deletes the condition formulas, also those determination took out.
    ~CDomainObject() override;

    // Resolves the children, sorts the conditions into substitutions,
    // modifiers, index equations and logical conditions, and links the parent.
    bool Determine() override;

    // A range for an index or a nested domain, appended to the children.
    CDomainRange* AddRange(CVelixObject* object);
    // A reference by name, owned by this domain's owner scope's identifier
    // map and appended to this domain's children.
    CDomainRef* AddReference(const std::string& name);
    // Takes ownership of the condition formula.
    void AddCondition(CFormula* formula) { MakeDetails().conditions.push_back(formula); }
    // Called on the second domain of a couple D1, D2: base := first,
    // first's complement := this.
    void SetComplement(CDomainObject* first);

    const SmallList<CFormula*>& GetConditionList() const;
    CDomainObject* GetBaseDomain() const { return details_ ? Resolved(GetDetails()->baseDomain) : nullptr; }
    bool HasBaseDomain() const { return details_ && GetDetails()->baseDomain != 0; }
    CDomainObject* GetComplement() const { return details_ ? Resolved(GetDetails()->complement) : nullptr; }
    CDomainObject* GetParent() const { return details_ ? Resolved(GetDetails()->parent) : nullptr; }
    void SetParent(CDomainObject* parent) { MakeDetails().parent = model_arena::HandleOf(parent); }
    bool IsRunTimeSize() const { return HasBit(kRunTimeSize); }
    // The domain that this one stands for when it has one reference as its
    // only child and nothing else, once determined; else null.
    const CDomainObject* GetPlainReference() const;
    void SetRunTimeSize(bool on) { SetBit(kRunTimeSize, on); }

    // The indexes in order; a couple's second domain has its base's.
    void GetIndexes(std::vector<CIndexObject*>& indexes) const;
    // The logical conditions that apply: the base domain's when it has any
    // (the second domain of a couple is where they fail), else the own list.
    void GetConditions(std::vector<CFormula*>& conditions) const;
    CDomainObject* GetParentDomain() const;
    bool HasParentDomain() const { return GetParentDomain() != nullptr; }

    // The name, or for an unnamed domain the name of the domain it refers
    // to first, else "<no name>".
    std::string GetDisplayName() const;

    // The domain of FOR D made by the name alone holds D's name itself,
    // where other unnamed domains have a reference child: its entry, or null.
    const IdentifierEntry* GetNamedEntry() const;
    // A message placed at that name, as on a reference child.
    void ReportAtName(MessageId messageId, std::vector<MessageArg> args) const;
    // "(i=1:10, j=0:5)"; empty until determined.
    void GetRangeText(std::string& text) const;

    // The first index whose name equals the object's, or null.
    CIndexObject* FindSameIndex(const CVelixNamedObject& object) const;
    bool HasIndex(const CVelixNamedObject& object) const { return FindSameIndex(object) != nullptr; }
    CIndexObject* FindIndex(const CVelixNamedObject& object) const;
    int64_t GetPointCount() const;

    // The relation of this domain to another (null allowed). ignoreOnePoint
    // skips unmatched one-point indexes; sameDimension asks for the same
    // indexes on both sides.
    int Compare(const CDomainObject* other, bool ignoreOnePoint, bool sameDimension) const;

    // Of two conditional domains related by parenthood, the more general one.
    static CDomainObject* FindContaining(CDomainObject* a, CDomainObject* b);
    // The two halves of one couple.
    static bool IsOppositeCouple(const CDomainObject* a, const CDomainObject* b);
    // One lies inside one half of a couple and the other inside the other
    // half, so they share no point.
    static bool IsOnOppositeSide(const CDomainObject* a, const CDomainObject* b);

    // Tells the variables that the applying conditions read that the
    // operator reads them. The conditions are tested at the points of
    // `where` (null: this domain), which holds every index they may name: a
    // reduction tests them at its own points summed with the operator's.
    bool RecordConditionUse(COperator* op, CDomainObject* where = nullptr);

    // Derived domains, made in a scope and named after their sources.
    // The union of the dimensions of a and b; an index of both is taken once
    // when allowShared is set, else the answer is null.
    static CDomainObject* Sum(CDomainObject* a, CDomainObject* b, bool allowShared);
    // The effective domain of a call argument written with ON: its index
    // equations mapped onto the operator's domain. covers tells whether the
    // argument uses every dimension of the operator domain that has more
    // than one point. False after an error.
    static bool ApplyModifications(CDomainObject* operatorDomain, CDomainObject* argumentDomain, CDomainObject*& result,
                                   bool& covers);
    // The domain without the dimensions its index equations map, or null
    // when none is left.
    static CDomainObject* WithoutModifications(CDomainObject* domain);
    // A derived domain refers to the condition formulas of its source, which
    // keeps them.
    void ShareConditions(const std::vector<CFormula*>& conditions);

private:
    // Determines, deepest first, the domains this one derives from that are
    // not determined yet, so that a chain declared in reverse order does not
    // nest one determination per link.
    void DetermineSourcesFirst();
    // The domains this one derives from, found through the declarations of
    // its references since those are resolved only by the determination.
    void GetSourceDomains(std::vector<CDomainObject*>& sources) const;
    // The condition walk of the determination; conditional is set for a
    // logical condition.
    bool SortConditions(bool& conditional);
    // i = value or i = a .. b: a new one-range index; false on an error.
    bool SubstituteIndex(CFormula* condition, CIndexObject* index, bool& takenOut);
    // E + LEFT(n) - RIGHT(m): a new index of E's range widened.
    bool ApplyModifier(CFormula* condition, bool& takenOut);
    void TakeOut(size_t position);
    // Itself when it has conditions or a base domain, else its parent: the
    // node that stands for it in the relations between conditional domains.
    CDomainObject* GetConditionalNode() const;
    // The domain a reference or a nested range stands for, or null.
    static const CDomainObject* GetInnerDomain(const CVelixObject& child);

    // What few domains have: conditions, a couple, a parent, substitutions,
    // and the index list kept for domains whose list takes a walk through
    // other domains. Most domains are a plain list of indexes or stand for
    // one other domain (the domain of a FOR), and have none of it.
    struct Details {
        SmallList<CFormula*> conditions;
        // Conditions that became indexes (formulas, kept alive with the
        // domain) and the indexes they became, each kind in order.
        SmallList<CVelixObject*> substitutions;
        // The index list of a determined domain, kept once asked for.
        SmallList<CIndexObject*> cachedIndexes;
        // The couple and the parent, as arena handles.
        std::uint32_t baseDomain = 0;
        std::uint32_t complement = 0;
        std::uint32_t parent = 0;
        bool indexesCached = false;
    };
    static CDomainObject* Resolved(std::uint32_t handle) {
        return static_cast<CDomainObject*>(model_arena::Resolve(handle));
    }
    Details* GetDetails() const { return static_cast<Details*>(model_arena::Resolve(details_)); }
    Details& MakeDetails() const;
    void ForgetIndexes() {
        if (details_)
            GetDetails()->indexesCached = false;
    }
    // Appends the indexes of a domain that has only index ranges as
    // children; false (and nothing appended) for any other domain.
    bool GetFlatIndexes(std::vector<CIndexObject*>& indexes) const;

    // A domain per FOR of a large source: the flags live in the base's bits.
    // The condition formulas belong to the domain this one was derived from.
    static constexpr std::uint16_t kConditionsShared = 1u << 0;
    static constexpr std::uint16_t kRunTimeSize = 1u << 1;
    // The domain holds a name instead of a reference child (CDomainNameUse),
    // and the name was resolved, as the child would be by its determination.
    static constexpr std::uint16_t kHoldsName = 1u << 2;
    static constexpr std::uint16_t kNameResolved = 1u << 3;
    friend class CDomainNameUse;
    // The declaration of the held name when it is a domain, once resolved.
    CDomainObject* GetNamedDomain() const;
    // What the determination of a reference child does for the held name.
    bool DetermineName();
    bool HasBit(std::uint16_t bit) const { return (GetSubclassBits() & bit) != 0; }
    void SetBit(std::uint16_t bit, bool on) {
        SetSubclassBits(static_cast<std::uint16_t>(on ? GetSubclassBits() | bit : GetSubclassBits() & ~bit));
    }

    // The details, as an arena handle; 0 while the domain has none.
    mutable std::uint32_t details_ = 0;
};

// The domain of FOR D when D's name alone makes it, which a large source
// has for nearly every operator: it stands for the declared domain as one
// with a single reference child would, but holds the name itself.
class CDomainNameUse : public CDomainObject {
public:
    CDomainNameUse(CVelixObject* owner, const std::string& name);

private:
    friend class CDomainObject;
    IdentifierEntry* entry_;
};

// One item of a domain: an index or a nested domain, both owned by the scope.
class CDomainRange : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindDomainRange; }

    explicit CDomainRange(CVelixObject* object) : CVelixObject(kKindDomainRange), object_(object) {}

    bool Determine() override;
    CVelixObject* GetObject() const { return object_; }

private:
    CVelixObject* object_;
};

class CDomainRef : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindDomainRef; }

    explicit CDomainRef(CVelixObject* owner) : CVelixNamedObject(owner, kKindDomainRef) {}

    bool Determine() override;

    // The referenced domain, null until determined: the declaration of the
    // name when it is a domain, which the determination looked up.
    CDomainObject* GetDomain() const {
        if (GetDetermineState() == kDetermineNotStarted)
            return nullptr;
        return DynCast<CDomainObject>(GetIdentifierRef().GetObject());
    }
};

// Indexes of different domains are matched by name, never by identity.
bool IsSameIndex(const CVelixNamedObject& a, const CVelixNamedObject& b);
bool IsSameIndexName(const CVelixNamedObject& a, const CVelixNamedObject& b);
// The relation of two index ranges, on their determined values.
int CompareIndexRanges(const CIndexObject& a, const CIndexObject& b);
// The product of the index sizes, 64-bit.
int64_t CountIndexPoints(const std::vector<CIndexObject*>& indexes);
// A copy of each index, in the index's owner scope.
void CloneIndexes(std::vector<CIndexObject*>& out, const std::vector<CIndexObject*>& in);
// Deletes every index of the list from its owner, then empties the list.
void RemoveFromOwners(std::vector<CIndexObject*>& indexes);
// The position of the first index with the same name, or -1.
int IndexPosition(const CVelixNamedObject& index, const std::vector<CIndexObject*>& indexes);
// The formula holds a LEFT or RIGHT function.
bool ContainsLRFunction(const CFormula* formula);
