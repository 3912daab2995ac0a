// Kernel formation: which planned items run on the device, and which of them
// share one kernel.
#include "outprog/CUDAVariant.h"

#include <algorithm>

#include "basic/CompilerContext.h"
#include "model/DomainObject.h"
#include "model/ExecutionPlan.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgOperatorParts.h"

namespace {

using operator_parts::IndexesOf;
using operator_parts::IsLoopIndex;

// Whether the kernel's text can reach the variable: a device copy of the
// same shape. Run-time extents, results passed by address and function
// results stay with the host.
bool DeviceReady(const CVariableObject* variable) {
    if (variable->IsFunctionResult())
        return false;
    const CDomainObject* domain = variable->GetDomain();
    if (!domain)
        return variable->GetParameterKind() != kParamResult;
    for (const CIndexObject* index : IndexesOf(domain))
        if (index->IsRunTimeSize())
            return false;
    return true;
}

bool HasSameIndex(const std::vector<CUDAKernelIndex>& indexes, const CVelixNamedObject& index) {
    return std::any_of(indexes.begin(), indexes.end(),
                       [&](const CUDAKernelIndex& k) { return IsSameIndex(*k.index, index); });
}

// Stops at what a thread of the kernel cannot compute: a call of a part or
// FUNCTION, the iteration counter (a host local), a reduction along a thread
// index, a variable without a device copy, and a read of what the kernel
// calculates anywhere but at the thread's own point.
class KernelChecker : public CFormulaVisitor {
public:
    KernelChecker(const std::vector<CUDAKernelIndex>& indexes, const std::set<const CVariableObject*>& written)
        : indexes_(indexes), written_(written) {}

    void VisitVariable(CFormulaVariable* node) override {
        if (const auto* variable = dynamic_cast<const CVariableObject*>(node->GetDeclaration())) {
            if (!DeviceReady(variable)) {
                Stop();
                return;
            }
            if (written_.count(variable) != 0 && !ReadAtOwnPoint(node, variable)) {
                Stop();
                return;
            }
        }
        CFormulaVisitor::VisitVariable(node);
    }
    void VisitFunction(CFormulaFunction* node) override {
        if (node->GetKind() == kKindFormulaFunction) {
            Stop();
            return;
        }
        CFormulaVisitor::VisitFunction(node);
    }
    void VisitIterationIndex(CIterationIndex* index) override { Stop(); }
    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        for (const CIndexObject* index : IndexesOf(node->GetDomain())) {
            if (HasSameIndex(indexes_, *index)) {
                Stop();
                return;
            }
        }
        CFormulaVisitor::VisitReductionFunction(node);
    }

private:
    bool ReadAtOwnPoint(CFormulaVariable* node, const CVariableObject* variable) const {
        const CDomainObject* domain = variable->GetDomain();
        if (!domain)
            return false;
        for (const CUDAKernelIndex& k : indexes_)
            if (!domain->HasIndex(*k.index))
                return false;
        CVelixObject::ChildIterator it;
        return node->FirstIndexCondition(it) == nullptr;
    }

    const std::vector<CUDAKernelIndex>& indexes_;
    const std::set<const CVariableObject*>& written_;
};

void Calculated(const COperator* op, std::set<const CVariableObject*>& variables) {
    ExecutionPlan::VariableList list;
    ExecutionPlan::DomainList domains;
    op->GetCalculated(list, domains);
    variables.insert(list.begin(), list.end());
}

bool AllDeviceReady(const COperator* op) {
    ExecutionPlan::VariableList variables;
    ExecutionPlan::DomainList domains;
    op->GetUsed(variables, domains);
    op->GetCalculated(variables, domains);
    return std::all_of(variables.begin(), variables.end(), DeviceReady);
}

}  // namespace

