#pragma once
// The CUDA mix-ins. The CUDA family builds its function, operator and
// iteration classes over them, and the MPI family stacks them too (under its
// CUDA switch), e.g. MPIOperator : CUDACommonOperator<OpenMPCommonOperator<
// OutPrgOperator>>. They are template layers over the class they extend, as
// the OpenMP mix-ins are; their state and steps are the non-template parts
// CUDAFunctionSteps and CUDAOperatorSteps. Nothing they do acts unless a
// kernel is being generated, so in a model that forms no kernels they leave
// the text as their base writes it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic/CompactTables.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Command.h"
#include "codegen/GeneratorTypes.h"
#include "model/Formula.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgOperator.h"

class CFormulaReductionFunction;
class CIndexObject;
class CActualParameter;
class COperator;
class COperatorCompute;
class CUDAKernel;
class CVariableObject;
class CIteration;
class CVelixNamedObject;
class CVelixObject;
class OutPrgFunction;

// The device data of one function: the device copy of every variable that a
// kernel uses, and the kernel being generated.
class CUDAFunctionSteps {
public:
    virtual ~CUDAFunctionSteps() = default;

    static CUDAFunctionSteps* Of(OutPrgObject* function) {
        return function ? function->AsCUDAFunctionSteps() : nullptr;
    }

    struct DeviceNames {
        // File-level device variable: the value of a scalar, the address of
        // an array's device copy.
        std::string symbol;
        // Host local holding the address of an array's device copy.
        std::string pointer;
    };

    // Where the valid copy of a variable lives while the unit's text is
    // written, in the order the program runs it: on the host, on the device,
    // both, or neither (nothing computed yet, so nothing to copy). After a
    // call of a CUDA PART or CUDA EXTERNAL, and in a CUDA PART for its
    // array parameters, the variable's guard word tells at run time where
    // the copies not known valid here are valid.
    struct DataState {
        bool host = false;
        bool device = false;
        bool guarded = false;
    };
    using DataStates = std::map<const CVariableObject*, DataState>;

    // What the unit knows of one variable, in one record: a large unit's
    // variables outgrow the caches, and the steps for one variable then read
    // one place instead of a table each. The flags come first, beside the
    // key that finds the record, so that the first look at a record reads
    // one cache line.
    struct VariableData {
        static constexpr CodeGenerator::KeptPlace kNoPlace = -1;
        VariableData()
            : named(false),
              hasState(false),
              allocated(false),
              listed(false),
              symbolDeclared(false),
              pointerDeclared(false),
              domainKnown(false),
              hasDomain(false),
              stateSeen(false) {}
        // Where the allocated device array is released, or kNoPlace.
        CodeGenerator::KeptPlace release = kNoPlace;
        DataState state;
        bool named : 1;
        bool hasState : 1;
        bool allocated : 1;
        // In the list of device arrays.
        bool listed : 1;
        bool symbolDeclared : 1;
        bool pointerDeclared : 1;
        // Whether the variable has a domain, once asked (HasDomain).
        bool domainKnown : 1;
        bool hasDomain : 1;
        // The state was asked for: the record is among the unallocated
        // arrays with a state, or was found to be none of them.
        bool stateSeen : 1;
        DeviceNames device;
        // The device copy's bounds, from its symbol's declaration until its
        // allocation.
        std::unique_ptr<BoundsList> bounds;
        // What the last simulation of a step that reached the variable made
        // of its state from nothing known and from the unit's state, as bits
        // (StateBits), and that simulation's number (0: none yet).
        std::uint8_t simulatedAlone = 0;
        std::uint8_t simulated = 0;
        std::uint32_t simulation = 0;
        // The innermost iteration being written whose step reaches the
        // variable, which keeps its state itself, and 1 + the place in the
        // log of changes of the variable's latest entry (0: none).
        const void* reachedBy = nullptr;
        std::uint32_t loggedAt = 0;
    };
    // A state as bits, and back, for the simulations of steps, which work
    // on many states at once.
    static constexpr std::uint8_t kHostBit = 1;
    static constexpr std::uint8_t kDeviceBit = 2;
    static constexpr std::uint8_t kGuardedBit = 4;
    static std::uint8_t StateBits(const DataState& state) {
        return static_cast<std::uint8_t>((state.host ? kHostBit : 0) | (state.device ? kDeviceBit : 0) |
                                         (state.guarded ? kGuardedBit : 0));
    }
    static DataState StateOf(std::uint8_t bits) {
        DataState state;
        state.host = (bits & kHostBit) != 0;
        state.device = (bits & kDeviceBit) != 0;
        state.guarded = (bits & kGuardedBit) != 0;
        return state;
    }

