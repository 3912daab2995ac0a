/*
 * Builds and searches the tree of scopes of the formula model. A scope creates the objects
 * declared in it and adds them to its children. Names are resolved by climbing from a scope
 * through its owner scopes, so an inner declaration hides an outer one. Facts about the enclosing
 * program, part and iteration are copied from the owner when a scope is constructed, while numeric
 * literals are kept once for the whole program. Parts also gather their distribution type while
 * indexes are added, and a conflict found then is only reported when the part is determined.
 */
#include "model/ScopeObjects.h"

#include <cassert>

#include "basic/MessageTable.h"
#include "model/ConstantObject.h"
#include "model/DomainObject.h"
#include "model/ExternalPart.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

// Copies what later queries need from the owner scope, so they need not climb. This relies on the
// owner being fully constructed with its final place in the tree, since nothing here is updated
// afterwards.
CScopeObject::CScopeObject(CVelixObject* owner, ObjectKind kind) : CVelixNamedObject(owner, kind) {
    const CScopeObject* outer = GetOwnerScope();
    // A scope with no owner scope is the program itself.
    program_ = outer ? outer->program_ : this;
    part_ = IsPartKind(kind) ? this : GetEnclosingPart();
    outermostIteration_ = outer ? outer->outermostIteration_ : nullptr;
    // Only the first iteration on the way inward records itself; iterations nested in it inherit
    // that pointer.
    if (!outermostIteration_ && kind == kKindIteration)
        outermostIteration_ = this;
    const bool block = IsExecScopeKind(kind) && !IsPartKind(kind);
    // Counts the executable scopes below the part: a block directly in a part gets 1 and a block
    // inside that one gets 2. Parts and scopes that are not executable restart at 0.
    blockNesting_ = block ? 1 + (outer ? outer->blockNesting_ : 0) : 0;
}

// Common path of the New... methods. The object receives this scope as owner in its constructor,
// before it is in the child list, so a nested scope can already read the fields cached here.
template <typename Object, typename... Args>
Object* CScopeObject::Append(Args&&... args) {
    Object* object = new (Model()) Object(this, std::forward<Args>(args)...);
    AddChild(object);
    return object;
}

namespace {
template <typename Object>
Object* Named(Object* object, const std::string& name) {
    object->SetName(name);
    return object;
}
}  // namespace

CVariableObject* CScopeObject::NewVariable(CDomainRef* domainRef) { return Append<CVariableObject>(domainRef); }

CVariableRef* CScopeObject::NewFormalParameter(const std::string& name, ParameterKind parameterKind) {
    CVariableRef* parameter = Named(Append<CVariableRef>(), name);
    parameter->SetFormalParameter(parameterKind);
    return parameter;
}

// Besides being a child, the external is listed in externals_, the only place FindExternal looks.
CExternalPart* CScopeObject::NewExternalPart(const std::string& name) {
    externals_.push_back(Named(Append<CExternalPart>(false), name));
    return externals_.back();
}

CExternalFunction* CScopeObject::NewExternalFunction(const std::string& name) {
    CExternalFunction* external = Named(Append<CExternalFunction>(), name);
    externals_.push_back(external);
    return external;
}

CDistributionIndex* CScopeObject::NewDistributionIndex(const std::string& name) {
    return Named(Append<CDistributionIndex>(), name);
}

CConstant* CScopeObject::NewConstant(const std::string& name) { return Named(Append<CConstant>(), name); }

CDomainParameter* CScopeObject::NewDomainParameter(const std::string& name) {
    return Named(Append<CDomainParameter>(), name);
}

CIndexObject* CScopeObject::NewIndex(const std::string& name) { return Named(Append<CIndexObject>(), name); }

CIndexRef* CScopeObject::NewIndexRef(const std::string& name) { return Named(Append<CIndexRef>(), name); }

CDomainObject* CScopeObject::NewDomain() {
    CDomainObject* domain = Append<CDomainObject>();
    domain->SetRunTimeSize(false);
    return domain;
}

CDomainObject* CScopeObject::NewDomainNameUse(const std::string& name) {
    CDomainObject* domain = Append<CDomainNameUse>(name);
    domain->SetRunTimeSize(false);
    return domain;
}

CDomainRef* CScopeObject::NewDomainRef(const std::string& name) { return Named(Append<CDomainRef>(), name); }

COperatorAssume* CScopeObject::NewAssume() { return Append<COperatorAssume>(); }

COperatorCompute* CScopeObject::NewCompute(const std::string& name) { return Named(Append<COperatorCompute>(), name); }

// The name goes to the variable reference the operator creates, not to the operator itself, so
// Named is not used here.
COperatorInput* CScopeObject::NewInput(const std::string& name) {
    COperatorInput* input = Append<COperatorInput>();
    input->CreateVariableRef(this, name);
    return input;
}

