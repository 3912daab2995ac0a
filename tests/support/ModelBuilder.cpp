/*
 * Splits a source text held in memory into lines, runs the pipeline over them as it is
 * constructed, and keeps the outcome for later queries. The pipeline is built on the context and
 * the file, which are declared before it and so outlive it.
 */
#include "ModelBuilder.h"

#include "TextLines.h"

ModelBuilder::ModelBuilder(const std::string& text, Phase last, TargetLanguage target, const std::string& fileName)
    : file_(fileName) {
    context_.SetTarget(target);
    file_.SetLines(SplitLines(text));
    pipeline_ = std::make_unique<Pipeline>(context_, file_);
    ok_ = pipeline_->RunUpTo(last);
}

ModelBuilder::~ModelBuilder() = default;

// A null last phase counts as nothing reached.
bool ModelBuilder::Reached(Phase phase) const {
    const Phase* last = pipeline_->GetLastPhase();
    return last && *last >= phase;
}

std::vector<std::string> ModelBuilder::MessageLines() const {
    std::vector<std::string> lines;
    for (CompilerMessage message : context_.GetMessages())
        lines.push_back(message.FormatConsole(context_.GetTabWidth()));
    return lines;
}

std::string ModelBuilder::Messages() const {
    std::string all;
    for (const std::string& line : MessageLines())
        all += line;
    return all;
}
