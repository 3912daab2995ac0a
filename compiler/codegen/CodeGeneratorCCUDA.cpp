// The CUDA forms of the C generator: kernel heads and ends, launches with
// their grid and block, and device memory. Every runtime call and launch is
// checked: a failure ends the program with a message and exit code 1.
#include <array>
#include <iterator>
#include <string_view>
#include <unordered_set>

#include "codegen/CodeGeneratorC.h"
#include "codegen/Commands.h"
#include "codegen/GeneratedText.h"

namespace {

// Writes the device side of a generated C program: memory requests, runtime calls and kernel
// launches, with their status handed to one emitted check routine. The Append functions build such
// statements as text. The template class is layered over a host generator and decides, by the host
// flag or the name's prefix, whether a request goes to them or down to the host generator. Its
// constructor puts the check routine's own text into the command list, which the wrapped calls
// rely on.
constexpr const char* kCheckFunction = CodeGeneratorCCUDACommon::kCheckFunction;

// The runtime's own names (cudaMalloc, cudaError_t, ...) and its calls.
bool HasRuntimePrefix(std::string_view name) { return name.substr(0, 4) == "cuda"; }

}  // namespace

// stdout is flushed first so that the program's earlier output appears ahead of the error.
// Backslashes are doubled because these strings are C source: the emitted line must hold \n as two
// characters.
TextList CodeGeneratorCCUDACommon::CheckFunctionLines() {
    return TextList{"static inline void " + std::string(kCheckFunction) + "(cudaError_t status, const char *call)",
                    "{",
                    "\tif (status != cudaSuccess) {",
                    "\t\tfflush(stdout);",
                    "\t\tfprintf(stderr, \"CUDA error in %s: %s\\n\", call, cudaGetErrorString(status));",
                    "\t\texit(1);",
                    "\t}",
                    "}"};
}

bool CodeGeneratorCCUDACommon::IsCUDAName(const std::string& name) {
    static const std::unordered_set<std::string_view> kNames = {"threadIdx", "blockIdx", "blockDim",    "gridDim",
                                                                "warpSize",  "dim3",     kCheckFunction};
    if (HasRuntimePrefix(name))
        return true;
    // Most names start otherwise than any of the others, which is told
    // without hashing them: every name of the program is asked about.
    static const std::array<bool, 256> kFirsts = [] {
        std::array<bool, 256> firsts{};
        // Filled from kNames itself, so a name added there needs no second edit, but no entry may
        // be empty. The cast keeps a negative char from indexing before the array.
        for (std::string_view other : kNames)
            firsts[static_cast<unsigned char>(other[0])] = true;
        return firsts;
    }();
    // A name such as "width" passes on its w and is left to the set lookup; an empty name has no
    // first character to test.
    if (name.empty() || !kFirsts[static_cast<unsigned char>(name[0])])
        return false;
    return kNames.count(std::string_view(name)) != 0;
}

// EmitCall wraps whatever this accepts in the check, which takes a cudaError_t, so a runtime
// function with another result type must not come that way.
bool CodeGeneratorCCUDACommon::IsRuntimeCall(const std::string& name) { return HasRuntimePrefix(name); }

namespace {

// The end of every device call of the text: the name of what is checked.
void AppendCheckTail(std::string& text, std::string_view what) {
    // Closes only the check's own parenthesis; the checked call must already be complete. The name
    // goes into a C literal unescaped, so it must hold no quote or backslash.
    text += ", \"";
    text += what;
    text += "\");";
}

}  // namespace

void CodeGeneratorCCUDACommon::AppendChecked(std::string& text, std::string_view call, const std::string& what) {
    text += kCheckFunction;
    text += '(';
    text += call;
    AppendCheckTail(text, what);
}

// For name "cudaF" and arguments p, q the text is the check function applied to cudaF(p, q) and
// the literal "cudaF".
void CodeGeneratorCCUDACommon::AppendCheckedCall(std::string& text, const std::string& name,
                                                 const TextList& arguments) {
    text += kCheckFunction;
    text += '(';
    text += name;
    text += '(';
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += arguments[i];
    }
    text += ')';
    AppendCheckTail(text, name);
}

