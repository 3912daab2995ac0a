/*
 * Shows the debugger's tasks and the project's task groups as a tree, and turns menu commands,
 * label edits, keys and drags on it into changes of those groups. The number stored with each item
 * tells whether it is a group, a position or a task and which group it belongs to, and the
 * handlers decode that number instead of keeping records of their own. A change goes into the
 * project first and is followed by Refresh, which builds the child items anew and restores
 * selection and caret by their numbers. Pointers to child items therefore do not outlive a
 * Refresh.
 */
#include "runtime/views/ProcessBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>

#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/views/CommandManager.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/TreeCtrlEx.h"
#include "project/ProjectManager.h"
#include "res/CommandTable.h"
#include "runtime/Debugger.h"
#include "runtime/TaskGroups.h"

namespace {

// Turns null by itself when the pane is destroyed.
QPointer<CProcessBar> processBar;

enum : int {
    IDS_PROCESS_CAPTION = 1142,
    // Limits both the submenu entries and the range of command numbers OnCommand accepts, so the
    // two stay in agreement.
    kInsertTaskGroups = 16,
    kDataRole = Qt::UserRole,
};

// The four pictures: running, waiting, not started, user group.
const QList<QIcon>& ProcessPictures() {
    // Built once, on the first call, because pixmaps need the running application. The order
    // matters: a node's image number is the index into this list.
    static const QList<QIcon> pictures = [] {
        QList<QIcon> icons;
        const QColor colours[] = {QColor(0, 160, 0), QColor(230, 170, 0), QColor(150, 150, 150)};
        for (const QColor& colour : colours) {
            QPixmap pixmap(17, 17);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(colour);
            painter.setPen(colour.darker(150));
            // The circle is 11 pixels wide with 3 on each side, which fills the 17 of the pixmap.
            painter.drawEllipse(QRect(3, 3, 11, 11));
            icons.append(QIcon(pixmap));
        }
        icons.append(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
        return icons;
    }();
    return pictures;
}

// A null item reads as 0, so callers that must tell "no item" from an item test the pointer as
// well.
int32_t DataOf(const QTreeWidgetItem* item) { return item ? item->data(0, kDataRole).toInt() : 0; }

}  // namespace

CProcessBar* GetProcessBar() { return processBar; }

// Registered on construction, before the tree exists, so methods reached through GetProcessBar
// have to expect a null tree_.
CProcessBar::CProcessBar() { processBar = this; }

bool CProcessBar::CreatePane(QMainWindow* frame) {
    if (!CreateBar(frame, LoadResString(IDS_PROCESS_CAPTION), Qt::RightDockWidgetArea, {200, 120}, ID_PROCESS_PANE))
        return false;
    tree_ = new CTreeCtrlEx(GetClient());
    tree_->setObjectName(QStringLiteral("tree-%1").arg(ID_PROCESS_TREE));
    tree_->setHeaderHidden(true);
    tree_->setIndentation(4 + 12);
    tree_->setIconSize(QSize(17, 17));
    // A double click shows the source line, so it must not fold the item too.
    tree_->setExpandsOnDoubleClick(false);
    // Editing starts from a click on a selected item or from the edit key; whether an item can be
    // edited at all is decided by the flags set in Refresh and FillChildren.
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Two filters are needed because keys arrive at the tree itself and mouse events at its
    // viewport.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    connect(tree_, &QTreeWidget::itemChanged, this, &CProcessBar::OnItemChanged);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSourceLine(); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = tree_->itemAt(at)) {
            if (!item->isSelected())
                tree_->ClickSelect(item, Qt::NoModifier);
            // The item under the mouse becomes the caret before the menu is made, since
            // MakeContextMenu chooses its commands by the current item.
            tree_->setCurrentItem(item);
        }
        const QPoint global = tree_->viewport()->mapToGlobal(at);
        ShowContextMenu(global.x(), global.y());
    });
    setWindowIcon(ProcessPictures().at(0));
    Refresh();
    return true;
}

