// The project model: kinds from names, default folders, removal with its
// renumbering, names, bookmarks and analyzer intervals.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>

#include "TempDir.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

namespace {

// One path and the kind its name has to give. The path stays a plain UTF-8 string and is turned
// into a QString inside the test.
struct KindCase {
    const char* path;
    SourceType kind;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of KindCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.path; }

class SourceTypeByExtension : public testing::TestWithParam<KindCase> {};

// Only the text after the last dot of the last path part counts, without regard to case. So
// "x.tar.cu" is a C source and "a.HOP" a Velix one, while "dir.old/file" and "dir.old\file" have
// their dot in the folder and give kSourceOther. Both kinds of slash end a folder name.
TEST_P(SourceTypeByExtension, GivesTheKind) {
    EXPECT_EQ(GetSourceTypeByExtension(QString::fromUtf8(GetParam().path)), GetParam().kind) << GetParam().path;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, SourceTypeByExtension,
                         testing::Values(KindCase{"a.HOP", kSourceVelix}, KindCase{"dir.old\\file", kSourceOther},
                                         KindCase{"dir.old/file", kSourceOther}, KindCase{"x.F", kSourceFortran},
                                         KindCase{"x.fmp", kSourceFortran}, KindCase{"x.qts", kSourceFortran},
                                         KindCase{"x.h", kSourceCHeader}, KindCase{"x.hpp", kSourceCHeader},
                                         KindCase{"x.inl", kSourceCHeader}, KindCase{"x.tar.cu", kSourceC},
                                         KindCase{"x.cpp", kSourceC}, KindCase{"x.hin", kSourceVelixHeader},
                                         KindCase{"name.", kSourceOther}, KindCase{"p.prn", kSourceOther},
                                         KindCase{"/a/b.c/x.tbl", kSourceOther}), NumberedCaseName());

// The table is read at kind - 1, so its rows follow the order of the kinds, counted from 1. A kind
// added to the enumeration needs its row here, or the loop would read past the nine strings.
TEST(SourceTypeExtension, IsTheDefaultOfEachKind) {
    const char* expected[] = {"", "prn", "hop", "for", "c", "h", "h", "hin", ""};
    for (int kind = kSourceTypeFirst; kind <= kSourceTypeLast; ++kind)
        EXPECT_EQ(GetSourceTypeExtension(static_cast<SourceType>(kind)), QString::fromLatin1(expected[kind - 1]))
            << kind;
}
// clang-format on

// A project in a fresh folder; CreateNew changes the current folder, which
// is put back afterwards.
class ProjectTest : public testing::Test {
protected:
    // The current folder is saved before CreateNew changes it; in the other order TearDown would
    // go back to the temporary folder.
    void SetUp() override {
        oldCurrent_ = QDir::currentPath();
        project.CreateNew(Dir() + QStringLiteral("/proj.prn"));
    }
    // TearDown runs before the members are destroyed, so the process has already left the folder
    // when temp_ goes away.
    void TearDown() override { QDir::setCurrent(oldCurrent_); }
    QString Dir() const { return QString::fromStdString(temp_.Path()); }

    CProject project;

private:
    TempDir temp_;
    QString oldCurrent_;
};

TEST_F(ProjectTest, CreateNewMakesEntryZeroAndTwoConfigurations) {
    EXPECT_EQ(project.GetDirectory(), Dir());
    // The current folder may be reported with symbolic links resolved, so the expected path is
    // made canonical too. A temporary folder reached through a link would otherwise fail here.
    EXPECT_EQ(QDir::currentPath(), QDir(Dir()).canonicalPath());
    ASSERT_EQ(project.GetEntryCount(), 1);
    EXPECT_EQ(project.EntryAt(0), (ProjectEntry{QStringLiteral("proj.prn"), kSourceProjectFile, 1, 0}));
    ASSERT_EQ(project.Configurations().size(), 2);
    EXPECT_EQ(project.Configurations()[0].name, QStringLiteral("Debug"));
    EXPECT_EQ(project.Configurations()[1].name, QStringLiteral("Release"));
    EXPECT_EQ(project.Configurations()[0].outputName, QStringLiteral("proj"));
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 0);
    // -1 stands for no active group. In this state GetActiveTaskGroup throws, as the test of
    // indexes outside the entries shows.
    EXPECT_EQ(project.GetActiveTaskGroupIndex(), -1);
}

