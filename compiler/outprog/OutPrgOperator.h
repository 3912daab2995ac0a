#pragma once
// One planned operator turned into commands: loops over its domain around an
// assignment, a call, an input or output statement, or the exit test of an
// iteration, with the expression texts, reductions, argument copies and the
// declarations and allocations of the variables it uses.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "codegen/Command.h"
#include "model/FormulaText.h"
#include "model/ReductionId.h"
#include "outprog/OutPrgObject.h"

class CActualParameter;
class CDomainObject;
class CFormula;
class CFormulaArithmeticFunction;
class CFormulaFunction;
class CFormulaOperator;
class CFormulaReductionFunction;
class CFormulaVariable;
class COperatorCompute;
class CVariableRef;

class OutPrgOperator : public OutPrgObject, public OutPrgExecItem {
public:
    // What OpenLoops opened, closed in reverse.
    enum OpenedKind { kOpenedLoop = 0, kOpenedIf = 1 };
    using OpenedList = std::vector<OpenedKind>;

    explicit OutPrgOperator(CVelixObject* source) : OutPrgObject(kOutPrgOperator, source) {}
    ~OutPrgOperator() override;

    OutPrgObject* AsObject() override { return this; }
    bool Generate() override;
    // An index that a reduction loops over inside a loop of the same index
    // has a loop variable of its own there.
    void GetLocalName(const CVelixNamedObject* object, std::string& text) override;

