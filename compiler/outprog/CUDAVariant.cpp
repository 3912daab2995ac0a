// Kernel formation: which planned items run on the device, and which of them
// share one kernel.
#include "outprog/CUDAVariant.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "basic/CompilerContext.h"
#include "codegen/CodeGenerator.h"
#include "model/CallSite.h"
#include "model/DomainObject.h"
#include "model/ExecutionPlan.h"
#include "model/ExternalPart.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgOperatorParts.h"

namespace {

using operator_parts::CollectConditions;
using operator_parts::FindByName;
using operator_parts::HasConditions;
using operator_parts::IndexesOf;
using operator_parts::IsLoopIndex;

// An index whose upper bound only the run knows: one sized at run time, or
// a range of a domain derived from one, D / i = 3 .. n, whose number is a
// placeholder.
bool IsRunTimeIndex(const CIndexObject* index) {
    return index->IsRunTimeSize() || ReadsVariable(index->GetUpperBound());
}

// An index whose lower bound only the run knows: the threads cannot count
// from it.
bool HasRunTimeLower(const CIndexObject* index) { return ReadsVariable(index->GetLowerBound()); }

// Whether the kernel's text can reach a variable: a device copy of the same
// shape. Results passed by address and function results stay with the host.
// An array sized at run time is a parameter that the unit reaches through
// its index macro, which needs the extents but the first as numbers in
// device code: only the first may be sized at run time.
//
// Forming asks this again of every variable an item reads at each try. The
// answer is read from the variable each time: a table of answers would miss
// the caches once for every variable it meets, besides the variable itself.
class ReadyVariables {
public:
    bool operator()(const CVariableObject* variable) {
        if (variable->IsFunctionResult())
            return false;
        const CDomainObject* domain = variable->GetDomain();
        if (!domain)
            return variable->GetParameterKind() != kParamResult;
        indexes_.clear();
        domain->GetIndexes(indexes_);
        for (const CIndexObject* index : indexes_)
            if (index->IsRunTimeSize() && (!variable->IsParameter() || indexes_.size() > 4))
                return false;
        return true;
    }
    // Whether every variable the operator reads or calculates has a device
    // copy. The lists are kept from one operator to the next: forming asks
    // this of every operator, and each list would be allocated anew.
    bool AllOf(const COperator* op) {
        variables_.clear();
        domains_.clear();
        op->GetUsed(variables_, domains_);
        op->GetCalculated(variables_, domains_);
        return std::all_of(variables_.begin(), variables_.end(), [&](const CVariableObject* v) { return (*this)(v); });
    }

private:
    // The lists are kept from one question to the next.
    std::vector<CIndexObject*> indexes_;
    ExecutionPlan::VariableList variables_;
    ExecutionPlan::DomainList domains_;
};

// The text of a run-time upper bound, which tells two such ranges apart.
std::string RunTimeUpper(const CIndexObject* index) {
    std::string text;
    if (IsRunTimeIndex(index))
        index->GetUpperBound()->Evaluate(PlainFormulaText(kLanguageC)).GetText(text);
    return text;
}

// The text of a lower bound that reads a variable.
std::string RunTimeLower(const CIndexObject* index) {
    std::string text;
    if (HasRunTimeLower(index))
        index->GetLowerBound()->Evaluate(PlainFormulaText(kLanguageC)).GetText(text);
    return text;
}

bool HasSameIndex(const std::vector<CUDAKernelIndex>& indexes, const CVelixNamedObject& index) {
    return std::any_of(indexes.begin(), indexes.end(),
                       [&](const CUDAKernelIndex& k) { return IsSameIndex(*k.index, index); });
}

// Stops at what a thread of the kernel cannot compute: a call of a part, a
// FUNCTION or an external function that is not PLAIN, the iteration counter
// (a host local), a reduction along a thread index, a variable without a
// device copy, and a read of what the kernel calculates anywhere but at the
// thread's own point.
class KernelChecker : public CFormulaVisitor {
public:
    // `own`, when given, is what the checked operator itself calculates,
    // read like what the kernel's earlier operators wrote.
    KernelChecker(ReadyVariables& ready, const std::vector<CUDAKernelIndex>& indexes,
                  const std::set<const CVariableObject*>& written, const ExecutionPlan::VariableList* own = nullptr)
        : ready_(ready), indexes_(indexes), written_(written), own_(own) {}
    // The first thread reads the scalars that the kernel's earlier scalar
    // operators wrote: it wrote them itself.
    void AllowWrittenScalars() { writtenScalars_ = true; }
    // Reductions whose values earlier kernels compute: the thread reads the
    // value alone.
    void SetComputed(const std::vector<CFormulaReductionFunction*>* computed) { computed_ = computed; }
    // Reductions that kernels of their own compute in stages, whose threads
    // run along a range sized at run time.
    void SetStaged(const std::vector<CFormulaReductionFunction*>* staged) { staged_ = staged; }

    void VisitVariable(CFormulaVariable* node) override {
        if (const auto* variable = DynCast<CVariableObject>(node->GetDeclaration())) {
            if (!ready_(variable)) {
                Stop();
                return;
            }
            const bool ownScalar = writtenScalars_ && !variable->GetDomain();
            const bool written = written_.count(variable) != 0 || IsOwn(variable);
            if (written && !ownScalar && !ReadAtOwnPoint(node, variable)) {
                Stop();
                return;
            }
        }
        CFormulaVisitor::VisitVariable(node);
    }
    void VisitFunction(CFormulaFunction* node) override {
        // A PLAIN EXTERNAL FUNCTION is device code too; no other function is.
        const auto* external = DynCast<CExternalFunction>(node->GetCallee());
        if (node->GetKind() == kKindFormulaFunction && !(external && external->IsPlain())) {
            Stop();
            return;
        }
        // The function reads an array passed to it at any point: the array
        // must be whole and not written by this kernel.
        CVelixObject::ChildIterator it;
        for (CActualParameter* argument = node->FirstArgument(it); argument; argument = node->NextArgument(it)) {
            if (argument->GetDomain() && !IsUnwrittenWholeArray(argument)) {
                Stop();
                return;
            }
        }
        CFormulaVisitor::VisitFunction(node);
    }
    void VisitIterationIndex(CIterationIndex* index) override { Stop(); }
    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        if (computed_ && std::find(computed_->begin(), computed_->end(), node) != computed_->end())
            return;
        const bool staged = staged_ && std::find(staged_->begin(), staged_->end(), node) != staged_->end();
        for (const CIndexObject* index : IndexesOf(node->GetDomain())) {
            // A loop of the thread would read a run-time bound of the host.
            if (HasSameIndex(indexes_, *index) || HasRunTimeLower(index) || (IsRunTimeIndex(index) && !staged)) {
                Stop();
                return;
            }
        }
        CFormulaVisitor::VisitReductionFunction(node);
        // The thread tests the reduction domain's conditions at each point:
        // they read like the argument does.
        VisitConditions(node->GetDomain());
    }
    // A COMPUTE of a PLAIN EXTERNAL PART in a kernel: its RESULT arguments
    // are elements at the thread's own point, an array passed whole is read
    // and not written by the kernel, and the others read as formulas do.
    void VisitCallArguments(const COperatorCompute& call) {
        CVelixObject::ChildIterator it;
        for (CActualParameter* argument = call.FirstActualParameter(it); argument && !IsStopped();
             argument = call.NextActualParameter(it)) {
            if (argument->GetParameterKind() == kParamResult) {
                auto* reference = DynCast<CFormulaVariable>(argument->GetFormula());
                const auto* variable = reference ? DynCast<CVariableObject>(reference->GetDeclaration()) : nullptr;
                if (argument->GetDomain() || !variable || !ready_(variable) || !ReadAtOwnPoint(reference, variable))
                    Stop();
                continue;
            }
            if (argument->GetDomain()) {
                if (!IsUnwrittenWholeArray(argument))
                    Stop();
                continue;
            }
            Visit(argument->GetFormula());
        }
    }
    void VisitConditions(const CDomainObject* domain) {
        for (const CDomainObject* d = domain; d && !IsStopped(); d = d->GetParentDomain()) {
            std::vector<CFormula*> conditions;
            d->GetConditions(conditions);
            for (CFormula* condition : conditions)
                Visit(condition);
        }
    }

private:
    bool IsUnwrittenWholeArray(CActualParameter* argument) const {
        auto* reference = DynCast<CFormulaVariable>(argument->GetFormula());
        const auto* variable = reference ? DynCast<CVariableObject>(reference->GetDeclaration()) : nullptr;
        CVelixObject::ChildIterator it;
        if (!variable || !variable->GetDomain() || !ready_(variable) || reference->FirstIndexCondition(it))
            return false;
        if (argument->GetDomain()->Compare(variable->GetDomain(), false, false) != kRelationEqual)
            return false;
        return written_.count(variable) == 0 && !IsOwn(variable);
    }
    // The operator calculates one variable or a few: a list beats a set.
    bool IsOwn(const CVariableObject* variable) const {
        return own_ && std::find(own_->begin(), own_->end(), variable) != own_->end();
    }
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

