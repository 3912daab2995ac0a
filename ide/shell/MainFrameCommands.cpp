// The main frame's commands: the panes and bars of the View menu, the
// Window menu, the project, build, bookmark and message-navigation commands.
// Each is enabled by its rule (CommandRules.h) over the state of the
// project, the tool runner and the output window; commands whose handlers
// the environment does not have stay unhandled, so they are disabled.
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>

#include "editors/NavigateHistory.h"
#include "editors/views/FindDialogs.h"
#include "editors/views/SourceEditView.h"
#include "platform/views/ResizeBar.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/GoToDialog.h"
#include "project/views/ProjectPanes.h"
#include "res/CommandTable.h"
#include "runtime/Analyzer.h"
#include "runtime/Debugger.h"
#include "runtime/MonitorConnection.h"
#include "shell/ChildFrame.h"
#include "shell/CommandRules.h"
#include "shell/DocumentArea.h"
#include "shell/KeyboardMap.h"
#include "shell/MainFrame.h"
#include "shell/OptionsSheet.h"
#include "shell/VelixApp.h"
#include "shell/VelixStatusBar.h"
#include "shell/WindowsDialog.h"
#include "shell/WorkspaceManager.h"

namespace {

// The commands whose handlers the frame has; the rules enable them.
bool HasHandler(int id) {
    // Listing an id here only brings it under the enabling rules in OnUpdateCommand; OnCommand
    // never consults this list. A new command therefore needs both a place here and a branch in
    // one of the functions that run commands, or it shows as available and does nothing.
    switch (id) {
    case ID_APP_EXIT:
    case ID_VIEW_OUTPUT:
    case ID_VIEW_FULL_SCREEN:
    case ID_WINDOW_CLOSE_ALL:
    case ID_WINDOW_CLOSE_OTHERS:
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_TILE_VERT:
    case ID_WINDOW_PREVIOUS_GROUP:
    case ID_WINDOW_NEXT_GROUP:
    case ID_WINDOWS_DIALOG:
    case ID_NAVIGATE_BACKWARD:
    case ID_NAVIGATE_FORWARD:
    case ID_NEXT_BOOKMARK:
    case ID_PREVIOUS_BOOKMARK:
    case ID_CLEAR_BOOKMARKS:
    case ID_NEXT_ERROR:
    case ID_PREVIOUS_ERROR:
    case ID_ERROR_DEPENDENCE:
    case ID_PROJECT_NEW:
    case ID_POPUP_NEW_PROJECT:
    case ID_PROJECT_OPEN:
    case ID_POPUP_OPEN_PROJECT:
    case ID_PROJECT_CLOSE:
    case ID_POPUP_CLOSE_PROJECT:
    case ID_PROJECT_ADD_NEW:
    case ID_PROJECT_ADD_FILES:
    case ID_POPUP_ADD_FILES:
    case ID_POPUP_NEW_FOLDER:
    case ID_POPUP_OPEN:
    case ID_POPUP_COMPILE:
    case ID_POPUP_OPEN_OUTPUT:
    case ID_POPUP_PROPERTIES:
    case ID_POPUP_REMOVE:
    case ID_BUILD_CONFIGURE:
    case ID_POPUP_CONFIGURE:
    case ID_BUILD_REBUILD_ALL:
    case ID_BUILD_CLEAN:
    case ID_BUILD_STOP:
    case ID_CONNECT:
    case ID_DISCONNECT:
    case ID_CONNECTION_PROPERTIES:
    case ID_WORKING_DIRECTORY:
    case ID_DEBUG_GO:
    case ID_DEBUG_STEP_OVER:
    case ID_DEBUG_STEP_INTO:
    case ID_DEBUG_STEP_OUT:
    case ID_DEBUG_BREAK:
    case ID_DEBUG_STOP:
    case ID_PROGRAM_STATUS:
    case ID_PROCESS_GO:
    case ID_PROCESS_STEP_OVER:
    case ID_PROCESS_STEP_INTO:
    case ID_PROCESS_STEP_OUT:
    case ID_FIND_IN_FILES:
    case ID_GO_TO:
    case ID_FILE_OPTIONS:
    case ID_KEYBOARD_MAP:
    case ID_PROJECT_SETTINGS:
    case ID_POPUP_SETTINGS:
    case ID_PROJECT_CONFIGURATIONS:
    case ID_REMOVE_ALL_BREAKPOINTS:
    case ID_EDIT_BREAKPOINTS:
    case ID_QUICK_WATCH:
    case ID_CALL_STACK_REQUEST:
    case ID_START_PERFORMANCE:
    case ID_VIEW_TRACE:
    case ID_START_CORRECTNESS:
    case ID_ERRORS_REPORT:
    case ID_FULL_ERRORS_TABLE:
    case ID_BUILD_JUMP_INFO:
    case ID_STOP_SESSION: return true;
    default:
        // These two groups are tested as inclusive ranges, so every number between the ends counts
        // as handled. RunDebugCommand sends the same two ranges to the process pane, and the
        // bounds in both places have to stay equal.
        return (id >= ID_PROCESS_NEW_GROUP && id <= ID_PROCESS_SHOW_SOURCE) ||
               (id >= ID_INSERT_TASKS_FIRST && id <= ID_INSERT_TASKS_LAST);
    }
}

}  // namespace

