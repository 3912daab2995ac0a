// The project through the main window, offscreen: the project commands from
// the frame's command route, the project pane's tree, its context menus,
// label editing, new folders, dragging entries between folders and its keys;
// the parts pane filled from part lines, its references resolved and its
// parts leading to their source lines; and the desktop file bringing the
// document windows back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <memory>

#include "Ceiling.h"
#include "QtText.h"
#include "ShellTestSupport.h"
#include "TempDir.h"
#include "editors/FindInFiles.h"
#include "editors/SourceDocument.h"
#include "editors/views/TableView.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/LinesListCtrl.h"
#include "platform/views/TreeCtrlEx.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ProjectTree.h"
#include "project/ToolRunner.h"
#include "project/views/ProjectPanes.h"
#include "project/views/Properties.h"
#include "project/views/VelixEditView.h"
#include "runtime/WatchList.h"
#include "runtime/views/DebugPanes.h"
#include "runtime/views/ProcessBar.h"
#include "shell/ChildFrame.h"
#include "shell/DocumentArea.h"
#include "shell/MainFrame.h"
#include "shell/VelixApp.h"
#include "shell/WorkspaceManager.h"

namespace {

// The commands a context menu shows, 0 for a separator.
QList<int> MenuItems(const CContextMenu* menu) {
    // A null menu gives an empty list, so a test that expects commands fails on the comparison
    // instead of crashing.
    QList<int> ids;
    if (!menu)
        return ids;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        ids.append(menu->GetItemId(i));
    return ids;
}

// The tree's items in order: indentation by depth, then the text.
QStringList TreeLines(CTreeCtrlEx* tree) {
    QStringList lines;
    // An empty tree has no first top-level item, so the loop does not start and the result is an
    // empty list. The walk goes into children and then on to the next top-level item, which the
    // task group test relies on.
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item; item = tree->GetNextTreeItem(item)) {
        int depth = 0;
        // Depth is the number of ancestors. A file in a folder under the root has two, so its text
        // is indented by four spaces, as in "    a.hop".
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            ++depth;
        lines.append(QString(depth * 2, QLatin1Char(' ')) + item->text(0));
    }
    return lines;
}

// Returns the first item in walk order whose text matches exactly, or null. With two items of the
// same text the later one cannot be reached, so callers use texts that are unique in the tree at
// that moment.
QTreeWidgetItem* FindItem(CTreeCtrlEx* tree, const QString& text) {
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item; item = tree->GetNextTreeItem(item)) {
        if (item->text(0) == text)
            return item;
    }
    return nullptr;
}

// The changed button is fixed to the left one, while `buttons` tells which are held once the event
// has happened: the left button for a press or a move, none for a release. The event is sent, not
// posted, so its handlers have run when this returns.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Runs a whole application for each test, with its files in a temporary directory. Message boxes
// and the file dialog are replaced: `asked` collects the questions, `answer` replies to them and
// `chosen` is what the file dialog returns. The project manager is reached through a global
// function, so the destructor closes the project before the next test starts.
class ProjectWindowTest : public ::testing::Test {
protected:
    // The current directory is noted before the application starts, so that the destructor can put
    // back the one the test run began with.
    ProjectWindowTest() : oldCurrent_(QDir::currentPath()) {
        EnsureApplication();
        app_ = std::make_unique<CVelixApp>(QStringLiteral("Velix"));
        int exitCode = -1;
        EXPECT_TRUE(app_->InitInstance({QStringLiteral("Velix"), QStringLiteral("-n")}, exitCode));
        QApplication::processEvents();
        frame_ = app_->GetMainFrame();
        // The choice passed in is ignored: whatever a command asks for, it gets `chosen` as it
        // stands at that moment. A test therefore has to set `chosen` before it runs a command
        // that asks for files.
        GetProjectManager().GetHooks().chooseFiles = [this](const FileChoice&) { return chosen; };
        // `answer` is read when a question comes up, not when the handler is installed, so a test
        // can change the reply between two steps.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            asked.append(text);
            return answer;
        });
    }
    ~ProjectWindowTest() override {
        // The order matters. The answer becomes No first, so that closing the project drops
        // unsaved edits left by a test. The handler stays until the project is closed, since
        // closing can ask. The current directory is put back in the body, before the member dir_
        // is destroyed, so the process is not left standing in the temporary directory.
        answer = IDNO;
        GetProjectManager().CloseProject();
        SetMessageBoxHandler({});
        app_.reset();
        QDir::setCurrent(oldCurrent_);
    }

    // Returns the full path of the written file, ready to be put into `chosen` or compared with a
    // document's path. The default text is a source of two lines, followed by an empty last line.
    QString Write(const char* name, const char* text = "MAIN PART m\nEND\n") { return Q(dir_.Write(name, text)); }
    QString Path(const char* name) const { return Q(dir_.File(name)); }
    // Goes through the command manager with the frame as target, as a menu or toolbar would, so a
    // test also covers the command's routing. Enabled asks for the state in the same way without
    // running anything.
    bool Run(int id) { return GetCommandManager().Execute(id, frame_); }
    bool Enabled(int id) { return GetCommandManager().QueryState(id, frame_).enabled; }
    CTreeCtrlEx* ProjectTree() { return frame_->GetProjectBar()->GetTree(); }
    // Selection decides what the tree commands work on. ASSERT_NE leaves just this helper when the
    // text is missing: the test is marked as failed but goes on with the old selection.
    void Select(CTreeCtrlEx* tree, const QString& text) {
        QTreeWidgetItem* item = FindItem(tree, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        tree->setCurrentItem(item);
    }
    // New Project ends with the settings sheet, which is closed unchanged.
    void NewProject(const char* name) {
        // The project file need not exist yet; the path is where the command is to create it.
        chosen = {Path(name)};
        // This must be set up before the command runs, because the command does not return until
        // its modal sheet is closed.
        WhenModalShown([](QWidget* sheet) { static_cast<QDialog*>(sheet)->reject(); });
        ASSERT_TRUE(Run(32870));
    }
    // A project with a.hop, b.c and a folder "Fortran files" holding c.for.
    void CreateProject() {
        NewProject("model.prn");
        ASSERT_TRUE(GetProjectManager().IsProjectOpen());
        // The files are added with the root selected, and the project sorts them by kind into
        // "Velix files", "C files" and "Fortran files".
        chosen = {Write("a.hop"), Write("b.c", "int x;\n"), Write("c.for", "      END\n")};
        Select(ProjectTree(), QStringLiteral("'model' files"));
        ASSERT_TRUE(Run(32911));
    }

    // Declared first and so destroyed last: the directory outlives the other members.
    TempDir dir_;
    QString oldCurrent_;
    std::unique_ptr<CVelixApp> app_;
    CMainFrame* frame_ = nullptr;
    // Paths the next file choice returns. They stay set until a test replaces them.
    QStringList chosen;
    // Texts of the message boxes in the order they came up; tests clear it to count the questions
    // of one step.
    QStringList asked;
    // Yes by default, so a confirmation lets the command go on unless a test says otherwise.
    int answer = IDYES;
};

