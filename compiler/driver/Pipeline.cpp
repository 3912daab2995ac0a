#include "driver/Pipeline.h"

#include "basic/CompilerContext.h"
#include "basic/SourceFile.h"
#include "basic/TargetLanguage.h"
#include "codegen/CodeGenerator.h"
#include "model/ScopeObjects.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgProgram.h"
#include "parser/SourceParser.h"

Pipeline::Pipeline(CompilerContext& context, SourceFile& file)
    : context_(context), file_(file), parser_(std::make_unique<SourceParser>(context, &file)) {}

Pipeline::~Pipeline() {
    // The output model refers to the generator and the object model.
    model_.reset();
    generator_.reset();
    parser_.reset();
}

CProgramObject* Pipeline::GetProgram() const { return parser_->GetModel(); }

bool Pipeline::RunUpTo(Phase last) {
    for (Phase phase :
         {Phase::kParse, Phase::kCheckDeclarations, Phase::kDetermine, Phase::kAnalyse, Phase::kBuild, Phase::kWrite}) {
        if (!ok_ || phase > last)
            break;
        if (ran_ && phase <= lastPhase_)
            continue;
        // A file with any error, whichever phase raised it, is not built.
        if (phase == Phase::kBuild && context_.HasErrors()) {
            ok_ = false;
            break;
        }
        if (phase == Phase::kWrite && context_.IsCheckSyntax())
            break;
        ok_ = Run(phase);
    }
    return ok_;
}

bool Pipeline::Run(Phase phase) {
    lastPhase_ = phase;
    ran_ = true;
    switch (phase) {
    case Phase::kParse: {
        const bool parsed = parser_->Parse();
        // Nothing after the parser reads the text of the file or of its
        // includes, only where their tabs lie.
        file_.ReleaseText();
        for (SourceFile& included : context_.GetIncludedFilesForUpdate())
            included.ReleaseText();
        return parsed;
    }
    case Phase::kCheckDeclarations: return GetProgram()->CheckDeclarations();
    case Phase::kDetermine: return GetProgram()->Determine();
    case Phase::kAnalyse: return GetProgram()->Analyse();
    case Phase::kBuild: return Build();
    case Phase::kWrite: return Write();
    }
    return false;
}

bool Pipeline::Build() {
    generator_ = CreateCodeGenerator(context_.GetTarget());
    model_ = CreateOutputProgram(GetProgram(), *generator_, context_);
    return model_->Build();
}

bool Pipeline::Write() {
    generator_->AddComment("Generated from " + file_.GetName());
    generator_->AddComment(GetTargetInfo(context_.GetTarget()).commentText);
    if (!model_->Generate())
        return false;
    // A file with any error writes no output file, whichever phase raised it.
    if (context_.HasErrors())
        return false;
    // Nor does one whose error log cannot be written: its messages are
    // complete here, and the log goes first.
    if (!context_.WriteErrorLog())
        return false;
    return generator_->WriteFile(file_.GetName(), context_.GetOutputDir(), context_);
}
