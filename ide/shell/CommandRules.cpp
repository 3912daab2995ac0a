/*
 * Answers whether a command is enabled, from a state snapshot that it reads without changing.
 * Conditions shared by several commands are worked out first, then number ranges are tested, then
 * single numbers in a switch. The first match decides, so a number that falls in a range does not
 * reach the switch. False means a known command that is off, while an empty result means that no
 * rule here covers the number.
 */
#include "shell/CommandRules.h"
#include "res/CommandTable.h"

namespace {

// Both ends belong to the range: with first 10 and last 12, the ids 10, 11 and 12 match and 13
// does not.
bool InRange(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

std::optional<bool> IsMainCommandEnabled(int id, const CommandRuleState& s) {
    const bool idle = s.job == kJobIdle;
    // The entry count includes the project file, so a count of 1 is a project without anything to
    // build and 2 is the smallest that passes.
    const bool canBuild = s.projectOpen && s.entryCount > 1 && idle;
    // Connecting asks for state 0 and listening for state 1; another value would turn off both.
    const bool listening = s.listenState == 1;
    // One command at a time goes to the debugger: an unanswered one blocks the next. A running job
    // blocks too, unless it is the debugger's own.
    const bool canSendDebugCommand = s.projectOpen && s.entryCount > 1 && !s.pending && (idle || IsDebuggerJob(s.job));
    // Needs no open project, unlike the two conditions for building and debugging.
    const bool canStartAnalyzer = !s.pending && !listening && (idle || IsAnalyzerJob(s.job));

    if (InRange(id, ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST))
        return s.recentFileCount > 0;
    // A recent project waits for the running job to end, as the commands that open a project do
    // below; a recent file does not.
    if (InRange(id, ID_PROJECT_MRU_FIRST, ID_PROJECT_MRU_LAST))
        return idle && s.recentProjectCount > 0;
    if (InRange(id, ID_DEBUG_GO, ID_DEBUG_STEP_OUT))
        return canSendDebugCommand;
    // The same condition as for the whole program, plus a selection that names the target.
    if (InRange(id, ID_PROCESS_GO, ID_PROCESS_STEP_OUT))
        return canSendDebugCommand && s.processSelection;
    if (InRange(id, ID_ACTIVE_GROUP_RUNNING, ID_ACTIVE_GROUP_LAST))
        return s.projectOpen;
    if (InRange(id, ID_INSERT_TASKS_FIRST, ID_INSERT_TASKS_LAST) ||
        InRange(id, ID_PROCESS_NEW_GROUP, ID_PROCESS_SHOW_SOURCE))
        return true;

    switch (id) {
    // Always enabled.
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE_ALL:
    case ID_APP_ABOUT:
    case ID_FILE_PRINT_SETUP:
    case ID_APP_EXIT:
    case ID_FILE_OPTIONS:
    case ID_VIEW_PROJECT_BAR:  // the panes and bars of the View menu
    case ID_VIEW_PARTS:
    case ID_VIEW_VARIABLES:
    case ID_VIEW_PROCESS_BAR:
    case ID_VIEW_OUTPUT:
    case ID_VIEW_FULL_SCREEN:
    case ID_VIEW_NAVIGATE_BAR:
    case ID_VIEW_CALL_STACK:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_WINDOW_CLOSE_ALL:  // the Window menu
    case ID_WINDOWS_DIALOG:
    case ID_KEYBOARD_MAP:
    case ID_FIND_IN_FILES:
    case ID_GO_TO:
    case ID_REMOVE_ALL_BREAKPOINTS:
    case ID_POPUP_OPEN:
    case ID_POPUP_OPEN_OUTPUT:
    case ID_POPUP_PROPERTIES:
    case ID_LOCAL_CONNECTION:
    case ID_DROP_COPY_HERE:  // the source view's drag-and-drop popup
    case ID_DROP_MOVE_HERE:
    case ID_DROP_CANCEL: return true;

    // The status-bar panes the active source view enables and fills.
    case ID_INDICATOR_OVR:
    case ID_INDICATOR_ENCODING:
    case ID_INDICATOR_CARET:
    case ID_INDICATOR_COLUMN: return false;

    case ID_EDIT_BREAKPOINTS:
    case ID_PROJECT_SETTINGS:
    case ID_POPUP_SETTINGS:
    case ID_PROJECT_CONFIGURATIONS:
    case ID_POPUP_NEW_FOLDER: return s.projectOpen;
    // Tiling arranges overlapping windows; with tabs the same commands make a
    // new tab group, where the active tab's place allows one.
    case ID_WINDOW_TILE_HORZ: return s.tabbedDocuments ? s.canNewHorizontalGroup : s.documentWindows > 0;
    case ID_WINDOW_TILE_VERT: return s.tabbedDocuments ? s.canNewVerticalGroup : s.documentWindows > 0;
    case ID_WINDOW_PREVIOUS_GROUP: return s.tabbedDocuments && s.hasPreviousGroup;
    case ID_WINDOW_NEXT_GROUP: return s.tabbedDocuments && s.hasNextGroup;
    // With a single window there is no other one to close.
    case ID_WINDOW_CLOSE_OTHERS: return s.documentWindows > 1;

    case ID_NEXT_BOOKMARK:
    case ID_PREVIOUS_BOOKMARK:
    case ID_CLEAR_BOOKMARKS: return s.projectOpen && s.bookmarkCount > 0;
    case ID_NEXT_ERROR:
    case ID_PREVIOUS_ERROR: return s.outputHasMessages;
    case ID_ERROR_DEPENDENCE: return s.canGoToDependence;
    case ID_NAVIGATE_BACKWARD: return s.backCount > 0;
    case ID_NAVIGATE_FORWARD: return s.forwardCount > 0;

    case ID_PROJECT_NEW:
    case ID_POPUP_NEW_PROJECT:
    case ID_PROJECT_OPEN:
    case ID_POPUP_OPEN_PROJECT: return idle;
    case ID_PROJECT_CLOSE:
    case ID_POPUP_CLOSE_PROJECT:
    case ID_PROJECT_ADD_NEW:
    case ID_PROJECT_ADD_FILES:
    case ID_POPUP_ADD_FILES: return s.projectOpen && idle;
    case ID_POPUP_COMPILE:
    case ID_POPUP_REMOVE:
    case ID_BUILD_CONFIGURE:
    case ID_POPUP_CONFIGURE:
    case ID_BUILD_REBUILD_ALL: return canBuild && !s.debugSession;
    // Cleaning does not look at the entry count, so a project with a count of 1 can be cleaned but
    // not rebuilt.
    case ID_BUILD_CLEAN: return s.projectOpen && idle && !s.debugSession;
    case ID_BUILD_STOP: return IsBuildJob(s.job);

    // The reverse of the go and step commands: breaking in makes sense while an answer is still
    // outstanding.
    case ID_DEBUG_BREAK: return s.debugSession && s.pending;
    // Available while listening too, before a connection exists. An analyzer session is ended by
    // ID_STOP_SESSION instead.
    case ID_DEBUG_STOP: return !s.analyzerSession && (s.connected || listening);
    case ID_PROGRAM_STATUS: return s.debugSession;
    case ID_QUICK_WATCH: return s.debugSession && !s.pending && s.variablesPaneVisible;
    // Looks at its own pending flag, so an unanswered debugger command does not block the request.
    case ID_CALL_STACK_REQUEST: return s.debugSession && !s.callStackPending;

    case ID_CONNECT: return !s.connected && s.listenState == 0;
    case ID_CONNECTION_PROPERTIES:
    case ID_DISCONNECT: return s.connected || listening;
    case ID_WORKING_DIRECTORY: return s.localConnection;
    case ID_START_PERFORMANCE:
    case ID_VIEW_TRACE:
    case ID_START_CORRECTNESS:
    case ID_ERRORS_REPORT:
    case ID_FULL_ERRORS_TABLE: return canStartAnalyzer;
    case ID_BUILD_JUMP_INFO: return s.analyzerSession;
    case ID_STOP_SESSION: return s.analyzerSession || listening;
    default: return std::nullopt;
    }
}