// Follows one project from no project through creation to closing. The context menu is built for
// the current item, so each menu check selects its item first.
TEST_F(ProjectWindowTest, TheTreeAndItsMenusFollowTheProject) {
    frame_->show();
    EXPECT_EQ(TreeLines(ProjectTree()), QStringList{QStringLiteral("No opened project")});
    Select(ProjectTree(), QStringLiteral("No opened project"));
    // The menu object is a temporary that lives until the whole expression is evaluated, so the
    // raw pointer stays valid while its items are read.
    EXPECT_EQ(MenuItems(frame_->GetProjectBar()->MakeContextMenu().get()), (QList<int>{32908, 32909}));
    EXPECT_FALSE(Enabled(32872)) << "Close needs a project";
    EXPECT_FALSE(Enabled(32897)) << "Configure needs a project with files";
    EXPECT_TRUE(Enabled(32870));

    CreateProject();
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("model - VELIX"));
    EXPECT_EQ(TreeLines(ProjectTree()), (QStringList{
                                            QStringLiteral("'model' files"),
                                            QStringLiteral("  Velix files"),
                                            QStringLiteral("    a.hop"),
                                            QStringLiteral("  C files"),
                                            QStringLiteral("    b.c"),
                                            QStringLiteral("  Fortran files"),
                                            QStringLiteral("    c.for"),
                                        }));
    EXPECT_TRUE(Enabled(32872));
    EXPECT_TRUE(Enabled(32897));
    EXPECT_TRUE(Enabled(32899));
    EXPECT_FALSE(Enabled(32898)) << "no build runs";
    Select(ProjectTree(), QStringLiteral("a.hop"));
    EXPECT_EQ(MenuItems(frame_->GetProjectBar()->MakeContextMenu().get()),
              (QList<int>{32915, 32916, 32917, 32918, 0, 32919}));
    Select(ProjectTree(), QStringLiteral("b.c"));
    // A C source lacks 32916 and 32917, which the menu of a Velix source has. A folder has 32911
    // and 32912, adding files and making a folder, in place of 32915, which opens a file.
    EXPECT_EQ(MenuItems(frame_->GetProjectBar()->MakeContextMenu().get()), (QList<int>{32915, 32918, 0, 32919}));
    Select(ProjectTree(), QStringLiteral("C files"));
    EXPECT_EQ(MenuItems(frame_->GetProjectBar()->MakeContextMenu().get()), (QList<int>{32911, 32912, 32918, 0, 32919}));

    // Enter on a file opens it; Delete removes it after asking.
    Select(ProjectTree(), QStringLiteral("a.hop"));
    QTest::keyClick(ProjectTree(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(frame_->GetActiveChild(), nullptr);
    EXPECT_EQ(frame_->GetActiveChild()->GetDocument().GetPathName(), Path("a.hop"));
    Select(ProjectTree(), QStringLiteral("b.c"));
    QTest::keyClick(ProjectTree(), Qt::Key_Delete);
    // Exactly one question so far: neither creating the project nor opening a.hop asked anything.
    // The default answer Yes lets the removal go through.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("C source file \"b.c\" will be removed from project. Continue?"));
    EXPECT_EQ(FindItem(ProjectTree(), QStringLiteral("b.c")), nullptr);
    // A negative index means that the project has no such entry, so the file is gone from the
    // project itself and not just from the tree.
    EXPECT_LT(GetProjectManager().Project().FindEntry(Path("b.c")), 0);

    // Closing empties the tree and the title.
    ASSERT_TRUE(Run(32872));
    EXPECT_EQ(TreeLines(ProjectTree()), QStringList{QStringLiteral("No opened project")});
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("VELIX"));
    EXPECT_TRUE(QFile::exists(Path("model.dsk")));
}

