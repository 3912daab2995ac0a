#pragma once
// A program family (sequential, OpenMP, MPI, CUDA) makes every object of the
// output-program model of its targets. A new family is its classes, one
// ProgramFamilyOf over them, its entry in GetProgramFamily and the rows of
// its targets in the target table.
#include <memory>

#include "basic/TargetLanguage.h"

class CExecScopeObject;
class CodeGenerator;
class CompilerContext;
class CIteration;
class CPartObject;
class CProgramObject;
class CVelixObject;
class OutPrgFunction;
class OutPrgIteration;
class OutPrgOperator;
class OutPrgParExec;
class OutPrgProgram;
class OutPrgSeqExec;

class ProgramFamily {
public:
    virtual ~ProgramFamily() = default;
    // Each makes the object over its source; the caller takes ownership.
    virtual std::unique_ptr<OutPrgProgram> NewProgram(CProgramObject* source, CodeGenerator& generator,
                                                      const CompilerContext& options) const = 0;
    virtual std::unique_ptr<OutPrgFunction> NewFunction(CPartObject* source) const = 0;
    virtual std::unique_ptr<OutPrgOperator> NewOperator(CVelixObject* source) const = 0;
    virtual std::unique_ptr<OutPrgIteration> NewIteration(CIteration* source) const = 0;
    virtual std::unique_ptr<OutPrgSeqExec> NewSeqExec(CExecScopeObject* source) const = 0;
    virtual std::unique_ptr<OutPrgParExec> NewParExec(CExecScopeObject* source) const = 0;
};

// The family of the six classes, one per kind of output object.
template <class Program, class Function, class Operator, class Iteration, class SeqExec, class ParExec>
class ProgramFamilyOf final : public ProgramFamily {
public:
    std::unique_ptr<OutPrgProgram> NewProgram(CProgramObject* source, CodeGenerator& generator,
                                              const CompilerContext& options) const override {
        return std::make_unique<Program>(source, *this, generator, options);
    }
    std::unique_ptr<OutPrgFunction> NewFunction(CPartObject* source) const override {
        return std::make_unique<Function>(source);
    }
    std::unique_ptr<OutPrgOperator> NewOperator(CVelixObject* source) const override {
        return std::make_unique<Operator>(source);
    }
    std::unique_ptr<OutPrgIteration> NewIteration(CIteration* source) const override {
        return std::make_unique<Iteration>(source);
    }
    std::unique_ptr<OutPrgSeqExec> NewSeqExec(CExecScopeObject* source) const override {
        return std::make_unique<SeqExec>(source);
    }
    std::unique_ptr<OutPrgParExec> NewParExec(CExecScopeObject* source) const override {
        return std::make_unique<ParExec>(source);
    }
};

const ProgramFamily& GetProgramFamily(ProgramFamilyId family);
