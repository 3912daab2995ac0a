#include "codegen/CodeGeneratorF.h"

// The OpenMP variants add no include: the OpenMP directives need no header,
// and gfortran ships none under the old name.

CodeGeneratorF::CodeGeneratorF() { AddComment("Velix+ generated program"); }

void CodeGeneratorF::AddAllocateTempArray(TypeCode type, const std::string& name, const BoundsList& bounds) {
    AddVariable(type, name, kStorageChosen, std::string(), false, bounds);
    CodeGenerator::AddAllocateTempArray(type, name, bounds);
}

// The MPI header of Fortran programs is included per unit by the output
// program, not by the generator.
CodeGeneratorFMPI::CodeGeneratorFMPI() = default;
