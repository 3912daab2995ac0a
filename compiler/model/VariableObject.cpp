#include "model/VariableObject.h"

#include <cassert>

#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaShapes.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"

void CVariableObject::SetDomainRef(CDomainRef* domainRef) {
    domainRef_ = domainRef;
    if (domainRef)
        AddChild(domainRef);
}

CActualParameter::CActualParameter(CFormula* formula, int parameterKind, CDomainObject* domain)
    : CVelixObject(kKindActualParameter), domain_(domain), formula_(formula), parameterKind_(parameterKind) {
    if (formula)
        AddChild(formula);
}

CDomainParameter::~CDomainParameter() { delete formula_; }

void CDomainParameter::SetValue(int32_t n) {
    CScopeObject* scope = dynamic_cast<CScopeObject*>(GetOwner());
    assert(scope && "a domain parameter is declared in a scope");
    value_ = scope->GetIntegerConst(n);
}

void CDomainParameter::SetFormula(CFormula* formula) {
    delete formula_;
    formula_ = formula;
}

bool CDomainParameter::Determine() {
    constexpr int kMessageIntegerExpected = 6;
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    // The formula is no child: the base determination does not run.
    if (!formula_ || !formula_->Determine())
        return EndDetermine(false);
    const bool constant = formula_->IsConstant();
    const TypedValue value = constant ? formula_->Evaluate(kLanguageNone).value : TypedValue();
    // An empty constant was reported where it failed (a division by zero).
    if (constant && value.IsEmpty())
        return EndDetermine(false);
    if (value.GetTag() != kTypeInteger) {
        formula_->ReportError(kMessageIntegerExpected);
        return EndDetermine(false);
    }
    SetValue(value.ToInteger());
    return EndDetermine(true);
}

// --- Reads, writes and arguments -------------------------------------------

namespace {
constexpr int kMessageVariableNotDefinedOn = 44;
constexpr int kMessageReassigned = 56;
constexpr int kMessageIllegalIndexCondition = 61;

// The scope an operator works in, past sequential and parallel blocks.
CScopeObject* WorkingScope(const COperator* op) {
    CScopeObject* scope = op ? op->GetOwner() : nullptr;
    while (scope && (scope->GetKind() == kKindSequentialBlock || scope->GetKind() == kKindParallelBlock))
        scope = scope->GetOwnerScope();
    return scope;
}

bool InInitialOrBoundary(const COperator* op) {
    const CScopeObject* scope = WorkingScope(op);
    return scope && (scope->GetKind() == kKindInitial || scope->GetKind() == kKindBoundary);
}
}  // namespace

CDomainObject* CVariableObject::GetDomain() const {
    if (sourceRef_)
        return sourceRef_->GetVariable() ? sourceRef_->GetVariable()->GetDomain() : nullptr;
    return domainRef_ ? domainRef_->GetDomain() : nullptr;
}

bool CVariableObject::AddReader(CDomainObject* domain, COperator* reader, CVariableObject* shownAs) {
    // Reads of an iterated variable in the INITIAL and BOUNDARY scopes are
    // reads of its shadow.
    if (shadow_ && InInitialOrBoundary(reader))
        return shadow_->AddReader(domain, reader, this);
    const CDomainObject* own = GetDomain();
    bool definedOn = !own && !domain;
    if (own && domain) {
        const int relation = own->Compare(domain, true, true);
        definedOn = relation == kRelationEqual || relation == kRelationContains;
    }
    if (definedOn) {
        readableDomains_.push_back(domain);
        readers_.push_back(reader);
        if (reader)
            reader->AddUsed(this, domain);
        return true;
    }
    const char* name = (shownAs ? shownAs : this)->GetName();
    if (domain)
        ReportError2(domain, reader, kMessageVariableNotDefinedOn, {name, domain->GetDisplayName()});
    else if (reader)
        reader->ReportError(kMessageVariableNotDefinedOn, {name, "scalar"});
    return false;
}

bool CVariableObject::AddWriter(CDomainObject* domain, COperator* writer, CVariableObject* shownAs) {
    calculatedDomains_.push_back(domain);
    writers_.push_back(writer);
    if (writer)
        writer->AddCalculated(this, domain);
    return true;
}

bool CActualParameter::Bind(CDomainObject* operatorDomain, COperator* op) {
    CDomainObject* effective = nullptr;
    bool covers = false;
    if (!CDomainObject::ApplyModifications(operatorDomain, domain_, effective, covers)) {
        SetDetermineState(kDetermineFailed);
        return false;
    }
    if (parameterKind_ == kParamResult) {
        CFormulaVariable* variable = AsFormulaVariable(formula_);
        CVelixObject* declaration = variable ? variable->GetDeclaration() : nullptr;
        if (!declaration || declaration->GetKind() != kKindVariable) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
        int stepBack = 0;
        CDomainObject* written = nullptr;
        if (!CFormulaVariable::FindConditionDomain(effective, variable, written, stepBack) || written != effective ||
            stepBack) {
            formula_->ReportError(kMessageIllegalIndexCondition);
            SetDetermineState(kDetermineFailed);
            return false;
        }
        if (!covers) {
            ReportError(kMessageReassigned, {variable->GetName()});
            SetDetermineState(kDetermineFailed);
            return false;
        }
        if (!static_cast<CVariableObject*>(declaration)->AddWriter(effective, op, nullptr)) {
            SetDetermineState(kDetermineFailed);
            return false;
        }
    } else if (!formula_ || !formula_->CheckUsage(effective, op)) {
        SetDetermineState(kDetermineFailed);
        return false;
    }
    plainDomain_ = CDomainObject::WithoutModifications(domain_);
    return true;
}
