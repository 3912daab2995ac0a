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

// The names of the files that the run writes for each source, in order:
// none under -check-syntax.
std::vector<std::string> OutputFileNames(CompilerContext& context) {
    std::vector<std::string> names;
    if (context.IsCheckSyntax())
        return names;
    const std::unique_ptr<CodeGenerator> generator = CreateCodeGenerator(context.GetTarget());
    for (const SourceFile& file : context.GetSourceFiles())
        names.push_back(generator->MakeOutputFileName(file.GetName(), context.GetOutputDir()));
    return names;
}

// A run must never write over its own sources, nor one generated file over
// another, nor its error log over a generated file or the reverse: such a
// command line is refused before anything is written. Files are compared by
// identity, not by spelling.
bool RefuseOverwritingOwnFiles(CompilerContext& context, const std::vector<std::string>& outputNames) {
    std::vector<NamedFile> sources;
    for (const SourceFile& file : context.GetSourceFiles())
        sources.push_back({file.GetName(), FileIdentity(file.GetName())});
    std::vector<NamedFile> outputs;
    for (const std::string& output : outputNames)
        outputs.push_back({output, FileIdentity(output)});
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

// Nor does it write over a file that it has included, which only the parse
// of each source tells: a source whose generated file or error log would
// replace one is refused once it is parsed, before anything of it is
// written. Answers false when it is refused.
bool RefuseOverwritingIncludes(CompilerContext& context, const std::string& outputName) {
    bool ok = true;
    const auto refuseIfIncluded = [&](const std::string& written, const char* kind) {
        const SourceFile* included = written.empty() ? nullptr : context.FindIncludedFile(written);
        if (!included || !included->IsLoaded())
            return;
        context.FatalErrorString(std::string("The ") + kind + " " + written + " would overwrite the included file " +
                                 included->GetName());
        ok = false;
    };
    refuseIfIncluded(outputName, "output file");
    refuseIfIncluded(context.GetErrorLogName(), "error log");
    return ok;
}

}  // namespace

CompileResult CompileSourceFile(CompilerContext& context, SourceFile& file, const std::string& outputName,
                                bool lastOfRun) {
    auto pipeline = std::make_unique<Pipeline>(context, file);
    bool ok = pipeline->RunUpTo(Phase::kParse);
    if (!RefuseOverwritingIncludes(context, outputName)) {
        context.RefuseErrorLog();
        if (lastOfRun)
            gKeptToExit = pipeline.release();
        return CompileResult::kRefused;
    }
    ok = pipeline->RunUpTo(Phase::kWrite) && ok;
    // The log is an output of the file like its program text; when the
    // pipeline stopped before writing, it is written here.
    ok = context.WriteErrorLog() && ok;
    if (lastOfRun) {
        // Taking a large model apart costs as much as a phase of its own and
        // frees nothing that the process still needs.
        gKeptToExit = pipeline.release();
    }
    return ok && !context.HasErrors() ? CompileResult::kCompiled : CompileResult::kFailed;
}

bool CompileSourceFile(CompilerContext& context, SourceFile& file, bool lastOfRun) {
    const std::unique_ptr<CodeGenerator> generator = CreateCodeGenerator(context.GetTarget());
    const std::string outputName =
        context.IsCheckSyntax() ? std::string() : generator->MakeOutputFileName(file.GetName(), context.GetOutputDir());
    return CompileSourceFile(context, file, outputName, lastOfRun) == CompileResult::kCompiled;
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

    const std::vector<std::string> outputNames = OutputFileNames(context);
    if (!RefuseOverwritingOwnFiles(context, outputNames))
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
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string outputName = outputNames.empty() ? std::string() : outputNames[k];
        const CompileResult result = CompileSourceFile(context, files[k], outputName, k + 1 == files.size());
        if (result == CompileResult::kRefused) {
            // As a command line that would write over a source: the run ends
            // here, with the file's messages on the console alone.
            context.PrintMessages();
            context.Out().flush();
            return 1;
        }
        const bool ok = result == CompileResult::kCompiled;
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
