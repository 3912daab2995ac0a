#include "outprog/OutPrgIteration.h"

#include "model/Iteration.h"

OutPrgIteration::OutPrgIteration(CIteration* source) : OutPrgExecScope(kOutPrgIteration, source) {}
OutPrgIteration::~OutPrgIteration() = default;
CIteration* OutPrgIteration::GetIteration() const { return static_cast<CIteration*>(GetSource()); }
bool OutPrgIteration::Generate() { return GenerateBody(); }
bool OutPrgIteration::GenerateBody() { return OutPrgExecScope::GenerateBody(); }
bool OutPrgIteration::GenerateStart() { return true; }
bool OutPrgIteration::GenerateEnd(bool withIterationVariables) { return true; }
void OutPrgIteration::IncrementCounter() {}
void OutPrgIteration::PlaceLabel() {}
void OutPrgIteration::GotoLabel() {}
void OutPrgIteration::CopyArrayVariable(CIterationVar* variable, OutPrgOperator* exitOperator) {}
void OutPrgIteration::CopyScalarVariable(CIterationVar* variable) {}

OutPrgSeqExec::OutPrgSeqExec(CExecScopeObject* source) : OutPrgExecScope(kOutPrgSeqExec, source) {}

OutPrgParExec::OutPrgParExec(CExecScopeObject* source) : OutPrgExecScope(kOutPrgParExec, source) {}