// A layout may come before the tree has been created.
void CProcessBar::Layout(const QRect& area) {
    if (tree_)
        tree_->setGeometry(area);
}

// Adds the nodes below the parent in their given order and calls itself for their children. The
// selection map and the caret hold item numbers taken from the tree before the rebuild.
void CProcessBar::FillChildren(QTreeWidgetItem* parent, const QList<ProcessNode>& nodes,
                               const QHash<int32_t, bool>& selected, int32_t caret) {
    for (const ProcessNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, node.text);
        // value() yields an empty icon for an image number outside the list instead of failing.
        item->setIcon(0, ProcessPictures().value(node.image));
        item->setData(0, kDataRole, node.data);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // Only a task inside a user group can be renamed; the same task under a state group is
        // read-only.
        if (IsTaskItemData(node.data) && IsUserGroupByte(GroupByteOf(node.data)))
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (IsTaskItemData(node.data)) {
            // The group is part of the number, so a task shown in two groups keeps a separate
            // selection in each. A task that was not in the tree before starts unselected.
            item->setSelected(selected.value(node.data, false));
            // NoUpdate moves the caret without disturbing the selection that is being restored.
            if (node.data == caret)
                tree_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
        FillChildren(item, node.children, selected, caret);
        item->setExpanded(true);
    }
}

// Rebuilds the tree from the project and the debugger's tasks. Top-level items are reused by
// position, while everything below them is deleted and created again.
void CProcessBar::Refresh() {
    if (!tree_)
        return;
    CProjectManager& manager = GetProjectManager();
    CDebuger& debugger = GetDebuger();
    const QList<ProcessNode> roots = BuildProcessTree(manager.IsProjectOpen() ? &manager.Project() : nullptr,
                                                      debugger.IsInSession(), debugger.GetTasks());
    // Has to come before any item is deleted, because the drop target is kept as a pointer to an
    // item.
    SetDropTarget(nullptr);  // the items are rebuilt
    // Setting texts, icons and data sends itemChanged, which OnItemChanged would otherwise take
    // for a rename by the user.
    filling_ = true;
    if (roots.isEmpty()) {
        tree_->clear();
        filling_ = false;
        return;
    }
    // The selection and the caret survive the rebuild by the items' data.
    const int32_t caret = DataOf(tree_->currentItem());
    // Only tasks are recorded: the top-level items are reused and keep their own selection.
    QHash<int32_t, bool> selected;
    for (QTreeWidgetItem* item = tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr; item;
         item = tree_->GetNextTreeItem(item)) {
        if (IsTaskItemData(DataOf(item)))
            selected.insert(DataOf(item), item->isSelected());
    }
    // Surplus roots go from the end, so the remaining ones keep their positions.
    while (tree_->topLevelItemCount() > roots.size())
        delete tree_->takeTopLevelItem(tree_->topLevelItemCount() - 1);
    for (int i = 0; i < roots.size(); ++i) {
        const ProcessNode& node = roots[i];
        QTreeWidgetItem* root = tree_->topLevelItem(i);
        if (!root)
            root = new QTreeWidgetItem(tree_);
        if (root->text(0) != node.text)
            root->setText(0, node.text);
        root->setIcon(0, ProcessPictures().value(node.image));
        root->setData(0, kDataRole, node.data);
        QFont font = root->font(0);
        font.setBold(node.bold);
        root->setFont(0, font);
        // The flags are set again each time, since a reused root may now stand for a different
        // kind of group.
        root->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                       (IsUserGroupByte(GroupByteOf(node.data)) ? Qt::ItemIsEditable : Qt::ItemFlags()));
        // The old children are detached and deleted before new ones are added, so no number occurs
        // twice in the tree.
        qDeleteAll(root->takeChildren());
        FillChildren(root, node.children, selected, caret);
        // A root regains the caret here and a task in FillChildren; a caret on a position item is
        // not put back.
        if (node.data == caret)
            tree_->setCurrentItem(root, 0, QItemSelectionModel::NoUpdate);
        root->setExpanded(true);
    }
    filling_ = false;
}

