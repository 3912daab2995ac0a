// Every command of the main window's menu bars, toolbars and keys, in each
// menu bar the frame shows (both modes, with no document, a source or a
// table active): a command the frame has a rule for is enabled exactly as
// the rule says, and a command that is enabled shows the effect the table
// below names for it. None is enabled and inert. Each command runs in a
// fresh environment set up so that its effect can show (a changed document,
// a selection, bookmarks, a breakpoint under the caret, a second window).
#include <optional>

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QToolBar>

#include <sys/stat.h>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Ceiling.h"
#include "QtText.h"
#include "ShellTestSupport.h"
#include "TempDir.h"
#include "editors/FindInFiles.h"
#include "editors/FindText.h"
#include "editors/NavigateHistory.h"
#include "editors/SimpleDocument.h"
#include "editors/SourceDocument.h"
#include "editors/TableDocument.h"
#include "editors/views/SourceEditView.h"
#include "editors/views/TableView.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "project/DebugRecords.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "runtime/MonitorConnection.h"
#include "shell/ChildFrame.h"
#include "shell/CommandRules.h"
#include "shell/DocumentArea.h"
#include "shell/MainFrame.h"
#include "shell/WorkspaceManager.h"
#include "shell/WorkspaceOptions.h"

namespace {

// What a user sees a command do; a command passes when at least one of the
// effects its table entry names shows.
enum Effect : unsigned {
    kDialog = 1 << 0,     // a dialog or popup opens
    kQuestion = 1 << 1,   // a message box asks or tells
    kBars = 1 << 2,       // a toolbar, a pane or the status bar shown or hidden
    kFrame = 1 << 3,      // the frame: full screen, hidden, its title or menu bar
    kWindows = 1 << 4,    // document windows opened, closed, split, tiled or grouped
    kText = 1 << 5,       // the active source's text, its selection or the place history
    kFile = 1 << 6,       // a document written to its file
    kProject = 1 << 7,    // the project: open, entries, bookmarks, breakpoints, task groups
    kOutput = 1 << 8,     // the output window's text or its current message
    kClipboard = 1 << 9,  // the clipboard's text
    kTools = 1 << 10,     // a job of the tool runner, the monitor link or its options
    kMail = 1 << 11,      // the desktop's mail program started
    // Enabled in no scene of the walk (a debug session, a running build,
    // a link to the monitor): only its rule is checked.
    kRuleOnly = 0,
};

struct ExpectedEffect {
    int id;
    unsigned effect;
};

const ExpectedEffect kEffects[] = {
    // File
    {57600, kWindows},
    {57601, kDialog},
    {57602, kQuestion | kWindows},
    {57603, kFile},
    {57604, kDialog},
    {57611, kDialog},
    {32772, kFile},
    {57612, kMail},
    {32789, kDialog},
    {57665, kFrame | kQuestion},
    {57606, kDialog},
    {57607, kDialog},
    {57609, kDialog},
    {32773, kWindows},  // the recent files, 32773 to 32788
    // Edit
    {57643, kText},
    {57644, kText},
    {57635, kClipboard},
    {32843, kClipboard},
    {32845, kClipboard},
    {57634, kClipboard},
    {32844, kClipboard},
    {57637, kText},
    {57632, kText},
    {57642, kText},
    {57640, kText},
    {32812, kText},
    {32813, kText},
    {32852, kText},
    {32853, kText},
    {32846, kText},
    {32847, kText},
    {32848, kText},
    {32849, kText},
    {32850, kText},
    {32851, kText},
    {32854, kText},
    {57636, kDialog},
    {57641, kDialog},
    {32984, kDialog},
    {32795, kDialog},
    {32799, kDialog},
    {32801, kProject},
    {32802, kText | kWindows},
    {32803, kText | kWindows},
    {32804, kProject},
    {32796, kProject},
    {32800, kProject},
    {32798, kProject},
    // Navigate
    {32790, kOutput},
    {32791, kOutput},
    {32792, kOutput},
    {32793, kText | kWindows},
    {32794, kText | kWindows},
    // View
    {59392, kBars},
    {59393, kBars},
    {32868, kBars},
    {32861, kBars},
    {32862, kBars},
    {32863, kBars},
    {32864, kBars},
    {32869, kBars},
    {32865, kWindows},
    {32867, kFrame},
    // Project
    {32870, kDialog},
    {32871, kDialog},
    {32872, kQuestion | kProject},
    {32892, kDialog},
    {32893, kDialog},
    {32894, kDialog},
    {32874, kDialog},
    {32875, kProject},  // the recent projects, 32875 to 32890
    // Build
    {32896, kOutput | kQuestion},
    {32897, kOutput},
    {32899, kOutput},
    {32895, kOutput},
    {32898, kRuleOnly},
    // Debug
    {32924, kDialog | kTools},
    {32925, kDialog | kTools},
    {32926, kDialog | kTools},
    {32927, kDialog | kTools},
    {32928, kRuleOnly},
    {32929, kRuleOnly},
    {32930, kRuleOnly},
    {32805, kRuleOnly},
    {32961, kProject},
    {32962, kProject},  // the task groups, 32962 to 32977
    // Analysis
    {32923, kDialog | kTools},
    {33110, kTools},
    {33111, kDialog},
    // The analyzer's jobs ask for the monitor: the connection dialog.
    {32985, kDialog | kOutput | kTools},
    {32986, kRuleOnly},
    {32987, kDialog | kOutput | kTools},
    {32988, kRuleOnly},
    {32993, kDialog | kOutput | kTools},
    {32994, kDialog | kOutput | kTools},
    {32995, kDialog | kOutput | kTools},
    // Window
    {32941, kQuestion | kWindows},
    {32940, kQuestion | kWindows},
    {57653, kWindows},
    {57651, kWindows},
    {57652, kWindows},
    {33113, kDialog},
    // Help
    {32942, kDialog},
    {57664, kDialog},
};

// The table's entry of a command; the numbered lists share their first
// entry's.
std::optional<unsigned> ExpectedEffectOf(int id) {
    if (id > 32773 && id <= 32788)
        id = 32773;
    else if (id > 32875 && id <= 32890)
        id = 32875;
    else if (id > 32962 && id <= 32977)
        id = 32962;
    for (const ExpectedEffect& entry : kEffects) {
        if (entry.id == id)
            return entry.effect;
    }
    return std::nullopt;
}

enum class Setting {
    Empty,   // no project, no document: menus 128 and 130
    Source,  // a project with a changed source active and a second one: 129 and 131
    Table,   // the same with a table active: 132
};

struct WalkCase {
    const char* program;
    Setting setting;
    int menuId;
};

const WalkCase kWalkCases[] = {
    {"Velix", Setting::Empty, 128},          {"Velix", Setting::Source, 129}, {"VelixAnalysis", Setting::Empty, 130},
    {"VelixAnalysis", Setting::Source, 131}, {"Velix", Setting::Table, 132},
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.program << " menu " << c.menuId; }

// One environment made for one command.
class Scene {
public:
    Scene(const WalkCase& walk, const std::string& mailBin) : environment_(walk.program) {
        frame_ = &environment_.Frame();
        // Earlier tests of the program may have left recent files and
        // projects behind, which a scene's end clears: every scene starts
        // without them, so that the walk meets the same menus it collected.
        GetWorkspaceManager().Options().recentFiles.clear();
        GetWorkspaceManager().Options().recentProjects.clear();
        GetWorkspaceManager().UpdateRecentMenus();
        frame_->SetDocumentTabMode(1);
        frame_->show();
        frame_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame_));
        SetMessageBoxHandler([this](const QString& text, unsigned type, int*) {
            asked.append(text);
            // The answer that changes least.
            switch (type & 0xF) {
            case MB_OK: return IDOK;
            case MB_YESNO: return IDNO;
            case MB_ABORTRETRYIGNORE: return IDABORT;
            default: return IDCANCEL;
            }
        });
        mailBin_ = mailBin;
        if (walk.setting != Setting::Empty)
            FillProject(walk.setting == Setting::Table);
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QApplication::processEvents();
    }

    ~Scene() {
        StopWhatRuns();
        SetMessageBoxHandler([](const QString&, unsigned type, int*) {
            return (type & 0xF) == MB_YESNOCANCEL || (type & 0xF) == MB_YESNO ? IDNO : IDOK;
        });
        GetProjectManager().CloseProject();
        GetMonitorConnection().Options().localConnection = 0;
        GetWorkspaceManager().Options().recentFiles.clear();
        GetWorkspaceManager().Options().recentProjects.clear();
        GetNavigateHistory().Clear();
        GetFindState() = FindState();
        SetMessageBoxHandler({});
        QApplication::processEvents();
    }

    CMainFrame& Frame() { return *frame_; }

    // Runs the command as its menu does. Every dialog or popup shown from
    // here to the scene's end (a worker may ask later) is noted and closed.
    void Run(const std::function<void()>& run) {
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activePopupWidget();
            if (!modal)
                modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            shown.append(QStringLiteral("%1 %2").arg(QString::fromLatin1(modal->metaObject()->className()),
                                                     modal->windowTitle()));
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        closer_.setInterval(5);
        closer_.start();
        run();
        QApplication::processEvents();
    }

    // Ends a job or a link the command started, so that nothing outlives
    // the scene.
    void StopWhatRuns() {
        CToolRunner& runner = GetToolRunner();
        CMonitorConnection& connection = GetMonitorConnection();
        if (connection.CanDisconnect())
            connection.Disconnect();
        if (!runner.IsIdle() && runner.GetJobKind() >= 1 && runner.GetJobKind() <= 10)
            runner.StopBuild();
        for (int i = 0; i < 3000 && !runner.IsIdle(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
            if (connection.CanDisconnect())
                connection.Disconnect();
        }
        EXPECT_TRUE(runner.IsIdle());
        GetFindInFiles().Cancel();
        GetFindInFiles().Wait();
        QApplication::processEvents();
    }

    // Everything a user can see, as text by the effect it belongs to.
    QMap<unsigned, QStringList> State() {
        QApplication::processEvents();
        QMap<unsigned, QStringList> state;
        CMainFrame& frame = *frame_;
        state[kFrame] << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(frame.isVisible())
                             .arg(frame.isFullScreen())
                             .arg(frame.isMinimized())
                             .arg(frame.windowTitle())
                             .arg(frame.GetMenuResourceId());
        for (QToolBar* bar : frame.findChildren<QToolBar*>())
            state[kBars] << QStringLiteral("%1 %2").arg(bar->objectName()).arg(bar->isVisible());
        for (QDockWidget* pane : frame.findChildren<QDockWidget*>())
            state[kBars] << QStringLiteral("%1 %2").arg(pane->objectName()).arg(pane->isVisible());
        state[kBars] << QStringLiteral("status %1").arg(frame.statusBar()->isVisible());
        CDocumentArea& area = *frame.GetMdiArea();
        state[kWindows] << QStringLiteral("groups %1 active %2")
                               .arg(area.GetGroups().size())
                               .arg(area.subWindowList().indexOf(area.activeSubWindow()));
        for (QMdiSubWindow* window : area.subWindowList()) {
            auto* child = qobject_cast<CChildFrame*>(window);
            if (!child)
                continue;
            const CSimpleDocument& document = child->GetDocument();
            state[kWindows] << QStringLiteral("%1|%2|%3|%4|%5|%6")
                                   .arg(window->windowTitle(), document.GetPathName())
                                   .arg(document.GetDocType())
                                   .arg(child->GetViews().size())
                                   .arg(window->geometry().width())
                                   .arg(window->isMinimized());
            state[kFile] << QStringLiteral("%1 %2 %3")
                                .arg(document.GetPathName(),
                                     QFileInfo(document.GetPathName()).lastModified().toString(Qt::ISODateWithMs))
                                .arg(document.IsModified());
            if (auto* source = dynamic_cast<const CSourceDocument*>(&document))
                state[kText] << QString::fromLatin1(
                    QCryptographicHash::hash(source->GetText().toUtf8(), QCryptographicHash::Md5).toHex());
        }
        if (CSourceEditView* view = frame.GetActiveSourceView()) {
            const TextRange s = view->GetEditor().GetSelection();
            state[kText] << QStringLiteral("selection %1 %2 %3 %4 caret %5 %6")
                                .arg(s.firstLine)
                                .arg(s.firstColumn)
                                .arg(s.lastLine)
                                .arg(s.lastColumn)
                                .arg(view->GetEditor().GetCaretLine())
                                .arg(view->GetEditor().GetCaretColumn());
        }
        // A table's cells and its selection count as its text.
        if (CChildFrame* child = frame.GetActiveChild()) {
            if (auto* table = qobject_cast<CTableView*>(child->GetActiveView())) {
                const CTableDocument& cells = table->GetDocument();
                for (int row = 0; row < cells.GetRowCount(); ++row) {
                    for (int column = 0; column < cells.GetColumnCount(); ++column)
                        state[kText] << cells.GetCellText(row, column);
                }
                int firstPosition = 0, firstColumn = 0, lastPosition = 0, lastColumn = 0;
                const bool selected =
                    table->GetState().GetSelection(firstPosition, firstColumn, lastPosition, lastColumn);
                state[kText] << QStringLiteral("table selection %1 %2 %3 %4 %5")
                                    .arg(selected)
                                    .arg(firstPosition)
                                    .arg(firstColumn)
                                    .arg(lastPosition)
                                    .arg(lastColumn);
            }
        }
        state[kText] << QStringLiteral("history %1 %2")
                            .arg(GetNavigateHistory().GetBackCount())
                            .arg(GetNavigateHistory().GetForwardCount());
        const CProjectManager& manager = GetProjectManager();
        const CProject& project = manager.Project();
        state[kProject] << QStringLiteral("%1 %2 entries %3 bookmarks %4 groups %5 active %6")
                               .arg(manager.IsProjectOpen())
                               .arg(manager.IsProjectOpen() ? manager.GetProjectFilePath() : QString())
                               .arg(project.GetEntryCount())
                               .arg(project.Bookmarks().join(QLatin1Char(',')))
                               .arg(project.TaskGroups().size())
                               .arg(project.GetActiveTaskGroupIndex());
        for (const BREAKINFO& breakpoint : project.Breakpoints())
            state[kProject] << QStringLiteral("breakpoint %1 %2 %3")
                                   .arg(breakpoint.file)
                                   .arg(breakpoint.line)
                                   .arg(breakpoint.enabled);
        const COutputWindowManager& output = GetOutputWindowManager();
        state[kOutput] << QStringLiteral("%1 current %2").arg(output.GetText()).arg(output.GetCurrentMessage());
        const CMonitorConnection& connection = GetMonitorConnection();
        state[kTools] << QStringLiteral("runner %1 monitor %2 %3 %4 %5")
                             .arg(GetToolRunner().GetJobKind())
                             .arg(connection.IsConnected())
                             .arg(connection.GetListenState())
                             .arg(connection.Options().localConnection)
                             .arg(connection.Options().traceWorkingDirectory);
        state[kClipboard] << QGuiApplication::clipboard()->text();
        state[kMail] << QString::number(QFile::exists(Q(mailBin_ + "/sent")));
        return state;
    }

    QStringList asked;
    QStringList shown;
    TempDir dir;

private:
    // A project with two sources, the first changed with three lines
    // selected, two bookmarks and a breakpoint on the caret's line, a user
    // task group active, a second source window, the output window with
    // messages, a place to go back to, and optionally a changed table.
    void FillProject(bool table) {
        CProjectManager& manager = GetProjectManager();
        auto& choose = manager.GetHooks().chooseFiles;
        const auto dialogs = choose;
        const QString projectPath = Q(dir.File("walk.prn"));
        choose = [projectPath](const FileChoice&) { return QStringList{projectPath}; };
        WhenModalShown([](QWidget* sheet) { static_cast<QDialog*>(sheet)->reject(); });
        manager.NewProject();
        choose = dialogs;
        ASSERT_TRUE(manager.IsProjectOpen());
        const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
        const QString first = Q(dir.Write("first.hop", "MAIN PART walk\n        x = y\n\tEND\n! tail\nlast line\n"));
        const QString second = Q(dir.Write("second.c", "int x;\n"));
        manager.AddFile(first, false);
        manager.AddFile(second, false);
        UserTaskGroup group;
        group.name = QStringLiteral("mine");
        manager.Project().TaskGroups().append(group);
        manager.Project().SetActiveTaskGroupIndex(0);

        COutputWindowManager& output = GetOutputWindowManager();
        output.Reset(QStringLiteral("Found:"));
        output.AddPoints({FoundLine{QStringLiteral("first.hop(1): MAIN"), first, 0},
                          FoundLine{QStringLiteral("first.hop(4): tail"), first, 3}});
        dir.Write("data.tbl", "a,b\n1,2\n");
        // A save shows in the time of its file.
        for (const QString& written : QDir(Q(dir.Path())).entryList(QDir::Files)) {
            QFile file(QDir(Q(dir.Path())).filePath(written));
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(old, QFileDevice::FileModificationTime);
        }
        ASSERT_NE(frame_->OpenDocument(second), nullptr);
        if (table) {
            ASSERT_NE(frame_->OpenDocument(Q(dir.File("data.tbl"))), nullptr);
            for (CChildFrame* child : frame_->GetChildren()) {
                if (auto* cells = dynamic_cast<CTableDocument*>(&child->GetDocument())) {
                    ASSERT_TRUE(cells->SetCellText(0, 0, QStringLiteral("changed")) && cells->IsModified());
                }
            }
        }
        ASSERT_NE(frame_->OpenDocument(first), nullptr);
        CSourceEditView* view = frame_->GetActiveSourceView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        // Bookmarks on lines 1 and 4, a breakpoint on line 3, where the
        // selection below leaves the caret.
        for (int line : {0, 3}) {
            view->GetEditor().SetCaret(line, 0, false);
            GetCommandManager().Execute(32801, frame_);
        }
        manager.ToggleBreakpoint(first, 2);
        // The output's first message is the current one (going there selects
        // its line); the history has a step back.
        output.GoToPoint(0, false);
        GetNavigateHistory().AddPoint(3, second, 0, 0);
        GetNavigateHistory().AddPoint(3, first, 1, 0);
        // Changes to undo and one to redo, a search to repeat, then the
        // first three lines selected: letters of both cases, a run of blanks
        // and a tab.
        view->GetEditor().SetCaret(4, 0, false);
        QTest::keyClicks(view, QStringLiteral("the "));
        view->GetEditor().SetCaret(3, 0, false);
        QTest::keyClicks(view, QStringLiteral("x"));
        GetCommandManager().Execute(ID_EDIT_UNDO, frame_);
        FindState& find = GetFindState();
        find.findHistory.prepend(QStringLiteral("line"));
        find.lastFindMode = FIND_MODE_FIND;
        view->GetEditor().SetSelection(0, 0, 2, 4, false, false);
        if (table) {
            for (CChildFrame* child : frame_->GetChildren()) {
                if (child->GetDocument().GetDocType() == DOCTYPE_TABLE)
                    frame_->GetMdiArea()->setActiveSubWindow(child);
            }
        }
        QApplication::processEvents();
        if (table)
            return;
        for (CChildFrame* child : frame_->GetChildren()) {
            if (child->GetDocument().GetPathName() == first)
                frame_->ActivateDocument(child->GetDocument());
        }
    }

    Environment environment_;
    CMainFrame* frame_;
    std::string mailBin_;
    QTimer closer_;
};

