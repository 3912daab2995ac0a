/*
 * Builds and determines the domains of a program, meaning lists of named index ranges that may
 * refer to, nest or restrict other domains, and answers questions about them. Ranges, references
 * and conditions are added first. Determine then resolves the domains this one derives from, turns
 * conditions into replacement indexes where it can, and links the parent. GetIndexes is the centre
 * of the queries: comparison, point counts, range texts and index lookups all start from the list
 * it collects. Conditional domains are related through base, complement and parent links kept in
 * an arena record that a domain gets when it first needs one.
 */
#include "model/DomainObject.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "basic/MessageTable.h"
#include "model/Formula.h"
#include "model/FormulaShapes.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"

namespace {

// Relies on the enum keeping every comparison and logical operator in one unbroken run from
// kOpEqual to kOpNot. An operator inserted in that run counts as a logical condition in
// SortConditions. Equality is inside the run too, so callers that treat equations differently must
// test for them first.
bool IsLogicalCode(int code) { return code >= kOpEqual && code <= kOpNot; }

// A new index in the scope that owns `model`, named like it.
CIndexObject* NewIndexLike(const CIndexObject& model) {
    CScopeObject* scope = dynamic_cast<CScopeObject*>(model.GetOwner());
    CIndexObject* index = new (model.Model()) CIndexObject(scope ? scope : model.GetOwner());
    // The owner holds the new index as a child, which is why the domain destructor leaves the
    // indexes among its substitutions alone and deletes only formulas.
    if (model.GetOwner())
        model.GetOwner()->AddChild(index);
    index->SetIdentifier(model.GetIdentifierRef().GetEntry());
    return index;
}

// A shift of state into the relation of two domains; -1 while undecided.
int CombineRelation(int state, int relation) {
    switch (static_cast<DomainRelation>(relation)) {
    case kRelationEqual: return state;
    case kRelationContains:
        return state == kRelationEqual ? kRelationContains : state == kRelationContained ? kRelationOverlap : state;
    case kRelationContained:
        return state == kRelationEqual ? kRelationContained : state == kRelationContains ? kRelationOverlap : state;
    case kRelationOverlap: return kRelationOverlap;
    case kRelationUnrelated: return kRelationUnrelated;
    }
    return kRelationUnrelated;
}

// An unmatched index makes one side larger: `side` is kRelationContains for
// an extra index of this domain, kRelationContained for one of the other.
int AddExtraDimension(int state, int side) {
    if (state == kRelationEqual || state == side)
        return side;
    return kRelationUnrelated;
}

}  // namespace

// --- Construction --------------------------------------------------------

CDomainObject::~CDomainObject() {
    Details* details = GetDetails();
    if (!details)
        return;
    // A derived domain that shares its conditions must not delete them, because the source domain
    // does so.
    if (!HasBit(kConditionsShared)) {
        for (CFormula* condition : details->conditions)
            delete condition;
    }
    // This list mixes two kinds of object: formulas, which belong to the domain, and the indexes
    // made from them, which belong to their scope. Only the formulas are deleted here.
    for (CVelixObject* condition : details->substitutions)
        if (Isa<CFormula>(condition))
            delete condition;
    // The record was built by placement new in arena memory, so its destructor has to be called by
    // hand before the memory goes back. Otherwise whatever the lists hold themselves would not be
    // released.
    details->~Details();
    model_arena::Release(details, sizeof(Details));
}

// Const because GetIndexes stores its result in the record of a const domain; details_ is mutable
// for the same reason. Calling it again returns the existing record, so references into that
// record stay good across calls.
CDomainObject::Details& CDomainObject::MakeDetails() const {
    if (!details_)
        details_ = model_arena::HandleOf(new (Model().Arena().Allocate(sizeof(Details))) Details);
    return *GetDetails();
}

const SmallList<CFormula*>& CDomainObject::GetConditionList() const {
    // One shared empty list stands in for domains without a record, so that reading the conditions
    // does not create one.
    static const SmallList<CFormula*> none{};
    return details_ ? GetDetails()->conditions : none;
}

CDomainRange* CDomainObject::AddRange(CVelixObject* object) {
    CDomainRange* range = new (Model()) CDomainRange(object);
    AddChild(range);
    // A cached index list would lack the new range. Only this domain's own cache is dropped, not
    // the lists of domains derived from it.
    ForgetIndexes();
    return range;
}

CDomainRef* CDomainObject::AddReference(const std::string& name) {
    CDomainRef* reference = new (Model()) CDomainRef(GetOwner());
    reference->SetName(name);
    AddChild(reference);
    ForgetIndexes();
    return reference;
}

