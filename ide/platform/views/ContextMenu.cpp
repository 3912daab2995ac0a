/*
 * Builds a popup menu from a menu resource, lets callers change its items by command or position,
 * and shows it as a modal popup. When the resource has no popup, menu_ stays null, and the editing
 * and tracking methods test for that before touching the menu. CommandManager ties command numbers
 * to the actions, so lookup, state update and execution all work from the same number.
 */
#include "platform/views/ContextMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "platform/Resources.h"
#include "platform/views/CommandManager.h"

namespace {

// Recurses into each popup node with the menu that addMenu returns, so nesting follows the
// resource to any depth.
void FillMenu(QMenu* menu, const QList<MenuNode>& items) {
    for (const MenuNode& item : items) {
        switch (item.kind) {
        case MenuNode::Command: CommandManager::SetCommandOf(menu->addAction(item.text), item.id); break;
        case MenuNode::Separator: menu->addSeparator(); break;
        case MenuNode::Popup: FillMenu(menu->addMenu(item.text), item.items); break;
        }
    }
}

}  // namespace

CContextMenu::CContextMenu(int menuId) {
    const QList<MenuNode> menu = LoadMenuResource(menuId);
    if (menu.isEmpty() || menu.first().kind != MenuNode::Popup)
        return;
    menu_ = std::make_unique<QMenu>();
    FillMenu(menu_.get(), menu.first().items);
}

CContextMenu::~CContextMenu() = default;

QAction* CContextMenu::MakeItem(unsigned flags, int id, const QString& text) {
    // The menu is made the parent here, and DeleteItem later uses that to tell which actions it
    // has to delete. The caller still has to place the action in the menu.
    auto* action = new QAction(text, menu_.get());
    if (flags & MF_SEPARATOR) {
        action->setSeparator(true);
        return action;
    }
    CommandManager::SetCommandOf(action, id);
    if (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) {
        // With MF_GRAYED | MF_CHECKED (0x9) the item is disabled, checkable and checked.
        action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
        action->setCheckable(flags & MF_CHECKED);
        action->setChecked(flags & MF_CHECKED);
        CommandManager::SetFixedState(action);
    }
    return action;
}

QAction* CContextMenu::FindItem(int item, unsigned flags) const {
    if (!menu_)
        return nullptr;
    const QList<QAction*> actions = menu_->actions();
    // MF_BYCOMMAND is 0 and can't be tested, so the absence of MF_BYPOSITION means a command.
    // value() gives null for a position out of range.
    if (flags & MF_BYPOSITION)
        return actions.value(item);
    for (QAction* action : actions) {
        if (CommandManager::CommandOf(action) == item)
            return action;
    }
    return nullptr;
}

bool CContextMenu::AppendItem(unsigned flags, int id, const QString& text) {
    if (!menu_)
        return false;
    menu_->addAction(MakeItem(flags, id, text));
    return true;
}

bool CContextMenu::InsertItem(int position, unsigned flags, int id, const QString& text) {
    if (!menu_)
        return false;
    QAction* before = FindItem(position, flags);
    if (!before && !(flags & MF_BYPOSITION))
        return false;  // no item with that command
    // A null `before` appends: position 7 in a menu of 3 items puts the new one last.
    menu_->insertAction(before, MakeItem(flags, id, text));
    return true;
}

bool CContextMenu::DeleteItem(int item, unsigned flags) {
    QAction* action = FindItem(item, flags);
    if (!action)
        return false;
    menu_->removeAction(action);
    // removeAction only detaches. A sub-menu's action is a child of that sub-menu, not of menu_,
    // so it isn't deleted here.
    if (action->parent() == menu_.get())
        delete action;
    return true;
}

void CContextMenu::SetDefaultItem(int id) {
    if (QAction* action = FindItem(id, MF_BYCOMMAND))
        menu_->setDefaultAction(action);
}

int CContextMenu::FindSubMenuPos(int from) const {
    if (!menu_)
        return -1;
    const QList<QAction*> actions = menu_->actions();
    for (int position = std::max(from, 0); position < actions.size(); ++position) {
        if (actions[position]->menu())
            return position;
    }
    return -1;
}

QMenu* CContextMenu::GetSubMenu(int position) const {
    QAction* action = FindItem(position, MF_BYPOSITION);
    return action ? action->menu() : nullptr;
}

int CContextMenu::GetItemCount() const { return menu_ ? int(menu_->actions().size()) : 0; }

int CContextMenu::GetItemId(int position) const { return CommandManager::CommandOf(FindItem(position, MF_BYPOSITION)); }

int CContextMenu::Track(unsigned flags, int x, int y, QWidget* owner) {
    if (!menu_)
        return 0;
    // The menu belongs to the owner's window, not to a control inside it.
    QWidget* window = owner ? owner->window() : nullptr;
    CommandManager& commands = GetCommandManager();
    commands.UpdateMenu(menu_.get(), window);
    // Blocks until the menu closes and gives null when it is dismissed without a choice.
    const QAction* chosen = menu_->exec(QPoint(x, y));
    const int id = CommandManager::CommandOf(chosen);
    if (flags & TPM_RETURNCMD)
        return id;
    if (id == 0)
        return 0;
    commands.Execute(id, window);
    return 1;
}