// The command numbers of a menu and its submenus with their actions.
void CollectCommands(QMenu* menu, QList<std::pair<int, QString>>& commands) {
    for (QAction* action : menu->actions()) {
        if (action->menu())
            CollectCommands(action->menu(), commands);
        else if (const int id = CommandManager::CommandOf(action))
            commands.append({id, action->text()});
    }
}

QAction* FindMenuAction(QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindMenuAction(sub, id))
                return found;
        } else if (CommandManager::CommandOf(action) == id) {
            return action;
        }
    }
    return nullptr;
}

class CommandWalkTest : public ::testing::TestWithParam<WalkCase> {
protected:
    static void SetUpTestSuite() {
        // The desktop's mail program, as far as File/Send can tell. It takes
        // the copy's folder away, as the copy would outlive the test.
        bin_ = new TempDir;
        const std::string script = "#!/bin/sh\ncase \"$2\" in */velix-mail-*/*) rm -rf \"${2%/*}\";; esac\ntouch '" +
                                   bin_->File("sent") + "'\n";
        ::chmod(bin_->Write("xdg-email", script).c_str(), 0755);
        path_ = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin_->Path()) + ":/usr/bin:/bin");
    }
    static void TearDownTestSuite() {
        qputenv("PATH", path_);
        delete bin_;
        bin_ = nullptr;
    }

    static TempDir* bin_;
    static QByteArray path_;
};

