#pragma once
// The sequential targets (FSEQ, CSEQ): the base model throughout; these
// classes only make every factory create objects of one family.
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"

class SeqProgram : public OutPrgProgram {
public:
    using OutPrgProgram::OutPrgProgram;
    OutPrgFunction* NewFunction(CPartObject* source) override;
};

class SeqOperator : public OutPrgOperator {
public:
    using OutPrgOperator::OutPrgOperator;
};

class SeqFunction : public OutPrgFunction {
public:
    using OutPrgFunction::OutPrgFunction;
    OutPrgOperator* NewOperator(CVelixObject* source) override;
    OutPrgIteration* NewIteration(CIteration* source) override;
    OutPrgSeqExec* NewSeqExec(CExecScopeObject* source) override;
};

class SeqIteration : public OutPrgIteration {
public:
    using OutPrgIteration::OutPrgIteration;
    OutPrgOperator* NewOperator(CVelixObject* source) override;
    OutPrgIteration* NewIteration(CIteration* source) override;
    OutPrgSeqExec* NewSeqExec(CExecScopeObject* source) override;
};

// A sequential block never holds another directly.
class SeqSeqExec : public OutPrgSeqExec {
public:
    using OutPrgSeqExec::OutPrgSeqExec;
    OutPrgOperator* NewOperator(CVelixObject* source) override;
    OutPrgIteration* NewIteration(CIteration* source) override;
    OutPrgSeqExec* NewSeqExec(CExecScopeObject* source) override { return nullptr; }
    OutPrgParExec* NewParExec(CExecScopeObject* source) override;
};

class SeqParExec : public OutPrgParExec {
public:
    using OutPrgParExec::OutPrgParExec;
    OutPrgOperator* NewOperator(CVelixObject* source) override;
    OutPrgIteration* NewIteration(CIteration* source) override;
    OutPrgSeqExec* NewSeqExec(CExecScopeObject* source) override;
};