    ReadyVariables& ready_;
    const std::vector<CUDAKernelIndex>& indexes_;
    const std::set<const CVariableObject*>& written_;
    const ExecutionPlan::VariableList* own_;
    const std::vector<CFormulaReductionFunction*>* computed_ = nullptr;
    const std::vector<CFormulaReductionFunction*>* staged_ = nullptr;
    bool writtenScalars_ = false;
};

// The variables a formula reads.
class ReadCollector : public CFormulaVisitor {
public:
    void VisitVariable(CFormulaVariable* node) override {
        if (const auto* variable = DynCast<CVariableObject>(node->GetDeclaration()))
            variables.insert(variable);
        CFormulaVisitor::VisitVariable(node);
    }
    std::set<const CVariableObject*> variables;
};

void Calculated(const COperator* op, std::set<const CVariableObject*>& variables) {
    ExecutionPlan::VariableList list;
    ExecutionPlan::DomainList domains;
    op->GetCalculated(list, domains);
    variables.insert(list.begin(), list.end());
}

class ReductionCollector : public CFormulaVisitor {
public:
    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        nodes.push_back(node);
        CFormulaVisitor::VisitReductionFunction(node);
    }
    std::vector<CFormulaReductionFunction*> nodes;
};

// The reductions of a formula that no other reduction holds.
class OuterReductionCollector : public CFormulaVisitor {
public:
    void VisitReductionFunction(CFormulaReductionFunction* node) override { nodes.push_back(node); }
    std::vector<CFormulaReductionFunction*> nodes;
};

// Whether the first index has more points than the second; one sized at
// run time has more than any other.
bool HasMorePoints(const CIndexObject* a, const CIndexObject* b) {
    if (IsRunTimeIndex(a) != IsRunTimeIndex(b))
        return IsRunTimeIndex(a);
    return a->GetSize() > b->GetSize();
}

// The reduction's index with the most points, which the threads run along.
CIndexObject* ReductionThreadIndex(CFormulaReductionFunction* node) {
    CIndexObject* best = nullptr;
    for (CIndexObject* index : IndexesOf(node->GetDomain()))
        if (IsLoopIndex(index) && (!best || HasMorePoints(index, best)))
            best = index;
    return best;
}

// The most points of a range sized at run time: what a grid covers.
int64_t RunTimePoints(int64_t threads) { return threads * CompilerContext::GetMaxGridDimension(); }

}  // namespace

namespace {

// A formula without reductions that a kernel's first thread can compute
// after the kernel's earlier operators.
bool IsFirstThreadFormula(CFormula* formula, const std::vector<CUDAKernelIndex>& indexes,
                          const std::set<const CVariableObject*>& written, ReadyVariables& ready) {
    ReductionCollector collector;
    collector.Visit(formula);
    if (!collector.nodes.empty())
        return false;
    KernelChecker checker(ready, indexes, written);
    checker.AllowWrittenScalars();
    checker.Visit(formula);
    return !checker.IsStopped();
}

// A scalar assignment without reductions that a kernel's first thread can
// compute; an iteration's scalars too, whose shadows take their values on
// the device at the end of each step.
bool IsDeviceScalarAssignment(CVelixObject* object, const std::vector<CUDAKernelIndex>& indexes,
                              const std::set<const CVariableObject*>& written, ReadyVariables& ready) {
    auto* assume = DynCast<COperatorAssume>(object);
    if (!assume || assume->GetCompute() || !assume->GetFormula() || !assume->GetDomains().empty())
        return false;
    CVariableRef* target = assume->GetTarget();
    const CVariableObject* variable = target && target->IsVariable() ? target->GetVariable() : nullptr;
    if (!variable || variable->GetDomain() || !ready(variable) || !ready.AllOf(assume))
        return false;
    return IsFirstThreadFormula(assume->GetFormula(), indexes, written, ready);
}

// An exit test without reductions that sets the iteration's exit flag in
// the kernel's first thread; the host reads the flag after each step.
bool IsDeviceExitTest(CVelixObject* object, const std::vector<CUDAKernelIndex>& indexes,
                      const std::set<const CVariableObject*>& written, ReadyVariables& ready) {
    auto* exit = DynCast<CExitCondition>(object);
    if (!exit || !exit->GetFormula() || !ready.AllOf(exit))
        return false;
    return IsFirstThreadFormula(exit->GetFormula(), indexes, written, ready);
}

}  // namespace

bool SameExtents(const CDomainObject* a, const CDomainObject* b) {
    if (a == b)
        return true;
    if (!a || !b || a->Compare(b, false, true) != kRelationEqual)
        return false;
    // The comparison takes ranges whose bounds only the run knows by their
    // lower values alone: their bound texts tell whether they are the same.
    const std::vector<CIndexObject*> theirs = IndexesOf(b);
    for (const CIndexObject* x : IndexesOf(a)) {
        const auto y = std::find_if(theirs.begin(), theirs.end(),
                                    [&](const CIndexObject* index) { return IsSameIndexName(*x, *index); });
        if (y == theirs.end() || IsRunTimeIndex(x) != IsRunTimeIndex(*y) || RunTimeUpper(x) != RunTimeUpper(*y) ||
            HasRunTimeLower(x) != HasRunTimeLower(*y) || RunTimeLower(x) != RunTimeLower(*y))
            return false;
    }
    return true;
}

std::vector<int64_t> ReductionStagePoints(int64_t points, int64_t threads) {
    assert(threads >= 2 && "each stage leaves fewer partial results than it reduces");
    std::vector<int64_t> stages{points};
    while (threads >= 2 && stages.back() > threads)
        stages.push_back((stages.back() + threads - 1) / threads);
    return stages;
}

