/*
 * Keeps one constant row per output target and answers questions about targets from it. The rows
 * stand in the order of their numbers, checked at compile time, so GetTargetInfo can index the
 * table directly. FindTargetByName goes the other way, from an option's text to the number, by a
 * search through the rows. IsFortranTarget reads its answer from the row that GetTargetInfo
 * returns.
 */
#include "basic/TargetLanguage.h"

#include <strings.h>
#include <cassert>

namespace {

using Language = OutputLanguage;
using Family = ProgramFamilyId;
using Generator = GeneratorKind;

// clang-format off
constexpr TargetInfo kTargets[kTargetCount] = {
    {kTargetFSEQ, "FSEQ", "sequential Fortran", "Target type: FORTRAN", "fseq ", "for",
     Language::kFortran, Family::kSequential, Generator::kFortran, kConditionSEQ | kConditionFORTRAN,
     false, false, false},
    {kTargetCSEQ, "CSEQ", "sequential C", "Target type: C", "cseq ", "cc",
     Language::kC, Family::kSequential, Generator::kC, kConditionSEQ | kConditionC,
     false, false, false},
    {kTargetFOPENMP, "FOPENMP", "Fortran OpenMP", "Target type: FORTRAN OpenMP", "fopenmp ", "for",
     Language::kFortran, Family::kOpenMP, Generator::kFortranOpenMP, kConditionOPENMP | kConditionFORTRAN,
     false, false, false},
    {kTargetCOPENMP, "COPENMP", "C OpenMP", "Target type: C OpenMP", "copenmp ", "cc",
     Language::kC, Family::kOpenMP, Generator::kCOpenMP, kConditionOPENMP | kConditionC,
     false, false, false},
    {kTargetCCUDA, "CCUDA", "C CUDA", "Target type: C CUDA", "cCUDA ", "cu",
     Language::kC, Family::kCUDA, Generator::kCCUDA, kConditionCUDA | kConditionC,
     false, false, false},
    {kTargetCMPI, "CMPI", "C MPI", "Target type: C MPI", "cMPI ", "cc",
     Language::kC, Family::kMPI, Generator::kCMPI, kConditionNone,
     false, false, false},
    {kTargetFMPI, "FMPI", "Fortran MPI", "Target type: F MPI", "fMPI ", "fmp",
     Language::kFortran, Family::kMPI, Generator::kFortranMPI, kConditionNone,
     false, false, false},
    {kTargetCMPI_OPENMP, "CMPI+OPENMP", "C MPI with OpenMP", "Target type: C MPI+OpenMP", "cMPI+openmp ", "cc",
     Language::kC, Family::kMPI, Generator::kCMPIOpenMP, kConditionNone,
     true, false, false},
    {kTargetFMPI_OPENMP, "FMPI+OPENMP", "Fortran MPI with OpenMP", "Target type: F MPI+OpenMP", "fMPI+openmp ", "fmp",
     Language::kFortran, Family::kMPI, Generator::kFortranMPIOpenMP, kConditionNone,
     true, false, false},
    {kTargetCMPI_CUDA, "CMPI+CUDA", "C MPI with CUDA", "Target type: C MPI+CUDA", "cMPI+CUDA ", "cu",
     Language::kC, Family::kMPI, Generator::kCMPICUDA, kConditionNone,
     false, true, true},
    // Both switches pair the MPI model with the plain C MPI generator.
    {kTargetCMPI_OPENMP_CUDA, "CMPI+OPENMP+CUDA", "C MPI with OpenMP and CUDA", "Target type: C MPI+OpenMP+CUDA",
     "cMPI+openmp+CUDA ", "cc",
     Language::kC, Family::kMPI, Generator::kCMPI, kConditionNone,
     true, true, false},
};
// clang-format on

// Rows in the order of their numbers, so that a number finds its row.
constexpr bool RowsInOrder() {
    // With the CSEQ and FOPENMP rows swapped, k = 1 would meet the number 2 and the build would
    // stop.
    for (int k = 0; k < kTargetCount; ++k)
        if (kTargets[k].number != k)
            return false;
    return true;
}
// A new target needs its row at the position of its number, or this fails.
static_assert(RowsInOrder(), "row k describes target k");

}  // namespace

// The reference points into the constant table, so it stays valid for the whole run and nobody has
// to free it.
const TargetInfo& GetTargetInfo(TargetLanguage target) {
    // The number is used as an index unchanged, so callers must pass one from 0 to kTargetCount -
    // 1.
    assert(target >= 0 && target < kTargetCount && "the context only holds valid targets");
    return kTargets[target];
}

std::optional<TargetLanguage> FindTargetByName(const std::string& name) {
    // Whole names are compared without regard to case: "cmpi+cuda" finds CMPI+CUDA, while "cmpi"
    // finds only CMPI and not the longer names that begin with it.
    for (const TargetInfo& info : kTargets)
        if (strcasecmp(info.optionName, name.c_str()) == 0)
            return info.number;
    // An unknown name, the empty one included, gives no value instead of a default target.
    return std::nullopt;
}

// Decided by the row's language field, so the MPI and OpenMP variants that generate Fortran count
// as well as the sequential one.
bool IsFortranTarget(TargetLanguage target) { return GetTargetInfo(target).language == OutputLanguage::kFortran; }
