// The project file: hand-written references read into the expected model,
// the writer's exact text, round trips, and files that must be refused.
#include "CaseNames.h"
#include "ProjectTestSupport.h"

#include <QBuffer>
#include <QFile>

#include "platform/Archive.h"
#include "project/ProjectFile.h"

namespace {

// Holds the hand-built twin of the reference file and the two helpers that turn a project into
// text and back. The refused cases further down reuse it as their fixture.
class ProjectFileTest : public ProjectFolderTest {
protected:
    // The model that reference.prn describes, entries in file order.
    CProject ReferenceModel(bool asRead) {
        // With asRead false the folders carry rebuild flag 1, as for a project about to be
        // written; with true they carry 0, as reading gives them. The flag of a folder does not
        // survive the file, so one model cannot serve both directions.
        CProject project;
        project.CreateNew(PathIn("ref.prn"));
        // CreateNew supplies two configurations. The first keeps its defaults apart from two
        // names, so the reference also pins how default values are written.
        CPrjConfiguration& debug = project.Configurations()[0];
        debug.outputName = QStringLiteral("ref");
        // The backslash is part of the expected value here. Only the output path and the source
        // paths are shown to be turned to forward slashes.
        debug.debugExecutable = QStringLiteral("Debug\\ref.exe");

        // Starts from a bare configuration and replaces the second one as a whole below, so
        // nothing that CreateNew put there leaks into the expected text.
        CPrjConfiguration work(QStringLiteral("Рабочая сборка"), QString());
        work.outputPath = QStringLiteral("out dir/работа");
        work.messagesLanguage = 1;
        work.target = kProjectTargetCCUDA;
        work.debugInfo = 0;
        work.noCache = work.errorsAsWarnings = work.reliability = work.economyOfMemory = 1;
        work.identifierLength = 8;
        work.processors = 64;
        work.bufferSize = 4096;
        // The two blanks in a row must be kept, as must the trailing blank of the output name and
        // the leading one of the analyzer's extra options. A reader or writer that trims or splits
        // at blanks would lose them.
        work.compilerExtra = QStringLiteral("-dyn-alloc  -x");
        work.threadsPerBlock = 256;
        work.dynamicAllocation = 1;
        work.outputName = QStringLiteral("my name ");
        work.linkQuota = 3;
        work.section = QStringLiteral("sec one");
        work.fullHardNet = 1;
        work.warningsMask = 4097;
        work.printDetails = work.noParameterCheck = work.noIncludeFiles = work.noConfiguratorDebug = 1;
        work.configuratorExtra = QStringLiteral("/extra \"quoted\"");
        work.identifier = QStringLiteral("ID_1");
        work.localDebugging = 1;
        work.monitorExtra = QStringLiteral("-np 4");
        work.debugExecutable = QStringLiteral("/opt/run/задача");
        work.localPort = 32767;
        work.analysis.taskName = QStringLiteral("trace task");
        work.analysis.level = -1;
        work.analysis.perProcessListing = 0;
        work.analysis.byCommunicationTime = 1;
        work.analysis.communicationPercent = 40;
        work.analysis.bySourceOrder = 1;
        // 101 is more than a percentage can mean, yet it has to pass through the file unchanged.
        work.analysis.sourceOrderPercent = 101;
        work.analysis.analyzerExtra = QStringLiteral(" -v");
        // The file names hold a blank, a plain name and an absolute path with non-ASCII letters,
        // and the last interval runs from a negative line to 2147483647, the largest 32-bit value.
        work.analysis.intervals = {CAnalyzerInterval{QStringLiteral("src/a file.hop"), 5, 9, 0},
                                   CAnalyzerInterval{QStringLiteral("b.hop"), 1, 2, 1},
                                   CAnalyzerInterval{QStringLiteral("/abs/Ünï.hop"), -3, 2147483647, 0}};
        work.analysis.correctnessTask = QStringLiteral("corr");
        work.analysis.correctnessExtra = QStringLiteral("-c 1");
        project.Configurations()[1] = work;

        const int32_t folderFlag = asRead ? 0 : 1;
        // AppendEntry takes kind, rebuild flag and parent as given, so the model decides each of
        // them here instead of having them worked out from the name. The index it returns serves
        // as the parent of later entries, so a folder must be added before its contents.
        const auto add = [&](const char* path, SourceType kind, int32_t rebuild, int32_t parent) {
            return project.AppendEntry(ProjectEntry{QString::fromUtf8(path), kind, rebuild, parent});
        };
        const int velix = add("Velix files", kSourceFolder, folderFlag, 0);
        add("a.hop", kSourceVelix, 1, velix);
        add("sub dir/b.hin", kSourceVelixHeader, 0, velix);
        const int inner = add("Inner ü", kSourceFolder, folderFlag, velix);
        add("c.for", kSourceFortran, 1, inner);
        const int deep = add("Deep", kSourceFolder, folderFlag, inner);
        add("/usr/include/d.h", kSourceCHeader, 0, deep);
        // Back at the root after three nested folders: three groups have to be closed in the text
        // before this entry.
        add("e.c", kSourceC, 0, 0);
        add("notes .txt", kSourceOther, 1, 0);
        const int headers = add("Headers", kSourceFolder, folderFlag, 0);
        // The rebuild flag is kept as a number and not cut down to 0 or 1, which the 7 checks.
        add("x.inc", kSourceHeader, 7, headers);
        return project;
    }

