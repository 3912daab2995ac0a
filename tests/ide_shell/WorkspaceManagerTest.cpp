// The workspace manager with document windows stood in for: recent lists
// and their menus as tables, and opening files, where a file that is open
// already is activated instead of opened twice.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <memory>

#include "ShellTestSupport.h"
#include "TempDir.h"
#include "editors/SourceDocument.h"
#include "editors/TableDocument.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "project/ProjectManager.h"
#include "shell/SettingsFile.h"
#include "shell/WorkspaceManager.h"

namespace {

// Runs a real CWorkspaceManager whose hooks record what it asks for instead of opening windows.
// Documents are real but have no view, and the vectors and lists below hold what the tests
// compare. Settings, message handler, project manager and current folder are shared by the whole
// program, so the destructor puts them back.
class WorkspaceManagerTest : public ::testing::Test {
protected:
    WorkspaceManagerTest() : saved_(GetSettings().workspace), oldCurrent_(QDir::currentPath()) {
        // Must come before the QMenu at the end of the constructor, because a widget needs an
        // application object.
        EnsureApplication();
        GetSettings().workspace = WorkspaceOptions();
        // Answers OK at once, so no message box can block the run, and keeps the text for the
        // tests to check.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages << text;
            return IDOK;
        });
        CWorkspaceManager::Hooks& hooks = manager.GetHooks();
        // A document matches only if it is of the same kind, table or source, and names the same
        // file. A file open as a table is therefore not found when it is wanted as a source.
        hooks.findDocument = [this](const QString& path, bool table) -> CSimpleDocument* {
            for (const auto& document : documents) {
                if ((document->GetDocType() == DOCTYPE_TABLE) == table &&
                    CWorkspaceManager::IsSameFile(document->GetPathName(), path))
                    return document.get();
            }
            return nullptr;
        };
        // On failure the document is freed and nothing is added to `documents`. On success the
        // vector owns it. Because it holds unique_ptrs, the raw pointers given to the manager and
        // kept in `activated` stay valid when the vector grows.
        hooks.openDocument = [this](const QString& path, int type, int encoding) -> CSimpleDocument* {
            std::unique_ptr<CSimpleDocument> document;
            if (type == DOCTYPE_TABLE)
                document = std::make_unique<CTableDocument>();
            else
                document = std::make_unique<CSourceDocument>();
            if (!document->OnOpenDocument(path, encoding))
                return nullptr;
            document->SetDocType(type);
            documents.push_back(std::move(document));
            return documents.back().get();
        };
        hooks.activate = [this](CSimpleDocument& document) { activated.push_back(&document); };
        hooks.selectLines = [this](CSimpleDocument&, int first, int last) { selected = {first, last}; };
        // Opens nothing and reports success. The flag is kept so that a test can tell an opening
        // from the menu from a reopening.
        hooks.openProject = [this](const QString& path, bool report) {
            projects << path;
            reports.push_back(report);
            return true;
        };
        // Reads fileMenu at each call, so it may be set before the menu exists.
        hooks.menus = [this] { return QList<QMenu*>{fileMenu.get()}; };
        fileMenu = std::make_unique<QMenu>();
    }
    // The handler captures `this` and must be taken away before the object is gone. The current
    // folder is changed back here, while the temporary folder still exists, since members are
    // destroyed after this body.
    ~WorkspaceManagerTest() override {
        GetSettings().workspace = saved_;
        SetMessageBoxHandler({});
        GetProjectManager().SetProjectOpen(false);
        QDir::setCurrent(oldCurrent_);
    }

    QString Write(const char* name, const char* text = "x\n") {
        return QString::fromStdString(folder.Write(name, text));
    }

    // The recent items of the menu, top to bottom, as "id text".
    QStringList RecentItems(QMenu& menu) const {
        QStringList items;
        for (QAction* action : menu.actions()) {
            const int id = CommandManager::CommandOf(action);
            // Other items, such as the separator and "E&xit", fall outside the id range and are
            // left out.
            if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST)
                items << QStringLiteral("%1 %2").arg(id).arg(action->text());
        }
        return items;
    }

    TempDir folder;
    CWorkspaceManager manager;
    std::vector<std::unique_ptr<CSimpleDocument>> documents;
    std::vector<CSimpleDocument*> activated;
    // OpenSourceAt uses -1 for a line that is not given, so -2 shows that the hook was not called
    // at all.
    std::pair<int, int> selected{-2, -2};
    QStringList projects;
    std::vector<bool> reports;
    QStringList messages;
    std::unique_ptr<QMenu> fileMenu;  // made once the application exists

