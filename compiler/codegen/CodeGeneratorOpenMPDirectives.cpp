// The OpenMP directive text of C ("#pragma omp" lines around blocks) and of
// fixed-form Fortran ("!$OMP" lines), written from the final contents of the
// region commands in the emission pass.
#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"
#include "model/Formula.h"

namespace {

std::string JoinedNames(const TextList& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// " private(a, b)" in the word's case; nothing for no names.
std::string PrivateClause(const char* word, const TextList& names) {
    return names.empty() ? std::string() : std::string(" ") + word + "(" + JoinedNames(names) + ")";
}

// The operator of a reduction clause; both languages know min and max.
std::string ReductionOperator(ReductionId reductionKind, bool fortran) {
    switch (reductionKind) {
    case kReductionSum: return "+";
    case kReductionMult: return "*";
    case kReductionMin: return fortran ? "MIN" : "min";
    case kReductionMax: return fortran ? "MAX" : "max";
    }
    assert(false && "every reduction has its clause operator");
    return std::string();
}

// The private and reduction clauses of a loop directive, one after the other
// with a "," between them.
std::string LoopClauses(const char* privateWord, const char* reductionWord, const TextList& privateNames,
                        const OpenMPReductions& reductions, bool fortran) {
    std::string text = PrivateClause(privateWord, privateNames);
    for (const OpenMPReduction& reduction : reductions) {
        if (!text.empty())
            text += ",";
        text += std::string(" ") + reductionWord + "(" + ReductionOperator(reduction.kind, fortran) + ": " +
                reduction.variable + ")";
    }
    return text;
}

constexpr size_t kFortranLineWidth = 72;

// Whether a single region is written as a master region and a barrier. The
// two run the same statements on one thread while the others wait at the
// end; the master thread is known beforehand, so the threads do not contend
// for the start, and it keeps the scalars of successive regions in its own
// cache. A private clause has no place on a master region.
bool OnMaster(const TextList& privateNames, bool wait) { return wait && privateNames.empty(); }

// Whether the single region that ends was written as a master region.
bool EndsMaster(std::vector<bool>& masterStack) {
    assert(!masterStack.empty() && "every single region's end follows its start");
    if (masterStack.empty())
        return false;
    const bool master = masterStack.back();
    masterStack.pop_back();
    return master;
}

}  // namespace

// ---- C ----

void CodeGeneratorCOpenMPCommon::WriteDirective(CodeGeneratorC& generator, const std::string& clauses) {
    generator.CloseForStatement();
    // A preprocessor line is never broken.
    generator.WriteDirect(generator.Indentation(generator.depth_) + "#pragma omp" + clauses);
}

void CodeGeneratorCOpenMPCommon::WriteParallel(CodeGeneratorC& generator, const TextList& privateNames) {
    WriteDirective(generator, " parallel" + PrivateClause("private", privateNames));
    generator.OpenBlock();
}

void CodeGeneratorCOpenMPCommon::WriteEndParallel(CodeGeneratorC& generator) { generator.CloseBlock(); }

void CodeGeneratorCOpenMPCommon::WriteDo(CodeGeneratorC& generator, const TextList& privateNames,
                                         const OpenMPReductions& reductions, bool staticSchedule, bool wait) {
    std::string clauses = std::string(" for") + (staticSchedule ? " schedule(static)" : "") +
                          LoopClauses("private", "reduction", privateNames, reductions, false);
    // The reductions' results are read after the loop: such a loop keeps its barrier.
    if (reductions.empty() && !wait)
        clauses += " nowait";
    WriteDirective(generator, clauses);
}

void CodeGeneratorCOpenMPCommon::WriteSingle(CodeGeneratorC& generator, const TextList& privateNames, bool wait) {
    const bool master = OnMaster(privateNames, wait);
    masterStack_.push_back(master);
    if (master)
        WriteDirective(generator, " master");
    else
        WriteDirective(generator, " single" + PrivateClause("private", privateNames) + (wait ? "" : " nowait"));
    generator.OpenBlock();
}

void CodeGeneratorCOpenMPCommon::WriteEndSingle(CodeGeneratorC& generator) {
    const bool master = EndsMaster(masterStack_);
    generator.CloseBlock();
    // A master region has no barrier of its own.
    if (master)
        WriteDirective(generator, " barrier");
}

void CodeGeneratorCOpenMPCommon::WriteCritical(CodeGeneratorC& generator) {
    WriteDirective(generator, " critical");
    generator.OpenBlock();
}

void CodeGeneratorCOpenMPCommon::WriteEndCritical(CodeGeneratorC& generator) { generator.CloseBlock(); }

// ---- Fortran ----

// "!$OMP" and the text, continued on "!$OMP&" lines at a blank before
// column 72, so that no name is split.
void CodeGeneratorFOpenMPCommon::WriteDirective(CodeGeneratorF& generator, const std::string& text) {
    std::string line = "!$OMP";
    // A view of the rest, not erasing the front: a clause of thousands of
    // names would be copied once a line.
    std::string_view rest = text;
    while (line.size() + rest.size() > kFortranLineWidth) {
        const size_t room = kFortranLineWidth - line.size();
        size_t cut = rest.rfind(' ', room);
        if (cut == std::string_view::npos || cut == 0)
            cut = room;
        generator.AppendLine(line + std::string(rest.substr(0, cut)));
        rest.remove_prefix(cut);
        line = "!$OMP&";
    }
    generator.AppendLine(line + std::string(rest));
}

void CodeGeneratorFOpenMPCommon::WriteParallel(CodeGeneratorF& generator, const TextList& privateNames) {
    generator.CloseUnitHead();
    WriteDirective(generator, " PARALLEL" + PrivateClause("PRIVATE", privateNames));
}

void CodeGeneratorFOpenMPCommon::WriteEndParallel(CodeGeneratorF& generator) {
    generator.CloseUnitHead();
    WriteDirective(generator, " END PARALLEL");
}

void CodeGeneratorFOpenMPCommon::WriteDo(CodeGeneratorF& generator, const TextList& privateNames,
                                         const OpenMPReductions& reductions, bool staticSchedule, bool wait) {
    generator.CloseUnitHead();
    WriteDirective(generator, std::string(" DO") + (staticSchedule ? " SCHEDULE(STATIC)" : "") +
                                  LoopClauses("PRIVATE", "REDUCTION", privateNames, reductions, true));
    waitStack_.push_back(wait || !reductions.empty());
}

void CodeGeneratorFOpenMPCommon::WriteEndDo(CodeGeneratorF& generator) { WriteEndWorkShare(generator, " END DO"); }

void CodeGeneratorFOpenMPCommon::WriteSingle(CodeGeneratorF& generator, const TextList& privateNames, bool wait) {
    generator.CloseUnitHead();
    const bool master = OnMaster(privateNames, wait);
    masterStack_.push_back(master);
    WriteDirective(generator, master ? std::string(" MASTER") : " SINGLE" + PrivateClause("PRIVATE", privateNames));
    waitStack_.push_back(wait);
}

void CodeGeneratorFOpenMPCommon::WriteEndSingle(CodeGeneratorF& generator) {
    if (!EndsMaster(masterStack_)) {
        WriteEndWorkShare(generator, " END SINGLE");
        return;
    }
    if (!waitStack_.empty())
        waitStack_.pop_back();
    generator.CloseUnitHead();
    WriteDirective(generator, " END MASTER");
    WriteDirective(generator, " BARRIER");
}

void CodeGeneratorFOpenMPCommon::WriteEndWorkShare(CodeGeneratorF& generator, const std::string& end) {
    assert(!waitStack_.empty() && "every END DO or END SINGLE follows its DO or SINGLE");
    const bool wait = waitStack_.empty() || waitStack_.back();
    if (!waitStack_.empty())
        waitStack_.pop_back();
    generator.CloseUnitHead();
    WriteDirective(generator, end + (wait ? "" : " NOWAIT"));
}

void CodeGeneratorFOpenMPCommon::WriteCritical(CodeGeneratorF& generator) {
    generator.CloseUnitHead();
    WriteDirective(generator, " CRITICAL");
}

void CodeGeneratorFOpenMPCommon::WriteEndCritical(CodeGeneratorF& generator) {
    generator.CloseUnitHead();
    WriteDirective(generator, " END CRITICAL");
}
