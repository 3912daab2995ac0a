/*
 * Ties formula texts to the file being generated: constants and integer powers follow the
 * generator's language, and names follow the unit at work.
 */
#include "outprog/GenerationContext.h"

#include "codegen/CodeGenerator.h"
#include "outprog/OutPrgFunction.h"

GenerationContext::GenerationContext(CodeGenerator& generator, const CompilerContext& options)
    : FormulaTextContext(generator.IsCLanguage() ? kLanguageC : kLanguageFortran),
      generator_(generator),
      options_(options) {}

std::string GenerationContext::ConstantText(const TypedValue& value) const { return generator_.ConstantText(value); }

std::string GenerationContext::DeclarationName(const CVelixNamedObject& declaration) const {
    // Without a unit the base class names the declaration, so set the unit before asking for texts
    // inside it.
    if (unit_)
        return unit_->LocalName(&declaration);
    return FormulaTextContext::DeclarationName(declaration);
}

std::string GenerationContext::IntegerPowerFunction() const { return generator_.IntegerPowerFunction(); }
