#pragma once
// One source text through the compiler's phases in the test process, up to a
// named phase, as the driver runs them: the object model it built and the
// messages it raised. The text never touches the disk; `fileName` is the name
// messages and positions show.
#include <memory>
#include <string>
#include <vector>

#include "basic/CompilerContext.h"
#include "basic/SourceFile.h"
#include "driver/Pipeline.h"

class CProgramObject;

// Each builder is a run of its own, with its own context for the messages.
class ModelBuilder {
public:
    // `target` selects the names of conditional compilation and the
    // output-program model that kBuild makes.
    ModelBuilder(const std::string& text, Phase last, TargetLanguage target = kDefaultTarget,
                 const std::string& fileName = "t.hop");
    ~ModelBuilder();
    ModelBuilder(const ModelBuilder&) = delete;
    ModelBuilder& operator=(const ModelBuilder&) = delete;

    // Whether every phase up to the last one succeeded.
    bool ok() const { return ok_; }
    // Whether the run got as far as `phase` (it stops at the first failure).
    bool Reached(Phase phase) const;

    // The program scope, also after a failed parse.
    CProgramObject* Program() const { return pipeline_->GetProgram(); }
    Pipeline& GetPipeline() { return *pipeline_; }
    CompilerContext& Context() { return context_; }

    // Every message raised so far in its console form, in the order raised.
    std::vector<std::string> MessageLines() const;
    std::string Messages() const;

private:
    CompilerContext context_;
    SourceFile file_;
    std::unique_ptr<Pipeline> pipeline_;
    bool ok_ = false;
};
