// The messages of formulas from the command line: each source with the exact
// diagnostics that -check-syntax prints for it.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "basic/TargetLanguage.h"

namespace {

// Runs velixplus on small sources and compares its standard error line by line, along with exit
// code and verdict. The first suite checks each source alone with -check-syntax. The second
// translates its whole table together, once for each target, and lets each case pick its own lines
// from the stored results. The third writes programs for two targets and hands those without
// messages to the C or Fortran compiler. Each table entry becomes one test named after it, and
// messages are written as if the file were t.hop.
struct SourceCase {
    const char* name;
    // Messages count lines and columns from 1. In "DOMAIN PARAMETERS N = 5 / 0." the 5 stands in
    // column 23, and the division is reported there, at the start of its expression.
    const char* source;
    // One entry is one printed line, so a message that names two places takes two entries, the
    // second beginning with blanks and "and t.hop".
    std::vector<std::string> messages;  // empty: the file compiles
};

// GoogleTest finds this function by the type of its argument and prints the case's name; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

// A newline at the end of the text adds no empty entry, and an empty text gives an empty vector.
// That is what lets a source that compiles be compared with its empty message list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// clang-format off
const SourceCase kSources[] = {
    {"DivisionByZeroInAParameter",
     "DOMAIN PARAMETERS N = 5 / 0.\nMAIN PART M.\nBEGIN\n  E : (k = 1 .. N).\nEND PART.\n",
     {"Error: file t.hop, line 1, col 23: Divide by zero"}},
    {"RemainderOfRealsFoldsButNotByZero", "CONSTANT c = 5.5 % 2.0, d = 7 % 0.\nMAIN PART M.\nBEGIN\nEND PART.\n",
     {"Error: file t.hop, line 1, col 29: Divide by zero"}},
    {"CallInABound", "MAIN PART M.\nBEGIN\n  D : (i = 1 .. sqrt(4)).\nEND PART.\n",
     {"Error: file t.hop, line 3, col 17: Function call is not allowed here"}},
    {"IndexInABound", "MAIN PART M.\nBEGIN\n  F : (j = 1 .. 4; m = 1 .. j).\nEND PART.\n",
     {"Error: file t.hop, line 3, col 29: Variable 'j' at declaration of range"}},
    {"LocalVariablesInBounds",
     "MAIN PART M.\nBEGIN\n  VARIABLE r.\n  VARIABLE n INTEGER.\n  R : (q = 1 .. r).\n  S : (p = n .. 2).\nEND PART.\n",
     {"Error: file t.hop, line 5, col 17: Boundary of index 'r' is not integer constant",
      "Error: file t.hop, line 5, col 17:   'r' can't has the indexes",
      "Error: file t.hop, line 6, col 12:   'n' can't has the indexes"}},
    {"LeftAndRightAmounts",
     "MAIN PART M.\nBEGIN\n  E : (k = 1 .. 10).\n  G : (E) / E + LEFT(1.5).\n  H : (E) / E - RIGHT(1, 2).\n"
     "  K : (E) / E + LEFT(2) - RIGHT(1).\nEND PART.\n",
     {"Error: file t.hop, line 4, col 22: Value must be an integer constant",
      "Error: file t.hop, line 5, col 17: 'RIGHT' function must has 1 actual parameter"}},
    {"NamesThatAreNoValues",
     "MAIN PART M.\nBEGIN\n  E : (k = 1 .. 10).\n  VARIABLE f DEFINED ON E.\n  A, B : E / f(1) > k[1] + SUM((E)).\n"
     "  C : (q = 1 .. M).\nEND PART.\n",
     {"Error: file t.hop, line 5, col 14: VARIABLE 'f' is not function",
      "Error: file t.hop, line 5, col 21: INDEX 'k' can't has the indexes",
      "Error: file t.hop, line 5, col 28: Reduction function must has 1 actual parameter",
      "Error: file t.hop, line 6, col 17: MAIN PART 'M' can't be used in expression"}},
    {"BuiltinArgumentCounts",
     "MAIN PART M.\nBEGIN\n  VARIABLE a, b, c, d.\n  a = entier().\n  b = amax1(a).\n  c = sign(a, b, 1.0).\n"
     "  d = sqrt(a, b) + amin1(a, b, c) + fmodf(a, 2.0).\nEND PART.\n",
     {"Error: file t.hop, line 4, col 7: 'entier' function must has 1 actual parameter",
      "Error: file t.hop, line 5, col 7: 'amax1' function must has 2 or more actual parameters",
      "Error: file t.hop, line 6, col 7: 'sign' function must has 2 actual parameters",
      "Error: file t.hop, line 7, col 7: 'sqrt' function must has 1 actual parameter"}},
    {"ConstantZeroDivisorOfARunTimeValue",
     "CONSTANT k = 3.\nMAIN PART M.\nBEGIN\n  E : (i = 1 .. 4).\n  VARIABLE m, n DEFINED ON E INTEGER.\n"
     "  VARIABLE x DEFINED ON E.\n  FOR E ASSUME m = i % (k % 3).\n  FOR E ASSUME n = i / (k - 3).\n"
     "  FOR E ASSUME x = i % 0.0 + i / 0.0.\nEND PART.\n",
     {"Error: file t.hop, line 7, col 25: Divide by zero",
      "Error: file t.hop, line 8, col 25: Divide by zero",
      "Error: file t.hop, line 9, col 24: Divide by zero"}},
    // Formulas of operators are written out unfolded, so a wholly constant
    // zero divisor of any type would reach a program that gfortran refuses.
    {"ConstantZeroDivisorsInOperators",
     "MAIN PART M.\nBEGIN\n  VARIABLE r, s, t.\n  VARIABLE n INTEGER.\n  r = 1.0 / (0 * 4.0).\n  n = 1 / 0.\n"
     "  s = 2.0 % 0.0.\n  t = 1.0 / (2 - 1.5).\nEND PART.\n",
     {"Error: file t.hop, line 5, col 7: Divide by zero",
      "Error: file t.hop, line 6, col 7: Divide by zero",
      "Error: file t.hop, line 7, col 7: Divide by zero"}},
    // A constant beyond the largest of its type has no literal in either
    // language, and gfortran refuses the expression that would compute it.
    {"ConstantsBeyondTheLargestValue",
     "CONSTANT Huge = 1.0D308 * 10.0D0, Big = 1.0E38 * 10.0, Fine = 1.0E38 * 3.0.\nMAIN PART M.\nBEGIN\n"
     "  VARIABLE a, b DOUBLE.\n  a = 2.0D0 * (1.0D308 + 1.0D308).\n  b = -1.0D308 * 2.0D0 + Fine.\nEND PART.\n",
     {"Error: file t.hop, line 1, col 17: Can't convert value into internal representation",
      "Error: file t.hop, line 1, col 41: Can't convert value into internal representation",
      "Error: file t.hop, line 5, col 16: Can't convert value into internal representation",
      "Error: file t.hop, line 6, col 16: Can't convert value into internal representation"}},
    // gfortran refuses a negative base under a REAL or DOUBLE exponent even
    // where the power has a value; an INTEGER exponent is fine.
    {"NegativeBaseUnderARealPower",
     "CONSTANT P = (-8.0) ** 2.0, Q = (-8.0) ** 2, R = 8.0 ** 0.5.\nMAIN PART M.\nBEGIN\n  VARIABLE x, y.\n"
     "  x = (-2) ** 0.5.\n  y = -2 ** 0.5 + (-0.5D0) ** (1 - 3) + (-0.0) ** 0.5.\nEND PART.\n",
     {"Error: file t.hop, line 1, col 14: Negative value raised to a REAL or DOUBLE power",
      "Error: file t.hop, line 5, col 7: Negative value raised to a REAL or DOUBLE power"}},
    // A built-in function of constants that has no value of its type.
    {"BuiltinsOfConstantsWithoutAValue",
     "MAIN PART M.\nBEGIN\n  VARIABLE a, b, c, d, e, f, g DOUBLE.\n  VARIABLE n INTEGER.\n"
     "  a = sqrt(-1.0) + sqrt(4.0) + sqrt(-0.0).\n  b = alog(0.0) + dlog10(-2.0D0) + dlog(1.0D0).\n"
     "  c = asin(2.0) + dasin(1.0D0).\n  d = exp(100.0) + dexp(100.0D0).\n  n = entier(1.0E10) + entier(-2.5).\n"
     "  e = fmod(1.0D0, 0.0D0) + fmodf(1.0, 3.0).\n  f = amax1(sqrt(-4.0), 1.0).\n"
     "  g = sign(1.0, -0.0) + abs(-2147483647 - 1) + abs(-2147483647).\nEND PART.\n",
     {"Error: file t.hop, line 5, col 7: Argument of 'sqrt' is outside the domain of the function",
      "Error: file t.hop, line 6, col 7: Argument of 'alog' is outside the domain of the function",
      "Error: file t.hop, line 6, col 19: Argument of 'dlog10' is outside the domain of the function",
      "Error: file t.hop, line 7, col 7: Argument of 'asin' is outside the domain of the function",
      "Error: file t.hop, line 8, col 7: Can't convert value into internal representation",
      "Error: file t.hop, line 9, col 7: Can't convert value into internal representation",
      "Error: file t.hop, line 10, col 7: Divide by zero",
      "Error: file t.hop, line 11, col 13: Argument of 'sqrt' is outside the domain of the function",
      "Error: file t.hop, line 12, col 25: Can't convert value into internal representation"}},
    // A built-in function takes values: ON would pass it a whole array.
    {"BuiltinGivenAWholeArray",
     "MAIN PART M.\nBEGIN\n  D : (i = 1 .. 4).\n  VARIABLE a DEFINED ON D.\n  VARIABLE s, t.\n"
     "  FOR D ASSUME a = i.\n  s = sqrt(a ON D).\n  t = amax1(1.0, a ON D).\nEND PART.\n",
     {"Error: file t.hop, line 7, col 12: Built-in function 'sqrt' can't take an argument on a domain",
      "Error: file t.hop, line 8, col 18: Built-in function 'amax1' can't take an argument on a domain"}},
    // The domain of FOR D holds the name D: messages stand at the name.
    {"ForOverAnUndefinedNameInAnInnerScope",
     "MAIN PART M.\nBEGIN\n  E : (i = 1 .. 4).\n  VARIABLE x DEFINED ON E.\n  VARIABLE t.\n"
     "  ITERATION x (xOld), t (tOld) ON k.\n    INITIAL t = 0 :\n      FOR Z ASSUME x = 0.\n    END INITIAL\n"
     "    FOR E ASSUME x = xOld + 1.\n    t = tOld + 1.\n    EXIT WHEN t >= 3.\n  END ITERATION k.\nEND PART.\n",
     {"Error: file t.hop, line 8, col 11: Undefined DOMAIN 'Z'"}},
    {"ForOverAVariable",
     "MAIN PART M.\nBEGIN\n  E : (i = 1 .. 4).\n  VARIABLE x DEFINED ON E.\n  VARIABLE y.\n  FOR y ASSUME x = i.\nEND PART.\n",
     {"Error: file t.hop, line 6, col 7: VARIABLE 'y' is not domain"}},
    {"ForReadsOffItsDomain",
     "MAIN PART M.\nBEGIN\n  E : (i = 1 .. 4).\n  F : (i = 1 .. 2).\n  VARIABLE x DEFINED ON E.\n"
     "  VARIABLE y DEFINED ON F.\n  FOR F ASSUME y = i.\n  FOR E ASSUME x = y.\n  FOR E\n    ASSUME x = y + 1.\nEND PART.\n",
     {"Error: file t.hop, line 8, col 7", "       and t.hop, line 8, col 16: Variable 'y' isn't defined on 'E' domain",
      "Error: file t.hop, line 9, col 7", "       and t.hop, line 10, col 12: Variable 'y' isn't defined on 'E' domain"}},
    {"InParameterBoundIsOpen",
     "PART P. n RESULT y\nBEGIN\n  VARIABLE n INTEGER.\n  D : (i = 1 .. n + 1).\n  VARIABLE y DEFINED ON D.\n"
     "  FOR D ASSUME y = i.\nEND PART.\n",
     {}},
};
// clang-format on

// Translates t.hop of the folder with the options: exactly the messages,
// and the verdict and exit code that go with them.
void ExpectMessages(const TempDir& dir, const std::vector<std::string>& options,
                    const std::vector<std::string>& messages) {
    // The options go in front of the file name. They must not be empty, since the last one also
    // labels the failures.
    std::vector<std::string> args = options;
    args.push_back("t.hop");
    const ProcessResult result = RunVelixplus(args, dir.Path());
    const std::string run = options.back();
    // Compares whole vectors, so an additional, missing or reordered message fails as much as a
    // changed one.
    EXPECT_EQ(Lines(result.err), messages) << run;
    // The message list alone decides the outcome: without messages the exit code must be 0 and the
    // output must contain OK, with messages 9 and FAIL.
    EXPECT_EQ(result.exitCode, messages.empty() ? 0 : 9) << run;
    EXPECT_NE(result.out.find(messages.empty() ? "OK" : "FAIL"), std::string::npos) << run;
}

// Holds no state of its own; it only ties the test body to the type of its parameter.
class CommandLineMessageTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(CommandLineMessageTest, PrintsTheMessagesOfTheSource) {
    const SourceCase& c = GetParam();
    // Every case gets a folder of its own, so all of them can use the name t.hop that the expected
    // messages carry.
    TempDir dir;
    dir.Write("t.hop", c.source);
    ExpectMessages(dir, {"-check-syntax"}, c.messages);
}

// The last argument makes the case's name the test's name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once in a suite, which binds the names chosen in the
// table.
INSTANTIATE_TEST_SUITE_P(Sources, CommandLineMessageTest, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// Formulas that no program can compute, read where a value is read: every
// target refuses them with the same message, none fails without one.
// clang-format off
const SourceCase kUnreadable[] = {
    {"RangeAssigned",
     "MAIN PART M.\nBEGIN\n  VARIABLE a.\n  a = 1 .. 3.\n  OUTPUT a.\nEND PART.\n",
     {"Error: file t.hop, line 4, col 7: RANGE '..' can't be used in expression"}},
    {"RangeReducedAndCompared",
     "MAIN PART M.\nBEGIN\n  E : (i = 1 .. 4).\n  VARIABLE a DEFINED ON E.\n  VARIABLE s.\n"
     "  FOR E ASSUME a = i = 2 .. 3.\n  s = SUM((E) i .. 3).\n  OUTPUT s.\n  OUTPUT a ON E.\nEND PART.\n",
     {"Error: file t.hop, line 6, col 26: RANGE '..' can't be used in expression",
      "Error: file t.hop, line 7, col 15: RANGE '..' can't be used in expression"}},
    {"RangeAsExitCondition",
     "MAIN PART M.\nBEGIN\n  VARIABLE c INTEGER.\n  ITERATION c (o) ON t.\n    INITIAL c = 1 : END INITIAL\n"
     "    c = o + 1.\n    EXIT WHEN c > 1 .. 3.\n  END ITERATION t.\n  OUTPUT c.\nEND PART.\n",
     {"Error: file t.hop, line 7, col 21: RANGE '..' can't be used in expression"}},
    {"DomainInsideAReducedOperation",
     "MAIN PART M.\nBEGIN\n  E : (i = 1 .. 4).\n  F : (j = 1 .. 2).\n  VARIABLE b DEFINED ON E.\n"
     "  VARIABLE s, t, u.\n  FOR E ASSUME b = i.\n  s = SUM((E) b * E).\n  t = MAX((E) -F + b).\n"
     "  u = SUM((E) 2 * LEFT(1)).\n  OUTPUT s.\n  OUTPUT t.\n  OUTPUT u.\nEND PART.\n",
     {"Error: file t.hop, line 8, col 19: DOMAIN 'E' can't be used in expression",
      "Error: file t.hop, line 9, col 16: DOMAIN 'F' can't be used in expression",
      "Error: file t.hop, line 10, col 19: Illegal use of reserved word 'LEFT'"}},
};
// clang-format on

// Every source is translated with the others, one run a target (and one
// -check-syntax run), each source under the name of its case: a file's
// messages do not depend on the others of its run, and the sanitised
// velixplus starts once a target, not once a source.
class UnreadableFormulaTest : public ::testing::TestWithParam<SourceCase> {
protected:
    // GoogleTest calls this once before the first case of the suite. All runs happen here and the
    // tests only read what was stored, so a case costs no further start of velixplus.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        std::vector<std::string> files;
        // The files are passed in table order, and the test relies on that order to find a case's
        // verdict. The folder's path and the separator are cut from what Write returns, because
        // the expected messages carry the bare file name.
        for (const SourceCase& c : kUnreadable)
            files.push_back(dir_->Write(std::string(c.name) + ".hop", c.source).substr(dir_->Path().size() + 1));
        // A suite repeated in the same process would otherwise append to the results of the round
        // before.
        runs_.clear();
        std::vector<std::string> checkSyntax = {"-check-syntax"};
        checkSyntax.insert(checkSyntax.end(), files.begin(), files.end());
        // The run without a target comes first and is labelled by its option, as the others are by
        // the target's name.
        runs_.emplace_back("-check-syntax", RunVelixplus(checkSyntax, dir_->Path()));
        // Walks through the enumeration by number, which needs its values to run from 0 to
        // kTargetCount - 1 without gaps. A target added there is then tested with no change here.
        for (int k = 0; k < kTargetCount; ++k) {
            const char* target = GetTargetInfo(static_cast<TargetLanguage>(k)).optionName;
            std::vector<std::string> args = {"-t", target};
            args.insert(args.end(), files.begin(), files.end());
            runs_.emplace_back(target, RunVelixplus(args, dir_->Path()));
        }
    }
    // Destroys the folder object when the suite ends instead of at program exit. The results in
    // runs_ are held by value and do not need it.
    static void TearDownTestSuite() { dir_.reset(); }

    // Static because GoogleTest builds a new fixture object for each test, while the folder and
    // the results have to last for the whole suite.
    static std::unique_ptr<TempDir> dir_;
    // By the option that chose the run's target.
    static std::vector<std::pair<std::string, ProcessResult>> runs_;
};

// Static members need a definition outside the class; the folder starts out null until
// SetUpTestSuite creates it.
std::unique_ptr<TempDir> UnreadableFormulaTest::dir_;
std::vector<std::pair<std::string, ProcessResult>> UnreadableFormulaTest::runs_;

// Checks one case against every stored run. The total number of lines shows that nothing else was
// printed, the lines that name the file must equal its own messages in order, and the verdict at
// its position must be FAIL.
TEST_P(UnreadableFormulaTest, EveryTargetReportsIt) {
    const SourceCase& c = GetParam();
    // A source that compiles has no place in this table, as the checks below expect exit code 9
    // and FAIL for each file.
    ASSERT_FALSE(c.messages.empty());
    const std::string file = std::string(c.name) + ".hop";
    std::vector<std::string> expected;
    for (std::string message : c.messages)
        expected.push_back(message.replace(message.find("t.hop"), 5, file));
    size_t index = 0;
    size_t allMessages = 0;
    // Finds the place of this case in the table and adds up the messages of all cases, here 1 + 2
    // + 1 + 3 = 7, which is the number of lines each run has to print.
    for (size_t k = 0; k < std::size(kUnreadable); ++k) {
        // Converted to std::string so that the characters are compared and not the two pointers.
        if (std::string(kUnreadable[k].name) == c.name)
            index = k;
        allMessages += kUnreadable[k].messages.size();
    }
    for (const auto& [run, result] : runs_) {
        // The run prints the messages of all its files and nothing else;
        // those of this file are exactly its own.
        const std::vector<std::string> lines = Lines(result.err);
        // Catches lines that name no file of the table, which the filter below would pass over in
        // silence.
        EXPECT_EQ(lines.size(), allMessages) << run << result.err;
        std::vector<std::string> own;
        for (const std::string& line : lines) {
            // rfind with position 0 tests for a prefix only. The comma after the file name makes
            // sure that the whole name was matched.
            if (line.rfind("Error: file " + file + ",", 0) == 0)
                own.push_back(line);
        }
        EXPECT_EQ(own, expected) << run;
        // The exit code belongs to the run as a whole, and every file in it has errors.
        EXPECT_EQ(result.exitCode, 9) << run;
        const std::vector<std::string> verdicts = Lines(result.out);
        // The output has one line before the verdicts, so four files make five lines and the first
        // file's verdict is at index 1. This has to be an ASSERT: with fewer lines the index below
        // would reach past the end of the vector.
        ASSERT_EQ(verdicts.size(), std::size(kUnreadable) + 1) << run << result.out;
        EXPECT_EQ(verdicts[index + 1], "FAIL") << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, UnreadableFormulaTest, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

// Sources that pass the checks but meet a limit of the target when written:
// each gives its message or a program that the target's compiler takes.
struct TranslationCase {
    // Names both the test and, through PrintTo, the case in a failure report, so it follows
    // GoogleTest's rules for test names.
    const char* name;
    const char* source;
    // Adds -dyn-alloc to the run. The same source may give a message without it and a program with
    // it, as the array of 600000000 elements shows: at 4 bytes each it needs 2400000000 bytes,
    // above the static limit of 2147483647.
    bool dynAlloc;
    // Both targets must print exactly these lines, so a limit that only one of them has does not
    // fit this table.
    std::vector<std::string> messages;  // empty: both programs compile
};

// The overload for this struct; without it GoogleTest would fall back to printing bytes.
void PrintTo(const TranslationCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const TranslationCase kTranslations[] = {
    {"StaticArrayOverTwoGigabytes",
     "MAIN PART M.\nBEGIN\n  E : (i = 1 .. 600000000).\n  VARIABLE x DEFINED ON E.\n  FOR E ASSUME x = i.\n"
     "  OUTPUT x ON E.\nEND PART.\n", false,
     {"Error: file t.hop, line 4, col 12: Array 'x' needs 2400000000 bytes, more than a static array can hold "
      "(2147483647); -dyn-alloc allocates it at run time"}},
    {"AllocatedArrayBeyondTheAddressSpace",
     "DOMAIN PARAMETERS N = 1000000000, K = N + 2.\nMAIN PART M.\nBEGIN\n  E : (i = 1 .. N; j = 1 .. K; l = 1 .. 3).\n"
     "  VARIABLE c DEFINED ON E DOUBLE.\n  FOR E ASSUME c = i.\n  OUTPUT c ON E.\nEND PART.\n", true,
     {"Error: file t.hop, line 5, col 12: Array 'c' needs over 18446744073709551615 bytes, more than the address "
      "space holds"}},
    {"AllocatedArrayOverTwoGigabytes",
     "MAIN PART M.\nBEGIN\n  E : (i = 1 .. 600000000).\n  VARIABLE x DEFINED ON E.\n  FOR E ASSUME x = i.\n"
     "  OUTPUT x ON E.\nEND PART.\n", true, {}},
    {"LeastIntegerAsABound",
     "MAIN PART M.\nBEGIN\n  E : (i = -2147483647 - 1 .. -2147483647 + 2).\n  VARIABLE x DEFINED ON E INTEGER.\n"
     "  INPUT x ON E.\n  OUTPUT x ON E.\nEND PART.\n", false, {}},
    {"PowerInADomainParameterSizesAStaticArray",
     "DOMAIN PARAMETERS N = 4, M = N ** 2.\nMAIN PART P.\nBEGIN\n  E : (i = 1 .. N; j = 1 .. M).\n"
     "  VARIABLE a DEFINED ON E.\n  FOR E ASSUME a = i * j.\n  OUTPUT a ON E.\nEND PART.\n", false, {}},
    // C has no power operator: the extent of a static array is the power's value.
    {"PowerInABoundSizesAStaticArray",
     "DOMAIN PARAMETERS N = 3.\nCONSTANT M = 2 ** N, X = 2.0 ** N.\nMAIN PART P.\nBEGIN\n"
     "  D : (i = 1 .. 2 ** N; j = 1 .. M).\n  VARIABLE a DEFINED ON D.\n  FOR D ASSUME a = i * j * X.\n"
     "  OUTPUT a ON D.\nEND PART.\n", false, {}},
    {"LocalNamedLikeAnUndeclaredPartInAnotherCase",
     "MAIN PART M.\nBEGIN\n  VARIABLE report, w.\n  report = 1.\n  COMPUTE Report(report RESULT w).\n  OUTPUT w.\nEND PART.\n",
     false, {}},
};
// clang-format on

class TranslationMessageTest : public ::testing::TestWithParam<TranslationCase> {};

// Translates the source once for each of the two targets. A case with messages ends at the
// comparison; one without must also leave a file that the target's compiler accepts, so a silent
// but unusable translation fails.
TEST_P(TranslationMessageTest, ReportsTheLimitOrWritesAProgramThatCompiles) {
    const TranslationCase& c = GetParam();
    struct Target {
        const char* name;
        const char* output;
        // The first word is the compiler to start, the others are its arguments.
        std::vector<std::string> compile;
    };
    // The language is named with -x because gcc would take the ending .cc for C++. With
    // -fsyntax-only the compiler checks the program without writing an object file, so an array of
    // over two gigabytes is never allocated or run.
    const Target targets[] = {{"CSEQ", "t.cc", {"gcc", "-x", "c", "-fsyntax-only", "t.cc"}},
                              {"FSEQ", "t.for", {"gfortran", "-x", "f77", "-fsyntax-only", "t.for"}}};
    // Both targets share this folder; their outputs have different endings, so neither run
    // overwrites the other's file.
    TempDir dir;
    dir.Write("t.hop", c.source);
    for (const Target& target : targets) {
        std::vector<std::string> arguments = {"-t", target.name, "t.hop"};
        // Put in front, so that the target and the file name keep their places behind it.
        if (c.dynAlloc)
            arguments.insert(arguments.begin(), "-dyn-alloc");
        const ProcessResult result = RunVelixplus(arguments, dir.Path());
        EXPECT_EQ(Lines(result.err), c.messages) << target.name;
        EXPECT_EQ(result.exitCode, c.messages.empty() ? 0 : 9) << target.name;
        // With messages expected there is no program to compile; the loop goes on to the next
        // target.
        if (!c.messages.empty())
            continue;
        const std::vector<std::string> options(target.compile.begin() + 1, target.compile.end());
        const ProcessResult compiled = RunProcess(target.compile[0], options, dir.Path());
        // The compiler's combined output goes into the failure text, so the rejected construct can
        // be seen without repeating the run.
        EXPECT_EQ(compiled.exitCode, 0) << target.name << "\n" << compiled.both;
    }
}

// As in the other suites the case's name becomes the test's name, so one case can be run alone
// with a filter.
INSTANTIATE_TEST_SUITE_P(Sources, TranslationMessageTest, ::testing::ValuesIn(kTranslations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