COperatorOutput* CScopeObject::NewOutput(const std::string& name) {
    COperatorOutput* output = Append<COperatorOutput>();
    output->CreateVariableRef(this, name);
    return output;
}

CPartObject* CScopeObject::NewPart(ObjectKind kind) {
    assert((kind == kKindMainPart || kind == kKindPart) && "a part is a MAIN PART or a PART");
    return Append<CPartObject>(kind);
}

CFunctionObject* CScopeObject::NewFunction(ValueType resultType) { return Append<CFunctionObject>(resultType); }

CIteration* CScopeObject::NewIteration() { return Append<CIteration>(); }

CSeqExecScopeObject* CScopeObject::NewSequentialBlock() { return Append<CSeqExecScopeObject>(); }

CParExecScopeObject* CScopeObject::NewParallelBlock() { return Append<CParExecScopeObject>(); }

// Must be called on the program scope with one of its own maps, as the three getters below do. The
// object returned may already be in use elsewhere, so a change to it would show in every formula
// that holds the same value.
template <typename Literal, typename Value>
Literal* CScopeObject::GetLiteral(std::map<Value, Literal*>& literals, Value value) {
    // A map of thousands of distinct numbers stays fast where a walk of the
    // program's children per literal would not. Equal values share one
    // object as == tells them; NaN equals nothing and is never shared.
    const bool comparable = value == value;
    // NaN must stay out of the map: it is neither less nor greater than any key, so a lookup could
    // take it for an unrelated number.
    if (comparable) {
        auto found = literals.find(value);
        if (found != literals.end())
            return found->second;
    }
    Literal* literal = new (Model()) Literal(value);
    AddChild(literal);
    if (comparable)
        literals.emplace(value, literal);
    return literal;
}

CIntegerConst* CScopeObject::GetIntegerConst(int32_t value) {
    CScopeObject* program = GetProgramScope();
    return program->GetLiteral(program->integerLiterals_, value);
}

CRealConst* CScopeObject::GetRealConst(float value) {
    CScopeObject* program = GetProgramScope();
    return program->GetLiteral(program->realLiterals_, value);
}

CDoubleConst* CScopeObject::GetDoubleConst(double value) {
    CScopeObject* program = GetProgramScope();
    return program->GetLiteral(program->doubleLiterals_, value);
}

// Looks at the direct owner only, so a climb ends at the first owner that is not a scope.
CScopeObject* CScopeObject::GetOwnerScope() const { return DynCast<CScopeObject>(GetOwner()); }

CPartObject* CScopeObject::GetPartOrSelf() const { return part_ ? Cast<CPartObject>(part_) : nullptr; }

CIteration* CScopeObject::GetOutermostIterationOrSelf() const {
    return outermostIteration_ ? Cast<CIteration>(outermostIteration_) : nullptr;
}

// Returns the innermost entry of the name, or null. Without searchOuter only this scope is
// searched.
IdentifierEntry* CScopeObject::FindDeclaration(const std::string& name, bool searchOuter) const {
    for (const CScopeObject* scope = this; scope; scope = scope->GetOwnerScope()) {
        // Counts each scope visited, so a name found two scopes further out adds 3.
        ++Model().ClimbSteps();
        if (IdentifierEntry* entry = scope->identifiers_.Find(name))
            return entry;
        if (!searchOuter)
            break;
    }
    return nullptr;
}

// Null can also mean that the nearest entry exists but has no declaration yet; outer scopes are
// not tried then.
CVelixObject* CScopeObject::FindDeclaredObject(const std::string& name) const {
    IdentifierEntry* entry = FindDeclaration(name, true);
    return entry ? entry->declaration : nullptr;
}

// A scope does not count as enclosed by itself.
bool CScopeObject::IsEnclosedBy(const CScopeObject* scope) const {
    for (const CScopeObject* outer = GetOwnerScope(); outer; outer = outer->GetOwnerScope()) {
        if (outer == scope)
            return true;
    }
    return false;
}

// The innermost scope wins, and within one scope the external declared first.
const CExternalPart* CScopeObject::FindExternal(const std::string& name) const {
    for (const CScopeObject* scope = this; scope; scope = scope->GetOwnerScope()) {
        for (const CExternalPart* external : scope->externals_) {
            if (external->GetIdentifierRef().NameEquals(name))
                return external;
        }
    }
    return nullptr;
}

// False both for an external that is not plain and for a name with no external at all.
bool CScopeObject::IsPlainExternal(const std::string& name) const {
    const CExternalPart* external = FindExternal(name);
    return external && external->IsPlain();
}

bool CScopeObject::IsCUDAExternal(const std::string& name) const {
    const CExternalPart* external = FindExternal(name);
    return external && external->IsCUDA();
}

namespace {
CVariableRef* AsFormalParameter(CVelixObject* child) {
    // An iteration variable is a reference too, but never a parameter.
    if (!child || child->GetKind() != kKindVariableRef)
        return nullptr;
    CVariableRef* reference = Cast<CVariableRef>(child);
    return reference->IsFormalParameter() ? reference : nullptr;
}
}  // namespace

