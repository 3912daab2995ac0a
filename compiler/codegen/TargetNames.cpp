// The names each target language reserves or predeclares, and the form a
// source name must take to be an identifier there. Output names that meet
// one of them are renamed like any other clash.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"
#include "model/BuiltinFunctions.h"
#include "model/FormulaText.h"

namespace {

// C and C++ keywords (the .cc text compiles as both), the names the
// generated text defines or includes, and main's parameters.
// Asked for every name a unit makes, so hashed; the views point at literals.
const std::unordered_set<std::string_view>& CReservedNames() {
    static const std::unordered_set<std::string_view> names = [] {
        std::unordered_set<std::string_view> set = {
            // C keywords
            // clang-format off
            "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
            "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return",
            "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void",
            "volatile", "while",
            // C++ keywords and alternative operator names
            "alignas", "alignof", "and", "and_eq", "asm", "bitand", "bitor", "bool", "catch", "char8_t",
            "char16_t", "char32_t", "class", "compl", "concept", "const_cast", "consteval", "constexpr",
            "constinit", "co_await", "co_return", "co_yield", "decltype", "delete", "dynamic_cast", "explicit",
            "export", "false", "friend", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
            "operator", "or", "or_eq", "private", "protected", "public", "reinterpret_cast", "requires",
            "static_assert", "static_cast", "template", "this", "thread_local", "throw", "true", "try", "typeid",
            "typename", "using", "virtual", "wchar_t", "xor", "xor_eq",
            // the program's entry and what the included headers declare
            "main", "argc", "argv", "NULL", "EOF", "FILE", "size_t", "errno", "stdin", "stdout", "stderr",
            "printf", "fprintf", "sprintf", "snprintf", "scanf", "fscanf", "sscanf", "fopen", "fclose", "fflush",
            "fgets", "fputs", "puts", "putchar", "getchar", "exit", "abort", "atexit", "malloc", "calloc",
            "realloc", "free", "atoi", "atof", "strtod", "strtol", "rand", "srand", "qsort", "abs", "labs",
            "div", "system", "getenv", "EXIT_SUCCESS", "EXIT_FAILURE", "RAND_MAX",
            // <math.h>
            "pow", "powf", "sqrt", "sqrtf", "cbrt", "fabs", "fabsf", "exp", "expf", "exp2", "log", "logf",
            "log2", "log10", "log10f", "sin", "sinf", "cos", "cosf", "tan", "tanf", "asin", "asinf", "acos",
            "acosf", "atan", "atanf", "atan2", "atan2f", "sinh", "cosh", "tanh", "floor", "floorf", "ceil",
            "ceilf", "round", "trunc", "fmod", "fmodf", "fmax", "fmaxf", "fmin", "fminf", "copysign",
            "copysignf", "hypot", "ldexp", "frexp", "modf", "lround", "isnan", "isinf", "NAN", "INFINITY",
            "HUGE_VAL", "HUGE_VALF", "M_PI", "gamma", "j0", "j1", "jn", "y0", "y1", "yn",
            // OpenMP and MPI names the parallel texts use
            "omp_get_thread_num", "omp_get_num_threads", "MPI_Init", "MPI_Finalize",
            // clang-format on
        };
        set.insert(kIntegerPowerFunction);
        return set;
    }();
    return names;
}

// The intrinsics the Fortran text calls, whose name a local would hide in its
// unit, and the routines the text defines. Kept in lower case.
const std::set<std::string>& FortranReservedNames() {
    static const std::set<std::string> names = [] {
        // The intrinsics, then the reading routines and their COMMON block.
        std::set<std::string> set = {"mod",   "merge", "real",   "dble",   "int",    "floor",
                                     "max",   "min",   "vxopen", "vxpeek", "vxtake", "vxscan",
                                     "vxrdr", "vxrdd", "vxrdn",  "vxrdi",  "vxrdl",  "vxinbf"};
        std::vector<std::string> generic;
        GetArithmeticFortranNames(generic);
        for (std::string name : generic) {
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            set.insert(name);
        }
        return set;
    }();
    return names;
}

// Whether a reserved C name has the first character and the length of
// `name`: most names the units make (every device copy and symbol takes
// two or three) are told apart by these alone, without hashing them.
bool MayBeCReservedName(const std::string& name) {
    constexpr size_t kLengths = 32;
    static const std::vector<uint32_t> lengthsByFirst = [] {
        std::vector<uint32_t> table(256, 0);
        for (std::string_view reserved : CReservedNames()) {
            const auto first = static_cast<unsigned char>(reserved.empty() ? 0 : reserved[0]);
            table[first] |= reserved.size() < kLengths ? uint32_t{1} << reserved.size() : uint32_t{1};
        }
        return table;
    }();
    const uint32_t lengths = lengthsByFirst[static_cast<unsigned char>(name.empty() ? 0 : name[0])];
    // Bit 0 stands for the lengths beyond the table.
    return name.size() < kLengths ? (lengths >> name.size() & 1) != 0 : (lengths & 1) != 0;
}

constexpr size_t kFortranNameLength = 63;

// Names beginning with "__" or "_" and a capital belong to the C
// implementation (__LINE__, _Bool).
bool IsImplementationName(const std::string& name) {
    return name.size() > 1 && name[0] == '_' && (name[1] == '_' || std::isupper(static_cast<unsigned char>(name[1])));
}

}  // namespace

bool CodeGeneratorC::IsReservedName(const std::string& name) const {
    return IsImplementationName(name) ||
           (MayBeCReservedName(name) && CReservedNames().count(std::string_view(name)) != 0);
}

std::string CodeGeneratorC::IdentifierFrom(const std::string& base, int suffix) const {
    // A name the implementation owns by its start gets another start.
    const std::string name = IsImplementationName(base) ? "v" + base : base;
    return suffix > 0 ? name + std::to_string(suffix) : name;
}

namespace {

// The prefixes of the names that the MPI header declares.
bool IsMPIName(const std::string& name) {
    std::string key = name.substr(0, 5);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const char* prefix : {"MPI_", "PMPI_", "OMPI_", "MPIX_"})
        if (key.rfind(prefix, 0) == 0)
            return true;
    return false;
}

}  // namespace

bool CodeGeneratorCMPI::IsReservedName(const std::string& name) const {
    return CodeGeneratorC::IsReservedName(name) || IsMPIName(name);
}

bool CodeGeneratorFMPI::IsReservedName(const std::string& name) const {
    return CodeGeneratorF::IsReservedName(name) || IsMPIName(name);
}

// A name the MPI header owns by its start gets another start, so that the
// numbered variants of a clash are free.
std::string CodeGeneratorCMPI::IdentifierFrom(const std::string& base, int suffix) const {
    return CodeGeneratorC::IdentifierFrom(IsMPIName(base) ? "v" + base : base, suffix);
}

std::string CodeGeneratorFMPI::IdentifierFrom(const std::string& base, int suffix) const {
    return CodeGeneratorF::IdentifierFrom(IsMPIName(base) ? "V" + base : base, suffix);
}

bool CodeGeneratorF::IsReservedName(const std::string& name) const {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return FortranReservedNames().count(key) != 0;
}

std::string CodeGeneratorF::IdentifierFrom(const std::string& base, int suffix) const {
    // A Fortran name starts with a letter and has at most 63 characters,
    // the suffix that tells it from others included.
    std::string name = base;
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        name = "V" + name;
    const std::string digits = suffix > 0 ? std::to_string(suffix) : std::string();
    if (name.size() + digits.size() > kFortranNameLength)
        name.resize(kFortranNameLength - digits.size());
    return name + digits;
}
