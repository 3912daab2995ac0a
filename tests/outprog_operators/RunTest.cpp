// Generated programs compiled with gcc and gfortran and run: the numbers
// they print are compared with values worked out by hand (or, for the
// relaxation, by a few lines of C++ here), and the C and Fortran programs
// must agree, with and without dynamic allocation.
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

using Values = std::map<std::string, std::vector<double>>;

std::string ReadSource(const std::string& name) { return golden::ReadGolden("outprog_operators/run/" + name + ".hop"); }

// "name=" starts the values of that name; every number after it belongs to it.
Values ParseOutput(const std::string& output) {
    Values values;
    std::istringstream in(output);
    std::string token;
    std::string current;
    while (in >> token) {
        const size_t equals = token.find('=');
        if (equals != std::string::npos) {
            current = token.substr(0, equals);
            values[current];
            token = token.substr(equals + 1);
            if (token.empty())
                continue;
        }
        char* end = nullptr;
        const double number = std::strtod(token.c_str(), &end);
        if (end && *end == '\0' && !current.empty())
            values[current].push_back(number);
    }
    return values;
}

struct RunTarget {
    const char* name;
    const char* target;
    bool dynAlloc;
    const char* extension;
    const char* compiler;
};

// clang-format off
const RunTarget kRunTargets[] = {
    {"C", "CSEQ", false, ".cc", "gcc"},
    {"Fortran", "FSEQ", false, ".for", "gfortran"},
    {"CDynAlloc", "CSEQ", true, ".cc", "gcc"},
    {"FortranDynAlloc", "FSEQ", true, ".for", "gfortran"},
};
// clang-format on

struct Program {
    const char* name;
    Values expected;
    // The content of velix.dat, when the program reads it.
    std::string data = {};
    // Files the program writes, read after the standard output.
    std::vector<std::string> files = {};
};

void PrintTo(const Program& c, std::ostream* out) { *out << c.name; }

