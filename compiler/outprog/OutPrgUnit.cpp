// Unit generation: header, formal parameters, index macros, named constants,
// externals, data files and the end.
#include "outprog/OutPrgFunction.h"

bool OutPrgFunction::GenerateHeader() { return true; }
bool OutPrgFunction::GenerateFormalParameters() { return true; }
bool OutPrgFunction::GenerateIndexMacros(const std::string& name, const BoundsList& bounds) { return false; }
bool OutPrgFunction::GenerateEnd() { return true; }
bool OutPrgFunction::GenerateNamedConstants() { return true; }
bool OutPrgFunction::DeclareIntegerOnce(const CVelixNamedObject* object) { return false; }
bool OutPrgFunction::CloseDataFile() { return false; }
bool OutPrgFunction::OpenDataFile(const std::string& fileName, int32_t mode) { return false; }
void OutPrgFunction::MarkDataFileEnd() {}
bool OutPrgFunction::GenerateExternals() { return true; }
ArrayDescriptor OutPrgFunction::DescribeVariable(const CActualParameter* argument) { return {}; }
void OutPrgFunction::DescribeCallArguments(const CVelixObject* external, const CallSite& call,
                                           std::vector<ArrayDescriptor>& list) {}