    virtual bool GenerateBody();
    virtual bool GenerateComment();
    // The statement inside the loops of one FOR domain (or none).
    virtual bool GenerateForDomain(CDomainObject* domain);
    virtual bool OpenLoops(CDomainObject* domain, OpenedList& opened);
    virtual bool CloseLoops(OpenedList& opened);
    virtual bool OpenIndexLoops(const std::vector<CIndexObject*>& indexes, std::vector<CFormula*> conditions,
                                std::vector<bool> negations, OpenedList& opened);
    // Opens the loop of the index; false, with nothing opened, when it cannot.
    virtual bool GenerateFor(CIndexObject* index);
    // The indexes in the order their loops nest, the outermost first.
    std::vector<CIndexObject*> InNestingOrder(std::vector<CIndexObject*> indexes);
    virtual bool VariableTargetText(CVariableObject* variable, std::string& text);
    virtual bool TargetText(CVariableRef* reference, std::string& text);
    virtual std::string ForDomainTargetText(CDomainObject* domain);
    virtual bool DomainElementText(const std::string& name, CDomainObject* domain, bool all, std::string& text);
    virtual bool ElementText(const std::string& name, const std::vector<CIndexObject*>& indexes, bool all,
                             std::string& text);
    virtual bool SubstitutedIndexText(CIndexObject* index, std::string& text);
    // mode: local in expressions and targets, else the argument's parameter kind.
    virtual bool FormulaVariableText(CFormulaVariable* variable, std::string& text, ParameterKind mode, int& level);
    virtual bool VariableElementText(CFormulaVariable* reference, CVariableObject* variable, std::string& text,
                                     ParameterKind mode);
    virtual bool SubscriptText(CFormulaVariable* reference, CIndexObject* index, std::string& text, int& level);
    virtual std::string CrossIndexSubscript(CIndexObject* index, CIndexObject* other);
    // Appends the formula's text; level is the precedence class appended.
    virtual bool ExpressionText(CFormula* formula, std::string& text, int& level, ParameterKind mode);
    // The text of an operation, appended in place with its operands'.
    bool OperationText(CFormulaOperator* node, std::string& text, int& level);
    // Appends an operand of an operation laid out so, framed as its side wants it.
    bool PlacedOperandText(const OperatorLayout& layout, bool right, CFormula* operand, std::string& text);
    // The formula where a number is wanted (a value assigned, passed, reduced).
    bool ValueText(CFormula* formula, std::string& text, int& level, ParameterKind mode);
    // The formula where a truth value is wanted (a condition).
    bool ConditionText(CFormula* formula, std::string& text);
    virtual bool FunctionCallText(CFormulaFunction* call, std::string& text);
    bool ArithmeticCallText(CFormulaArithmeticFunction* call, std::string& text);
    // The texts of a call's arguments, in order.
    bool CallArgumentTexts(CFormulaFunction* call, std::vector<std::string>& arguments);
    static std::string JoinedArguments(const std::vector<std::string>& arguments);
    virtual bool GenerateCall(COperatorCompute* compute);
    virtual bool ArgumentText(CActualParameter* argument, std::string& text);
    // A whole array passed as an argument, in the form the formal parameter takes.
    std::string WholeArrayText(const std::string& name, size_t rank);
    // Whether the callee takes the formal parameter as a flat array: sized
    // at run time.
    virtual bool PassedFlat(const CVariableObject* formal);
    // The dimensions of a variable's storage, and of a temporary on a domain.
    size_t StoredRank(const CVariableObject* variable);
    static size_t LoopRank(const CDomainObject* domain);
    // index list null: over the reduction's own domain.
    virtual bool GenerateReduction(CFormulaFunction* reduction, std::string& text,
                                   const std::vector<CIndexObject*>* indexes);
    virtual bool FixedPointExpressionText(const std::vector<CIndexObject*>& indexes, CFormula* formula,
                                          std::string& text);
    virtual bool FixedDomainExpressionText(CDomainObject* domain, CFormula* formula, std::string& text);
    // runTime: the copy's extents are known only where the program runs.
    // setting: the reference when it sets some of the variable's indexes,
    // whose points the copy then holds; else null.
    virtual std::string DomainArgumentText(CDomainObject* domain, CVariableObject* variable, CFormulaVariable* setting,
                                           bool runTime);
    // Whether an argument on the domain is the whole of a variable on own.
    bool HoldsWholeArray(const CDomainObject* domain, const CDomainObject* own);
    // Whether C holds the copy of an argument on the domain flat, row after
    // row, as it passes a parameter sized at run time: the copy has more
    // than one dimension and extents that only the run knows.
    bool HoldsCopyFlat(const CDomainObject* domain);
    // Declares the copy of the variable on the domain's loop dimensions.
    std::string DeclareCopy(CDomainObject* domain, CVariableObject* variable, bool runTime);
    // The copy's element at the loop indexes.
    bool CopyElementText(const std::string& name, CDomainObject* domain, std::string& text);
    // Copies the array named `name` on the domain into the variable; the
    // source has the variable's one-point dimensions too when it is a whole
    // array, not a temporary of the domain's loop dimensions.
    virtual bool CopyOnDomain(const std::string& name, CDomainObject* domain, CVariableObject* variable,
                              bool sourceHasAllDimensions);
    virtual bool GenerateInput();
    virtual bool GenerateOutput();
    virtual bool GenerateIf();
    virtual bool GenerateAllocations();
    virtual void DeclareLoopIndexes(const std::vector<CIndexObject*>& indexes);
    // The offset that makes C loops run from 0 for a constant lower bound.
    virtual int32_t LoopShift(const CIndexObject* index);
    virtual bool IsLocalIndex(const CIndexObject* index) { return true; }

    // The variable whose domain gives the operator's indexes.
    CVariableObject* GetMainVariable();
    void SetOperatorIndexes(CVariableObject* variable);
    // What walks of the source operator's formulas tell its generation, the
    // same for every output operator made of that source.
    struct SourceWalks {
        // The main variable's indexes, then those of the reductions'
        // domains and of the domains read, each name once.
        std::vector<CIndexObject*> indexes;
        // The points may be visited in any order.
        bool orderFree = false;
    };
    // A variant that generates one source several times (once a kernel of
    // its reductions) walks its formulas once.
    virtual SourceWalks WalkSource();
    CIndexObject* FindFixedIndex(const CIndexObject* index) const;
    // Opens the if-block of every condition that needs no index after
    // position; those conditions leave the lists.
    bool PlaceConditions(const std::vector<CIndexObject*>& indexes, size_t position, std::vector<CFormula*>& conditions,
                         std::vector<bool>& negations, OpenedList& opened);
    // The variable a read reaches: the shadow for a previous step's value.
    CVariableObject* ReferencedVariable(CFormulaVariable* reference);
    void AddPendingCopy(const std::string& name, CDomainObject* domain, CVariableObject* variable);
    void FlushPendingCopies(bool rankDiffers);
    void ReleaseTempArrays();
    void ReleaseNames();
    virtual bool GenerateDeallocations();