// Puts something into each list and setting checked below, then calls CreateNew on the same
// object. Whatever CreateNew forgets to reset shows up as a leftover of the first project.
TEST_F(ProjectTest, AProjectCreatedAfterAnotherHoldsNothingOfTheFirst) {
    project.AddEntry(QStringLiteral("a.hop"));
    project.Configurations().append(CPrjConfiguration(QStringLiteral("Third"), QStringLiteral("x")));
    project.Configurations()[0].analysis.intervals.append(CAnalyzerInterval{QStringLiteral("a.hop"), 1, 2, 0});
    // Index 2 is the configuration appended above. After CreateNew only 0 and 1 exist, so an index
    // that was kept would point past the end of the list.
    project.SetActiveConfiguration(2);
    project.ToggleBookmark(3, QStringLiteral("/a.hop"));
    project.Breakpoints().append(BREAKINFO{QStringLiteral("x"), 1, 7, 1, 3, 1});
    project.TaskGroups().append(UserTaskGroup{QStringLiteral("g"), {1, 2}});
    project.SetActiveTaskGroupIndex(0);
    project.SetTraceBaseName(QStringLiteral("trace"));

    project.CreateNew(Dir() + QStringLiteral("/other.prn"));
    // The entries are compared with those of an unused object created from the same path, so this
    // check holds even if CreateNew starts to make other entries.
    CProject fresh;
    fresh.CreateNew(Dir() + QStringLiteral("/other.prn"));
    EXPECT_EQ(project.GetEntries(), fresh.GetEntries());
    EXPECT_EQ(project.Configurations().size(), 2);
    EXPECT_TRUE(project.Configurations()[0].analysis.intervals.isEmpty());
    EXPECT_EQ(project.Configurations()[0].outputName, QStringLiteral("other"));
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 0);
    EXPECT_TRUE(project.Bookmarks().isEmpty());
    EXPECT_TRUE(project.Breakpoints().isEmpty());
    EXPECT_TRUE(project.TaskGroups().isEmpty());
    EXPECT_EQ(project.GetActiveTaskGroupIndex(), -1);
    EXPECT_TRUE(project.GetTraceBaseName().isEmpty());
}

// A dot in first place starts the name and is no extension, so ".hidden" stays whole. In the
// second path ".prn" is cut, spaces become hyphens and the output name ends after eight
// characters: "my long project" gives "my-long-".
TEST_F(ProjectTest, BaseNameCutsTheExtensionOnlyAfterTheFirstCharacter) {
    project.CreateNew(Dir() + QStringLiteral("/.hidden"));
    EXPECT_EQ(project.Configurations()[0].outputName, QStringLiteral(".hidden"));
    project.CreateNew(Dir() + QStringLiteral("/my long project.prn"));
    EXPECT_EQ(project.Configurations()[0].outputName, QStringLiteral("my-long-"));
}

// The name is worked out from the path of entry 0 at each call, so SetEntryPath is enough to
// change it. The suffix goes only if it is spelled in lower case and something stands before it:
// "a.prn" gives "a", but ".prn" and "proj.PRN" stay as they are. The desktop file name adds ".dsk"
// to that result.
TEST_F(ProjectTest, NameDropsALowerCasePrnOnly) {
    const struct {
        const char* entry;
        const char* name;
    } cases[] = {{"proj.prn", "proj"}, {"proj.PRN", "proj.PRN"}, {".prn", ".prn"}, {"a.prn", "a"}, {"x", "x"}};
    for (const auto& c : cases) {
        project.SetEntryPath(0, QString::fromLatin1(c.entry));
        EXPECT_EQ(project.GetName(), QString::fromLatin1(c.name)) << c.entry;
        EXPECT_EQ(project.GetDesktopFileName(), QString::fromLatin1(c.name) + QStringLiteral(".dsk"));
    }
}

TEST_F(ProjectTest, AddingAVelixSourceAsksForConfiguring) {
    // The flag is cleared first so that the 1 seen later can only come from adding a.hop; the C
    // source in between has to leave it at 0.
    project.SetRebuildFlag(0, 0);
    project.AddEntry(QStringLiteral("x.c"));
    EXPECT_EQ(project.GetRebuildFlag(0), 0);
    const int added = project.AddEntry(QStringLiteral("a.hop"));
    EXPECT_EQ(project.GetRebuildFlag(0), 1);
    EXPECT_EQ(project.GetRebuildFlag(added), 1);
    // A null path is answered with 0, which no added entry can have, since entry 0 is the project
    // itself.
    EXPECT_EQ(project.AddEntry(QString()), 0);
}

