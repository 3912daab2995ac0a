#pragma once
// Commands without windows: the catalogue of command numbers, the
// state an update handler gives a command, and the interface of everything
// that handles commands (views, the frame, the application, dialogs and
// controls). The actions, menus and the routing between targets live in
// platform/views/CommandManager.h.
#include <QString>

#include "res/CommandTable.h"

// What an update handler says about one command.
struct CommandState {
    bool enabled = true;
    // -1: the command shows no check mark; 0 unchecked; 1 checked.
    int check = -1;
    // A new menu text; empty keeps the text the command has.
    QString text;
    // Why the command cannot run now, shown as its tooltip (in menus too);
    // empty gives the command its own tooltip.
    QString tooltip;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Runs the command; false when this target does not handle it, so that
    // the next target is asked.
    virtual bool OnCommand(int id) = 0;
    // Fills in the state of a command this target handles and returns true;
    // false when it does not handle it (the state is then left alone).
    virtual bool OnUpdateCommand(int id, CommandState& state) = 0;
};

// The prompt (status-bar text) and the tooltip of a command: the string of
// its number is the prompt, "\n", and the tooltip.
QString GetCommandPrompt(int id);
QString GetCommandTooltip(int id);
