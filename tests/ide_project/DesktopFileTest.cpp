// The desktop file: its exact bytes, round trips through the windows around
// the project, breakpoints that stay on their files, and damaged files.
#include "CaseNames.h"
#include "ProjectTestSupport.h"

#include <QBuffer>
#include <QFile>

#include "platform/Archive.h"
#include "project/DesktopFile.h"
#include "project/ProjectFile.h"

namespace {

// Windows that hand out and record what the desktop file holds.
class FakePeers : public DesktopPeers {
public:
    QList<DocViewArrtibute> documents;
    // Index into documents that CollectViewAttributes hands to the writer. The index a read asks
    // for is kept apart, in restoredActive, so a read cannot pass by finding the value a test had
    // set here.
    int active = 0;
    QList<WatchedExpression> watches;
    QStringList parts;
    // BeginLoading and EndLoading are counted separately, so that a load which began and then
    // broke off shows as loads 1 with loadsEnded 0.
    int loads = 0;
    int loadsEnded = 0;
    // Stays -1 until RestoreViewAttributes is called, so that a restored index 0 can be told from
    // no call.
    int restoredActive = -1;

    // The list goes out through the parameter, and the return value is the index of the active
    // document in it.
    int CollectViewAttributes(QList<DocViewArrtibute>& out) override {
        out = documents;
        return active;
    }
    void RestoreViewAttributes(const QList<DocViewArrtibute>& in, int index) override {
        documents = in;
        restoredActive = index;
    }
    QList<WatchedExpression> GetWatches() override { return watches; }
    void ClearWatches() override { watches.clear(); }
    void AddWatch(const WatchedExpression& watch) override { watches.append(watch); }
    QStringList GetParts() override { return parts; }
    void ClearParts() override { parts.clear(); }
    void AddPart(const QString& part) override { parts.append(part); }
    void BeginLoading() override { ++loads; }
    void EndLoading() override { ++loadsEnded; }
};

class DesktopFileTest : public ProjectFolderTest {
protected:
    // CreateNew ties the project to desk.prn in the test's folder. The desktop file is expected
    // beside it under the same base name, which DesktopPath spells out.
    void SetUp() override { project.CreateNew(PathIn("desk.prn")); }