    // The variable's record, made on first use. A kernel keeps the records
    // of its variables, and its steps for each reach the record directly.
    VariableData& Record(const CVariableObject* variable) { return variables_[variable]; }
    // Whether the variable has a domain, found once a record: the loops of
    // a nest ask it of their variables at every level.
    static bool HasDomain(const CVariableObject* variable, VariableData& data);

    CUDAKernel* GetCurrentKernel() const { return currentKernel_; }
    void SetCurrentKernel(CUDAKernel* kernel) { currentKernel_ = kernel; }
    // The names of the variable's device copy, made on first use.
    DeviceNames& Device(OutPrgFunction& function, const CVariableObject* variable);
    DeviceNames& Device(OutPrgFunction& function, const CVariableObject* variable, VariableData& data);
    // Declares the file-level device variable once: at the insertion point
    // when `here`, else before the unit.
    void DeclareSymbol(OutPrgFunction& function, const CVariableObject* variable, bool here = false);
    void DeclareSymbol(OutPrgFunction& function, const CVariableObject* variable, VariableData& data, bool here) {
        DeclareSymbol(function, variable, data, here, nullptr);
    }
    // A host local holding the device address of a scalar's symbol, taken
    // once before the outermost iteration being generated.
    std::string SymbolAddress(OutPrgFunction& function, const CVariableObject* variable);
    // Declares the host local that holds an array's device address, once.
    void DeclareDevicePointer(OutPrgFunction& function, const CVariableObject* variable, const BoundsList& bounds);
    // While a kernel is generated its variables are the device copies, and
    // its INTEGER locals are declared once per kernel.
    bool KernelLocalName(const CVelixNamedObject* object, std::string& text);
    bool KernelIntegerOnce(OutPrgFunction& function, const CVelixNamedObject* object, bool& declared);
    // The end of the body: parameters go back to the host, and every device
    // array is released after its last use.
    void FinishBody(OutPrgFunction& function);

    // ---- The valid copies ----

    DataState& State(OutPrgFunction& function, const CVariableObject* variable);
    DataState& State(OutPrgFunction& function, const CVariableObject* variable, VariableData& data);
    // The number of a new simulation of a step, which marks the records it
    // reaches (VariableData::simulation).
    std::uint32_t NewSimulation() { return ++simulations_; }
    using VariableRecords = std::vector<std::pair<const CVariableObject*, VariableData*>>;
    // A list for the variables a simulation reaches, emptied: one for the
    // unit, since a loop head needs it only until the loop's body is written.
    VariableRecords& ReachedList() {
        reached_.clear();
        return reached_;
    }
    // The arrays with a state whose device copy is not allocated yet.
    const VariableRecords& UnallocatedArrays();

