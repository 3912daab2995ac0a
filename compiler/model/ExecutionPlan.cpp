/*
 * Builds the run order of a scope as one flat item list cut into groups, and decides which reads
 * the closed groups satisfy. Adding an item opens a group; closing it enters the item handles in a
 * hash set, and from then on the items count as placed, so items that share an open group cannot
 * serve each other. A readiness test collects an item's reads, looks up the writers of each
 * variable in that set and adds up the domains they cover. Finishing drops the set, so it has to
 * come after the last test.
 */
#include "model/ExecutionPlan.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "basic/MessageTable.h"
#include "model/DomainCoverage.h"
#include "model/DomainObject.h"
#include "model/ModelArena.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

// A domain that only names another (the FOR D of an operator or a reduction)
// is not marked itself: its size is the named domain's.
bool IsRunTimeSized(const CDomainObject* domain) {
    if (!domain)
        return false;
    if (domain->IsRunTimeSize())
        return true;
    // One step of naming is followed: the named domain is asked for its own mark, not for what it
    // names in turn.
    const CDomainObject* named = domain->GetPlainReference();
    return named && named->IsRunTimeSize();
}

// The domain the variable is defined on; a shadow has its iterated variable's.
CDomainObject* DomainOf(const CVariableObject* variable) {
    if (const CDomainRef* reference = variable->GetDomainRef())
        return reference->GetDomain();
    const CVariableRef* source = variable->GetSourceRef();
    const CVariableObject* iterated = source ? source->GetVariable() : nullptr;
    // A variable whose source is itself would recurse without end, hence the comparison. Null
    // tells CheckVariable to treat the variable as a scalar.
    return iterated && iterated != variable ? DomainOf(iterated) : nullptr;
}

}  // namespace

ExecutionPlan::Group ExecutionPlan::GetGroup(size_t k) const {
    assert(k < GroupCount() && "a group of the plan");
    // With groupEnds_ {2, 5} and six items, group 0 is items 0 to 1, group 1 is 2 to 4, and the
    // open group 2 has no end entry yet and runs to the end of the list.
    const size_t begin = k == 0 ? 0 : groupEnds_[k - 1];
    const size_t end = k < groupEnds_.size() ? groupEnds_[k] : items_.size();
    return Group(items_.data() + begin, items_.data() + end);
}

void ExecutionPlan::Reserve(size_t items) {
    items_.reserve(items_.size() + items);
    // Sizing the set now lets the growth calls in CloseGroup return at once for these items.
    GrowPlaced(placedCount_ + items);
}

void ExecutionPlan::GrowPlaced(size_t count) {
    // Starting at 16 and doubling keeps the capacity a power of two, which the mask in
    // FindPlacedSlot relies on. An empty table has size 0, so the first call allocates even when
    // 16 slots are enough.
    size_t capacity = placed_.empty() ? 16 : placed_.size();
    while (compact_tables::NeedsGrowth(count, capacity))
        capacity *= 2;
    if (capacity == placed_.size())
        return;
    // A handle's slot depends on the mask, so a larger table needs every old handle inserted
    // again.
    std::vector<std::uint32_t> old(capacity);
    old.swap(placed_);
    for (std::uint32_t handle : old) {
        if (handle)
            placed_[FindPlacedSlot(handle)] = handle;
    }
}

size_t ExecutionPlan::FindPlacedSlot(std::uint32_t handle) const {
    // Needs an allocated table with a free slot left, or the probe would not end. In 16 slots the
    // mask is 15, and a probe past slot 15 goes on at slot 0.
    const size_t mask = placed_.size() - 1;
    // Fibonacci hashing spreads the handles, whose low bits are offsets.
    for (size_t i = static_cast<size_t>(handle * 0x9E3779B97F4A7C15ull >> 32) & mask;; i = (i + 1) & mask) {
        // Finding the handle and finding room for it look the same here; the caller tells them
        // apart by reading the slot.
        if (!placed_[i] || placed_[i] == handle)
            return i;
    }
}

bool ExecutionPlan::CloseGroup() {
    if (groupClosed_)
        return false;
    const size_t begin = groupEnds_.empty() ? 0 : groupEnds_.back();
    assert(items_.size() < UINT32_MAX && "the items of a plan are counted in 32 bits");
    for (size_t k = begin; k < items_.size(); ++k) {
        // Growth comes before the slot is looked up, because rehashing would move it.
        GrowPlaced(placedCount_ + 1);
        const std::uint32_t handle = model_arena::HandleOf(items_[k]);
        const size_t slot = FindPlacedSlot(handle);
        // An item added twice finds its own handle in the slot and is counted once.
        placedCount_ += placed_[slot] == 0;
        placed_[slot] = handle;
    }
    groupEnds_.push_back(static_cast<std::uint32_t>(items_.size()));
    groupClosed_ = true;
    return true;
}

