/*
 * Turns the execution plan of a source scope into ordered groups of output items and then
 * generates them in that order. Building recurses into nested blocks, while BOUNDARY and INITIAL
 * plans are flattened into the scope that holds them. Generation either runs through the stored
 * groups or, for a unit whose items stay closed, walks the plan again and makes each operator just
 * before its text is written. That second path depends on Build having stored iterations and
 * blocks in plan order. A failed item makes the result false but does not stop the ones after it.
 */
#include "outprog/OutPrgScope.h"

#include <cassert>
#include <memory>

#include "codegen/CodeGenerator.h"
#include "model/Iteration.h"
#include "model/ScopeObjects.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/ProgramFamily.h"

OutPrgExecScope::~OutPrgExecScope() {
    // Items go from the last group to the first.
    while (!groups_.empty()) {
        Group& group = groups_.back();
        // Popping fixes the order within a group too, last item first; the standard leaves open in
        // which order a vector destroys its elements.
        while (!group.empty())
            group.pop_back();
        groups_.pop_back();
    }
}

void OutPrgExecScope::OpenGroup() {
    // A BOUNDARY that comes first in a plan group finds the group just opened for it still empty,
    // and its own first plan group reuses that one.
    if (!groups_.empty() && groups_.back().empty())
        return;
    groups_.emplace_back();
}

void OutPrgExecScope::AddItem(std::unique_ptr<OutPrgExecItem> item) {
    assert(!groups_.empty() && "an item is added to the group opened for it");
    groups_.back().push_back(std::move(item));
}

std::unique_ptr<OutPrgOperator> OutPrgExecScope::NewOperator(CVelixObject* source) {
    return GetFamily().NewOperator(source);
}

std::unique_ptr<OutPrgIteration> OutPrgExecScope::NewIteration(CIteration* source) {
    return GetFamily().NewIteration(source);
}

std::unique_ptr<OutPrgSeqExec> OutPrgExecScope::NewSeqExec(CExecScopeObject* source) {
    return GetFamily().NewSeqExec(source);
}

// The null trips the assert in BuildItem, so a scope that may hold parallel blocks has to override
// this.
std::unique_ptr<OutPrgParExec> OutPrgExecScope::NewParExec(CExecScopeObject* source) { return nullptr; }

bool OutPrgExecScope::Build() { return BuildItems(Cast<CExecScopeObject>(GetSource())); }

bool OutPrgExecScope::BuildItems(CExecScopeObject* scope) {
    bool result = true;
    for (const ExecutionPlan::Group& planGroup : scope->GetPlan().GetGroups()) {
        OpenGroup();
        // BuildItem stands before the && so that it runs even when result is already false.
        for (CVelixObject* planned : planGroup)
            result = BuildItem(planned) && result;
    }
    return result;
}

bool OutPrgExecScope::BuildItem(CVelixObject* planned) {
    bool result = true;
    switch (static_cast<ObjectKind>(planned->GetKind())) {
    case kKindInput:
    case kKindOutput:
    case kKindOperatorAssume: {
        // Made only when generated, in the plan's order.
        if (GeneratesOperatorsFromPlan())
            break;
        std::unique_ptr<OutPrgOperator> op = NewOperator(planned);
        op->SetParent(this);
        AddItem(std::move(op));
        break;
    }
    case kKindIteration: {
        std::unique_ptr<OutPrgIteration> iteration = NewIteration(Cast<CIteration>(planned));
        iteration->SetParent(this);
        result = iteration->Build() && result;
        // Added even if its Build failed: GenerateFromPlan expects one stored item for each
        // planned iteration and block, and a gap would pair the later ones wrongly.
        AddItem(std::move(iteration));
        break;
    }
    case kKindBoundary:
        boundaryGroup_ = GetGroupCount() - 1;
        result = BuildItems(Cast<CExecScopeObject>(planned)) && result;
        // If BOUNDARY starts in group 0 and fills only that, the count is 1 and the body starts at
        // group 1. If it added nothing, group 0 is still empty, the next OpenGroup reuses it, and
        // the body starts at 0.
        bodyGroup_ = groups_.back().empty() ? GetGroupCount() - 1 : GetGroupCount();
        break;
    case kKindInitial:
        initialGroup_ = GetGroupCount() - 1;
        result = BuildItems(Cast<CExecScopeObject>(planned)) && result;
        // Replaces the mark BOUNDARY left: with BOUNDARY in group 0 and INITIAL filling group 1,
        // the body moves from 1 to 2.
        bodyGroup_ = GetGroupCount();
        break;
    case kKindSequentialBlock:
    case kKindParallelBlock: {
        auto* block = Cast<CExecScopeObject>(planned);
        OutPrgExecScope* built = nullptr;
        std::unique_ptr<OutPrgExecItem> item;
        if (planned->GetKind() == kKindSequentialBlock) {
            std::unique_ptr<OutPrgSeqExec> seq = NewSeqExec(block);
            // Keeps the scope's interface at hand once item owns the block; moving the pointer
            // leaves the object where it is.
            built = seq.get();
            item = std::move(seq);
        } else {
            std::unique_ptr<OutPrgParExec> par = NewParExec(block);
            built = par.get();
            item = std::move(par);
        }
        assert(built && "the parser nests blocks only as sequential, parallel, sequential");
        // Set before Build, which looks for the enclosing function from inside the block.
        built->SetParent(this);
        result = built->Build() && result;
        AddItem(std::move(item));
        break;
    }
    default: break;
    }
    return result;
}

