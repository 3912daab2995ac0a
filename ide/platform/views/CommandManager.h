#pragma once
// Command routing: one QAction per command number, the update pass that asks
// the handlers whether each action is enabled and checked, and the route a
// command takes to its handler. A command goes first to the widget with the
// keyboard focus and its ancestors within their window (a control with an
// in-place editor, a dialog), then to the active view, the frame and the
// application; the first target that handles it ends the route. A command no
// target handles is disabled.
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

#include "platform/Commands.h"
#include "platform/Resources.h"

class QAction;
class QMenu;
class QWidget;

class CommandManager : public QObject {
    Q_OBJECT

public:
    explicit CommandManager(QObject* parent = nullptr);
    ~CommandManager() override;

    // The action of a command, made on first use: its status tip is the
    // command's prompt, its tooltip the command's tooltip, its data the number.
    QAction* Action(int id);
    // The action of a command if it has been made; null otherwise.
    QAction* FindAction(int id) const;

    // The targets after the focus chain; any of them may be missing.
    void SetActiveViewProvider(std::function<CommandTarget*()> provider);
    void SetFrameTarget(CommandTarget* target);
    void SetApplicationTarget(CommandTarget* target);

    // The targets a command from `origin` passes, in order: the focus chain
    // of origin's window (origin itself when it holds no focus widget), then
    // the active view, the frame and the application, each once.
    QList<CommandTarget*> Route(QWidget* origin = nullptr) const;
    // Asks the route for the command's state; a command nobody handles is
    // disabled.
    CommandState QueryState(int id, QWidget* origin = nullptr) const;
    // Runs the command on the first target of the route that handles it.
    // An exception from the handler is reported in the output window and
    // counts as handled. False when no target handles the command.
    bool Execute(int id, QWidget* origin = nullptr);

    // The update pass: every action gets the state its route gives it.
    void UpdateActions();
    // Brings the items of a menu up to date before it is shown, asking the
    // route from `origin` (the menu's owner).
    void UpdateMenu(QMenu* menu, QWidget* origin);
    // When on, the update pass runs each time the event loop goes idle.
    void SetUpdateOnIdle(bool on);

    // A menu from menu data. Command items use the command's action when it
    // has no menu text yet or the same one; an item with another text gets an
    // action of its own that runs the command and follows the shared
    // action's state. Items run their commands from `origin` when given, and
    // are brought up to date each time the menu opens.
    QMenu* BuildMenu(const QList<MenuNode>& items, const QString& title, QWidget* parent, QWidget* origin = nullptr);
    // The command number of a menu action, 0 for actions that are no command.
    static int CommandOf(const QAction* action);
    // Makes an action of a menu of its own run and update as that command.
    static void SetCommandOf(QAction* action, int id);
    // Keeps the enabled and checked state the menu gave an item from updates.
    static void SetFixedState(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* MenuAction(int id, const QString& text, QMenu* menu, QWidget* origin);
    void ApplyState(QAction* action, const CommandState& state);
    void OnIdle();

    QHash<int, QAction*> actions_;
    std::function<CommandTarget*()> activeView_;
    CommandTarget* frame_ = nullptr;
    CommandTarget* application_ = nullptr;
    QMetaObject::Connection idleConnection_;
    bool updating_ = false;
};

// The program's command manager, made on first use (owned by the
// application object, so it goes with it).
CommandManager& GetCommandManager();
