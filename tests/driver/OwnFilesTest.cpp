// A command line whose output or error log is one of its sources, whose log
// is its generated file, or whose two sources of one name from different
// folders would write one output file, is refused before anything is
// written; files are told apart by identity, so other spellings and links
// are caught too.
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