TempDir* CommandWalkTest::bin_ = nullptr;
QByteArray CommandWalkTest::path_;

// Where a command is found: the menu item of the menu bar, or a toolbar
// button, a key or a popup item run through the command route from the
// frame.
enum class Place { MenuBar, Elsewhere };

// The effects that differ between two states, with the dialogs and
// questions a command showed.
unsigned ShownEffects(const QMap<unsigned, QStringList>& before, const QMap<unsigned, QStringList>& after,
                      const Scene& scene) {
    unsigned shown = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value())
            shown |= it.key();
    }
    if (!scene.shown.isEmpty())
        shown |= kDialog;
    if (!scene.asked.isEmpty())
        shown |= kQuestion;
    return shown;
}

// Checks one command in a fresh scene: enabled as its rule says, and when
// enabled, showing one of the effects the table names for it. `fresh` holds
// a scene that nothing has changed yet, or none: a disabled command leaves
// it to the next one, a command that runs (or a check that stops half-way)
// spends it, and the next command makes a new one.
void CheckCommand(const WalkCase& walk, int id, const QString& text, Place place, const std::string& mailBin,
                  std::optional<Scene>& fresh) {
    SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(id).arg(text).toStdString());
    const std::optional<unsigned> expected = ExpectedEffectOf(id);
    ASSERT_TRUE(expected.has_value()) << "a command the table does not know: name its effect there";
    QFile::remove(Q(mailBin + "/sent"));
    if (!fresh)
        fresh.emplace(walk, mailBin);
    bool unchanged = false;
    const auto spend = qScopeGuard([&] {
        if (!unchanged)
            fresh.reset();
    });
    Scene& scene = *fresh;
    CMainFrame& frame = scene.Frame();
    CommandManager& commands = GetCommandManager();
    QAction* action = nullptr;
    bool enabled = false;
    if (place == Place::MenuBar) {
        for (QMenu* menu : frame.GetMenus()) {
            commands.UpdateMenu(menu, &frame);
            if (!action)
                action = FindMenuAction(menu, id);
        }
        ASSERT_NE(action, nullptr);
        enabled = action->isEnabled();
    } else {
        enabled = commands.QueryState(id, &frame).enabled;
    }
    const std::optional<bool> rule = IsMainCommandEnabled(id, frame.GetCommandRuleState());
    if (rule.has_value()) {
        EXPECT_EQ(enabled, *rule) << "enabled against its rule";
    }
    if (!enabled) {
        unchanged = true;
        return;
    }
    ASSERT_NE(*expected, kRuleOnly) << "enabled in the walk: name its effect in the table";

    const QMap<unsigned, QStringList> before = scene.State();
    scene.Run([&] {
        if (action)
            action->trigger();
        else
            commands.Execute(id, &frame);
    });
    // The mail program runs apart from the environment.
    if (id == ID_FILE_SEND_MAIL)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Q(mailBin + "/sent")), CeilingMs(std::chrono::seconds(30)));
    const QMap<unsigned, QStringList> after = scene.State();
    scene.StopWhatRuns();
    const unsigned shown = ShownEffects(before, after, scene);
    EXPECT_NE(shown & *expected, 0u) << "enabled without its effect: expected " << std::hex << *expected << ", shown "
                                     << shown;
}

