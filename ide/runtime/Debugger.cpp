/*
 * Runs the debugger's half of a session with the run-time monitor. OnDebugCommand either sends a
 * run code on the live session or starts the worker, whose SessionProc connects, lets StartProgram
 * check the sources and send the breakpoints, and then handles messages one by one in
 * ReceiveAndDispatch until one of them ends the loop. A stop message replaces the task array,
 * shows where the program stands and begins a round of watch requests in which each reply asks for
 * the next value. The counters commandsInFlight_ and repliesAwaited_ tie the two threads together:
 * a new run command is taken when both are down to zero, so whatever raises one needs a matching
 * message that lowers it.
 */
#include "runtime/Debugger.h"

#include <cassert>

#include "platform/Format.h"
#include "platform/LinesListModel.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "runtime/Breakpoints.h"
#include "runtime/CallStack.h"
#include "runtime/TaskGroups.h"
#include "runtime/WatchList.h"

namespace {

enum : int {
    IDS_CONNECTION_FAILED = 258,
    IDS_START_DEBUGGED_PROGRAM = 264,
    IDS_PROGRAM_STARTED = 265,
    IDS_START_PROGRAM_FAILED = 266,
    IDS_FILE_MODIFIED = 267,
    IDS_FILE_NOT_IN_PROJECT = 268,
    IDS_STOPPED_BY_USER = 270,
    IDS_SENDING_BREAKPOINTS = 273,
    IDS_BAD_BREAKPOINT_ID = 274,
    IDS_BREAK_REPORT = 275,
    IDS_BREAKPOINT_ERROR = 276,
    IDS_MONITOR_NOT_RESPONDING = 283,
    IDS_NO_RUNNING_PROCESSES = 295,
    IDS_VARIABLES_TEXTS = 1045,
};
enum : int { kMarksChangedHint = 503 };

const QString kRemoteCrashed = QStringLiteral("Remote component has crashed.");
const QString kProgramFinished = QStringLiteral("Program execution finished.");
const QString kNotStartedUnsaved =
    QStringLiteral("The debug session was not started: not every modified document was saved.");

// Ties a command id to the job kind a worker starts with and to the code sent during a session.
// The commands for all tasks and for selected ones share a code; what tells them apart on the link
// is the task list sent as the text.
struct CommandRow {
    int id;
    ToolJobKind jobKind;
    int code;
};
// clang-format off
const CommandRow kCommands[] = {
    {ID_CONNECT, kJobConnect,          kMsgConnectSession},
    {ID_DEBUG_GO,          kJobGoAll,            kMsgGo},
    {ID_DEBUG_STEP_OVER,   kJobStepOverAll,      kMsgStepOver},
    {ID_DEBUG_STEP_INTO,   kJobStepIntoAll,      kMsgStepInto},
    {ID_DEBUG_STEP_OUT,    kJobStepOutAll,       kMsgStepOut},
    {ID_PROCESS_GO,        kJobGoSelected,       kMsgGo},
    {ID_PROCESS_STEP_OVER, kJobStepOverSelected, kMsgStepOver},
    {ID_PROCESS_STEP_INTO, kJobStepIntoSelected, kMsgStepInto},
    {ID_PROCESS_STEP_OUT,  kJobStepOutSelected,  kMsgStepOut},
};
// clang-format on

int RunCodeOfJob(ToolJobKind jobKind) {
    // The kinds that are no run commands are listed instead of using a default, so a compiler that
    // checks enum switches can point out a kind added later.
    switch (jobKind) {
    case kJobGoAll:
    case kJobGoSelected: return kMsgGo;
    case kJobStepIntoAll:
    case kJobStepIntoSelected: return kMsgStepInto;
    case kJobStepOutAll:
    case kJobStepOutSelected: return kMsgStepOut;
    case kJobStepOverAll:
    case kJobStepOverSelected: return kMsgStepOver;
    case kJobIdle:
    case kJobCompile:
    case kJobConfigure:
    case kJobConnect:
    case kJobPerformanceAnalysis:
    case kJobViewTrace:
    case kJobCorrectnessAnalysis:
    case kJobErrorsReport:
    case kJobFullErrorsTable: break;
    }
    // With assertions compiled out, such a job would go on as a step over.
    assert(false && "a session starts with one of the debugger's run commands");
    return kMsgStepOver;
}

// A range test: the four pane commands need consecutive ids from Go to Step Out, and another
// command's id placed between them would be taken for a pane command.
bool IsPaneCommand(int id) { return id >= ID_PROCESS_GO && id <= ID_PROCESS_STEP_OUT; }

void Output(const QString& text) { GetOutputWindowManager().AppendText(text); }
void OutputString(int id) { GetOutputWindowManager().AppendString(id); }

}  // namespace

