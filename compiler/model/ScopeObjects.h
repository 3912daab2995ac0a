#pragma once
// Scopes: the program, parts and functions, iterations and blocks. Each has an
// identifier map of the names entered in it; the parser builds the model
// through the factories of the current scope.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/CallSite.h"
#include "model/ExecutionPlan.h"
#include "model/VelixObject.h"

class CConstant;
class CDistributionIndex;
class CDomainObject;
class CDomainParameter;
class CDomainRef;
class CDoubleConst;
class CExternalFunction;
class CExternalPart;
class CFunctionObject;
class CIndexObject;
class CIndexRef;
class CIntegerConst;
class CIteration;
class COperatorAssume;
class COperatorCompute;
class COperatorInput;
class COperatorOutput;
class CParExecScopeObject;
class CPartObject;
class CRealConst;
class CSeqExecScopeObject;
class CVariableObject;
class CVariableRef;
class VisibleNames;

class CScopeObject : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return IsScopeKind(kind); }

    CScopeObject(CVelixObject* owner, ObjectKind kind);

    // Which object every name denotes, repeated and undefined names, this
    // scope first and then its inner scopes.
    virtual bool CheckDeclarations();
    // Orders the executable items of the scope into execution plans, with the
    // calculation check of every read.
    virtual bool Analyse() = 0;

    // Factories: each creates the object with this scope as owner, appends it
    // to the children (source order) and, when given a name, binds it here.
    CVariableObject* NewVariable(CDomainRef* domainRef);
    CVariableRef* NewFormalParameter(const std::string& name, ParameterKind parameterKind);
    CExternalPart* NewExternalPart(const std::string& name);
    CExternalFunction* NewExternalFunction(const std::string& name);
    CDistributionIndex* NewDistributionIndex(const std::string& name);
    CConstant* NewConstant(const std::string& name);
    CDomainParameter* NewDomainParameter(const std::string& name);
    CIndexObject* NewIndex(const std::string& name);
    CIndexRef* NewIndexRef(const std::string& name);
    // Unnamed; a named domain takes its name with SetName.
    CDomainObject* NewDomain();
    // The domain of FOR D made by the name alone.
    CDomainObject* NewDomainNameUse(const std::string& name);
    CDomainRef* NewDomainRef(const std::string& name);
    COperatorAssume* NewAssume();
    // Named by the called part or function.
    COperatorCompute* NewCompute(const std::string& name);
    // The operator with its variable reference of that name.
    COperatorInput* NewInput(const std::string& name);
    COperatorOutput* NewOutput(const std::string& name);
    // kind: MAIN PART (1) or PART (2). The part takes its name with SetName.
    CPartObject* NewPart(ObjectKind kind);
    CFunctionObject* NewFunction(ValueType resultType);
    CIteration* NewIteration();
    CSeqExecScopeObject* NewSequentialBlock();
    CParExecScopeObject* NewParallelBlock();

    // Literal constants, pooled in the program scope: one object per value
    // and type for the whole file.
    CIntegerConst* GetIntegerConst(int32_t value);
    CRealConst* GetRealConst(float value);
    CDoubleConst* GetDoubleConst(double value);

    // Lookups.
    IdentifierMap& GetIdentifierMap() { return identifiers_; }
    // This scope's entry of the name, created when missing.
    IdentifierEntry* GetIdentifierEntry(const std::string& name) { return identifiers_.FindOrCreate(name); }
    // This scope's entry, else (with searchOuter) the nearest enclosing
    // scope's; an entry counts even without a declaration.
    IdentifierEntry* FindDeclaration(const std::string& name, bool searchOuter) const;
    // The declaration of that entry, or null.
    CVelixObject* FindDeclaredObject(const std::string& name) const;
    // Whether the scope is among this object's owners, at any depth.
    bool IsEnclosedBy(const CScopeObject* scope) const;
    // The first external of the name here or outward decides.
    bool IsPlainExternal(const std::string& name) const;
    bool IsCUDAExternal(const std::string& name) const;
    // The children that are formal parameters, in order.
    CVariableRef* FirstFormalParameter(ChildIterator& it) const;
    CVariableRef* NextFormalParameter(ChildIterator& it) const;
    // The parameter kind of the first variable or variable reference of this
    // scope entered under the name; local when none.
    ParameterKind FindParameterKind(const std::string& name) const;
    // A name not yet used here or outward: base, else base followed by the
    // caller's counter (increased first); force skips the plain base. The
    // name is then reserved in this scope.
    void MakeUniqueName(std::string& name, int& counter, const std::string& base, bool force);

    const std::vector<CDistributionIndex*>& GetDistributionIndexes() const { return distributionIndexes_; }
    std::vector<CDistributionIndex*>& GetDistributionIndexes() { return distributionIndexes_; }

    // The enclosing scope, null for the program.
    CScopeObject* GetOwnerScope() const;
    CScopeObject* GetProgramScope() { return program_; }
    // This scope when it is a MAIN PART, PART or FUNCTION, else the nearest
    // one among its owners; null when none.
    CPartObject* GetPartOrSelf() const;
    // How many iterations, blocks, BOUNDARY and INITIAL scopes lead from
    // this scope outwards to the first scope of another kind.
    int GetBlockNesting() const { return blockNesting_; }
    // The outermost ITERATION among this scope and its owners, or null.
    CIteration* GetOutermostIterationOrSelf() const;

