/*
 * Ties command numbers to QActions and finds the handler of a command by walking a route of
 * targets that is built anew for each call from the current focus. Triggering an action sends its
 * number down the route until a target accepts it. State comes back the same way: the update pass
 * polls the route for the shared actions, whose change signal passes the result on to the separate
 * actions some menus own, and a menu polls again for its items as it opens. The targets are kept
 * as plain pointers, so a target must be unregistered before it is destroyed.
 */
#include "platform/views/CommandManager.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QWidget>

#include <exception>

#include "platform/UserPrompts.h"

namespace {

// Marks actions whose text came from a menu, so that a second menu with
// another text for the same command gets an action of its own.
const char* const kMenuTextProperty = "velixMenuText";
const char* const kCommandProperty = "velixCommand";
// Marks menu items whose state their menu set, which updates leave alone.
const char* const kFixedStateProperty = "velixFixedState";
// Why an action cannot run now, as its update handler said.
const char* const kReasonProperty = "velixReason";

// An unchanged reason returns early and leaves the tooltip alone. When a reason goes away, the
// command's ordinary tooltip comes back.
void ShowReason(QAction* action, const QString& reason) {
    if (action->property(kReasonProperty).toString() == reason)
        return;
    action->setProperty(kReasonProperty, reason);
    action->setToolTip(reason.isEmpty() ? GetCommandTooltip(CommandManager::CommandOf(action)) : reason);
}

}  // namespace

CommandManager::CommandManager(QObject* parent) : QObject(parent) {}

CommandManager::~CommandManager() { SetUpdateOnIdle(false); }

QAction* CommandManager::Action(int id) {
    if (QAction* existing = FindAction(id))
        return existing;
    auto* action = new QAction(this);
    action->setData(id);
    action->setProperty(kCommandProperty, id);
    action->setStatusTip(GetCommandPrompt(id));
    action->setToolTip(GetCommandTooltip(id));
    action->setText(GetCommandTooltip(id));
    // No origin is passed, so the route starts at whatever has the focus when the action is
    // triggered.
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    actions_.insert(id, action);
    return action;
}

QAction* CommandManager::FindAction(int id) const { return actions_.value(id); }

void CommandManager::SetActiveViewProvider(std::function<CommandTarget*()> provider) {
    activeView_ = std::move(provider);
}

void CommandManager::SetFrameTarget(CommandTarget* target) { frame_ = target; }
void CommandManager::SetApplicationTarget(CommandTarget* target) { application_ = target; }

QList<CommandTarget*> CommandManager::Route(QWidget* origin) const {
    QList<CommandTarget*> route;
    // Drops missing targets and keeps a repeated one at its first place, so a view found through
    // the focus chain is not asked again as the active view.
    auto add = [&route](CommandTarget* target) {
        if (target && !route.contains(target))
            route.append(target);
    };
    QWidget* start = QApplication::focusWidget();
    // The focus widget counts only if it shares origin's window; with the focus in another window
    // or nowhere, the walk starts at origin.
    if (origin && (!start || start->window() != origin->window()))
        start = origin;
    // The window itself is still added, then the walk stops, so a dialog's commands do not reach
    // the widgets of its parent window through this chain.
    for (QWidget* w = start; w; w = w->isWindow() ? nullptr : w->parentWidget())
        add(dynamic_cast<CommandTarget*>(w));
    // The owner of a context menu is asked even when the focus lies elsewhere.
    for (QWidget* w = origin; w; w = w->isWindow() ? nullptr : w->parentWidget())
        add(dynamic_cast<CommandTarget*>(w));
    add(activeView_ ? activeView_() : nullptr);
    add(frame_);
    add(application_);
    return route;
}

CommandState CommandManager::QueryState(int id, QWidget* origin) const {
    CommandState state;
    for (CommandTarget* target : Route(origin)) {
        // The same state object goes from target to target until one returns true.
        if (target->OnUpdateCommand(id, state))
            return state;
    }
    state.enabled = false;
    return state;
}

bool CommandManager::Execute(int id, QWidget* origin) {
    const QList<CommandTarget*> route = Route(origin);
    for (CommandTarget* target : route) {
        try {
            if (target->OnCommand(id))
                return true;
        } catch (const std::exception& error) {
            // One failing command must not end the program.
            AppendOutputLine(QString::fromLocal8Bit(error.what()));
            // Counting the failure as handled keeps the command from running a second time on a
            // later target.
            return true;
        }
    }
    return false;
}

void CommandManager::ApplyState(QAction* action, const CommandState& state) {
    action->setEnabled(state.enabled);
    // A negative check means no check mark at all, 0 an unchecked item and a positive value a
    // checked one.
    action->setCheckable(state.check >= 0);
    if (state.check >= 0)
        action->setChecked(state.check > 0);
    // An empty text keeps the one the action has.
    if (!state.text.isEmpty())
        action->setText(state.text);
    ShowReason(action, state.tooltip);
}

