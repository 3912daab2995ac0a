#include "driver/Driver.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "basic/CompilerContext.h"
#include "basic/FileIdentity.h"
#include "basic/TargetLanguage.h"
#include "codegen/CodeGenerator.h"
#include "driver/Pipeline.h"

namespace {

// The last file's pipeline, left to the end of the process. The pointer is
// volatile, so that storing it is part of what the program does and no
// optimiser drops it: a leak checker at exit finds the models reachable
// from it, as they are, in every build.
Pipeline* volatile gKeptToExit = nullptr;

struct NamedFile {
    std::string name;
    FileIdentity identity;
};

// A run must never write over its own sources, nor one generated file over
// another, nor its error log over a generated file or the reverse: such a
// command line is refused before anything is written. Files are compared by
// identity, not by spelling.
bool RefuseOverwritingOwnFiles(CompilerContext& context) {
    std::vector<NamedFile> sources;
    for (const SourceFile& file : context.GetSourceFiles())
        sources.push_back({file.GetName(), FileIdentity(file.GetName())});
    std::vector<NamedFile> outputs;
    if (!context.IsCheckSyntax()) {
        const std::unique_ptr<CodeGenerator> generator = CreateCodeGenerator(context.GetTarget());
        for (const NamedFile& source : sources) {
            const std::string output = generator->MakeOutputFileName(source.name, context.GetOutputDir());
            outputs.push_back({output, FileIdentity(output)});
        }
    }
    bool ok = true;
    auto refuseIfSame = [&](const NamedFile& written, const char* writtenKind, const NamedFile& other,
                            const char* otherKind) {
        if (written.identity != other.identity)
            return false;
        context.FatalErrorString(std::string("The ") + writtenKind + " " + written.name + " would overwrite the " +
                                 otherKind + " " + other.name);
        ok = false;
        return true;
    };
    for (size_t k = 0; k < outputs.size(); ++k) {
        bool overSource = false;
        for (const NamedFile& source : sources)
            overSource = refuseIfSame(outputs[k], "output file", source, "source file") || overSource;
        if (overSource)
            continue;
        // Two sources of one name from different folders, written into one
        // output folder: the second output would replace the first. A source
        // named twice only writes its own output again.
        for (size_t earlier = 0; earlier < k; ++earlier) {
            if (outputs[k].identity != outputs[earlier].identity || sources[k].identity == sources[earlier].identity)
                continue;
            context.FatalErrorString("The output file " + outputs[k].name + " of " + sources[k].name +
                                     " would overwrite the output file of " + sources[earlier].name);
            ok = false;
            break;
        }
    }
    const std::string& logName = context.GetErrorLogName();
    if (!logName.empty()) {
        const NamedFile log{logName, FileIdentity(logName)};
        for (const NamedFile& source : sources)
            refuseIfSame(log, "error log", source, "source file");
        for (const NamedFile& output : outputs)
            refuseIfSame(log, "error log", output, "output file");
    }
    return ok;
}

}  // namespace

bool CompileSourceFile(CompilerContext& context, SourceFile& file, bool lastOfRun) {
    auto pipeline = std::make_unique<Pipeline>(context, file);
    bool ok = pipeline->RunUpTo(Phase::kWrite);
    // The log is an output of the file like its program text; when the
    // pipeline stopped before writing, it is written here.
    ok = context.WriteErrorLog() && ok;
    if (lastOfRun) {
        // Taking a large model apart costs as much as a phase of its own and
        // frees nothing that the process still needs.
        gKeptToExit = pipeline.release();
    }
    return ok && !context.HasErrors();
}

int RunCompiler(CompilerContext& context, int argc, const char* const* argv) {
    context.PrintBanner();
    if (!context.ParseCommandLine(argc, argv))
        return context.GetErrorFlag();
    if (context.IsHelpRequested()) {
        context.PrintUsage();
        context.Out().flush();
        return 0;
    }
    std::vector<SourceFile>& files = context.GetSourceFiles();
    if (files.empty()) {
        context.FatalError("No source file set in command line");
        return 1;
    }

    if (!RefuseOverwritingOwnFiles(context))
        return 1;

    bool allLoaded = true;
    for (SourceFile& file : files) {
        if (!file.Load()) {
            context.FatalErrorString("Unable to load file: " + file.GetName());
            allLoaded = false;
        }
    }
    if (!allLoaded)
        return 1;

    bool allCompiled = true;
    for (SourceFile& file : files) {
        const bool ok = CompileSourceFile(context, file, &file == &files.back());
        context.Out() << (ok ? "OK" : "FAIL") << "\n";
        context.Out().flush();
        if (!ok)
            allCompiled = false;
        context.PrintMessages();
        context.ClearErrors();
    }
    context.Out().flush();
    return allCompiled ? 0 : 9;
}