    QString DesktopPath() const { return PathIn("desk.dsk"); }
    QByteArray DesktopBytes() const {
        QFile file(DesktopPath());
        // ASSERT_TRUE contains a plain return and cannot stand in a function that returns a value.
        // EXPECT_TRUE records the failure and lets the function go on.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    void WriteBytes(const QByteArray& bytes) const {
        QFile file(DesktopPath());
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A project and windows with something in every field.
    void Fill(FakePeers& peers) {
        // In a project fresh from CreateNew entry 0 is the root, so these three become entries 1,
        // 2 and 3. EveryFieldComesBack relies on that when it rebuilds them with the folder
        // written as 1.
        const int folder = project.AddEntry(QStringLiteral("Velix files"), kSourceFolder, 0);
        const int a = project.AddEntry(QStringLiteral("a.hop"), 0, folder);
        const int b = project.AddEntry(QStringLiteral("b.hop"), 0, folder);
        // Two breakpoints stand in files, one plain and one with a condition. The third has file
        // 0: it belongs to no file and must survive without one.
        project.Breakpoints() = {BREAKINFO{QString(), 1, 5, a, 10, 1},
                                 BREAKINFO{QStringLiteral("x > 1"), 0, 6, b, 3, 3},
                                 BREAKINFO{QStringLiteral("ü changes"), 1, 7, 0, 0, 0}};
        // 70000 does not fit in 16 bits; a task id cut to that size would come back as 4464. The
        // second group has no tasks and is made the active one below, so an empty group has to
        // keep its place in the list.
        project.TaskGroups() = {UserTaskGroup{QStringLiteral("first"), {1, 2, 70000}},
                                UserTaskGroup{QStringLiteral("Группа"), {}}};
        project.SetActiveTaskGroupIndex(1);
        project.Bookmarks() = {CProject::FormatBookmark(3, PathIn("a.hop")),
                               CProject::FormatBookmark(9, QStringLiteral("/elsewhere/ü.hop"))};
        project.SetTraceBaseName(QStringLiteral("trace base"));
        project.SetActiveConfiguration(1);
        // The three paths are relative, absolute and empty, since each form has to come back
        // unchanged.
        peers.documents = {DocViewArrtibute{QStringLiteral("a.hop"), 1, 2, 3, 4, 0, 5, 6, 3, 4},
                           DocViewArrtibute{QStringLiteral("/abs/t.tbl"), 7, 8, 0, 0, 0, 9, 120, 7, -1},
                           DocViewArrtibute{QString(), 0, 0, 0, 0, 0, 0, 0, 3, 5}};
        peers.active = 1;
        peers.watches = {WatchedExpression{1, QStringLiteral("x")}, WatchedExpression{0, QStringLiteral("a(i)")}};
        peers.parts = {QStringLiteral("main"), QStringLiteral("part ü")};
    }

    CProject project;
};

TEST_F(DesktopFileTest, AnEmptySessionIsFortyTwoBytes) {
    FakePeers peers;
    ASSERT_TRUE(project.WriteDesktopFile(peers));
    // Numbers are stored low byte first. The ffffffff is -1, no active task group, and an empty
    // string still takes four bytes: the marker fffeff and a length of 0.
    const QByteArray expected = QByteArray::fromHex(
        "0d141c00"    // magic
        "00000000"    // active document
        "00000000"    // documents
        "00000000"    // breakpoints
        "00000000"    // watched expressions
        "00000000"    // task groups
        "ffffffff"    // active task group
        "0000"        // bookmarks
        "00000000"    // parts
        "fffeff00"    // trace base name
        "00000000");  // active configuration
    // Hex strings are compared so that a mismatch prints as readable digits that can be held
    // against the table above.
    EXPECT_EQ(DesktopBytes().toHex().toStdString(), expected.toHex().toStdString());
    // Ten fields of four bytes and the two-byte bookmark count: 10 * 4 + 2 = 42. Lists add their
    // items after their counts, so this is the size with nothing in them.
    EXPECT_EQ(expected.size(), 42);
}

TEST_F(DesktopFileTest, EveryFieldComesBack) {
    FakePeers written;
    Fill(written);
    // Both copies must be taken before the write: writing empties the parts pane, and CreateNew
    // below discards the project's contents.
    const CProject original = project;
    const FakePeers before = written;
    ASSERT_TRUE(project.WriteDesktopFile(written));
    EXPECT_TRUE(written.parts.isEmpty());  // the parts pane is emptied once written

    FakePeers read;
    // A watch left over from another session must vanish. If reading appended instead of
    // replacing, three watches would be found where two were written.
    read.watches = {WatchedExpression{1, QStringLiteral("stale")}};
    // A stored breakpoint refers to its file by entry number, and one whose number matches no
    // entry is dropped. The same entries therefore have to exist, in the same order, before the
    // desktop file is read.
    project.CreateNew(PathIn("desk.prn"));
    project.AddEntry(QStringLiteral("Velix files"), kSourceFolder, 0);
    project.AddEntry(QStringLiteral("a.hop"), 0, 1);
    project.AddEntry(QStringLiteral("b.hop"), 0, 1);
    ASSERT_TRUE(project.ReadDesktopFile(read));

    EXPECT_EQ(read.documents, before.documents);
    EXPECT_EQ(read.restoredActive, 1);
    EXPECT_EQ(read.watches, before.watches);
    EXPECT_EQ(read.parts, before.parts);
    EXPECT_EQ(read.loads, 1);
    EXPECT_EQ(read.loadsEnded, 1);
    ASSERT_EQ(project.Breakpoints().size(), 3);
    for (int i = 0; i < 3; ++i) {
        BREAKINFO expected = original.Breakpoints()[i];
        expected.id = 0;  // ids are not kept
        EXPECT_EQ(project.Breakpoints()[i], expected) << i;
    }
    EXPECT_EQ(project.TaskGroups(), original.TaskGroups());
    EXPECT_EQ(project.GetActiveTaskGroupIndex(), 1);
    EXPECT_EQ(project.Bookmarks(), original.Bookmarks());
    EXPECT_EQ(project.GetTraceBaseName(), QStringLiteral("trace base"));
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 1);
}

// Files are added before the folders they go into, in several orders; after
// the project and desktop files are saved and opened again, each breakpoint
// still stands in the file it was set in.
TEST_F(DesktopFileTest, BreakpointsStayOnTheirFilesWhateverTheOrderFoldersWereMadeIn) {
    // Each order begins with a different file, and that first file is the one moved into the
    // nested folder further down.
    const char* const orders[][5] = {{"a.hop", "x.c", "h.hin", "b.hop", "y.for"},
                                     {"y.for", "h.hin", "x.c", "b.hop", "a.hop"},
                                     {"h.hin", "a.hop", "y.for", "b.hop", "x.c"}};
    for (const auto& order : orders) {
        project.CreateNew(PathIn("desk.prn"));
        const int mine = project.AddEntry(QStringLiteral("Mine"), kSourceFolder, 0);
        int line = 1;
        for (const char* name : order) {
            const int entry = project.AddEntry(QString::fromLatin1(name));
            project.Breakpoints().append(BREAKINFO{QString(), 1, line, entry, line, 1});
            ++line;
        }
        // A folder made later inside a default folder, holding a file added earlier.
        const int nested = project.AddEntry(QStringLiteral("Nested"), kSourceFolder, project.GetParent(1 + mine));
        // Mine is entry 1, so 1 + mine is entry 2, the first file of the order. It now lies in a
        // folder with a higher number than its own, so entry order and folder order disagree.
        project.SetParent(1 + mine, nested);
        QStringList expected;
        // Paths are noted instead of entry numbers, because the numbers change on reopening. The
        // first file was entry 2, but its default folder and Nested are written ahead of it, so it
        // comes back as entry 3 or higher.
        for (const BREAKINFO& breakpoint : project.Breakpoints())
            expected << QStringLiteral("%1@%2").arg(project.GetEntryPath(breakpoint.file)).arg(breakpoint.line);

        FakePeers peers;
        QString error;
        ASSERT_TRUE(project.WriteDesktopFile(peers, &error)) << error.toStdString();
        ASSERT_TRUE(WriteProjectFile(project, PathIn("desk.prn"), error)) << error.toStdString();

        CProject reopened;
        reopened.CreateNew(PathIn("desk.prn"));
        // The project file has to be read first: the breakpoints in the desktop file are attached
        // to entries that must exist by then.
        ASSERT_TRUE(ReadProjectFile(reopened, PathIn("desk.prn"), error)) << error.toStdString();
        ASSERT_TRUE(reopened.ReadDesktopFile(peers));
        QStringList actual;
        for (const BREAKINFO& breakpoint : reopened.Breakpoints())
            actual << QStringLiteral("%1@%2").arg(reopened.GetEntryPath(breakpoint.file)).arg(breakpoint.line);
        EXPECT_EQ(actual, expected) << order[0];
    }
}

TEST_F(DesktopFileTest, MissingOrForeignFilesLeaveTheSessionEmpty) {
    // Each call plants leftovers and then expects the read to return false without throwing, to
    // clear the breakpoints, bookmarks and watches all the same, and not to begin loading.
    const auto expectNotRead = [&](const char* what) {
        project.Breakpoints() = {BREAKINFO{}};
        project.Bookmarks() = {QStringLiteral("(1)\"a\"")};
        FakePeers peers;
        peers.watches = {WatchedExpression{1, QStringLiteral("x")}};
        EXPECT_FALSE(project.ReadDesktopFile(peers)) << what;
        EXPECT_TRUE(project.Breakpoints().isEmpty()) << what;
        EXPECT_TRUE(project.Bookmarks().isEmpty()) << what;
        EXPECT_TRUE(peers.watches.isEmpty()) << what;
        EXPECT_EQ(peers.loads, 0) << what;
    };
    expectNotRead("missing");
    // The right magic short of one byte counts as a foreign file and gives false, not the
    // ArchiveError that a cut after the magic gives.
    WriteBytes(QByteArray::fromHex("0d141c"));
    expectNotRead("three bytes");
    // 4 + 38 bytes make 42, the size of an empty session, so the file is turned down for its
    // fourth byte and not for its length.
    WriteBytes(QByteArray::fromHex("0d141c01") + QByteArray(38, '\0'));
    expectNotRead("other magic");
    // The file has to go first, because a folder cannot be made under a name that is taken.
    QFile::remove(DesktopPath());
    ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("desk.dsk")));
    expectNotRead("a folder");
}