// Gathers a fresh snapshot from the managers, the runner and the document area at each call and
// keeps nothing between calls, so the rules see the state of the moment. The rules themselves read
// only this structure, which keeps them free of windows and managers.
CommandRuleState CMainFrame::GetCommandRuleState() const {
    CommandRuleState state;
    const CProjectManager& manager = GetProjectManager();
    CToolRunner& runner = GetToolRunner();
    const COutputWindowManager& output = GetOutputWindowManager();
    const CNavigateHistory& history = GetNavigateHistory();
    state.projectOpen = manager.IsProjectOpen();
    state.entryCount = manager.Project().GetEntryCount();
    state.job = runner.GetJobKind();
    // Fills the four debugger fields: debugSession, pending, callStackPending and
    // processSelection. They are worked out beside the debugger's commands because they need the
    // concrete types of the process and call stack panes.
    FillDebugRuleState(state);
    state.analyzerSession = GetAnalyzer().IsInSession();
    state.bookmarkCount = static_cast<int>(manager.Project().Bookmarks().size());
    state.outputHasMessages = output.HasPoints();
    state.canGoToDependence = output.CanGoToDependence();
    state.backCount = history.GetBackCount();
    state.forwardCount = history.GetForwardCount();
    const CWorkspaceManager& workspace = GetWorkspaceManager();
    state.recentFileCount = static_cast<int>(workspace.GetRecentFiles().size());
    state.recentProjectCount = static_cast<int>(workspace.GetRecentProjects().size());
    // A variables pane that has not been created counts as not visible, so the snapshot can be
    // taken without it.
    state.variablesPaneVisible = variablesBar_ && variablesBar_->isVisible();
    const CMonitorConnection& connection = GetMonitorConnection();
    state.connected = connection.IsConnected();
    state.listenState = connection.GetListenState();
    state.localConnection = connection.Options().localConnection != 0;
    state.tabbedDocuments = mdiArea_->IsTabbed();
    state.documentWindows = static_cast<int>(mdiArea_->subWindowList().size());
    // The flags here have to match those OnCommand passes on: true means horizontal for
    // CanNewGroup and NewGroup, and true means the next group for CanMoveToGroup and MoveToGroup.
    // Reversing one side would enable a command by the rule of its opposite.
    state.canNewHorizontalGroup = mdiArea_->CanNewGroup(true);
    state.canNewVerticalGroup = mdiArea_->CanNewGroup(false);
    state.hasPreviousGroup = mdiArea_->CanMoveToGroup(false);
    state.hasNextGroup = mdiArea_->CanMoveToGroup(true);
    return state;
}

// The single table from View commands to dockable panes. OnCommand uses it to toggle and
// OnUpdateCommand to set the check mark, so a pane added here gets both; a null result means the
// id is no pane command and the callers go on.
CResizeBar* CMainFrame::PaneOfCommand(int id) const {
    switch (id) {
    case ID_VIEW_PROJECT_BAR: return projectBar_;
    case ID_VIEW_PARTS: return partsBar_;
    case ID_VIEW_VARIABLES: return variablesBar_;
    case ID_VIEW_PROCESS_BAR: return processBar_;
    case ID_VIEW_CALL_STACK: return callStackBar_;
    default: return nullptr;
    }
}

