/*
 * Turns a target language into a ready code generator. CreateCodeGenerator fetches the target's
 * info record, NewGenerator builds the object for the generator kind it names, and the record's
 * extension is then set on that object. The caller owns the result.
 */
#include "basic/TargetLanguage.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"

namespace {

std::unique_ptr<CodeGenerator> NewGenerator(GeneratorKind kind) {
    switch (kind) {
    case GeneratorKind::kFortran: return std::make_unique<CodeGeneratorF>();
    case GeneratorKind::kC: return std::make_unique<CodeGeneratorC>();
    case GeneratorKind::kFortranOpenMP: return std::make_unique<CodeGeneratorFOpenMP>();
    case GeneratorKind::kCOpenMP: return std::make_unique<CodeGeneratorCOpenMP>();
    case GeneratorKind::kCCUDA: return std::make_unique<CodeGeneratorCCUDA>();
    case GeneratorKind::kCMPI: return std::make_unique<CodeGeneratorCMPI>();
    case GeneratorKind::kFortranMPI: return std::make_unique<CodeGeneratorFMPI>();
    case GeneratorKind::kCMPIOpenMP: return std::make_unique<CodeGeneratorCMPIOpenMP>();
    case GeneratorKind::kFortranMPIOpenMP: return std::make_unique<CodeGeneratorFMPIOpenMP>();
    case GeneratorKind::kCMPICUDA: return std::make_unique<CodeGeneratorCMPICUDA>();
    }
    // Reached only by a value that matches no case, which then gets a CodeGeneratorF. With no
    // default label above, a compiler can warn when a new kind lacks its case.
    return std::make_unique<CodeGeneratorF>();
}

}  // namespace

std::unique_ptr<CodeGenerator> CreateCodeGenerator(TargetLanguage target) {
    const TargetInfo& info = GetTargetInfo(target);
    std::unique_ptr<CodeGenerator> generator = NewGenerator(info.generator);
    generator->SetExtension(info.extension);
    return generator;
}
