// The debugger's panes offscreen: the processes tree during a session and
// its groups, the watched-variables list typed into and answered, the call
// stack pane's process list and frames, and the Breakpoints dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <tuple>

#include "TempDir.h"
#include "platform/LinesListModel.h"
#include "platform/views/DialogControls.h"
#include "platform/views/TreeCtrlEx.h"
#include "project/ProjectManager.h"
#include "runtime/Breakpoints.h"
#include "runtime/CallStack.h"
#include "runtime/Debugger.h"
#include "runtime/WatchList.h"
#include "runtime/views/BreakpointsDlg.h"
#include "runtime/views/DebugPanes.h"
#include "runtime/views/ProcessBar.h"

namespace {

// Drives the panes against the shared project manager and debugger, with a scripted link standing
// in for the debugged program. The fixture makes the QApplication first, opens a project with
// a.hop as an entry and hands the link to the debugger. StopSession then queues one reply and
// feeds in a stop report, so that a test has tasks 1 to 3 to look at. Results are read back from
// tree items, list models and the texts the link recorded. The manager and the debugger are
// reached through global functions, so the destructor detaches what a test attached.
std::unique_ptr<QApplication>& ApplicationSlot() {
    static std::unique_ptr<QApplication> application;
    return application;
}

// The application object lives until the test program's environment ends,
// before the library's own statics go.
class ApplicationEnvironment : public testing::Environment {
public:
    void TearDown() override { ApplicationSlot().reset(); }
};
// The initializer runs before main, which registers the environment ahead of the test run.
// GoogleTest takes ownership of the object, so nothing here deletes it, and the pointer itself is
// never read.
[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Makes the application on the first call and returns the same one afterwards. QApplication keeps
// references to argc and argv, so these are static and live as long as it does.
QApplication& Application() {
    static int argc = 1;
    static char name[] = "test_ide_runtime_views";
    static char* argv[] = {name, nullptr};
    if (!ApplicationSlot())
        ApplicationSlot() = std::make_unique<QApplication>(argc, argv);
    return *ApplicationSlot();
}

// A link that takes every frame and answers from a list.
class SilentLink : public DebuggerLink {
public:
    // One entry per frame, "code|text", or the bare code when there is no text: code 1053 with
    // text "1" is recorded as "1053|1".
    QStringList sent;
    // Taken from the front, so replies must be queued in the order the debugger will read them.
    QList<std::pair<int, QString>> replies;
    bool Connect() override { return true; }
    bool Send(int code, const std::optional<QString>& text) override {
        sent.append(text ? QStringLiteral("%1|%2").arg(code).arg(*text) : QString::number(code));
        return true;
    }
    bool SendOrReport(int code, const std::optional<QString>& text) override { return Send(code, text); }
    // With no reply left it returns false and leaves code and text as they were.
    bool Receive(int& code, QString& text) override {
        if (replies.isEmpty())
            return false;
        std::tie(code, text) = replies.takeFirst();
        return true;
    }
    void ResetSession() override {}
    void ReportFailure(int) override {}
    bool IsStopping() const override { return false; }
    void SetStopping() override {}
    bool CancelListening() override { return false; }
    void PlayReadySound() override {}
};

class DebugPanesTest : public testing::Test {
protected:
    // The debugger is reset before it gets the link, so a test starts with no session and an empty
    // record of sent frames.
    DebugPanesTest() {
        Application();
        CProjectManager& manager = GetProjectManager();
        manager.Project().CreateNew(QString::fromStdString(folder_.File("model.prn")));
        // The entry's index is kept because the source lookup in StopSession and the dialog test's
        // breakpoint both refer to the file by it.
        a_ = manager.Project().AddEntry(QStringLiteral("a.hop"));
        manager.SetProjectOpen(true);
        GetDebuger().Reset();
        GetDebuger().SetLink(&link_);
        frame_.resize(800, 600);
    }
    // This body runs while link_ and frame_ still exist, so the debugger lets go of them before
    // they are destroyed. The hooks are replaced first because one of them captures this fixture.
    ~DebugPanesTest() override {
        GetDebuger().GetHooks() = CDebuger::Hooks();
        GetDebuger().SetLink(nullptr);
        GetDebuger().SetWatchList(nullptr);
        GetDebuger().SetCallStack(nullptr);
        GetDebuger().Reset();
        GetProjectManager().SetProjectOpen(false);
    }
    // A session stopped with tasks 1 and 2 at line 12 of a.hop and 3 not started.
    void StopSession() {
        CDebuger::Hooks& hooks = GetDebuger().GetHooks();
        // Whatever file name is asked for, the answer is the a.hop entry, so the names in the stop
        // report need no files on disk.
        hooks.locateProjectSource = [this](const QString&, int& index, uint32_t) {
            index = a_;
            return 0;
        };
        // Posted notices are dropped, which is why the tests call Refresh themselves after a stop.
        hooks.post = [](int, qintptr, qintptr, const std::optional<QString>&) {};
        // Queued before StartProgram, because the link answers only from this list.
        link_.replies.append({kMsgProgramReady, QStringLiteral("model \"a.hop\" 0 0")});
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(GetDebuger().StartProgram());
        ASSERT_TRUE(GetDebuger().OnProgramStopped(QStringLiteral("()1 (\"a.hop\" 12 0 1 2)0 (3)")));
    }

    // Members are initialized in declaration order, before the constructor's body, so this must
    // stay above frame_: a QWidget made without a QApplication aborts the program. The comma drops
    // the returned reference and yields true.
    bool applicationMade_ = (Application(), true);  // before any widget
    TempDir folder_;
    QMainWindow frame_;
    SilentLink link_;
    int a_ = 0;
};

// Column 0 of the direct children only, in tree order; an item without children gives an empty
// list.
QStringList ChildTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int k = 0; k < item->childCount(); ++k)
        texts.append(item->child(k)->text(0));
    return texts;
}

}  // namespace

