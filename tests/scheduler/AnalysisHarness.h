#pragma once
// Runs the front end on a source text in the test process (parse, declaration
// checks, determination, analysis) and shows what analysis left: every
// execution scope's plan as text, and the messages in their console form.
#include <string>

#include "ModelBuilder.h"

class CExecScopeObject;
class CProgramObject;
class CVelixObject;

// One at a time: the messages go into the process-wide context.
class AnalysisHarness {
public:
    explicit AnalysisHarness(const std::string& text) : builder_(text, Phase::kAnalyse) {}

    // Whether every phase up to analysis succeeded.
    bool ok() const { return builder_.ok(); }
    bool analysed() const { return builder_.Reached(Phase::kAnalyse); }
    std::string Messages() const { return builder_.Messages(); }
    CProgramObject* Program() const { return builder_.Program(); }

    // One line per execution scope, outer scopes first:
    //   "Main: {ASSUME@5 INPUT@6} {OUTPUT@7}"
    // Items are named by kind and 1-based source line; nested scopes as
    // "ITERATION@8" and so on, each with a line of its own.
    std::string Plans() const;
    // The plan line of one scope.
    static std::string PlanText(const CExecScopeObject& scope);
    static std::string ItemText(const CVelixObject* item);

private:
    ModelBuilder builder_;
};

// The first execution scope of the kind with the name (or of any name when
// empty), searched depth first.
CExecScopeObject* FindScope(CVelixObject* root, int kind, const std::string& name = "");
