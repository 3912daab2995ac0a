// The compiler's command line, run against the built velixplus.
#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

// The prefix stops where the build date begins, so the tests hold on any build day. Both the table
// test and the usage test match it from the first character of standard output.
const std::string kBannerPrefix = "VELIX+ compiler version 0.01 built at ";

// One row is one run of the compiler. The row's name becomes the suffix of the test name, so it
// must be unique in kCases and made of letters, digits or underscores, as GoogleTest requires.
struct CommandCase {
    const char* name;
    // Passed in order, because order matters to several rows: CudaThreadsBeforeTarget puts
    // -threads ahead of -t and still expects the message to name CMPI+CUDA, so that check has to
    // wait until the whole line is read.
    std::vector<std::string> args;
    // Compared as a whole, so an empty text means that nothing may be printed. A row with several
    // messages lists them in order: IllegalTargetGoesOn expects two lines, one for each bad -t.
    std::string err;  // exact standard error
    // In this table 1 stands for a rejected command line or a source that can't be loaded. A
    // source that loads and then fails gives 9, as the error log test below expects.
    int exitCode;
    // Checked both ways: a row with false fails if the usage text appears.
    // HelpThenMissingOutputDir relies on this, since -h followed by a broken option must print the
    // error and no usage.
    bool usage;  // the usage text follows the version line
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of CommandCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

// Every row gets a new folder, so no row can depend on what another one left behind. The checks of
// standard error and exit code come first and don't stop the test, so they are still reported when
// the banner is wrong.
TEST_P(CommandLineTest, PrintsAndExitsAsSpecified) {
    const CommandCase& c = GetParam();
    TempDir dir;
    // An empty source is a correct one, so a row that names ok.hop can get its error only from the
    // options around it.
    dir.Write("ok.hop", "");
    const ProcessResult r = RunVelixplus(c.args, dir.Path());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The banner is required in failing runs too.
    ASSERT_EQ(r.out.rfind(kBannerPrefix, 0), 0u) << r.out;
    // The banner itself begins with the words VELIX+ compiler, so the search includes the line
    // breaks and the Usage line. That way the version line alone can't count as usage text.
    const bool hasUsage = r.out.find("\nVELIX+ compiler\nUsage:\n") != std::string::npos;
    EXPECT_EQ(hasUsage, c.usage);
}

// clang-format off
const CommandCase kCases[] = {
    {"NoArguments", {}, "No source file set in command line\n", 1, false},
    {"HelpWithFile", {"-h", "ok.hop"}, "", 0, true},
    {"LongHelp", {"--HELP"}, "", 0, true},
    {"HelpThenMissingOutputDir", {"-h", "-o"}, "Option '-o' request the output dir followed\n", 1, false},
    {"MissingTarget", {"-t"}, "Option '-t' request the output language type followed\n", 1, false},
    {"MissingErrLogAfterHelp", {"-h", "-err-log"}, "Option '-err-log' request the filename followed\n", 1, false},
    {"MissingThreads", {"-threads"}, "Option '-threads' request the number of threads followed\n", 1, false},
    {"MissingDevCount", {"-CUDA-dev-count"}, "Option '-CUDA-dev-count' request the number of GPUs followed\n", 1,
     false},
    {"MissingCalcPart", {"-CUDA-calc-part"},
     "Option '-CUDA-calc-part' request the % of GPUs calculation part followed\n", 1, false},
    {"IllegalTargetGoesOn", {"-t", "FQTS", "-t", "FPVM", "ok.hop"},
     "Illegal output language: FQTS\nIllegal output language: FPVM\n", 1, false},
    {"ThreadsZero", {"-threads", "0", "ok.hop"}, "The number of threads is incorrect\n", 1, false},
    {"ThreadsNegative", {"-threads", "-5", "ok.hop"}, "The number of threads is incorrect\n", 1, false},
    {"ThreadsWord", {"-threads", "abc", "ok.hop"}, "The number of threads is incorrect\n", 1, false},
    {"ThreadsTrailingJunk", {"-threads", "64x", "ok.hop"}, "The number of threads is incorrect\n", 1, false},
    {"ThreadsOverflow", {"-threads", "99999999999", "ok.hop"}, "The number of threads is incorrect\n", 1, false},
    {"CudaThreadsNotPowerOfTwo", {"-t", "CCUDA", "-threads", "100", "ok.hop"},
     "The number of threads per block must be a power of two for the target CCUDA: 100\n", 1, false},
    {"CudaThreadsBeforeTarget", {"-threads", "384", "-t", "CMPI+CUDA", "ok.hop"},
     "The number of threads per block must be a power of two for the target CMPI+CUDA: 384\n", 1, false},
    {"CudaThreadsPowerOfTwo", {"-t", "ccuda", "-threads", "128", "-check-syntax", "ok.hop"}, "", 0, false},
    // No device starts a block of more than 1024 threads.
    {"CudaThreadsAboveABlock", {"-t", "CCUDA", "-threads", "2048", "ok.hop"},
     "The number of threads per block must be at most 1024 for the target CCUDA: 2048\n", 1, false},
    {"CudaThreadsAboveABlockBeforeTarget", {"-threads", "4096", "-t", "CMPI+OPENMP+CUDA", "ok.hop"},
     "The number of threads per block must be at most 1024 for the target CMPI+OPENMP+CUDA: 4096\n", 1, false},
    {"CudaThreadsAFullBlock", {"-t", "CMPI+CUDA", "-threads", "1024", "-check-syntax", "ok.hop"}, "", 0, false},
    {"ThreadsOnlyCheckedForCuda", {"-t", "CSEQ", "-threads", "100", "-check-syntax", "ok.hop"}, "", 0, false},
    {"ThreadsAboveABlockOnlyCheckedForCuda", {"-t", "FMPI", "-threads", "2048", "-check-syntax", "ok.hop"}, "", 0,
     false},
    {"DevCountZero", {"-CUDA-dev-count", "0", "ok.hop"}, "The number of CUDA devices is incorrect\n", 1, false},
    {"CalcPart100", {"-CUDA-calc-part", "100", "ok.hop"},
     "The number of % of GPUs calculation part is incorrect\n", 1, false},
    {"CalcPart0", {"-CUDA-calc-part", "0", "ok.hop"}, "The number of % of GPUs calculation part is incorrect\n", 1,
     false},
    {"UnknownOptionIsAFile", {"-x"}, "Unable to load file: -x\n", 1, false},
    {"MissingFile", {"nothere.hop"}, "Unable to load file: nothere.hop\n", 1, false},
    {"Directory", {"."}, "Unable to load file: .\n", 1, false},
    {"SecondOfThreeMissing", {"ok.hop", "nothere.hop", "ok.hop"}, "Unable to load file: nothere.hop\n", 1, false},
    {"OptionValueLooksLikeOption", {"-o", "-t", "-check-syntax", "ok.hop"}, "", 0, false},
    {"AcceptedNumbers", {"-threads", "64", "-CUDA-calc-part", "99", "-CUDA-dev-count", "2", "-check-syntax",
                         "ok.hop"},
     "", 0, false},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table only looks for the head of the usage text; this test compares all of it. No source
// file is given, which shows that -h lifts the need for one.
TEST(CommandLine, UsageTextIsExact) {
    const ProcessResult r = RunVelixplus({"-h"});
    const std::string usage =
        "VELIX+ compiler\n"
        "Usage:\n"
        "velixplus [options] file1 ... fileN\n"
        "Options are:\n"
        "-h, --help           - print this help and exit\n"
        "-o DIR               - set output dir\n"
        "-t <language>        - set output language, where language is:\n"
        "    FSEQ (default)   - sequential Fortran\n"
        "    CSEQ             - sequential C\n"
        "    FOPENMP          - Fortran OpenMP\n"
        "    COPENMP          - C OpenMP\n"
        "    CCUDA            - C CUDA\n"
        "    CMPI             - C MPI\n"
        "    FMPI             - Fortran MPI\n"
        "    CMPI+OPENMP      - C MPI with OpenMP\n"
        "    FMPI+OPENMP      - Fortran MPI with OpenMP\n"
        "    CMPI+CUDA        - C MPI with CUDA\n"
        "    CMPI+OPENMP+CUDA - C MPI with OpenMP and CUDA\n"
        "-dyn-alloc           - set dynamic allocation of array variables\n"
        "-debug               - insert debug information\n"
        "-nodebug             - don't insert debug information\n"
        "    CUDA specific options:\n"
        "-threads <threads per block> - set default amount threads per block\n"
        "-CUDA-dev-count <number of GPUs> - set the number of GPUs used (1 by default)\n"
        "-CUDA-calc-part <% of GPU calculations> - set how many calculations should be\n"
        "               performed on GPUs (%, from 1 up to 99,\n"
        "               50 by default when OpenMP is used, 100 by default when no OpenMP)\n";
    const size_t lineEnd = r.out.find('\n');
    // The test must stop here when there is no line break: npos + 1 wraps to 0, and the later
    // substr would then compare the entire output with the usage text.
    ASSERT_NE(lineEnd, std::string::npos);
    // The version line: "VELIX+ compiler version 0.01 built at Mmm dd yyyy."
    const std::string banner = r.out.substr(0, lineEnd);
    // The prefix is tested first because back() on an empty string is undefined; a match
    // guarantees that the banner has characters.
    EXPECT_TRUE(banner.rfind(kBannerPrefix, 0) == 0 && banner.back() == '.') << banner;
    // The date and its full stop take 3 + 1 + 2 + 1 + 4 + 1 = 12 characters. A one-digit day has
    // to be padded to two places to keep this length.
    EXPECT_EQ(banner.size(), kBannerPrefix.size() + 12);
    EXPECT_EQ(r.out.substr(lineEnd + 1), usage);
    EXPECT_EQ(r.exitCode, 0);
}
// clang-format on

TEST(CommandLine, EveryTargetNameInAnyCaseIsAccepted) {
    TempDir dir;
    dir.Write("ok.hop", "");
    // The names mix upper, lower and mixed case on purpose. A name that isn't recognised would end
    // with exit code 1, as the IllegalTargetGoesOn row shows, and the loop goes on so that each
    // bad name is reported.
    for (const char* name : {"FSEQ", "cseq", "FOpenMP", "COPENMP", "CCUDA", "CMPI", "FMPI", "CMPI+OPENMP",
                             "FMPI+OPENMP", "CMPI+CUDA", "cmpi+openmp+cuda"}) {
        const ProcessResult r = RunVelixplus({"-t", name, "-check-syntax", "ok.hop"}, dir.Path());
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    }
}

TEST(CommandLine, CheckSyntaxPrintsOkPerFileAndWritesNothing) {
    TempDir dir;
    dir.Write("a.hop", "");
    // A source holding nothing but a CR LF line end must pass just as an empty one does.
    dir.Write("b.hop", "\r\n");
    const ProcessResult r = RunVelixplus({"-check-syntax", "a.hop", "b.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    // Cuts off the banner line. If the output had no line break, npos + 1 would be 0 and the whole
    // text would be compared, so the check would fail instead of throwing.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "OK\nOK\n");
    // Without -t the target is FSEQ, so a.for is the name under which a translation of a.hop would
    // appear.
    EXPECT_FALSE(dir.Exists("a.for"));
}

TEST(CommandLine, ErrorLogIsWrittenEmptyForACorrectFile) {
    TempDir dir;
    dir.Write("ok.hop", "");
    const ProcessResult r = RunVelixplus({"-check-syntax", "-err-log", "OUTPUT.LOG", "ok.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    // Existence is checked apart from the content, so that a missing log can't pass for an empty
    // one.
    EXPECT_TRUE(dir.Exists("OUTPUT.LOG"));
    EXPECT_EQ(dir.Read("OUTPUT.LOG"), "");
}

// The log is an output of the file: when it cannot be written the file
// fails with the reason and writes no program either.
TEST(CommandLine, AnUnwritableErrorLogFailsTheFile) {
    TempDir dir;
    dir.Write("ok.hop", "");
    dir.Write("bad.hop", "MAIN PART.\n");
    // A folder called log is a path that exists but can't be opened for writing as a file. If it
    // weren't created, -err-log log could simply make an ordinary file and the last two cases
    // would test nothing.
    ASSERT_EQ(RunProcess("mkdir", {"log"}, dir.Path()).exitCode, 0);
    // The first case fails on a missing parent folder during a syntax check, the second on a
    // folder during translation. The third adds a source error: both messages are expected, the
    // one about the log first. In bad.hop the full stop stands at column 10, after the nine
    // characters of MAIN PART, where a name is due.
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-check-syntax", "-err-log", "no/such/dir/OUTPUT.LOG", "ok.hop"},
         "Unable to write file: no/such/dir/OUTPUT.LOG: No such file or directory\n"},
        {{"-err-log", "log", "ok.hop"}, "Unable to write file: log: Is a directory\n"},
        {{"-err-log", "log", "bad.hop"},
         "Unable to write file: log: Is a directory\nError: file bad.hop, line 1, col 10: Identifier expected\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = RunVelixplus(c.args, dir.Path());
        EXPECT_EQ(r.exitCode, 9) << c.args.back();
        EXPECT_EQ(r.err, c.err);
        // One verdict is printed for the file, even when bad.hop has two messages on standard
        // error.
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "FAIL\n");
        // The second case is the one that could leave ok.for behind, as it translates a correct
        // source without -check-syntax. All the cases share one folder, so a file written by an
        // earlier case would also show up in a later check.
        EXPECT_FALSE(dir.Exists("ok.for"));
    }
}

}  // namespace
