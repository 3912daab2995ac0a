#include "outprog/OutPrgProgram.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "codegen/CodeGenerator.h"
#include "model/ConstantObject.h"
#include "model/FormulaText.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/OutPrgFunction.h"

namespace {

// Formula texts name declarations as the unit being generated knows them,
// and write constants as the generator at work does.
class OutputFormulaTextContext : public FormulaTextContext {
public:
    std::string ConstantText(const TypedValue& value, int language) const override {
        if (CurrentCodeGenerator)
            return CurrentCodeGenerator->ConstantText(value);
        return fallback_.ConstantText(value, language);
    }
    std::string DeclarationName(const CVelixNamedObject& declaration, int language) const override {
        if (CurrentOutputFunction)
            return CurrentOutputFunction->LocalName(&declaration);
        return fallback_.DeclarationName(declaration, language);
    }

private:
    DefaultFormulaTextContext fallback_;
};

// Installs the context for the lifetime of one build or generation.
class ScopedFormulaTextContext {
public:
    ScopedFormulaTextContext() { SetFormulaTextContext(&context_); }
    ~ScopedFormulaTextContext() { SetFormulaTextContext(nullptr); }

private:
    OutputFormulaTextContext context_;
};

}  // namespace

std::string UniqueNameKey(const std::string& name) {
    // Fortran does not tell "total" from "Total".
    if (!CurrentCodeGenerator || CurrentCodeGenerator->IsCLanguage())
        return name;
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

std::string ReserveUniqueName(std::set<std::string>& used, const std::string& base) {
    std::string name = base;
    for (int k = 1; used.count(UniqueNameKey(name)); ++k)
        name = base + std::to_string(k);
    used.insert(UniqueNameKey(name));
    return name;
}

OutPrgProgram::OutPrgProgram(CProgramObject* program) : OutPrgScope(kOutPrgProgram, program) {}

OutPrgProgram::~OutPrgProgram() = default;

CProgramObject* OutPrgProgram::GetProgram() const { return static_cast<CProgramObject*>(GetSource()); }

bool OutPrgProgram::Build() {
    ScopedFormulaTextContext context;
    bool result = true;
    for (CVelixObject* child : GetProgram()->GetChildren()) {
        switch (child->GetKind()) {
        case kKindMainPart:
        case kKindPart:
        case kKindFunction: {
            OutPrgFunction* function = NewFunction(static_cast<CPartObject*>(child));
            function->SetParent(this);
            functions_.emplace_back(function);
            result = function->Build() && result;
            break;
        }
        case kKindDomainParameter:
            AddDomainParameter(static_cast<CDomainParameter*>(child));
            break;
        case kKindConstant:
            AddConstant(static_cast<CConstant*>(child));
            break;
        default:
            break;
        }
    }
    return result;
}

bool OutPrgProgram::Generate() {
    ScopedFormulaTextContext context;
    bool result = true;
    if (CurrentCodeGenerator->IsCLanguage()) {
        for (const std::unique_ptr<OutPrgFunction>& function : functions_)
            function->GeneratePrototype();
    }
    for (OutPrgFunction* function = FirstFunction(); function; function = NextFunction())
        result = function->Generate() && result;
    return result;
}

OutPrgFunction* OutPrgProgram::FirstFunction() {
    functionCursor_ = 0;
    return NextFunction();
}

OutPrgFunction* OutPrgProgram::NextFunction() {
    if (functionCursor_ >= functions_.size())
        return nullptr;
    return functions_[functionCursor_++].get();
}

void OutPrgProgram::GetOutputName(const CVelixNamedObject* object, std::string& text) {
    const IdentifierRef& identifier = object->GetIdentifierRef();
    const IdentifierEntry* key = identifier.GetEntry();
    auto found = globalNames_.find(key);
    if (found == globalNames_.end())
        found = globalNames_.emplace(key, MakeUniqueName(identifier.GetNameOrEmpty())).first;
    text += found->second;
}

std::string OutPrgProgram::MakeUniqueName(const std::string& base) { return ReserveUniqueName(usedGlobalNames_, base); }

std::string OutPrgProgram::MakeUniqueTempName(const std::string& base) {
    std::string name;
    GetProgram()->MakeUniqueName(name, tempNameCounter_, base, false);
    return name;
}

std::string OutPrgProgram::MakeFreeName(const std::string& base) {
    std::string name = MakeUniqueTempName(base);
    // The reservation itself enters the program as the name's declaration.
    for (;;) {
        const IdentifierEntry* entry = GetProgram()->FindDeclaration(name, false);
        if (!entry || !entry->declaration || entry->declaration == GetProgram())
            return name;
        name = MakeUniqueTempName(base);
    }
}