// Runs the project, build, bookmark and message commands and returns true for every id it knows,
// even when a condition keeps the work from starting. False means only that the id belongs to
// someone else, and OnCommand then tries the debugger.
bool CMainFrame::RunProjectCommand(int id) {
    CProjectManager& manager = GetProjectManager();
    CToolRunner& runner = GetToolRunner();
    // The session is asked through the tool runner's hook, which ConnectDebugger fills in. While
    // the hook is empty the test stops at its first half and the answer is that no debug session
    // is running.
    const bool debugging = runner.GetHooks().debuggerInSession && runner.GetHooks().debuggerInSession();
    switch (id) {
    case ID_NEXT_BOOKMARK: manager.NextBookmark(); return true;
    case ID_PREVIOUS_BOOKMARK: manager.PreviousBookmark(); return true;
    case ID_CLEAR_BOOKMARKS: manager.ClearAllBookmarks(); return true;
    case ID_NEXT_ERROR: GetOutputWindowManager().NextMessage(); return true;
    case ID_PREVIOUS_ERROR: GetOutputWindowManager().PreviousMessage(); return true;
    case ID_ERROR_DEPENDENCE: GetOutputWindowManager().GoToDependence(); return true;
    case ID_PROJECT_NEW:
    case ID_POPUP_NEW_PROJECT: manager.NewProject(); return true;
    case ID_PROJECT_OPEN:
    case ID_POPUP_OPEN_PROJECT: manager.OnOpenProject(); return true;
    case ID_PROJECT_CLOSE:
    case ID_POPUP_CLOSE_PROJECT: manager.CloseProject(); return true;
    case ID_PROJECT_ADD_NEW: manager.AddNewFile(); return true;
    case ID_PROJECT_SETTINGS:
    case ID_POPUP_SETTINGS: manager.OnProjectSettings(); return true;
    case ID_PROJECT_CONFIGURATIONS: manager.OnConfigurations(); return true;
    case ID_PROJECT_ADD_FILES:
    case ID_POPUP_ADD_FILES: projectBar_->AddFiles(); return true;
    case ID_POPUP_NEW_FOLDER: projectBar_->NewFolder(); return true;
    case ID_POPUP_OPEN: GetWorkspaceManager().OpenSelected(); return true;
    case ID_POPUP_OPEN_OUTPUT: GetWorkspaceManager().OpenSelectedOutput(); return true;
    case ID_POPUP_PROPERTIES: GetWorkspaceManager().ShowSelectedProperties(); return true;
    case ID_POPUP_COMPILE: runner.OnCompileFile(); return true;
    case ID_POPUP_REMOVE: projectBar_->RemoveSelected(); return true;
    case ID_BUILD_CONFIGURE:
    case ID_POPUP_CONFIGURE:
        // The conditions are tested again here and not left to the menu's enabled state alone.
        // When they fail the command still counts as handled, so it does not travel on to the
        // workspace or the active document.
        if (runner.CanBuild() && !debugging)
            runner.StartConfigure();
        return true;
    case ID_BUILD_REBUILD_ALL:
        if (!debugging)
            runner.RebuildAll();
        return true;
    case ID_BUILD_CLEAN:
        if (runner.CanBuild() && !debugging)
            runner.Clean();
        return true;
    case ID_BUILD_STOP: runner.StopBuild(); return true;
    default: return false;
    }
}

// Either suggestion may be an empty string: the word when no simple view is active, the folder
// when no project is open.
void CMainFrame::FindInFiles() {
    // The word at the caret of the active view and the project's folder
    // are offered first.
    const CSimpleView* view = GetActiveSimpleView();
    const CProjectManager& manager = GetProjectManager();
    // absolutePath drops the file name, so a project file /work/demo/main.prj offers /work/demo as
    // the folder to search.
    const QString folder = manager.IsProjectOpen() ? QFileInfo(manager.GetProjectFilePath()).absolutePath() : QString();
    RunFindInFilesCommand(this, view ? view->GetSelectedWord() : QString(), folder);
}

void CMainFrame::GoTo() {
    // The dialog reaches the debugger only through these three callbacks. Each looks the debugger
    // up when it is called, so the dialog sees the session as it is then, not as it was when the
    // dialog opened.
    GoToDebugger debugger;
    debugger.inSession = [] { return GetDebuger().IsInSession(); };
    // The position comes back through the three reference parameters, and the returned value is
    // passed on unchanged from the debugger.
    debugger.taskPosition = [](int task, int& state, int& entry, int& line) {
        return GetDebuger().GetTaskPosition(task, state, entry, line);
    };
    debugger.removeAllBreakpoints = [] { GetDebuger().RemoveAllBreakpoints(); };
    // The dialog is declared after the callbacks and so is destroyed before them; exec keeps both
    // alive until the user closes it.
    CGoToDialog dialog(GetActiveSimpleView(), debugger, this);
    dialog.exec();
}

