// The main frame's side of the debugger: its panes (processes, watched
// variables, call stack) tied to the debugger, the debugger tied to the
// project, the tool runner and the workspace, and the Debug menu's and the
// panes' commands with their rules.
#include <QMenu>
#include <QThread>

#include "editors/views/SourceEditView.h"
#include "platform/Messages.h"
#include "platform/views/CommandManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/VelixEditView.h"
#include "res/CommandTable.h"
#include "runtime/CallStack.h"
#include "runtime/Debugger.h"
#include "runtime/MonitorConnection.h"
#include "runtime/MonitorDebuggerLink.h"
#include "runtime/WatchList.h"
#include "runtime/views/BreakpointsDlg.h"
#include "runtime/views/DebugPanes.h"
#include "runtime/views/ProcessBar.h"
#include "shell/ChildFrame.h"
#include "shell/CommandRules.h"
#include "shell/MainFrame.h"
#include "shell/SettingsFile.h"
#include "shell/VelixApp.h"
#include "shell/VelixStatusBar.h"
#include "shell/WorkspaceManager.h"

namespace {

// Upper bound on the user groups listed in an active group menu. Their commands run from
// ID_ACTIVE_GROUP_FIRST to ID_ACTIVE_GROUP_FIRST + 15, which has to stay within
// ID_ACTIVE_GROUP_LAST for RunDebugCommand to recognise them.
constexpr int kActiveGroupEntries = 16;

// Runs `work` on the frame's thread: at once there, queued from a worker.
void RunOnFrameThread(QObject* frame, std::function<void()> work) {
    if (frame->thread() == QThread::currentThread()) {
        work();
        return;
    }
    // The frame is the context of the queued call, so Qt drops the call if the frame is destroyed
    // before its event loop gets to it. The caller does not wait, hence the work must not refer to
    // the caller's local variables.
    QMetaObject::invokeMethod(frame, std::move(work), Qt::QueuedConnection);
}

// Both ends belong to the range. The callers rely on the ids of a group being numbered without
// foreign commands in between.
bool IdInRange(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

void CMainFrame::ConnectMonitor() {
    // The connection's own hooks are the monitor commands'; these are the
    // debugger's share of what a session leaves behind.
    CMonitorConnection::Hooks& hooks = GetMonitorConnection().GetHooks();
    hooks.debuggerInSession = [] { return GetDebuger().IsInSession(); };
    hooks.resetDebugger = [] { GetDebuger().Reset(); };
    hooks.resetAwaitedReplies = [] { GetDebuger().ResetAwaitedReplies(); };
    // Touches widgets and may be called from another thread, so the whole body is handed to the
    // frame's thread.
    hooks.clearPanes = [this] {
        RunOnFrameThread(this, [this] {
            static_cast<CProcessBar*>(processBar_)->Refresh();
            static_cast<CCallStackBar*>(callStackBar_)->Model().ResetCallStack();
        });
    };
    GetMonitorDebuggerLink().showStopping = [this] { statusBar_->SetConnectionIcon(IDI_CONNECTION_BUSY); };
    // From here on the debugger reaches the monitor through this link, which is why
    // ConnectDebugger makes this connection before it sets up anything else.
    GetDebuger().SetLink(&GetMonitorDebuggerLink());
}

// Needs the process, variables and call stack panes to exist, since it dereferences them at once.
// It also has to run after ConnectProject, whose fillTree hook it wraps further down.
void CMainFrame::ConnectDebugger() {
    ConnectMonitor();
    CDebuger& debugger = GetDebuger();
    // The frame holds its panes by a more general type. The static casts check nothing at run
    // time, so each member has to hold exactly the kind of pane named here.
    auto* processes = static_cast<CProcessBar*>(processBar_);
    auto* variables = static_cast<CVariablesBar*>(variablesBar_);
    auto* callStack = static_cast<CCallStackBar*>(callStackBar_);
    // The debugger is given addresses of the watch list and the call stack model that the panes
    // provide, not copies. Both objects therefore have to stay in place for as long as the
    // debugger uses them.
    debugger.SetWatchList(&variables->GetList()->Watches());
    debugger.SetCallStack(&callStack->Model());
    CVelixEditView::SetProcessPositions([] {
        std::vector<ProcessPosition> positions;
        const CDebuger& session = GetDebuger();
        if (!session.IsInSession())
            return positions;
        for (const DebugTask& task : session.GetTasks()) {
            // Only tasks in state 0 or 1 give a position, and the last member tells the two apart.
            // Three tasks in states 0, 1 and 2 yield two positions, the first with false and the
            // second with true.
            if (task.state == 0 || task.state == 1)
                positions.push_back({task.file, task.line, task.state == 1});
        }
        return positions;
    });
    CDebuger::Hooks& hooks = debugger.GetHooks();
    hooks.locateProjectSource = [](const QString& file, int& index, uint32_t checksum) {
        // The open documents are asked on the user-interface thread.
        int result = 3;
        // The lambda writes to the local result by reference and result is read straight
        // afterwards, so the call has to finish before it returns. The value 3 is what the
        // debugger gets if nothing replaces it.
        CallOnUi([&] { result = GetWorkspaceManager().LocateProjectSource(file, index, checksum); });
        return result;
    };
    hooks.saveModifiedDocuments = [](bool prompt) { return GetWorkspaceManager().SaveForJob(prompt); };
    hooks.refreshProcesses = [this, processes] { RunOnFrameThread(this, [processes] { processes->Refresh(); }); };
    hooks.selectedTaskIds = [processes] { return processes->GetSelectedTaskIds(); };
    hooks.firstGroupSelected = [processes] { return processes->IsFirstGroupSelected(); };
    hooks.hasTaskSelection = [processes] { return processes->HasTaskSelection(); };

    CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    // The same answer RunProjectCommand reads to hold back configure, rebuild and clean during a
    // debug session.
    runner.debuggerInSession = [] { return GetDebuger().IsInSession(); };
    runner.debugSession = [](ToolJobKind kind) { GetDebuger().SessionProc(kind); };

    CProjectManager::Hooks& project = GetProjectManager().GetHooks();
    // The flag changes its sense on the way: the project says whether to remove the breakpoint,
    // while the debugger is passed the opposite, so a removal arrives as false.
    project.sendBreakpoint = [](const BREAKINFO& breakpoint, bool remove) {
        GetDebuger().SendBreakpoint(breakpoint, !remove);
    };
    project.stopDebugging = [] { GetDebuger().StopDebugging(); };
    // The earlier hook is copied before it is replaced, so the project tree is still filled first
    // and the panes follow. Setting the plain hook again after this point would lose the refresh,
    // and running this function twice would nest the wrapper.
    const std::function<void()> fillTree = project.fillTree;
    project.fillTree = [fillTree, processes, variables] {
        if (fillTree)
            fillTree();
        processes->Refresh();
        // The watched expressions belong to the project that closed.
        if (!GetProjectManager().IsProjectOpen())
            variables->GetList()->Watches().Clear();
    };

    SetMessageHandler(WM_REQUEST_WATCH_VALUE, [](FrameMessage& message) {
        GetDebuger().RequestVariableValue(static_cast<int>(message.GetWParam()));
        return qintptr(0);
    });
    // A message without text is treated as an empty reply, so the model is still told that the
    // answer came. The pane is brought up on each reply when it is not visible.
    SetMessageHandler(WM_CALL_STACK, [callStack](FrameMessage& message) {
        callStack->Model().OnCallStackReply(message.GetText() ? *message.GetText() : QString());
        if (!callStack->isVisible())
            callStack->show();
        return qintptr(0);
    });
    FillActiveGroupMenus();
}

// Works on the menus present at the time of the call, so they have to be built before
// ConnectDebugger runs; a menu created later would not list the groups.
void CMainFrame::FillActiveGroupMenus() {
    // Every menu that offers "Running processes" as the active group lists
    // the user's groups below it when it opens.
    for (QList<QMenu*>& menus : menuBars_) {
        for (QMenu* top : menus) {
            // findChildren searches all levels below a top menu but does not return the top menu
            // itself, so only submenus are examined.
            for (QMenu* menu : top->findChildren<QMenu*>()) {
                const QList<QAction*> actions = menu->actions();
                if (actions.isEmpty() || CommandManager::CommandOf(actions.first()) != ID_ACTIVE_GROUP_RUNNING)
                    continue;
                // The menu is recognised by its first action, which is why the running processes
                // entry has to stay first. Capturing the raw menu pointer is sound because the
                // menu is the sender: once it is gone the signal cannot fire.
                connect(menu, &QMenu::aboutToShow, this, [menu] {
                    const QList<QAction*> items = menu->actions();
                    // Starts at 1 to keep the fixed first entry. The loop walks a copy of the
                    // action list, so removals do not shift the indexes, and the delete is needed
                    // because removeAction only detaches an action.
                    for (int k = 1; k < items.size(); ++k) {
                        menu->removeAction(items[k]);
                        delete items[k];
                    }
                    const CProjectManager& manager = GetProjectManager();
                    const QList<UserTaskGroup>& groups = manager.Project().TaskGroups();
                    // The commands are numbered by position: the group at index 2 gets
                    // ID_ACTIVE_GROUP_FIRST + 2. With 20 groups the first 16 appear, and with no
                    // project open none do.
                    for (int g = 0; manager.IsProjectOpen() && g < groups.size() && g < kActiveGroupEntries; ++g) {
                        QAction* action = menu->addAction(groups[g].name);
                        CommandManager::SetCommandOf(action, ID_ACTIVE_GROUP_FIRST + g);
                    }
                    // The actions were created a moment ago and carry no state yet, so the menu is
                    // updated only after the last one has its command.
                    GetCommandManager().UpdateMenu(menu, menu->window());
                });
            }
        }
    }
}

void CMainFrame::FillDebugRuleState(CommandRuleState& state) const {
    const CDebuger& debugger = GetDebuger();
    const auto* processes = static_cast<const CProcessBar*>(processBar_);
    const auto* callStack = static_cast<const CCallStackBar*>(callStackBar_);
    state.debugSession = debugger.IsInSession();
    state.pending = !debugger.IsIdle();
    // A requested process of 0 or more means that a call stack has been asked for and its reply is
    // still awaited; a negative number means that there is none.
    state.callStackPending = callStack && callStack->Model().GetRequestedProcess() >= 0;
    state.processSelection = processes && (processes->HasTaskSelection() || processes->IsFirstGroupSelected());
}

// A false result lets OnCommand go on to the analyzer and the monitor. The range tests come before
// the switch, so an id inside one of the ranges never reaches a case below.
bool CMainFrame::RunDebugCommand(int id) {
    CDebuger& debugger = GetDebuger();
    auto* processes = static_cast<CProcessBar*>(processBar_);
    if (IdInRange(id, ID_DEBUG_GO, ID_DEBUG_STEP_OUT) || IdInRange(id, ID_PROCESS_GO, ID_PROCESS_STEP_OUT)) {
        debugger.OnDebugCommand(id);
        return true;
    }
    if (IdInRange(id, ID_ACTIVE_GROUP_RUNNING, ID_ACTIVE_GROUP_LAST)) {
        // The index counts from ID_ACTIVE_GROUP_FIRST, so the command ID_ACTIVE_GROUP_FIRST + 2
        // selects the user's group 2, and an id below that base gives a negative index.
        // UpdateDebugCommand compares with the same difference to place the check mark.
        processes->SetActiveGroup(id - ID_ACTIVE_GROUP_FIRST);
        return true;
    }
    if (IdInRange(id, ID_INSERT_TASKS_FIRST, ID_INSERT_TASKS_LAST) ||
        IdInRange(id, ID_PROCESS_NEW_GROUP, ID_PROCESS_SHOW_SOURCE))
        return processes->OnCommand(id);
    switch (id) {
    case ID_CONNECT:
        // In a debug session the command goes to the monitor; otherwise it
        // belongs to the connection's own handling.
        if (!debugger.IsInSession())
            return false;
        debugger.OnDebugCommand(id);
        return true;
    case ID_DEBUG_BREAK: debugger.Break(); return true;
    case ID_DEBUG_STOP: debugger.StopDebugging(); return true;
    case ID_PROGRAM_STATUS: debugger.RequestProgramStatus(); return true;
    case ID_REMOVE_ALL_BREAKPOINTS: debugger.RemoveAllBreakpoints(); return true;
    case ID_EDIT_BREAKPOINTS: EditProjectBreakpoints(this); return true;
    case ID_CALL_STACK_REQUEST: {
        // Of several selected tasks only the first is asked for its call stack. With nothing
        // selected the command ends here without a request.
        const QList<int32_t> ids = processes->GetSelectedTaskIds();
        if (!ids.isEmpty())
            static_cast<CCallStackBar*>(callStackBar_)->Model().RequestCallStack(ids.first());
        return true;
    }
    // The word at the caret goes into the input row of the watch list. An empty word changes
    // nothing, so whatever stands in that row is kept.
    case ID_QUICK_WATCH: {
        const CSimpleView* view = GetActiveSimpleView();
        const QString word = view ? view->GetSelectedWord() : QString();
        CWatchList& watches = static_cast<CVariablesBar*>(variablesBar_)->GetList()->Watches();
        if (!word.isEmpty())
            watches.SetWatchExpression(watches.GetInputRow(), word);
        return true;
    }
    default: return false;
    }
}

bool CMainFrame::UpdateDebugCommand(int id, CommandState& state) {
    if (!IdInRange(id, ID_ACTIVE_GROUP_RUNNING, ID_ACTIVE_GROUP_LAST))
        return false;
    const CProjectManager& manager = GetProjectManager();
    state.enabled = manager.IsProjectOpen();
    state.check = manager.Project().GetActiveTaskGroupIndex() == id - ID_ACTIVE_GROUP_FIRST ? 1 : 0;
    return true;
}

// The process pane is not part of this update; it is refreshed through the hooks set in
// ConnectMonitor and ConnectDebugger.
void CMainFrame::UpdateDebugPanes() {
    static_cast<CVariablesBar*>(variablesBar_)->UpdateEnabled();
    static_cast<CCallStackBar*>(callStackBar_)->UpdateEnabled();
}
