// The document windows of the main frame: tab groups made and joined from
// the Window menu and the tab popup, overlapping windows tiled, the Windows
// dialog, File/Close, the frame hidden into the tray and brought back, and a
// long open, Replace All and undo behind their progress window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

#include "Ceiling.h"
#include "QtText.h"
#include "ShellTestSupport.h"
#include "TempDir.h"
#include "editors/ProgressMeter.h"
#include "editors/SimpleDocument.h"
#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "shell/ChildFrame.h"
#include "shell/CommandRules.h"
#include "shell/DocumentArea.h"
#include "shell/MainFrame.h"
#include "shell/WindowsDialog.h"
#include "shell/WorkspaceManager.h"
#include "shell/WorkspaceOptions.h"

namespace {

// Three sources open in the development environment's frame.
class DocumentWindowsTest : public ::testing::Test {
protected:
    DocumentWindowsTest() : environment_("Velix") {
        frame_ = &environment_.Frame();
        frame_->SetDocumentTabMode(1);
        frame_->show();
        for (const char* name : {"a.hop", "b.hop", "c.hop"})
            windows_.append(environment_.App().OpenDocumentFile(Q(dir_.Write(name, "MAIN PART m\nEND\n"))));
        QApplication::processEvents();
    }
    ~DocumentWindowsTest() override {
        SetMessageBoxHandler({});
        // The files opened here are no recent files of the tests after.
        GetWorkspaceManager().Options().recentFiles.clear();
    }

    CDocumentArea& Area() { return *frame_->GetMdiArea(); }
    bool Enabled(int id) { return GetCommandManager().QueryState(id, frame_).enabled; }
    bool Run(int id) { return GetCommandManager().Execute(id, frame_); }
    QList<QMdiSubWindow*> GroupWindows(int group) { return Area().GetGroups().at(group)->subWindowList(); }
    // The command numbers of the tab popup shown for a tab of a group; the
    // popup then runs `choose` (0: nothing).
    QSet<int> TabPopup(int group, int tab, int choose = 0) {
        QSet<int> shown;
        QTabBar* tabs = Area().GetGroups().at(group)->findChild<QTabBar*>();
        if (!tabs)
            return shown;
        WhenModalShown([&shown, choose](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            for (QAction* action : menu->actions()) {
                if (const int id = CommandManager::CommandOf(action)) {
                    shown.insert(id);
                    if (id == choose)
                        menu->setActiveAction(action);
                }
            }
            QTest::keyClick(menu, choose ? Qt::Key_Return : Qt::Key_Escape);
        });
        const QPoint at = tabs->tabRect(tab).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
        QApplication::sendEvent(tabs, &event);
        QApplication::processEvents();
        return shown;
    }

    // The window of each group's current tab fills the group: none shows
    // loose behind the tabs.
    void ExpectTabsFillTheirGroups() {
        QApplication::processEvents();
        for (QMdiArea* group : Area().GetGroups()) {
            QMdiSubWindow* shown = group->currentSubWindow();
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isVisible() && shown->isMaximized()) << shown->windowTitle().toStdString();
        }
    }

    TempDir dir_;
    Environment environment_;
    CMainFrame* frame_;
    QList<QMdiSubWindow*> windows_;
};

