#include "outprog/CUDACommon.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "codegen/CodeGenerator.h"
#include "model/DomainObject.h"
#include "model/ExecutionPlan.h"
#include "model/ExternalPart.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/CUDAKernel.h"
#include "outprog/CUDAVariant.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgOperatorParts.h"
#include "outprog/OutPrgProgram.h"

namespace {

// The shape of an array's device copy. An array sized at run time is a flat
// pointer, as its parameter is: the unit's index macro reaches the elements.
BoundsList FlatIfOpen(OutPrgFunction& function, BoundsList bounds) {
    if (bounds.size() < 2 ||
        std::none_of(bounds.begin(), bounds.end(), [](const IndexBounds& b) { return b.openUpper; }))
        return bounds;
    IndexBounds flat;
    flat.SetLower(1);
    flat.SetUpperText(function.Generator().SizeText(bounds));
    flat.openUpper = true;
    return {flat};
}

BoundsList DeviceBounds(OutPrgFunction& function, const CVariableObject* variable) {
    return FlatIfOpen(function, function.VariableBounds(variable));
}

// A call's arguments moved into its list; a list written in braces copies
// each of them.
template <class... Texts>
TextList Arguments(Texts&&... texts) {
    TextList list;
    list.reserve(sizeof...(texts));
    (list.emplace_back(std::forward<Texts>(texts)), ...);
    return list;
}

}  // namespace

CUDAFunctionSteps::VariableData* CUDAFunctionSteps::Find(const CVariableObject* variable) {
    return variables_.Find(variable);
}

const CUDAFunctionSteps::VariableData* CUDAFunctionSteps::Find(const CVariableObject* variable) const {
    return variables_.Find(variable);
}

CUDAFunctionSteps::DeviceNames& CUDAFunctionSteps::Device(OutPrgFunction& function, const CVariableObject* variable) {
    return Device(function, variable, variables_[variable]);
}

CUDAFunctionSteps::DeviceNames& CUDAFunctionSteps::Device(OutPrgFunction& function, const CVariableObject* variable,
                                                          VariableData& data) {
    // The record stays where it is while the names below add others.
    if (data.named)
        return data.device;
    // The host name, not the device one that a kernel being generated asks.
    CUDAKernel* kernel = currentKernel_;
    currentKernel_ = nullptr;
    const std::string host = function.LocalName(variable);
    currentKernel_ = kernel;
    DeviceNames names;
    // The symbol is a file-level name that no local of the unit may hide.
    OutPrgProgram* program = function.GetProgramObject();
    const std::string symbol = host + "_dev";
    const std::string pointer = host + "_ptr";
    program->PrefetchName(symbol);
    function.PrefetchName(symbol);
    if (variable->GetDomain())
        function.PrefetchName(pointer);
    do {
        names.symbol = program->MakeUniqueName(symbol);
    } while (function.MakeUniqueName(names.symbol) != names.symbol);
    if (variable->GetDomain())
        names.pointer = function.MakeUniqueName(pointer);
    data.device = std::move(names);
    data.named = true;
    return data.device;
}

void CUDAFunctionSteps::DeclareDevicePointer(OutPrgFunction& function, const CVariableObject* variable,
                                             const BoundsList& bounds) {
    DeclareDevicePointer(function, variable, variables_[variable], bounds);
}

void CUDAFunctionSteps::DeclareDevicePointer(OutPrgFunction& function, const CVariableObject* variable,
                                             VariableData& data, const BoundsList& bounds) {
    DeviceNames& names = Device(function, variable, data);
    if (data.pointerDeclared)
        return;
    data.pointerDeclared = true;
    function.Generator().AddVariablePtr(TypeCodeOf(variable->GetType()), names.pointer, kStorageChosen, "NULL", false,
                                        bounds);
}

std::string CUDAFunctionSteps::SymbolAddress(OutPrgFunction& function, const CVariableObject* variable) {
    auto found = symbolAddresses_.find(variable);
    if (found != symbolAddresses_.end())
        return found->second;
    DeviceNames& device = Device(function, variable);
    DeclareSymbol(function, variable);
    CodeGenerator& generator = function.Generator();
    const std::string name = function.MakeUniqueName(device.symbol + "_address");
    generator.AddVariablePtr(TypeCodeOf(variable->GetType()), name, kStorageChosen, "NULL", false, {});
    const bool pushed = PushOuterIterationPoint(function, false);
    generator.AddCall("cudaGetSymbolAddress", {"(void**)&" + name, device.symbol});
    if (pushed)
        generator.PopInsertPoint();
    return symbolAddresses_.emplace(variable, name).first->second;
}

bool CUDAFunctionSteps::KernelLocalName(const CVelixNamedObject* object, std::string& text) {
    if (!currentKernel_)
        return false;
    const auto* variable = DynCast<CVariableObject>(object);
    if (!variable)
        return false;
    text += currentKernel_->UseVariable(*this, variable);
    return true;
}

bool CUDAFunctionSteps::KernelIntegerOnce(OutPrgFunction& function, const CVelixNamedObject* object, bool& declared) {
    if (!currentKernel_)
        return false;
    declared = currentKernel_->DeclareIntegerOnce(function.LocalName(object));
    return true;
}

// ---- The valid copies ----

namespace {

// The host name, also while a kernel's body asks for device names.
std::string HostName(OutPrgFunction& function, CUDAFunctionSteps& steps, const CVariableObject* variable) {
    CUDAKernel* kernel = steps.GetCurrentKernel();
    steps.SetCurrentKernel(nullptr);
    const std::string name = function.LocalName(variable);
    steps.SetCurrentKernel(kernel);
    return name;
}

std::string SizeOfText(OutPrgFunction& function, const CVariableObject* variable) {
    CodeGenerator& generator = function.Generator();
    const std::string type = "sizeof(" + generator.TypeName(TypeCodeOf(variable->GetType())) + ")";
    if (!variable->GetDomain())
        return type;
    return generator.SizeText(function.VariableBounds(variable)) + " * " + type;
}

}  // namespace

CUDAFunctionSteps::DataState& CUDAFunctionSteps::State(OutPrgFunction& function, const CVariableObject* variable) {
    return State(function, variable, variables_[variable]);
}

CUDAFunctionSteps::DataState& CUDAFunctionSteps::State(OutPrgFunction& function, const CVariableObject* variable,
                                                       VariableData& data) {
    // The caller may change what it gets.
    NoteChange(variable, data);
    if (data.hasState)
        return data.state;
    // A parameter arrives on the host; nothing else holds a value yet.
    data.hasState = true;
    data.state = DataState();
    data.state.host = function.IsParameter(variable);
    return data.state;
}

bool CUDAFunctionSteps::HasDomain(const CVariableObject* variable, VariableData& data) {
    if (!data.domainKnown) {
        data.domainKnown = true;
        data.hasDomain = variable->GetDomain() != nullptr;
    }
    return data.hasDomain;
}

void CUDAFunctionSteps::NoteChange(const CVariableObject* variable, VariableData& data) {
    if (!data.stateSeen) {
        data.stateSeen = true;
        unallocated_.emplace_back(variable, &data);
    }
    if (marks_.empty())
        return;
    const ChangeMark& mark = marks_.back();
    if (data.reachedBy == mark.owner || data.loggedAt > mark.start)
        return;
    changes_.push_back({variable, &data, data.hasState, data.state});
    data.loggedAt = static_cast<std::uint32_t>(changes_.size());
}

const CUDAFunctionSteps::VariableRecords& CUDAFunctionSteps::UnallocatedArrays() {
    // What is allocated stays so, and a scalar never is an array.
    const auto settled = [](const VariableRecords::value_type& entry) {
        return entry.second->allocated || !HasDomain(entry.first, *entry.second);
    };
    unallocated_.erase(std::remove_if(unallocated_.begin(), unallocated_.end(), settled), unallocated_.end());
    return unallocated_;
}

std::size_t CUDAFunctionSteps::MarkChanges(const void* owner) {
    marks_.push_back({owner, changes_.size()});
    return changes_.size();
}

void CUDAFunctionSteps::Unmark() {
    assert(!marks_.empty() && "a mark is closed once, after it was opened");
    marks_.pop_back();
    if (!marks_.empty())
        return;
    // Nobody looks back any more: the log starts again.
    for (const LoggedState& change : changes_)
        change.data->loggedAt = 0;
    changes_.clear();
}

