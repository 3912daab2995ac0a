#pragma once
// The C code generator and its OpenMP, CUDA and MPI variants.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codegen/CodeGenerator.h"
#include "codegen/OpenMPEmitters.h"

class CInOutAttributeFormat;

class CodeGeneratorC : public CodeGenerator {
public:
    CodeGeneratorC();

    bool IsCLanguage() const override { return true; }
    // The start of the current program unit, so that named constants and
    // external declarations stand before the unit's head.
    CommandPosition GetInsertPoint() override;
    void CommandsDropped() override;
    // What goes before the unit's head (named constants, externals, helper
    // units, device declarations) is written there each time, ahead of the
    // unit's text; the unit's end and the next unit's start finish it.
    bool EmitUnitSoFar() override;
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
    // A scalar parameter passed by address is read through "*".
    bool DereferenceText(const CVariableObject* variable, std::string& text) override;
    // C arrays are subscripted from 0.
    bool AppendZeroBasedOffset(const CIndexObject* index, int32_t shift, std::string& text) override {
        return AppendIndexOffset(index, shift, text);
    }
    // The number of points of a dimension, in parentheses.
    std::string ExtentText(const IndexBounds& bounds) const override;
    // The extents of all dimensions multiplied; empty for none.
    std::string SizeText(const BoundsList& bounds) const override;
    std::string TypeName(TypeCode type) const override;
    // The same text, for the C generators' own use without a copy.
    static const char* TypeWord(TypeCode type);
    std::string IntegerPowerFunction() override;
    // The words before the helper functions the file defines, so that both
    // host and device code may call them.
    virtual std::string HelperFunctionWords() const { return std::string(); }
    bool IsReservedName(const std::string& name) const override;
    std::string ConversionText(TypeCode type, const std::string& expression) const override;
    std::string IdentifierFrom(const std::string& base, int suffix) const override;

    void EmitDirectLines(const TextList& lines) override;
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

    // The zero-based subscript of a dimension's loop index, without brackets.
    static std::string Subscript(const IndexBounds& dimension);

protected:
    // ---- Lines and blocks ----

    // Puts the indentation of the depth into the current line.
    void StartLine();
    // Starts a statement: closes an open directive comment and a pending
    // unit head, and puts a statement after a one-statement if on a line of
    // its own, one level deeper.
    void StartStatement();
    // Closes what no statement may stand in: an open directive comment,
    // then a unit head still taking parameters.
    void CloseForStatement();
    // Moves the current line to the end of the output lines.
    void FlushLine();
    // The last piece of a statement, then the line is flushed.
    void WriteLine(const std::string& text);
    // Writes, as WriteText would, the text that `compose` appends to the
    // string it is given. The text is composed in the current line itself
    // and taken out again only when the line cannot take it whole.
    template <class Compose>
    void WriteComposed(Compose&& compose) {
        const size_t start = currentLine_.size();
        compose(currentLine_);
        FitComposed(start);
    }
    // A whole statement of its own line at the current depth.
    void WriteStatement(const std::string& text);
    // The same for a statement that `compose` appends in one piece.
    template <class Compose>
    void WriteComposedStatement(Compose&& compose) {
        StartStatement();
        WriteComposed(std::forward<Compose>(compose));
        FlushLine();
    }
    // "{" at the current depth, and the body one level deeper.
    void OpenBlock();
    // "}" one level shallower.
    void CloseBlock();
    // A line written as it is, without indentation or breaking.
    void WriteDirect(const std::string& line) { AppendLine(line); }
    std::string Indentation(int depth) const { return std::string(static_cast<size_t>(depth), '\t'); }

    // ---- Program units and declarations ----

    void OpenSpecComment();
    void CloseSpecComment();
    // Opens the head in the current line, ready for the formal parameters.
    void WriteUnitHead(const std::string& name, TypeCode type, const std::string& prefix);
    // Ends the head and opens the body, whose first line is the declaration point.
    void CloseUnitHead();
    // Writes the collected declarations, closes the body and, with
    // `undefine`, ends the named constants defined since the last unit.
    void EndUnit(bool undefine);
    void DeclareNow(TypeCode type, const std::string& declarator, StorageKind kind);
    // Defers a declaration to the end of the unit.
    void DeclareLater(TypeCode type, const std::string& declarator, StorageKind kind);
    // The bracketed extents of all dimensions, and of all but the first.
    std::string AllDimensions(const BoundsList& bounds) const;
    std::string InnerDimensions(const BoundsList& bounds) const;
    // An array parameter in pointer form: "*x", "(*x)[3]"; name may be empty.
    std::string ArrayParameterDeclarator(const std::string& name, const BoundsList& bounds) const;
    // The linkage words before a unit head or an external declaration.
    static std::string LinkageWord(int32_t linkage) { return linkage == 1 ? "extern \"C\"" : ""; }

    // ---- Statements and input/output ----

