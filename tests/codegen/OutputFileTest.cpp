// The output file: its name from the source name, the extension and -o, and
// the writing of the replayed lines.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseNames.h"
#include "FullDisk.h"
#include "ProcessRunner.h"
#include "RecordingGenerator.h"
#include "TempDir.h"
#include "basic/CompilerContext.h"

namespace {

// Checks which path an output file gets and what ends up in it, from the naming rule alone up to
// runs of the whole program. The name cases come from a table. The WriteFile tests add commands to
// a generator, write the file into a temporary folder and compare its content and the captured
// error stream. Two of them build the same program twice, emitting it early in the second run, and
// require equal files. The Driver tests start the compiler as a process and look at the exit code,
// the streams and the files left behind.
struct NameCase {
    const char* source;
    // Empty when -o is not given; the file then stays in the folder of the source.
    const char* outputDir;
    TargetLanguage target;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.source << " -o '" << c.outputDir << "' -t " << c.target;
}

class OutputFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputFileName, FollowsTheSourceNameExtensionAndDirectory) {
    const NameCase& c = GetParam();
    std::unique_ptr<CodeGenerator> generator = CreateCodeGenerator(c.target);
    // An output folder replaces the folder part of the source name, and a separator is added only
    // if the folder does not end in one: "src/prog.hop" with "out" gives "out/prog.cc", and "out/"
    // gives no double slash. A dot counts as the start of an extension only after the last
    // separator, so "my.dir/prog" keeps its folder name whole.
    EXPECT_EQ(generator->MakeOutputFileName(c.source, c.outputDir), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, OutputFileName,
    ::testing::Values(
        // The extension of every target.
        NameCase{"prog.hop", "", kTargetFSEQ, "prog.for"}, NameCase{"prog.hop", "", kTargetCSEQ, "prog.cc"},
        NameCase{"prog.hop", "", kTargetFOPENMP, "prog.for"}, NameCase{"prog.hop", "", kTargetCOPENMP, "prog.cc"},
        NameCase{"prog.hop", "", kTargetCCUDA, "prog.cu"}, NameCase{"prog.hop", "", kTargetCMPI, "prog.cc"},
        NameCase{"prog.hop", "", kTargetFMPI, "prog.fmp"}, NameCase{"prog.hop", "", kTargetCMPI_OPENMP, "prog.cc"},
        NameCase{"prog.hop", "", kTargetFMPI_OPENMP, "prog.fmp"}, NameCase{"prog.hop", "", kTargetCMPI_CUDA, "prog.cu"},
        NameCase{"prog.hop", "", kTargetCMPI_OPENMP_CUDA, "prog.cc"},
        // Dots: none, only in a folder name, several.
        NameCase{"prog", "", kTargetFSEQ, "prog.for"}, NameCase{"my.dir/prog", "", kTargetCSEQ, "my.dir/prog.cc"},
        NameCase{"my.dir/prog", "out", kTargetCSEQ, "out/prog.cc"}, NameCase{"a.b.hop", "", kTargetCCUDA, "a.b.cu"},
        NameCase{"src/prog.hop", "", kTargetCSEQ, "src/prog.cc"},
        // -o with and without a trailing separator.
        NameCase{"src/prog.hop", "out", kTargetCSEQ, "out/prog.cc"}, NameCase{"prog.hop", "out/", kTargetCSEQ, "out/prog.cc"},
        NameCase{"prog.hop", "out\\", kTargetCSEQ, "out\\prog.cc"}, NameCase{"/abs/dir/prog.hop", "/tmp/o", kTargetFSEQ, "/tmp/o/prog.for"},
        // Backslashes and a drive colon still end a folder part.
        NameCase{"src\\prog.hop", "out", kTargetCSEQ, "out/prog.cc"}, NameCase{"my.dir\\prog", "", kTargetCSEQ, "my.dir\\prog.cc"},
        NameCase{"c:prog.hop", "out", kTargetCSEQ, "out/prog.cc"}), NumberedCaseName());

// A run of its own whose streams the test reads.
class CapturedContext : public ::testing::Test {
protected:
    // The context gets the addresses of the two streams. They are declared before it, so they are
    // built first and destroyed after it; keep that order.
    CapturedContext() { context_.SetStreams(&out_, &err_); }
    std::ostringstream out_;
    std::ostringstream err_;
    CompilerContext context_;
};
// clang-format on

using WriteFile = CapturedContext;

TEST_F(WriteFile, WritesEveryLineWithANewline) {
    TempDir dir;
    RecordingGenerator g;
    g.AddComment("one");
    g.MarkInsertPoint();
    g.AddLabel(2);
    ASSERT_TRUE(g.WriteFile(dir.File("prog.hop"), "", context_));
    // The recording generator writes the name and arguments of each emit call as a line and has an
    // empty extension, which leaves the dot at the end of "prog.". The insert point between the
    // two commands gives no line.
    EXPECT_EQ(dir.Read("prog."), "EmitComment(\"one\")\nEmitLabel(2)\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(WriteFile, AListOfMarksOnlyWritesAnEmptyFile) {
    TempDir dir;
    RecordingGenerator g;
    g.MarkInsertPoint();
    g.MarkInsertPoint();
    // The file has to appear even though there is no line to put in it.
    ASSERT_TRUE(g.WriteFile("prog.hop", dir.Path(), context_));
    EXPECT_TRUE(dir.Exists("prog."));
    EXPECT_EQ(dir.Read("prog."), "");
}

TEST_F(WriteFile, AFileThatCannotBeWrittenFailsWithTheExactMessage) {
    TempDir dir;
    RecordingGenerator g;
    g.AddComment("lost");
    // This folder is never created, so opening the file fails.
    const std::string outputDir = dir.File("missing");
    EXPECT_FALSE(g.WriteFile("prog.hop", outputDir, context_));
    EXPECT_EQ(err_.str(), "Unable to write file: " + outputDir + "/prog.: No such file or directory\n");
    // The failure is recorded in the context as well as returned.
    EXPECT_EQ(context_.GetErrorFlag(), 1);
}

TEST_F(WriteFile, AFolderInThePlaceOfTheFileIsLeftAlone) {
    TempDir dir;
    // Puts a folder at exactly the path the output file would take.
    ASSERT_EQ(RunProcess("mkdir", {"prog."}, dir.Path()).exitCode, 0);
    RecordingGenerator g;
    g.AddComment("new");
    EXPECT_FALSE(g.WriteFile("prog.hop", dir.Path() + "/", context_));
    EXPECT_EQ(err_.str(), "Unable to write file: " + dir.Path() + "/prog.: Is a directory\n");
    // The failed write must not have removed or replaced the folder.
    EXPECT_EQ(RunProcess("test", {"-d", "prog."}, dir.Path()).exitCode, 0);
}

TEST_F(WriteFile, ALongTextKeepsEveryLineInOrder) {
    // Far more than one entry of lines holds: full entries wait outside
    // memory and come back in their places.
    TempDir dir;
    RecordingGenerator g;
    std::string expected;
    for (int k = 0; k < 20000; ++k) {
        g.AddLabel(k);
        expected += "EmitLabel(" + std::to_string(k) + ")\n";
        // Emits after k = 999, 1999 and so on up to 19999, so the text goes out in 20 portions.
        if (k % 1000 == 999)
            g.EmitFinishedCommands();
    }
    // Added after the last early emission, so WriteFile itself has to emit it behind all the
    // earlier lines.
    g.AddComment("last");
    expected += "EmitComment(\"last\")\n";
    ASSERT_TRUE(g.WriteFile("prog.hop", dir.Path(), context_));
    EXPECT_EQ(dir.Read("prog."), expected);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(WriteFile, EarlyEmissionWritesTheSameFileAsOneReplay) {
    // The INTEGER power helper follows the includes also when it is asked for
    // after the commands before it have been emitted.
    std::string files[2];
    // The flag also serves as the array index: files[0] is the single replay, files[1] the early
    // emission.
    for (const bool early : {false, true}) {
        TempDir dir;
        std::unique_ptr<CodeGenerator> g = CreateCodeGenerator(kTargetCSEQ);
        g->AddComment("first");
        if (early)
            g->EmitFinishedCommands();
        // In the early run the first comment has already been turned into text, yet the helper has
        // to land above it.
        g->IntegerPowerFunction();
        g->AddComment("second");
        if (early)
            g->EmitFinishedCommands();
        ASSERT_TRUE(g->WriteFile("prog.hop", dir.Path(), context_));
        files[early] = dir.Read("prog.cc");
    }
    EXPECT_EQ(files[1], files[0]);
    // Equal files could still both be wrong, so the place of the helper is checked too: right
    // after the last include and before the first comment.
    EXPECT_NE(files[0].find("#include <stdlib.h>\nstatic int "), std::string::npos) << files[0];
    EXPECT_LT(files[0].find("velix_ipow(int base"), files[0].find("// first"));
}

TEST_F(WriteFile, AUnitEmittedAsItGoesWritesTheSameFileAsOneReplay) {
    // A CUDA unit goes out item by item while its kernels, device symbols and
    // constants still go before its head, and the releases go at places its
    // text passed long ago: at the indentation there, in the order of the
    // places, several to a place; a place used no more leaves no line.
    std::string files[2];
    for (const bool early : {false, true}) {
        TempDir dir;
        std::unique_ptr<CodeGenerator> g = CreateCodeGenerator(kTargetCCUDA);
        // Called at the same spots in both runs, but does something only in the early one, so both
        // runs get identical commands.
        const auto emitted = [&]() {
            if (early) {
                EXPECT_TRUE(g->EmitUnitSoFar());
            }
        };
        IndexBounds bounds;
        bounds.SetLower(1);
        bounds.SetUpper(4);
        // A second unit shows that its kernels and constants go before its own head and not before
        // the first unit's.
        for (const std::string unit : {"First", "Second"}) {
            g->AddStartPart(unit, 1);
            g->AddConstant(unit + "_N", "4", kTypeCodeInteger);
            std::vector<CodeGenerator::KeptPlace> places;
            for (int k = 0; k < 3; ++k) {
                const std::string kernel = unit + "Kernel" + std::to_string(k);
                // Moves the insert point for the device variable and the kernel, which belong
                // before the unit's head. The matching PopInsertPoint returns to the unit's body;
                // without it the loop below would be added in the wrong place.
                g->PushInsertPoint(g->GetInsertPoint());
                g->AddVariable(kTypeCodeReal, kernel + "_dev", kStorageDevice, std::string(), true);
                g->AddStartKernel(kernel);
                g->AddVariable(kTypeCodeInteger, "j", kStoragePlain, std::string(), false);
                g->AddAssignment("j", std::to_string(k));
                g->AddEndKernel();
                g->PopInsertPoint();
                g->AddVariable(kTypeCodeInteger, "i" + std::to_string(k), kStoragePlain, "0", false);
                g->AddFor("i" + std::to_string(k), bounds, std::string());
                g->AddCall("cudaDeviceSynchronize", {});
                // Marked after the synchronize call, so what is added here later runs once the
                // device has finished, still inside the loop.
                const CommandPosition inLoop = g->MarkInsertPoint();
                places.push_back(g->KeepPlace(inLoop));
                // The first place is kept twice, and is one place.
                if (k == 0) {
                    EXPECT_EQ(g->KeepPlace(inLoop), places.front());
                }
                g->AddEndFor();
                // Each round keeps two places, one inside the loop and one behind it, so even
                // numbers in the list lie in a loop and odd ones after it.
                places.push_back(g->KeepPlace(g->MarkInsertPoint()));
                emitted();
            }
            // The second place is never written to.
            const CodeGenerator::KeptPlace last = places.back();
            // The list holds 6 places from three rounds. Number 1, behind the first loop, is
            // skipped to show that an unused place leaves nothing in the text.
            for (size_t k = 0; k < places.size(); ++k) {
                if (k == 1)
                    continue;
                // In the early run the text around these places has already been emitted, so the
                // commands must be fitted in afterwards.
                g->AddAtPlace(places[k], [&]() {
                    g->AddComment("GPU Frees");
                    g->AddDeallocate(unit + "_ptr" + std::to_string(k), false);
                });
            }
            // A second addition to the same place goes behind the first one, as the expected text
            // below shows.
            g->AddAtPlace(places[0], [&]() { g->AddDeallocate(unit + "_again", false); });
            g->AddAtPlace(last, [&]() { g->AddAssignment(unit + "_last", "1"); });
            for (const CodeGenerator::KeptPlace place : places)
                g->ReleasePlace(place);
            // The first place was kept twice and is in the list once, so it needs one release more
            // than the loop gives.
            g->ReleasePlace(places.front());
            g->AddEndPart();
        }
        ASSERT_TRUE(g->WriteFile("prog.hop", dir.Path(), context_));
        files[early] = dir.Read("prog.cu");
    }
    EXPECT_EQ(files[1], files[0]);
    const std::string& text = files[0];
    // The last kernel of the second unit still precedes that unit's function.
    EXPECT_LT(text.find("static __global__ void SecondKernel2(void)"), text.find("extern \"C\" void Second(void)"));
    // The second unit's constant comes after the first unit's function, so it was not moved to the
    // top of the file.
    EXPECT_LT(text.find("extern \"C\" void First(void)"), text.find("#define Second_N 4"));
    // Both releases stand behind the synchronize call at the loop's indentation of two tabs, in
    // the order they were added, and the brace that closes the loop follows. The comment line
    // starts in the first column.
    EXPECT_NE(text.find("\t\tVelixCudaCheck(cudaDeviceSynchronize(), \"cudaDeviceSynchronize\");\n"
                        "// GPU Frees\n\t\tVelixCudaCheck(cudaFree(First_ptr0), \"cudaFree\");\n"
                        "\t\tVelixCudaCheck(cudaFree(First_again), \"cudaFree\");\n\t}\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("First_ptr1"), std::string::npos);
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << text;
}

TEST(Driver, AnUnwritableOutputFileFailsTheSource) {
    TempDir dir;
    dir.Write("a.hop", "");
    dir.Write("b.hop", "");
    const ProcessResult r = RunVelixplus({"-t", "CSEQ", "-o", "no/such/dir", "a.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.err, "Unable to write file: no/such/dir/a.cc: No such file or directory\n");
    // The first line of the standard output is cut off and the rest compared.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "FAIL\n");
}

// A disk that fills while the program or the error log is written: the
// file fails with the system's reason, and neither the output nor its
// temporary is left behind.
TEST(Driver, AFullDiskFailsTheSourceWithTheReason) {
    // Builds a valid program of 300 variables with an assignment to each, so there is real text to
    // write when the disk is full.
    std::string program = "MAIN PART P.\nBEGIN\n";
    for (int k = 0; k < 300; ++k)
        program += "  VARIABLE v" + std::to_string(k) + ".\n  v" + std::to_string(k) + " = 1.0.\n";
    // The first case fails while writing the generated program, the second while writing the error
    // log of a source that does not compile. In the second the compile error must still reach the
    // user, so it is expected on the error stream after the write failure.
    const struct {
        std::string source;
        std::vector<std::string> args;
        std::string written;
        std::string after;
    } cases[] = {
        {program + "END PART.\n", {"-t", "CSEQ", "-o", "out", "a.hop"}, "out/a.cc", ""},
        {"MAIN PART.\n",
         {"-err-log", "out/OUTPUT.LOG", "a.hop"},
         "out/OUTPUT.LOG",
         "Error: file a.hop, line 1, col 10: Identifier expected\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("a.hop", c.source);
        // The folder has to exist before FullDisk is set up on it.
        ASSERT_EQ(RunProcess("mkdir", {"out"}, dir.Path()).exitCode, 0);
        FullDisk disk(dir.File("out"));
        disk.Fill(0);
        const ProcessResult r = RunVelixplus(c.args, dir.Path());
        EXPECT_EQ(r.exitCode, 9) << r.both;
        // The system's reason depends on how the full disk is produced: a mounted one runs out of
        // space, otherwise the write hits a file size limit.
        const std::string reason = disk.Mounted() ? "No space left on device" : "File too large";
        EXPECT_EQ(r.err, "Unable to write file: " + c.written + ": " + reason + "\n" + c.after);
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "FAIL\n");
        EXPECT_FALSE(dir.Exists(c.written));
        // The -A option lists names that begin with a dot, so a leftover temporary would show up
        // here.
        EXPECT_EQ(RunProcess("ls", {"-A", "out"}, dir.Path()).out.find(".velix-"), std::string::npos);
    }
}

TEST(Driver, WritesTheOutputFileIntoTheOutputDirectory) {
    TempDir dir;
    dir.Write("a.hop", "");
    ASSERT_EQ(RunProcess("mkdir", {"out"}, dir.Path()).exitCode, 0);
    const ProcessResult r = RunVelixplus({"-t", "FMPI", "-o", "out/", "a.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(dir.Exists("out/a.fmp"));
    // The file must not appear beside the source as well.
    EXPECT_FALSE(dir.Exists("a.fmp"));
}

}  // namespace