// Starts the walk that NextFormalParameter continues with the same iterator. Other children are
// skipped, and null marks the end.
CVariableRef* CScopeObject::FirstFormalParameter(ChildIterator& it) const {
    CVelixObject* child = FirstChild(it);
    while (child && !AsFormalParameter(child))
        child = NextChild(it);
    return AsFormalParameter(child);
}

CVariableRef* CScopeObject::NextFormalParameter(ChildIterator& it) const {
    CVelixObject* child = NextChild(it);
    while (child && !AsFormalParameter(child))
        child = NextChild(it);
    return AsFormalParameter(child);
}

// Searches this scope only. Children are matched by their identifier entry rather than by
// spelling, and the first match in child order decides. An unknown name, or one that belongs to
// neither a reference nor a variable, answers kParamLocal.
ParameterKind CScopeObject::FindParameterKind(const std::string& name) const {
    const IdentifierEntry* entry = identifiers_.Find(name);
    if (!entry)
        return kParamLocal;
    for (CVelixObject* child : GetChildren()) {
        if (child->GetKind() == kKindVariableRef) {
            const CVariableRef* reference = Cast<CVariableRef>(child);
            if (reference->GetIdentifierRef().GetEntry() == entry)
                return reference->GetParameterKind();
        } else if (const CVariableObject* variable = DynCast<CVariableObject>(child)) {
            if (variable->GetIdentifierRef().GetEntry() == entry)
                return variable->GetParameterKind();
        }
    }
    return kParamLocal;
}

// Uses the base itself if it is free here and in the outer scopes and force is not set; the
// counter then stays as it was. Otherwise numbers are tried upward: with base "t" and counter 4,
// t5 is tried, then t6 if t5 is taken. The counter is left at 6, so the next search begins at t7.
void CScopeObject::MakeUniqueName(std::string& name, int& counter, const std::string& base, bool force) {
    name = base;
    if (force || FindDeclaration(name, true)) {
        do {
            ++counter;
            name = base + std::to_string(counter);
        } while (FindDeclaration(name, true));
    }
    IdentifierEntry* entry = GetIdentifierEntry(name);
    if (!entry->declaration)
        entry->declaration = this;
}

// Determines the children first, and checks the calls only when they succeeded and the
// distribution is consistent. When BeginDetermine returns false, the result it filled in is the
// answer and no work is done.
bool CPartObject::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    if (!DetermineChildren())
        return EndDetermine(false);
    if (distributionType_ == kDistributionConflict) {
        std::vector<const CVelixObject*> places;
        for (const CVelixObject* child : GetChildren()) {
            if (child->GetKind() == kKindDistributionIndex && places.size() < 2)
                places.push_back(child);
        }
        // The error needs two places, but a conflict may leave fewer than two indexes: SetCUDA
        // followed by one distribution index leaves one, which then serves as both. With none, the
        // part itself is reported.
        const CVelixObject* first = places.empty() ? this : places[0];
        const CVelixObject* second = places.size() < 2 ? first : places[1];
        ReportError2(first, second, kMsgRedefinedDistribution, {GetName()});
        return EndDetermine(false);
    }
    return EndDetermine(CheckCalls());
}

// Repeating the same type is accepted, a different one gives a conflict. The conflict is final,
// since no later call leads back to a single type.
void CPartObject::SetDistributionType(int type) {
    if (distributionType_ == kDistributionNone)
        distributionType_ = type;
    else if (distributionType_ != type)
        distributionType_ = kDistributionConflict;
}

CDistributionIndex* CPartObject::AddDistributionIndex(const std::string& name) {
    SetDistributionType(kDistribution);
    return NewDistributionIndex(name);
}

CDistributionIndex* CPartObject::AddDistributedIndex(const std::string& name) {
    SetDistributionType(kDistributed);
    return NewDistributionIndex(name);
}

// Stricter than SetDistributionType: any type set before, even by an earlier call of this method,
// makes a conflict.
void CPartObject::SetCUDA() {
    distributionType_ = distributionType_ == kDistributionNone ? kDistributionCUDA : kDistributionConflict;
}

// The result is an ordinary child variable of kind kParamResult, which is how
// CheckResultParameters comes to test that the function calculates it.
CFunctionObject::CFunctionObject(CVelixObject* owner, ValueType resultType)
    : CPartObject(owner, kKindFunction), result_(new (Model()) CVariableObject(this, nullptr)) {
    result_->SetType(resultType);
    result_->SetParameterKind(kParamResult);
    AddChild(result_);
}

// The name is not known in the constructor, so the result gets it here, before the base class
// determines the children, the result among them.
bool CFunctionObject::Determine() {
    // The Result variable is named like the function.
    result_->SetIdentifier(GetIdentifierRef().GetEntry());
    return CPartObject::Determine();
}