    // ---- The log of changes ----
    // While an iteration's loop is written, it keeps the states of the
    // variables its step reaches itself (VariableData::reachedBy); of the
    // others it needs only those that change. From a mark on, the first
    // change of each such state is logged with the state before it, so
    // that no iteration of a nest copies every state of the unit.
    struct LoggedState {
        const CVariableObject* variable;
        VariableData* data;
        bool hadState;
        DataState state;
    };
    // Opens a mark for the iteration `owner`, whose step reaches the
    // records marked with it; answers where the log stands.
    std::size_t MarkChanges(const void* owner);
    // Closes the innermost mark.
    void Unmark();
    // The states the variables had before their first logged change since
    // `from`, each variable once, in no particular order.
    std::vector<LoggedState> ChangedSince(std::size_t from) const;
    // Puts back every state logged since `from` as it was.
    void UndoChangesSince(std::size_t from);
    // Copies the variable to the side that lacks a valid copy, at the
    // insertion point, when the other side holds one.
    void NeedOnHost(OutPrgFunction& function, const CVariableObject* variable);
    void NeedOnDevice(OutPrgFunction& function, const CVariableObject* variable);
    void NeedOnDevice(OutPrgFunction& function, const CVariableObject* variable, VariableData& data);
    // After a write on one side the other side's copy is stale.
    void WrittenOnHost(OutPrgFunction& function, const CVariableObject* variable);
    void WrittenOnDevice(OutPrgFunction& function, const CVariableObject* variable);
    void WrittenOnDevice(OutPrgFunction& function, const CVariableObject* variable, VariableData& data);
    // The copies a host operator needs before it runs, and its writes.
    // The copies go before `at`. `callArrays` gets the arrays the operator's
    // formulas pass to CUDA EXTERNAL FUNCTIONs, which the device keeps until
    // the operator is done.
    void HostOperator(OutPrgFunction& function, OutPrgOperator& op, CommandPosition at,
                      std::vector<const CVariableObject*>& callArrays);
    // A use of the device copy at the insertion point: the array is released
    // after its last use (after the outermost iteration around it).
    void NoteDeviceUse(OutPrgFunction& function, const CVariableObject* variable);
    void NoteDeviceUse(OutPrgFunction& function, VariableData& data);
    // Whether the array has a device copy already.
    bool IsAllocated(const CVariableObject* variable) const;
    // Allocates the array's device copy on its first use, before the
    // outermost iteration around that use.
    void EnsureAllocated(OutPrgFunction& function, const CVariableObject* variable);
    // Allocates the device copy with these bounds where nobody has yet: a
    // caller's, or this unit's.
    void AllocateIfMissing(OutPrgFunction& function, const CVariableObject* variable, const BoundsList& bounds);

    // ---- Calls of CUDA parts and externals ----
    // Whether the unit's calls of CUDA parts and externals pass device copies
    // and guards, which its CUDA PARTs take (the CUDA targets).
    virtual bool PassesDeviceCopies() const { return false; }
    // Whether the unit keeps device copies of its own. A unit that runs on
    // the host alone (the MPI targets) passes each array to a CUDA call
    // with its host copy valid, and makes its host copy current right after
    // the call from what the callee left, so that no copy of its own is
    // ever stale.
    virtual bool KeepsDeviceCopies() const { return true; }
    // Whether its text may call the CUDA runtime; without it the unit calls
    // no CUDA EXTERNAL with arrays, since it could not copy back what the
    // callee leaves on the device, and its own CUDA PARTs leave their
    // arrays on the host.
    virtual bool ReachesDeviceRuntime() { return true; }
    // A CUDA PART's array parameter comes with the address of its device
    // copy and its guard word; so does an array argument of a CUDA EXTERNAL.
    void DeviceParameterExtras(OutPrgFunction& function, const CVariableObject* variable, const std::string& name,
                               const BoundsList& bounds);
    void DescribeDeviceParameter(OutPrgFunction& function, const ArrayDescriptor& parameter,
                                 std::vector<ArrayDescriptor>& list);
    void DescribeDeviceCallArguments(OutPrgFunction& function, const CVelixObject* external, const CallSite& call,
                                     std::vector<ArrayDescriptor>& list);
    // Such a call passes each whole array with the address of its device copy
    // and a guard word: bit 1 marks the host copy valid, bit 2 the device
    // copy. A CUDA PART receives them as parameters.
    void SetParameterDevice(OutPrgFunction& function, const CVariableObject* variable, const std::string& pointer,
                            const std::string& guard);
    // Before the body: a parameter left valid on the device alone comes to
    // the host.
    void EnterBody(OutPrgFunction& function);
    // The caller's guard word of the variable, declared once.
    std::string CallGuard(OutPrgFunction& function, const CVariableObject* variable);
    // The guard word as the text reaches it: a CUDA PART's own for its
    // array parameters, else the caller's.
    std::string GuardWord(OutPrgFunction& function, const CVariableObject* variable);
    // Makes every copy of the variables valid whose validity only the guard
    // word knows, so that what follows (an iteration's loop) may count on both.
    // The copies are written in the order of the list, which goes by address.
    void SettleGuardedCopies(OutPrgFunction& function, const std::vector<const CVariableObject*>& variables);
    // A callee that may cover less of an array than the unit holds copies
    // only its own count, yet marks the whole array valid on the side it
    // copied to: both copies are made current before such a call, so that
    // past the callee's count they stay equal whatever it does.
    void MakeBothCurrent(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays);
    // A CUDA EXTERNAL PART covers a count of points the unit cannot see, yet
    // its guard bits speak for the whole array. It cannot change the arrays
    // it reads, so the unit keeps its own record of where those are valid:
    // answers each one's state just before the call, for
    // KeepStatesThroughCall to restore after it, and keeps the guard word of
    // one whose guard alone knows it.
    DataStates StatesBeforeExternal(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays);
    void KeepStatesThroughCall(OutPrgFunction& function, const DataStates& states);
    // The guards say where the valid copies are before the call; after it,
    // both sides are made current from what the callee left.
    void BeforeCUDACall(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays);
    void AfterCUDACall(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays);
    // After a host operator whose formulas pass arrays to CUDA EXTERNAL
    // FUNCTIONs.
    void FunctionCallsDone(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays) {
        for (const CVariableObject* variable : arrays)
            NoteDeviceUse(function, variable);
        if (!KeepsDeviceCopies())
            AfterCUDACall(function, arrays);
    }
    bool IsCallArray(const CVariableObject* variable) const { return callArrays_.count(variable) != 0; }
    // The arrays that the host operator passes whole to calls of CUDA PARTs
    // and CUDA EXTERNALs: after it their guard words say where they are valid.
    std::vector<const CVariableObject*> ArraysLeftToGuards(OutPrgOperator& op);
    // From here the guard word says where the array is valid; it is set
    // from what is known here.
    void LeaveToGuard(OutPrgFunction& function, const CVariableObject* variable);
    // Copies an array left to its guard into another on the device when the
    // guard says its device copy is valid, else with `hostCopy` on the host;
    // the other's guard word tells which.
    void GuardedDeviceCopy(OutPrgFunction& function, const CVariableObject* from, const CVariableObject* to,
                           const std::function<void()>& hostCopy);
    void SetCallArrays(const std::vector<const CVariableObject*>& arrays) {
        callArrays_ = std::set<const CVariableObject*>(arrays.begin(), arrays.end());
    }

