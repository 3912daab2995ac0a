// Whole units as the sequential targets write them: golden files of sources
// with only constants and declarations, the text of single unit features,
// and the acceptance check that C and Fortran compilers take the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "GoldenFile.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "UnitHarness.h"
#include "basic/TargetLanguage.h"

namespace {

std::string ReadGolden(const std::string& name) { return golden::ReadGolden("outprog/golden/" + name); }

int CountLines(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = Lines(text);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Whether a line starts with `start` and names `name` after it (declaration
// lines group names of one type in the order they are declared).
bool HasDeclaration(const std::string& text, const std::string& start, const std::string& name) {
    for (const std::string& line : Lines(text)) {
        if (line.rfind(start, 0) != 0)
            continue;
        const std::string rest = line.substr(start.size());
        std::istringstream names(rest);
        std::string item;
        while (std::getline(names, item, ','))
            if (item == name)
                return true;
    }
    return false;
}

// The position of the first line equal to `line`, or -1.
int LineIndex(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = Lines(text);
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

std::string Generate(const std::string& source, TargetLanguage target) {
    UnitHarness harness(source, target);
    if (!harness.ok())
        return "<front end failed>\n" + harness.Messages();
    return harness.GenerateAll();
}

TEST(UnitTextTest, DeclarationsOnlyMatchGolden) {
    const std::string source = ReadGolden("decls.hop");
    EXPECT_TRUE(golden::MatchesGolden(Generate(source, kTargetCSEQ), "outprog/golden/decls.cc"));
    EXPECT_TRUE(golden::MatchesGolden(Generate(source, kTargetFSEQ), "outprog/golden/decls.for"));
}

// A flat pointer parameter in C is reached through one macro per number of
// dimensions and unit; macro names are unique in the file.
TEST(UnitTextTest, IndexMacrosPerDimensionCountAndUnit) {
    const std::string text = Generate(ReadGolden("decls.hop"), kTargetCSEQ);
    EXPECT_EQ(CountLines(text, "#define INDEX(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]"), 1) << text;
    EXPECT_EQ(CountLines(text, "#define INDEX1(arr, i1,i2,i3, n1,n2,n3)  arr[((i1)*(n2) +i2)*(n3) + i3]"), 1);
    EXPECT_EQ(CountLines(text, "#define INDEX2(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]"), 1);
    // Before the head of the unit that needs them, none for fixed extents.
    EXPECT_LT(LineIndex(text, "#define INDEX1(arr, i1,i2,i3, n1,n2,n3)  arr[((i1)*(n2) +i2)*(n3) + i3]"),
              LineIndex(text, "void Open(int n, float *u, float *v, float *w)"));
    EXPECT_GT(LineIndex(text, "#define INDEX(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]"),
              LineIndex(text, "void Fixed(float a[N][M+1], int k, double d[L][3][2])"));
    // Fortran declares such a parameter with its bounds and needs no macro.
    const std::string fortran = Generate(ReadGolden("decls.hop"), kTargetFSEQ);
    EXPECT_EQ(fortran.find("INDEX"), std::string::npos);
    EXPECT_NE(fortran.find("REAL u(N, n1),v(N, n1),w(2, 3, n1)"), std::string::npos) << fortran;
}

TEST(UnitTextTest, NamedConstantsRepeatedInEveryUnit) {
    const std::string c = Generate(ReadGolden("decls.hop"), kTargetCSEQ);
    EXPECT_EQ(CountLines(c, "#define N 4"), 4);
    EXPECT_EQ(CountLines(c, "#undef N"), 4);
    EXPECT_EQ(CountLines(c, "#define scale 2.5f"), 1);
    // Program domain parameters, the unit's, program constants, the unit's.
    const int n = LineIndex(c, "#define N 4");
    const int l = LineIndex(c, "#define L 2");
    const int half = LineIndex(c, "#define half 0.5f");
    const int scale = LineIndex(c, "#define scale 2.5f");
    EXPECT_TRUE(n < l && l < half && half < scale) << c;
    const std::string fortran = Generate(ReadGolden("decls.hop"), kTargetFSEQ);
    EXPECT_EQ(CountLines(fortran, "      INTEGER, PARAMETER :: M=(N * 2 + 1)"), 4);
}

TEST(UnitTextTest, FunctionResultTakesTheFirstFreeName) {
    const char* source =
        "FUNCTION F REAL. x\n"
        "BEGIN\n"
        "  VARIABLE x, Result.\n"
        "  Result = x.\n"
        "  F = Result.\n"
        "END PART.\n"
        "FUNCTION G DOUBLE.\n"
        "BEGIN\n"
        "  G = 1.\n"
        "END PART.\n";
    const std::string c = Generate(source, kTargetCSEQ);
    EXPECT_NE(c.find("\treturn Result1;"), std::string::npos) << c;
    EXPECT_NE(c.find("\treturn Result;"), std::string::npos) << c;
    EXPECT_NE(c.find("double G(void)"), std::string::npos) << c;
    const std::string fortran = Generate(source, kTargetFSEQ);
    EXPECT_NE(fortran.find("      REAL FUNCTION F(x)"), std::string::npos) << fortran;
    EXPECT_NE(fortran.find("      DOUBLE PRECISION FUNCTION G()"), std::string::npos) << fortran;
}

TEST(UnitTextTest, MainPartGetsNoFormalParameters) {
    const std::string c = Generate("MAIN PART M. a\nBEGIN\n  VARIABLE a.\nEND PART.\n", kTargetCSEQ);
    EXPECT_NE(c.find("int main(int argc, char **argv)"), std::string::npos) << c;
    const std::string fortran = Generate("MAIN PART M. a\nBEGIN\n  VARIABLE a.\nEND PART.\n", kTargetFSEQ);
    EXPECT_NE(fortran.find("      PROGRAM M\n"), std::string::npos) << fortran;
}

const char* const kExternalSource =
    "EXTERNAL FUNCTION Clock DOUBLE.\n"
    "EXTERNAL PART Never.\n"
    "MAIN PART M.\n"
    "BEGIN\n"
    "  EXTERNAL PART Store.\n"
    "  EXTERNAL FUNCTION Weigh.\n"
    "  EXTERNAL PART Unused.\n"
    "  D : (i = 1 .. 5).\n"
    "  VARIABLE x, y, z DEFINED ON D.\n"
    "  VARIABLE s, w.\n"
    "  VARIABLE t DOUBLE.\n"
    "  VARIABLE k INTEGER.\n"
    "  FOR D ASSUME x = i.\n"
    "  k = 2.\n"
    "  COMPUTE Store(x ON D RESULT y ON D).\n"
    "  COMPUTE Store(y ON D RESULT z ON D).\n"
    "  t = Clock().\n"
    "  w = Weigh(k).\n"
    "  s = y[1] + t + w.\n"
    "  OUTPUT s.\n"
    "END PART.\n";

// An external is declared from its first call, one never called not at all.
TEST(UnitTextTest, ExternalsDeclaredFromTheirFirstCall) {
    const std::string c = Generate(kExternalSource, kTargetCSEQ);
    EXPECT_EQ(CountLines(c, "extern void Store(float *, float *);"), 1) << c;
    EXPECT_EQ(CountLines(c, "extern double Clock();"), 1) << c;
    EXPECT_EQ(CountLines(c, "extern float Weigh(int );"), 1) << c;
    EXPECT_EQ(c.find("Unused"), std::string::npos);
    EXPECT_EQ(c.find("Never"), std::string::npos);
    // Before the unit head, after its constants.
    EXPECT_LT(LineIndex(c, "extern double Clock();"), LineIndex(c, "int main(int argc, char **argv)"));
    const std::string fortran = Generate(kExternalSource, kTargetFSEQ);
    EXPECT_TRUE(HasDeclaration(fortran, "      DOUBLE PRECISION ", "Clock")) << fortran;
    EXPECT_TRUE(HasDeclaration(fortran, "      REAL ", "Weigh")) << fortran;
}

// Fortran types every FUNCTION a unit calls; C declares every unit first.
TEST(UnitTextTest, CalledFunctionsAreDeclared) {
    const char* source =
        "FUNCTION Index DOUBLE. v\n"
        "BEGIN\n"
        "  VARIABLE v.\n"
        "  Index = v.\n"
        "END PART.\n"
        "MAIN PART M.\n"
        "BEGIN\n"
        "  VARIABLE a.\n"
        "  VARIABLE b DOUBLE.\n"
        "  a = 1.\n"
        "  b = Index(a).\n"
        "  OUTPUT b.\n"
        "END PART.\n";
    const std::string fortran = Generate(source, kTargetFSEQ);
    EXPECT_TRUE(HasDeclaration(fortran, "      DOUBLE PRECISION ", "Index")) << fortran;
    const std::string c = Generate(source, kTargetCSEQ);
    EXPECT_LT(LineIndex(c, "extern double Index(float );"), LineIndex(c, "/*")) << c;
}

// The acceptance check: velixplus output for both sequential targets is taken
// by the C compiler, the C++ compiler and the Fortran compiler (clashes.hop:
// names that only the target language confuses).
struct CompilerRun {
    const char* target;
    const char* extension;
    const char* compiler;
    std::vector<std::string> options;
};

void PrintTo(const CompilerRun& c, std::ostream* out) { *out << c.compiler; }

class GeneratedCodeCompiles : public ::testing::TestWithParam<CompilerRun> {};

bool HaveProgram(const std::string& program) { return RunProcess("sh", {"-c", "command -v " + program}).exitCode == 0; }

TEST_P(GeneratedCodeCompiles, ForEverySource) {
    const CompilerRun& run = GetParam();
    if (!HaveProgram(run.compiler))
        GTEST_SKIP() << run.compiler << " is not installed";
    for (const char* name : {"decls", "config_params", "clashes"}) {
        TempDir dir;
        dir.Write(std::string(name) + ".hop", ReadGolden(std::string(name) + ".hop"));
        const ProcessResult compiled = RunOptimisedVelixplus({"-t", run.target, std::string(name) + ".hop"}, dir.Path());
        ASSERT_EQ(compiled.exitCode, 0) << compiled.both;
        std::vector<std::string> args = run.options;
        args.insert(args.end(), {"-c", std::string(name) + "." + run.extension, "-o", "unit.o"});
        const ProcessResult built = RunProcess(run.compiler, args, dir.Path());
        EXPECT_EQ(built.exitCode, 0) << name << ":\n" << built.both;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sequential, GeneratedCodeCompiles,
                         ::testing::Values(CompilerRun{"CSEQ", "cc", "gcc",
                                                       {"-x", "c", "-Werror=implicit-function-declaration",
                                                        "-Werror=array-parameter", "-Werror=incompatible-pointer-types"}},
                                           CompilerRun{"CSEQ", "cc", "g++", {"-x", "c++"}},
                                           CompilerRun{"FSEQ", "for", "gfortran", {"-x", "f77"}}),
                         [](const ::testing::TestParamInfo<CompilerRun>& info) {
                             std::string name = info.param.compiler;
                             name.erase(std::remove(name.begin(), name.end(), '+'), name.end());
                             return name + (info.param.compiler == std::string("g++") ? "pp" : "");
                         });

}  // namespace
// clang-format on
