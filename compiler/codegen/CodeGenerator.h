#pragma once
// The one interface through which the output-program model produces program
// text. Factories insert commands into the command list; text operations
// answer pieces of program text at once; emitters are called by the commands
// when the list is replayed, and append output lines. One concrete class per
// output language and parallel variant implements it.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <stack>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "basic/CompactTables.h"
#include "basic/TargetLanguage.h"
#include "codegen/Command.h"
#include "codegen/GeneratorTypes.h"
#include "codegen/IndexBounds.h"
#include "codegen/LineSpool.h"

class CompilerContext;
class CIndexObject;
class COperatorInput;
class COperatorOutput;
class CVariableObject;
class TypedValue;

class CommandOpenMP_Parallel;
class CommandOpenMP_WaitAble;
class CommandOpenMP_Do;
class CommandOpenMP_Single;

// The output text in file order. An entry holds one line, or several
// joined by line ends, without the end of its last line.
using LineList = std::list<LineEntry>;
// A position in the output lines that stays valid while lines are inserted.
using LinePosition = LineList::iterator;

// Relation codes are the operator codes of the formula model
// (FormulaOperatorCode) or kRelationNone.
class CodeGenerator {
public:
    CodeGenerator();
    virtual ~CodeGenerator();
    CodeGenerator(const CodeGenerator&) = delete;
    CodeGenerator& operator=(const CodeGenerator&) = delete;

    // ---- Language, insertion and unit-start factories ----

    virtual bool IsCLanguage() const = 0;
    // Where constants and external declarations go: the current insertion
    // point here, the start of the current unit in C.
    virtual CommandPosition GetInsertPoint();
    virtual void AddStartMainPart(const std::string& name);
    // linkage 1 asks C linkage; an external declared with linkage 2 has C
    // linkage and may be called in device code too (the CUDA generator).
    virtual void AddStartPart(const std::string& name, int32_t linkage);
    virtual void AddStartFunction(const std::string& name, TypeCode resultType, int32_t linkage);
    virtual std::string SubscriptOpen() const = 0;
    virtual std::string SubscriptClose() const = 0;
    virtual std::string SubscriptSeparator() const = 0;

    // ---- MPI factories ----

