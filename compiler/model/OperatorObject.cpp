/*
 * Implements the executable statements: how they keep their operands, how they are checked, and
 * how their reads and writes reach the variables. Operands are set first; Determine then resolves
 * references, checks them and enters the operator as a writer or reader of its variable. An ASSUME
 * carries the COMPUTE call and drives its binding, while INPUT and OUTPUT share their variable,
 * domain and format handling. Subclass bits of the ASSUME tell how its domain field is to be read
 * and whether the side table of the model holds a call for it.
 */
#include "model/OperatorObject.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "basic/MessageTable.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/InOutAttributes.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {
const char* const kDefaultInputFile = "velix.dat";
}  // namespace

COperator::COperator(ObjectKind kind, CScopeObject* owner) : CVelixObject(kind), owner_(HoldOwner(owner)) {}

CScopeObject* COperator::GetOwner() const { return static_cast<CScopeObject*>(model_arena::Resolve(owner_)); }

COperatorAssume::~COperatorAssume() {
    delete GetFormula();
    ReleaseDomains();
    // The side table is keyed by the address of the operator, so the entry must not outlive it.
    // The bit spares operators without a call the lookup.
    if (GetSubclassBits() & kHasCompute)
        Model().Computes().erase(this);
}

// The range copies nothing: for a single domain it reads domains_ itself as an array of one, for
// several it points into the block. A range must therefore not be used after SetDomains or the end
// of the operator.
ArenaHandleRange<CDomainObject> COperatorAssume::GetDomains() const {
    if (!(GetSubclassBits() & kManyDomains))
        return {&domains_, domains_ ? 1u : 0u};
    const auto* block = static_cast<const std::uint32_t*>(model_arena::Resolve(domains_));
    return {block + 1, block[0]};
}

void COperatorAssume::SetDomains(const std::vector<CDomainObject*>& domains) {
    // Must come first: it clears kManyDomains, without which GetDomains would take a single
    // domain's handle for a block.
    ReleaseDomains();
    if (domains.size() <= 1) {
        domains_ = domains.empty() ? 0 : model_arena::HandleOf(domains.front());
        return;
    }
    // One word for the count, then one for each handle: three domains take four words, or 16
    // bytes.
    auto* block = static_cast<std::uint32_t*>(Model().Arena().Allocate((domains.size() + 1) * sizeof(std::uint32_t)));
    block[0] = static_cast<std::uint32_t>(domains.size());
    for (size_t k = 0; k < domains.size(); ++k)
        block[k + 1] = model_arena::HandleOf(domains[k]);
    domains_ = model_arena::HandleOf(block);
    SetSubclassBits(GetSubclassBits() | kManyDomains);
}

void COperatorAssume::ReleaseDomains() {
    if (GetSubclassBits() & kManyDomains) {
        auto* block = static_cast<std::uint32_t*>(model_arena::Resolve(domains_));
        // The size is worked out again from the stored count and must match what SetDomains
        // allocated: a count of 3 gives 16 bytes.
        model_arena::Release(block, (block[0] + 1) * sizeof(std::uint32_t));
        SetSubclassBits(GetSubclassBits() & ~kManyDomains);
    }
    // Only the handles are dropped; the domains themselves are not owned here.
    domains_ = 0;
}

COperatorCompute* COperatorAssume::GetCompute() const {
    // The bit and the table entry are set and cleared together in SetCompute, so at() finds an
    // entry whenever the bit is set.
    return (GetSubclassBits() & kHasCompute) ? Model().Computes().at(this) : nullptr;
}

CVariableRef* COperatorAssume::GetTarget() const {
    if (GetChildren().empty())
        return nullptr;
    return Cast<CVariableRef>(GetChildren().front());
}

CVariableRef* COperatorAssume::CreateTarget(CScopeObject* scope, const std::string& name) {
    assert(GetChildren().empty() && "an ASSUME has one target, its only child");
    auto* target = new (Model()) CVariableRef(scope);
    target->SetName(name);
    AddChild(target);
    return target;
}

void COperatorAssume::SetFormula(CFormula* formula) {
    // The operator owns its formula, so a pointer taken from GetFormula earlier is dead after this
    // call.
    delete GetFormula();
    formula_ = model_arena::HandleOf(formula);
}

