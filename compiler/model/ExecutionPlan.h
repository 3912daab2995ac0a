#pragma once
// The order in which an executable scope runs its items: groups of items whose
// inputs are complete once all earlier groups have run. Analysis fills it; the
// output-program model reads it group by group, item by item.
#include <set>
#include <utility>
#include <vector>

#include "basic/CompactTables.h"

class CDomainObject;
class CExecScopeObject;
class CVariableObject;
class CVelixObject;

// How completely a read is calculated.
enum CalculationState {
    kNotCalculated = 0,
    kPartlyCalculated = 1,
    kCalculated = 2,
};

class ExecutionPlan {
public:
    using Group = std::vector<CVelixObject*>;
    using VariableList = std::vector<CVariableObject*>;
    using DomainList = std::vector<CDomainObject*>;

    explicit ExecutionPlan(CExecScopeObject* scope) : scope_(scope) {}

    CExecScopeObject* GetScope() const { return scope_; }
    const std::vector<Group>& GetGroups() const { return groups_; }

    // Closes the open group, whose items then count as placed; false when no
    // group was open.
    bool CloseGroup();
    // Appends the item to the open group, opening one when none is.
    void AddItem(CVelixObject* item);
    // Whether the object, or its ancestor that stands directly in the scope,
    // is in a closed group. An object outside the scope counts as placed, and
    // outside is set.
    bool IsPlaced(const CVelixObject* object, bool& outside) const;

    // The values an item reads: none for INPUT, the operator's reads for
    // OUTPUT, ASSUME and EXIT WHEN, what a nested scope needs from outside
    // itself for iterations, blocks, INITIAL and BOUNDARY scopes.
    static void CollectReads(const CVelixObject* item, VariableList& variables, DomainList& domains);
    // What a placed item adds to its scope's calculated lists.
    static void CollectWrites(const CVelixObject* item, VariableList& variables, DomainList& domains);

    // Whether every value the item reads is calculated by placed items or
    // outside the scope. The required lists are this scope's own (or null):
    // what the item reads from outside is recorded there, once per pair. A
    // relaxed test accepts a partly calculated read with a warning; in report
    // mode each read left is an error at the item.
    bool IsReady(CVelixObject* item, VariableList* required, DomainList* requiredDomains, bool report, bool relaxed);
    // The item's unsatisfied reads as errors; false.
    bool ReportUnready(CVelixObject* item);
    // The calculation check of one read: the variable on the domain (null for
    // a scalar), answered as a CalculationState. Values calculated outside the
    // scope are appended to the two lists when both are given (for an array
    // only when the read turns out calculated completely).
    // The reader, when given, is the item whose read is checked.
    int CheckVariable(CVariableObject* variable, CDomainObject* domain, VariableList* required,
                      DomainList* requiredDomains, const CVelixObject* reader = nullptr) const;

    // The two reports of IsReady, for a scheduler that keeps the results of
    // CheckVariable itself.
    static void WarnPartlyCalculated(const CVelixObject* item, const CVariableObject* variable);
    static void ReportNotCalculated(const CVelixObject* item, const CVariableObject* variable);
    // The domain a variable is defined on (a shadow's is its iterated
    // variable's); null for a scalar.
    static CDomainObject* GetVariableDomain(const CVariableObject* variable);
    // Appends the pairs to the required lists, each pair once per plan.
    void AddRequired(const VariableList& variables, const DomainList& domains, VariableList* required,
                     DomainList* requiredDomains);

    // The item itself, or its ancestor that stands directly in the scope;
    // null for an object outside the scope.
    const CVelixObject* FindItemOf(const CVelixObject* object) const;

private:
    CExecScopeObject* scope_;
    std::vector<Group> groups_;
    bool groupClosed_ = true;
    // Every item of a closed group: one entry per operator of the scope.
    PointerSet placed_;
    std::set<std::pair<const CVariableObject*, const CDomainObject*>> requiredSeen_;
};
