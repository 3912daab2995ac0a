/*
 * Makes the objects of the sequential model one level at a time: a program makes functions, and
 * functions, iterations and execution scopes make what nests in them. Each method allocates a
 * fresh object over its source and hands back a bare pointer; nothing here keeps or frees it.
 */
#include "outprog/SeqVariant.h"

OutPrgFunction* SeqProgram::NewFunction(CPartObject* source) { return new SeqFunction(source); }

OutPrgOperator* SeqFunction::NewOperator(CVelixObject* source) { return new SeqOperator(source); }
OutPrgIteration* SeqFunction::NewIteration(CIteration* source) { return new SeqIteration(source); }
OutPrgSeqExec* SeqFunction::NewSeqExec(CExecScopeObject* source) { return new SeqSeqExec(source); }

OutPrgOperator* SeqIteration::NewOperator(CVelixObject* source) { return new SeqOperator(source); }
OutPrgIteration* SeqIteration::NewIteration(CIteration* source) { return new SeqIteration(source); }
OutPrgSeqExec* SeqIteration::NewSeqExec(CExecScopeObject* source) { return new SeqSeqExec(source); }

OutPrgOperator* SeqSeqExec::NewOperator(CVelixObject* source) { return new SeqOperator(source); }
OutPrgIteration* SeqSeqExec::NewIteration(CIteration* source) { return new SeqIteration(source); }
// A sequential scope makes parallel scopes, while a parallel one makes sequential scopes, so the
// two kinds alternate as they nest.
OutPrgParExec* SeqSeqExec::NewParExec(CExecScopeObject* source) { return new SeqParExec(source); }

OutPrgOperator* SeqParExec::NewOperator(CVelixObject* source) { return new SeqOperator(source); }
OutPrgIteration* SeqParExec::NewIteration(CIteration* source) { return new SeqIteration(source); }
OutPrgSeqExec* SeqParExec::NewSeqExec(CExecScopeObject* source) { return new SeqSeqExec(source); }

// The parallel families are built in their own variants; until then every
// target gets the sequential model, whose text each generator writes in its
// own language.
OutPrgProgram* CreateOutputProgram(int target, CProgramObject* program) { return new SeqProgram(program); }