CDomainNameUse::CDomainNameUse(CVelixObject* owner, const std::string& name) : CDomainObject(owner) {
    CScopeObject* scope = dynamic_cast<CScopeObject*>(owner);
    assert(scope && "the name is entered in the identifier map of the owning scope");
    entry_ = scope->GetIdentifierEntry(name);
    // Only the first object to use the name is recorded; later uses leave it as it is.
    if (!entry_->firstObject)
        entry_->firstObject = this;
    // The object kind is the same as for any other domain, so this bit alone tells GetNamedEntry
    // that the cast to CDomainNameUse is valid. It must not be set on another class.
    SetBit(kHoldsName, true);
}

const IdentifierEntry* CDomainObject::GetNamedEntry() const {
    return HasBit(kHoldsName) ? static_cast<const CDomainNameUse*>(this)->entry_ : nullptr;
}

CDomainObject* CDomainObject::GetNamedDomain() const {
    if (!HasBit(kNameResolved))
        return nullptr;
    return DynCast<CDomainObject>(GetNamedEntry()->declaration);
}

void CDomainObject::ReportAtName(MessageId messageId, std::vector<MessageArg> args) const {
    // The name starts where the domain does and ends with its last letter.
    SourcePlace place = PlaceOf(this);
    place.endColumn = GetColumn() + static_cast<int>(GetNamedEntry()->Name().size());
    ReportErrorAt(place, messageId, std::move(args));
}

bool CDomainObject::DetermineName() {
    // Set before the checks so that GetNamedDomain answers while the determination is still
    // running. GetIndexes depends on that, since GetPlainReference answers only for determined
    // domains.
    SetBit(kNameResolved, true);
    const IdentifierEntry& entry = *GetNamedEntry();
    CVelixObject* declared = entry.declaration;
    if (!declared) {
        ReportAtName(kMsgUndefined, {"DOMAIN", entry.Text()});
        return false;
    }
    if (declared->GetKind() != kKindDomain) {
        ReportAtName(kMsgNotDomain, {declared->GetKindName(), entry.Text()});
        return false;
    }
    return Cast<CDomainObject>(declared)->Determine();
}

// Links both halves: the second domain gets the first as its base, and the first gets the second
// as its complement. This has to happen before the first half is determined, because Determine
// reports a logical condition on a domain that has no complement.
void CDomainObject::SetComplement(CDomainObject* first) {
    MakeDetails().baseDomain = model_arena::HandleOf(first);
    first->MakeDetails().complement = model_arena::HandleOf(this);
    ForgetIndexes();
}

// --- Determination -------------------------------------------------------

bool CDomainRange::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    return EndDetermine(object_ && object_->Determine());
}

bool CDomainRef::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    CVelixObject* declared = GetIdentifierRef().GetObject();
    if (!declared) {
        ReportError(kMsgUndefined, {"DOMAIN", GetName()});
        return EndDetermine(false);
    }
    if (declared->GetKind() != kKindDomain) {
        ReportError(kMsgNotDomain, {declared->GetKindName(), GetName()});
        return EndDetermine(false);
    }
    // GetDomain answers the declaration from here on.
    return EndDetermine(Cast<CDomainObject>(declared)->Determine());
}

// Collects the declared domain of a held name, then those of the children in order, then the base.
// It reads declarations directly because GetDomain on a reference answers null until the reference
// has been determined. Names that are undefined or not domains are passed over here and reported
// by the determination.
void CDomainObject::GetSourceDomains(std::vector<CDomainObject*>& sources) const {
    if (const IdentifierEntry* entry = GetNamedEntry()) {
        if (CDomainObject* domain = DynCast<CDomainObject>(entry->declaration))
            sources.push_back(domain);
    }
    for (CVelixObject* child : GetChildren()) {
        CVelixObject* source = nullptr;
        if (const CDomainRef* reference = DynCast<CDomainRef>(child))
            source = reference->GetIdentifierRef().GetObject();
        else if (const CDomainRange* range = DynCast<CDomainRange>(child))
            source = range->GetObject();
        if (CDomainObject* domain = DynCast<CDomainObject>(source))
            sources.push_back(domain);
    }
    if (GetBaseDomain())
        sources.push_back(GetBaseDomain());
}

