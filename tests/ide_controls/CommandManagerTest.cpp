// Command routing: actions made from the command strings, the route from
// the focus through the active view, the frame and the application, the
// update pass, and menus built from menu data.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <stdexcept>

#include "ControlsTestSupport.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"

namespace {

// A target that handles a set of commands and records what it ran.
class RecordingTarget : public CommandTarget {
public:
    // The check value is handed on unchanged by OnUpdateCommand. The default -1 stands apart from
    // the 1 that the update test uses to get a ticked action.
    RecordingTarget(QList<int> handled, bool enabled = true, int check = -1)
        : handled_(std::move(handled)), enabled_(enabled), check_(check) {}

    // Returning false for an id outside handled_ is what lets the route go on to the next target.
    // The id is recorded before the throw, so a failing command still shows up in ran.
    bool OnCommand(int id) override {
        if (!handled_.contains(id))
            return false;
        ran.append(id);
        if (id == kThrowing)
            throw std::runtime_error("the handler failed");
        return true;
    }
    // For an id that is not handled, state is left untouched, so whatever the caller put there
    // stays in force.
    bool OnUpdateCommand(int id, CommandState& state) override {
        if (!handled_.contains(id))
            return false;
        state.enabled = enabled_;
        state.check = check_;
        return true;
    }

    // The membership test comes first, so a target throws only if this id is also in its handled
    // list.
    static const int kThrowing = 32999;
    QList<int> ran;

private:
    QList<int> handled_;
    bool enabled_;
    int check_;
};

// A widget in the focus chain that handles commands too.
class TargetWidget : public QWidget, public RecordingTarget {
public:
    explicit TargetWidget(QList<int> handled) : RecordingTarget(std::move(handled)) {}
};

class CommandManagerTest : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget is made, so it is created ahead of
    // the suite's tests.
    static void SetUpTestSuite() { EnsureApplication(); }
};

TEST_F(CommandManagerTest, ActionsTakePromptAndTooltipFromTheirString) {
    CommandManager commands;
    QAction* action = commands.Action(32921);
    EXPECT_EQ(action, commands.Action(32921));
    EXPECT_EQ(action->statusTip(), QStringLiteral("Remote Connection Properties"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Connection Properties"));
    EXPECT_EQ(CommandManager::CommandOf(action), 32921);
    // FindAction only looks up. Nobody has asked for 32922 yet, so there is no action to return,
    // whereas Action makes one on demand.
    EXPECT_EQ(commands.FindAction(32922), nullptr);
}

TEST_F(CommandManagerTest, RouteRunsTheFirstHandlerFromTheFocusOn) {
    CommandManager commands;
    // Neighbouring targets overlap on purpose: 2 is in view and frame, 3 in frame and application.
    // A route taken in the wrong order would put the id in the wrong ran list.
    RecordingTarget view({1, 2}), frame({2, 3}), application({3, 4, RecordingTarget::kThrowing});
    commands.SetActiveViewProvider([&view] { return &view; });
    commands.SetFrameTarget(&frame);
    commands.SetApplicationTarget(&application);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Command 1 is also in the view's set, so it shows that the focus chain goes before the view.
    // The line edit inside is no target itself; the route has to climb to its parent.
    auto* control = new TargetWidget({1, 5});
    auto* edit = new QLineEdit;
    control->setLayout(new QVBoxLayout);
    control->layout()->addWidget(edit);
    layout->addWidget(control);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    // The route starts at the focus widget, so the window must be active and the focus change
    // processed before the first Execute.
    QApplication::processEvents();

    struct Case {
        int id;
        RecordingTarget* ranOn;
    };
    const Case cases[] = {{1, control}, {5, control}, {2, &view}, {3, &frame}, {4, &application}};
    for (const Case& c : cases) {
        EXPECT_TRUE(commands.Execute(c.id)) << c.id;
        // For an empty list the index is -1 and value() returns 0, so a target that ran nothing
        // gives a plain mismatch.
        EXPECT_EQ(c.ranOn->ran.value(c.ranOn->ran.size() - 1), c.id) << c.id;
    }
    // The exact lists show that one handler ends the route: 1 never reached the view, and 2 never
    // reached the frame.
    EXPECT_EQ(view.ran, QList<int>{2});
    EXPECT_TRUE(frame.ran == QList<int>{3});
    EXPECT_FALSE(commands.Execute(6));
    EXPECT_FALSE(commands.QueryState(6).enabled);

    // A failing handler is reported and does not escape.
    QStringList reported;
    SetOutputLineHandler([&reported](const QString& line) { reported.append(line); });
    EXPECT_TRUE(commands.Execute(RecordingTarget::kThrowing));
    // The handler holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    SetOutputLineHandler({});
    EXPECT_EQ(reported, QStringList{QStringLiteral("the handler failed")});
}

TEST_F(CommandManagerTest, UpdatePassEnablesAndChecksActions) {
    CommandManager commands;
    // Both targets answer for 10, the frame with enabled and ticked, the application with
    // disabled. The action must end up enabled, because the frame comes first on the route.
    RecordingTarget frame({10}, true, 1), application({10, 11, 12}, false);
    commands.SetFrameTarget(&frame);
    commands.SetApplicationTarget(&application);
    QAction* checked = commands.Action(10);
    QAction* disabled = commands.Action(11);
    QAction* unhandled = commands.Action(13);
    commands.SetUpdateOnIdle(true);
    // The update pass runs when the program is idle, so the event loop has to turn before the
    // actions are examined.
    RunEventLoopFor(50);
    EXPECT_TRUE(checked->isEnabled());
    EXPECT_TRUE(checked->isCheckable());
    EXPECT_TRUE(checked->isChecked());
    // There are two ways to be disabled: the application answers for 11 with enabled false, while
    // no target answers for 13 at all.
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_FALSE(unhandled->isEnabled());
}

TEST_F(CommandManagerTest, MenusFromMenuDataShareTheCommandsActions) {
    CommandManager commands;
    RecordingTarget frame({32915, 32919});
    commands.SetFrameTarget(&frame);
    const QList<MenuNode> data = LoadMenuResource(147);
    ASSERT_EQ(data.size(), 1);
    QWidget owner;
    // The menu is declared after owner and so is deleted first. If owner is its parent, the
    // reverse order would delete the menu twice.
    std::unique_ptr<QMenu> menu(commands.BuildMenu(data.first().items, QString(), &owner));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 13);
    EXPECT_TRUE(items[11]->isSeparator());
    EXPECT_EQ(items[7]->text(), QStringLiteral("&Open"));
    EXPECT_EQ(items[7], commands.Action(32915));
    Q_EMIT menu->aboutToShow();  // opening the menu updates its items
    EXPECT_TRUE(items[7]->isEnabled());
    EXPECT_FALSE(items[0]->isEnabled());
    // A disabled action ignores trigger(), so this depends on the update above having left the
    // item enabled.
    items[12]->trigger();
    EXPECT_EQ(frame.ran, QList<int>{32919});

    // The same command under another text gets its own item that runs it.
    const QList<MenuNode> other = {{MenuNode::Command, 32915, QStringLiteral("Open &file"), {}}};
    std::unique_ptr<QMenu> second(commands.BuildMenu(other, QString(), &owner));
    QAction* own = second->actions().first();
    EXPECT_NE(own, commands.Action(32915));
    EXPECT_EQ(CommandManager::CommandOf(own), 32915);
    own->trigger();
    EXPECT_EQ(frame.ran, (QList<int>{32919, 32915}));
}

}  // namespace