void COperatorAssume::SetCompute(COperatorCompute* compute) {
    if (compute) {
        Model().Computes()[this] = compute;
        SetSubclassBits(GetSubclassBits() | kHasCompute);
    } else if (GetSubclassBits() & kHasCompute) {
        Model().Computes().erase(this);
        SetSubclassBits(GetSubclassBits() & ~kHasCompute);
    }
    // The link has to run both ways, because BindCall hands the carrier to its arguments and to
    // the recorded call site.
    if (compute)
        compute->SetCarrier(this);
}

COperatorInput::COperatorInput(ObjectKind kind, CScopeObject* owner)
    : COperator(kind, owner), fileName_(kind == kKindInput ? kDefaultInputFile : "") {}

CVariableRef* COperatorInput::CreateVariableRef(CScopeObject* scope, const std::string& name) {
    variable_ = new (Model()) CVariableRef(scope);
    variable_->SetName(name);
    AddChild(variable_);
    return variable_;
}

namespace {
// Attributes become children in the order they are made, and GetIndexOrder later reads the ORDER
// attributes in that order.
template <typename Attribute, typename... Args>
Attribute* AppendAttribute(CVelixObject* operatorObject, Args&&... args) {
    Attribute* attribute = new (operatorObject->Model()) Attribute(std::forward<Args>(args)...);
    operatorObject->AddChild(attribute);
    return attribute;
}
}  // namespace

CInOutAttributeFormat* COperatorInput::NewFormatAttribute(int code, int width, int decimals) {
    return AppendAttribute<CInOutAttributeFormat>(this, code, width, decimals);
}

COutAttributeORDER* COperatorInput::NewOrderAttribute(CIndexRef* index) {
    return AppendAttribute<COutAttributeORDER>(this, index);
}

COutAttributeString* COperatorInput::NewStringAttribute(const std::string& text) {
    return AppendAttribute<COutAttributeString>(this, text);
}

COutAttributeGAP* COperatorInput::NewGapAttribute(int value) { return AppendAttribute<COutAttributeGAP>(this, value); }

COutAttributeTAB* COperatorInput::NewTabAttribute(int value) { return AppendAttribute<COutAttributeTAB>(this, value); }

COutAttributeSTR* COperatorInput::NewStrAttribute(int value) { return AppendAttribute<COutAttributeSTR>(this, value); }

void COperatorInput::GetOwnVariable(VariableList& variables, DomainList& domains) const {
    if (!variable_ || !variable_->GetVariable())
        return;
    variables.push_back(variable_->GetVariable());
    // A scalar adds a null domain, so that both lists keep the same length and entry k of one
    // belongs to entry k of the other.
    domains.push_back(domainRef_ ? domainRef_->GetDomain() : nullptr);
}

// The pair is worked out from the reference on each call, as AddCalculated stores nothing for
// INPUT.
void COperatorInput::GetCalculated(VariableList& variables, DomainList& domains) const {
    GetOwnVariable(variables, domains);
}

CExitCondition::~CExitCondition() { delete formula_; }

void CExitCondition::SetFormula(CFormula* formula) {
    delete formula_;
    formula_ = formula;
    if (formula)
        CopyPosition(*formula);
}

CActualParameter* COperatorCompute::AddArgument(CFormula* formula, ParameterKind parameterKind, CDomainObject* domain) {
    CActualParameter* argument = new (Model()) CActualParameter(formula, parameterKind, domain);
    AddChild(argument);
    return argument;
}

// --- Determination -------------------------------------------------------

namespace {

// One pass for each FOR domain, or one with null without FOR.
SmallList<CDomainObject*> DomainsOrScalar(const ArenaHandleRange<CDomainObject>& domains) {
    SmallList<CDomainObject*> passes{nullptr};
    if (!domains.empty())
        passes.assign(domains.begin(), domains.end());
    return passes;
}
}  // namespace