private:
    WorkspaceOptions saved_;
    QString oldCurrent_;
};

}  // namespace

TEST_F(WorkspaceManagerTest, OpeningTheSameFileTwiceActivatesTheOpenDocument) {
    const QString path = Write("a.hop");
    // Type 0 leaves the choice to the extension, and -1 names no encoding.
    CSimpleDocument* first = manager.OpenDocument({path, 0, -1});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDocType(), DOCTYPE_VELIX);
    // Again, through another spelling of the path and through a link.
    QDir::setCurrent(QString::fromStdString(folder.Path()));
    ASSERT_TRUE(QFile::link(path, QString::fromStdString(folder.File("link.hop"))));
    // Without this folder the path "sub/../a.hop" would not lead to a file.
    QDir().mkpath(QStringLiteral("sub"));
    for (const QString& again : {path, QStringLiteral("./a.hop"), QStringLiteral("sub/../a.hop"),
                                 QString::fromStdString(folder.File("link.hop"))}) {
        EXPECT_EQ(manager.OpenDocument({again, 0, -1}), first) << again.toStdString();
    }
    EXPECT_EQ(documents.size(), 1u);
    // One activation for the first opening and one for each of the four spellings, all on a single
    // document.
    EXPECT_EQ(activated.size(), 5u);
    EXPECT_EQ(activated.back(), first);
}

TEST_F(WorkspaceManagerTest, OpensByTypeAndRefusesWhatIsNoRegularFile) {
    // The capital extension checks that the type is found without regard to case.
    const QString table = Write("data.TBL");
    const QString project = Write("p.prn");
    const QString text = Write("notes.txt");
    CSimpleDocument* opened = manager.OpenDocument({table, 0, -1});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDocType(), DOCTYPE_TABLE);
    // A project goes to the openProject hook and yields no document, so null is not a failure
    // here.
    EXPECT_EQ(manager.OpenDocument({project, 0, -1}), nullptr);
    EXPECT_EQ(projects, QStringList{project});
    // A type chosen in the open dialog wins over the extension, and is
    // given to a document that is open already.
    opened = manager.OpenDocument({text, DOCTYPE_FORTRAN, -1});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDocType(), DOCTYPE_FORTRAN);
    EXPECT_EQ(manager.OpenDocument({text, DOCTYPE_C, -1}), opened);
    EXPECT_EQ(opened->GetDocType(), DOCTYPE_C);
    // A folder, and a missing file, are refused.
    const size_t before = documents.size();
    EXPECT_EQ(manager.OpenDocument({QString::fromStdString(folder.Path()), 0, -1}), nullptr);
    EXPECT_EQ(manager.OpenDocument({QString::fromStdString(folder.File("missing.hop")), 0, -1}), nullptr);
    EXPECT_EQ(documents.size(), before);
    // One message for the folder and one for the missing file. The count also shows that the
    // openings above, the project included, gave none.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Can not open file \"")));
}

TEST_F(WorkspaceManagerTest, RecentFilesKeepSixteenNewestFirstWithoutRegardToCase) {
    // Seventeen entries go into a list of sixteen, so f0 falls off the end and f1 becomes the
    // last.
    for (int i = 0; i < 17; ++i)
        manager.AddRecentFile({QStringLiteral("/w/f%1.hop").arg(i), 0, -1});
    QList<COpenFileInfo> files = manager.GetRecentFiles();
    ASSERT_EQ(files.size(), 16);
    EXPECT_EQ(files.first().path, QStringLiteral("/w/f16.hop"));
    EXPECT_EQ(files.last().path, QStringLiteral("/w/f1.hop"));
    // Equal to f5 apart from case, so it replaces that entry instead of pushing out f1. The size
    // stays 16, and the new spelling, type and encoding are the ones kept.
    manager.AddRecentFile({QStringLiteral("/W/F5.HOP"), DOCTYPE_FORTRAN, 3});
    files = manager.GetRecentFiles();
    ASSERT_EQ(files.size(), 16);
    EXPECT_EQ(files.first().path, QStringLiteral("/W/F5.HOP"));
    EXPECT_EQ(files.first().type, DOCTYPE_FORTRAN);
    EXPECT_EQ(files.first().encoding, 3);
    EXPECT_EQ(
        std::count_if(files.begin(), files.end(),
                      [](const COpenFileInfo& f) { return f.path.compare("/w/f5.hop", Qt::CaseInsensitive) == 0; }),
        1);
}

