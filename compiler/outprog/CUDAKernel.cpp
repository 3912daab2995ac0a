// A kernel: its thread mapping, its "__global__" function and its launch
// with the copies of its data.
#include "outprog/CUDAKernel.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <typeinfo>
#include <unordered_set>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorC.h"
#include "model/DomainObject.h"
#include "model/ExecutionPlan.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"
#include "outprog/CUDACommon.h"
#include "outprog/CUDAVariant.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"

namespace {

// The largest grid extents along y and z, and along x.
const int64_t kMaxGridYZ = CompilerContext::GetMaxGridDimension();
constexpr int64_t kMaxGridX = INT32_MAX;

}  // namespace

std::string DeviceAddress(OutPrgFunction& function, CUDAFunctionSteps& steps, const CVariableObject* variable) {
    if (!variable->GetDomain())
        return steps.SymbolAddress(function, variable);
    return steps.Device(function, variable).pointer;
}

int64_t RoundUpToPowerOfTwo(int64_t n) {
    int64_t power = 1;
    if (n <= 0)
        return 0;
    while (power < n)
        power *= 2;
    return power;
}

bool MapThreads(const std::vector<int64_t>& points, int64_t threads, CUDAThreadMapping& mapping, int runTimeX) {
    mapping = CUDAThreadMapping();
    mapping.xPosition = runTimeX;
    // The largest index that fits one block runs along x; else the last one
    // whose blocks the grid can count.
    int64_t best = 0;
    int fallback = -1;
    for (size_t i = 0; i < points.size() && runTimeX < 0; ++i) {
        const int64_t n = points[i];
        if (n <= threads && n > best) {
            mapping.xPosition = static_cast<int>(i);
            best = n;
        } else if (n < threads * kMaxGridYZ) {
            fallback = static_cast<int>(i);
        }
    }
    if (mapping.xPosition < 0)
        mapping.xPosition = fallback;
    if (mapping.xPosition < 0)
        return false;
    const int64_t n = points[static_cast<size_t>(mapping.xPosition)];
    if (n > threads) {
        mapping.blockSize = threads;
        mapping.blocks = (n + threads - 1) / threads;
        mapping.grid.push_back(mapping.blocks);
    } else {
        mapping.blockSize = RoundUpToPowerOfTwo(n);
    }
    char letter = mapping.blocks > 0 ? 'y' : 'x';
    for (size_t i = 0; i < points.size(); ++i) {
        if (static_cast<int>(i) == mapping.xPosition) {
            mapping.gridLetters.push_back('x');
            continue;
        }
        if (points[i] > (letter == 'x' ? kMaxGridX : kMaxGridYZ)) {
            mapping.failedPosition = static_cast<int>(i);
            return false;
        }
        mapping.gridLetters.push_back(letter++);
        mapping.grid.push_back(points[i]);
    }
    if (mapping.grid.empty())
        mapping.grid.push_back(1);
    return true;
}

CUDAKernel::CUDAKernel(int number) : OutPrgExecScope(kOutPrgCUDAKernel, nullptr), number_(number) {}

std::unique_ptr<OutPrgIteration> CUDAKernel::NewIteration(CIteration* source) { return nullptr; }

std::unique_ptr<OutPrgSeqExec> CUDAKernel::NewSeqExec(CExecScopeObject* source) { return nullptr; }

namespace {

// A planned operator of a kernel until the kernel is generated. A unit forms
// all of its kernels before it writes the first, and the output object of an
// operator is many times the size of this place: a large unit would hold one
// for each of its operators at once. The passes before the generation ask
// the items for their sources alone.
class PlannedOperator final : public OutPrgObject, public OutPrgExecItem {
public:
    explicit PlannedOperator(CVelixObject* source) : OutPrgObject(kOutPrgOperator, source) {}
    bool Generate() override {
        assert(false && "a kernel makes its operators before it generates them");
        return false;
    }
    OutPrgObject* AsObject() override { return this; }
};

}  // namespace

void CUDAKernel::AddPlanItem(CVelixObject* object, const std::vector<CUDAKernelIndex>& indexes) {
    auto planned = std::make_unique<PlannedOperator>(object);
    planned->SetParent(this);
    // Every item of a kernel stands in its one group.
    if (GetGroupCount() == 0)
        OpenGroup();
    AddItem(std::move(planned));
    indexes_ = indexes;
    ExecutionPlan::VariableList variables;
    ExecutionPlan::DomainList domains;
    Cast<COperator>(object)->GetCalculated(variables, domains);
    written_.insert(variables.begin(), variables.end());
    // BOUNDARY values reach the shadow as well, INITIAL values the shadow alone.
    for (const CVariableObject* variable : variables)
        if (const CVariableObject* shadow = variable->GetShadow())
            writtenShadows_.insert(shadow);
}