namespace {

// Whether kernels can compute the reduction in stages; its domain's
// conditions go through `checker`.
bool KernelsReduce(CFormulaReductionFunction* node, int64_t threads, KernelChecker& checker) {
    const CDomainObject* domain = node->GetDomain();
    if (!domain)
        return false;
    const CIndexObject* x = ReductionThreadIndex(node);
    if (!x || (!IsRunTimeIndex(x) && x->GetSize() >= RunTimePoints(threads)))
        return false;
    // A block of one thread combines nothing: its stages would leave as many
    // partial results as they reduce, and never end.
    if (threads < 2)
        return false;
    // Thread numbers count from a lower bound of 0 or more (a range widened
    // by LEFT may start below): the host reduces the others.
    if (x->GetLower() < 0)
        return false;
    // The threads run along one index sized at run time; the others are
    // loops of each thread, whose bounds must be numbers.
    for (const CIndexObject* index : IndexesOf(domain))
        if (HasRunTimeLower(index) || (IsRunTimeIndex(index) && index != x))
            return false;
    // A reduction inside the argument is a loop of the thread, which must not
    // run along the thread's own index.
    ReductionCollector inner;
    CVelixObject::ChildIterator it;
    for (CActualParameter* argument = node->FirstArgument(it); argument; argument = node->NextArgument(it))
        inner.Visit(argument->GetFormula());
    for (CFormulaReductionFunction* nested : inner.nodes)
        if (nested != node && FindByName(IndexesOf(nested->GetDomain()), x))
            return false;
    // The conditions of the domain are computed by the threads too.
    std::vector<CFormula*> conditions;
    std::vector<bool> negations;
    CollectConditions(domain, conditions, negations);
    for (CFormula* condition : conditions)
        checker.Visit(condition);
    return true;
}

std::vector<CFormulaReductionFunction*> DeviceReductions(CVelixObject* object, int64_t threads, ReadyVariables& ready) {
    CFormula* formula = nullptr;
    if (auto* exit = DynCast<CExitCondition>(object)) {
        // The last stage sets the iteration's exit flag on the device.
        if (!exit->GetFormula() || !ready.AllOf(exit))
            return {};
        formula = exit->GetFormula();
    } else {
        auto* assume = DynCast<COperatorAssume>(object);
        if (!assume || assume->GetCompute() || !assume->GetFormula() || !assume->GetDomains().empty())
            return {};
        CVariableRef* target = assume->GetTarget();
        const CVariableObject* variable = target && target->IsVariable() ? target->GetVariable() : nullptr;
        if (!variable || variable->GetDomain() || !ready(variable) || !ready.AllOf(assume))
            return {};
        formula = assume->GetFormula();
    }
    OuterReductionCollector collector;
    collector.Visit(formula);
    if (collector.nodes.empty())
        return {};
    const std::vector<CUDAKernelIndex> noIndexes;
    const std::set<const CVariableObject*> noneWritten;
    KernelChecker checker(ready, noIndexes, noneWritten);
    checker.SetStaged(&collector.nodes);
    checker.Visit(formula);
    for (CFormulaReductionFunction* node : collector.nodes)
        if (!KernelsReduce(node, threads, checker))
            return {};
    if (checker.IsStopped())
        return {};
    return collector.nodes;
}

std::vector<CFormulaReductionFunction*> HoistedReductions(CVelixObject* object, int64_t threads,
                                                          ReadyVariables& ready) {
    auto* assume = DynCast<COperatorAssume>(object);
    if (!assume || assume->GetCompute() || !assume->GetFormula() || assume->GetDomains().size() != 1)
        return {};
    CVariableRef* target = assume->GetTarget();
    if (!target || !target->IsVariable() || !target->GetVariable() || !target->GetVariable()->GetDomain())
        return {};
    // Most assignments have no reductions: that is the cheap test.
    OuterReductionCollector collector;
    collector.Visit(assume->GetFormula());
    if (collector.nodes.empty() || !ready.AllOf(assume))
        return {};
    std::vector<CIndexObject*> loops;
    std::vector<CIndexObject*> fixed;
    for (CIndexObject* index : IndexesOf(assume->GetDomains().front()))
        (IsLoopIndex(index) ? loops : fixed).push_back(index);
    std::set<const CVariableObject*> calculated;
    Calculated(assume, calculated);
    std::vector<CFormulaReductionFunction*> hoisted;
    const std::vector<CUDAKernelIndex> noIndexes;
    const std::set<const CVariableObject*> noneWritten;
    for (CFormulaReductionFunction* node : collector.nodes) {
        if (!node->GetDomain())
            return {};
        const std::vector<CIndexObject*> own = IndexesOf(node->GetDomain());
        // Reductions along none of the operator's indexes are loops of each thread.
        if (std::none_of(loops.begin(), loops.end(), [&](CIndexObject* index) { return FindByName(own, index); }))
            continue;
        // The reduction binds every index of the operator, so its value is
        // the same at every point; it must not read what the operator writes,
        // which the host loop would see change from point to point.
        if (!std::all_of(loops.begin(), loops.end(), [&](CIndexObject* index) { return FindByName(own, index); }))
            return {};
        // Nor may it read the operator's single points that it does not bind:
        // the kernel that reduces knows none of the operator's indexes.
        if (std::any_of(fixed.begin(), fixed.end(), [&](CIndexObject* index) { return !FindByName(own, index); }))
            return {};
        ReadCollector reads;
        reads.Visit(node);
        std::vector<CFormula*> conditions;
        std::vector<bool> negations;
        CollectConditions(node->GetDomain(), conditions, negations);
        for (CFormula* condition : conditions)
            reads.Visit(condition);
        KernelChecker checker(ready, noIndexes, noneWritten);
        const std::vector<CFormulaReductionFunction*> staged{node};
        checker.SetStaged(&staged);
        checker.Visit(node);
        if (!KernelsReduce(node, threads, checker) || checker.IsStopped())
            return {};
        for (const CVariableObject* variable : reads.variables)
            if (calculated.count(variable) != 0)
                return {};
        hoisted.push_back(node);
    }
    return hoisted;
}

// Where a planned item runs: in a kernel with other items, on the host, or
// as a reduction in kernels of its own.
enum class CUDAPlacement { kDevice, kHost, kReduction };

// A planned item waiting for its place, with what forming kernels has asked
// of it so far: each try against a kernel asks again, and the answers that
// depend on the item alone are kept beside it until it is placed.
struct PendingItem {
    explicit PendingItem(CVelixObject* planned) : object(planned) {}

    CVelixObject* object;
    std::optional<std::vector<CFormulaReductionFunction*>> device;
    std::optional<std::vector<CFormulaReductionFunction*>> hoisted;
    std::optional<bool> ready;
    std::optional<bool> host;
    // Once the kernels of its hoisted reductions are formed: the values they
    // leave, which the item's own kernel reads.
    std::shared_ptr<CUDAKernel::ReductionValues> hoistedValues;
};

// What forming a scope's kernels asks of its items: each answer is kept
// beside its item, and the lists that the questions fill are kept here.
class ItemAnswers {
public:
    explicit ItemAnswers(int64_t threads) : threads_(threads) {}

    int64_t Threads() const { return threads_; }
    ReadyVariables& Ready() { return ready_; }
    const std::vector<CFormulaReductionFunction*>& DeviceReductions(PendingItem& item) {
        if (!item.device)
            item.device = ::DeviceReductions(item.object, threads_, ready_);
        return *item.device;
    }
    const std::vector<CFormulaReductionFunction*>& HoistedReductions(PendingItem& item) {
        if (!item.hoisted)
            item.hoisted = ::HoistedReductions(item.object, threads_, ready_);
        return *item.hoisted;
    }
    bool AllDeviceReady(PendingItem& item, COperator* op) {
        if (!item.ready)
            item.ready = ready_.AllOf(op);
        return *item.ready;
    }
    // Whether the item runs on the host when no kernel is open.
    bool OnHostAlone(PendingItem& item);

