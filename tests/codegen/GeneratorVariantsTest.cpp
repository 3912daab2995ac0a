// The ten generator classes: which target selects which, what each
// constructor puts first into the list, and the operations that the variants
// answer themselves.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "CaseNames.h"
#include "RecordingGenerator.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"

namespace {

using Log = std::vector<std::string>;
using recording::Call;

// The constructor only puts commands into the list; they reach the log when replayed. Replaying a
// generator to which nothing was added therefore shows exactly what its constructor put there.
template <typename Generator>
Log FirstCommands() {
    Recording<Generator> generator;
    generator.ReplayCommands();
    return generator.log;
}

std::string CommentCall(const std::string& text) { return Call("EmitComment", text); }
std::string Include(const std::string& file) { return Call("EmitInclude", file); }

const std::string kFirstComment = CommentCall("Velix+ generated program");
// Built from kFirstComment, so it must stay below it: constants in one file are initialised in the
// order in which they are defined.
const Log kCHead{kFirstComment, Include("<stdio.h>"), Include("<math.h>"), Include("<stdlib.h>")};

// Appends to a copy, so kCHead stays the same for the other cases. The order of the added includes
// counts, as whole logs are compared.
Log CHeadWith(const Log& more) {
    Log log = kCHead;
    log.insert(log.end(), more.begin(), more.end());
    return log;
}

struct VariantCase {
    TargetLanguage target;
    // A reference is enough, because the object that typeid yields lives until the program ends.
    const std::type_info& type;
    bool isC;
    // Needed beside the target because CreateCodeGenerator returns a generator that keeps no log.
    // The commands are read from a recording variant of the same class.
    std::function<Log()> firstCommands;
    Log expected;
};

// GoogleTest finds this by argument type and uses it to show the parameter; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const VariantCase& c, std::ostream* out) { *out << "target " << c.target; }

class Variant : public ::testing::TestWithParam<VariantCase> {};

// The class is checked on the object that the target selects, the first commands on a separate
// recording object. Several targets may share a class: kTargetCMPI_OPENMP_CUDA expects
// CodeGeneratorCMPI and just its <mpi.h>, with neither <omp.h> nor <cuda.h>.
TEST_P(Variant, TargetSelectsItsClassWithItsFirstCommands) {
    const VariantCase& c = GetParam();
    std::unique_ptr<CodeGenerator> generator = CreateCodeGenerator(c.target);
    // The pointer is dereferenced so that typeid gives the class of the object itself and not that
    // of the pointer.
    EXPECT_EQ(typeid(*generator), c.type);
    EXPECT_EQ(generator->IsCLanguage(), c.isC);
    EXPECT_EQ(c.firstCommands(), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EveryTarget, Variant,
    ::testing::Values(
        VariantCase{kTargetFSEQ, typeid(CodeGeneratorF), false, FirstCommands<CodeGeneratorF>, {kFirstComment}},
        VariantCase{kTargetCSEQ, typeid(CodeGeneratorC), true, FirstCommands<CodeGeneratorC>, kCHead},
        // No Fortran OpenMP header: the directives need none.
        VariantCase{kTargetFOPENMP, typeid(CodeGeneratorFOpenMP), false, FirstCommands<CodeGeneratorFOpenMP>, {kFirstComment}},
        VariantCase{kTargetCOPENMP, typeid(CodeGeneratorCOpenMP), true, FirstCommands<CodeGeneratorCOpenMP>,
                    CHeadWith({Include("<omp.h>")})},
        VariantCase{kTargetCCUDA, typeid(CodeGeneratorCCUDA), true, FirstCommands<CodeGeneratorCCUDA>,
                    CHeadWith({Include("<cuda.h>")})},
        VariantCase{kTargetCMPI, typeid(CodeGeneratorCMPI), true, FirstCommands<CodeGeneratorCMPI>,
                    CHeadWith({Include("<mpi.h>")})},
        VariantCase{kTargetFMPI, typeid(CodeGeneratorFMPI), false, FirstCommands<CodeGeneratorFMPI>, {kFirstComment}},
        VariantCase{kTargetCMPI_OPENMP, typeid(CodeGeneratorCMPIOpenMP), true, FirstCommands<CodeGeneratorCMPIOpenMP>,
                    CHeadWith({Include("<mpi.h>"), Include("<omp.h>")})},
        VariantCase{kTargetFMPI_OPENMP, typeid(CodeGeneratorFMPIOpenMP), false, FirstCommands<CodeGeneratorFMPIOpenMP>,
                    {kFirstComment}},
        VariantCase{kTargetCMPI_CUDA, typeid(CodeGeneratorCMPICUDA), true, FirstCommands<CodeGeneratorCMPICUDA>,
                    CHeadWith({Include("<mpi.h>"), Include("<cuda.h>")})},
        VariantCase{kTargetCMPI_OPENMP_CUDA, typeid(CodeGeneratorCMPI), true, FirstCommands<CodeGeneratorCMPI>,
                    CHeadWith({Include("<mpi.h>")})}), NumberedCaseName());

TEST(Variants, LanguageTextsAndQualifierWords) {
    CodeGeneratorC c;
    CodeGeneratorF f;
    CodeGeneratorCCUDA cuda;
    CodeGeneratorCMPICUDA mpiCuda;
    // The separator alone carries the difference between the languages: C closes one bracket and
    // opens the next, while Fortran writes a comma inside one pair of parentheses.
    EXPECT_EQ(c.SubscriptOpen() + "i" + c.SubscriptSeparator() + "j" + c.SubscriptClose(), "[i][j]");
    EXPECT_EQ(f.SubscriptOpen() + "i" + f.SubscriptSeparator() + "j" + f.SubscriptClose(), "(i, j)");
    EXPECT_EQ(c.StaticWord(), "static");
    EXPECT_EQ(f.StaticWord(), "");
    EXPECT_EQ(c.AddressPrefix(), "&");
    EXPECT_EQ(f.AddressPrefix(), "");
    EXPECT_EQ(cuda.GlobalFunctionWord() + " " + cuda.DeviceFunctionWord() + " " + cuda.SharedWord(),
              "__global__ __device__ __shared__");
    // The MPI generator with CUDA writes no CUDA words.
    EXPECT_EQ(mpiCuda.GlobalFunctionWord() + mpiCuda.DeviceFunctionWord() + mpiCuda.SharedWord(), "");
    EXPECT_EQ(c.GlobalFunctionWord(), "");
}
// clang-format on

// A unit as the output-program model writes it: its comment block, its start,
// a declaration, then a constant and an external found while generating it.
template <typename Generator>
Log UnitWithLateConstant() {
    Recording<Generator> g;
    g.log.clear();
    g.AddComment("config");
    g.AddStartPart("P", 0);
    g.AddVariable(kTypeCodeReal, "x", kStorageChosen, "", false);
    // Added after the start and the variable, as happens when a constant turns up during
    // generation. Where these two calls end up in the log is what the tests below compare.
    g.AddConstant("N", "10", kTypeCodeInteger);
    g.AddExternalFunction("EF", {}, kTypeCodeReal, 1);
    g.AddEndPart();
    g.ReplayCommands();
    // The six commands added above are the last six entries, which cuts off the comment and
    // includes that the constructor put first. A further command in this unit needs a higher
    // count.
    return Log(g.log.end() - 6, g.log.end());
}

const std::string kConfig = CommentCall("config");
const std::string kStart = Call("EmitStartPart", std::string("P"), 0);
// Codes appear as numbers in the log: 1 is kTypeCodeReal and the 0 after the name is
// kStorageChosen.
const std::string kVariable = Call("EmitVariable", 1, std::string("x"), 0, std::string(), false, BoundsList{});
const std::string kConstant = Call("EmitConstant", std::string("N"), std::string("10"), 2);
const std::string kExternal = Call("EmitExternalFunction", std::string("EF"), std::vector<ArrayDescriptor>{}, 1, 1);
const std::string kEnd = Call("EmitEndPart");

// In C the two late commands move up to a mark between the config comment and the unit start,
// keeping their own order. The combined MPI and OpenMP variant must answer the same way as the
// plain C one.
TEST(UnitStartMark, CConstantsAndExternalsStandBeforeTheUnitStart) {
    EXPECT_EQ(UnitWithLateConstant<CodeGeneratorC>(), (Log{kConfig, kConstant, kExternal, kStart, kVariable, kEnd}));
    EXPECT_EQ(UnitWithLateConstant<CodeGeneratorCMPIOpenMP>(),
              (Log{kConfig, kConstant, kExternal, kStart, kVariable, kEnd}));
}

// Fortran keeps them at the current insertion point, after the variable and still inside the unit.
TEST(UnitStartMark, FortranConstantsStandWhereTheyWereAdded) {
    EXPECT_EQ(UnitWithLateConstant<CodeGeneratorF>(), (Log{kConfig, kStart, kVariable, kConstant, kExternal, kEnd}));
}

// K is added while F is being written, so it must stand directly before the start of F. If the
// mark of MAIN were still in use, K would come before EmitStartMainPart and the last five entries
// would differ.
TEST(UnitStartMark, EachCUnitHasItsOwnMark) {
    Recording<CodeGeneratorC> g;
    g.AddStartMainPart("MAIN");
    g.AddEndMainPart();
    g.AddStartFunction("F", kTypeCodeReal, 0);
    g.AddConstant("K", "2", kTypeCodeInteger);
    g.AddEndFunction("F");
    g.ReplayCommands();
    EXPECT_EQ(Log(g.log.end() - 5, g.log.end()),
              (Log{Call("EmitStartMainPart", std::string("MAIN")), Call("EmitEndMainPart"),
                   Call("EmitConstant", std::string("K"), std::string("2"), 2),
                   Call("EmitStartFunction", std::string("F"), 1, 0), Call("EmitEndFunction", std::string("F"))}));
}

TEST(TempArrays, FortranDeclaresEachTemporaryArrayFirst) {
    IndexBounds b;
    b.SetLower(1);
    b.SetUpper(20);
    Recording<CodeGeneratorF> f;
    f.log.clear();
    f.AddAllocateTempArray(kTypeCodeDouble, "T", {b});
    f.ReplayCommands();
    // Fortran logs a declaration of T with its bounds when the allocation is emitted; 3 is the
    // number of kTypeCodeDouble.
    EXPECT_EQ(f.log.back(), Call("EmitVariable", 3, std::string("T"), 0, std::string(), false, BoundsList{b}));
    ASSERT_EQ(f.GetTempArrays().size(), 1u);

    Recording<CodeGeneratorC> c;
    const size_t head = kCHead.size();
    c.AddAllocateTempArray(kTypeCodeDouble, "T", {b});
    c.ReplayCommands();
    // In C the allocation adds no entry, so the log ends with the four of kCHead. The slot is
    // filled all the same, which the next line checks.
    EXPECT_EQ(c.log.size(), head);
    ASSERT_EQ(c.GetTempArrays().size(), 1u);
}

}  // namespace
