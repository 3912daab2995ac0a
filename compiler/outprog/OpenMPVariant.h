#pragma once
// The OpenMP targets (FOPENMP, COPENMP). The model writes the same units,
// loops and iterations as the sequential one and adds OpenMP state commands:
// what the following code needs (a parallel region, one thread, no region),
// barrier requests, private names and the loop directives; the generator
// opens and closes the regions from them when it replays the commands.
//
// The operator and iteration behaviour of OpenMP lies in mix-ins, template
// layers over the class they extend, so that the MPI family stacks them too,
// e.g. MPIOperator : CUDACommonOperator<OpenMPCommonOperator<OutPrgOperator>>.
// Their state and steps are the non-template parts OpenMPOperatorSteps and
// OpenMPIterationSteps, which the mix-ins add as a second base.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "codegen/Command.h"
#include "codegen/GeneratorTypes.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"
#include "outprog/ProgramFamily.h"

class CDomainObject;
class CFormula;
class CIndexObject;
class CPartObject;
class CVariableObject;
class CodeGenerator;

// One planned loop directive: it goes before the loop it applies to once
// the operator has collected its private names and reduction.
struct OpenMPLoopDirective {
    CommandPosition position{};
    UniqueTextList privateNames;
    OpenMPReductions reductions;
    bool staticSchedule = false;
};

// How an operator runs in a parallel program.
enum class OpenMPExecType {
    kRunsOnce = 0,       // by one thread; may stand inside a parallel region
    kWorkShared = 1,     // its loops are shared among the threads
    kOutsideRegion = 2,  // outside any parallel region
};

// A loop nest of fewer points than this runs on one thread where the count
// is known at compile time: a barrier costs microseconds, more than such a
// nest's work, and a region or work share of its own would only add one.
constexpr int64_t kShortLoopPoints = 16;

// Whether the loop nest over the indexes, computing the formula (or null) at
// each point, is known to have fewer than kShortLoopPoints points: every
// range known at compile time, the points of the formula's reductions
// counted into each point, and no call in the formula (a call's work is not
// known).
bool IsShortLoopNest(const std::vector<CIndexObject*>& indexes, CFormula* formula);

// The same for the loops over a domain (none: no loop).
bool IsShortDomainLoop(const CDomainObject* domain, CFormula* formula);

// Whether a copy of the whole variable is a short loop nest.
bool IsShortCopy(CVariableObject* variable);

// Calls of parts and of functions that may keep state (anything but built-ins
// and PLAIN externals), and array arguments copied into temporaries, keep an
// operator from running in threads: such operators run outside any region,
// and FOR loops are work-shared only without them, and only when they are
// not short.
OpenMPExecType OperatorExecType(CDomainObject* domain, OutPrgOperator& op);

// The OpenMP state of one operator and its steps.
class OpenMPOperatorSteps {
public:
    virtual ~OpenMPOperatorSteps() = default;

    // The operator's OpenMP part, null when it has none.
    static OpenMPOperatorSteps* Of(OutPrgObject* op) { return dynamic_cast<OpenMPOperatorSteps*>(op); }

    // Around the statement of one FOR domain (or none); the first domain's
    // state command stands before the operator's comment.
    void BeginOperator(CDomainObject* domain, OutPrgOperator& op);
    void EndOperator(OutPrgOperator& op);
    void OnOpenLoops();
    void OnLoop(CIndexObject* index, OutPrgOperator& op);
    void OnCloseLoops(OutPrgOperator& op);
    // The loops and tests that the operator's nests hold open.
    void AddOpenBlocks(std::ptrdiff_t count) { openBlocks_ += count; }
    void EmitLoopDirectives(CodeGenerator& generator);
    bool GenerateExitTest(OutPrgOperator& op);
    // Copies on a domain into shadows are work-shared loops of the region.
    void BeginCopy(OutPrgOperator& op);
    void SetShadowCopyMode(bool on) { shadowCopyMode_ = on; }
    void KeepSingleOpen() { closeSingleAfter_ = false; }
    // A scalar that each point of the open loop nest writes for itself.
    void AddPrivateToLoops(const std::string& name);