// Expands the selection into task ids. A task counts once even if it is selected itself and also
// covered by a selected group: task 5 together with a group of 5 and 7 gives 5 and 7.
QList<int32_t> CProcessBar::GetSelectedTaskIds() const {
    QList<int32_t> ids;
    // The set answers whether an id was already added, while the list keeps the order in which ids
    // were first met.
    QSet<int32_t> seen;
    const auto add = [&](int32_t id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    if (!tree_)
        return ids;
    const CProject& project = GetProjectManager().Project();
    const QList<DebugTask> tasks = GetDebuger().GetTasks();
    for (QTreeWidgetItem* item : tree_->selectedItems()) {
        const int32_t data = DataOf(item);
        const int group = GroupByteOf(data);
        // A position item stands for the tasks listed directly below it.
        if (IsPositionItemData(data)) {
            for (int k = 0; k < item->childCount(); ++k)
                add(TaskIdOf(DataOf(item->child(k))));
        } else if (IsTaskItemData(data)) {
            add(TaskIdOf(data));
        } else if (IsUserGroupByte(group)) {
            // The group number comes from the tree, so it is checked against the project's current
            // list before use.
            if (group < project.TaskGroups().size()) {
                for (int32_t id : project.TaskGroups()[group].ids)
                    add(id);
            }
        } else {
            // What remains are the state groups, numbered from the running group: that one gives
            // state 0, the next one state 1.
            for (int32_t id : TasksInState(tasks, group - kRunningGroupByte))
                add(id);
        }
    }
    return ids;
}

// Decides from the items alone without collecting ids. A group counts only if it has children in
// the tree.
bool CProcessBar::HasTaskSelection() const {
    if (!tree_)
        return false;
    for (QTreeWidgetItem* item : tree_->selectedItems()) {
        const int32_t data = DataOf(item);
        if (IsTaskItemData(data) || IsPositionItemData(data) || item->childCount() > 0)
            return true;
    }
    return false;
}

bool CProcessBar::IsFirstGroupSelected() const {
    return tree_ && tree_->topLevelItemCount() > 0 && tree_->topLevelItem(0)->isSelected();
}

// -1 means that no user group is active. Choosing the group that is already active returns early
// and spares the rebuild.
void CProcessBar::SetActiveGroup(int group) {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen() || manager.Project().GetActiveTaskGroupIndex() == group)
        return;
    manager.Project().SetActiveTaskGroupIndex(group);
    Refresh();
}

void CProcessBar::AddTasksToGroup(int group, const QList<int32_t>& ids) {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen() || group < 0 || group >= manager.Project().TaskGroups().size())
        return;
    // The global function changes the group and reports whether anything was added; only then is
    // the tree rebuilt.
    if (::AddTasksToGroup(manager.Project().TaskGroups()[group], ids))
        Refresh();
}

// Returns whether the caret stood on a task, not whether a source was opened: a task without a
// usable position still gives true.
bool CProcessBar::ShowSourceLine() {
    if (!tree_ || !GetProjectManager().IsProjectOpen())
        return false;
    QTreeWidgetItem* item = tree_->currentItem();
    // A position item is represented by the first task below it.
    if (item && IsPositionItemData(DataOf(item)))
        item = item->child(0);
    if (!item || !IsTaskItemData(DataOf(item)))
        return false;
    // The starting state of 2 lies above the limit of 1 tested below, so nothing is posted unless
    // the debugger reports a task in state 0 or 1.
    int state = 2, file = -1, line = -1;
    if (GetDebuger().GetTaskPosition(TaskIdOf(DataOf(item)), state, file, line) && state <= 1)
        PostToMainFrame(WM_OPEN_PROJECT_SOURCE, file, line);
    return true;
}

