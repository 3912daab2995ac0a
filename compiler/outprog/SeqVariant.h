/*
 * Gives the sequential family its six classes and binds them in SeqFamily, whose members construct
 * them. The constructors are inherited, so what the family passes to make_unique goes straight to
 * the base classes. The overrides only answer yes-or-no questions about what the model may do.
 */
#pragma once
// The sequential targets (FSEQ, CSEQ): the base model throughout; these
// classes only give the family objects of its own.
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"
#include "outprog/ProgramFamily.h"

class SeqProgram : public OutPrgProgram {
public:
    using OutPrgProgram::OutPrgProgram;
};

class SeqFunction : public OutPrgFunction {
public:
    using OutPrgFunction::OutPrgFunction;
    bool ItemsStayClosed() const override { return true; }
};

class SeqOperator : public OutPrgOperator {
public:
    using OutPrgOperator::OutPrgOperator;
    // Depends on the language written: false when the generator writes C, true otherwise.
    bool MayAccumulateInTarget() override { return !Generator().IsCLanguage(); }
};

class SeqIteration : public OutPrgIteration {
public:
    using OutPrgIteration::OutPrgIteration;
    bool MayFuseReductions() const override { return true; }

protected:
    bool MayAlternate() const override { return true; }
};

class SeqSeqExec : public OutPrgSeqExec {
public:
    using OutPrgSeqExec::OutPrgSeqExec;
};

class SeqParExec : public OutPrgParExec {
public:
    using OutPrgParExec::OutPrgParExec;
};

using SeqFamily = ProgramFamilyOf<SeqProgram, SeqFunction, SeqOperator, SeqIteration, SeqSeqExec, SeqParExec>;
