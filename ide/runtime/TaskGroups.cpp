/*
 * Builds the processes tree as plain nodes and edits the task groups kept in the project.
 * BuildProcessTree makes the roots and has GroupChildren fill them, sorting tasks by TaskState and
 * stamping each node with a packed number, which the Is...ItemData tests, GroupByteOf and TaskIdOf
 * take apart again. In the debug task list a task id doubles as the index. A user group's place in
 * the project's list is its group byte, so removing a group renumbers those after it and a tree
 * built earlier no longer matches.
 */
#include "runtime/TaskGroups.h"

#include <algorithm>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "project/Project.h"

namespace {

enum : int { IDS_PROCESS_GROUPS = 285 };
constexpr uint32_t kPositionBit = 0x80000000u;

// True only for an id with a matching record, since TaskState gives 2 for the rest; GroupChildren
// relies on this when it indexes `tasks` by id.
bool IsActiveTask(const QList<DebugTask>& tasks, int32_t id) {
    const int state = TaskState(tasks, id);
    return state == 0 || state == 1;
}

// The children of a group holding `ids`: tasks with a position under a
// node of that position, in the order positions first appear, then the
// tasks without one.
QList<ProcessNode> GroupChildren(const CProject& project, int groupByte, const QList<int32_t>& ids, bool inSession,
                                 const QList<DebugTask>& tasks) {
    QList<ProcessNode> children;
    struct Position {
        int32_t file;
        int32_t line;
        // An index rather than a pointer, because `children` may reallocate as it grows.
        int index;  // in children
    };
    QList<Position> positions;
    if (inSession) {
        for (int32_t id : ids) {
            if (!IsActiveTask(tasks, id))
                continue;
            const DebugTask& task = tasks[id];
            auto found = std::find_if(positions.begin(), positions.end(), [&](const Position& position) {
                return position.file == task.file && position.line == task.line;
            });
            if (found == positions.end()) {
                ProcessNode node;
                const QString path =
                    task.file >= 0 && task.file < project.GetEntryCount() ? project.GetEntryPath(task.file) : QString();
                node.text = QStringLiteral("%1 (%2)").arg(path).arg(task.line + 1);
                // The node takes the state of the first task found there; later tasks at the same
                // position do not change it.
                node.image = task.state;
                node.data = PositionItemData(groupByte);
                positions.append({task.file, task.line, int(children.size())});
                children.append(node);
                // The append may have moved the storage, so the iterator is taken anew.
                found = positions.end() - 1;
            }
            children[found->index].children.append(
                {QString::number(id), int(task.state), TaskItemData(groupByte, id), false, {}});
        }
    }
    // Outside a session this pass lists every id. During one it adds just those the first pass
    // skipped, so no task appears twice.
    for (int32_t id : ids) {
        if (inSession && IsActiveTask(tasks, id))
            continue;
        children.append({QString::number(id), kImageNotStarted, TaskItemData(groupByte, id), false, {}});
    }
    return children;
}

}  // namespace

// Byte 0x7D gives 0x7DFFFFFF, and user group 0 gives 0x00FFFFFF.
int32_t GroupItemData(int groupByte) { return int32_t((uint32_t(groupByte) << 24) | kGroupItemLowBits); }
// Task 5 of group 2 becomes 0x02000005. The id 0xFFFFFF would read back as a group item, so it
// cannot serve as a task id here.
int32_t TaskItemData(int groupByte, int32_t id) {
    return int32_t((uint32_t(groupByte) << 24) + (uint32_t(id) & 0xFFFFFF));
}
// Holds no file or line, so all position nodes of one group carry the same number; for 0x7D it is
// 0xFD000000.
int32_t PositionItemData(int groupByte) { return int32_t((uint32_t(groupByte) << 24) | kPositionBit); }
// The mask drops the position bit, so 0xFD000000 still yields 0x7D.
int GroupByteOf(int32_t data) { return int((uint32_t(data) >> 24) & 0x7F); }
bool IsPositionItemData(int32_t data) { return data < 0; }
bool IsGroupItemData(int32_t data) { return data >= 0 && (data & kGroupItemLowBits) == kGroupItemLowBits; }
bool IsTaskItemData(int32_t data) { return data >= 0 && !IsGroupItemData(data); }
// Meaningful only after IsTaskItemData: a group item would give 0xFFFFFF and a position node 0.
int32_t TaskIdOf(int32_t data) { return data & 0xFFFFFF; }
bool IsUserGroupByte(int groupByte) { return groupByte >= 0 && groupByte < kRunningGroupByte; }

int TaskState(const QList<DebugTask>& tasks, int32_t id) {
    // The record must also carry the id it is indexed by; a slot whose id differs counts as not
    // reported.
    if (id < 0 || id >= tasks.size() || tasks[id].id != id)
        return 2;
    return tasks[id].state;
}

QList<int32_t> TasksInState(const QList<DebugTask>& tasks, int state) {
    QList<int32_t> ids;
    for (int32_t id = 0; id < tasks.size(); ++id) {
        if (tasks[id].id == id && tasks[id].state == state)
            ids.append(id);
    }
    return ids;
}

