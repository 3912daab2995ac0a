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

enum class OutputLanguage { kFortran, kC };

// The families of the output-program model; each has its classes in outprog.
enum class ProgramFamilyId { kSequential, kOpenMP, kCUDA, kMPI };

// The code generators; each is a class of codegen.
enum class GeneratorKind {
    kFortran,
    kC,
    kFortranOpenMP,
    kCOpenMP,
    kCCUDA,
    kCMPI,
    kFortranMPI,
    kCMPIOpenMP,
    kFortranMPIOpenMP,
    kCMPICUDA,
};

// Everything that is particular to one target: a new target is one row.
struct TargetInfo {
    TargetLanguage number;
    const char* optionName;   // the -t word
    const char* commentText;  // the second comment line of a generated file
    const char* configWord;   // the options line of the configuration blocks
    OutputLanguage language;
    ProgramFamilyId family;
    GeneratorKind generator;
    bool openMPSwitch;  // for the MPI model
    bool cudaSwitch;    // for the MPI model
};

const TargetInfo& GetTargetInfo(int target);

// The target of a -t word compared without regard to case, or -1.
int FindTargetByName(const std::string& name);

bool IsFortranTarget(int target);
