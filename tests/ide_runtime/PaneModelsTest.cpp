// The models of the debugger's panes: the processes tree with its task
// groups, the watched expressions with the input row, and the call stack's
// process list and frames.
#include <gtest/gtest.h>

#include "platform/LinesListModel.h"
#include "project/Project.h"
#include "runtime/CallStack.h"
#include "runtime/TaskGroups.h"
#include "runtime/WatchList.h"

namespace {

// The tests put the entry indexes a_ and b_ into a DebugTask as its source, and the tree turns
// them back into the names a.hop and b.hop.
class ProcessTreeTest : public testing::Test {
protected:
    ProcessTreeTest() {
        project_.CreateNew(QStringLiteral("/nonexistent/model.prn"));
        a_ = project_.AddEntry(QStringLiteral("a.hop"));
        b_ = project_.AddEntry(QStringLiteral("b.hop"));
    }
    // Reads one level only; a test calls it again on a node's children to check the level below.
    static QStringList Texts(const QList<ProcessNode>& nodes) {
        QStringList texts;
        for (const ProcessNode& node : nodes)
            texts.append(node.text);
        return texts;
    }
    CProject project_;
    int a_ = 0;
    int b_ = 0;
};

}  // namespace

TEST_F(ProcessTreeTest, WithoutSessionGroupsListTheirIdsAsNotStarted) {
    project_.TaskGroups().append({QStringLiteral("Solvers"), {3, 5}});
    const QList<ProcessNode> roots = BuildProcessTree(&project_, false, {});
    ASSERT_EQ(Texts(roots),
              (QStringList{"Running processes", "Waiting processes", "Not started processes", "Solvers"}));
    // Bold marks the active group. No user group was made active here, so the mark is on the first
    // root; the next test activates group 0 and finds it on roots[3], after the three fixed roots.
    EXPECT_TRUE(roots[0].bold);
    EXPECT_TRUE(roots[0].children.isEmpty());
    EXPECT_EQ(roots[3].data, 0x00FFFFFF);
    ASSERT_EQ(Texts(roots[3].children), (QStringList{"3", "5"}));
    EXPECT_EQ(roots[3].children[0].image, kImageNotStarted);
    EXPECT_EQ(roots[3].children[1].data, 5);
    EXPECT_TRUE(BuildProcessTree(nullptr, false, {}).isEmpty());
}

TEST_F(ProcessTreeTest, DuringSessionTasksStandUnderTheirPositions) {
    QList<DebugTask> tasks;
    // The fields are number, state, source index and line. State 0 goes under running, 1 under
    // waiting, 2 under not started. Lines count from zero, so 11 is shown as 12 and 39 as 40. Task
    // 5 has no position (-1, -1) and is listed by its bare number.
    for (const DebugTask& task : {DebugTask{1, 0, a_, 11}, DebugTask{2, 0, a_, 11}, DebugTask{3, 0, b_, 39},
                                  DebugTask{4, 1, a_, 19}, DebugTask{5, 2, -1, -1}})
        StoreTask(tasks, task);
    project_.TaskGroups().append({QStringLiteral("G"), {2, 5}});
    project_.SetActiveTaskGroupIndex(0);
    const QList<ProcessNode> roots = BuildProcessTree(&project_, true, tasks);
    ASSERT_EQ(Texts(roots[0].children), (QStringList{"a.hop (12)", "b.hop (40)"}));
    EXPECT_EQ(Texts(roots[0].children[0].children), (QStringList{"1", "2"}));
    // In a session a task node carries 0x7D in the high byte and its number below, here 2. The
    // value stays positive, while the position node above it has negative data, so the sign tells
    // the two apart.
    EXPECT_EQ(roots[0].children[0].children[1].data, (0x7D << 24) + 2);
    EXPECT_LT(roots[0].children[0].data, 0);
    EXPECT_EQ(Texts(roots[1].children), QStringList{"a.hop (20)"});
    EXPECT_EQ(Texts(roots[2].children), QStringList{"5"});
    EXPECT_FALSE(roots[0].bold);
    EXPECT_TRUE(roots[3].bold);
    // Task 2 brings its position node into the group, while task 5, having no position, stands
    // there directly.
    EXPECT_EQ(Texts(roots[3].children), (QStringList{"a.hop (12)", "5"}));
}