std::vector<CUDAFunctionSteps::LoggedState> CUDAFunctionSteps::ChangedSince(std::size_t from) const {
    std::vector<LoggedState> first(changes_.begin() + static_cast<std::ptrdiff_t>(from), changes_.end());
    const auto byVariable = [](const LoggedState& a, const LoggedState& b) {
        return std::less<const CVariableObject*>()(a.variable, b.variable);
    };
    std::stable_sort(first.begin(), first.end(), byVariable);
    first.erase(std::unique(first.begin(), first.end(),
                            [](const LoggedState& a, const LoggedState& b) { return a.variable == b.variable; }),
                first.end());
    return first;
}

void CUDAFunctionSteps::UndoChangesSince(std::size_t from) {
    // The latest first, so that each variable ends as its first entry says.
    for (size_t k = changes_.size(); k > from; --k) {
        const LoggedState& change = changes_[k - 1];
        change.data->hasState = change.hadState;
        change.data->state = change.state;
    }
}

void CUDAFunctionSteps::NoteDeviceArray(const CVariableObject* variable, VariableData& data) {
    if (data.listed)
        return;
    data.listed = true;
    deviceArrays_.emplace_back(variable, &data);
}

bool CUDAFunctionSteps::IsAllocated(const CVariableObject* variable) const {
    const VariableData* data = Find(variable);
    return data && data->allocated;
}

bool CUDAFunctionSteps::PushOuterIterationPoint(OutPrgFunction& function, bool end) {
    if (iterations_.empty())
        return false;
    const CIteration* outer = iterations_.front();
    function.Generator().PushInsertPoint(end ? function.GetIterationLoopEnd(outer) : function.GetIterationBegin(outer));
    return true;
}

void CUDAFunctionSteps::AllocateIfMissing(OutPrgFunction& function, const CVariableObject* variable,
                                          const BoundsList& bounds) {
    AllocateIfMissing(function, variable, variables_[variable], bounds);
}

void CUDAFunctionSteps::AllocateIfMissing(OutPrgFunction& function, const CVariableObject* variable, VariableData& data,
                                          const BoundsList& bounds) {
    CodeGenerator& generator = function.Generator();
    const std::string& pointer = Device(function, variable, data).pointer;
    generator.AddIfThenCompare(pointer, kOpEqual, "NULL", false);
    generator.AddAllocate(TypeCodeOf(variable->GetType()), "&" + pointer, false, bounds);
    generator.AddEndIf();
}

void CUDAFunctionSteps::EnsureAllocated(OutPrgFunction& function, const CVariableObject* variable) {
    if (!variable->GetDomain())
        return;
    EnsureAllocated(function, variable, variables_[variable]);
}

void CUDAFunctionSteps::EnsureAllocated(OutPrgFunction& function, const CVariableObject* variable, VariableData& data) {
    if (data.allocated || !variable->GetDomain())
        return;
    data.allocated = true;
    CodeGenerator& generator = function.Generator();
    // The kernel that first reads the array declared its symbol with the
    // same bounds; they are needed no more after this.
    const BoundsList bounds = data.bounds ? std::move(*data.bounds) : DeviceBounds(function, variable);
    data.bounds.reset();
    DeviceNames& device = Device(function, variable, data);
    DeclareDevicePointer(function, variable, data, bounds);
    // A call may pass the array before any kernel names its symbol.
    DeclareSymbol(function, variable, data, false, &bounds);
    const bool pushed = PushOuterIterationPoint(function, false);
    generator.AddComment("GPU Allocations and symbols management");
    // A CUDA PART's caller may have allocated its array's device copy.
    AllocateIfMissing(function, variable, data, bounds);
    generator.AddCall("cudaMemcpyToSymbol",
                      Arguments(device.symbol, "&" + device.pointer, "sizeof(" + device.pointer + ")"));
    // The caller releases what a CUDA PART's parameters reach.
    if (parameterGuards_.count(variable) == 0) {
        data.release = generator.KeepPlace(generator.MarkInsertPoint());
        NoteDeviceArray(variable, data);
    }
    if (pushed)
        generator.PopInsertPoint();
}

void CUDAFunctionSteps::DeclareSymbol(OutPrgFunction& function, const CVariableObject* variable, bool here) {
    DeclareSymbol(function, variable, variables_[variable], here, nullptr);
}

void CUDAFunctionSteps::DeclareSymbol(OutPrgFunction& function, const CVariableObject* variable, VariableData& data,
                                      bool here, const BoundsList* bounds) {
    DeviceNames& device = Device(function, variable, data);
    if (data.symbolDeclared)
        return;
    data.symbolDeclared = true;
    CodeGenerator& generator = function.Generator();
    generator.PushInsertPoint(here ? generator.MarkInsertPoint() : generator.GetInsertPoint());
    const TypeCode type = TypeCodeOf(variable->GetType());
    if (!variable->GetDomain()) {
        generator.AddVariable(type, device.symbol, kStorageDevice, std::string(), true);
    } else {
        // Kept for the allocation, which mostly follows.
        if (!bounds && !data.allocated) {
            data.bounds = std::make_unique<BoundsList>(DeviceBounds(function, variable));
            bounds = data.bounds.get();
        }
        generator.AddVariablePtr(type, device.symbol, kStorageDevice, std::string(), true,
                                 bounds ? *bounds : DeviceBounds(function, variable));
    }
    generator.PopInsertPoint();
}

void CUDAFunctionSteps::NoteDeviceUse(OutPrgFunction& function, const CVariableObject* variable) {
    if (VariableData* data = Find(variable))
        NoteDeviceUse(function, *data);
}

void CUDAFunctionSteps::NoteDeviceUse(OutPrgFunction& function, VariableData& data) {
    if (data.release == VariableData::kNoPlace)
        return;
    CodeGenerator& generator = function.Generator();
    const CodeGenerator::KeptPlace place = generator.KeepPlace(
        !iterations_.empty() ? function.GetIterationLoopEnd(iterations_.front()) : generator.MarkInsertPoint());
    generator.ReleasePlace(data.release);
    data.release = place;
}

std::string CUDAFunctionSteps::CopyPointer(OutPrgFunction& function, const CVariableObject* variable) {
    auto found = copyPointers_.find(variable);
    return found != copyPointers_.end() ? found->second : Device(function, variable).pointer;
}

void CUDAFunctionSteps::CopyToDevice(OutPrgFunction& function, const CVariableObject* variable) {
    CodeGenerator& generator = function.Generator();
    // A scalar's symbol may be copied to before the kernel that reads it
    // is written, or for a kernel that turned out not to read it.
    DeclareSymbol(function, variable);
    const DeviceNames& device = Device(function, variable);
    const std::string host = HostName(function, *this, variable);
    if (variable->GetDomain())
        generator.AddCall("cudaMemcpy", Arguments(CopyPointer(function, variable), host, SizeOfText(function, variable),
                                                  "cudaMemcpyHostToDevice"));
    else if (copyPointers_.count(variable) != 0)
        generator.AddCall("cudaMemcpy", Arguments(copyPointers_[variable], "&" + host, SizeOfText(function, variable),
                                                  "cudaMemcpyHostToDevice"));
    else
        generator.AddCall("cudaMemcpyToSymbol", Arguments(device.symbol, "&" + host, SizeOfText(function, variable)));
}

void CUDAFunctionSteps::CopyToHost(OutPrgFunction& function, const CVariableObject* variable) {
    CodeGenerator& generator = function.Generator();
    // A unit without device copies of its own copies arrays alone, which
    // need no symbol.
    if (KeepsDeviceCopies() || !variable->GetDomain())
        DeclareSymbol(function, variable);
    const DeviceNames& device = Device(function, variable);
    const std::string host = HostName(function, *this, variable);
    if (variable->GetDomain())
        generator.AddCall("cudaMemcpy", Arguments(host, CopyPointer(function, variable), SizeOfText(function, variable),
                                                  "cudaMemcpyDeviceToHost"));
    else if (copyPointers_.count(variable) != 0)
        generator.AddCall("cudaMemcpy", Arguments("&" + host, copyPointers_[variable], SizeOfText(function, variable),
                                                  "cudaMemcpyDeviceToHost"));
    else
        generator.AddCall("cudaMemcpyFromSymbol", Arguments("&" + host, device.symbol, SizeOfText(function, variable)));
}

