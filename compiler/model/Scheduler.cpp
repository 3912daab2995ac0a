// Analysis: the execution plans of parts, functions, iterations and blocks,
// and the check of RESULT parameters.
//
// The scheduler builds its plan in waves. In each wave every item still
// waiting is tested against the items of the closed groups; the items found
// ready form the next group, in source order. When none is ready the test is
// repeated in a relaxed form that accepts partly calculated reads with a
// warning, and when still none is, the first waiting item is reported and
// placed alone. Since a test can only change its answer when a writer of
// something the item reads has been placed, the results of each read are kept
// and a read is checked again only after a group placed one of its writers:
// every wave then costs what actually changed in it, not a walk of all the
// waiting items.
//
// A scope of a large source has an item per source line, so the scheduler
// keeps its items, their reads and the reads each item may complete in flat
// arrays indexed by 32-bit numbers rather than in objects and sets per item.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "basic/MessageTable.h"
#include "model/DomainObject.h"
#include "model/ExecutionPlan.h"
#include "model/Iteration.h"
#include "model/ModelArena.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

bool IsOperatorItem(ObjectKind kind) {
    return kind == kKindInput || kind == kKindOutput || kind == kKindOperatorAssume;
}
bool IsNestedScopeItem(ObjectKind kind) {
    return kind == kKindIteration || kind == kKindSequentialBlock || kind == kKindParallelBlock;
}
bool IsCandidate(ObjectKind kind) { return IsOperatorItem(kind) || IsNestedScopeItem(kind); }

class WaveScheduler {
public:
    explicit WaveScheduler(CExecScopeObject& scope) : scope_(scope), plan_(scope.GetPlan()) {}

    bool Run();

private:
    // Where a candidate stands: bits of its flags.
    enum : std::uint8_t {
        kRemaining = 1,
        kReady = 2,
        kPartly = 4,
        // Listed in partly_, which may also hold candidates no longer partly.
        kListedPartly = 8,
    };
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    bool CollectCandidates();
    void LinkWriters();
    // The candidate of a read, by the reads' offsets.
    std::uint32_t CandidateOfRead(std::uint32_t read) const;
    void Evaluate(std::uint32_t c, std::uint32_t read);
    void UpdateSets(std::uint32_t c);
    // The relaxed test of every waiting item; answers the items it accepts.
    std::vector<std::uint32_t> RelaxedPass();
    void Place(std::uint32_t c);
    void Remove(std::uint32_t c);
    void Wake(const std::vector<std::uint32_t>& group);

    CExecScopeObject& scope_;
    ExecutionPlan& plan_;
    // Per candidate, in source order: the item, its reads
    // reads_[readBegin_[c] .. readBegin_[c + 1]), how many of them are not
    // calculated and how many partly, its flags, and the reads of other
    // candidates that a writer inside it may complete,
    // waiting_[waitBegin_[c] .. waitBegin_[c + 1]).
    std::vector<CVelixObject*> items_;
    std::vector<std::uint32_t> readBegin_;
    std::vector<std::uint32_t> unsatisfied_;
    std::vector<std::uint32_t> partlyReads_;
    std::vector<std::uint8_t> flags_;
    std::vector<std::uint32_t> waitBegin_;
    std::vector<std::uint32_t> waiting_;
    // Per read: the variable and the domain as arena handles, and the
    // CalculationState found last.
    std::vector<std::uint64_t> reads_;
    std::vector<std::uint8_t> readStates_;
    // The ready candidates, each once, in no order; the candidates that may
    // have partly calculated reads, each once.
    std::vector<std::uint32_t> ready_;
    std::vector<std::uint32_t> partly_;
    std::uint32_t remaining_ = 0;
    // No candidate before it remains.
    std::uint32_t front_ = 0;
    // Scratch lists, kept to spare an allocation per check.
    ExecutionPlan::VariableList variables_;
    ExecutionPlan::DomainList domains_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> woken_;
};

