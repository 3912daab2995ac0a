// Which variables an operator declares at its first use and releases after
// its last, with dynamic allocation.
#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/OutPrgFunction.h"

namespace {

// Where an operator allocates or frees a variable: at the outermost
// iteration around it whose loop body does not hold every use of the
// variable (its storage must live across the steps), else at the operator.
// Iteration variables and shadows live through the whole outermost iteration.
// A loop body holds a use that lies inside the iteration but not in its
// BOUNDARY or INITIAL scope, which run once before the loop head.
CIteration* PlacementIteration(const CVelixObject* op, const CVariableObject* variable) {
    // The scope around the operator knows the outermost iteration.
    const CVelixObject* scope = OwnerOf(op);
    while (scope && !Isa<CScopeObject>(scope))
        scope = OwnerOf(scope);
    if (variable->HasSource())
        return scope ? Cast<CScopeObject>(scope)->GetOutermostIterationOrSelf() : nullptr;
    // The iterations around the operator, the innermost first, and how many
    // uses the loop body of each holds: each use's owners are walked once,
    // not once an iteration.
    std::vector<CIteration*> around;
    std::unordered_map<const CIteration*, size_t> place;
    for (const CVelixObject* owner = OwnerOf(op); owner; owner = OwnerOf(owner))
        if (const auto* iteration = DynCast<CIteration>(owner)) {
            place.emplace(iteration, around.size());
            around.push_back(const_cast<CIteration*>(iteration));
        }
    if (around.empty())
        return nullptr;
    std::vector<size_t> held(around.size(), 0);
    size_t uses = 0;
    const auto count = [&](const CVelixObject* use) {
        if (use->GetKind() == kKindVariableRef)
            return;
        ++uses;
        const CVelixObject* below = use;
        for (const CVelixObject* owner = OwnerOf(use); owner; below = owner, owner = OwnerOf(owner)) {
            const auto* iteration = DynCast<CIteration>(owner);
            if (!iteration || below == iteration->GetBoundaryScope() || below == iteration->GetInitialScope())
                continue;
            const auto found = place.find(iteration);
            if (found != place.end())
                ++held[found->second];
        }
    };
    for (const CVelixObject* use : variable->GetReaders())
        count(use);
    for (const CVelixObject* use : variable->GetWriters())
        count(use);
    for (size_t k = around.size(); k-- > 0;)
        if (held[k] < uses)
            return around[k];
    return nullptr;
}

// The variables the operator reads and writes, each once, in that order; an
// iteration variable brings its shadow and a shadow its variable, since the
// copies between them need both.
std::vector<CVariableObject*> UsedVariables(const CVelixObject* op) {
    std::vector<CVariableObject*> result;
    const auto* source = DynCast<COperator>(op);
    if (!source)
        return result;
    VariableList variables;
    DomainList domains;
    source->GetUsed(variables, domains);
    source->GetCalculated(variables, domains);
    const auto add = [&result](CVariableObject* variable) {
        if (variable && std::find(result.begin(), result.end(), variable) == result.end())
            result.push_back(variable);
    };
    for (CVariableObject* variable : variables) {
        add(variable);
        add(variable ? variable->GetPairedVariable() : nullptr);
    }
    return result;
}

}  // namespace

std::vector<VariableAtIteration> OutPrgFunction::VariablesToDeclare(const CVelixObject* op) {
    std::vector<VariableAtIteration> list;
    for (CVariableObject* variable : UsedVariables(op)) {
        if (IsParameter(variable) || variable->IsFunctionResult())
            continue;
        if (!Names().MarkDeclared(LocalName(variable)))
            continue;
        list.push_back({variable, PlacementIteration(op, variable)});
    }
    return list;
}

bool OutPrgFunction::IsDeclared(const CVariableObject* variable) { return Names().IsDeclared(LocalName(variable)); }

void OutPrgFunction::KeepsStorageOf(const CVariableObject* variable) {
    Names().MarkDeclared(LocalName(variable));
    released_.Insert(variable);
}

std::vector<VariableAtIteration> OutPrgFunction::VariablesToRelease(const CVelixObject* op) {
    MarkOperatorGenerated(op);
    std::vector<VariableAtIteration> list;
    const auto generated = [this](const CVelixObject* o) { return IsOperatorGenerated(o); };
    for (CVariableObject* variable : UsedVariables(op)) {
        if (IsParameter(variable) || variable->IsFunctionResult())
            continue;
        const auto& writers = variable->GetWriters();
        const auto& readers = variable->GetReaders();
        const bool writersDone = std::all_of(writers.begin(), writers.end(), [&](const CVelixObject* w) {
            return w->GetKind() == kKindVariableRef || generated(w);
        });
        if (!writersDone || !std::all_of(readers.begin(), readers.end(), generated))
            continue;
        // A variable and its shadow are copied into each other: both go together.
        const CVariableObject* paired = variable->GetPairedVariable();
        if (paired && !std::all_of(paired->GetReaders().begin(), paired->GetReaders().end(), generated))
            continue;
        if (!released_.Insert(variable))
            continue;
        list.push_back({variable, PlacementIteration(op, variable)});
    }
    return list;
}

bool OutPrgFunction::AllocatesWithinSteps(const CVelixObject* op, const CIteration* iteration) {
    for (CVariableObject* variable : UsedVariables(op)) {
        if (IsParameter(variable) || variable->IsFunctionResult() || variable->IsScalar())
            continue;
        const CIteration* placement = PlacementIteration(op, variable);
        if (!placement || (placement != iteration && !LiesIn(iteration, placement)))
            return true;
    }
    return false;
}

void OutPrgFunction::DeclareIntegers(const std::vector<CIndexObject*>& indexes) {
    for (const CIndexObject* index : indexes)
        DeclareIntegerOnce(index);
}

CommandPosition OutPrgFunction::GetIterationBegin(const CIteration* iteration) const {
    auto found = iterationBegins_.find(iteration);
    assert(found != iterationBegins_.end() && "an iteration marks its beginning before its items generate");
    return found->second;
}