CDebuger& GetDebuger() {
    static CDebuger debugger;
    return debugger;
}

CDebuger::CDebuger() = default;

// The callbacks capture this debugger, so it has to outlive the model. Passing null detaches the
// pane, and the handlers test callStack_ before they use it.
void CDebuger::SetCallStack(CCallStackModel* model) {
    callStack_ = model;
    if (!model)
        return;
    model->inSession = [this] { return IsInSession(); };
    model->taskCount = [this] { return GetTaskCount(); };
    model->sendRequest = [this](int process) { return SendCallStackRequest(process); };
}

// A post hook replaces the main frame entirely. Without one, the text is copied to the heap and
// its ownership goes along with the message, since the caller's string may be gone when the
// message is handled; no text travels as a null pointer.
void CDebuger::Post(int message, qintptr wParam, qintptr lParam, const std::optional<QString>& text) const {
    if (hooks_.post) {
        hooks_.post(message, wParam, lParam, text);
        return;
    }
    PostToMainFrame(message, wParam, lParam, text ? std::make_unique<QString>(*text) : nullptr);
}

void CDebuger::RefreshProcesses() const {
    if (hooks_.refreshProcesses)
        hooks_.refreshProcesses();
}

// Without a locator the answer is 3 with index -1, which CheckSource treats like a file that is
// not in the project.
int CDebuger::Locate(const QString& file, int& index, uint32_t checksum) const {
    index = -1;
    if (!hooks_.locateProjectSource)
        return 3;
    return hooks_.locateProjectSource(file, index, checksum);
}

// Hands out a copy made under the lock, so a caller can walk the tasks while the worker stores the
// next stop's array.
QList<DebugTask> CDebuger::GetTasks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_;
}

int CDebuger::GetTaskCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(tasks_.size());
}

QList<int32_t> CDebuger::GetCommandTaskIds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commandTaskIds_;
}

void CDebuger::SetRemoteDescription(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    remoteDescription_ = text;
}

QString CDebuger::GetRemoteDescription() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return remoteDescription_;
}

int CDebuger::GetTaskState(int32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return TaskState(tasks_, id);
}

// The state is set in each case, but file and line keep the caller's values for an unknown id or a
// task not started. An index inside the array is not enough to know a task: a gap left while the
// array grew has id -1 and fails the comparison.
bool CDebuger::GetTaskPosition(int32_t id, int& state, int& file, int& line) const {
    std::lock_guard<std::mutex> lock(mutex_);
    state = TaskState(tasks_, id);
    if (id < 0 || id >= tasks_.size() || tasks_[id].id != id)
        return false;
    if (state == 0 || state == 1) {
        file = tasks_[id].file;
        line = tasks_[id].line;
    }
    return true;
}

// The ids of the last command, the remote description and sendFailed_ are left as they are;
// SessionProc still reads sendFailed_ after it has reset the link.
void CDebuger::Reset() {
    inSession_ = false;
    commandsInFlight_ = 0;
    repliesAwaited_ = 0;
    nextWatchRow_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();
}

// Lowers the count without going below zero, even when a reply arrives that nobody counted. A
// failed exchange reloads `awaited`: if it read 1 and the other thread raised the count to 2
// meanwhile, the retry stores 1 and the new request stays counted.
void CDebuger::DecrementReplies() {
    int awaited = repliesAwaited_;
    while (awaited > 0 && !repliesAwaited_.compare_exchange_weak(awaited, awaited - 1)) {
    }
}

bool CDebuger::SendOrReport(int code, const std::optional<QString>& text) {
    if (!link_)
        return false;
    if (link_->SendOrReport(code, text))
        return true;
    // The link has reported the failure; the session's end does not again.
    sendFailed_ = true;
    return false;
}

// The count goes up before the send because the worker may handle the answer before the send
// returns. Counted afterwards, that answer would find 0 and change nothing, and the later
// increment would leave the debugger looking busy.
bool CDebuger::SendCounted(int code, const std::optional<QString>& text) {
    ++repliesAwaited_;
    return SendOrReport(code, text);
}

