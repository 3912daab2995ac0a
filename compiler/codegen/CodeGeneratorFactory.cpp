#include "basic/TargetLanguage.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"

CodeGenerator* CreateCodeGenerator(int target) {
    switch (GetTargetInfo(target).generator) {
    case GeneratorKind::kFortran: return new CodeGeneratorF;
    case GeneratorKind::kC: return new CodeGeneratorC;
    case GeneratorKind::kFortranOpenMP: return new CodeGeneratorFOpenMP;
    case GeneratorKind::kCOpenMP: return new CodeGeneratorCOpenMP;
    case GeneratorKind::kCCUDA: return new CodeGeneratorCCUDA;
    case GeneratorKind::kCMPI: return new CodeGeneratorCMPI;
    case GeneratorKind::kFortranMPI: return new CodeGeneratorFMPI;
    case GeneratorKind::kCMPIOpenMP: return new CodeGeneratorCMPIOpenMP;
    case GeneratorKind::kFortranMPIOpenMP: return new CodeGeneratorFMPIOpenMP;
    case GeneratorKind::kCMPICUDA: return new CodeGeneratorCMPICUDA;
    }
    return new CodeGeneratorF;
}