TEST_F(DocumentWindowsTest, TabGroupsComeFromTheWindowMenuAndTheTabPopupAndGoWhenEmpty) {
    ASSERT_EQ(Area().GetGroups().size(), 1);
    ASSERT_EQ(Area().activeSubWindow(), windows_[2]);
    EXPECT_TRUE(Enabled(ID_WINDOW_TILE_HORZ));
    EXPECT_TRUE(Enabled(ID_WINDOW_TILE_VERT));
    EXPECT_FALSE(Enabled(ID_WINDOW_PREVIOUS_GROUP));
    EXPECT_FALSE(Enabled(ID_WINDOW_NEXT_GROUP));
    EXPECT_EQ(TabPopup(0, 0), (QSet<int>{57603, 32941, 33115, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT}));
    EXPECT_EQ(Area().activeSubWindow(), windows_[0]) << "the popup's tab is made active";
    Area().setActiveSubWindow(windows_[2]);

    // Window/Tile Horizontally: the active tab opens a group below.
    ASSERT_TRUE(Run(ID_WINDOW_TILE_HORZ));
    ASSERT_EQ(Area().GetGroups().size(), 2);
    EXPECT_EQ(Area().GetGroupOrientation(), Qt::Vertical);
    EXPECT_EQ(GroupWindows(0), (QList<QMdiSubWindow*>{windows_[0], windows_[1]}));
    EXPECT_EQ(GroupWindows(1), (QList<QMdiSubWindow*>{windows_[2]}));
    EXPECT_EQ(Area().activeSubWindow(), windows_[2]);
    EXPECT_EQ(frame_->GetActiveChild(), windows_[2]);
    ExpectTabsFillTheirGroups();
    // A lone tab cannot split off, and the groups lie one above the other.
    EXPECT_FALSE(Enabled(ID_WINDOW_TILE_HORZ));
    EXPECT_FALSE(Enabled(ID_WINDOW_TILE_VERT));
    EXPECT_TRUE(Enabled(ID_WINDOW_PREVIOUS_GROUP));
    EXPECT_FALSE(Enabled(ID_WINDOW_NEXT_GROUP));
    EXPECT_GT(Area().GetGroups().at(1)->geometry().top(), Area().GetGroups().at(0)->geometry().top());

    // The popup of the first group's tab offers what its place allows;
    // "Move to Next Tab Group" moves it below.
    EXPECT_EQ(TabPopup(0, 0, ID_WINDOW_NEXT_GROUP),
              (QSet<int>{57603, 32941, 33115, ID_WINDOW_TILE_HORZ, ID_WINDOW_NEXT_GROUP}));
    EXPECT_EQ(GroupWindows(0), (QList<QMdiSubWindow*>{windows_[1]}));
    EXPECT_EQ(GroupWindows(1), (QList<QMdiSubWindow*>{windows_[2], windows_[0]}));
    EXPECT_EQ(Area().activeSubWindow(), windows_[0]);
    ExpectTabsFillTheirGroups();

    // Ctrl+Tab's order runs through both groups.
    Area().activateNextSubWindow();
    EXPECT_EQ(Area().activeSubWindow(), windows_[1]);
    Area().activatePreviousSubWindow();
    EXPECT_EQ(Area().activeSubWindow(), windows_[0]);

    // Closing the first group's only window removes the group.
    windows_[1]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_EQ(Area().GetGroups().size(), 1);
    EXPECT_EQ(Area().subWindowList().size(), 2);
    EXPECT_NE(frame_->GetActiveChild(), nullptr);

    // A vertical group, and Move to Previous joins it back.
    ASSERT_TRUE(Run(ID_WINDOW_TILE_VERT));
    ASSERT_EQ(Area().GetGroups().size(), 2);
    EXPECT_EQ(Area().GetGroupOrientation(), Qt::Horizontal);
    EXPECT_GT(Area().GetGroups().at(1)->geometry().left(), Area().GetGroups().at(0)->geometry().left());
    ExpectTabsFillTheirGroups();
    ASSERT_TRUE(Run(ID_WINDOW_PREVIOUS_GROUP));
    QApplication::processEvents();
    EXPECT_EQ(Area().GetGroups().size(), 1);
    EXPECT_EQ(Area().subWindowList().size(), 2);
    ExpectTabsFillTheirGroups();
}

