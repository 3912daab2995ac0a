#pragma once
// The MPI targets (CMPI, FMPI, CMPI+OPENMP, FMPI+OPENMP, CMPI+CUDA,
// CMPI+OPENMP+CUDA). Every process runs the one generated program. A main
// part that is not distributed runs its body on the root (rank 0) while the
// other processes wait in a dispatch loop for the flag of a DISTRIBUTION
// part to run together; a DISTRIBUTION main part runs on all processes from
// the start and stops when their number is not its grid's size.
//
// A DISTRIBUTION main part whose operators only assign, reduce, read and
// write gives each process one block of every distributed index range:
// loops run over the process's own points, a single point runs on its
// owner, and a reference that reaches across a block border reads its
// neighbour's values from a transfer made before the operator's loops. A
// reduction over distributed points combines the partial results of the
// processes, each over its own points, whose neighbours' values it receives
// before the reduction's loops as the operator's loops do; output of a
// distributed array is gathered on the root first;
// input is read by the root, which sends every process its blocks (or the
// whole value, for what is not distributed), having gathered them first when
// the input leaves some of their points alone. A DISTRIBUTED part that it
// calls on the same grid takes its blocks. Any other part holds every
// variable whole on every process and computes its operators redundantly;
// output is written by the root alone; input is read by the root for all
// where all processes run the unit from the start, and by every process
// itself where they join through the dispatch. Call graphs that no program
// can run are refused here, before anything is generated.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "codegen/Command.h"
#include "outprog/CUDACommon.h"
#include "outprog/MPIGrid.h"
#include "outprog/OpenMPVariant.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"
#include "outprog/ProgramFamily.h"

class CDistributionIndex;
class FormulaTextContext;
struct CallSite;

// The pieces of a block's interior loop: whole, or the positions that every
// process runs (the core) and those that only some run before and after it.
enum class InteriorPiece { kWhole, kHead, kCore, kTail };

// A subscript of the form index, index + n or index - n, n an INTEGER
// constant; false for any other form.
bool ShiftedIndexSubscript(CFormula* formula, const FormulaTextContext& context, CIndexObject*& index, int32_t& shift);
// The reference's subscript along the dimension when it is an INTEGER
// constant inside the dimension's range; false for any other form.
bool ConstantSubscript(CFormulaVariable* reference, const CIndexObject& dimension, const FormulaTextContext& context,
                       int32_t& value);

// Which processes run a unit's body: the root alone, all of them together,
// or, for a unit called both ways, both.
// A unit reached through a DISTRIBUTION part that the root calls runs on all
// processes only where the configurator's dispatch brings them. A unit whose
// callers are in another file may run either way (kMPIRunsOnElsewhere marks
// the two that follow from that alone).
enum MPIRunsOn : int {
    kMPIRunsOnNone = 0,
    kMPIRunsOnRoot = 1,
    kMPIRunsOnAll = 2,
    kMPIRunsOnDispatch = 4,
    kMPIRunsOnElsewhere = 8
};

class MPIFunction;

class MPIProgram : public OutPrgProgram {
public:
    MPIProgram(CProgramObject* program, const ProgramFamily& family, CodeGenerator& generator,
               const CompilerContext& options);

    // The base build, then the processes every unit runs on, with the
    // warning and errors of the call graph.
    bool Build() override;

    bool WithOpenMP() const { return withOpenMP_; }
    bool WithCUDA() const { return withCUDA_; }
    // A unit that a call may run once per point opens no parallel region
    // (see UnitsCalledPerPoint).
    bool IsCalledPerPoint(const CPartObject* part) const { return calledPerPoint_.count(part) != 0; }
    // The unit of a part of the program, null for another object.
    MPIFunction* UnitOf(const CVelixObject* part) const;

private:
    // From the main part along the calls: a DISTRIBUTION part called by the
    // root alone needs the configurator's dispatch (a warning); called where
    // all processes run, its wake-up reaches no one (an error).
    bool FindRunningProcesses();
    // Every process reads the input of a unit that all of them run but that
    // holds its variables whole and is not run by all from the start: a file
    // that the program also writes might be read before the root wrote it.
    bool CheckSharedInput();
    // Which units hold blocks: a caller and the DISTRIBUTED parts it calls
    // hold them together or not at all, since the arrays passed are the
    // caller's blocks.
    void DecideBlocks();