bool WaveScheduler::CollectCandidates() {
    size_t count = 0;
    for (CVelixObject* child : scope_.GetChildren())
        count += IsCandidate(child->GetKind());
    assert(count < kNone && "candidates are numbered in 32 bits");
    items_.reserve(count);
    readBegin_.reserve(count + 1);
    bool ok = true;
    for (CVelixObject* child : scope_.GetChildren()) {
        const ObjectKind kind = child->GetKind();
        if (!IsCandidate(kind))
            continue;
        if (IsNestedScopeItem(kind))
            ok = Cast<CExecScopeObject>(child)->Analyse() && ok;
        items_.push_back(child);
        readBegin_.push_back(static_cast<std::uint32_t>(reads_.size()));
        variables_.clear();
        domains_.clear();
        ExecutionPlan::CollectReads(child, variables_, domains_);
        for (size_t k = 0; k < variables_.size(); ++k) {
            reads_.push_back(model_arena::PairOf(variables_[k], domains_[k]));
        }
    }
    assert(reads_.size() < kNone && "reads are numbered in 32 bits");
    readBegin_.push_back(static_cast<std::uint32_t>(reads_.size()));
    reads_.shrink_to_fit();
    readStates_.assign(reads_.size(), kNotCalculated);
    unsatisfied_.resize(count);
    for (size_t c = 0; c < count; ++c)
        unsatisfied_[c] = readBegin_[c + 1] - readBegin_[c];
    partlyReads_.assign(count, 0);
    flags_.assign(count, kRemaining);
    remaining_ = static_cast<std::uint32_t>(count);
    return ok;
}

void WaveScheduler::LinkWriters() {
    const auto n = static_cast<std::uint32_t>(items_.size());
    // The candidates by address, to find the candidate of a writer's item.
    std::vector<std::pair<const CVelixObject*, std::uint32_t>> positions(n);
    for (std::uint32_t c = 0; c < n; ++c)
        positions[c] = {items_[c], c};
    std::sort(positions.begin(), positions.end());
    // (writer's candidate, read), each pair once, reads in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    std::vector<std::uint32_t> linkedRead(n, kNone);
    for (std::uint32_t c = 0; c < n; ++c) {
        for (std::uint32_t r = readBegin_[c]; r < readBegin_[c + 1]; ++r) {
            const auto* variable = model_arena::FirstOfPair<const CVariableObject>(reads_[r]);
            for (const CVelixObject* writer : variable->GetWriters()) {
                const CVelixObject* item = plan_.FindItemOf(writer);
                const auto found = std::lower_bound(positions.begin(), positions.end(),
                                                    std::pair<const CVelixObject*, std::uint32_t>{item, 0});
                if (!item || found == positions.end() || found->first != item)
                    continue;
                const std::uint32_t w = found->second;
                if (w == c || linkedRead[w] == r)
                    continue;
                linkedRead[w] = r;
                links.emplace_back(w, r);
            }
        }
    }
    std::vector<std::pair<const CVelixObject*, std::uint32_t>>().swap(positions);
    // Grouped by writer, each group in the order of the reads.
    waitBegin_.assign(n + 1, 0);
    for (const auto& link : links)
        ++waitBegin_[link.first + 1];
    for (std::uint32_t c = 0; c < n; ++c)
        waitBegin_[c + 1] += waitBegin_[c];
    std::vector<std::uint32_t>& next = linkedRead;
    std::copy(waitBegin_.begin(), waitBegin_.end() - 1, next.begin());
    waiting_.resize(links.size());
    for (const auto& link : links)
        waiting_[next[link.first]++] = link.second;
}

std::uint32_t WaveScheduler::CandidateOfRead(std::uint32_t read) const {
    return static_cast<std::uint32_t>(std::upper_bound(readBegin_.begin(), readBegin_.end(), read) -
                                      readBegin_.begin() - 1);
}

void WaveScheduler::Evaluate(std::uint32_t c, std::uint32_t read) {
    auto* variable = model_arena::FirstOfPair<CVariableObject>(reads_[read]);
    auto* domain = model_arena::SecondOfPair<CDomainObject>(reads_[read]);
    variables_.clear();
    domains_.clear();
    const CalculationState state = plan_.CheckVariable(variable, domain, &variables_, &domains_, items_[c]);
    plan_.AddRequired(variables_, domains_, &scope_.GetRequiredVariables(), &scope_.GetRequiredDomains());
    const int before = readStates_[read];
    unsatisfied_[c] += (before == kCalculated) - (state == kCalculated);
    partlyReads_[c] += (state == kPartlyCalculated) - (before == kPartlyCalculated);
    readStates_[read] = static_cast<std::uint8_t>(state);
}

void WaveScheduler::UpdateSets(std::uint32_t c) {
    std::uint8_t& flags = flags_[c];
    if (unsatisfied_[c] == 0 && !(flags & kReady)) {
        flags |= kReady;
        ready_.push_back(c);
    }
    if (partlyReads_[c] == 0) {
        flags &= ~kPartly;
        return;
    }
    flags |= kPartly;
    if (!(flags & kListedPartly)) {
        flags |= kListedPartly;
        partly_.push_back(c);
    }
}