void CDomainObject::DetermineSourcesFirst() {
    // A depth-first walk with its own stack over the domains not started
    // yet; each is determined after its own sources, when all of them are
    // done or in progress (a cycle, which the determination then reports).
    struct Frame {
        CDomainObject* domain;
        std::vector<CDomainObject*> sources;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({this, {}});
    GetSourceDomains(stack.back().sources);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.sources.size()) {
            // The position advances before anything is pushed, because push_back may move the
            // frames and leave `frame` dangling. That is also why the loop goes round again
            // straight after the push.
            CDomainObject* source = frame.sources[frame.next++];
            if (source->GetDetermineState() != kDetermineNotStarted)
                continue;
            // In progress from here on, so that a second path to it, or a
            // cycle back to it, does not walk it again.
            source->SetDetermineState(kDetermineInProgress);
            stack.push_back({source, {}});
            source->GetSourceDomains(stack.back().sources);
            continue;
        }
        CDomainObject* done = frame.domain;
        stack.pop_back();
        if (done == this)
            continue;
        // The mark set during the walk is taken back, or Determine would find the domain already
        // in progress and do no work. By now its sources have been started, so its own walk pushes
        // nothing more. For A derived from B derived from C, the order is C, then B, and A
        // continues in its caller. The result is dropped here because the reference, range, name
        // or base that leads to the domain asks for it again.
        done->SetDetermineState(kDetermineNotStarted);
        done->Determine();
    }
}

// The order matters. Names and children are resolved first, since the index list is collected
// through them; conditions are sorted next, since they look indexes up in that list; the parent
// comes last, since it depends on which conditions remain. Failure to resolve ends the work at
// once, while later errors are gathered so that one run reports them all.
bool CDomainObject::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    DetermineSourcesFirst();
    if (!DetermineChildren())
        return EndDetermine(false);
    if (HasBit(kHoldsName) && !DetermineName())
        return EndDetermine(false);
    if (GetBaseDomain() && !GetBaseDomain()->Determine())
        return EndDetermine(false);

    bool ok = true;
    std::vector<CIndexObject*> indexes;
    GetIndexes(indexes);
    // Every pair is compared, so a name that occurs three times is reported three times, for the
    // pairs (0,1), (0,2) and (1,2).
    for (size_t p = 0; p < indexes.size(); ++p) {
        for (size_t q = p + 1; q < indexes.size(); ++q) {
            if (IsSameIndex(*indexes[p], *indexes[q])) {
                ReportError(kMsgRepeatedIndex, {indexes[p]->GetName()});
                ok = false;
            }
        }
    }

    bool conditional = false;
    // The call stands on the left of && so that the conditions are still sorted and reported after
    // a repeated index. The same order is used in the loops that gather errors elsewhere.
    ok = SortConditions(conditional) && ok;

    if (CDomainObject* referenced = GetNamedDomain(); referenced && referenced->GetParentDomain())
        SetParent(referenced);
    for (CVelixObject* child : GetChildren()) {
        const CDomainRef* reference = DynCast<CDomainRef>(child);
        if (!reference)
            continue;
        CDomainObject* referenced = reference->GetDomain();
        // Conditions that became indexes have already left the list, so a domain restricted only
        // by `i = 5` gets no parent on that account. Logical conditions and remaining index
        // equations do count. The first reference that qualifies becomes the parent, and later
        // ones are ignored.
        if (referenced && (!GetConditionList().empty() || referenced->GetParentDomain())) {
            SetParent(referenced);
            break;
        }
    }

    if (conditional && !GetComplement()) {
        ReportError(kMsgNoOppositeCouple);
        ok = false;
    }
    return EndDetermine(ok);
}

// Moves the formula to the substitutions instead of deleting it, so it lives as long as the
// domain. The erase shifts later conditions down by one, which is why SortConditions does not
// advance after calling this.
void CDomainObject::TakeOut(size_t position) {
    Details& details = MakeDetails();
    details.substitutions.push_back(details.conditions[position]);
    details.conditions.erase(details.conditions.begin() + static_cast<std::ptrdiff_t>(position));
}

// Sorts each condition by the first case that fits: an equation with a plain variable on the left,
// a formula with LEFT or RIGHT, then a comparison or logical operator. So `i = 5` is a
// substitution, while `i + 1 = 5` falls through to the logical conditions although it is an
// equality too. A condition that fails stays in the list, where the destructor still finds it.
bool CDomainObject::SortConditions(bool& conditional) {
    if (!details_)
        return true;
    bool ok = true;
    SmallList<CFormula*>& conditions = GetDetails()->conditions;
    for (size_t position = 0; position < conditions.size();) {
        CFormula* condition = conditions[position];
        if (!condition->Determine()) {
            ok = false;
            ++position;
            continue;
        }
        bool takenOut = false;
        CFormulaOperator* op = AsFormulaOperator(condition);
        if (op && op->GetCode() == kOpEqual && AsFormulaVariable(op->GetLeft())) {
            // An equation: a substitution of one of the domain's indexes,
            // or an index equation left for the derived domains.
            if (CIndexObject* index = DeclaredAs<CIndexObject>(op->GetLeft()))
                ok = SubstituteIndex(condition, index, takenOut) && ok;
        } else if (ContainsLRFunction(condition)) {
            ok = ApplyModifier(condition, takenOut) && ok;
        } else if (op && IsLogicalCode(op->GetCode())) {
            conditional = true;
        } else {
            condition->ReportError(kMsgIllegalDomainCondition);
            ok = false;
        }
        if (takenOut)
            TakeOut(position);
        else
            ++position;
    }
    return ok;
}