    bool withOpenMP_;
    bool withCUDA_;
    std::set<const CPartObject*> calledPerPoint_;
};

class MPIFunction : public CUDACommonFunction<OutPrgFunction> {
public:
    using CUDACommonFunction::CUDACommonFunction;

    MPIProgram& Program() const;
    // The threads of each process share the unit's work: an OpenMP target,
    // and no caller runs the unit once per point.
    bool RunsThreads() const;
    int GetRunsOn() const { return runsOn_; }
    void AddRunsOn(int runsOn) { runsOn_ |= runsOn; }
    bool RunsOnAll() const { return (runsOn_ & kMPIRunsOnAll) != 0; }
    // All processes run the unit together wherever it runs, from the
    // start of the program: the root reads its input for all of them.
    bool RunsOnAllAlone() const { return runsOn_ == kMPIRunsOnAll; }

    // The whole copy on the root that the OUTPUT statements of a distributed
    // variable share where all of them stand at the unit's top level (none
    // in an iteration, no INPUT of it): gathered by the first, gathered
    // again only after the variable changed, released by the last.
    struct SharedWholeCopy {
        std::string name;
        // It holds the variable's values: no writer ran since the gathering.
        bool current = false;
        // The OUTPUT statements still to be generated.
        int pending = 0;
    };
    // Null where the variable's OUTPUT statements keep copies of their own.
    SharedWholeCopy* SharedCopyOf(const CVariableObject* variable);
    // An operator writing the variable was generated.
    void VariableWritten(const CVariableObject* variable);

    // The grid, the block layout of the distribution indexes, and whether
    // the unit can hold blocks by itself.
    void PrepareBlocks();
    // Whether the call hands the callee what each side holds: the same
    // grid, and every array with a distributed index on either side passed
    // whole, on the same ranges, in the same blocks.
    bool PassesBlocks(const CallSite& call, const MPIFunction& callee) const;
    void DropBlocks() { holdsBlocks_ = false; }

    bool Generate() override;
    // Prologue (MPI start, rank and size, dispatch or wake-up), body, epilogue.
    bool GenerateBody() override;
    bool BeginGroup() override;
    void WriteProcConfig() override;
    // A unit holding blocks describes the arrays that its computation
    // passes by the block each process holds.
    std::string DomainText(const CDomainObject* domain, const CVelixObject* callOperator) override;
    // Under the CUDA switch the units have C linkage, so externals do too.
    bool ExternalLinkage(const CVelixObject* external) override;
    // Under the CUDA switch the units pass device copies to CUDA parts and
    // externals but keep none of their own; the text of CMPI+CUDA alone may
    // call the CUDA runtime.
    bool PassesDeviceCopies() const override { return Program().WithCUDA(); }
    bool KeepsDeviceCopies() const override { return false; }
    bool ReachesDeviceRuntime() override;

    // The run-time names, each declared on first use. In C no error
    // variable exists: its name is empty.
    std::string GetErrorName();
    std::string GetRankName();
    std::string GetSizeName();
    std::string GetStatusName();
    std::string GetProcName();
    // The rank name, with the query of the rank added at the start of the
    // body when the prologue did not ask for it.
    std::string QueriedRankName();
    // This process's coordinate along the distribution index, computed once
    // at the start of the body.
    std::string GetCoordinateName(const CDistributionIndex* index);
    int32_t NextTag() { return ++tagCounter_; }
    // The process prints the message and stops every process.
    void AddStop(const std::string& message);

    const ProcessGrid& GetGrid() const { return grid_; }
    const std::map<const CDistributionIndex*, DistributionInfo>& GetDistributions() const { return distributions_; }