    // The lists a try of an item against a kernel fills, kept from one try
    // to the next: forming tries every item, and would allocate each anew.
    struct TryLists {
        std::vector<CIndexObject*> loops;
        std::vector<CIndexObject*> unmatched;
        std::vector<CUDAKernelIndex> trial;
        ExecutionPlan::VariableList calculated;
        ExecutionPlan::DomainList calculatedDomains;
    };
    TryLists& Lists() { return lists_; }

private:
    int64_t threads_;
    ReadyVariables ready_;
    TryLists lists_;
};

// Whether a COMPUTE calls a part declared PLAIN EXTERNAL where it stands.
bool CallsPlainExternal(const COperatorAssume& assume, const COperatorCompute& call) {
    const CScopeObject* scope = assume.GetOwner();
    const char* name = call.GetName();
    return scope && name && scope->IsPlainExternal(name);
}

CUDAPlacement Classify(PendingItem& item, std::vector<CUDAKernelIndex>& indexes,
                       const std::set<const CVariableObject*>& written, ItemAnswers& answers) {
    CVelixObject* object = item.object;
    const int64_t threads = answers.Threads();
    if (!answers.DeviceReductions(item).empty())
        return CUDAPlacement::kReduction;
    if (IsDeviceScalarAssignment(object, indexes, written, answers.Ready()) ||
        IsDeviceExitTest(object, indexes, written, answers.Ready()))
        return CUDAPlacement::kDevice;
    // INPUT, OUTPUT, iterations and blocks run on the host; so do COMPUTE
    // calls, which reach parts and externals of the host, but those of a
    // PLAIN EXTERNAL PART, which is device code too.
    auto* assume = DynCast<COperatorAssume>(object);
    if (!assume || assume->GetDomains().size() != 1)
        return CUDAPlacement::kHost;
    const COperatorCompute* call = assume->GetCompute();
    if (call) {
        if (!CallsPlainExternal(*assume, *call))
            return CUDAPlacement::kHost;
    } else {
        CVariableRef* target = assume->GetTarget();
        if (!assume->GetFormula() || !target || !target->IsVariable() || !target->GetVariable() ||
            !target->GetVariable()->GetDomain())
            return CUDAPlacement::kHost;
    }
    if (!answers.AllDeviceReady(item, assume))
        return CUDAPlacement::kHost;
    CDomainObject* domain = assume->GetDomains().front();
    ItemAnswers::TryLists& lists = answers.Lists();
    std::vector<CIndexObject*>& loops = lists.loops;
    loops.clear();
    if (domain)
        domain->GetIndexes(loops);
    loops.erase(std::remove_if(loops.begin(), loops.end(), [](CIndexObject* index) { return !IsLoopIndex(index); }),
                loops.end());
    if (loops.empty())
        return CUDAPlacement::kHost;

    std::vector<CUDAKernelIndex>& trial = lists.trial;
    trial = indexes;
    std::vector<CIndexObject*>& unmatched = lists.unmatched;
    unmatched.clear();
    bool matched = false;
    for (CIndexObject* index : loops) {
        auto same = std::find_if(trial.begin(), trial.end(),
                                 [&](const CUDAKernelIndex& k) { return IsSameIndex(*k.index, *index); });
        if (same == trial.end()) {
            unmatched.push_back(index);
            continue;
        }
        // A range sized at run time shares the threads of the same range only.
        if (same->runTime != IsRunTimeIndex(index) ||
            (same->runTime && RunTimeUpper(same->index) != RunTimeUpper(index)))
            return CUDAPlacement::kHost;
        same->lower = std::min<int64_t>(same->lower, index->GetLower());
        if (!same->runTime)
            same->upper = std::max<int64_t>(same->upper, index->GetUpper());
        matched = true;
    }
    // An operator along none of an open kernel's indexes starts a kernel of its own.
    if (!trial.empty() && !matched)
        return CUDAPlacement::kHost;
    if (trial.empty()) {
        // The largest indexes become threads; a third one only when it fits a
        // block, the others stay loops inside the thread.
        // (One index needs no order, nor the sort's buffer.)
        if (unmatched.size() > 1)
            std::stable_sort(unmatched.begin(), unmatched.end(), HasMorePoints);
        for (CIndexObject* index : unmatched) {
            if (trial.size() == 3)
                break;
            if (trial.size() == 2 && index->GetSize() > threads)
                continue;
            if (IsRunTimeIndex(index))
                trial.push_back(
                    CUDAKernelIndex{index, index->GetLower(), index->GetLower() + RunTimePoints(threads) - 1, true});
            else
                trial.push_back(CUDAKernelIndex{index, index->GetLower(), index->GetUpper()});
        }
    }
    // The threads run along the one range sized at run time: a loop of the
    // thread would read the host's bound.
    if (std::count_if(trial.begin(), trial.end(), [](const CUDAKernelIndex& k) { return k.runTime; }) > 1)
        return CUDAPlacement::kHost;
    // Thread numbers count from a lower bound of 0 or more (a range widened
    // by LEFT may start below): the host runs such an operator.
    if (std::any_of(trial.begin(), trial.end(), [](const CUDAKernelIndex& k) { return k.lower < 0; }))
        return CUDAPlacement::kHost;
    for (CIndexObject* index : loops)
        if (HasRunTimeLower(index) || (IsRunTimeIndex(index) && !HasSameIndex(trial, *index)))
            return CUDAPlacement::kHost;

    // The operator's own target counts as calculated: a read of it at
    // another point needs the points in order.
    lists.calculated.clear();
    lists.calculatedDomains.clear();
    assume->GetCalculated(lists.calculated, lists.calculatedDomains);
    KernelChecker checker(answers.Ready(), trial, written, &lists.calculated);
    checker.SetComputed(&answers.HoistedReductions(item));
    if (call)
        checker.VisitCallArguments(*call);
    else
        checker.Visit(assume->GetFormula());
    checker.VisitConditions(domain);
    if (checker.IsStopped())
        return CUDAPlacement::kHost;
    // The list keeps the indexes' room for the next try.
    indexes.swap(trial);
    return CUDAPlacement::kDevice;
}

bool ItemAnswers::OnHostAlone(PendingItem& item) {
    if (!item.host) {
        std::vector<CUDAKernelIndex> none;
        item.host = Classify(item, none, {}, *this) == CUDAPlacement::kHost;
    }
    return *item.host;
}

// Places, in order, the pending items that `place` takes, and keeps the
// others in their order.
template <class Place>
void PlaceEach(std::vector<PendingItem>& pending, Place place) {
    size_t kept = 0;
    for (size_t k = 0; k < pending.size(); ++k) {
        if (place(pending[k]))
            continue;
        if (kept != k)
            pending[kept] = std::move(pending[k]);
        ++kept;
    }
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(kept), pending.end());
}

}  // namespace

bool CUDAFunction::ExternalOnDevice(const CVelixObject* external) {
    const auto* routine = DynCast<CExternalPart>(external);
    return routine && routine->IsPlain();
}

bool CUDAProgram::Build() {
    const bool result = OutPrgProgram::Build();
    for (const std::unique_ptr<OutPrgFunction>& function : GetFunctions())
        if (function->GetPart()->GetKind() != kKindMainPart)
            function->SetLinkage(1);
    return result;
}

