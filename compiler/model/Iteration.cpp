#include "model/Iteration.h"

#include <cassert>

#include "model/OperatorObject.h"

CIteration::CIteration(CVelixObject* owner)
    : CExecScopeObject(owner, kKindIteration),
      boundary_(new CBoundaryScope(this)),
      initial_(new CInitialScope(this)),
      exitCondition_(new CExitCondition(this)) {
    AddChild(boundary_);
    AddChild(initial_);
    AddChild(exitCondition_);
}

CIterationIndex* CIteration::SetIterationIndex(const std::string& name) {
    iterationIndex_ = new CIterationIndex(this);
    AddChild(iterationIndex_);
    iterationIndex_->SetName(name);
    return iterationIndex_;
}

CIterationVar* CIteration::NewIterationVar(const std::string& name) {
    CIterationVar* variable = new CIterationVar(this);
    AddChild(variable);
    variable->SetName(name);
    return variable;
}

CIterationVar* CIteration::FirstIterationVar(ChildIterator& it) const {
    return static_cast<CIterationVar*>(FirstChildOfKind(it, kKindIterationVariable));
}

CIterationVar* CIteration::NextIterationVar(ChildIterator& it) const {
    return static_cast<CIterationVar*>(NextChildOfKind(it, kKindIterationVariable));
}

CVariableObject* CIterationVar::GetShadowVariable() const { return shadowRef_ ? shadowRef_->GetVariable() : nullptr; }

CVariableObject* CIterationVar::CreateShadow(const std::string& name) {
    shadowRef_ = new CVariableRef(GetOwner());
    AddChild(shadowRef_);
    shadowRef_->SetName(name);

    CPartObject* part = GetEnclosingPart();
    assert(part && "an iteration stands inside a part or function");
    CVariableObject* shadow = part->NewVariable(nullptr);
    shadow->SetName(name);
    shadow->SetSourceRef(this);
    shadowRef_->SetVariable(shadow);
    shadowRef_->SetResolved(shadow);
    return shadow;
}