void CUDAKernel::SetReductionStage(CVelixObject* object, const CUDAReductionStage& stage) {
    reduction_ = stage;
    const int64_t lower = stage.stage == 1 ? stage.index->GetLower() : 1;
    AddPlanItem(object, {CUDAKernelIndex{stage.index, lower, lower + stage.points - 1, stage.runTime}});
}

std::string CUDAKernel::PartialInput() const {
    if (reduction_.stage < 2)
        return std::string();
    return (*reduction_.partials)[static_cast<size_t>(reduction_.stage - 2)];
}

// A name free both in the file and in the enclosing function, after the
// reduction's kind ("sum_block", "max_value", ...).
std::string CUDAKernel::FileLevelReductionName(const char* suffix) {
    OutPrgFunction* function = FindEnclosingFunction();
    static const char* const kinds[] = {"sum", "mult", "min", "max"};
    const std::string base = std::string(kinds[reduction_.node->GetReductionId()]) + suffix;
    OutPrgProgram* program = function->GetProgramObject();
    std::string name;
    do {
        name = program->MakeUniqueName(base);
    } while (function->MakeUniqueName(name) != name);
    return name;
}

std::string CUDAKernel::PartialOutput() {
    if (reduction_.stage == 0 || reduction_.IsLast())
        return std::string();
    std::string& name = (*reduction_.partials)[static_cast<size_t>(reduction_.stage - 1)];
    if (name.empty())  // a file-level array: one partial result per block of this stage
        name = FileLevelReductionName("_block");
    return name;
}

std::string CUDAKernel::ReductionValue() {
    if (reduction_.stage == 0 || !reduction_.IsLast() || reduction_.final)
        return std::string();
    std::string& name = (*reduction_.values)[reduction_.node];
    if (name.empty())
        name = FileLevelReductionName("_value");
    return name;
}

bool CUDAKernel::ComputedValue(const CFormulaReductionFunction* node, std::string& text) const {
    std::vector<std::shared_ptr<ReductionValues>> all = computedValues_;
    if (reduction_.values)
        all.push_back(reduction_.values);
    for (const std::shared_ptr<ReductionValues>& values : all) {
        auto found = values->find(node);
        if (found != values->end() && !found->second.empty()) {
            text += found->second;
            return true;
        }
    }
    return false;
}

void CUDAKernel::OperatorAccessesOf(const OutPrgObject& op, std::vector<const CVariableObject*>& reads,
                                    std::vector<const CVariableObject*>& writes) const {
    if (!reduction_.walks) {
        OperatorAccesses(op.GetSource(), this, reads, writes);
        return;
    }
    std::optional<CUDAOperatorWalks::Accesses>& kept = reduction_.walks->accesses;
    if (!kept) {
        // A formula of many reductions reads its variables many times; the
        // simulations ask each kernel of them, and each variable counts once.
        CUDAOperatorWalks::Accesses all;
        OperatorAccesses(op.GetSource(), this, all.reads, all.writes);
        kept.emplace();
        for (auto [from, to] : {std::pair{&all.reads, &kept->reads}, std::pair{&all.writes, &kept->writes}}) {
            std::unordered_set<const CVariableObject*> seen;
            for (const CVariableObject* variable : *from)
                if (seen.insert(variable).second)
                    to->push_back(variable);
        }
    }
    reads.insert(reads.end(), kept->reads.begin(), kept->reads.end());
    writes.insert(writes.end(), kept->writes.begin(), kept->writes.end());
}

std::string CUDAKernel::SharedArray(TypeCode type) {
    auto found = sharedArrays_.find(type);
    if (found != sharedArrays_.end())
        return found->second;
    const std::string name = FindEnclosingFunction()->MakeUniqueSourceName("shared");
    IndexBounds bounds;
    bounds.SetLower(1);
    bounds.SetUpper(static_cast<int32_t>(mapping_.blockSize));
    Generator().AddVariable(type, name, kStorageShared, std::string(), false, {bounds});
    sharedArrays_[type] = name;
    return name;
}

const CUDAKernelIndex* CUDAKernel::FindIndex(const CIndexObject* index) const {
    for (const CUDAKernelIndex& k : indexes_)
        if (IsSameIndex(*k.index, *index))
            return &k;
    return nullptr;
}