bool FormKernels(OutPrgExecScope& out, CExecScopeObject* source) {
    const int64_t threads = out.Context().Options().GetThreadsPerBlock();
    bool result = true;
    CUDAKernel* kernel = nullptr;
    std::vector<CUDAKernelIndex> indexes;
    // What the open kernel's items calculate: the kernel's own list.
    const std::set<const CVariableObject*> noneWritten;
    const auto closeKernel = [&] {
        kernel = nullptr;
        indexes.clear();
    };
    const auto hostItem = [&](CVelixObject* object) {
        out.OpenGroup();
        result = out.BuildItem(object) && result;
    };
    // A reduction takes a kernel per stage, each holding it alone; several
    // reductions of one formula take kernels of their own one after the
    // other, and the last kernel of the last one computes the formula.
    // An assignment over a domain whose reductions bind its own indexes takes
    // their values from such kernels, then runs in a kernel of its own.
    ItemAnswers answers(threads);
    const auto reductionItem = [&](PendingItem& item) {
        CVelixObject* object = item.object;
        const bool hoisting = !answers.HoistedReductions(item).empty();
        const std::vector<CFormulaReductionFunction*>& nodes =
            hoisting ? answers.HoistedReductions(item) : answers.DeviceReductions(item);
        auto values = std::make_shared<CUDAKernel::ReductionValues>();
        auto walks = std::make_shared<CUDAOperatorWalks>();
        if (hoisting)
            item.hoistedValues = values;
        out.OpenGroup();
        for (size_t n = 0; n < nodes.size(); ++n) {
            CFormulaReductionFunction* node = nodes[n];
            CIndexObject* x = ReductionThreadIndex(node);
            const bool runTime = IsRunTimeIndex(x);
            const std::vector<int64_t> points =
                ReductionStagePoints(runTime ? RunTimePoints(threads) : x->GetSize(), threads);
            auto partials = std::make_shared<std::vector<std::string>>(points.size() - 1);
            auto blockCounts = runTime ? std::make_shared<std::vector<std::string>>(points.size()) : nullptr;
            for (size_t s = 0; s < points.size(); ++s) {
                auto owned = std::make_unique<CUDAKernel>(out.Context().NextKernelNumber());
                CUDAKernel* stageKernel = owned.get();
                stageKernel->SetParent(&out);
                out.AddItem(std::move(owned));
                CUDAReductionStage stage;
                stage.stage = static_cast<int>(s) + 1;
                stage.stages = static_cast<int>(points.size());
                stage.node = node;
                stage.index = x;
                stage.points = points[s];
                stage.runTime = runTime;
                stage.blockCounts = blockCounts;
                stage.partials = partials;
                stage.final = !hoisting && n + 1 == nodes.size();
                stage.firstOfOperator = !hoisting && n == 0;
                stage.values = values;
                stage.walks = walks;
                stageKernel->SetReductionStage(object, stage);
            }
        }
    };
    std::vector<PendingItem> pending;
    // The open kernel's indexes with the item tried, kept from one try to the next.
    std::vector<CUDAKernelIndex> trial;
    for (const ExecutionPlan::Group& planGroup : source->GetPlan().GetGroups()) {
        // The items of one group read nothing of each other: they may go in
        // any order, so each kernel takes every item of the group that fits it.
        pending.clear();
        for (CVelixObject* planned : planGroup)
            pending.emplace_back(planned);
        while (!pending.empty()) {
            if (!kernel) {
                // No kernel is open: the host items go first, and BOUNDARY
                // and INITIAL scopes, before which the loop head of an
                // iteration stands, so that no kernel spans it.
                PlaceEach(pending, [&](PendingItem& item) {
                    const int kind = item.object->GetKind();
                    if (kind == kKindExitCondition && !answers.DeviceReductions(item).empty()) {
                        reductionItem(item);
                        dynamic_cast<CUDAIteration&>(out).SetExitOnDevice();
                        return true;
                    }
                    if (kind == kKindBoundary || kind == kKindInitial || answers.OnHostAlone(item)) {
                        hostItem(item.object);
                        return true;
                    }
                    if (!answers.DeviceReductions(item).empty()) {
                        reductionItem(item);
                        return true;
                    }
                    if (!item.hoistedValues && !answers.HoistedReductions(item).empty())
                        reductionItem(item);
                    return false;
                });
            }
            PlaceEach(pending, [&](PendingItem& item) {
                trial = indexes;
                const bool waits = !item.hoistedValues && !answers.HoistedReductions(item).empty();
                const std::set<const CVariableObject*>& written = kernel ? kernel->GetWritten() : noneWritten;
                if (waits || Classify(item, trial, written, answers) != CUDAPlacement::kDevice)
                    return false;
                if (!kernel) {
                    auto owned = std::make_unique<CUDAKernel>(out.Context().NextKernelNumber());
                    kernel = owned.get();
                    kernel->SetParent(&out);
                    out.OpenGroup();
                    out.AddItem(std::move(owned));
                }
                kernel->AddPlanItem(item.object, trial);
                if (item.hoistedValues)
                    kernel->AddComputedValues(item.hoistedValues);
                if (item.object->GetKind() == kKindExitCondition)
                    dynamic_cast<CUDAIteration&>(out).SetExitOnDevice();
                indexes.swap(trial);
                return true;
            });
            // What is left needs the kernel's results or indexes of its own.
            if (!pending.empty())
                closeKernel();
        }
    }
    return result;
}

// ---- Iterations ----

namespace {

using DataState = CUDAFunctionSteps::DataState;

// Whether only the array's guard word knows where it is valid.
bool LeftToGuard(const CVariableObject* variable, const DataState& state) {
    return variable->GetDomain() && state.guarded && !state.host && !state.device;
}
bool LeftToGuard(const CVariableObject* variable, CUDAFunctionSteps::VariableData& data, const DataState& state) {
    return state.guarded && !state.host && !state.device && CUDAFunctionSteps::HasDomain(variable, data);
}

}  // namespace

bool CUDAIteration::StillAtHead(const HeadState& state) {
    // Where LeaveToGuard, NeedOnDevice and NeedOnHost would return at once.
    CUDAFunctionSteps::VariableData& data = *state.data;
    if (!data.hasState)
        return false;
    const DataState& now = data.state;
    const DataState& head = state.head;
    const auto stored = [&] { return data.allocated || !CUDAFunctionSteps::HasDomain(state.variable, data); };
    if (LeftToGuard(state.variable, data, head))
        return now.guarded && !now.host && !now.device && stored();
    return (!head.host || now.host) && (!head.device || (now.device && stored()));
}

bool CUDAIteration::ShadowTakesDeviceCopy(const CVariableObject* variable, const DataState& state) {
    return ShadowTakesDeviceCopy(variable->GetDomain() != nullptr, state);
}

bool CUDAIteration::ShadowTakesDeviceCopy(bool array, const DataState& state) {
    // A scalar valid on the host as well is copied there, the cheaper way.
    return state.device && (array || !state.host);
}

namespace {

constexpr std::uint8_t kHostBit = CUDAFunctionSteps::kHostBit;
constexpr std::uint8_t kDeviceBit = CUDAFunctionSteps::kDeviceBit;
constexpr std::uint8_t kGuardedBit = CUDAFunctionSteps::kGuardedBit;

// What the end of a step does to an iteration variable's state and what it
// leaves in its shadow, for each state the variable may end the step in.
struct StepEnd {
    std::uint8_t variable[8];
    std::uint8_t shadow[8];
};

StepEnd MakeStepEnd(bool alternating, bool array) {
    StepEnd end{};
    for (std::uint8_t bits = 0; bits < 8; ++bits) {
        DataState state = CUDAFunctionSteps::StateOf(bits);
        DataState copy;
        if (array && state.guarded && !state.host && !state.device) {
            copy = state;
        } else {
            // An alternating array's step ends on the device: its shadow is
            // the other device copy.
            if (alternating)
                state.device = true;
            const bool device = alternating || CUDAIteration::ShadowTakesDeviceCopy(array, state);
            if (!device)
                state.host = true;
            copy.device = device;
            // An alternating scalar the host holds goes into its shadow there too.
            copy.host = !device || (alternating && !array && state.host);
            copy.guarded = false;
        }
        end.variable[bits] = CUDAFunctionSteps::StateBits(state);
        end.shadow[bits] = CUDAFunctionSteps::StateBits(copy);
    }
    return end;
}

// By whether the variable alternates and whether it is an array.
const StepEnd& StepEndOf(bool alternating, bool array) {
    static const StepEnd ends[2][2] = {{MakeStepEnd(false, false), MakeStepEnd(false, true)},
                                       {MakeStepEnd(true, false), MakeStepEnd(true, true)}};
    return ends[alternating][array];
}

}  // namespace

const CUDAIteration::StepProgram& CUDAIteration::Program() {
    if (program_)
        return *program_;
    program_ = std::make_unique<StepProgram>();
    StepProgram& program = *program_;
    OutPrgFunction& function = *FindEnclosingFunction();
    CUDAFunctionSteps& steps = *CUDAFunctionSteps::Of(&function);
    const auto accessTo = [&](const CVariableObject* variable) {
        StepAccess step;
        step.variable = variable;
        step.data = &steps.Record(variable);
        step.parameter = function.IsParameter(variable);
        return step;
    };
    // The accesses of a stretch without an inner step or a group's start
    // between them: one for each variable, since those of different
    // variables do not meet.
    std::unordered_map<const CVariableObject*, size_t> stretch;
    const auto access = [&](const CVariableObject* variable, bool assigns, std::uint8_t bits) {
        const auto [found, added] = stretch.emplace(variable, program.accesses.size());
        if (added)
            program.accesses.push_back(accessTo(variable));
        StepAccess& step = program.accesses[found->second];
        if (assigns)
            step.keep = 0;
        step.set = assigns ? bits : static_cast<std::uint8_t>(step.set | bits);
    };
    // One operator's reads and writes, and what they do to the states: they
    // mark the side they run on valid, then the writes leave it the only one.
    std::vector<const CVariableObject*> reads;
    std::vector<const CVariableObject*> writes;
    const auto accessesOf = [&](bool device) {
        const std::uint8_t side = device ? kDeviceBit : kHostBit;
        for (const std::vector<const CVariableObject*>* list : {&reads, &writes})
            for (const CVariableObject* variable : *list)
                access(variable, false, side);
        for (const CVariableObject* variable : writes)
            access(variable, true, side);
        reads.clear();
        writes.clear();
    };
    const auto scope = [&](const auto& self, const OutPrgExecScope& items, bool own) -> void {
        for (const OutPrgExecScope::Group& group : items.GetGroups()) {
            if (own) {
                program.groupStarts.push_back(program.accesses.size());
                stretch.clear();
            }
            for (const std::unique_ptr<OutPrgExecItem>& item : group) {
                OutPrgObject* object = item->AsObject();
                if (auto* kernel = dynamic_cast<CUDAKernel*>(object)) {
                    for (const OutPrgExecScope::Group& kernelGroup : kernel->GetGroups())
                        for (const std::unique_ptr<OutPrgExecItem>& op : kernelGroup) {
                            kernel->OperatorAccessesOf(*op->AsObject(), reads, writes);
                            accessesOf(true);
                        }
                } else if (auto* iteration = dynamic_cast<CUDAIteration*>(object)) {
                    StepAccess step;
                    step.inner = iteration;
                    program.accesses.push_back(step);
                    stretch.clear();
                } else if (auto* inner = dynamic_cast<OutPrgExecScope*>(object)) {
                    self(self, *inner, false);
                } else {
                    OperatorAccesses(object->GetSource(), &items, reads, writes);
                    accessesOf(false);
                    // What the operator passes to CUDA calls is left to the guards.
                    if (auto* op = dynamic_cast<OutPrgOperator*>(object))
                        for (const CVariableObject* variable : steps.ArraysLeftToGuards(*op))
                            access(variable, true, kGuardedBit);
                }
            }
        }
    };
    scope(scope, *this, true);
    program.exitStart = program.accesses.size();
    stretch.clear();
    // The exit test reads on the host.
    OperatorAccesses(GetIteration()->GetExitCondition(), this, reads, writes);
    accessesOf(false);
    CVelixObject::ChildIterator it;
    for (CIterationVar* var = GetIteration()->FirstIterationVar(it); var; var = GetIteration()->NextIterationVar(it)) {
        if (!var->GetVariable() || !var->GetShadowVariable())
            continue;
        StepVariable step;
        step.var = var;
        step.variable = accessTo(var->GetVariable());
        step.shadow = accessTo(var->GetShadowVariable());
        step.array = CUDAFunctionSteps::HasDomain(var->GetVariable(), *step.variable.data);
        program.variables.push_back(step);
    }
    return program;
}