// Translates, compiles and runs the program; the values it prints or writes.
Values RunProgram(const Program& program, const RunTarget& target) {
    const std::string name = program.name;
    TempDir dir;
    dir.Write(name + ".hop", ReadSource(name));
    if (!program.data.empty())
        dir.Write("velix.dat", program.data);
    std::vector<std::string> arguments = {"-t", target.target};
    if (target.dynAlloc)
        arguments.push_back("-dyn-alloc");
    arguments.push_back(name + ".hop");
    const ProcessResult translated = RunOptimisedVelixplus(arguments, dir.Path());
    EXPECT_EQ(translated.exitCode, 0) << translated.both;
    std::vector<std::string> compile = {"-o", "program", name + target.extension};
    if (std::string(target.compiler) == "gcc") {
        compile.insert(compile.begin(), {"-x", "c", "-O1", "-Wall", "-Wno-unused-value", "-Wno-unused-variable"});
        compile.push_back("-lm");
    }
    const ProcessResult compiled = RunProcess(target.compiler, compile, dir.Path());
    EXPECT_EQ(compiled.exitCode, 0) << compiled.both << "\n" << dir.Read(name + target.extension);
    if (compiled.exitCode != 0)
        return {};
    const ProcessResult run = RunProcess(dir.File("program"), {}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.both;
    std::string output = run.out;
    for (const std::string& file : program.files) {
        EXPECT_TRUE(dir.Exists(file)) << file;
        output += "\n" + (dir.Exists(file) ? dir.Read(file) : std::string());
    }
    return ParseOutput(output);
}

void ExpectValues(const Values& actual, const Values& expected, const std::string& where) {
    for (const auto& [name, numbers] : expected) {
        auto found = actual.find(name);
        ASSERT_NE(found, actual.end()) << where << ": no value printed for " << name;
        ASSERT_EQ(found->second.size(), numbers.size()) << where << ": " << name;
        for (size_t k = 0; k < numbers.size(); ++k)
            EXPECT_NEAR(found->second[k], numbers[k], 1e-3 * (1.0 + std::fabs(numbers[k])))
                << where << ": " << name << " value " << k + 1;
    }
}

// The relaxation of relax.hop done directly.
Values RelaxationByHand() {
    constexpr int n = 6;
    double u[n + 1][n + 1] = {};
    for (int j = 1; j <= n; ++j) {
        u[1][j] = 100.0;
        u[n][j] = 0.0;
    }
    for (int i = 2; i < n; ++i) {
        u[i][1] = 50.0 - i;
        u[i][n] = 20.0 + i * n;
    }
    int steps = 0;
    for (;;) {
        double next[n + 1][n + 1];
        std::copy(&u[0][0], &u[0][0] + (n + 1) * (n + 1), &next[0][0]);
        double change = 0.0;
        for (int i = 2; i < n; ++i)
            for (int j = 2; j < n; ++j) {
                next[i][j] = (u[i - 1][j] + u[i + 1][j] + u[i][j - 1] + u[i][j + 1]) * 0.25;
                change = std::max(change, std::fabs(next[i][j] - u[i][j]));
            }
        std::copy(&next[0][0], &next[0][0] + (n + 1) * (n + 1), &u[0][0]);
        ++steps;
        if (steps >= 500 || change < 1e-2)
            break;
    }
    Values values{{"steps", {double(steps)}}, {"u", {}}};
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            values["u"].push_back(u[i][j]);
    return values;
}

std::vector<Program> Programs() {
    return {
        // x = i*i - 6i: -5 -8 -9 -8 -5 0 7 16; Tail is i > 5, Head the rest.
        {"minmax",
         {{"lowTail", {0}},
          {"highHead", {-5}},
          {"highPos", {16}},
          {"lowNonPos", {-9}},
          {"sumTail", {23}},
          {"countTail", {3}},
          {"y", {5, 8, 9, 8, 5, 0, 14, 32}}}},
        // a = 7, b = 5, c = 2.
        {"intexpr",
         {{"prodQuot", {14}},
          {"squareProd", {1225}},
          {"diffDiff", {4}},
          {"modSum", {2}},
          {"powDiff", {32}},
          {"negProd", {-4}},
          {"r", {0.125}}}},
        // Seven doublings in each call.
        {"twice", {{"na", {7}}, {"nb", {7}}, {"a", {128}}, {"b", {384}}}},
        {"relax", RelaxationByHand()},
        // y = 2x + i on the upper half (x = 5..8), -g below.
        {"subarray", {{"h", {-1, -2, -3, -4, 11, 14, 17, 20}}}},
        // The inner iteration adds the outer step three times: 3 * (1+2+3+4).
        {"nested", {{"total", {30}}}},
        // The upper half of w comes from the file, the lower half is i; y = 2w.
        {"inout", {{"factor", {2}}, {"y", {2, 4, 6, 3, 5, 7}}}, "   2.000\n   1.500   2.500   3.500\n", {"out.txt"}},
        {"clash", {{"x", {2, 4, 6}}}},
        // The sum of the exit test is computed in the sweep.
        {"linesum", {{"steps", {4}}, {"x", {0.0625, 0.125, 0.1875, 0.25, 0.3125}}}},
        // Each of the three calls adds its line to the file.
        {"appends", {{"v", {1, 2, 3}}}, "", {"log.txt"}},
        // a = i: b = i**3 + 1, s = 1 + 8 + 27 + 64.
        {"function", {{"b", {2, 9, 28, 65}}, {"s", {100}}}},
        {"blocks", {{"t", {2}}, {"u", {3}}}},
        // x = 10i + j on 2 x 3 points.
        {"runtime", {{"a", {11, 12, 13, 21, 22, 23}}}},
        // a = 10i + j, g = 100k + 10i + j on n = 3, m = 2. Row 3 is row 1 of
        // Scale's copy: 2a + 10 + j. Ramp's copy starts at row and column 2:
        // 100(i - 1) + j - 1. Column 2 of g is column 1 of Shift's copy:
        // g + 1000k - 7i + 1.
        {"subgrid",
         {{"b", {11, 12, 21, 22, 73, 76}},
          {"d", {0, 0, -1, 101, -1, 201}},
          {"h", {111, 1106, 121, 1109, 131, 1112, 211, 2206, 221, 2209, 231, 2212}}}},
    };
}

class RunTest : public ::testing::TestWithParam<Program> {};

TEST_P(RunTest, CAndFortranPrintTheValuesWorkedOutByHand) {
    const Program& program = GetParam();
    std::map<std::string, Values> results;
    for (const RunTarget& target : kRunTargets) {
        results[target.name] = RunProgram(program, target);
        ExpectValues(results[target.name], program.expected, target.name);
    }
    EXPECT_EQ(results["C"], results["Fortran"]);
    EXPECT_EQ(results["C"], results["CDynAlloc"]);
    EXPECT_EQ(results["Fortran"], results["FortranDynAlloc"]);
}

INSTANTIATE_TEST_SUITE_P(Programs, RunTest, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