// When no parent is given, AddEntry looks for the default folder of the file's kind. "fortran
// FILES" is accepted as that folder, so the count stays at 3: project, folder and file.
TEST_F(ProjectTest, DefaultFolderIsFoundWithoutRegardToCaseOrAddedAfterTheFile) {
    const int folder = project.AddEntry(QStringLiteral("fortran FILES"), kSourceFolder, 0);
    const int file = project.AddEntry(QStringLiteral("a.for"));
    EXPECT_EQ(project.GetParent(file), folder);
    EXPECT_EQ(project.GetEntryCount(), 3);

    CProject bare;
    bare.CreateNew(Dir() + QStringLiteral("/b.prn"));
    const int first = bare.AddEntry(QStringLiteral("a.for"));
    ASSERT_EQ(bare.GetEntryCount(), 3);
    // The file gets index 1 and the folder made for it index 2. A parent may therefore have a
    // higher index than its child, and code that walks the entries cannot expect parents to come
    // first.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(bare.EntryAt(2), (ProjectEntry{QStringLiteral("Fortran files"), kSourceFolder, 1, 0}));
    EXPECT_EQ(bare.GetParent(first), 2);
}

// A file already in the project decides before the default folder name does: b.f is Fortran like
// a.for and goes into Sources beside it. The count of 4 (project, folder and two files) shows that
// no "Fortran files" folder was added.
TEST_F(ProjectTest, ASecondFileFollowsTheFirstIntoAFolderOfAnyName) {
    const int sources = project.AddEntry(QStringLiteral("Sources"), kSourceFolder, 0);
    // Kind 0 names no kind, so it is taken from the extension. Only then does b.f find a Fortran
    // file to follow.
    project.AddEntry(QStringLiteral("a.for"), 0, sources);
    const int second = project.AddEntry(QStringLiteral("b.f"));
    EXPECT_EQ(project.GetParent(second), sources);
    EXPECT_EQ(project.GetEntryCount(), 4);
}

// The rule of following an earlier file does not hold for kSourceOther: a.txt lies in Sources,
// which has index 1, yet b.txt goes to the root and no folder is made for it.
TEST_F(ProjectTest, OtherFilesStayAtTheRoot) {
    project.AddEntry(QStringLiteral("Sources"), kSourceFolder, 0);
    project.AddEntry(QStringLiteral("a.txt"), 0, 1);
    const int other = project.AddEntry(QStringLiteral("b.txt"));
    EXPECT_EQ(project.GetParent(other), 0);
}

// The four default names are matched without regard to case. Anything else falls back to
// kSourceVelix: a folder of another name, the project entry and an index past the end.
TEST_F(ProjectTest, FolderSourceTypeFollowsTheDefaultFolderNames) {
    const int velix = project.AddEntry(QStringLiteral("VELIX FILES"), kSourceFolder, 0);
    const int fortran = project.AddEntry(QStringLiteral("Fortran files"), kSourceFolder, 0);
    const int c = project.AddEntry(QStringLiteral("c files"), kSourceFolder, 0);
    const int headers = project.AddEntry(QStringLiteral("Header files"), kSourceFolder, 0);
    const int mine = project.AddEntry(QStringLiteral("Mine"), kSourceFolder, 0);
    // Bears the name of a default folder but is not one, which shows that the kind of the entry is
    // checked and not just its name.
    const int file = project.AddEntry(QStringLiteral("Header files"), kSourceOther, 0);
    EXPECT_EQ(project.GetFolderSourceType(velix), kSourceVelix);
    EXPECT_EQ(project.GetFolderSourceType(fortran), kSourceFortran);
    EXPECT_EQ(project.GetFolderSourceType(c), kSourceC);
    EXPECT_EQ(project.GetFolderSourceType(headers), kSourceHeader);
    EXPECT_EQ(project.GetFolderSourceType(mine), kSourceVelix);
    EXPECT_EQ(project.GetFolderSourceType(file), kSourceVelix);
    EXPECT_EQ(project.GetFolderSourceType(0), kSourceVelix);
    EXPECT_EQ(project.GetFolderSourceType(99), kSourceVelix);
}