void ExecutionPlan::AddItem(CVelixObject* item) {
    assert(!finished_ && "a finished plan takes no item");
    groupClosed_ = false;
    items_.push_back(item);
}

void ExecutionPlan::Finish() {
    finished_ = true;
    // Swapping with a temporary releases the memory, which clear() would keep as capacity.
    std::vector<std::uint32_t>().swap(placed_);
    placedCount_ = 0;
    requiredSeen_.clear();
    items_.shrink_to_fit();
    groupEnds_.shrink_to_fit();
}

const CVelixObject* ExecutionPlan::FindItemOf(const CVelixObject* object) const {
    for (; object; object = OwnerOf(object)) {
        // An operator inside a block of the scope climbs to that block. The scope itself has no
        // owner equal to itself, so it counts as outside.
        if (OwnerOf(object) == scope_)
            return object;
    }
    return nullptr;
}

bool ExecutionPlan::IsPlaced(const CVelixObject* object, bool& outside) const {
    const CVelixObject* item = FindItemOf(object);
    outside = item == nullptr;
    if (outside)
        return true;
    assert(!finished_ && "a finished plan keeps no placed set");
    // Before the first group closes there is no table to probe, and nothing is placed.
    return !placed_.empty() && placed_[FindPlacedSlot(model_arena::HandleOf(item))] != 0;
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
    // The comparison is with the item itself: a writer nested deeper inside the item gives the
    // not-defined message.
    const bool writesItself = std::find(writers.begin(), writers.end(), item) != writers.end();
    item->ReportError(writesItself ? kMsgStrongComponent : kMsgNotDefined, {variable->GetName()});
}

void ExecutionPlan::AddRequired(const VariableList& variables, const DomainList& domains, VariableList* required,
                                DomainList* requiredDomains) {
    if (!required || !requiredDomains)
        return;
    for (size_t k = 0; k < variables.size(); ++k) {
        // The set belongs to the plan, not to the list: a pair recorded once is skipped later even
        // if another list is passed.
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
    // Outside values are gathered here first, so that AddRequired can drop pairs already recorded.
    // They are kept even when another read of the same item fails.
    VariableList found;
    DomainList foundDomains;
    std::vector<size_t> left;
    for (size_t k = 0; k < variables.size(); ++k) {
        const CalculationState state =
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

// A strict test without lists: nothing is recorded, and a partly calculated read is an error too.
bool ExecutionPlan::ReportUnready(CVelixObject* item) { return IsReady(item, nullptr, nullptr, true, false); }

CDomainObject* ExecutionPlan::GetVariableDomain(const CVariableObject* variable) { return DomainOf(variable); }

CalculationState ExecutionPlan::CheckVariable(CVariableObject* variable, CDomainObject* domain, VariableList* required,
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
        // For a scalar the first writer decides alone.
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
    // Remembered so that a failed check takes back its own entries and leaves those of earlier
    // calls.
    const size_t length = record ? required->size() : 0;
    bool any = false;
    // A domain sized at run time has no extent to cover: once its writers
    // are placed, the value counts as calculated.
    bool givenUp = false;
    bool stopped = false;
    for (size_t k = 0; k < writers.size(); ++k) {
        CVelixObject* writer = writers[k];
        // A writer without a domain of its own is taken to write the whole variable.
        CDomainObject* written = k < writerDomains.size() && writerDomains[k] ? writerDomains[k] : own;
        if (writer->GetKind() == kKindVariableRef)
            return kCalculated;
        const bool runTime = IsRunTimeSized(written) || IsRunTimeSized(needed);
        if (!IsPlaced(writer, outside)) {
            // Reading what the reader writes itself is not checked on a
            // domain sized at run time; any other writer is waited for.
            if (runTime && reader && FindItemOf(writer) == reader)
                return kCalculated;
            // An unplaced writer on a domain unrelated to the needed one cannot contribute, so the
            // read does not wait for it.
            if (!runTime && written->Compare(needed, false, false) == kRelationUnrelated)
                continue;
            stopped = true;
            break;
        }
        // This skip stands after the placement test, so an unplaced related writer still stops the
        // check when the coverage is already complete.
        if (givenUp || coverage.IsComplete())
            continue;
        const bool covered = runTime || coverage.Cover(IndexBox(written));
        givenUp = givenUp || runTime;
        if (!covered)
            continue;
        any = true;
        // For an array the writer's domain is recorded, not the read one, and only for writers
        // that added to the coverage.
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
    // Partly calculated means that some placed writer, met before the check stopped, covered part
    // of the needed domain.
    return any ? kPartlyCalculated : kNotCalculated;
}