    // Inside an iteration's loop the device copy of an array that alternates
    // with its shadow is one of two, chosen by the counter's parity: the
    // copies between the host and the device take the text given here.
    void SetCopyPointer(const CVariableObject* variable, const std::string& text) { copyPointers_[variable] = text; }
    void ClearCopyPointer(const CVariableObject* variable) { copyPointers_.erase(variable); }

    // The iterations being generated, outermost first.
    void EnterIteration(const CIteration* iteration) { iterations_.push_back(iteration); }
    void LeaveIteration() { iterations_.pop_back(); }

private:
    // The same with the device copy's bounds when they are known.
    void DeclareSymbol(OutPrgFunction& function, const CVariableObject* variable, VariableData& data, bool here,
                       const BoundsList* bounds);
    void DeclareDevicePointer(OutPrgFunction& function, const CVariableObject* variable, VariableData& data,
                              const BoundsList& bounds);
    void EnsureAllocated(OutPrgFunction& function, const CVariableObject* variable, VariableData& data);
    void AllocateIfMissing(OutPrgFunction& function, const CVariableObject* variable, VariableData& data,
                           const BoundsList& bounds);
    // Before the outermost iteration being generated, or the insertion point.
    bool PushOuterIterationPoint(OutPrgFunction& function, bool end);
    // Before a state changes (or may change): listed and logged as needed.
    void NoteChange(const CVariableObject* variable, VariableData& data);
    // The device copy that the copies to and from the host reach.
    std::string CopyPointer(OutPrgFunction& function, const CVariableObject* variable);
    // The copy statements themselves.
    void CopyToHost(OutPrgFunction& function, const CVariableObject* variable);
    void CopyToDevice(OutPrgFunction& function, const CVariableObject* variable);
    // The copy to the side the guard says is not valid, when the other is.
    void GuardedCopy(OutPrgFunction& function, const CVariableObject* variable, bool toHost);
    // On the host alone: the host copy made current from what the guard
    // word says.
    void MakeHostCurrent(OutPrgFunction& function, const CVariableObject* variable);
    // Sets the guard word from what is known here.
    void UpdateGuardWord(OutPrgFunction& function, const CVariableObject* variable, const std::string& word);

    VariableData* Find(const CVariableObject* variable);
    const VariableData* Find(const CVariableObject* variable) const;
    // Adds the array to the device arrays once.
    void NoteDeviceArray(const CVariableObject* variable, VariableData& data);
    // An integer of the unit that follows the variable (a guard word, a
    // guard word kept through a call), declared once.
    const std::string& UnitWord(OutPrgFunction& function, const CVariableObject* variable,
                                std::map<const CVariableObject*, std::string>& words, const char* suffix);