QList<ProcessNode> BuildProcessTree(const CProject* project, bool inSession, const QList<DebugTask>& tasks) {
    QList<ProcessNode> roots;
    if (!project)
        return roots;
    const int active = project->GetActiveTaskGroupIndex();
    const int fixedBytes[] = {kRunningGroupByte, kWaitingGroupByte, kNotStartedGroupByte};
    for (int state = 0; state < 3; ++state) {
        ProcessNode root;
        root.text = LoadStringLine(IDS_PROCESS_GROUPS, state);
        root.image = state;
        root.data = GroupItemData(fixedBytes[state]);
        // An active index of -1 means that no user group is active, and the running root is marked
        // instead.
        root.bold = state == 0 && active == -1;
        if (inSession)
            root.children = GroupChildren(*project, fixedBytes[state], TasksInState(tasks, state), true, tasks);
        roots.append(root);
    }
    const QList<UserTaskGroup>& groups = project->TaskGroups();
    // The index becomes the group byte, so it has to stay below the limit to keep clear of the
    // fixed groups' bytes.
    for (int g = 0; g < groups.size() && g < kMaxUserTaskGroups; ++g) {
        ProcessNode root;
        root.text = groups[g].name;
        root.image = kImageUserGroup;
        root.data = GroupItemData(g);
        root.bold = g == active;
        root.children = GroupChildren(*project, g, groups[g].ids, inSession, tasks);
        roots.append(root);
    }
    return roots;
}

// The list must already be ascending for the binary search. Ids already present are skipped: {5,
// 7} merged into [2, 7] gives [2, 5, 7] and true. The search is repeated for each id because an
// insert invalidates the iterator.
bool AddTasksToGroup(UserTaskGroup& group, const QList<int32_t>& ids) {
    bool grew = false;
    for (int32_t id : ids) {
        const auto at = std::lower_bound(group.ids.begin(), group.ids.end(), id);
        if (at != group.ids.end() && *at == id)
            continue;
        group.ids.insert(at, id);
        grew = true;
    }
    return grew;
}

int RenameTaskInGroup(UserTaskGroup& group, int32_t oldId, const QString& text) {
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Surrounding blanks are allowed, so " 12 " reads as 12.
    const int newId = text.trimmed().toInt(&ok);
    if (!ok || newId < 0 || newId > kMaxTaskId)
        return -1;
    if (newId == oldId)
        return 0;
    if (group.ids.contains(newId) || !group.ids.contains(oldId))
        return -1;
    // Removing and then merging keeps the list ascending: renaming 4 to 12 in [1, 4, 9] gives [1,
    // 9, 12].
    group.ids.removeOne(oldId);
    AddTasksToGroup(group, {newId});
    return 1;
}

bool NewTaskGroup(CProject& project) {
    QList<UserTaskGroup>& groups = project.TaskGroups();
    if (groups.size() >= kMaxUserTaskGroups)
        return false;
    UserTaskGroup group;
    group.name = QStringLiteral("%1 %2").arg(LoadStringLine(IDS_PROCESS_GROUPS, 3)).arg(groups.size() + 1);
    groups.append(group);
    return true;
}

void RemoveTaskGroup(CProject& project, int group) {
    QList<UserTaskGroup>& groups = project.TaskGroups();
    if (group < 0 || group >= groups.size())
        return;
    // Later groups move down by one, so the index must follow: removing 1 with 3 active leaves 2
    // active. Removing 0 while it is active gives -1, meaning no active user group.
    const int active = project.GetActiveTaskGroupIndex();
    if (group == active)
        project.SetActiveTaskGroupIndex(group - 1);
    else if (group < active)
        project.SetActiveTaskGroupIndex(active - 1);
    groups.removeAt(group);
}

// A selected task in both lists wins at once; otherwise the whole selection is scanned before any
// fallback is used. With commanded {3}, group {5} and selected {5, 3} the result is 3, though 5
// was selected first.
int32_t ChooseStoppedTask(const QList<int32_t>& commanded, const QList<int32_t>& group, const QList<int32_t>& selected,
                          const QList<DebugTask>& tasks) {
    int32_t commandedOnly = -1;
    int32_t groupOnly = -1;
    QList<int32_t> left;
    for (int32_t id : selected) {
        const bool inCommanded = commanded.contains(id);
        const bool inGroup = group.contains(id);
        if (inCommanded && inGroup)
            return id;
        if (inCommanded && commandedOnly < 0)
            commandedOnly = id;
        if (inGroup && groupOnly < 0)
            groupOnly = id;
        if (TaskState(tasks, id) == 0)
            left.append(id);
    }
    // Ordered by preference; value(0, -1) turns an empty list into -1, which the loop passes over.
    for (int32_t choice : {commandedOnly, groupOnly, group.value(0, -1), commanded.value(0, -1), left.value(0, -1)}) {
        if (choice >= 0)
            return choice;
    }
    const QList<int32_t> running = TasksInState(tasks, 0);
    return running.value(0, -1);
}
