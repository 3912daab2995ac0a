#include "AnalysisHarness.h"

#include <sstream>

#include "TextLines.h"
#include "basic/CompilerContext.h"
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
        if (IsExecScope(child->GetKind()))
            AppendPlans(child, out);
    }
}

}  // namespace

AnalysisHarness::AnalysisHarness(const std::string& text) : file_("t.hop") {
    CompilerContext& context = GetCompilerContext();
    context.Reset();
    file_.SetLines(SplitLines(text));
    pipeline_ = std::make_unique<Pipeline>(context, file_);
    ok_ = pipeline_->RunUpTo(Phase::kAnalyse);
    const Phase* last = pipeline_->GetLastPhase();
    analysed_ = last && *last == Phase::kAnalyse;
}

AnalysisHarness::~AnalysisHarness() {
    pipeline_.reset();
    GetCompilerContext().Reset();
}

CProgramObject* AnalysisHarness::Program() const { return pipeline_->GetParser().GetProgramScope(); }

std::string AnalysisHarness::Messages() const {
    std::string all;
    CompilerContext& context = GetCompilerContext();
    for (CompilerMessage message : context.GetMessages())
        all += message.FormatConsole(context.GetTabWidth());
    return all;
}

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

CExecScopeObject* FindScope(CVelixObject* root, int kind, const std::string& name) {
    for (CVelixObject* child : root->GetChildren()) {
        if (child->GetKind() == kind && (name.empty() || (child->GetName() && name == child->GetName())))
            return static_cast<CExecScopeObject*>(child);
        if (CExecScopeObject* found = FindScope(child, kind, name))
            return found;
    }
    return nullptr;
}
