#pragma once
// The output languages chosen with -t, numbered 0 to 10.
#include <optional>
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
// Without -t.
constexpr TargetLanguage kDefaultTarget = kTargetFSEQ;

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

// The predefined names of conditional compilation (#if __SEQ ...) that hold
// for a target, as bits.
enum ConditionFlags : unsigned {
    kConditionNone = 0,
    kConditionSEQ = 1u << 0,
    kConditionOPENMP = 1u << 1,
    kConditionCUDA = 1u << 2,
    kConditionFORTRAN = 1u << 3,
    kConditionC = 1u << 4,
};

// Everything that is particular to one target: a new target is one row.
struct TargetInfo {
    TargetLanguage number;
    const char* optionName;   // the -t word
    const char* usageText;    // what the usage text says of it
    const char* commentText;  // the second comment line of a generated file
    const char* configWord;   // the options line of the configuration blocks
    const char* extension;    // of the generated file
    OutputLanguage language;
    ProgramFamilyId family;
    GeneratorKind generator;
    unsigned conditions;  // ConditionFlags that hold in its sources
    bool openMPSwitch;    // for the MPI model
    bool cudaSwitch;      // for the MPI model
    // The MPI functions call the device's runtime themselves.
    bool mpiReachesDevice;
};

const TargetInfo& GetTargetInfo(TargetLanguage target);

// The target of a -t word compared without regard to case.
std::optional<TargetLanguage> FindTargetByName(const std::string& name);

bool IsFortranTarget(TargetLanguage target);
