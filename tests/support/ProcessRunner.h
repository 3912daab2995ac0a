#pragma once
// Runs a program with an argument list (no shell) and captures what it prints.
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when the program did not end normally
    int signal = 0;     // the signal that ended the program; 0 when none did
    std::string out;    // standard output
    std::string err;    // standard error
    std::string both;   // both streams in the order they were written
};

// Runs `program` with `args` in `workDir` (empty: the current folder), with
// standard input from /dev/null. `timeoutSeconds`, stretched by the ceiling
// factor (Ceiling.h), bounds a hang.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir = "", int timeoutSeconds = 600);

// Runs the built velixplus.
ProcessResult RunVelixplus(const std::vector<std::string>& args, const std::string& workDir = "");
// Runs the optimised velixplus without sanitizers, built from the same
// sources: for tests of what valid sources generate, which the sanitised one
// translates too, many sources to a run.
ProcessResult RunOptimisedVelixplus(const std::vector<std::string>& args, const std::string& workDir = "");
