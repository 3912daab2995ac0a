#include "basic/CompilerContext.h"
#include "basic/FileWriter.h"
#include "driver/Driver.h"

int main(int argc, char** argv) {
    // A compile stopped from outside leaves no temporary file behind.
    RemoveTemporaryOnTermination();
    CompilerContext context;
    return RunCompiler(context, argc, argv);
}