// cudaMalloc needs the address of the pointer it sets, and name is inserted as it stands, so any
// address operator must already be part of it.
void CodeGeneratorCCUDACommon::AppendDeviceAllocation(std::string& text, const std::string& name,
                                                      const BoundsList& bounds, std::string_view typeName) {
    text += kCheckFunction;
    text += "(cudaMalloc(";
    text += name;
    text += ", ";
    // Without bounds the product would be empty and the size expression would not compile; one
    // element is requested instead.
    if (bounds.empty())
        text += '1';
    else
        generated_text::AppendProductOfExtents(text, bounds);
    text += " * sizeof(";
    text += typeName;
    text += "))";
    AppendCheckTail(text, "cudaMalloc");
}

void CodeGeneratorCCUDACommon::AppendDeviceRelease(std::string& text, const std::string& name) {
    text += kCheckFunction;
    text += "(cudaFree(";
    text += name;
    text += ')';
    AppendCheckTail(text, "cudaFree");
}

template <class HostGenerator>
CodeGeneratorWithCUDARuntime<HostGenerator>::CodeGeneratorWithCUDARuntime() {
    this->AddInclude("<cuda.h>");
    // Inline, so that a file without device work has no unused function.
    this->template InsertCommand<CommandDirectLines>(this->commands_.end(), CheckFunctionLines());
}

template <class HostGenerator>
bool CodeGeneratorWithCUDARuntime<HostGenerator>::IsReservedName(const std::string& name) const {
    return HostGenerator::IsReservedName(name) || IsCUDAName(name);
}

template <class HostGenerator>
void CodeGeneratorWithCUDARuntime<HostGenerator>::EmitAllocate(TypeCode type, const std::string& name, bool host,
                                                               const BoundsList& bounds) {
    // Host memory stays with the host generator. CodeGeneratorC uses calloc there, which clears
    // the memory, while cudaMalloc leaves device memory uninitialised.
    if (host) {
        HostGenerator::EmitAllocate(type, name, host, bounds);
        return;
    }
    this->WriteComposedStatement(
        [&](std::string& text) { AppendDeviceAllocation(text, name, bounds, this->TypeWord(type)); });
}

template <class HostGenerator>
void CodeGeneratorWithCUDARuntime<HostGenerator>::EmitDeallocate(const std::string& name, bool host) {
    if (host) {
        HostGenerator::EmitDeallocate(name, host);
        return;
    }
    this->WriteComposedStatement([&](std::string& text) { AppendDeviceRelease(text, name); });
}

template <class HostGenerator>
void CodeGeneratorWithCUDARuntime<HostGenerator>::EmitCall(const std::string& name, const TextList& arguments) {
    if (!IsRuntimeCall(name)) {
        HostGenerator::EmitCall(name, arguments);
        return;
    }
    this->WriteComposedStatement([&](std::string& text) { AppendCheckedCall(text, name, arguments); });
}

// The template's members are defined in this source file, so other files can link only against the
// host generators instantiated here; a further one needs its own line.
template class CodeGeneratorWithCUDARuntime<CodeGeneratorC>;
template class CodeGeneratorWithCUDARuntime<CodeGeneratorCMPI>;

void CodeGeneratorCCUDA::EmitStartKernel(const std::string& name) {
    WriteUnitHead(name, kTypeCodeVoid, StaticWord() + " " + GlobalFunctionWord());
}

// The kernel's "#define" names stay defined for the host unit that follows.
void CodeGeneratorCCUDA::EmitEndKernel() { EndUnit(false); }

void CodeGeneratorCCUDA::EmitInvokeKernel(const std::string& kernelName, const TextList& gridDimensions,
                                          const std::string& threadBlock, const TextList& arguments) {
    CloseUnitHead();
    StartStatement();
    WriteText(kernelName + "<<< ");
    // One extent is written bare, giving k<<< n, b >>>(x,y); while two give k<<< dim3(n, m), b
    // >>>(x,y); for the same block and arguments.
    if (gridDimensions.size() == 1) {
        WriteText(gridDimensions.front());
    } else {
        WriteText("dim3(");
        for (size_t i = 0; i < gridDimensions.size(); ++i)
            WriteText((i > 0 ? ", " : "") + gridDimensions[i]);
        WriteText(")");
    }
    WriteText(", " + threadBlock + " >>>(");
    for (size_t i = 0; i < arguments.size(); ++i)
        WriteText((i > 0 ? "," : "") + arguments[i]);
    WriteLine(");");
    // A launch is not an expression with a status, so its error is fetched by the very next
    // statement; a runtime call put between them could be blamed on the kernel.
    WriteComposedStatement([&](std::string& text) { AppendChecked(text, "cudaGetLastError()", kernelName); });
}
