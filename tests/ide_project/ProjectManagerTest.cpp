// The project commands against real files: a project created, filled,
// saved, closed and opened again keeps its project and desktop files byte
// for byte; every refusal (a job running, a question answered No or Cancel,
// a dialog cancelled) leaves every file as it was.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <memory>

#include "BlockingJob.h"
#include "FullDisk.h"
#include "ProjectTestSupport.h"
#include "platform/UserPrompts.h"
#include "project/DesktopFile.h"
#include "project/ProjectFile.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

// Every file under a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    // The map is ordered by path, so comparing two snapshots with == checks the set of files and
    // their bytes at once. A file that cannot be opened fails the test but is still entered, with
    // empty bytes.
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a leftover whose name starts with a dot would show up in a
    // comparison. The full disk test relies on this and has to take ".filler" out again.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files.insert(path, file.readAll());
    }
    return files;
}

// The windows around the project: one document window and two part lines,
// handed out when the desktop is written and recorded when it is read.
class RecordingPeers : public DesktopPeers {
public:
    int CollectViewAttributes(QList<DocViewArrtibute>& documents) override {
        documents = windows;
        // The index of the active window, the same whatever windows holds. The reopening test
        // hands out two windows and expects to get this 1 back in restoredActive.
        return 1;
    }
    void RestoreViewAttributes(const QList<DocViewArrtibute>& documents, int active) override {
        restored = documents;
        restoredActive = active;
    }
    QStringList GetParts() override { return parts; }
    void ClearParts() override { parts.clear(); }
    void AddPart(const QString& part) override { parts.append(part); }

    QList<DocViewArrtibute> windows;
    QList<DocViewArrtibute> restored;
    int restoredActive = -1;
    QStringList parts;
};

// The manager is shared by the whole process, so the fixture replaces its hooks before each test
// and puts everything back afterwards. Dialogs and questions are answered from chosen and answer,
// which a test sets before it calls a command; what the command did is then read from the recorded
// lists and counters.
class ProjectCommandsTest : public ProjectFolderTest {
protected:
    ProjectCommandsTest() {
        CProjectManager::Hooks& hooks = Manager().GetHooks();
        // Start from empty hooks, so that nothing set elsewhere remains. Those not set below, such
        // as saveDocumentsBeforeClose, stay empty until a test sets them.
        hooks = CProjectManager::Hooks();
        // Stands in for the file dialog: the request is kept for checking and chosen is returned
        // as it is. An empty list plays the part of a cancelled dialog.
        hooks.chooseFiles = [this](const FileChoice& choice) {
            choices.append(choice);
            return chosen;
        };
        hooks.setTitle = [this](const QString& name) { title = name; };
        hooks.fillTree = [this] { ++treeFills; };
        hooks.projectSettings = [this] { ++settingsShown; };
        hooks.desktopPeers = [this]() -> DesktopPeers* { return &peers; };
        hooks.addRecentProject = [this](const QString& path) { recent.append(path); };
        hooks.openSource = [this](const QString& path, int line) {
            opened.append(path + QStringLiteral(":%1").arg(line));
        };
        // One answer serves every box until a test changes it, so the texts in asked, and their
        // number, are what tell which questions came up.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            asked.append(text);
            return answer;
        });
    }
    // The hooks and the message handler capture this fixture, so they are taken off before its
    // members go away. Only then is the shared project marked closed and replaced by a new one,
    // which keeps entries, bookmarks and breakpoints from reaching the next test.
    ~ProjectCommandsTest() override {
        SetMessageBoxHandler({});
        Manager().GetHooks() = CProjectManager::Hooks();
        GetToolRunner().GetHooks().debuggerInSession = {};
        Manager().SetProjectOpen(false);
        Manager().Project().CreateNew(QStringLiteral("/nonexistent/none.prn"));
    }

    static CProjectManager& Manager() { return GetProjectManager(); }
    QString Write(const char* name, const QByteArray& bytes = "MAIN PART m\nEND\n") {
        QFile file(PathIn(name));
        // WriteOnly empties an existing file, so writing the same name twice replaces the content.
        // The bytes are flushed when file is destroyed on return, before the caller uses the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return PathIn(name);
    }
    // A new project "model.prn" with the files given.
    void CreateProject(const QStringList& files = {}) {
        // The choice stays in chosen afterwards, so a test must set it again before the next
        // command that shows a dialog. A failed ASSERT here only leaves this helper; the test
        // itself goes on.
        chosen = {PathIn("model.prn")};
        Manager().NewProject();
        ASSERT_TRUE(Manager().IsProjectOpen());
        for (const QString& file : files)
            ASSERT_TRUE(Manager().AddFile(file, false));
    }

    QStringList chosen;
    QList<FileChoice> choices;
    // A value no command sets, so the empty title given on closing can be told from a title that
    // was never set.
    QString title = QStringLiteral("unset");
    int treeFills = 0;
    int settingsShown = 0;
    RecordingPeers peers;
    QStringList recent;
    QStringList opened;
    QStringList asked;
    int answer = IDYES;
};