inline CUDAFunctionSteps::VariableData& CUDAIteration::Reach(StepRun& run, const StepAccess& access) {
    CUDAFunctionSteps::VariableData& data = *access.data;
    if (data.simulation == run.number)
        return data;
    data.simulation = run.number;
    // A parameter arrives on the host; nothing else holds a value yet.
    data.simulatedAlone = access.parameter ? kHostBit : 0;
    data.simulated = data.hasState ? CUDAFunctionSteps::StateBits(data.state) : data.simulatedAlone;
    run.reached->emplace_back(access.variable, &data);
    return data;
}

void CUDAIteration::SimulateStep(StepRun& run, int fromGroup) {
    const StepProgram& program = Program();
    const auto first = static_cast<size_t>(std::max(fromGroup, 0));
    const size_t begin = first < program.groupStarts.size() ? program.groupStarts[first] : program.exitStart;
    // The exit test reads on the host, unless kernels compute its reduction.
    const size_t end = exitOnDevice_ ? program.exitStart : program.accesses.size();
    for (size_t k = begin; k < end; ++k) {
        const StepAccess& step = program.accesses[k];
        if (step.inner) {
            step.inner->SimulateStep(run, 0);
            continue;
        }
        CUDAFunctionSteps::VariableData& data = Reach(run, step);
        data.simulatedAlone = static_cast<std::uint8_t>((data.simulatedAlone & step.keep) | step.set);
        data.simulated = static_cast<std::uint8_t>((data.simulated & step.keep) | step.set);
    }
    // The shadows take the step's values.
    for (const StepVariable& step : program.variables) {
        CUDAFunctionSteps::VariableData& variable = Reach(run, step.variable);
        CUDAFunctionSteps::VariableData& shadow = Reach(run, step.shadow);
        const StepEnd& stepEnd = StepEndOf(!alternating_.empty() && IsAlternating(step.var), step.array);
        shadow.simulatedAlone = stepEnd.shadow[variable.simulatedAlone];
        variable.simulatedAlone = stepEnd.variable[variable.simulatedAlone];
        shadow.simulated = stepEnd.shadow[variable.simulated];
        variable.simulated = stepEnd.variable[variable.simulated];
    }
}

bool CUDAIteration::Generate() {
    CUDAFunctionSteps* steps = CUDAFunctionSteps::Of(FindEnclosingFunction());
    steps->EnterIteration(GetIteration());
    const bool result = CUDACommonIteration::Generate();
    steps->LeaveIteration();
    return result;
}

namespace {

// The variables that the kernels of the groups from `first` on use, and the
// arrays that the host items pass whole to CUDA PARTs and CUDA EXTERNALs.
void LoopAccesses(OutPrgFunction& function, const OutPrgExecScope& scope, int first,
                  std::set<const CVariableObject*>& kernels, std::set<const CVariableObject*>& calls) {
    const std::vector<OutPrgExecScope::Group>& groups = scope.GetGroups();
    for (size_t g = static_cast<size_t>(std::max(first, 0)); g < groups.size(); ++g) {
        for (const std::unique_ptr<OutPrgExecItem>& item : groups[g]) {
            OutPrgObject* object = item->AsObject();
            if (auto* kernel = dynamic_cast<CUDAKernel*>(object)) {
                for (const OutPrgExecScope::Group& group : kernel->GetGroups())
                    for (const std::unique_ptr<OutPrgExecItem>& op : group) {
                        std::vector<const CVariableObject*> reads;
                        std::vector<const CVariableObject*> writes;
                        kernel->OperatorAccessesOf(*op->AsObject(), reads, writes);
                        kernels.insert(reads.begin(), reads.end());
                        kernels.insert(writes.begin(), writes.end());
                    }
                continue;
            }
            if (auto* inner = dynamic_cast<OutPrgExecScope*>(object)) {
                LoopAccesses(function, *inner, 0, kernels, calls);
                continue;
            }
            if (auto* op = dynamic_cast<OutPrgOperator*>(object))
                for (const CVariableObject* variable : CUDAFunctionSteps::Of(&function)->ArraysLeftToGuards(*op))
                    calls.insert(variable);
        }
    }
}

// The variables that the host items of the groups from `first` on read or
// write, kernels and what they hold left out.
void HostAccesses(const OutPrgExecScope& scope, int first, std::set<const CVariableObject*>& variables) {
    const std::vector<OutPrgExecScope::Group>& groups = scope.GetGroups();
    for (size_t g = static_cast<size_t>(std::max(first, 0)); g < groups.size(); ++g) {
        for (const std::unique_ptr<OutPrgExecItem>& item : groups[g]) {
            OutPrgObject* object = item->AsObject();
            if (object->GetKind() == kOutPrgCUDAKernel)
                continue;
            if (auto* inner = dynamic_cast<OutPrgExecScope*>(object)) {
                HostAccesses(*inner, 0, variables);
                continue;
            }
            std::vector<const CVariableObject*> reads;
            std::vector<const CVariableObject*> writes;
            OperatorAccesses(object->GetSource(), &scope, reads, writes);
            variables.insert(reads.begin(), reads.end());
            variables.insert(writes.begin(), writes.end());
        }
    }
}

}  // namespace

void CUDAIteration::KeepDeviceAlternation() {
    if (alternating_.empty())
        return;
    // The launches choose their arguments by the counter's parity.
    if (CounterLocalName().empty()) {
        alternating_.clear();
        firstStepCopies_.clear();
        return;
    }
    std::set<const CVariableObject*> kernels;
    std::set<const CVariableObject*> calls;
    LoopAccesses(*FindEnclosingFunction(), *this, LoopHeadGroup(), kernels, calls);
    std::set<const CVariableObject*> host;
    HostAccesses(*this, LoopHeadGroup(), host);
    if (!exitOnDevice_) {
        std::vector<const CVariableObject*> reads;
        std::vector<const CVariableObject*> writes;
        OperatorAccesses(GetIteration()->GetExitCondition(), this, reads, writes);
        host.insert(reads.begin(), reads.end());
        host.insert(writes.begin(), writes.end());
    }
    // Host items reach the device copy of the step by the counter's parity
    // too, scalars through the address of the symbol the parity chooses. A
    // CUDA call would take the variable's own device copy and guard word,
    // which hold the shadow's values at every other step: such an array is
    // copied into its shadow at each step. So is one that no kernel of the
    // loop uses, which the host copies more cheaply.
    auto dropped = [&](const CIterationVar* var) {
        const CVariableObject* variable = var->GetVariable();
        const CVariableObject* shadow = var->GetShadowVariable();
        return calls.count(variable) != 0 || calls.count(shadow) != 0 ||
               (kernels.count(variable) == 0 && kernels.count(shadow) == 0);
    };
    alternating_.erase(std::remove_if(alternating_.begin(), alternating_.end(), dropped), alternating_.end());
    firstStepCopies_.erase(std::remove_if(firstStepCopies_.begin(), firstStepCopies_.end(),
                                          [&](const CIterationVar* var) { return !IsAlternating(var); }),
                           firstStepCopies_.end());
}

