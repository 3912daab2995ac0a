/*
 * Settles what variables, references to them and actual parameters stand for, and records who
 * reads and who calculates a variable on which domain. The Determine methods first resolve what
 * their object depends on, under an in-progress mark, and then hand over to the base class.
 * Calculations arrive through AddWriter, from operators, from IN parameters and from the RESULT
 * arguments that Bind attaches to a call; AddWriter refuses a second calculation of the same
 * points. An iterated variable has a shadow, which takes over its accesses from the INITIAL and
 * BOUNDARY scopes of its iteration.
 */
#include "model/VariableObject.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "basic/MessageTable.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaShapes.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/ModelContext.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"

// The pairing lives in a table of the model keyed by the address of the variable. An entry left
// behind would dangle and could be taken for that of a later object at the same address.
CVariableObject::~CVariableObject() {
    if (HasBit(kPaired))
        Model().Pairings().erase(this);
}

// The kPaired bit and the table entry are set and removed together, so the bit must be set before
// this is called; at() has no entry to return otherwise.
const CVariableObject::Pairing& CVariableObject::GetPairing() const {
    assert(HasBit(kPaired) && "the variable has a pairing");
    return Model().Pairings().at(this);
}

// Creates an empty entry when there is none, so a caller that may leave both links null has to
// follow with DropEmptyPairing.
CVariableObject::Pairing& CVariableObject::TakePairing() {
    SetSubclassBits(GetSubclassBits() | kPaired);
    return Model().Pairings()[this];
}

void CVariableObject::SetSourceRef(CVariableRef* sourceRef) {
    // Clearing a link that was never set must not create an entry.
    if (!sourceRef && !HasBit(kPaired))
        return;
    TakePairing().sourceRef = sourceRef;
    DropEmptyPairing();
}

void CVariableObject::SetShadow(CVariableObject* shadow) {
    if (!shadow && !HasBit(kPaired))
        return;
    TakePairing().shadow = shadow;
    DropEmptyPairing();
}

void CVariableObject::DropEmptyPairing() {
    const Pairing& pairing = GetPairing();
    // The entry holds both links, so clearing one keeps it as long as the other is in use.
    if (pairing.sourceRef || pairing.shadow)
        return;
    Model().Pairings().erase(this);
    SetSubclassBits(GetSubclassBits() & ~kPaired);
}

void CVariableObject::SetDomainRef(CDomainRef* domainRef) {
    // Only here does the reference also become a child. Determine shares the reference of a source
    // variable without AddChild, so it does not become a child of a second variable.
    ShareDomainRef(domainRef);
    if (domainRef)
        AddChild(domainRef);
}

// The formula becomes a child, while the domain is only pointed to. A null formula is accepted
// here and makes Determine fail later.
CActualParameter::CActualParameter(CFormula* formula, ParameterKind parameterKind, CDomainObject* domain)
    : CVelixObject(kKindActualParameter), domain_(domain), formula_(formula), parameterKind_(parameterKind) {
    if (formula)
        AddChild(formula);
}

// The formula is not among the children, so it is deleted here and, when replaced, in SetFormula.
CDomainParameter::~CDomainParameter() { delete formula_; }

void CDomainParameter::SetValue(int32_t n) {
    CScopeObject* scope = dynamic_cast<CScopeObject*>(GetOwner());
    assert(scope && "a domain parameter is declared in a scope");
    // The literal comes from the pool of the program scope, so parameters of equal value share one
    // object, and it is not deleted with the parameter.
    value_ = scope->GetIntegerConst(n);
}

void CDomainParameter::SetFormula(CFormula* formula) {
    delete formula_;
    formula_ = formula;
}

bool CDomainParameter::Determine() {
    bool result = false;
    // When BeginDetermine declines to start, result already holds the answer.
    if (!BeginDetermine(result))
        return result;
    // The formula is no child: the base determination does not run.
    if (!formula_ || !formula_->Determine())
        return EndDetermine(false);
    const bool constant = formula_->IsConstant();
    const TypedValue value = constant ? formula_->EvaluateValue() : TypedValue();
    // An empty constant was reported where it failed (a division by zero).
    if (constant && value.IsEmpty())
        return EndDetermine(false);
    // A formula that is not constant left the value empty, so this one test refuses it together
    // with constants of another type. A REAL 2.0 is refused as well, not truncated.
    if (value.GetTag() != kTypeInteger) {
        formula_->ReportError(kMsgIntegerExpected);
        return EndDetermine(false);
    }
    SetValue(value.ToInteger());
    return EndDetermine(true);
}