    // A thread-level variable asks MPI_Init_thread for threaded processes.
    virtual void AddMPI_Init(const std::string& errorVar, const std::string& providedVar = std::string());
    virtual void AddMPI_Finalize(const std::string& errorVar);
    virtual void AddMPI_Ssend(TypeCode type, const std::string& buffer, const std::string& count,
                              const std::string& destination, int32_t tag, const std::string& errorVar);
    virtual void AddMPI_Send(TypeCode type, const std::string& buffer, const std::string& count,
                             const std::string& destination, int32_t tag, const std::string& errorVar);
    virtual void AddMPI_Recv(TypeCode type, const std::string& buffer, const std::string& count,
                             const std::string& source, int32_t tag, const std::string& statusVar,
                             const std::string& errorVar);
    virtual void AddMPI_Comm_rank(const std::string& rankVar, const std::string& errorVar);
    virtual void AddMPI_Comm_size(const std::string& sizeVar, const std::string& errorVar, int32_t expectedSize);
    virtual void AddMPI_Isend(TypeCode type, const std::string& buffer, const std::string& count,
                              const std::string& destination, int32_t tag, const std::string& requestVar,
                              const std::string& errorVar);
    virtual void AddMPI_Wait(const std::string& requestVar, const std::string& statusVar, const std::string& errorVar);
    virtual void AddMPI_Comm_split(const std::string& colour, const std::string& key, const std::string& newCommVar,
                                   const std::string& errorVar);
    virtual void AddMPI_Comm_free(const std::string& commVar, const std::string& errorVar);
    // An empty communicator means the world.
    virtual void AddMPI_Reduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                               const std::string& count, TypeCode type, ReductionId reductionKind,
                               const std::string& root, const std::string& communicator, const std::string& errorVar);
    virtual void AddMPI_Allreduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                  const std::string& count, TypeCode type, ReductionId reductionKind,
                                  const std::string& communicator, const std::string& errorVar);
    virtual void AddMPI_Bcast(TypeCode type, const std::string& buffer, const std::string& count,
                              const std::string& root, const std::string& communicator, const std::string& errorVar);

    // A temporary array that shares storage with others whose lifetimes do not
    // overlap; Fortran declares each one by itself first.
    virtual void AddAllocateTempArray(TypeCode type, const std::string& name, const BoundsList& bounds);

    // ---- Text operations ----

    // The format text of an INPUT or OUTPUT operator.
    virtual std::string FormatText(const COperatorInput* op) = 0;
    virtual std::string ModText(const std::string& left, const std::string& right) const = 0;
    virtual std::string StaticWord() const { return std::string(); }
    virtual std::string GlobalFunctionWord() const { return std::string(); }
    virtual std::string DeviceFunctionWord() const { return std::string(); }
    virtual std::string SharedWord() const { return std::string(); }
    virtual std::string ConstantText(const TypedValue& value) const = 0;
    virtual std::string OperatorText(int32_t operatorCode) const = 0;
    virtual std::string AddressPrefix() const { return std::string(); }
    // Appends a dereference to `text` for a parameter passed by address.
    virtual bool DereferenceText(const CVariableObject* variable, std::string& text) { return false; }
    // Appends what turns the index value plus the shift into a zero-based
    // subscript; `index` may be null.
    virtual bool AppendZeroBasedOffset(const CIndexObject* index, int32_t shift, std::string& text) { return false; }
    virtual std::string ExtentText(const IndexBounds& bounds) const { return std::string(); }
    virtual std::string SizeText(const BoundsList& bounds) const { return std::string(); }
    virtual std::string TypeName(TypeCode type) const { return std::string(); }
    // The function that raises an INTEGER to an INTEGER power; a generator
    // that writes it as a helper of the file defines it on the first request.
    virtual std::string IntegerPowerFunction();
    // The value of an expression converted to the type (REAL, DOUBLE).
    virtual std::string ConversionText(TypeCode type, const std::string& expression) const { return expression; }
    // A name the language reserves or the generated text predeclares.
    virtual bool IsReservedName(const std::string& name) const { return false; }
    // An identifier of the language made from a source name, with the
    // suffix that tells it from others appended when it is above 0.
    virtual std::string IdentifierFrom(const std::string& base, int suffix) const {
        return suffix > 0 ? base + std::to_string(suffix) : base;
    }

    // ---- Emitters, one per command kind, with the command's fields in order ----

    virtual void EmitComment(const std::string& text) = 0;
    virtual void EmitSpecComment(const std::string& text) = 0;
    virtual void EmitStartMainPart(const std::string& name) = 0;
    virtual void EmitEndMainPart() = 0;
    virtual void EmitStartPart(const std::string& name, int32_t linkage) = 0;
    virtual void EmitEndPart() = 0;
    virtual void EmitStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) = 0;
    virtual void EmitEndFunction(const std::string& resultName) = 0;
    virtual void EmitStartKernel(const std::string& name) {}
    virtual void EmitEndKernel() {}
    // parameterKind: 1 input, 2 result.
    virtual void EmitFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds,
                                    int32_t parameterKind) = 0;
    virtual void EmitFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds) = 0;
    // The file with its delimiters, such as "<stdio.h>".
    virtual void EmitInclude(const std::string& file) = 0;
    // Lines of a helper definition, written as they stand (C only).
    virtual void EmitDirectLines(const TextList& lines) {}
    // inPlace writes the declaration where the command stands instead of
    // collecting it for the unit's declaration part.
    virtual void EmitVariable(TypeCode type, const std::string& name, StorageKind kind, const std::string& initialValue,
                              bool inPlace, const BoundsList& bounds) = 0;
    // No command calls it.
    virtual void EmitCommon(const std::string& blockName, const TextList& memberNames) = 0;
    virtual void EmitExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                  int32_t linkage) = 0;
    virtual void EmitExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                      TypeCode resultType, int32_t linkage) = 0;
    virtual void EmitConstant(const std::string& name, const std::string& value, TypeCode type) = 0;
    virtual void EmitVariablePtr(TypeCode type, const std::string& name, StorageKind kind,
                                 const std::string& initialValue, bool inPlace, const BoundsList& bounds) = 0;
    // host: in CUDA programs host memory, else device memory.
    virtual void EmitAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) = 0;
    virtual void EmitDeallocate(const std::string& name, bool host) = 0;
    virtual void EmitFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step) = 0;
    // A C loop with a free comparison and third clause.
    virtual void EmitForEx(const std::string& loopVariable, const std::string& first, const std::string& limit,
                           int32_t relation, const std::string& increment) {}
    virtual void EmitEndFor() = 0;
    virtual void EmitLabel(int32_t label) = 0;
    virtual void EmitGoto(int32_t label) = 0;
    virtual void EmitIfThen(const std::string& left, int32_t relation, const std::string& right, bool negate) = 0;
    virtual void EmitElse() = 0;
    virtual void EmitEndIf() = 0;
    // A one-statement condition.
    virtual void EmitIf(const std::string& left, int32_t relation, const std::string& right, bool negate) = 0;
    virtual void EmitCall(const std::string& name, const TextList& arguments) = 0;
    virtual void EmitInvokeKernel(const std::string& kernelName, const TextList& gridDimensions,
                                  const std::string& threadBlock, const TextList& arguments) {}
    virtual void EmitExpression(const std::string& statement) = 0;

    virtual void EmitOpenMP_Parallel(const TextList& privateNames) {}
    virtual void EmitOpenMP_EndParallel() {}
    // wait false asks the nowait clause.
    virtual void EmitOpenMP_Do(const TextList& privateNames, const OpenMPReductions& reductions, bool staticSchedule,
                               bool wait) {}
    virtual void EmitOpenMP_EndDo() {}
    virtual void EmitOpenMP_Single(const TextList& privateNames, bool wait) {}
    virtual void EmitOpenMP_EndSingle() {}
    virtual void EmitOpenMP_Critical() {}
    virtual void EmitOpenMP_EndCritical() {}

    virtual void EmitOpenFileWrite(int32_t unit, const std::string& fileName) = 0;
    virtual void EmitOpenFileRead(int32_t unit, const std::string& fileName) = 0;
    virtual void EmitCloseFile(int32_t unit) = 0;
    virtual void EmitOutputString(int32_t unit, const std::string& text) = 0;
    virtual void EmitOutputScalar(int32_t unit, const std::string& name, const std::string& format) = 0;
    // The operator is read at emission for its format and layout attributes.
    virtual void EmitOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op,
                                 const BoundsList& domainOrder, const BoundsList& outputOrder) = 0;
    virtual void EmitInputScalar(int32_t unit, const std::string& name, const std::string& format) = 0;
    virtual void EmitInputArray(int32_t unit, const std::string& name, const std::string& format,
                                const BoundsList& loopBounds) = 0;

    virtual void EmitMPI_Init(const std::string& errorVar, const std::string& providedVar) {}
    virtual void EmitMPI_Finalize(const std::string& errorVar) {}
    virtual void EmitMPI_Ssend(TypeCode type, const std::string& buffer, const std::string& count,
                               const std::string& destination, int32_t tag, const std::string& errorVar) {}
    virtual void EmitMPI_Send(TypeCode type, const std::string& buffer, const std::string& count,
                              const std::string& destination, int32_t tag, const std::string& errorVar) {}
    virtual void EmitMPI_Recv(TypeCode type, const std::string& buffer, const std::string& count,
                              const std::string& source, int32_t tag, const std::string& statusVar,
                              const std::string& errorVar) {}
    virtual void EmitMPI_Comm_rank(const std::string& rankVar, const std::string& errorVar) {}
    virtual void EmitMPI_Comm_size(const std::string& sizeVar, const std::string& errorVar, int32_t expectedSize) {}
    virtual void EmitMPI_Isend(TypeCode type, const std::string& buffer, const std::string& count,
                               const std::string& destination, int32_t tag, const std::string& requestVar,
                               const std::string& errorVar) {}
    virtual void EmitMPI_Wait(const std::string& requestVar, const std::string& statusVar,
                              const std::string& errorVar) {}
    virtual void EmitMPI_Comm_split(const std::string& colour, const std::string& key, const std::string& newCommVar,
                                    const std::string& errorVar) {}
    virtual void EmitMPI_Comm_free(const std::string& commVar, const std::string& errorVar) {}
    virtual void EmitMPI_Reduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                const std::string& count, TypeCode type, ReductionId reductionKind,
                                const std::string& root, const std::string& communicator, const std::string& errorVar) {
    }
    virtual void EmitMPI_Allreduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                   const std::string& count, TypeCode type, ReductionId reductionKind,
                                   const std::string& communicator, const std::string& errorVar) {}
    virtual void EmitMPI_Bcast(TypeCode type, const std::string& buffer, const std::string& count,
                               const std::string& root, const std::string& communicator, const std::string& errorVar) {}

    // ---- Low-level text output ----

    // Adds text to the statement being built in `line`; lines it completes
    // are inserted before `position`.
    virtual void AppendToLine(LinePosition position, std::string& line, const std::string& text) = 0;
    virtual void WriteTypeName(TypeCode type) = 0;
    // Appends text to the statement being built.
    virtual void WriteText(const std::string& text) = 0;
    virtual void WriteInt(int32_t number);

    // ---- Factories that insert at the current insertion point ----
    // Texts passed by value are moved into their commands.

    void AddComment(std::string text);
    void AddCommentCStr(const char* text);
    void AddSpecComment(const std::string& text);
    void AddInclude(const std::string& file);
    void AddEndMainPart();
    void AddEndPart();
    void AddEndFunction(const std::string& resultName);
    void AddStartKernel(const std::string& name);
    void AddEndKernel();
    void AddFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds, int32_t parameterKind);
    void AddFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds = {});
    void AddVariable(TypeCode type, const std::string& name, StorageKind kind, const std::string& initialValue,
                     bool inPlace, const BoundsList& bounds = {});
    void AddVariablePtr(TypeCode type, const std::string& name, StorageKind kind, const std::string& initialValue,
                        bool inPlace, const BoundsList& bounds = {});
    // These three insert at GetInsertPoint.
    void AddConstant(const std::string& name, const std::string& value, TypeCode type);
    void AddExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters, int32_t linkage);
    void AddExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                             TypeCode resultType, int32_t linkage);
    void AddAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds = {});
    void AddDeallocate(const std::string& name, bool host);
    void AddFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step);
    void AddForEx(const std::string& loopVariable, const std::string& first, const std::string& limit, int32_t relation,
                  const std::string& increment);
    void AddEndFor();
    void AddLabel(int32_t label);
    void AddGoto(int32_t label);
    void AddIfThenCompare(const std::string& left, int32_t relation, const std::string& right, bool negate);
    void AddIfThen(const std::string& condition, bool negate);
    void AddElse();
    void AddEndIf();
    void AddIfCompare(const std::string& left, int32_t relation, const std::string& right);
    void AddIf(const std::string& condition);
    void AddCall(std::string name, TextList arguments);
    void AddInvokeKernel(const std::string& kernelName, const TextList& gridDimensions, const std::string& threadBlock,
                         const TextList& arguments);
    void AddExpression(std::string statement);
    void AddAssignment(const std::string& left, const std::string& right);
    void AddOpenFileWrite(int32_t unit, const std::string& fileName);
    void AddOpenFileRead(int32_t unit, const std::string& fileName);
    void AddCloseFile(int32_t unit);
    void AddOutputString(int32_t unit, const std::string& text);
    void AddOutputScalar(int32_t unit, const std::string& name, const std::string& format);
    void AddOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op, const BoundsList& domainOrder,
                        const BoundsList& outputOrder);
    void AddInputScalar(int32_t unit, const std::string& name, const std::string& format);
    void AddInputArray(int32_t unit, const std::string& name, const std::string& format, const BoundsList& loopBounds);
    void AddDeallocateTempArray(const std::string& name);

    // OpenMP region commands; the generator refers to the ones it returns.
    CommandOpenMP_Parallel* AddOpenMP_Parallel();
    void AddOpenMP_EndParallel();
    // With `staticSchedule` the loop's points go to the threads in the
    // static schedule, so that loops of as many points give each thread the
    // same points.
    CommandOpenMP_Do* AddOpenMP_Do(const TextList& privateNames, const OpenMPReductions& reductions,
                                   bool staticSchedule = false);
    // With one reduction, or none for an empty variable.
    CommandOpenMP_Do* AddOpenMP_Do(const TextList& privateNames, const std::string& reductionVar,
                                   ReductionId reductionKind);
    void AddOpenMP_EndDo();
    CommandOpenMP_Single* AddOpenMP_Single();
    void AddOpenMP_EndSingle();
    void AddOpenMP_Critical();
    void AddOpenMP_EndCritical();
    // OpenMP state commands: what the following code needs; the preparation
    // pass opens and closes the regions from them.
    void AddOpenMP_EnsureParallel();
    void AddOpenMP_EnsureNotParallelOrSingle();
    void AddOpenMP_EnsureNotParallel();
    void AddOpenMP_EnsureNotSingle();
    void AddOpenMP_PushState();
    void AddOpenMP_PopState();
    void AddOpenMP_AddPrivateVar(const std::string& name);
    void AddOpenMP_AddLocalPrivateVar(const std::string& name);
    void AddOpenMP_SetWait();
    // A barrier after the current work share unless the code up to the next
    // change of region touches nothing that the work since the last barrier
    // touched; only where that code is a single region that waits.
    void AddOpenMP_SetWaitIfTouched();

    // ---- Insertion points ----

    // Inserts a mark before the current insertion point and answers its position.
    CommandPosition MarkInsertPoint();
    // New commands go immediately before `position` until it is popped.
    void PushInsertPoint(CommandPosition position);
    void PopInsertPoint();

    // ---- Places kept past emission ----

    // A mark whose place stays reachable once the commands around it have
    // gone out as text (a unit emitted as it goes, EmitUnitSoFar). A mark
    // kept more than once is one place, released as often as kept.
    using KeptPlace = int32_t;
    KeptPlace KeepPlace(CommandPosition mark);
    void ReleasePlace(KeptPlace place);
    // `add` inserts its commands at the place: among the held commands, or,
    // once the place went out, as text of their own written there with the
    // indentation the place had.
    void AddAtPlace(KeptPlace place, const std::function<void()>& add);

    // ---- Writing ----

    // The output file of a source: the source's base name with the
    // generator's extension, put into `outputDir` when one is given.
    std::string MakeOutputFileName(const std::string& sourceName, const std::string& outputDir) const;
    // Replays the command list and writes the output file; a failure is
    // reported to the run's context as a fatal error and answers false.
    bool WriteFile(const std::string& sourceName, const std::string& outputDir, CompilerContext& context);
    // Prepares and emits the commands made so far and drops them, so that a
    // long unit is never held whole as commands. Only for a model that
    // inserts nothing before the end any more (no saved position of its own
    // is used again, no OpenMP region is open) and adds no constants or
    // externals to the current unit; a helper definition of the file still
    // finds its place. Nothing happens while another insertion point than
    // the end is pushed.
    void EmitFinishedCommands();
    // Emits the commands of the current unit made so far and drops them,
    // for a model whose unit goes on inserting before its head (helper
    // units, file-level declarations) and at kept places, but nowhere else
    // before the end: what goes before the head is written there, ahead of
    // the unit's text, each time. False, with nothing emitted, where the
    // generator cannot (another insertion point than the end is pushed, or
    // its language keeps no unit start).
    virtual bool EmitUnitSoFar() { return false; }
    // The generated file's, which the target's row gives.
    const std::string& GetExtension() const { return extension_; }
    void SetExtension(std::string extension) { extension_ = std::move(extension); }

    // ---- OpenMP region state, used in the preparation pass ----

    void SetParallel(CommandPosition position, bool open);
    void SetSingle(CommandPosition position, bool open);
    void EnsureParallel(CommandPosition position);
    void EnsureNotParallelOrSingle(CommandPosition position);
    void EnsureNotParallel(CommandPosition position);
    void EnsureNotSingle(CommandPosition position);
    // Whether the single region may stay open across the command, and the
    // close that no longer waits.
    static bool LeavesSingleOpen(const Command& command);
    void CloseSingleNow();
    void PushState();
    void PopState(CommandPosition position);
    void SetWaitOnCurrent();
    void SetWaitIfTouched(CommandPosition position);
    // Whether the code that other threads may still run before `before`
    // touches what the code from `next` up to the next change of region does.
    bool UnsyncedCodeMeets(CommandPosition before, CommandPosition next) const;
    void NoteAliasedName(const std::string& name);
    void AddPrivateToParallel(const std::string& name);
    void AddPrivateToWaitAble(const std::string& name);
    // MPI runs for threads at MPI_THREAD_SERIALIZED: a call stands outside
    // any parallel region or in a single region that ends with a barrier,
    // so that no two threads of a process are ever in MPI at once.
    void PrepareMPICall();
    // The region commands' own preparation steps.
    void EnterParallelRegion(CommandOpenMP_Parallel* region, CommandPosition position);
    void LeaveParallelRegion();
    void BeginWorkShare(CommandOpenMP_WaitAble* workShare, CommandPosition position);

    // ---- Helpers for every variant ----

    // The MPI reduction operation of a reduction kind.
    static std::string ReductionOpName(ReductionId reductionKind);
    // The next label number; the first of a file is 1.
    int32_t NewLabel();
    // The emission-pass actions of the temporary-array commands.
    void ExpandAllocateTempArray(TypeCode type, const std::string& name, const BoundsList& bounds);
    void ExpandDeallocateTempArray(const std::string& name);
    // Appends the C offset that turns the value of `index` (or, when null, of
    // an index with lower bound 0) plus `shift` into a zero-based subscript.
    // False when nothing was appended.
    bool AppendIndexOffset(const CIndexObject* index, int32_t shift, std::string& text);
    // The same for an index whose lower bound is `lowerValue`
    // when known at compile time, else the C text `lowerText`. Without an
    // index the lower value is 0. False when nothing was appended.
    static bool AppendLowerBoundOffset(const std::optional<int32_t>& lowerValue, const std::string& lowerText,
                                       int32_t shift, std::string& text);

    // The output lines one by one, as the file will hold them.
    TextList GetLines() const;
    const std::vector<TempArraySlot>& GetTempArrays() const { return tempArrays_; }