    // A failure to write is recorded, and whatever bytes there are go back to the caller, whose
    // own comparison then fails too.
    static QByteArray Write(const CProject& project) {
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(WriteProjectText(project, bytes, error)) << error.toStdString();
        return bytes;
    }

    // Reading fills a project that CreateNew has already given a path. The name in the header need
    // not match that path: the port test reads a header naming "p" into ref.prn.
    CProject ReadBack(const QByteArray& bytes, const char* name = "ref.prn") {
        CProject project;
        project.CreateNew(PathIn(name));
        EXPECT_TRUE(ReadProjectText(project, bytes));
        return project;
    }
};

TEST_F(ProjectFileTest, WritesTheReferenceTextExactly) {
    const QByteArray written = Write(ReferenceModel(false));
    const QByteArray reference = ReadFixture("reference.prn");
    // Both sides become std::string so that a mismatch is printed as text.
    EXPECT_EQ(written.toStdString(), reference.toStdString());
}

TEST_F(ProjectFileTest, ReadsTheReferenceIntoTheModel) {
    const CProject expected = ReferenceModel(true);
    const CProject read = ReadBack(ReadFixture("reference.prn"));
    ExpectSameEntries(expected, read);
    // The count is asserted, not just expected, because the loop below indexes both
    // configurations.
    ASSERT_EQ(read.Configurations().size(), 2);
    for (int i = 0; i < 2; ++i)
        ExpectSameConfiguration(expected.Configurations()[i], read.Configurations()[i]);
}

TEST_F(ProjectFileTest, ReadsWhatTheLayoutAllowsAndTakesDefaultsForBadNumbers) {
    CProject read;
    read.CreateNew(PathIn("tolerant.prn"));
    ASSERT_TRUE(ReadProjectText(read, ReadFixture("tolerant.prn")));

    // Entry 0 is the root, so the entries below are numbered from 1: Outer is 2, Inner 4 and "left
    // open" 6, which are the parent numbers used in the list.
    CProject expected;
    expected.CreateNew(PathIn("tolerant.prn"));
    expected.AppendEntry(ProjectEntry{QStringLiteral("early.hop"), kSourceVelix, 12, 0});
    expected.AppendEntry(ProjectEntry{QStringLiteral("Outer"), kSourceFolder, 0, 0});
    expected.AppendEntry(ProjectEntry{QStringLiteral("two words.f"), kSourceOther, 0, 2});
    expected.AppendEntry(ProjectEntry{QStringLiteral("Inner"), kSourceFolder, 0, 2});
    expected.AppendEntry(ProjectEntry{QStringLiteral("deep.cu"), kSourceOther, 0, 4});
    expected.AppendEntry(ProjectEntry{QStringLiteral("left open"), kSourceFolder, 0, 0});
    expected.AppendEntry(ProjectEntry{QStringLiteral("last.hin"), kSourceVelixHeader, -3, 6});
    ExpectSameEntries(expected, read);

    // The fixture's single configuration replaces the two that CreateNew made, so the list has to
    // shrink to one.
    CPrjConfiguration only(QStringLiteral("Only"), QString());
    only.target = kProjectTargetFMPI;  // no number could be read for it
    only.outputName = QStringLiteral("my name ");
    only.identifierLength = 12;
    only.analysis.intervals = {CAnalyzerInterval{QStringLiteral("my dir/a file.hop"), 5, 9, 0}};
    ASSERT_EQ(read.Configurations().size(), 1);
    ExpectSameConfiguration(only, read.Configurations()[0]);
    EXPECT_EQ(read.GetActiveConfigurationIndex(), 0);
}

// Ports from 0 to 65535 are taken over and anything outside gives the default of 1500. The pairs
// 65535 and 65536, and 0 and -1, stand on either side of the two limits.
TEST_F(ProjectFileTest, TheLocalPortIsReadAsItStandsWhenItIsAPort) {
    const struct {
        const char* value;
        int port;
    } cases[] = {{"0", 0}, {"32767", 32767}, {"40000", 40000}, {"65535", 65535}, {"65536", 1500}, {"-1", 1500}};
    for (const auto& c : cases) {
        // A minimal project with a single setting, so that the other fields stay out of the way
        // and the value alone decides the result.
        const QByteArray text = QByteArray(
                                    "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n\n"
                                    "# Begin Project\n\n# Begin CFG \"Debug\"\n# PROP LOCALPORT   ") +
                                c.value + "\n# End CFG\n\n# End Project\n";
        const CProject read = ReadBack(text);
        ASSERT_EQ(read.Configurations().size(), 1) << c.value;
        EXPECT_EQ(read.Configurations()[0].localPort, c.port) << c.value;
    }
}

TEST_F(ProjectFileTest, EveryFieldOfThreeConfigurationsSurvivesARoundTrip) {
    CProject project;
    project.CreateNew(PathIn("round.prn"));
    // Three configurations are one more than CreateNew supplies, so reading has to make the list
    // longer. Their names hold non-ASCII letters and blanks at both ends, which must not be
    // trimmed.
    project.Configurations() = {SeededConfiguration(QStringLiteral("One"), 1),
                                SeededConfiguration(QStringLiteral("Двa ü"), 2),
                                SeededConfiguration(QStringLiteral(" blanks  "), 3)};
    project.SetActiveConfiguration(2);
    const int folder = project.AddEntry(QStringLiteral("Папка"), kSourceFolder, 0);
    // The leading blank belongs to the file name and has to survive.
    project.AddEntry(QStringLiteral(" lead.hop"), 0, folder);
    project.AddEntry(QStringLiteral("/abs/other.tbl"), 0, 0);
    // Files get distinct flags, such as 2 * 10 - 5 = 15 for entry 2, so that flags given to the
    // wrong entry are noticed. Folders get 0, because that is what reading returns for them.
    for (int i = 0; i < project.GetEntryCount(); ++i)
        project.SetRebuildFlag(i, project.GetEntryKind(i) == kSourceFolder ? 0 : i * 10 - 5);
    project.SetRebuildFlag(0, 1);

    const CProject read = ReadBack(Write(project), "round.prn");
    ExpectSameEntries(project, read);
    ASSERT_EQ(read.Configurations().size(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectSameConfiguration(project.Configurations()[i], read.Configurations()[i]);
    EXPECT_EQ(read.GetActiveConfigurationIndex(), 0);  // kept in the desktop file, not here
}

TEST_F(ProjectFileTest, FoldersMadeAfterTheirFilesAreWrittenAsATree) {
    CProject project;
    project.CreateNew(PathIn("order.prn"));
    // Each file is added before its default folder exists, so the folders
    // come after the files in entry order.
    const int a = project.AddEntry(QStringLiteral("a.hop"));
    // A second kind of source, which belongs in another default folder than a.hop and b.hop.
    const int x = project.AddEntry(QStringLiteral("x.c"));
    const int b = project.AddEntry(QStringLiteral("b.hop"));
    const int inner = project.AddEntry(QStringLiteral("Inner"), kSourceFolder, project.GetParent(b));
    // Moves the file into a folder made after it, inside its former folder. Writing in plain entry
    // order would reach the file before either folder.
    project.SetParent(b, inner);

    const CProject read = ReadBack(Write(project), "order.prn");
    // order[k] is the number in memory of the entry written as k-th, so the entry read back as k
    // has to match it. Entry a was number 1 and now follows its folder.
    const QList<int> order = project.GetTreeOrder();
    ASSERT_EQ(order.size(), project.GetEntryCount());
    ASSERT_EQ(read.GetEntryCount(), project.GetEntryCount());
    // Starts at 1 because position 0 is the root, which has no entry of its own in the text.
    for (int k = 1; k < order.size(); ++k) {
        const ProjectEntry& original = project.EntryAt(order[k]);
        EXPECT_EQ(read.GetEntryPath(k), original.path);
        EXPECT_EQ(read.GetEntryKind(k), original.kind);
        // The parent is a number too and has to be translated: the parent's number in memory is
        // looked up in order to find the number it got on reading.
        EXPECT_EQ(read.GetParent(k), original.parent == 0 ? 0 : order.indexOf(original.parent)) << k;
    }
    EXPECT_EQ(read.GetEntryPath(order.indexOf(a)), QStringLiteral("a.hop"));
    EXPECT_EQ(read.GetEntryPath(order.indexOf(x)), QStringLiteral("x.c"));
}

TEST_F(ProjectFileTest, ANewProjectWithoutConfigurationsReadKeepsDebug) {
    const QByteArray text =
        "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n# Begin Project\n# End Project\n";
    const CProject read = ReadBack(text, "p.prn");
    // CreateNew supplies two configurations, but after a file that lists none only Debug is left,
    // with the project's name as its output name.
    ASSERT_EQ(read.Configurations().size(), 1);
    ExpectSameConfiguration(CPrjConfiguration(QStringLiteral("Debug"), QStringLiteral("p")), read.Configurations()[0]);
}

// Two kinds of bad value give two different targets. 42, -1 and 10 are readable numbers outside
// the table and give kProjectTargetCOPENMP; 2147483648 is one more than a 32-bit integer holds,
// counts as unreadable and gives kProjectTargetFMPI.
TEST_F(ProjectFileTest, TargetsOutsideTheTableGiveTheDefault) {
    const char* const values[] = {"42", "-1", "10", "2147483648"};
    const int expected[] = {kProjectTargetCOPENMP, kProjectTargetCOPENMP, kProjectTargetCOPENMP, kProjectTargetFMPI};
    for (int k = 0; k < 4; ++k) {
        const QByteArray text = QByteArray(
                                    "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n# Begin Project\n"
                                    "# Begin CFG \"D\"\n# PROP FORTRAN     ") +
                                values[k] + "\n# End CFG\n# End Project\n";
        const CProject read = ReadBack(text, "p.prn");
        EXPECT_EQ(read.Configurations()[0].target, expected[k]) << values[k];
        // The corrected target has to reach the command line as well. The first four characters
        // are "-t " and the letter, F for kProjectTargetFMPI and C for the other.
        EXPECT_EQ(read.Configurations()[0].GetCompilerOptions().left(4),
                  QStringLiteral("-t ") + QLatin1Char(expected[k] == kProjectTargetFMPI ? 'F' : 'C'))
            << values[k];
    }
}

// A project written on Windows names its files and its output folder with
// backslashes: they read as "/", so that the files are found.
TEST_F(ProjectFileTest, BackslashesOfStoredPathsReadAsSlashes) {
    // The doubled backslashes are C++ escapes; the text itself holds single ones, as in
    // src\model.hop.
    const QByteArray text =
        "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n# Begin Project\n"
        "# Begin CFG \"D\"\n# PROP OUTPUTPATH  out\\debug\n# End CFG\n"
        "# Begin Group \"Velix files\"\n"
        "# Begin Source File\nSOURCE=src\\model.hop\n# PROP File_Type VELIX\n# End Source File\n"
        "# Begin Source File\nSOURCE=..\\lib\\util.c\n# PROP File_Type C\n# End Source File\n"
        "# End Group\n# End Project\n";
    const CProject read = ReadBack(text, "p.prn");
    EXPECT_EQ(read.Configurations()[0].outputPath.toStdString(), "out/debug");
    // Four entries: the root, the group and the two sources, numbered in the order they stand in
    // the text.
    ASSERT_EQ(read.GetEntryCount(), 4);
    EXPECT_EQ(read.GetEntryPath(1).toStdString(), "Velix files");
    EXPECT_EQ(read.GetEntryPath(2).toStdString(), "src/model.hop");
    EXPECT_EQ(read.GetEntryPath(3).toStdString(), "../lib/util.c");
}

TEST_F(ProjectFileTest, ArchivesCarryTheSameText) {
    CProject project = ReferenceModel(false);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        // The archive has a block of its own so that it is destroyed before the bytes are compared
        // and the buffer is closed.
        Archive archive(buffer, Archive::Store);
        ASSERT_TRUE(SerializeProjectFile(project, archive));
    }
    EXPECT_EQ(bytes, ReadFixture("reference.prn"));

    // An open QBuffer cannot change its mode, so it is closed and opened again for reading, which
    // also starts at the first byte.
    buffer.close();
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    Archive archive(buffer, Archive::Load);
    CProject read;
    read.CreateNew(PathIn("ref.prn"));
    // One function serves both directions; the mode of the archive decides whether the project is
    // written or filled.
    ASSERT_TRUE(SerializeProjectFile(read, archive));
    ExpectSameEntries(ReferenceModel(true), read);

    // Configuration names stand between quotes in the text, so a quote inside one could not be
    // told from the closing one. The refusal has to come with a message.
    project.Configurations()[0].name = QStringLiteral("a\"b");
    QByteArray refused;
    QBuffer other(&refused);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    Archive store(other, Archive::Store);
    QString error;
    EXPECT_FALSE(SerializeProjectFile(project, store, &error));
    EXPECT_FALSE(error.isEmpty());
}

struct RefusedCase {
    const char* what;
    // Becomes a QByteArray through the constructor for C strings, which stops at the first zero
    // byte, so a case cannot contain one.
    const char* text;
};

// GoogleTest finds this overload through the type's namespace and shows the case's name instead of
// its pointers.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedProjectText : public ProjectFileTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedProjectText, IsNotAProject) {
    CProject project;
    // A fresh project for each case, so that no refused text can affect the next one.
    project.CreateNew(PathIn("bad.prn"));
    EXPECT_FALSE(ReadProjectText(project, QByteArray(GetParam().text))) << GetParam().what;
}

// A valid opening up to "# Begin Project", for cases whose damage comes later. It has to be a
// macro so that it joins the neighbouring literals; cases with a damaged opening write theirs out
// in full.
#define HEAD "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n# Begin Project\n"
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedProjectText,
    testing::Values(
        RefusedCase{"empty", ""}, RefusedCase{"three bytes", "# V"},
        RefusedCase{"byte-order mark", "\xEF\xBB\xBF# Velix Project File - Name=\"p\"\n# Format Version 1.00\n"
                                       "# Begin Project\n# End Project\n"},
        RefusedCase{"other header", "# Very Project File - Name=\"p\"\n# Format Version 1.00\n# Begin Project\n"
                                    "# End Project\n"},
        RefusedCase{"version 1.0", "# Velix Project File - Name=\"p\"\n# Format Version 1.0\n# Begin Project\n"
                                   "# End Project\n"},
        RefusedCase{"no version", "# Velix Project File - Name=\"p\"\n# Begin Project\n# End Project\n"},
        RefusedCase{"no begin", "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n# End Project\n"},
        RefusedCase{"no end", HEAD "# Begin Target\n# End Target\n"},
        RefusedCase{"end in a configuration", HEAD "# Begin CFG \"D\"\n# PROP DEBUG       1\n"},
        RefusedCase{"end of configuration with a blank", HEAD "# Begin CFG \"D\"\n# End CFG \n# End Project\n"},
        RefusedCase{"empty configuration name", HEAD "# Begin CFG \"\"\n# End CFG\n# End Project\n"},
        RefusedCase{"unclosed configuration name", HEAD "# Begin CFG \"D\n# End CFG\n# End Project\n"},
        RefusedCase{"source without path", HEAD "# Begin Source File\n# PROP Rebuild 1\n# End Source File\n"
                                                "# End Project\n"},
        RefusedCase{"target in a folder", HEAD "# Begin Group \"g\"\n# End Target\n# End Project\n"},
        RefusedCase{"end group without group", HEAD "# Begin Group \"g\"\n# End Group\n# End Group\n"
                                                    "# End Project\n"},
        RefusedCase{"end in a source", HEAD "# Begin Source File\nSOURCE=a.hop\n# End Project\n"}), NumberedCaseName());