TEST_P(CommandWalkTest, EveryMenuCommandIsDisabledByItsRuleOrDoesSomething) {
    const WalkCase& walk = GetParam();
    QList<std::pair<int, QString>> commands;
    {
        Scene scene(walk, bin_->Path());
        ASSERT_EQ(scene.Frame().GetMenuResourceId(), walk.menuId);
        for (QMenu* menu : scene.Frame().GetMenus())
            CollectCommands(menu, commands);
    }
    ASSERT_FALSE(commands.isEmpty());
    std::optional<Scene> fresh;
    for (const auto& [id, text] : commands)
        CheckCommand(walk, id, text, Place::MenuBar, bin_->Path(), fresh);
}

// The commands of the toolbars and the keys that the menu bar does not hold,
// with something to act on. (The popups of the panes, the status bar and
// the tabs offer only the items that apply where they open; their tests
// are the panes'.)
class ButtonAndKeyWalkTest : public CommandWalkTest {};

TEST_P(ButtonAndKeyWalkTest, EveryButtonAndKeyCommandIsDisabledByItsRuleOrDoesSomething) {
    const WalkCase& walk = GetParam();
    QSet<int> inMenuBar;
    QList<int> others;
    {
        Scene scene(walk, bin_->Path());
        QList<std::pair<int, QString>> menuCommands;
        for (QMenu* menu : scene.Frame().GetMenus())
            CollectCommands(menu, menuCommands);
        for (const auto& command : menuCommands)
            inMenuBar.insert(command.first);
        const auto add = [&](int id) {
            if (id != 0 && !inMenuBar.contains(id) && !others.contains(id))
                others.append(id);
        };
        const bool development = scene.Frame().GetApp().IsDevelopmentMode();
        for (int id : LoadToolBarResource(development ? 273 : 275))
            add(id);
        for (int id : LoadToolBarResource(33112))
            add(id);
        for (const Accelerator& key : LoadAcceleratorResource(development ? 128 : 130))
            add(key.command);
    }
    ASSERT_FALSE(others.isEmpty());
    std::optional<Scene> fresh;
    for (int id : others)
        CheckCommand(walk, id, GetCommandTooltip(id), Place::Elsewhere, bin_->Path(), fresh);
}

std::string WalkCaseName(const ::testing::TestParamInfo<WalkCase>& info) {
    return std::string(info.param.program) + "Menu" + std::to_string(info.param.menuId);
}

INSTANTIATE_TEST_SUITE_P(EveryMenuBar, CommandWalkTest, ::testing::ValuesIn(kWalkCases), WalkCaseName);
// The buttons and keys with documents to act on, in both modes.
INSTANTIATE_TEST_SUITE_P(WithDocuments, ButtonAndKeyWalkTest,
                         ::testing::Values(kWalkCases[1], kWalkCases[3], kWalkCases[4]), WalkCaseName);

}  // namespace