// ---- Commands --------------------------------------------------------------

bool CDebuger::BuildTaskListText(QString& text, bool onlySelected) {
    // Ids 3 and 7 become the text "3 7 ". A selected first group gives an empty list, as does a
    // project without a valid active group, and an empty list needs no running task. The ids are
    // also kept for ShowStoppedTaskSource, which looks at the commanded tasks after the next stop.
    QList<int32_t> ids;
    if (onlySelected) {
        if (!(hooks_.firstGroupSelected && hooks_.firstGroupSelected()) && hooks_.selectedTaskIds)
            ids = hooks_.selectedTaskIds();
    } else {
        CProject& project = GetProjectManager().Project();
        const int active = project.GetActiveTaskGroupIndex();
        if (active >= 0 && active < project.TaskGroups().size())
            ids = project.TaskGroups()[active].ids;
    }
    text.clear();
    for (int32_t id : ids)
        text += QStringLiteral("%1 ").arg(id);
    // Locked after the hooks have run: the mutex is not recursive, and a hook that called back
    // into GetTasks with it held would block itself.
    std::lock_guard<std::mutex> lock(mutex_);
    commandTaskIds_ = ids;
    if (ids.isEmpty())
        return true;
    for (int32_t id : ids) {
        if (TaskState(tasks_, id) == 0)
            return true;
    }
    return false;
}

// True means the command was dealt with, which includes being ignored: no project open, an answer
// still awaited, or nothing selected in the pane. False is left for an id that is not in the table
// and for a start or send that failed.
bool CDebuger::OnDebugCommand(int id) {
    const CommandRow* row = nullptr;
    for (const CommandRow& command : kCommands) {
        if (command.id == id)
            row = &command;
    }
    if (!row)
        return false;
    if (id != ID_CONNECT && !GetProjectManager().IsProjectOpen())
        return true;
    if (!IsIdle())
        return true;
    const bool paneCommand = IsPaneCommand(id);
    if (paneCommand && !(hooks_.hasTaskSelection && hooks_.hasTaskSelection()) &&
        !(hooks_.firstGroupSelected && hooks_.firstGroupSelected()))
        return true;
    CToolRunner& runner = GetToolRunner();
    if (inSession_) {
        QString text;
        // The list is built before the question and has already stored its ids, so a refusal has
        // to clear them again; otherwise the next stop would look at tasks that were not
        // commanded.
        if (!BuildTaskListText(text, paneCommand) &&
            ShowMessageBox(LoadResString(IDS_NO_RUNNING_PROCESSES), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            std::lock_guard<std::mutex> lock(mutex_);
            commandTaskIds_.clear();
            return true;
        }
        // Job kind and count are set before the send. Break tests the job kind, and a stop message
        // handled by the worker before the send returned would otherwise find no command to take
        // off the count.
        runner.SetJobKind(row->jobKind);
        ++commandsInFlight_;
        if (link_ && SendOrReport(row->code, text))
            return true;
        // A send that fails while the session is being stopped is expected and counts as handled.
        return link_ && link_->IsStopping();
    }
    if (id == ID_CONNECT) {
        // Outside a session the command opens a connection.
        if (!runner.IsIdle())
            return true;
        return runner.StartWorker(kJobConnect);
    }
    if (!runner.IsIdle())
        return true;
    GetOutputWindowManager().Reset(QString());
    if (hooks_.saveModifiedDocuments && !hooks_.saveModifiedDocuments(runner.promptBeforeSaving != 0)) {
        // The program would run other sources than the editors show.
        Output(kNotStartedUnsaved);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commandTaskIds_.clear();
    }
    // Set before the worker runs, so that a second command given while it starts is turned away by
    // IsIdle. If the worker does not start, no stop message will lower the count, and it is put
    // back here.
    commandsInFlight_ = 1;
    if (!runner.StartWorker(row->jobKind)) {
        commandsInFlight_ = 0;
        return false;
    }
    return true;
}

// The request is not added to repliesAwaited_, so it does not itself hold back later commands.
void CDebuger::Break() {
    if (inSession_ && IsDebuggerJob(GetToolRunner().GetJobKind()) && link_)
        SendOrReport(kMsgBreak, std::nullopt);
}

void CDebuger::RequestProgramStatus() {
    if (inSession_)
        SendCounted(kMsgProgramStatus, std::nullopt);
}

bool DebuggerLink::TellStop(int stopCode) {
    if (IsStopping()) {
        // Reached when the user asks again after an earlier stop request. The session is reset
        // here because the false return makes StopDebugging leave before its own clean-up.
        if (ShowMessageBox(LoadResString(IDS_MONITOR_NOT_RESPONDING), MB_YESNO | MB_ICONQUESTION) == IDYES)
            ResetSession();
        return false;
    }
    // Stopping is marked before the request goes out: the monitor may close
    // the link at once, and the session must see that as the asked-for end.
    SetStopping();
    if (Send(stopCode, std::nullopt))
        OutputString(IDS_STOPPED_BY_USER);
    else
        ReportFailure(IDS_CONNECTION_FAILED);
    return true;
}

void CDebuger::StopDebugging() {
    // The order matters: a link still waiting for the monitor to connect has nobody to tell, so
    // cancelling that wait is tried first and ends the command.
    if (!link_ || link_->CancelListening() || !link_->TellStop(kMsgStopProgram))
        return;
    if (inSession_) {
        // The flag falls before the messages go out, so that a window handling them already sees
        // the session as ended. The task array is emptied before the panes are rebuilt from it.
        inSession_ = false;
        Post(WM_DEBUG_LAYOUT, 0);
        Post(WM_UPDATE_DOCUMENTS, kMarksChangedHint);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.clear();
        }
        RefreshProcesses();
        if (callStack_)
            CallOnUi([this] { callStack_->ResetCallStack(); });
    }
    link_->ResetSession();
}