// Works in two stages: first everything the statement names is determined and checked, then the
// operator is entered with its variables. With FOR over two domains, the usage check and the
// writer entry are each made twice, once per domain.
bool COperatorAssume::Determine() {
    bool result = false;
    // When BeginDetermine declines, result already holds the answer. Once it accepts, each way out
    // goes through EndDetermine.
    if (!BeginDetermine(result))
        return result;
    CFormula* const formula = GetFormula();
    CVariableRef* const target = GetTarget();
    COperatorCompute* const compute = GetCompute();
    bool ok = true;
    // The call stands before ok in each of these steps, so that the remaining operands are still
    // determined after one has failed; with ok first, && would skip them.
    if (formula)
        ok = formula->Determine() && ok;
    if (target)
        ok = target->Determine() && ok;
    const ArenaHandleRange<CDomainObject> domains = GetDomains();
    for (CDomainObject* domain : domains)
        ok = domain->Determine() && ok;
    const SmallList<CDomainObject*> passes = DomainsOrScalar(domains);
    // The call is offered each domain, but binds its arguments only in the first pass.
    if (compute) {
        for (CDomainObject* domain : passes)
            ok = compute->BindCall(domain) && ok;
    }
    // Usage is checked only once all operands are determined and the call, if there is one, is
    // bound.
    if (ok && formula) {
        for (CDomainObject* domain : passes)
            ok = formula->CheckUsage(domain, this) && ok;
    }
    if (!ok)
        return EndDetermine(false);

    // Null in the COMPUTE form, which has no target; the loop below then enters no writer but
    // still records what conditional domains read.
    CVariableObject* variable = target && target->IsVariable() ? target->GetVariable() : nullptr;
    for (CDomainObject* domain : passes) {
        if (variable && !variable->AddWriter(domain, this, nullptr))
            return EndDetermine(false);
        // What the conditions of a conditional domain read is read by the
        // operator, so that it is never planned before those values exist;
        // a call over such a domain needs them as much as an assignment.
        if (domain && domain->HasParentDomain() && !domain->RecordConditionUse(this))
            return EndDetermine(false);
    }
    return EndDetermine(DetermineChildren());
}

CVariableObject* COperatorInput::DetermineVariable() {
    if (!variable_ || !variable_->Determine())
        return nullptr;
    if (domainRef_ && !domainRef_->Determine())
        return nullptr;
    if (!variable_->IsVariable()) {
        // An iteration counter is no data to read or write.
        const CVelixObject* resolved = variable_->GetResolved();
        variable_->ReportError(kMsgNotVariable, {resolved ? resolved->GetKindName() : "", variable_->GetName()});
        return nullptr;
    }
    return variable_->GetVariable();
}

bool COperatorInput::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    CVariableObject* variable = DetermineVariable();
    if (!variable || !variable->AddWriter(GetDomain(), this, nullptr))
        return EndDetermine(false);
    // Comes after the variable is resolved, since its type picks the format, and before
    // DetermineChildren, so that an added format is determined with the other attributes.
    SetDefaultFormat();
    return EndDetermine(DetermineChildren());
}

bool COperatorOutput::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    CVariableObject* variable = DetermineVariable();
    // An output needs the variable itself determined before it is entered as a reader; INPUT
    // enters itself as a writer without that step.
    if (!variable || !variable->Determine() || !variable->AddReader(GetDomain(), this, nullptr))
        return EndDetermine(false);
    SetDefaultFormat();
    if (!DetermineChildren())
        return EndDetermine(false);
    // Runs last, when the ORDER attributes have been determined as children.
    return EndDetermine(CheckOrder());
}

bool COperatorOutput::CheckOrder() const {
    const CDomainObject* domain = GetDomain();
    std::vector<const CVelixNamedObject*> named;
    bool ok = true;
    ChildIterator it;
    for (CVelixObject* child = FirstChildOfKind(it, kKindAttributeORDER); child;
         child = NextChildOfKind(it, kKindAttributeORDER)) {
        // Tested inside the loop, so that a scalar without ORDER passes. It also means that domain
        // is not null once a name has been collected.
        if (!domain) {
            child->ReportError(kMsgOrderAtScalar);
            return false;
        }
        const CIndexRef* index = Cast<COutAttributeORDER>(child)->GetIndex();
        if (!index)
            continue;
        const bool repeated = std::any_of(
            named.begin(), named.end(), [&](const CVelixNamedObject* earlier) { return earlier->IsSameName(*index); });
        if (repeated) {
            // The repeated name is not collected, or its second copy would be left over and
            // reported again as unknown.
            child->ReportError(kMsgRepeatedIndex, {index->GetName()});
            ok = false;
            continue;
        }
        named.push_back(index);
    }
    // Without ORDER names there is nothing to compare, and the domain order applies.
    if (named.empty())
        return ok;
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    for (const CIndexObject* index : indexes) {
        auto match = std::find_if(named.begin(), named.end(),
                                  [&](const CVelixNamedObject* name) { return name->IsSameName(*index); });
        if (match == named.end()) {
            index->ReportError(kMsgIndexMissedInOrder, {index->GetName()});
            ok = false;
            continue;
        }
        named.erase(match);
    }
    for (const CVelixNamedObject* leftOver : named)
        ReportError(kMsgNoSuchIndex, {domain->GetDisplayName(), leftOver->GetName()});
    return ok && named.empty();
}

