/*
 * Maps a target to its family and has that family build the root of the output model. The program
 * receives the family itself, through which further objects can be made.
 */
#include "outprog/ProgramFamily.h"

#include "basic/CompilerContext.h"
#include "outprog/CUDAVariant.h"
#include "outprog/MPIVariant.h"
#include "outprog/OpenMPVariant.h"
#include "outprog/SeqVariant.h"

const ProgramFamily& GetProgramFamily(ProgramFamilyId family) {
    // The families are built on the first call and kept until exit, so a returned reference stays
    // usable.
    static const SeqFamily sequential;
    static const OpenMPFamily openMP;
    static const CUDAFamily cuda;
    static const MPIFamily mpi;
    switch (family) {
    case ProgramFamilyId::kSequential: return sequential;
    case ProgramFamilyId::kOpenMP: return openMP;
    case ProgramFamilyId::kCUDA: return cuda;
    case ProgramFamilyId::kMPI: return mpi;
    }
    return sequential;
}

std::unique_ptr<OutPrgProgram> CreateOutputProgram(CProgramObject* program, CodeGenerator& generator,
                                                   const CompilerContext& options) {
    return GetProgramFamily(GetTargetInfo(options.GetTarget()).family).NewProgram(program, generator, options);
}
