#pragma once
// Shared pieces of the code generators' tests: the bounds of an index, INPUT
// and OUTPUT operators of a small object model, and the text a generator
// writes into its file.
#include <string>

#include "TempDir.h"
#include "TestModel.h"
#include "basic/CompilerContext.h"
#include "codegen/CodeGenerator.h"
#include "model/DomainObject.h"
#include "model/InOutAttributes.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

// A generator whose recorded commands a test replays into text.
template <typename Base>
class Replayed : public Base {
public:
    using Base::ReplayCommands;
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

// Operators of one part, with resolved variables of a chosen type.
class OperatorModel {
public:
    OperatorModel() : part_(program_.NewPart(kKindPart)) { part_->SetName("P"); }

    COperatorOutput* Output(const std::string& name, ValueType type, bool onDomain = false) {
        COperatorOutput* op = part_->NewOutput(name);
        Resolve(op, name, type, onDomain);
        return op;
    }
    COperatorInput* Input(const std::string& name, ValueType type, bool onDomain = false) {
        COperatorInput* op = part_->NewInput(name);
        Resolve(op, name, type, onDomain);
        return op;
    }
    // The same with a format attribute as the first attribute.
    COperatorOutput* Output(const std::string& name, ValueType type, FormatCode code, int width, int decimals,
                            bool onDomain = false) {
        COperatorOutput* op = Output(name, type, onDomain);
        op->NewFormatAttribute(code, width, decimals);
        return op;
    }
    COperatorInput* Input(const std::string& name, ValueType type, FormatCode code, int width, int decimals,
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
        CDomainRef* reference = part_->NewDomainRef(NewReferenceName());
        Bind(reference, domain);
        op->SetDomainRef(reference);
    }

private:
    void Resolve(COperatorInput* op, const std::string& name, ValueType type, bool onDomain) {
        CVariableObject* variable = part_->NewVariable(nullptr);
        variable->SetType(type);
        op->GetVariableRef()->SetVariable(variable);
        if (onDomain) {
            CDomainRef* reference = part_->NewDomainRef(NewReferenceName());
            Bind(reference, part_->NewDomain());
            op->SetDomainRef(reference);
        }
    }

    // A reference finds its domain through its name: each gets a name of
    // its own, so that binding one does not rebind another.
    std::string NewReferenceName() { return "D" + std::to_string(++references_); }
    // Resolves the reference to the domain, as the name checks and the
    // determination of a whole program would.
    static void Bind(CDomainRef* reference, CDomainObject* domain) {
        reference->GetIdentifierRef().GetEntry()->declaration = domain;
        reference->Determine();
    }

    TestModel testModel_;
    CProgramObject& program_ = testModel_.Program();
    CPartObject* part_;
    int references_ = 0;
};

// Replays the generator's commands into a file and answers its text.
inline std::string GeneratedText(CodeGenerator& generator) {
    TempDir dir;
    CompilerContext context;
    if (!generator.WriteFile(dir.File("unit.hop"), "", context))
        return "<write failed>";
    return dir.Read("unit." + generator.GetExtension());
}