TEST_F(ProjectTest, RemovingAFolderMovesItsContentsUpAndRenumbersEverything) {
    // 1 Outer, 2 Inner (in Outer), 3 a.hop (in Inner), 4 b.hop (root), 5 c.hop (in Outer)
    const int outer = project.AddEntry(QStringLiteral("Outer"), kSourceFolder, 0);
    const int inner = project.AddEntry(QStringLiteral("Inner"), kSourceFolder, outer);
    const int a = project.AddEntry(QStringLiteral("a.hop"), 0, inner);
    const int b = project.AddEntry(QStringLiteral("b.hop"), 0, 0);
    const int c = project.AddEntry(QStringLiteral("c.hop"), 0, outer);
    // The fourth value is the index of the entry that holds the breakpoint: a, inner, c and 0. The
    // one on inner has to vanish with its entry, and the others have to follow the renumbering.
    project.Breakpoints() = {BREAKINFO{QString(), 1, 1, a, 10, 1}, BREAKINFO{QString(), 1, 2, inner, 1, 1},
                             BREAKINFO{QString(), 1, 3, c, 5, 1}, BREAKINFO{QStringLiteral("x"), 1, 4, 0, 0, 1}};
    project.SetRebuildFlag(0, 0);

    // With index 2 gone, a moves from 3 to 2, b from 4 to 3 and c from 5 to 4. The parent of a
    // changes from Inner to Outer, whose index 1 lies below the removed one and stays.
    project.RemoveEntryAt(inner);
    ASSERT_EQ(project.GetEntryCount(), 5);
    EXPECT_EQ(project.GetRebuildFlag(0), 1);
    EXPECT_EQ(project.GetEntryPath(a - 1), QStringLiteral("a.hop"));
    EXPECT_EQ(project.GetParent(a - 1), outer);
    EXPECT_EQ(project.GetParent(b - 1), 0);
    EXPECT_EQ(project.GetParent(c - 1), outer);
    // The remaining breakpoints keep their order. The last one refers to entry 0, below the
    // removed index, so it must not be lowered.
    ASSERT_EQ(project.Breakpoints().size(), 3);
    EXPECT_EQ(project.Breakpoints()[0].file, a - 1);
    EXPECT_EQ(project.Breakpoints()[1].file, c - 1);
    EXPECT_EQ(project.Breakpoints()[2].file, 0);

    // Now a and c lose their folder too. Outer was at the root, so its contents land there and
    // each remaining parent is 0.
    project.RemoveEntryAt(outer);
    EXPECT_EQ(project.GetParent(0), 0);
    for (int i = 1; i < project.GetEntryCount(); ++i)
        EXPECT_EQ(project.GetParent(i), 0) << i;
}

// Reading or setting the kind accepts a bad index: reading gives kSourceOther and setting changes
// nothing, not even the count. The path, the rebuild flag, removal and the active task group throw
// instead, so their callers must check the index first.
TEST_F(ProjectTest, IndexesOutsideTheEntries) {
    EXPECT_EQ(project.GetEntryKind(-1), kSourceOther);
    EXPECT_EQ(project.GetEntryKind(5), kSourceOther);
    project.SetEntryKind(5, kSourceC);
    EXPECT_EQ(project.GetEntryCount(), 1);
    EXPECT_THROW(project.GetEntryPath(1), std::out_of_range);
    EXPECT_THROW(project.SetRebuildFlag(-1, 0), std::out_of_range);
    EXPECT_THROW(project.RemoveEntryAt(3), std::out_of_range);
    EXPECT_THROW(project.GetActiveTaskGroup(), std::out_of_range);
    // Neither 5 nor -2 names one of the two configurations, and after both calls configuration 0
    // is active.
    project.SetActiveConfiguration(5);
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 0);
    project.SetActiveConfiguration(-2);
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 0);
    project.SetActiveConfiguration(1);
    EXPECT_EQ(project.GetActiveConfiguration().name, QStringLiteral("Release"));
}

