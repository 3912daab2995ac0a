// libFuzzer target: the parser must end, without a crash or a leak, on any
// text. The first byte chooses the target, so that conditional compilation
// takes every branch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "basic/CompilerContext.h"
#include "basic/SourceFile.h"
#include "parser/SourceParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input is a run of its own.
    CompilerContext context;
    if (size > 0) {
        context.SetTarget(static_cast<TargetLanguage>(data[0] % kTargetCount));
        ++data;
        --size;
    }
    // Lines as the loader makes them: without their line ends.
    std::vector<std::string> lines = SplitSourceLines(std::string(reinterpret_cast<const char*>(data), size));
    // A folder that does not exist, so that relative INCLUDE names find nothing.
    SourceFile file("/nonexistent-velix-fuzz/input.hop");
    file.SetLines(std::move(lines));
    {
        SourceParser parser(context, &file);
        parser.Parse();
        parser.GetProgramScope();
    }
    return 0;
}
