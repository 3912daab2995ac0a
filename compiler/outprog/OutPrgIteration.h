#pragma once
// An ITERATION as a label-and-jump loop, and the sequential and parallel
// blocks, which leave no text of their own.
#include <cstdint>
#include <string>

#include "codegen/Command.h"
#include "outprog/OutPrgScope.h"

class CIteration;
class CIterationVar;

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
    // Just before the loop head's comment.
    CommandPosition GetLoopHeadMark() const { return loopHeadMark_; }

protected:
    // The counter's source name, for the comments, and its name in the unit.
    std::string CounterName() const;
    std::string CounterLocalName();

    int32_t loopLabel_ = 0;
    CommandPosition loopHeadMark_{};
};

class OutPrgSeqExec : public OutPrgExecScope, public OutPrgExecItem {
public:
    explicit OutPrgSeqExec(CExecScopeObject* source);
    OutPrgObject* AsObject() override { return this; }
    bool Generate() override { return GenerateBody(); }
    // A sequential block never holds another directly; it holds the parallel
    // blocks.
    OutPrgSeqExec* NewSeqExec(CExecScopeObject* source) override { return nullptr; }
    OutPrgParExec* NewParExec(CExecScopeObject* source) override;
};

class OutPrgParExec : public OutPrgExecScope, public OutPrgExecItem {
public:
    explicit OutPrgParExec(CExecScopeObject* source);
    OutPrgObject* AsObject() override { return this; }
    bool Generate() override { return GenerateBody(); }
};