private:
    // CheckDeclarations with the names of the scopes around this one.
    bool CheckNames(VisibleNames& visible);
    // The run-time size marks that the parser set on the domains stay only
    // for bounds given by IN parameters of this scope.
    void ReviseRunTimeSizes();
    // The external of the name that decides, here or outward.
    const CExternalPart* FindExternal(const std::string& name) const;
    template <typename Object, typename... Args>
    Object* Append(Args&&... args);
    template <typename Literal, typename Value>
    Literal* GetLiteral(std::map<Value, Literal*>& literals, Value value);

    std::vector<CDistributionIndex*> distributionIndexes_;
    // The scope's EXTERNAL declarations in source order, apart from its
    // children: every call asks for them, and a large part has many children.
    std::vector<CExternalPart*> externals_;
    IdentifierMap identifiers_;
    // The program's literals by value, one object for each value; the
    // program owns them as children.
    std::map<int32_t, CIntegerConst*> integerLiterals_;
    std::map<float, CRealConst*> realLiterals_;
    std::map<double, CDoubleConst*> doubleLiterals_;
    // What the climbs to the owners would find, known when the scope is
    // made, since its owners never change: parsing, checking and generating
    // a deep nest ask it at every level. The part is kept as a scope, since
    // its own class is not made yet when this constructor runs.
    CScopeObject* program_;
    CScopeObject* part_;
    CScopeObject* outermostIteration_;
    int blockNesting_;
};

class CProgramObject : public CScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindProgram; }

    CProgramObject() : CScopeObject(nullptr, kKindProgram) {}

    // Every part and function in turn; the program has no plan of its own.
    bool Analyse() override;

    // Reports every call that closes a cycle of calls among the parts and
    // functions of the program: their locals are static in both languages,
    // so a second activation would overwrite the first one's, and Fortran
    // units are not recursive.
    bool CheckRecursion() const;
};

// A scope with executable items and an execution plan.
class CExecScopeObject : public CScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return IsExecScopeKind(kind); }

    CExecScopeObject(CVelixObject* owner, ObjectKind kind) : CScopeObject(owner, kind), plan_(this) {}

    // The scheduler: items in groups by data readiness.
    bool Analyse() override;

    ExecutionPlan& GetPlan() { return plan_; }
    const ExecutionPlan& GetPlan() const { return plan_; }
    std::vector<CVariableObject*>& GetRequiredVariables() { return requiredVariables_; }
    std::vector<CDomainObject*>& GetRequiredDomains() { return requiredDomains_; }
    // Records what a placed item writes, as ExecutionPlan::CollectWrites gives it.
    void RecordWrites(const CVelixObject* item);
    // Room for this many more calculated pairs.
    void ReserveCalculated(std::size_t count) { calculated_.reserve(calculated_.size() + count); }
    // What the scope's items read from outside it, and what its placed items
    // write, appended to the caller's lists.
    void AppendRequired(std::vector<CVariableObject*>& variables, std::vector<CDomainObject*>& domains) const;
    void AppendCalculated(std::vector<CVariableObject*>& variables, std::vector<CDomainObject*>& domains) const;