// --- Variables -------------------------------------------------------------

namespace {

const char* const kScalarText = "scalar";

// The scope an operator works in: its own, past sequential and parallel blocks.
// Null for a writer or reader that is no operator.
const CScopeObject* WorkingScope(const CVelixObject* writerOrReader) {
    const COperator* op = DynCast<COperator>(writerOrReader);
    const CScopeObject* scope = op ? op->GetOwner() : nullptr;
    // Blocks can nest, so the climb repeats: an operator in a "#" block inside an "@" block of an
    // INITIAL scope works in that INITIAL scope.
    while (Isa<CSeqExecScopeObject>(scope) || Isa<CParExecScopeObject>(scope))
        scope = scope->GetOwnerScope();
    return scope;
}

// The working scope is an INITIAL or BOUNDARY scope of the iteration that
// iterates the variable. Another iteration's INITIAL scope (a later one, or
// one nested in the variable's body) sees the variable itself.
bool WorksBeforeTheLoop(const CVelixObject* writerOrReader, const CVariableObject* variable) {
    const CScopeObject* scope = WorkingScope(writerOrReader);
    if (!scope || (scope->GetKind() != kKindInitial && scope->GetKind() != kKindBoundary))
        return false;
    const auto* iteration = DynCast<CIteration>(OwnerOf(scope));
    return iteration && iteration->FindIterationVar(variable) != nullptr;
}

// Looks at the direct owner only, unlike WorkingScope: an operator of an iteration that itself
// stands in a block is not inside the block. A writer that is no operator, such as an IN
// parameter, gives false.
bool InsideBlock(const CVelixObject* writer) {
    const COperator* op = DynCast<COperator>(writer);
    const CScopeObject* scope = op ? op->GetOwner() : nullptr;
    return Isa<CSeqExecScopeObject>(scope) || Isa<CParExecScopeObject>(scope);
}

std::string DomainText(const CDomainObject* domain) { return domain ? domain->GetDisplayName() : kScalarText; }

// Two conditional domains that split one parent domain in the same way twice
// (both parents are halves of one condition of the same grandparent) are
// taken as apart: their points are told apart by those conditions.
bool AreCousins(const CDomainObject* a, const CDomainObject* b) {
    const CDomainObject* parentA = a->GetParentDomain();
    const CDomainObject* parentB = b->GetParentDomain();
    // Domains with the same parent are not cousins; AddWriter judges them by its other tests.
    if (!parentA || !parentB || parentA == parentB)
        return false;
    // The grandparent must exist, or two parents without parents of their own would match as null
    // with null.
    const CDomainObject* grandA = parentA->GetParentDomain();
    return grandA && grandA == parentB->GetParentDomain();
}
}  // namespace

bool CVariableObject::Determine() {
    if (GetDetermineState() != kDetermineNotStarted)
        return CVelixObject::Determine();
    SetDetermineState(kDetermineInProgress);
    // REAL is the default type. For a variable with a source it is replaced below by the type of
    // the source.
    if (GetType() == kTypeNone)
        SetType(kTypeReal);
    if (GetSourceRef()) {
        // The source must be determined first, because its type and domain reference are copied
        // below and may not be settled before that.
        CVariableObject* source = GetSourceRef()->Determine() ? GetSourceRef()->GetVariable() : nullptr;
        if (!source || !source->Determine()) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
        SetType(source->GetType());
        ShareDomainRef(source->GetDomainRef());
    }
    if (CDomainRef* domainRef = GetDomainRef(); domainRef && !domainRef->Determine()) {
        SetDetermineState(kDetermineFailed);
        return false;
    }
    // Every target declares the variable as an array of one dimension per
    // index, and Fortran takes no more than 15; a source is the same program
    // on every target.
    if (const CDomainObject* domain = GetSourceRef() ? nullptr : GetDomain()) {
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        if (indexes.size() > kMaxArrayDimensions) {
            ReportError(kMsgTooManyDimensions,
                        {GetName(), static_cast<int>(indexes.size()), static_cast<int>(kMaxArrayDimensions)});
            SetDetermineState(kDetermineFailed);
            return false;
        }
    }
    // The in-progress mark serves calls that come back here while the source and the domain are
    // being resolved. That is over now, and the base class does its own determination from the
    // start.
    SetDetermineState(kDetermineNotStarted);
    return CVelixObject::Determine();
}