// Offers the command to one handler after another and stops at the first that returns true: panes,
// bars, the frame's own commands, then project, debugger, analyzer, monitor, workspace and at last
// the active document window. An id that two handlers know goes to the earlier one, so the order
// is part of the behaviour.
bool CMainFrame::OnCommand(int id) {
    if (CResizeBar* pane = PaneOfCommand(id)) {
        // A pane in view is hidden; one hidden or behind another's tab is
        // brought into view with the keyboard.
        if (pane->IsShown())
            pane->hide();
        else
            pane->ShowPane();
        return true;
    }
    // The casts give the branches one common type, since the conditional operator cannot join
    // pointers to unrelated bar classes by itself. Any other id leaves the pointer null and falls
    // through to the switch.
    QWidget* bar = id == ID_VIEW_TOOLBAR        ? static_cast<QWidget*>(standardBar_)
                   : id == ID_VIEW_STATUS_BAR   ? static_cast<QWidget*>(statusBar_)
                   : id == ID_VIEW_NAVIGATE_BAR ? static_cast<QWidget*>(navigateBar_)
                                                : nullptr;
    if (bar) {
        bar->setVisible(!bar->isVisible());
        return true;
    }
    switch (id) {
    case ID_APP_EXIT: close(); return true;
    case ID_VIEW_OUTPUT: GetOutputWindowManager().ShowOutputView(); return true;
    case ID_VIEW_FULL_SCREEN: ToggleFullScreen(); return true;
    case ID_WINDOW_CLOSE_ALL: mdiArea_->closeAllSubWindows(); return true;
    case ID_WINDOW_CLOSE_OTHERS:
        // subWindowList returns a copy of the list, so closing windows inside the loop does not
        // disturb the iteration. Each window gets an ordinary close request, which it can refuse.
        for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
            if (window != mdiArea_->activeSubWindow())
                window->close();
        }
        return true;
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_TILE_VERT:
        // With tabs the command makes a new tab group for the active tab.
        if (mdiArea_->IsTabbed())
            mdiArea_->NewGroup(id == ID_WINDOW_TILE_HORZ);
        else if (id == ID_WINDOW_TILE_HORZ)
            mdiArea_->TileHorizontally();
        else
            mdiArea_->TileVertically();
        return true;
    case ID_WINDOW_PREVIOUS_GROUP:
    // Both commands share one call; the comparison yields true for the next group and false for
    // the previous one.
    case ID_WINDOW_NEXT_GROUP: mdiArea_->MoveToGroup(id == ID_WINDOW_NEXT_GROUP); return true;
    case ID_WINDOWS_DIALOG: {
        CWindowsDialog dialog(*mdiArea_, this);
        dialog.exec();
        return true;
    }
    case ID_NAVIGATE_BACKWARD: GetNavigateHistory().GoBack(); return true;
    case ID_NAVIGATE_FORWARD: GetNavigateHistory().GoForward(); return true;
    case ID_FIND_IN_FILES: FindInFiles(); return true;
    case ID_GO_TO: GoTo(); return true;
    case ID_FILE_OPTIONS: {
        // OK applies the options.
        COptionsSheet sheet(app_.IsDevelopmentMode(), this);
        sheet.exec();
        return true;
    }
    case ID_KEYBOARD_MAP: {
        CKeybMap map(app_.IsDevelopmentMode(), this);
        map.exec();
        return true;
    }
    default: break;
    }
    // The debugger first: in a debug session it takes some connection commands.
    if (RunProjectCommand(id) || RunDebugCommand(id) || RunAnalyzerCommand(id) || RunMonitorCommand(id))
        return true;
    // The recent files and projects, File Open and Save All.
    if (GetWorkspaceManager().OnCommand(id))
        return true;
    // Then the active document window.
    CChildFrame* child = GetActiveChild();
    // The last stop: without an active child window, or when the child does not know the id
    // either, the result is false and the command stays unhandled.
    return child && child->OnCommand(id);
}

// Mirrors OnCommand for the look of a command: it fills in the check mark or the enabled flag and
// returns true once some handler has answered. Handlers that return false are expected to have
// left the state for the next one.
bool CMainFrame::OnUpdateCommand(int id, CommandState& state) {
    if (CResizeBar* pane = PaneOfCommand(id)) {
        state.check = pane->IsShown() ? 1 : 0;
        return true;
    }
    // These commands only get a check mark; their enabled flag stays as the caller set it, because
    // the function returns before any rule is asked.
    switch (id) {
    case ID_VIEW_TOOLBAR: state.check = standardBar_->isVisible() ? 1 : 0; return true;
    case ID_VIEW_STATUS_BAR: state.check = statusBar_->isVisible() ? 1 : 0; return true;
    case ID_VIEW_NAVIGATE_BAR: state.check = navigateBar_->isVisible() ? 1 : 0; return true;
    case ID_VIEW_FULL_SCREEN: state.check = isFullScreen() ? 1 : 0; return true;
    default: break;
    }
    // Both are asked before the general rules, so an id that one of them answers never reaches
    // IsMainCommandEnabled, even if HasHandler lists it.
    if (UpdateDebugCommand(id, state) || UpdateMonitorCommand(id, state))
        return true;
    if (HasHandler(id)) {
        // The rule returns an optional value. A command that has a handler but no rule of its own
        // gives an empty one and is enabled. The state is collected anew for each command asked
        // about, so anything added to GetCommandRuleState should stay cheap.
        state.enabled = IsMainCommandEnabled(id, GetCommandRuleState()).value_or(true);
        return true;
    }
    if (GetWorkspaceManager().OnUpdateCommand(id, state))
        return true;
    CChildFrame* child = GetActiveChild();
    return child && child->OnUpdateCommand(id, state);
}
