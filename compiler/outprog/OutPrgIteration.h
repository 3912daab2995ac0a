#pragma once
// An ITERATION as a label-and-jump loop, and the sequential and parallel
// blocks, which leave no text of their own.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codegen/Command.h"
#include "outprog/OutPrgScope.h"

class CDomainObject;
class CFormulaReductionFunction;
class CIteration;
class CIterationVar;
class CVariableObject;
class CVelixObject;

class OutPrgIteration : public OutPrgExecScope, public OutPrgExecItem {
public:
    explicit OutPrgIteration(CIteration* source);
    ~OutPrgIteration() override;

    CIteration* GetIteration() const;
    OutPrgObject* AsObject() override { return this; }
    bool Generate() override;
    bool GenerateBody() override;

    // The loop head: comment, label, counter increment.
    virtual bool GenerateStart();
    // The exit test, the copies into the shadows and the jump back.
    virtual bool GenerateEnd(bool withIterationVariables);
    virtual void IncrementCounter();
    virtual void PlaceLabel();
    virtual void GotoLabel();
    virtual void CopyArrayVariable(CIterationVar* variable, OutPrgOperator* exitOperator);
    virtual void CopyScalarVariable(CIterationVar* variable);

    // The group before which the loop head stands.
    int LoopHeadGroup() const;

    // A reduction of the exit test computed in the loops of a body operator,
    // which produce its operands.
    struct FusedReduction {
        CFormulaReductionFunction* reduction = nullptr;
        const CVelixObject* sweep = nullptr;
        CDomainObject* domain = nullptr;
        // Named and started with the counter of each step, read by the
        // exit test after the sweep.
        std::string total;
        std::string tmp;
    };
    // The reductions that the operator's loops on the domain compute.
    std::vector<FusedReduction*> FusedAt(const CVelixObject* sweep, const CDomainObject* domain);
    // The result of a fused reduction of the exit test, or null.
    const std::string* FusedTotal(const CFormulaReductionFunction* reduction) const;
    // Whether the exit test's reductions may be computed in the body's loops.
    virtual bool MayFuseReductions() const { return false; }
    // Whether the reductions of the step's scalar assignments whose values
    // the exit test reads may be computed there too.
    virtual bool FusesStepReductions() const { return true; }
    // Whether that holds for the reductions of every scalar assignment of
    // the step, whatever the exit test reads: a reduction found in the sweep
    // before it saves the step a pass over the domain (and with threads a
    // barrier), and several over one domain share the sweep.
    virtual bool FusesEveryStepReduction() const { return true; }
    // Whether each process runs the loops over its own block, split at the
    // block's borders: a sum that the sweep computes visits its points in
    // another order than a loop of its own, and only the points themselves
    // are at hand.
    virtual bool SweepsRunOverBlocks() const { return false; }
    // Just before the loop head's comment.
    CommandPosition GetLoopHeadMark() const { return loopHeadMark_; }
    // Whether the array variable takes turns with its shadow.
    bool IsAlternating(const CIterationVar* variable) const;
    // Whether the array variable's shadow shares its storage: the step
    // updates it in place.
    bool IsInPlace(const CIterationVar* variable) const;

protected:
    // Whether the family may write the body once for each parity of the
    // counter, with the variables and their shadows in each other's place.
    virtual bool MayAlternate() const { return false; }
    // Whether the family may let a variable whose step reads its old values
    // only where it writes the new ones share the storage of its shadow.
    virtual bool MayUpdateInPlace() const { return MayAlternate() && !AlternatesByCopies(); }
    // Whether the family alternates by choosing device copies, not names:
    // parameters alternate too, and a variable whose step writes the same
    // points every step but not all of them is copied whole into its shadow
    // once, after the first step, so that the two agree at the rest.
    virtual bool AlternatesByCopies() const { return false; }
    // Whether scalar variables may alternate too: the family reaches them
    // through pointers that the counter's parity chooses.
    virtual bool MayAlternateScalars() const { return false; }
    // Before each exit test: the body's last writes are done.
    virtual void BeforeExitTest() {}
    // After the copies back into the variables at the even steps' exit,
    // which the loop's exit joins.
    virtual void AfterCopyBack() {}
    // The exit test, jumping to the label, and the copies of the variables
    // that do not alternate.
    void GenerateExitStep(int32_t label, bool withIterationVariables);
    // The body again, for the even steps.
    bool GenerateSecondStep();
    // Chooses the array variables that alternate with their shadows, and
    // the reductions of the exit test that the body's loops compute.
    void PlanShadows();
    bool ScalarMayAlternate(const CVariableObject* variable, const CVariableObject* shadow,
                            const std::vector<const CVelixObject*>& ahead,
                            const std::vector<const CVelixObject*>& body) const;
    bool ReadsOldValuesInPlace(const CVariableObject* variable, const CVariableObject* shadow,
                               const std::vector<const CVelixObject*>& body) const;
    void PlanFusedReductions();
    // Whether the alternating variable is copied into its shadow after the
    // first step (AlternatesByCopies).
    bool CopiesAfterFirstStep(const CIterationVar* variable) const;
    // Names and start values of the fused reductions of a step: new names
    // for each step written, or the names of the loop head's step, which a
    // variant starts again at the even steps' exit for the odd step after.
    void StartFusedReductions(bool headNames = false);
    // Swaps the local names of the alternating variables and their shadows.
    void SwapAlternatingNames(bool swapped);
    // The loop-start position, the loop head's mark and its comment.
    void MarkLoopHead();
    // The counter's increment and the fused totals' start values, without
    // any state of a variant.
    void CountStep(bool headNames = false);
    // Whether the scalar copies of the exit steps are left out, because the
    // variant writes them with the exit test.
    virtual bool CopiesScalarsWithExitTest() const { return false; }

    // The counter's source name, for the comments, and its name in the unit.
    std::string CounterName() const;
    std::string CounterLocalName();

    int32_t loopLabel_ = 0;
    CommandPosition loopHeadMark_{};
    std::vector<CIterationVar*> alternating_;
    std::vector<CIterationVar*> inPlace_;
    std::vector<CIterationVar*> firstStepCopies_;
    std::vector<FusedReduction> fused_;
    // Where each reduction stands in fused_: every reduction of a step asks
    // for its total.
    std::unordered_map<const CFormulaReductionFunction*, size_t> fusedIndex_;
    // Set while the newest values go back from the shadows after an even
    // number of steps.
    bool copyBack_ = false;
    // Set while the body of the even steps and their exit are written.
    bool evenStep_ = false;
    // The fused totals' names of the loop head's step.
    std::vector<std::pair<std::string, std::string>> headTotals_;
};

class OutPrgSeqExec : public OutPrgExecScope, public OutPrgExecItem {
public:
    explicit OutPrgSeqExec(CExecScopeObject* source);
    OutPrgObject* AsObject() override { return this; }
    bool Generate() override { return GenerateBody(); }
    // A sequential block never holds another directly; it holds the parallel
    // blocks.
    std::unique_ptr<OutPrgSeqExec> NewSeqExec(CExecScopeObject* source) override;
    std::unique_ptr<OutPrgParExec> NewParExec(CExecScopeObject* source) override;
};

class OutPrgParExec : public OutPrgExecScope, public OutPrgExecItem {
public:
    explicit OutPrgParExec(CExecScopeObject* source);
    OutPrgObject* AsObject() override { return this; }
    bool Generate() override { return GenerateBody(); }
};
