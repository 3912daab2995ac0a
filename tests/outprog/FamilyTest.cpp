// The program families: the target's row chooses the family, and the family
// makes every object of the model, nested blocks and iterations included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "UnitHarness.h"
#include "basic/TargetLanguage.h"
#include "outprog/OpenMPVariant.h"
#include "outprog/SeqVariant.h"

namespace {

// A unit with an operator, an iteration and blocks of both kinds, nested as
// the parser allows: sequential, parallel, sequential.
const char* const kAllItems =
    "MAIN PART M.\nBEGIN\n"
    "  D : (i = 1 .. 4).\n"
    "  VARIABLE a, b, c DEFINED ON D.\n"
    "  VARIABLE x DEFINED ON D.\n"
    "  VARIABLE n INTEGER.\n"
    "  FOR D ASSUME a = i.\n"
    "  #\n"
    "    @\n"
    "      FOR D ASSUME b = a * 2.\n"
    "      #\n"
    "        FOR D ASSUME c = a + 1.\n"
    "      #\n"
    "    @\n"
    "  #\n"
    "  ITERATION x (xOld), n (nOld) ON t.\n"
    "    INITIAL n = 0 :\n"
    "      FOR D ASSUME x = a.\n"
    "    END INITIAL\n"
    "    FOR D ASSUME x = xOld * 0.5 + b + c.\n"
    "    n = nOld + 1.\n"
    "    EXIT WHEN n > 3.\n"
    "  END ITERATION t.\n"
    "  OUTPUT x ON D.\n"
    "END PART.\n";

// Every object under `object`, with the object itself.
template <typename Visit>
void ForEachObject(OutPrgObject* object, Visit visit) {
    visit(object);
    auto* scope = dynamic_cast<OutPrgExecScope*>(object);
    if (!scope)
        return;
    for (const OutPrgExecScope::Group& group : scope->GetGroups())
        for (const std::unique_ptr<OutPrgExecItem>& item : group)
            ForEachObject(item->AsObject(), visit);
}

// The class each kind of object must have in the family.
template <typename Program, typename Function, typename Operator, typename Iteration, typename SeqExec,
          typename ParExec>
void ExpectFamily(UnitHarness& harness, int target) {
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    EXPECT_EQ(typeid(harness.Model()), typeid(Program)) << target;
    int counts[kOutPrgCUDAKernel + 1] = {};
    for (const std::unique_ptr<OutPrgFunction>& function : harness.Model().GetFunctions()) {
        ForEachObject(function.get(), [&](OutPrgObject* object) {
            ++counts[object->GetKind()];
            switch (object->GetKind()) {
            case kOutPrgProgram: break;
            case kOutPrgFunction: EXPECT_EQ(typeid(*object), typeid(Function)) << target; break;
            case kOutPrgOperator: EXPECT_EQ(typeid(*object), typeid(Operator)) << target; break;
            case kOutPrgIteration: EXPECT_EQ(typeid(*object), typeid(Iteration)) << target; break;
            case kOutPrgSeqExec: EXPECT_EQ(typeid(*object), typeid(SeqExec)) << target; break;
            case kOutPrgParExec: EXPECT_EQ(typeid(*object), typeid(ParExec)) << target; break;
            case kOutPrgCUDAKernel: ADD_FAILURE() << "no kernels outside the CUDA family"; break;
            }
        });
    }
    EXPECT_EQ(counts[kOutPrgFunction], 1);
    EXPECT_EQ(counts[kOutPrgIteration], 1);
    EXPECT_EQ(counts[kOutPrgSeqExec], 2);
    EXPECT_EQ(counts[kOutPrgParExec], 1);
    EXPECT_GE(counts[kOutPrgOperator], 5);
}

TEST(FamilyTest, EveryTargetGetsTheObjectsOfItsRowsFamily) {
    for (int target = 0; target < kTargetCount; ++target) {
        UnitHarness harness(kAllItems, target);
        switch (GetTargetInfo(target).family) {
        case ProgramFamilyId::kOpenMP:
            ExpectFamily<OpenMPProgram, OpenMPFunction, OpenMPOperator, OpenMPIteration, OpenMPSeqExec, OpenMPParExec>(
                harness, target);
            break;
        // CUDA and MPI have no classes of their own yet.
        case ProgramFamilyId::kSequential:
        case ProgramFamilyId::kCUDA:
        case ProgramFamilyId::kMPI:
            ExpectFamily<SeqProgram, SeqFunction, SeqOperator, SeqIteration, SeqSeqExec, SeqParExec>(harness, target);
            break;
        }
    }
}

// Until the OpenMP family places its regions it writes what the sequential
// family writes: the texts differ only where the generator and the options
// word of the configuration blocks differ.
TEST(FamilyTest, EmptyOpenMPFamilyGeneratesTheSequentialText) {
    struct {
        int sequential, openMP;
        std::vector<std::string> onlyInOpenMP, onlyInSequential;
    } cases[] = {
        {kTargetCSEQ,
         kTargetCOPENMP,
         {"#include <omp.h>", "C $DIR OPTIONS: copenmp nodebug "},
         {"C $DIR OPTIONS: cseq nodebug "}},
        {kTargetFSEQ, kTargetFOPENMP, {"C $DIR OPTIONS: fopenmp nodebug "}, {"C $DIR OPTIONS: fseq nodebug "}},
    };
    // The options and messages of a run are the compiler's one context, so
    // the two files are made one after the other.
    const auto generatedLines = [](int target) {
        UnitHarness harness(kAllItems, target);
        EXPECT_TRUE(harness.ok()) << harness.Messages();
        return Lines(harness.GenerateAll());
    };
    for (const auto& c : cases) {
        std::vector<std::string> sequentialLines = generatedLines(c.sequential);
        std::vector<std::string> openMPLines = generatedLines(c.openMP);
        auto remove = [](std::vector<std::string>& lines, const std::string& line) {
            const auto found = std::find(lines.begin(), lines.end(), line);
            ASSERT_NE(found, lines.end()) << line;
            lines.erase(found);
        };
        for (const std::string& line : c.onlyInOpenMP)
            remove(openMPLines, line);
        for (const std::string& line : c.onlyInSequential)
            remove(sequentialLines, line);
        EXPECT_EQ(openMPLines, sequentialLines) << c.openMP;
    }
}

}  // namespace