    // Whether each process holds only its blocks of the distributed ranges.
    bool HoldsBlocks() const { return holdsBlocks_; }
    // An array with a distributed index, in a unit holding blocks.
    bool IsDistributedVariable(const CVariableObject* variable) const;
    // The grid dimension that distributes the index in a unit holding
    // blocks, or null; its block layout is DistributionOf's.
    const GridDimension* DimensionOf(const CVelixNamedObject* index) const;
    const DistributionInfo& DistributionOf(const GridDimension& dimension) const;
    // The points of a block along the dimension: a number, or where the
    // range's size is known only at run time, the expression of the same
    // rule over the size's IN parameter (so that it may bound a Fortran
    // parameter's declaration).
    std::string BlockSizeText(const GridDimension& dimension) const;
    // The index lies along a distributed dimension sized at run time.
    bool IsRunTimeDimension(const CVelixNamedObject* index) const;
    // The processes that hold the index's range: along a dimension sized at
    // run time, every process, each over the points of its block in range.
    ProcessRange RangeOf(const CIndexObject* index, const GridDimension& dimension);
    // Local positions count from 0 in C and from 1 in Fortran.
    int32_t LocalLower();
    // Distributed indexes span one block while declared.
    void GetIndexBounds(const CIndexObject* index, IndexBounds& bounds, int32_t shift) override;
    // The process's own loop over the index, its bounds computed once at
    // the start of the body.
    IndexBounds LocalLoopBounds(const CIndexObject* index, const GridDimension& dimension);
    // A piece of that loop: the interior (kind 1), whose points lie `low`
    // positions past the block's start and `high` before its end, or the
    // points before it (kind 0) or after it (kind 2). The interior may come
    // in pieces, as SplitInterior finds them.
    IndexBounds SegmentBounds(const CIndexObject* index, const GridDimension& dimension, int kind, int32_t low,
                              int32_t high, InteriorPiece piece = InteriorPiece::kWhole);
    // Where the interior's bounds differ between the processes (a last
    // block shorter than the others, a range that starts or ends inside
    // a block), the positions that every process's interior holds, numbers,
    // and whether some process's interior starts before them or ends after
    // them; nothing where the bounds are numbers already or no position is
    // common. A compiler knows the length of a loop over those positions
    // and may vectorise it.
    struct InteriorSplit {
        int32_t lower = 0;
        int32_t upper = 0;
        bool head = false;
        bool tail = false;
    };
    std::optional<InteriorSplit> SplitInterior(const CIndexObject* index, const GridDimension& dimension, int32_t low,
                                               int32_t high);
    // The rank of the process whose coordinates are this process's moved by
    // steps along some dimensions.
    std::string PeerNumberText(const std::map<const GridDimension*, int32_t>& steps);
    // A loop variable over the positions of a copied block, one per depth.
    std::string PositionName(size_t depth);
    CommandPosition GetBodyStart() const { return bodyStart_; }
    // The grid dimension of an active distribution index.
    const GridDimension& DimensionOfIndex(const CDistributionIndex* index) const;
    // The communicator of the processes that share a coordinate range
    // along the dimensions of the ranges and their coordinates along the
    // others; created at the start of the body, freed at its end.
    std::string GetGroupCommunicator(const std::vector<ProcessRange>& ranges);
    // The rank of the process at the first coordinates of the ranges and
    // this process's coordinates along the other dimensions.
    std::string ProcessNumberText(const std::vector<ProcessRange>& ranges);
    // This process lies in the ranges; empty where they span the grid.
    std::string GroupConditionText(const std::vector<ProcessRange>& ranges);

    // A DISTRIBUTION part that the root calls: its formal parameters are the
    // root's whole arrays and values (named with "_FULL"), and every process
    // holds copies of its own under the plain names (its blocks where the
    // unit holds them), spread from the root at the start of the body and
    // gathered back at its end. The other processes enter it through the
    // dispatch with zeros for arguments, which they never touch.
    bool TakesWholeParameters() const;
    bool IsParameter(const CVariableObject* variable) override;
    // The copies of the whole parameters are flat arrays too.
    bool HoldsFlatArray(const CVariableObject* variable) override;
    ParameterKind GetParameterKind(const CVariableObject* variable) override;
    std::string FormalParameterName(const CVariableObject* variable) override;
    // The "_FULL" name of a formal parameter, made at its first use.
    std::string FullName(const CVariableObject* variable);
    BoundsList FormalParameterBounds(const CVariableObject* variable) override;

