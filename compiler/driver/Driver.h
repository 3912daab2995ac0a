#pragma once
// The compiler's run: command line, loading, and each file through the phases.
class CompilerContext;

// Compiles as the command line says; returns the process exit code
// (0 all compiled, 9 some file failed, 1 bad command line or unloadable file).
int RunCompiler(CompilerContext& context, int argc, const char* const* argv);

// One loaded source file through every phase; true when it compiled. With
// `lastOfRun` the file's models are left to the end of the process instead
// of being taken apart object by object.
class SourceFile;
bool CompileSourceFile(CompilerContext& context, SourceFile& file, bool lastOfRun = false);