std::string OutPrgExecScope::DeclareLocalVariable(TypeCode type, const std::string& base) {
    OutPrgFunction* function = FindEnclosingFunction();
    assert(function && "locals are declared in the unit that holds the scope");
    // The name may differ from base, so callers must use the one returned.
    const std::string name = function->MakeUniqueSourceName(base);
    Generator().AddVariable(type, name, kStoragePlain, std::string(), false);
    return name;
}

bool OutPrgExecScope::GenerateGroup(const Group& group) {
    bool result = true;
    for (const std::unique_ptr<OutPrgExecItem>& item : group)
        result = item->Generate() && result;
    return result;
}

bool OutPrgExecScope::GeneratesOperatorsFromPlan() {
    OutPrgFunction* function = FindEnclosingFunction();
    // True only for the unit itself, so nested blocks still store their operators. The answer must
    // be the same in Build and in GenerateBody, or operators would be left out or generated twice.
    return function == this && function->ItemsStayClosed();
}

bool OutPrgExecScope::GenerateBody() {
    if (GeneratesOperatorsFromPlan())
        return GenerateFromPlan();
    bool result = true;
    OutPrgFunction* function = FindEnclosingFunction();
    // A unit whose text goes out item by item asks nothing more of a top
    // item once it is out; dropping it keeps a large unit from holding all
    // it made until its end.
    const bool dropGenerated = function == this && function->EmitsAsItGoes();
    for (Group& group : groups_) {
        function->BeginGroup();
        // Only the unit's own items count as top items; one finished inside a block leaves that
        // block unfinished.
        if (function != this) {
            result = GenerateGroup(group) && result;
            continue;
        }
        for (std::unique_ptr<OutPrgExecItem>& item : group) {
            result = item->Generate() && result;
            function->TopItemGenerated();
            // The slot stays behind as a null pointer, so group counts and marks still hold, but
            // the item can't be used again.
            if (dropGenerated)
                item.reset();
        }
    }
    return result;
}

bool OutPrgExecScope::GenerateFromPlan() {
    OutPrgFunction* function = FindEnclosingFunction();
    // The items built, in the plan's order: iterations and blocks.
    std::vector<OutPrgExecItem*> built;
    // These groups hold no operators here, so they cannot tell where the plan's groups begin; the
    // walk counts that afresh.
    for (const Group& group : groups_) {
        for (const std::unique_ptr<OutPrgExecItem>& item : group)
            built.push_back(item.get());
    }
    PlanWalk walk{*function, built};
    const bool result = GenerateFromPlan(Cast<CExecScopeObject>(GetSource()), walk);
    assert(walk.next == built.size() && "the plan is walked as it was built");
    return result;
}

bool OutPrgExecScope::GenerateFromPlan(CExecScopeObject* scope, PlanWalk& walk) {
    bool result = true;
    for (const ExecutionPlan::Group& planGroup : scope->GetPlan().GetGroups()) {
        // The building opens a group here unless the last one is still empty.
        if (walk.groups == 0 || !walk.groupEmpty) {
            ++walk.groups;
            walk.groupEmpty = true;
            walk.function.BeginGroup();
        }
        for (CVelixObject* planned : planGroup) {
            switch (static_cast<ObjectKind>(planned->GetKind())) {
            case kKindInput:
            case kKindOutput:
            case kKindOperatorAssume: {
                // Lives only for this case and is gone before TopItemGenerated runs.
                const std::unique_ptr<OutPrgOperator> op = NewOperator(planned);
                op->SetParent(this);
                result = op->Generate() && result;
                break;
            }
            case kKindIteration:
            case kKindSequentialBlock:
            case kKindParallelBlock:
                assert(walk.next < walk.built.size() && "every iteration and block of the plan was built");
                // Items are matched by position alone, so this walk must visit the plan in the
                // same order as BuildItems.
                result = walk.built[walk.next++]->Generate() && result;
                break;
            case kKindBoundary:
            // The nested call has already reported its items through the shared walk; continue
            // skips the lines below, so an empty scope leaves the group empty for reuse.
            case kKindInitial: result = GenerateFromPlan(Cast<CExecScopeObject>(planned), walk) && result; continue;
            default: continue;
            }
            walk.groupEmpty = false;
            walk.function.TopItemGenerated();
        }
    }
    return result;
}
