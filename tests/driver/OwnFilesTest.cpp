// A command line whose output or error log is one of its sources, whose log
// is its generated file, or whose two sources of one name from different
// folders would write one output file, is refused before anything is
// written, and so is a source whose output or log would replace a file the
// run included; files are told apart by identity, so other spellings and
// links are caught too. Links and devices are written through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

const char kSource[] = "MAIN PART P.\nBEGIN\n  VARIABLE x.\n  x = 1.\n  OUTPUT x (F8.2).\nEND PART.\n";

struct OwnFileCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // exact standard error; empty when the run goes ahead
    // Files in the folder before the run, with their content, which a
    // refused run must leave as they were.
    std::vector<std::string> files;
};

void PrintTo(const OwnFileCase& c, std::ostream* out) { *out << c.name; }

class OwnFilesTest : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(OwnFilesTest, RefusesBeforeWritingAnything) {
    const OwnFileCase& c = GetParam();
    TempDir dir;
    for (const std::string& file : c.files)
        dir.Write(file, kSource);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    const ProcessResult r = RunVelixplus(c.args, dir.Path());
    EXPECT_EQ(r.err, c.err);
    if (!c.err.empty()) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out.find("OK"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    } else {
        EXPECT_EQ(r.exitCode, 0);
    }
    for (const std::string& file : c.files)
        EXPECT_EQ(dir.Read(file), kSource) << file;
}