std::string CUDAFunctionSteps::GuardWord(OutPrgFunction& function, const CVariableObject* variable) {
    auto parameter = parameterGuards_.find(variable);
    if (parameter != parameterGuards_.end())
        return "(*" + parameter->second + ")";
    return CallGuard(function, variable);
}

void CUDAFunctionSteps::GuardedCopy(OutPrgFunction& function, const CVariableObject* variable, bool toHost) {
    CodeGenerator& generator = function.Generator();
    const std::string word = GuardWord(function, variable);
    const std::string missing = toHost ? "1" : "2";
    const std::string valid = toHost ? "2" : "1";
    generator.AddComment(toHost ? "Copy data from GPU to CPU" : "Copy data from CPU to GPU");
    generator.AddIfThen("((" + word + " & " + missing + ") == 0) && ((" + word + " & " + valid + ") != 0)", false);
    if (toHost)
        CopyToHost(function, variable);
    else
        CopyToDevice(function, variable);
    generator.AddAssignment(word, "(" + word + " | " + missing + ")");
    generator.AddEndIf();
    NoteDeviceUse(function, variable);
}

void CUDAFunctionSteps::UpdateGuardWord(OutPrgFunction& function, const CVariableObject* variable,
                                        const std::string& word) {
    const DataState& state = State(function, variable);
    const int known = (state.host ? 1 : 0) | (state.device ? 2 : 0);
    // The word holds what the copies since the call made valid; a write
    // since then ended the guard's say.
    if (!state.guarded)
        function.Generator().AddAssignment(word, std::to_string(known));
    else if (known != 0)
        function.Generator().AddAssignment(word, "(" + word + " | " + std::to_string(known) + ")");
}

void CUDAFunctionSteps::SettleGuardedCopies(OutPrgFunction& function,
                                            const std::vector<const CVariableObject*>& variables) {
    for (const CVariableObject* variable : variables) {
        const VariableData* data = Find(variable);
        if (!data || !data->hasState || !data->state.guarded)
            continue;
        NeedOnHost(function, variable);
        NeedOnDevice(function, variable);
    }
}

void CUDAFunctionSteps::NeedOnDevice(OutPrgFunction& function, const CVariableObject* variable) {
    NeedOnDevice(function, variable, variables_[variable]);
}

void CUDAFunctionSteps::NeedOnDevice(OutPrgFunction& function, const CVariableObject* variable, VariableData& data) {
    DataState& state = State(function, variable, data);
    EnsureAllocated(function, variable, data);
    if (state.device)
        return;
    if (state.guarded) {
        GuardedCopy(function, variable, false);
        state.device = true;
        return;
    }
    if (state.host) {
        function.Generator().AddComment("Copy data from CPU to GPU");
        CopyToDevice(function, variable);
        NoteDeviceUse(function, data);
    }
    state.device = true;
}

void CUDAFunctionSteps::NeedOnHost(OutPrgFunction& function, const CVariableObject* variable) {
    VariableData* data = Find(variable);
    if (!data || !data->hasState || data->state.host)
        return;
    NoteChange(variable, *data);
    DataState& state = data->state;
    if (state.guarded) {
        GuardedCopy(function, variable, true);
        state.host = true;
        return;
    }
    if (state.device) {
        function.Generator().AddComment("Copy data from GPU to CPU");
        CopyToHost(function, variable);
        NoteDeviceUse(function, variable);
    }
    state.host = true;
}

// ---- Calls of CUDA parts and externals ----

void CUDAFunctionSteps::SetParameterDevice(OutPrgFunction& function, const CVariableObject* variable,
                                           const std::string& pointer, const std::string& guard) {
    VariableData& data = variables_[variable];
    Device(function, variable, data).pointer = "(*" + pointer + ")";
    data.pointerDeclared = true;
    parameterGuards_[variable] = guard;
}

void CUDAFunctionSteps::EnterBody(OutPrgFunction& function) {
    // The caller's guard words say where the arrays are valid: each copy is
    // made where one side first needs it; on the host alone, at once.
    for (const auto& [variable, guard] : parameterGuards_) {
        DataState& state = State(function, variable);
        state.host = false;
        state.device = false;
        state.guarded = true;
        if (!KeepsDeviceCopies())
            MakeHostCurrent(function, variable);
    }
}

void CUDAFunctionSteps::MakeHostCurrent(OutPrgFunction& function, const CVariableObject* variable) {
    // Without the runtime the callers are the program's own units, which
    // leave their arrays valid on the host.
    if (ReachesDeviceRuntime())
        GuardedCopy(function, variable, true);
    DataState& state = State(function, variable);
    state.host = true;
    state.device = false;
    state.guarded = true;
}

const std::string& CUDAFunctionSteps::UnitWord(OutPrgFunction& function, const CVariableObject* variable,
                                               std::map<const CVariableObject*, std::string>& words,
                                               const char* suffix) {
    auto found = words.find(variable);
    if (found != words.end())
        return found->second;
    const std::string name = function.MakeUniqueName(HostName(function, *this, variable) + suffix);
    function.Generator().AddVariable(kTypeCodeInteger, name, kStoragePlain, "0", false);
    return words.emplace(variable, name).first->second;
}

std::string CUDAFunctionSteps::CallGuard(OutPrgFunction& function, const CVariableObject* variable) {
    return UnitWord(function, variable, callGuards_, "_guard");
}

void CUDAFunctionSteps::MakeBothCurrent(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays) {
    // A unit without device copies of its own never trusts them.
    if (!KeepsDeviceCopies())
        return;
    for (const CVariableObject* variable : arrays) {
        const DataState& state = State(function, variable);
        // Nothing computed yet: neither side holds a value to keep.
        if (!state.host && !state.device && !state.guarded)
            continue;
        NeedOnHost(function, variable);
        NeedOnDevice(function, variable);
    }
}

CUDAFunctionSteps::DataStates CUDAFunctionSteps::StatesBeforeExternal(
    OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays) {
    DataStates states;
    // A unit without device copies of its own makes its host copy current
    // from the callee's guard after each call, as before.
    if (!KeepsDeviceCopies())
        return states;
    for (const CVariableObject* variable : arrays) {
        const DataState& state = State(function, variable);
        states[variable] = state;
        if (!state.guarded)
            continue;
        // The word says where the whole array is valid until the callee
        // marks it; it says so again after the call.
        function.Generator().AddAssignment(UnitWord(function, variable, keptGuards_, "_kept"),
                                           GuardWord(function, variable));
    }
    return states;
}

void CUDAFunctionSteps::KeepStatesThroughCall(OutPrgFunction& function, const DataStates& states) {
    for (const auto& [variable, state] : states) {
        State(function, variable) = state;
        if (state.guarded)
            function.Generator().AddAssignment(GuardWord(function, variable), keptGuards_.at(variable));
    }
}

void CUDAFunctionSteps::BeforeCUDACall(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays) {
    if (!KeepsDeviceCopies()) {
        // The host copy is valid, and what the device copy holds is not
        // known here: a loop may have written the host copy since the last
        // call. The device copy holds the whole array, as the copy back after
        // the call does: a callee whose parameter holds fewer points would
        // allocate only those. The unit releases it.
        for (const CVariableObject* variable : arrays) {
            const BoundsList bounds = DeviceBounds(function, variable);
            // Released at the end of the body, past every loop that may
            // pass it again.
            if (parameterGuards_.count(variable) == 0) {
                DeclareDevicePointer(function, variable, bounds);
                if (ReachesDeviceRuntime())
                    NoteDeviceArray(variable, variables_[variable]);
            }
            if (ReachesDeviceRuntime())
                AllocateIfMissing(function, variable, bounds);
            function.Generator().AddAssignment(GuardWord(function, variable), "1");
        }
        return;
    }
    for (const CVariableObject* variable : arrays) {
        EnsureAllocated(function, variable);
        NoteDeviceUse(function, variable);
        UpdateGuardWord(function, variable, GuardWord(function, variable));
    }
}

