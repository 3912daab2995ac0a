#include "model/ExecutionPlan.h"

#include <algorithm>

#include "basic/MessageTable.h"
#include "model/DomainCoverage.h"
#include "model/DomainObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

bool IsRunTimeSized(const CDomainObject* domain) { return domain && domain->IsRunTimeSize(); }

// The domain the variable is defined on; a shadow has its iterated variable's.
CDomainObject* DomainOf(const CVariableObject* variable) {
    if (const CDomainRef* reference = variable->GetDomainRef())
        return reference->GetDomain();
    const CVariableRef* source = variable->GetSourceRef();
    const CVariableObject* iterated = source ? source->GetVariable() : nullptr;
    return iterated && iterated != variable ? DomainOf(iterated) : nullptr;
}

}  // namespace

bool ExecutionPlan::CloseGroup() {
    if (groupClosed_)
        return false;
    for (const CVelixObject* item : groups_.back())
        placed_.Insert(item);
    groupClosed_ = true;
    return true;
}

void ExecutionPlan::AddItem(CVelixObject* item) {
    if (groupClosed_) {
        groups_.emplace_back();
        groupClosed_ = false;
    }
    groups_.back().push_back(item);
}

const CVelixObject* ExecutionPlan::FindItemOf(const CVelixObject* object) const {
    for (; object; object = OwnerOf(object)) {
        if (OwnerOf(object) == scope_)
            return object;
    }
    return nullptr;
}

bool ExecutionPlan::IsPlaced(const CVelixObject* object, bool& outside) const {
    const CVelixObject* item = FindItemOf(object);
    outside = item == nullptr;
    return outside || placed_.Contains(item);
}

void ExecutionPlan::CollectReads(const CVelixObject* item, VariableList& variables, DomainList& domains) {
    switch (item->GetKind()) {
    case kKindOutput:
    case kKindOperatorAssume:
    case kKindExitCondition: Cast<COperator>(item)->GetUsed(variables, domains); break;
    case kKindIteration:
    case kKindBoundary:
    case kKindInitial:
    case kKindSequentialBlock:
    case kKindParallelBlock: Cast<CExecScopeObject>(item)->AppendRequired(variables, domains); break;
    default: break;
    }
}

void ExecutionPlan::CollectWrites(const CVelixObject* item, VariableList& variables, DomainList& domains) {
    switch (item->GetKind()) {
    case kKindInput:
    case kKindOutput:
    case kKindOperatorAssume:
    case kKindExitCondition: Cast<COperator>(item)->GetCalculated(variables, domains); break;
    case kKindIteration:
    case kKindBoundary:
    case kKindInitial:
    case kKindSequentialBlock:
    case kKindParallelBlock: Cast<CExecScopeObject>(item)->AppendCalculated(variables, domains); break;
    default: break;
    }
}

void ExecutionPlan::WarnPartlyCalculated(const CVelixObject* item, const CVariableObject* variable) {
    item->ReportWarning(kMsgNotDefined, {variable->GetName()});
}

void ExecutionPlan::ReportNotCalculated(const CVelixObject* item, const CVariableObject* variable) {
    const auto& writers = variable->GetWriters();
    const bool writesItself = std::find(writers.begin(), writers.end(), item) != writers.end();
    item->ReportError(writesItself ? kMsgStrongComponent : kMsgNotDefined, {variable->GetName()});
}

void ExecutionPlan::AddRequired(const VariableList& variables, const DomainList& domains, VariableList* required,
                                DomainList* requiredDomains) {
    if (!required || !requiredDomains)
        return;
    for (size_t k = 0; k < variables.size(); ++k) {
        if (!requiredSeen_.emplace(variables[k], domains[k]).second)
            continue;
        required->push_back(variables[k]);
        requiredDomains->push_back(domains[k]);
    }
}

bool ExecutionPlan::IsReady(CVelixObject* item, VariableList* required, DomainList* requiredDomains, bool report,
                            bool relaxed) {
    VariableList variables;
    DomainList domains;
    CollectReads(item, variables, domains);
    const bool record = required && requiredDomains;
    VariableList found;
    DomainList foundDomains;
    std::vector<size_t> left;
    for (size_t k = 0; k < variables.size(); ++k) {
        const int state =
            CheckVariable(variables[k], domains[k], record ? &found : nullptr, record ? &foundDomains : nullptr, item);
        if (state == kCalculated)
            continue;
        if (relaxed && state == kPartlyCalculated) {
            WarnPartlyCalculated(item, variables[k]);
            continue;
        }
        left.push_back(k);
    }
    AddRequired(found, foundDomains, required, requiredDomains);
    if (report) {
        for (size_t k : left)
            ReportNotCalculated(item, variables[k]);
    }
    return left.empty();
}

bool ExecutionPlan::ReportUnready(CVelixObject* item) { return IsReady(item, nullptr, nullptr, true, false); }

CDomainObject* ExecutionPlan::GetVariableDomain(const CVariableObject* variable) { return DomainOf(variable); }

int ExecutionPlan::CheckVariable(CVariableObject* variable, CDomainObject* domain, VariableList* required,
                                 DomainList* requiredDomains, const CVelixObject* reader) const {
    if (variable->GetParameterKind() == kParamIn)
        return kCalculated;
    const auto& writers = variable->GetWriters();
    const auto& writerDomains = variable->GetCalculatedDomains();
    if (writers.empty())
        return kNotCalculated;
    const bool record = required && requiredDomains;
    bool outside = false;

    CDomainObject* own = DomainOf(variable);
    if (!own) {
        CVelixObject* writer = writers.front();
        if (writer->GetKind() == kKindVariableRef)
            return kCalculated;
        const bool placed = IsPlaced(writer, outside);
        if (outside && record) {
            required->push_back(variable);
            requiredDomains->push_back(domain);
        }
        return placed ? kCalculated : kNotCalculated;
    }

    // A read of the whole variable needs its whole domain.
    CDomainObject* needed = domain ? domain : own;
    DomainCoverage coverage(needed);
    const size_t length = record ? required->size() : 0;
    bool any = false;
    // A domain sized at run time has no extent to cover: once its writers
    // are placed, the value counts as calculated.
    bool givenUp = false;
    bool stopped = false;
    for (size_t k = 0; k < writers.size(); ++k) {
        CVelixObject* writer = writers[k];
        CDomainObject* written = k < writerDomains.size() && writerDomains[k] ? writerDomains[k] : own;
        if (writer->GetKind() == kKindVariableRef)
            return kCalculated;
        const bool runTime = IsRunTimeSized(written) || IsRunTimeSized(needed);
        if (!IsPlaced(writer, outside)) {
            // Reading what the reader writes itself is not checked on a
            // domain sized at run time; any other writer is waited for.
            if (runTime && reader && FindItemOf(writer) == reader)
                return kCalculated;
            if (!runTime && written->Compare(needed, false, false) == kRelationUnrelated)
                continue;
            stopped = true;
            break;
        }
        if (givenUp || coverage.IsComplete())
            continue;
        const bool covered = runTime || coverage.Cover(IndexBox(written));
        givenUp = givenUp || runTime;
        if (!covered)
            continue;
        any = true;
        if (outside && record) {
            required->push_back(variable);
            requiredDomains->push_back(written);
        }
    }
    if (!stopped && (givenUp || coverage.IsComplete()))
        return kCalculated;
    if (record) {
        required->resize(length);
        requiredDomains->resize(length);
    }
    return any ? kPartlyCalculated : kNotCalculated;
}