// ---- The session -------------------------------------------------------------

void CDebuger::SessionProc(ToolJobKind jobKind) {
    Post(WM_JOB_UPDATE);
    // The first run command counts as in flight from here on, through connecting and starting; the
    // first stop message brings the count back to 0.
    commandsInFlight_ = 1;
    sendFailed_ = false;
    crashShown_ = false;
    if (!link_ || !link_->Connect()) {
        commandsInFlight_ = 0;
        return;
    }
    // StartProgram has already shown why it failed, so the link is reset without another report.
    if (!StartProgram()) {
        link_->ResetSession();
        return;
    }
    Post(WM_JOB_UPDATE);
    if (!SendOrReport(RunCodeOfJob(jobKind), std::nullopt))
        return;
    nextWatchRow_ = -1;
    while (ReceiveAndDispatch())
        Post(WM_JOB_UPDATE);
    link_->ResetSession();
    // IsStopping is asked after ResetSession, so a link has to keep its stopping flag through the
    // reset; if it were cleared, an end the user asked for would be reported as a lost connection.
    if (!link_->IsStopping() && !sendFailed_)
        link_->ReportFailure(IDS_CONNECTION_FAILED);
}

// Used before the session flag is set. It waits for one answer and ignores both its content and a
// failure to receive it, since SessionProc resets the link next.
void CDebuger::StopRemoteProgram() {
    if (!link_->Send(kMsgStopProgram, std::nullopt)) {
        link_->ReportFailure(IDS_CONNECTION_FAILED);
        return;
    }
    int code = 0;
    QString discarded;
    link_->Receive(code, discarded);
    OutputString(IDS_STOPPED_BY_USER);
}

// A locator result of 1 or 2 means a changed source, which the user may accept; other results
// except 0 mean the file is not in the project, and the program is stopped without a choice.
bool CDebuger::CheckSource(const QString& file, uint32_t checksum, bool atStart) {
    int index = -1;
    const int result = Locate(file, index, checksum);
    if (result == 0)
        return true;
    if (result == 1 || result == 2) {
        const QString question = FormatText(LoadResString(IDS_FILE_MODIFIED), {file});
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
            return true;
    } else {
        ShowMessageBox(FormatText(LoadResString(IDS_FILE_NOT_IN_PROJECT), {file}), MB_OK | MB_ICONHAND);
    }
    if (atStart) {
        StopRemoteProgram();
        return false;
    }
    // During the session the monitor is asked to stop and closes the link.
    if (!SendCounted(kMsgStopProgram, std::nullopt))
        return false;
    // The true below keeps the receive loop running until the link closes, and the stopping flag
    // then keeps SessionProc from reporting that as a failure.
    link_->SetStopping();
    OutputString(IDS_STOPPED_BY_USER);
    return true;
}

