// The program families: the target's row chooses the family, and the family
// makes every object of the model, nested blocks and iterations included.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "UnitHarness.h"
#include "basic/TargetLanguage.h"
#include "outprog/CUDAVariant.h"
#include "outprog/MPIVariant.h"
#include "outprog/OpenMPVariant.h"
#include "outprog/SeqVariant.h"

namespace {

// A unit with an operator, an iteration and blocks of both kinds, nested as
// the parser allows: sequential, parallel, sequential.
const char* const kAllItems =
    "MAIN PART M.\nBEGIN\n"
    "  D : (i = 1 .. 16).\n"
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
    // The object itself is visited before the objects it holds, and the recursion ends at objects
    // that are not scopes. The visitor is passed by value at every level, so one that gathers
    // results must refer to them, as the lambda in ExpectFamily does with its counts.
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
void ExpectFamily(UnitHarness& harness, TargetLanguage target, bool kernels = false) {
    // A fatal assertion leaves only this function, so a target whose build fails never has its
    // model read, and the caller's loop still goes on to the next target.
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    // typeid compares the exact dynamic class. A class derived from the expected one would fail
    // here, where a dynamic_cast would let it pass.
    EXPECT_EQ(typeid(harness.Model()), typeid(Program)) << target;
    // Indexed directly by kind, so this relies on kOutPrgCUDAKernel being the largest kind; a kind
    // numbered above it would be counted past the end of the array.
    int counts[kOutPrgCUDAKernel + 1] = {};
    for (const std::unique_ptr<OutPrgFunction>& function : harness.Model().GetFunctions()) {
        ForEachObject(function.get(), [&](OutPrgObject* object) {
            ++counts[object->GetKind()];
            switch (object->GetKind()) {
            case kOutPrgProgram: break;
            case kOutPrgFunction: EXPECT_EQ(typeid(*object), typeid(Function)) << target; break;
            case kOutPrgOperator: {
                // A kernel holds its planned operators' places and makes them
                // from the family when it is generated.
                OutPrgObject* parent = object->GetParent();
                if (parent && parent->GetKind() == kOutPrgCUDAKernel) {
                    // The operator is made from the same source object as the one planned in the
                    // kernel, but stays owned by this local pointer and is dropped at the end of
                    // the block. It never joins the kernel's groups, so it is neither visited nor
                    // counted.
                    const std::unique_ptr<OutPrgOperator> made =
                        dynamic_cast<OutPrgExecScope&>(*parent).NewOperator(object->GetSource());
                    EXPECT_EQ(typeid(*made), typeid(Operator)) << target;
                    break;
                }
                EXPECT_EQ(typeid(*object), typeid(Operator)) << target;
                break;
            }
            case kOutPrgIteration: EXPECT_EQ(typeid(*object), typeid(Iteration)) << target; break;
            case kOutPrgSeqExec: EXPECT_EQ(typeid(*object), typeid(SeqExec)) << target; break;
            case kOutPrgParExec: EXPECT_EQ(typeid(*object), typeid(ParExec)) << target; break;
            case kOutPrgCUDAKernel: EXPECT_TRUE(kernels) << "no kernels outside the CUDA family"; break;
            }
        });
    }
    // Exact counts keep the type checks from passing on objects that were never reached. The
    // source has one part, one ITERATION, two # blocks and one @ block between them, so the last
    // two counts also show that the walk went down through all three levels.
    EXPECT_EQ(counts[kOutPrgFunction], 1);
    EXPECT_EQ(counts[kOutPrgIteration], 1);
    EXPECT_EQ(counts[kOutPrgSeqExec], 2);
    EXPECT_EQ(counts[kOutPrgParExec], 1);
    // Only a lower bound, so the test does not fix how many operators a family plans for the same
    // statements.
    EXPECT_GE(counts[kOutPrgOperator], 5);
}

TEST(FamilyTest, EveryTargetGetsTheObjectsOfItsRowsFamily) {
    // The cast needs the targets to be numbered from 0 to kTargetCount - 1 without gaps.
    for (int number = 0; number < kTargetCount; ++number) {
        const auto target = static_cast<TargetLanguage>(number);
        UnitHarness harness(kAllItems, target);
        // There is no default case, so a new family needs a case of its own here for its targets
        // to be checked.
        switch (GetTargetInfo(target).family) {
        case ProgramFamilyId::kOpenMP:
            ExpectFamily<OpenMPProgram, OpenMPFunction, OpenMPOperator, OpenMPIteration, OpenMPSeqExec, OpenMPParExec>(
                harness, target);
            break;
        case ProgramFamilyId::kCUDA:
            // The last argument permits kernels but does not demand any.
            ExpectFamily<CUDAProgram, CUDAFunction, CUDAOperator, CUDAIteration, CUDASeqExec, CUDAParExec>(
                harness, target, true);
            break;
        case ProgramFamilyId::kMPI:
            ExpectFamily<MPIProgram, MPIFunction, MPIOperator, MPIIteration, MPISeqExec, MPIParExec>(harness, target);
            break;
        case ProgramFamilyId::kSequential:
            ExpectFamily<SeqProgram, SeqFunction, SeqOperator, SeqIteration, SeqSeqExec, SeqParExec>(harness, target);
            break;
        }
    }
}

// The OpenMP family writes directives that nest: every region closes, and
// every loop directive stands right before the loop it shares.
TEST(FamilyTest, OpenMPFamilyWritesBalancedDirectives) {
    // The C row has no pairs because its regions are closed by braces, which are counted apart;
    // the Fortran row names each opening directive with its closing one.
    struct {
        TargetLanguage target;
        std::string loopDirective, loopHead;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {kTargetCOPENMP, "#pragma omp for", "for(", {}},
        {kTargetFOPENMP,
         "!$OMP DO",
         "DO ",
         {{"!$OMP PARALLEL", "!$OMP END PARALLEL"},
          {"!$OMP SINGLE", "!$OMP END SINGLE"},
          {"!$OMP DO", "!$OMP END DO"}}},
    };
    // Blank lines must be handled apart, since substr would throw when given npos as its start.
    const auto trimmed = [](const std::string& line) {
        const size_t start = line.find_first_not_of(" \t");
        return start == std::string::npos ? std::string() : line.substr(start);
    };
    for (const auto& c : cases) {
        UnitHarness harness(kAllItems, c.target);
        ASSERT_TRUE(harness.ok()) << harness.Messages();
        const std::vector<std::string> lines = Lines(harness.GenerateAll());
        int loopDirectives = 0;
        int braces = 0;
        std::map<std::string, int> open;
        for (size_t k = 0; k < lines.size(); ++k) {
            const std::string line = trimmed(lines[k]);
            if (line.rfind(c.loopDirective, 0) == 0) {
                ++loopDirectives;
                // Fatal, because the next check reads line k + 1, which does not exist when a
                // directive is the last line.
                ASSERT_LT(k + 1, lines.size());
                EXPECT_EQ(trimmed(lines[k + 1]).rfind(c.loopHead, 0), 0u) << c.target << ": " << lines[k + 1];
            }
            for (const auto& pair : c.pairs) {
                // Both tests match prefixes, so clauses after a directive do not matter. A count
                // starts at 0 when first looked up: PARALLEL, END PARALLEL gives 1, 0, while a
                // closing line without an opening one gives -1 and fails at once.
                if (line.rfind(pair.second, 0) == 0)
                    EXPECT_GE(--open[pair.first], 0) << c.target << ": " << line;
                else if (line.rfind(pair.first, 0) == 0)
                    ++open[pair.first];
            }
            // Only a brace alone on its line counts, so a line holding more than the brace leaves
            // the balance as it is.
            braces += line == "{" ? 1 : line == "}" ? -1 : 0;
            EXPECT_GE(braces, 0) << c.target;
        }
        // Without this bound, an output with no loop directives at all would pass every check
        // above.
        EXPECT_GE(loopDirectives, 4) << c.target;
        EXPECT_EQ(braces, 0) << c.target;
        for (const auto& entry : open)
            EXPECT_EQ(entry.second, 0) << c.target << ": " << entry.first;
    }
}

}  // namespace