void CUDAFunctionSteps::AfterCUDACall(OutPrgFunction& function, const std::vector<const CVariableObject*>& arrays) {
    // From here the guard words say where the callee left valid copies.
    for (const CVariableObject* variable : arrays) {
        NoteDeviceUse(function, variable);
        if (!KeepsDeviceCopies()) {
            MakeHostCurrent(function, variable);
            continue;
        }
        DataState& state = State(function, variable);
        state.host = false;
        state.device = false;
        state.guarded = true;
    }
}

namespace {

// The device pointer and the guard word that follow an array.
void AppendDeviceDescriptors(const ArrayDescriptor& array, std::vector<ArrayDescriptor>& list) {
    ArrayDescriptor device = array;
    device.isDeviceArray = true;
    // The device copy of a flat array is flat too.
    if (array.flat)
        device.bounds = {IndexBounds()};
    list.push_back(device);
    ArrayDescriptor guard;
    guard.type = kTypeCodeInteger;
    guard.isResult = true;
    list.push_back(guard);
}

bool IsCUDAPart(const OutPrgFunction& function) {
    return function.GetPart()->GetKind() == kKindPart && function.GetPart()->IsCUDA();
}

}  // namespace

void CUDAFunctionSteps::DeviceParameterExtras(OutPrgFunction& function, const CVariableObject* variable,
                                              const std::string& name, const BoundsList& bounds) {
    if (!IsCUDAPart(function) || bounds.empty())
        return;
    const std::string pointer = function.MakeUniqueName(name + "_ptr");
    const std::string guard = function.MakeUniqueName(name + "_guard");
    function.Generator().AddFormalVariablePtr(TypeCodeOf(variable->GetType()), pointer, FlatIfOpen(function, bounds));
    function.Generator().AddFormalVariable(kTypeCodeInteger, guard, {}, kParamResult);
    SetParameterDevice(function, variable, pointer, guard);
}

void CUDAFunctionSteps::DescribeDeviceParameter(OutPrgFunction& function, const ArrayDescriptor& parameter,
                                                std::vector<ArrayDescriptor>& list) {
    list.push_back(parameter);
    if (IsCUDAPart(function) && (!parameter.bounds.empty() || parameter.flat))
        AppendDeviceDescriptors(parameter, list);
}

void CUDAFunctionSteps::DescribeDeviceCallArguments(OutPrgFunction& function, const CVelixObject* external,
                                                    const CallSite& call, std::vector<ArrayDescriptor>& list) {
    const auto* declared = DynCast<CExternalPart>(external);
    CVelixObject::ChildIterator it;
    for (const CActualParameter* argument = call.FirstArgument(it); argument; argument = call.NextArgument(it)) {
        ArrayDescriptor descriptor = function.DescribeVariable(argument);
        const bool cuda = declared && declared->IsCUDA() && !descriptor.bounds.empty();
        // An array sized at run time goes as the flat pointer the unit holds
        // it by, its device copy too.
        if (declared)
            OutPrgFunction::FlattenRunTimeArray(descriptor);
        list.push_back(descriptor);
        if (cuda)
            AppendDeviceDescriptors(descriptor, list);
    }
}

const CVariableObject* WholeArrayArgument(OutPrgOperator& op, CActualParameter* argument) {
    auto* reference = DynCast<CFormulaVariable>(argument->GetFormula());
    const auto* declared = reference ? DynCast<CVariableObject>(reference->GetDeclaration()) : nullptr;
    if (!declared || !declared->GetDomain())
        return nullptr;
    CVelixObject::ChildIterator it;
    if (reference->FirstIndexCondition(it))
        return nullptr;
    // An array sized at run time passes whole over the very ranges it is
    // declared on, which the comparison of domains cannot tell by itself.
    const CDomainObject* domain = argument->GetDomain();
    if (domain && (declared->GetDomain()->IsRunTimeSize()
                       ? !SameExtents(domain, declared->GetDomain())
                       : domain->Compare(declared->GetDomain(), false, false) != kRelationEqual))
        return nullptr;
    return op.ReferencedVariable(reference);
}

namespace {

// Whether a part of the file takes an array sized at run time, whole, as a
// parameter of extents fixed at compile time: nothing shows that the run
// gives the array those extents.
bool FixedFormalOfRunTimeArray(const CPartObject* part, size_t position, const CVariableObject* variable) {
    if (!part || !variable->GetDomain()->IsRunTimeSize())
        return false;
    CVelixObject::ChildIterator it;
    const CVariableRef* formal = part->FirstFormalParameter(it);
    for (size_t k = 0; formal && k < position; ++k)
        formal = part->NextFormalParameter(it);
    const CVariableObject* declared = formal ? formal->GetVariable() : nullptr;
    return declared && declared->GetDomain() && !declared->GetDomain()->IsRunTimeSize();
}

// The arrays among the arguments passed whole; `unsupported` for part of an
// array, which has no device copy of its own to pass, and for an array sized
// at run time that the part of the file takes with fixed extents.
void WholeArrays(OutPrgOperator& op, const CPartObject* part, const std::vector<CActualParameter*>& arguments,
                 std::vector<const CVariableObject*>& arrays, bool& unsupported, bool report) {
    for (size_t position = 0; position < arguments.size(); ++position) {
        CActualParameter* a = arguments[position];
        if (const CVariableObject* variable = WholeArrayArgument(op, a)) {
            if (FixedFormalOfRunTimeArray(part, position, variable)) {
                if (report)
                    a->ReportError(kMsgNotSupported);
                unsupported = true;
            }
            arrays.push_back(variable);
            continue;
        }
        const CDomainObject* domain = a->GetDomain();
        const std::vector<CIndexObject*> indexes = operator_parts::IndexesOf(domain);
        if (domain && std::any_of(indexes.begin(), indexes.end(), operator_parts::IsLoopIndex)) {
            if (report)
                a->ReportError(kMsgNotSupported);
            unsupported = true;
        }
    }
}

bool IsCUDAExternalFunction(const CFormulaFunction* call) {
    const auto* external = DynCast<CExternalPart>(call->GetCallee());
    return external && external->IsCUDA();
}

// The calls of CUDA EXTERNAL FUNCTIONs in a formula with the arrays they
// pass whole, and every other variable the formula names.
class CUDAFunctionCallCollector : public CFormulaVisitor {
public:
    explicit CUDAFunctionCallCollector(OutPrgOperator& op) : op_(op) {}

    void VisitFunction(CFormulaFunction* node) override {
        if (!IsCUDAExternalFunction(node)) {
            CFormulaVisitor::VisitFunction(node);
            return;
        }
        CVelixObject::ChildIterator it;
        for (CActualParameter* a = node->FirstArgument(it); a; a = node->NextArgument(it)) {
            if (const CVariableObject* variable = WholeArrayArgument(op_, a))
                arrays.insert(variable);
            else
                VisitActualParameter(a);
        }
    }
    void VisitVariable(CFormulaVariable* node) override {
        if (const auto* declared = DynCast<CVariableObject>(node->GetDeclaration())) {
            others.insert(declared);
            others.insert(op_.ReferencedVariable(node));
        }
        CFormulaVisitor::VisitVariable(node);
    }

    std::set<const CVariableObject*> arrays;
    std::set<const CVariableObject*> others;

private:
    OutPrgOperator& op_;
};

// The formulas of the operator that its text evaluates on the host.
std::vector<CFormula*> HostFormulas(const CVelixObject* source) {
    std::vector<CFormula*> formulas;
    if (const auto* exit = DynCast<CExitCondition>(source))
        formulas.push_back(exit->GetFormula());
    if (const auto* assume = DynCast<COperatorAssume>(source)) {
        formulas.push_back(assume->GetFormula());
        for (const CDomainObject* domain : assume->GetDomains())
            for (const CDomainObject* d = domain; d; d = d->GetParentDomain())
                d->GetConditions(formulas);
    }
    formulas.erase(std::remove(formulas.begin(), formulas.end(), nullptr), formulas.end());
    return formulas;
}

}  // namespace

