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
#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic/MessageTable.h"
#include "model/DomainObject.h"
#include "model/ExecutionPlan.h"
#include "model/Iteration.h"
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

class WaveScheduler {
public:
    explicit WaveScheduler(CExecScopeObject& scope) : scope_(scope), plan_(scope.GetPlan()) {}

    bool Run();

private:
    struct Read {
        CVariableObject* variable;
        CDomainObject* domain;
        int state;
    };
    struct Candidate {
        CVelixObject* item;
        std::vector<Read> reads;
        int unsatisfied = 0;
        int partly = 0;
        // Reads of other candidates (candidate, read) that a writer inside
        // this one may complete.
        std::vector<std::pair<size_t, size_t>> waiting;
    };
    using ReadRef = std::pair<size_t, size_t>;

    bool CollectCandidates();
    void LinkWriters();
    void Evaluate(size_t c, size_t r);
    void UpdateSets(size_t c);
    // The relaxed test of every waiting item; answers the items it accepts.
    std::vector<size_t> RelaxedPass();
    void Place(size_t c);
    void Remove(size_t c);
    void Wake(const std::vector<size_t>& group);

    CExecScopeObject& scope_;
    ExecutionPlan& plan_;
    std::vector<Candidate> candidates_;
    std::set<size_t> remaining_;
    std::set<size_t> ready_;
    std::set<size_t> partly_;
};

bool WaveScheduler::CollectCandidates() {
    bool ok = true;
    for (CVelixObject* child : scope_.GetChildren()) {
        const ObjectKind kind = child->GetKind();
        if (IsNestedScopeItem(kind))
            ok = Cast<CExecScopeObject>(child)->Analyse() && ok;
        else if (!IsOperatorItem(kind))
            continue;
        Candidate candidate;
        candidate.item = child;
        ExecutionPlan::VariableList variables;
        ExecutionPlan::DomainList domains;
        ExecutionPlan::CollectReads(child, variables, domains);
        for (size_t k = 0; k < variables.size(); ++k)
            candidate.reads.push_back({variables[k], domains[k], kNotCalculated});
        candidate.unsatisfied = static_cast<int>(candidate.reads.size());
        candidates_.push_back(std::move(candidate));
    }
    return ok;
}

void WaveScheduler::LinkWriters() {
    std::unordered_map<const CVelixObject*, size_t> positions;
    for (size_t c = 0; c < candidates_.size(); ++c)
        positions.emplace(candidates_[c].item, c);
    for (size_t c = 0; c < candidates_.size(); ++c) {
        for (size_t r = 0; r < candidates_[c].reads.size(); ++r) {
            for (const CVelixObject* writer : candidates_[c].reads[r].variable->GetWriters()) {
                const auto found = positions.find(plan_.FindItemOf(writer));
                if (found == positions.end() || found->second == c)
                    continue;
                std::vector<ReadRef>& waiting = candidates_[found->second].waiting;
                if (waiting.empty() || waiting.back() != ReadRef{c, r})
                    waiting.emplace_back(c, r);
            }
        }
    }
}

void WaveScheduler::Evaluate(size_t c, size_t r) {
    Candidate& candidate = candidates_[c];
    Read& read = candidate.reads[r];
    ExecutionPlan::VariableList found;
    ExecutionPlan::DomainList foundDomains;
    const int state = plan_.CheckVariable(read.variable, read.domain, &found, &foundDomains, candidate.item);
    plan_.AddRequired(found, foundDomains, &scope_.GetRequiredVariables(), &scope_.GetRequiredDomains());
    candidate.unsatisfied += (read.state == kCalculated) - (state == kCalculated);
    candidate.partly += (state == kPartlyCalculated) - (read.state == kPartlyCalculated);
    read.state = state;
}

void WaveScheduler::UpdateSets(size_t c) {
    const Candidate& candidate = candidates_[c];
    if (candidate.unsatisfied == 0)
        ready_.insert(c);
    if (candidate.partly > 0)
        partly_.insert(c);
    else
        partly_.erase(c);
}