// Drives the tree as a user would, with a label editor and mouse events, and checks both the tree
// and the project entries behind it. Later steps build on earlier ones: the folder made here is
// the target of the drags, and the drags decide where the inner folder ends up.
TEST_F(ProjectWindowTest, FoldersAreRenamedMadeAndDroppedInto) {
    frame_->show();
    CreateProject();
    CTreeCtrlEx* tree = ProjectTree();
    // Only folders can be renamed.
    EXPECT_FALSE(FindItem(tree, QStringLiteral("a.hop"))->flags() & Qt::ItemIsEditable);
    QTreeWidgetItem* folder = FindItem(tree, QStringLiteral("C files"));
    ASSERT_TRUE(folder->flags() & Qt::ItemIsEditable);
    tree->setCurrentItem(folder);
    tree->editItem(folder);
    QApplication::processEvents();
    // Qt's item view makes the label editor a child widget of the tree, so it can be found by type
    // once the events are processed.
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("C sources"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The folder is reached through its file b.c and not by its name, so the check shows that the
    // same entry was renamed.
    const int cFolder = GetProjectManager().Project().GetParent(GetProjectManager().Project().FindEntry(Path("b.c")));
    EXPECT_EQ(GetProjectManager().Project().GetEntryPath(cFolder), QStringLiteral("C sources"));
    QFile saved(Path("model.prn"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("C sources")) << "the project file is saved at once";

    // A new folder under the root starts its label edit at once.
    Select(tree, QStringLiteral("'model' files"));
    ASSERT_TRUE(Run(32912));
    QTreeWidgetItem* made = FindItem(tree, QStringLiteral("Folder"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), tree->topLevelItem(0));
    QApplication::processEvents();
    EXPECT_NE(tree->findChild<QLineEdit*>(), nullptr);
    // True gives up the edit, so the folder keeps its given name "Folder". False, used further
    // down for "Inner", takes the typed text.
    tree->EndEditLabelNow(true);
    QApplication::processEvents();
    // A closed editor waits for deferred deletion, which processEvents does not carry out here.
    // Without this line the next findChild could return the old editor instead of the new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Dragging a.hop onto "Folder" moves it there; onto a C source, nowhere.
    const auto drag = [&](const QString& what, const QString& onto) {
        // Both items are looked up by text on every drag, because a drop can rearrange the tree
        // and an item pointer kept from an earlier step might no longer hold.
        QTreeWidgetItem* from = FindItem(tree, what);
        QTreeWidgetItem* to = FindItem(tree, onto);
        ASSERT_TRUE(from && to);
        tree->setCurrentItem(from);
        // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and
        // not to the tree widget around it.
        const QPoint start = tree->visualItemRect(from).center();
        const QPoint end = tree->visualItemRect(to).center();
        SendMouse(tree->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        tree->setCurrentItem(from);
        // Twenty pixels is more than Qt's default drag distance of 10, so this move counts as a
        // drag and not as a shaky click. The second move brings the entry over its target, and the
        // release drops it.
        SendMouse(tree->viewport(), QEvent::MouseMove, start + QPoint(0, 20), Qt::LeftButton);
        SendMouse(tree->viewport(), QEvent::MouseMove, end, Qt::LeftButton);
        SendMouse(tree->viewport(), QEvent::MouseButtonRelease, end, Qt::NoButton);
    };
    const CProject& project = GetProjectManager().Project();
    // The index keeps naming a.hop while the entry is moved; only its parent changes, and that is
    // what the checks below read.
    const int a = project.FindEntry(Path("a.hop"));
    const int before = project.GetParent(a);
    drag(QStringLiteral("a.hop"), QStringLiteral("b.c"));
    EXPECT_EQ(project.GetParent(a), before);
    drag(QStringLiteral("a.hop"), QStringLiteral("Folder"));
    // Looked up before the comparison further down, where two null pointers would also count as
    // equal.
    ASSERT_NE(FindItem(tree, QStringLiteral("Folder")), nullptr);
    EXPECT_EQ(project.GetEntryPath(project.GetParent(a)), QStringLiteral("Folder"));
    EXPECT_EQ(FindItem(tree, QStringLiteral("a.hop"))->parent(), FindItem(tree, QStringLiteral("Folder")));
    // A folder dropped into its own sub-folder stays where it is.
    Select(tree, QStringLiteral("Folder"));
    ASSERT_TRUE(Run(32912));
    QApplication::processEvents();
    ASSERT_NE(tree->findChild<QLineEdit*>(), nullptr);
    tree->findChild<QLineEdit*>()->setText(QStringLiteral("Inner"));
    tree->EndEditLabelNow(false);
    QApplication::processEvents();
    ASSERT_NE(FindItem(tree, QStringLiteral("Inner")), nullptr);
    EXPECT_EQ(FindItem(tree, QStringLiteral("Inner"))->parent(), FindItem(tree, QStringLiteral("Folder")));
    // a.hop lies in "Folder" by now, so its parent is the index of that folder.
    const int outer = project.GetParent(a);
    drag(QStringLiteral("Folder"), QStringLiteral("Inner"));
    // Index 0 is the project root. If the drop were accepted, "Folder" would hang below its own
    // child and the two would be cut off from the root.
    EXPECT_EQ(project.GetParent(outer), 0);
    // Onto the root moves it to the root.
    drag(QStringLiteral("a.hop"), QStringLiteral("'model' files"));
    EXPECT_EQ(project.GetParent(a), 0);
}

// A folder name the project file cannot hold (it names folders between
// double quotes) is refused at once: the folder keeps its name, and the
// project goes on being saved.
TEST_F(ProjectWindowTest, AFolderNameTheProjectFileCannotHoldIsRefused) {
    frame_->show();
    CreateProject();
    CTreeCtrlEx* tree = ProjectTree();
    CProject& project = GetProjectManager().Project();
    // Kept as an index, so that the name can be read again after each refused edit.
    const int folder = project.GetParent(project.FindEntry(Path("b.c")));
    const QString before = project.GetEntryPath(folder);
    // One name has quotes inside other text, the other is nothing but a quote; both have to be
    // refused.
    for (const char* name : {"C \"main\" files", "\""}) {
        SCOPED_TRACE(name);
        // The search uses the old name. On the second pass it also shows that the first refusal
        // left the tree's text alone.
        QTreeWidgetItem* item = FindItem(tree, before);
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
        tree->editItem(item);
        QApplication::processEvents();
        auto* editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(name));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // Lets the first pass's editor be deleted, so that the second pass types into its own.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(project.GetEntryPath(folder).toStdString(), before.toStdString());
        EXPECT_EQ(item->text(0).toStdString(), before.toStdString());
        // The refusal is silent: no message box comes up, and the old name simply returns.
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
    }
    // Adding a file makes the project write itself again. The name following "SOURCE=" directly
    // shows that a file beside the project is stored without its directory.
    chosen = {Write("d.hop")};
    Select(tree, QStringLiteral("'model' files"));
    ASSERT_TRUE(Run(32911));
    QFile saved(Path("model.prn"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("SOURCE=d.hop")) << "the project is still saved";
}

TEST_F(ProjectWindowTest, PartsLeadToTheirSourceLines) {
    frame_->show();
    CreateProject();
    CPartsBar* parts = frame_->GetPartsBar();
    parts->show();
    parts->raise();
    // An 'M' line names the main part, a 'C' line a reference made by the current part, and an 'S'
    // line a definition with its source line and file. Here "solve" is referenced before it is
    // defined, and refers to itself and to "helper" once defined.
    for (const char* line : {"<M main>", "<C solve>", "<C solve>", "<E>", "<S solve> <3 a.hop>", "<C solve>",
                             "<C helper>", "<X odd>", "<M>"})
        parts->AddPartLine(QString::fromLatin1(line));
    // Called after the last line, because a definition may come later than the references to it,
    // as it does here.
    parts->ResolveReferences();
    // "<E>" is too short to count, so both references stay under main; the
    // second one takes the definition's children as references too. The
    // recursive reference inside the definition stays one.
    EXPECT_EQ(TreeLines(parts->GetTree()).join(QLatin1Char('|')),
              QStringLiteral("main|  solve|    solve|    helper|  solve|    solve|    helper"));
    // Nine lines go in. "<E>" and "<M>" are too short and are dropped, which leaves seven; "<X
    // odd>" is kept without adding a tree item. As "<M>" does not count, it does not start the
    // tree over either.
    EXPECT_EQ(parts->GetPartLines().size(), 7) << "every accepted line is kept, \"<X odd>\" too";
    QTreeWidgetItem* solve = parts->GetTree()->topLevelItem(0)->child(0);
    parts->GetTree()->setCurrentItem(solve);
    QString name;
    EXPECT_EQ(parts->GetSelectedItem(name), 13);
    EXPECT_EQ(name, QStringLiteral("solve"));
    EXPECT_EQ(MenuItems(parts->MakeContextMenu().get()), (QList<int>{32915, 0, 32919}));
    // Child 0 is the recursive "solve" and child 1 is "helper". Nothing defines "helper", so it
    // has no source line to go to: the selection reports another number than for "solve", and
    // there is no context menu.
    parts->GetTree()->setCurrentItem(solve->child(1));
    EXPECT_EQ(parts->GetSelectedItem(name), 16);
    EXPECT_EQ(parts->MakeContextMenu(), nullptr);

    // Enter on the part opens a.hop at its third line (line 2 from 0).
    parts->GetTree()->setCurrentItem(solve);
    QTest::keyClick(parts->GetTree(), Qt::Key_Return);
    QApplication::processEvents();
    CChildFrame* child = frame_->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetDocument().GetPathName(), Path("a.hop"));
    auto* view = qobject_cast<CVelixEditView*>(child->GetViews().value(0));
    ASSERT_NE(view, nullptr);
    // The part line said 3, counted from 1. a.hop has two lines of text, so the caret lands on the
    // empty line after the last line break.
    EXPECT_EQ(view->GetEditor().GetSelection().firstLine, 2);

    // A second 'M' line starts over.
    parts->AddPartLine(QStringLiteral("<M other>"));
    // The tree and the kept lines are both replaced, so nothing of the earlier program mixes with
    // the new one.
    EXPECT_EQ(TreeLines(parts->GetTree()).join(QLatin1Char('|')), QStringLiteral("other"));
    EXPECT_EQ(parts->GetPartLines().size(), 1);
}

TEST_F(ProjectWindowTest, TheDesktopBringsTheWindowsBack) {
    frame_->show();
    CreateProject();
    Write("a.hop", "MAIN PART m\n  REAL x\n  REAL y\nEND\n");
    Select(ProjectTree(), QStringLiteral("a.hop"));
    ASSERT_TRUE(Run(32915));
    QApplication::processEvents();
    ASSERT_NE(frame_->GetActiveChild(), nullptr);
    auto* view = qobject_cast<CVelixEditView*>(frame_->GetActiveChild()->GetViews().value(0));
    ASSERT_NE(view, nullptr);
    view->GetEditor().SelectRange({2, 2, 2, 6, false}, true, false);
    // Gives the parts pane something that has to come back too.
    frame_->GetPartsBar()->AddPartLine(QStringLiteral("<M main>"));

    ASSERT_TRUE(Run(32872));
    QApplication::processEvents();
    // The windows and the parts tree must be empty here; otherwise the checks after reopening
    // could pass on leftovers instead of what the desktop file holds.
    EXPECT_TRUE(frame_->GetChildren().isEmpty()) << "the documents close with the project";
    EXPECT_EQ(frame_->GetPartsBar()->GetTree()->topLevelItemCount(), 0);

    ASSERT_TRUE(GetProjectManager().OpenProject(Path("model.prn"), true));
    QApplication::processEvents();
    ASSERT_EQ(frame_->GetChildren().size(), 1);
    CChildFrame* child = frame_->GetChildren().first();
    EXPECT_EQ(child->GetDocument().GetPathName(), Path("a.hop"));
    view = qobject_cast<CVelixEditView*>(child->GetViews().value(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetEditor().GetSelection(), (TextRange{2, 2, 2, 6, false}));
    EXPECT_EQ(TreeLines(frame_->GetPartsBar()->GetTree()).join(QLatin1Char('|')), QStringLiteral("main"));
}

// A modified document is asked about once, whether the project closes with
// its windows or the environment closes: No leaves the file as it was.
TEST_F(ProjectWindowTest, UnsavedChangesAreAskedAboutOncePerFile) {
    frame_->show();
    CreateProject();
    const QString source = Path("a.hop");
    // Opens the source, or its window if it is already there, and inserts an empty line at its
    // start. That is enough to make the document modified without touching the file on disk.
    const auto editSource = [&] {
        ASSERT_NE(frame_->OpenDocument(source), nullptr);
        CSourceEditView* view = frame_->GetActiveSourceView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        view->GetEditor().SetCaret(0, 0, false);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(frame_->GetActiveChild()->GetDocument().IsModified());
    };
    // The whole list is compared, so a second question about the same file fails the test as much
    // as a missing one.
    const QStringList once = {QStringLiteral("Save changes to %1?").arg(source)};
    answer = IDNO;

    editSource();
    asked.clear();
    ASSERT_TRUE(Run(32872));  // Project/Close
    QApplication::processEvents();
    EXPECT_EQ(asked, once) << "closing the project";

    // The answer No dropped the first edit, so the file still has its old text and the second
    // round starts from the same state.
    ASSERT_TRUE(GetProjectManager().OpenProject(Path("model.prn"), true));
    QApplication::processEvents();
    editSource();
    asked.clear();
    // QWidget::close returns false when the window refuses to close, so this also shows that No
    // does not cancel the exit.
    EXPECT_TRUE(frame_->close());
    EXPECT_EQ(asked, once) << "closing the environment";
    EXPECT_EQ(dir_.Read("a.hop"), "MAIN PART m\nEND\n");
}

// The marks follow an edit while it stands; when the edit is discarded at
// exit, the desktop keeps them where the saved text has them.
TEST_F(ProjectWindowTest, MarksOfADiscardedEditStayWithTheSavedText) {
    frame_->show();
    CreateProject();
    const QString source = Path("a.hop");
    ASSERT_NE(frame_->OpenDocument(source), nullptr);
    CProjectManager& manager = GetProjectManager();
    manager.ToggleBreakpoint(source, 1);
    manager.Project().Bookmarks().append(CProject::FormatBookmark(1, source));
    // Puts bookmarks and breakpoints into one list of texts, so that both kinds are compared in
    // one go.
    const auto marks = [&manager] {
        QStringList all = manager.Project().Bookmarks();
        for (const BREAKINFO& breakpoint : manager.Project().Breakpoints())
            all.append(QStringLiteral("breakpoint on line %1").arg(breakpoint.line));
        return all;
    };
    const QStringList saved = marks();
    ASSERT_EQ(saved.size(), 2);
    CSourceEditView* view = frame_->GetActiveSourceView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    view->GetEditor().SetCaret(0, 0, false);
    // Return at the start of the file pushes the text down by one line, so marks on the second
    // line belong on the third. The check after it requires just that the list has changed.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_NE(marks(), saved) << "the marks follow the edit";

    answer = IDNO;
    EXPECT_TRUE(frame_->close());
    EXPECT_EQ(dir_.Read("a.hop"), "MAIN PART m\nEND\n");
    ASSERT_TRUE(manager.OpenProject(Path("model.prn"), true));
    EXPECT_EQ(marks(), saved) << "the desktop keeps them with the saved text";
}

// A table window comes back with its current cell and its scroll position,
// after the source window, and the active window is active again.
TEST_F(ProjectWindowTest, TheDesktopBringsATableBackAtItsCellAndScrollPosition) {
    frame_->show();
    CreateProject();
    // Two hundred rows make room for the current cell in row 120 and for a scroll position with
    // row 110 at the top.
    std::string table = "Key[STRING LEN=300],Value[INT LEN=3000]\r\n";
    for (int i = 0; i < 200; ++i)
        table += "key" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
    const QString path = Write("data.tbl", table.c_str());
    Select(ProjectTree(), QStringLiteral("a.hop"));
    // The source window is opened before the table, so the table is the active window when the
    // project closes.
    ASSERT_TRUE(Run(32915));
    QApplication::processEvents();
    ASSERT_NE(GetWorkspaceManager().OpenDocument({path, 0, -1}), nullptr);
    QApplication::processEvents();
    auto* view = qobject_cast<CTableView*>(frame_->GetActiveChild()->GetViews().value(0));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->SetCurrentCell(120, 1));
    // Scrolling comes last, because making a cell current could itself scroll the view. The
    // current cell is then ten rows below the top one, so the two values are clearly restored
    // apart from each other.
    view->ScrollToPosition(110, 150);

    ASSERT_TRUE(Run(32872));
    QApplication::processEvents();
    EXPECT_TRUE(frame_->GetChildren().isEmpty());
    ASSERT_TRUE(GetProjectManager().OpenProject(Path("model.prn"), true));
    QApplication::processEvents();
    ASSERT_EQ(frame_->GetChildren().size(), 2);
    CChildFrame* active = frame_->GetActiveChild();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetDocument().GetPathName(), path) << "the table was the active window";
    view = qobject_cast<CTableView*>(active->GetViews().value(0));
    ASSERT_NE(view, nullptr) << "a table comes back in the table view";
    int row = 0;
    int column = 0;
    view->GetCurrentCell(row, column);
    EXPECT_EQ(row, 120);
    EXPECT_EQ(column, 1);
    int top = 0;
    int offset = 0;
    view->GetScrollPosition(top, offset);
    EXPECT_EQ(top, 110);
    EXPECT_EQ(offset, 150);
}

// The debugger's records in the desktop file go through the real panes: the
// watched expressions with their check states and the task groups with the
// active one come back when the project opens again.
TEST_F(ProjectWindowTest, TheDesktopKeepsWatchesAndTaskGroups) {
    frame_->show();
    CreateProject();
    auto* variables = static_cast<CVariablesBar*>(frame_->GetVariablesBar());
    CWatchList& watches = variables->GetList()->Watches();
    watches.SetWatchExpression(0, QStringLiteral("energy"));
    watches.SetWatchExpression(1, QStringLiteral("mass"));
    // The first watch stays checked, so the two states differ and a restore that set them all
    // alike would be noticed.
    watches.Model().SetCheck(1, LL_UNCHECKED);
    auto* processes = static_cast<CProcessBar*>(frame_->GetProcessBar());
    ASSERT_TRUE(Run(32931));  // New Group
    // A new group starts with its name open for editing. Closing that editor lets it keep the
    // given name, "Custom group 1".
    processes->GetTree()->closePersistentEditor(processes->GetTree()->currentItem());
    // Group 0 counts the user's groups alone; in the tree it is the fourth top-level item, after
    // the three fixed ones. The tasks go in as 4, 2 and are listed as 2, 4.
    processes->AddTasksToGroup(0, {4, 2});
    ASSERT_TRUE(Run(32962));  // Debug > Set active group > the first user group
    EXPECT_EQ(GetProjectManager().Project().GetActiveTaskGroupIndex(), 0);

    ASSERT_TRUE(Run(32872));
    QApplication::processEvents();
    EXPECT_EQ(processes->GetTree()->topLevelItemCount(), 0);
    // One row is left even without watches: the empty row at the end of the list. For the same
    // reason there are three rows after reopening, two watches and a last one without a check box.
    EXPECT_EQ(watches.Model().GetItemCount(), 1) << "the watches go with the project";

    ASSERT_TRUE(GetProjectManager().OpenProject(Path("model.prn"), true));
    QApplication::processEvents();
    ASSERT_EQ(watches.Model().GetItemCount(), 3);
    EXPECT_EQ(watches.Model().GetItemText(0, 0), QStringLiteral("energy"));
    EXPECT_EQ(watches.Model().GetCheck(0), LL_CHECKED);
    EXPECT_EQ(watches.Model().GetCheck(1), LL_UNCHECKED);
    EXPECT_EQ(watches.Model().GetCheck(2), LL_NO_CHECK_BOX);
    EXPECT_EQ(TreeLines(processes->GetTree()).join(QLatin1Char('|')),
              QStringLiteral("Running processes|Waiting processes|Not started processes|Custom group 1|  2|  4"));
    // Item 3 is the custom group, and its bold font marks the active group.
    EXPECT_TRUE(processes->GetTree()->topLevelItem(3)->font(0).bold());
}

// Properties of a source entry: its kind among the file kinds, its name,
// time and checksum, and the output file the build would write.
TEST_F(ProjectWindowTest, PropertiesDescribeTheSelectedEntry) {
    frame_->show();
    CreateProject();
    Select(ProjectTree(), QStringLiteral("a.hop"));
    answer = IDOK;  // the output folder is made when asked
    QStringList rows;
    // The properties dialog is modal, so the command does not return until it closes. The timer
    // fires inside the dialog's own event loop, reads the list there and then closes it. It is
    // started before the command, and `rows` outlives it because the command is still waiting.
    QTimer::singleShot(0, [&rows] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CProperties*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            CLinesListCtrl* list = dialog->GetList();
            for (int row = 0; row < list->GetItemCount(); ++row) {
                // Rows with an empty first column carry no property and are left out, so that six
                // named rows remain.
                if (!list->GetItemText(row, 0).isEmpty())
                    rows.append(list->GetItemText(row, 0) + QLatin1Char('=') + list->GetItemText(row, 1));
            }
            dialog->reject();
        }
    });
    ASSERT_TRUE(Run(32919));
    // An ASSERT, since the checks below read rows by index and would run past the end of a shorter
    // list.
    ASSERT_EQ(rows.size(), 6) << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("Type=Velix source file"));
    EXPECT_EQ(rows[1], QStringLiteral("Name=a.hop"));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("Last modified="))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("Check sum="))) << rows[3].toStdString();
    // The output name is relative to the project: a.hop becomes a.cc in Debug. Nothing has been
    // built, so the row after it gives a text in place of a time.
    EXPECT_EQ(rows[4], QStringLiteral("Output file=Debug/a.cc"));
    EXPECT_EQ(rows[5], QStringLiteral("Last modified=The file does not exist."));
}