TEST_F(DesktopFileTest, EveryTruncationGivesAClearError) {
    FakePeers peers;
    Fill(peers);
    ASSERT_TRUE(project.WriteDesktopFile(peers));
    const QByteArray full = DesktopBytes();
    // Sizes start at 4, right after the magic; a file too short for the magic is not an error but
    // a foreign file.
    for (int size = 4; size < full.size(); ++size) {
        // QBuffer keeps a pointer to this array, so it needs a name and must outlive the buffer
        // and the archive.
        QByteArray part = full.left(size);
        QBuffer buffer(&part);
        buffer.open(QIODevice::ReadOnly);
        Archive archive(buffer, Archive::Load);
        int32_t magic = 0;
        // LoadDesktop starts behind the magic, so the test has to consume those four bytes itself.
        archive >> magic;
        FakePeers reader;
        EXPECT_THROW(LoadDesktop(archive, project, reader), ArchiveError) << size << " of " << full.size();
    }
    // Read from the file, the error names it, and what came before stays.
    WriteBytes(full.left(full.size() - 1));
    // The last four bytes are the active configuration, so losing one byte breaks only the final
    // number. The parts and the trace base name have been taken over by then, while EndLoading is
    // not reached.
    FakePeers reader;
    try {
        project.ReadDesktopFile(reader);
        ADD_FAILURE() << "a truncated file was read";
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find(DesktopPath().toStdString()), std::string::npos) << e.what();
        EXPECT_EQ(reader.loads, 1);
        EXPECT_EQ(reader.loadsEnded, 0);
        EXPECT_EQ(reader.parts.size(), 2);
        EXPECT_EQ(project.GetTraceBaseName(), QStringLiteral("trace base"));
    }
}