// clang-format off
const OwnFileCase kOwnFileCases[] = {
    {"LogIsTheSource", {"-err-log", "prog.hop", "prog.hop"},
     "The error log prog.hop would overwrite the source file prog.hop\n", {"prog.hop"}},
    {"LogIsTheSourceSpelledOtherwise", {"-err-log", "sub/../prog.hop", "./prog.hop"},
     "The error log sub/../prog.hop would overwrite the source file ./prog.hop\n", {"prog.hop"}},
    {"LogIsTheSourceOnlyWhenChecking", {"-check-syntax", "-err-log", "prog.hop", "prog.hop"},
     "The error log prog.hop would overwrite the source file prog.hop\n", {"prog.hop"}},
    {"CProgramIsTheSource", {"-t", "CSEQ", "prog.cc"},
     "The output file prog.cc would overwrite the source file prog.cc\n", {"prog.cc"}},
    {"FortranProgramIsTheSource", {"prog.for"},
     "The output file prog.for would overwrite the source file prog.for\n", {"prog.for"}},
    {"ProgramIsTheSourceInTheOutputFolder", {"-o", ".", "-t", "cseq", "prog.cc"},
     "The output file ./prog.cc would overwrite the source file prog.cc\n", {"prog.cc"}},
    {"ProgramIsAnotherSource", {"-t", "CSEQ", "prog.hop", "prog.cc"},
     "The output file prog.cc would overwrite the source file prog.cc\n"
     "The output file prog.cc would overwrite the source file prog.cc\n",
     {"prog.hop", "prog.cc"}},
    {"TwoSourcesOfOneNameIntoOneFolder", {"-o", "sub", "d1/prog.hop", "d2/prog.hop"},
     "The output file sub/prog.for of d2/prog.hop would overwrite the output file of d1/prog.hop\n",
     {"d1/prog.hop", "d2/prog.hop"}},
    {"TwoSourcesOfOneNameBesideThemselvesGoAhead", {"d1/prog.hop", "d2/prog.hop"}, "", {"d1/prog.hop", "d2/prog.hop"}},
    {"OneSourceNamedTwiceGoesAhead", {"prog.hop", "./prog.hop"}, "", {"prog.hop"}},
    {"LogIsTheProgramNotYetWritten", {"-err-log", "prog.cc", "prog.hop", "-t", "CSEQ"},
     "The error log prog.cc would overwrite the output file prog.cc\n", {"prog.hop"}},
    {"LogIsTheProgramInTheOutputFolder", {"-err-log", "sub/prog.for", "-o", "sub/", "prog.hop"},
     "The error log sub/prog.for would overwrite the output file sub/prog.for\n", {"prog.hop"}},
    {"LogIsTheProgramWrittenBefore", {"-err-log", "./prog.for", "prog.hop"},
     "The error log ./prog.for would overwrite the output file prog.for\n", {"prog.hop", "prog.for"}},
    {"LogBesideTheProgramGoesAhead", {"-err-log", "prog.log", "-t", "CSEQ", "prog.hop"}, "", {"prog.hop"}},
    {"CheckOnlyWritesNoProgram", {"-check-syntax", "prog.for"}, "", {"prog.for"}},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, OwnFilesTest, ::testing::ValuesIn(kOwnFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The generated file reached through a link to the source is the source.
TEST(OwnFiles, ProgramThroughALinkIsTheSource) {
    TempDir dir;
    dir.Write("prog.hop", kSource);
    ASSERT_EQ(symlink("prog.hop", dir.File("prog.cc").c_str()), 0);
    const ProcessResult r = RunVelixplus({"-t", "CSEQ", "prog.hop"}, dir.Path());
    EXPECT_EQ(r.err, "The output file prog.cc would overwrite the source file prog.hop\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(dir.Read("prog.hop"), kSource);
}
// clang-format on

// A file the run has included is one of its own files too: a generated
// program or an error log that would replace it is refused once the source
// that includes it is parsed, before anything of that source is written.
struct IncludedCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;                   // exact standard error
    std::vector<std::string> written;  // files the run writes before the refusal
};

void PrintTo(const IncludedCase& c, std::ostream* out) { *out << c.name; }

class IncludedFilesTest : public ::testing::TestWithParam<IncludedCase> {};

TEST_P(IncludedFilesTest, AreNeverWrittenOver) {
    const IncludedCase& c = GetParam();
    TempDir dir;
    const std::string lib = "CONSTANT k = 2.\n";
    const std::string generated = "CONSTANT q = 3.\n";
    dir.Write("lib.hin", lib);
    dir.Write("prog.cc", generated);
    ASSERT_EQ(symlink("lib.hin", dir.File("lib.log").c_str()), 0);
    dir.Write("prog.hop", "INCLUDE \"lib.hin\".\nINCLUDE \"prog.cc\".\n" + std::string(kSource));
    dir.Write("first.hop", "INCLUDE \"later.cc\".\n" + std::string(kSource));
    dir.Write("later.cc", generated);
    dir.Write("later.hop", kSource);
    const ProcessResult r = RunVelixplus(c.args, dir.Path());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(dir.Read("lib.hin"), lib);
    EXPECT_EQ(dir.Read("prog.cc"), generated);
    EXPECT_EQ(dir.Read("later.cc"), generated);
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    for (const std::string& file : c.written)
        EXPECT_TRUE(dir.Exists(file)) << file;
}

// clang-format off
const IncludedCase kIncludedCases[] = {
    {"ProgramIsAnIncludedFile", {"-t", "CSEQ", "prog.hop"},
     "The output file prog.cc would overwrite the included file prog.cc\n", {}},
    {"LogIsAnIncludedFile", {"-err-log", "lib.hin", "prog.hop"},
     "The error log lib.hin would overwrite the included file lib.hin\n", {}},
    {"LogIsAnIncludedFileWhenChecking", {"-check-syntax", "-err-log", "lib.hin", "prog.hop"},
     "The error log lib.hin would overwrite the included file lib.hin\n", {}},
    {"LogLinksToAnIncludedFile", {"-err-log", "lib.log", "prog.hop"},
     "The error log lib.log would overwrite the included file lib.hin\n", {}},
    {"BothAreIncludedFiles", {"-t", "CSEQ", "-err-log", "./lib.hin", "prog.hop"},
     "The output file prog.cc would overwrite the included file prog.cc\n"
     "The error log ./lib.hin would overwrite the included file lib.hin\n", {}},
    {"ALaterProgramIsAFileIncludedBefore", {"-t", "CSEQ", "first.hop", "later.hop"},
     "The output file later.cc would overwrite the included file later.cc\n", {"first.cc"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, IncludedFilesTest, ::testing::ValuesIn(kIncludedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An output named like an INCLUDE that could not be read replaces nothing.
TEST(OwnFiles, ProgramNamedLikeAMissingIncludeIsWritten) {
    TempDir dir;
    // The statement after a failed INCLUDE is skipped with it.
    dir.Write("prog.hop", "INCLUDE \"prog.cc\".\nCONSTANT skipped = 1.\n" + std::string(kSource));
    const ProcessResult r = RunVelixplus({"-t", "CSEQ", "prog.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.err, "Error: file prog.hop, line 1, col 1: Can't open include file: 'prog.cc'\n");
}

// A log or a program that is a link or a device is written through as it
// is: the link stays and its target takes the text; /dev/null takes it and
// stays a device; /dev/stderr adds it to what the run prints there.
TEST(OwnFiles, LinksAndDevicesAreWrittenThrough) {
    TempDir dir;
    dir.Write("prog.hop", kSource);
    dir.Write("bad.hop", "MAIN PART B.\nBEGIN\n  VARIABLE x.\n  x = .\nEND PART.\n");
    const std::string record = "(4 7 10 0 0 0 \"bad.hop\" \"\")\nValue expected\nEND OF ERROR\n";

    const ProcessResult quiet = RunVelixplus({"-t", "CSEQ", "-err-log", "/dev/null", "prog.hop"}, dir.Path());
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_TRUE(dir.Exists("prog.cc"));
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));

    ASSERT_EQ(mkdir(dir.File("logs").c_str(), 0755), 0);
    dir.Write("logs/real.log", "an older, longer log that the new one replaces whole\n");
    ASSERT_EQ(symlink("logs/real.log", dir.File("link.log").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../logs/program.txt", dir.File("out/prog.cc").c_str()), 0);
    const ProcessResult linked =
        RunVelixplus({"-t", "CSEQ", "-o", "out", "-err-log", "link.log", "prog.hop", "bad.hop"}, dir.Path());
    EXPECT_EQ(linked.exitCode, 9) << linked.err;
    struct stat link {};
    ASSERT_EQ(lstat(dir.File("link.log").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(dir.Read("logs/real.log"), record);
    ASSERT_EQ(lstat(dir.File("out/prog.cc").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(dir.Read("logs/program.txt").rfind("// Velix+ generated program\n", 0), 0u);

    const ProcessResult console = RunVelixplus({"-t", "CSEQ", "-err-log", "/dev/stderr", "bad.hop"}, dir.Path());
    EXPECT_EQ(console.exitCode, 9);
    EXPECT_EQ(console.err, record + "Error: file bad.hop, line 4, col 7: Value expected\n");
}

// A compile killed between writing its temporary file and renaming it
// leaves the temporary behind; the next write into that folder removes the
// temporaries of processes that are gone, and only those.
TEST(OwnFiles, StaleTemporariesOfKilledRunsAreRemoved) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    TempDir dir;
    dir.Write("prog.hop", kSource);
    const std::string stale = ".velix-" + std::to_string(child) + "-a1B2c3";
    const std::string live = ".velix-" + std::to_string(getpid()) + "-a1B2c3";
    dir.Write(stale, "half a program");
    dir.Write(live, "being written");
    dir.Write(".velix-notes", "the user's");
    const ProcessResult r = RunVelixplus({"-t", "CSEQ", "prog.hop"}, dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(dir.Exists(stale));
    EXPECT_TRUE(dir.Exists(live));
    EXPECT_TRUE(dir.Exists(".velix-notes"));
    EXPECT_TRUE(dir.Exists("prog.cc"));
}

}  // namespace
