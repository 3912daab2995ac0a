#include "codegen/CodeGeneratorC.h"

#include <cassert>
#include <iterator>

#include "codegen/Commands.h"
#include "model/FormulaText.h"

CodeGeneratorC::CodeGeneratorC() {
    AddComment("Velix+ generated program");
    AddInclude("<stdio.h>");
    AddInclude("<math.h>");
    // Always: generated C calls exit() on failed input files and MPI start-up,
    // not only malloc() and free() under -dyn-alloc.
    AddInclude("<stdlib.h>");
    // Helper definitions of the file follow the last include.
    SetHeadCommand(std::prev(commands_.end()));
}

std::string CodeGeneratorC::IntegerPowerFunction() {
    // Exact INTEGER power with the wrap-around of INTEGER arithmetic; a
    // negative exponent truncates 1 / base ** -exponent as integer division does.
    if (!integerPowerDefined_) {
        const std::string name = kIntegerPowerFunction;
        TextList lines{"static " + HelperFunctionWords() + "int " + name + "(int base, int exponent)",
                       "{",
                       "\tunsigned int result = 1u, factor = (unsigned int)base;",
                       "\tif (exponent < 0)",
                       "\t\treturn base == -1 && exponent % 2 == 0 ? 1 : 1 / base;",
                       "\tfor (; exponent > 0; exponent >>= 1) {",
                       "\t\tif (exponent & 1)",
                       "\t\t\tresult *= factor;",
                       "\t\tfactor *= factor;",
                       "\t}",
                       "\treturn (int)result;",
                       "}"};
        if (HeadWritten())
            WriteAtHead(lines);
        else
            InsertCommand<CommandDirectLines>(std::next(HeadCommand()), std::move(lines));
        integerPowerDefined_ = true;
    }
    return kIntegerPowerFunction;
}

void CodeGeneratorC::EmitDirectLines(const TextList& lines) {
    for (const std::string& line : lines)
        WriteDirect(line);
}

CommandPosition CodeGeneratorC::GetInsertPoint() {
    // Callers add constants and externals only inside a unit; before the first
    // one the plain insertion point is the safe answer.
    assert(!unitStartDropped_ && "a unit emitted early gets no constants or externals after its head");
    return unitStartMark_ ? *unitStartMark_ : CodeGenerator::GetInsertPoint();
}

void CodeGeneratorC::CommandsDropped() {
    unitStartDropped_ = unitStartMark_.has_value();
    unitStartMark_.reset();
}

bool CodeGeneratorC::EmitUnitSoFar() {
    if (insertPoints_.size() != 1 || !unitStartMark_)
        return false;
    const CommandPosition start = *unitStartMark_;
    if (!unitSoFar_) {
        // The first time: everything up to the unit's head in order. The
        // configuration comment before the head is closed now, not by the
        // head's text, so that text written aside later (kernels, say)
        // goes after its end.
        EmitCommandRange(commands_.begin(), start);
        CloseSpecComment();
        packOpen_ = false;
        regionEnd_ = std::prev(lines_.end());
        unitSoFar_ = true;
    } else if (commands_.begin() != start) {
        const LinePosition before = std::next(regionEnd_);
        if (WriteAside(commands_.begin(), start, before, 0))
            regionEnd_ = std::prev(before);
    }
    EmitCommandRange(std::next(start), commands_.end());
    return true;
}

void CodeGeneratorC::FinishUnitSoFar() {
    if (!unitSoFar_)
        return;
    const bool emitted = EmitUnitSoFar();
    assert(emitted && "a unit emitted as it goes is finished with the end as the insertion point");
    (void)emitted;
    commands_.erase(*unitStartMark_);
    unitStartMark_.reset();
    unitSoFar_ = false;
}

void CodeGeneratorC::SwapUnitText(UnitText& unit) {
    CodeGenerator::SwapUnitText(unit);
    // Two empty lines need no swap: the current one keeps its storage for
    // the text written aside, which mostly starts and ends without a line.
    if (!currentLine_.empty() || !unit.line.empty())
        std::swap(currentLine_, unit.line);
    std::swap(depth_, unit.depth);
    std::swap(specCommentOpen_, unit.commentOpen);
}

void CodeGeneratorC::MarkUnitStart() {
    FinishUnitSoFar();
    unitStartMark_ = MarkInsertPoint();
    unitStartDropped_ = false;
}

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

CodeGeneratorCMPI::CodeGeneratorCMPI() { AddInclude("<mpi.h>"); }

CodeGeneratorCMPIOpenMP::CodeGeneratorCMPIOpenMP() { AddInclude("<omp.h>"); }
