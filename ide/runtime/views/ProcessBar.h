#pragma once
// The "Process Bar" docking pane: the debugged program's tasks in a tree,
// in three fixed groups by state and in the user's task groups, under nodes
// of their source positions. The user directs run commands at the selection,
// opens a task's source line, makes a group active and edits the groups.
#include <QHash>
#include <QList>

#include <cstdint>
#include <memory>

#include "platform/views/ResizeBar.h"
#include "res/CommandTable.h"

class CContextMenu;
class CTreeCtrlEx;
class QTreeWidgetItem;

enum : int {
    ID_PROCESS_TREE = 1142,
    IDR_PROCESS_MENU = 222,
};

class CProcessBar : public CResizeBar {
    Q_OBJECT

public:
    CProcessBar();
    bool CreatePane(QMainWindow* frame) override;

    CTreeCtrlEx* GetTree() const { return tree_; }
    void Refresh();
    QList<int32_t> GetSelectedTaskIds() const;
    bool HasTaskSelection() const;
    bool IsFirstGroupSelected() const;
    void SetActiveGroup(int group);
    void AddTasksToGroup(int group, const QList<int32_t>& ids);
    bool ShowSourceLine();
    void NewGroup();
    void RemoveGroup();
    void ActivateCaretGroup();
    void RemoveTasks();
    // The menu for the caret item (null when nothing can be offered).
    std::unique_ptr<CContextMenu> MakeContextMenu() const;
    void ShowContextMenu(int x, int y);
    // The pane's commands as the main frame routes them; false for others.
    bool OnCommand(int id);
    bool IsDragging() const { return !dragged_.isEmpty(); }

protected:
    void Layout(const QRect& area) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void FillChildren(QTreeWidgetItem* parent, const QList<struct ProcessNode>& nodes,
                      const QHash<int32_t, bool>& selected, int32_t caret);
    // The user group an item belongs to, -1 for none.
    int UserGroupOf(const QTreeWidgetItem* item) const;
    // Dragging the selected tasks onto a user group adds them to it.
    bool HandleMouse(QEvent* event);
    void SetDropTarget(QTreeWidgetItem* target);
    void EndDrag();

    CTreeCtrlEx* tree_ = nullptr;
    bool filling_ = false;
    QPoint pressPoint_;
    bool pressed_ = false;
    QList<int32_t> dragged_;
    QTreeWidgetItem* dropTarget_ = nullptr;
};

// The pane, once the main frame made it; null before.
CProcessBar* GetProcessBar();
