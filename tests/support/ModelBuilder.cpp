#include "ModelBuilder.h"

#include "TextLines.h"
#include "basic/CompilerContext.h"

ModelBuilder::ModelBuilder(const std::string& text, Phase last, int target, const std::string& fileName)
    : file_(fileName) {
    CompilerContext& context = GetCompilerContext();
    context.Reset();
    context.SetTarget(target);
    file_.SetLines(SplitLines(text));
    pipeline_ = std::make_unique<Pipeline>(context, file_);
    ok_ = pipeline_->RunUpTo(last);
}

ModelBuilder::~ModelBuilder() {
    pipeline_.reset();
    GetCompilerContext().Reset();
}

bool ModelBuilder::Reached(Phase phase) const {
    const Phase* last = pipeline_->GetLastPhase();
    return last && *last >= phase;
}

std::vector<std::string> ModelBuilder::MessageLines() {
    std::vector<std::string> lines;
    CompilerContext& context = GetCompilerContext();
    for (CompilerMessage message : context.GetMessages())
        lines.push_back(message.FormatConsole(context.GetTabWidth()));
    return lines;
}

std::string ModelBuilder::Messages() {
    std::string all;
    for (const std::string& line : MessageLines())
        all += line;
    return all;
}