// The tree has three fixed groups at 0 to 2, and the project's own groups follow from 3. One
// appended group therefore makes four top-level items, and it lists its tasks even with no
// session.
TEST_F(DebugPanesTest, ProcessTreeShowsTasksByStateAndKeepsTheSelection) {
    auto* pane = new CProcessBar;
    ASSERT_TRUE(pane->CreatePane(&frame_));
    GetProjectManager().Project().TaskGroups().append({QStringLiteral("Solvers"), {2, 3}});
    pane->Refresh();
    CTreeCtrlEx* tree = pane->GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(ChildTexts(tree->topLevelItem(3)), (QStringList{"2", "3"}));
    // Bold marks the active group, here the first fixed one, since no user group has been
    // activated.
    EXPECT_TRUE(tree->topLevelItem(0)->font(0).bold());

    // The session: a position node with its two tasks under Running processes.
    StopSession();
    pane->Refresh();  // as the frame does when the debugger asks
    // The pointer is used again after the later Refresh, so the test relies on this top-level item
    // surviving one.
    QTreeWidgetItem* running = tree->topLevelItem(0);
    ASSERT_EQ(ChildTexts(running), QStringList{"a.hop (12)"});
    EXPECT_EQ(ChildTexts(running->child(0)), (QStringList{"1", "2"}));
    EXPECT_EQ(ChildTexts(tree->topLevelItem(2)), QStringList{"3"});
    // The user group holds 2 and 3. Task 2 has a position and goes under its node, while 3 has
    // none and hangs directly on the group.
    EXPECT_EQ(ChildTexts(tree->topLevelItem(3)), (QStringList{"a.hop (12)", "3"}));

    // A selected task stays selected through a refresh.
    QTreeWidgetItem* task = running->child(0)->child(1);
    tree->SelectItemRange(task, task);
    pane->Refresh();
    EXPECT_EQ(pane->GetSelectedTaskIds(), QList<int32_t>{2});
    EXPECT_FALSE(pane->IsFirstGroupSelected());
    // Selecting a group stands for selecting its tasks, so the ids become 1 and 2 although neither
    // task item is selected itself.
    tree->SelectItemRange(running, running);
    EXPECT_TRUE(pane->IsFirstGroupSelected());
    EXPECT_TRUE(pane->HasTaskSelection());
    EXPECT_EQ(pane->GetSelectedTaskIds(), (QList<int32_t>{1, 2}));
    delete pane;
}