    CUDAKernel* currentKernel_ = nullptr;
    StablePointerMap<VariableData> variables_;
    std::map<const CVariableObject*, std::string> copyPointers_;
    std::map<const CVariableObject*, std::string> symbolAddresses_;
    // Arrays in order of their allocation, with their records (which stay
    // where they are).
    std::vector<std::pair<const CVariableObject*, VariableData*>> deviceArrays_;
    std::vector<const CIteration*> iterations_;
    // The guard parameters of a CUDA PART, and the caller's guard words.
    std::map<const CVariableObject*, std::string> parameterGuards_;
    std::map<const CVariableObject*, std::string> callGuards_;
    // The guard words kept through calls of CUDA EXTERNAL PARTs.
    std::map<const CVariableObject*, std::string> keptGuards_;
    // The arrays the host operator being generated passes to a CUDA call.
    std::set<const CVariableObject*> callArrays_;
    std::uint32_t simulations_ = 0;
    VariableRecords reached_;
    // The records whose state was asked for that may be unallocated arrays.
    VariableRecords unallocated_;
    struct ChangeMark {
        const void* owner;
        std::size_t start;
    };
    std::vector<ChangeMark> marks_;
    std::vector<LoggedState> changes_;
};

// The arrays that a COMPUTE of a CUDA PART or CUDA EXTERNAL passes whole;
// false when the call is of no such callee. `unsupported` is set for an
// array argument over part of its variable, which such a call cannot take.
bool CUDACallArrays(OutPrgOperator& op, COperatorCompute* compute, std::vector<const CVariableObject*>& arrays,
                    bool& unsupported, bool report);
// Of the arrays that a COMPUTE of a part of the file passes whole as IN
// parameters, those that the callee's parameter may cover only in part: one
// of fixed extents that holds another count of points, or one sized at run
// time whose extents the call does not show to be the array's.
std::vector<const CVariableObject*> PartlyCoveredArrays(OutPrgOperator& op, COperatorCompute* compute);
// The arrays that a COMPUTE of a CUDA EXTERNAL PART passes whole as IN
// arguments alone.
std::vector<const CVariableObject*> ExternalInArrays(OutPrgOperator& op, COperatorCompute* compute);
// The same for a formula's call of a CUDA EXTERNAL FUNCTION; false for a
// call of any other function.
bool CUDAFunctionCallArrays(OutPrgOperator& op, CFormulaFunction* call, std::vector<const CVariableObject*>& arrays,
                            bool& unsupported, bool report);
// The variable an argument passes whole, or null.
const CVariableObject* WholeArrayArgument(OutPrgOperator& op, CActualParameter* argument);

// The variables an operator reads and writes, with the shadows its text may
// reach in place of an iteration variable. Both lists are wide rather than
// narrow: a variable in them is copied where needed, so the program only
// spends a copy too many.
void OperatorAccesses(const CVelixObject* source, const OutPrgObject* parent,
                      std::vector<const CVariableObject*>& reads, std::vector<const CVariableObject*>& writes);

// The steps of an operator placed in a kernel: the loops over the kernel's
// thread indexes become the thread's own point, with a guard where the
// operator's range is narrower than the kernel's.
class CUDAOperatorSteps {
public:
    virtual ~CUDAOperatorSteps() = default;

    // The kernel that holds the operator, or null.
    static CUDAKernel* KernelOf(OutPrgObject& op);

    // The thread's point in place of the loop over a kernel index; false
    // when the index is looped as usual.
    bool OpenThreadIndex(OutPrgOperator& op, CIndexObject* index, int32_t shift,
                         std::vector<std::pair<const CIndexObject*, std::string>>& renamed);
    // Closes the loops and conditions, and the thread points, in reverse.
    void CloseKernelLoops(OutPrgOperator& op, const OutPrgOperator::OpenedList& opened,
                          std::vector<std::pair<const CIndexObject*, std::string>>& renamed);
    void SetOpeningDomain(bool on) { openingDomain_ = on; }
    // The declarations and releases of the operator's host variables, which
    // the kernel places before and after its launch.
    virtual bool HostAllocations() = 0;
    virtual bool HostDeallocations() = 0;
    // The guards that keep all but the kernel's first thread out; their count.
    static int OpenFirstThreadGuards(OutPrgOperator& op);
    static void CloseGuards(OutPrgOperator& op, int count);
    // The releases of an operator in a kernel, after the kernel's launch.
    bool ReleaseAfterLaunch(OutPrgOperator& op);