bool CUDACallArrays(OutPrgOperator& op, COperatorCompute* compute, std::vector<const CVariableObject*>& arrays,
                    bool& unsupported, bool report) {
    const CVelixObject* callee = compute->GetIdentifierRef().GetObject();
    const auto* part = DynCast<CPartObject>(callee);
    const auto* external = DynCast<CExternalPart>(callee);
    const CScopeObject* owner = compute->GetCarrier() ? compute->GetCarrier()->GetOwner() : nullptr;
    const bool cudaExternal = (external && external->IsCUDA()) ||
                              (!part && owner && compute->GetName() && owner->IsCUDAExternal(compute->GetName()));
    if (!(part && part->IsCUDA()) && !cudaExternal)
        return false;
    std::vector<CActualParameter*> arguments;
    CVelixObject::ChildIterator it;
    for (CActualParameter* a = compute->FirstActualParameter(it); a; a = compute->NextActualParameter(it))
        arguments.push_back(a);
    WholeArrays(op, part, arguments, arrays, unsupported, report);
    return true;
}

namespace {

// What the run gives a bound at the call, where the text tells: a number, or
// a variable that holds it; neither when it is not known here.
struct BoundAtCall {
    std::optional<int64_t> number;
    const CVelixObject* variable = nullptr;

    bool IsKnown() const { return number.has_value() || variable; }
};

bool SameBound(const BoundAtCall& a, const BoundAtCall& b) {
    return a.IsKnown() && a.number == b.number && a.variable == b.variable;
}

BoundAtCall BoundOf(CFormula* formula) {
    BoundAtCall bound;
    if (!formula)
        return bound;
    if (formula->IsConstant()) {
        const TypedValue value = formula->EvaluateValue();
        if (value.GetTag() == kTypeInteger)
            bound.number = value.ToInteger();
        return bound;
    }
    auto* reference = DynCast<CFormulaVariable>(formula);
    CVelixObject::ChildIterator it;
    if (reference && !reference->FirstIndexCondition(it))
        bound.variable = reference->GetDeclaration();
    return bound;
}

// A one-point index has no upper bound of its own.
BoundAtCall UpperOf(const CIndexObject* index) {
    return BoundOf(index->GetUpperBound() ? index->GetUpperBound() : index->GetLowerBound());
}

// The ends of the callee's index at the call: a scalar parameter of the
// callee stands for the argument given for it.
BoundAtCall AtCall(const BoundAtCall& bound, const CPartObject* part, const std::vector<CActualParameter*>& arguments) {
    if (!bound.variable)
        return bound;
    CVelixObject::ChildIterator it;
    size_t position = 0;
    for (const CVariableRef* formal = part->FirstFormalParameter(it); formal && position < arguments.size();
         formal = part->NextFormalParameter(it), ++position)
        if (formal->GetVariable() == bound.variable)
            return BoundOf(arguments[position]->GetFormula());
    return BoundAtCall();
}

// The count of points when every bound is a number.
std::optional<int64_t> PointCount(const std::vector<std::pair<BoundAtCall, BoundAtCall>>& ranges) {
    int64_t count = 1;
    for (const auto& [lower, upper] : ranges) {
        if (!lower.number || !upper.number)
            return std::nullopt;
        // Bounds of INTEGER values: the extent fits, the product may not.
        if (__builtin_mul_overflow(count, *upper.number - *lower.number + 1, &count))
            return std::nullopt;
    }
    return count;
}

// Whether the callee's parameter, on `theirs`, surely holds as many points as
// the caller's array on `mine`: the same count of points (copies run over
// the flat count, whatever the shape), or the same ends range by range.
bool CoversWhole(const CDomainObject* theirs, const CDomainObject* mine, const CPartObject* part,
                 const std::vector<CActualParameter*>& arguments) {
    std::vector<std::pair<BoundAtCall, BoundAtCall>> callee;
    for (const CIndexObject* index : operator_parts::IndexesOf(theirs))
        callee.emplace_back(AtCall(BoundOf(index->GetLowerBound()), part, arguments),
                            AtCall(UpperOf(index), part, arguments));
    std::vector<std::pair<BoundAtCall, BoundAtCall>> caller;
    for (const CIndexObject* index : operator_parts::IndexesOf(mine))
        caller.emplace_back(BoundOf(index->GetLowerBound()), UpperOf(index));
    const std::optional<int64_t> count = PointCount(callee);
    if (count && PointCount(caller))
        return count == PointCount(caller);
    if (callee.size() != caller.size())
        return false;
    for (size_t k = 0; k < callee.size(); ++k)
        if (!SameBound(callee[k].first, caller[k].first) || !SameBound(callee[k].second, caller[k].second))
            return false;
    return true;
}

}  // namespace

std::vector<const CVariableObject*> PartlyCoveredArrays(OutPrgOperator& op, COperatorCompute* compute) {
    std::vector<const CVariableObject*> arrays;
    const auto* part = DynCast<CPartObject>(compute->GetIdentifierRef().GetObject());
    if (!part)
        return arrays;
    std::vector<CActualParameter*> arguments;
    CVelixObject::ChildIterator it;
    for (CActualParameter* a = compute->FirstActualParameter(it); a; a = compute->NextActualParameter(it))
        arguments.push_back(a);
    CVelixObject::ChildIterator formals;
    const CVariableRef* formal = part->FirstFormalParameter(formals);
    for (size_t position = 0; position < arguments.size() && formal;
         ++position, formal = part->NextFormalParameter(formals)) {
        const CVariableObject* variable = WholeArrayArgument(op, arguments[position]);
        const CVariableObject* declared = formal->GetVariable();
        // A result passed whole is the call's alone: what lies past the
        // callee's points holds no value of the caller's.
        if (variable && declared && declared->GetDomain() && declared->GetParameterKind() == kParamIn &&
            !CoversWhole(declared->GetDomain(), variable->GetDomain(), part, arguments))
            arrays.push_back(variable);
    }
    return arrays;
}

std::vector<const CVariableObject*> ExternalInArrays(OutPrgOperator& op, COperatorCompute* compute) {
    std::vector<const CVariableObject*> arrays;
    if (DynCast<CPartObject>(compute->GetIdentifierRef().GetObject()))
        return arrays;
    std::vector<const CVariableObject*> results;
    CVelixObject::ChildIterator it;
    for (CActualParameter* a = compute->FirstActualParameter(it); a; a = compute->NextActualParameter(it))
        if (const CVariableObject* variable = WholeArrayArgument(op, a))
            (a->GetParameterKind() == kParamIn ? arrays : results).push_back(variable);
    // One that the call also writes is the callee's to leave.
    arrays.erase(std::remove_if(arrays.begin(), arrays.end(),
                                [&results](const CVariableObject* variable) {
                                    return std::find(results.begin(), results.end(), variable) != results.end();
                                }),
                 arrays.end());
    return arrays;
}

bool CUDAFunctionCallArrays(OutPrgOperator& op, CFormulaFunction* call, std::vector<const CVariableObject*>& arrays,
                            bool& unsupported, bool report) {
    if (!IsCUDAExternalFunction(call))
        return false;
    std::vector<CActualParameter*> arguments;
    CVelixObject::ChildIterator it;
    for (CActualParameter* a = call->FirstArgument(it); a; a = call->NextArgument(it))
        arguments.push_back(a);
    WholeArrays(op, nullptr, arguments, arrays, unsupported, report);
    return true;
}

namespace {

bool RefusedWithoutRuntime(OutPrgOperator& op, const CVelixObject* call, const CVelixObject* callee,
                           const std::vector<const CVariableObject*>& arrays) {
    CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(op.FindEnclosingFunction());
    if (arrays.empty() || steps->ReachesDeviceRuntime())
        return false;
    // The program's own CUDA PARTs leave their arrays on the host.
    const auto* part = DynCast<CPartObject>(callee);
    if (part && part->IsCUDA())
        return false;
    call->ReportError(kMsgNotSupported);
    return true;
}

}  // namespace

bool CUDAOperatorSteps::RefusedWithoutRuntime(OutPrgOperator& op, COperatorCompute* compute,
                                              const std::vector<const CVariableObject*>& arrays) {
    return ::RefusedWithoutRuntime(op, compute, compute->GetIdentifierRef().GetObject(), arrays);
}

bool CUDAOperatorSteps::RefusedWithoutRuntime(OutPrgOperator& op, CFormulaFunction* call,
                                              const std::vector<const CVariableObject*>& arrays) {
    return ::RefusedWithoutRuntime(op, call, call->GetCallee(), arrays);
}