CUDAPlacement ClassifyItem(CVelixObject* object, std::vector<CUDAKernelIndex>& indexes,
                           const std::set<const CVariableObject*>& written, int64_t threads) {
    // INPUT, OUTPUT, iterations and blocks run on the host; so do COMPUTE
    // calls, which reach parts and externals of the host.
    auto* assume = DynCast<COperatorAssume>(object);
    if (!assume || assume->GetCompute() || !assume->GetFormula() || assume->GetDomains().size() != 1)
        return CUDAPlacement::kHost;
    CVariableRef* target = assume->GetTarget();
    if (!target || !target->IsVariable() || !target->GetVariable() || !target->GetVariable()->GetDomain())
        return CUDAPlacement::kHost;
    if (!AllDeviceReady(assume))
        return CUDAPlacement::kHost;
    CDomainObject* domain = assume->GetDomains().front();
    std::vector<CIndexObject*> loops;
    for (CIndexObject* index : IndexesOf(domain)) {
        if (index->IsRunTimeSize())
            return CUDAPlacement::kHost;
        if (IsLoopIndex(index))
            loops.push_back(index);
    }
    if (loops.empty())
        return CUDAPlacement::kHost;

    std::vector<CUDAKernelIndex> trial = indexes;
    std::vector<CIndexObject*> unmatched;
    bool matched = false;
    for (CIndexObject* index : loops) {
        auto same = std::find_if(trial.begin(), trial.end(),
                                 [&](const CUDAKernelIndex& k) { return IsSameIndex(*k.index, *index); });
        if (same == trial.end()) {
            unmatched.push_back(index);
            continue;
        }
        same->lower = std::min<int64_t>(same->lower, index->GetLower());
        same->upper = std::max<int64_t>(same->upper, index->GetUpper());
        matched = true;
    }
    // An operator along none of an open kernel's indexes starts a kernel of its own.
    if (!trial.empty() && !matched)
        return CUDAPlacement::kHost;
    if (trial.empty()) {
        // The largest indexes become threads; a third one only when it fits a
        // block, the others stay loops inside the thread.
        std::stable_sort(unmatched.begin(), unmatched.end(),
                         [](const CIndexObject* a, const CIndexObject* b) { return a->GetSize() > b->GetSize(); });
        for (CIndexObject* index : unmatched) {
            if (trial.size() == 3)
                break;
            if (trial.size() == 2 && index->GetSize() > threads)
                continue;
            trial.push_back(CUDAKernelIndex{index, index->GetLower(), index->GetUpper()});
        }
    }

    // The operator's own target counts as calculated: a read of it at
    // another point needs the points in order.
    std::set<const CVariableObject*> calculated = written;
    Calculated(assume, calculated);
    KernelChecker checker(trial, calculated);
    checker.Visit(assume->GetFormula());
    for (const CDomainObject* d = domain; d && !checker.IsStopped(); d = d->GetParentDomain()) {
        std::vector<CFormula*> conditions;
        d->GetConditions(conditions);
        for (CFormula* condition : conditions)
            checker.Visit(condition);
    }
    if (checker.IsStopped())
        return CUDAPlacement::kHost;
    indexes = std::move(trial);
    return CUDAPlacement::kDevice;
}

bool FormKernels(OutPrgExecScope& out, CExecScopeObject* source) {
    const int64_t threads = out.Context().Options().GetThreadsPerBlock();
    bool result = true;
    CUDAKernel* kernel = nullptr;
    std::vector<CUDAKernelIndex> indexes;
    std::set<const CVariableObject*> written;
    const auto closeKernel = [&] {
        kernel = nullptr;
        indexes.clear();
        written.clear();
    };
    const auto hostItem = [&](CVelixObject* object) {
        out.OpenGroup();
        result = out.BuildItem(object) && result;
    };
    const auto isHost = [&](CVelixObject* object) {
        std::vector<CUDAKernelIndex> none;
        return ClassifyItem(object, none, {}, threads) == CUDAPlacement::kHost;
    };
    for (const ExecutionPlan::Group& planGroup : source->GetPlan().GetGroups()) {
        // The items of one group read nothing of each other: they may go in
        // any order, so each kernel takes every item of the group that fits it.
        std::vector<CVelixObject*> pending(planGroup.begin(), planGroup.end());
        while (!pending.empty()) {
            if (!kernel) {
                // No kernel is open: the host items go first, and BOUNDARY
                // and INITIAL scopes, before which the loop head of an
                // iteration stands, so that no kernel spans it.
                for (auto it = pending.begin(); it != pending.end();) {
                    const int kind = (*it)->GetKind();
                    if (kind == kKindBoundary || kind == kKindInitial || isHost(*it)) {
                        hostItem(*it);
                        it = pending.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            for (auto it = pending.begin(); it != pending.end();) {
                std::vector<CUDAKernelIndex> trial = indexes;
                if (ClassifyItem(*it, trial, written, threads) == CUDAPlacement::kHost) {
                    ++it;
                    continue;
                }
                if (!kernel) {
                    kernel = new CUDAKernel();
                    kernel->SetParent(&out);
                    out.OpenGroup();
                    out.AddItem(kernel);
                }
                kernel->AddPlanItem(*it, trial);
                indexes = std::move(trial);
                Calculated(Cast<COperator>(*it), written);
                it = pending.erase(it);
            }
            // What is left needs the kernel's results or indexes of its own.
            if (!pending.empty())
                closeKernel();
        }
    }
    return result;
}
