#pragma once
// The CUDA target (CCUDA). Functions and iterations do not turn their plans
// into items one for one: consecutive planned operators that can run one
// thread per point are fused into kernels (CUDAKernel), the others stay on
// the host. A kernel's launch copies the data it uses to the device before
// and what it calculates back after, so the host copy is valid between items.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "outprog/CUDACommon.h"
#include "outprog/CUDAKernel.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"
#include "outprog/ProgramFamily.h"

class CDomainObject;
class CExecScopeObject;
class CVelixObject;

// Whether two domains are provably the same points: the same ranges, the
// bounds that only the run knows given by the same texts.
bool SameExtents(const CDomainObject* a, const CDomainObject* b);
// The stages of a reduction of that many points: one kernel per block level.
std::vector<int64_t> ReductionStagePoints(int64_t points, int64_t threads);

// Forms the kernels and host items of the source scope's plan into `out`.
bool FormKernels(OutPrgExecScope& out, CExecScopeObject* source);

class CUDAProgram : public OutPrgProgram {
public:
    using OutPrgProgram::OutPrgProgram;

    // Every unit but the main part has C linkage, as the CUDA EXTERNALs that
    // declare it in other files say, so that units translated apart link.
    bool Build() override;
};

class CUDAFunction : public CUDACommonFunction<OutPrgFunction> {
public:
    using CUDACommonFunction::CUDACommonFunction;

    bool BuildItems(CExecScopeObject* scope) override { return FormKernels(*this, scope); }
    bool PassesDeviceCopies() const override { return true; }
    bool EmitsAsItGoes() const override { return true; }
    // Kernels call PLAIN EXTERNAL FUNCTIONs: the user supplies them as
    // device code as well.
    bool ExternalOnDevice(const CVelixObject* external) override;
};

class CUDAOperator : public CUDACommonOperator<OutPrgOperator> {
public:
    using CUDACommonOperator::CUDACommonOperator;
};

// An iteration's loop runs its body with the same valid copies at every
// step: the state at the loop head is chosen from the state before the loop
// and the state one step leaves, and the copies that reach it are written
// before the loop and at the jump back.
class CUDAIteration : public CUDACommonIteration<OutPrgIteration> {
public:
    using CUDACommonIteration::CUDACommonIteration;

    bool BuildItems(CExecScopeObject* scope) override { return FormKernels(*this, scope); }
    bool Generate() override;
    bool GenerateStart() override;
    bool GenerateEnd(bool withIterationVariables) override;

    // Whether the step's end copies the variable into its shadow on the
    // device rather than on the host.
    static bool ShadowTakesDeviceCopy(const CVariableObject* variable, const CUDAFunctionSteps::DataState& state);
    static bool ShadowTakesDeviceCopy(bool array, const CUDAFunctionSteps::DataState& state);
    // A simulation of one step, from nothing known and from the unit's
    // states at once: the record of each variable it reaches keeps what the
    // step makes of both (VariableData::simulatedAlone, ::simulated).
    struct StepRun {
        std::uint32_t number = 0;
        // The variables reached, in the order they were first reached.
        CUDAFunctionSteps::VariableRecords* reached = nullptr;
    };
    // The states one step leaves, from the group on.
    void SimulateStep(StepRun& run, int fromGroup);
    // The exit condition holds a reduction that kernels compute: the last
    // one sets a device flag that the host reads after every step.
    void SetExitOnDevice() { exitOnDevice_ = true; }
    const std::string& ExitFlagSymbol();