void CUDAOperatorSteps::AppendDeviceArgument(OutPrgOperator& op, CActualParameter* argument,
                                             const std::vector<const CVariableObject*>& arrays,
                                             const CVariableObject* formal, std::string& text) {
    const CVariableObject* variable = WholeArrayArgument(op, argument);
    if (!variable || std::find(arrays.begin(), arrays.end(), variable) == arrays.end())
        return;
    OutPrgFunction* function = op.FindEnclosingFunction();
    CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(function);
    // A parameter sized at run time takes the device copy as a flat pointer,
    // whatever the rows of the argument's.
    std::string cast;
    if (formal && formal->GetDomain() && formal->GetDomain()->IsRunTimeSize() &&
        function->VariableBounds(variable).size() > 1)
        cast = "(" + op.Generator().TypeName(TypeCodeOf(variable->GetType())) + " **)";
    text +=
        ", " + cast + "&" + steps->Device(*function, variable).pointer + ", &" + steps->GuardWord(*function, variable);
}

void CUDAFunctionSteps::WrittenOnHost(OutPrgFunction& function, const CVariableObject* variable) {
    DataState& state = State(function, variable);
    state.host = true;
    state.device = false;
    state.guarded = false;
}

void CUDAFunctionSteps::WrittenOnDevice(OutPrgFunction& function, const CVariableObject* variable) {
    WrittenOnDevice(function, variable, variables_[variable]);
}

void CUDAFunctionSteps::WrittenOnDevice(OutPrgFunction& function, const CVariableObject* variable, VariableData& data) {
    DataState& state = State(function, variable, data);
    state.device = true;
    state.host = false;
    state.guarded = false;
}

namespace {

// How the operator's formulas refer to the variable: at all, and one step
// back (which reads its shadow).
class ReferenceFinder : public CFormulaVisitor {
public:
    explicit ReferenceFinder(const CVariableObject* variable) : variable_(variable) {}

    void VisitVariable(CFormulaVariable* node) override {
        if (node->GetDeclaration() == variable_) {
            plain = true;
            CVelixObject::ChildIterator it;
            for (CIndexCondition* c = node->FirstIndexCondition(it); c; c = node->NextIndexCondition(it))
                if (c->GetStepBack() > 0)
                    stepBack = true;
        }
        CFormulaVisitor::VisitVariable(node);
    }

    bool plain = false;
    bool stepBack = false;

private:
    const CVariableObject* variable_;
};

// Whether a read of the iteration variable in the body reaches its shadow:
// when the operator refers to it one step back, or reads it where its own
// formulas do not show how.
bool ReadsShadow(const CVelixObject* source, const CVariableObject* variable) {
    ReferenceFinder finder(variable);
    for (CFormula* formula : HostFormulas(source))
        finder.Visit(formula);
    return finder.stepBack || !finder.plain;
}

}  // namespace

void OperatorAccesses(const CVelixObject* object, const OutPrgObject* parent,
                      std::vector<const CVariableObject*>& reads, std::vector<const CVariableObject*>& writes) {
    const auto* source = dynamic_cast<const COperator*>(object);
    if (!source)
        return;
    ExecutionPlan::VariableList used;
    ExecutionPlan::VariableList calculated;
    ExecutionPlan::DomainList domains;
    source->GetUsed(used, domains);
    source->GetCalculated(calculated, domains);
    // Inside an iteration a reference one step back reads the shadow; in
    // BOUNDARY and INITIAL scopes the values go to the shadow too.
    bool inIteration = false;
    for (; parent && !inIteration; parent = parent->GetParent())
        inIteration = parent->GetKind() == kOutPrgIteration;
    // In the BOUNDARY scope of its iteration a read of an iterated variable
    // counts as a read of its shadow, but the text reads the variable itself
    // (both hold the boundary values).
    const CVelixObject* scope = HoldingScope(source);
    const CIteration* boundaryOf =
        scope && scope->GetKind() == kKindBoundary ? Cast<CIteration>(OwnerOf(scope)) : nullptr;
    // In the body an iteration variable is read as it stands but where the
    // operator refers to it one step back; INITIAL scopes read the shadows.
    const bool inBody = inIteration && scope && scope->GetKind() != kKindInitial && scope->GetKind() != kKindBoundary;
    // The used list holds a variable once a read: whether the operator reads
    // the shadow is asked once a variable, each answer a walk of its formulas.
    std::unordered_map<const CVariableObject*, bool> readsShadow;
    const auto shadowRead = [&](const CVariableObject* variable) {
        const auto found = readsShadow.find(variable);
        return found != readsShadow.end() ? found->second
                                          : readsShadow.emplace(variable, ReadsShadow(source, variable)).first->second;
    };
    for (const CVariableObject* variable : used) {
        reads.push_back(variable);
        if (inIteration && variable->GetShadow() && (!inBody || shadowRead(variable)))
            reads.push_back(variable->GetShadow());
        CVariableObject* iterated = variable->GetSourceRef() ? variable->GetPairedVariable() : nullptr;
        if (iterated && boundaryOf && boundaryOf->FindIterationVar(iterated))
            reads.push_back(iterated);
    }
    // The shadows that BOUNDARY and INITIAL scopes write are among the
    // calculated variables; a write in the body leaves the shadow alone.
    writes.insert(writes.end(), calculated.begin(), calculated.end());
}

void CUDAFunctionSteps::HostOperator(OutPrgFunction& function, OutPrgOperator& op, CommandPosition at,
                                     std::vector<const CVariableObject*>& callArrays) {
    // The arrays passed whole to a CUDA call travel with their guards.
    std::vector<const CVariableObject*> arrays;
    bool unsupported = false;
    if (auto* assume = DynCast<COperatorAssume>(op.GetSource()))
        if (assume->GetCompute() && PassesDeviceCopies())
            CUDACallArrays(op, assume->GetCompute(), arrays, unsupported, false);
    // So do those a formula passes to CUDA EXTERNAL FUNCTIONs: the guard
    // words are set before the operator's loops, and the host copy is made
    // current only when the formula reads the array itself as well.
    std::vector<const CVariableObject*> reads;
    std::vector<const CVariableObject*> writes;
    OperatorAccesses(op.GetSource(), op.GetParent(), reads, writes);
    std::vector<const CVariableObject*> functionArrays;
    if (PassesDeviceCopies()) {
        CUDAFunctionCallCollector collector(op);
        for (CFormula* formula : HostFormulas(op.GetSource()))
            collector.Visit(formula);
        for (const CVariableObject* variable : collector.arrays)
            if (collector.others.count(variable) == 0 && std::count(writes.begin(), writes.end(), variable) == 0)
                arrays.push_back(variable);
        functionArrays.assign(collector.arrays.begin(), collector.arrays.end());
    }
    SetCallArrays(arrays);
    reads.insert(reads.end(), writes.begin(), writes.end());
    // A write may cover part of the variable: the rest must be current too.
    // An array that the operator allocates anew (-dyn-alloc) starts empty on
    // the host, as in the sequential program, and its device copy is stale.
    const bool dynamic = function.Context().Options().IsDynAlloc();
    function.Generator().PushInsertPoint(at);
    for (const CVariableObject* variable : reads) {
        if (IsCallArray(variable))
            continue;
        if (dynamic && variable->GetDomain() && !function.IsParameter(variable) && !function.IsDeclared(variable))
            WrittenOnHost(function, variable);
        else
            NeedOnHost(function, variable);
    }
    // On the host alone the copies come back after the operator
    // (FunctionCallsDone).
    if (!functionArrays.empty()) {
        BeforeCUDACall(function, functionArrays);
        if (KeepsDeviceCopies())
            AfterCUDACall(function, functionArrays);
    }
    for (const CVariableObject* variable : writes)
        if (!IsCallArray(variable))
            WrittenOnHost(function, variable);
    SetCallArrays({});
    function.Generator().PopInsertPoint();
    callArrays = functionArrays;
}

std::vector<const CVariableObject*> CUDAFunctionSteps::ArraysLeftToGuards(OutPrgOperator& op) {
    std::vector<const CVariableObject*> arrays;
    if (!PassesDeviceCopies())
        return arrays;
    bool unsupported = false;
    if (auto* assume = DynCast<COperatorAssume>(op.GetSource()))
        if (assume->GetCompute())
            CUDACallArrays(op, assume->GetCompute(), arrays, unsupported, false);
    CUDAFunctionCallCollector collector(op);
    for (CFormula* formula : HostFormulas(op.GetSource()))
        collector.Visit(formula);
    arrays.insert(arrays.end(), collector.arrays.begin(), collector.arrays.end());
    return arrays;
}