    // ---- Reductions on the device ----

    // The reduction of the kernel's stage when the operator writes it there.
    static CFormulaReductionFunction* StageReduction(OutPrgObject& op);
    // The walks of the operator's formulas that the kernels of its
    // reductions share, empty until the first walks them; null elsewhere.
    static std::optional<OutPrgOperator::SourceWalks>* SharedWalks(OutPrgObject& op);
    // Whether the stage leaves a partial result, or the value of one of
    // several reductions, rather than the operator's value.
    static bool IsPartialStage(OutPrgObject& op);
    // The device variable holding the value of a reduction of the operator
    // that earlier kernels computed; false when there is none.
    static bool ComputedReductionText(OutPrgObject& op, CFormulaReductionFunction* node, std::string& text);
    // While a thread reduces its own points of a domain with conditions, a
    // MIN or MAX starts from the identity.
    bool IsIdentityStart() const { return identityStart_; }
    // The stage's shared-memory reduction, before the statement being
    // written; `text` gets the block's value, which thread 0 goes on with.
    bool DeviceReduction(OutPrgOperator& op, CFormulaReductionFunction* node, std::string& text,
                         std::vector<std::pair<const CIndexObject*, std::string>>& renamed, int32_t& openIfs);
    // A unit whose text cannot call the CUDA runtime cannot copy back what a
    // CUDA EXTERNAL leaves on the device: such a call passing arrays is
    // reported (message 87) and true returned.
    static bool RefusedWithoutRuntime(OutPrgOperator& op, COperatorCompute* compute,
                                      const std::vector<const CVariableObject*>& arrays);
    static bool RefusedWithoutRuntime(OutPrgOperator& op, CFormulaFunction* call,
                                      const std::vector<const CVariableObject*>& arrays);
    // The device pointer and guard of an array passed whole to a CUDA call;
    // `formal` is the callee's parameter when the callee is a part of the file.
    static void AppendDeviceArgument(OutPrgOperator& op, CActualParameter* argument,
                                     const std::vector<const CVariableObject*>& arrays, const CVariableObject* formal,
                                     std::string& text);
    // The exit condition's formula; the flag or partial result it goes to.
    static CFormula* ExitFormula(OutPrgOperator& op);
    void AssignExitFlag(OutPrgOperator& op, const std::string& value);
    // The target of a partial stage: the block's slot of the partial results.
    std::string PartialTarget(OutPrgOperator& op);
    bool IsExpanding() const { return expanding_; }
    void SetExpanding(bool on) { expanding_ = on; }

private:
    struct Opened {
        bool thread = false;
        bool guard = false;
        bool renamed = false;
    };
    bool openingDomain_ = false;
    bool expanding_ = false;
    bool identityStart_ = false;

protected:
    std::vector<const CVariableObject*> cudaCallArrays_;
    std::vector<const CVariableObject*> functionCallArrays_;

private:
    std::vector<Opened> opened_;
};

// The CUDA steps of a function, over any function class.
template <class Function>
class CUDACommonFunction : public Function, public CUDAFunctionSteps {
public:
    using Function::Function;

    CUDAFunctionSteps* AsCUDAFunctionSteps() override { return this; }
    // A device array's pointer in the unit, its symbol at file level.
    typename Function::NamesPerVariable NamesOfEachVariable() const override {
        typename Function::NamesPerVariable names = Function::NamesOfEachVariable();
        ++names.local;
        ++names.global;
        return names;
    }