bool CDomainObject::SubstituteIndex(CFormula* condition, CIndexObject* index, bool& takenOut) {
    CFormulaOperator* equation = Cast<CFormulaOperator>(condition);
    // The lookup runs while the domain is still being determined, so its index list is collected
    // afresh and already contains the indexes put in by earlier conditions.
    if (!HasIndex(*index)) {
        ReportError(kMsgNoSuchIndex, {GetDisplayName(), index->GetName()});
        return false;
    }
    CFormula* value = equation->GetRight();
    CFormulaOperator* range = AsFormulaOperator(value);
    const bool isRange = range && range->GetCode() == kOpRange;
    // A value that is neither a range nor constant leaves the equation among the conditions, as an
    // index equation for derived domains. It counts as success, with takenOut still false.
    if (!value || (!isRange && !value->IsConstant()))
        return true;

    CIndexObject* substituted = NewIndexLike(*index);
    substituted->CopyPosition(*equation->GetLeft());
    // The operands move from the condition to the new index.
    if (isRange) {
        CFormula* lower = range->GetLeft();
        CFormula* upper = range->GetRight();
        // The operands must be detached from the old formula before the new index takes them. The
        // formula is kept and deleted with the domain, and it must no longer refer to operands it
        // has given away.
        range->RemoveChild(lower);
        range->RemoveChild(upper);
        range->SetLeft(nullptr);
        range->SetRight(nullptr);
        substituted->SetLowerBound(lower);
        substituted->SetUpperBound(upper);
    } else {
        equation->RemoveChild(value);
        equation->SetRight(nullptr);
        substituted->SetLowerBound(value);
    }
    const bool ok = substituted->Determine();
    MakeDetails().substitutions.push_back(substituted);
    // The equation has lost its operands by now, so it has to leave the conditions even when the
    // new index fails to determine.
    takenOut = true;
    return ok;
}

// Walks down the left operands of a chain such as `E + LEFT(2) - RIGHT(1)`, from the outermost
// operator inwards, and sums the amounts per side. Here right becomes -1 and then left becomes 2,
// so the bounds are changed by WidenBounds(-2, -1). Each right operand must be a LEFT or RIGHT
// function and the innermost left operand a domain, so `LEFT(2) + E` is rejected.
bool CDomainObject::ApplyModifier(CFormula* condition, bool& takenOut) {
    int32_t left = 0;
    int32_t right = 0;
    for (CFormula* node = condition;;) {
        CFormulaOperator* op = AsFormulaOperator(node);
        if (!op || (op->GetCode() != kOpAdd && op->GetCode() != kOpSubtract)) {
            node->ReportError(kMsgIllegalModifierOperation);
            return false;
        }
        CFormula* item = op->GetRight();
        if (!item || item->GetKind() != kKindLRFunction) {
            (item ? static_cast<CVelixObject*>(item) : op)->ReportError(kMsgIllegalModifierItem);
            return false;
        }
        const CFormulaLRFunction* function = Cast<CFormulaLRFunction>(item);
        const int32_t amount = op->GetCode() == kOpAdd ? function->GetAmount() : WrapSubtract(0, function->GetAmount());
        if (function->GetWhich() == kLRRight)
            right = WrapAdd(right, amount);
        else
            left = WrapAdd(left, amount);

        CFormula* operand = op->GetLeft();
        if (AsFormulaOperator(operand)) {
            node = operand;
            continue;
        }
        CDomainObject* base = DeclaredAs<CDomainObject>(operand);
        if (!base) {
            (operand ? static_cast<CVelixObject*>(operand) : op)->ReportError(kMsgIllegalModifierItem);
            return false;
        }
        if (!base->Determine())
            return false;
        std::vector<CIndexObject*> baseIndexes;
        base->GetIndexes(baseIndexes);
        // The amounts name no index, so they make sense only for a base with exactly one.
        if (baseIndexes.size() != 1) {
            operand->ReportError(kMsgIllegalModifierItem);
            return false;
        }
        const CIndexObject& model = *baseIndexes.front();
        // The new index takes effect by replacing one of the same name, so this domain must
        // already have one.
        if (!HasIndex(model)) {
            operand->ReportError(kMsgNoSuchIndex, {GetDisplayName(), model.GetName()});
            return false;
        }
        CIndexObject* widened = NewIndexLike(model);
        widened->CopyRange(model);
        widened->CopyPosition(*base);
        bool ok = true;
        if (!widened->WidenBounds(WrapSubtract(0, left), right)) {
            operand->ReportError(kMsgLowerAboveUpper, {widened->GetName()});
            ok = false;
        }
        // Recorded even when widening failed, and the condition is taken out too, so the error is
        // reported once and the domain keeps an index of that name.
        MakeDetails().substitutions.push_back(widened);
        takenOut = true;
        return ok;
    }
}