struct DamageCase {
    const char* what;
    // A std::string and not a pointer to a literal, because some cases are put together at run
    // time from kUpToGroups and Repeat.
    std::string hex;  // after the magic
    // BadLength is expected where a count or length claims more than the file holds, BadValue
    // where 125 groups are really present but the project does not take that many.
    ArchiveError::Cause cause;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class DamagedDesktopFile : public DesktopFileTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDesktopFile, IsRefusedBeforeAnythingHugeIsMade) {
    // In the first case the document count 00ca9a3b, low byte first, is 0x3b9aca00 = 1000000000,
    // in a file of 12 bytes. Such a count has to be held against the bytes left before a list is
    // sized by it.
    WriteBytes(QByteArray::fromHex(QByteArray("0d141c00") + QByteArray::fromStdString(GetParam().hex)));
    FakePeers peers;
    try {
        project.ReadDesktopFile(peers);
        ADD_FAILURE() << GetParam().what;
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.GetCause(), GetParam().cause) << GetParam().what << ": " << e.what();
    }
}

// Builds the 125 groups of six bytes each, an empty name and a task count of 0. With those 750
// bytes present the count is plausible, and only the limit on groups can refuse it.
std::string Repeat(const std::string& piece, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += piece;
    return all;
}

// Active document, no documents, breakpoints or watches.
const std::string kUpToGroups =
    "00000000"
    "00000000"
    "00000000"
    "00000000";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDesktopFile,
    testing::Values(DamageCase{"a billion documents", "00000000" "00ca9a3b", ArchiveError::BadLength},
                    DamageCase{"negative documents", "00000000" "ffffffff", ArchiveError::BadLength},
                    DamageCase{"huge breakpoints", "00000000" "00000000" "ffffff7f", ArchiveError::BadLength},
                    DamageCase{"more groups than a project holds",
                               kUpToGroups + "7d000000" + Repeat("fffeff00" "0000", 125) + "ffffffff",
                               ArchiveError::BadValue},
                    DamageCase{"huge task ids", kUpToGroups + "01000000" "fffeff00" "ffff" "ffffff7f",
                               ArchiveError::BadLength},
                    DamageCase{"huge bookmark string",
                               kUpToGroups + "00000000" "ffffffff" "0100" "fffeffffffffffffff7f",
                               ArchiveError::BadLength},
                    DamageCase{"huge part count", kUpToGroups + "00000000" "ffffffff" "0000" "40000000",
                               ArchiveError::BadLength}), NumberedCaseName());