    // "if(" and the condition with its closing ") ", left in the current line.
    void WriteCondition(const std::string& left, int32_t relation, const std::string& right, bool negate);
    // One call of printf or scanf on the stream of the unit: the format goes
    // between the call's opening double quote and the rest.
    void WriteFormatted(const std::string& function, int32_t unit, const std::string& separator,
                        const std::string& format, const std::string& rest);
    // The stream of an input/output unit: 0 the standard output.
    static std::string FileVariable(int32_t unit);
    // Opens a data file; an unopenable one stops the program with its name.
    // modeText is the C expression of fopen's mode.
    void OpenDataFile(int32_t unit, const std::string& fileName, const std::string& modeText);
    void DeclareOnce(TypeCode type, const std::string& declarator, StorageKind kind);
    // The conversion of one value of the type in the format's width and
    // precision, or without a width for reading.
    static std::string ScalarFormat(const CInOutAttributeFormat* format, bool withWidth, int variableType);
    // Zero-based subscripts of the loop indexes of the dimensions.
    static std::string SubscriptList(const BoundsList& bounds);
    // The index part of the header of an array output.
    static std::string IndexHeader(const BoundsList& outputOrder);
    // Declares the pooled temporary arrays of the unit and empties the pool.
    void DeclareTempArrays();

    void FinishUnitSoFar() override;
    void SwapUnitText(UnitText& unit) override;
    int32_t TextDepth() const override { return depth_; }

    // The mark made before the start command of the current program unit;
    // none before the first unit.
    std::optional<CommandPosition> unitStartMark_;
    // The statement being composed.
    std::string currentLine_;
    int depth_ = 0;
    bool specCommentOpen_ = false;
    // Names written with "#define" since the last unit end that undefined them.
    std::vector<std::string> definedNames_;

private:
    // Marks the unit start before the start command goes in.
    void MarkUnitStart();
    // Breaks the text composed in the current line from `start` on as
    // WriteText would have, when the line is too long for it.
    void FitComposed(size_t start);
    // A declarator in the making: kept, so that its storage serves them all.
    std::string declarator_;
    // The same for a line written apart from the current one (a comment).
    std::string lineBuffer_;

    friend class CodeGeneratorCOpenMPCommon;

    bool integerPowerDefined_ = false;
    // The unit's start mark went with its commands: constants and externals
    // of the unit can no longer go before its head.
    bool unitStartDropped_ = false;
    // The current unit went out in part (EmitUnitSoFar): the mark stays the
    // place of what goes before its head, whose text ends at regionEnd_.
    bool unitSoFar_ = false;
    LinePosition regionEnd_{};
};

// The OpenMP directive writers of C, shared by the OpenMP variants: each
// writes one "#pragma omp" line at the generator's indentation, and the
// region directives open or close the block that follows.
class CodeGeneratorCOpenMPCommon {
protected:
    static void WriteParallel(CodeGeneratorC& generator, const TextList& privateNames);
    static void WriteEndParallel(CodeGeneratorC& generator);
    static void WriteDo(CodeGeneratorC& generator, const TextList& privateNames, const OpenMPReductions& reductions,
                        bool staticSchedule, bool wait);
    static void WriteEndDo(CodeGeneratorC& generator) {}
    // A single region that waits and has no private names is written as a
    // master region and a barrier: no thread contends for its start.
    void WriteSingle(CodeGeneratorC& generator, const TextList& privateNames, bool wait);
    void WriteEndSingle(CodeGeneratorC& generator);
    static void WriteCritical(CodeGeneratorC& generator);
    static void WriteEndCritical(CodeGeneratorC& generator);

private:
    static void WriteDirective(CodeGeneratorC& generator, const std::string& clauses);

    // Per open single region: whether it is written as a master region.
    std::vector<bool> masterStack_;
};

// The CUDA side of a C generator: the texts of device memory and of the
// runtime's calls, each checked (a failure ends the program with a message
// and exit code 1), which both CUDA generators write.
class CodeGeneratorCCUDACommon {
public:
    // The function every runtime call and launch of the text goes through:
    // a failure ends the program with a message and exit code 1.
    static constexpr const char* kCheckFunction = "VelixCudaCheck";

protected:
    // The check function, as lines at the head of the file.
    static TextList CheckFunctionLines();
    // CUDA's predeclared names, the runtime's and the check's.
    static bool IsCUDAName(const std::string& name);
    // Whether the call is one of the runtime's, which is checked.
    static bool IsRuntimeCall(const std::string& name);
    // The texts of checked calls, each appended to `text`.
    static void AppendCheckedCall(std::string& text, const std::string& name, const TextList& arguments);
    static void AppendChecked(std::string& text, std::string_view call, const std::string& what);
    // The checked allocation on the device of as many elements of typeName
    // as the bounds hold, one for empty bounds, and its release.
    static void AppendDeviceAllocation(std::string& text, const std::string& name, const BoundsList& bounds,
                                       std::string_view typeName);
    static void AppendDeviceRelease(std::string& text, const std::string& name);
};