TEST_F(ProjectTest, PathsUnderTheProjectFolderAreStoredRelativeAndFoundWithoutCase) {
    const QString inside = Dir() + QStringLiteral("/src/Main.hop");
    EXPECT_EQ(project.MakeRelativePath(inside), QStringLiteral("src/Main.hop"));
    // The folder is compared without regard to case, and the rest of the path keeps its own
    // spelling.
    EXPECT_EQ(project.MakeRelativePath(Dir().toUpper() + QStringLiteral("/x.hop")), QStringLiteral("x.hop"));
    // Here "x" is joined straight to the folder name, giving a sibling folder that merely begins
    // with the same text. A match has to end at a slash, or the path would wrongly become
    // relative.
    EXPECT_EQ(project.MakeRelativePath(Dir() + QStringLiteral("x/a.hop")), Dir() + QStringLiteral("x/a.hop"));
    EXPECT_EQ(project.MakeRelativePath(Dir()), Dir());
    EXPECT_EQ(project.MakeRelativePath(QStringLiteral("/elsewhere/a.hop")), QStringLiteral("/elsewhere/a.hop"));

    project.AddEntry(QStringLiteral("src"), kSourceFolder, 0);
    const int file = project.AddEntry(QStringLiteral("src/Main.hop"));
    // The entry was stored as a relative path, so an absolute one has to be made relative before
    // the comparison.
    EXPECT_EQ(project.FindEntry(inside), file);
    EXPECT_EQ(project.FindEntry(QStringLiteral("SRC/main.HOP")), file);
    EXPECT_EQ(project.FindEntry(QStringLiteral("src")), -1);  // folders are not files
    EXPECT_EQ(project.FindEntry(QStringLiteral("other.hop")), -1);
}

TEST_F(ProjectTest, StoredPathsAreFoundWithoutRegardToCase) {
    ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("src")));
    QFile file(Dir() + QStringLiteral("/src/Main.hop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // LocateFile answers with the spelling found on disk, which is why the test creates a real
    // file. If nothing matches, as with none.hop, the result is the requested path under the
    // project folder.
    EXPECT_EQ(project.LocateFile(QStringLiteral("src/MAIN.HOP")), Dir() + QStringLiteral("/src/Main.hop"));
    EXPECT_EQ(project.LocateFile(QStringLiteral("src/Main.hop")), Dir() + QStringLiteral("/src/Main.hop"));
    EXPECT_EQ(project.LocateFile(Dir() + QStringLiteral("/src/main.hop")), Dir() + QStringLiteral("/src/Main.hop"));
    EXPECT_EQ(project.LocateFile(QStringLiteral("src/none.hop")), Dir() + QStringLiteral("/src/none.hop"));
    EXPECT_EQ(project.PathInDirectory(QStringLiteral("p.dsk")), Dir() + QStringLiteral("/p.dsk"));
    // A project path without a folder part leaves nothing to put in front, so PathInDirectory
    // gives the bare name back.
    project.CreateNew(QStringLiteral("bare.prn"));
    EXPECT_EQ(project.PathInDirectory(QStringLiteral("bare.dsk")), QStringLiteral("bare.dsk"));
}

TEST_F(ProjectTest, TogglingABookmarkTwiceLeavesTheList) {
    project.ToggleBookmark(4, QStringLiteral("/p/a.hop"));
    const QStringList before = project.Bookmarks();
    EXPECT_TRUE(project.ToggleBookmark(7, QStringLiteral("/p/b.hop")));
    EXPECT_FALSE(project.ToggleBookmark(7, QStringLiteral("/P/B.HOP")));
    EXPECT_EQ(project.Bookmarks(), before);
    EXPECT_EQ(before, QStringList{QStringLiteral("(4)\"/p/a.hop\"")});
}

TEST(ProjectManagerTest, BookmarksWrapAndOpenTheirPlace) {
    CProjectManager manager;
    TempDir temp;
    const QString old = QDir::currentPath();
    manager.Project().CreateNew(QString::fromStdString(temp.File("p.prn")));
    QStringList opened;
    int marksChanged = 0;
    manager.GetHooks().openSource = [&](const QString& path, int line) {
        opened << QStringLiteral("%1:%2").arg(path).arg(line);
    };
    manager.GetHooks().marksChanged = [&] { ++marksChanged; };
    manager.Project().Bookmarks() = {QStringLiteral("(1)\"a.hop\""), QStringLiteral("(2)\"b.hop\""),
                                     QStringLiteral("junk")};

    manager.NextBookmark();  // without an open project nothing happens
    EXPECT_TRUE(opened.isEmpty());
    manager.SetProjectOpen(true);
    // The cursor starts at 0, so the first step opens b.hop at index 1. The second reaches the
    // unreadable text at 2, the third wraps to a.hop at 0, and the step back wraps to 2 again.
    // Hence two places opened and a cursor of 2.
    manager.NextBookmark();
    manager.NextBookmark();  // the unreadable bookmark opens nothing
    manager.NextBookmark();
    manager.PreviousBookmark();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("b.hop:2"), QStringLiteral("a.hop:1")}));
    EXPECT_EQ(manager.GetBookmarkCursor(), 2);

    manager.ClearAllBookmarks();
    EXPECT_TRUE(manager.Project().Bookmarks().isEmpty());
    // A single call in the whole test: neither assigning the list directly nor moving through it
    // calls this hook, only clearing does.
    EXPECT_EQ(marksChanged, 1);
    EXPECT_FALSE(manager.CanMoveBetweenBookmarks());
    manager.SetProjectOpen(false);
    EXPECT_EQ(manager.GetBookmarkCursor(), 0);
    QDir::setCurrent(old);
}

