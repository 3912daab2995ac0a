// libFuzzer target of the whole pipeline: parsing, checks, determination,
// analysis, the output-program model, code generation and the file write
// must end, without a crash or a leak, on any text. The first byte chooses
// the sequential C or the Fortran target.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "basic/CompilerContext.h"
#include "basic/SourceFile.h"
#include "basic/TargetLanguage.h"
#include "driver/Driver.h"

namespace {

// One scratch folder for the generated files of the whole run, removed at exit.
const std::string& OutputFolder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/velix-pipeline-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            abort();
        return pattern;
    }();
    return folder;
}

void RemoveOutputFolder() {
    for (const char* extension : {".cc", ".for"})
        unlink((OutputFolder() + "/input" + extension).c_str());
    rmdir(OutputFolder().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OutputFolder();
    atexit(RemoveOutputFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input is a run of its own.
    CompilerContext context;
    TargetLanguage target = kTargetCSEQ;
    if (size > 0) {
        target = data[0] % 2 == 0 ? kTargetCSEQ : kTargetFSEQ;
        ++data;
        --size;
    }
    context.SetTarget(target);
    context.SetOutputDir(OutputFolder());
    // Lines as the loader makes them: without their line ends.
    std::vector<std::string> lines = SplitSourceLines(std::string(reinterpret_cast<const char*>(data), size));
    // A folder that does not exist, so that relative INCLUDE names find nothing.
    SourceFile file("/nonexistent-velix-fuzz/input.hop");
    file.SetLines(std::move(lines));
    CompileSourceFile(context, file);
    return 0;
}