// A task inside a user group yields that group as well, not just the group's own item;
// OnItemChanged relies on this. Everything else, null included, gives -1.
int CProcessBar::UserGroupOf(const QTreeWidgetItem* item) const {
    if (!item)
        return -1;
    const int group = GroupByteOf(DataOf(item));
    return IsUserGroupByte(group) ? group : -1;
}

void CProcessBar::NewGroup() {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen() || !NewTaskGroup(manager.Project()))
        return;
    Refresh();
    // The new group is expected as the last root, and only after Refresh does an item for it exist
    // to be selected and edited.
    QTreeWidgetItem* added = tree_->topLevelItem(tree_->topLevelItemCount() - 1);
    tree_->SelectItemRange(added, added);
    tree_->editItem(added, 0);
}

// The items hold positions in the group list, so the tree is rebuilt right after the removal,
// before another command can use an outdated number.
void CProcessBar::RemoveGroup() {
    const int group = UserGroupOf(tree_ ? tree_->currentItem() : nullptr);
    if (group < 0 || !GetProjectManager().IsProjectOpen())
        return;
    RemoveTaskGroup(GetProjectManager().Project(), group);
    Refresh();
}

// The running group stands for "no user group" and activates -1; other state groups are ignored. A
// caret on a task acts for the group around it.
void CProcessBar::ActivateCaretGroup() {
    QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
    if (!item)
        return;
    const int group = GroupByteOf(DataOf(item));
    if (group == kRunningGroupByte)
        SetActiveGroup(-1);
    else if (IsUserGroupByte(group))
        SetActiveGroup(group);
}

// Removes the selected tasks from the user groups they are shown in. Refresh waits until the loop
// is done because it deletes the very items being walked.
void CProcessBar::RemoveTasks() {
    CProjectManager& manager = GetProjectManager();
    if (!tree_ || !manager.IsProjectOpen())
        return;
    QList<UserTaskGroup>& groups = manager.Project().TaskGroups();
    bool changed = false;
    for (QTreeWidgetItem* item : tree_->selectedItems()) {
        const int32_t data = DataOf(item);
        const int group = GroupByteOf(data);
        if (!IsTaskItemData(data) || !IsUserGroupByte(group) || group >= groups.size())
            continue;
        // The removal stands on the left of the || on purpose: the other way round, it would be
        // skipped for all tasks after the first success.
        changed = groups[group].ids.removeOne(TaskIdOf(data)) || changed;
    }
    if (changed)
        Refresh();
}

// Takes over a finished label edit. The refresh is queued because this runs inside the item's own
// change signal, and an immediate rebuild would delete the item under its caller.
void CProcessBar::OnItemChanged(QTreeWidgetItem* item, int) {
    CProjectManager& manager = GetProjectManager();
    if (filling_ || !manager.IsProjectOpen())
        return;
    const int32_t data = DataOf(item);
    const int group = UserGroupOf(item);
    QList<UserTaskGroup>& groups = manager.Project().TaskGroups();
    if (group < 0 || group >= groups.size())
        return;
    const QString text = item->text(0);
    // An empty group name is ignored, so the old one returns with the refresh.
    if (IsGroupItemData(data)) {
        if (!text.isEmpty())
            groups[group].name = text;
    } else if (IsTaskItemData(data)) {
        // A negative result means that the new text was refused.
        if (RenameTaskInGroup(groups[group], TaskIdOf(data), text) < 0)
            QApplication::beep();
    }
    // The items show the project again (an empty or refused text included).
    QMetaObject::invokeMethod(
        this, [this] { Refresh(); }, Qt::QueuedConnection);
}