TEST_F(ProcessTreeTest, GroupOperations) {
    UserTaskGroup group{QStringLiteral("G"), {2, 5, 9}};
    // The result is 1 for a changed number, 0 for the same number again and -1 for a refusal,
    // which leaves the group as it was.
    EXPECT_EQ(RenameTaskInGroup(group, 5, QStringLiteral("7")), 1);
    EXPECT_EQ(group.ids, (QList<int32_t>{2, 7, 9}));
    // Refused because 9 is already in the group; the next call is refused because x is not a
    // number.
    EXPECT_EQ(RenameTaskInGroup(group, 7, QStringLiteral("9")), -1);
    EXPECT_EQ(RenameTaskInGroup(group, 7, QStringLiteral("x")), -1);
    EXPECT_EQ(RenameTaskInGroup(group, 7, QStringLiteral("7")), 0);
    // Merging {9, 1, 4} into {2, 7, 9} drops the duplicate 9 and keeps the numbers sorted. The
    // result tells whether anything was added, so {1, 9} then gives false.
    EXPECT_TRUE(AddTasksToGroup(group, {9, 1, 4}));
    EXPECT_EQ(group.ids, (QList<int32_t>{1, 2, 4, 7, 9}));
    EXPECT_FALSE(AddTasksToGroup(group, {1, 9}));

    for (int i = 0; i < kMaxUserTaskGroups; ++i)
        ASSERT_TRUE(NewTaskGroup(project_));
    EXPECT_FALSE(NewTaskGroup(project_));
    EXPECT_EQ(project_.TaskGroups()[0].name, QStringLiteral("Custom group 1"));
    project_.SetActiveTaskGroupIndex(0);
    // Removing the active group leaves none active, which is -1.
    RemoveTaskGroup(project_, 0);
    EXPECT_EQ(project_.GetActiveTaskGroupIndex(), -1);
    project_.SetActiveTaskGroupIndex(5);
    // Removing group 2, which stands before the active group 5, moves the active one down to index
    // 4, so the index must follow.
    RemoveTaskGroup(project_, 2);
    EXPECT_EQ(project_.GetActiveTaskGroupIndex(), 4);
    EXPECT_EQ(project_.TaskGroups().size(), kMaxUserTaskGroups - 2);
}

TEST_F(ProcessTreeTest, StoppedTaskChoice) {
    QList<DebugTask> tasks;
    // Task 4 alone gets state 1 (waiting); the other five are running and can be chosen.
    for (int id = 0; id < 6; ++id)
        StoreTask(tasks, {id, id == 4 ? 1 : 0, a_, id});
    // clang-format off
    struct Case { QList<int32_t> commanded, group, selected; int32_t chosen; };
    // A selected task that was commanded or is in the group comes first, so in the third row the
    // selected 3 beats the unselected 1. With no selection the group {3, 5} gives 3 and the
    // commanded {5} gives 5; with three empty lists the choice falls back to task 0.
    const Case cases[] = {
        {{1, 2}, {2, 3}, {3, 2}, 2},   // selected in both
        {{1},    {3},    {3, 1}, 1},   // first selected commanded one before a group one
        {{1},    {3},    {3},    3},
        {{},     {3, 5}, {},     3},
        {{5},    {},     {},     5},
        {{},     {},     {4, 2}, 2},   // a selected task that is not running drops out
        {{},     {},     {},     0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStoppedTask(c.commanded, c.group, c.selected, tasks), c.chosen);
}

TEST(WatchListModel, InputRowExpressionsAndValues) {
    CLinesListModel model;
    CWatchList watches(model);
    QList<int> requested;
    watches.requestValue = [&requested](int row) { requested.append(row); };
    watches.Initialize();
    // The one row is the empty input row, which has no check box until it gets an expression.
    ASSERT_EQ(model.GetItemCount(), 1);
    EXPECT_EQ(model.GetCheck(0), LL_NO_CHECK_BOX);
    EXPECT_EQ(model.GetColumnTitle(0), QStringLiteral("Name"));
    EXPECT_EQ(model.GetColumnTitle(1), QStringLiteral("Value"));

    watches.SetWatchExpression(0, QStringLiteral("x"));
    // Filling the input row turns it into a checked watch and puts a new input row below it.
    EXPECT_EQ(model.GetItemCount(), 2);
    EXPECT_EQ(model.GetCheck(0), LL_CHECKED);
    EXPECT_EQ(requested, QList<int>{0});
    watches.SetValue(0, QStringLiteral("5"));
    // The same expression again copies the value and asks for nothing.
    watches.SetWatchExpression(1, QStringLiteral("x"));
    EXPECT_EQ(model.GetItemText(1, 1), QStringLiteral("5"));
    EXPECT_EQ(requested, QList<int>{0});

    // A split value widens the columns; single values then span them.
    watches.SetFields(1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // The item data is the number of columns the row uses: the name and three values make 4, a
    // single value makes 2.
    EXPECT_EQ(model.GetItemData(1), 4);
    EXPECT_EQ(model.GetColumnCount(), 4);
    EXPECT_EQ(model.GetColumnTitle(3), QStringLiteral("2"));
    EXPECT_EQ(model.GetItemText(1, 1), QStringLiteral("1"));
    EXPECT_EQ(model.GetItemText(1, 3), QStringLiteral("3"));
    EXPECT_EQ(model.GetItemText(0, 0), QStringLiteral("x"));

    // An unchecked row's new expression clears its value without a request.
    model.SetCheck(1, LL_UNCHECKED);
    watches.SetWatchExpression(1, QStringLiteral("y"));
    EXPECT_EQ(model.GetItemData(1), 2);
    // No row needs four columns any more, so the list shrinks back to name and value.
    EXPECT_EQ(model.GetColumnCount(), 2);
    EXPECT_EQ(requested, QList<int>{0});

    // Emptying the input row keeps it; emptying another row removes it.
    watches.SetWatchExpression(2, QString());
    EXPECT_EQ(model.GetItemCount(), 3);
    watches.SetWatchExpression(0, QString());
    EXPECT_EQ(model.GetItemCount(), 2);
    EXPECT_EQ(model.GetItemText(0, 0), QStringLiteral("y"));

    // The input row is not among the stored watches: two rows are shown and one is returned.
    const QList<WatchedExpression> stored = watches.GetWatches();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].expression, QStringLiteral("y"));
    watches.Clear();
    watches.AddWatch({1, QStringLiteral("z")});
    EXPECT_EQ(model.GetItemCount(), 2);
    EXPECT_EQ(model.GetItemText(0, 0), QStringLiteral("z"));
    EXPECT_EQ(model.GetCheck(1), LL_NO_CHECK_BOX);
}