    // The reduction steps: its loops are shared unless it runs inside a loop
    // nest already, which keeps its names private instead, inside a loop or
    // test of the operator that one thread runs (a region opened there
    // would cross the block's end), or they are short (IsShortLoopNest).
    bool SharesReduction(const std::vector<CIndexObject*>& indexes, CFormula* reduced);
    void BeforeReductionLoops(const OutPrgOperator::ReductionParts& parts, OutPrgOperator& op);
    void ReductionLoopsOpened(const OutPrgOperator::ReductionParts& parts);
    void ReductionLoopsClosed(const OutPrgOperator::ReductionParts& parts, OutPrgOperator& op);

    // Allocations and releases at the operator run on one thread, the
    // releases once every thread left the loops.
    void AroundAllocations(OutPrgOperator& op, CommandPosition before, CommandPosition after, bool release);

    OpenMPExecType GetExecType() const { return execType_; }
    // How the loops opened from now on run (OutPrgOperator::SetColumnLoops).
    void SetColumnLoops(OutPrgOperator::ColumnLoops loops) { columnLoops_ = loops; }

private:
    // A loop nest whose first loop gets a directive is being written.
    bool IsActive() const;
    OpenMPLoopDirective* OpenDirective();

    OpenMPExecType execType_ = OpenMPExecType::kRunsOnce;
    // 0 no nest open; 1 a nest open, its first loop not yet written; 2 the
    // first loop has its directive.
    int32_t loopNestState_ = 0;
    int32_t loopNestDepth_ = 0;
    std::vector<OpenMPLoopDirective> pendingDirectives_;
    bool reductionMode_ = false;
    // A shared reduction's loops are being written.
    bool sharedReduction_ = false;
    bool shadowCopyMode_ = false;
    bool closeSingleAfter_ = true;
    // The next state command of the operator is its first.
    bool firstDomain_ = true;
    std::ptrdiff_t openBlocks_ = 0;
    OutPrgOperator::ColumnLoops columnLoops_ = OutPrgOperator::ColumnLoops::kPlain;
};

// The OpenMP state of one iteration and its steps.
class OpenMPIterationSteps {
public:
    virtual ~OpenMPIterationSteps() = default;

    // The OpenMP part of the iteration that holds the operator, or null.
    static OpenMPIterationSteps* OfParent(OutPrgObject* op) {
        return op ? dynamic_cast<OpenMPIterationSteps*>(op->GetParent()) : nullptr;
    }

    // Whether the body holds an item that cannot run in a parallel region:
    // then the loop runs outside any region, else wholly inside one.
    void ScanBody(OutPrgIteration& iteration);
    void BeforeLoopLabel(OutPrgIteration& iteration);
    void BeforeCounter(CodeGenerator& generator);
    void BeforeJumpBack(CodeGenerator& generator);
    void BeforeArrayCopy(CodeGenerator& generator, OutPrgOperator& op);
    void AfterArrayCopy(CodeGenerator& generator, OutPrgOperator& op);
    void BeforeScalarCopy(CodeGenerator& generator);
    // In the single region of the exit test, right after the exit flag is
    // set: what the family writes there for all threads.
    virtual void AfterExitFlag(CodeGenerator& generator, const std::string& flag) {}

    bool HasSerialBody() const { return serialBody_; }

private:
    static bool RunsOnOneThread(OutPrgIteration& iteration);

    bool serialBody_ = false;
};

// The OpenMP steps of an operator, over any operator class.
template <class Operator>
class OpenMPCommonOperator : public Operator, public OpenMPOperatorSteps {
public:
    using Operator::Operator;
};

// The OpenMP steps of an iteration, over any iteration class.
template <class Iteration>
class OpenMPCommonIteration : public Iteration, public OpenMPIterationSteps {
public:
    using Iteration::Iteration;
};

// The parts and functions of the program that a call may run once per
// point of a domain: called in a FOR operator over more than one point or
// inside the argument of a reduction, or from such a unit. A parallel region
// there would fork the threads and wait for them at every call.
std::set<const CPartObject*> UnitsCalledPerPoint(const OutPrgProgram& program);

class OpenMPProgram : public OutPrgProgram {
public:
    using OutPrgProgram::OutPrgProgram;

    bool Build() override;
    bool IsCalledPerPoint(const CPartObject* part) const { return calledPerPoint_.count(part) != 0; }

private:
    std::set<const CPartObject*> calledPerPoint_;
};