    // The condition that the process numbered `proc` (this process when
    // empty) is at coordinate 0 along every active dimension of the grid
    // that the variable has no index for; empty when it has them all.
    std::string FirstHolderCondition(const CVariableObject* variable, const std::string& proc);
    // A loop of the process number over `first` .. the last process.
    void OpenProcessLoop(int32_t first);
    // The temporaries allocated at run time, released by name.
    std::set<std::string> runTimeTemps_;
    // The element of a flat array of these bounds, through the unit's index macro.
    std::string FlatElement(const std::string& array, const std::vector<std::string>& subscripts,
                            const BoundsList& bounds);
    // Copies, point by point, the block that the process numbered `proc`
    // holds between a block-shaped array and the whole copy; the points past
    // the variable's range are left alone.
    void CopyBlock(CVariableObject* variable, const std::string& block, const std::string& whole,
                   const std::string& proc, bool toWhole);

private:
    // Blocks are held in a DISTRIBUTION main part, and in a DISTRIBUTED
    // part that only processes running together call, where every operator
    // is an assignment, a COMPUTE, an output or an input over points of a
    // size known before the run whose conditions read no other block (along
    // a range sized at run time, assignments and whole reductions of each
    // point alone), and
    // calls no function, where no variable that is not
    // distributed is computed from a distributed one but through a
    // reduction, and where a reduction over distributed points is a whole
    // operator's, the exit test's or one per point of an operator over
    // indexes the operator does not run over, and reads its own points (and
    // the operator's), or points beside them no farther than the next
    // block: what the other reductions per point and reads across several
    // blocks need of a distributed part is not generated.
    bool CanHoldBlocks();
    // Whether the conditions of the domain, or of a domain it lies in, read
    // a distributed variable other than `own`: the root, running over the
    // domain on whole copies, holds only the blocks of its own.
    bool ConditionsReadBlocks(const CDomainObject* domain, const CVariableObject* own) const;
    // The two arrays are stored alike: the same ranges, distributed alike.
    // A range sized at run time in the callee is compared at the size the
    // call passes.
    bool SameBlocks(const CVariableObject* mine, const MPIFunction& callee, const CVariableObject* theirs,
                    const CallSite& call) const;
    // The upper value of the callee's index sized at run time at this call:
    // its bound is an IN parameter, or one plus or minus a constant, and the
    // call passes that parameter a constant.
    bool UpperAtCall(const CIndexObject* index, const CallSite& call, int64_t& value) const;
    // Run-time bounds of the loop over the index along a dimension sized at
    // run time: the block's points that fall into the index's range.
    IndexBounds RunTimeLoopBounds(const CIndexObject* index, const GridDimension& dimension);
    // Splits the world into the groups' communicators at the start of the
    // body; frees them at its end.
    void CreateGroups();
    // The ranges that the part's variables give its distribution indexes.
    void ComputeDistributions();
    void BroadcastFlag(const std::string& flag);
    // The root's wake-up of a part that the configurator gave no flag stops
    // every process: the others would never join the part.
    void StopUnlessDispatched(const std::string& flag);
    // A formal parameter that the root holds whole under its "_FULL" name
    // and each process under the name the body uses.
    struct MovedParameter {
        ParameterKind kind;
        CVariableObject* variable;
        std::string name;
        std::string whole;
        BoundsList bounds;
        TypeCode type;
        std::string count;
        // Sized at run time: each process allocates its copy, and the
        // buffers of the moves, from the part's values.
        bool runTime;
    };
    std::vector<MovedParameter> MovedParameters();
    // Whether a formal parameter's domain is sized at run time.
    bool SizedAtRunTime() const;
    // The root's parameters spread over the processes before the body (its
    // values, its arrays, or both), and its results gathered back after it.
    void ScatterInParameters(bool values, bool arrays);
    void GatherResultParameters();
    void GatherResult(const MovedParameter& moved);
    // A process's copy of a parameter, or a buffer of its size.
    void DeclareCopy(const MovedParameter& moved, const std::string& name);
    std::string DeclareMoveBuffer(const MovedParameter& moved);
    void ReleaseMoveBuffer(const MovedParameter& moved, const std::string& name);
    // A run-time variable of the part, declared at its first use.
    std::string DeclaredOnce(std::string& name, TypeCode type, const char* base);

