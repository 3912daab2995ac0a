#include "basic/TargetLanguage.h"

#include <strings.h>
#include <cassert>

namespace {

using Language = OutputLanguage;
using Family = ProgramFamilyId;
using Generator = GeneratorKind;

// clang-format off
const TargetInfo kTargets[kTargetCount] = {
    {kTargetFSEQ, "FSEQ", "Target type: FORTRAN", "fseq ",
     Language::kFortran, Family::kSequential, Generator::kFortran, false, false},
    {kTargetCSEQ, "CSEQ", "Target type: C", "cseq ",
     Language::kC, Family::kSequential, Generator::kC, false, false},
    {kTargetFOPENMP, "FOPENMP", "Target type: FORTRAN OpenMP", "fopenmp ",
     Language::kFortran, Family::kOpenMP, Generator::kFortranOpenMP, false, false},
    {kTargetCOPENMP, "COPENMP", "Target type: C OpenMP", "copenmp ",
     Language::kC, Family::kOpenMP, Generator::kCOpenMP, false, false},
    {kTargetCCUDA, "CCUDA", "Target type: C CUDA", "cCUDA ",
     Language::kC, Family::kCUDA, Generator::kCCUDA, false, false},
    {kTargetCMPI, "CMPI", "Target type: C MPI", "cMPI ",
     Language::kC, Family::kMPI, Generator::kCMPI, false, false},
    {kTargetFMPI, "FMPI", "Target type: F MPI", "fMPI ",
     Language::kFortran, Family::kMPI, Generator::kFortranMPI, false, false},
    {kTargetCMPI_OPENMP, "CMPI+OPENMP", "Target type: C MPI+OpenMP", "cMPI+openmp ",
     Language::kC, Family::kMPI, Generator::kCMPIOpenMP, true, false},
    {kTargetFMPI_OPENMP, "FMPI+OPENMP", "Target type: F MPI+OpenMP", "fMPI+openmp ",
     Language::kFortran, Family::kMPI, Generator::kFortranMPIOpenMP, true, false},
    {kTargetCMPI_CUDA, "CMPI+CUDA", "Target type: C MPI+CUDA", "cMPI+CUDA ",
     Language::kC, Family::kMPI, Generator::kCMPICUDA, false, true},
    // Both switches pair the MPI model with the plain C MPI generator.
    {kTargetCMPI_OPENMP_CUDA, "CMPI+OPENMP+CUDA", "Target type: C MPI+OpenMP+CUDA", "cMPI+openmp+CUDA ",
     Language::kC, Family::kMPI, Generator::kCMPI, true, true},
};
// clang-format on

}  // namespace

const TargetInfo& GetTargetInfo(int target) {
    assert(target >= 0 && target < kTargetCount && "the context only holds valid targets");
    return kTargets[target];
}

int FindTargetByName(const std::string& name) {
    for (const TargetInfo& info : kTargets)
        if (strcasecmp(info.optionName, name.c_str()) == 0)
            return info.number;
    return -1;
}

bool IsFortranTarget(int target) { return GetTargetInfo(target).language == OutputLanguage::kFortran; }
