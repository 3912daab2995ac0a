/*
 * Turns the model left by analysis into text that tests can compare, and finds single scopes in
 * it. Plans() walks the object tree from the program downwards and writes one line per execution
 * scope, a scope before those nested in it. Each line comes from PlanText, which names its items
 * through ItemText. FindScope is a separate search of the same tree.
 */
#include "AnalysisHarness.h"

#include "model/ExecutionPlan.h"
#include "model/ScopeObjects.h"

namespace {

bool IsExecScope(ObjectKind kind) {
    return IsPartKind(kind) || kind == kKindIteration || kind == kKindBoundary || kind == kKindInitial ||
           kind == kKindSequentialBlock || kind == kKindParallelBlock;
}

void AppendPlans(const CVelixObject* object, std::string& out) {
    if (IsExecScope(object->GetKind()))
        out += AnalysisHarness::PlanText(*static_cast<const CExecScopeObject*>(object)) + "\n";
    for (const CVelixObject* child : object->GetChildren()) {
        // Only execution scopes are entered, so a scope below any other kind of child gets no
        // line.
        if (IsExecScope(child->GetKind()))
            AppendPlans(child, out);
    }
}

}  // namespace

std::string AnalysisHarness::ItemText(const CVelixObject* item) {
    const char* name = item->GetKindName();
    std::string text = name ? name : item->GetKind() == kKindSequentialBlock ? "#" : "@";
    if (text == "OPERATOR ASSUME")
        text = "ASSUME";
    else if (text == "ITERATION EXIT CONDITION")
        text = "EXIT";
    return text + "@" + std::to_string(item->GetLine() + 1);
}

std::string AnalysisHarness::PlanText(const CExecScopeObject& scope) {
    std::string text = IsPartKind(scope.GetKind()) ? scope.GetName() : ItemText(&scope);
    text += ":";
    for (const ExecutionPlan::Group& group : scope.GetPlan().GetGroups()) {
        text += " {";
        const char* separator = "";
        for (const CVelixObject* item : group) {
            text += separator + ItemText(item);
            separator = " ";
        }
        text += "}";
    }
    return text;
}

std::string AnalysisHarness::Plans() const {
    std::string out;
    AppendPlans(Program(), out);
    return out;
}

// The root itself is not tested. The kind must be one of an execution scope, because the match is
// cast without a check.
CExecScopeObject* FindScope(CVelixObject* root, int kind, const std::string& name) {
    for (CVelixObject* child : root->GetChildren()) {
        if (child->GetKind() == kind && (name.empty() || (child->GetName() && name == child->GetName())))
            return static_cast<CExecScopeObject*>(child);
        if (CExecScopeObject* found = FindScope(child, kind, name))
            return found;
    }
    return nullptr;
}