CDomainObject* CVariableObject::GetDomain() const {
    // Goes through the source at each call, so the answer does not depend on whether Determine has
    // shared the reference yet. Null means a scalar, but also a source reference that is not
    // resolved.
    if (GetSourceRef()) {
        const CVariableObject* source = GetSourceRef()->GetVariable();
        return source ? source->GetDomain() : nullptr;
    }
    const CDomainRef* domainRef = GetDomainRef();
    return domainRef ? domainRef->GetDomain() : nullptr;
}

// Works from either side: a variable with a source reference gives its source, and any other gives
// its shadow, or null when it has none.
CVariableObject* CVariableObject::GetPairedVariable() const {
    if (GetSourceRef())
        return GetSourceRef()->GetVariable();
    return GetShadow();
}

bool CVariableObject::IsFunctionResult() const {
    const CVelixObject* owner = GetOwner();
    const CFunctionObject* function = DynCast<CFunctionObject>(owner);
    return function && function->GetResultVariable() == this;
}

bool CVariableObject::IsDefinedOn(const CDomainObject* domain, bool ignoreOnePoint) const {
    const CDomainObject* own = GetDomain();
    // A scalar fits only an access without a domain, and a variable with a domain only an access
    // with one.
    if (!own || !domain)
        return !own && !domain;
    const int relation = own->Compare(domain, ignoreOnePoint, true);
    return relation == kRelationEqual || relation == kRelationContains;
}

// Checks a read and records it on both sides, in the variable and in the reader. A null domain is
// a read as a scalar, and the reader may be null. When the read is passed on to the shadow, only
// the shadow records it, and shownAs carries the original variable so that a message shows its
// name.
bool CVariableObject::AddReader(CDomainObject* domain, COperator* reader, CVariableObject* shownAs) {
    // Reads of an iterated variable in the INITIAL and BOUNDARY scopes are
    // reads of its shadow.
    if (GetShadow() && WorksBeforeTheLoop(reader, this))
        return GetShadow()->Determine() && GetShadow()->AddReader(domain, reader, this);
    // Reads ignore one-point differences in the comparison; AddWriter passes false and is
    // stricter.
    if (!IsDefinedOn(domain, true)) {
        const char* name = (shownAs ? shownAs : this)->GetName();
        // Without a domain there is no second place to point at, so the message goes to the
        // reader, or to the variable when there is no reader.
        if (domain)
            ReportError2(domain, reader, kMsgNotDefinedOn, {name, DomainText(domain)});
        else
            (reader ? static_cast<const CVelixObject*>(reader) : this)
                ->ReportError(kMsgNotDefinedOn, {name, kScalarText});
        return false;
    }
    reads_.push_back(reader, domain);
    if (reader)
        reader->AddUsed(this, domain);
    return true;
}

namespace {

// A variable written on fewer domains compares each new write with all.
constexpr size_t kWritesCompared = 16;

// The range of the named index in the domain, when the domain has one such
// index, fixed and determined.
bool KnownRangeOf(const CDomainObject* domain, std::string_view index, int64_t& lower, int64_t& upper) {
    if (!domain)
        return false;
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    int found = 0;
    for (const CIndexObject* x : indexes) {
        // Indexes without a name are passed over, since they cannot be the one asked for.
        if (x->GetIdentifierRef().GetName() == nullptr || x->GetIdentifierRef().GetEntry()->Name() != index)
            continue;
        // A second index of the same name makes the range ambiguous. The outputs may already be
        // set by then, so callers use them only after a true answer.
        if (++found > 1 || !x->IsDetermined() || x->IsRunTimeSize())
            return false;
        lower = x->GetLower();
        upper = x->GetUpper();
    }
    return found == 1;
}

}  // namespace