    int runsOn_ = kMPIRunsOnNone;
    std::map<const CVariableObject*, SharedWholeCopy> sharedCopies_;
    bool sharedCopiesFound_ = false;
    ProcessGrid grid_;
    std::string errorName_;
    std::string rankName_;
    std::string sizeName_;
    std::string statusName_;
    std::string procName_;
    bool rankQueried_ = false;
    int32_t tagCounter_ = 0;
    std::map<const CDistributionIndex*, DistributionInfo> distributions_;
    std::map<const CDistributionIndex*, std::string> coordinates_;
    CommandPosition bodyStart_{};
    bool holdsBlocks_ = false;
    // A distributed dimension whose ranges mix sizes known at compile time
    // with sizes known at run time, or differ at run time: no block rule
    // serves them all.
    bool mixedSizes_ = false;
    // The formal parameters' names on the root, and whether bounds are the
    // whole ranges (for those parameters' declarations).
    std::map<const CVariableObject*, std::string> fullNames_;
    bool wholeRanges_ = false;
    std::map<const CIndexObject*, IndexBounds> loopBounds_;
    // The first and last position of each process's loop over the index,
    // as LocalLoopBounds sets them; empty on a process that holds none of
    // the index's points.
    std::vector<std::pair<int64_t, int64_t>> LocalIntervals(const CIndexObject* index, const GridDimension& dimension);
    std::map<std::tuple<const CIndexObject*, int, int32_t, int32_t, InteriorPiece>, IndexBounds> segmentBounds_;
    std::vector<std::string> positionNames_;
    struct ProcessGroup {
        std::vector<ProcessRange> ranges;
        std::string communicator;
    };
    std::vector<ProcessGroup> groups_;
};

class MPIOperator : public CUDACommonOperator<OpenMPOperator> {
public:
    using CUDACommonOperator::CUDACommonOperator;

    // The threads of each process share the work as in the OpenMP targets.
    bool UsesOpenMP() override;
    // Processes reach the operands of other blocks through transfers of their
    // own: a unit that holds blocks keeps the loops of the source.
    bool MayAccumulateInTarget() override;
    // The array of partial results being added column by column.
    bool ColumnTargetText(CDomainObject* domain, std::string& text) override;
    // Input and output wait for the threads of the group before them. Where
    // the unit holds blocks, the root reads and sends every process what it
    // holds.
    bool GenerateInput() override;
    // Where all processes run the unit, the root alone writes; a
    // distributed array is gathered on the root before.
    bool GenerateOutput() override;

    // An assignment whose references read across block borders runs the
    // points that read a neighbour's values in loops of their own, apart
    // from the interior, whose loops read the block alone. The receive
    // buffers of the neighbour transfers are released once every thread has
    // left the loops that read them.
    bool GenerateForDomain(CDomainObject* domain) override;
    // Placement on the blocks of a unit that holds them.
    void GetLocalName(const CVelixNamedObject* object, std::string& text) override;
    void GetIndexBounds(const CIndexObject* index, IndexBounds& bounds, int32_t shift) override;
    bool IsLocalIndex(const CIndexObject* index) override;
    int32_t LoopShift(const CIndexObject* index) override;
    bool OpenLoops(CDomainObject* domain, OpenedList& opened) override;
    bool CloseLoops(OpenedList& opened) override;
    bool GenerateFor(CIndexObject* index) override;
    bool SubstitutedIndexText(CIndexObject* index, std::string& text) override;
    bool FormulaVariableText(CFormulaVariable* variable, std::string& text, ParameterKind mode, int& level) override;
    std::string CrossIndexSubscript(CIndexObject* index, CIndexObject* other) override;
    // Neighbour transfers for a reference across a block border.
    bool PassedFlat(const CVariableObject* formal) override;
    bool VariableElementText(CFormulaVariable* reference, CVariableObject* variable, std::string& text,
                             ParameterKind mode) override;
    // The partial result of the process's points, combined over the
    // processes that hold the reduced points.
    bool GenerateReduction(CFormulaFunction* reduction, std::string& text,
                           const std::vector<CIndexObject*>* indexes) override;
    // A MIN or MAX over distributed points: the first point lies on one
    // process only.
    bool ExtremumStartsFromIdentity(const std::vector<CIndexObject*>& indexes) override;
    bool CombinesPartialResult() override { return combinesPartial_; }
    // Inside the owner's test of a single point the threads share no
    // reduction: the test stands in one thread's region, so the whole
    // operator runs on that thread.
    bool SharesReduction(const std::vector<CIndexObject*>& indexes, CFormula* reduced) override;

private:
    MPIFunction* Function();
    // A point of a distributed variable read outside any loop, at constant
    // subscripts along its distributed dimensions: its owner broadcasts the
    // value before the statement, which reads the copy.
    bool OwnersPointText(CFormulaVariable* reference, CVariableObject* variable, std::string& text);
    // An element of the variable's block, through the index macro where the
    // unit holds the array flat.
    std::string BlockElementText(CVariableObject* variable, const std::vector<std::string>& subscripts);
    // The dimension distributing the index while the operator works on blocks.
    const GridDimension* DimensionOf(const CVelixNamedObject* index);
    // The global value of the process's first point along the dimension,
    // named after the index and set before the loops.
    std::string BlockStart(const GridDimension& dimension, const CIndexObject* index);
    // Every process sends its block of the variable to the root, which
    // copies them into a whole copy, inside an open IF on the root; answers
    // the request of the send, to be waited for after that IF.
    // Only one of the processes that hold the same copy sends it (the one
    // at coordinate 0 along the dimensions the variable lacks): `sender`
    // gets the condition that the send and its wait stand under, empty for
    // every process.
    // The whole copy is `whole` when given, else declared here.
    std::string GatherOnRoot(CVariableObject* variable, std::string& sender, const std::string& whole);
    // What a block's message between a process and the root is made of.
    struct BlockMessage {
        std::string name;
        TypeCode type;
        BoundsList block;
        int64_t count = 1;
        // The count as text, computed where the program runs for blocks
        // sized at run time.
        std::string countText;
        // The variable's domain is sized at run time.
        bool runTime = false;
        int32_t tag = 0;
    };
    BlockMessage BlockMessageOf(CVariableObject* variable);
    // A buffer of a variable's block or whole copy: allocated where its
    // domain is sized at run time, else a temporary as any other.
    std::string DeclareBlockBuffer(const BoundsList& bounds, TypeCode type, const std::string& base, bool runTime);
    // Releases a temporary, or frees a buffer allocated at run time.
    void ReleaseTempArray(const std::string& name);
    // Whether processes other than the root read the result of a reduction
    // of this operator: the exit test, and a target read by anything but
    // output, now or at the next step.
    bool NeedsResultBroadcast();
    // The root reads into a whole copy and sends each process its block.
    bool ScatterFromRoot(CVariableObject* variable);
    // An input of part of a distributed variable's points, in a unit that
    // holds blocks: the root gathers the blocks before it reads.
    bool ReadsPartOfBlocks();

