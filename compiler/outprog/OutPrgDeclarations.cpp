// Which variables an operator declares at its first use and releases after
// its last, with dynamic allocation.
#include <algorithm>
#include <cassert>

#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"
#include "outprog/OutPrgFunction.h"

namespace {

// In the loop body: inside the iteration but not in its BOUNDARY or INITIAL
// scope, which run once before the loop head.
bool LiesInBody(const CVelixObject* object, const CIteration* iteration) {
    return LiesIn(object, iteration) && !LiesIn(object, iteration->GetBoundaryScope()) &&
           !LiesIn(object, iteration->GetInitialScope());
}

// Where an operator allocates or frees a variable: at the outermost
// iteration around it whose loop body does not hold every use of the
// variable (its storage must live across the steps), else at the operator.
// Iteration variables and shadows live through the whole outermost iteration.
CIteration* PlacementIteration(const CVelixObject* op, const CVariableObject* variable) {
    CIteration* placement = nullptr;
    for (const CVelixObject* owner = OwnerOf(op); owner; owner = OwnerOf(owner)) {
        const auto* iteration = DynCast<CIteration>(owner);
        if (!iteration)
            continue;
        const auto outside = [iteration](const CVelixObject* use) {
            return use->GetKind() != kKindVariableRef && !LiesInBody(use, iteration);
        };
        const auto& readers = variable->GetReaders();
        const auto& writers = variable->GetWriters();
        if (variable->HasSource() || std::any_of(readers.begin(), readers.end(), outside) ||
            std::any_of(writers.begin(), writers.end(), outside))
            placement = const_cast<CIteration*>(iteration);
    }
    return placement;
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
