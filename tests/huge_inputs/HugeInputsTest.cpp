// Sources at the sizes where the compiler used to fail: an object larger
// than a block of the model's arena (a name of three megabytes, a FOR clause
// of 600,001 domains), and lines of a hundred thousand statements, whose
// columns were once found by walking the line from its start for every
// object and message, which took longer than the test's time limit. Each
// must give a clear message or the right program.
#include <string>

#include <gtest/gtest.h>

#include "NestedIterations.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "basic/TargetLanguage.h"

namespace {

// Compiles `source` as big.hop in `dir` with the options.
ProcessResult Compile(const TempDir& dir, const std::string& source, const std::vector<std::string>& options) {
    dir.Write("big.hop", source);
    std::vector<std::string> args = options;
    args.push_back("big.hop");
    return RunVelixplus(args, dir.Path());
}

TEST(HugeInputs, ANameOfThreeMegabytesCompilesOnEveryTarget) {
    const std::string source = "MAIN PART " + std::string(3000000, 'P') + ".\nBEGIN\nEND PART.\n";
    for (const char* target : {"FSEQ", "CSEQ", "COPENMP", "CCUDA", "FMPI", "CMPI+OPENMP"}) {
        TempDir dir;
        const ProcessResult r = Compile(dir, source, {"-t", target});
        EXPECT_EQ(r.exitCode, 0) << target << ": " << r.err.substr(0, 2000);
    }
}

TEST(HugeInputs, AForClauseOfMoreDomainsThanABlockHoldsGetsItsMessage) {
    std::string domains = "V";
    for (int k = 1; k < 600001; ++k)
        domains += "; V";
    TempDir dir;
    const ProcessResult undeclared =
        Compile(dir, "MAIN PART M.\nBEGIN\n  VARIABLE x.\n  FOR " + domains + " ASSUME x = 1.0.\nEND PART.\n",
                {"-check-syntax"});
    EXPECT_EQ(undeclared.exitCode, 9);
    EXPECT_EQ(undeclared.err.rfind("Error: file big.hop, line 4, col 7: Undefined DOMAIN 'V'\n", 0), 0u)
        << undeclared.err.substr(0, 2000);

    const ProcessResult twice = Compile(dir,
                                        "MAIN PART M.\nBEGIN\n  V : (i = 1 .. 3).\n  VARIABLE x DEFINED ON V.\n  FOR " +
                                            domains + " ASSUME x = 1.0.\n  OUTPUT x ON V.\nEND PART.\n",
                                        {"-t", "CSEQ"});
    EXPECT_EQ(twice.exitCode, 9);
    EXPECT_NE(twice.err.find("Variable 'x' is being re-assigned"), std::string::npos) << twice.err.substr(0, 2000);
}

// The column on screen of `column` of `line`, tab stops every 8.
int VisualColumn(const std::string& line, size_t column) {
    int visual = 0;
    for (size_t i = 0; i < column; ++i)
        visual = line[i] == '\t' ? (visual / 8 + 1) * 8 : visual + 1;
    return visual;
}

// 128,000 statements on one line, a tab after each: the operators' comments
// in the program tell the columns on screen where they stand.
TEST(HugeInputs, AHundredThousandStatementsOnOneLine) {
    std::string line;
    for (int k = 0; k < 64000; ++k) {
        const std::string name = "v" + std::to_string(k);
        line += "VARIABLE " + name + ".\t" + name + " = " + std::to_string(k) + ".0.\t";
    }
    const size_t assignment = line.rfind("v63999 = ");
    // An OUTPUT stands where its variable does.
    const size_t output = line.size() + std::string("OUTPUT ").size();
    line += "OUTPUT v63999.";
    TempDir dir;
    const ProcessResult r = Compile(dir, "MAIN PART M.\nBEGIN\n" + line + "\nEND PART.\n", {"-t", "CSEQ"});
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    const std::string program = dir.Read("big.cc");
    for (const size_t start : {assignment, output}) {
        const std::string comment =
            "// Operator file: big.hop line: 3 col: " + std::to_string(VisualColumn(line, start) + 1) + "\n";
        EXPECT_NE(program.find(comment), std::string::npos) << comment;
    }
}

// A message for each of 20,000 statements on one line, after a tab each:
// every column is the one on screen.
TEST(HugeInputs, MessagesAlongALongLineShowTheirColumns) {
    std::string line;
    for (int k = 0; k < 20000; ++k)
        line += "x = .\t";
    TempDir dir;
    const ProcessResult r =
        Compile(dir, "MAIN PART M.\nBEGIN\n  VARIABLE x.\n" + line + "\nEND PART.\n", {"-check-syntax"});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.err.rfind("Error: file big.hop, line 4, col 5: Value expected\n", 0), 0u) << r.err.substr(0, 500);
    const std::string last = "Error: file big.hop, line 4, col " + std::to_string(8 * 19999 + 5) + ": Value expected\n";
    ASSERT_GE(r.err.size(), last.size());
    EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last);
}

// Iterations as deep as the compiler takes them translate on every target;
// a thousand end at the limit with its message.
TEST(HugeInputs, IterationsAtTheNestingLimit) {
    TempDir dir;
    for (int k = 0; k < kTargetCount; ++k) {
        const char* target = GetTargetInfo(static_cast<TargetLanguage>(k)).optionName;
        const ProcessResult r = Compile(dir, NestedIterations(256), {"-t", target});
        EXPECT_EQ(r.exitCode, 0) << target << ": " << r.err.substr(0, 2000);
    }
    const ProcessResult r = Compile(dir, NestedIterations(1000), {"-t", "CCUDA"});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.err, "Error: file big.hop, line " + std::to_string(2 + 1000 + 3 * 256 + 1) +
                         ", col 1: Blocks and iterations are nested too deeply: more than 256 inside each other\n");
}

}  // namespace