bool CDebuger::StartProgram() {
    if (inSession_)
        return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.clear();
    }
    repliesAwaited_ = 0;
    OutputString(IDS_START_DEBUGGED_PROGRAM);
    int code = 0;
    QString text;
    if (!link_->Receive(code, text)) {
        if (!link_->IsStopping()) {
            link_->PlayReadySound();
            link_->ReportFailure(IDS_CONNECTION_FAILED);
        }
        return false;
    }
    link_->PlayReadySound();
    if (code == kMsgStartFailed) {
        ShowMessageBox(text, MB_OK | MB_ICONHAND);
        Output(text);
        return false;
    }
    StartReply reply;
    if (code != kMsgProgramReady || !ParseStartReply(text, reply)) {
        link_->ReportFailure(IDS_START_PROGRAM_FAILED);
        link_->Send(kMsgStopProgram, std::nullopt);
        return false;
    }
    if (!CheckSource(reply.file, reply.checksum, true))
        return false;
    // Has to be set before the breakpoints: SendBreakpoints returns true without sending anything
    // when no session is on, and the program would run without them.
    inSession_ = true;
    OutputString(IDS_SENDING_BREAKPOINTS);
    if (!SendBreakpoints(true, -1))
        return false;
    // Counted by hand because the plain Send is used. The monitor's message with the same code,
    // kMsgBreakpointsSent, takes it off again and brings the remote description.
    ++repliesAwaited_;
    if (!link_->Send(kMsgBreakpointsSent, std::nullopt)) {
        link_->ReportFailure(IDS_CONNECTION_FAILED);
        return false;
    }
    Output(FormatText(LoadResString(IDS_PROGRAM_STARTED), {reply.program}));
    Post(WM_DEBUG_LAYOUT, 1);
    RefreshProcesses();
    return true;
}

// Handles one message; false ends the session's loop. Panes belong to the user-interface thread,
// so texts for them are posted instead of being used here.
bool CDebuger::ReceiveAndDispatch() {
    int code = 0;
    QString text;
    if (!link_->Receive(code, text))
        return false;
    switch (code) {
    case kMsgRemoteCrashed:
        // One box a session; a monitor that repeats the report only adds
        // lines to the output window.
        Output(kRemoteCrashed);
        if (!crashShown_) {
            crashShown_ = true;
            ShowMessageBox(kRemoteCrashed, MB_OK | MB_ICONHAND);
        }
        return true;
    case kMsgAcknowledge: DecrementReplies(); return true;
    case kMsgProgramFinished: {
        // The raised count keeps the debugger from looking idle while the session winds down. The
        // last Receive waits for the monitor's final message or the closing of the link, and
        // either outcome ends the loop quietly because stopping is already marked.
        ++repliesAwaited_;
        link_->Send(kMsgFinishedAnswer, std::nullopt);
        link_->SetStopping();
        Output(kProgramFinished);
        int last = 0;
        QString discarded;
        link_->Receive(last, discarded);
        return false;
    }
    case kMsgProgramStopped: return OnProgramStopped(text);
    case kMsgSourceReached: {
        QString file;
        uint32_t checksum = 0;
        ParseSourceReached(text, file, checksum);
        return CheckSource(file, checksum, false);
    }
    case kMsgWatchValue:
    case kMsgWatchError: return OnWatchReply(text, code == kMsgWatchError);
    // This code answers a counted request to set a breakpoint, so it lowers the count;
    // kMsgBreakpointError below arrives unasked and must leave the count alone.
    case kMsgBreakpointReplyError:
        DecrementReplies();
        OnBreakpointError(text);
        return true;
    case kMsgBreakpointError: OnBreakpointError(text); return true;
    case kMsgProgramStatusReply:
        DecrementReplies();
        Post(WM_PROGRAM_STATUS, 0, 0, text);
        return true;
    case kMsgBreakpointsSent:
        SetRemoteDescription(text);
        DecrementReplies();
        return true;
    case kMsgCallStackReply:
        DecrementReplies();
        Post(WM_CALL_STACK, 0, 0, text);
        return true;
    // Unknown codes are skipped and the session goes on.
    default: return true;
    }
}