TEST_F(ProjectCommandsTest, NewProjectIsWrittenAtOnceAndShowsItsSettings) {
    CreateProject();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_TRUE(choices[0].save);
    EXPECT_EQ(choices[0].filterIds, (QList<int>{140, 145}));
    EXPECT_EQ(choices[0].titleId, 150);
    EXPECT_EQ(choices[0].defaultExtension, QStringLiteral("prn"));
    EXPECT_TRUE(QFile::exists(PathIn("model.prn")));
    EXPECT_FALSE(QFile::exists(PathIn("model.dsk"))) << "no desktop for a new project";
    const CProject& project = Manager().Project();
    ASSERT_EQ(project.Configurations().size(), 2);
    EXPECT_EQ(project.Configurations()[0].name, QStringLiteral("Debug"));
    EXPECT_EQ(project.Configurations()[1].name, QStringLiteral("Release"));
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 0);
    EXPECT_EQ(title, QStringLiteral("model"));
    EXPECT_EQ(settingsShown, 1);
    // Only a lower bound: the tree may be filled more than once while the project is being
    // created.
    EXPECT_GE(treeFills, 1);
    EXPECT_TRUE(recent.isEmpty()) << "the recent list takes projects when they close";
}

TEST_F(ProjectCommandsTest, CreateFillCloseReopenKeepsBothFilesByteForByte) {
    const QString a = Write("a.hop");
    const QString b = Write("b.for", "      END\n");
    CreateProject({a});
    // Insert existing and new files into a folder: the new one is created.
    const int folder = Manager().Project().AddEntry(QStringLiteral("Fortran files"), kSourceFolder, 0);
    // b.for is on disk already and c.hin is not, so one call covers both inserting an existing
    // file and creating a new one.
    chosen = {b, PathIn("c.hin")};
    Manager().InsertFiles(folder);
    // The first dialog was the one in CreateProject, so the insert dialog is choices[1].
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[1].multiple);
    EXPECT_FALSE(choices[1].mustExist);
    EXPECT_EQ(choices[1].titleId, 152);
    EXPECT_EQ(choices[1].defaultExtension, QStringLiteral("for")) << "the folder's kind proposes the extension";
    EXPECT_EQ(QDir(choices[1].folder), QDir(PathIn(""))) << "the dialog starts in the project's folder";
    EXPECT_TRUE(QFile::exists(PathIn("c.hin")));
    EXPECT_EQ(Manager().Project().GetParent(Manager().Project().FindEntry(b)), folder);
    // A new file is made, added and opened.
    chosen = {PathIn("d.hop")};
    Manager().AddNewFile();
    EXPECT_EQ(QDir(choices.last().folder), QDir(PathIn("")));
    EXPECT_TRUE(QFile::exists(PathIn("d.hop")));
    EXPECT_GT(Manager().Project().FindEntry(PathIn("d.hop")), 0);
    // The hook in the fixture appends the line number to the path; a new file is opened with line
    // -1, not with a real position.
    EXPECT_EQ(opened, QStringList{PathIn("d.hop") + QStringLiteral(":-1")});
    Manager().Project().Bookmarks().append(CProject::FormatBookmark(2, QStringLiteral("a.hop")));
    Manager().ToggleBreakpoint(a, 0);
    DocViewArrtibute window;
    window.path = QStringLiteral("a.hop");
    window.firstLine = window.lastLine = 1;
    window.lastColumn = 4;
    window.topLine = 0;
    window.documentType = 3;
    window.encoding = 4;
    // Two windows, because the peers report index 1 as active and that index must exist.
    peers.windows = {window, window};
    peers.windows[1].path = QStringLiteral("d.hop");
    peers.parts = {QStringLiteral("<M main>"), QStringLiteral("<S solve> <12 a.hop>")};

    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(Manager().CloseProject());
    EXPECT_FALSE(Manager().IsProjectOpen());
    EXPECT_EQ(title, QString());
    EXPECT_EQ(recent, QStringList{PathIn("model.prn")});
    EXPECT_TRUE(peers.parts.isEmpty()) << "the parts pane is emptied once written";
    // Taken after closing, since closing is what writes the desktop file; this is the state the
    // second round must reproduce.
    const QMap<QString, QByteArray> first = Snapshot(Dir());
    ASSERT_TRUE(first.contains(PathIn("model.dsk")));

    ASSERT_TRUE(Manager().OpenProject(PathIn("model.prn"), true));
    EXPECT_EQ(title, QStringLiteral("model"));
    // Entry 0 is the project file itself, then come two folders and four sources (a.hop, b.for,
    // c.hin, d.hop): 1 + 2 + 4 = 7.
    EXPECT_EQ(Manager().Project().GetEntryCount(), 7) << "with the folder \"Velix files\" the sources went to";
    EXPECT_EQ(Manager().Project().Bookmarks().size(), 1);
    EXPECT_EQ(Manager().Project().Breakpoints().size(), 1);
    EXPECT_EQ(peers.restored.size(), 2);
    EXPECT_EQ(peers.restored[0], window);
    EXPECT_EQ(peers.restoredActive, 1);
    EXPECT_EQ(peers.parts.size(), 2);
    ASSERT_TRUE(Manager().CloseProject());
    // The second close gets its parts from what reading the desktop put back through AddPart, as
    // the first close had emptied the list. A part lost, changed or reordered on the way would
    // therefore alter the bytes here.
    EXPECT_EQ(Snapshot(Dir()), first);
}