    void GetLocalName(const CVelixNamedObject* object, std::string& text) override {
        if (!KernelLocalName(object, text))
            Function::GetLocalName(object, text);
    }
    bool DeclareIntegerOnce(const CVelixNamedObject* object) override {
        bool declared = false;
        if (KernelIntegerOnce(*this, object, declared))
            return declared;
        return Function::DeclareIntegerOnce(object);
    }
    bool GenerateBody() override {
        EnterBody(*this);
        const bool result = Function::GenerateBody();
        FinishBody(*this);
        return result;
    }
    void GenerateFormalParameterExtras(const CVariableObject* variable, const std::string& name,
                                       const BoundsList& bounds) override {
        if (PassesDeviceCopies())
            DeviceParameterExtras(*this, variable, name, bounds);
        Function::GenerateFormalParameterExtras(variable, name, bounds);
    }
    void DescribeFormalParameter(const ArrayDescriptor& parameter, std::vector<ArrayDescriptor>& list) override {
        if (!PassesDeviceCopies()) {
            Function::DescribeFormalParameter(parameter, list);
            return;
        }
        DescribeDeviceParameter(*this, parameter, list);
    }
    void DescribeCallArguments(const CVelixObject* external, const CallSite& call,
                               std::vector<ArrayDescriptor>& list) override {
        if (!PassesDeviceCopies()) {
            Function::DescribeCallArguments(external, call, list);
            return;
        }
        DescribeDeviceCallArguments(*this, external, call, list);
    }
    // A CUDA EXTERNAL is declared with C linkage.
    bool ExternalLinkage(const CVelixObject* external) override {
        return PassesDeviceCopies() || Function::ExternalLinkage(external);
    }
};

// The CUDA steps of an operator, over any operator class.
template <class Operator>
class CUDACommonOperator : public Operator, public CUDAOperatorSteps {
public:
    using Operator::Operator;

    CUDAOperatorSteps* AsCUDAOperatorSteps() override { return this; }

    typename Operator::SourceWalks WalkSource() override {
        std::optional<OutPrgOperator::SourceWalks>* shared = SharedWalks(*this);
        if (!shared)
            return Operator::WalkSource();
        if (!shared->has_value())
            *shared = Operator::WalkSource();
        return **shared;
    }

