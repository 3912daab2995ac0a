#pragma once
// The processes pane without its widgets: the tree it shows (three fixed
// groups by task state, then the user's task groups, with the tasks under
// nodes of their source positions) and the operations on the project's
// task groups. Every item carries a 32-bit number: its top byte (less the
// sign bit) names the group (0x7D running, 0x7E waiting, 0x7F not started,
// 0 to 0x7C a user group), the low 24 bits a task id or 0xFFFFFF for a group
// item; a negative number marks a position node.
#include <QList>
#include <QString>

#include <cstdint>

#include "project/DebugRecords.h"
#include "runtime/DebugReplies.h"

class CProject;

enum : int32_t {
    kRunningGroupData = 0x7DFFFFFF,
    kWaitingGroupData = 0x7EFFFFFF,
    kNotStartedGroupData = 0x7FFFFFFF,
    kGroupItemLowBits = 0xFFFFFF,
};
enum : int { kRunningGroupByte = 0x7D, kWaitingGroupByte = 0x7E, kNotStartedGroupByte = 0x7F };
enum : int { kImageRunning = 0, kImageWaiting = 1, kImageNotStarted = 2, kImageUserGroup = 3 };

int32_t GroupItemData(int groupByte);
int32_t TaskItemData(int groupByte, int32_t id);
int32_t PositionItemData(int groupByte);
// The group byte an item belongs to.
int GroupByteOf(int32_t data);
bool IsGroupItemData(int32_t data);
bool IsPositionItemData(int32_t data);
bool IsTaskItemData(int32_t data);
int32_t TaskIdOf(int32_t data);
bool IsUserGroupByte(int groupByte);

struct ProcessNode {
    QString text;
    int image = 0;
    int32_t data = 0;
    bool bold = false;
    QList<ProcessNode> children;
};

// The tree as it should stand: no roots without a project; the fixed groups
// are filled only during a session. `entryPath` names a project entry.
QList<ProcessNode> BuildProcessTree(const CProject* project, bool inSession, const QList<DebugTask>& tasks);

// The ids of tasks in a state, ascending.
QList<int32_t> TasksInState(const QList<DebugTask>& tasks, int state);
// The state of a task id: 2 for an id nobody reported.
int TaskState(const QList<DebugTask>& tasks, int32_t id);

// Merges ids into a group's ascending list; true when it grew.
bool AddTasksToGroup(UserTaskGroup& group, const QList<int32_t>& ids);
// Renames a task id of a group by the edited text: 1 changed, 0 nothing
// to do, -1 refused (a text that is no number, an id the group has).
int RenameTaskInGroup(UserTaskGroup& group, int32_t oldId, const QString& text);
// Appends "Custom group n"; false at the limit of groups.
bool NewTaskGroup(CProject& project);
// Removes a group, keeping the active group where it was (the one before
// it when it was the active one itself).
void RemoveTaskGroup(CProject& project, int group);

// Which task's position a stop shows: the first selected task that is both
// a commanded and a group task, then the other choices in turn; -1 none.
// `commanded` are the running commanded tasks, `group` the running tasks
// of the active group (all running ones without one), `selected` the ids
// selected in the pane.
int32_t ChooseStoppedTask(const QList<int32_t>& commanded, const QList<int32_t>& group, const QList<int32_t>& selected,
                          const QList<DebugTask>& tasks);