// The Build menu against the real compiler: a source with an error is
// compiled by Configure, the output window lists the error and the Navigate
// toolbar counts it, F4 opens the source at the error's line; once fixed,
// the next build writes the generated file into the output folder, and
// Clean deletes it again.
TEST_F(ProjectWindowTest, BuildShowsTheErrorAndF4FollowsIt) {
    const char* broken =
        "MAIN PART Scale.\nBEGIN\n  V : (i = 1 .. 4).\n  VARIABLE factor.\n  VARIABLE w, y DEFINED ON V.\n"
        "  INPUT factor (F10.3).\n  INPUT w (F10.3) ON V.\n  FOR V ASSUME y = w * factr.\n"
        "  OUTPUT y (F10.3) ON V.\nEND PART.\n";
    frame_->show();
    CToolRunner& runner = GetToolRunner();
    // The tool runner is shared by the whole process, so its directories are noted here and put
    // back at the end for the tests that follow.
    const QString compilerDirectory = runner.compilerDirectory;
    const QString configuratorDirectory = runner.configuratorDirectory;
    runner.compilerDirectory = QFileInfo(QStringLiteral(VELIXPLUS_PATH)).absolutePath();
    // The temporary directory holds no configurator. The build can therefore get as far as the
    // compiler's work and then reports that the configurator cannot be executed.
    runner.configuratorDirectory = Q(dir_.Path());
    const auto build = [&] {
        ASSERT_TRUE(Enabled(32897));
        ASSERT_TRUE(Run(32897));
        QElapsedTimer waited;
        waited.start();
        // QTest::qWait keeps the event loop running, which the runner needs to notice that a
        // process has ended; a plain sleep would hold it up. The limit stops a compiler that hangs
        // from blocking the test run for ever.
        while (!runner.IsIdle() && waited.elapsed() < CeilingMs(std::chrono::minutes(5)))
            QTest::qWait(20);
        ASSERT_TRUE(runner.IsIdle());
        runner.WaitForJob();
        QTest::qWait(50);
    };

    NewProject("model.prn");
    chosen = {Write("scale.hop", broken)};
    ASSERT_TRUE(Run(32893));
    answer = IDOK;  // the output folder is made when asked
    build();
    // value(0) gives an empty text when nothing was asked, so a missing question fails the
    // comparison without reading past the list.
    EXPECT_EQ(asked.value(0), Path("Debug") + QStringLiteral("\nDirectory not found. Create?"));
    COutputWindowManager& output = GetOutputWindowManager();
    EXPECT_TRUE(output.GetText().contains(QStringLiteral("--- Undefined VARIABLE 'factr' ")))
        << output.GetText().toStdString();
    EXPECT_EQ(output.GetPointCount(), 1) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(GetCommandManager().Action(32790)->iconText(), QStringLiteral("To 1 of 1"));
    // A source with an error leaves no generated file behind, so the file seen after the second
    // build must come from that build.
    EXPECT_FALSE(QFile::exists(Path("Debug/scale.cc")));

    ASSERT_TRUE(Enabled(32790));
    ASSERT_TRUE(Run(32790));
    QApplication::processEvents();
    CChildFrame* child = frame_->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetDocument().GetPathName(), Path("scale.hop"));
    auto* view = qobject_cast<CVelixEditView*>(child->GetViews().value(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetEditor().GetSelection().firstLine, 7);

    // Fixed outside the editor, which takes the new text back.
    child->close();
    QApplication::processEvents();
    // "factr" occurs once and is not part of "factor", so the replacement changes just the faulty
    // word.
    Write(
        "scale.hop",
        QString::fromLatin1(broken).replace(QStringLiteral("factr"), QStringLiteral("factor")).toLatin1().constData());
    asked.clear();
    build();
    // The generated file is there although the configurator could not start, because compiling
    // comes first.
    EXPECT_TRUE(QFile::exists(Path("Debug/scale.cc"))) << output.GetText().toStdString();
    EXPECT_EQ(output.GetPointCount(), 0);
    EXPECT_TRUE(asked.contains(QStringLiteral("Can not execute configurator.")))
        << asked.join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(Enabled(32895));
    ASSERT_TRUE(Run(32895));
    // The generated file goes and the source stays.
    EXPECT_FALSE(QFile::exists(Path("Debug/scale.cc")));
    EXPECT_TRUE(QFile::exists(Path("scale.hop")));
    runner.compilerDirectory = compilerDirectory;
    runner.configuratorDirectory = configuratorDirectory;
}

