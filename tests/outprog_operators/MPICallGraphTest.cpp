// The MPI targets refuse call graphs that no program can run, and say when
// one runs only with the configurator's dispatch: a DISTRIBUTION part called
// where all processes run already would wait for a wake-up that the root
// alone sends (an error, no output); called by the root alone it needs the
// dispatch (a warning, the file compiles). Every process reads the input of
// units that the dispatch brings them to, so such a unit may not read a file
// that the program writes; where all of them run from the start, the root
// reads for all. A dispatched part's parameters are copied to every process,
// sized at run time too: the root passes the values first. The sequential
// targets ignore all of this.
#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

const char* const kScale =
    "PART Scale. x RESULT y\n"
    "BEGIN\n"
    "  DISTRIBUTION INDEX i = 2.\n"
    "  D : (i = 1 .. 4).\n"
    "  VARIABLE x, y DEFINED ON D.\n"
    "  FOR D ASSUME y = x * 3.0.\n"
    "END PART.\n";

const char* const kRelay =
    "PART Relay. x RESULT y\n"
    "BEGIN\n"
    "  D : (i = 1 .. 4).\n"
    "  VARIABLE x, y DEFINED ON D.\n"
    "  COMPUTE Scale(x ON D RESULT y ON D).\n"
    "END PART.\n";

std::string Main(const std::string& distribution, const std::string& call) {
    return "MAIN PART M.\n"
           "BEGIN\n" +
           distribution +
           "  D : (i = 1 .. 4).\n"
           "  VARIABLE a, b DEFINED ON D.\n"
           "  FOR D ASSUME a = i.\n"
           "  COMPUTE " +
           call +
           "(a ON D RESULT b ON D).\n"
           "  OUTPUT b ON D.\n"
           "END PART.\n";
}

struct GraphCase {
    const char* name;
    std::string source;
    // The message on the standard error stream, empty for none.
    std::string message;
    bool fails;
};

void PrintTo(const GraphCase& c, std::ostream* out) { *out << c.name; }

const std::string kWakeUp =
    "DISTRIBUTION part 'Scale' is called where all processes run already: its wake-up would "
    "be sent by the root process and received by none";
const std::string kDispatch =
    "DISTRIBUTION part 'Scale' is called by the root process alone: the other processes run "
    "it only through the dispatch that the configurator completes";

const GraphCase kCases[] = {
    {"RootCallsDistribution", std::string(kScale) + Main("", "Scale"),
     "Warning: file g.hop, line 13, col 11: " + kDispatch, false},
    {"RootCallsThroughAPart", std::string(kScale) + kRelay + Main("", "Relay"),
     "Warning: file g.hop, line 12, col 11: " + kDispatch, false},
    // In a file of its own, a part's callers may run on the root alone:
    // its call of a DISTRIBUTION part needs the dispatch.
    {"PartOfAFileWithoutMainCallsDistribution", std::string(kScale) + kRelay,
     "Warning: file g.hop, line 12, col 11: " + kDispatch, false},
    {"DistributionCallsDistribution", std::string(kScale) + Main("  DISTRIBUTION INDEX i = 2.\n", "Scale"),
     "Error: file g.hop, line 14, col 11: " + kWakeUp, true},
    {"DistributionCallsThroughAPart", std::string(kScale) + kRelay + Main("  DISTRIBUTION INDEX i = 2.\n", "Relay"),
     "Error: file g.hop, line 12, col 11: " + kWakeUp, true},
    {"DistributedMainCallsDistribution", std::string(kScale) + Main("  DISTRIBUTED INDEX i = 2.\n", "Scale"),
     "Error: file g.hop, line 14, col 11: " + kWakeUp, true},
    // A part that holds its variables whole: every process reads the file.
    {"SharedInputOfAWrittenFile",
     "PART Scale. x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 4).\n"
     "  VARIABLE x, y, z DEFINED ON D.\n"
     "  FOR D ASSUME z = x - SUM((D) x).\n"
     "  OUTPUT z (FILE = 'a.txt') ON D.\n"
     "  INPUT y (FILE = 'a.txt') ON D.\n"
     "END PART.\n" +
         Main("", "Scale"),
     "Error: file g.hop, line 8, col 9: This constuction is not supported for current output language", true},
    // One that holds blocks: the root reads the file for all, after it
    // wrote it.
    {"SharedInputOfAWrittenFileInBlocks",
     "PART Scale. x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 4).\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  OUTPUT x (FILE = 'a.txt') ON D.\n"
     "  INPUT y (FILE = 'a.txt') ON D.\n"
     "END PART.\n" +
         Main("", "Scale"),
     "Warning: file g.hop, line 14, col 11: " + kDispatch, false},
    // The other processes hold copies of a dispatched part's parameters,
    // whose size they learn from the root's values.
    {"DispatchedPartSizedAtRunTime",
     "PART Scale. n, x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  VARIABLE n INTEGER.\n"
     "  D : (i = 1 .. n).\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR D ASSUME y = x * 3.0.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  D : (i = 1 .. 4).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i.\n"
     "  COMPUTE Scale(4, a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     "Warning: file g.hop, line 14, col 11: " + kDispatch, false},
    {"RootReadsAWrittenFileForAllProcesses",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 4).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i.\n"
     "  OUTPUT a (FILE = 'a.txt') ON D.\n"
     "  INPUT b (FILE = 'a.txt') ON D.\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     "", false},
    {"RootReadsAWrittenFile",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  D : (i = 1 .. 4).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i.\n"
     "  OUTPUT a (FILE = 'a.txt') ON D.\n"
     "  INPUT b (FILE = 'a.txt') ON D.\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     "", false},
};

class MPICallGraph : public ::testing::TestWithParam<GraphCase> {};

TEST_P(MPICallGraph, MessagesAndOutput) {
    const GraphCase& c = GetParam();
    TempDir dir;
    dir.Write("g.hop", c.source);
    for (const auto& [target, output] :
         {std::pair{"CMPI", "g.cc"}, std::pair{"FMPI", "g.fmp"}, std::pair{"CMPI+OPENMP+CUDA", "g.cc"}}) {
        const ProcessResult result = RunOptimisedVelixplus({"-t", target, "g.hop"}, dir.Path());
        EXPECT_EQ(result.exitCode, c.fails ? 9 : 0) << target << "\n" << result.both;
        EXPECT_EQ(dir.Exists(output), !c.fails) << target;
        if (c.message.empty())
            EXPECT_EQ(result.err, "") << target;
        else
            EXPECT_NE(result.err.find(c.message), std::string::npos) << target << "\n" << result.both;
        std::remove(dir.File(output).c_str());
    }
    // Without MPI nothing of this matters.
    const ProcessResult sequential = RunOptimisedVelixplus({"-t", "CSEQ", "g.hop"}, dir.Path());
    EXPECT_EQ(sequential.exitCode, 0) << sequential.both;
    EXPECT_EQ(sequential.err.find("DISTRIBUTION part"), std::string::npos) << sequential.both;
}

INSTANTIATE_TEST_SUITE_P(Graphs, MPICallGraph, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GraphCase>& info) { return info.param.name; });

}  // namespace