std::string CUDAIteration::ParityPointer(const CIterationVar* var, bool shadow) {
    OutPrgFunction& function = *FindEnclosingFunction();
    CUDAFunctionSteps& steps = *CUDAFunctionSteps::Of(&function);
    const std::string mine = DeviceAddress(function, steps, var->GetVariable());
    const std::string other = DeviceAddress(function, steps, var->GetShadowVariable());
    // The odd steps write the variable's own copy, as the launches do.
    return "(" + CounterLocalName() + " % 2 == 0 ? " + (shadow ? mine : other) + " : " + (shadow ? other : mine) + ")";
}

const std::vector<CIterationVar*>& CUDAIteration::ParityVariables() const {
    static const std::vector<CIterationVar*> none;
    return inLoop_ ? alternating_ : none;
}

bool CUDAIteration::GenerateStart() {
    OutPrgFunction& function = *FindEnclosingFunction();
    CUDAFunctionSteps& steps = *CUDAFunctionSteps::Of(&function);
    KeepDeviceAlternation();
    // The variables a step uses; those it leaves alone keep their guards.
    // Of those a step does not leave to their guards, the ones whose guard
    // alone knows where they are valid are made valid on both sides.
    StepRun run;
    run.number = steps.NewSimulation();
    run.reached = &steps.ReachedList();
    SimulateStep(run, LoopHeadGroup());
    const CUDAFunctionSteps::VariableRecords& reached = *run.reached;
    const auto byAddress = [](const auto& a, const auto& b) {
        return std::less<const CVariableObject*>()(a.variable, b.variable);
    };
    std::vector<const CVariableObject*> settled;
    for (const auto& [variable, data] : reached)
        if (data->hasState && data->state.guarded &&
            !LeftToGuard(variable, *data, CUDAFunctionSteps::StateOf(data->simulatedAlone)))
            settled.push_back(variable);
    if (!settled.empty()) {
        // In the order of the addresses, as the copies are written.
        std::sort(settled.begin(), settled.end(), std::less<const CVariableObject*>());
        steps.SettleGuardedCopies(function, settled);
        // The step starts from the states so settled; it reaches the same
        // variables.
        const size_t count = reached.size();
        run.number = steps.NewSimulation();
        run.reached = &steps.ReachedList();
        SimulateStep(run, LoopHeadGroup());
        assert(reached.size() == count && "a step reaches the same variables from any states");
        static_cast<void>(count);
    }
    // Where a variable is valid both before the loop and after a step, it
    // stays so at the head; else the side a step leaves valid wins, and the
    // copy to it is made once, before the loop. What writes no text is done
    // at once; the rest goes in the order of the addresses.
    struct Pending {
        const CVariableObject* variable;
        CUDAFunctionSteps::VariableData* data;
        DataState start;
        DataState head;
        // Left to its guard by the step; or left alone by the step, which
        // needs only its device copy allocated.
        bool guard;
        bool allocationOnly;
    };
    std::vector<Pending> pending;
    headStates_.clear();
    headStates_.reserve(reached.size());
    for (const auto& [variable, data] : reached) {
        DataState start;
        start.host = function.IsParameter(variable);
        if (data->hasState)
            start = data->state;
        const DataState end = CUDAFunctionSteps::StateOf(data->simulated);
        DataState head = end;
        const bool array = CUDAFunctionSteps::HasDomain(variable, *data);
        if (LeftToGuard(variable, *data, end)) {
            headStates_.push_back({variable, data, end, nullptr});
            // LeaveToGuard returns at once where the array is allocated and
            // left to its guard already.
            if (!data->hasState || !LeftToGuard(variable, *data, start) || !data->allocated)
                pending.push_back({variable, data, start, end, true, false});
            continue;
        }
        if ((start.host || start.device) && !array) {
            // A scalar goes once, before the loop, to the sides the step
            // leaves it valid on: then the steps copy it only where they
            // change it.
            head = end;
        } else if (start.host || start.device) {
            head.host = start.host && end.host;
            head.device = start.device && end.device;
            if (!head.host && !head.device)
                (end.device ? head.device : head.host) = true;
        }
        headStates_.push_back({variable, data, head, nullptr});
        // Before the loop only a copy of a value that exists is made.
        const bool copies = (head.device && start.host && !start.device) || (head.host && start.device && !start.host);
        if (copies || (head.device && !data->allocated && array))
            pending.push_back({variable, data, start, head, false, false});
        else
            steps.State(function, variable, *data) = head;
    }
    // A variable the step leaves alone stays at the head as it is; one valid
    // on the device, or left to its guard, has its array's device copy
    // allocated before the loop.
    for (const auto& [variable, data] : steps.UnallocatedArrays()) {
        const DataState& start = data->state;
        if (data->simulation != run.number && data->hasState && (start.device || LeftToGuard(variable, *data, start)))
            pending.push_back({variable, data, start, start, false, true});
    }
    std::sort(pending.begin(), pending.end(), byAddress);
    for (const Pending& entry : pending) {
        const CVariableObject* variable = entry.variable;
        if (entry.allocationOnly) {
            steps.EnsureAllocated(function, variable);
            continue;
        }
        if (entry.guard) {
            steps.LeaveToGuard(function, variable);
            continue;
        }
        const DataState& start = entry.start;
        const DataState& head = entry.head;
        if (head.device && start.host && !start.device)
            steps.NeedOnDevice(function, variable);
        if (head.host && start.device && !start.host)
            steps.NeedOnHost(function, variable);
        if (head.device)
            steps.EnsureAllocated(function, variable);
        steps.State(function, variable, *entry.data) = head;
    }
    // From here the loop keeps the states the step reaches; of the others
    // it learns which change.
    for (HeadState& state : headStates_) {
        state.reachedBefore = state.data->reachedBy;
        state.data->reachedBy = this;
    }
    changeMark_ = steps.MarkChanges(this);
    marked_ = true;
    // Every launch of the loop passes both device copies.
    for (const CIterationVar* var : alternating_) {
        steps.EnsureAllocated(function, var->GetVariable());
        steps.EnsureAllocated(function, var->GetShadowVariable());
    }
    const bool result = CUDACommonIteration::GenerateStart();
    inLoop_ = true;
    for (const CIterationVar* var : alternating_) {
        steps.SetCopyPointer(var->GetVariable(), ParityPointer(var, false));
        steps.SetCopyPointer(var->GetShadowVariable(), ParityPointer(var, true));
    }
    return result;
}

