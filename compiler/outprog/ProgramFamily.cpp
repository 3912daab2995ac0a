#include "outprog/ProgramFamily.h"

#include "basic/CompilerContext.h"
#include "outprog/CUDAVariant.h"
#include "outprog/OpenMPVariant.h"
#include "outprog/SeqVariant.h"

const ProgramFamily& GetProgramFamily(ProgramFamilyId family) {
    static const SeqFamily sequential;
    static const OpenMPFamily openMP;
    static const CUDAFamily cuda;
    switch (family) {
    case ProgramFamilyId::kSequential: return sequential;
    case ProgramFamilyId::kOpenMP: return openMP;
    case ProgramFamilyId::kCUDA: return cuda;
    // The MPI family is built in its own variant; until then its targets get
    // the sequential model, whose text each generator writes in its own
    // language.
    case ProgramFamilyId::kMPI: return sequential;
    }
    return sequential;
}

OutPrgProgram* CreateOutputProgram(CProgramObject* program, CodeGenerator& generator, const CompilerContext& options) {
    return GetProgramFamily(GetTargetInfo(options.GetTarget()).family).NewProgram(program, generator, options);
}