// The event names the left button as its cause, and buttons tells which are held during it, none
// on a release. sendEvent delivers before it returns, so the result can be checked on the next
// line.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The frame is docked and shown first because the mouse positions come from the laid-out items.
TEST_F(DebugPanesTest, DraggedTasksJoinOnlyAUserGroup) {
    auto* pane = new CProcessBar;
    ASSERT_TRUE(pane->CreatePane(&frame_));
    frame_.addDockWidget(Qt::RightDockWidgetArea, pane);
    frame_.show();
    GetProjectManager().Project().TaskGroups().append({QStringLiteral("Edges"), {7}});
    StopSession();
    pane->Refresh();
    CTreeCtrlEx* tree = pane->GetTree();
    QWidget* viewport = tree->viewport();
    QTreeWidgetItem* task = tree->topLevelItem(0)->child(0)->child(1);  // task 2
    QTreeWidgetItem* group = tree->topLevelItem(3);
    // visualItemRect answers in viewport coordinates, so the events go to the viewport and not to
    // the tree.
    const auto centre = [tree](QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); };

    // Over a fixed group nothing is taken; released over the user group the task joins it.
    SendMouse(viewport, QEvent::MouseButtonPress, centre(task), Qt::LeftButton);
    // Moving 12 pixels with the button held is enough to start the drag.
    SendMouse(viewport, QEvent::MouseMove, centre(task) + QPoint(0, 12), Qt::LeftButton);
    EXPECT_TRUE(pane->IsDragging());
    // Passing over a fixed group must not end the drag, or the release over the user group would
    // add nothing.
    SendMouse(viewport, QEvent::MouseMove, centre(tree->topLevelItem(2)), Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, centre(group), Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, centre(group), Qt::NoButton);
    EXPECT_FALSE(pane->IsDragging());
    // Task 2 joins a group that held 7, and the ids come out in ascending order, not in the order
    // of joining.
    EXPECT_EQ(GetProjectManager().Project().TaskGroups()[0].ids, (QList<int32_t>{2, 7}));

    // Task 1 is now released over a fixed group, which must leave the user group's ids alone. The
    // items are looked up again because the first drop changed the tree.
    SendMouse(viewport, QEvent::MouseButtonPress, centre(tree->topLevelItem(0)->child(0)->child(0)), Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, centre(tree->topLevelItem(1)), Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, centre(tree->topLevelItem(1)), Qt::NoButton);
    EXPECT_EQ(GetProjectManager().Project().TaskGroups()[0].ids, (QList<int32_t>{2, 7}));
    frame_.hide();
    delete pane;
}

