#include "model/OperatorObject.h"

#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/InOutAttributes.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {
const char* const kDefaultInputFile = "velix.dat";
}

COperatorAssume::~COperatorAssume() { delete formula_; }

CVariableRef* COperatorAssume::CreateTarget(CScopeObject* scope, const std::string& name) {
    target_ = new CVariableRef(scope);
    target_->SetName(name);
    AddChild(target_);
    return target_;
}

void COperatorAssume::SetFormula(CFormula* formula) {
    delete formula_;
    formula_ = formula;
}

void COperatorAssume::SetCompute(COperatorCompute* compute) {
    compute_ = compute;
    if (compute)
        compute->SetCarrier(this);
}

COperatorInput::COperatorInput(int kind, CScopeObject* owner)
    : COperator(kind, owner), fileName_(kind == kKindInput ? kDefaultInputFile : "") {}

CVariableRef* COperatorInput::CreateVariableRef(CScopeObject* scope, const std::string& name) {
    variable_ = new CVariableRef(scope);
    variable_->SetName(name);
    AddChild(variable_);
    return variable_;
}

namespace {
template <typename Attribute, typename... Args>
Attribute* AppendAttribute(CVelixObject* operatorObject, Args&&... args) {
    Attribute* attribute = new Attribute(std::forward<Args>(args)...);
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
    domains.push_back(domainRef_ ? domainRef_->GetDomain() : nullptr);
}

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

CActualParameter* COperatorCompute::AddArgument(CFormula* formula, int parameterKind, CDomainObject* domain) {
    CActualParameter* argument = new CActualParameter(formula, parameterKind, domain);
    AddChild(argument);
    return argument;
}

bool IsOperatorKind(const CVelixObject* object) {
    if (!object)
        return false;
    const int kind = object->GetKind();
    return kind == kKindOperatorAssume || kind == kKindInput || kind == kKindOutput || kind == kKindExitCondition;
}