// Loads the full menu and deletes what does not fit the caret and the selection. The result is
// null without a tree, an open project or a loaded menu, and the caller then shows nothing.
std::unique_ptr<CContextMenu> CProcessBar::MakeContextMenu() const {
    CProjectManager& manager = GetProjectManager();
    if (!tree_ || !manager.IsProjectOpen())
        return nullptr;
    auto menu = std::make_unique<CContextMenu>(IDR_PROCESS_MENU);
    if (!menu->IsLoaded())
        return nullptr;
    QTreeWidgetItem* caret = tree_->currentItem();
    const int32_t data = DataOf(caret);
    const int group = caret ? GroupByteOf(data) : -1;
    int state = 2, file = -1, line = -1;
    // The same test as in ShowSourceLine: a task counts as active only with a known position and a
    // state of 0 or 1.
    const bool activeTask =
        caret && IsTaskItemData(data) && GetDebuger().GetTaskPosition(TaskIdOf(data), state, file, line) && state <= 1;
    const bool groupItem = caret && IsGroupItemData(data);
    bool userTask = caret && IsTaskItemData(data) && IsUserGroupByte(group);
    // One fitting task anywhere in the selection is enough, because RemoveTasks works on the
    // selection and skips the rest.
    for (QTreeWidgetItem* item : tree_->selectedItems())
        userTask = userTask || (IsTaskItemData(DataOf(item)) && IsUserGroupByte(GroupByteOf(DataOf(item))));
    if (activeTask || (caret && IsPositionItemData(data)))
        menu->SetDefaultItem(ID_PROCESS_SHOW_SOURCE);
    else
        menu->DeleteItem(ID_PROCESS_SHOW_SOURCE);
    if (!activeTask)
        menu->DeleteItem(ID_CALL_STACK_REQUEST);
    if (!userTask)
        menu->DeleteItem(ID_PROCESS_REMOVE_TASKS);
    // Matches ActivateCaretGroup, which acts on the running group and on user groups only.
    if (!groupItem || !(group == kRunningGroupByte || IsUserGroupByte(group)))
        menu->DeleteItem(ID_PROCESS_ACTIVATE_GROUP);
    if (!groupItem || !IsUserGroupByte(group))
        menu->DeleteItem(ID_PROCESS_REMOVE_GROUP);
    if (!groupItem)
        menu->DeleteItem(ID_PROCESS_NEW_GROUP);
    // Looked up after the deletions above, since each of them can shift the positions in the menu.
    const int insertAt = menu->FindSubMenuPos(0);
    const QList<UserTaskGroup>& groups = manager.Project().TaskGroups();
    if (insertAt >= 0) {
        // Without a group to receive tasks, or without tasks to give, the whole submenu goes.
        if (groups.isEmpty() || GetSelectedTaskIds().isEmpty()) {
            menu->DeleteItem(insertAt, MF_BYPOSITION);
        } else {
            QMenu* submenu = menu->GetSubMenu(insertAt);
            submenu->clear();
            for (int g = 0; g < groups.size() && g < kInsertTaskGroups; ++g) {
                QAction* action = submenu->addAction(groups[g].name);
                // The group's index is carried in the command number: group 2 becomes
                // ID_INSERT_TASKS_FIRST + 2, and OnCommand subtracts the base again.
                CommandManager::SetCommandOf(action, ID_INSERT_TASKS_FIRST + g);
            }
        }
    }
    return menu;
}

void CProcessBar::ShowContextMenu(int x, int y) {
    std::unique_ptr<CContextMenu> menu = MakeContextMenu();
    if (menu)
        menu->Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, this);
}

// True means the number belongs to this pane, even if the command found nothing to do.
bool CProcessBar::OnCommand(int id) {
    if (id >= ID_INSERT_TASKS_FIRST && id < ID_INSERT_TASKS_FIRST + kInsertTaskGroups) {
        AddTasksToGroup(id - ID_INSERT_TASKS_FIRST, GetSelectedTaskIds());
        return true;
    }
    switch (id) {
    case ID_PROCESS_NEW_GROUP: NewGroup(); return true;
    case ID_PROCESS_REMOVE_GROUP: RemoveGroup(); return true;
    case ID_PROCESS_ACTIVATE_GROUP: ActivateCaretGroup(); return true;
    case ID_PROCESS_REMOVE_TASKS: RemoveTasks(); return true;
    case ID_PROCESS_SHOW_SOURCE: ShowSourceLine(); return true;
    default: return false;
    }
}

