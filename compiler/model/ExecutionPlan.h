#pragma once
// The order in which an executable scope runs its items: groups of items whose
// inputs are complete once all earlier groups have run. Analysis fills it; the
// output-program model reads it group by group, item by item.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "basic/CompactTables.h"
#include "basic/DecodingIterator.h"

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
    using VariableList = std::vector<CVariableObject*>;
    using DomainList = std::vector<CDomainObject*>;

    // The items of one group, in order: a view of the plan's list, valid
    // while nothing is added.
    class Group {
    public:
        Group(CVelixObject* const* begin, CVelixObject* const* end) : begin_(begin), end_(end) {}
        CVelixObject* const* begin() const { return begin_; }
        CVelixObject* const* end() const { return end_; }
        std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
        bool empty() const { return begin_ == end_; }
        CVelixObject* front() const { return *begin_; }
        CVelixObject* operator[](std::size_t k) const { return begin_[k]; }

    private:
        CVelixObject* const* begin_;
        CVelixObject* const* end_;
    };
    // The groups in order, each a Group made on the fly.
    class GroupList {
    public:
        static Group ReadAt(const ExecutionPlan* plan, std::size_t k) { return plan->GetGroup(k); }
        using const_iterator = DecodingIterator<ExecutionPlan, Group, &GroupList::ReadAt>;

        explicit GroupList(const ExecutionPlan* plan) : plan_(plan) {}
        const_iterator begin() const { return const_iterator(plan_, 0); }
        const_iterator end() const { return const_iterator(plan_, size()); }
        std::size_t size() const { return plan_->GroupCount(); }
        bool empty() const { return size() == 0; }
        Group operator[](std::size_t k) const { return plan_->GetGroup(k); }

    private:
        const ExecutionPlan* plan_;
    };

    explicit ExecutionPlan(CExecScopeObject* scope) : scope_(scope) {}

    CExecScopeObject* GetScope() const { return scope_; }
    GroupList GetGroups() const { return GroupList(this); }

    // Room for this many more items, for a scheduler that knows them all.
    void Reserve(std::size_t items);
    // Closes the open group, whose items then count as placed; false when no
    // group was open.
    bool CloseGroup();
    // Appends the item to the open group, opening one when none is.
    void AddItem(CVelixObject* item);
    // Whether the object, or its ancestor that stands directly in the scope,
    // is in a closed group. An object outside the scope counts as placed, and
    // outside is set.
    bool IsPlaced(const CVelixObject* object, bool& outside) const;
    // Ends the analysis of the scope: the plan keeps its groups but forgets
    // what it needed to build them, and answers no more IsPlaced.
    void Finish();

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
    CalculationState CheckVariable(CVariableObject* variable, CDomainObject* domain, VariableList* required,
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
    std::size_t GroupCount() const { return groupEnds_.size() + !groupClosed_; }
    Group GetGroup(std::size_t k) const;
    // The set of placed items: their arena handles, open-addressed, 0 marking
    // an empty slot.
    void GrowPlaced(std::size_t count);
    std::size_t FindPlacedSlot(std::uint32_t handle) const;

    CExecScopeObject* scope_;
    // Every item, group after group; the end of each closed group in it.
    std::vector<CVelixObject*> items_;
    std::vector<std::uint32_t> groupEnds_;
    bool groupClosed_ = true;
    bool finished_ = false;
    // Every item of a closed group: one entry per item of the scope.
    std::vector<std::uint32_t> placed_;
    std::size_t placedCount_ = 0;
    std::set<std::pair<const CVariableObject*, const CDomainObject*>> requiredSeen_;
};
