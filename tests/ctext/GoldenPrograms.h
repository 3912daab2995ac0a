#pragma once
// Command sequences as the output-program model adds them, one whole C file
// each; their texts are kept beside the tests as golden files.
#include <ostream>
#include <string>
#include <vector>

#include "CTextSupport.h"

struct GoldenProgram {
    const char* name;  // the golden file is golden/<name>.c
    void (*build)(CodeGenerator& generator, OperatorModel& model);
};

inline void PrintTo(const GoldenProgram& program, std::ostream* out) { *out << program.name; }

const std::vector<GoldenProgram>& GoldenPrograms();

// The text a C generator writes for the program.
std::string GenerateText(const GoldenProgram& program);

// The input/output program, the files it reads and writes and the data it reads.
const GoldenProgram& InputOutputProgram();
extern const char* const kInputFileName;
extern const char* const kOutputFileName;
extern const char* const kInputData;
