#include "outprog/CUDACommon.h"

#include <cassert>

#include "codegen/CodeGenerator.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/VariableObject.h"
#include "outprog/CUDAKernel.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgProgram.h"

CUDAFunctionSteps::DeviceNames& CUDAFunctionSteps::Device(OutPrgFunction& function, const CVariableObject* variable) {
    auto found = devices_.find(variable);
    if (found != devices_.end())
        return found->second;
    // The host name, not the device one that a kernel being generated asks.
    CUDAKernel* kernel = currentKernel_;
    currentKernel_ = nullptr;
    const std::string host = function.LocalName(variable);
    currentKernel_ = kernel;
    DeviceNames names;
    // The symbol is a file-level name that no local of the unit may hide.
    OutPrgProgram* program = function.GetProgramObject();
    do {
        names.symbol = program->MakeUniqueName(host + "_dev");
    } while (function.MakeUniqueName(names.symbol) != names.symbol);
    if (variable->GetDomain())
        names.pointer = function.MakeUniqueName(host + "_ptr");
    return devices_.emplace(variable, names).first->second;
}

void CUDAFunctionSteps::DeclareDevicePointer(OutPrgFunction& function, const CVariableObject* variable,
                                             const BoundsList& bounds) {
    DeviceNames& names = Device(function, variable);
    if (names.pointerDeclared)
        return;
    names.pointerDeclared = true;
    deviceArrays_.push_back(variable);
    function.Generator().AddVariablePtr(TypeCodeOf(variable->GetType()), names.pointer, kStorageChosen, "NULL", false,
                                        bounds);
}

bool CUDAFunctionSteps::KernelLocalName(const CVelixNamedObject* object, std::string& text) {
    const auto* variable = dynamic_cast<const CVariableObject*>(object);
    if (!currentKernel_ || !variable)
        return false;
    text += currentKernel_->UseVariable(variable);
    return true;
}

bool CUDAFunctionSteps::KernelIntegerOnce(OutPrgFunction& function, const CVelixNamedObject* object, bool& declared) {
    if (!currentKernel_)
        return false;
    declared = currentKernel_->DeclareIntegerOnce(function.LocalName(object));
    return true;
}

void CUDAFunctionSteps::EmitReleases(OutPrgFunction& function) {
    CodeGenerator& generator = function.Generator();
    for (const CVariableObject* variable : deviceArrays_) {
        const std::string& pointer = devices_[variable].pointer;
        generator.AddIfThenCompare(pointer, kOpNotEqual, "NULL", false);
        generator.AddDeallocate(pointer, false);
        generator.AddEndIf();
    }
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
    // An operator over part of the kernel's range guards its own points.
    if (index->GetLower() > thread->lower || index->GetUpper() < thread->upper) {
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