    // A distributed dimension that a reference reads across a block border.
    struct Crossing {
        // The dimension of the variable.
        size_t dimension = 0;
        const GridDimension* grid = nullptr;
        // The operator's index along it, and whether it is a single point,
        // whose local position the reference reads.
        const CIndexObject* loopIndex = nullptr;
        bool fixed = false;
        int64_t position = 0;
        int32_t shift = 0;
        int32_t blockSize = 1;
        // The block's size where it is known only at run time: every
        // process but the last (or the first) sends, and every extent and
        // offset that depends on the size is program text.
        std::string blockText;
        bool RunTime() const { return !blockText.empty(); }
        // The processes that send their border slab to the neighbour at
        // coordinate - step.
        int64_t firstSender = 0;
        int64_t lastSender = -1;
        // +1 when the reference reads the next block, -1 the previous one.
        int32_t Step() const { return shift > 0 ? 1 : -1; }
    };
    // One message of a reference's transfers: the slab of the neighbour
    // across some of its crossings.
    struct TransferRecord {
        std::vector<size_t> crossings;
        std::string receiveBuffer;
        // Added to the reference's subscripts to address the buffer: "+n",
        // "-n" or nothing.
        std::vector<std::string> bufferOffsets;
    };
    struct Transfers {
        std::vector<Crossing> crossed;
        std::vector<TransferRecord> records;
    };
    // The crossings of a reference; false, with a message when `report`
    // is set, where the reference cannot be read across blocks.
    bool PlanCrossings(CFormulaVariable* reference, CVariableObject* variable, bool report,
                       std::vector<Crossing>& crossed);
    // The messages of the crossings at the loop mark.
    Transfers MakeTransfers(CVariableObject* variable, std::vector<Crossing> crossed);
    // The loops that GenerateForDomain splits at the block borders.
    enum SegmentKind : int { kSegmentLow = 0, kSegmentInterior = 1, kSegmentHigh = 2 };
    struct Segment {
        const CIndexObject* index = nullptr;
        // The largest shifts that read the previous and the next block.
        int32_t lowDepth = 0;
        int32_t highDepth = 0;
        SegmentKind kind = kSegmentInterior;
        // The interior's piece, where the innermost loop runs it in pieces.
        InteriorPiece piece = InteriorPiece::kWhole;
    };
    // The indexes of the domain whose loops are split, empty when none is.
    std::vector<Segment> PlanSegments(CDomainObject* domain);
    Segment* SegmentOf(const CIndexObject* index);
    static SegmentKind FirstKind(const Segment& segment) {
        return segment.lowDepth > 0 ? kSegmentLow : kSegmentInterior;
    }
    static SegmentKind LastKind(const Segment& segment) {
        return segment.highDepth > 0 ? kSegmentHigh : kSegmentInterior;
    }
    // The split index whose loop is the innermost of the domain's nest,
    // where its segments may follow one another inside the other loops (so
    // that every segment walks along the memory when the index is the
    // fastest of the storage); null where each segment needs a nest of its
    // own.
    CIndexObject* InnermostSplitLoop(CDomainObject* domain);
    // The passes of the innermost split loop: its segments in order, the
    // interior in the pieces that SplitInterior finds.
    void PlanInnermostPasses();
    void StartInnermostPasses();
    int32_t InnermostPasses() override;
    bool NextInnermostPass() override;

