// The main window in both modes, offscreen: menus, toolbars and keys from the
// resource tables, commands without a handler disabled, messages from worker
// threads handled on the user-interface thread, the status bar, document
// windows with their splitter and Ctrl+Tab order, the "Debug" layout, and
// closing, which writes the settings file.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <memory>
#include <thread>

#include "BlockingJob.h"
#include "QtText.h"
#include "ReadFile.h"
#include "ShellTestSupport.h"
#include "TempDir.h"
#include "editors/EditorOptions.h"
#include "editors/FindInFiles.h"
#include "editors/FindText.h"
#include "editors/SimpleDocument.h"
#include "editors/SourceDocument.h"
#include "editors/TableDocument.h"
#include "editors/views/EncodedFileDialogs.h"
#include "editors/views/FindDialogs.h"
#include "editors/views/SourceEditView.h"
#include "editors/views/TableView.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"
#include "platform/views/ResizeBar.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/GoToDialog.h"
#include "project/views/ProjectPanes.h"
#include "runtime/MonitorConnection.h"
#include "runtime/WatchList.h"
#include "runtime/views/DebugPanes.h"
#include "shell/AboutDialog.h"
#include "shell/ChildFrame.h"
#include "shell/DocumentArea.h"
#include "shell/DropdownToolButton.h"
#include "shell/MainFrame.h"
#include "shell/SettingsFile.h"
#include "shell/VelixApp.h"
#include "shell/VelixStatusBar.h"
#include "shell/WorkspaceManager.h"

namespace {

// The command numbers under a menu, submenus included.
QSet<int> CommandsOf(const QMenu* menu) {
    QSet<int> ids;
    for (const QAction* action : menu->actions()) {
        if (action->menu())
            ids += CommandsOf(action->menu());
        else if (const int id = CommandManager::CommandOf(action))
            ids.insert(id);
    }
    return ids;
}

QSet<int> CommandsOf(const QList<MenuNode>& items) {
    QSet<int> ids;
    for (const MenuNode& item : items) {
        if (item.kind == MenuNode::Popup)
            ids += CommandsOf(item.items);
        else if (item.kind == MenuNode::Command)
            ids.insert(item.id);
    }
    return ids;
}

void ExpectMenusMatchTable(CMainFrame& frame, int menuId) {
    ASSERT_EQ(frame.GetMenuResourceId(), menuId);
    const QList<MenuNode> table = LoadMenuResource(menuId);
    const QList<QMenu*> menus = frame.GetMenus();
    ASSERT_EQ(menus.size(), table.size()) << menuId;
    ASSERT_EQ(frame.menuBar()->actions().size(), table.size()) << menuId;
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(frame.menuBar()->actions().at(i)->menu(), menus.at(i));
        EXPECT_EQ(menus.at(i)->title(), table.at(i).text) << menuId;
        EXPECT_EQ(CommandsOf(menus.at(i)), CommandsOf(table.at(i).items))
            << menuId << " " << table.at(i).text.toStdString();
    }
}

// The command numbers of a toolbar's buttons, 0 for a separator.
QList<int> ButtonsOf(QToolBar* bar) {
    QList<int> ids;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            ids.append(0);
        else if (auto* button = qobject_cast<CDropdownToolButton*>(bar->widgetForAction(action)))
            ids.append(button->GetCommandId());
        else
            ids.append(CommandManager::CommandOf(action));
    }
    return ids;
}

TEST(MainFrameTest, BothModesBuildTheirBarsFromTheTables) {
    TempDir dir;
    const QString source = Q(dir.Write("model.hop", "MAIN PART m\nEND\n"));
    const QString table = Q(dir.Write("data.tbl", "a,b\n1,2\n"));
    struct Mode {
        const char* name;
        int frameMenu, sourceMenu, standardBar, f7Command;
    };
    for (const Mode& mode : {Mode{"Velix", 128, 129, 273, 32897}, Mode{"VelixAnalysis", 130, 131, 275, 32985}}) {
        SCOPED_TRACE(mode.name);
        Environment environment(mode.name);
        CMainFrame& frame = environment.Frame();
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELIX"));
        ExpectMenusMatchTable(frame, mode.frameMenu);
        EXPECT_EQ(ButtonsOf(frame.GetStandardToolBar()), LoadToolBarResource(mode.standardBar));
        EXPECT_EQ(ButtonsOf(frame.GetNavigateToolBar()), LoadToolBarResource(33112));
        // Every button shows a picture; none falls back to its text.
        for (int id : ButtonsOf(frame.GetStandardToolBar())) {
            if (id != 0) {
                EXPECT_FALSE(GetCommandManager().Action(id)->icon().isNull()) << id;
            }
        }
        // Every key of the table reaches its command's action.
        for (const Accelerator& key : LoadAcceleratorResource(mode.frameMenu))
            EXPECT_TRUE(GetCommandManager()
                            .Action(key.command)
                            ->shortcuts()
                            .contains(QKeySequence::fromString(key.keys, QKeySequence::PortableText)))
                << key.keys.toStdString();
        EXPECT_TRUE(GetCommandManager().Action(mode.f7Command)->shortcuts().contains(QKeySequence(Qt::Key_F7)));

        // The menu bar follows the active document's kind.
        ASSERT_TRUE(environment.App().OpenDocumentFile(source));
        ExpectMenusMatchTable(frame, mode.sourceMenu);
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELIX - model.hop"));
        ASSERT_TRUE(environment.App().OpenDocumentFile(table));
        ExpectMenusMatchTable(frame, 132);
        frame.GetMdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        ExpectMenusMatchTable(frame, mode.frameMenu);
    }
}

TEST(MainFrameTest, AFirstStartFitsTheScreenAndALaterOneRestoresTheLastSize) {
    CMainFrame::LayoutSettings().remove(QStringLiteral("Workspace/geometry"));
    QRect kept;
    {
        Environment environment("Velix");
        CMainFrame& frame = environment.Frame();
        const QRect available = frame.screen()->availableGeometry();
        EXPECT_TRUE(available.contains(frame.frameGeometry())) << "the first start fits what the desktop leaves";
        EXPECT_GE(frame.width(), available.width() * 3 / 4);
        // A window narrower than both bars puts the navigate bar in a second
        // row rather than hide buttons past its edge.
        const int bars =
            frame.GetStandardToolBar()->sizeHint().width() + frame.GetNavigateToolBar()->sizeHint().width();
        EXPECT_EQ(frame.toolBarBreak(frame.GetNavigateToolBar()), bars > frame.width());
        // The watch list's columns share the pane's width.
        frame.show();
        QApplication::processEvents();
        const CVariablesList* watches = static_cast<CVariablesBar*>(frame.GetVariablesBar())->GetList();
        EXPECT_GE(watches->columnWidth(0), watches->viewport()->width() / 3);
        frame.setGeometry(available.adjusted(10, 20, -30, -40));
        kept = frame.geometry();
        frame.close();
    }
    Environment environment("Velix");
    EXPECT_EQ(environment.Frame().geometry().size(), kept.size());
}

