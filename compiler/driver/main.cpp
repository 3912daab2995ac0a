#include "basic/CompilerContext.h"
#include "driver/Driver.h"

int main(int argc, char** argv) { return RunCompiler(GetCompilerContext(), argc, argv); }
