#pragma once
// The order in which an executable scope runs its items: groups of items whose
// inputs are complete once all earlier groups have run. Analysis fills it.
#include <list>
#include <set>

class CExecScopeObject;
class CVelixObject;

class ExecutionPlan {
public:
    using Group = std::list<CVelixObject*>;

    explicit ExecutionPlan(CExecScopeObject* scope) : scope_(scope) {}

    CExecScopeObject* GetScope() const { return scope_; }
    const std::list<Group>& GetGroups() const { return groups_; }

private:
    CExecScopeObject* scope_;
    std::list<Group> groups_;
    bool groupClosed_ = false;
    std::set<CVelixObject*> placed_;
};