// --- Queries -------------------------------------------------------------

const CDomainObject* CDomainObject::GetInnerDomain(const CVelixObject& child) {
    if (child.GetKind() == kKindDomainRef)
        return static_cast<const CDomainRef&>(child).GetDomain();
    if (child.GetKind() != kKindDomainRange)
        return nullptr;
    const CVelixObject* object = static_cast<const CDomainRange&>(child).GetObject();
    return DynCast<CDomainObject>(object);
}

// Conditions still in the list do not stop a domain from being a plain reference, because they
// leave its indexes unchanged. A base or a substitution does, since the index list may then differ
// from that of the referenced domain.
const CDomainObject* CDomainObject::GetPlainReference() const {
    if (HasBit(kHoldsName))
        return IsDetermined() ? GetNamedDomain() : nullptr;
    if (!IsDetermined() || GetChildren().empty())
        return nullptr;
    const CVelixObject* child = GetChildren().front();
    if (child != GetChildren().back() || child->GetKind() != kKindDomainRef)
        return nullptr;
    if (const Details* details = GetDetails(); details && (details->baseDomain || !details->substitutions.empty()))
        return nullptr;
    return static_cast<const CDomainRef*>(child)->GetDomain();
}

// A short cut for GetIndexes that needs neither a walk nor a cache. A domain without children
// succeeds and appends nothing. On the first child that is not an index range, the list is cut
// back to its old length, so the caller can go on as if nothing had happened.
bool CDomainObject::GetFlatIndexes(std::vector<CIndexObject*>& indexes) const {
    if (HasBit(kHoldsName))
        return false;
    if (const Details* details = GetDetails(); details && (details->baseDomain || !details->substitutions.empty()))
        return false;
    const size_t start = indexes.size();
    for (const CVelixObject* child : GetChildren()) {
        const CDomainRange* range = DynCast<CDomainRange>(child);
        CIndexObject* index = range ? DynCast<CIndexObject>(range->GetObject()) : nullptr;
        if (!index) {
            indexes.resize(start);
            return false;
        }
        indexes.push_back(index);
    }
    return true;
}

// Appends to the list and never clears it. It first skips along domains that merely stand for
// another, then tries the flat case, then the cache, and walks the nested domains only if these
// fail. The returned pointers still belong to their scopes.
void CDomainObject::GetIndexes(std::vector<CIndexObject*>& indexes) const {
    // A couple's second domain has its base's indexes, and a domain that
    // only stands for another (FOR D ASSUME ...) has that one's.
    const CDomainObject* start = this;
    for (;;) {
        if (const CDomainObject* base = start->GetBaseDomain())
            start = base;
        else if (const CDomainObject* referenced = start->GetPlainReference())
            start = referenced;
        else if (const CDomainObject* named = start->GetNamedDomain())
            start = named;  // resolved while the domain is being determined
        else
            break;
    }
    if (start->GetFlatIndexes(indexes))
        return;
    // Domains may be derived from each other in chains of any length: the
    // walk keeps its own stack, and a determined domain keeps its list, so
    // that each link of a chain is walked once.
    if (const Details* details = start->GetDetails(); details && details->indexesCached && start->IsDetermined()) {
        indexes.insert(indexes.end(), details->cachedIndexes.begin(), details->cachedIndexes.end());
        return;
    }
    struct Frame {
        const CDomainObject* domain;
        bool started;
        ChildList::const_iterator nextChild;
        // Needed because all frames write into one result. If a domain lists k and then E, the
        // frame of E starts at 1, so a substitution inside E can replace an index from position 1
        // on but never the outer k.
        size_t start;  // where the domain's own indexes begin in the result
    };
    std::vector<CIndexObject*> result;
    std::vector<Frame> stack{{start, false, {}, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.started) {
            const CDomainObject* domain = frame.domain;
            // A couple's second domain has its base's indexes and no substitutions.
            if (domain->GetBaseDomain()) {
                frame.domain = domain->GetBaseDomain();
                continue;
            }
            const Details* details = domain->GetDetails();
            if (domain != start && details && details->indexesCached && domain->IsDetermined()) {
                // A cached list already has the inner domain's substitutions applied, so it is
                // copied as it stands and the frame is finished.
                result.insert(result.end(), details->cachedIndexes.begin(), details->cachedIndexes.end());
                stack.pop_back();
                continue;
            }
            frame.started = true;
            frame.nextChild = domain->GetChildren().begin();
        }
        const CDomainObject* domain = frame.domain;
        const CDomainObject* inner = nullptr;
        while (frame.nextChild != domain->GetChildren().end() && !inner) {
            // The iterator moves past the child before the inner domain is pushed, so the outer
            // frame resumes with the next child. This keeps the indexes in the order they were
            // written.
            const CVelixObject* child = *frame.nextChild++;
            inner = GetInnerDomain(*child);
            const CDomainRange* range = DynCast<CDomainRange>(child);
            if (inner || !range)
                continue;
            if (CIndexObject* index = DynCast<CIndexObject>(range->GetObject()))
                result.push_back(index);
        }
        if (inner) {
            stack.push_back({inner, false, {}, result.size()});
            continue;
        }
        // Substitutions replace the first index of their name among the
        // domain's own indexes.
        if (const Details* details = domain->GetDetails()) {
            for (CVelixObject* item : details->substitutions) {
                if (Isa<CFormula>(item))
                    continue;
                auto* substituted = static_cast<CIndexObject*>(item);
                for (size_t position = frame.start; position < result.size(); ++position) {
                    if (IsSameIndex(*substituted, *result[position])) {
                        result[position] = substituted;
                        break;
                    }
                }
            }
        }
        // Before the domain is determined, SortConditions may still add substitutions, so a list
        // collected then is used once and not kept.
        if (domain->IsDetermined()) {
            Details& details = domain->MakeDetails();
            details.cachedIndexes.assign(result.begin() + static_cast<std::ptrdiff_t>(frame.start), result.end());
            details.indexesCached = true;
        }
        stack.pop_back();
    }
    indexes.insert(indexes.end(), result.begin(), result.end());
}

