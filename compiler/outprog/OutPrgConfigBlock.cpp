// The configuration-information block at the head of every unit.
#include "outprog/OutPrgFunction.h"

void OutPrgFunction::WriteConfigInformation() {}
std::string OutPrgFunction::ParameterDescriptor(const CVariableObject* variable) { return {}; }
std::string OutPrgFunction::CallDescriptor(const CallSite& call) { return {}; }
void OutPrgFunction::WriteProcConfig() {}
void OutPrgFunction::WriteSendConfig() {}
std::string OutPrgFunction::DomainText(const CDomainObject* domain, const CVelixObject* callOperator) { return {}; }
