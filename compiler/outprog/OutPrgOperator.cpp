#include "outprog/OutPrgOperator.h"

OutPrgOperator::~OutPrgOperator() = default;

bool OutPrgOperator::Generate() { return true; }
bool OutPrgOperator::GenerateBody() { return true; }
bool OutPrgOperator::GenerateComment() { return true; }
bool OutPrgOperator::GenerateForDomain(CDomainObject* domain) { return true; }
bool OutPrgOperator::OpenLoops(CDomainObject* domain, OpenedList& opened) { return true; }
bool OutPrgOperator::CloseLoops(OpenedList& opened) { return true; }
bool OutPrgOperator::OpenIndexLoops(const std::vector<CIndexObject*>& indexes, std::vector<CFormula*> conditions,
                                    std::vector<bool> negations, OpenedList& opened) {
    return true;
}
bool OutPrgOperator::GenerateFor(CIndexObject* index) { return true; }
bool OutPrgOperator::VariableTargetText(CVariableObject* variable, std::string& text) { return true; }
bool OutPrgOperator::TargetText(CVariableRef* reference, std::string& text) { return true; }
std::string OutPrgOperator::ForDomainTargetText(CDomainObject* domain) { return {}; }
bool OutPrgOperator::DomainElementText(const std::string& name, CDomainObject* domain, bool all, std::string& text) {
    return true;
}
bool OutPrgOperator::ElementText(const std::string& name, const std::vector<CIndexObject*>& indexes, bool all,
                                 std::string& text) {
    return true;
}
bool OutPrgOperator::SubstitutedIndexText(CIndexObject* index, std::string& text) { return true; }
bool OutPrgOperator::FormulaVariableText(CFormulaVariable* variable, std::string& text, int32_t mode, int& level) {
    return true;
}
bool OutPrgOperator::VariableElementText(CFormulaVariable* reference, CVariableObject* variable, std::string& text,
                                         int32_t mode) {
    return true;
}
bool OutPrgOperator::SubscriptText(CFormulaVariable* reference, CIndexObject* index, std::string& text, int& level) {
    return true;
}
std::string OutPrgOperator::CrossIndexSubscript(CIndexObject* index, CIndexObject* other) { return {}; }
bool OutPrgOperator::ExpressionText(CFormula* formula, std::string& text, int& level, int32_t mode) { return true; }
bool OutPrgOperator::FunctionCallText(CFormulaFunction* call, std::string& text) { return true; }
bool OutPrgOperator::GenerateCall(COperatorCompute* compute) { return true; }
bool OutPrgOperator::ArgumentText(CActualParameter* argument, std::string& text) { return true; }
bool OutPrgOperator::GenerateReduction(CFormulaFunction* reduction, std::string& text,
                                       const std::vector<CIndexObject*>* indexes) {
    return true;
}
bool OutPrgOperator::FixedPointExpressionText(const std::vector<CIndexObject*>& indexes, CFormula* formula,
                                              std::string& text) {
    return true;
}
bool OutPrgOperator::FixedDomainExpressionText(CDomainObject* domain, CFormula* formula, std::string& text) {
    return true;
}
std::string OutPrgOperator::DomainArgumentText(CDomainObject* domain, CVariableObject* variable) { return {}; }
bool OutPrgOperator::CopyOnDomain(const std::string& name, CDomainObject* domain, CVariableObject* variable) {
    return true;
}
bool OutPrgOperator::GenerateInput() { return true; }
bool OutPrgOperator::GenerateOutput() { return true; }
bool OutPrgOperator::GenerateIf() { return true; }
bool OutPrgOperator::GenerateAllocations() { return true; }
void OutPrgOperator::DeclareLoopIndexes(const std::vector<CIndexObject*>& indexes) {}
int32_t OutPrgOperator::LoopShift(const CIndexObject* index) { return 0; }
CVariableObject* OutPrgOperator::GetMainVariable() { return nullptr; }
void OutPrgOperator::SetOperatorIndexes(CVariableObject* variable) {}
CIndexObject* OutPrgOperator::FindFixedIndex(const CIndexObject* index) const { return nullptr; }
CVariableObject* OutPrgOperator::ReferencedVariable(CFormulaVariable* reference) { return nullptr; }
void OutPrgOperator::AddPendingCopy(const std::string& name, CDomainObject* domain, CVariableObject* variable) {}
void OutPrgOperator::FlushPendingCopies(bool rankDiffers) {}
void OutPrgOperator::ReleaseTempArrays() {}
void OutPrgOperator::ReleaseNames() {}
bool OutPrgOperator::GenerateDeallocations() { return true; }
