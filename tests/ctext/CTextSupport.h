#pragma once
// Shared pieces of the C text tests: a C generator whose replayed lines can
// be read, and INPUT and OUTPUT operators of a small object model for the
// format texts.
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

private:
    size_t headLines_;
};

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
