/*
 * Builds an ITERATION with its fixed child scopes, and ties each iterated variable to a second
 * variable, its shadow. The iteration index and variables are appended through the setters here,
 * and Determine then resolves them ahead of the remaining children. A shadow comes from
 * CreateShadow, called either before determination or by CIterationVar::Determine when there is
 * none yet. The iterated variable itself learns of its shadow only in the last step of that
 * method.
 */
#include "model/Iteration.h"

#include <cassert>

#include "basic/MessageTable.h"
#include "model/OperatorObject.h"

namespace {}

CIteration::CIteration(CVelixObject* owner)
    : CExecScopeObject(owner, kKindIteration),
      boundary_(new (Model()) CBoundaryScope(this)),
      initial_(new (Model()) CInitialScope(this)),
      exitCondition_(new (Model()) CExitCondition(this)) {
    AddChild(boundary_);
    AddChild(initial_);
    AddChild(exitCondition_);
}

bool CIteration::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    // An iteration without an index fails here, but its variables are still determined below.
    bool ok = iterationIndex_ && iterationIndex_->Determine();
    ChildIterator it;
    // The call stands before "&& ok", so a failed variable does not keep the later ones from being
    // determined.
    for (CIterationVar* variable = FirstIterationVar(it); variable; variable = NextIterationVar(it))
        ok = variable->Determine() && ok;
    // Without its shadows the body's reads of earlier steps are meaningless.
    if (!ok)
        return EndDetermine(false);
    return EndDetermine(DetermineChildren());
}

CIterationIndex* CIteration::SetIterationIndex(const std::string& name) {
    iterationIndex_ = new (Model()) CIterationIndex(this);
    AddChild(iterationIndex_);
    iterationIndex_->SetName(name);
    return iterationIndex_;
}

CIterationVar* CIteration::NewIterationVar(const std::string& name) {
    CIterationVar* variable = new (Model()) CIterationVar(this);
    AddChild(variable);
    variable->SetName(name);
    return variable;
}

CIterationVar* CIteration::FirstIterationVar(ChildIterator& it) const {
    return DynCast<CIterationVar>(FirstChildOfKind(it, kKindIterationVariable));
}

CIterationVar* CIteration::NextIterationVar(ChildIterator& it) const {
    return DynCast<CIterationVar>(NextChildOfKind(it, kKindIterationVariable));
}

// Compares objects, not names; if two iteration variables refer to the same variable, the first
// one is returned.
CIterationVar* CIteration::FindIterationVar(const CVariableObject* variable) const {
    ChildIterator it;
    for (CIterationVar* candidate = FirstIterationVar(it); candidate; candidate = NextIterationVar(it))
        if (candidate->GetVariable() == variable)
            return candidate;
    return nullptr;
}

CVariableObject* CIterationVar::GetShadowVariable() const { return shadowRef_ ? shadowRef_->GetVariable() : nullptr; }

CVariableObject* CIterationVar::CreateShadow(const std::string& name) {
    shadowRef_ = new (Model()) CVariableRef(GetOwner());
    AddChild(shadowRef_);
    shadowRef_->SetName(name);

    CPartObject* part = GetEnclosingPart();
    assert(part && "an iteration stands inside a part or function");
    CVariableObject* shadow = part->NewVariable(nullptr);
    shadow->SetName(name);
    shadow->SetSourceRef(this);
    // Binds the reference directly, so GetShadowVariable gives the shadow at once, before the
    // reference is determined.
    shadowRef_->SetVariable(shadow);
    shadowRef_->SetResolved(shadow);
    return shadow;
}

bool CIterationVar::Determine() {
    // The iteration determines its variables before its children, which include them again; a
    // repeated call must return the first outcome and not report or create anything twice.
    if (GetDetermineState() != kDetermineNotStarted)
        return IsDetermined();
    if (!CVariableRef::Determine())
        return false;
    CVariableObject* variable = GetVariable();
    if (!variable) {
        // An iteration counter named as an iterated variable.
        const CVelixObject* resolved = GetResolved();
        ReportError(kMsgNotVariable, {resolved ? resolved->GetKindName() : "", GetName()});
        SetDetermineState(kDetermineFailed);
        return false;
    }
    // A shadow created earlier keeps its name. Otherwise a variable U asks for a unique name built
    // on UShadow.
    if (!shadowRef_) {
        CIteration* iteration = Cast<CIteration>(GetOwner());
        std::string name;
        int counter = 0;
        iteration->MakeUniqueName(name, counter, std::string(GetName()) + "Shadow", false);
        CVariableObject* shadow = CreateShadow(name);
        shadow->CopyPosition(*variable);
        // The declaration checks are over: the shadow declares its name itself.
        IdentifierEntry* entry = shadow->GetIdentifierRef().GetEntry();
        // An entry that already has a declaration keeps it.
        if (entry && !entry->declaration)
            entry->declaration = shadow;
    }
    shadowRef_->CopyPosition(*this);
    if (!shadowRef_->Determine() || !GetShadowVariable()) {
        SetDetermineState(kDetermineFailed);
        return false;
    }
    // Reached only when both references are resolved, so a failed iteration variable sets no
    // shadow here.
    variable->SetShadow(GetShadowVariable());
    return true;
}