// The caller passes an empty list: the test after the call to the base looks at the whole list, so
// entries already there would hide this domain's own conditions.
void CDomainObject::GetConditions(std::vector<CFormula*>& conditions) const {
    if (GetBaseDomain()) {
        GetBaseDomain()->GetConditions(conditions);
        if (!conditions.empty())
            return;
    }
    const SmallList<CFormula*>& own = GetConditionList();
    conditions.insert(conditions.end(), own.begin(), own.end());
}

// The base's parent comes first, so both halves of a couple hang below the same domain when the
// first half has a parent. The domain's own link is used only when the base gives none.
CDomainObject* CDomainObject::GetParentDomain() const {
    if (GetBaseDomain()) {
        if (CDomainObject* parent = GetBaseDomain()->GetParentDomain())
            return parent;
    }
    return GetParent();
}

std::string CDomainObject::GetDisplayName() const {
    if (const char* name = GetName())
        return name;
    if (const IdentifierEntry* entry = GetNamedEntry())
        return entry->Text();
    if (!GetChildren().empty() && GetChildren().front()->GetKind() == kKindDomainRef) {
        if (const char* name = GetChildren().front()->GetName())
            return name;
    }
    return "<no name>";
}

// A determined domain without indexes gives "()", which tells it apart from the empty text of an
// undetermined one.
void CDomainObject::GetRangeText(std::string& text) const {
    text.clear();
    if (!IsDetermined())
        return;
    std::vector<CIndexObject*> indexes;
    GetIndexes(indexes);
    text = "(";
    for (size_t position = 0; position < indexes.size(); ++position) {
        const CIndexObject* index = indexes[position];
        if (position > 0)
            text += ", ";
        text += index->GetIdentifierRef().GetNameOrEmpty() + "=" + std::to_string(index->GetLower()) + ":" +
                std::to_string(index->GetUpper());
    }
    text += ")";
}

CIndexObject* CDomainObject::FindSameIndex(const CVelixNamedObject& object) const {
    std::vector<CIndexObject*> indexes;
    GetIndexes(indexes);
    for (CIndexObject* index : indexes) {
        if (IsSameIndex(*index, object))
            return index;
    }
    return nullptr;
}

CIndexObject* CDomainObject::FindIndex(const CVelixNamedObject& object) const {
    std::vector<CIndexObject*> indexes;
    GetIndexes(indexes);
    for (CIndexObject* index : indexes) {
        if (IsSameIndexName(object, *index))
            return index;
    }
    return nullptr;
}

int64_t CDomainObject::GetPointCount() const {
    std::vector<CIndexObject*> indexes;
    GetIndexes(indexes);
    return CountIndexPoints(indexes);
}