// A build saves the modified documents first, silently; one that cannot be
// saved ends the command, since a job would read the old text.
TEST_F(ProjectWindowTest, ASaveThatFailsBeforeABuildStartsNoJob) {
    frame_->show();
    CToolRunner& runner = GetToolRunner();
    const QString compilerDirectory = runner.compilerDirectory;
    runner.compilerDirectory = QFileInfo(QStringLiteral(VELIXPLUS_PATH)).absolutePath();
    NewProject("model.prn");
    chosen = {Write("scale.hop",
                    "MAIN PART Scale.\nBEGIN\n  V : (i = 1 .. 4).\n  VARIABLE y DEFINED ON V.\n"
                    "  FOR V ASSUME y = i.\n  OUTPUT y (F10.3) ON V.\nEND PART.\n")};
    ASSERT_TRUE(Run(32893));
    // The output folder is made beforehand so that no question about it comes up. Any message
    // counted below is then about the failed save.
    ASSERT_TRUE(QDir().mkpath(Path("Debug")));
    // notes.hop is not added to the project. That its failed save still stops the build shows that
    // the saving covers open documents outside the project too.
    const QString notes = Write("notes.hop");
    ASSERT_NE(frame_->OpenDocument(notes), nullptr);
    // The reference is used after both commands, which works because the window stays open
    // throughout.
    CSimpleDocument& edited = frame_->GetActiveChild()->GetDocument();
    CSourceEditView* view = frame_->GetActiveSourceView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    view->GetEditor().SetCaret(0, 0, false);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(edited.IsModified());
    // A folder now stands where the file was: no save can replace it.
    ASSERT_TRUE(QFile::remove(notes));
    ASSERT_TRUE(QDir().mkdir(notes));

    for (const int command : {32897, 32899}) {  // Configure, Rebuild All
        SCOPED_TRACE(command);
        asked.clear();
        ASSERT_TRUE(Enabled(command));
        ASSERT_TRUE(Run(command));
        // If a job had been started by mistake, this lets it finish, so the checks below would see
        // its output.
        runner.WaitForJob();
        QApplication::processEvents();
        EXPECT_FALSE(asked.isEmpty()) << "the failed save is reported";
        EXPECT_FALSE(GetOutputWindowManager().GetText().contains(QStringLiteral("Compiling...")))
            << GetOutputWindowManager().GetText().toStdString();
        EXPECT_FALSE(QFile::exists(Path("Debug/scale.cc")));
        // The edit is still in the editor after the failure, so nothing typed is lost and the
        // second command meets the same unsaved document.
        EXPECT_TRUE(edited.IsModified());
    }
    runner.compilerDirectory = compilerDirectory;
}

}  // namespace

