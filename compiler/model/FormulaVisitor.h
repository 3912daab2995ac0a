#pragma once
// A walk over a determined formula tree with one operation per node kind and
// per kind of declaration a formula variable names. Subclasses override what
// they care about and may stop the walk: once stopped, no further node is
// visited.
#include <vector>

class CActualParameter;
class CConstant;
class CDomainParameter;
class CDomainRef;
class CFormula;
class CFormulaFunction;
class CFormulaArithmeticFunction;
class CFormulaLRFunction;
class CFormulaOperator;
class CFormulaReductionFunction;
class CFormulaValue;
class CFormulaVariable;
class CIndexCondition;
class CIndexObject;
class CIterationIndex;
class CVariableObject;
class CVelixNamedObject;
class IdentifierRef;

class CFormulaVisitor {
public:
    CFormulaVisitor() = default;
    virtual ~CFormulaVisitor() = default;

    // Dispatches by the node's kind.
    virtual void Visit(CFormula* formula);
    virtual void VisitOperator(CFormulaOperator* node);
    virtual void VisitVariableDeclaration(CVariableObject* variable);
    // By the kind of the declaration the node names.
    virtual void VisitVariable(CFormulaVariable* node);
    virtual void VisitValue(CFormulaValue* node);
    virtual void VisitFunction(CFormulaFunction* node);
    virtual void VisitArithmeticFunction(CFormulaArithmeticFunction* node);
    virtual void VisitReductionFunction(CFormulaReductionFunction* node);
    virtual void VisitLRFunction(CFormulaLRFunction* node);
    virtual void VisitIndex(CIndexObject* index);
    virtual void VisitIterationIndex(CIterationIndex* index);
    virtual void VisitDomainParameter(CDomainParameter* parameter);
    virtual void VisitConstant(CConstant* constant);
    virtual void VisitIdentifier(const IdentifierRef& identifier);
    virtual void VisitActualParameter(CActualParameter* argument);
    virtual void VisitDomainRef(CDomainRef* reference);
    virtual void VisitNamedObject(CVelixNamedObject* object);
    virtual void VisitIndexCondition(CIndexCondition* condition);

    void Stop() { stopped_ = true; }
    bool IsStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

// Collects the indexes of the domains the reductions of a formula run over,
// inner reductions first, each name once.
class RedFuncIndexAdder : public CFormulaVisitor {
public:
    explicit RedFuncIndexAdder(std::vector<CIndexObject*>* indexes) : indexes_(indexes) {}

    void VisitReductionFunction(CFormulaReductionFunction* node) override;

private:
    std::vector<CIndexObject*>* indexes_;
};

// Stops when the formula names one of the indexes, as a variable or as the
// index of an index condition, or reads a variable on a domain of that index
// without an index condition on it (the variable is read at the loop's point).
class IndexesUsageChecker : public CFormulaVisitor {
public:
    explicit IndexesUsageChecker(const std::vector<CIndexObject*>* indexes) : indexes_(indexes) {}

    void VisitIndex(CIndexObject* index) override;
    void VisitVariable(CFormulaVariable* node) override;

private:
    const std::vector<CIndexObject*>* indexes_;
};
