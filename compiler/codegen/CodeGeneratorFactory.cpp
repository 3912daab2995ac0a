#include <cassert>

#include "basic/TargetLanguage.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"

CodeGenerator* CreateCodeGenerator(int target) {
    assert(target >= 0 && target < kTargetCount && "the context only holds valid targets");
    switch (static_cast<TargetLanguage>(target)) {
    case kTargetFSEQ: return new CodeGeneratorF;
    case kTargetCSEQ: return new CodeGeneratorC;
    case kTargetFOPENMP: return new CodeGeneratorFOpenMP;
    case kTargetCOPENMP: return new CodeGeneratorCOpenMP;
    case kTargetCCUDA: return new CodeGeneratorCCUDA;
    case kTargetCMPI: return new CodeGeneratorCMPI;
    case kTargetFMPI: return new CodeGeneratorFMPI;
    case kTargetCMPI_OPENMP: return new CodeGeneratorCMPIOpenMP;
    case kTargetFMPI_OPENMP: return new CodeGeneratorFMPIOpenMP;
    case kTargetCMPI_CUDA: return new CodeGeneratorCMPICUDA;
    case kTargetCMPI_OPENMP_CUDA:
        // The MPI model with both switches pairs with the plain C MPI generator.
        return new CodeGeneratorCMPI;
    }
    return new CodeGeneratorF;
}
