#pragma once
// Shared pieces of the Fortran text tests: bounds, INPUT and OUTPUT
// operators of a small object model, and the text a generator writes.
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "codegen/CodeGeneratorF.h"
#include "model/DomainObject.h"
#include "model/InOutAttributes.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace ftext {

inline IndexBounds Bounds(const std::string& name, int32_t lower, int32_t upper) {
    IndexBounds b;
    b.SetName(name);
    b.SetLower(lower);
    b.SetUpper(upper);
    return b;
}

// A bound given as program text; the other stays a number.
inline IndexBounds SymbolicUpper(const std::string& name, int32_t lower, const std::string& upper) {
    IndexBounds b = Bounds(name, lower, 1);
    b.SetUpperText(upper);
    b.SetLower(lower);
    return b;
}

// Operators of one part, with resolved variables of a chosen type.
class OperatorModel {
public:
    OperatorModel() : part_(program_.NewPart(kKindPart)) { part_->SetName("P"); }

    COperatorOutput* Output(const std::string& name, int type, bool onDomain = false) {
        COperatorOutput* op = part_->NewOutput(name);
        Resolve(op, name, type, onDomain);
        return op;
    }
    COperatorInput* Input(const std::string& name, int type, bool onDomain = false) {
        COperatorInput* op = part_->NewInput(name);
        Resolve(op, name, type, onDomain);
        return op;
    }
    // The same with a format attribute as the first attribute.
    COperatorOutput* Output(const std::string& name, int type, FormatCode code, int width, int decimals,
                            bool onDomain = false) {
        COperatorOutput* op = Output(name, type, onDomain);
        op->NewFormatAttribute(code, width, decimals);
        return op;
    }
    COperatorInput* Input(const std::string& name, int type, FormatCode code, int width, int decimals,
                          bool onDomain = false) {
        COperatorInput* op = Input(name, type, onDomain);
        op->NewFormatAttribute(code, width, decimals);
        return op;
    }
    // Puts the operator on a conditional domain, one with a parent.
    void MakeConditional(COperatorInput* op) {
        CDomainObject* parent = part_->NewDomain();
        CDomainObject* domain = part_->NewDomain();
        domain->SetParent(parent);
        op->GetDomainRef()->SetDomain(domain);
    }

private:
    void Resolve(COperatorInput* op, const std::string& name, int type, bool onDomain) {
        CVariableObject* variable = part_->NewVariable(nullptr);
        variable->SetType(type);
        op->GetVariableRef()->SetVariable(variable);
        if (onDomain) {
            CDomainRef* reference = part_->NewDomainRef("D" + name);
            reference->SetDomain(part_->NewDomain());
            op->SetDomainRef(reference);
        }
    }

    CProgramObject program_;
    CPartObject* part_;
};

// Replays the generator's commands into a file and answers its text.
inline std::string GeneratedText(CodeGenerator& generator) {
    TempDir dir;
    if (!generator.WriteFile(dir.File("unit.hop"), ""))
        return "<write failed>";
    return dir.Read("unit." + generator.GetExtension());
}

// The lines that pass column 72.
inline std::vector<std::string> LongLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > 72)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace ftext