TEST_F(WorkspaceManagerTest, RecentProjectsMoveToTheTop) {
    // clang-format off
    const struct { const char* add; QStringList expected; } steps[] = {
        {"/p/a.prn", {"/p/a.prn"}},
        {"/p/b.prn", {"/p/b.prn", "/p/a.prn"}},
        {"/p/c.prn", {"/p/c.prn", "/p/b.prn", "/p/a.prn"}},
        {"/P/A.PRN", {"/P/A.PRN", "/p/c.prn", "/p/b.prn"}},
        {"/p/b.prn", {"/p/b.prn", "/P/A.PRN", "/p/c.prn"}},
    };
    // clang-format on
    for (const auto& step : steps) {
        // In the fourth step "/P/A.PRN" takes the place of "/p/a.prn" at the bottom and moves to
        // the top in its new spelling, so the list still holds three.
        manager.AddRecentProject(QString::fromLatin1(step.add));
        EXPECT_EQ(manager.GetRecentProjects(), step.expected) << step.add;
    }
    // The ids end at ID_PROJECT_MRU_LAST for the oldest item shown, so with three items the newest
    // has LAST - 2.
    manager.OpenRecentProject(ID_PROJECT_MRU_LAST - 2);  // the newest of three shown
    EXPECT_EQ(projects, QStringList{"/p/b.prn"});
    EXPECT_TRUE(manager.ReopenLastProject());
    // The menu passes true for the report flag and ReopenLastProject passes false.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(WorkspaceManagerTest, TheFileMenuShowsTheNewestEntriesAboveThePlaceholder) {
    auto* placeholder = fileMenu->addAction(QStringLiteral("(Empty)"));
    // This id marks the place in the menu: the recent items are put there, and the last of them
    // uses the placeholder itself.
    CommandManager::SetCommandOf(placeholder, ID_FILE_MRU_LAST);
    fileMenu->addSeparator();
    fileMenu->addAction(QStringLiteral("E&xit"));
    for (int i = 0; i < 10; ++i)
        manager.AddRecentFile({QStringLiteral("/w/f%1.hop").arg(i), 0, -1});
    // Four are shown by default, numbered so that the last gets 32788: the first id is 32788 - 4 +
    // 1 = 32785. AddRecentFile has already refreshed the menu, without a call from here.
    EXPECT_EQ(RecentItems(*fileMenu),
              (QStringList{"32785 /w/f9.hop", "32786 /w/f8.hop", "32787 /w/f7.hop", "32788 /w/f6.hop"}));
    EXPECT_EQ(fileMenu->actions().last()->text(), QStringLiteral("E&xit"));
    // Ids map back to entries; ids above the shown ones map to none.
    EXPECT_EQ(manager.RecentFileIndex(32785), 0);
    EXPECT_EQ(manager.RecentFileIndex(32788), 3);
    EXPECT_EQ(manager.RecentFileIndex(32784), -1);
    // Showing two drops the others but the placeholder number.
    manager.Options().recentFilesShown = 2;
    // Changing the option alone does not touch the menu. With two shown the first id is 32788 - 2
    // + 1 = 32787, so the same file now has another id.
    manager.UpdateRecentMenus();
    EXPECT_EQ(RecentItems(*fileMenu), (QStringList{"32787 /w/f9.hop", "32788 /w/f8.hop"}));
}

TEST_F(WorkspaceManagerTest, ARecentFileThatIsGoneLeavesTheListAndTheLastItemKeepsItsText) {
    auto* placeholder = fileMenu->addAction(QStringLiteral("(Empty)"));
    CommandManager::SetCommandOf(placeholder, ID_FILE_MRU_LAST);
    const QString kept = Write("kept.hop");
    manager.AddRecentFile({QString::fromStdString(folder.File("gone.hop")), 0, -1});
    manager.AddRecentFile({kept, 0, -1});
    // Entries: kept (32787), gone (32788).
    EXPECT_TRUE(manager.OpenRecentFile(32787));
    // Opening "kept" before did not shift the ids, as it was the newest already. The failed
    // opening is what takes "gone" off the list.
    EXPECT_FALSE(manager.OpenRecentFile(32788));
    ASSERT_EQ(manager.GetRecentFiles().size(), 1);
    EXPECT_EQ(manager.GetRecentFiles().first().path, kept);
    manager.Options().recentFiles.clear();
    // With an empty list one item stays, because without the placeholder later entries would have
    // no place to go. Its text is still the path of the removed file: neither the removal nor this
    // update rewrites it.
    manager.UpdateRecentMenus();
    EXPECT_EQ(RecentItems(*fileMenu).size(), 1);
    EXPECT_EQ(placeholder->text(), QString::fromStdString(folder.File("gone.hop")));
    // The item is still in the menu, but its id maps to no entry, so choosing it opens nothing.
    EXPECT_FALSE(manager.OpenRecentFile(32788));
}

