// The C text of declarations, statements and input/output. The line machinery
// and the text rules fill these in; until then the C generator writes nothing.
#include "codegen/CodeGeneratorC.h"

std::string CodeGeneratorC::FormatText(const COperatorInput* op) { return std::string(); }

std::string CodeGeneratorC::ModText(const std::string& left, const std::string& right) const { return std::string(); }

std::string CodeGeneratorC::ConstantText(const TypedValue& value) const { return std::string(); }

std::string CodeGeneratorC::OperatorText(int32_t operatorCode) const { return std::string(); }

void CodeGeneratorC::EmitComment(const std::string& text) {}

void CodeGeneratorC::EmitSpecComment(const std::string& text) {}

void CodeGeneratorC::EmitStartMainPart(const std::string& name) {}

void CodeGeneratorC::EmitEndMainPart() {}

void CodeGeneratorC::EmitStartPart(const std::string& name, int32_t linkage) {}

void CodeGeneratorC::EmitEndPart() {}

void CodeGeneratorC::EmitStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) {}

void CodeGeneratorC::EmitEndFunction(const std::string& resultName) {}

void CodeGeneratorC::EmitFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds,
                                        int32_t parameterKind) {}

void CodeGeneratorC::EmitFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds) {}

void CodeGeneratorC::EmitInclude(const std::string& file) {}

void CodeGeneratorC::EmitVariable(TypeCode type, const std::string& name, StorageKind kind,
                                  const std::string& initialValue, bool inPlace, const BoundsList& bounds) {}

void CodeGeneratorC::EmitExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                      int32_t linkage) {}

void CodeGeneratorC::EmitExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                          TypeCode resultType, int32_t linkage) {}

void CodeGeneratorC::EmitConstant(const std::string& name, const std::string& value, TypeCode type) {}

void CodeGeneratorC::EmitVariablePtr(TypeCode type, const std::string& name, StorageKind kind,
                                     const std::string& initialValue, bool inPlace, const BoundsList& bounds) {}

void CodeGeneratorC::EmitAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) {}

void CodeGeneratorC::EmitDeallocate(const std::string& name, bool host) {}

void CodeGeneratorC::EmitFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step) {}

void CodeGeneratorC::EmitForEx(const std::string& loopVariable, const std::string& first, const std::string& limit,
                               int32_t relation, const std::string& increment) {}

void CodeGeneratorC::EmitEndFor() {}

void CodeGeneratorC::EmitLabel(int32_t label) {}

void CodeGeneratorC::EmitGoto(int32_t label) {}

void CodeGeneratorC::EmitIfThen(const std::string& left, int32_t relation, const std::string& right, bool negate) {}

void CodeGeneratorC::EmitElse() {}

void CodeGeneratorC::EmitEndIf() {}

void CodeGeneratorC::EmitIf(const std::string& left, int32_t relation, const std::string& right, bool negate) {}

void CodeGeneratorC::EmitCall(const std::string& name, const TextList& arguments) {}

void CodeGeneratorC::EmitExpression(const std::string& statement) {}

void CodeGeneratorC::EmitOpenFileWrite(int32_t unit, const std::string& fileName) {}

void CodeGeneratorC::EmitOpenFileRead(int32_t unit, const std::string& fileName) {}

void CodeGeneratorC::EmitCloseFile(int32_t unit) {}

void CodeGeneratorC::EmitOutputString(int32_t unit, const std::string& text) {}

void CodeGeneratorC::EmitOutputScalar(int32_t unit, const std::string& name, const std::string& format) {}

void CodeGeneratorC::EmitOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op,
                                     const BoundsList& domainOrder, const BoundsList& outputOrder) {}

void CodeGeneratorC::EmitInputScalar(int32_t unit, const std::string& name, const std::string& format) {}

void CodeGeneratorC::EmitInputArray(int32_t unit, const std::string& name, const std::string& format,
                                    const BoundsList& loopBounds) {}

void CodeGeneratorC::AppendToLine(LinePosition position, std::string& line, const std::string& text) {}

void CodeGeneratorC::WriteTypeName(TypeCode type) {}

void CodeGeneratorC::WriteText(const std::string& text) {}