    // Reductions per point of the operator over distributed points: before
    // the operator's loops, loops of their own store each point's partial
    // result of the process, and the processes along the reduced dimensions
    // combine the partial arrays at once; the operator's loops read the
    // combined values.
    bool CombinePerPointReductions(CDomainObject* domain);
    // The reduction whose partial results per point are added column by
    // column, along the memory: the operator's whole value, one sum or
    // product of terms read along the first index; else null.
    CFormulaReductionFunction* PartialsByColumns(CDomainObject* domain,
                                                 const std::vector<CFormulaReductionFunction*>& found);

    // With threads, what is placed before the loops (block starts,
    // transfers) runs on one thread in a single region that ends with a
    // barrier: loopMark_ moves inside it.
    void EnterSingleBeforeLoops();

    // Before the loops: coordinate products, transfers.
    CommandPosition loopMark_{};
    // loopMark_ already lies in a single region of its own.
    bool loopMarkInSingle_ = false;
    // The operator's own loops are still to be opened for this domain.
    bool combinePending_ = false;
    // The partial results per point are being written.
    bool writingPartials_ = false;
    // The reduction being generated is combined over several processes.
    bool combinesPartial_ = false;
    // The array of partial results that a reduction adds into column by
    // column, while it is written.
    std::string columnPartial_;
    // The combined results of the reductions per point, by reduction.
    std::map<const CFormulaFunction*, std::string> perPointResults_;
    // The transfers of each reference of the domain being written, made
    // once for all of its segments, and their receive buffers.
    std::map<const CFormulaVariable*, Transfers> transfers_;
    std::vector<std::string> receiveBuffers_;
    // Where the exit test's receive buffers are released: before its test.
    CommandPosition exitReleaseMark_{};
    bool exitReleaseMarked_ = false;
    std::vector<Segment> segments_;
    // The split index whose segments follow one another inside the nest,
    // its passes and the pass being written.
    CIndexObject* innermostLoop_ = nullptr;
    std::vector<std::pair<SegmentKind, InteriorPiece>> innermostPasses_;
    size_t innermostPass_ = 0;
    // The owner guards of single points opened with each list of loops: they
    // close after the loops and what ends their loop directive.
    std::map<const OpenedList*, int32_t> ownerGuards_;
    // Whole-range values of single points and of indexes.
    bool substituting_ = false;
    // The output of whole copies on the root.
    bool fullMode_ = false;
    std::map<const CVariableObject*, std::string> wholeCopies_;
};

class MPIIteration : public OpenMPIteration {
public:
    using OpenMPIteration::OpenMPIteration;

    bool UsesOpenMP() override;
    bool FusesStepReductions() const override { return true; }
    bool SweepsRunOverBlocks() const override;

protected:
    // Variables alternate with their shadows as in the sequential program,
    // blocks and whole variables alike: no copy of the whole variable at
    // every step.
    bool MayAlternate() const override;
    // Also with threads: each point's old value is read by the thread that
    // writes the new one.
    bool MayUpdateInPlace() const override { return true; }
};

class MPISeqExec : public OutPrgSeqExec {
public:
    using OutPrgSeqExec::OutPrgSeqExec;
};

class MPIParExec : public OutPrgParExec {
public:
    using OutPrgParExec::OutPrgParExec;
};

using MPIFamily = ProgramFamilyOf<MPIProgram, MPIFunction, MPIOperator, MPIIteration, MPISeqExec, MPIParExec>;