// A window saved larger than the screen it comes back on, or partly off
// it, is brought within what the desktop gives: no larger, moved as little
// as that takes. (The window scenario under Xvfb brings back one larger
// than a smaller screen.)
TEST(MainFrameTest, AWindowFromALargerScreenIsFittedToThisOne) {
    const QRect area(0, 0, 1600, 1000);
    const struct {
        QRect window, fitted;
    } cases[] = {
        {{97, 84, 1728, 972}, {0, 28, 1600, 972}},      // wider than the screen, below it
        {{100, 100, 800, 600}, {100, 100, 800, 600}},   // within it: kept
        {{-50, -20, 800, 600}, {0, 0, 800, 600}},       // off its top left
        {{1500, 900, 800, 600}, {800, 400, 800, 600}},  // off its bottom right
        {{10, 10, 2000, 1200}, {0, 0, 1600, 1000}},     // larger both ways
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitWindowToArea(c.window, area), c.fitted) << c.window.x() << "," << c.window.y();
    EXPECT_EQ(FitWindowToArea({-100, 50, 800, 600}, {1600, 0, 1280, 1024}), QRect(1600, 50, 800, 600))
        << "a second screen's area";
}

// View/Variables (Alt+4), View/Project Bar (Alt+0) and View/Call Stack
// hide a pane in view; a hidden one comes back in front of the pane it
// shares a tab slot with, and one behind that pane's tab comes to the front
// (not hidden), each time with the keyboard in it (the watch list takes it
// only in a session, where it is enabled).
TEST(MainFrameTest, ThePaneCommandsBringTheirPaneToTheFrontWithTheKeyboard) {
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    const struct {
        int command;
        CResizeBar* pane;
        CResizeBar* sharing;
    } cases[] = {
        {ID_VIEW_VARIABLES, frame.GetVariablesBar(), frame.GetCallStackBar()},
        {ID_VIEW_PROJECT_BAR, frame.GetProjectBar(), frame.GetPartsBar()},
        {ID_VIEW_CALL_STACK, frame.GetCallStackBar(), frame.GetVariablesBar()},
    };
    const auto run = [&frame](int command) {
        EXPECT_TRUE(frame.OnCommand(command));
        QApplication::processEvents();
    };
    const auto keyboardIn = [](CResizeBar* pane) {
        QWidget* focused = QApplication::focusWidget();
        const bool in = focused && pane->isAncestorOf(focused);
        return pane->GetFocusControl()->isEnabled() ? in : !in;
    };
    for (const auto& c : cases) {
        if (!c.pane->IsShown())
            run(c.command);
        ASSERT_TRUE(c.pane->IsShown()) << c.command;
        ASSERT_TRUE(frame.tabifiedDockWidgets(c.pane).contains(c.sharing))
            << c.command << ": the default layout puts the two in one slot";
        run(c.command);
        EXPECT_FALSE(c.pane->isVisible()) << c.command;
        EXPECT_TRUE(c.sharing->IsShown()) << c.command << ": the other pane in its place";
        run(c.command);
        EXPECT_TRUE(c.pane->IsShown()) << c.command;
        EXPECT_FALSE(c.sharing->IsShown()) << c.command << ": behind the pane's tab";
        EXPECT_TRUE(keyboardIn(c.pane)) << c.command;

        c.sharing->ShowPane();
        QApplication::processEvents();
        ASSERT_FALSE(c.pane->IsShown()) << c.command << ": behind the other's tab";
        run(c.command);
        EXPECT_TRUE(c.pane->IsShown()) << c.command << ": to the front, not hidden";
        EXPECT_TRUE(keyboardIn(c.pane)) << c.command;
    }
}

TEST(MainFrameTest, CommandsWithoutHandlerAreDisabled) {
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    CommandManager& commands = GetCommandManager();
    commands.UpdateActions();
    EXPECT_FALSE(commands.Action(32897)->isEnabled()) << "Configure has no handler yet";
    EXPECT_FALSE(commands.Action(32924)->isEnabled()) << "nor has Go";
    QAction* projectBar = commands.Action(32861);
    EXPECT_TRUE(projectBar->isEnabled());
    EXPECT_TRUE(projectBar->isChecked());
    // Alt+0 hides the project pane and the check mark follows.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_0, Qt::AltModifier);
    commands.UpdateActions();
    EXPECT_FALSE(frame.GetProjectBar()->isVisible());
    EXPECT_FALSE(projectBar->isChecked());
    // The menus of other names share the state.
    for (QMenu* menu : frame.GetMenus()) {
        for (QAction* action : menu->actions()) {
            if (CommandManager::CommandOf(action) == 32897) {
                EXPECT_FALSE(action->isEnabled());
            }
        }
    }
}

TEST(MainFrameTest, WorkerMessagesAreHandledOnTheUserInterfaceThread) {
    Environment environment("VelixAnalysis");
    CMainFrame& frame = environment.Frame();
    QThread* handledOn = nullptr;
    QString handledText;
    frame.SetMessageHandler(WM_ANALYZER_OPEN_VIEW, [&](FrameMessage& message) -> qintptr {
        handledOn = QThread::currentThread();
        handledText = *message.GetText();
        return 0;
    });
    frame.GetCallStackBar()->hide();
    GetOutputWindowManager().Reset(QString());
    std::thread worker([] {
        PostToMainFrame(WM_ANALYZER_OPEN_VIEW, 1, 0, std::make_unique<QString>(QStringLiteral("view")));
        PostToMainFrame(WM_CALL_STACK);
        PostToMainFrame(WM_PROGRAM_STATUS, 0, 0, std::make_unique<QString>(QStringLiteral("abc\n")));
    });
    worker.join();
    EXPECT_EQ(handledOn, nullptr) << "nothing runs on the worker";
    QApplication::processEvents();
    EXPECT_EQ(handledOn, QThread::currentThread());
    EXPECT_EQ(handledText, QStringLiteral("view"));
    EXPECT_TRUE(frame.GetCallStackBar()->isVisible()) << "a call stack shows its pane";
    // The program status lands in the output window after its heading.
    const QString output = GetOutputWindowManager().GetText();
    EXPECT_TRUE(output.contains(QStringLiteral("Program status:"))) << output.toStdString();
    EXPECT_TRUE(output.endsWith(QStringLiteral("abc")) || output.contains(QStringLiteral("abc\r\n")))
        << output.toStdString();
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetDocument().GetDocType(), DOCTYPE_OUTPUT);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Output"));
}

// Records the commands that reach the end of the route.
class CommandRecorder : public CommandTarget {
public:
    bool OnCommand(int id) override {
        ran.append(id);
        return true;
    }
    bool OnUpdateCommand(int, CommandState&) override { return true; }
    QList<int> ran;
};

