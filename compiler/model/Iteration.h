#pragma once
// ITERATION: its scope, its BOUNDARY and INITIAL scopes, the step counter and
// the iteration variables with their shadows.
#include <string>

#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

class CExitCondition;
class CIterationIndex;
class CIterationVar;

class CBoundaryScope : public CExecScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindBoundary; }

    explicit CBoundaryScope(CVelixObject* owner) : CExecScopeObject(owner, kKindBoundary) {}
};

class CInitialScope : public CExecScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindInitial; }

    explicit CInitialScope(CVelixObject* owner) : CExecScopeObject(owner, kKindInitial) {}
};

class CIteration : public CExecScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindIteration; }

    // Creates and appends, in this order, the BOUNDARY scope, the INITIAL
    // scope and the exit condition.
    explicit CIteration(CVelixObject* owner);

    // The index and the iteration variables first (their shadows must exist
    // before the operators inside register their reads), then every child.
    bool Determine() override;
    // BOUNDARY group, INITIAL group, the body's groups, the EXIT WHEN group.
    bool Analyse() override;

    CIterationIndex* GetIterationIndex() const { return iterationIndex_; }
    CBoundaryScope* GetBoundaryScope() const { return boundary_; }
    CInitialScope* GetInitialScope() const { return initial_; }
    CExitCondition* GetExitCondition() const { return exitCondition_; }

    // The step counter named after ON, a child bound to the name.
    CIterationIndex* SetIterationIndex(const std::string& name);
    // An iteration variable, a child bound to the name.
    CIterationVar* NewIterationVar(const std::string& name);
    CIterationVar* FirstIterationVar(ChildIterator& it) const;
    CIterationVar* NextIterationVar(ChildIterator& it) const;
    // The iteration variable that iterates the variable, or null.
    CIterationVar* FindIterationVar(const CVariableObject* variable) const;

private:
    CIterationIndex* iterationIndex_ = nullptr;
    CBoundaryScope* boundary_;
    CInitialScope* initial_;
    CExitCondition* exitCondition_;
};

class CIterationIndex : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindIterationIndex; }

    explicit CIterationIndex(CVelixObject* owner) : CVelixNamedObject(owner, kKindIterationIndex) {}
};

class CIterationVar : public CVariableRef {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindIterationVariable; }

    explicit CIterationVar(CVelixObject* owner) : CVariableRef(owner, kKindIterationVariable) {}

    // Resolves the iterated variable and links it to its shadow, which is
    // made here when the source named none.
    bool Determine() override;

    // The reference to the shadow variable, a child; null until the shadow exists.
    CVariableRef* GetShadowRef() const { return shadowRef_; }
    CVariableObject* GetShadowVariable() const;
    // Declares the shadow variable in the enclosing part under the name and
    // links it to this iteration variable.
    CVariableObject* CreateShadow(const std::string& name);

private:
    CVariableRef* shadowRef_ = nullptr;
};
