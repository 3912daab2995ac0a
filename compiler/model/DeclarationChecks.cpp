// The declaration checks: which object every name of a scope denotes,
// repeated and undefined names, distribution indexes, and the revision of
// the run-time size marks of domains.
#include <cassert>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic/MessageTable.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

enum class NameDecision { kTakeNew, kKeepOld, kConflict };

bool IsDeclarationKind(ObjectKind kind) {
    switch (kind) {
    case kKindMainPart:
    case kKindPart:
    case kKindFunction:
    case kKindDomain:
    case kKindIndex:
    case kKindVariable:
    case kKindDomainParameter:
    case kKindConstant:
    case kKindExternalPart:
    case kKindExternalFunction:
    case kKindDistributionIndex:
    case kKindOperatorCompute:
    case kKindIterationIndex: return true;
    default: return false;
    }
}

bool IsCheckedScopeKind(ObjectKind kind) { return IsExecScopeKind(kind); }

// Which of two objects of one name the name denotes. An inner index wins
// over an outer one; a part body replaces its EXTERNAL PART declaration and
// the COMPUTE that calls it; a function body its EXTERNAL FUNCTION.
NameDecision DecideName(const CVelixObject* old, const CVelixObject* candidate) {
    if (!old)
        return NameDecision::kTakeNew;
    const ObjectKind o = old->GetKind();
    const ObjectKind n = candidate->GetKind();
    if (o == kKindIndex && n == kKindIndex)
        return NameDecision::kKeepOld;
    if (o == kKindDistributionIndex && n == kKindIndex)
        return NameDecision::kTakeNew;
    if ((o == kKindDistributionIndex || o == kKindIndex) && n == kKindDistributionIndex)
        return NameDecision::kKeepOld;
    if ((o == kKindExternalPart || o == kKindOperatorCompute) && (n == kKindPart || n == kKindOperatorCompute))
        return NameDecision::kTakeNew;
    if ((o == kKindOperatorCompute || o == kKindPart) && (n == kKindExternalPart || n == kKindOperatorCompute))
        return NameDecision::kKeepOld;
    if (o == kKindExternalFunction && n == kKindFunction)
        return NameDecision::kTakeNew;
    if (o == kKindFunction && n == kKindExternalFunction)
        return NameDecision::kKeepOld;
    return NameDecision::kConflict;
}

// Applies the rule to the entry's declaration and a candidate; a conflict is
// reported at the two declarations, `first` first, with the candidate's name.
bool Decide(IdentifierEntry& entry, const CVelixObject* first, const CVelixObject* second, CVelixObject* candidate) {
    switch (DecideName(entry.declaration, candidate)) {
    case NameDecision::kConflict:
        CVelixObject::ReportError2(first, second, kMsgRepeatedDeclaration, {candidate->GetName()});
        return false;
    case NameDecision::kTakeNew: entry.declaration = candidate; return true;
    case NameDecision::kKeepOld: return true;
    }
    return true;
}

// The parameter kinds of a scope's names, as FindParameterKind gives them:
// the first variable or variable reference of each name decides. Made in one
// walk over the children, so revising many domains of a large scope does not
// walk the children once per bound.
class ParameterKinds {
public:
    explicit ParameterKinds(const CScopeObject& scope) {
        for (const CVelixObject* child : scope.GetChildren()) {
            // An iteration variable is a reference too, but never a parameter.
            const ObjectKind kind = child->GetKind();
            if (kind != kKindVariableRef && kind != kKindVariable)
                continue;
            const IdentifierEntry* entry = Cast<CVelixNamedObject>(child)->GetIdentifierRef().GetEntry();
            if (!entry)
                continue;
            const ParameterKind parameterKind = kind == kKindVariableRef
                                                    ? Cast<CVariableRef>(child)->GetParameterKind()
                                                    : Cast<CVariableObject>(child)->GetParameterKind();
            kinds_.emplace(entry, parameterKind);
        }
    }

    // Whether the formula is a formula variable naming an IN parameter.
    bool IsInParameter(const IdentifierMap& identifiers, const CFormula* formula) const {
        if (!Isa<CFormulaVariable>(formula) || !formula->GetName())
            return false;
        const IdentifierEntry* entry = identifiers.Find(formula->GetName());
        const auto found = kinds_.find(entry);
        return found != kinds_.end() && found->second == kParamIn;
    }

private:
    std::unordered_map<const IdentifierEntry*, ParameterKind> kinds_;
};

}  // namespace

// The entries of the scopes around the scope being checked, the nearest
// scope's entry of each name, an entry counting even without a declaration:
// a name of a deep scope is found in one probe, not in a climb through every
// scope between.
class VisibleNames {
public:
    // Names that no scope of the check has are looked for from `beyond` on.
    explicit VisibleNames(const CScopeObject* beyond) : beyond_(beyond) {}

    IdentifierEntry* Find(const CScopeObject& scope, std::string_view name) const {
        ++scope.Model().ClimbSteps();
        const auto found = nearest_.find(name);
        if (found != nearest_.end())
            return found->second;
        return beyond_ ? beyond_->FindDeclaration(std::string(name), true) : nullptr;
    }

