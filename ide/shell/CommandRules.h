#pragma once
// When the main frame's and the application's commands are enabled: one
// rule per command number, read from a snapshot of the state of the project
// manager, the tool runner, the debugger, the monitor connection, the
// analyzer and the output window. The frame takes the snapshot at each
// update pass; the rules themselves touch nothing.
#include <cstdint>
#include <optional>

#include "project/JobKind.h"
#include "res/CommandTable.h"

struct CommandRuleState {
    bool projectOpen = false;
    int entryCount = 0;  // the project's entries, the project file included
    ToolJobKind job = kJobIdle;
    bool debugSession = false;
    // The debugger counts sent commands or variable requests without answer.
    bool pending = false;
    bool callStackPending = false;
    bool connected = false;
    int listenState = 0;
    bool analyzerSession = false;
    int bookmarkCount = 0;
    bool outputHasMessages = false;
    bool canGoToDependence = false;
    int backCount = 0;     // navigation history
    int forwardCount = 0;  // navigation history
    int recentFileCount = 0;
    int recentProjectCount = 0;
    bool variablesPaneVisible = false;
    // The process pane's selection holds a task, or its first group is selected.
    bool processSelection = false;
    bool localConnection = false;
    // The document windows: tabbed groups or overlapping windows, how many
    // there are, and the group moves the active window's place allows.
    bool tabbedDocuments = true;
    int documentWindows = 0;
    bool canNewHorizontalGroup = false;
    bool canNewVerticalGroup = false;
    bool hasPreviousGroup = false;
    bool hasNextGroup = false;
};

// Whether the command is enabled in that state; no value for a number that
// is not one of the main frame's or the application's commands.
std::optional<bool> IsMainCommandEnabled(int id, const CommandRuleState& state);