bool CDebuger::OnProgramStopped(const QString& text) {
    StopReport report;
    const bool complete = ParseStopText(
        text,
        [this](const QString& file) {
            // A file the locator does not find leaves -1, the mark of a task without a position.
            // The result code is not looked at here, since a stop is shown for a changed source
            // too.
            int index = -1;
            Locate(file, index, 0);
            return index;
        },
        report);
    {
        // The lock ends with this block, before CallOnUi: the call stack model asks for the task
        // count on the user-interface thread, and holding the mutex while waiting for that would
        // deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_ = report.tasks;
    }
    // The command counts as in flight until the requests that follow a stop
    // are out, so that the session never looks idle in between and no user
    // command slips in before them.
    struct CommandDone {
        std::atomic<int>& inFlight;
        // Runs on each way out of the handler, failed sends included. A stop that no command asked
        // for finds 0 and leaves it there.
        ~CommandDone() {
            int count = inFlight;
            while (count > 0 && !inFlight.compare_exchange_weak(count, count - 1)) {
            }
        }
    } commandDone{commandsInFlight_};
    if (complete) {
        RefreshProcesses();
        if (callStack_)
            CallOnUi([this] { callStack_->RefreshProcessList(); });
        if (!ReportBreakpointHits(report.hitList))
            ShowStoppedTaskSource();
        Post(WM_UPDATE_DOCUMENTS, kMarksChangedHint);
    }
    // Starts a new watch round at the first row. This happens even after a broken stop text, which
    // skips the panes and the hit report above.
    nextWatchRow_ = 0;
    if (!RefreshNextWatchValue())
        return false;
    if (!callStack_)
        return true;
    // Until a process is chosen in the call-stack pane, it shows the first
    // running task's stack.
    const QList<int32_t> running = TasksInState(GetTasks(), 0);
    const int firstRunning = running.isEmpty() ? -1 : running.first();
    bool sent = true;
    // The lambda writes to a local variable, so CallOnUi must have finished it before returning;
    // the other uses in this class that fill locals rely on the same.
    CallOnUi([this, &sent, firstRunning] {
        sent = callStack_->RequestCallStack(callStack_->GetSelectedProcess() >= 0 ? -1 : firstRunning);
    });
    return sent;
}

void CDebuger::ShowStoppedTaskSource() {
    // Works on one copy of the array throughout, so the choice and the position read from it
    // belong to the same stop. Commanded and group tasks count as candidates when their state is
    // 0; without a valid active group, all tasks of that state take its place.
    QList<DebugTask> tasks = GetTasks();
    QList<int32_t> commanded;
    for (int32_t id : GetCommandTaskIds()) {
        if (TaskState(tasks, id) == 0)
            commanded.append(id);
    }
    QList<int32_t> group;
    const CProject& project = GetProjectManager().Project();
    const int active = project.GetActiveTaskGroupIndex();
    if (active >= 0 && active < project.TaskGroups().size()) {
        for (int32_t id : project.TaskGroups()[active].ids) {
            if (TaskState(tasks, id) == 0)
                group.append(id);
        }
    } else {
        group = TasksInState(tasks, 0);
    }
    QList<int32_t> selected;
    if (hooks_.selectedTaskIds)
        CallOnUi([this, &selected] { selected = hooks_.selectedTaskIds(); });
    const int32_t chosen = ChooseStoppedTask(commanded, group, selected, tasks);
    const int state = TaskState(tasks, chosen);
    // An unknown id has state 2, so this test also keeps the index into the array below valid.
    if (chosen < 0 || state > 1)
        return;
    Post(WM_OPEN_PROJECT_SOURCE, tasks[chosen].file, tasks[chosen].line);
}

// ---- Watched expressions -------------------------------------------------------

void CDebuger::RequestVariableValue(int row) { RequestWatch(row); }