    // The entry stands for its name until Restore gives back what it hid.
    void Enter(IdentifierEntry* entry, std::vector<std::pair<std::string_view, IdentifierEntry*>>& hidden) {
        IdentifierEntry*& slot = nearest_[entry->Name()];
        hidden.emplace_back(entry->Name(), slot);
        slot = entry;
    }
    void Restore(const std::vector<std::pair<std::string_view, IdentifierEntry*>>& hidden) {
        for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) {
            if (it->second)
                nearest_[it->first] = it->second;
            else
                nearest_.erase(it->first);
        }
    }

private:
    const CScopeObject* beyond_;
    std::unordered_map<std::string_view, IdentifierEntry*> nearest_;
};

bool CScopeObject::CheckDeclarations() {
    VisibleNames visible(GetOwnerScope());
    return CheckNames(visible);
}

bool CScopeObject::CheckNames(VisibleNames& visible) {
    bool result = true;
    const CFunctionObject* function = DynCast<CFunctionObject>(this);
    // A file is one program: a second MAIN PART would be a second main
    // program of the generated text.
    const CVelixObject* mainPart = nullptr;

    for (CVelixObject* child : GetChildren()) {
        const ObjectKind kind = child->GetKind();
        if (kind == kKindMainPart) {
            if (mainPart) {
                ReportError2(mainPart, child, kMsgPartNotAllowed);
                result = false;
            } else {
                mainPart = child;
            }
        }
        if (!IsDeclarationKind(kind))
            continue;
        CVelixNamedObject* declared = Cast<CVelixNamedObject>(child);
        if (CDistributionIndex* index = DynCast<CDistributionIndex>(child)) {
            CDistributionIndex* earlier = nullptr;
            for (CDistributionIndex* other : distributionIndexes_) {
                if (other->IsSameName(*index)) {
                    earlier = other;
                    break;
                }
            }
            if (earlier) {
                ReportError2(earlier, index, kMsgRepeatedDeclaration, {index->GetName()});
                result = false;
            } else {
                distributionIndexes_.push_back(index);
            }
        }
        if (kind == kKindDomain && !declared->GetName())
            continue;
        if (function && child == function->GetResultVariable())
            continue;
        IdentifierEntry* entry = declared->GetIdentifierRef().GetEntry();
        if (!entry)
            continue;
        result = Decide(*entry, entry->declaration, child, child) && result;
    }

    const CScopeObject* owner = GetOwnerScope();
    std::vector<std::pair<std::string_view, IdentifierEntry*>> hidden;
    hidden.reserve(identifiers_.Size());
    for (IdentifierEntry* entry = identifiers_.First(); entry; entry = identifiers_.Next()) {
        const IdentifierEntry* nearest = visible.Find(*this, entry->Name());
        CVelixObject* outer = nearest ? nearest->declaration : nullptr;
        visible.Enter(entry, hidden);
        if (!entry->declaration) {
            if (!outer) {
                const CVelixObject* user = entry->firstObject ? entry->firstObject : this;
                const CDomainObject* domain = DynCast<CDomainObject>(user);
                if (domain && domain->GetNamedEntry() == entry)
                    domain->ReportAtName(kMsgUndefined, {"DOMAIN", entry->Text()});
                else
                    user->ReportError(kMsgUndefined, {user->GetKindName(), entry->Text()});
                result = false;
            }
            entry->declaration = outer;
            continue;
        }
        if (!outer)
            continue;
        result = Decide(*entry, outer, entry->declaration, outer) && result;
    }

    for (CVelixObject* child : GetChildren()) {
        if (!IsCheckedScopeKind(child->GetKind()))
            continue;
        auto* scope = Cast<CScopeObject>(child);
        assert(scope->GetOwnerScope() == this && "a scope's scopes see its names first");
        result = scope->CheckNames(visible) && result;
    }
    visible.Restore(hidden);

    if (owner && !owner->distributionIndexes_.empty() && !distributionIndexes_.empty()) {
        ReportError2(owner->distributionIndexes_.front(), distributionIndexes_.front(),
                     kMsgRepeatedDistributionIndexes);
        result = false;
    }

    ReviseRunTimeSizes();
    return result;
}

void CScopeObject::ReviseRunTimeSizes() {
    const ParameterKinds parameters(*this);
    for (CVelixObject* child : GetChildren()) {
        CDomainObject* domain = DynCast<CDomainObject>(child);
        if (!domain || !domain->IsRunTimeSize())
            continue;
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        bool kept = false;
        for (CIndexObject* index : indexes) {
            if (!index->IsRunTimeSize())
                continue;
            const CFormula* upper = index->GetUpperBound();
            if (!upper)
                continue;
            if (Isa<CFormulaVariable>(upper)) {
                const bool open = parameters.IsInParameter(identifiers_, upper);
                index->SetRunTimeSize(open);
                kept = kept || open;
            } else if (const CFormulaOperator* op = DynCast<CFormulaOperator>(upper)) {
                const bool open = parameters.IsInParameter(identifiers_, op->GetLeft()) ||
                                  parameters.IsInParameter(identifiers_, op->GetRight());
                index->SetRunTimeSize(open);
                kept = kept || open;
            }
        }
        domain->SetRunTimeSize(kept);
    }
}
