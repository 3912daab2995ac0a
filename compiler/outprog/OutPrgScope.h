#pragma once
// Output objects that hold declarations, and those whose items run in
// planned groups.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "outprog/OutPrgObject.h"

class CConstant;
class CDomainParameter;
class CExecScopeObject;
class CIteration;
class COperator;
class CVelixObject;
class OutPrgIteration;
class OutPrgOperator;
class OutPrgParExec;
class OutPrgSeqExec;

class OutPrgScope : public OutPrgObject {
public:
    using OutPrgObject::OutPrgObject;

    void AddDomainParameter(CDomainParameter* parameter) { domainParameters_.push_back(parameter); }
    void AddConstant(CConstant* constant) { constants_.push_back(constant); }
    const std::vector<CDomainParameter*>& GetDomainParameters() const { return domainParameters_; }
    const std::vector<CConstant*>& GetConstants() const { return constants_; }

private:
    std::vector<CDomainParameter*> domainParameters_;
    std::vector<CConstant*> constants_;
};

class OutPrgExecScope : public OutPrgScope {
public:
    using Group = std::vector<std::unique_ptr<OutPrgExecItem>>;

    using OutPrgScope::OutPrgScope;
    ~OutPrgExecScope() override;

    virtual bool Generate() { return GenerateBody(); }
    // The items of the source scope's plan, group by group; nested BOUNDARY
    // and INITIAL scopes are flattened into this scope.
    virtual bool BuildItems(CExecScopeObject* scope);
    virtual bool Build();
    // A fresh local of the enclosing function, declared there.
    virtual std::string DeclareLocalVariable(TypeCode type, const std::string& base);
    virtual void ReleaseLocalVariable(const std::string& name) {}
    virtual bool GenerateBody();
    // The items of the program's family (ProgramFamily); the caller sets
    // their parent and takes ownership.
    virtual std::unique_ptr<OutPrgOperator> NewOperator(CVelixObject* source);
    virtual std::unique_ptr<OutPrgIteration> NewIteration(CIteration* source);
    virtual std::unique_ptr<OutPrgSeqExec> NewSeqExec(CExecScopeObject* source);
    // Only sequential blocks hold parallel blocks.
    virtual std::unique_ptr<OutPrgParExec> NewParExec(CExecScopeObject* source);

    // Builds one planned object into the last group; BOUNDARY and INITIAL
    // scopes are built into this scope and set the group marks.
    bool BuildItem(CVelixObject* planned);
    // Opens a group unless the last one is still empty.
    void OpenGroup();
    void AddItem(std::unique_ptr<OutPrgExecItem> item);

    const std::vector<Group>& GetGroups() const { return groups_; }
    int GetGroupCount() const { return static_cast<int>(groups_.size()); }
    int GetBoundaryGroup() const { return boundaryGroup_; }
    int GetInitialGroup() const { return initialGroup_; }
    int GetBodyGroup() const { return bodyGroup_; }

protected:
    // Generates the items of one group.
    bool GenerateGroup(const Group& group);
    std::vector<Group>& MutableGroups() { return groups_; }

private:
    // A unit whose items stay closed once generated builds no operators: its
    // body walks the plan again and makes each operator's output object only
    // while it generates, so that a long unit never holds one per operator.
    bool GeneratesOperatorsFromPlan();
    struct PlanWalk {
        OutPrgFunction& function;
        const std::vector<OutPrgExecItem*>& built;
        size_t next = 0;
        // The groups the building opened so far, and whether the last is empty.
        int groups = 0;
        bool groupEmpty = false;
    };
    bool GenerateFromPlan();
    bool GenerateFromPlan(CExecScopeObject* scope, PlanWalk& walk);

    std::vector<Group> groups_;
    int boundaryGroup_ = 0;
    int initialGroup_ = 0;
    int bodyGroup_ = 0;
};