TEST(CallStackModel, ProcessListRequestsAndReplies) {
    CCallStackModel model;
    int tasks = 3;
    bool session = true;
    QList<int> sent;
    model.inSession = [&session] { return session; };
    model.taskCount = [&tasks] { return tasks; };
    // Records each process asked for and reports success, so a request stays pending until the
    // test hands in a reply.
    model.sendRequest = [&sent](int process) {
        sent.append(process);
        return true;
    };
    model.RefreshProcessList();
    EXPECT_EQ(model.GetProcessEntries(), (QStringList{"Process number: 0", "Process number: 1", "Process number: 2"}));

    // A reply with no request pending changes nothing.
    model.OnCallStackReply(QStringLiteral("main \"a.hop\" 1"));
    EXPECT_TRUE(model.GetFrames().isEmpty());

    EXPECT_TRUE(model.SelectProcess(2));
    EXPECT_FALSE(model.CanRequestCallStack());
    // The result is true although the request is dropped.
    EXPECT_TRUE(model.SelectProcess(1));  // pending: nothing is sent
    EXPECT_EQ(sent, QList<int>{2});
    model.OnCallStackReply(QStringLiteral("a \"x.hop\" 1 b \"x.hop\" 2 c \"x.hop\" 3 d \"x.hop\" 4 e \"y z.hop\" 5"));
    EXPECT_EQ(model.GetFrames().size(), 5);
    // The quotes delimit the file name, so a space inside it does not split the frame.
    EXPECT_EQ(model.GetFrames()[4].file, QStringLiteral("y z.hop"));
    // With -1 the request goes to process 2 again, as the final {2, 2} shows; the choice of 1 made
    // while a request was pending did not take effect. The reply then replaces the five frames
    // instead of adding to them.
    model.RequestCallStack(-1);
    model.OnCallStackReply(QStringLiteral("a \"x.hop\" 1 b \"x.hop\" 2"));
    EXPECT_EQ(model.GetFrames().size(), 2);

    // Fewer processes: the selected one is gone and its frames with it.
    tasks = 1;
    model.RefreshProcessList();
    EXPECT_EQ(model.GetProcessEntries().size(), 1);
    EXPECT_TRUE(model.GetFrames().isEmpty());
    EXPECT_EQ(model.GetSelectedProcess(), -1);
    session = false;
    // Outside a session the call still returns true but sends nothing.
    EXPECT_TRUE(model.RequestCallStack(0));
    EXPECT_EQ(sent, (QList<int>{2, 2}));
}
