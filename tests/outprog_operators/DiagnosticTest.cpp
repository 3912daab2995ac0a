// The diagnostics of operator generation: a local array on a domain sized at
// run time has no size to declare, and calls of one callee that no one routine
// of the output language takes; either fails the file without output.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "basic/TargetLanguage.h"

namespace {

// Writes small sources into a temporary directory, runs the translator on them and checks the exit
// code, the error text and whether an output file appeared. A refused source gives exit code 9 and
// no output; accepted output goes on to gcc, g++ or gfortran, and one test also runs the program
// that was built. The parameterised tests paste the calls of one table row into a fixed source and
// pass it to CheckCallPair, which follows the same chain for CSEQ and FSEQ.
TEST(OperatorDiagnostic, ALocalArrayOnARunTimeDomainCannotBeCalculated) {
    TempDir dir;
    dir.Write("rt.hop",
              "PART Fill. n RESULT x\n"
              "BEGIN\n"
              "  VARIABLE n INTEGER.\n"
              "  D : (i = 1 .. n).\n"
              "  VARIABLE x, y DEFINED ON D.\n"
              "  FOR D ASSUME y = i.\n"
              "  FOR D ASSUME x = y * 2.\n"
              "END PART.\n"
              "MAIN PART M.\n"
              "BEGIN\n"
              "  E : (i = 1 .. 5).\n"
              "  VARIABLE a DEFINED ON E.\n"
              "  COMPUTE Fill(5 RESULT a ON E).\n"
              "  OUTPUT a ON E.\n"
              "END PART.\n");
    // Both targets share the directory, which works because neither run may leave an output file
    // behind for the other to find.
    for (const char* target : {"CSEQ", "FSEQ"}) {
        const ProcessResult result = RunVelixplus({"-t", target, "rt.hop"}, dir.Path());
        EXPECT_EQ(result.exitCode, 9) << target;
        // The position is that of y in its declaration, not of the FOR that assigns it. x lies on
        // the same domain D but is a RESULT parameter, so only the local y is reported.
        EXPECT_NE(result.err.find("Error: file rt.hop, line 5, col 15: Variable 'y' can't be calculated on 'D' domain"),
                  std::string::npos)
            << result.both;
        // The verdict goes to standard output, while the diagnostic itself goes to the error
        // stream.
        EXPECT_NE(result.out.find("FAIL"), std::string::npos) << result.both;
        EXPECT_FALSE(dir.Exists("rt.cc") || dir.Exists("rt.for")) << target;
    }
}

// A domain of more than 2^31 points: the C loop runs over the index's own
// values instead of a zero-based count that would wrap, and both languages
// count the same points.
TEST(WideDomain, LoopsOverMoreThanTwoToThe31PointsCountInBothLanguages) {
    TempDir dir;
    // D has 2200000001 points, more than the 2147483647 a 32-bit signed count can hold, although
    // each value of i fits. Far keeps the three points above 1099999997, and subtracting
    // 1100000000 before summing keeps the total small as well.
    dir.Write("wide.hop",
              "MAIN PART Wide.\n"
              "BEGIN\n"
              "  D : (i = -1100000000 .. 1100000000).\n"
              "  Far, Near : D / i > 1099999997.\n"
              "  VARIABLE m INTEGER.\n"
              "  m = SUM((Far) i - 1100000000).\n"
              "  OUTPUT m (I12).\n"
              "END PART.\n");
    struct Target {
        const char* name;
        const char* output;
        const char* compiler;
        std::vector<std::string> options;
    };
    // The -x option sets the language explicitly; by its .cc ending gcc would take the first file
    // as C++. Both are optimised builds, where an overflowing int counter in C would be undefined
    // behaviour and need not simply wrap.
    const Target targets[] = {{"CSEQ", "wide.cc", "gcc", {"-x", "c", "-O2"}},
                              {"FSEQ", "wide.for", "gfortran", {"-x", "f77", "-O2"}}};
    for (const Target& target : targets) {
        const ProcessResult translated = RunVelixplus({"-t", target.name, "wide.hop"}, dir.Path());
        // The assertions here and after the compiler have to stop the test: both targets build a
        // program called wide, so going on after a failed Fortran build would run the C program
        // again and could pass.
        ASSERT_EQ(translated.exitCode, 0) << translated.both;
        std::vector<std::string> options = target.options;
        options.insert(options.end(), {"-o", "wide", target.output});
        const ProcessResult compiled = RunProcess(target.compiler, options, dir.Path());
        ASSERT_EQ(compiled.exitCode, 0) << compiled.both;
        const ProcessResult run = RunProcess(dir.File("wide"), {}, dir.Path());
        // The terms are -2, -1 and 0, which add up to -3. Format I12 right-aligns that in twelve
        // characters, hence the ten blanks after the equals sign in the expected text.
        EXPECT_EQ(run.exitCode, 0) << target.name;
        // i = 1099999998, 1099999999 and 1100000000.
        EXPECT_NE(run.out.find("m=          -3"), std::string::npos) << target.name << run.both;
    }
}

// No loop variable passes the largest INTEGER: a loop up to it cannot end.
// Every target says so once for the index, however many loops meet it.
TEST(WideDomain, AnIndexUpToTheLargestIntegerFails) {
    TempDir dir;
    // i starts seven below 2147483647, so the domain has only eight points and its size is no
    // problem; the upper bound alone causes the failure. The sum, the FOR and the OUTPUT of b all
    // need to go over D, which gives the message three chances to be repeated.
    dir.Write("top.hop",
              "MAIN PART Top.\n"
              "BEGIN\n"
              "  D : (i = 2147483640 .. 2147483647).\n"
              "  VARIABLE k INTEGER.\n"
              "  VARIABLE b DEFINED ON D INTEGER.\n"
              "  k = SUM((D) 1).\n"
              "  FOR D ASSUME b = i - 2147483640.\n"
              "  OUTPUT k (I12).\n"
              "  OUTPUT b (I4) ON D.\n"
              "END PART.\n");
    // Goes through the target table by number, so a target added to the enumeration is covered
    // without a change here.
    for (int k = 0; k < kTargetCount; ++k) {
        const char* target = GetTargetInfo(static_cast<TargetLanguage>(k)).optionName;
        const ProcessResult result = RunVelixplus({"-t", target, "top.hop"}, dir.Path());
        EXPECT_EQ(result.exitCode, 9) << target << result.both;
        // Compares the whole error stream rather than searching in it, so a second copy of the
        // message or any further warning fails the test. Column 8 is the i inside the parentheses
        // of D.
        EXPECT_EQ(result.err,
                  "Error: file top.hop, line 3, col 8: Index 'i' runs up to the largest INTEGER, where no loop can "
                  "end\n")
            << target;
        // Every ending is looked for after each target, so output written under another target's
        // ending is noticed too.
        for (const char* output : {"top.cc", "top.for", "top.fmp", "top.cu"})
            EXPECT_FALSE(dir.Exists(output)) << target << " " << output;
    }
}

// Two calls of one external part that differ in one argument: the warning
// of the call comparison always, an error where the output language cannot
// write both as calls of one routine, else output that compiles. The same
// for a call of a part of the file against its formal parameters.
struct CallPair {
    const char* name;
    // Complete source lines with their own line ends, pasted unchanged between other statements.
    // They may use only names that the surrounding source declares, and those differ between the
    // two suites below.
    const char* calls;
    // The two languages are judged separately. Ext(s) and Ext(n) pass a REAL and an INTEGER, which
    // is expected to fail in Fortran only; rows of 2 against rows of 4, as with g and h, are
    // expected to fail in C only.
    bool cFails;
    bool fortranFails;
    // Rows with two calls of Ext leave this at true. Rows with a single call set it to false,
    // because there is no second call to compare with, even where the call is refused against
    // formal parameters.
    bool warns = true;
};

// GoogleTest finds this overload through the namespace of CallPair and shows the row's name in
// messages instead of the bytes of the struct.
void PrintTo(const CallPair& c, std::ostream* out) { *out << c.name; }

// Compiles a source holding the pair's calls on CSEQ and FSEQ.
void CheckCallPair(const CallPair& pair, const std::string& source) {
    TempDir dir;
    dir.Write("calls.hop", source);
    struct Target {
        const char* name;
        bool fails;
        const char* output;
        std::vector<std::vector<std::string>> compilers;
    };
    // The C output must pass both as C and as C++. The -Werror options turn mismatched pointers
    // and mixed integers and pointers into errors, so a wrong prototype cannot slip through as a
    // mere warning. Syntax checking is enough, since nothing is linked and Ext has no definition.
    const Target targets[] = {
        {"CSEQ",
         pair.cFails,
         "calls.cc",
         {{"gcc", "-x", "c", "-fsyntax-only", "-Werror=incompatible-pointer-types", "-Werror=int-conversion"},
          {"g++", "-x", "c++", "-fsyntax-only"}}},
        {"FSEQ", pair.fortranFails, "calls.for", {{"gfortran", "-x", "f77", "-fsyntax-only"}}},
    };
    for (const Target& target : targets) {
        const ProcessResult result = RunVelixplus({"-t", target.name, "calls.hop"}, dir.Path());
        // Differences are reported in two wordings, one for the arguments of a call and one for
        // their number; either counts as the warning.
        const bool warned = result.err.find(": Part call ") != std::string::npos ||
                            result.err.find(" called with different number of") != std::string::npos;
        // Checked before the branch on failure, so the warning is required of both targets,
        // including one that then refuses the source.
        EXPECT_EQ(warned, pair.warns) << target.name << result.both;
        const bool error =
            result.err.find("This constuction is not supported for current output language") != std::string::npos;
        // Compared in both directions: a missing error fails the test just as an unexpected one
        // does.
        EXPECT_EQ(error, target.fails) << target.name << "\n" << result.both;
        if (target.fails) {
            EXPECT_EQ(result.exitCode, 9) << target.name;
            EXPECT_FALSE(dir.Exists(target.output)) << target.name;
            // Nothing was written, so there is nothing to compile. The loop still goes on to the
            // other target, which may accept the same source.
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << target.name << "\n" << result.both;
        // Taken by value because the list is edited below: the first entry becomes the program,
        // the rest its arguments, and the output file is added last.
        for (std::vector<std::string> compiler : target.compilers) {
            const std::string program = compiler.front();
            compiler.erase(compiler.begin());
            compiler.push_back(target.output);
            const ProcessResult compiled = RunProcess(program, compiler, dir.Path());
            EXPECT_EQ(compiled.exitCode, 0) << program << "\n" << compiled.both << dir.Read(target.output);
        }
    }
}

// GoogleTest ties a parameter table to its fixture class, so each source template has a class of
// its own and is run only with the rows written for it.
class CallsOfOneCallee : public ::testing::TestWithParam<CallPair> {};

TEST_P(CallsOfOneCallee, FailWhereTheLanguageHasNoRoutineForBoth) {
    const CallPair& pair = GetParam();
    // Scale and Total serve the rows that test a call against formal parameters. Total takes an
    // array on E, which has 11 points from 0 to 10: x ON C brings 20 and is accepted, x ON A
    // brings 10 and is refused. Ext has no formal parameters here, so its calls can only be
    // compared with each other. The scalars s and n get values before the pasted calls, which read
    // them.
    CheckCallPair(pair, std::string("EXTERNAL PART Ext.\n"
                                    "PART Scale. v RESULT w\n"
                                    "BEGIN\n"
                                    "  VARIABLE v, w.\n"
                                    "  w = v * 2.\n"
                                    "END PART.\n"
                                    "PART Total. a RESULT t\n"
                                    "BEGIN\n"
                                    "  E : (i = 0 .. 10).\n"
                                    "  VARIABLE a DEFINED ON E.\n"
                                    "  VARIABLE t.\n"
                                    "  t = SUM((E) a).\n"
                                    "END PART.\n"
                                    "MAIN PART M.\n"
                                    "BEGIN\n"
                                    "  A : (i = 1 .. 10).\n"
                                    "  C : (i = 1 .. 20).\n"
                                    "  Wide : (i = 1 .. 10; j = 1 .. 2).\n"
                                    "  Tall : (i = 1 .. 5; j = 1 .. 4).\n"
                                    "  VARIABLE x DEFINED ON C.\n"
                                    "  VARIABLE g DEFINED ON Wide.\n"
                                    "  VARIABLE h DEFINED ON Tall.\n"
                                    "  VARIABLE s.\n"
                                    "  VARIABLE n, r, m INTEGER.\n"
                                    "  VARIABLE q.\n"
                                    "  FOR C ASSUME x = i.\n"
                                    "  FOR Wide ASSUME g = i.\n"
                                    "  FOR Tall ASSUME h = j.\n"
                                    "  s = 1.\n"
                                    "  n = 2.\n") +
                            pair.calls +
                            "  OUTPUT s.\n"
                            "END PART.\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pairs, CallsOfOneCallee,
    ::testing::Values(CallPair{"Count", "  COMPUTE Ext(s).\n  COMPUTE Ext(s, n).\n", true, true},
                      CallPair{"Types", "  COMPUTE Ext(s).\n  COMPUTE Ext(n).\n", false, true},
                      CallPair{"InAndResult", "  COMPUTE Ext(s, n).\n  COMPUTE Ext(s RESULT r).\n", true, false},
                      CallPair{"ScalarAndArray", "  COMPUTE Ext(x ON A).\n  COMPUTE Ext(s).\n", true, true},
                      CallPair{"Ranges", "  COMPUTE Ext(x ON A).\n  COMPUTE Ext(x ON C).\n", false, false},
                      CallPair{"InnerExtents", "  COMPUTE Ext(g ON Wide).\n  COMPUTE Ext(h ON Tall).\n", true, false},
                      CallPair{"Ranks", "  COMPUTE Ext(h ON Tall).\n  COMPUTE Ext(x ON C).\n", true, false},
                      CallPair{"FormalCount", "  COMPUTE Scale(s).\n", true, true, false},
                      CallPair{"FormalInType", "  COMPUTE Scale(n RESULT q).\n", false, true, false},
                      CallPair{"FormalResultType", "  COMPUTE Scale(s RESULT m).\n", true, true, false},
                      CallPair{"FormalLargerArray", "  COMPUTE Total(x ON C RESULT q).\n", false, false, false},
                      CallPair{"FormalSmallerArray", "  COMPUTE Total(x ON A RESULT q).\n", true, true, false}),
    [](const ::testing::TestParamInfo<CallPair>& info) { return std::string(info.param.name); });
// clang-format on

// Calls of one external from a part sized at run time: an array of two
// dimensions sized at run time goes as a flat pointer, the C type of an
// array of one dimension, which a pointer to rows of fixed extents is not.
// Part of its range goes as a copy, flat in C as well; a part that declares
// its parameter with fixed extents takes rows of another type.
class RunTimeArraysOfOneCallee : public ::testing::TestWithParam<CallPair> {};

// Uses the same check as the suite above, but the pasted calls stand inside the part Sized, where
// n is a parameter, instead of in the main part.
TEST_P(RunTimeArraysOfOneCallee, FailWhereTheLanguageHasNoRoutineForBoth) {
    // The arrays y, u and x are parameters of Sized because a local array on a domain sized by n
    // would be refused, as the first test shows; f can be local since Fixed has constant bounds.
    // The main part passes n = 4, so Tail would cover rows 2 to 4 of two columns, 6 points, as
    // many as the 3 by 2 domain P of Pair. The output is only checked for syntax and never run, so
    // these numbers merely keep the source consistent.
    CheckCallPair(GetParam(), std::string("PLAIN EXTERNAL PART Ext.\n"
                                          "PART Pair. v RESULT w\n"
                                          "BEGIN\n"
                                          "  P : (i = 1 .. 3; j = 1 .. 2).\n"
                                          "  VARIABLE v DEFINED ON P.\n"
                                          "  VARIABLE w.\n"
                                          "  w = SUM((P) v).\n"
                                          "END PART.\n"
                                          "PART Sized. n, y, u, x RESULT z\n"
                                          "BEGIN\n"
                                          "  VARIABLE n INTEGER.\n"
                                          "  Rt : (i = 1 .. n; j = 1 .. 2).\n"
                                          "  Row : (i = 1 .. n).\n"
                                          "  Fixed : (i = 1 .. 10; j = 1 .. 2).\n"
                                          "  Sq : (i = 1 .. n; j = 1 .. n).\n"
                                          "  Tail : Rt / i = 2 .. n.\n"
                                          "  Corner : Sq / i = 2 .. n.\n"
                                          "  Back : Row / i = 2 .. n.\n"
                                          "  VARIABLE y DEFINED ON Rt.\n"
                                          "  VARIABLE u DEFINED ON Row.\n"
                                          "  VARIABLE f DEFINED ON Fixed.\n"
                                          "  VARIABLE x DEFINED ON Sq.\n"
                                          "  VARIABLE z, q.\n"
                                          "  FOR Fixed ASSUME f = i.\n") +
                                  GetParam().calls +
                                  "  z = 1.\n"
                                  "END PART.\n"
                                  "MAIN PART M.\n"
                                  "BEGIN\n"
                                  "  A : (i = 1 .. 4; j = 1 .. 2).\n"
                                  "  B : (i = 1 .. 4).\n"
                                  "  C : (i = 1 .. 4; j = 1 .. 4).\n"
                                  "  VARIABLE a DEFINED ON A.\n"
                                  "  VARIABLE b DEFINED ON B.\n"
                                  "  VARIABLE c DEFINED ON C.\n"
                                  "  VARIABLE s.\n"
                                  "  FOR A ASSUME a = i.\n"
                                  "  FOR B ASSUME b = i.\n"
                                  "  FOR C ASSUME c = i + j.\n"
                                  "  COMPUTE Sized(4, a ON A, b ON B, c ON C RESULT s).\n"
                                  "  OUTPUT s.\n"
                                  "END PART.\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pairs, RunTimeArraysOfOneCallee,
    ::testing::Values(CallPair{"Once", "  COMPUTE Ext(n, y ON Rt).\n", false, false, false},
                      CallPair{"RowsSizedAtRunTimeAndOneDimension",
                               "  COMPUTE Ext(n, y ON Rt).\n  COMPUTE Ext(n, u ON Row).\n", false, false},
                      CallPair{"RowsSizedAtRunTimeAndFixedRows",
                               "  COMPUTE Ext(n, y ON Rt).\n  COMPUTE Ext(n, f ON Fixed).\n", true, false},
                      // Part of a range sized at run time goes as a copy allocated
                      // where the program runs.
                      CallPair{"PartOfARowSizedAtRunTime", "  COMPUTE Ext(n - 1, u ON Back).\n", false, false, false},
                      CallPair{"PartOfRowsSizedAtRunTime", "  COMPUTE Ext(n - 1, y ON Tail).\n", false, false, false},
                      CallPair{"PartOfColumnsSizedAtRunTime", "  COMPUTE Ext(n - 1, x ON Corner).\n", false, false,
                               false},
                      // The copy is flat, which a pointer to rows of fixed
                      // extents is not.
                      CallPair{"PartOfRowsSizedAtRunTimeToFixedRows", "  COMPUTE Pair(y ON Tail RESULT q).\n", true,
                               false, false},
                      CallPair{"PartOfColumnsSizedAtRunTimeToFixedRows", "  COMPUTE Pair(x ON Corner RESULT q).\n",
                               true, false, false}),
    [](const ::testing::TestParamInfo<CallPair>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