TEST_F(ProjectCommandsTest, EveryRefusalLeavesTheFilesAlone) {
    const QString a = Write("a.hop");
    CreateProject({a});
    const QString b = Write("b.hop");
    // Closing and reopening puts both files on disk before the snapshot, so a desktop file first
    // written later cannot be mistaken for a change made by a refused command.
    ASSERT_TRUE(Manager().CloseProject());
    ASSERT_TRUE(Manager().OpenProject(PathIn("model.prn"), true));
    const QMap<QString, QByteArray> before = Snapshot(Dir());
    const int choicesBefore = choices.size();

    // A job runs: everything that changes the project is refused silently.
    auto job = std::make_unique<BlockingJob>();
    // Without a running job the refusals below would prove nothing, so the test stops here if it
    // has not started.
    ASSERT_TRUE(job->Started());
    chosen = {PathIn("other.prn")};
    Manager().NewProject();
    EXPECT_FALSE(Manager().OnOpenProject());
    EXPECT_FALSE(Manager().OpenProject(PathIn("model.prn"), true));
    EXPECT_FALSE(Manager().CloseProject());
    EXPECT_FALSE(Manager().AddFile(b, true));
    EXPECT_TRUE(Manager().AddFile(a, true)) << "a file in the project is in it, job or not";
    Manager().InsertFiles(-1);
    Manager().AddNewFile();
    // The answer is still Yes at this point, so a question would have let the removal through;
    // only the job holds it back.
    Manager().RemoveEntry(Manager().Project().FindEntry(a));
    job.reset();
    EXPECT_EQ(choices.size(), choicesBefore) << "no dialog while a job runs";
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(Manager().IsProjectOpen());
    EXPECT_EQ(Snapshot(Dir()), before);

    // Dialogs cancelled.
    chosen.clear();
    Manager().NewProject();
    EXPECT_FALSE(Manager().OnOpenProject());
    Manager().InsertFiles(-1);
    Manager().AddNewFile();
    // NewProject was cancelled with a project open, so the dialog must come before the current
    // project is closed.
    EXPECT_TRUE(Manager().IsProjectOpen());
    // Questions answered No.
    answer = IDNO;
    EXPECT_FALSE(Manager().AddFile(b, true));
    Manager().RemoveEntry(Manager().Project().FindEntry(a));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("File \"b.hop\" will be inserted into project. Continue?"));
    EXPECT_EQ(asked[1], QStringLiteral("Velix source file \"a.hop\" will be removed from project. Continue?"));
    // The project file entry is never removed, and asks nothing.
    Manager().RemoveEntry(0);
    EXPECT_EQ(asked.size(), 2);
    // Debugging: closing asks first, and Cancel keeps the project open
    // (opening another project included).
    GetToolRunner().GetHooks().debuggerInSession = [] { return true; };
    answer = IDCANCEL;
    EXPECT_FALSE(Manager().OpenProject(PathIn("model.prn"), true));
    EXPECT_EQ(asked.last(), QStringLiteral("This command will stop the process!"));
    Manager().RemoveEntry(Manager().Project().FindEntry(a));
    // The count proves the refusal: the answer is still Cancel, so the entry would have stayed
    // even if a question had been asked.
    EXPECT_EQ(asked.size(), 3) << "no removing while debugging";
    // The debugger is taken away so that the next close gets past its question and reaches the one
    // about the documents.
    GetToolRunner().GetHooks().debuggerInSession = {};
    // The documents' save question cancelled keeps the project open.
    Manager().GetHooks().saveDocumentsBeforeClose = [] { return false; };
    EXPECT_FALSE(Manager().CloseProject());
    EXPECT_TRUE(Manager().IsProjectOpen());
    EXPECT_EQ(Snapshot(Dir()), before);
    // The project file, the folder and a.hop: the same three entries as before all the refusals.
    EXPECT_EQ(Manager().Project().GetEntryCount(), 3);
}

