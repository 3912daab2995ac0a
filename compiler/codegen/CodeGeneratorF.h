#pragma once
// The fixed-form Fortran code generator and its OpenMP and MPI variants.
// Statements start after a six-column prefix, continue after "     >" and
// never pass column 72.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codegen/CodeGenerator.h"
#include "codegen/OpenMPEmitters.h"

class CInOutAttributeFormat;

class CodeGeneratorF : public CodeGenerator {
public:
    CodeGeneratorF();

    bool IsCLanguage() const override { return false; }
    bool IsReservedName(const std::string& name) const override;
    std::string ConversionText(TypeCode type, const std::string& expression) const override;
    std::string IdentifierFrom(const std::string& base, int suffix) const override;
    std::string SubscriptOpen() const override { return "("; }
    std::string SubscriptClose() const override { return ")"; }
    std::string SubscriptSeparator() const override { return ", "; }
    // Fortran declares every temporary array by itself before it joins a
    // storage slot.
    void AddAllocateTempArray(TypeCode type, const std::string& name, const BoundsList& bounds) override;

    std::string FormatText(const COperatorInput* op) override;
    std::string ModText(const std::string& left, const std::string& right) const override;
    std::string ConstantText(const TypedValue& value) const override;
    std::string OperatorText(int32_t operatorCode) const override;
    std::string ExtentText(const IndexBounds& bounds) const override;
    std::string SizeText(const BoundsList& bounds) const override;
    std::string TypeName(TypeCode type) const override;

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
    void EmitCommon(const std::string& blockName, const TextList& memberNames) override;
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

    void EmitFileEnd() override;

    void AppendToLine(LinePosition position, std::string& line, const std::string& text) override;
    void WriteTypeName(TypeCode type) override;
    void WriteText(const std::string& text) override;

protected:
    // Statement lines: the prefix goes into the current line, pieces follow
    // through WriteText, and FlushLine moves the line to the output.
    void StartStatement();
    // The prefix only when no one-statement IF holds the line open.
    void StartStatementUnlessPending();
    void FlushLine();
    void WriteLine(const std::string& text);
    // One whole statement at the end of the output.
    void WriteStatement(const std::string& text);
    // A statement composed of pieces and inserted before `position`.
    void InsertStatement(LinePosition position, const std::string& start, const TextList& pieces);
    // Ends a pending unit head and opens the unit's body with its include
    // and declaration points.
    void CloseUnitHead();
    void EndUnit();
    // "(10, 0:N, L:20)": Fortran arrays keep their source bounds.
    static std::string DeclaredBounds(const BoundsList& dimensions);
    // "(:, :)".
    static std::string DeferredShape(const BoundsList& dimensions);

    // FORMAT statements: one label per distinct text in a unit, written at
    // the unit's end.
    int32_t FormatLabel(const std::string& formatText);
    void WriteFormats();
    // The edit descriptor of a format attribute for a variable of the model's
    // type `variableType` (0 unknown).
    static std::string FormatDescriptor(const CInOutAttributeFormat* format, int variableType);
    std::string ArrayFormat(const COperatorOutput* op, const BoundsList& outputOrder) const;
    static std::string IndexHeader(const BoundsList& outputOrder);
    static std::string IndexNameList(const BoundsList& dimensions);
    static std::string ImpliedDoTail(const BoundsList& dimensions);
    // A READ or WRITE head "WRITE(6,100) " with the label of the format text.
    std::string TransferHead(const char* verb, int32_t unit, const std::string& formatText);
    void WriteEquivalences();
    // The routine at the end of the file that reads one value of the type.
    static std::string ReaderName(int type);
    // Adds a called procedure to the unit's EXTERNAL statement; false when
    // it is there already (in any case).
    bool DeclareExternal(const std::string& name);

    // The statement line being composed.
    std::string currentLine_;
    // FORMAT text to label, ordered by text; emptied at each unit end.
    std::map<std::string, int32_t> formatLabels_;
    // The unit head being written is a FUNCTION's, which needs its
    // parentheses even without parameters.
    bool functionHead_ = false;
    // The units of the data files read: the reading routines at the end of
    // the file keep a line buffer for each.
    std::set<int32_t> readUnits_;
    // The procedures the unit calls that are not its own: declared EXTERNAL,
    // so that one named like an intrinsic (SCALE, INDEX) is not taken for it.
    TextList externalNames_;

private:
    friend class CodeGeneratorFOpenMPCommon;
};

// The OpenMP directive writers of Fortran, shared by the OpenMP variants:
// "!$OMP" lines from the first column, continued after "!$OMP&" when they
// pass column 72. NOWAIT stands on the END DO and END SINGLE lines, so the
// writers keep the flag of each open DO or SINGLE until its end. A SINGLE
// that waits and has no private names is written as MASTER and a BARRIER.
class CodeGeneratorFOpenMPCommon {
protected:
    void WriteParallel(CodeGeneratorF& generator, const TextList& privateNames);
    void WriteEndParallel(CodeGeneratorF& generator);
    void WriteDo(CodeGeneratorF& generator, const TextList& privateNames, const OpenMPReductions& reductions,
                 bool staticSchedule, bool wait);
    void WriteEndDo(CodeGeneratorF& generator);
    void WriteSingle(CodeGeneratorF& generator, const TextList& privateNames, bool wait);
    void WriteEndSingle(CodeGeneratorF& generator);
    void WriteCritical(CodeGeneratorF& generator);
    void WriteEndCritical(CodeGeneratorF& generator);

private:
    void WriteDirective(CodeGeneratorF& generator, const std::string& text);
    // The END line of the innermost open DO or SINGLE, with NOWAIT when it
    // asked for none.
    void WriteEndWorkShare(CodeGeneratorF& generator, const std::string& end);

    std::vector<bool> waitStack_;
    // Per open SINGLE: whether it is written as MASTER.
    std::vector<bool> masterStack_;
};

class CodeGeneratorFOpenMP : public CodeGeneratorF, public CodeGeneratorFOpenMPCommon {
public:
    VELIX_OPENMP_EMITTERS
};

class CodeGeneratorFMPI : public CodeGeneratorF {
public:
    CodeGeneratorFMPI();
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

class CodeGeneratorFMPIOpenMP : public CodeGeneratorFMPI, public CodeGeneratorFOpenMPCommon {
public:
    VELIX_OPENMP_EMITTERS
};
