// INCLUDE: nested parsers, include chains in messages, repeated and missing
// files, cycles and deep nesting.
#include <gtest/gtest.h>

#include <unistd.h>

#include "ParseHarness.h"
#include "ProcessRunner.h"
#include "ReadFile.h"
#include "TempDir.h"
#include "model/VelixObject.h"

namespace {

// The second INCLUDE names "more.hin" without its folder, and that file exists in `sub` alone. It
// is found because the name is resolved from the folder of the file that holds the INCLUDE. For
// the same reason the harness gets the full path of main.hop as its file name.
TEST(IncludeTest, DeclarationsOfAnIncludedFileJoinTheProgram) {
    TempDir dir;
    dir.Write("sub/common.hin", "CONSTANT a = 1.\nINCLUDE \"more.hin\".\n");
    dir.Write("sub/more.hin", "CONSTANT b = 2.\n");
    const std::string main = dir.Write("main.hop", "INCLUDE \"sub/common.hin\".\nCONSTANT c = 3.\n");
    ParseHarness parse(ReadFile(main), kDefaultTarget, main);
    ASSERT_TRUE(parse.ok()) << parse.AllMessages();
    EXPECT_EQ(CountChildren(parse.Program(), kKindConstant), 3);
    // The constant of the nested file knows where it was included from.
    const CVelixObject* b = FindChild(parse.Program(), kKindConstant, 1);
    // The chain runs from the outermost file inward with zero-based lines. Entry 0 is the first
    // line of main.hop, and entry 1 is the second line of common.hin.
    ASSERT_EQ(b->GetIncludeChain().size(), 2u);
    EXPECT_EQ(b->GetIncludeChain().lines[0], 0);
    EXPECT_EQ(b->GetIncludeChain().lines[1], 1);
}

// The three places have different lines, 5, 2 and 10, so a chain in the wrong order or with
// swapped entries fails. Messages print the innermost file first and count lines from 1.
TEST(IncludeTest, MessagesInsideIncludedFilesShowTheChain) {
    TempDir dir;
    dir.Write("a.hin", "CONSTANT a = 1.\nINCLUDE \"b.hin\".\n");
    dir.Write("b.hin", "\n\n\n\nCONST x.\n");
    dir.Write("m.hop", "! main\n\n\n\n\n\n\n\n\nINCLUDE \"a.hin\".\n");
    const ProcessResult r = RunVelixplus({"-check-syntax", "m.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.err,
              "Error: file b.hin, line 5, col 1: VELIX construction not recognized\n"
              "(included from: file a.hin, line 2)\n"
              "(included from: file m.hop, line 10)\n");
}

// The list of included files belongs to the run, not to one source. two.hop includes c.hin for its
// own first time and is still refused, because one.hop did so before it. "./c.hin" shows that
// another spelling of the path does not help.
TEST(IncludeTest, AFileIsIncludedOnceInARun) {
    TempDir dir;
    dir.Write("c.hin", "CONSTANT c = 1.\n");
    dir.Write("one.hop",
              "INCLUDE \"c.hin\".\nCONSTANT d = 1.\nINCLUDE \"./c.hin\".\nCONSTANT e = 2.\nCONSTANT f = 3.\n");
    dir.Write("two.hop", "INCLUDE \"c.hin\".\n");
    const ProcessResult r = RunVelixplus({"-check-syntax", "one.hop", "two.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 9);
    // The statement after a refused INCLUDE is skipped with it.
    EXPECT_EQ(r.err,
              "Error: file one.hop, line 3, col 1: Twice included file: './c.hin'\n"
              "Error: file two.hop, line 1, col 1: Twice included file: 'c.hin'\n");
}

// The name is entered in the list even though the file could not be opened. The second INCLUDE
// therefore reports a repeated file and not a second failure to open.
TEST(IncludeTest, AMissingFileStaysInTheList) {
    TempDir dir;
    dir.Write("m.hop", "INCLUDE \"gone.hin\".\nCONSTANT a = 1.\nINCLUDE \"gone.hin\".\n");
    const ProcessResult r = RunVelixplus({"-check-syntax", "m.hop"}, dir.Path());
    EXPECT_EQ(r.err,
              "Error: file m.hop, line 1, col 1: Can't open include file: 'gone.hin'\n"
              "Error: file m.hop, line 3, col 1: Twice included file: 'gone.hin'\n");
}

TEST(IncludeTest, CyclesEndWithAMessage) {
    TempDir dir;
    dir.Write("sub/b.hin", "INCLUDE \"../a.hop\".\n");
    dir.Write("a.hop", "INCLUDE \"sub/b.hin\".\n");
    const ProcessResult r = RunVelixplus({"-check-syntax", "a.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.err,
              "Error: file a.hop, line 1, col 1: Twice included file: 'sub/b.hin'\n"
              "(included from: file sub/b.hin, line 1)\n"
              "(included from: file a.hop, line 1)\n");
}

// Files are told apart by identity: through links to "." every INCLUDE
// below finds the same file, which is included once, instead of a tree that
// doubles at every level.
TEST(IncludeTest, LinksToTheFolderLeadToTheSameFile) {
    TempDir dir;
    // Each link points back to its own folder, so "a/x.hin" and "b/a/x.hin" are other paths to the
    // one x.hin.
    ASSERT_EQ(symlink(".", dir.File("a").c_str()), 0);
    ASSERT_EQ(symlink(".", dir.File("b").c_str()), 0);
    dir.Write("x.hin", "INCLUDE \"a/x.hin\".\n");
    dir.Write("m.hop", "INCLUDE \"x.hin\".\nCONSTANT c = 1.\nINCLUDE \"b/a/x.hin\".\n");
    const ProcessResult r = RunVelixplus({"-check-syntax", "m.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.err,
              "Error: file x.hin, line 1, col 1: Twice included file: 'a/x.hin'\n"
              "(included from: file m.hop, line 1)\n"
              "Error: file m.hop, line 3, col 1: Twice included file: 'b/a/x.hin'\n");
}

// 64 files inside each other are read; the INCLUDE that would open the 65th
// is refused with what went wrong, not as a file included twice.
TEST(IncludeTest, DeepNestingEndsWithAMessage) {
    TempDir dir;
    // d1 includes d2 and so on up to d80, which names a d81 that does not exist. Nesting stops at
    // d64, so d81 is not asked for and no message about a missing file can appear.
    for (int i = 1; i <= 80; ++i)
        dir.Write("d" + std::to_string(i) + ".hin", "INCLUDE \"d" + std::to_string(i + 1) + ".hin\".\n");
    dir.Write("m.hop", "INCLUDE \"d1.hin\".\n");
    const ProcessResult r = RunVelixplus({"-check-syntax", "m.hop"}, dir.Path());
    EXPECT_EQ(r.exitCode, 9);
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // output begins with the text. The long rest of the chain is not spelled out; the next check
    // looks for its outermost entry.
    EXPECT_EQ(r.err.rfind("Error: file d64.hin, line 1, col 1: INCLUDE is nested too deeply: more than 64 files "
                          "inside each other\n(included from: file d63.hin, line 1)\n",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("(included from: file m.hop, line 1)\n"), std::string::npos);
    EXPECT_EQ(r.err.find("Twice included"), std::string::npos) << r.err;

    // With d64 no longer including anything, exactly 64 files are nested. The success shows that
    // the limit itself is still allowed.
    dir.Write("d64.hin", "CONSTANT c = 1.\n");
    EXPECT_EQ(RunVelixplus({"-check-syntax", "m.hop"}, dir.Path()).exitCode, 0);
}

// A nested file cannot supply statements to the body of a part that is open around it. The end of
// body.hin is reached while the part still waits for its END, and that is the error.
TEST(IncludeTest, AnIncludeInsideAPartEndsTheIncludedFileInsideIt) {
    TempDir dir;
    dir.Write("body.hin", "x = 1.\n");
    const std::string main = dir.Write("m.hop", "PART P. BEGIN\nINCLUDE \"body.hin\".\nEND PART.\n");
    ParseHarness parse(ReadFile(main), kDefaultTarget, main);
    EXPECT_FALSE(parse.ok());
    ASSERT_EQ(parse.Messages().size(), 1u);
    // The text before the file name is left out of the search, since it can hold the path of the
    // temporary folder.
    EXPECT_NE(parse.Messages()[0].find("body.hin, line 1, col 1: Unexpected end of the file\n"), std::string::npos);
}

}  // namespace