std::vector<size_t> WaveScheduler::RelaxedPass() {
    std::vector<size_t> accepted;
    for (size_t c : partly_) {
        const Candidate& candidate = candidates_[c];
        for (const Read& read : candidate.reads) {
            if (read.state == kPartlyCalculated)
                ExecutionPlan::WarnPartlyCalculated(candidate.item, read.variable);
        }
        if (candidate.unsatisfied == candidate.partly)
            accepted.push_back(c);
    }
    return accepted;
}

void WaveScheduler::Remove(size_t c) {
    remaining_.erase(c);
    ready_.erase(c);
    partly_.erase(c);
}

void WaveScheduler::Place(size_t c) {
    Remove(c);
    CVelixObject* item = candidates_[c].item;
    plan_.AddItem(item);
    ExecutionPlan::CollectWrites(item, scope_.GetCalculatedVariables(), scope_.GetCalculatedDomains());
}

void WaveScheduler::Wake(const std::vector<size_t>& group) {
    std::vector<ReadRef> reads;
    for (size_t placed : group) {
        for (const ReadRef& read : candidates_[placed].waiting) {
            if (remaining_.count(read.first))
                reads.push_back(read);
        }
    }
    // In source order, as the next wave would test them.
    std::sort(reads.begin(), reads.end());
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
    for (const ReadRef& read : reads)
        Evaluate(read.first, read.second);
    for (size_t k = 0; k < reads.size(); ++k) {
        if (k == 0 || reads[k].first != reads[k - 1].first)
            UpdateSets(reads[k].first);
    }
}

bool WaveScheduler::Run() {
    plan_.CloseGroup();
    bool ok = CollectCandidates();
    LinkWriters();
    for (size_t c = 0; c < candidates_.size(); ++c) {
        for (size_t r = 0; r < candidates_[c].reads.size(); ++r)
            Evaluate(c, r);
        remaining_.insert(remaining_.end(), c);
        UpdateSets(c);
    }
    while (!remaining_.empty()) {
        std::vector<size_t> group(ready_.begin(), ready_.end());
        if (group.empty())
            group = RelaxedPass();
        for (size_t c : group)
            Place(c);
        if (!plan_.CloseGroup()) {
            // Nothing can be placed: the first waiting item is reported and
            // placed alone, so that what depends on it is still ordered.
            ok = false;
            const size_t front = *remaining_.begin();
            CVelixObject* item = candidates_[front].item;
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
    variables.insert(variables.end(), calculatedVariables_.begin(), calculatedVariables_.end());
    domains.insert(domains.end(), calculatedDomains_.begin(), calculatedDomains_.end());
}

bool CExecScopeObject::Schedule() { return WaveScheduler(*this).Run(); }

bool CExecScopeObject::Analyse() { return Schedule(); }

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
        ExecutionPlan::CollectWrites(child, calculatedVariables_, calculatedDomains_);
    }
    return ok;
}

bool CProgramObject::Analyse() {
    bool ok = true;
    for (CVelixObject* child : GetChildren()) {
        if (CPartObject* part = DynCast<CPartObject>(child))
            ok = part->Analyse() && ok;
    }
    return ok;
}

bool CPartObject::Analyse() {
    const bool scheduled = Schedule();
    return CheckResultParameters() && scheduled;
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
        switch (static_cast<CalculationState>(GetPlan().CheckVariable(variable, domain, nullptr, nullptr))) {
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
        scope->AppendCalculated(GetCalculatedVariables(), GetCalculatedDomains());
    }
    ok = Schedule() && ok;
    if (!ok)
        return false;
    if (!plan.IsReady(exitCondition_, &GetRequiredVariables(), &GetRequiredDomains(), false, false))
        ok = plan.ReportUnready(exitCondition_);
    plan.AddItem(exitCondition_);
    plan.CloseGroup();
    ExecutionPlan::CollectWrites(exitCondition_, GetCalculatedVariables(), GetCalculatedDomains());
    return ok;
}