TEST(MainFrameTest, ConnectionCommandsFollowTheMonitorLink) {
    Environment environment("Velix");
    CommandManager& commands = GetCommandManager();
    CMonitorConnection& connection = GetMonitorConnection();
    // The status bar's popup menu holds these; its actions are made here.
    for (const int id : {32921, 32922, 32923})
        commands.Action(id);
    commands.UpdateActions();
    EXPECT_TRUE(commands.Action(32923)->isEnabled()) << "Start Connection Session";
    EXPECT_FALSE(commands.Action(32922)->isEnabled()) << "Disconnect";
    EXPECT_FALSE(commands.Action(32921)->isEnabled()) << "Properties";

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    connection.AttachLink(pair[0]);
    commands.UpdateActions();
    EXPECT_FALSE(commands.Action(32923)->isEnabled());
    EXPECT_TRUE(commands.Action(32922)->isEnabled());
    EXPECT_TRUE(commands.Action(32921)->isEnabled());
    environment.Frame().GetStatusBar()->SetConnectionIcon(IDI_CONNECTION_ON);

    // Disconnect tells the monitor (code 1015, no text) and closes the link.
    EXPECT_TRUE(commands.Execute(32922));
    QByteArray frame(31, '\0');
    EXPECT_EQ(::recv(pair[1], frame.data(), frame.size(), MSG_WAITALL), 30);
    EXPECT_EQ(frame.left(7), QByteArray("1015 0\0", 7));
    ::close(pair[1]);
    QApplication::processEvents();
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(environment.Frame().GetStatusBar()->GetConnectionIcon(), IDI_CONNECTION_OFF);
    commands.UpdateActions();
    EXPECT_TRUE(commands.Action(32923)->isEnabled());

    // Use Local Connection toggles the analysis link; the trace folder
    // follows it.
    for (const int id : {33110, 33111})
        commands.Action(id);
    commands.UpdateActions();
    EXPECT_FALSE(commands.Action(33110)->isChecked());
    EXPECT_FALSE(commands.Action(33111)->isEnabled());
    EXPECT_TRUE(commands.Execute(33110));
    commands.UpdateActions();
    EXPECT_EQ(connection.Options().localConnection, 1);
    EXPECT_TRUE(commands.Action(33110)->isChecked());
    EXPECT_TRUE(commands.Action(33111)->isEnabled());
    EXPECT_TRUE(commands.Execute(33110));
    EXPECT_EQ(connection.Options().localConnection, 0);
}

TEST(MainFrameTest, StatusBarPanesProgressAndClicks) {
    Environment environment("Velix");
    CVelixStatusBar* bar = environment.Frame().GetStatusBar();
    bar->StartProgress(0);
    EXPECT_EQ(bar->GetProgressInterval(), 100);
    bar->StartProgress(5);
    EXPECT_EQ(bar->GetProgressInterval(), 500);
    bar->StopProgress();
    EXPECT_EQ(bar->GetProgressInterval(), 0);
    std::thread worker([bar] {
        bar->SetProgress(40);
        bar->SetConnectionIcon(IDI_CONNECTION_ON);
    });
    worker.join();
    QApplication::processEvents();
    EXPECT_EQ(bar->GetProgress(), 40);
    EXPECT_EQ(bar->GetConnectionIcon(), IDI_CONNECTION_ON);

    CommandRecorder recorder;
    GetCommandManager().SetApplicationTarget(&recorder);
    const auto centreOf = [bar](int id) {
        for (QWidget* pane : bar->findChildren<QWidget*>()) {
            if (pane->property("velixId").toInt() == id)
                return pane->geometry().center();
        }
        return QPoint(-1, -1);
    };
    EXPECT_EQ(bar->PaneAt(centreOf(ID_INDICATOR_CARET)), ID_INDICATOR_CARET);
    EXPECT_EQ(bar->PaneAt(QPoint(2, 2)), 0) << "the message pane";
    // Connect and Properties are the frame's own: a connect job starts, the
    // properties of a link are shown.
    bool connected = false;
    bar->SetConnectedQuery([&connected] { return connected; });
    std::atomic<bool> connectJob{false};
    GetToolRunner().GetHooks().connect = [&connectJob] { connectJob = true; };
    bool propertiesShown = false;
    GetMonitorConnection().GetHooks().showProperties = [&propertiesShown](const QList<std::pair<int, QString>>&) {
        propertiesShown = true;
    };
    QTest::mouseDClick(bar, Qt::LeftButton, {}, centreOf(ID_INDICATOR_CONNECTION));
    QApplication::processEvents();
    GetToolRunner().WaitForJob();
    EXPECT_TRUE(connectJob);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    GetMonitorConnection().AttachLink(pair[0]);
    connected = true;
    QTest::mouseDClick(bar, Qt::LeftButton, {}, centreOf(ID_INDICATOR_CONNECTION));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, centreOf(ID_INDICATOR_CARET));
    // The caret pane opens the frame's Go To dialog.
    int shownDialog = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll, &shownDialog] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll.stop();
            shownDialog = GetControlId(dialog);
            dialog->close();
        }
    });
    poll.start(10);
    while (shownDialog == 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(propertiesShown);
    EXPECT_EQ(shownDialog, IDD_GO_TO);
    EXPECT_TRUE(recorder.ran.isEmpty());
    GetMonitorConnection().ResetSession();
    ::close(pair[1]);
    GetMonitorConnection().GetHooks().showProperties = {};
    GetToolRunner().GetHooks().connect = {};
    GetCommandManager().SetApplicationTarget(&environment.App());
}