void CProcessBar::SetDropTarget(QTreeWidgetItem* target) { MarkDropTarget(dropTarget_, target, palette()); }

// Ends a drag for both the release of the button and Escape. Clearing pressed_ keeps further
// movement with the button still held from starting a new drag.
void CProcessBar::EndDrag() {
    SetDropTarget(nullptr);
    dragged_.clear();
    pressed_ = false;
    if (tree_->viewport()->mouseGrabber() == tree_->viewport())
        tree_->viewport()->releaseMouse();
}

// Follows a drag through press, move and release. The return value tells the event filter whether
// the tree is kept from seeing the event.
bool CProcessBar::HandleMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is only noted and still reaches the tree, so the tree has updated its
        // selection before a drag reads it.
        pressed_ = mouse->button() == Qt::LeftButton && tree_->itemAt(at);
        pressPoint_ = at;
        return false;
    case QEvent::MouseMove: {
        if (!pressed_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        if (!IsDragging()) {
            // The distance is the sum of both axes: with a start distance of 10, moving 6 across
            // and 5 down makes 11 and begins the drag.
            if ((at - pressPoint_).manhattanLength() < QApplication::startDragDistance() ||
                !GetProjectManager().IsProjectOpen())
                return false;
            // The ids are fixed when the drag starts, so later changes in the tree do not alter
            // what is dropped.
            dragged_ = GetSelectedTaskIds();
            // With nothing to drag, the attempt is given up until the next press.
            if (dragged_.isEmpty()) {
                pressed_ = false;
                return false;
            }
        }
        // Only a user group takes the tasks.
        QTreeWidgetItem* over = tree_->itemAt(at);
        const int32_t data = DataOf(over);
        SetDropTarget(over && IsGroupItemData(data) && IsUserGroupByte(GroupByteOf(data)) ? over : nullptr);
        // Consumed, so the tree does not change its selection while tasks are dragged over it.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!IsDragging()) {
            pressed_ = false;
            return false;
        }
        // Group and ids are read before EndDrag, which clears both. The tasks are added last,
        // because that can rebuild the tree.
        const int group = dropTarget_ ? GroupByteOf(DataOf(dropTarget_)) : -1;
        const QList<int32_t> ids = dragged_;
        EndDrag();
        if (group >= 0)
            AddTasksToGroup(group, ids);
        return true;
    }
    default: return false;
    }
}

// Mouse events matter at the viewport and keys at the tree. What is not handled here goes on to
// the base class.
bool CProcessBar::eventFilter(QObject* watched, QEvent* event) {
    if (tree_ && watched == tree_->viewport()) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) &&
            HandleMouse(event))
            return true;
    }
    // Escape is taken only during a drag; otherwise it keeps its usual meaning in the tree.
    if (watched == tree_ && event->type() == QEvent::KeyPress && IsDragging() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EndDrag();
        return true;
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return is left alone while the current item has an editor open. If the caret is on no
        // task, ShowSourceLine gives false and the tree receives the key.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !tree_->isPersistentEditorOpen(tree_->currentItem()))
            return ShowSourceLine();
        // The Menu key has no mouse position, so the menu opens at the lower left corner of the
        // current item.
        if (key->key() == Qt::Key_Menu && tree_->currentItem()) {
            const QPoint at = tree_->viewport()->mapToGlobal(tree_->visualItemRect(tree_->currentItem()).bottomLeft());
            ShowContextMenu(at.x(), at.y());
            return true;
        }
    }
    return CResizeBar::eventFilter(watched, event);
}