std::string CUDAKernel::ThreadLocal(const CUDAKernelIndex& index) { return LocalName(index.index); }

bool CUDAKernel::DeclareIntegerOnce(const std::string& name) {
    if (!declared_.insert(name).second)
        return false;
    Generator().AddVariable(kTypeCodeInteger, name, kStoragePlain, std::string(), false);
    return true;
}

const std::string& CUDAKernel::UseVariable(CUDAFunctionSteps& steps, const CVariableObject* variable) {
    uint32_t& at = usedAt_[variable];
    if (!at) {
        used_.push_back(UsedVariable{variable, &steps.Record(variable), nullptr});
        at = static_cast<uint32_t>(used_.size());
    }
    UsedVariable& used = used_[at - 1];
    auto parameter = parity_.find(variable);
    if (parameter != parity_.end())
        return parameter->second;
    // The records stay where they are, and so do their names.
    if (!used.symbol)
        used.symbol = &steps.Device(*FindEnclosingFunction(), variable, *used.record).symbol;
    return *used.symbol;
}

CUDAIteration* CUDAKernel::LoopIteration() const {
    for (OutPrgObject* parent = GetParent(); parent; parent = parent->GetParent()) {
        switch (parent->GetKind()) {
        case kOutPrgSeqExec:
        case kOutPrgParExec: continue;
        case kOutPrgIteration: return dynamic_cast<CUDAIteration*>(parent);
        case kOutPrgProgram:
        case kOutPrgFunction:
        case kOutPrgOperator:
        case kOutPrgCUDAKernel: return nullptr;
        }
    }
    return nullptr;
}

bool CUDAKernel::ChooseMapping() {
    std::vector<int64_t> points;
    int runTimeX = -1;
    for (const CUDAKernelIndex& k : indexes_) {
        if (k.runTime)
            runTimeX = static_cast<int>(points.size());
        points.push_back(k.Points());
    }
    if (!MapThreads(points, Context().Options().GetThreadsPerBlock(), mapping_, runTimeX)) {
        const size_t at = mapping_.failedPosition >= 0 ? static_cast<size_t>(mapping_.failedPosition) : 0;
        indexes_[at].index->ReportError(kMsgCudaRegionTooLarge);
        return false;
    }
    // Thread offsets run from the lower bound whatever its sign; a negative
    // one is refused as the target has always done.
    const CUDAKernelIndex& x = indexes_[static_cast<size_t>(mapping_.xPosition)];
    if (x.lower < 0) {
        x.index->ReportError(kMsgNotSupported);
        return false;
    }
    return true;
}

std::string CUDAKernel::HostPointsText(const CUDAKernelIndex& x) {
    // A later stage of a reduction reduces what the blocks of the stage
    // before left.
    if (reduction_.stage > 1)
        return (*reduction_.blockCounts)[static_cast<size_t>(reduction_.stage - 2)];
    IndexBounds bounds;
    GetIndexBounds(x.index, bounds, 0);
    IndexBounds range;
    range.SetLower(static_cast<int32_t>(x.lower));
    range.SetUpperText(bounds.GetUpperText());
    return Generator().ExtentText(range);
}

void CUDAKernel::CheckGridAtRunTime(const std::string& kernelName, const std::string& blocksName) {
    // The later stages of a reduction count fewer blocks than the first.
    if (blocksName.empty() || reduction_.stage > 1)
        return;
    CodeGenerator& generator = Generator();
    generator.AddIfThenCompare(blocksName, kOpGreater, std::to_string(kMaxGridYZ), false);
    generator.AddCall(CodeGeneratorCCUDACommon::kCheckFunction,
                      {"cudaErrorInvalidConfiguration", "\"" + kernelName + "\""});
    generator.AddEndIf();
}

std::vector<std::string> CUDAKernel::GridTexts(const std::string& blocksName) const {
    std::vector<std::string> texts;
    for (size_t i = 0; i < mapping_.grid.size(); ++i)
        texts.push_back(i == 0 && mapping_.blocks > 0 ? blocksName : std::to_string(mapping_.grid[i]));
    return texts;
}

