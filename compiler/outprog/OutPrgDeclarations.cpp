// Which variables an operator declares at its first use and releases after
// its last, with dynamic allocation.
#include "outprog/OutPrgFunction.h"

std::vector<VariableAtIteration> OutPrgFunction::VariablesToDeclare(const CVelixObject* op) { return {}; }
std::vector<VariableAtIteration> OutPrgFunction::VariablesToRelease(const CVelixObject* op) { return {}; }
void OutPrgFunction::DeclareIntegers(const std::vector<CIndexObject*>& indexes) {}
