#pragma once
// The output languages chosen with -t, numbered 0 to 10.
#include <string>

enum TargetLanguage {
    kTargetFSEQ = 0,
    kTargetCSEQ = 1,
    kTargetFOPENMP = 2,
    kTargetCOPENMP = 3,
    kTargetCCUDA = 4,
    kTargetCMPI = 5,
    kTargetFMPI = 6,
    kTargetCMPI_OPENMP = 7,
    kTargetFMPI_OPENMP = 8,
    kTargetCMPI_CUDA = 9,
    kTargetCMPI_OPENMP_CUDA = 10,
};

constexpr int kTargetCount = 11;

struct TargetInfo {
    TargetLanguage number;
    const char* optionName;   // the -t word
    const char* commentText;  // the second comment line of a generated file
    bool openMPSwitch;        // for the MPI model
    bool cudaSwitch;          // for the MPI model
};

const TargetInfo& GetTargetInfo(int target);

// The target of a -t word compared without regard to case, or -1.
int FindTargetByName(const std::string& name);

bool IsFortranTarget(int target);
