#include "codegen/CodeGeneratorC.h"

CodeGeneratorC::CodeGeneratorC() {
    extension_ = "cc";
    AddComment("Velix+ generated program");
    AddInclude("<stdio.h>");
    AddInclude("<math.h>");
    // Always: generated C calls exit() on failed input files and MPI start-up,
    // not only malloc() and free() under -dyn-alloc.
    AddInclude("<stdlib.h>");
}

CommandPosition CodeGeneratorC::GetInsertPoint() {
    // Callers add constants and externals only inside a unit; before the first
    // one the plain insertion point is the safe answer.
    return unitStartMark_ ? *unitStartMark_ : CodeGenerator::GetInsertPoint();
}

void CodeGeneratorC::MarkUnitStart() { unitStartMark_ = MarkInsertPoint(); }

void CodeGeneratorC::AddStartMainPart(const std::string& name) {
    MarkUnitStart();
    CodeGenerator::AddStartMainPart(name);
}

void CodeGeneratorC::AddStartPart(const std::string& name, int32_t linkage) {
    MarkUnitStart();
    CodeGenerator::AddStartPart(name, linkage);
}

void CodeGeneratorC::AddStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) {
    MarkUnitStart();
    CodeGenerator::AddStartFunction(name, resultType, linkage);
}

CodeGeneratorCOpenMP::CodeGeneratorCOpenMP() { AddInclude("<omp.h>"); }

CodeGeneratorCCUDA::CodeGeneratorCCUDA() {
    extension_ = "cu";
    AddInclude("<cuda.h>");
}

CodeGeneratorCMPI::CodeGeneratorCMPI() { AddInclude("<mpi.h>"); }

CodeGeneratorCMPIOpenMP::CodeGeneratorCMPIOpenMP() { AddInclude("<omp.h>"); }

CodeGeneratorCMPICUDA::CodeGeneratorCMPICUDA() {
    extension_ = "cu";
    AddInclude("<cuda.h>");
}
