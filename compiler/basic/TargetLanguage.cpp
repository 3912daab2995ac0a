#include "basic/TargetLanguage.h"

#include <strings.h>
#include <cassert>

namespace {

const TargetInfo kTargets[kTargetCount] = {
    {kTargetFSEQ, "FSEQ", "Target type: FORTRAN", false, false},
    {kTargetCSEQ, "CSEQ", "Target type: C", false, false},
    {kTargetFOPENMP, "FOPENMP", "Target type: FORTRAN OpenMP", false, false},
    {kTargetCOPENMP, "COPENMP", "Target type: C OpenMP", false, false},
    {kTargetCCUDA, "CCUDA", "Target type: C CUDA", false, false},
    {kTargetCMPI, "CMPI", "Target type: C MPI", false, false},
    {kTargetFMPI, "FMPI", "Target type: F MPI", false, false},
    {kTargetCMPI_OPENMP, "CMPI+OPENMP", "Target type: C MPI+OpenMP", true, false},
    {kTargetFMPI_OPENMP, "FMPI+OPENMP", "Target type: F MPI+OpenMP", true, false},
    {kTargetCMPI_CUDA, "CMPI+CUDA", "Target type: C MPI+CUDA", false, true},
    {kTargetCMPI_OPENMP_CUDA, "CMPI+OPENMP+CUDA", "Target type: C MPI+OpenMP+CUDA", true, true},
};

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

bool IsFortranTarget(int target) {
    switch (static_cast<TargetLanguage>(target)) {
    case kTargetFSEQ:
    case kTargetFOPENMP:
    case kTargetFMPI:
    case kTargetFMPI_OPENMP: return true;
    case kTargetCSEQ:
    case kTargetCOPENMP:
    case kTargetCCUDA:
    case kTargetCMPI:
    case kTargetCMPI_OPENMP:
    case kTargetCMPI_CUDA:
    case kTargetCMPI_OPENMP_CUDA: return false;
    }
    return false;
}