// Gives the positions of the earlier writes that might overlap the new domain, in ascending order.
// It may name too many but must not miss one, since AddWriter compares only these. From
// kWritesCompared writes on, the ranges of the first index are kept aside in the model to narrow
// the choice.
std::vector<size_t> CVariableObject::EarlierWritesToCompare(const CDomainObject* domain) const {
    const size_t count = writes_.size();
    std::vector<size_t> all;
    const CDomainObject* own = GetDomain();
    std::vector<CIndexObject*> ownIndexes;
    if (own)
        own->GetIndexes(ownIndexes);
    // The ranges need a first index with a name. Without one, or with few writes, every earlier
    // write is compared.
    if (count < kWritesCompared || ownIndexes.empty() || !ownIndexes.front()->GetIdentifierRef().GetName()) {
        for (size_t k = 0; k < count; ++k)
            all.push_back(k);
        return all;
    }
    // Two domains whose ranges of one index are disjoint are unrelated
    // (CDomainObject::Compare): only the earlier writes whose range of the
    // variable's first index meets the new one's can overlap it.
    WriteRanges& ranges = Model().WriteRangesAside()[this];
    // The name is fixed at the first use, so all ranges entered for this variable belong to the
    // same index and can be compared.
    if (ranges.index.empty())
        ranges.index = std::string(ownIndexes.front()->GetIdentifierRef().GetEntry()->Name());
    const DomainSide domains = GetCalculatedDomains();
    // The count entered persists between calls, so each write is entered once, and a call adds
    // only those made since the last one.
    for (; ranges.entered < count; ++ranges.entered) {
        int64_t lower = 0;
        int64_t upper = 0;
        // A write without a known range cannot be ruled out by its range, so it goes to others and
        // is compared every time.
        if (!KnownRangeOf(domains[ranges.entered], ranges.index, lower, upper)) {
            ranges.others.push_back(ranges.entered);
            continue;
        }
        ranges.byLower.emplace(lower, std::make_pair(ranges.entered, upper));
        ranges.widest = std::max(ranges.widest, upper - lower);
    }
    int64_t lower = 0;
    int64_t upper = 0;
    // Without a range for the new domain nothing can be ruled out either.
    if (!KnownRangeOf(domain, ranges.index, lower, upper)) {
        for (size_t k = 0; k < count; ++k)
            all.push_back(k);
        return all;
    }
    std::vector<size_t> meeting = ranges.others;
    const auto end = ranges.byLower.upper_bound(upper);
    // An earlier range that meets the new one starts at most widest below its lower bound and not
    // above its upper bound. For a new 50:60 with widest 9 the search runs over starts 41 to 60:
    // 41:50 meets it, while 42:45 is dropped because 45 is below 50.
    for (auto it = ranges.byLower.lower_bound(lower - ranges.widest); it != end; ++it)
        if (it->second.second >= lower)
            meeting.push_back(it->second.first);
    // Back to the order of writing, so that AddWriter reports the first overlapping write, as it
    // does when it compares them all.
    std::sort(meeting.begin(), meeting.end());
    return meeting;
}