#undef HEAD

TEST_F(ProjectFileTest, TruncationsAreRefusedWithoutACrash) {
    // Cut before, after and inside every line.
    const QByteArray full = ReadFixture("reference.prn");
    // The position of the closing line. What decides whether a cut text is a project is whether
    // this line is whole.
    const int endProject = full.lastIndexOf("# End Project");
    QList<int> sizes;
    int lineStart = 0;
    for (int end = full.indexOf('\n'); end >= 0 && end < endProject; end = full.indexOf('\n', end + 1)) {
        // Three cuts per line: in its middle, before its line feed and after it. A line from 0
        // with its line feed at 10 gives 5, 10 and 11.
        sizes << lineStart + (end - lineStart) / 2 << end << end + 1;
        lineStart = end + 1;
    }
    // "# End Project" has 13 characters, so endProject + 12 lacks just the last letter and is
    // refused. With all 13 the text is accepted below, even without a final line feed.
    sizes << 0 << 3 << endProject + 12;
    for (int size : sizes) {
        CProject project;
        project.CreateNew(PathIn("ref.prn"));
        EXPECT_FALSE(ReadProjectText(project, full.left(size))) << size;
    }
    CProject project;
    project.CreateNew(PathIn("ref.prn"));
    EXPECT_TRUE(ReadProjectText(project, full.left(endProject + 13)));
}
// clang-format on