// Commands go straight to OnCommand, without a menu. Commands on an existing group act on the
// tree's current item, so it is set before each of them.
TEST_F(DebugPanesTest, ProcessPaneGroupCommands) {
    auto* pane = new CProcessBar;
    ASSERT_TRUE(pane->CreatePane(&frame_));
    CProject& project = GetProjectManager().Project();
    pane->OnCommand(ID_PROCESS_NEW_GROUP);
    // Lets events queued by the command run before the project is checked.
    QApplication::processEvents();
    ASSERT_EQ(project.TaskGroups().size(), 1);
    EXPECT_EQ(project.TaskGroups()[0].name, QStringLiteral("Custom group 1"));
    CTreeCtrlEx* tree = pane->GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    // Renaming the group item renames the group.
    tree->topLevelItem(3)->setText(0, QStringLiteral("Edges"));
    QApplication::processEvents();
    EXPECT_EQ(project.TaskGroups()[0].name, QStringLiteral("Edges"));
    // Index 0 counts user groups only, so it means top-level item 3. The tasks 5 and 2 are listed
    // as 2 and 5.
    pane->AddTasksToGroup(0, {5, 2});
    EXPECT_EQ(ChildTexts(tree->topLevelItem(3)), (QStringList{"2", "5"}));
    tree->setCurrentItem(tree->topLevelItem(3));
    pane->OnCommand(ID_PROCESS_ACTIVATE_GROUP);
    // The active index also counts user groups only; -1 means that none is active and the first
    // fixed group takes the role.
    EXPECT_EQ(project.GetActiveTaskGroupIndex(), 0);
    EXPECT_TRUE(tree->topLevelItem(3)->font(0).bold());
    EXPECT_FALSE(tree->topLevelItem(0)->font(0).bold());
    // Removing the active group makes "Running processes" active again.
    tree->setCurrentItem(tree->topLevelItem(3));
    pane->OnCommand(ID_PROCESS_REMOVE_GROUP);
    EXPECT_EQ(project.GetActiveTaskGroupIndex(), -1);
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    delete pane;
}