TEST_F(ProjectCommandsTest, FailuresAreToldAndLeaveNoProjectOpen) {
    // Not a project file.
    const QString notProject = Write("notes.prn", "just some text\n");
    // Cancel ends a Retry/Cancel box the first time it appears, so each reported failure adds
    // exactly one text to asked.
    answer = IDCANCEL;
    EXPECT_FALSE(Manager().OpenProject(notProject, true));
    EXPECT_FALSE(Manager().IsProjectOpen());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("File \"%1\" is not VELIX - project.").arg(notProject));
    // A missing file: asked Retry/Cancel with a report, silent without.
    EXPECT_FALSE(Manager().OpenProject(PathIn("missing.prn"), false));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(Manager().OpenProject(PathIn("missing.prn"), true));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], QStringLiteral("Can not open file \"%1\"").arg(PathIn("missing.prn")));
    // A new project that cannot be written: Retry/Cancel, then no project.
    chosen = {Dir() + QStringLiteral("/no/such/folder/x.prn")};
    Manager().NewProject();
    EXPECT_FALSE(Manager().IsProjectOpen());
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2], QStringLiteral("Can not save file \"%1\": No such file or directory").arg(chosen[0]));
    // The settings are shown only once the new project file has been written.
    EXPECT_EQ(settingsShown, 0);
    // The failed attempts leave nothing behind, neither a part of a project file nor a desktop
    // file.
    EXPECT_EQ(Snapshot(Dir()).keys(), QStringList{notProject});
}

