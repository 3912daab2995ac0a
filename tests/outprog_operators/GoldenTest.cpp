// The C and Fortran text of small programs, compared with the golden texts
// beside their sources under golden/ and run/: NAME.c for CSEQ, NAME.f for
// FSEQ (VELIX_UPDATE_GOLDEN=1 writes them anew). They cover loops and
// subscripts, conditional couples, reductions, argument copies, iterations
// with their shadow copies and labels, and dynamic allocation; NAME.omp.cc
// and NAME.omp.for show where COPENMP and FOPENMP place their directives (one
// region around a parallel-body iteration with work-shared sweeps and its
// exit test read after a barrier, shared and private reductions, calls kept
// out of regions, releases on one thread); NAME.mpi.cc and NAME.mpi.fmp
// show the prologue, dispatch and epilogue of CMPI and FMPI units, and the
// configuration lines of units that hold blocks; NAME.mpiomp.cc and
// NAME.mpiomp.fmp the regions of CMPI+OPENMP and FMPI+OPENMP.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseNames.h"
#include "GoldenFile.h"
#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

struct Target {
    const char* name;
    const char* golden;  // the golden text's suffix
    const char* output;  // the extension of the file velixplus writes
};

const Target kTargets[] = {{"CSEQ", ".c", ".cc"},
                           {"FSEQ", ".f", ".for"},
                           {"COPENMP", ".omp.cc", ".cc"},
                           {"FOPENMP", ".omp.for", ".for"},
                           {"CMPI", ".mpi.cc", ".cc"},
                           {"FMPI", ".mpi.fmp", ".fmp"},
                           {"CMPI+OPENMP", ".mpiomp.cc", ".cc"},
                           {"FMPI+OPENMP", ".mpiomp.fmp", ".fmp"},
                           {"CCUDA", ".cuda.cu", ".cu"}};

struct GoldenCase {
    std::string folder;  // below tests/
    std::string name;    // the source NAME.hop
    Target target;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name << " " << c.target.name; }

// Every source with a golden text for a target, once for that target.
std::vector<GoldenCase> Cases() {
    std::vector<GoldenCase> cases;
    for (const char* folder : {"outprog_operators/golden", "outprog_operators/run"}) {
        for (const std::string& name : golden::Sources(folder)) {
            for (const Target& target : kTargets) {
                if (golden::GoldenExists(std::string(folder) + "/" + name + target.golden))
                    cases.push_back({folder, name, target});
            }
        }
    }
    return cases;
}

class OperatorGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(OperatorGolden, GeneratedTextMatchesTheGoldenFile) {
    const GoldenCase& c = GetParam();
    TempDir dir;
    dir.Write(c.name + ".hop", golden::ReadGolden(c.folder + "/" + c.name + ".hop"));
    std::vector<std::string> arguments = {"-t", c.target.name};
    // The allocation program is about dynamic arrays.
    if (c.name == "dynalloc")
        arguments.push_back("-dyn-alloc");
    arguments.push_back(c.name + ".hop");
    const ProcessResult result = RunOptimisedVelixplus(arguments, dir.Path());
    ASSERT_EQ(result.exitCode, 0) << result.both;
    const std::string text = dir.Read(c.name + c.target.output);
    EXPECT_TRUE(golden::MatchesGolden(text, c.folder + "/" + c.name + c.target.golden));
}

INSTANTIATE_TEST_SUITE_P(Programs, OperatorGolden, ::testing::ValuesIn(Cases()), PrintedCaseName());

// A golden text without its source would never be compared.
TEST(OperatorGoldenFiles, EveryOneLiesBesideItsSource) {
    for (const char* folder : {"outprog_operators/golden", "outprog_operators/run"}) {
        for (const Target& target : kTargets) {
            for (const std::string& name : golden::Sources(folder, target.golden))
                EXPECT_TRUE(golden::GoldenExists(std::string(folder) + "/" + name + ".hop")) << folder << "/" << name;
        }
    }
}

}  // namespace