// The last row of the list is an empty input row without a check box. Filling it in turns it into
// a watched row and adds a new input row below.
TEST_F(DebugPanesTest, VariablesListTakesExpressionsAndShowsAnswers) {
    auto* pane = new CVariablesBar;
    ASSERT_TRUE(pane->CreatePane(&frame_));
    frame_.addDockWidget(Qt::BottomDockWidgetArea, pane);
    frame_.show();
    CVariablesList* list = pane->GetList();
    CLinesListModel& model = *list->Model();
    ASSERT_EQ(model.GetItemCount(), 1);
    EXPECT_EQ(model.GetCheck(0), LL_NO_CHECK_BOX);

    // Typing into the input row makes it a watched row.
    list->setEnabled(true);
    // The editor exists only while a label is being edited, so this comes before GetActiveEdit.
    list->EditLabel(0);
    QLineEdit* editor = list->GetActiveEdit();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("energy"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // One input row has become two rows: "energy" at 0, checked, and the empty input row at 1.
    ASSERT_EQ(model.GetItemCount(), 2);
    EXPECT_EQ(model.GetItemText(0, 0), QStringLiteral("energy"));
    EXPECT_EQ(model.GetCheck(0), LL_CHECKED);
    EXPECT_TRUE(model.GetItemText(1, 0).isEmpty());

    // The debugger's answer: three fields widen the list.
    GetDebuger().SetWatchList(&list->Watches());
    // The list must be attached before the reply arrives. Three answer fields after the
    // expression's column make four columns, so the last field, "3", is in column 3.
    ASSERT_TRUE(GetDebuger().OnWatchReply(QStringLiteral("0 |1|2|3"), false));
    EXPECT_EQ(model.GetColumnCount(), 4);
    EXPECT_EQ(model.GetItemText(0, 3), QStringLiteral("3"));
    // Grabbing renders the pane, so its painting code runs too; only the presence of a picture is
    // checked.
    const QImage picture = pane->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The pane is not deleted here: the frame owns it and destroys it after the fixture's
    // destructor has detached the watch list.
    frame_.hide();
}

TEST_F(DebugPanesTest, CallStackPaneShowsProcessesAndFrames) {
    auto* pane = new CCallStackBar;
    ASSERT_TRUE(pane->CreatePane(&frame_));
    // Attached before the stop, because the stop itself sends the first stack request.
    GetDebuger().SetCallStack(&pane->Model());
    StopSession();
    EXPECT_EQ(pane->GetProcessList()->count(), 4);  // tasks 0 to 3
    EXPECT_EQ(pane->GetProcessList()->itemText(2), QStringLiteral("Process number: 2"));
    // The stop asked for the first running task's stack; its reply selects it.
    EXPECT_EQ(link_.sent.last(), QStringLiteral("1053|1"));
    // A frame is a name, a quoted file and a line, so this reply holds one frame.
    pane->Model().OnCallStackReply(QStringLiteral("main \"a.hop\" 13"));
    EXPECT_EQ(pane->GetProcessList()->currentIndex(), 1);
    ASSERT_EQ(pane->GetList()->GetItemCount(), 1);
    // The reply carries no task number. The pane selects the task last asked for, so the request
    // has to come before its reply.
    pane->Model().RequestCallStack(2);
    // Two frames, the first with a blank inside its quoted path, which must not split the path
    // into two fields.
    pane->Model().OnCallStackReply(QStringLiteral("inner \"my dir/a.hop\" 12 main \"a.hop\" 3"));
    ASSERT_EQ(pane->GetList()->GetItemCount(), 2);
    EXPECT_EQ(pane->GetList()->GetItemText(0, 1), QStringLiteral("my dir/a.hop"));
    EXPECT_EQ(pane->GetProcessList()->currentIndex(), 2);
    EXPECT_EQ(link_.sent.last(), QStringLiteral("1053|2"));
    delete pane;
}

// Edits are read back through GetBreakpoints. Adding a breakpoint also stores what was typed for
// the current one, which is why the first entry is checked after the click on Add.
TEST_F(DebugPanesTest, BreakpointsDialogEditsACopy) {
    QList<BREAKINFO> list;
    BREAKINFO first;
    first.id = 1;
    first.file = a_;
    first.line = 12;
    first.flags = 1;
    list.append(first);
    CBreakpointsDlg dialog(GetProjectManager().Project(), list);
    auto* place = qobject_cast<QComboBox*>(FindControl(&dialog, IDC_BREAK_AT));
    auto* line = qobject_cast<QLineEdit*>(FindControl(&dialog, IDC_BREAK_LINE));
    auto* expression = qobject_cast<QLineEdit*>(FindControl(&dialog, IDC_BREAK_EXPRESSION));
    auto* all = qobject_cast<QRadioButton*>(FindControl(&dialog, IDC_BREAK_FIRST_CHOICE));
    // qobject_cast gives null for a missing control and for one of another class, so this guards
    // the uses below.
    ASSERT_TRUE(place && line && expression && all);
    EXPECT_EQ(place->currentText(), QStringLiteral("a.hop"));
    EXPECT_EQ(line->text(), QStringLiteral("12"));
    EXPECT_EQ(all->text(), QStringLiteral("all processes"));

    // A line of 0 keeps the old line; all processes sets bit 1.
    line->setText(QStringLiteral("0"));
    all->click();
    expression->setText(QStringLiteral("i > 2"));
    qobject_cast<QPushButton*>(FindControl(&dialog, IDC_BREAK_ADD))->click();
    ASSERT_EQ(dialog.GetBreakpoints().size(), 2);
    EXPECT_EQ(dialog.GetBreakpoints()[0].line, 12);
    // The flags started as 1; setting bit 1 adds 2, giving 3.
    EXPECT_EQ(dialog.GetBreakpoints()[0].flags, 3);
    EXPECT_EQ(dialog.GetBreakpoints()[0].expression, QStringLiteral("i > 2"));
    // The new one is program-wide: its choices read "changes" and "true".
    EXPECT_EQ(place->currentIndex(), 0);
    // The same radio button gets another text when the dialog moves from a breakpoint in a file to
    // a program-wide one.
    EXPECT_EQ(all->text(), QStringLiteral("changes"));
    EXPECT_EQ(dialog.GetBreakpoints()[1].id, 2);
    qobject_cast<QPushButton*>(FindControl(&dialog, IDC_BREAK_DISABLE_ALL))->click();
    dialog.accept();
    // A copy of its own, since CleanEditedBreakpoints removes entries from the list it is given.
    QList<BREAKINFO> edited = dialog.GetBreakpoints();
    EXPECT_EQ(edited[0].enabled, 0);
    CleanEditedBreakpoints(edited);
    EXPECT_EQ(edited.size(), 1);  // the program-wide one without an expression goes
}