// Closing on a full disk: both files keep their old bytes, and the output
// window and the boxes name each file with the system's reason.
TEST_F(ProjectCommandsTest, ClosingOnAFullDiskKeepsTheOldFiles) {
    FullDisk disk(Dir().toStdString());
    const QString a = Write("a.hop");
    CreateProject({a});
    Manager().ToggleBreakpoint(a, 0);
    // Both files must exist with valid old content before the disk is full, otherwise there would
    // be nothing to keep.
    ASSERT_TRUE(Manager().CloseProject());
    ASSERT_TRUE(Manager().OpenProject(PathIn("model.prn"), true));
    // A change for each file: a breakpoint and an entry not written yet.
    Manager().ToggleBreakpoint(a, 3);
    // Added straight to the project and not through AddFile, which would save at once; the change
    // stays in memory until closing tries to write it.
    Manager().Project().AddEntry(QStringLiteral("later.hop"));
    const QMap<QString, QByteArray> expected = Snapshot(Dir());
    QStringList output;
    // The handler holds a reference to the local output, so it is removed right after the close,
    // before output goes out of scope.
    SetOutputLineHandler([&output](const QString& line) { output << line; });
    // Filling comes last, because the steps before it still need to write files.
    disk.Fill(0);
    answer = IDCANCEL;

    EXPECT_TRUE(Manager().CloseProject()) << "closing goes on when the files cannot be written";
    SetOutputLineHandler({});
    EXPECT_FALSE(Manager().IsProjectOpen());
    QMap<QString, QByteArray> after = Snapshot(Dir());
    after.remove(PathIn(".filler"));
    // Equal names mean that no file was lost and that no half-written temporary file stayed in the
    // folder.
    EXPECT_EQ(after.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    ASSERT_EQ(output.size(), 2) << output.join(QLatin1Char('|')).toStdString();
    for (const QString& line : output) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Can not save file \"")));
        // Either reason is accepted, as the system may report a full disk or a limit on the file
        // size.
        EXPECT_TRUE(line.endsWith(QStringLiteral("No space left on device")) ||
                    line.endsWith(QStringLiteral("File too large")))
            << line.toStdString();
    }
    // The order is part of the check: the desktop file is written first and the project file
    // second.
    EXPECT_TRUE(output[0].contains(QStringLiteral("model.dsk"))) << output[0].toStdString();
    EXPECT_TRUE(output[1].contains(PathIn("model.prn"))) << output[1].toStdString();
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(ProjectCommandsTest, AnotherEnvironmentsChangesAreNeitherLostNorOverwrittenUnasked) {
    const QString prn = PathIn("model.prn");
    const QString dsk = PathIn("model.dsk");
    CreateProject({Write("a.hop")});
    ASSERT_TRUE(Manager().CloseProject());
    ASSERT_TRUE(Manager().OpenProject(prn, true));
    // Another environment, open on the same project, adds a file.
    const auto otherAdds = [&](const char* name) {
        CProject other;
        // A separate CProject reads and writes the file directly, so the manager's project in
        // memory knows nothing of the added entry.
        other.CreateNew(prn);
        QString error;
        ASSERT_TRUE(ReadProjectFile(other, prn, error));
        other.AddEntry(QString::fromUtf8(name));
        ASSERT_TRUE(WriteProjectFile(other, prn, error));
    };
    otherAdds("b.hop");
    const QMap<QString, QByteArray> theirs = Snapshot(Dir());
    // Writing a file again with the same bytes would pass a comparison of contents; an old
    // modification time shows it, because any write would move the time to now.
    const QDateTime longAgo(QDate(2020, 1, 1), QTime(0, 0));
    for (const QString& path : {prn, dsk}) {
        QFile file(path);
        // setFileTime works only on an open file, hence the ReadWrite open although no bytes are
        // written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    // Closing without changes of its own writes neither file.
    ASSERT_TRUE(Manager().CloseProject());
    EXPECT_EQ(Snapshot(Dir()), theirs);
    EXPECT_EQ(QFileInfo(prn).lastModified(), longAgo);
    EXPECT_EQ(QFileInfo(dsk).lastModified(), longAgo);
    EXPECT_TRUE(asked.isEmpty());

    // A change of its own over theirs asks first; No keeps theirs, Yes
    // writes its own.
    ASSERT_TRUE(Manager().OpenProject(prn, true));
    // Added after the manager has read the project, so its copy has b.hop but not c.hop while the
    // file has both.
    otherAdds("c.hop");
    const QByteArray withC = Snapshot(Dir()).value(prn);
    answer = IDNO;
    // AddFile succeeds although the save is declined: d.hop stays in the project in memory and
    // only the file is left alone. It is written with the next save that is allowed, together with
    // e.hop.
    ASSERT_TRUE(Manager().AddFile(Write("d.hop"), false));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("has been changed by another program"))) << asked[0].toStdString();
    EXPECT_EQ(Snapshot(Dir()).value(prn), withC);
    answer = IDYES;
    ASSERT_TRUE(Manager().AddFile(Write("e.hop"), false));
    ASSERT_EQ(asked.size(), 2);
    const QByteArray ours = Snapshot(Dir()).value(prn);
    EXPECT_TRUE(ours.contains("d.hop") && ours.contains("e.hop") && ours.contains("b.hop")) << ours.constData();
    // Yes replaces the file with the manager's own state and does not merge, so the other
    // environment's c.hop is gone.
    EXPECT_FALSE(ours.contains("c.hop"));
    // From then on its own writes are not asked about.
    ASSERT_TRUE(Manager().AddFile(Write("f.hop"), false));
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(ProjectCommandsTest, InsertingSkipsAFileThatCannotBeCreated) {
    CreateProject();
    answer = IDCANCEL;
    // The file that cannot be created stands in the middle, so c.hop shows that the loop goes on
    // after a failure.
    chosen = {Write("a.hop"), Dir() + QStringLiteral("/no/such/b.hop"), PathIn("c.hop")};
    Manager().InsertFiles(-1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Can not create file ")));
    // Entry 0 is the project file and a path not found gives a negative index, so a real source
    // has an index above 0.
    EXPECT_GT(Manager().Project().FindEntry(PathIn("a.hop")), 0);
    EXPECT_GT(Manager().Project().FindEntry(PathIn("c.hop")), 0);
    EXPECT_EQ(Manager().Project().GetEntryCount(), 4) << "the two and their folder";
    // Adding a file that is in the project already asks nothing.
    EXPECT_TRUE(Manager().AddFile(PathIn("A.HOP"), true));
    // The name was given in capitals and still matched a.hop, so entries are found regardless of
    // case; a second entry would have raised the question first.
    EXPECT_EQ(asked.size(), 1);
    // Removing with Yes saves the project without the entry.
    answer = IDYES;
    Manager().RemoveEntry(Manager().Project().FindEntry(PathIn("a.hop")));
    CProject reread;
    // Read into a fresh project, so the checks see what was saved and not what the manager holds
    // in memory.
    reread.CreateNew(PathIn("model.prn"));
    QString error;
    ASSERT_TRUE(ReadProjectFile(reread, PathIn("model.prn"), error)) << error.toStdString();
    // Four entries less a.hop: the project file, the folder and c.hop.
    EXPECT_EQ(reread.GetEntryCount(), 3);
    EXPECT_LT(reread.FindEntry(PathIn("a.hop")), 0);
}

}  // namespace