class OpenMPFunction : public OutPrgFunction {
public:
    using OutPrgFunction::OutPrgFunction;

    // Runs as the sequential program does, without regions: its callers
    // run it once per point, outside any region.
    bool RunsSerially();

    // Items of one group run without barriers between them; every group
    // waits for the one before.
    bool BeginGroup() override;
    // No region stays open at the unit's end.
    bool GenerateBody() override;

private:
    // 0 not known yet, 1 serial, 2 with regions.
    int serial_ = 0;
};

// Whether the OpenMP steps of the operator or iteration act: not in a unit
// that runs serially.
bool InRegionsUnit(OutPrgObject& object);

// The MPI operators build on this class: with their OpenMP switch off its
// steps stand aside (UsesOpenMP) and the base operations run alone.
class OpenMPOperator : public OpenMPCommonOperator<OutPrgOperator> {
public:
    using OpenMPCommonOperator::OpenMPCommonOperator;

    virtual bool UsesOpenMP() { return InRegionsUnit(*this); }

    bool GenerateForDomain(CDomainObject* domain) override;
    bool OpenIndexLoops(const std::vector<CIndexObject*>& indexes, std::vector<CFormula*> conditions,
                        std::vector<bool> negations, OpenedList& opened) override;
    bool CloseLoops(OpenedList& opened) override;
    bool GenerateFor(CIndexObject* index) override;
    bool SharesReduction(const std::vector<CIndexObject*>& indexes, CFormula* reduced) override;
    void BeforeReductionLoops(const ReductionParts& parts) override;
    void ReductionLoopsOpened(const ReductionParts& parts) override;
    void ReductionLoopsClosed(const ReductionParts& parts) override;
    bool CopyOnDomain(const std::string& name, CDomainObject* domain, CVariableObject* variable,
                      bool sourceHasAllDimensions) override;
    bool GenerateInput() override;
    bool GenerateOutput() override;
    bool GenerateIf() override;
    bool GenerateAllocations() override;
    bool GenerateDeallocations() override;
    bool SharesFusedLoops() override;
    // Fortran stores by columns: a sum along a second index adds into a
    // target of one index column by column, the threads sharing the rows.
    bool MayAccumulateInTarget() override;
    bool SharesColumnRows() override;
    void SetColumnLoops(ColumnLoops loops) override;
};

// The MPI iterations build on this class as the operators do.
class OpenMPIteration : public OpenMPCommonIteration<OutPrgIteration> {
public:
    using OpenMPCommonIteration::OpenMPCommonIteration;

    virtual bool UsesOpenMP() { return InRegionsUnit(*this); }

    // Allocations before the iteration and releases after it run outside
    // any region, and so does the counter's start.
    bool Generate() override;
    bool GenerateBody() override;
    bool GenerateStart() override;
    bool GenerateEnd(bool withIterationVariables) override;
    void PlaceLabel() override;
    void IncrementCounter() override;
    void GotoLabel() override;
    void CopyArrayVariable(CIterationVar* variable, OutPrgOperator* exitOperator) override;
    void CopyScalarVariable(CIterationVar* variable) override;
    bool MayFuseReductions() const override { return true; }
    void AfterExitFlag(CodeGenerator& generator, const std::string& flag) override;

protected:
    bool MayAlternate() const override { return true; }
    bool CopiesScalarsWithExitTest() const override { return countsInExitTest_; }
    // The exit test reads what the last loops of the body wrote.
    void BeforeExitTest() override;
    // The odd steps' exit comes from the loop's region state.
    void AfterCopyBack() override {
        if (UsesOpenMP())
            BeforeJumpBack(Generator());
    }

private:
    // A parallel body that alternates: the single region of each exit test
    // also copies the scalars and counts the next step, so that a step waits
    // only after its sweeps and after its exit test.
    bool countsInExitTest_ = false;
};

class OpenMPSeqExec : public OutPrgSeqExec {
public:
    using OutPrgSeqExec::OutPrgSeqExec;
};

class OpenMPParExec : public OutPrgParExec {
public:
    using OutPrgParExec::OutPrgParExec;
};

using OpenMPFamily =
    ProgramFamilyOf<OpenMPProgram, OpenMPFunction, OpenMPOperator, OpenMPIteration, OpenMPSeqExec, OpenMPParExec>;