// Checks a calculation of the variable on the domain and records it, or reports why it is refused.
// Writers that are no operators, such as the reference of an IN parameter, are not passed on to
// the shadow and get no AddCalculated.
bool CVariableObject::AddWriter(CDomainObject* domain, CVelixObject* writer, CVariableObject* shownAs) {
    assert(writer && "every calculation has a writer");
    const bool byOperator = Isa<COperator>(writer);
    if (GetShadow() && byOperator) {
        if (WorksBeforeTheLoop(writer, this)) {
            // The shadow may stand later in the part than the operator.
            if (!GetShadow()->Determine() || !GetShadow()->AddWriter(domain, writer, this))
                return false;
            // Only the shadow is calculated before the first step; a boundary
            // value holds for the variable as well.
            if (WorkingScope(writer)->GetKind() == kKindInitial)
                return true;
        }
    }
    const char* name = (shownAs ? shownAs : this)->GetName();
    if (!IsDefinedOn(domain, false)) {
        writer->ReportError(kMsgCannotCalculate, {name, DomainText(domain)});
        return false;
    }
    // Inside a sequential or parallel block one variable may be written
    // several times, in the block's order.
    if (!InsideBlock(writer)) {
        const DomainSide calculatedDomains = GetCalculatedDomains();
        // IsDefinedOn has shown that the variable is a scalar when there is no domain, so any
        // earlier write covers it whole. Past this test a null domain means there are no earlier
        // writes, and the lambda below runs only with a domain.
        if (!domain && calculatedDomains.size() > 0) {
            ReportError2(writer, GetWriters().front(), kMsgReassigned, {name});
            return false;
        }
        // Two writes are apart only if they are on opposite sides, are cousins or compare as
        // unrelated. Any other relation counts as an overlap, even a partial one, and so does an
        // earlier write without a domain.
        const auto overlaps = [&](size_t k) {
            ++Model().WriteComparisons();
            const CDomainObject* earlier = calculatedDomains[k];
            return !earlier || !(CDomainObject::IsOnOppositeSide(domain, earlier) || AreCousins(domain, earlier) ||
                                 earlier->Compare(domain, false, false) == kRelationUnrelated);
        };
        for (size_t k : EarlierWritesToCompare(domain)) {
            if (overlaps(k)) {
                ReportError2(writer, GetWriters()[k], kMsgReassigned, {name});
                return false;
            }
        }
    }
    // Recorded only after the checks, so a refused write is not compared with later ones. Writer
    // and domain are added together, which is why one position k serves both GetWriters and
    // GetCalculatedDomains.
    writes_.push_back(writer, domain);
    if (byOperator)
        Cast<COperator>(writer)->AddCalculated(this, domain);
    return true;
}

// --- References to variables -------------------------------------------------

CVariableObject* CVariableRef::GetVariable() const {
    // The bit is tested before the cast, since the resolved object may be an iteration index,
    // which is no variable. The name of a function stands for its Result variable.
    if (!IsVariable())
        return nullptr;
    CVelixObject* resolved = GetResolved();
    if (CFunctionObject* function = DynCast<CFunctionObject>(resolved))
        return function->GetResultVariable();
    return Cast<CVariableObject>(resolved);
}

void CVariableRef::SetVariable(CVariableObject* variable) {
    // An object that is already resolved stays: for a function it remains the function, from which
    // GetVariable derives the Result variable. The assertion checks that both ways agree.
    if (variable && !resolved_)
        resolved_ = model_arena::HandleOf(variable);
    SetBit(kIsVariable, variable != nullptr);
    assert(GetVariable() == variable && "the variable follows from the resolved object");
}

bool CVariableRef::Determine() {
    // A reference whose variable was set directly needs no lookup by name.
    if (GetDetermineState() != kDetermineNotStarted || IsVariable())
        return CVelixObject::Determine();
    SetDetermineState(kDetermineInProgress);
    auto fail = [this] {
        SetDetermineState(kDetermineFailed);
        return false;
    };
    SetResolved(GetIdentifierRef().GetObject());
    CVelixObject* const resolved = GetResolved();
    // An undefined name is reported by the declaration checks.
    if (!resolved)
        return fail();
    switch (resolved->GetKind()) {
    case kKindVariable: {
        CVariableObject* variable = Cast<CVariableObject>(resolved);
        if (!variable->Determine())
            return fail();
        // A formal parameter passes its kind on to the variable it names. A variable that already
        // has a parameter kind was named by another formal parameter, so the second one is
        // refused.
        if (IsFormalParameter()) {
            if (variable->IsParameter()) {
                ReportError(kMsgParameterTwice, {GetName()});
                return fail();
            }
            variable->SetParameterKind(GetParameterKind());
        }
        SetVariable(variable);
        // An IN parameter arrives calculated on its whole domain.
        if (IsFormalParameter() && GetParameterKind() == kParamIn &&
            !variable->AddWriter(variable->GetDomain(), this, nullptr))
            return fail();
        break;
    }
    case kKindFunction: SetVariable(Cast<CFunctionObject>(resolved)->GetResultVariable()); break;
    // An iteration index is a valid name here: the determination succeeds, but GetVariable gives
    // null.
    case kKindIterationIndex: SetBit(kIsVariable, false); break;
    default: ReportError(kMsgNotVariable, {resolved->GetKindName(), GetName()}); return fail();
    }
    SetDetermineState(kDetermineNotStarted);
    return CVelixObject::Determine();
}