TEST_F(DesktopFileTest, ValuesOutOfRangeGiveDefaults) {
    // In a string the byte after fffeff counts characters, and each takes two bytes: fffeff016100
    // is "a". The layout is sound throughout; only the values are out of range, so nothing may
    // throw.
    QByteArray bytes = QByteArray::fromHex(
        "0d141c00"
        "05000000"                          // active document beyond the list
        "01000000" "fffeff016100" "63000000" "09000000" "01000000" "02000000" "03000000" "04000000" "05000000"
        "06000000"                          // a document of type 99 in encoding 9
        "02000000"                          // two breakpoints
        "63000000" "01000000" "01000000" "01000000" "fffeff00"   // entry 99: no such file
        "00000000" "00000000" "01000000" "00000000" "fffeff017800"   // program-wide
        "01000000" "00000000" "07000000" "fffeff017900"              // a watch with check state 7
        "01000000" "fffeff016700" "0000"                             // one group
        "05000000"                          // active group beyond the groups
        "0000" "00000000" "fffeff00"
        "07000000");                        // active configuration 7 of 2
    WriteBytes(bytes);
    FakePeers peers;
    ASSERT_TRUE(project.ReadDesktopFile(peers));
    ASSERT_EQ(peers.documents.size(), 1);
    EXPECT_EQ(peers.documents[0].documentType, 0);
    EXPECT_EQ(peers.documents[0].encoding, -1);
    EXPECT_EQ(peers.documents[0].path, QStringLiteral("a"));
    EXPECT_EQ(peers.restoredActive, 0);
    // The breakpoint on entry 99 is dropped, while the one on entry 0 belongs to no file and
    // stays.
    ASSERT_EQ(project.Breakpoints().size(), 1);
    EXPECT_EQ(project.Breakpoints()[0].expression, QStringLiteral("x"));
    ASSERT_EQ(peers.watches.size(), 1);
    EXPECT_EQ(peers.watches[0], (WatchedExpression{0, QStringLiteral("y")}));
    EXPECT_EQ(project.TaskGroups().size(), 1);
    // The fallbacks differ: active document 5 of 1 becomes 0, active group 5 of 1 becomes -1 for
    // none, and active configuration 7 of 2 becomes 0.
    EXPECT_EQ(project.GetActiveTaskGroupIndex(), -1);
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 0);
}
// clang-format on

TEST_F(DesktopFileTest, AFileThatCannotBeWrittenIsReported) {
    // A folder standing under the file's name makes opening it for writing fail.
    ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("desk.dsk")));
    FakePeers peers;
    peers.parts = {QStringLiteral("kept")};
    QString error;
    EXPECT_FALSE(project.WriteDesktopFile(peers, &error));
    EXPECT_FALSE(error.isEmpty());
    // The parts pane is emptied only after a successful write, so a failure must leave its
    // contents in place.
    EXPECT_EQ(peers.parts, QStringList{QStringLiteral("kept")});
}

}  // namespace