TEST_F(DocumentWindowsTest, OverlappingWindowsJoinOneAreaAndTileInRowsOrColumns) {
    ASSERT_TRUE(Run(ID_WINDOW_TILE_VERT));
    ASSERT_EQ(Area().GetGroups().size(), 2);
    frame_->SetDocumentTabMode(0);
    QApplication::processEvents();
    ASSERT_EQ(Area().GetGroups().size(), 1);
    EXPECT_EQ(Area().subWindowList().size(), 3);
    EXPECT_FALSE(Enabled(ID_WINDOW_NEXT_GROUP));
    EXPECT_FALSE(Enabled(ID_WINDOW_PREVIOUS_GROUP));
    ASSERT_TRUE(Enabled(ID_WINDOW_TILE_HORZ));

    const QRect room = Area().GetGroups().first()->viewport()->rect();
    ASSERT_TRUE(Run(ID_WINDOW_TILE_HORZ));
    int top = -1;
    for (QMdiSubWindow* window : Area().subWindowList()) {
        EXPECT_FALSE(window->isMaximized());
        EXPECT_EQ(window->geometry().width(), room.width());
        EXPECT_NEAR(window->geometry().height(), room.height() / 3, 1);
        EXPECT_GT(window->geometry().top(), top);
        top = window->geometry().top();
    }
    ASSERT_TRUE(Run(ID_WINDOW_TILE_VERT));
    int left = -1;
    for (QMdiSubWindow* window : Area().subWindowList()) {
        EXPECT_EQ(window->geometry().height(), room.height());
        EXPECT_NEAR(window->geometry().width(), room.width() / 3, 1);
        EXPECT_GT(window->geometry().left(), left);
        left = window->geometry().left();
    }
}

TEST_F(DocumentWindowsTest, WindowsDialogActivatesSavesAndClosesTheChosenWindows) {
    // Activate: the chosen window becomes the active one.
    WhenModalShown([this](QWidget* shown) {
        auto* dialog = qobject_cast<CWindowsDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        QListWidget* list = dialog->GetList();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("a.hop"));
        EXPECT_TRUE(list->item(2)->isSelected()) << "the active window is chosen first";
        EXPECT_FALSE(dialog->GetButton(QStringLiteral("cascade"))->isEnabled()) << "tabs stay where they are";
        list->clearSelection();
        list->item(0)->setSelected(true);
        dialog->GetButton(QStringLiteral("activate"))->click();
    });
    ASSERT_TRUE(Run(ID_WINDOWS_DIALOG));
    EXPECT_EQ(Area().activeSubWindow(), windows_[0]);

    // Save writes the chosen changed documents; Close Window(s) asks about
    // changes and closes.
    auto* view = qobject_cast<CSourceEditView*>(static_cast<CChildFrame*>(windows_[1])->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->GetEditor().SetCaret(0, 0, false);
    QTest::keyClicks(view, QStringLiteral("!"));
    CSimpleDocument& changed = static_cast<CChildFrame*>(windows_[1])->GetDocument();
    ASSERT_TRUE(changed.IsModified());
    QStringList asked;
    SetMessageBoxHandler([&asked](const QString& text, unsigned, int*) {
        asked.append(text);
        return IDNO;
    });
    WhenModalShown([](QWidget* shown) {
        auto* dialog = qobject_cast<CWindowsDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        QListWidget* list = dialog->GetList();
        list->clearSelection();
        list->item(1)->setSelected(true);
        dialog->GetButton(QStringLiteral("save"))->click();
        list->clearSelection();
        list->item(1)->setSelected(true);
        list->item(2)->setSelected(true);
        dialog->GetButton(QStringLiteral("close"))->click();
        EXPECT_EQ(list->count(), 1);
        dialog->GetButton(QStringLiteral("ok"))->click();
    });
    ASSERT_TRUE(Run(ID_WINDOWS_DIALOG));
    QApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty()) << "saved before it closed";
    EXPECT_EQ(dir_.Read("b.hop"), "!MAIN PART m\nEND\n");
    EXPECT_EQ(Area().subWindowList(), QList<QMdiSubWindow*>{windows_[0]});
}

