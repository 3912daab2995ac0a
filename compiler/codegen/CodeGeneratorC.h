#pragma once
// The C code generator and its OpenMP, CUDA and MPI variants.
#include <optional>
#include <string>
#include <vector>

#include "codegen/CodeGenerator.h"

class CodeGeneratorC : public CodeGenerator {
public:
    CodeGeneratorC();

    bool IsCLanguage() const override { return true; }
    // The start of the current program unit, so that named constants and
    // external declarations stand before the unit's head.
    CommandPosition GetInsertPoint() override;
    void AddStartMainPart(const std::string& name) override;
    void AddStartPart(const std::string& name, int32_t linkage) override;
    void AddStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) override;
    std::string SubscriptOpen() const override { return "["; }
    std::string SubscriptClose() const override { return "]"; }
    std::string SubscriptSeparator() const override { return "]["; }

    std::string FormatText(const COperatorInput* op) override;
    std::string ModText(const std::string& left, const std::string& right) const override;
    std::string StaticWord() const override { return "static"; }
    std::string ConstantText(const TypedValue& value) const override;
    std::string OperatorText(int32_t operatorCode) const override;
    std::string AddressPrefix() const override { return "&"; }
    // C arrays are subscripted from 0.
    bool AppendZeroBasedOffset(const CIndexObject* index, int32_t shift, std::string& text) override {
        return AppendIndexOffset(index, shift, text);
    }

    void EmitComment(const std::string& text) override;
    void EmitSpecComment(const std::string& text) override;
    void EmitStartMainPart(const std::string& name) override;
    void EmitEndMainPart() override;
    void EmitStartPart(const std::string& name, int32_t linkage) override;
    void EmitEndPart() override;
    void EmitStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) override;
    void EmitEndFunction(const std::string& resultName) override;
    void EmitFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds,
                            int32_t parameterKind) override;
    void EmitFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds) override;
    void EmitInclude(const std::string& file) override;
    void EmitVariable(TypeCode type, const std::string& name, StorageKind kind, const std::string& initialValue,
                      bool inPlace, const BoundsList& bounds) override;
    // C has no COMMON blocks.
    void EmitCommon(const std::string& blockName, const TextList& memberNames) override {}
    void EmitExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                          int32_t linkage) override;
    void EmitExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                              TypeCode resultType, int32_t linkage) override;
    void EmitConstant(const std::string& name, const std::string& value, TypeCode type) override;
    void EmitVariablePtr(TypeCode type, const std::string& name, StorageKind kind, const std::string& initialValue,
                         bool inPlace, const BoundsList& bounds) override;
    void EmitAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) override;
    void EmitDeallocate(const std::string& name, bool host) override;
    void EmitFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step) override;
    void EmitForEx(const std::string& loopVariable, const std::string& first, const std::string& limit,
                   int32_t relation, const std::string& increment) override;
    void EmitEndFor() override;
    void EmitLabel(int32_t label) override;
    void EmitGoto(int32_t label) override;
    void EmitIfThen(const std::string& left, int32_t relation, const std::string& right, bool negate) override;
    void EmitElse() override;
    void EmitEndIf() override;
    void EmitIf(const std::string& left, int32_t relation, const std::string& right, bool negate) override;
    void EmitCall(const std::string& name, const TextList& arguments) override;
    void EmitExpression(const std::string& statement) override;
    void EmitOpenFileWrite(int32_t unit, const std::string& fileName) override;
    void EmitOpenFileRead(int32_t unit, const std::string& fileName) override;
    void EmitCloseFile(int32_t unit) override;
    void EmitOutputString(int32_t unit, const std::string& text) override;
    void EmitOutputScalar(int32_t unit, const std::string& name, const std::string& format) override;
    void EmitOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op,
                         const BoundsList& domainOrder, const BoundsList& outputOrder) override;
    void EmitInputScalar(int32_t unit, const std::string& name, const std::string& format) override;
    void EmitInputArray(int32_t unit, const std::string& name, const std::string& format,
                        const BoundsList& loopBounds) override;

    void AppendToLine(LinePosition position, std::string& line, const std::string& text) override;
    void WriteTypeName(TypeCode type) override;
    void WriteText(const std::string& text) override;

protected:
    // The mark made before the start command of the current program unit;
    // none before the first unit.
    std::optional<CommandPosition> unitStartMark_;

private:
    // Marks the unit start before the start command goes in.
    void MarkUnitStart();
};

// The OpenMP directive writers of C, shared by the OpenMP variants.
class CodeGeneratorCOpenMPCommon {};

// The CUDA side of a C generator; it holds nothing: the CUDA emitters belong
// to CodeGeneratorCCUDA itself.
class CodeGeneratorCCUDACommon {};

class CodeGeneratorCOpenMP : public CodeGeneratorC, public CodeGeneratorCOpenMPCommon {
public:
    CodeGeneratorCOpenMP();
};

class CodeGeneratorCCUDA : public CodeGeneratorC, public CodeGeneratorCCUDACommon {
public:
    CodeGeneratorCCUDA();

    std::string GlobalFunctionWord() const override { return "__global__"; }
    std::string DeviceFunctionWord() const override { return "__device__"; }
    std::string SharedWord() const override { return "__shared__"; }
};

class CodeGeneratorCMPI : public CodeGeneratorC {
public:
    CodeGeneratorCMPI();
};

class CodeGeneratorCMPIOpenMP : public CodeGeneratorCMPI, public CodeGeneratorCOpenMPCommon {
public:
    CodeGeneratorCMPIOpenMP();
};

// Only the extension and the CUDA header set it apart from the MPI generator.
class CodeGeneratorCMPICUDA : public CodeGeneratorCMPI, public CodeGeneratorCCUDACommon {
public:
    CodeGeneratorCMPICUDA();
};