class CodeGeneratorCOpenMP : public CodeGeneratorC, public CodeGeneratorCOpenMPCommon {
public:
    CodeGeneratorCOpenMP();
    VELIX_OPENMP_EMITTERS
};

// A host generator with the CUDA header, device memory and checked runtime
// calls: what both CUDA generators add to the C generator they write for.
template <class HostGenerator>
class CodeGeneratorWithCUDARuntime : public HostGenerator, public CodeGeneratorCCUDACommon {
public:
    CodeGeneratorWithCUDARuntime();

    // CUDA's predeclared names and the runtime's names are renamed like C keywords.
    bool IsReservedName(const std::string& name) const override;
    // Device memory unless host is set; runtime calls are checked.
    void EmitAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) override;
    void EmitDeallocate(const std::string& name, bool host) override;
    void EmitCall(const std::string& name, const TextList& arguments) override;
};

class CodeGeneratorCCUDA : public CodeGeneratorWithCUDARuntime<CodeGeneratorC> {
public:
    std::string GlobalFunctionWord() const override { return "__global__"; }
    std::string DeviceFunctionWord() const override { return "__device__"; }
    std::string SharedWord() const override { return "__shared__"; }
    std::string HelperFunctionWords() const override { return "__host__ __device__ "; }

    void EmitStartKernel(const std::string& name) override;
    void EmitEndKernel() override;
    // The launch is followed by the check of its start.
    void EmitInvokeKernel(const std::string& kernelName, const TextList& gridDimensions, const std::string& threadBlock,
                          const TextList& arguments) override;
};

class CodeGeneratorCMPI : public CodeGeneratorC {
public:
    CodeGeneratorCMPI();
    // ---- MPI calls ----

    // With a thread-level variable, MPI starts with MPI_Init_thread at
    // MPI_THREAD_SERIALIZED and checks the level it got.
    void EmitMPI_Init(const std::string& errorVar, const std::string& providedVar) override;
    void EmitMPI_Finalize(const std::string& errorVar) override;
    void EmitMPI_Ssend(TypeCode type, const std::string& buffer, const std::string& count,
                       const std::string& destination, int32_t tag, const std::string& errorVar) override;
    void EmitMPI_Send(TypeCode type, const std::string& buffer, const std::string& count,
                      const std::string& destination, int32_t tag, const std::string& errorVar) override;
    void EmitMPI_Recv(TypeCode type, const std::string& buffer, const std::string& count, const std::string& source,
                      int32_t tag, const std::string& statusVar, const std::string& errorVar) override;
    void EmitMPI_Comm_rank(const std::string& rankVar, const std::string& errorVar) override;
    // An expected size above 0 adds the check that stops a program started
    // on another number of processes.
    void EmitMPI_Comm_size(const std::string& sizeVar, const std::string& errorVar, int32_t expectedSize) override;
    void EmitMPI_Isend(TypeCode type, const std::string& buffer, const std::string& count,
                       const std::string& destination, int32_t tag, const std::string& requestVar,
                       const std::string& errorVar) override;
    void EmitMPI_Wait(const std::string& requestVar, const std::string& statusVar,
                      const std::string& errorVar) override;
    void EmitMPI_Comm_split(const std::string& colour, const std::string& key, const std::string& newCommVar,
                            const std::string& errorVar) override;
    void EmitMPI_Comm_free(const std::string& commVar, const std::string& errorVar) override;
    void EmitMPI_Reduce(const std::string& sendBuffer, const std::string& receiveBuffer, const std::string& count,
                        TypeCode type, ReductionId reductionKind, const std::string& root,
                        const std::string& communicator, const std::string& errorVar) override;
    void EmitMPI_Allreduce(const std::string& sendBuffer, const std::string& receiveBuffer, const std::string& count,
                           TypeCode type, ReductionId reductionKind, const std::string& communicator,
                           const std::string& errorVar) override;
    void EmitMPI_Bcast(TypeCode type, const std::string& buffer, const std::string& count, const std::string& root,
                       const std::string& communicator, const std::string& errorVar) override;

    // The MPI datatype of a type code.
    static std::string DatatypeName(TypeCode type);
    // The names of the MPI header are renamed like keywords.
    bool IsReservedName(const std::string& name) const override;
    std::string IdentifierFrom(const std::string& base, int suffix) const override;
};

class CodeGeneratorCMPIOpenMP : public CodeGeneratorCMPI, public CodeGeneratorCOpenMPCommon {
public:
    CodeGeneratorCMPIOpenMP();
    VELIX_OPENMP_EMITTERS
};

// The MPI generator with the CUDA header, device memory and checked runtime
// calls: the program passes device copies to CUDA parts and externals, and
// makes its host copies current from what they leave on the device.
class CodeGeneratorCMPICUDA : public CodeGeneratorWithCUDARuntime<CodeGeneratorCMPI> {};

extern template class CodeGeneratorWithCUDARuntime<CodeGeneratorC>;
extern template class CodeGeneratorWithCUDARuntime<CodeGeneratorCMPI>;