    // While the loop's kernels are generated: the variables that alternate
    // with their shadows, which each kernel of the loop takes as parameters, and
    // the counter whose parity chooses the launch.
    const std::vector<CIterationVar*>& ParityVariables() const;
    std::string ParityCounter() { return CounterLocalName(); }

protected:
    // Arrays that alternate with their shadows are not copied at the end of
    // a step: the loop's kernels are launched with the variable's and the
    // shadow's device copies in each other's place at the even steps.
    bool MayAlternate() const override { return true; }
    bool AlternatesByCopies() const override { return true; }
    // A scalar that alternates reaches the loop's kernels as a pointer to
    // the device copy the parity chooses.
    bool MayAlternateScalars() const override { return true; }

private:
    // Keeps alternating the arrays that the loop's kernels use and that no
    // CUDA call of the loop takes.
    void KeepDeviceAlternation();
    // The device copy that stands for the variable (or its shadow) at the
    // counter's step.
    std::string ParityPointer(const CIterationVar* var, bool shadow);
    // After the loop: after an even number of steps the newest values stand
    // in the shadows' device copies.
    void CopyBackAfterEvenSteps();
    // A whole variable copied from one device copy into the other's.
    void CopyOnDevice(const CVariableObject* to, const CVariableObject* from);

    // What one step does to the valid copies, made once from the items:
    // what they read and write, in order, and the inner iterations, whose
    // steps run in their place. The simulations of a nest run every inner
    // step once a level; a stretch of items then costs one access a
    // variable, not a walk of the items and their formulas.
    struct StepAccess {
        const CVariableObject* variable = nullptr;
        CUDAFunctionSteps::VariableData* data = nullptr;
        // An inner iteration, whose step runs here; else what the accesses
        // of a stretch of items do to the variable's state, whose bits
        // (kHostBit, kDeviceBit, kGuardedBit) become (bits & keep) | set.
        CUDAIteration* inner = nullptr;
        std::uint8_t keep = 7;
        std::uint8_t set = 0;
        // Whether the unit has the variable as a parameter, which arrives
        // on the host.
        bool parameter = false;
    };
    struct StepVariable {
        const CIterationVar* var = nullptr;
        StepAccess variable;
        StepAccess shadow;
        bool array = false;
    };
    struct StepProgram {
        // The accesses of the groups, each group's from groupStarts, then
        // those of the exit test.
        std::vector<StepAccess> accesses;
        std::vector<std::size_t> groupStarts;
        std::size_t exitStart = 0;
        std::vector<StepVariable> variables;
    };
    const StepProgram& Program();
    // The variable's two states in the run, set to where the run starts
    // when the run first reaches it.
    static CUDAFunctionSteps::VariableData& Reach(StepRun& run, const StepAccess& access);

    // The state at the loop head of a variable: of each that the step
    // reaches, kept while the loop is written; of the others, as they were
    // before the loop, found in the log of changes where they changed.
    struct HeadState {
        const CVariableObject* variable;
        CUDAFunctionSteps::VariableData* data;
        CUDAFunctionSteps::DataState head;
        // The iteration around that reached the variable before this one.
        const void* reachedBefore;
    };
    // Whether the variable needs no copy at the loop's end: its state
    // still holds what it held at the head.
    static bool StillAtHead(const HeadState& state);
    std::vector<HeadState> headStates_;
    // Where the log of changes stood at the loop head.
    std::size_t changeMark_ = 0;
    bool marked_ = false;
    std::unique_ptr<StepProgram> program_;
    bool inLoop_ = false;
    bool exitOnDevice_ = false;
    std::string exitFlag_;
};

// The items of a block form kernels of their own.
class CUDASeqExec : public OutPrgSeqExec {
public:
    using OutPrgSeqExec::OutPrgSeqExec;

    bool BuildItems(CExecScopeObject* scope) override { return FormKernels(*this, scope); }
};

class CUDAParExec : public OutPrgParExec {
public:
    using OutPrgParExec::OutPrgParExec;

    bool BuildItems(CExecScopeObject* scope) override { return FormKernels(*this, scope); }
};

using CUDAFamily = ProgramFamilyOf<CUDAProgram, CUDAFunction, CUDAOperator, CUDAIteration, CUDASeqExec, CUDAParExec>;
