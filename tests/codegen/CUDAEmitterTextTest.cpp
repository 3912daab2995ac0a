// The CUDA text of the C generator: kernel heads and ends, launches with
// their grid and block, device memory, checked runtime calls, and the MPI
// generator with CUDA, which writes none of these forms.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CodegenTestSupport.h"
#include "codegen/CodeGeneratorC.h"

namespace {

using Lines = std::vector<std::string>;

// The lower bound is 1, so the upper bound is also the number of elements: Dimension(20) appears
// as 20 in the expected text.
IndexBounds Dimension(int32_t upper) {
    IndexBounds bounds;
    bounds.SetLower(1);
    bounds.SetUpper(upper);
    return bounds;
}

// The lines after the file head (comment, includes and the check function).
template <typename Generator>
Lines TextAfterHead(const std::function<void(CodeGenerator&)>& add) {
    // The head is measured, not hard-coded: a second generator replays no commands, and the number
    // of lines it yields is cut from the front of the real output. This relies on the head having
    // the same length whatever commands are added.
    Replayed<Generator> generator;
    const size_t headLines = [] {
        Replayed<Generator> empty;
        empty.ReplayCommands();
        return empty.GetLines().size();
    }();
    add(generator);
    generator.ReplayCommands();
    const Lines all = generator.GetLines();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(headLines), all.end());
}

// Shorthand for the tests of the plain CUDA generator; the MPI variant calls TextAfterHead itself.
Lines CUDA(const std::function<void(CodeGenerator&)>& add) { return TextAfterHead<CodeGeneratorCCUDA>(add); }

// A constant added inside part P is defined ahead of its head and undefined after its closing
// brace, so it does not reach the kernels that follow. The array parameter with bounds 1 to 8
// becomes a plain pointer, and a kernel without parameters gets (void).
TEST(CUDAEmitters, KernelHeadParametersAndEndKeepDefines) {
    const Lines lines = CUDA([](CodeGenerator& g) {
        g.AddStartPart("P", 0);
        g.AddConstant("N", "8", kTypeCodeInteger);
        g.AddEndPart();
        g.AddStartKernel("kernel0");
        g.AddFormalVariable(kTypeCodeReal, "A", {Dimension(8)}, 1);
        g.AddVariable(kTypeCodeInteger, "i", kStoragePlain, "threadIdx.x", true, {});
        g.AddAssignment("A[i]", "1");
        g.AddEndKernel();
        g.AddStartKernel("kernel1");
        g.AddEndKernel();
    });
    const Lines expected{"#define N 8",
                         "void P(void)",
                         "{",
                         "",
                         "}",
                         "#undef N",
                         "static __global__ void kernel0(float *A)",
                         "{",
                         "",
                         "\tint i = threadIdx.x;",
                         "\tA[i] = 1;",
                         "}",
                         "static __global__ void kernel1(void)",
                         "{",
                         "",
                         "}"};
    EXPECT_EQ(lines, expected);
}

// B is added inside the kernel, yet its #undef comes after part P, the next unit to end. The count
// shows that it is undefined once, not at both ends, and the last line shows where.
TEST(CUDAEmitters, KernelDefinesStayUntilTheNextUnitEnds) {
    const Lines lines = CUDA([](CodeGenerator& g) {
        g.AddStartKernel("k");
        g.AddConstant("B", "128", kTypeCodeInteger);
        g.AddEndKernel();
        g.AddStartPart("P", 0);
        g.AddEndPart();
    });
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "#undef B"), 1);
    EXPECT_EQ(lines.back(), "#undef B");
}

// One row of the launch table: what AddInvokeKernel is given, and the launch statement expected
// without its leading tab. The name becomes part of the test's name, so it must be unique and made
// of letters and digits.
struct LaunchCase {
    const char* name;
    TextList grid;
    std::string block;
    TextList arguments;
    std::string launch;
};

class CUDALaunch : public ::testing::TestWithParam<LaunchCase> {};