TEST_F(DocumentWindowsTest, FileCloseClosesTheActiveDocumentAfterAskingAboutItsChanges) {
    auto* child = static_cast<CChildFrame*>(windows_[2]);
    auto* view = qobject_cast<CSourceEditView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view, QStringLiteral("x"));
    int answer = IDCANCEL;
    SetMessageBoxHandler([&answer](const QString&, unsigned, int*) { return answer; });
    ASSERT_TRUE(Enabled(ID_FILE_CLOSE));
    ASSERT_TRUE(Run(ID_FILE_CLOSE));
    QApplication::processEvents();
    EXPECT_EQ(Area().subWindowList().size(), 3) << "Cancel keeps the document";
    answer = IDNO;
    ASSERT_TRUE(Run(ID_FILE_CLOSE));
    QApplication::processEvents();
    EXPECT_EQ(Area().subWindowList(), (QList<QMdiSubWindow*>{windows_[0], windows_[1]}));
    EXPECT_EQ(dir_.Read("c.hop"), "MAIN PART m\nEND\n");
}

// Sets PATH for the life of the object.
class PathSetting {
public:
    explicit PathSetting(const std::string& path) : saved_(qgetenv("PATH")) { qputenv("PATH", path.c_str()); }
    ~PathSetting() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// File/Send hands a copy of the document, changes and all, to the desktop's
// mail program as one argument; without one the command is disabled and
// says why.
TEST_F(DocumentWindowsTest, SendAttachesACopyThroughTheMailProgramOrSaysWhyItCannot) {
    TempDir bin;
    const QString arguments = Q(bin.File("arguments"));
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               arguments.toStdString() + ".part'\nmv '" + arguments.toStdString() + ".part' '" +
                               arguments.toStdString() + "'\n";
    const std::string program = bin.Write("xdg-email", script);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    auto* child = static_cast<CChildFrame*>(windows_[1]);
    auto* view = qobject_cast<CSourceEditView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    Area().setActiveSubWindow(child);
    view->GetEditor().SetCaret(0, 0, false);
    QTest::keyClicks(view, QStringLiteral("!"));
    CSimpleDocument& document = child->GetDocument();
    const QString title = document.GetTitle();
    {
        PathSetting path(bin.Path() + ":/usr/bin:/bin");
        ASSERT_TRUE(Enabled(ID_FILE_SEND_MAIL));
        ASSERT_TRUE(Run(ID_FILE_SEND_MAIL));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(arguments), CeilingMs(std::chrono::seconds(30)));
        const QList<QByteArray> sent = ReadAll(arguments).split('\n');
        ASSERT_GE(sent.size(), 2);
        EXPECT_EQ(sent[0], "--attach");
        const QString copy = QString::fromLocal8Bit(sent[1]);
        EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("b.hop"));
        EXPECT_TRUE(QFileInfo(copy).dir().dirName().startsWith(QStringLiteral("velix-mail-")));
        EXPECT_EQ(ReadAll(copy), QByteArray("!MAIN PART m\nEND\n")) << "the text as it is in the editor";
        QDir(QFileInfo(copy).absolutePath()).removeRecursively();
        // The document is as it was: its own file, title and changes.
        EXPECT_EQ(document.GetPathName(), Q(dir_.File("b.hop")));
        EXPECT_EQ(document.GetTitle(), title);
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(dir_.Read("b.hop"), "MAIN PART m\nEND\n");

        // Not for the output window.
        frame_->ShowOutputWindow();
        EXPECT_FALSE(Enabled(ID_FILE_SEND_MAIL));
        Area().setActiveSubWindow(child);
    }
    PathSetting nowhere(bin.Path() + "/none");
    EXPECT_FALSE(Enabled(ID_FILE_SEND_MAIL));
    GetCommandManager().UpdateActions();
    const QString reason = GetCommandManager().Action(ID_FILE_SEND_MAIL)->toolTip();
    EXPECT_TRUE(reason.contains(QStringLiteral("\"xdg-email\" was not found")) && reason.contains(Q(bin.Path())))
        << reason.toStdString();
}