bool CExitCondition::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    // A missing condition is reported by the parser.
    if (!formula_ || !formula_->Determine() || !formula_->CheckUsage(nullptr, this))
        return EndDetermine(false);
    return EndDetermine(DetermineChildren());
}

// The state decides whether there is work to do: with FOR over two domains, the first pass binds
// the arguments on the first domain and records the call, and the second finds the state moved on
// and goes straight to the end.
bool COperatorCompute::BindCall(CDomainObject* domain) {
    if (GetDetermineState() == kDetermineNotStarted) {
        SetDetermineState(kDetermineInProgress);
        bool ok = true;
        ChildIterator it;
        // Each argument is bound only if it could be determined, and ok stands last so that the
        // arguments after a failed one are still tried.
        for (CActualParameter* argument = FirstActualParameter(it); argument; argument = NextActualParameter(it))
            ok = argument->Determine() && argument->Bind(domain, GetCarrier()) && ok;
        if (!ok) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
        // Put back so that the base Determine below starts from a fresh state; left in progress,
        // the call would look as if it were still being worked on.
        SetDetermineState(kDetermineNotStarted);
        // Reached only after all arguments are bound, so a call that failed is not recorded. A
        // call outside any part has no list to go to.
        if (CPartObject* part = GetEnclosingPart()) {
            CallSite site;
            site.compute = this;
            site.operatorObject = GetCarrier();
            part->GetCallSites().push_back(site);
        }
    }
    // The arguments are determined already: this only settles the state.
    return CVelixObject::Determine();
}

// --- Queries of the output side -------------------------------------------

CDomainObject* COperatorInput::GetDomain() const { return domainRef_ ? domainRef_->GetDomain() : nullptr; }

void COperatorInput::GetDomainIndexes(std::vector<CIndexObject*>& indexes) const {
    if (const CDomainObject* domain = GetDomain())
        domain->GetIndexes(indexes);
}

void COperatorInput::GetIndexOrder(std::vector<CIndexObject*>& indexes) const {
    const CDomainObject* domain = GetDomain();
    // The list may already hold entries of the caller; comparing with this size tells whether this
    // method added any.
    const size_t start = indexes.size();
    ChildIterator it;
    for (CVelixObject* child = FirstChildOfKind(it, kKindAttributeORDER); domain && child;
         child = NextChildOfKind(it, kKindAttributeORDER)) {
        const CIndexRef* reference = Cast<COutAttributeORDER>(child)->GetIndex();
        if (CIndexObject* index = reference ? domain->FindSameIndex(*reference) : nullptr)
            indexes.push_back(index);
    }
    // Falls back to domain order only if no ORDER name was found in the domain; a partial match
    // stays as it is. Without a domain nothing is added.
    if (indexes.size() == start)
        GetDomainIndexes(indexes);
}

CInOutAttributeFormat* COperatorInput::GetFormatAttribute() const {
    ChildIterator it;
    return DynCast<CInOutAttributeFormat>(FirstChildOfKind(it, kKindAttributeFormat));
}

int COperatorInput::GetValuesPerLine() const {
    constexpr int kLineWidth = 80;
    constexpr int kWithoutWidth = 4;
    const CInOutAttributeFormat* format = GetFormatAttribute();
    const int width = format ? format->GetWidth() : 0;
    if (width < 1)
        return kWithoutWidth;
    // A value wider than the line still stands on a line of its own.
    return std::max(1, kLineWidth / width);
}

void COperatorInput::SetDefaultFormat() {
    // A format given in the source wins, and a format added here stops a second call from adding
    // another.
    if (GetFormatAttribute() || !variable_ || !variable_->GetVariable())
        return;
    CInOutAttributeFormat* format = nullptr;
    switch (variable_->GetVariable()->GetType()) {
    case kTypeReal: format = NewFormatAttribute(kFormatE, 15, 8); break;
    case kTypeInteger: format = NewFormatAttribute(kFormatI, 5, 0); break;
    default: format = NewFormatAttribute(kFormatD, 15, 8); break;
    }
    // The added format has no place of its own in the source, so it takes that of the operator.
    format->CopyPosition(*this);
}