namespace {

// Files dropped on the project pane join the open project, each after its
// question; dropped anywhere else, or with no project open, they open.
TEST_F(ProjectWindowTest, FilesDroppedOnTheProjectPaneJoinTheProject) {
    const QString loose = Write("loose.hop");
    const QString declined = Write("declined.hop");
    // The drop position is given in the frame's coordinates, so the centre of the target widget is
    // mapped to the screen and back into the frame. This works on real positions, which is why the
    // frame is shown first.
    const auto drop = [this](const QString& path, QWidget* over) {
        frame_->DropFiles({path}, frame_->mapFromGlobal(over->mapToGlobal(over->rect().center())));
    };
    frame_->show();
    QApplication::processEvents();
    // No project: the file opens.
    drop(loose, frame_->GetProjectBar());
    ASSERT_NE(frame_->GetActiveChild(), nullptr);
    EXPECT_EQ(frame_->GetActiveChild()->GetDocument().GetPathName(), loose);
    EXPECT_TRUE(asked.isEmpty());
    // Closes the window opened by the first drop, so that the later count of zero windows shows
    // that joining the project opens nothing.
    frame_->GetMdiArea()->closeAllSubWindows();

    CreateProject();
    ASSERT_TRUE(frame_->GetProjectBar()->isVisible());
    asked.clear();
    answer = IDNO;
    drop(declined, frame_->GetProjectBar());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("declined.hop"))) << asked.first().toStdString();
    EXPECT_LT(GetProjectManager().Project().FindEntry(declined), 0);
    answer = IDYES;
    drop(loose, frame_->GetProjectBar());
    const int entry = GetProjectManager().Project().FindEntry(loose);
    // Index 0 is the root and a negative one means not found, so a file that has joined has an
    // index above 0.
    ASSERT_GT(entry, 0);
    EXPECT_EQ(GetProjectManager().Project().GetEntries().at(entry).parent, 0) << "under the project root";
    EXPECT_EQ(frame_->GetMdiArea()->subWindowList().size(), 0) << "nothing opened";

    // Over the documents the file opens, project or not.
    asked.clear();
    // The answer is still Yes, so the file would join the project if the question came up; it
    // opens instead because the drop is over the documents.
    drop(declined, frame_->GetMdiArea());
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_NE(frame_->GetActiveChild(), nullptr);
    EXPECT_EQ(frame_->GetActiveChild()->GetDocument().GetPathName(), declined);
}

}  // namespace