std::vector<std::uint32_t> WaveScheduler::RelaxedPass() {
    // Drop the candidates no longer partly, then test the rest in source order.
    const auto stale = std::remove_if(partly_.begin(), partly_.end(), [&](std::uint32_t c) {
        if (flags_[c] & kPartly)
            return false;
        flags_[c] &= ~kListedPartly;
        return true;
    });
    partly_.erase(stale, partly_.end());
    std::sort(partly_.begin(), partly_.end());
    std::vector<std::uint32_t> accepted;
    for (std::uint32_t c : partly_) {
        for (std::uint32_t r = readBegin_[c]; r < readBegin_[c + 1]; ++r) {
            if (readStates_[r] != kPartlyCalculated)
                continue;
            ExecutionPlan::WarnPartlyCalculated(items_[c], model_arena::FirstOfPair<const CVariableObject>(reads_[r]));
        }
        if (unsatisfied_[c] == partlyReads_[c])
            accepted.push_back(c);
    }
    return accepted;
}

void WaveScheduler::Remove(std::uint32_t c) {
    assert((flags_[c] & kRemaining) && "a candidate is placed once");
    flags_[c] &= ~(kRemaining | kReady | kPartly);
    --remaining_;
}

void WaveScheduler::Place(std::uint32_t c) {
    Remove(c);
    CVelixObject* item = items_[c];
    plan_.AddItem(item);
    scope_.RecordWrites(item);
}

void WaveScheduler::Wake(const std::vector<std::uint32_t>& group) {
    // (candidate, read) of every read that may have changed.
    woken_.clear();
    for (std::uint32_t placed : group) {
        for (std::uint32_t k = waitBegin_[placed]; k < waitBegin_[placed + 1]; ++k) {
            const std::uint32_t c = CandidateOfRead(waiting_[k]);
            if (flags_[c] & kRemaining)
                woken_.emplace_back(c, waiting_[k]);
        }
    }
    // In source order, as the next wave would test them.
    std::sort(woken_.begin(), woken_.end());
    woken_.erase(std::unique(woken_.begin(), woken_.end()), woken_.end());
    for (const auto& read : woken_)
        Evaluate(read.first, read.second);
    for (size_t k = 0; k < woken_.size(); ++k) {
        if (k == 0 || woken_[k].first != woken_[k - 1].first)
            UpdateSets(woken_[k].first);
    }
}

bool WaveScheduler::Run() {
    plan_.CloseGroup();
    bool ok = CollectCandidates();
    // Every candidate is placed, and an iteration's exit condition after them.
    const size_t items = items_.size() + (scope_.GetKind() == kKindIteration);
    plan_.Reserve(items);
    scope_.ReserveCalculated(items);
    LinkWriters();
    for (std::uint32_t c = 0; c < items_.size(); ++c) {
        for (std::uint32_t r = readBegin_[c]; r < readBegin_[c + 1]; ++r)
            Evaluate(c, r);
        UpdateSets(c);
    }
    std::vector<std::uint32_t> group;
    while (remaining_ > 0) {
        group.clear();
        group.swap(ready_);
        std::sort(group.begin(), group.end());
        if (group.empty())
            group = RelaxedPass();
        for (std::uint32_t c : group)
            Place(c);
        if (!plan_.CloseGroup()) {
            // Nothing can be placed: the first waiting item is reported and
            // placed alone, so that what depends on it is still ordered.
            ok = false;
            while (!(flags_[front_] & kRemaining))
                ++front_;
            const std::uint32_t front = front_;
            CVelixObject* item = items_[front];
            plan_.ReportUnready(item);
            Remove(front);
            plan_.AddItem(item);
            plan_.CloseGroup();
            group = {front};
        }
        Wake(group);
    }
    return ok;
}

}  // namespace

void CExecScopeObject::AppendRequired(std::vector<CVariableObject*>& variables,
                                      std::vector<CDomainObject*>& domains) const {
    variables.insert(variables.end(), requiredVariables_.begin(), requiredVariables_.end());
    domains.insert(domains.end(), requiredDomains_.begin(), requiredDomains_.end());
}

void CExecScopeObject::AppendCalculated(std::vector<CVariableObject*>& variables,
                                        std::vector<CDomainObject*>& domains) const {
    variables.reserve(variables.size() + calculatedCount_);
    domains.reserve(domains.size() + calculatedCount_);
    const auto appendPairs = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            variables.push_back(model_arena::FirstOfPair<CVariableObject>(calculated_[k]));
            domains.push_back(model_arena::SecondOfPair<CDomainObject>(calculated_[k]));
        }
    };
    std::size_t from = 0;
    for (const NestedWrites& nested : nestedWrites_) {
        appendPairs(from, nested.at);
        nested.scope->AppendCalculated(variables, domains);
        from = nested.at;
    }
    appendPairs(from, calculated_.size());
}