TEST_F(WorkspaceManagerTest, ASourceOpenedAtALineTakesTheTypeOfItsProjectEntry) {
    CProjectManager& projectManager = GetProjectManager();
    projectManager.Project().CreateNew(QString::fromStdString(folder.File("p.prn")));
    Write("defs.h");
    Write("main.c");
    const int entry = projectManager.Project().AddEntry(QStringLiteral("defs.h"));
    // The kind stored with the entry decides the document type, here C for the header.
    projectManager.Project().SetEntryKind(entry, kSourceCHeader);
    projectManager.SetProjectOpen(true);
    // Moves the current folder away from the project, so that "defs.h" can only be found through
    // the project folder.
    QDir::setCurrent(QDir::rootPath());
    // A relative project path resolves against the project folder.
    CSimpleDocument* header = manager.OpenSourceAt(QStringLiteral("defs.h"), 4, 6);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetDocType(), DOCTYPE_C);
    EXPECT_EQ(selected, (std::pair<int, int>{4, 6}));
    const QString outside = Write("notes.for");
    // This file is not in the project, so its extension decides the type. Line -1 means no
    // selectLines call, and the selection from the header stays.
    CSimpleDocument* other = manager.OpenSourceAt(outside, -1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetDocType(), DOCTYPE_FORTRAN);
    EXPECT_EQ(selected, (std::pair<int, int>{4, 6})) << "no line, no selection";
    // Open again: the same document, at the new line.
    EXPECT_EQ(manager.OpenSourceAt(QStringLiteral("defs.h"), 9), header);
    // The last line was left out and arrives as -1.
    EXPECT_EQ(selected, (std::pair<int, int>{9, -1}));
    // The project manager outlives the fixture, and the destructor only marks the project as
    // closed. A new project drops the entries, so the next test does not see them.
    projectManager.Project().CreateNew(QString::fromStdString(folder.File("p.prn")));
}

TEST_F(WorkspaceManagerTest, TheMonitorsSourceIsFoundByItsFileNameAndItsChecksum) {
    CProjectManager& projectManager = GetProjectManager();
    projectManager.Project().CreateNew(QString::fromStdString(folder.File("p.prn")));
    QDir(QString::fromStdString(folder.Path())).mkpath(QStringLiteral("src"));
    const QString path = Write("src/main.hop", "MAIN PART p\nEND\n");
    const int entry = projectManager.Project().AddEntry(QStringLiteral("src/main.hop"));
    projectManager.SetProjectOpen(true);
    uint32_t sum = 0;
    // The checksum is taken from the file as written, so the cases can offer a matching and a
    // differing one.
    ASSERT_TRUE(GetFileCheckSum(path, sum));
    int index = -1;
    // clang-format off
    const struct { const char* name; uint32_t sum; int result; } cases[] = {
        {"MAIN.HOP", 0, 0},             // case and folder ignored, no checksum
        {"/remote/run/main.hop", sum, 0},
        {"main.hop", sum + 1, 2},       // another copy
        {"other.hop", sum, 3},          // no such entry
    };
    // clang-format on
    for (const auto& c : cases) {
        // Result 0 is a match, 2 an entry whose file has another checksum, and 3 no entry. For 2
        // the index still names the entry, while for 3 it is the entry count, one past the last
        // valid index.
        EXPECT_EQ(manager.LocateProjectSource(QString::fromLatin1(c.name), index, c.sum), c.result) << c.name;
        EXPECT_EQ(index, c.result == 3 ? projectManager.Project().GetEntryCount() : entry) << c.name;
    }
    // An open document with unsaved changes is a changed file.
    CSimpleDocument* document = manager.OpenDocument({path, 0, -1});
    ASSERT_NE(document, nullptr);
    // Set only now, so the cases above run without a list of open documents.
    manager.GetHooks().documents = [this] {
        QList<CSimpleDocument*> open;
        for (const auto& d : documents)
            open.append(d.get());
        return open;
    };
    document->SetModifiedFlag(true);
    // The file on disk still has the right checksum, so the 1 comes from the modified flag alone.
    EXPECT_EQ(manager.LocateProjectSource(QStringLiteral("main.hop"), index, sum), 1);
    projectManager.Project().CreateNew(QString::fromStdString(folder.File("p.prn")));
}