protected:
    // The scheduler over the operators, iterations and blocks among the
    // children: waves of groups, strict then relaxed.
    bool Schedule();
    // Blocks: one item per group, in source order.
    bool PlaceInSourceOrder();

private:
    std::vector<CVariableObject*> requiredVariables_;
    std::vector<CDomainObject*> requiredDomains_;
    // What the placed operators write: one entry per pair, the arena handles
    // of the variable and the domain in one word, since a large scope has an
    // entry per operator.
    std::vector<std::uint64_t> calculated_;
    // What the placed scopes write is theirs to tell: each stands at its
    // place among the pairs, so that a nest does not copy every inner
    // scope's writes into each scope around it.
    struct NestedWrites {
        std::size_t at;
        const CExecScopeObject* scope;
    };
    std::vector<NestedWrites> nestedWrites_;
    // The pairs here and in the placed scopes, at any depth.
    std::size_t calculatedCount_ = 0;
    ExecutionPlan plan_;
};

enum DistributionType {
    kDistributionNone = 0,
    kDistribution = 1,
    kDistributed = 2,
    kDistributionCUDA = 3,
    kDistributionConflict = 4,
};

class CPartObject : public CExecScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return IsPartKind(kind); }

    // kind: MAIN PART (1), PART (2) or, for CFunctionObject, FUNCTION (3).
    CPartObject(CVelixObject* owner, ObjectKind kind) : CExecScopeObject(owner, kind) {}

    // The scope determination, then the distribution type and the calls.
    bool Determine() override;
    // The scheduler, then the check of the RESULT parameters.
    bool Analyse() override;

    int GetDistributionType() const { return distributionType_; }
    bool IsCUDA() const { return distributionType_ == kDistributionCUDA; }
    // Each records a DISTRIBUTION INDEX of the name and the type it implies;
    // a type that disagrees with an earlier one becomes the conflict.
    CDistributionIndex* AddDistributionIndex(const std::string& name);
    CDistributionIndex* AddDistributedIndex(const std::string& name);
    void SetCUDA();

    std::vector<CallSite>& GetCallSites() { return callSites_; }
    const std::vector<CallSite>& GetCallSites() const { return callSites_; }
    // Compares the calls of one callee made inside the part; the
    // differences are warnings, so the answer is always true.
    bool CheckCalls();

private:
    void SetDistributionType(int type);
    // Each RESULT parameter must be calculated on its whole domain.
    bool CheckResultParameters();

    std::vector<CallSite> callSites_;
    int distributionType_ = kDistributionNone;
};

class CFunctionObject : public CPartObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindFunction; }

    // Creates the Result variable of the type as a child.
    CFunctionObject(CVelixObject* owner, ValueType resultType);

    bool Determine() override;
    CVariableObject* GetResultVariable() const { return result_; }

private:
    CVariableObject* result_;
};

// A "#" block.
class CSeqExecScopeObject : public CExecScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindSequentialBlock; }

    explicit CSeqExecScopeObject(CVelixObject* owner) : CExecScopeObject(owner, kKindSequentialBlock) {}

    bool Analyse() override { return PlaceInSourceOrder(); }

    int GetItemCount() const { return itemCount_; }
    void CountItem() { ++itemCount_; }

private:
    int itemCount_ = 0;
};

// An "@" block.
class CParExecScopeObject : public CExecScopeObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindParallelBlock; }

    explicit CParExecScopeObject(CVelixObject* owner) : CExecScopeObject(owner, kKindParallelBlock) {}

    bool Analyse() override { return PlaceInSourceOrder(); }
};
