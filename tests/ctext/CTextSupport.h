#pragma once
// Shared pieces of the C text tests: a C generator whose replayed lines can
// be read, and INPUT and OUTPUT operators of a small object model for the
// format texts.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "codegen/CodeGeneratorC.h"
#include "model/InOutAttributes.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

using Lines = std::vector<std::string>;

// A C generator that replays its commands for the test.
class TestGeneratorC : public CodeGeneratorC {
public:
    TestGeneratorC() : headLines_(commands_.size()) {}

    // The lines written after those of the file head (comment and includes).
    Lines Replay() {
        ReplayCommands();
        return Lines(std::next(lines_.begin(), static_cast<long>(headLines_)), lines_.end());
    }

    // Composes one statement from the pieces, starting with `start`, at the
    // depth; answers the lines it completed and the open line last.
    Lines Compose(const std::string& start, const std::vector<std::string>& pieces, int depth = 0) {
        depth_ = depth;
        lines_.clear();
        std::string line = start;
        for (const std::string& piece : pieces)
            AppendToLine(lines_.end(), line, piece);
        lines_.push_back(line);
        return Lines(lines_.begin(), lines_.end());
    }

private:
    size_t headLines_;
};

// The lines of a PART P whose body `build` adds.
template <typename Build>
Lines PartLines(Build build) {
    TestGeneratorC g;
    g.AddStartPart("P", 0);
    build(g);
    g.AddEndPart();
    return g.Replay();
}

// The statement lines of that body: after the empty line that ends the
// declarations, before the closing brace.
template <typename Build>
Lines BodyLines(Build build) {
    const Lines lines = PartLines(build);
    const auto first = std::find(lines.begin(), lines.end(), std::string());
    const auto last = std::find(lines.rbegin(), lines.rend(), std::string("}")).base() - 1;
    return first < last ? Lines(first + 1, last) : Lines();
}

// Bounds of one index: numbers, or a symbolic text when given.
inline IndexBounds Bounds(const std::string& index, int lower, int upper, const std::string& lowerText = "",
                          const std::string& upperText = "") {
    IndexBounds bounds;
    bounds.SetName(index);
    if (!lowerText.empty())
        bounds.SetLowerText(lowerText);
    if (!upperText.empty())
        bounds.SetUpperText(upperText);
    bounds.SetLower(lower);
    bounds.SetUpper(upper);
    return bounds;
}

// A MAIN PART with typed variables and the INPUT and OUTPUT operators on them.
class IoModel {
public:
    IoModel() : part_(program_.NewPart(kKindMainPart)) { part_->SetName("main"); }

    COperatorInput* Input(const std::string& name, int type, bool onDomain = false) {
        return Resolve(part_->NewInput(name), name, type, onDomain);
    }
    COperatorOutput* Output(const std::string& name, int type, bool onDomain = false) {
        return Resolve(part_->NewOutput(name), name, type, onDomain);
    }

private:
    template <typename Operator>
    Operator* Resolve(Operator* op, const std::string& name, int type, bool onDomain) {
        CVariableObject*& variable = variables_[name];
        if (!variable) {
            variable = part_->NewVariable(nullptr);
            variable->SetName(name);
            variable->SetType(type);
        }
        op->GetVariableRef()->SetVariable(variable);
        if (onDomain)
            op->SetDomainRef(part_->NewDomainRef("D"));
        return op;
    }

    CProgramObject program_;
    CPartObject* part_;
    std::map<std::string, CVariableObject*> variables_;
};
