#pragma once
// One source file through the phases of the compiler, up to a named phase.
// The driver runs every phase; tests stop where they look at the result.
#include <memory>

class CodeGenerator;
class CompilerContext;
class CProgramObject;
class OutPrgProgram;
class SourceFile;
class SourceParser;

enum class Phase {
    kParse,
    kCheckDeclarations,
    kDetermine,
    kAnalyse,
    // The output-program model of the target over its generator.
    kBuild,
    // The program text generated and written into the output file.
    kWrite,
};

class Pipeline {
public:
    // The context's options and messages serve the whole run; the file must
    // be loaded and outlive the pipeline.
    Pipeline(CompilerContext& context, SourceFile& file);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Runs the phases in order up to `last`, each only when every earlier
    // one succeeded; answers the result of the last phase that ran. Before
    // the build, a file with any error counts as failed. -check-syntax ends
    // a run to kWrite after the build. A second call goes on after the
    // phases the first one ran.
    bool RunUpTo(Phase last);

    // The phase that ran last, or null before the first.
    const Phase* GetLastPhase() const { return ran_ ? &lastPhase_ : nullptr; }
    SourceParser& GetParser() { return *parser_; }
    // The program scope, also after a failed parse.
    CProgramObject* GetProgram() const;
    // The output-program model and the generator, once the build has run.
    OutPrgProgram* GetModel() { return model_.get(); }
    CodeGenerator* GetGenerator() { return generator_.get(); }

private:
    bool Run(Phase phase);
    bool Build();
    bool Write();

    CompilerContext& context_;
    SourceFile& file_;
    std::unique_ptr<SourceParser> parser_;
    std::unique_ptr<CodeGenerator> generator_;
    std::unique_ptr<OutPrgProgram> model_;
    Phase lastPhase_ = Phase::kParse;
    bool ran_ = false;
    // The result of the phases run so far.
    bool ok_ = true;
};