    // The names of a reduction being written, for the variants that place it.
    struct ReductionParts {
        ReductionId kind = kReductionSum;
        std::string total;
        std::string tmp;
        // The flag that marks the first point of a conditional MIN or MAX.
        std::string first;
        // Its loops are shared among the threads of a parallel variant.
        bool shared = false;
    };
    // Whether the reduction's loops over the indexes, when it has any, are
    // shared among threads; a shared MIN or MAX starts from the identity of
    // its kind. `reduced` is the formula summed at each point.
    virtual bool SharesReduction(const std::vector<CIndexObject*>& indexes, CFormula* reduced) { return false; }
    // Whether a MIN or MAX over the indexes starts from the identity of its
    // kind where the first point is not at hand.
    virtual bool ExtremumStartsFromIdentity(const std::vector<CIndexObject*>& indexes) { return false; }
    // Whether the reduction being generated gives a partial result that is
    // combined with others (of other processes): its points are added in
    // another order than the source's anyway.
    virtual bool CombinesPartialResult() { return false; }
    virtual void BeforeReductionLoops(const ReductionParts& parts) {}
    virtual void ReductionLoopsOpened(const ReductionParts& parts) {}
    virtual void ReductionLoopsClosed(const ReductionParts& parts) {}

    // Whether threads share the loops that compute reductions of the exit
    // test.
    virtual bool SharesFusedLoops() { return false; }
    // Whether a FOR assignment whose value is one sum or product may add the
    // terms into the target column by column: only where no thread or
    // process shares the loops, and storage runs along the first index.
    virtual bool MayAccumulateInTarget() { return false; }
    // Whether threads share the rows of each column: every loop over the
    // target's rows gives each thread the same rows (a static schedule,
    // no barrier between them), and every thread runs the loops around.
    virtual bool SharesColumnRows() { return false; }
    enum class ColumnLoops {
        kPlain,
        // Shared among the threads in the static schedule.
        kRowsShared,
        // Run whole by every thread.
        kEveryThread,
    };
    // How the loops opened from now on run.
    virtual void SetColumnLoops(ColumnLoops loops) {}

    // Before the operator's comment, and before the statement being written.
    CommandPosition GetCommentMark() const { return commentMark_; }
    CommandPosition GetStatementMark() const { return statementMarks_.back(); }

protected:
    // A reduction of the exit test that this operator's loops compute.
    struct FusedLoop {
        CFormulaReductionFunction* reduction = nullptr;
        ReductionParts parts;
    };
    // Their names, the accumulation after the statement, and what remains
    // after the loops.
    std::vector<FusedLoop> BeginFusedReductions(CDomainObject* domain);
    // One point's step of a MIN or MAX: `total` takes `tmp` where it is
    // beyond it.
    void AddExtremumStep(ReductionId kind, ValueType type, const std::string& total, const std::string& tmp,
                         bool fromIdentity);
    bool AccumulateFusedReductions(const std::vector<FusedLoop>& loops);
    // The sum or product that a FOR assignment on the domain may add into
    // its target with the domain's first index innermost, or null.
    CFormulaReductionFunction* ColumnReduction(CDomainObject* domain);
    // The fused reductions over the domain follow in a loop of their own.
    bool GenerateColumnReduction(CDomainObject* domain, CFormulaReductionFunction* reduction,
                                 const std::vector<FusedLoop>& fused);
    // The element that takes the terms: the target's, or a variant's array
    // of partial results.
    virtual bool ColumnTargetText(CDomainObject* domain, std::string& text);
    bool EndFusedReductions(CDomainObject* domain, const std::vector<FusedLoop>& loops);