// The connection pane's popup: Connect while there is no link; Properties
// and Disconnect while linked and while waiting for a monitor, where
// Disconnect cancels the wait.
TEST(MainFrameTest, TheConnectionPopupOffersWhatTheLinkAllows) {
    Environment environment("Velix");
    CVelixStatusBar* bar = environment.Frame().GetStatusBar();
    QPoint at;
    for (QWidget* pane : bar->findChildren<QWidget*>()) {
        if (pane->property("velixId").toInt() == ID_INDICATOR_CONNECTION)
            at = pane->geometry().center();
    }
    bool connected = false;
    bool waiting = false;
    bar->SetConnectedQuery([&connected] { return connected; });
    bar->SetWaitingQuery([&waiting] { return waiting; });
    const auto offered = [&] {
        QList<int> ids;
        WhenModalShown([&ids](QWidget* shown) {
            auto* menu = qobject_cast<QMenu*>(shown);
            ASSERT_NE(menu, nullptr);
            for (const QAction* action : menu->actions())
                ids.append(CommandManager::CommandOf(action));
            if (menu->defaultAction())
                ids.prepend(-CommandManager::CommandOf(menu->defaultAction()));
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);
        return ids;
    };
    // The default item first, negated.
    EXPECT_EQ(offered(), (QList<int>{-32923, 32923, 32921}));
    waiting = true;
    EXPECT_EQ(offered(), (QList<int>{-32921, 32921, 32922}));
    waiting = false;
    connected = true;
    EXPECT_EQ(offered(), (QList<int>{-32921, 32921, 32922}));
}

TEST(MainFrameTest, DocumentWindowsSplitAndSwitchInUseOrder) {
    TempDir dir;
    const QString a = Q(dir.Write("a.hop", "first\n"));
    const QString b = Q(dir.Write("b.hop", "second\n"));
    const QString c = Q(dir.Write("c.hop", "third\n"));
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    frame.SetDocumentTabMode(0);
    QMdiSubWindow* first = environment.App().OpenDocumentFile(a);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isMaximized()) << "the first document opens maximized";
    first->showNormal();
    QMdiSubWindow* second = environment.App().OpenDocumentFile(b);
    EXPECT_FALSE(second->isMaximized()) << "after a restored one, restored";
    QMdiSubWindow* third = environment.App().OpenDocumentFile(c);
    EXPECT_EQ(environment.App().OpenDocumentFile(a), first) << "an open file is not opened twice";
    EXPECT_EQ(frame.GetMdiArea()->subWindowList().size(), 3);

    // Split: two rows, then two by two, then one pane again.
    auto* child = static_cast<CChildFrame*>(first);
    EXPECT_EQ(child->GetViews().size(), 1);
    EXPECT_TRUE(child->OnCommand(ID_WINDOW_SPLIT));
    EXPECT_EQ(child->GetRows(), 2);
    EXPECT_TRUE(child->OnCommand(ID_WINDOW_SPLIT));
    EXPECT_EQ(child->GetViews().size(), 4);
    EXPECT_TRUE(child->OnCommand(ID_WINDOW_SPLIT));
    EXPECT_EQ(child->GetViews().size(), 1);

    // Ctrl+Tab goes back to the window used before, and again returns.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.GetMdiArea()->setActiveSubWindow(third);
    frame.GetMdiArea()->setActiveSubWindow(second);
    QWidget* focus = frame.GetActiveChild()->GetActiveView();
    QTest::keyPress(focus, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyRelease(focus, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(frame.GetMdiArea()->activeSubWindow(), third);
    focus = frame.GetActiveChild()->GetActiveView();
    QTest::keyPress(focus, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyRelease(focus, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(frame.GetMdiArea()->activeSubWindow(), second);
}

// Window/Split in a shown window: every new pane gets its share of the
// window, never a sliver that shows nothing.
TEST(MainFrameTest, SplitPanesShareTheWindow) {
    TempDir dir;
    const QString path = Q(dir.Write("a.hop", "first\n"));
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    frame.resize(1000, 700);
    frame.show();
    auto* child = static_cast<CChildFrame*>(environment.App().OpenDocumentFile(path));
    ASSERT_TRUE(child);
    QApplication::processEvents();
    const int height = child->widget()->height();
    const int width = child->widget()->width();
    ASSERT_GT(height, 4 * CChildFrame::kMinPaneSize);
    ASSERT_GT(width, 4 * CChildFrame::kMinPaneSize);
    struct Step {
        int rows;
        int columns;
    };
    for (const Step step : {Step{2, 1}, Step{2, 2}}) {
        ASSERT_TRUE(child->OnCommand(ID_WINDOW_SPLIT));
        QApplication::processEvents();
        ASSERT_EQ(child->GetRows(), step.rows);
        ASSERT_EQ(child->GetColumns(), step.columns);
        for (QWidget* view : child->GetViews()) {
            SCOPED_TRACE(step.rows * 10 + step.columns);
            EXPECT_GE(view->height(), height / step.rows / 2);
            EXPECT_GE(view->width(), width / step.columns / 2);
        }
    }
}

// Each document window shows the small icon of its document's type, on its
// title bar or its tab, never the toolkit's own.
TEST(MainFrameTest, DocumentWindowsShowTheirTypesIcon) {
    TempDir dir;
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    std::vector<QImage> pictures;
    for (const char* name : {"a.hop", "b.hin", "c.for", "d.c", "e.txt"}) {
        SCOPED_TRACE(name);
        QMdiSubWindow* child = environment.App().OpenDocumentFile(Q(dir.Write(name, "x\n")));
        ASSERT_TRUE(child);
        const QIcon icon = child->windowIcon();
        ASSERT_FALSE(icon.isNull());
        pictures.push_back(icon.pixmap(16, 16).toImage());
        EXPECT_NE(pictures.back(), QApplication::windowIcon().pixmap(16, 16).toImage());
        for (size_t other = 0; other + 1 < pictures.size(); ++other)
            EXPECT_NE(pictures.back(), pictures[other]) << "the same icon as file " << other;
    }
    // A document whose type changes (Save As under another extension) gives
    // its open window the new type's icon.
    auto* first = static_cast<CChildFrame*>(frame.GetMdiArea()->subWindowList().front());
    first->GetDocument().SetDocType(DOCTYPE_C);
    EXPECT_EQ(first->windowIcon().pixmap(16, 16).toImage(), pictures[3]);
}

// The arrow of the Undo button lists the active view's steps; the step
// clicked is undone with every step above it. The search commands reach the
// view (Find, Find Next, Replace) and the frame (Find in Files, Go To).
TEST(MainFrameTest, UndoArrowAndSearchCommandsReachTheirHandlers) {
    TempDir dir;
    const QString path = Q(dir.Write("steps.hop", "x\n"));
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    frame.show();
    PostToMainFrame(WM_OPEN_SOURCE_AT, 0, 0, std::make_unique<QString>(path));
    QApplication::processEvents();
    CSourceEditView* view = frame.GetActiveSourceView();
    ASSERT_NE(view, nullptr);
    view->GetEditor().SetCaret(0, 1, false);
    QTest::keyClicks(view, QStringLiteral("abc"));

    CommandManager& commands = GetCommandManager();
    commands.UpdateActions();
    for (int id : {57636, 57641, 32984, 32795})
        EXPECT_TRUE(commands.Action(id)->isEnabled()) << id;
    EXPECT_FALSE(commands.Action(57640)->isEnabled()) << "nothing to repeat yet";

    CDropdownToolButton* undoButton = nullptr;
    for (QAction* action : frame.GetStandardToolBar()->actions()) {
        auto* button = qobject_cast<CDropdownToolButton*>(frame.GetStandardToolBar()->widgetForAction(action));
        if (button && button->GetCommandId() == ID_EDIT_UNDO)
            undoButton = button;
    }
    ASSERT_NE(undoButton, nullptr);
    QString label;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll, &label] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || GetControlId(popup) != 170)
            return;
        poll.stop();
        auto* list = qobject_cast<CLinesListCtrl*>(FindControl(popup, 1077));
        label = qobject_cast<QLabel*>(FindControl(popup, 1076))->text();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->Model()->index(1, 0)).center());
    });
    poll.start(10);
    undoButton->OpenPopupMenu();
    auto& document = static_cast<CSourceDocument&>(frame.GetActiveChild()->GetDocument());
    while (document.GetLines().GetLine(0) != QStringLiteral("xa"))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(label, QStringLiteral("Undoes 1 action"));
    EXPECT_TRUE(commands.Execute(ID_EDIT_REDO));
    EXPECT_EQ(document.GetLines().GetLine(0), QStringLiteral("xab"));
}