void CUDAFunctionSteps::LeaveToGuard(OutPrgFunction& function, const CVariableObject* variable) {
    EnsureAllocated(function, variable);
    DataState& state = State(function, variable);
    if (state.guarded && !state.host && !state.device)
        return;
    UpdateGuardWord(function, variable, GuardWord(function, variable));
    state.host = false;
    state.device = false;
    state.guarded = true;
}

void CUDAFunctionSteps::GuardedDeviceCopy(OutPrgFunction& function, const CVariableObject* from,
                                          const CVariableObject* to, const std::function<void()>& hostCopy) {
    CodeGenerator& generator = function.Generator();
    EnsureAllocated(function, to);
    const std::string fromWord = GuardWord(function, from);
    const std::string toWord = GuardWord(function, to);
    generator.AddComment("Copy where the guard says the values are");
    generator.AddIfThen("(" + fromWord + " & 2) != 0", false);
    generator.AddCall("cudaMemcpy", {Device(function, to).pointer, Device(function, from).pointer,
                                     SizeOfText(function, from), "cudaMemcpyDeviceToDevice"});
    generator.AddAssignment(toWord, "2");
    generator.AddElse();
    hostCopy();
    generator.AddAssignment(toWord, "1");
    generator.AddEndIf();
    NoteDeviceUse(function, from);
    NoteDeviceUse(function, to);
    DataState& state = State(function, to);
    state.host = false;
    state.device = false;
    state.guarded = true;
}

void CUDAFunctionSteps::FinishBody(OutPrgFunction& function) {
    CodeGenerator& generator = function.Generator();
    // The caller reads its arguments on the host, but for the arrays of a
    // CUDA PART, whose guard words tell it where the valid copies are.
    std::vector<const CVariableObject*> results;
    for (const auto& [key, data] : variables_) {
        const auto* variable = static_cast<const CVariableObject*>(key);
        if (data.hasState && function.IsParameter(variable) && variable->GetParameterKind() != kParamIn &&
            parameterGuards_.count(variable) == 0)
            results.push_back(variable);
    }
    // In the order of the variables, as the copies are written.
    std::sort(results.begin(), results.end(), std::less<const CVariableObject*>());
    for (const CVariableObject* variable : results)
        NeedOnHost(function, variable);
    for (const auto& [variable, guard] : parameterGuards_)
        UpdateGuardWord(function, variable, "(*" + guard + ")");
    // Without a release point of its own an array is released at the end.
    std::optional<CodeGenerator::KeptPlace> end;
    // The places in the order their first array comes, found by their
    // number (a small one: numbers of released places serve again), and the
    // arrays with the rank of their place, in the order of their allocation.
    // This runs when the unit's tables are largest: flat lists, not a list
    // per place.
    std::vector<CodeGenerator::KeptPlace> places;
    std::vector<size_t> rankOfPlace;
    // The rank of each array's place, in the order of the device arrays.
    std::vector<size_t> rankOf;
    rankOf.reserve(deviceArrays_.size());
    // The records are reached from the list: a large unit's table outgrows
    // the caches, and a lookup per array would miss them each time.
    for (size_t k = 0; k < deviceArrays_.size(); ++k) {
        const VariableData* data = deviceArrays_[k].second;
        const bool releasedHere = data->release != VariableData::kNoPlace;
        if (!releasedHere && !end)
            end = generator.KeepPlace(generator.MarkInsertPoint());
        const CodeGenerator::KeptPlace at = releasedHere ? data->release : *end;
        assert(at >= 0 && "kept places are numbered from zero");
        const auto number = static_cast<size_t>(at);
        if (number >= rankOfPlace.size())
            rankOfPlace.resize(number + 1, SIZE_MAX);
        if (rankOfPlace[number] == SIZE_MAX) {
            rankOfPlace[number] = places.size();
            places.push_back(at);
        }
        rankOf.push_back(rankOfPlace[number]);
    }
    // The arrays grouped by their place's rank, in the order of allocation
    // within a place: a counting sort, in which bound[r] runs from the start
    // of place r's arrays to their end.
    std::vector<size_t> bound(places.size() + 1, 0);
    for (const size_t rank : rankOf)
        ++bound[rank + 1];
    std::partial_sum(bound.begin(), bound.end(), bound.begin());
    std::vector<size_t> released(rankOf.size());
    for (size_t k = 0; k < rankOf.size(); ++k)
        released[bound[rankOf[k]]++] = k;
    size_t first = 0;
    for (size_t rank = 0; rank < places.size(); ++rank) {
        const size_t last = bound[rank];
        generator.AddAtPlace(places[rank], [&]() {
            generator.AddComment("GPU Frees");
            for (size_t k = first; k < last; ++k) {
                const auto& [variable, data] = deviceArrays_[released[k]];
                generator.AddDeallocate(Device(function, variable, *data).pointer, false);
            }
        });
        first = last;
    }
    for (const auto& [variable, data] : deviceArrays_) {
        if (data->release == VariableData::kNoPlace)
            continue;
        generator.ReleasePlace(data->release);
        data->release = VariableData::kNoPlace;
    }
    if (end)
        generator.ReleasePlace(*end);
}

CUDAKernel* CUDAOperatorSteps::KernelOf(OutPrgObject& op) {
    OutPrgObject* parent = op.GetParent();
    return parent && parent->GetKind() == kOutPrgCUDAKernel ? static_cast<CUDAKernel*>(parent) : nullptr;
}

bool CUDAOperatorSteps::OpenThreadIndex(OutPrgOperator& op, CIndexObject* index, int32_t shift,
                                        std::vector<std::pair<const CIndexObject*, std::string>>& renamed) {
    CUDAKernel* kernel = KernelOf(op);
    if (!kernel)
        return false;
    const CUDAKernelIndex* thread = openingDomain_ ? kernel->FindIndex(index) : nullptr;
    if (!thread) {
        opened_.push_back(Opened());
        return false;
    }
    Opened entry;
    entry.thread = true;
    CodeGenerator& generator = op.Generator();
    // The loop variable of the operator is the thread's offset moved from the
    // kernel's lower bound to the operator's loop start.
    const std::string offset = kernel->ThreadLocal(*thread);
    std::string variable = op.LocalName(index);
    const int64_t move = thread->lower - shift;
    if (variable != offset || move != 0) {
        if (variable == offset) {
            variable = op.FindEnclosingFunction()->MakeUniqueSourceName(variable);
            renamed.emplace_back(index, variable);
            entry.renamed = true;
        }
        kernel->DeclareIntegerOnce(variable);
        std::string value = offset;
        if (move > 0)
            value += " + " + std::to_string(move);
        else if (move < 0)
            value += " - " + std::to_string(-move);
        generator.AddAssignment(variable, value);
    }
    // An operator over part of the kernel's range guards its own points; a
    // range sized at run time ends where the kernel's does, which the
    // kernel guards.
    if (thread->runTime && index->GetLower() > thread->lower) {
        IndexBounds bounds;
        op.GetIndexBounds(index, bounds, shift);
        generator.AddIfThen(variable + " >= " + bounds.GetLowerText(), false);
        entry.guard = true;
    } else if (!thread->runTime && (index->GetLower() > thread->lower || index->GetUpper() < thread->upper)) {
        IndexBounds bounds;
        op.GetIndexBounds(index, bounds, shift);
        generator.AddIfThen(
            variable + " >= " + bounds.GetLowerText() + " && " + variable + " <= " + bounds.GetUpperText(), false);
        entry.guard = true;
    }
    opened_.push_back(entry);
    return true;
}

void CUDAOperatorSteps::CloseKernelLoops(OutPrgOperator& op, const OutPrgOperator::OpenedList& opened,
                                         std::vector<std::pair<const CIndexObject*, std::string>>& renamed) {
    CodeGenerator& generator = op.Generator();
    for (auto kind = opened.rbegin(); kind != opened.rend(); ++kind) {
        if (*kind == OutPrgOperator::kOpenedIf) {
            generator.AddEndIf();
            continue;
        }
        assert(!opened_.empty() && "every loop of a kernel's operator was opened through GenerateFor");
        const Opened entry = opened_.back();
        opened_.pop_back();
        if (!entry.thread) {
            generator.AddEndFor();
            continue;
        }
        if (entry.guard)
            generator.AddEndIf();
        if (entry.renamed)
            renamed.pop_back();
    }
}