// True also when there was nothing to ask, such as a row that no longer exists or has no
// expression. The row number leads the request, so row 2 with expression x is sent as "2 x", and
// the reply names the row it belongs to.
bool CDebuger::RequestWatch(int row) {
    if (!inSession_ || !watches_)
        return true;
    QString expression;
    CallOnUi([this, row, &expression] {
        CLinesListModel& model = watches_->Model();
        if (row < 0 || row >= watches_->GetInputRow())
            return;
        watches_->ClearValue(row);
        model.SetItemText(row, 1, LoadStringLine(IDS_VARIABLES_TEXTS, 4));
        // The check mark stands for a value that has arrived. It is off until OnWatchReply sets
        // it, so RefreshNextWatchValue does not copy the placeholder into another row with the
        // same expression.
        model.SetCheck(row, LL_UNCHECKED);
        expression = model.GetItemText(row, 0);
    });
    if (expression.isEmpty())
        return true;
    return SendCounted(kMsgWatchRequest, QStringLiteral("%1 %2").arg(row).arg(expression));
}

// Advances the round to the next row that needs the monitor and sends one request; OnWatchReply
// calls it again. With checked rows a, a, b, a stop requests row 0; its reply copies the value to
// row 1 and requests row 2; nextWatchRow_ is then -1, so the last reply ends the round. Unchecked
// rows are cleared and passed over.
bool CDebuger::RefreshNextWatchValue() {
    if (!watches_) {
        nextWatchRow_ = -1;
        return true;
    }
    int request = -1;
    CallOnUi([this, &request] {
        CLinesListModel& model = watches_->Model();
        const int input = watches_->GetInputRow();
        int row = nextWatchRow_;
        if (row < 0)
            return;
        for (; row < input; ++row) {
            if (model.GetCheck(row) != LL_CHECKED) {
                watches_->ClearValue(row);
                continue;
            }
            // Looks for an earlier checked row with the same expression. Rows before this one were
            // already handled in the round, so their value is current and saves a request.
            int earlier = 0;
            while (earlier < row && !(model.GetCheck(earlier) == LL_CHECKED &&
                                      model.GetItemText(earlier, 0) == model.GetItemText(row, 0)))
                ++earlier;
            if (earlier < row) {
                watches_->CopyValue(earlier, row);
                continue;
            }
            request = row;
            break;
        }
        nextWatchRow_ = row + 1 < input ? row + 1 : -1;
        if (request < 0)
            nextWatchRow_ = -1;
        watches_->UpdateColumns();
    });
    return request < 0 || RequestWatch(request);
}

bool CDebuger::OnWatchReply(const QString& text, bool error) {
    WatchReply reply;
    const bool parsed = ParseWatchReply(text, error, reply);
    if (!parsed) {
        nextWatchRow_ = -1;
        return true;
    }
    if (watches_) {
        CallOnUi([this, &reply, error] {
            // Rows can be removed while a request is out, so the number is compared with the
            // present list. A reply without a row ends the round.
            if (reply.row < 0 || reply.row >= watches_->GetInputRow()) {
                nextWatchRow_ = -1;
                return;
            }
            watches_->Model().SetCheck(reply.row, LL_CHECKED);
            if (error)
                watches_->SetValue(reply.row, LoadStringLine(IDS_VARIABLES_TEXTS, 3) + reply.value);
            else if (!reply.fields.isEmpty())
                watches_->SetFields(reply.row, reply.fields);
            else
                watches_->SetValue(reply.row, reply.value);
            watches_->UpdateColumns();
        });
    }
    // The next watch is asked for before this reply stops counting, so that
    // the session does not look idle between the two.
    const bool sent = RefreshNextWatchValue();
    DecrementReplies();
    return sent;
}

bool CDebuger::SendCallStackRequest(int process) { return SendCounted(kMsgCallStackRequest, QString::number(process)); }

// ---- Breakpoints on the link -----------------------------------------------------

bool CDebuger::SendBreakpoint(const BREAKINFO& breakpoint, bool set) {
    // Having nothing to send counts as success, so callers can pass each breakpoint without
    // testing it. A breakpoint whose text cannot be formed is skipped in the same way further
    // down.
    if (!breakpoint.enabled || !inSession_ || !link_ || !GetProjectManager().IsProjectOpen())
        return true;
    // Withdrawing needs just the id and is not counted, while setting awaits an answer.
    if (!set)
        return SendOrReport(kMsgRemoveBreakpoint, QString::number(breakpoint.id));
    QString text;
    if (!FormatSetBreakpoint(breakpoint, GetProjectManager().Project(), text))
        return true;
    return SendCounted(kMsgSetBreakpoint, text);
}