// A single grid text is written as it stands, while two or three are wrapped in dim3. The kernel's
// name comes back as the string in the check that follows the launch.
TEST_P(CUDALaunch, GridBlockAndArgumentsThenTheCheck) {
    const LaunchCase& c = GetParam();
    const Lines lines = CUDA([&](CodeGenerator& g) {
        g.AddStartPart("P", 0);
        g.AddInvokeKernel("k1", c.grid, c.block, c.arguments);
        g.AddEndPart();
    });
    // Drops the part's head, opening brace and blank line in front and the closing brace at the
    // end, leaving just the statements.
    const Lines body(lines.begin() + 3, lines.end() - 1);
    const Lines expected{"\t" + c.launch, "\tVelixCudaCheck(cudaGetLastError(), \"k1\");"};
    EXPECT_EQ(body, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CUDALaunch, ::testing::Values(
    LaunchCase{"TwoGridTexts", {"G1", "G2"}, "512", {"A_dev", "B_dev", "N"},
               "k1<<< dim3(G1, G2), 512 >>>(A_dev,B_dev,N);"},
    LaunchCase{"OneGridText", {"4"}, "512", {"a"}, "k1<<< 4, 512 >>>(a);"},
    LaunchCase{"NoArguments", {"G"}, "256", {}, "k1<<< G, 256 >>>();"},
    LaunchCase{"ThreeGridTexts", {"B", "n - 0 + 1", "m"}, "B_k", {}, "k1<<< dim3(B, n - 0 + 1, m), B_k >>>();"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CUDAEmitters, DeviceMemoryIsCheckedAndHostMemoryIsC) {
    // The flag of AddAllocate and AddDeallocate chooses the memory: false gives the checked device
    // calls, true gives calloc and free. Device names are passed with their "&", since cudaMalloc
    // stores through a pointer. Bounds of 10 and 20 give (10)*(20), or 200 elements, and no bounds
    // at all give a count of 1. The host array is cast to a pointer to rows of 20, so two
    // subscripts work on it.
    const Lines lines = CUDA([](CodeGenerator& g) {
        g.AddStartPart("P", 0);
        g.AddAllocate(kTypeCodeReal, "&A_dev", false, {Dimension(10), Dimension(20)});
        g.AddAllocate(kTypeCodeReal, "&x_dev", false, {});
        g.AddAllocate(kTypeCodeDouble, "H", true, {Dimension(10), Dimension(20)});
        g.AddDeallocate("A_dev", false);
        g.AddDeallocate("H", true);
        // An ordinary AddCall is wrapped in the check as well when it names a runtime function;
        // the call of Q below stays bare.
        g.AddCall("cudaMemcpy", {"A_dev", "A", "(10)*(20) * sizeof(float)", "cudaMemcpyHostToDevice"});
        g.AddCall("Q", {"A"});
        g.AddEndPart();
    });
    const Lines body(lines.begin() + 3, lines.end() - 1);
    const Lines expected{
        "\tVelixCudaCheck(cudaMalloc(&A_dev, (10)*(20) * sizeof(float)), \"cudaMalloc\");",
        "\tVelixCudaCheck(cudaMalloc(&x_dev, 1 * sizeof(float)), \"cudaMalloc\");",
        "\tH = (double(*)[20])calloc((10)*(20), sizeof(double));",
        "\tVelixCudaCheck(cudaFree(A_dev), \"cudaFree\");",
        "\tfree(H);",
        "\tVelixCudaCheck(cudaMemcpy(A_dev, A, (10)*(20) * sizeof(float), cudaMemcpyHostToDevice), \"cudaMemcpy\");",
        "\tQ(A);"};
    EXPECT_EQ(body, expected);
}

// A checked call too long for a line is broken between its tokens, none of
// its text lost or added.
TEST(CUDAEmitters, ALongCheckedCallBreaksBetweenTokens) {
    // The two arguments alone make 140 characters, so the statement cannot fit into the 120
    // allowed below.
    const std::string a(70, 'a');
    const std::string b(70, 'b');
    const Lines lines = CUDA([&](CodeGenerator& g) {
        g.AddStartPart("P", 0);
        g.AddCall("cudaMemcpy", {a, b, "4", "cudaMemcpyDeviceToHost"});
        g.AddEndPart();
    });
    const Lines body(lines.begin() + 3, lines.end() - 1);
    // Proves that a break happened; otherwise the comparison of the joined text would say nothing
    // about breaking.
    ASSERT_GT(body.size(), 1u);
    std::string joined;
    for (const std::string& line : body) {
        EXPECT_LE(line.size(), 120u) << line;
        // Strips leading tabs but not blanks, so the blank after a comma must survive on one side
        // of a break for the joined text to match.
        joined += line.substr(line.find_first_not_of('\t'));
    }
    EXPECT_EQ(joined, "VelixCudaCheck(cudaMemcpy(" + a + ", " + b + ", 4, cudaMemcpyDeviceToHost), \"cudaMemcpy\");");
}

// The pointer form drops the first bound and keeps the second, giving (*A_dev)[20]. S and T differ
// in their boolean argument as well as in type, and both come out as __shared__ without static.
TEST(CUDAEmitters, DeviceAndSharedDeclarationsCarryTheirWords) {
    const Lines lines = CUDA([](CodeGenerator& g) {
        g.AddVariable(kTypeCodeReal, "x_dev", kStorageDevice, "", true, {});
        g.AddVariablePtr(kTypeCodeReal, "A_dev", kStorageDevice, "", true, {Dimension(10), Dimension(20)});
        g.AddStartKernel("k");
        g.AddVariable(kTypeCodeReal, "S", kStorageShared, "", true, {Dimension(512)});
        g.AddVariable(kTypeCodeDouble, "T", kStorageShared, "", false, {Dimension(512)});
        g.AddEndKernel();
    });
    // Declarations made before any unit come directly after the head, so they can be checked by
    // position; the shared ones are searched for inside the kernel.
    EXPECT_EQ(lines[0], "static __device__ float x_dev;");
    EXPECT_EQ(lines[1], "static __device__ float (*A_dev)[20];");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t__shared__ float S[512];"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t__shared__ double T[512];"), lines.end());
}

// Uses the generator directly because TextAfterHead would cut off the very lines tested here. No
// command is added, so the include and the check function must come from the head itself.
TEST(CUDAEmitters, TheFileChecksEveryRuntimeCallWithExitCodeOne) {
    Replayed<CodeGeneratorCCUDA> generator;
    generator.ReplayCommands();
    const Lines lines = generator.GetLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "#include <cuda.h>"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "static inline void VelixCudaCheck(cudaError_t status, const char *call)"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\texit(1);"), lines.end());
}

TEST(CUDAEmitters, CUDANamesAreRenamedLikeKeywords) {
    const CodeGeneratorCCUDA cuda;
    const CodeGeneratorC c;
    // Each name is tried on both generators: reserving it in plain C too would rename user
    // variables there for no reason.
    for (const char* name : {"threadIdx", "blockIdx", "blockDim", "gridDim", "dim3", "cudaMalloc", "VelixCudaCheck"}) {
        EXPECT_TRUE(cuda.IsReservedName(name)) << name;
        EXPECT_FALSE(c.IsReservedName(name)) << name;
    }
    // Neither the runtime's prefix cut short nor a name sharing only the
    // first character of one of CUDA's.
    for (const char* name : {"block", "cud", "Cuda", "dimension", "w"})
        EXPECT_FALSE(cuda.IsReservedName(name)) << name;
}

// The MPI program with CUDA launches no kernels; the device copies that it
// passes to CUDA calls are released, and copied, through checked runtime
// calls, while its own arrays stay in host memory.
TEST(CUDAEmitters, MPIWithCUDAWritesNoKernelsButDeviceMemory) {
    // The launch is added first but leaves no line in the expected text. The flags then separate
    // the two memories: A is host memory from calloc, A_ptr device memory from cudaMalloc. With a
    // single bound the cast of A has no row size left and reads (float(*)).
    const Lines lines = TextAfterHead<CodeGeneratorCMPICUDA>([](CodeGenerator& g) {
        g.AddStartPart("P", 0);
        g.AddInvokeKernel("k", {"1"}, "1", {});
        g.AddAllocate(kTypeCodeReal, "A", true, {Dimension(4)});
        g.AddAllocate(kTypeCodeReal, "&A_ptr", false, {Dimension(4)});
        g.AddCall("cudaMemcpy", {"A", "A_ptr", "4", "cudaMemcpyDeviceToHost"});
        g.AddDeallocate("A_ptr", false);
        g.AddDeallocate("A", true);
        g.AddEndPart();
    });
    const Lines body(lines.begin() + 3, lines.end() - 1);
    const Lines expected{"\tA = (float(*))calloc((4), sizeof(float));",
                         "\tVelixCudaCheck(cudaMalloc(&A_ptr, (4) * sizeof(float)), \"cudaMalloc\");",
                         "\tVelixCudaCheck(cudaMemcpy(A, A_ptr, 4, cudaMemcpyDeviceToHost), \"cudaMemcpy\");",
                         "\tVelixCudaCheck(cudaFree(A_ptr), \"cudaFree\");", "\tfree(A);"};
    EXPECT_EQ(body, expected);
    // The MPI variant has to reserve the runtime's names too, since it writes calls to them.
    EXPECT_TRUE(CodeGeneratorCMPICUDA().IsReservedName("cudaFree"));
}

}  // namespace