void CExecScopeObject::RecordWrites(const CVelixObject* item) {
    if (Isa<CExecScopeObject>(item)) {
        // Placed after its own plan was made: what it writes is final.
        const auto* scope = Cast<CExecScopeObject>(item);
        nestedWrites_.push_back({calculated_.size(), scope});
        calculatedCount_ += scope->calculatedCount_;
        return;
    }
    ExecutionPlan::VariableList variables;
    ExecutionPlan::DomainList domains;
    ExecutionPlan::CollectWrites(item, variables, domains);
    for (size_t k = 0; k < variables.size(); ++k)
        calculated_.push_back(model_arena::PairOf(variables[k], domains[k]));
    calculatedCount_ += variables.size();
}

bool CExecScopeObject::Schedule() { return WaveScheduler(*this).Run(); }

bool CExecScopeObject::Analyse() {
    const bool ok = Schedule();
    plan_.Finish();
    return ok;
}

bool CExecScopeObject::PlaceInSourceOrder() {
    bool ok = true;
    plan_.CloseGroup();
    for (CVelixObject* child : GetChildren()) {
        const ObjectKind kind = child->GetKind();
        if (kind == kKindBoundary || kind == kKindInitial) {
            child->ReportError(kMsgIterationOnly);
            ok = false;
            continue;
        }
        if (IsNestedScopeItem(kind)) {
            if (!Cast<CExecScopeObject>(child)->Analyse()) {
                ok = false;
                continue;
            }
        } else if (!IsOperatorItem(kind) && kind != kKindExitCondition) {
            continue;
        }
        if (!plan_.IsReady(child, &requiredVariables_, &requiredDomains_, false, false)) {
            plan_.ReportUnready(child);
            ok = false;
            continue;
        }
        plan_.AddItem(child);
        plan_.CloseGroup();
        RecordWrites(child);
    }
    plan_.Finish();
    return ok;
}

bool CProgramObject::Analyse() {
    bool ok = CheckRecursion();
    for (CVelixObject* child : GetChildren()) {
        if (CPartObject* part = DynCast<CPartObject>(child))
            ok = part->Analyse() && ok;
    }
    return ok;
}

bool CPartObject::Analyse() {
    const bool scheduled = Schedule();
    const bool ok = CheckResultParameters() && scheduled;
    GetPlan().Finish();
    return ok;
}

bool CPartObject::CheckResultParameters() {
    bool ok = true;
    for (CVelixObject* child : GetChildren()) {
        CVariableObject* variable = DynCast<CVariableObject>(child);
        if (!variable)
            continue;
        CDomainObject* domain = ExecutionPlan::GetVariableDomain(variable);
        if (variable->GetParameterKind() != kParamResult || (domain && domain->IsRunTimeSize()))
            continue;
        switch (GetPlan().CheckVariable(variable, domain, nullptr, nullptr)) {
        case kNotCalculated:
            variable->ReportError(kMsgResultNotCalculated, {variable->GetName()});
            ok = false;
            break;
        case kPartlyCalculated:
            variable->SetPartlyCalculated();
            variable->ReportWarning(kMsgResultNotCalculated, {variable->GetName()});
            break;
        case kCalculated: break;
        }
    }
    return ok;
}

bool CIteration::Analyse() {
    bool ok = true;
    ExecutionPlan& plan = GetPlan();
    plan.CloseGroup();
    for (CExecScopeObject* scope :
         {static_cast<CExecScopeObject*>(boundary_), static_cast<CExecScopeObject*>(initial_)}) {
        ok = scope->Analyse() && ok;
        if (!plan.IsReady(scope, &GetRequiredVariables(), &GetRequiredDomains(), false, false))
            ok = plan.ReportUnready(scope);
        plan.AddItem(scope);
        plan.CloseGroup();
        RecordWrites(scope);
    }
    ok = Schedule() && ok;
    if (ok) {
        if (!plan.IsReady(exitCondition_, &GetRequiredVariables(), &GetRequiredDomains(), false, false))
            ok = plan.ReportUnready(exitCondition_);
        plan.AddItem(exitCondition_);
        plan.CloseGroup();
        RecordWrites(exitCondition_);
    }
    plan.Finish();
    return ok;
}
