// The OpenMP directive text of C and Fortran: regions opened and closed by
// the state commands, loop directives with their private and reduction
// clauses, barriers kept or dropped, NOWAIT on the Fortran end lines, and
// long Fortran directives continued on "!$OMP&" lines.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CodegenTestSupport.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"
#include "model/Formula.h"

namespace {

IndexBounds Loop(const std::string& name) {
    IndexBounds bounds;
    bounds.SetName(name);
    bounds.SetLower(1);
    bounds.SetUpper(8);
    return bounds;
}

// The lines after the generator's own head (comment and includes).
template <typename Generator>
std::vector<std::string> DirectiveText(const std::function<void(CodeGenerator&)>& add) {
    Replayed<Generator> generator;
    add(generator);
    generator.ReplayCommands();
    const std::vector<std::string> lines = generator.GetLines();
    std::vector<std::string> body;
    for (const std::string& line : lines)
        if (line.rfind("//", 0) != 0 && line.rfind("#include", 0) != 0 && line.rfind("C ", 0) != 0 && !line.empty())
            body.push_back(line);
    return body;
}

// Ensure parallel, a loop, one statement run once, another loop, the end of
// the region: one region, a block for one thread between the loops, the
// first loop without barrier, the block with the barrier the next group asks
// (a master region and a barrier).
void TwoLoopsAroundAStatement(CodeGenerator& g) {
    g.AddOpenMP_EnsureParallel();
    g.AddOpenMP_Do({"j"}, "", kReductionSum);
    g.AddFor("i", Loop("i"), "");
    g.AddAssignment("a", "1");
    g.AddEndFor();
    g.AddOpenMP_EndDo();
    g.AddOpenMP_EnsureNotParallelOrSingle();
    g.AddAssignment("s", "2");
    g.AddOpenMP_SetWait();
    g.AddOpenMP_EnsureParallel();
    g.AddOpenMP_Do({}, "Total", kReductionMax);
    g.AddFor("i", Loop("i"), "");
    g.AddAssignment("b", "3");
    g.AddEndFor();
    g.AddOpenMP_EndDo();
    g.AddOpenMP_EnsureNotParallel();
}

TEST(OpenMPDirectiveText, CRegionsAreBlocksAndLoopsGetTheirClauses) {
    const std::vector<std::string> expected{
        "#pragma omp parallel",
        "{",
        "\t#pragma omp for private(j) nowait",
        "\tfor(i = 1; i <= 8; i++)",
        "\t{",
        "\t\ta = 1;",
        "\t}",
        "\t#pragma omp master",
        "\t{",
        "\t\ts = 2;",
        "\t}",
        "\t#pragma omp barrier",
        "\t#pragma omp for reduction(max: Total)",
        "\tfor(i = 1; i <= 8; i++)",
        "\t{",
        "\t\tb = 3;",
        "\t}",
        "}",
    };
    EXPECT_EQ(DirectiveText<CodeGeneratorCOpenMP>(TwoLoopsAroundAStatement), expected);
}

TEST(OpenMPDirectiveText, FortranPutsNowaitOnTheEndLines) {
    const std::vector<std::string> expected{
        "!$OMP PARALLEL",
        "!$OMP DO PRIVATE(j)",
        "      DO i = 1, 8",
        "      a = 1",
        "      ENDDO",
        "!$OMP END DO NOWAIT",
        "!$OMP MASTER",
        "      s = 2",
        "!$OMP END MASTER",
        "!$OMP BARRIER",
        "!$OMP DO REDUCTION(MAX: Total)",
        "      DO i = 1, 8",
        "      b = 3",
        "      ENDDO",
        "!$OMP END DO",
        "!$OMP END PARALLEL",
    };
    EXPECT_EQ(DirectiveText<CodeGeneratorFOpenMP>(TwoLoopsAroundAStatement), expected);
}

// A single region that waits runs on the master thread, followed by a
// barrier; one with private names (a master region takes no clause) or
// without a barrier stays a single region.
TEST(OpenMPDirectiveText, ASingleThatWaitsIsAMasterRegionAndABarrier) {
    struct Case {
        const char* privateName;  // null: none
        bool wait;
        std::vector<std::string> c;
        std::vector<std::string> fortran;
    };
    const std::vector<Case> cases{
        {nullptr,
         true,
         {"\t#pragma omp master", "\t{", "\t\ts = 2;", "\t}", "\t#pragma omp barrier"},
         {"!$OMP MASTER", "      s = 2", "!$OMP END MASTER", "!$OMP BARRIER"}},
        {nullptr,
         false,
         {"\t#pragma omp single nowait", "\t{", "\t\ts = 2;", "\t}"},
         {"!$OMP SINGLE", "      s = 2", "!$OMP END SINGLE NOWAIT"}},
        {"i",
         true,
         {"\t#pragma omp single private(i)", "\t{", "\t\ts = 2;", "\t}"},
         {"!$OMP SINGLE PRIVATE(i)", "      s = 2", "!$OMP END SINGLE"}},
        {"i",
         false,
         {"\t#pragma omp single private(i) nowait", "\t{", "\t\ts = 2;", "\t}"},
         {"!$OMP SINGLE PRIVATE(i)", "      s = 2", "!$OMP END SINGLE NOWAIT"}},
    };
    for (const Case& c : cases) {
        const auto single = [&c](CodeGenerator& g) {
            g.AddOpenMP_EnsureParallel();
            g.AddOpenMP_EnsureNotParallelOrSingle();
            if (c.privateName)
                g.AddOpenMP_AddLocalPrivateVar(c.privateName);
            g.AddAssignment("s", "2");
            if (c.wait)
                g.AddOpenMP_SetWait();
            g.AddOpenMP_EnsureNotParallel();
        };
        std::vector<std::string> expectedC{"#pragma omp parallel", "{"};
        expectedC.insert(expectedC.end(), c.c.begin(), c.c.end());
        expectedC.push_back("}");
        std::vector<std::string> expectedF{"!$OMP PARALLEL"};
        expectedF.insert(expectedF.end(), c.fortran.begin(), c.fortran.end());
        expectedF.push_back("!$OMP END PARALLEL");
        const std::string label =
            std::string(c.privateName ? "private i" : "no private names") + (c.wait ? ", waits" : ", no barrier");
        EXPECT_EQ(DirectiveText<CodeGeneratorCOpenMP>(single), expectedC) << label;
        EXPECT_EQ(DirectiveText<CodeGeneratorFOpenMP>(single), expectedF) << label;
    }
}

TEST(OpenMPDirectiveText, ReductionFollowsPrivateAfterAComma) {
    const auto loop = [](CodeGenerator& g) {
        g.AddOpenMP_EnsureParallel();
        g.AddOpenMP_Do({"i", "j"}, "s", kReductionSum);
        g.AddOpenMP_EndDo();
        g.AddOpenMP_AddPrivateVar("p");
        g.AddOpenMP_AddPrivateVar("p");
        g.AddOpenMP_Critical();
        g.AddOpenMP_EndCritical();
        g.AddOpenMP_EnsureNotParallel();
    };
    EXPECT_EQ(DirectiveText<CodeGeneratorCOpenMP>(loop),
              (std::vector<std::string>{"#pragma omp parallel private(p)", "{",
                                        "\t#pragma omp for private(i, j), reduction(+: s)", "\t#pragma omp critical",
                                        "\t{", "\t}", "}"}));
    EXPECT_EQ(DirectiveText<CodeGeneratorFOpenMP>(loop),
              (std::vector<std::string>{"!$OMP PARALLEL PRIVATE(p)", "!$OMP DO PRIVATE(i, j), REDUCTION(+: s)",
                                        "!$OMP END DO", "!$OMP CRITICAL", "!$OMP END CRITICAL", "!$OMP END PARALLEL"}));
}

TEST(OpenMPDirectiveText, LongFortranDirectivesContinueWithinColumn72) {
    TextList names;
    for (int k = 0; k < 12; ++k)
        names.push_back("LoopIndex" + std::to_string(k));
    const std::vector<std::string> lines = DirectiveText<CodeGeneratorFOpenMP>([&](CodeGenerator& g) {
        g.AddOpenMP_EnsureParallel();
        g.AddOpenMP_Do(names, "Total", kReductionMin);
        g.AddOpenMP_EndDo();
        g.AddOpenMP_EnsureNotParallel();
    });
    std::string joined;
    size_t directiveLines = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 72u) << line;
        if (line.rfind("!$OMP DO", 0) == 0 || line.rfind("!$OMP&", 0) == 0) {
            ++directiveLines;
            joined += line.substr(line.rfind("!$OMP DO", 0) == 0 ? 5 : 6);
        }
    }
    EXPECT_GE(directiveLines, 3u);
    // No name is split: the pieces give the clause back as written.
    std::string clause = " DO PRIVATE(";
    for (size_t k = 0; k < names.size(); ++k)
        clause += (k ? ", " : "") + names[k];
    EXPECT_EQ(joined, clause + "), REDUCTION(MIN: Total)");
}

// Without the OpenMP variant the same commands give the sequential text.
TEST(OpenMPDirectiveText, PlainGeneratorsWriteNoDirectives) {
    for (const std::string& line : DirectiveText<CodeGeneratorC>(TwoLoopsAroundAStatement))
        EXPECT_EQ(line.find("pragma"), std::string::npos) << line;
    for (const std::string& line : DirectiveText<CodeGeneratorF>(TwoLoopsAroundAStatement))
        EXPECT_NE(line.rfind("!$OMP", 0), 0u) << line;
}

}  // namespace