bool CUDAIteration::GenerateEnd(bool withIterationVariables) {
    CodeGenerator& generator = Generator();
    OutPrgFunction& function = *FindEnclosingFunction();
    CUDAFunctionSteps& steps = *CUDAFunctionSteps::Of(&function);
    CIteration* iteration = GetIteration();
    inLoop_ = false;
    const int32_t exitLabel = generator.NewLabel();
    std::unique_ptr<OutPrgOperator> exitTest = NewOperator(iteration->GetExitCondition());
    exitTest->SetParent(this);
    if (exitOnDevice_) {
        // The last kernel of the condition's reduction left its value in the
        // exit flag.
        const std::string flag = DeclareLocalVariable(kTypeCodeLogical, CounterName() + "ExitCnd");
        generator.AddCall("cudaMemcpyFromSymbol",
                          {"&" + flag, ExitFlagSymbol(), "sizeof(" + generator.TypeName(kTypeCodeLogical) + ")"});
        generator.AddIf(flag);
    } else {
        exitTest->Generate();
    }
    generator.AddGoto(exitLabel);
    // The loop ends with what the exit test saw: the states the step
    // reaches as they are now, and the others as the log keeps them.
    assert(marked_ && "the loop's end follows its head");
    std::vector<std::pair<bool, DataState>> atExit;
    atExit.reserve(headStates_.size());
    for (const HeadState& state : headStates_)
        atExit.emplace_back(bool{state.data->hasState}, state.data->state);
    const size_t exitMark = steps.MarkChanges(this);
    std::vector<const CIterationVar*> firstStep;
    CVelixObject::ChildIterator it;
    for (CIterationVar* var = iteration->FirstIterationVar(it); var; var = iteration->NextIterationVar(it)) {
        const CVariableObject* variable = var->GetVariable();
        const CVariableObject* shadow = var->GetShadowVariable();
        if (!variable || !shadow)
            continue;
        // An array that a CUDA call left to its guard is copied on the side
        // the guard names.
        if (LeftToGuard(variable, steps.State(function, variable))) {
            steps.GuardedDeviceCopy(function, variable, shadow, [&] { CopyArrayVariable(var, exitTest.get()); });
            continue;
        }
        if (IsAlternating(var)) {
            // A scalar the host holds goes into its shadow on the host too,
            // which spares a copy from the device if the host reads it next.
            const bool hostToo = !variable->GetDomain() && steps.State(function, variable).host;
            // The step's values go to the device copy it used, when the
            // host wrote them last.
            steps.NeedOnDevice(function, variable);
            if (CopiesAfterFirstStep(var))
                firstStep.push_back(var);
            // The next step's launches take the two copies the other way
            // round; the one this step wrote is current, and until the next
            // step it stands for the shadow as well.
            steps.State(function, variable).device = true;
            steps.WrittenOnDevice(function, shadow);
            steps.SetCopyPointer(shadow, ParityPointer(var, false));
            if (hostToo) {
                CopyScalarVariable(var);
                steps.State(function, shadow).host = true;
            }
            continue;
        }
        // An array current on the device is copied there, when the shadow
        // has a device copy; the rest on the host.
        if (variable->GetDomain() && steps.State(function, variable).device && steps.IsAllocated(shadow)) {
            CopyOnDevice(shadow, variable);
            steps.WrittenOnDevice(function, shadow);
            continue;
        }
        // A scalar that a host item of the loop reads or writes by name is
        // copied into its shadow: the host copy cannot follow the parity.
        if (!variable->GetDomain() && ShadowTakesDeviceCopy(variable, steps.State(function, variable))) {
            const std::string type = generator.TypeName(TypeCodeOf(variable->GetType()));
            steps.DeclareSymbol(function, shadow);
            generator.AddCall("cudaMemcpyToSymbol",
                              {steps.Device(function, shadow).symbol, steps.SymbolAddress(function, variable),
                               "sizeof(" + type + ")", "0", "cudaMemcpyDeviceToDevice"});
            steps.WrittenOnDevice(function, shadow);
            continue;
        }
        steps.NeedOnHost(function, variable);
        if (variable->GetDomain())
            CopyArrayVariable(var, exitTest.get());
        else
            CopyScalarVariable(var);
        steps.WrittenOnHost(function, shadow);
    }
    exitTest.reset();
    if (!firstStep.empty()) {
        // The points no step writes hold in the shadow what BOUNDARY and
        // INITIAL left there, in the variable what the first step left: from
        // here on the two agree there, as after the sequential copy.
        generator.AddComment("The shadows take the points no step writes");
        generator.AddIfThenCompare(CounterLocalName(), kOpEqual, "1", false);
        for (const CIterationVar* var : firstStep)
            CopyOnDevice(var->GetShadowVariable(), var->GetVariable());
        generator.AddEndIf();
    }
    // Back at the head, the valid copies must be those the body starts from.
    // A variable still as it was at the head needs nothing, as mostly; the
    // others get their copies in the order of their addresses.
    std::vector<HeadState> others;
    for (const CUDAFunctionSteps::LoggedState& change : steps.ChangedSince(changeMark_))
        // Those without a state at the head are none of the loop's.
        if (change.data->reachedBy != this && change.hadState)
            others.push_back({change.variable, change.data, change.state, nullptr});
    std::vector<const HeadState*> heads;
    for (const std::vector<HeadState>* states : {&headStates_, &others})
        for (const HeadState& state : *states)
            if (!StillAtHead(state))
                heads.push_back(&state);
    std::sort(heads.begin(), heads.end(), [](const HeadState* a, const HeadState* b) {
        return std::less<const CVariableObject*>()(a->variable, b->variable);
    });
    for (const HeadState* state : heads) {
        const CVariableObject* variable = state->variable;
        const DataState& head = state->head;
        if (LeftToGuard(variable, head))
            steps.LeaveToGuard(function, variable);
        if (head.device)
            steps.NeedOnDevice(function, variable);
        if (head.host)
            steps.NeedOnHost(function, variable);
    }
    GotoLabel();
    generator.AddComment("END ITERATION " + CounterName() + " " + iteration->GetPositionText());
    generator.AddLabel(exitLabel);
    // After the loop the variables' own device copies hold their values.
    for (const CIterationVar* var : alternating_) {
        steps.ClearCopyPointer(var->GetVariable());
        steps.ClearCopyPointer(var->GetShadowVariable());
    }
    for (size_t k = 0; k < headStates_.size(); ++k) {
        headStates_[k].data->hasState = atExit[k].first;
        headStates_[k].data->state = atExit[k].second;
    }
    steps.UndoChangesSince(exitMark);
    steps.Unmark();
    steps.Unmark();
    for (const HeadState& state : headStates_)
        state.data->reachedBy = state.reachedBefore;
    // The iterations around keep theirs while this one's go.
    std::vector<HeadState>().swap(headStates_);
    marked_ = false;
    CopyBackAfterEvenSteps();
    return true;
}

void CUDAIteration::CopyBackAfterEvenSteps() {
    if (alternating_.empty())
        return;
    CodeGenerator& generator = Generator();
    // The shadows hold the same values then, as after the sequential loop.
    generator.AddComment("Copy from shadow var to iteration var");
    generator.AddIfThenCompare(CounterLocalName() + " % 2", kOpEqual, "0", false);
    for (const CIterationVar* var : alternating_)
        CopyOnDevice(var->GetVariable(), var->GetShadowVariable());
    generator.AddEndIf();
}

void CUDAIteration::CopyOnDevice(const CVariableObject* to, const CVariableObject* from) {
    CodeGenerator& generator = Generator();
    OutPrgFunction& function = *FindEnclosingFunction();
    CUDAFunctionSteps& steps = *CUDAFunctionSteps::Of(&function);
    if (!from->GetDomain()) {
        generator.AddCall("cudaMemcpy", {steps.SymbolAddress(function, to), steps.SymbolAddress(function, from),
                                         "sizeof(" + generator.TypeName(TypeCodeOf(from->GetType())) + ")",
                                         "cudaMemcpyDeviceToDevice"});
        return;
    }
    const std::string count = generator.SizeText(VariableBounds(from));
    const std::string type = generator.TypeName(TypeCodeOf(from->GetType()));
    generator.AddCall("cudaMemcpy", {steps.Device(function, to).pointer, steps.Device(function, from).pointer,
                                     count + " * sizeof(" + type + ")", "cudaMemcpyDeviceToDevice"});
    steps.NoteDeviceUse(function, from);
    steps.NoteDeviceUse(function, to);
}

const std::string& CUDAIteration::ExitFlagSymbol() {
    if (exitFlag_.empty()) {
        OutPrgFunction* function = FindEnclosingFunction();
        OutPrgProgram* program = function->GetProgramObject();
        do {
            exitFlag_ = program->MakeUniqueName(CounterName() + "ExitCnd_dev");
        } while (function->MakeUniqueName(exitFlag_) != exitFlag_);
    }
    return exitFlag_;
}