namespace {

// What a popup shown by the code under test offered: each item's command
// and whether it was enabled, and its default item.
struct ShownPopup {
    // In menu order, with separators left out, so an index here is a position among the commands.
    QList<std::pair<int, bool>> items;
    int defaultId = 0;
};

// Opens the view's popup from the keyboard and chooses `choose` (0: none).
ShownPopup KeyboardPopup(QWidget* view, int choose) {
    ShownPopup shown;
    // Registered before the event is sent, because the popup runs its own loop and sendEvent does
    // not return until it has closed. The local `shown` is therefore still alive when the callback
    // fills it.
    WhenModalShown([&shown, choose](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        for (QAction* action : menu->actions()) {
            const int id = CommandManager::CommandOf(action);
            // An action without a command, such as a separator, gives 0. That also keeps a
            // `choose` of 0 from matching anything.
            if (id == 0)
                continue;
            shown.items.append({id, action->isEnabled()});
            if (id == choose)
                menu->setActiveAction(action);
        }
        shown.defaultId = CommandManager::CommandOf(menu->defaultAction());
        // One of the two keys has to be sent in any case, because the popup must close before the
        // test can go on: Return triggers the active action, Escape leaves without choosing.
        QTest::keyClick(menu, choose ? Qt::Key_Return : Qt::Key_Escape);
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, view->rect().center(),
                            view->mapToGlobal(view->rect().center()));
    QApplication::sendEvent(view, &event);
    QApplication::processEvents();
    return shown;
}

// The editor's popup toggles and disables the breakpoint at the caret; the
// output window's popup goes to the message at the caret first.
TEST_F(ProjectWindowTest, SourcePopupsCarryBreakpointsAndTheOutputWindowsMessage) {
    CreateProject();
    frame_->show();
    const QString source = Path("a.hop");
    ASSERT_NE(frame_->OpenDocument(source), nullptr);
    CSourceEditView* view = frame_->GetActiveSourceView();
    ASSERT_NE(view, nullptr);
    view->GetEditor().SetCaret(1, 0, false);
    CProjectManager& manager = GetProjectManager();

    ShownPopup popup = KeyboardPopup(view, 32796);
    const QList<int> editorItems = {57643, 57644, 57635, 57634, 57637, 57632, 57642, 32796, 32800};
    QList<int> ids;
    for (const auto& [id, enabled] : popup.items)
        ids.append(id);
    EXPECT_EQ(ids, editorItems);
    EXPECT_TRUE(popup.items[7].second) << "Toggle Breakpoint, in a project's file";
    EXPECT_FALSE(popup.items[8].second) << "Disable Breakpoint, with no breakpoint on the line";
    EXPECT_EQ(popup.defaultId, 0);
    // Used as a probe: it returns true when the line has a breakpoint. With true as its last
    // argument it leaves the breakpoint enabled, as the next check shows, so the later step starts
    // from an enabled one.
    ASSERT_TRUE(manager.ToggleBreakpointEnabled(source, 1, true)) << "the breakpoint is set";
    const auto enabledAt = [&manager, &source] {
        for (const BREAKINFO& breakpoint : manager.Project().Breakpoints()) {
            if (breakpoint.line == 2)
                return breakpoint.enabled != 0;
        }
        return false;
    };
    EXPECT_TRUE(enabledAt());

    popup = KeyboardPopup(view, 32800);
    ASSERT_EQ(popup.items.size(), 9);
    EXPECT_TRUE(popup.items[8].second);
    EXPECT_FALSE(enabledAt()) << "Disable Breakpoint disabled it";
    KeyboardPopup(view, 32796);
    // The same probe now returns false, as there is no breakpoint left on the line. Toggling
    // removes a disabled breakpoint instead of enabling it again.
    EXPECT_FALSE(manager.ToggleBreakpointEnabled(source, 1, true)) << "and Toggle removed it";

    // The output window: a found line is a message of its own.
    COutputWindowManager& output = GetOutputWindowManager();
    output.Reset(QStringLiteral("Searching..."));
    output.AddPoints({FoundLine{QStringLiteral("a.hop(2): END"), source, 1}});
    ASSERT_TRUE(output.ShowOutputView());
    CSourceEditView* outputView = frame_->GetActiveSourceView();
    ASSERT_NE(outputView, nullptr);
    ASSERT_EQ(outputView->GetDocument().GetDocType(), DOCTYPE_OUTPUT);
    // The heading stands above the found line, so the message's place in the output is asked for
    // and not assumed.
    const int messageLine = output.GetMessages().first().firstOutputLine;
    outputView->GetEditor().SetCaret(messageLine, 0, false);
    popup = KeyboardPopup(outputView, 32797);
    ids.clear();
    for (const auto& [id, enabled] : popup.items)
        ids.append(id);
    // The output window's popup has three commands, with 32797 as its default, while the editor's
    // popup has no default at all.
    EXPECT_EQ(ids, (QList<int>{32797, 57634, 57642}));
    EXPECT_EQ(popup.defaultId, 32797);
    EXPECT_TRUE(popup.items[0].second);
    ASSERT_NE(frame_->GetActiveChild(), nullptr);
    EXPECT_EQ(frame_->GetActiveChild()->GetDocument().GetPathName(), source) << "went to the message's file";
}

}  // namespace
