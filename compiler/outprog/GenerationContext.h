#pragma once
// What building and generating one file's output program needs, handed down
// the model from its program: the generator that writes the file, the
// options of the run, and formula texts as the unit at work names things.
#include <string>

#include "model/FormulaText.h"

class CodeGenerator;
class CompilerContext;
class CVelixNamedObject;
class OutPrgFunction;

class GenerationContext : public FormulaTextContext {
public:
    GenerationContext(CodeGenerator& generator, const CompilerContext& options);

    CodeGenerator& Generator() const { return generator_; }
    const CompilerContext& Options() const { return options_; }

    // The unit whose local names formula texts use; null between units,
    // when declarations keep their source names.
    void SetUnit(OutPrgFunction* unit) { unit_ = unit; }
    OutPrgFunction* GetUnit() const { return unit_; }

    // Kernels are numbered within their file (they are static to it), so
    // that a file's text does not depend on what else the run translated.
    int NextKernelNumber() { return nextKernelNumber_++; }

    std::string ConstantText(const TypedValue& value) const override;
    std::string DeclarationName(const CVelixNamedObject& declaration) const override;
    std::string IntegerPowerFunction() const override;

private:
    CodeGenerator& generator_;
    const CompilerContext& options_;
    OutPrgFunction* unit_ = nullptr;
    int nextKernelNumber_ = 0;
};

// Makes `unit` the unit at work for the lifetime of the guard, and puts the
// one before it back afterwards.
class UnitAtWork {
public:
    UnitAtWork(GenerationContext& context, OutPrgFunction* unit) : context_(context), previous_(context.GetUnit()) {
        context_.SetUnit(unit);
    }
    ~UnitAtWork() { context_.SetUnit(previous_); }
    UnitAtWork(const UnitAtWork&) = delete;
    UnitAtWork& operator=(const UnitAtWork&) = delete;

private:
    GenerationContext& context_;
    OutPrgFunction* previous_;
};