    // An operator without a FOR domain runs in the kernel's first thread.
    // The kernels that reduce for an assignment over a domain write the
    // reduction's value alone, once.
    bool GenerateBody() override {
        if (StageReduction(*this) && IsPartialStage(*this))
            return this->GenerateForDomain(nullptr);
        return Operator::GenerateBody();
    }
    bool GenerateForDomain(CDomainObject* domain) override {
        const int guards = domain || StageReduction(*this) ? 0 : OpenFirstThreadGuards(*this);
        const bool result = Operator::GenerateForDomain(domain);
        CloseGuards(*this, guards);
        return result;
    }
    bool OpenLoops(CDomainObject* domain, OutPrgOperator::OpenedList& opened) override {
        SetOpeningDomain(KernelOf(*this) != nullptr);
        const bool result = Operator::OpenLoops(domain, opened);
        SetOpeningDomain(false);
        return result;
    }
    bool GenerateFor(CIndexObject* index) override {
        if (OpenThreadIndex(*this, index, this->LoopShift(index), this->renamedIndexes_))
            return true;
        return Operator::GenerateFor(index);
    }
    bool CloseLoops(OutPrgOperator::OpenedList& opened) override {
        if (!KernelOf(*this))
            return Operator::CloseLoops(opened);
        CloseKernelLoops(*this, opened, this->renamedIndexes_);
        opened.clear();
        this->fixedIndexes_.clear();
        return true;
    }
    // In a kernel the host declarations and releases are the kernel's to
    // place around its launch.
    // On the host the operator first brings what it uses from the device.
    bool GenerateAllocations() override {
        if (KernelOf(*this))
            return true;
        OutPrgFunction* function = this->FindEnclosingFunction();
        if (CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(function))
            steps->HostOperator(*function, *this, this->bodyMark_, functionCallArrays_);
        return Operator::GenerateAllocations();
    }
    bool GenerateDeallocations() override {
        CUDAKernel* kernel = KernelOf(*this);
        if (!kernel) {
            OutPrgFunction* function = this->FindEnclosingFunction();
            if (CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(function))
                steps->FunctionCallsDone(*function, functionCallArrays_);
            return Operator::GenerateDeallocations();
        }
        // The kernels of one reduction release its host data once, in the last.
        if (StageReduction(*this) && IsPartialStage(*this))
            return true;
        return ReleaseAfterLaunch(*this);
    }
    bool GenerateReduction(CFormulaFunction* reduction, std::string& text,
                           const std::vector<CIndexObject*>* indexes) override {
        CFormulaReductionFunction* node = indexes ? nullptr : StageReduction(*this);
        if (!indexes && node != reduction &&
            ComputedReductionText(*this, dynamic_cast<CFormulaReductionFunction*>(reduction), text))
            return true;
        if (!node || node != reduction)
            return Operator::GenerateReduction(reduction, text, indexes);
        return DeviceReduction(*this, node, text, this->renamedIndexes_, this->openIfs_);
    }
    // A call of a CUDA PART or CUDA EXTERNAL passes each whole array with its
    // device copy and guard word.
    bool GenerateCall(COperatorCompute* compute) override {
        std::vector<const CVariableObject*> arrays;
        bool unsupported = false;
        OutPrgFunction* function = this->FindEnclosingFunction();
        CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(function);
        if (!steps || !steps->PassesDeviceCopies() || KernelOf(*this) ||
            !CUDACallArrays(*this, compute, arrays, unsupported, true))
            return Operator::GenerateCall(compute);
        if (unsupported || RefusedWithoutRuntime(*this, compute, arrays))
            return false;
        steps->MakeBothCurrent(*function, PartlyCoveredArrays(*this, compute));
        steps->BeforeCUDACall(*function, arrays);
        const CUDAFunctionSteps::DataStates kept =
            steps->StatesBeforeExternal(*function, ExternalInArrays(*this, compute));
        cudaCallArrays_ = arrays;
        const bool result = Operator::GenerateCall(compute);
        cudaCallArrays_.clear();
        steps->AfterCUDACall(*function, arrays);
        steps->KeepStatesThroughCall(*function, kept);
        return result;
    }
    // So does a host formula's call of a CUDA EXTERNAL FUNCTION.
    bool FunctionCallText(CFormulaFunction* call, std::string& text) override {
        std::vector<const CVariableObject*> arrays;
        bool unsupported = false;
        CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(this->FindEnclosingFunction());
        if (!steps || !steps->PassesDeviceCopies() || KernelOf(*this) ||
            !CUDAFunctionCallArrays(*this, call, arrays, unsupported, true))
            return Operator::FunctionCallText(call, text);
        if (unsupported || RefusedWithoutRuntime(*this, call, arrays))
            return false;
        std::vector<const CVariableObject*> outer = std::exchange(cudaCallArrays_, arrays);
        const bool result = Operator::FunctionCallText(call, text);
        cudaCallArrays_ = std::move(outer);
        return result;
    }
    bool ArgumentText(CActualParameter* argument, std::string& text) override {
        const bool result = Operator::ArgumentText(argument, text);
        if (!cudaCallArrays_.empty())
            AppendDeviceArgument(*this, argument, cudaCallArrays_, this->currentFormal_, text);
        return result;
    }
    // In a kernel the exit test sets the iteration's exit flag, or a partial
    // result of its reduction.
    bool GenerateIf() override {
        if (!KernelOf(*this))
            return Operator::GenerateIf();
        std::string text;
        int level = 0;
        const bool result = IsPartialStage(*this) ? this->ExpressionText(nullptr, text, level, kParamLocal)
                                                  : this->ConditionText(ExitFormula(*this), text);
        AssignExitFlag(*this, text);
        return result;
    }
    // A partial stage writes the block's result of the reduction alone.
    bool TargetText(CVariableRef* reference, std::string& text) override {
        if (!IsPartialStage(*this))
            return Operator::TargetText(reference, text);
        text += PartialTarget(*this);
        return true;
    }
    bool ExpressionText(CFormula* formula, std::string& text, int& level, ParameterKind mode) override {
        if (!IsPartialStage(*this) || IsExpanding())
            return Operator::ExpressionText(formula, text, level, mode);
        SetExpanding(true);
        const bool result = GenerateReduction(StageReduction(*this), text, nullptr);
        SetExpanding(false);
        return result;
    }
    bool ExtremumStartsFromIdentity(const std::vector<CIndexObject*>& indexes) override {
        return IsIdentityStart() || Operator::ExtremumStartsFromIdentity(indexes);
    }
    bool HostAllocations() override { return Operator::GenerateAllocations(); }
    bool HostDeallocations() override { return Operator::GenerateDeallocations(); }
};

// The CUDA steps of an iteration, over any iteration class.
template <class Iteration>
class CUDACommonIteration : public Iteration {
public:
    using Iteration::Iteration;
};