// Matches indexes by name, whatever their order, and folds the relations of the pairs together.
// Against (i=1:10, j=1:5), a domain (i=1:10) is Contained: i is equal and j is extra on the other
// side. Against (i=0:10), a domain (i=1:10, k=1:3) is Unrelated, since i makes it smaller and k
// larger. With no other domain, this one's indexes are all unmatched.
int CDomainObject::Compare(const CDomainObject* other, bool ignoreOnePoint, bool sameDimension) const {
    std::vector<CIndexObject*> mine;
    std::vector<CIndexObject*> theirs;
    GetIndexes(mine);
    if (other)
        other->GetIndexes(theirs);
    if (sameDimension && mine.size() != theirs.size())
        return kRelationUnrelated;

    int state = kRelationEqual;
    for (const CIndexObject* x : mine) {
        const int position = IndexPosition(*x, theirs);
        if (position >= 0) {
            const CIndexObject* y = theirs[static_cast<size_t>(position)];
            // Matched indexes are removed so that what is left afterwards are the other domain's
            // extra dimensions. `theirs` is a local copy of the list, so neither domain changes.
            theirs.erase(theirs.begin() + position);
            state = CombineRelation(state, CompareIndexRanges(*x, *y));
            if (state == kRelationUnrelated)
                return state;
            continue;
        }
        if (sameDimension)
            return kRelationUnrelated;
        if (ignoreOnePoint && (x->IsRunTimeSize() || x->IsOnePoint()))
            continue;
        state = AddExtraDimension(state, kRelationContains);
        if (state == kRelationUnrelated)
            return state;
    }
    for (const CIndexObject* y : theirs) {
        if (y->IsRunTimeSize() || (ignoreOnePoint && y->IsOnePoint()))
            continue;
        state = AddExtraDimension(state, kRelationContained);
        if (state == kRelationUnrelated)
            return state;
    }
    return state;
}

CDomainObject* CDomainObject::GetConditionalNode() const {
    if (!GetConditionList().empty() || GetBaseDomain())
        return const_cast<CDomainObject*>(this);
    return GetParent();
}

// Climbs from each node towards its ancestors and looks for the other. If b is reached from a,
// then b is the more general one and is returned. When both stand for the same node the answer is
// b. Unrelated domains, or ones without a parent, give null.
CDomainObject* CDomainObject::FindContaining(CDomainObject* a, CDomainObject* b) {
    if (!a || !b || !a->HasParentDomain() || !b->HasParentDomain())
        return nullptr;
    const CDomainObject* p = a->GetConditionalNode();
    const CDomainObject* q = b->GetConditionalNode();
    for (const CDomainObject* node = p; node; node = node->GetParentDomain()) {
        if (node == q)
            return b;
    }
    for (const CDomainObject* node = q; node; node = node->GetParentDomain()) {
        if (node == p)
            return a;
    }
    return nullptr;
}

bool CDomainObject::IsOppositeCouple(const CDomainObject* a, const CDomainObject* b) {
    if (!a || !b || !a->HasParentDomain() || !b->HasParentDomain())
        return false;
    const CDomainObject* p = a->GetConditionalNode();
    const CDomainObject* q = b->GetConditionalNode();
    if (!p || !q)
        return false;
    return (q == p->GetBaseDomain()) || (p == q->GetBaseDomain());
}

// Climbs from a and notes the nodes that have a parent, and the first halves of couples whose
// second half it passes. It then climbs from b. With a inside the second half D2 and b inside the
// first half D1, D1 is among the bases and b reaches it. In the opposite case, b passes D2, whose
// base D1 was noted on the way up from a.
bool CDomainObject::IsOnOppositeSide(const CDomainObject* a, const CDomainObject* b) {
    if (!a || !b || !a->HasParentDomain() || !b->HasParentDomain())
        return false;
    std::set<const CDomainObject*> withParent;
    std::set<const CDomainObject*> bases;
    for (const CDomainObject* node = a; node; node = node->GetParentDomain()) {
        if (node->HasParentDomain())
            withParent.insert(node);
        if (node->GetBaseDomain())
            bases.insert(node->GetBaseDomain());
    }
    for (const CDomainObject* node = b; node; node = node->GetParentDomain()) {
        if (bases.count(node) || (node->GetBaseDomain() && withParent.count(node->GetBaseDomain())))
            return true;
    }
    return false;
}

