#include "outprog/ProgramFamily.h"

#include "basic/CompilerContext.h"
#include "outprog/OpenMPVariant.h"
#include "outprog/SeqVariant.h"

const ProgramFamily& GetProgramFamily(ProgramFamilyId family) {
    static const SeqFamily sequential;
    static const OpenMPFamily openMP;
    switch (family) {
    case ProgramFamilyId::kSequential: return sequential;
    case ProgramFamilyId::kOpenMP: return openMP;
    // The CUDA and MPI families are built in their own variants; until then
    // their targets get the sequential model, whose text each generator
    // writes in its own language.
    case ProgramFamilyId::kCUDA:
    case ProgramFamilyId::kMPI: return sequential;
    }
    return sequential;
}

OutPrgProgram* CreateOutputProgram(CProgramObject* program, CodeGenerator& generator, const CompilerContext& options) {
    return GetProgramFamily(GetTargetInfo(options.GetTarget()).family).NewProgram(program, generator, options);
}