// Find in files reports from its thread into the output window, whose
// document shows every line however fast they come; F4 opens the first hit.
TEST(MainFrameTest, FindInFilesListsInTheOutputWindowAndF4OpensTheFirstHit) {
    TempDir dir;
    std::string lines;
    for (int i = 0; i < 600; ++i)
        lines += "  grid" + std::to_string(i) + "\n";
    for (int i = 0; i < 5; ++i)
        dir.Write("f" + std::to_string(i) + ".hop", lines);
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    frame.show();
    FindState& state = GetFindState();
    state.findHistory = QStringList{"grid"};
    state.folderHistory = QStringList{Q(dir.Path())};
    state.maskHistory = QStringList{"*.hop"};
    ASSERT_TRUE(GetFindInFiles().Start());
    GetFindInFiles().Wait();
    auto* output = qobject_cast<CSourceEditView*>(frame.GetActiveChild()->GetActiveView());
    ASSERT_NE(output, nullptr);
    const CSourceDocument& listing = output->GetDocument();
    ASSERT_EQ(listing.GetDocType(), DOCTYPE_OUTPUT);
    while (listing.GetLines().GetLine(listing.GetLineCount() - 2) !=
           QStringLiteral("3000 occurrence(s) have been found."))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(listing.GetLineCount(), 1 + 3000 + 1 + 1);
    EXPECT_EQ(listing.GetLines().GetLine(1), Q(dir.File("f0.hop")) + QStringLiteral("(1):  grid0"));

    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_F4);
    QApplication::processEvents();
    CSourceEditView* opened = frame.GetActiveSourceView();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDocument().GetPathName(), Q(dir.File("f0.hop")));
    EXPECT_EQ(opened->GetCaretLine(), 0);
    GetFindState() = FindState();
}

// A source opened at a line shows in the source view with that line
// selected and shown, in the font and colours of the editor options, and
// is edited there as one document with the frame's commands.
TEST(MainFrameTest, SourcesOpenInTheSourceViewAtTheirLine) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "REAL x" + std::to_string(i) + "\n";
    const QString path = Q(dir.Write("long.hop", text));
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    // The options go back as they were however the test ends.
    struct RestoreOptions {
        EditorOptions previous = GetEditorOptions();
        ~RestoreOptions() { SetEditorOptions(previous); }
    } restore;
    EditorOptions options = restore.previous;
    options.fontSize = 20;
    options.colours[COLOUR_KEYWORD] = 0x00FF00;  // pure green, as COLORREF
    SetEditorOptions(options);
    frame.show();

    PostToMainFrame(WM_OPEN_SOURCE_AT, 0, 200, std::make_unique<QString>(path));
    QApplication::processEvents();
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    auto* view = qobject_cast<CSourceEditView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr) << "sources open in the source view";
    const SourceEditor& editor = view->GetEditor();
    const TextRange selection = editor.GetSelection();
    EXPECT_EQ(selection.firstLine, 200);
    EXPECT_EQ(selection.firstColumn, 0);
    EXPECT_EQ(selection.lastLine, 201) << "the whole line with its line end";
    EXPECT_EQ(selection.lastColumn, 0);
    EXPECT_EQ(editor.GetCaretLine(), 200) << "the caret at the start of the line";
    EXPECT_GT(editor.GetVisibleLineCount(), 5);
    EXPECT_LE(editor.GetTopLine(), 200);
    EXPECT_LT(201, editor.GetTopLine() + editor.GetVisibleLineCount()) << "the line and its end are shown";
    EXPECT_GE(editor.GetLineHeight(), 20) << "the font size of the options";
    const QImage picture = view->viewport()->grab().toImage();
    int green = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = TEXT_AREA_LEFT; x < picture.width(); ++x)
            green += picture.pixelColor(x, y) == QColor(0, 255, 0) ? 1 : 0;
    }
    EXPECT_GT(green, 20) << "keywords in the keyword colour of the options";
    RunEventLoopFor(50);
    EXPECT_EQ(frame.GetStatusBar()->GetPaneText(ID_INDICATOR_CARET), QStringLiteral("Ln 201, Col 1"))
        << "the status bar shows the caret of the active view";

    // Typing edits the document, the title shows the change, Undo takes it back.
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("ab"));
    auto& document = static_cast<CSourceDocument&>(child->GetDocument());
    EXPECT_EQ(document.GetLines().GetLineView(200).toString(), QStringLiteral("abREAL x201"))
        << "typing replaces the selected line";
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(child->windowTitle(), QStringLiteral("long.hop*"));
    for (int step = 0; step < 2; ++step)  // each typed character is a step
        EXPECT_TRUE(GetCommandManager().Execute(ID_EDIT_UNDO));
    EXPECT_EQ(document.GetLines().GetLineView(200).toString(), QStringLiteral("REAL x200"));
    // Saving goes from the window to its document.
    view->GetEditor().SetCaret(0, 0, false);
    QTest::keyClicks(view, QStringLiteral("!"));
    EXPECT_TRUE(GetCommandManager().Execute(ID_FILE_SAVE));
    EXPECT_FALSE(document.IsModified());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("!REAL x0\nREAL x1\n")) << "the file keeps its line ends";

    // Opening the same file at another line selects that line in the same window.
    PostToMainFrame(WM_OPEN_SOURCE_AT, 0, 5, std::make_unique<QString>(path));
    QApplication::processEvents();
    EXPECT_EQ(frame.GetActiveChild(), child);
    EXPECT_EQ(editor.GetCaretLine(), 5);
    EXPECT_LE(editor.GetTopLine(), 5);
}