bool CUDAKernel::Generate() {
    CodeGenerator& generator = Generator();
    OutPrgFunction* function = FindEnclosingFunction();
    CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(function);
    assert(steps && "kernels are formed in the functions of the CUDA family");
    bool result = true;
    std::vector<CUDAOperatorSteps*> operators;
    for (Group& group : MutableGroups())
        for (std::unique_ptr<OutPrgExecItem>& item : group) {
            // The exact type: a cast would search the class hierarchy.
            if (const OutPrgExecItem& current = *item; typeid(current) == typeid(PlannedOperator)) {
                std::unique_ptr<OutPrgOperator> op = NewOperator(item->AsObject()->GetSource());
                op->SetParent(this);
                item = std::move(op);
            }
            if (auto* op = item->AsObject()->AsCUDAOperatorSteps())
                operators.push_back(op);
        }
    // The kernels of an operator's reductions declare its host data once, in
    // the first.
    if (reduction_.stage == 0 || (reduction_.stage == 1 && reduction_.firstOfOperator))
        for (CUDAOperatorSteps* op : operators)
            result = op->HostAllocations() && result;
    const CommandPosition prologue = generator.MarkInsertPoint();
    const CommandPosition launch = generator.MarkInsertPoint();
    releaseMark_ = generator.MarkInsertPoint();

    // The kernel stands before the host unit that launches it.
    generator.PushInsertPoint(generator.GetInsertPoint());
    const CommandPosition declarations = generator.MarkInsertPoint();
    generator.AddComment("Begin CUDA kernel");
    // A kernel of scalar assignments alone runs one thread.
    const bool noIndex = indexes_.empty();
    if (noIndex) {
        mapping_ = CUDAThreadMapping();
        mapping_.grid.push_back(1);
    } else if (!ChooseMapping()) {
        generator.PopInsertPoint();
        return false;
    }
    const std::string name = function->MakeUniqueName("kernel" + std::to_string(number_));
    const CUDAKernelIndex x =
        noIndex ? CUDAKernelIndex{nullptr, 1, 1} : indexes_[static_cast<size_t>(mapping_.xPosition)];
    const std::string xName = noIndex ? std::string() : ThreadLocal(x);
    const std::string blockName = function->MakeUniqueName((noIndex ? std::string("noIndex") : xName) + "_" + name);
    blockName_ = blockName;
    generator.AddConstant(blockName, std::to_string(mapping_.blockSize), kTypeCodeInteger);
    // Points counted at run time reach the kernel as its parameter.
    const std::string hostPoints = x.runTime ? HostPointsText(x) : std::to_string(x.Points());
    pointsText_ = x.runTime ? function->MakeUniqueSourceName("points") : hostPoints;
    std::string blocksName;
    if (mapping_.blocks > 0) {
        blocksName = function->MakeUniqueName(blockName + "_Blocks");
        generator.AddConstant(blocksName, "(" + hostPoints + " + " + blockName + " - 1) / " + blockName,
                              kTypeCodeInteger);
        if (x.runTime && reduction_.blockCounts)
            (*reduction_.blockCounts)[static_cast<size_t>(reduction_.stage - 1)] = blocksName;
    } else if (x.runTime && reduction_.blockCounts) {
        // One block: the next stage, if any, reduces one point.
        (*reduction_.blockCounts)[static_cast<size_t>(reduction_.stage - 1)] = "1";
    }
    generator.AddStartKernel(name);
    // A kernel of an iteration's loop takes the arrays that alternate with
    // their shadows as parameters, in the places the step's parity gives.
    parity_.clear();
    CUDAIteration* iteration = LoopIteration();
    if (iteration)
        for (const CIterationVar* var : iteration->ParityVariables())
            for (const CVariableObject* variable : {var->GetVariable(), var->GetShadowVariable()}) {
                // Not yet the kernel's: the host names.
                const std::string parameter = function->LocalName(variable);
                if (!variable->GetDomain()) {
                    // A scalar comes as the address of its device copy.
                    parity_.emplace(variable, "*" + parameter);
                    generator.AddFormalVariable(TypeCodeOf(variable->GetType()), parameter, {}, kParamResult);
                    continue;
                }
                parity_.emplace(variable, parameter);
                generator.AddFormalVariable(TypeCodeOf(variable->GetType()), parameter,
                                            function->VariableBounds(variable), kParamLocal);
            }
    if (x.runTime)
        generator.AddFormalVariable(kTypeCodeInteger, pointsText_, {}, kParamIn);
    for (size_t i = 0; i < indexes_.size(); ++i) {
        const std::string local = ThreadLocal(indexes_[i]);
        std::string offset = "blockIdx." + std::string(1, mapping_.gridLetters[i]);
        if (static_cast<int>(i) == mapping_.xPosition)
            offset = mapping_.blocks > 0 ? "threadIdx.x + blockIdx.x*" + blockName : std::string("threadIdx.x");
        generator.AddVariable(kTypeCodeInteger, local, kStoragePlain, offset, true);
        declared_.insert(local);
    }
    // Threads past the x index's points in the last block do nothing; the
    // threads of a reduction all meet at its barriers and test the points
    // themselves.
    if (reduction_.stage == 0 && !noIndex)
        generator.AddIfThen(xName + " < " + pointsText_, false);
    // An operator names its target and an operand or two; the list of used
    // variables is sized once for most kernels.
    used_.reserve(2 * operators.size());
    steps->SetCurrentKernel(this);
    for (const Group& group : GetGroups())
        result = GenerateGroup(group) && result;
    steps->SetCurrentKernel(nullptr);
    if (reduction_.stage == 0 && !noIndex)
        generator.AddEndIf();
    generator.AddEndKernel();
    generator.AddComment("End CUDA kernel");
    generator.PopInsertPoint();

    generator.PushInsertPoint(declarations);
    const std::string partial = PartialOutput();
    if (!partial.empty()) {
        IndexBounds bounds;
        bounds.SetLower(1);
        bounds.SetUpper(static_cast<int32_t>(mapping_.blocks > 0 ? mapping_.blocks : 1));
        generator.AddVariable(TypeCodeOf(reduction_.node->GetType()), partial, kStorageDevice, std::string(), true,
                              {bounds});
    }
    const std::string value = ReductionValue();
    if (!value.empty())
        generator.AddVariable(TypeCodeOf(reduction_.node->GetType()), value, kStorageDevice, std::string(), true);
    // The flag that the exit test sets, in the last kernel of its reductions.
    // Exit tests lie in their iteration's own kernels alone: no other kernel
    // reads its operators' sources again.
    if (reduction_.WritesTarget() && GetParent()->GetKind() == kOutPrgIteration)
        for (const Group& group : GetGroups())
            for (const std::unique_ptr<OutPrgExecItem>& item : group)
                if (item->AsObject()->GetSource()->GetKind() == kKindExitCondition) {
                    auto* iteration = dynamic_cast<CUDAIteration*>(GetParent());
                    assert(iteration && "an exit condition is placed in its iteration's own kernels");
                    generator.AddVariable(kTypeCodeLogical, iteration->ExitFlagSymbol(), kStorageDevice, std::string(),
                                          true);
                }
    for (const UsedVariable& used : used_)
        steps->DeclareSymbol(*function, used.variable, *used.record, true);
    generator.PopInsertPoint();

    // The device copies the kernel reads must be current before the launch;
    // what it writes is current on the device alone after it.
    generator.PushInsertPoint(prologue);
    for (const UsedVariable& used : used_)
        steps->NeedOnDevice(*function, used.variable, *used.record);
    generator.PopInsertPoint();
    generator.PushInsertPoint(launch);
    generator.AddComment("Invoke CUDA kernel");
    std::vector<std::string> counted;
    if (x.runTime) {
        CheckGridAtRunTime(name, blocksName);
        counted.push_back(hostPoints);
    }
    if (parity_.empty()) {
        generator.AddInvokeKernel(name, GridTexts(blocksName), blockName, counted);
    } else {
        // The counter's odd steps write the variables and read the shadows,
        // the even steps the other way round.
        std::vector<std::string> odd;
        std::vector<std::string> even;
        for (const CIterationVar* var : iteration->ParityVariables()) {
            const std::string mine = DeviceAddress(*function, *steps, var->GetVariable());
            const std::string other = DeviceAddress(*function, *steps, var->GetShadowVariable());
            odd.insert(odd.end(), {mine, other});
            even.insert(even.end(), {other, mine});
        }
        odd.insert(odd.end(), counted.begin(), counted.end());
        even.insert(even.end(), counted.begin(), counted.end());
        generator.AddIfThenCompare(iteration->ParityCounter() + " % 2", kOpEqual, "0", false);
        generator.AddInvokeKernel(name, GridTexts(blocksName), blockName, even);
        generator.AddElse();
        generator.AddInvokeKernel(name, GridTexts(blocksName), blockName, odd);
        generator.AddEndIf();
    }
    for (const UsedVariable& used : used_) {
        steps->NoteDeviceUse(*function, *used.record);
        if (Writes(used.variable))
            steps->WrittenOnDevice(*function, used.variable, *used.record);
    }
    generator.PopInsertPoint();
    generated_ = true;
    return result;
}

bool CUDAKernel::Writes(const CVariableObject* variable) const {
    return written_.count(variable) != 0 || writtenShadows_.count(variable) != 0;
}