TEST_F(DocumentWindowsTest, MinimizeToTrayHidesTheWindowUntilTheIconIsClicked) {
    // The window's own menu offers the item; without a notification area
    // the window is minimised as usual.
    std::unique_ptr<QMenu> menu(frame_->createPopupMenu());
    QAction* item = menu->findChild<QAction*>(QStringLiteral("minimize-to-tray"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Minimize to tray"));
    CFrameMinimizeTray::SetTrayAvailability([] { return false; });
    item->trigger();
    EXPECT_TRUE(frame_->isMinimized());
    EXPECT_FALSE(frame_->IsTrayIconShown());
    frame_->showNormal();

    // With one: full screen is left, the window hides behind an icon that
    // says "VELIX", and a single click brings it back after the double-click
    // time.
    CFrameMinimizeTray::SetTrayAvailability([] { return true; });
    frame_->ToggleFullScreen();
    ASSERT_TRUE(frame_->isFullScreen());
    EXPECT_TRUE(frame_->OnSysCommand(SC_MINIMIZE_TO_TRAY + 3));
    EXPECT_FALSE(frame_->isFullScreen());
    EXPECT_FALSE(frame_->isVisible());
    ASSERT_TRUE(frame_->IsTrayIconShown());
    EXPECT_EQ(frame_->GetTrayIcon()->toolTip(), QStringLiteral("VELIX"));
    frame_->OnTrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(frame_->isVisible()) << "a double click may follow";
    QTRY_VERIFY_WITH_TIMEOUT(frame_->isVisible(), CeilingMs(std::chrono::seconds(30)));
    EXPECT_FALSE(frame_->IsTrayIconShown());

    // A double click restores at once.
    frame_->MinimizeToTray();
    ASSERT_FALSE(frame_->isVisible());
    frame_->OnTrayActivated(QSystemTrayIcon::Trigger);
    frame_->OnTrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_FALSE(frame_->IsTrayIconShown());
    EXPECT_FALSE(frame_->OnSysCommand(61472)) << "other system commands are the window's own";
    CFrameMinimizeTray::SetTrayAvailability({});
}

// Sets every long operation to report from its start, for one test.
struct ReportAtOnce {
    ReportAtOnce() { ProgressMeter::SetFirstReportDelay(0); }
    ~ReportAtOnce() { ProgressMeter::SetFirstReportDelay(500); }
};

// What the frame's event loop showed of a progress window while `work` ran;
// with `cancel`, its Cancel is pressed the first time it shows.
struct ProgressWatch {
    int turns = 0;
    QString title;
    QString label;
    bool cancelShown = false;

    void During(QWidget* frame, bool cancel, const std::function<void()>& work) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ++turns;
            auto* window = frame->findChild<QProgressDialog*>();
            if (!window || !window->isVisible() || !title.isEmpty())
                return;
            title = window->windowTitle();
            label = window->labelText();
            QPushButton* button = window->findChild<QPushButton*>();
            cancelShown = button && button->isVisible();
            if (cancel && button)
                QTest::mouseClick(button, Qt::LeftButton);
        });
        poll.start(0);
        work();
        poll.stop();
    }
};