TEST_F(ProjectFileTest, NamesTheFormatCannotCarryAreRefusedAndTheOldFileStays) {
    CProject project;
    project.CreateNew(PathIn("keep.prn"));
    QString error;
    ASSERT_TRUE(WriteProjectFile(project, PathIn("keep.prn"), error)) << error.toStdString();
    QFile saved(PathIn("keep.prn"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes of a good save, held against the file once every spoiled write has been refused.
    const QByteArray before = saved.readAll();
    saved.close();

    // Each entry damages a project in one way. A plain function pointer is enough because the
    // lambdas capture nothing.
    const struct {
        const char* what;
        void (*spoil)(CProject&);
    } spoilers[] = {
        {"quote in a configuration name", [](CProject& p) { p.Configurations()[0].name = "a\"b"; }},
        {"empty configuration name", [](CProject& p) { p.Configurations()[1].name.clear(); }},
        {"line break in a setting", [](CProject& p) { p.Configurations()[0].compilerExtra = "a\nb"; }},
        {"quote in a folder", [](CProject& p) { p.AddEntry("x\"y", kSourceFolder, 0); }},
        {"line break in a path", [](CProject& p) { p.AddEntry("x\ry.hop", 0, 0); }},
        {"empty path", [](CProject& p) { p.SetEntryPath(p.AddEntry("a.hop", 0, 0), QString()); }},
        {"interval without file",
         [](CProject& p) {
             // The file name is a single blank, which counts as no file at all.
             p.Configurations()[0].analysis.intervals.append(CAnalyzerInterval{" ", 1, 2, 0});
         }},
    };
    for (const auto& spoiler : spoilers) {
        // Works on a copy, so that one kind of damage does not carry over and hide whether the
        // next is refused for its own reason.
        CProject spoiled = project;
        spoiler.spoil(spoiled);
        error.clear();
        EXPECT_FALSE(WriteProjectFile(spoiled, PathIn("keep.prn"), error)) << spoiler.what;
        EXPECT_FALSE(error.isEmpty()) << spoiler.what;
    }
    // Opened anew, so the comparison sees what is on disk after the refused writes. A writer that
    // emptied the file before checking the names would fail here.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    // Blanks and non-ASCII letters are allowed in a name; an empty one is not.
    EXPECT_TRUE(IsStorableProjectName(QStringLiteral("Release ü")));
    EXPECT_FALSE(IsStorableProjectName(QString()));
}

TEST_F(ProjectFileTest, FilesOnDisk) {
    CProject project;
    project.CreateNew(PathIn("disk.prn"));
    // The folder comes before its file and has flag 0, as reading gives it. Entry order is then
    // already the order in the file, and the two projects can be compared entry by entry.
    project.AppendEntry(ProjectEntry{QStringLiteral("Velix files"), kSourceFolder, 0, 0});
    project.AddEntry(QStringLiteral("a.hop"));
    QString error;
    // Writing does not create a folder that is not there; it fails with a message.
    EXPECT_FALSE(WriteProjectFile(project, PathIn("missing/disk.prn"), error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(WriteProjectFile(project, PathIn("disk.prn"), error));

    CProject read;
    read.CreateNew(PathIn("disk.prn"));
    ASSERT_TRUE(ReadProjectFile(read, PathIn("disk.prn"), error)) << error.toStdString();
    ExpectSameEntries(project, read);

    // A folder given in place of a file is a failed read and not an empty project.
    EXPECT_FALSE(ReadProjectFile(read, Dir(), error));
    EXPECT_FALSE(ReadProjectFile(read, PathIn("none.prn"), error));
    EXPECT_FALSE(error.isEmpty());

    // A line of megabytes is no project line: refused at its first megabyte,
    // not read whole while the window waits.
    QFile saved(PathIn("disk.prn"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray spoiled = saved.readAll();
    // 50 << 20 is 52428800, so each compiler command line grows by 50 MB without a line break, far
    // past the limit of 1048576 bytes, which is 1 << 20.
    spoiled.replace("# PROP COMPCMDLINE ", "# PROP COMPCMDLINE " + QByteArray(50 << 20, 'x'));
    // Guards the test itself: if the setting were not found, replace would change nothing and the
    // read below would prove nothing.
    ASSERT_GT(spoiled.size(), 50 << 20) << "the file has no compiler command line";
    QFile huge(PathIn("huge.prn"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_EQ(huge.write(spoiled), spoiled.size());
    huge.close();
    error.clear();
    EXPECT_FALSE(ReadProjectFile(read, PathIn("huge.prn"), error));
    // The message has to begin with the file's path and name the limit, which shows that the
    // length was the reason and not some later error in the text.
    EXPECT_TRUE(error.startsWith(PathIn("huge.prn")) && error.contains(QStringLiteral("longer than 1048576 bytes")))
        << error.toStdString();
}

}  // namespace