protected:
    // Appends a complete line. Lines appended one after another share an
    // entry up to a size, so that a large program's text is not held as one
    // list entry and one block per line.
    void AppendLine(std::string_view line);
    // Inserts a complete line before `position`, which may be the end.
    void InsertLine(LinePosition position, std::string_view line);
    // Runs both passes over the command list and empties it.
    void ReplayCommands();
    // Before the last replay: the rest of a unit emitted as it went.
    virtual void FinishUnitSoFar() {}
    // Both passes over the commands from `first` up to `last`, a mark or the
    // end, which are then dropped.
    void EmitCommandRange(CommandPosition first, CommandPosition last);
    // The state of the unit whose text is being written, which text that
    // belongs elsewhere sets aside.
    struct UnitText {
        DeclarationList declared;
        UnitHeadState head = kNoUnit;
        LinePosition declarationPoint{};
        std::vector<TempArraySlot> tempArrays;
        std::string line;
        int32_t depth = 0;
        bool commentOpen = false;
    };
    virtual void SwapUnitText(UnitText& unit);
    // The indentation depth of the next statement.
    virtual int32_t TextDepth() const { return 0; }
    // Writes the commands from `first` up to the mark `last` with the unit's
    // state set aside and a fresh one of the given depth, and moves their
    // text before `before`. True when they wrote any.
    bool WriteAside(CommandPosition first, CommandPosition last, LinePosition before, int32_t depth);
    // Both passes over the commands made so far, which are then dropped;
    // after the last commands a single region still open is closed.
    void PrepareAndEmitCommands(bool last);
    // Called once the commands were emitted and dropped before the end:
    // saved positions in them are gone.
    virtual void CommandsDropped() {}
    // The command after which helper definitions of the file go; once it has
    // written its text, they are written straight after that text.
    void SetHeadCommand(CommandPosition position) { headCommand_ = position; }
    CommandPosition HeadCommand() const { return *headCommand_; }
    bool HeadWritten() const { return headWritten_; }
    // Lines of a helper definition, written at once after the head command's
    // text, as they stand.
    void WriteAtHead(const TextList& lines);
    // Text that follows every unit, written once the commands are replayed.
    virtual void EmitFileEnd() {}
    // Constructs a command and inserts it before `position`.
    template <typename CommandType, typename... Args>
    CommandType* InsertCommand(CommandPosition position, Args&&... args);
    // An argument as a command keeps it: bounds as the generator's one copy
    // of their value, anything else as given.
    SharedBounds Share(const IndexBounds& bounds) { return SharedBounds(*sharedBounds_.insert(bounds).first); }
    SharedBoundsList Share(const BoundsList& list) {
        // Declarations in a row mostly have the same bounds: the list shared
        // last is compared before the table hashes all their texts.
        if (!lastSharedList_ || *lastSharedList_ != list)
            lastSharedList_ = &*sharedBoundsLists_.insert(list).first;
        return SharedBoundsList(*lastSharedList_);
    }
    template <typename Value, typename = std::enable_if_t<!std::is_same_v<std::decay_t<Value>, IndexBounds> &&
                                                          !std::is_same_v<std::decay_t<Value>, BoundsList>>>
    static Value&& Share(Value&& value) {
        return std::forward<Value>(value);
    }
    // The same at the top of the insertion-point stack.
    template <typename CommandType, typename... Args>
    CommandType* AppendCommand(Args&&... args) {
        return InsertCommand<CommandType>(insertPoints_.top(), std::forward<Args>(args)...);
    }

    // Declared before the commands, which refer to them.
    std::unordered_set<IndexBounds, IndexBoundsHash> sharedBounds_;
    std::unordered_set<BoundsList, BoundsListHash> sharedBoundsLists_;
    // The element of the table that Share answered last.
    const BoundsList* lastSharedList_ = nullptr;
    CommandList commands_;
    LineList lines_;
    // The entry that appended lines join while it is the last one.
    LinePosition packTail_{};
    bool packOpen_ = false;
    // The entry that lines inserted before the entry after it join.
    LinePosition insertPack_{};
    bool insertPackOpen_ = false;
    // Where full entries go: nothing changes an entry once appended lines no
    // longer join it, and lines inserted later go into entries of their own.
    LineSpool spool_;
    std::optional<CommandPosition> headCommand_;
    bool headWritten_ = false;
    // Kept places: the marks not yet emitted by their entry's address, and
    // every place with its uses and, once emitted, the empty entry that holds
    // it and the indentation there.
    struct Kept {
        CommandPosition mark{};
        int32_t uses = 1;
        bool wentOut = false;
        LinePosition line{};
        int32_t depth = 0;
    };
    PointerMap<KeptPlace> keptMarks_;
    // By number; a released place (no uses) waits in the free list.
    std::vector<Kept> keptPlaces_;
    std::vector<KeptPlace> freePlaces_;
    Kept& LiveKept(KeptPlace place);
    // A kept mark met in the emission pass.
    void PlaceWentOut(CommandPosition mark);
    // The entry that holds the head command's last line.
    LinePosition headLine_{};
    // Two saved positions in the lines: the include point and the
    // declaration point of the current unit.
    LinePosition includePoint_;
    LinePosition declarationPoint_;
    std::string extension_;
    int32_t labelCounter_ = 0;
    std::vector<TempArraySlot> tempArrays_;
    // Declarations collected for the current unit, written at its end.
    DeclarationList declaredNames_;
    UnitHeadState unitHeadState_ = kNoUnit;
    // The top is the current insertion point.
    std::stack<CommandPosition, std::vector<CommandPosition>> insertPoints_;

    // OpenMP region state of the preparation pass.
    CommandOpenMP_Parallel* currentParallel_ = nullptr;
    bool inSingle_ = false;
    // A single region asked to close stays open until a command that is
    // more than a comment or a state request follows: a next request for
    // one thread then continues it, saving a barrier and a region.
    bool singleClosePending_ = false;
    CommandPosition singleCloseAt_{};
    // The work share before the open single region, null at the region's
    // start: while it may still run on other threads, the single's barrier
    // orders it before what follows.
    CommandOpenMP_WaitAble* workShareBeforeSingle_ = nullptr;
    CommandOpenMP_WaitAble* currentWorkShare_ = nullptr;
    CommandPosition currentWorkShareAt_{};
    // Every thread has finished the code up to this command (the region's
    // start, or a work share that ends with a barrier: then up to its end);
    // what follows may still run on other threads.
    CommandPosition syncedAt_{};
    bool syncedAtWorkShare_ = false;
    std::set<std::string> aliasedNames_;
    std::vector<bool> singleStack_;
    std::vector<bool> parallelStack_;
};

// The generator that the target number selects.
std::unique_ptr<CodeGenerator> CreateCodeGenerator(TargetLanguage target);
