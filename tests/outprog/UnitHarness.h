#pragma once
// Runs the front end on a source text in the test process and builds the
// output-program model of a target over it and the target's generator, so
// that tests can generate whole files or call single unit operations and
// read the text they give.
#include <memory>
#include <string>

#include "ModelBuilder.h"
#include "codegen/CodeGenerator.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgProgram.h"

class CPartObject;

// A run of its own: its context holds the options and the messages.
class UnitHarness {
public:
    UnitHarness(const std::string& source, TargetLanguage target)
        : builder_(source, Phase::kBuild, target, "unit.hop") {}

    // Whether the front end and the model build succeeded.
    bool ok() const { return builder_.ok(); }
    std::string Messages() const { return builder_.Messages(); }
    CompilerContext& Context() { return builder_.Context(); }

    OutPrgProgram& Model() { return *builder_.GetPipeline().GetModel(); }
    CodeGenerator& Generator() { return *builder_.GetPipeline().GetGenerator(); }
    // The function of the source unit of that name.
    OutPrgFunction* Function(const std::string& name);

    // Generates every unit and answers the file's text.
    std::string GenerateAll();
    // The text of the commands added so far.
    std::string Text();

private:
    ModelBuilder builder_;
};

// The lines of a text, without line ends.
std::vector<std::string> Lines(const std::string& text);
// Only the configuration blocks of a generated file: in C the comment lines
// between "/*" and "*/", in Fortran the "C $DIR" lines and their
// continuations.
std::string ConfigBlocks(const std::string& text);