bool CDebuger::SendBreakpoints(bool set, int index) {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen() || !inSession_)
        return true;
    manager.SetProjectDirectory();
    QList<BREAKINFO>& breakpoints = manager.Project().Breakpoints();
    // Ids are given in the project's own list, because errors and hits come back with an id and
    // are looked up there. The loop then runs over a copy, so an edit made meanwhile does not
    // shift its indexes.
    AssignBreakpointIds(breakpoints);
    const QList<BREAKINFO> list = breakpoints;
    for (int i = 0; i < list.size(); ++i) {
        if ((index < 0 || index == i) && !SendBreakpoint(list[i], set))
            return false;
    }
    return true;
}

void CDebuger::RemoveAllBreakpoints() {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen())
        return;
    // Sent before the list is cleared, since the ids to withdraw come from it.
    SendBreakpoints(false, -1);
    manager.Project().Breakpoints().clear();
    Post(WM_UPDATE_DOCUMENTS, kMarksChangedHint);
}

void CDebuger::ApplyEditedBreakpoints(const QList<BREAKINFO>& edited) {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen())
        return;
    QList<BREAKINFO>& breakpoints = manager.Project().Breakpoints();
    if (!inSession_) {
        breakpoints = edited;
        Post(WM_UPDATE_DOCUMENTS, kMarksChangedHint);
        return;
    }
    const BreakpointEditPlan plan = PlanBreakpointEdit(breakpoints, edited);
    bool sent = true;
    // Removals go out before the edited breakpoints are set: a removal names nothing but the id,
    // so sent later it would also withdraw an edited breakpoint that kept its id. After a failed
    // send the remaining ones are skipped, but the project still takes the new list.
    for (const BREAKINFO& removed : plan.removals)
        sent = sent && SendBreakpoint(removed, false);
    breakpoints = edited;
    for (int32_t id : plan.sendIds) {
        // Searched from the end, so of entries sharing an id the last one is sent, the same one
        // ReportBreakpointHits picks.
        for (int i = int(breakpoints.size()) - 1; i >= 0 && sent; --i) {
            if (breakpoints[i].id == id) {
                sent = SendBreakpoint(breakpoints[i], true);
                break;
            }
        }
    }
    Post(WM_UPDATE_DOCUMENTS, kMarksChangedHint);
}

void CDebuger::OnBreakpointError(const QString& text) {
    int id = 0;
    QString message;
    if (!ParseBreakpointError(text, id, message))
        message = text;
    CProjectManager& manager = GetProjectManager();
    QList<BREAKINFO>& breakpoints = manager.Project().Breakpoints();
    int found = -1;
    for (int i = 0; i < breakpoints.size() && found < 0; ++i) {
        // Ids below 1 match nothing, so a text that could not be parsed, which leaves id 0, is
        // shown whole and switches off no breakpoint.
        if (breakpoints[i].id == id && id > 0)
            found = i;
    }
    const QString description =
        found >= 0 ? DescribeBreakpoint(breakpoints[found], manager.Project()) : LoadResString(IDS_BAD_BREAKPOINT_ID);
    ShowMessageBox(FormatText(LoadResString(IDS_BREAKPOINT_ERROR), {description}) + message,
                   MB_OK | MB_ICONEXCLAMATION);
    if (found < 0)
        return;
    // Switched off in the project too, so SendBreakpoint passes over it from now on.
    breakpoints[found].enabled = 0;
    Post(WM_UPDATE_DOCUMENTS, kMarksChangedHint);
}

bool CDebuger::ReportBreakpointHits(const QString& hitList) {
    bool complete = true;
    const QList<int> ids = ParseHitList(hitList, complete);
    const CProject& project = GetProjectManager().Project();
    bool opened = false;
    QString report;
    for (int id : ids) {
        const BREAKINFO* hit = nullptr;
        for (const BREAKINFO& breakpoint : project.Breakpoints()) {
            if (breakpoint.id == id)
                hit = &breakpoint;
        }
        if (hit && hit->file >= 1) {
            Post(WM_OPEN_PROJECT_SOURCE, hit->file, hit->line - 1);
            opened = true;
            continue;
        }
        const QString description = hit ? DescribeBreakpoint(*hit, project) : LoadResString(IDS_BAD_BREAKPOINT_ID);
        report += FormatText(LoadResString(IDS_BREAK_REPORT), {description});
    }
    if (complete && !report.isEmpty())
        ShowMessageBox(report, MB_OK | MB_ICONASTERISK);
    return opened;
}