TEST(ProjectManagerTest, AnalyzerIntervalsComeFromTheActiveConfigurationWhileAProjectIsOpen) {
    CProjectManager manager;
    TempDir temp;
    const QString old = QDir::currentPath();
    // No project is open yet, so this goes into the manager's own list, which has to come back
    // untouched once the project is closed.
    manager.GetAnalyzerIntervals().append(CAnalyzerInterval{QStringLiteral("own.hop"), 1, 2, 0});
    manager.Project().CreateNew(QString::fromStdString(temp.File("p.prn")));
    manager.Project().SetActiveConfiguration(1);
    manager.SetProjectOpen(true);
    EXPECT_TRUE(manager.GetAnalyzerIntervals().isEmpty());
    // While a project is open the manager hands out the active configuration's list itself and not
    // a copy, so the append shows up in configuration 1.
    manager.GetAnalyzerIntervals().append(CAnalyzerInterval{QStringLiteral("r.hop"), 3, 4, 0});
    EXPECT_EQ(manager.Project().Configurations()[1].analysis.intervals.size(), 1);
    manager.SetProjectOpen(false);
    ASSERT_EQ(manager.GetAnalyzerIntervals().size(), 1);
    EXPECT_EQ(manager.GetAnalyzerIntervals()[0].file, QStringLiteral("own.hop"));
    QDir::setCurrent(old);
}

struct OverlapCase {
    int aFirst, aLast;
    const char* bFile;
    int bFirst, bLast;
    bool overlap;
};

// The first interval's file is left out of the text because the test puts it in a.hop each time.
void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << "[" << c.aFirst << ", " << c.aLast << "] and " << c.bFile << " [" << c.bFirst << ", " << c.bLast << "]";
}

class IntervalOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(IntervalOverlap, BothWays) {
    const OverlapCase& c = GetParam();
    const CAnalyzerInterval a{QStringLiteral("a.hop"), c.aFirst, c.aLast, 0};
    const CAnalyzerInterval b{QString::fromLatin1(c.bFile), c.bFirst, c.bLast, 1};
    EXPECT_EQ(CAnalyzerInterval::Overlaps(a, b), c.overlap);
    EXPECT_EQ(CAnalyzerInterval::Overlaps(b, a), c.overlap);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, IntervalOverlap,
                         testing::Values(OverlapCase{10, 50, "a.hop", 20, 30, false},
                                         OverlapCase{10, 20, "a.hop", 20, 30, true},
                                         OverlapCase{10, 20, "a.hop", 10, 15, true},
                                         OverlapCase{10, 20, "a.hop", 10, 20, true},
                                         OverlapCase{10, 20, "A.HOP", 10, 20, true},
                                         OverlapCase{10, 20, "b.hop", 10, 20, false},
                                         OverlapCase{10, 20, "a.hop", 21, 30, false}), NumberedCaseName());

// The file is compared without regard to case, the lines exactly, and the state only as zero or
// not: 1 equals 7 but differs from 0. An interval made without values starts out disabled.
TEST(AnalyzerIntervalTest, EqualityCountsEveryNonzeroStateAsOne) {
    const CAnalyzerInterval a{QStringLiteral("a.hop"), 1, 2, 1};
    EXPECT_EQ(a, (CAnalyzerInterval{QStringLiteral("A.hop"), 1, 2, 7}));
    EXPECT_NE(a, (CAnalyzerInterval{QStringLiteral("a.hop"), 1, 2, 0}));
    EXPECT_NE(a, (CAnalyzerInterval{QStringLiteral("a.hop"), 1, 3, 1}));
    EXPECT_EQ(CAnalyzerInterval().disabled, 1);
}
// clang-format on

}  // namespace