bool CommandManager::eventFilter(QObject* watched, QEvent* event) {
    // A menu shows the tooltip of an item only when it tells why the item
    // cannot run; the others' tooltips repeat their texts.
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QAction* action = menu->actionAt(help->pos());
    const QString reason = action ? action->property(kReasonProperty).toString() : QString();
    if (reason.isEmpty()) {
        QToolTip::hideText();
        // Consuming the event keeps the menu from showing its own tooltip.
        return true;
    }
    QToolTip::showText(help->globalPos(), reason, menu);
    return true;
}

void CommandManager::UpdateActions() {
    // Setting a state can send events that end in another idle call.
    if (updating_)
        return;
    updating_ = true;
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        ApplyState(it.value(), QueryState(it.key()));
    updating_ = false;
}

void CommandManager::UpdateMenu(QMenu* menu, QWidget* origin) {
    for (QAction* action : menu->actions()) {
        // An entry that opens a submenu is no command itself; its items are updated with the same
        // origin.
        if (QMenu* sub = action->menu()) {
            UpdateMenu(sub, origin);
            continue;
        }
        const int id = CommandOf(action);
        if (id != 0 && !action->property(kFixedStateProperty).toBool())
            ApplyState(action, QueryState(id, origin));
    }
}

void CommandManager::SetUpdateOnIdle(bool on) {
    // Dropping the old connection first means that switching on twice still gives one pass per
    // idle.
    disconnect(idleConnection_);
    idleConnection_ = {};
    if (!on)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (dispatcher)
        idleConnection_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CommandManager::OnIdle);
}

void CommandManager::OnIdle() { UpdateActions(); }

// An action without the property yields an invalid variant, which converts to 0.
int CommandManager::CommandOf(const QAction* action) { return action ? action->property(kCommandProperty).toInt() : 0; }

void CommandManager::SetCommandOf(QAction* action, int id) { action->setProperty(kCommandProperty, id); }

void CommandManager::SetFixedState(QAction* action) { action->setProperty(kFixedStateProperty, true); }

QAction* CommandManager::MenuAction(int id, const QString& text, QMenu* menu, QWidget* origin) {
    QAction* shared = Action(id);
    const QVariant menuText = shared->property(kMenuTextProperty);
    // The first menu without an origin sets the shared action's text. If that is "Copy", a later
    // "Copy" reuses the action, while "Copy all" gets its own.
    if (!origin && (!menuText.isValid() || menuText.toString() == text)) {
        shared->setProperty(kMenuTextProperty, text);
        shared->setText(text);
        return shared;
    }
    // Another text, or a menu whose commands start from its owner: an action
    // of the menu's own that follows the shared one.
    auto* own = new QAction(text, menu);
    // Lets UpdateMenu and CommandOf recognise the action, which is not in the table that
    // UpdateActions walks.
    own->setProperty(kCommandProperty, id);
    own->setStatusTip(shared->statusTip());
    auto follow = [own, shared] {
        own->setEnabled(shared->isEnabled());
        own->setCheckable(shared->isCheckable());
        own->setChecked(shared->isChecked());
        ShowReason(own, shared->property(kReasonProperty).toString());
    };
    // The signal reports only later changes, so the present state is copied once here.
    follow();
    // With the menu's action as context, the connection ends when the menu deletes that action.
    connect(shared, &QAction::changed, own, follow);
    // Becomes null if the owner is destroyed before the menu; the command then starts from the
    // focus.
    const QPointer<QWidget> from = origin;
    connect(own, &QAction::triggered, this, [this, id, from] { Execute(id, from); });
    return own;
}

QMenu* CommandManager::BuildMenu(const QList<MenuNode>& items, const QString& title, QWidget* parent, QWidget* origin) {
    auto* menu = new QMenu(title, parent);
    menu->installEventFilter(this);
    // As a menu opens, its items get the state their handlers give them.
    const QPointer<QWidget> from = origin;
    connect(menu, &QMenu::aboutToShow, this, [this, menu, from] { UpdateMenu(menu, from); });
    for (const MenuNode& item : items) {
        switch (item.kind) {
        case MenuNode::Command: menu->addAction(MenuAction(item.id, item.text, menu, origin)); break;
        case MenuNode::Separator: menu->addSeparator(); break;
        // The submenu has this menu as parent and is deleted with it, as addMenu takes no
        // ownership.
        case MenuNode::Popup: menu->addMenu(BuildMenu(item.items, item.text, menu, origin)); break;
        }
    }
    return menu;
}

CommandManager& GetCommandManager() {
    static QPointer<CommandManager> manager;
    // The pointer clears itself when the application object deletes the manager, so a call under a
    // new application object makes a fresh one.
    if (!manager)
        manager = new CommandManager(QCoreApplication::instance());
    return *manager;
}