    // How often the statement is written in the loops of one FOR domain:
    // a variant may run the innermost loop in parts, one after the other
    // inside the outer loops, each with the statement's text for its part.
    // Between two passes NextInnermostPass closes the innermost loop and
    // opens it over the next part.
    virtual int32_t InnermostPasses() { return 1; }
    virtual bool NextInnermostPass() { return true; }

    // The assignment or call of an ASSUME on one FOR domain (or none).
    bool GenerateAssignment(CDomainObject* domain);
    // The subscript of one dimension: the loop variable or the fixed value,
    // made zero-based where the language needs it.
    void ElementSubscript(CIndexObject* index, std::string& text);
    // The element through the unit's index macro, for a parameter sized at
    // run time; empty when the variable needs none.
    std::string IndexMacroElement(const std::string& head, const CVariableObject* variable,
                                  const std::vector<std::string>& subscripts);
    // The same at the subscripts of the statement's loops.
    std::string MacroElementAtLoops(const std::string& head, const CVariableObject* variable);
    // The element that a C input or output statement reads or writes at the
    // loop indexes of `bounds`, through the index macro for a parameter sized
    // at run time; empty when the statement subscripts the array itself.
    std::string InOutMacroElement(const CVariableObject* variable, const BoundsList& bounds);
    // Bounds of input and output statements; for subscripts, those of the
    // variable's own dimensions.
    BoundsList InOutBounds(const std::vector<CIndexObject*>& indexes, const CVariableObject* variable, bool subscripts);
    // The name under which a COMPUTE or function call reaches its callee.
    std::string CalleeName(const char* written, const CVelixObject* callee);
    // The text of the argument at that position of a call, which fills the
    // formal parameter of that position when the callee is a part of the file.
    bool CallArgumentText(CActualParameter* argument, const std::vector<const CVariableObject*>& formals,
                          size_t position, std::string& text);
    // Gives the loop variables of the fixed indexes their values.
    void SetFixedLoopVariables();
    // The indexes whose loops enclose the statement being written: the FOR
    // domain's and those of the reductions being written.
    std::vector<CIndexObject*> EnclosingLoopIndexes() const;

    struct PendingCopy {
        std::string name;
        CDomainObject* domain = nullptr;
        CVariableObject* variable = nullptr;
    };

    CommandPosition commentMark_{};
    CommandPosition bodyMark_{};
    std::vector<CommandPosition> statementMarks_;
    std::vector<CIndexObject*> fixedIndexes_;
    std::vector<CIndexObject*> operatorIndexes_;
    std::vector<std::string> tempArrays_;
    std::vector<std::string> releasedNames_;
    std::list<PendingCopy> pendingCopies_;
    int32_t openIfs_ = 0;
    // The callee's formal parameter that the argument being written fills,
    // when the callee is a part of the file.
    const CVariableObject* currentFormal_ = nullptr;
    // The FOR domain being generated, or null.
    CDomainObject* currentDomain_ = nullptr;
    // The source's points may be visited in any order (SourceWalks).
    bool orderFree_ = false;
    // Loops must visit the points in the domain's order: input, output,
    // calls and sums or products of REAL and DOUBLE values. Elsewhere Fortran
    // nests them with the first index innermost, along the memory.
    bool sourceLoopOrder_ = false;
    // The loop indexes of the reductions being written, outermost first.
    std::vector<CIndexObject*> reductionLoops_;
    // Loop variables of reduction indexes that an enclosing loop of the same
    // name uses, latest last.
    std::vector<std::pair<const CIndexObject*, std::string>> renamedIndexes_;
};