// Tables open in the table view however they are asked for: named on the
// command line, through File/Open (by extension, or as "Table File" whatever
// the extension), and from the recent files, where a closed table goes with
// its type. Save without changes leaves the file as it is.
TEST(MainFrameTest, TablesOpenInTheTableViewFromEveryWay) {
    TempDir dir;
    const std::string bytes = "Name,Count\nx,1\n";
    const QString table = Q(dir.Write("data.tbl", bytes));
    const QString csv = Q(dir.Write("data.csv", "A[STRING LEN=80],B[INT LEN=40]\r\nx,1\r\n"));
    GetSettings().workspace.recentFiles.clear();
    Environment environment("Velix", {table});
    CMainFrame& frame = environment.Frame();
    auto tableViewOf = [](CChildFrame* child) {
        return child ? qobject_cast<CVelixTableView*>(child->GetActiveView()) : nullptr;
    };
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(tableViewOf(child), nullptr) << "the command line's table";
    EXPECT_EQ(child->GetDocument().GetDocType(), DOCTYPE_TABLE);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("data.tbl"));
    ExpectMenusMatchTable(frame, 132);
    EXPECT_EQ(tableViewOf(child)->GetDocument().GetRowCount(), 1);

    EXPECT_TRUE(GetCommandManager().Execute(ID_FILE_SAVE));
    EXPECT_EQ(ReadFile(dir.File("data.tbl")), bytes) << "nothing changed, nothing written";

    // Closed, it is the newest recent file, as a table.
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(GetSettings().workspace.recentFiles.isEmpty());
    EXPECT_EQ(GetSettings().workspace.recentFiles.first().path, table);
    EXPECT_EQ(GetSettings().workspace.recentFiles.first().documentType, DOCTYPE_TABLE);
    int newest = ID_FILE_MRU_LAST;
    while (GetWorkspaceManager().RecentFileIndex(newest - 1) >= 0)
        --newest;
    EXPECT_EQ(GetWorkspaceManager().RecentFileIndex(newest), 0);
    EXPECT_TRUE(GetCommandManager().Execute(newest));
    QApplication::processEvents();
    ASSERT_NE(tableViewOf(frame.GetActiveChild()), nullptr) << "the recent file's table";
    frame.GetActiveChild()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // File/Open: the table by its extension; another file as "Table File".
    auto openThroughTheDialog = [&](const QString& path, int openAs) {
        WhenModalShown([path, openAs](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            if (openAs >= 0)
                qobject_cast<QComboBox*>(FindControl(dialog, IDC_OPEN_AS))->setCurrentIndex(openAs);
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        EXPECT_TRUE(GetCommandManager().Execute(57601));
        QApplication::processEvents();
        return frame.GetActiveChild();
    };
    ASSERT_NE(tableViewOf(openThroughTheDialog(table, -1)), nullptr) << "File/Open of a .tbl";
    CChildFrame* other = openThroughTheDialog(csv, DOCTYPE_TABLE);
    ASSERT_NE(tableViewOf(other), nullptr) << "File/Open as a table";
    EXPECT_EQ(tableViewOf(other)->GetDocument().GetColumnCount(), 2);
    // The same file as text is a document of its own, in the source view.
    CChildFrame* text = openThroughTheDialog(table, DOCTYPE_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(qobject_cast<CSourceEditView*>(text->GetActiveView()), nullptr);
    EXPECT_EQ(frame.GetChildren().size(), 3);
}

// With a table active, the document's commands act on the table, printing
// among them.
TEST(MainFrameTest, TheTableMenusHaveNoCommandThatIsEnabledAndDoesNothing) {
    TempDir dir;
    const QString table = Q(dir.Write("t.tbl", "A,B\n1,2\n"));
    Environment environment("Velix", {table});
    CMainFrame& frame = environment.Frame();
    ASSERT_EQ(frame.GetMenuResourceId(), 132);
    CommandManager& commands = GetCommandManager();
    commands.UpdateActions();
    QSet<int> enabled;
    for (QMenu* menu : frame.GetMenus()) {
        for (int id : CommandsOf(menu)) {
            if (commands.QueryState(id, &frame).enabled)
                enabled.insert(id);
        }
    }
    for (int id : {57600, 57601, 57602, 57603, 57604, 57611, 32772, 32941, 57653, 57606, 57607, 57609})
        EXPECT_TRUE(enabled.contains(id)) << id;
}

// A table as the active view answers what the frame asks of the active
// view: Go To makes the row of the line current, Quick Watch and Find in
// Files take the current cell's word, the status bar shows the encoding.
TEST(MainFrameTest, ATableAsTheActiveViewAnswersGoToQuickWatchAndFindInFiles) {
    TempDir dir;
    const QString table = Q(dir.Write("t.tbl", "Name,Value\nalpha,1\nbeta,2\ngamma,3\ndelta,4\n"));
    Environment environment("Velix", {table});
    CMainFrame& frame = environment.Frame();
    auto* view = qobject_cast<CVelixTableView*>(frame.GetActiveChild()->GetActiveView());
    ASSERT_NE(view, nullptr);
    CommandManager& commands = GetCommandManager();
    EXPECT_FALSE(commands.QueryState(ID_INDICATOR_ENCODING, &frame).text.isEmpty());

    bool lineEnabled = false;
    WhenModalShown([&lineEnabled](QWidget* shown) {
        auto* dialog = qobject_cast<CGoToDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        auto* line = qobject_cast<QLineEdit*>(FindControl(dialog, IDC_GOTO_LINE));
        auto* go = qobject_cast<QPushButton*>(FindControl(dialog, IDC_GOTO_GO));
        lineEnabled = line->isEnabled() && go->isEnabled();
        line->setText(QStringLiteral("3"));
        go->click();
        dialog->reject();
    });
    ASSERT_TRUE(commands.Execute(ID_GO_TO, &frame));
    EXPECT_TRUE(lineEnabled);
    EXPECT_EQ(view->GetState().GetCurrentRow(), 2);
    EXPECT_EQ(view->GetSelectedWord(), QStringLiteral("gamma"));

    CWatchList& watches = static_cast<CVariablesBar*>(frame.GetVariablesBar())->GetList()->Watches();
    ASSERT_TRUE(frame.OnCommand(ID_QUICK_WATCH));
    ASSERT_GE(watches.Model().GetItemCount(), 1);
    EXPECT_EQ(watches.Model().GetItemText(0, 0), QStringLiteral("gamma"));
    watches.Clear();

    QString offered;
    WhenModalShown([&offered](QWidget* shown) {
        auto* dialog = qobject_cast<CFindInFilesDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        offered = qobject_cast<QComboBox*>(FindControl(dialog, IDC_FIND_WHAT))->currentText();
        dialog->reject();
    });
    ASSERT_TRUE(commands.Execute(ID_FIND_IN_FILES, &frame));
    EXPECT_EQ(offered, QStringLiteral("gamma"));
}

// Go To's other kinds: a breakpoint, a stopped or waiting process and a
// bookmark open their source at their line; Delete All removes every
// breakpoint, or every bookmark.
TEST(MainFrameTest, GoToReachesBreakpointsProcessesAndBookmarksAndDeletesThemAll) {
    TempDir dir;
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "! line " + std::to_string(i) + "\n";
    const QString a = Q(dir.Write("a.hop", lines));
    const QString b = Q(dir.Write("b.hop", lines));
    std::string sources;
    for (const char* name : {"a.hop", "b.hop"})
        sources += std::string("# Begin Source File\nSOURCE=") + name + "\n# PROP File_Type VELIX\n# End Source File\n";
    const QString project = Q(dir.Write("p.prn",
                                        "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n\n"
                                        "# Begin Project\n\n# Begin CFG \"Debug\"\n# End CFG\n\n"
                                        "# Begin Target\n\n# Begin Group \"Velix files\"\n" +
                                            sources + "\n# End Group\n\n# End Target\n# End Project\n"));
    Environment environment("Velix", {project});
    CMainFrame& frame = environment.Frame();
    CProjectManager& manager = GetProjectManager();
    ASSERT_TRUE(manager.IsProjectOpen());
    const int entryB = manager.Project().FindEntry(QStringLiteral("b.hop"));
    ASSERT_GE(entryB, 0);
    manager.ToggleBreakpoint(b, 6);
    manager.Project().Bookmarks().append(QStringLiteral("(10)\"%1\"").arg(a));

    int removals = 0;
    GoToDebugger debugger;
    debugger.inSession = [] { return true; };
    // Task 0 runs at line 15 of b.hop, task 1 waits at line 16, task 2 has
    // not started.
    debugger.taskPosition = [entryB](int task, int& state, int& entry, int& line) {
        if (task > 2)
            return false;
        state = task;
        entry = entryB;
        line = 14 + task;
        return true;
    };
    debugger.removeAllBreakpoints = [&removals, &manager] {
        ++removals;
        manager.Project().Breakpoints().clear();
    };
    // Go To of a kind's item: the file and the 0-based line it opened at.
    const auto goTo = [&](int kind, int control, int item) {
        CGoToDialog dialog(nullptr, debugger, &frame);
        dialog.SetKind(kind);
        auto* list = qobject_cast<QComboBox*>(FindControl(&dialog, control));
        EXPECT_TRUE(list && list->isEnabled()) << kind;
        if (!list)
            return std::make_pair(QString(), -1);
        list->setCurrentIndex(item);
        qobject_cast<QPushButton*>(FindControl(&dialog, IDC_GOTO_GO))->click();
        QApplication::processEvents();
        const CSourceEditView* view = frame.GetActiveSourceView();
        return view ? std::make_pair(view->GetDocument().GetPathName(), view->GetCaretLine())
                    : std::make_pair(QString(), -1);
    };
    EXPECT_EQ(goTo(GOTO_BREAKPOINT, IDC_GOTO_BREAKPOINT, 0), std::make_pair(b, 6));
    EXPECT_EQ(goTo(GOTO_BOOKMARK, IDC_GOTO_BOOKMARK, 0), std::make_pair(a, 10));
    EXPECT_EQ(goTo(GOTO_PROCESS, IDC_GOTO_PROCESS, 1), std::make_pair(b, 15));
    EXPECT_EQ(goTo(GOTO_PROCESS, IDC_GOTO_PROCESS, 0), std::make_pair(b, 14));

    // Delete All: the breakpoints through the debugger, the bookmarks in
    // the project; the list empties and Go To is disabled.
    CGoToDialog dialog(nullptr, debugger, &frame);
    auto* deleteAll = qobject_cast<QPushButton*>(FindControl(&dialog, IDC_GOTO_DELETE_ALL));
    auto* go = qobject_cast<QPushButton*>(FindControl(&dialog, IDC_GOTO_GO));
    for (const int kind : {int(GOTO_BREAKPOINT), int(GOTO_BOOKMARK)}) {
        dialog.SetKind(kind);
        ASSERT_TRUE(deleteAll->isEnabled()) << kind;
        deleteAll->click();
        EXPECT_FALSE(go->isEnabled()) << kind;
    }
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(manager.Project().Breakpoints().isEmpty());
    EXPECT_TRUE(manager.Project().Bookmarks().isEmpty());
}

TEST(MainFrameTest, DebugLayoutIsKeptApart) {
    CMainFrame::LayoutSettings().remove(QStringLiteral("Debug"));
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    PostToMainFrame(WM_DEBUG_LAYOUT, 1);
    QApplication::processEvents();
    EXPECT_TRUE(frame.IsInDebugLayout());
    EXPECT_FALSE(frame.GetProjectBar()->isVisible()) << "the first session hides the project";
    EXPECT_TRUE(frame.GetProcessBar()->isVisible());
    frame.GetProcessBar()->hide();  // the user rearranges the session's panes
    PostToMainFrame(WM_DEBUG_LAYOUT, 0);
    QApplication::processEvents();
    EXPECT_TRUE(frame.GetProjectBar()->isVisible()) << "ending the session restores the layout";
    EXPECT_TRUE(frame.GetProcessBar()->isVisible());
    PostToMainFrame(WM_DEBUG_LAYOUT, 1);
    QApplication::processEvents();
    EXPECT_FALSE(frame.GetProcessBar()->isVisible()) << "the next session shows the rearranged layout";
    PostToMainFrame(WM_DEBUG_LAYOUT, 0);
    QApplication::processEvents();
}

TEST(MainFrameTest, ClosingWritesTheSettingsFile) {
    const QString path = TestConfigFolder() + QStringLiteral("/velix.ini");
    QFile::remove(path);
    Environment environment("Velix");
    EXPECT_EQ(environment.App().GetSettingsPath(), path);
    environment.Frame().SetDocumentTabMode(0);
    EXPECT_TRUE(environment.Frame().close());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(QByteArray::fromHex("6FC59800")));
}

// The windows still open at exit, a project's among them, join the recent
// files before the settings file is written.
TEST(MainFrameTest, TheWindowsOpenAtExitAreAmongTheRecentFilesWritten) {
    TempDir dir;
    const QString project = Q(dir.Write("p.prn",
                                        "# Velix Project File - Name=\"p\"\n# Format Version 1.00\n\n"
                                        "# Begin Project\n\n# Begin CFG \"Debug\"\n# End CFG\n\n# End Project\n"));
    const QString source = Q(dir.Write("kept.hop", "REAL x\n"));
    const QString path = TestConfigFolder() + QStringLiteral("/velix.ini");
    GetSettings().workspace.recentFiles.clear();
    {
        Environment environment("Velix", {project});
        ASSERT_TRUE(GetProjectManager().IsProjectOpen());
        ASSERT_NE(GetWorkspaceManager().OpenDocument({source}), nullptr);
        EXPECT_TRUE(environment.Frame().close());
    }
    VelixSettings written{QString()};
    ASSERT_TRUE(LoadSettingsFile(path, written, GetToolRunner()));
    QStringList recent;
    for (const RecentFileEntry& entry : written.workspace.recentFiles)
        recent.append(entry.path);
    EXPECT_TRUE(recent.contains(source)) << recent.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

namespace {

TEST(AboutBoxTest, RemoteDescriptionMovesTheNoticeDown) {
    EnsureApplication();
    CAboutDlg plain(nullptr, CVelixApp::GetVersionText(), QString(), QString());
    EXPECT_TRUE(plain.GetControl(IDC_ABOUT_VERSION)->text().startsWith(QStringLiteral("Version 2.01 build at ")));
    EXPECT_TRUE(plain.GetControl(IDC_ABOUT_REMOTE_NAME)->text().isEmpty());
    const QString notice = plain.GetControl(IDC_ABOUT_LINE_1)->text();
    const QString organisation = plain.GetControl(IDC_ABOUT_LINE_2)->text();
    EXPECT_FALSE(notice.isEmpty());

    CAboutDlg described(nullptr, CVelixApp::GetVersionText(), QStringLiteral("VELIX+ compiler version 1"),
                        QStringLiteral("Monitor 3.1\nCluster edition"));
    EXPECT_EQ(described.GetControl(IDC_ABOUT_COMPILER)->text(), QStringLiteral("VELIX+ compiler version 1"));
    EXPECT_EQ(described.GetControl(IDC_ABOUT_REMOTE_NAME)->text(), QStringLiteral("Monitor 3.1"));
    EXPECT_EQ(described.GetControl(IDC_ABOUT_LINE_1)->text(), QStringLiteral("Cluster edition"));
    EXPECT_EQ(described.GetControl(IDC_ABOUT_LINE_2)->text(), notice);
    EXPECT_EQ(described.GetControl(IDC_ABOUT_LINE_3)->text(), organisation);
}

}  // namespace

namespace {

TEST(MainFrameCloseTest, ClosingDuringAJobAsksFirst) {
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    BlockingJob job;
    ASSERT_TRUE(job.Started());
    CToolRunner& runner = GetToolRunner();
    QStringList asked;
    int answer = IDCANCEL;
    SetMessageBoxHandler([&](const QString& text, unsigned, int*) {
        asked.append(text);
        if (answer == IDOK)
            job.Signal();
        return answer;
    });
    EXPECT_FALSE(frame.close()) << "Cancel leaves everything running";
    EXPECT_EQ(asked, QStringList{QStringLiteral("This command will stop the process!")});
    EXPECT_FALSE(runner.IsIdle());
    answer = IDOK;
    EXPECT_TRUE(frame.close()) << "OK ends the job and closes";
    EXPECT_TRUE(runner.IsIdle());
    runner.WaitForJob();
    SetMessageBoxHandler({});
}

// The title bar names the active document: its file with a '*' while it has
// unsaved changes, an untitled one after New, and its file after the first
// save.
TEST(MainFrameTitleTest, TheTitleNamesTheActiveDocument) {
    TempDir dir;
    const QString path = Q(dir.Write("given.hop", "REAL x\n"));
    Environment environment("Velix", {path});
    CMainFrame& frame = environment.Frame();
    frame.SetDocumentTabMode(1);  // whatever an earlier test left in the settings
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELIX - given.hop"));
    auto* view = frame.GetActiveSourceView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("!"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELIX - given.hop*")) << "typed into";

    CChildFrame* untitled = frame.NewDocument();
    ASSERT_NE(untitled, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELIX - text1")) << "after New";
    // Typed into, the untitled document shows its mark too; the question
    // about its changes names it without.
    frame.GetActiveSourceView()->setFocus();
    QTest::keyClicks(frame.GetActiveSourceView(), QStringLiteral("x"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELIX - text1*")) << "an untitled document typed into";
    EXPECT_EQ(untitled->windowTitle(), QStringLiteral("text1*"));
    QString asked;
    SetMessageBoxHandler([&asked](const QString& text, unsigned, int*) {
        asked = text;
        return IDCANCEL;
    });
    EXPECT_FALSE(untitled->close()) << "Cancel keeps the window";
    SetMessageBoxHandler({});
    EXPECT_EQ(asked, QStringLiteral("Save changes to text1?"));
    ASSERT_TRUE(untitled->GetDocument().DoSave(Q(dir.File("saved.hop")), true));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELIX - saved.hop")) << "after the first save";

    SetMessageBoxHandler([](const QString&, unsigned, int*) { return IDNO; });
    frame.close();
    SetMessageBoxHandler({});
}

// Unsaved changes are asked about when their window closes, and when the
// environment closes: Cancel keeps the window (and the environment) open,
// Yes saves, No drops the changes.
TEST(MainFrameCloseTest, UnsavedChangesAreAskedAbout) {
    TempDir dir;
    const QString path = Q(dir.Write("kept.hop", "REAL x\n"));
    Environment environment("Velix");
    CMainFrame& frame = environment.Frame();
    frame.show();
    const auto openModified = [&] {
        PostToMainFrame(WM_OPEN_SOURCE_AT, 0, 0, std::make_unique<QString>(path));
        QApplication::processEvents();
        CChildFrame* child = frame.GetActiveChild();
        auto* view = child ? qobject_cast<CSourceEditView*>(child->GetActiveView()) : nullptr;
        if (view) {
            view->setFocus();
            view->GetEditor().SetCaret(0, 0, false);
            QTest::keyClicks(view, QStringLiteral("!"));
        }
        return child;
    };
    const auto contents = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QStringList asked;
    int answer = IDCANCEL;
    SetMessageBoxHandler([&](const QString& text, unsigned, int*) {
        asked.append(text);
        return answer;
    });
    CChildFrame* child = openModified();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->GetDocument().IsModified());
    EXPECT_FALSE(child->close()) << "Cancel keeps the window";
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes to %1?").arg(child->GetDocument().GetPathName())});
    EXPECT_FALSE(frame.close()) << "a window kept open keeps the environment open";
    EXPECT_EQ(asked.size(), 2);

    answer = IDYES;
    EXPECT_TRUE(child->close()) << "Yes saves and closes";
    QApplication::processEvents();
    EXPECT_EQ(contents(), QByteArray("!REAL x\n"));

    child = openModified();
    ASSERT_NE(child, nullptr);
    answer = IDNO;
    EXPECT_TRUE(frame.close()) << "No closes without saving";
    EXPECT_EQ(contents(), QByteArray("!REAL x\n"));
    SetMessageBoxHandler({});
}

}  // namespace

namespace {

// Closing while the monitor is linked (no debug session) tells it the link
// ends and says so in the output window; a monitor that cannot be told is
// reported, and the environment closes all the same.
TEST(MainFrameCloseTest, ClosingWhileLinkedToTheMonitorDisconnectsWithItsMessage) {
    for (const bool peerGone : {false, true}) {
        SCOPED_TRACE(peerGone ? "the monitor is gone" : "the monitor listens");
        Environment environment("Velix");
        QStringList asked;
        SetMessageBoxHandler([&asked](const QString& text, unsigned, int*) {
            asked.append(text);
            return IDOK;
        });
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        GetMonitorConnection().AttachLink(pair[0]);
        if (peerGone)
            ::close(pair[1]);
        const qsizetype before = GetOutputWindowManager().GetText().size();
        EXPECT_TRUE(environment.Frame().close());
        EXPECT_FALSE(GetMonitorConnection().IsConnected());
        const QString output = GetOutputWindowManager().GetText().mid(before);
        if (peerGone) {
            EXPECT_TRUE(output.contains(QStringLiteral("Connection failed."))) << output.toStdString();
            EXPECT_FALSE(output.contains(QStringLiteral("Tool execution canceled by user.")));
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked.first().contains(QStringLiteral("Connection failed.")));
        } else {
            QByteArray frame(30, '\0');
            EXPECT_EQ(::recv(pair[1], frame.data(), frame.size(), MSG_WAITALL), 30);
            EXPECT_EQ(frame.left(7), QByteArray("1015 0\0", 7));
            ::close(pair[1]);
            EXPECT_TRUE(output.contains(QStringLiteral("Tool execution canceled by user."))) << output.toStdString();
            EXPECT_TRUE(asked.isEmpty());
        }
        SetMessageBoxHandler({});
    }
}

}  // namespace
