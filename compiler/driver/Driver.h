#pragma once
// The compiler's run: command line, loading, and each file through the phases.
#include <string>

class CompilerContext;

// Compiles as the command line says; returns the process exit code
// (0 all compiled, 9 some file failed, 1 bad command line or unloadable file).
int RunCompiler(CompilerContext& context, int argc, const char* const* argv);

// One loaded source file through every phase; true when it compiled. With
// `lastOfRun` the file's models are left to the end of the process instead
// of being taken apart object by object.
class SourceFile;
bool CompileSourceFile(CompilerContext& context, SourceFile& file, bool lastOfRun = false);

// The same with the name of the file's generated program (empty when none
// is written): refused, with nothing written, when the program or the error
// log would replace a file that the run has included.
enum class CompileResult { kCompiled, kFailed, kRefused };
CompileResult CompileSourceFile(CompilerContext& context, SourceFile& file, const std::string& outputName,
                                bool lastOfRun);