// --- Actual parameters -------------------------------------------------------

bool CActualParameter::Determine() {
    if (GetDetermineState() != kDetermineNotStarted)
        return CVelixObject::Determine();
    SetDetermineState(kDetermineInProgress);
    auto fail = [this] {
        SetDetermineState(kDetermineFailed);
        return false;
    };
    if (!formula_ || !formula_->Determine())
        return fail();
    CFormulaVariable* variable = AsFormulaVariable(formula_);
    if (domain_) {
        if (!domain_->Determine())
            return fail();
        // A domain can be given only for an argument that is a variable by itself, not for an
        // expression.
        if (!variable) {
            ReportError(kMsgOnDomainNotVariable);
            return fail();
        }
        const CVelixObject* declaration = variable->GetDeclaration();
        // Being a name is not enough: one that denotes a function or a domain, for instance, is
        // refused here.
        if (!Isa<CVariableObject>(declaration)) {
            formula_->ReportError(kMsgNotVariable,
                                  {declaration ? declaration->GetKindName() : "", variable->GetName()});
            return fail();
        }
    }
    // A RESULT argument receives a value, so an expression such as A + 1 cannot stand there.
    if (parameterKind_ == kParamResult && !variable) {
        ReportError(kMsgResultNotVariable);
        return fail();
    }
    // Taken only now, since the type of the formula is settled by its determination above.
    type_ = formula_->GetType();
    if (type_ == kTypeNone) {
        // A name that stands for no value (a domain, say) is no argument, nor
        // an operation on one.
        const CVelixObject* declaration = variable ? variable->GetDeclaration() : nullptr;
        if (declaration)
            formula_->ReportError(kMsgNotVariable, {declaration->GetKindName(), variable->GetName()});
        else
            ReportUntypedOperand(*formula_);
        return fail();
    }
    SetDetermineState(kDetermineNotStarted);
    return CVelixObject::Determine();
}

// Ties the argument to a call on operatorDomain. The domain of the argument modifies that of the
// operator, and the effective domain that results is calculated by a RESULT argument and read by
// any other. A failure marks the argument as failed even if its determination had succeeded.
bool CActualParameter::Bind(CDomainObject* operatorDomain, COperator* op) {
    auto fail = [this] {
        SetDetermineState(kDetermineFailed);
        return false;
    };
    CDomainObject* effective = nullptr;
    bool covers = false;
    if (!CDomainObject::ApplyModifications(operatorDomain, domain_, effective, covers))
        return fail();
    if (parameterKind_ == kParamResult) {
        CFormulaVariable* formulaVariable = AsFormulaVariable(formula_);
        CVelixObject* declaration = formulaVariable ? formulaVariable->GetDeclaration() : nullptr;
        if (!Isa<CVariableObject>(declaration)) {
            formula_->ReportError(kMsgResultNotVariable);
            return fail();
        }
        int stepBack = 0;
        CDomainObject* written = nullptr;
        if (!CFormulaVariable::FindConditionDomain(effective, formulaVariable, written, stepBack))
            return fail();
        // The target must be calculated on exactly the effective domain and in the current step,
        // so an index condition that leads to another domain or a step back is refused.
        if (written != effective || stepBack != 0) {
            formula_->ReportError(kMsgIllegalIndexCondition);
            return fail();
        }
        CVariableObject* variable = Cast<CVariableObject>(declaration);
        // Tested before AddWriter, so that a refused argument leaves no write behind in the
        // variable.
        if (!covers) {
            ReportError(kMsgReassigned, {variable->GetName()});
            return fail();
        }
        if (!variable->AddWriter(effective, op, nullptr))
            return fail();
    } else if (!formula_->CheckUsage(effective, op)) {
        return fail();
    }
    // Both domains are stored only on success. A null effectiveDomain_ tells that the argument has
    // no domain of its own.
    plainDomain_ = CDomainObject::WithoutModifications(domain_);
    effectiveDomain_ = domain_ ? effective : nullptr;
    return true;
}