// Conditions found in other domains are still tested at the points of `where`, not at those of the
// domain that holds them. All conditions of one domain are checked before a failure ends the walk,
// so each can report its own error.
bool CDomainObject::RecordConditionUse(COperator* op, CDomainObject* where) {
    if (!where)
        where = this;
    // Every domain with conditions along every chain of references, found
    // with a stack of our own, since such chains may be long: a couple made
    // inside one half of another is tested on that half's conditions too.
    std::vector<CDomainObject*> pending{this};
    while (!pending.empty()) {
        CDomainObject* domain = pending.back();
        pending.pop_back();
        if (!domain->GetConditionList().empty()) {
            bool ok = true;
            for (CFormula* condition : domain->GetConditionList())
                ok = condition->CheckUsage(where, op) && ok;
            if (!ok)
                return false;
        }
        // Pushed in reverse, so the base and then the children come off in order.
        const size_t start = pending.size();
        if (CDomainObject* named = domain->GetNamedDomain())
            pending.push_back(named);
        for (const CVelixObject* child : domain->GetChildren()) {
            if (const CDomainObject* inner = GetInnerDomain(*child))
                pending.push_back(const_cast<CDomainObject*>(inner));
        }
        // With children A and B and a base Z, the stack ends as B, A, Z, so they are visited as Z,
        // A, B.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(start), pending.end());
        if (domain->GetBaseDomain())
            pending.push_back(domain->GetBaseDomain());
    }
    return true;
}

// --- Index lists ---------------------------------------------------------

bool IsSameIndex(const CVelixNamedObject& a, const CVelixNamedObject& b) { return a.IsSameName(b); }

bool IsSameIndexName(const CVelixNamedObject& a, const CVelixNamedObject& b) { return a.IsSameName(b); }

// For 1:10 against 5:12, the lower bounds say Contains and the upper bounds say Contained, so the
// answer is Overlap. Ranges without a common point are Unrelated. If either size is known only at
// run time, the lower bounds alone decide.
int CompareIndexRanges(const CIndexObject& a, const CIndexObject& b) {
    if (a.IsRunTimeSize() || b.IsRunTimeSize()) {
        if (a.GetLower() < b.GetLower())
            return kRelationContains;
        if (a.GetLower() > b.GetLower())
            return kRelationContained;
        return kRelationEqual;
    }
    if (b.GetUpper() < a.GetLower() || a.GetUpper() < b.GetLower())
        return kRelationUnrelated;
    const int start = a.GetLower() < b.GetLower()   ? kRelationContains
                      : a.GetLower() > b.GetLower() ? kRelationContained
                                                    : kRelationEqual;
    if (a.GetUpper() > b.GetUpper())
        return start == kRelationContained ? kRelationOverlap : kRelationContains;
    if (a.GetUpper() < b.GetUpper())
        return start == kRelationContains ? kRelationOverlap : kRelationContained;
    return start;
}

int64_t CountIndexPoints(const std::vector<CIndexObject*>& indexes) {
    // Saturates rather than overflow on absurd ranges.
    int64_t count = 1;
    for (const CIndexObject* index : indexes) {
        if (__builtin_mul_overflow(count, index->GetSize(), &count))
            return INT64_MAX;
    }
    return count;
}

// The copies become children of the same owner as their models, so the owner then holds two
// indexes of that name. RemoveFromOwners can delete them again. New entries are appended after
// those already in `out`.
void CloneIndexes(std::vector<CIndexObject*>& out, const std::vector<CIndexObject*>& in) {
    for (const CIndexObject* index : in) {
        CIndexObject* copy = NewIndexLike(*index);
        copy->CopyRange(*index);
        copy->CopyPosition(*index);
        out.push_back(copy);
    }
}

void RemoveFromOwners(std::vector<CIndexObject*>& indexes) {
    for (CIndexObject* index : indexes) {
        CVelixObject* owner = index->GetOwner();
        // The index is deleted directly only when it has no owner or the owner did not delete it.
        // The pointers are dead afterwards, so no range, substitution or cached list may still
        // hold one of them.
        if (!owner || !owner->DeleteChild(index))
            delete index;
    }
    indexes.clear();
}

int IndexPosition(const CVelixNamedObject& index, const std::vector<CIndexObject*>& indexes) {
    for (size_t position = 0; position < indexes.size(); ++position) {
        if (IsSameIndex(index, *indexes[position]))
            return static_cast<int>(position);
    }
    return -1;
}

// Looks only through operator nodes, so a LEFT or RIGHT nested in another kind of formula is not
// found. A missing operand counts as not containing one. The recursion goes as deep as the formula
// is nested.
bool ContainsLRFunction(const CFormula* formula) {
    if (!formula)
        return false;
    if (formula->GetKind() == kKindLRFunction)
        return true;
    const CFormulaOperator* op = DynCast<CFormulaOperator>(formula);
    if (!op)
        return false;
    return ContainsLRFunction(op->GetLeft()) || ContainsLRFunction(op->GetRight());
}
