// The Fortran text of declarations, statements and input/output. The line
// machinery and the text rules fill these in; until then the Fortran generator
// writes nothing.
#include "codegen/CodeGeneratorF.h"

std::string CodeGeneratorF::FormatText(const COperatorInput* op) { return std::string(); }

std::string CodeGeneratorF::ModText(const std::string& left, const std::string& right) const { return std::string(); }

std::string CodeGeneratorF::ConstantText(const TypedValue& value) const { return std::string(); }

std::string CodeGeneratorF::OperatorText(int32_t operatorCode) const { return std::string(); }

void CodeGeneratorF::EmitComment(const std::string& text) {}

void CodeGeneratorF::EmitSpecComment(const std::string& text) {}

void CodeGeneratorF::EmitStartMainPart(const std::string& name) {}

void CodeGeneratorF::EmitEndMainPart() {}

void CodeGeneratorF::EmitStartPart(const std::string& name, int32_t linkage) {}

void CodeGeneratorF::EmitEndPart() {}

void CodeGeneratorF::EmitStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) {}

void CodeGeneratorF::EmitEndFunction(const std::string& resultName) {}

void CodeGeneratorF::EmitFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds,
                                        int32_t parameterKind) {}

void CodeGeneratorF::EmitFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds) {}

void CodeGeneratorF::EmitInclude(const std::string& file) {}

void CodeGeneratorF::EmitVariable(TypeCode type, const std::string& name, StorageKind kind,
                                  const std::string& initialValue, bool inPlace, const BoundsList& bounds) {}

void CodeGeneratorF::EmitCommon(const std::string& blockName, const TextList& memberNames) {}

void CodeGeneratorF::EmitExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                      int32_t linkage) {}

void CodeGeneratorF::EmitExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                          TypeCode resultType, int32_t linkage) {}

void CodeGeneratorF::EmitConstant(const std::string& name, const std::string& value, TypeCode type) {}

void CodeGeneratorF::EmitVariablePtr(TypeCode type, const std::string& name, StorageKind kind,
                                     const std::string& initialValue, bool inPlace, const BoundsList& bounds) {}

void CodeGeneratorF::EmitAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) {}

void CodeGeneratorF::EmitDeallocate(const std::string& name, bool host) {}

void CodeGeneratorF::EmitFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step) {}

void CodeGeneratorF::EmitEndFor() {}

void CodeGeneratorF::EmitLabel(int32_t label) {}

void CodeGeneratorF::EmitGoto(int32_t label) {}

void CodeGeneratorF::EmitIfThen(const std::string& left, int32_t relation, const std::string& right, bool negate) {}

void CodeGeneratorF::EmitElse() {}

void CodeGeneratorF::EmitEndIf() {}

void CodeGeneratorF::EmitIf(const std::string& left, int32_t relation, const std::string& right, bool negate) {}

void CodeGeneratorF::EmitCall(const std::string& name, const TextList& arguments) {}

void CodeGeneratorF::EmitExpression(const std::string& statement) {}

void CodeGeneratorF::EmitOpenFileWrite(int32_t unit, const std::string& fileName) {}

void CodeGeneratorF::EmitOpenFileRead(int32_t unit, const std::string& fileName) {}

void CodeGeneratorF::EmitCloseFile(int32_t unit) {}

void CodeGeneratorF::EmitOutputString(int32_t unit, const std::string& text) {}

void CodeGeneratorF::EmitOutputScalar(int32_t unit, const std::string& name, const std::string& format) {}

void CodeGeneratorF::EmitOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op,
                                     const BoundsList& domainOrder, const BoundsList& outputOrder) {}

void CodeGeneratorF::EmitInputScalar(int32_t unit, const std::string& name, const std::string& format) {}

void CodeGeneratorF::EmitInputArray(int32_t unit, const std::string& name, const std::string& format,
                                    const BoundsList& loopBounds) {}

void CodeGeneratorF::AppendToLine(LinePosition position, std::string& line, const std::string& text) {}

void CodeGeneratorF::WriteTypeName(TypeCode type) {}

void CodeGeneratorF::WriteText(const std::string& text) {}
