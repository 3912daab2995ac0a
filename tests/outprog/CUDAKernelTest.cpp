// Kernel formation and thread mapping of the CUDA target: which planned
// items share a kernel, which stay on the host, which index runs along the
// threads of a block, and the errors for ranges no grid can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UnitHarness.h"
#include "basic/TargetLanguage.h"
#include "model/IndexObject.h"
#include "outprog/CUDAVariant.h"

namespace {

// ---- Thread mapping ----

struct MappingCase {
    const char* name;
    std::vector<int64_t> points;
    int64_t threads;
    bool ok;
    int xPosition;
    int64_t blockSize;
    int64_t blocks;
    std::string letters;
    std::vector<int64_t> grid;
    // The position of an index sized at run time, which runs along x.
    int runTimeX = -1;
};

class ThreadMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ThreadMapping, XIndexBlockAndGrid) {
    const MappingCase& c = GetParam();
    CUDAThreadMapping mapping;
    ASSERT_EQ(MapThreads(c.points, c.threads, mapping, c.runTimeX), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(mapping.xPosition, c.xPosition);
    EXPECT_EQ(mapping.blockSize, c.blockSize);
    EXPECT_EQ(mapping.blocks, c.blocks);
    EXPECT_EQ(std::string(mapping.gridLetters.begin(), mapping.gridLetters.end()), c.letters);
    EXPECT_EQ(mapping.grid, c.grid);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ThreadMapping, ::testing::Values(
    // The largest index that fits one block runs along x, rounded up to a power of two.
    MappingCase{"SmallerIndexFitsTheBlock", {600, 100}, 512, true, 1, 128, 0, "xx", {600}},
    MappingCase{"FirstOfEqualBestWins", {300, 300}, 512, true, 0, 512, 0, "xx", {300}},
    MappingCase{"ExactPowerOfTwo", {256}, 512, true, 0, 256, 0, "x", {1}},
    MappingCase{"OnePoint", {1}, 512, true, 0, 1, 0, "x", {1}},
    // None fits: the last index the grid can count takes blocks of T threads.
    MappingCase{"FallbackToTheLastIndex", {1000, 2000}, 512, true, 1, 512, 4, "yx", {4, 1000}},
    MappingCase{"NotAMultipleOfTheBlock", {100}, 64, true, 0, 64, 2, "x", {2}},
    MappingCase{"ThreeIndexes", {40, 30, 20}, 512, true, 0, 64, 0, "xxy", {30, 20}},
    MappingCase{"LargestFittingIndexWins", {5000, 7, 9}, 512, true, 2, 16, 0, "xyx", {5000, 7}},
    MappingCase{"BlocksPushTheOthersToYAndZ", {3, 4, 1000}, 2, true, 2, 2, 500, "yzx", {500, 3, 4}},
    // No index fits along x, or a y or z extent passes the device's limit.
    MappingCase{"TooLargeForAnyGrid", {40000000}, 512, false, 0, 0, 0, "", {}},
    MappingCase{"YExtentPastTheLimit", {70000, 70000}, 512, false, 0, 0, 0, "", {}},
    MappingCase{"ZExtentPastTheLimit", {600, 100, 70000}, 512, false, 0, 0, 0, "", {}},
    // A range sized at run time runs along x with as many points as a grid
    // covers, the others along y and z, even where they would fit a block;
    // the last stage of its reduction, of fewer points, fits one block.
    MappingCase{"RunTimeRangeAlongX", {3, 512 * 65535}, 512, true, 1, 512, 65535, "yx", {65535, 3}, 1},
    MappingCase{"RunTimeRangeFirst", {512 * 65535, 3, 4}, 512, true, 0, 512, 65535, "xyz", {65535, 3, 4}, 0},
    MappingCase{"RunTimeLastStageInOneBlock", {128}, 512, true, 0, 128, 0, "x", {1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ThreadMapping, RoundUpToPowerOfTwo) {
    const std::vector<std::pair<int64_t, int64_t>> cases{{0, 0},     {1, 1},     {2, 2},    {3, 4},
                                                         {100, 128}, {128, 128}, {129, 256}};
    for (const auto& [n, power] : cases)
        EXPECT_EQ(RoundUpToPowerOfTwo(n), power) << n;
}

// ---- Kernel formation ----

// The kernels of a model, each with the number of its operators and the
// names of its thread indexes; -1 operators marks a host item.
struct Placed {
    int operators;
    std::string indexes;
    bool operator==(const Placed& other) const { return operators == other.operators && indexes == other.indexes; }
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "{" << p.operators << ", " << p.indexes << "}";
}

void Collect(OutPrgObject* object, std::vector<Placed>& placed) {
    auto* scope = dynamic_cast<OutPrgExecScope*>(object);
    if (!scope)
        return;
    for (const OutPrgExecScope::Group& group : scope->GetGroups()) {
        for (const std::unique_ptr<OutPrgExecItem>& item : group) {
            OutPrgObject* child = item->AsObject();
            if (auto* kernel = dynamic_cast<CUDAKernel*>(child)) {
                std::string names;
                for (const CUDAKernelIndex& index : kernel->GetIndexes())
                    names += index.index->GetName();
                placed.push_back({static_cast<int>(kernel->GetGroups().front().size()), names});
                continue;
            }
            if (child->GetKind() == kOutPrgOperator)
                placed.push_back({-1, ""});
            Collect(child, placed);
        }
    }
}

std::vector<Placed> Placement(const std::string& body) {
    UnitHarness harness("MAIN PART M.\nBEGIN\n" + body + "END PART.\n", kTargetCCUDA);
    EXPECT_TRUE(harness.ok()) << harness.Messages();
    std::vector<Placed> placed;
    if (harness.ok())
        Collect(harness.Model().GetFunctions().front().get(), placed);
    return placed;
}

const Placed kHost{-1, ""};

struct FormationCase {
    const char* name;
    std::string body;
    std::vector<Placed> placed;
};

class KernelFormation : public ::testing::TestWithParam<FormationCase> {};

TEST_P(KernelFormation, KernelsAndHostItems) { EXPECT_EQ(Placement(GetParam().body), GetParam().placed); }

const std::string kDeclarations =
    "  D : (i = 1 .. 100).\n"
    "  E : D / i = 2 .. 100.\n"
    "  G : (i = 1 .. 8; j = 1 .. 6; k = 1 .. 4).\n"
    "  VARIABLE a, b, c DEFINED ON D.\n"
    "  VARIABLE g, h DEFINED ON G.\n"
    "  VARIABLE s.\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, KernelFormation, ::testing::Values(
    FormationCase{"ItemsThatFitShareOneKernel", kDeclarations +
        "  FOR D ASSUME a = i.\n  FOR D ASSUME b = a * 2.\n  FOR E ASSUME c = b + a.\n"
        "  OUTPUT c ON E.\n",
        {{3, "i"}, kHost}},
    FormationCase{"AReadAtAnotherPointClosesTheKernel", kDeclarations +
        "  FOR D ASSUME a = i.\n  FOR E ASSUME b = a[i - 1].\n  OUTPUT b ON E.\n",
        {{1, "i"}, {1, "i"}, kHost}},
    FormationCase{"ARecurrenceStaysOnTheHost", kDeclarations +
        "  FOR D / i = 1 ASSUME a = 1.\n  FOR E ASSUME a = a[i - 1] + 1.\n  OUTPUT a ON D.\n",
        {kHost, kHost, kHost}},
    FormationCase{"AReductionTakesAKernelOfItsOwn", kDeclarations +
        "  FOR D ASSUME a = i.\n  s = SUM((D) a).\n  OUTPUT s.\n",
        {{1, "i"}, {1, "i"}, kHost}},
    FormationCase{"AReductionPastOneBlockTakesAKernelPerStage",
        "  K : (i = 1 .. 1000).\n  B : (i = 1 .. 300000).\n  VARIABLE k DEFINED ON K.\n"
        "  VARIABLE b DEFINED ON B.\n  VARIABLE s, t.\n"
        "  FOR K ASSUME k = i.\n  FOR B ASSUME b = i.\n  s = MAX((K) k).\n  t = MIN((B) b).\n"
        "  OUTPUT s.\n  OUTPUT t.\n",
        {{2, "i"}, {1, "i"}, {1, "i"}, {1, "i"}, {1, "i"}, {1, "i"}, kHost, kHost}},
    FormationCase{"AConditionalReductionRunsOnTheDevice", kDeclarations +
        "  C, Co : D / i > 3 AND i < 50.\n  FOR D ASSUME a = i.\n  s = SUM((C) a).\n  OUTPUT s.\n",
        {{1, "i"}, {1, "i"}, kHost}},
    FormationCase{"SeveralReductionsTakeKernelsOneAfterAnother", kDeclarations +
        "  FOR D ASSUME a = i.\n  FOR D ASSUME b = a * 2.\n  s = SUM((D) a) + MAX((D) b) * MIN((D) a * 2).\n"
        "  OUTPUT s.\n",
        {{2, "i"}, {1, "i"}, {1, "i"}, {1, "i"}, kHost}},
    FormationCase{"AReductionOverTheOperatorsOwnIndexGoesAhead", kDeclarations +
        "  FOR D ASSUME a = i.\n  FOR D ASSUME b = a / SUM((D) a).\n  FOR D ASSUME c = b * 2.\n"
        "  OUTPUT c ON D.\n",
        {{1, "i"}, {1, "i"}, {2, "i"}, kHost}},
    FormationCase{"AReductionBindingPartOfTheOperatorsIndexesStaysOnTheHost", kDeclarations +
        "  FOR D ASSUME a = i.\n  FOR G ASSUME g = SUM((D) a) + j.\n  OUTPUT g ON G.\n",
        {{1, "i"}, kHost, kHost}},
    FormationCase{"AnIterationVariableTakesAReductionOfTheStep", kDeclarations +
        "  VARIABLE n INTEGER.\n"
        "  ITERATION s (sOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      s = 0.\n    END INITIAL\n"
        "    FOR D ASSUME a = i * nOld.\n"
        "    s = sOld + SUM((D) a).\n"
        "    n = nOld + 1.\n"
        "    EXIT WHEN n >= 3.\n"
        "  END ITERATION t.\n  OUTPUT s.\n",
        {{2, ""}, {2, "i"}, {1, "i"}, {1, ""}, kHost}},
    FormationCase{"AReductionInsideOneAlongTheSameIndexStaysOnTheHost", kDeclarations +
        "  FOR D ASSUME a = i.\n  s = SUM((D) a * MAX((D) a)).\n  OUTPUT s.\n",
        {{1, "i"}, kHost, kHost}},
    FormationCase{"AScalarJoinsTheKernelOnOneThread", kDeclarations +
        "  VARIABLE r.\n  r = 2.\n  FOR D ASSUME a = i.\n  OUTPUT a ON D.\n  OUTPUT r.\n",
        {{2, "i"}, kHost, kHost}},
    FormationCase{"AScalarTheKernelWritesIsReadByTheNext", kDeclarations +
        "  VARIABLE r.\n  r = 2.\n  FOR D ASSUME a = i * r.\n  OUTPUT a ON D.\n",
        {{1, ""}, {1, "i"}, kHost}},
    FormationCase{"ThreeIndexesLargestFirst", kDeclarations +
        "  FOR G ASSUME g = i + j + k.\n  FOR G ASSUME h = g * 2.\n  OUTPUT h ON G.\n",
        {{2, "ijk"}, kHost}},
    FormationCase{"AnIterationKeepsItsKernelsInside", kDeclarations +
        "  VARIABLE n INTEGER.\n"
        "  ITERATION a (aOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      FOR D ASSUME a = i.\n    END INITIAL\n"
        "    FOR D ASSUME a = aOld * 0.5.\n"
        "    n = nOld + 1.\n"
        "    EXIT WHEN n >= 3.\n"
        "  END ITERATION t.\n  OUTPUT a ON D.\n",
        {{2, "i"}, {3, "i"}, kHost}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(KernelFormation, AComputeOfAPartStaysOnTheHost) {
    const std::string source =
        "PART Fill. RESULT y\nBEGIN\n  D : (i = 1 .. 10).\n  VARIABLE y DEFINED ON D.\n"
        "  FOR D ASSUME y = i.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 10).\n  VARIABLE a, b DEFINED ON D.\n"
        "  COMPUTE Fill(RESULT a ON D).\n  FOR D ASSUME b = a * 2.\n  OUTPUT b ON D.\nEND PART.\n";
    UnitHarness harness(source, kTargetCCUDA);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    std::vector<Placed> fill, main;
    Collect(harness.Model().GetFunctions()[0].get(), fill);
    Collect(harness.Model().GetFunctions()[1].get(), main);
    EXPECT_EQ(fill, (std::vector<Placed>{{1, "i"}}));
    EXPECT_EQ(main, (std::vector<Placed>{kHost, {1, "i"}, kHost}));
}

// A FUNCTION runs on the host: the sweep and the exit test that call it stay
// there, between the kernels of the same iteration.
TEST(KernelFormation, AFunctionCallKeepsItsOperatorOnTheHost) {
    const std::string source =
        "FUNCTION Damp DOUBLE. x\nBEGIN\n  VARIABLE x DOUBLE.\n  Damp = x * 0.5D0.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 10).\n  E : D / i = 2 .. 9.\n"
        "  VARIABLE y DEFINED ON D DOUBLE.\n  VARIABLE n INTEGER.\n  VARIABLE r DOUBLE.\n"
        "  ITERATION y (yOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      FOR D ASSUME y = i.\n    END INITIAL\n"
        "    FOR E ASSUME y = Damp(yOld[i - 1] + yOld[i + 1]).\n"
        "    n = nOld + 1.\n    r = MAX((E) y - yOld).\n"
        "    EXIT WHEN n >= 9 OR Damp(r) < 0.001D0.\n"
        "  END ITERATION t.\n  OUTPUT y ON E.\nEND PART.\n";
    UnitHarness harness(source, kTargetCCUDA);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    std::vector<Placed> main;
    Collect(harness.Model().GetFunctions()[1].get(), main);
    // INITIAL; the sweep on the host; the counter, then MAX in a kernel of its
    // own; the exit test on the host.
    EXPECT_EQ(main, (std::vector<Placed>{{2, "i"}, kHost, {1, ""}, {1, "i"}, kHost})) << harness.Messages();
    const std::string text = harness.GenerateAll();
    ASSERT_EQ(text.rfind("<generation failed>", 0), std::string::npos) << text;
    for (size_t head = text.find("__global__"); head != std::string::npos; head = text.find("__global__", head + 1))
        EXPECT_EQ(text.substr(head, text.find("// End CUDA kernel", head) - head).find("Damp("), std::string::npos)
            << text;
    EXPECT_NE(text.find("Damp(yOld[i - 1] + yOld[i + 1])"), std::string::npos) << text;
    EXPECT_NE(text.find("\tif(n >= 9 || Damp(r) < 0.001) "), std::string::npos) << text;
}

// ---- Generated kernels ----

std::string Generate(const std::string& body, const std::string& declarations, bool& ok) {
    UnitHarness harness("MAIN PART M.\nBEGIN\n" + declarations + body + "END PART.\n", kTargetCCUDA);
    EXPECT_TRUE(harness.ok()) << harness.Messages();
    if (!harness.ok())
        return std::string();
    const std::string text = harness.GenerateAll();
    ok = text.rfind("<generation failed>", 0) != 0;
    return text;
}

bool Holds(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = Lines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(KernelText, TheSmallerIndexRunsAlongTheThreads) {
    bool ok = false;
    const std::string text = Generate("  FOR D ASSUME a = i + j.\n  OUTPUT a ON D.\n",
                                      "  D : (i = 1 .. 600; j = 1 .. 100).\n  VARIABLE a DEFINED ON D.\n", ok);
    ASSERT_TRUE(ok) << text;
    const size_t define = text.find("#define j_kernel");
    ASSERT_NE(define, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find(' ', define + 8), 5), " 128\n") << text;
    EXPECT_TRUE(Holds(text, "\tint i = blockIdx.x;")) << text;
    EXPECT_TRUE(Holds(text, "\tint j = threadIdx.x;")) << text;
    EXPECT_TRUE(Holds(text, "\tif(j < 100) ")) << text;
    EXPECT_NE(text.find(" >>>();"), std::string::npos) << text;
}

TEST(KernelText, NoIndexFitsABlockSoTheLastTakesBlocks) {
    bool ok = false;
    const std::string text = Generate("  FOR D ASSUME a = i + j.\n  OUTPUT a ON D.\n",
                                      "  D : (i = 1 .. 1000; j = 1 .. 2000).\n  VARIABLE a DEFINED ON D.\n", ok);
    ASSERT_TRUE(ok) << text;
    // The kernel's indexes go largest first (j, i); the last one, i, takes
    // blocks of 512 threads, j the grid's y.
    EXPECT_TRUE(Holds(text, "\tint j = blockIdx.y;")) << text;
    EXPECT_NE(text.find("\tint i = threadIdx.x + blockIdx.x*i_kernel"), std::string::npos) << text;
    EXPECT_NE(text.find("_Blocks (1000 + i_kernel"), std::string::npos) << text;
    EXPECT_NE(text.find("<<< dim3(i_kernel"), std::string::npos) << text;
    EXPECT_NE(text.find("_Blocks, 2000), i_kernel"), std::string::npos) << text;
}

TEST(KernelText, ALowerBoundOfZeroCountsItsPoints) {
    bool ok = false;
    const std::string text = Generate("  FOR D ASSUME a = i.\n  OUTPUT a ON D.\n",
                                      "  D : (i = 0 .. 256).\n  VARIABLE a DEFINED ON D INTEGER.\n", ok);
    ASSERT_TRUE(ok) << text;
    // 257 points: one block of 512 threads, 257 of them at work.
    EXPECT_TRUE(Holds(text, "\tif(i < 257) ")) << text;
}

TEST(KernelText, ARangeStartingBelowZeroRunsOnTheHost) {
    // Threads count from a lower bound of 0 or more: the host runs the
    // operator and its sum, over the 12 points from -1 on.
    bool ok = false;
    const std::string text =
        Generate("  FOR D ASSUME a = i.\n  s = SUM((D) a).\n  OUTPUT s.\n",
                 "  D : (i = -1 .. 10).\n  VARIABLE a DEFINED ON D INTEGER.\n  VARIABLE s INTEGER.\n", ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(text.find("__global__"), std::string::npos) << text;
    EXPECT_NE(text.find("for(i = 0; i <= 11; i++)"), std::string::npos) << text;
}

struct ErrorCase {
    const char* name;
    std::string declarations;
    int message;
};

class KernelErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(KernelErrors, FailTheFile) {
    bool ok = true;
    const std::string messages = Generate("  FOR D ASSUME a = 1.\n", GetParam().declarations, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(messages.find(GetParam().message == 82 ? "Domain range is too large to be represented as CUDA region"
                                                     : "This constuction is not supported for current output language"),
              std::string::npos)
        << messages;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, KernelErrors, ::testing::Values(
    ErrorCase{"NoIndexFitsTheGrid", "  D : (i = 1 .. 40000000).\n  VARIABLE a DEFINED ON D INTEGER.\n", 82},
    ErrorCase{"YExtentPastTheDeviceLimit",
              "  D : (i = 1 .. 70000; j = 1 .. 70000).\n  VARIABLE a DEFINED ON D INTEGER.\n", 82}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- Device data: allocations, copies and releases ----

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct CopyCase {
    const char* what;
    std::string needle;
    size_t count;
};

// b changes on the host (a FUNCTION call) between kernels that read it; a
// and c are read on the device alone; d is written by a kernel and printed.
const std::string kCopyProgram =
    "FUNCTION Twice. x\nBEGIN\n  VARIABLE x.\n  Twice = x * 2.\nEND PART.\n"
    "MAIN PART M.\nBEGIN\n"
    "  D : (i = 1 .. 100).\n  E : D / i = 2 .. 100.\n"
    "  VARIABLE a, b, c, d DEFINED ON D.\n"
    "  FOR D ASSUME a = i.\n"
    "  FOR D ASSUME b = Twice(i * 1.0).\n"
    "  FOR D ASSUME c = b * 2 + a.\n"
    "  FOR E ASSUME d = c[i - 1] + b + a.\n"
    "  OUTPUT d ON E.\n"
    "END PART.\n";

std::string GenerateProgram(const std::string& source, bool& ok) {
    UnitHarness harness(source, kTargetCCUDA);
    EXPECT_TRUE(harness.ok()) << harness.Messages();
    if (!harness.ok())
        return std::string();
    const std::string text = harness.GenerateAll();
    ok = text.rfind("<generation failed>", 0) != 0;
    return text;
}

class DeviceCopies : public ::testing::TestWithParam<CopyCase> {};

TEST_P(DeviceCopies, OnlyWhereTheOtherSideChangedTheData) {
    bool ok = false;
    const std::string text = GenerateProgram(kCopyProgram, ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(Count(text, GetParam().needle), GetParam().count) << GetParam().what << "\n" << text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DeviceCopies, ::testing::Values(
    CopyCase{"ChangedOnTheHostCopiedOnce", "cudaMemcpy(b_ptr, b, ", 1},
    CopyCase{"ReadOnTheHostNeverCopiedBack", "cudaMemcpy(b, b_ptr, ", 0},
    CopyCase{"ReadOnTheDeviceNeverCopiedBack", "cudaMemcpy(a, a_ptr, ", 0},
    CopyCase{"OtherReadOnTheDeviceNeverCopiedBack", "cudaMemcpy(c, c_ptr, ", 0},
    CopyCase{"WrittenOnTheDeviceNeverCopiedThere", "cudaMemcpy(a_ptr, a, ", 0},
    CopyCase{"PrintedCopiedBackOnce", "cudaMemcpy(d, d_ptr, ", 1},
    CopyCase{"WrittenOnTheDeviceAloneNeverCopiedThere", "cudaMemcpy(d_ptr, d, ", 0},
    CopyCase{"AllocatedOnce", "cudaMalloc(&a_ptr", 1},
    CopyCase{"ReleasedOnce", "cudaFree(a_ptr)", 1}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

// Reductions over domains with conditions and formulas of several
// reductions run on the device: their operands never come to the host, every
// barrier of a reduction's tree is met by all the threads of the block, and
// an exit test of several staged reductions sets its flag once, in the last
// kernel.
TEST(DeviceCopies, ReductionsWithConditionsAndSeveralInAFormulaStayOnTheDevice) {
    bool ok = false;
    const std::string text = Generate(
        "  FOR K ASSUME k = i - 500.\n  FOR D ASSUME a = i * 0.5.\n"
        "  s = SUM((C) k) + MIN((Kp) a).\n  r = MAX((Kp) k) - SUM((D) a * 2).\n"
        "  ITERATION u (uOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      FOR K ASSUME u = k.\n    END INITIAL\n"
        "    FOR K ASSUME u = uOld * 0.5.\n    n = nOld + 1.\n"
        "    EXIT WHEN n >= 9 OR MAX((Kp) u) - MIN((C) u) < 1.0 AND SUM((D) a) > 0.\n"
        "  END ITERATION t.\n"
        "  OUTPUT s.\n  OUTPUT r.\n  OUTPUT u ON K.\n",
        "  K : (i = 1 .. 1000).\n  D : K / i = 3 .. 60.\n  C, Co : K / i > 3 AND i < 950.\n"
        "  Kp, Kn : D / a > 10.\n"
        "  VARIABLE k, u DEFINED ON K.\n  VARIABLE a DEFINED ON K.\n  VARIABLE s, r.\n  VARIABLE n INTEGER.\n",
        ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Count(text, "cudaMemcpy(k, k_ptr, "), 0u) << text;
    EXPECT_EQ(Count(text, "cudaMemcpy(a, a_ptr, "), 0u) << text;
    EXPECT_EQ(Count(text, "cudaMemcpy(u, u_ptr, "), 1u) << text;
    EXPECT_EQ(Count(text, "cudaMemcpyDeviceToHost"), 1u) << text;
    for (const std::string& line : Lines(text)) {
        if (line.find("__syncthreads") != std::string::npos) {
            EXPECT_EQ(line, "\t\t__syncthreads();") << text;
        }
    }
    EXPECT_EQ(Count(text, "tExitCnd_dev = "), 1u) << text;
}

TEST(DeviceCopies, AllocatedAtTheFirstUseAndReleasedAfterTheLast) {
    bool ok = false;
    const std::string text = GenerateProgram(kCopyProgram, ok);
    ASSERT_TRUE(ok) << text;
    const std::string body = text.substr(text.find("int main"));
    // a is allocated before its first kernel and released after the last
    // kernel that reads it, before d is printed.
    const size_t allocate = body.find("cudaMalloc(&a_ptr");
    const size_t free = body.find("cudaFree(a_ptr)");
    const size_t last = body.rfind("<<<");
    ASSERT_NE(allocate, std::string::npos) << body;
    EXPECT_LT(allocate, body.find("<<<")) << body;
    EXPECT_GT(free, last) << body;
    EXPECT_LT(free, body.find("fprintf")) << body;
}

// A sweep over E from the shadow, written by `sweep`.
const char* const kSweep = "    FOR E ASSUME u = uOld[i - 1] * 0.5 + 1.\n";

std::string IterationProgram(const std::string& sweep, bool& ok) {
    return Generate(
        "  ITERATION u (uOld), n (nOld) ON t.\n"
        "    BOUNDARY\n      FOR F ASSUME u = 1.\n    END BOUNDARY\n"
        "    INITIAL n = 0 :\n      FOR E ASSUME u = 0.\n    END INITIAL\n" +
            sweep +
            "    n = nOld + 1.\n"
            "    r = MAX((E) u - uOld).\n"
            "    EXIT WHEN n >= 50 OR r < 0.001.\n"
            "  END ITERATION t.\n  OUTPUT u ON D.\n",
        "  D : (i = 1 .. 100).\n  E : D / i = 2 .. 100.\n  F : D / i = 1.\n"
        "  G : D / i = 2 .. 50.\n  H : D / i = 51 .. 100.\n"
        "  VARIABLE u, s DEFINED ON D.\n  VARIABLE n INTEGER.\n  VARIABLE r.\n",
        ok);
}

std::string LoopOf(const std::string& text) {
    const size_t head = text.find("MET1:;");
    const size_t end = text.find("goto MET1;");
    EXPECT_NE(head, std::string::npos) << text;
    return head == std::string::npos ? std::string() : text.substr(head, end - head);
}

TEST(DeviceCopies, AnIterationKeepsItsArraysOnTheDevice) {
    bool ok = false;
    const std::string text = IterationProgram(kSweep, ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(text);
    // Inside the loop: u, n and their shadows are never copied nor
    // exchanged, and only the exit flag comes to the host.
    EXPECT_EQ(Count(loop, "cudaMemcpy(uOld_ptr, u_ptr, "), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyToSymbol(nOld_dev, "), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpy("), 0u) << loop;
    EXPECT_EQ(Count(loop, "u_ptr = "), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyToSymbol(u_dev, "), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyToSymbol(uOld_dev, "), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyDeviceToHost"), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyHostToDevice"), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyFromSymbol("), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyFromSymbol(&tExitCnd, tExitCnd_dev, "), 1u) << loop;
    // Every kernel of the loop takes both device copies of u and of n,
    // launched with the shadow's in the variable's place at the even steps.
    const size_t launches = Count(loop, "<<<");
    EXPECT_GT(launches, 0u) << loop;
    EXPECT_EQ(Count(loop, "if(t % 2 == 0) \n"), launches / 2) << loop;
    EXPECT_EQ(Count(loop, ">>>(uOld_ptr,u_ptr,nOld_dev_address,n_dev_address);"), launches / 2) << loop;
    EXPECT_EQ(Count(loop, ">>>(u_ptr,uOld_ptr,n_dev_address,nOld_dev_address);"), launches / 2) << loop;
    EXPECT_EQ(Count(text, "(float *u, float *uOld, int *n, int *nOld)"), launches / 2) << text;
    EXPECT_NE(text.find("\t\tu[i"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "u_dev[i"), 0u) << text;
    EXPECT_EQ(Count(text, "\t*n = *nOld + 1;"), 1u) << text;
    // After an even number of steps the newest values stand in the shadow's
    // copy: they go into the variable's on the device, before the output.
    const size_t end = text.find("goto MET1;");
    const std::string after = text.substr(end);
    const size_t back = after.find(
        "if(t % 2 == 0) \n\t{\n\t\tVelixCudaCheck(cudaMemcpy(u_ptr, uOld_ptr, (100) * "
        "sizeof(float), cudaMemcpyDeviceToDevice)");
    ASSERT_NE(back, std::string::npos) << after;
    EXPECT_LT(back, after.find("cudaMemcpy(u, u_ptr, ")) << after;
    // u reaches the host once, after the loop, for its output; both device
    // copies are released once.
    EXPECT_EQ(Count(text, "cudaMemcpy(u, u_ptr, "), 1u) << text;
    EXPECT_GT(text.find("cudaMemcpy(u, u_ptr, "), end) << text;
    EXPECT_EQ(Count(text, "cudaFree(u_ptr)"), 1u) << text;
    EXPECT_EQ(Count(text, "cudaFree(uOld_ptr)"), 1u) << text;
}

// A step whose iteration variable adds a reduction to its previous value and
// whose sweep divides by a reduction over its own index: both reductions run
// in kernels at each step, and nothing crosses between host and device but
// the exit flag.
TEST(DeviceCopies, ReductionsOfTheStepRunInKernels) {
    bool ok = false;
    const std::string text = Generate(
        "  ITERATION u (uOld), s (sOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      FOR K ASSUME u = i.\n      s = 0.\n    END INITIAL\n"
        "    FOR K ASSUME u = uOld / MAX((K) uOld) + 1.\n"
        "    s = sOld + SUM((K) u).\n"
        "    n = nOld + 1.\n"
        "    EXIT WHEN n >= 9.\n"
        "  END ITERATION t.\n"
        "  OUTPUT s.\n  OUTPUT u ON K.\n",
        "  K : (i = 1 .. 1000).\n  VARIABLE u DEFINED ON K.\n  VARIABLE s.\n  VARIABLE n INTEGER.\n", ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(text);
    EXPECT_EQ(Count(loop, "(cudaMemcpy"), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyFromSymbol(&tExitCnd, tExitCnd_dev, "), 1u) << loop;
    EXPECT_EQ(Count(loop, "for("), 0u) << loop;
    // The maximum's last stage leaves its value on the device, where the
    // sweep's kernel reads it; the sum's last stage writes the step's s.
    EXPECT_EQ(Count(text, "\t\tmax_value = "), 1u) << text;
    EXPECT_EQ(Count(text, "\t\tu[i] = uOld[i] / max_value + 1;"), 1u) << text;
    EXPECT_EQ(Count(text, "\t\t*s = *sOld + "), 1u) << text;
    // s and u reach the host once each, after the loop.
    const std::string after = text.substr(text.find("goto MET1;"));
    EXPECT_EQ(Count(text, "cudaMemcpyFromSymbol(&s, s_dev, "), 1u) << text;
    EXPECT_EQ(Count(after, "cudaMemcpyFromSymbol(&s, s_dev, "), 1u) << after;
    EXPECT_EQ(Count(text, "cudaMemcpyDeviceToHost"), 1u) << text;
}

// A part whose scalar iteration variable s accumulates each step, with the
// exit test reading s and the part's scalar parameters; `read` is what else
// the body does with s.
std::string ScalarIterationProgram(const std::string& read, bool& ok) {
    return GenerateProgram(
        "FUNCTION Half. x\nBEGIN\n  VARIABLE x DOUBLE.\n  Half = x * 0.5D0.\nEND PART.\n"
        "PART Accum. limit, cap RESULT total\nBEGIN\n"
        "  VARIABLE s, h, cap, total DOUBLE.\n  VARIABLE limit, n INTEGER.\n"
        "  ITERATION s (sOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      s = 1.0D0.\n    END INITIAL\n"
        "    n = nOld + 1.\n    s = sOld * 1.5D0 + n.\n" +
            read +
            "    EXIT WHEN n >= limit OR s > cap.\n"
            "  END ITERATION t.\n  total = s.\nEND PART.\n"
            "MAIN PART M.\nBEGIN\n  VARIABLE a DOUBLE.\n"
            "  COMPUTE Accum(7, 1.0D9 RESULT a).\n  OUTPUT a.\nEND PART.\n",
        ok);
}

std::string UnitOf(const std::string& text, const std::string& head) {
    const size_t at = text.find(head);
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? std::string() : text.substr(at, text.find("\n}\n", at) - at);
}

// ---- Arrays sized at run time ----

// A part whose arrays take their extent from its parameter n, called once.
std::string RunTimeProgram(const std::string& declarations, const std::string& body, const std::string& arguments,
                           const std::string& callerDeclarations, bool& ok) {
    return GenerateProgram("PART P. n, x RESULT y, s\nBEGIN\n  VARIABLE n INTEGER.\n" + declarations + body +
                               "END PART.\nMAIN PART M.\nBEGIN\n" + callerDeclarations + "  COMPUTE P(" + arguments +
                               ").\n  OUTPUT r.\nEND PART.\n",
                           ok);
}

// The kernels count their blocks from n where they are launched, which
// passes them the points and stops the program past the grid's blocks; a
// reduction takes the three stages of the largest range at 512 threads,
// each counting its points from the blocks of the one before; the arrays
// stay on the device between the kernels, and no loop runs on the host.
TEST(RunTimeSizes, KernelsCountTheirPointsWhereTheyAreLaunched) {
    bool ok = false;
    const std::string text = RunTimeProgram(
        "  D : (i = 1 .. n).\n  Tail : D / i = 3 .. n.\n  VARIABLE x, y DEFINED ON D DOUBLE.\n"
        "  VARIABLE s, t DOUBLE.\n",
        "  FOR D ASSUME y = x * 2.0D0.\n  t = SUM((Tail) y).\n  s = t.\n", "700, a ON A RESULT b ON A, r",
        "  A : (i = 1 .. 700).\n  VARIABLE a, b DEFINED ON A DOUBLE.\n  VARIABLE r DOUBLE.\n"
        "  FOR A ASSUME a = i.\n",
        ok);
    ASSERT_TRUE(ok) << text;
    const std::string unit = UnitOf(text, "extern \"C\" void P(int n");
    EXPECT_EQ(Count(unit, "for("), 0u) << unit;
    // The caller's kernel, the assignment's and the sum's three stages.
    EXPECT_EQ(Count(text, "static __global__ void kernel"), 5u) << text;
    EXPECT_TRUE(Holds(text, "static __device__ double *x_dev;")) << text;
    EXPECT_TRUE(Holds(text, "\tif(i < points) ")) << text;
    EXPECT_NE(text.find("_Blocks ((n) + i_kernel"), std::string::npos) << text;
    EXPECT_NE(text.find("_Blocks ((n-2) + i_kernel"), std::string::npos) << text;
    EXPECT_EQ(Count(unit, ", cudaErrorInvalidConfiguration, "), 0u) << unit;
    EXPECT_EQ(Count(unit, "VelixCudaCheck(cudaErrorInvalidConfiguration, \"kernel"), 2u) << unit;
    EXPECT_EQ(Count(unit, " >>>((n));"), 1u) << unit;
    EXPECT_EQ(Count(unit, " >>>((n-2));"), 1u) << unit;
    EXPECT_TRUE(Holds(text, "static __device__ double sum_block[65535];")) << text;
    EXPECT_TRUE(Holds(text, "static __device__ double sum_block1[128];")) << text;
    EXPECT_NE(text.find("_Blocks (i_kernel"), std::string::npos) << text;
    // x and y, which arrive on the host, go to the device once each.
    EXPECT_EQ(Count(unit, "cudaMemcpyHostToDevice"), 2u) << unit;
    EXPECT_EQ(Count(unit, "cudaMemcpy(x_ptr, x, (n) * sizeof(double), cudaMemcpyHostToDevice)"), 1u) << unit;
    EXPECT_EQ(Count(unit, "cudaMalloc(&x_ptr, (n) * sizeof(double))"), 1u) << unit;
}

// An inner extent sized at run time reaches the kernels' index macros as the
// device copy of the parameter, which goes to the device once; the threads
// run along the columns, the rows along the grid, and the sum's first stage
// adds the rows of each column in its thread.
TEST(RunTimeSizes, AnInnerExtentReachesTheKernelsAsADeviceCopy) {
    bool ok = false;
    const std::string text = RunTimeProgram(
        "  D : (i = 1 .. 3; j = 1 .. n).\n  VARIABLE x, y DEFINED ON D DOUBLE.\n  VARIABLE s, t DOUBLE.\n",
        "  FOR D ASSUME y = x * i + j.\n  t = SUM((D) y).\n  s = t.\n", "700, a ON A RESULT b ON A, r",
        "  A : (i = 1 .. 3; j = 1 .. 700).\n  VARIABLE a, b DEFINED ON A DOUBLE.\n  VARIABLE r DOUBLE.\n"
        "  FOR A ASSUME a = i + j.\n",
        ok);
    ASSERT_TRUE(ok) << text;
    const std::string unit = UnitOf(text, "extern \"C\" void P(int n");
    EXPECT_EQ(Count(unit, "for("), 0u) << unit;
    EXPECT_TRUE(Holds(text, "static __device__ int n_dev;")) << text;
    EXPECT_NE(text.find("\t\tINDEX(y_dev,i,j,(3),(n_dev)) = INDEX(x_dev,i,j,(3),(n_dev)) * (i+1) + (j+1);"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\t\tTotal = Total + INDEX(y_dev,i,j"), std::string::npos) << text;
    EXPECT_EQ(Count(unit, "cudaMemcpyToSymbol(n_dev, &n, sizeof(int))"), 1u) << unit;
    EXPECT_EQ(Count(unit, "cudaMalloc(&x_ptr, ((3)*(n)) * sizeof(double))"), 1u) << unit;
    EXPECT_EQ(Count(unit, "<<< dim3(j_kernel"), 1u) << unit;
    EXPECT_EQ(Count(unit, "VelixCudaCheck(cudaErrorInvalidConfiguration, \"kernel"), 2u) << unit;
}

struct RunTimeCase {
    const char* name;
    std::string declarations;
    std::string body;
    // Whether the unit keeps a host loop.
    bool hostLoop;
};

class RunTimeSizes : public ::testing::TestWithParam<RunTimeCase> {};

// What runs on the device with an extent known at run time, and what stays
// on the host: a loop inside a thread over such a range would read the
// host's bound, and a range that starts at a run-time bound gives the
// threads no first point. An inner extent sized at run time runs on the
// device.
TEST_P(RunTimeSizes, OnTheDeviceOrInAHostLoop) {
    const RunTimeCase& c = GetParam();
    bool ok = false;
    const std::string text =
        RunTimeProgram(c.declarations + "  VARIABLE s DOUBLE.\n", c.body, "6, a ON A RESULT b ON A, r",
                       "  A : (i = 1 .. 6; j = 1 .. 3).\n  VARIABLE a, b DEFINED ON A DOUBLE.\n  VARIABLE r DOUBLE.\n"
                       "  FOR A ASSUME a = i + j.\n",
                       ok);
    ASSERT_TRUE(ok) << text;
    const std::string unit = UnitOf(text, "extern \"C\" void P(int n");
    EXPECT_EQ(Count(unit, "for(") != 0, c.hostLoop) << unit;
}

const std::string kRows =
    "  D : (i = 1 .. n; j = 1 .. 3).\n  VARIABLE x, y DEFINED ON D DOUBLE.\n  VARIABLE t DOUBLE.\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, RunTimeSizes, ::testing::Values(
    RunTimeCase{"RowsOfAFixedWidth", kRows, "  FOR D ASSUME y = x * j.\n  t = SUM((D) y).\n  s = t.\n", false},
    RunTimeCase{"ALoopOfTheThreadOverTheRows", kRows + "  E : (k = 1 .. 3).\n  VARIABLE z DEFINED ON E DOUBLE.\n",
                "  FOR E ASSUME z = SUM((D) x) * k.\n  t = SUM((E) z).\n  s = t.\n", true},
    RunTimeCase{"ARangeFromARunTimeBound", kRows + "  Part : D / i = n - 2 .. n.\n",
                "  FOR Part ASSUME y = x.\n  s = 1.0D0.\n", true},
    RunTimeCase{"ColumnsSizedAtRunTime",
                "  D : (i = 1 .. 3; j = 1 .. n).\n  VARIABLE x, y DEFINED ON D DOUBLE.\n  VARIABLE t DOUBLE.\n",
                "  FOR D ASSUME y = x * j.\n  t = SUM((D) y).\n  s = t.\n", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(DeviceCopies, AScalarIterationVariableAlternatesWithItsShadow) {
    bool ok = false;
    const std::string text = ScalarIterationProgram("", ok);
    ASSERT_TRUE(ok);
    const std::string unit = UnitOf(text, "void Accum(int limit");
    const std::string loop = LoopOf(unit);
    // The kernel takes s and n as pointers to the device copies the
    // counter's parity chooses; nothing is copied between them in the loop.
    EXPECT_NE(text.find("(double *s, double *sOld, int *n, int *nOld)"), std::string::npos) << text;
    EXPECT_NE(text.find("\t*s = *sOld * 1.5 + *n;"), std::string::npos) << text;
    EXPECT_EQ(Count(loop, "if(t % 2 == 0) \n"), 1u) << loop;
    EXPECT_EQ(Count(loop, ">>>(sOld_dev_address,s_dev_address,nOld_dev_address,n_dev_address);"), 1u) << loop;
    EXPECT_EQ(Count(loop, ">>>(s_dev_address,sOld_dev_address,n_dev_address,nOld_dev_address);"), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyToSymbol("), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpy("), 0u) << loop;
    // The parameters that the exit test reads go to the device once, before
    // the loop.
    const size_t head = unit.find("MET1:;");
    for (const char* copy : {"cudaMemcpyToSymbol(cap_dev, &cap, ", "cudaMemcpyToSymbol(limit_dev, &limit, "}) {
        EXPECT_EQ(Count(unit, copy), 1u) << copy << "\n" << unit;
        EXPECT_LT(unit.find(copy), head) << copy << "\n" << unit;
    }
    // After an even number of steps the newest value stands in the shadow's
    // copy; it goes into the variable's before the host reads it.
    const std::string after = unit.substr(unit.find("goto MET1;"));
    const size_t back = after.find(
        "if(t % 2 == 0) \n\t{\n\t\tVelixCudaCheck(cudaMemcpy(s_dev_address, sOld_dev_address, sizeof(double), "
        "cudaMemcpyDeviceToDevice)");
    ASSERT_NE(back, std::string::npos) << after;
    EXPECT_LT(back, after.find("cudaMemcpyFromSymbol(&s, s_dev, ")) << after;
}

TEST(DeviceCopies, AScalarTheHostReadsInTheLoopAlternatesToo) {
    bool ok = false;
    // The FUNCTION call reads s on the host at each step: it copies s from
    // the device copy that the counter's parity gives, and s is never copied
    // into its shadow on the device.
    const std::string text = ScalarIterationProgram("    h = Half(s).\n", ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(UnitOf(text, "void Accum(int limit"));
    EXPECT_NE(text.find("(double *s, double *sOld, int *n, int *nOld)"), std::string::npos) << text;
    EXPECT_EQ(Count(loop, ">>>(sOld_dev_address,s_dev_address,nOld_dev_address,n_dev_address);"), 2u) << loop;
    EXPECT_EQ(Count(loop, "(cudaMemcpy"), 2u) << loop;
    EXPECT_EQ(Count(loop,
                    "cudaMemcpy(&s, (t % 2 == 0 ? sOld_dev_address : s_dev_address), sizeof(double), "
                    "cudaMemcpyDeviceToHost)"),
              1u)
        << loop;
    // The host's copy of s goes into the host's copy of its shadow, with no
    // transfer.
    EXPECT_EQ(Count(loop, "\tsOld = s;"), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyToSymbol("), 0u) << loop;
}

TEST(DeviceCopies, AnArrayReadBeforeItsLastWriteIsCopiedIntoItsShadow) {
    bool ok = false;
    // s reads u between its two writes: the copy that the exchange would
    // leave in u is two steps old at the points of the second.
    const std::string text = IterationProgram(
        "    FOR G ASSUME u = uOld[i - 1] * 0.5 + 1.\n    FOR G ASSUME s = u * 2.\n"
        "    FOR H ASSUME u = s[i - 49] + uOld * 0.25.\n",
        ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(text);
    EXPECT_EQ(Count(loop, "cudaMemcpy(uOld_ptr, u_ptr, "), 1u) << loop;
    EXPECT_EQ(Count(loop, "uOld_ptr,u_ptr"), 0u) << loop;
    EXPECT_EQ(Count(text, "float *uOld)"), 0u) << text;
    EXPECT_EQ(Count(text, "cudaMemcpy(u_ptr, uOld_ptr, "), 0u) << text;
}

TEST(DeviceCopies, AHostWriteInTheBodyLeavesTheShadowOnTheDevice) {
    bool ok = false;
    // The FUNCTION call keeps the left half's sweep on the host.
    const std::string text = GenerateProgram(
        "FUNCTION Half. x\nBEGIN\n  VARIABLE x.\n  Half = x * 0.5.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n"
        "  D : (i = 1 .. 40).\n  L : D / i = 2 .. 20.\n  R : D / i = 21 .. 39.\n"
        "  F : D / i = 1.\n  G : D / i = 40.\n"
        "  VARIABLE w DEFINED ON D.\n  VARIABLE n INTEGER.\n"
        "  ITERATION w (wOld), n (nOld) ON t.\n"
        "    BOUNDARY\n      FOR F ASSUME w = 1.\n      FOR G ASSUME w = 2.\n    END BOUNDARY\n"
        "    INITIAL n = 0 :\n      FOR L ASSUME w = 0.\n      FOR R ASSUME w = 0.\n    END INITIAL\n"
        "    FOR L ASSUME w = Half(wOld[i - 1] + wOld[i + 1]).\n"
        "    FOR R ASSUME w = (wOld[i - 1] + wOld[i + 1]) * 0.5.\n"
        "    n = nOld + 1.\n    EXIT WHEN n >= 5.\n"
        "  END ITERATION t.\n  OUTPUT w ON D.\nEND PART.\n",
        ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(text);
    // The host writes w, whose copy goes to the device copy of the step for
    // the next kernel; the shadow's device copy stays current, and the two
    // alternate by the counter's parity, with no copy between them.
    EXPECT_EQ(Count(loop, "cudaMemcpy((t % 2 == 0 ? wOld_ptr : w_ptr), w, "), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpy(wOld, (t % 2 == 0 ? w_ptr : wOld_ptr), "), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyHostToDevice"), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyDeviceToDevice"), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyToSymbol(nOld_dev, "), 0u) << loop;
    EXPECT_EQ(Count(loop, ">>>(wOld_ptr,w_ptr,"), Count(loop, ">>>(w_ptr,wOld_ptr,")) << loop;
    EXPECT_GT(Count(loop, ">>>(wOld_ptr,w_ptr,"), 0u) << loop;
}

TEST(DeviceCopies, AHostReadInTheBodyCopiesOnlyWhatItReads) {
    bool ok = false;
    // The FUNCTION call reads u on the host at each step, not its shadow.
    const std::string text = GenerateProgram(
        "FUNCTION Half. x\nBEGIN\n  VARIABLE x.\n  Half = x * 0.5.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 40).\n"
        "  VARIABLE u, v DEFINED ON D.\n  VARIABLE n INTEGER.\n"
        "  ITERATION u (uOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      FOR D ASSUME u = i.\n    END INITIAL\n"
        "    FOR D ASSUME u = uOld * 0.5 + 1.\n    FOR D ASSUME v = Half(u).\n"
        "    n = nOld + 1.\n    EXIT WHEN n >= 5.\n"
        "  END ITERATION t.\n  OUTPUT v ON D.\nEND PART.\n",
        ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(text);
    // u alternates with its shadow: the host reads the device copy that
    // the step wrote.
    EXPECT_EQ(Count(loop, "cudaMemcpy(u, (t % 2 == 0 ? uOld_ptr : u_ptr), "), 1u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpy(uOld, "), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpy(uOld_ptr, u_ptr, "), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyDeviceToDevice"), 0u) << loop;
}

// Arrays whose step writes the same points every step, but not all of them,
// alternate with their shadows; the copy into the shadow after the first
// step alone makes the two agree at the other points. Where the points
// written change from step to step, the copy is made at every step.
struct PartialWriteCase {
    const char* what;
    std::string sweep;
    bool alternates;
    bool firstStepCopy;
};

class PartialWrites : public ::testing::TestWithParam<PartialWriteCase> {};

TEST_P(PartialWrites, AlternateWhereTheStepWritesTheSamePoints) {
    const PartialWriteCase& c = GetParam();
    bool ok = false;
    const std::string text = Generate(
        "  FOR D ASSUME m = i % 3.\n"
        "  ITERATION u (uOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      FOR D ASSUME u = i.\n    END INITIAL\n" +
            c.sweep +
            "    n = nOld + 1.\n    EXIT WHEN n >= 5.\n"
            "  END ITERATION t.\n  OUTPUT u ON E.\n",
        "  D : (i = 1 .. 40).\n  E : D / i = 2 .. 39.\n  P, Q : D / m > 0.\n  U, V : D / uOld > 4.\n"
        "  W, Z : D / w > 4.\n  VARIABLE u, m, w DEFINED ON D.\n  VARIABLE n INTEGER.\n",
        ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(text);
    const std::string perStep = "cudaMemcpy(uOld_ptr, u_ptr, (40) * sizeof(float), cudaMemcpyDeviceToDevice)";
    const std::string firstStep = "if(t == 1) \n\t{\n\t\tVelixCudaCheck(" + perStep;
    EXPECT_EQ(Count(loop, ">>>(uOld_ptr,u_ptr,") > 0, c.alternates) << c.what << loop;
    EXPECT_EQ(Count(loop, perStep), c.alternates && !c.firstStepCopy ? 0u : 1u) << c.what << loop;
    EXPECT_EQ(Count(loop, firstStep), c.firstStepCopy ? 1u : 0u) << c.what << loop;
    EXPECT_EQ(Count(text, "cudaMemcpy(u_ptr, uOld_ptr, "), c.alternates ? 1u : 0u) << c.what << text;
}

TEST(DeviceCopies, AResultParameterAlternatesWithItsShadow) {
    bool ok = false;
    const std::string text = GenerateProgram(
        "PART Smooth. f RESULT v\nBEGIN\n  D : (i = 1 .. 30).\n  E : D / i = 2 .. 29.\n"
        "  VARIABLE f, v DEFINED ON D.\n  VARIABLE n INTEGER.\n"
        "  ITERATION v (vOld), n (nOld) ON t.\n"
        "    INITIAL n = 0 :\n      FOR D ASSUME v = f.\n    END INITIAL\n"
        "    FOR E ASSUME v = (vOld[i - 1] + vOld[i + 1]) * 0.5.\n"
        "    n = nOld + 1.\n    EXIT WHEN n >= 5.\n"
        "  END ITERATION t.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 30).\n  VARIABLE f, a, b DEFINED ON D.\n"
        "  FOR D ASSUME f = i.\n  COMPUTE Smooth(f ON D RESULT a ON D).\n"
        "  COMPUTE Smooth(a ON D RESULT b ON D).\n  OUTPUT b ON D.\nEND PART.\n",
        ok);
    ASSERT_TRUE(ok);
    const std::string loop = LoopOf(text);
    EXPECT_GT(Count(loop, ">>>(vOld_ptr,v_ptr,"), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpy(vOld_ptr, v_ptr, (30) * sizeof(float), cudaMemcpyDeviceToDevice)"), 1u) << loop;
    EXPECT_EQ(Count(loop, "if(t == 1) "), 1u) << loop;
    // After an even number of steps the values go back into the parameter's
    // device copy, from which the caller receives them.
    const std::string after = text.substr(text.find("goto MET1;"));
    const size_t back = after.find("cudaMemcpy(v_ptr, vOld_ptr, ");
    ASSERT_NE(back, std::string::npos) << after;
    EXPECT_LT(back, after.find("cudaMemcpy(v, v_ptr, ")) << after;
}

INSTANTIATE_TEST_SUITE_P(
    CUDA, PartialWrites,
    ::testing::Values(
        PartialWriteCase{"a sub-range", "    FOR E ASSUME u = uOld * 0.5 + 1.\n", true, true},
        PartialWriteCase{"a condition on a value the loop leaves alone", "    FOR P ASSUME u = uOld * 0.5 + 1.\n", true,
                         true},
        PartialWriteCase{"one domain of a couple on the shadow", "    FOR U ASSUME u = uOld * 0.5.\n", false, false},
        PartialWriteCase{"both domains of a couple on the shadow, which cover the domain",
                         "    FOR U ASSUME u = uOld * 0.5.\n    FOR V ASSUME u = uOld + 2.\n", true, false},
        PartialWriteCase{
            "both domains of a couple on what the step writes",
            "    FOR D ASSUME w = uOld.\n    FOR W ASSUME u = uOld * 0.5.\n    FOR Z ASSUME u = uOld + 2.\n", false,
            false},
        PartialWriteCase{"the whole domain", "    FOR D ASSUME u = uOld * 0.5 + 1.\n", true, false}));

// ---- Calls of CUDA PARTs and CUDA EXTERNALs ----

const std::string kCUDACallProgram =
    "CUDA EXTERNAL PART Blend.\n"
    "CUDA PART Scale. x, k RESULT y\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE x, y DEFINED ON D.\n"
    "  VARIABLE k.\n  FOR D ASSUME y = x * k.\nEND PART.\n"
    "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE a, b, c DEFINED ON D.\n"
    "  FOR D ASSUME a = i.\n  COMPUTE Scale(a ON D, 2.0 RESULT b ON D).\n"
    "  COMPUTE Blend(b ON D, 3 RESULT c ON D).\n  OUTPUT c ON D.\nEND PART.\n";

struct CallTextCase {
    const char* what;
    std::string line;
};

// The program's text holds the case's line.
void ExpectCallText(const std::string& program, const CallTextCase& c) {
    bool ok = false;
    const std::string text = GenerateProgram(program, ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << c.what << "\n" << text;
}

class CUDACallText : public ::testing::TestWithParam<CallTextCase> {};

TEST_P(CUDACallText, ArraysTravelWithDevicePointerAndGuard) { ExpectCallText(kCUDACallProgram, GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CUDACallText, ::testing::Values(
    CallTextCase{"TheCUDAPartTakesThreeParametersPerArray",
                 "void Scale(float *x, float **x_ptr, int *x_guard, float k, float *y, float **y_ptr, int *y_guard)"},
    CallTextCase{"TheExternalIsDeclaredWithCLinkage", "extern \"C\" void Blend(float *, float **, int *, int , float *, "
                 "float **, int *);"},
    CallTextCase{"TheGuardSaysTheDeviceCopyIsValid", "\ta_guard = 2;\n"},
    CallTextCase{"TheCallPassesPointerAndGuard", "Scale(a, &a_ptr, &a_guard, 2.0f, b, &b_ptr, &b_guard);"},
    CallTextCase{"TheExternalCallToo", "Blend(b, &b_ptr, &b_guard, 3, c, &c_ptr, &c_guard);"},
    CallTextCase{"TheHostCopyIsMadeWhereTheGuardSaysItIsStale",
                 "\tif(((c_guard & 1) == 0) && ((c_guard & 2) != 0)) \n"},
    CallTextCase{"TheCopyMarksTheHostCopyValid", "\t\tc_guard = (c_guard | 1);\n"},
    CallTextCase{"ThePartsDeviceCopyIsMadeWhereTheGuardSaysItIsStale",
                 "\tif((((*x_guard) & 2) == 0) && (((*x_guard) & 1) != 0)) \n"},
    CallTextCase{"ThePartTellsItsCallerWhereTheValuesAre", "\t(*y_guard) = 2;\n"},
    CallTextCase{"AndWhatItsCopiesMadeValid", "\t(*x_guard) = ((*x_guard) | 2);\n"}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

// A CUDA PART whose arrays are sized at run time takes their device copies
// and guards too, as flat pointers; a caller's rows reach it cast to one.
const std::string kRunTimeCUDAPartProgram =
    "CUDA PART Fill. n, x RESULT y\nBEGIN\n  VARIABLE n INTEGER.\n  D : (i = 1 .. n; j = 1 .. 3).\n"
    "  VARIABLE x, y DEFINED ON D DOUBLE.\n  FOR D ASSUME y = x * j + i.\nEND PART.\n"
    "CUDA PART Line. n, x RESULT y\nBEGIN\n  VARIABLE n INTEGER.\n  D : (i = 1 .. n).\n"
    "  VARIABLE x, y DEFINED ON D DOUBLE.\n  FOR D ASSUME y = x + i.\nEND PART.\n"
    "MAIN PART M.\nBEGIN\n  A : (i = 1 .. 700; j = 1 .. 3).\n  L : (i = 1 .. 700).\n"
    "  VARIABLE a, b DEFINED ON A DOUBLE.\n  VARIABLE p, q DEFINED ON L DOUBLE.\n  VARIABLE s DOUBLE.\n"
    "  FOR A ASSUME a = i + j.\n  FOR L ASSUME p = i.\n"
    "  COMPUTE Fill(700, a ON A RESULT b ON A).\n  COMPUTE Line(700, p ON L RESULT q ON L).\n"
    "  s = SUM((A) b) + SUM((L) q).\n  OUTPUT s.\nEND PART.\n";

class RunTimeCUDACallText : public ::testing::TestWithParam<CallTextCase> {};

TEST_P(RunTimeCUDACallText, ArraysTravelWithFlatDevicePointers) { ExpectCallText(kRunTimeCUDAPartProgram, GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, RunTimeCUDACallText, ::testing::Values(
    CallTextCase{"ThePrototype", "extern \"C\" void Fill(int , double *, double **, int *, double *, double **, int *);"},
    CallTextCase{"TheDefinition",
                 "extern \"C\" void Fill(int n, double *x, double **x_ptr, int *x_guard, double *y, double **y_ptr, "
                 "int *y_guard)"},
    CallTextCase{"TheDeviceCopyIsAllocatedFromTheParameter", "cudaMalloc(&(*x_ptr), ((n)*(3)) * sizeof(double))"},
    CallTextCase{"TheRowsAreCast", "Fill(700, &a[0][0], (double **)&a_ptr, &a_guard, &b[0][0], (double **)&b_ptr, "
                 "&b_guard);"},
    CallTextCase{"AVectorIsNot", "Line(700, p, &p_ptr, &p_guard, q, &q_ptr, &q_guard);"}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

// A part passes its own arrays sized at run time, whole, to a CUDA PART and
// to CUDA EXTERNALs with their device copies, whose allocations take the
// run-time points; rows of columns sized at run time go as flat pointers.
const std::string kOwnRunTimeArrayProgram =
    "CUDA EXTERNAL PART Twice, Spread.\n"
    "PART Cols. n, x RESULT y\nBEGIN\n  VARIABLE n INTEGER.\n  E : (i = 1 .. 3; j = 1 .. n).\n"
    "  VARIABLE x, y DEFINED ON E DOUBLE.\n  COMPUTE Spread(n, x ON E RESULT y ON E).\nEND PART.\n"
    "CUDA PART Line. n, x RESULT y\nBEGIN\n  VARIABLE n INTEGER.\n  D : (i = 1 .. n).\n"
    "  VARIABLE x, y DEFINED ON D DOUBLE.\n  FOR D ASSUME y = x + i.\nEND PART.\n"
    "PART Relay. n, x RESULT z, y, w\nBEGIN\n  VARIABLE n INTEGER.\n  D : (i = 1 .. n).\n"
    "  VARIABLE x, z, y, w DEFINED ON D DOUBLE.\n  FOR D ASSUME z = x * 2.\n"
    "  COMPUTE Line(n, z ON D RESULT y ON D).\n  COMPUTE Twice(n, y ON D RESULT w ON D).\nEND PART.\n"
    "MAIN PART M.\nBEGIN\n  L : (i = 1 .. 700).\n  VARIABLE p, q, u, v DEFINED ON L DOUBLE.\n"
    "  G : (i = 1 .. 3; j = 1 .. 700).\n  VARIABLE g, h DEFINED ON G DOUBLE.\n  FOR G ASSUME g = i + j.\n"
    "  FOR L ASSUME p = i.\n  COMPUTE Relay(700, p ON L RESULT q ON L, u ON L, v ON L).\n"
    "  COMPUTE Cols(700, g ON G RESULT h ON G).\n  OUTPUT v ON L.\n  OUTPUT h ON G.\nEND PART.\n";

class OwnRunTimeArrayCallText : public ::testing::TestWithParam<CallTextCase> {};

TEST_P(OwnRunTimeArrayCallText, ArraysTravelWithTheirDeviceCopies) {
    ExpectCallText(kOwnRunTimeArrayProgram, GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, OwnRunTimeArrayCallText, ::testing::Values(
    CallTextCase{"TheDeviceCopyTakesTheRunTimePoints", "cudaMalloc(&z_ptr, (n) * sizeof(double))"},
    CallTextCase{"TheKernelLeftItOnTheDevice", "\tz_guard = 2;\n"},
    CallTextCase{"ThePartTakesIt", "Line(n, z, &z_ptr, &z_guard, y, &y_ptr, &y_guard);"},
    CallTextCase{"TheExternalToo", "Twice(n, y, &y_ptr, &y_guard, w, &w_ptr, &w_guard);"},
    CallTextCase{"TheExternalIsDeclaredSo", "extern \"C\" void Twice(int , double *, double **, int *, double *, "
                 "double **, int *);"},
    CallTextCase{"ColumnsGoFlat", "\tSpread(n, x, &x_ptr, &x_guard, y, &y_ptr, &y_guard);\n"},
    CallTextCase{"AndAreDeclaredSo", "extern \"C\" void Spread(int , double *, double **, int *, double *, "
                 "double **, int *);"}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

struct OwnRunTimeCallCase {
    const char* name;
    std::string call;
    bool passes;
};

class OwnRunTimeArrayCalls : public ::testing::TestWithParam<OwnRunTimeCallCase> {};

// An array sized at run time passes whole only over the ranges it is declared
// on: a range the run may make shorter, or a part whose parameter has fixed
// extents, cannot be shown to cover the same points, and is refused.
TEST_P(OwnRunTimeArrayCalls, PassWholeOrAreRefused) {
    const OwnRunTimeCallCase& c = GetParam();
    UnitHarness harness(
        "CUDA EXTERNAL PART Twice.\n"
        "CUDA PART Line. n, x RESULT y\nBEGIN\n  VARIABLE n INTEGER.\n  D : (i = 1 .. n).\n"
        "  VARIABLE x, y DEFINED ON D DOUBLE.\n  FOR D ASSUME y = x + i.\nEND PART.\n"
        "CUDA PART Fixed. x RESULT y\nBEGIN\n  D : (i = 1 .. 8).\n"
        "  VARIABLE x, y DEFINED ON D DOUBLE.\n  FOR D ASSUME y = x + i.\nEND PART.\n"
        "PART Relay. n, h, x RESULT y\nBEGIN\n  VARIABLE n, h INTEGER.\n  D : (i = 1 .. n).\n"
        "  P : D / i = 1 .. h.\n  E : (i = 1 .. h).\n  F : (i = 1 .. n).\n"
        "  VARIABLE x, y DEFINED ON D DOUBLE.\n  " +
            c.call +
            "\nEND PART.\n"
            "MAIN PART M.\nBEGIN\n  L : (i = 1 .. 8).\n  VARIABLE p, q DEFINED ON L DOUBLE.\n"
            "  FOR L ASSUME p = i.\n  COMPUTE Relay(8, 8, p ON L RESULT q ON L).\n  OUTPUT q ON L.\nEND PART.\n",
        kTargetCCUDA);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    const std::string text = harness.GenerateAll();
    EXPECT_EQ(text.rfind("<generation failed>", 0) != 0, c.passes) << text;
    EXPECT_EQ(
        harness.Messages().find("This constuction is not supported for current output language") == std::string::npos,
        c.passes)
        << harness.Messages();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, OwnRunTimeArrayCalls, ::testing::Values(
    OwnRunTimeCallCase{"OnItsDomain", "COMPUTE Line(n, x ON D RESULT y ON D).", true},
    OwnRunTimeCallCase{"OnADomainOfTheSameBounds", "COMPUTE Twice(n, x ON F RESULT y ON D).", true},
    OwnRunTimeCallCase{"OnARangeOfIt", "COMPUTE Line(h, x ON P RESULT y ON D).", false},
    OwnRunTimeCallCase{"OnARangeOfAnotherBound", "COMPUTE Twice(h, x ON E RESULT y ON D).", false},
    OwnRunTimeCallCase{"ToFixedExtents", "COMPUTE Fixed(x ON D RESULT y ON D).", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct CoverCase {
    const char* name;
    // The callee's domain and the call's count argument.
    std::string domain;
    std::string count;
    // Whether the callee may cover less of the array than the caller holds.
    bool partly;
};

class CoveredCalls : public ::testing::TestWithParam<CoverCase> {};

// A callee copies its own count of points and marks the whole array valid
// on the side it copied to: where it may cover less of the array than the
// caller holds, the caller makes both of its copies current first, so that
// past the callee's points they agree whatever the callee does. Where the
// call shows the same points, the array goes as the kernel left it.
TEST_P(CoveredCalls, BothCopiesAreMadeCurrentBeforeACallThatMayCoverLess) {
    const CoverCase& c = GetParam();
    bool ok = false;
    const std::string text = GenerateProgram(
        "DOMAIN PARAMETERS N = 20.\n"
        "CUDA PART Take. k, x RESULT y\nBEGIN\n  VARIABLE k INTEGER.\n  E : " +
            c.domain +
            ".\n  VARIABLE x, y DEFINED ON E DOUBLE.\n  FOR E ASSUME y = x * 2.0D0.\nEND PART.\n"
            "MAIN PART M.\nBEGIN\n  D : (i = 1 .. N).\n  VARIABLE a, b DEFINED ON D DOUBLE.\n"
            "  VARIABLE m INTEGER.\n  m = 20.\n  FOR D ASSUME a = i.\n  COMPUTE Take(" +
            c.count + ", a ON D RESULT b ON D).\n  OUTPUT b ON D.\nEND PART.\n",
        ok);
    ASSERT_TRUE(ok) << text;
    const std::string before = text.substr(0, text.find("Take(" + c.count + ", a, "));
    const std::string main = before.substr(before.find("int main("));
    EXPECT_EQ(Count(main, "cudaMemcpy(a, a_ptr, (N) * sizeof(double), cudaMemcpyDeviceToHost)"), c.partly ? 1u : 0u)
        << main;
    EXPECT_EQ(Count(main, "\ta_guard = 3;\n"), c.partly ? 1u : 0u) << main;
    EXPECT_EQ(Count(main, "\ta_guard = 2;\n"), c.partly ? 0u : 1u) << main;
    // A result that holds no values yet needs no copy.
    EXPECT_EQ(Count(main, "\tb_guard = 0;\n"), 1u) << main;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CoveredCalls, ::testing::Values(
    CoverCase{"FewerPointsAtRunTime", "(i = 1 .. k)", "12", true},
    CoverCase{"AsManyPointsAtRunTime", "(i = 1 .. k)", "20", false},
    CoverCase{"TheCallersBound", "(i = 1 .. k)", "N", false},
    CoverCase{"ACountOnlyTheRunKnows", "(i = 1 .. k)", "m", true},
    CoverCase{"ACountPastTheFirstPoint", "(i = 2 .. k)", "20", true},
    CoverCase{"FewerFixedPoints", "(i = 1 .. 12)", "0", true},
    CoverCase{"AsManyFixedPointsFromAnotherStart", "(i = 3 .. 22)", "0", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ExternalCallCase {
    const char* name;
    TargetLanguage target;
    // The main part's statements from the call on.
    std::string body;
    // Where the call stands in the text, and what must come before it and
    // after it, and what must not come after it.
    std::string call;
    std::string before;
    std::string after;
    std::string never;
};

class ExternalCalls : public ::testing::TestWithParam<ExternalCallCase> {};

// A CUDA EXTERNAL PART may take fewer points of an array than the caller
// holds, yet its guard bits speak for the whole array. It cannot change an
// array it reads, so the caller keeps its own record of where that one is
// valid: the copies after the call go by what was valid before it, and an
// array whose guard word alone knew that gets that word back. A result goes
// by the guard, and a unit without device copies of its own trusts it.
TEST_P(ExternalCalls, TheCallerKeepsItsRecordOfWhatTheCalleeReads) {
    const ExternalCallCase& c = GetParam();
    UnitHarness harness(
        "CUDA EXTERNAL PART Ext.\n"
        "PART Fill. x RESULT y\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE x, y DEFINED ON D DOUBLE.\n"
        "  FOR D ASSUME y = x + 1.0D0.\nEND PART.\n"
        "CUDA PART Relay. x RESULT y, z\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE x, y, z DEFINED ON D DOUBLE.\n"
        "  COMPUTE Ext(x ON D RESULT y ON D).\n  FOR D ASSUME z = x * 2.0D0.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE a, b, c, e, f DEFINED ON D DOUBLE.\n"
        "  FOR D ASSUME a = i.\n  COMPUTE Fill(a ON D RESULT b ON D).\n" +
            c.body + "END PART.\n",
        c.target);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    const std::string text = harness.GenerateAll();
    ASSERT_NE(text.rfind("<generation failed>", 0), 0u) << text;
    const size_t call = text.find(c.call);
    ASSERT_NE(call, std::string::npos) << text;
    const std::string after = text.substr(call);
    EXPECT_NE(text.substr(0, call).find(c.before), std::string::npos) << text;
    EXPECT_NE(after.find(c.after), std::string::npos) << after;
    EXPECT_EQ(after.find(c.never), std::string::npos) << after;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ExternalCalls, ::testing::Values(
    ExternalCallCase{"HostOnlyThenReadOnTheDevice", kTargetCCUDA,
                     "  COMPUTE Ext(b ON D RESULT c ON D).\n  FOR D ASSUME e = b + c.\n  OUTPUT e ON D.\n",
                     "\tExt(b, ", "\tb_guard = 1;\n",
                     "\tVelixCudaCheck(cudaMemcpy(b_ptr, b, (20) * sizeof(double), cudaMemcpyHostToDevice)",
                     "(b_guard & 2) == 0"},
    ExternalCallCase{"DeviceOnlyThenReadOnTheHost", kTargetCCUDA,
                     "  FOR D ASSUME f = i * 2.0D0.\n  COMPUTE Ext(f ON D RESULT c ON D).\n  OUTPUT f ON D.\n"
                     "  OUTPUT c ON D.\n",
                     "\tExt(f, ", "\tf_guard = 2;\n",
                     "\tVelixCudaCheck(cudaMemcpy(f, f_ptr, (20) * sizeof(double), cudaMemcpyDeviceToHost)",
                     "(f_guard & 1) == 0"},
    ExternalCallCase{"BothSidesStayValid", kTargetCCUDA,
                     "  COMPUTE Ext(a ON D RESULT c ON D).\n  FOR D ASSUME f = a + c.\n  OUTPUT a ON D.\n"
                     "  OUTPUT f ON D.\n",
                     "\tExt(a, ", "\ta_guard = 3;\n", "cudaMemcpy(f, f_ptr, ", "cudaMemcpy(a"},
    ExternalCallCase{"AResultGoesByTheGuard", kTargetCCUDA,
                     "  COMPUTE Ext(b ON D RESULT c ON D).\n  OUTPUT c ON D.\n",
                     "\tExt(b, ", "\tc_guard = 0;\n", "\tif(((c_guard & 1) == 0) && ((c_guard & 2) != 0)) \n",
                     "cudaMemcpy(b"},
    ExternalCallCase{"AGuardedParameterKeepsItsGuardWord", kTargetCCUDA,
                     "  COMPUTE Relay(a ON D RESULT c ON D, e ON D).\n  OUTPUT e ON D.\n",
                     "\tExt(x, ", "\tx_kept = (*x_guard);\n",
                     "\t(*x_guard) = x_kept;\n", "cudaMemcpy(x, (*x_ptr), "},
    ExternalCallCase{"WithoutDeviceCopiesTheHostCopyGoesByTheGuard", kTargetCMPI_CUDA,
                     "  COMPUTE Ext(b ON D RESULT c ON D).\n  FOR D ASSUME e = b + c.\n  OUTPUT e ON D.\n",
                     "\tExt(b, ", "\tb_guard = 1;\n", "\tif(((b_guard & 1) == 0) && ((b_guard & 2) != 0)) \n",
                     "cudaMemcpy(b_ptr, b, "}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CUDACallText, CopiesAreMadeOnlyWhereOneSideNeedsThem) {
    bool ok = false;
    const std::string text = GenerateProgram(kCUDACallProgram, ok);
    ASSERT_TRUE(ok) << text;
    // b goes from one call to the next on the device, c comes to the host
    // for its output alone, and the part leaves y on the device.
    for (const char* copy : {"cudaMemcpy(b, b_ptr, ", "cudaMemcpy(b_ptr, b, ", "cudaMemcpy(c_ptr, c, ",
                             "cudaMemcpy(y, (*y_ptr), ", "cudaMemcpy(x, (*x_ptr), "})
        EXPECT_EQ(Count(text, copy), 0u) << copy << "\n" << text;
    EXPECT_EQ(Count(text, "cudaMemcpy(c, c_ptr, "), 1u) << text;
    // Each device copy outlives the calls that pass it.
    const size_t call = text.find("\tBlend(b, ");
    ASSERT_NE(call, std::string::npos) << text;
    EXPECT_GT(text.find("cudaFree(b_ptr)"), call) << text;
    EXPECT_GT(text.find("cudaFree(a_ptr)"), text.find("\tScale(a, ")) << text;
}

// A formula's call of a CUDA EXTERNAL FUNCTION passes its whole arrays the
// same way; an array the formula also reads itself is current on the host.
const std::string kCUDAFunctionProgram =
    "CUDA EXTERNAL FUNCTION Total, Peak DOUBLE.\n"
    "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE a, b, c DEFINED ON D DOUBLE.\n"
    "  VARIABLE s DOUBLE.\n  FOR D ASSUME a = i.\n  FOR D ASSUME b = a * 2.\n  s = Total(a ON D).\n"
    "  FOR D ASSUME c = Peak(b ON D) + b.\n  OUTPUT s.\n  OUTPUT c ON D.\nEND PART.\n";

class CUDAFunctionCallText : public ::testing::TestWithParam<CallTextCase> {};

TEST_P(CUDAFunctionCallText, ArraysTravelWithDevicePointerAndGuard) {
    ExpectCallText(kCUDAFunctionProgram, GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CUDAFunctionCallText, ::testing::Values(
    CallTextCase{"TheFunctionIsDeclaredWithPointerAndGuard", "extern \"C\" double Total(double *, double **, int *);"},
    CallTextCase{"TheGuardSaysTheDeviceCopyIsValid", "\ta_guard = 2;\n\ts = Total(a, &a_ptr, &a_guard);\n"},
    CallTextCase{"AnArrayAlsoReadOnTheHostIsCopiedFirst", "\tb_guard = 3;\n"},
    CallTextCase{"TheCallInALoopPassesTheWholeArray", "Peak(b, &b_ptr, &b_guard) + b[i];"}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

TEST(CUDAFunctionCallText, AnArrayPassedOnlyToTheCallIsNotCopiedToTheHost) {
    bool ok = false;
    const std::string text = GenerateProgram(kCUDAFunctionProgram, ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(Count(text, "cudaMemcpy(a, a_ptr, "), 0u) << text;
    EXPECT_EQ(Count(text, "cudaMemcpy(b, b_ptr, "), 1u) << text;
    // The device copies outlive the calls that pass them.
    EXPECT_GT(text.find("cudaFree(a_ptr)"), text.find("s = Total(")) << text;
    EXPECT_GT(text.find("cudaFree(b_ptr)"), text.find("Peak(b, ")) << text;
}

// A CUDA PART called before an iteration and at each of its steps: the
// array the loop leaves alone keeps its guard, and is never copied.
TEST(CUDACallText, AnArrayTheLoopLeavesAloneIsNotCopiedBeforeIt) {
    bool ok = false;
    const std::string text = GenerateProgram(
        "CUDA PART Smooth. x RESULT y\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE x, y DEFINED ON D DOUBLE.\n"
        "  FOR D ASSUME y = x * 0.5D0.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE a, b, u DEFINED ON D DOUBLE.\n"
        "  VARIABLE n INTEGER.\n  FOR D ASSUME a = i.\n  COMPUTE Smooth(a ON D RESULT b ON D).\n"
        "  ITERATION u (uOld), n (nOld) ON t.\n    INITIAL n = 0 :\n      FOR D ASSUME u = b.\n"
        "    END INITIAL\n    COMPUTE Smooth(uOld ON D RESULT u ON D).\n    n = nOld + 1.\n"
        "    EXIT WHEN n >= 3.\n  END ITERATION t.\n  OUTPUT u ON D.\nEND PART.\n",
        ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Count(text, "cudaMemcpy(a, a_ptr, "), 0u) << text;
    EXPECT_EQ(Count(text, "cudaMemcpy(a_ptr, a, "), 0u) << text;
    EXPECT_NE(text.find("Smooth(uOld, &uOld_ptr, &uOld_guard, u, &u_ptr, &u_guard);"), std::string::npos) << text;
    // The RESULT the part leaves on the device stays there at each step:
    // the shadow takes it on the side the guard names, and the host reads
    // u once, for its output after the loop.
    const std::string loop = LoopOf(text);
    EXPECT_EQ(Count(loop, "cudaMemcpyDeviceToHost"), 0u) << loop;
    EXPECT_EQ(Count(loop, "cudaMemcpyHostToDevice"), 0u) << loop;
    EXPECT_NE(loop.find("\tif((u_guard & 2) != 0) \n\t{\n\t\tVelixCudaCheck(cudaMemcpy(uOld_ptr, u_ptr, "),
              std::string::npos)
        << loop;
    EXPECT_EQ(Count(text, "cudaMemcpy(u, u_ptr, "), 1u) << text;
    EXPECT_GT(text.find("cudaMemcpy(u, u_ptr, "), text.find("goto MET1;")) << text;
    // Before the loop the guard words say where the values are.
    const std::string before = text.substr(0, text.find("MET1:;"));
    EXPECT_EQ(Count(before, "cudaMemcpy(uOld, uOld_ptr, "), 0u) << before;
}

TEST(CUDACallText, PartOfAnArrayCannotBePassed) {
    UnitHarness harness(
        "CUDA PART Scale. x RESULT y\nBEGIN\n  D : (i = 1 .. 10).\n  VARIABLE x, y DEFINED ON D.\n"
        "  FOR D ASSUME y = x * 2.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  W : (i = 1 .. 20).\n  Up : W / i = 11 .. 20.\n  D : (i = 1 .. 10).\n"
        "  VARIABLE g DEFINED ON W.\n  VARIABLE b DEFINED ON D.\n  FOR W ASSUME g = i.\n"
        "  COMPUTE Scale(g ON Up RESULT b ON D).\n  OUTPUT b ON D.\nEND PART.\n",
        kTargetCCUDA);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    const std::string text = harness.GenerateAll();
    EXPECT_EQ(text.rfind("<generation failed>", 0), 0u) << text;
    EXPECT_NE(harness.Messages().find("This constuction is not supported for current output language"),
              std::string::npos)
        << harness.Messages();
}

TEST(CUDAFunctionCallText, PartOfAnArrayCannotBePassed) {
    UnitHarness harness(
        "CUDA EXTERNAL FUNCTION Total DOUBLE.\n"
        "MAIN PART M.\nBEGIN\n  W : (i = 1 .. 20).\n  Up : W / i = 11 .. 20.\n"
        "  VARIABLE g DEFINED ON W DOUBLE.\n  VARIABLE s DOUBLE.\n  FOR W ASSUME g = i.\n"
        "  s = Total(g ON Up).\n  OUTPUT s.\nEND PART.\n",
        kTargetCCUDA);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    const std::string text = harness.GenerateAll();
    EXPECT_EQ(text.rfind("<generation failed>", 0), 0u) << text;
    EXPECT_NE(harness.Messages().find("This constuction is not supported for current output language"),
              std::string::npos)
        << harness.Messages();
}

// ---- The same calls in the MPI program under the CUDA switch ----

// Its units keep no device copies: each array goes to a CUDA call with its
// host copy valid and comes back current on the host, from the device when
// the callee left it there; the unit releases what the callee allocated.
std::string GenerateOnTarget(const std::string& source, TargetLanguage target, bool& ok) {
    UnitHarness harness(source, target);
    EXPECT_TRUE(harness.ok()) << harness.Messages();
    if (!harness.ok())
        return std::string();
    const std::string text = harness.GenerateAll();
    ok = text.rfind("<generation failed>", 0) != 0;
    return text;
}

struct MPICallCase {
    const char* what;
    const std::string* source;
    std::string line;
};

class MPICUDACallText : public ::testing::TestWithParam<MPICallCase> {};

TEST_P(MPICUDACallText, ArraysTravelWithDevicePointerAndGuard) {
    bool ok = false;
    const std::string text = GenerateOnTarget(*GetParam().source, kTargetCMPI_CUDA, ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_NE(text.find(GetParam().line), std::string::npos) << GetParam().what << "\n" << text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, MPICUDACallText, ::testing::Values(
    MPICallCase{"TheCUDAPartTakesThreeParametersPerArray", &kCUDACallProgram,
                "extern \"C\" void Scale(float *x, float **x_ptr, int *x_guard, float k, float *y, float **y_ptr, "
                "int *y_guard)\n{"},
    MPICallCase{"TheExternalIsDeclaredWithPointerAndGuard", &kCUDACallProgram,
                "extern \"C\" void Blend(float *, float **, int *, int , float *, float **, int *);"},
    MPICallCase{"TheCallPassesTheHostCopyValid", &kCUDACallProgram,
                "\tc_guard = 1;\n\tBlend(b, &b_ptr, &b_guard, 3, c, &c_ptr, &c_guard);\n"},
    // A callee whose parameter holds fewer points would allocate only those,
    // and the copy back after the call takes the caller's whole array.
    MPICallCase{"TheCallerAllocatesItsWholeArray", &kCUDACallProgram,
                "\tif(c_ptr == NULL) \n\t{\n\t\tVelixCudaCheck(cudaMalloc(&c_ptr, (20) * sizeof(float)), "
                "\"cudaMalloc\");\n\t}\n\tc_guard = 1;\n"},
    MPICallCase{"TheCUDAPartCallToo", &kCUDACallProgram, "Scale(a, &a_ptr, &a_guard, 2.0f, b, &b_ptr, &b_guard);"},
    MPICallCase{"WhatTheCalleeLeftOnTheDeviceComesBack", &kCUDACallProgram,
                "\tif(((c_guard & 1) == 0) && ((c_guard & 2) != 0)) \n\t{\n\t\tVelixCudaCheck(cudaMemcpy(c, c_ptr, "
                "(20) * sizeof(float), cudaMemcpyDeviceToHost), \"cudaMemcpy\");\n\t\tc_guard = (c_guard | 1);\n"},
    MPICallCase{"TheUnitReleasesItsDeviceCopies", &kCUDACallProgram,
                "\tVelixCudaCheck(cudaFree(c_ptr), \"cudaFree\");\n"},
    MPICallCase{"ThePartTakesItsArraysOnTheHost", &kCUDACallProgram,
                "\tif((((*x_guard) & 1) == 0) && (((*x_guard) & 2) != 0)) \n"},
    MPICallCase{"ThePartLeavesWhatItWroteOnTheHost", &kCUDACallProgram, "\t(*y_guard) = 1;\n}"},
    MPICallCase{"AndWhatItReadWhereItWas", &kCUDACallProgram, "\t(*x_guard) = ((*x_guard) | 1);\n"},
    MPICallCase{"TheFunctionIsDeclaredWithPointerAndGuard", &kCUDAFunctionProgram,
                "extern \"C\" double Total(double *, double **, int *);"},
    MPICallCase{"TheFormulaPassesPointerAndGuard", &kCUDAFunctionProgram,
                "\ta_guard = 1;\n\ts = Total(a, &a_ptr, &a_guard);\n"},
    MPICallCase{"TheHostCopyIsCurrentAfterTheOperatorsLoops", &kCUDAFunctionProgram,
                "Peak(b, &b_ptr, &b_guard) + b[i];\n\t}\n// Copy data from GPU to CPU\n"
                "\tif(((b_guard & 1) == 0) && ((b_guard & 2) != 0)) \n"}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

// Without the CUDA runtime in its text, CMPI+OPENMP+CUDA passes its own CUDA
// PARTs their arrays on the host, and cannot take back what a CUDA EXTERNAL
// leaves on the device.
TEST(MPICUDACallText, WithoutTheRuntimeOwnPartsOnlyTakeArrays) {
    bool ok = false;
    const std::string text = GenerateOnTarget(
        "CUDA PART Scale. x, k RESULT y\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE x, y DEFINED ON D.\n"
        "  VARIABLE k.\n  FOR D ASSUME y = x * k.\nEND PART.\n"
        "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 20).\n  VARIABLE a, b DEFINED ON D.\n"
        "  FOR D ASSUME a = i.\n  COMPUTE Scale(a ON D, 2.0 RESULT b ON D).\n  OUTPUT b ON D.\nEND PART.\n",
        kTargetCMPI_OPENMP_CUDA, ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(text.find("\tScale(a, &a_ptr, &a_guard, 2.0f, b, &b_ptr, &b_guard);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("extern \"C\" void Scale(float *x, float **x_ptr, int *x_guard, float k, float *y, "
                        "float **y_ptr, int *y_guard)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("cuda"), std::string::npos) << text;
    EXPECT_EQ(text.find("VelixCudaCheck"), std::string::npos) << text;
}

TEST(MPICUDACallText, WithoutTheRuntimeAnExternalTakesNoArrays) {
    for (const std::string* source : {&kCUDACallProgram, &kCUDAFunctionProgram}) {
        UnitHarness harness(*source, kTargetCMPI_OPENMP_CUDA);
        ASSERT_TRUE(harness.ok()) << harness.Messages();
        const std::string text = harness.GenerateAll();
        EXPECT_EQ(text.rfind("<generation failed>", 0), 0u) << text;
        EXPECT_NE(harness.Messages().find("This constuction is not supported for current output language"),
                  std::string::npos)
            << harness.Messages();
    }
}

}  // namespace