int CUDAOperatorSteps::OpenFirstThreadGuards(OutPrgOperator& op) {
    CUDAKernel* kernel = KernelOf(op);
    if (!kernel)
        return 0;
    for (const CUDAKernelIndex& index : kernel->GetIndexes())
        op.Generator().AddIfThenCompare(kernel->ThreadLocal(index), kOpEqual, "0", false);
    return static_cast<int>(kernel->GetIndexes().size());
}

void CUDAOperatorSteps::CloseGuards(OutPrgOperator& op, int count) {
    for (int k = 0; k < count; ++k)
        op.Generator().AddEndIf();
}

bool CUDAOperatorSteps::ReleaseAfterLaunch(OutPrgOperator& op) {
    CodeGenerator& generator = op.Generator();
    // Host code: the variables are the host's.
    CUDAFunctionSteps* function = CUDAFunctionSteps::Of(op.FindEnclosingFunction());
    CUDAKernel* kernel = function->GetCurrentKernel();
    function->SetCurrentKernel(nullptr);
    generator.PushInsertPoint(KernelOf(op)->GetReleaseMark());
    const bool result = HostDeallocations();
    generator.PopInsertPoint();
    function->SetCurrentKernel(kernel);
    return result;
}

// ---- Reductions on the device ----

CFormulaReductionFunction* CUDAOperatorSteps::StageReduction(OutPrgObject& op) {
    CUDAKernel* kernel = KernelOf(op);
    return kernel ? kernel->GetReductionStage().node : nullptr;
}

std::optional<OutPrgOperator::SourceWalks>* CUDAOperatorSteps::SharedWalks(OutPrgObject& op) {
    CUDAKernel* kernel = KernelOf(op);
    return kernel && kernel->GetReductionStage().walks ? &kernel->GetReductionStage().walks->source : nullptr;
}

bool CUDAOperatorSteps::IsPartialStage(OutPrgObject& op) {
    CUDAKernel* kernel = KernelOf(op);
    return kernel && kernel->GetReductionStage().stage > 0 && !kernel->GetReductionStage().WritesTarget();
}

std::string CUDAOperatorSteps::PartialTarget(OutPrgOperator& op) {
    CUDAKernel* kernel = KernelOf(op);
    if (kernel->GetReductionStage().IsLast())
        return kernel->ReductionValue();
    CodeGenerator& generator = op.Generator();
    return kernel->PartialOutput() + generator.SubscriptOpen() + "blockIdx.x" + generator.SubscriptClose();
}

bool CUDAOperatorSteps::ComputedReductionText(OutPrgObject& op, CFormulaReductionFunction* node, std::string& text) {
    CUDAKernel* kernel = KernelOf(op);
    return kernel && node && kernel->ComputedValue(node, text);
}

bool CUDAOperatorSteps::DeviceReduction(OutPrgOperator& op, CFormulaReductionFunction* node, std::string& text,
                                        std::vector<std::pair<const CIndexObject*, std::string>>& renamed,
                                        int32_t& openIfs) {
    CUDAKernel* kernel = KernelOf(op);
    const CUDAReductionStage& stage = kernel->GetReductionStage();
    CodeGenerator& generator = op.Generator();
    OutPrgFunction* function = op.FindEnclosingFunction();
    const TypeCode type = TypeCodeOf(node->GetType());
    const std::string open = generator.SubscriptOpen();
    const std::string close = generator.SubscriptClose();
    const std::string offset = kernel->ThreadLocal(kernel->GetIndexes().front());
    const std::string points = kernel->PointsText();
    const std::string block = kernel->GetBlockName();
    bool result = true;

    generator.PushInsertPoint(op.GetStatementMark());
    const std::string shared = kernel->SharedArray(type);
    const auto element = [&](const std::string& at) { return shared + open + at + close; };
    std::string comment = "Set initial values for reduction function";
    if (stage.stages > 1)
        comment += stage.stage == 1 ? ". Stage: first kernel"
                   : stage.IsLast() ? ". Stage: last kernel"
                                    : ". Stage: middle kernel";
    generator.AddComment(comment);
    // Each thread of the points puts its value into the block's shared array;
    // the others leave their slot alone, and the tree below never reads it.
    generator.AddIfThen(offset + " < " + points, false);
    std::string value;
    if (stage.stage == 1 && operator_parts::HasConditions(node->GetDomain())) {
        // The domain's conditions hold at some points only: the thread
        // reduces the points of the domain at its own x, starting from the
        // identity, which a point outside leaves as it is.
        identityStart_ = true;
        result = op.OutPrgOperator::GenerateReduction(node, value, nullptr);
        identityStart_ = false;
    } else if (stage.stage == 1) {
        CIndexObject* x = stage.index;
        const std::string name = function->MakeUniqueSourceName(op.LocalName(x));
        kernel->DeclareIntegerOnce(name);
        const int64_t move = x->GetLower() - op.LoopShift(x);
        std::string start = offset;
        if (move > 0)
            start += " + " + std::to_string(move);
        else if (move < 0)
            start += " - " + std::to_string(-move);
        generator.AddAssignment(name, start);
        renamed.emplace_back(x, name);
        // The reduction's other indexes are loops inside the thread.
        std::vector<CIndexObject*> rest;
        for (CIndexObject* index : operator_parts::IndexesOf(node->GetDomain()))
            if (!IsSameIndex(*index, *x))
                rest.push_back(index);
        CVelixObject::ChildIterator it;
        CActualParameter* argument = node->FirstArgument(it);
        int level = 0;
        if (rest.empty())
            result = argument && op.ValueText(argument->GetFormula(), value, level, kParamLocal);
        else
            result = op.OutPrgOperator::GenerateReduction(node, value, &rest);
        renamed.pop_back();
    } else {
        value = kernel->PartialInput() + open + offset + close;
    }
    generator.AddAssignment(element("threadIdx.x"), value);
    generator.AddEndIf();

    // A halving tree over the block; every thread of the block reaches each
    // barrier, and a slot beyond the points is never combined.
    generator.AddComment("Perform reduction");
    const std::string r = function->MakeUniqueSourceName("Reduction");
    kernel->DeclareIntegerOnce(r);
    generator.AddForEx(r, block + " >> 1", "0", kOpGreater, r + " = " + r + " >> 1");
    generator.AddCall("__syncthreads", {});
    generator.AddIfThen("(threadIdx.x < " + r + ") && (" + offset + " + " + r + " < " + points + ")", false);
    const std::string mine = element("threadIdx.x");
    const std::string other = element("threadIdx.x + " + r);
    switch (node->GetReductionId()) {
    case kReductionSum: generator.AddAssignment(mine, mine + " + " + other); break;
    case kReductionMult: generator.AddAssignment(mine, mine + " * " + other); break;
    case kReductionMin:
        generator.AddIfCompare(mine, kOpGreater, other);
        generator.AddAssignment(mine, other);
        break;
    case kReductionMax:
        generator.AddIfCompare(mine, kOpLess, other);
        generator.AddAssignment(mine, other);
        break;
    }
    generator.AddEndIf();
    generator.AddEndFor();
    // Thread 0 holds the block's value and writes the statement.
    generator.AddIfThenCompare("threadIdx.x", kOpEqual, "0", false);
    ++openIfs;
    generator.PopInsertPoint();
    text += element("0");
    return result;
}

CFormula* CUDAOperatorSteps::ExitFormula(OutPrgOperator& op) {
    return Cast<CExitCondition>(op.GetSource())->GetFormula();
}

void CUDAOperatorSteps::AssignExitFlag(OutPrgOperator& op, const std::string& value) {
    if (IsPartialStage(op)) {
        op.Generator().AddAssignment(PartialTarget(op), value);
        return;
    }
    auto* iteration = dynamic_cast<CUDAIteration*>(KernelOf(op)->GetParent());
    assert(iteration && "an exit condition is placed in its iteration's own kernels");
    op.Generator().AddAssignment(iteration->ExitFlagSymbol(), value);
}