// A file that takes a while to read opens behind a progress window modal to
// the frame: the event loop turns throughout, Cancel ends the open with no
// document and no message, and an open left to run shows the whole file.
TEST_F(DocumentWindowsTest, ALongOpenShowsItsProgressAndCanBeCancelled) {
    ReportAtOnce reportAtOnce;
    constexpr int kLines = 20000;
    std::string text;
    for (int i = 1; i <= kLines; ++i)
        text += "x" + std::to_string(i) + " = " + std::to_string(i) + ".0D0.\n";
    const QString path = Q(dir_.Write("big.hop", text));
    QStringList boxes;
    SetMessageBoxHandler([&boxes](const QString& text, unsigned, int*) {
        boxes.append(text);
        return IDOK;
    });
    const auto open = [this, &path](ProgressWatch& watch, bool cancel) {
        QMdiSubWindow* window = nullptr;
        watch.During(frame_, cancel, [&] { window = environment_.App().OpenDocumentFile(path); });
        return window;
    };

    const int before = Area().subWindowList().size();
    ProgressWatch cancelled;
    EXPECT_EQ(open(cancelled, true), nullptr);
    EXPECT_EQ(cancelled.title, QStringLiteral("Opening big.hop"));
    EXPECT_EQ(cancelled.label, QStringLiteral("Reading ") + path);
    EXPECT_TRUE(cancelled.cancelShown);
    EXPECT_EQ(Area().subWindowList().size(), before);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(frame_->findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(dir_.Read("big.hop"), text);

    ProgressWatch whole;
    auto* child = static_cast<CChildFrame*>(open(whole, false));
    ASSERT_NE(child, nullptr);
    EXPECT_GT(whole.turns, 1) << "the event loop turned while the file was read";
    EXPECT_EQ(whole.title, QStringLiteral("Opening big.hop"));
    auto* document = dynamic_cast<CSourceDocument*>(&child->GetDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetLineCount(), kLines + 1);
    EXPECT_EQ(document->GetLineText(kLines - 1), QStringLiteral("x20000 = 20000.0D0."));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(frame_->findChild<QProgressDialog*>(), nullptr);
    EXPECT_TRUE(boxes.isEmpty());
}

// Replace All over a long text, and its undo, run behind the same window:
// Cancel leaves the text as it was, and a run left to the end is one step.
TEST_F(DocumentWindowsTest, ALongReplaceAllAndItsUndoShowTheirProgressAndCanBeCancelled) {
    std::string text;
    for (int i = 1; i <= 20000; ++i)
        text += "x" + std::to_string(i) + " = a(i) + a(i).\n";
    const QString path = Q(dir_.Write("long.hop", text));
    auto* child = static_cast<CChildFrame*>(environment_.App().OpenDocumentFile(path));
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CSourceEditView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    CSourceDocument& document = view->GetDocument();
    const QString original = document.GetText();
    const QString replaced = QString(original).replace(QStringLiteral("a(i)"), QStringLiteral("A(i)"));
    ReportAtOnce reportAtOnce;
    int replacedCount = 0;
    const auto replaceAll = [&](ProgressWatch& watch, bool cancel) {
        watch.During(frame_, cancel, [&] {
            replacedCount = view->GetEditor().ReplaceAll(QStringLiteral("a(i)"), QStringLiteral("A(i)"), false, true);
        });
    };
    const auto undo = [&](ProgressWatch& watch, bool cancel) {
        watch.During(frame_, cancel, [&] { view->GetEditor().OnCommand(ID_EDIT_UNDO); });
    };

    ProgressWatch cancelled;
    replaceAll(cancelled, true);
    EXPECT_EQ(replacedCount, -1);
    EXPECT_EQ(cancelled.title, QStringLiteral("Replace All in long.hop"));
    EXPECT_EQ(cancelled.label, QStringLiteral("Replace All in ") + path);
    EXPECT_TRUE(cancelled.cancelShown);
    EXPECT_EQ(document.GetText(), original);
    EXPECT_FALSE(document.CanUndo());
    EXPECT_EQ(frame_->findChild<QProgressDialog*>(), nullptr);

    ProgressWatch whole;
    replaceAll(whole, false);
    EXPECT_EQ(replacedCount, 40000);
    EXPECT_GT(whole.turns, 1) << "the event loop turned while the text was replaced";
    EXPECT_EQ(document.GetText(), replaced);
    EXPECT_TRUE(document.IsModified());

    ProgressWatch undoCancelled;
    undo(undoCancelled, true);
    EXPECT_EQ(undoCancelled.title, QStringLiteral("Undo in long.hop"));
    EXPECT_EQ(document.GetText(), replaced);
    EXPECT_TRUE(document.CanUndo());
    ProgressWatch undone;
    undo(undone, false);
    EXPECT_EQ(document.GetText(), original);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(frame_->findChild<QProgressDialog*>(), nullptr);
}

}  // namespace
