// The analyzer's session on the tool runner's worker: the start of a job,
// the receive loop with its replies, the settings sheets and the trace
// chooser, the jump information and the stop.
#include "runtime/Analyzer.h"

#include "editors/SourceDocument.h"
#include "editors/VelixDocument.h"
#include "editors/VelixTableDoc.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "runtime/Debugger.h"
#include "runtime/MonitorConnection.h"

namespace {

enum : int {
    IDS_CONNECTION_FAILED = 258,
    IDS_START_ANALYSIS = 296,
    IDS_GETTING_TASKS = 299,
    IDS_NO_TASKS = 300,
    IDS_GETTING_TRACES = 301,
    IDS_NO_TRACES = 302,
    IDS_REMOTE_READY = 304,
    IDS_START_CORRECTNESS = 307,
    IDS_CORRECTNESS_READY = 308,
};
enum : int { kJumpInfoReadyHint = 504 };

const QString kRemoteCrashed = QStringLiteral("Remote component has crashed.");
const QString kAnalysisReady = QStringLiteral("Analysis ready.");

void Output(const QString& text) { GetOutputWindowManager().AppendText(text); }
void OutputString(int id) { GetOutputWindowManager().AppendString(id); }

// The replies that belong to a view: the message and the view kind.
struct ViewReply {
    int code;
    int message;
    int kind;
};
// clang-format off
const ViewReply kViewReplies[] = {
    {kAnlListingLinesReply,    WM_ANALYZER_LINE_VALUES,    kViewListing},
    {kAnlOpenTraceReply,       WM_ANALYZER_OPEN_VIEW,      kViewTrace},
    {kAnlTraceLinesReply,      WM_ANALYZER_LINE_VALUES,    kViewTrace},
    {kAnlOpenSourceReply,      WM_ANALYZER_OPEN_VIEW,      kViewSource},
    {kAnlSourceLinesReply,     WM_ANALYZER_LINE_VALUES,    kViewSource},
    {kAnlSourceJumpReply,      WM_ANALYZER_POINT_LIST,     kViewSource},
    {kAnlSourceMarksReply,     WM_ANALYZER_REFRESH_VALUES, kViewSource},
    {kAnlTraceDetailsReply,    WM_ANALYZER_INSERT_LINES,   kViewTrace},
    {kAnlTraceJumpReply,       WM_ANALYZER_POINT_LIST,     kViewTrace},
    {kAnlListingJumpReply,     WM_ANALYZER_POINT_LIST,     kViewListing},
    {kAnlOpenListingReply,     WM_ANALYZER_OPEN_VIEW,      kViewListing},
    {kAnlTraceMarksReply,      WM_ANALYZER_LINE_VALUES,    kViewTrace},
    {kAnlSourceMarksRefresh,   WM_ANALYZER_REFRESH_VALUES, kViewSource},
    {kAnlErrorsReportReply,    WM_ANALYZER_ERRORS_TABLE,   kViewErrorsReport},
    {kAnlFullErrorsTableReply, WM_ANALYZER_ERRORS_TABLE,   kViewFullErrorsTable},
    {kAnlOpenCallStackReply,   WM_ANALYZER_OPEN_VIEW,      kViewCallStack},
};
// clang-format on

// Takes one answer off the count of lists asked for; false when none was.
bool TakeAskedList(std::atomic<int>& asked) {
    // A failed exchange reloads count, so the loop retries with the current value and never takes
    // the counter below zero. count keeps the value from before the decrement: with one list asked
    // for, the first answer swaps 1 for 0 and returns true, and a second answer reads 0 and
    // returns false.
    int count = asked;
    while (count > 0 && !asked.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0;
}

bool WaitingForMonitor() { return GetMonitorConnection().GetListenState() == kWaitingForMonitor; }

bool IsCorrectnessJob(ToolJobKind job) {
    return job == kJobCorrectnessAnalysis || job == kJobErrorsReport || job == kJobFullErrorsTable;
}

}  // namespace

CAnalyzer& GetAnalyzer() {
    static CAnalyzer analyzer;
    return analyzer;
}

CAnalyzer::CAnalyzer() = default;

QString CAnalyzer::GetTaskName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return taskName_;
}

void CAnalyzer::SetTaskName(const QString& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    taskName_ = name;
}

QString CAnalyzer::GetTraceBaseName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return traceBaseName_;
}

void CAnalyzer::SetTraceBaseName(const QString& name) {
    {
        // The inner block releases mutex_ before the project is called, so no project code runs
        // under the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        traceBaseName_ = name;
    }
    CProjectManager& projects = GetProjectManager();
    if (projects.IsProjectOpen())
        projects.Project().SetTraceBaseName(name);
}

QString CAnalyzer::GetTraceFileName(int process) {
    // A process number of 0 or more builds the name from the task name. A negative one asks for
    // the base name, which is first refreshed from the open project.
    if (process >= 0)
        return TraceFileName(GetTaskName(), process);
    CProjectManager& projects = GetProjectManager();
    if (projects.IsProjectOpen()) {
        // This lock must end with the block: GetTraceBaseName takes mutex_ again, and a std::mutex
        // locked twice by one thread would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        traceBaseName_ = projects.Project().GetTraceBaseName();
    }
    return GetTraceBaseName();
}

void CAnalyzer::Post(int message, int kind, const std::optional<QString>& text) const {
    // An installed hook replaces the main frame as the receiver.
    if (hooks_.post) {
        hooks_.post(message, kind, text);
        return;
    }
    // The text is copied to the heap because the message may be handled after the caller's string
    // is gone; a reply without text passes null.
    PostToMainFrame(message, kind, 0, text ? std::make_unique<QString>(*text) : nullptr);
}

// Callers capture their locals by reference and read the results right afterwards, so the work
// must have finished when this returns.
void CAnalyzer::OnUi(const std::function<void()>& work) const {
    if (hooks_.onUi)
        hooks_.onUi(work);
    else
        CallOnUi(work);
}

// False means the request did not go out. Reply handlers pass this result up through
// ReceiveAndDispatch, where false ends the session loop.
bool CAnalyzer::SendOrReport(int code, const std::optional<QString>& text) {
    if (!link_)
        return false;
    if (link_->SendOrReport(code, text))
        return true;
    // The link has reported the failure; the session's end does not again.
    sendFailed_ = true;
    return false;
}

void CAnalyzer::ShowError(const QString& text) const {
    Output(text);
    ShowMessageBox(text, MB_OK | MB_ICONHAND);
}

// ---- Commands ----------------------------------------------------------------------

bool CAnalyzer::CanStartSession() const {
    const CDebuger& debugger = GetDebuger();
    // Commands under way, replies awaited, a monitor still being waited for, or a tool runner busy
    // with other work each block a start.
    return debugger.GetCommandsInFlight() <= 0 && debugger.GetRepliesAwaited() <= 0 && !WaitingForMonitor() &&
           GetToolRunner().IsIdleOrAnalyzing();
}

// Waiting for the monitor counts as well, since StopSession can cancel the listening before a
// session exists.
bool CAnalyzer::CanStopSession() const { return inSession_ || WaitingForMonitor(); }

// True also covers a job that was refused because CanStartSession said no. False means that the
// worker did not start, or that a request in a running session failed while the link was not
// stopping.
bool CAnalyzer::StartJob(ToolJobKind job, int line) {
    if (!CanStartSession())
        return true;
    CToolRunner& runner = GetToolRunner();
    // The kind is stored before anything is sent because OnTaskList and OnCorrectnessReady read it
    // back from the runner to decide how to go on.
    runner.SetJobKind(job);
    pendingLine_ = line;
    // A running session already has a link and a receive loop, so only the request is sent and the
    // worker picks up the answer.
    if (inSession_)
        return SendJobRequest(job) || (link_ && link_->IsStopping());
    CDebuger& debugger = GetDebuger();
    // The count of 1 makes CanStartSession refuse further jobs while the session is being set up.
    // It is set before the worker starts, because SessionProc puts it back to 0 on its own.
    debugger.SetCommandsInFlight(1);
    GetOutputWindowManager().Reset(QString());
    if (!runner.StartWorker(job)) {
        debugger.SetCommandsInFlight(0);
        return false;
    }
    return true;
}

// In correctness mode the two reports are requested directly, as the analysis behind them has
// already been started. Other jobs except the trace view first ask for the task list, and the
// analysis starts from OnTaskList.
bool CAnalyzer::SendJobRequest(ToolJobKind job) {
    if (job == kJobViewTrace) {
        OutputString(IDS_GETTING_TRACES);
        // Counted before sending, so that an answer arriving at once on the worker is not dropped
        // by TakeAskedList as unasked.
        ++listsAsked_;
        return SendOrReport(kAnlTraceList, std::nullopt);
    }
    if (correctnessMode_ && job == kJobErrorsReport)
        return SendOrReport(kAnlErrorsReport, std::nullopt);
    if (correctnessMode_ && job == kJobFullErrorsTable)
        return SendOrReport(kAnlFullErrorsTable, std::nullopt);
    OutputString(IDS_GETTING_TASKS);
    ++listsAsked_;
    return SendOrReport(kAnlTaskList, std::nullopt);
}

void CAnalyzer::BuildJumpInfo() {
    if (!inSession_)
        return;
    // The state is 0 for none, 1 for requested and 2 for ready. It is set before sending, so that
    // a quick final reply cannot have its 2 overwritten by 1.
    jumpInfoState_ = 1;
    SendOrReport(kAnlBuildJumpInfo, std::nullopt);
}

void CAnalyzer::StopSession() {
    // When CancelListening returns true the stop ends here. Otherwise a running session is told to
    // stop, and the link is reset only if TellStop returns true.
    if (!link_ || link_->CancelListening())
        return;
    if (inSession_ && link_->TellStop(kAnlStopSession))
        link_->ResetSession();
}

// SessionProc leaves inSession_ set when its loop ends and returns at once while it is set, so
// this must run before another session can start. The task name, trace base name and jump
// information state are kept.
void CAnalyzer::Reset() {
    inSession_ = false;
    correctnessMode_ = false;
    pendingLine_ = 0;
    reportColumn_ = -1;
    listsAsked_ = 0;
    if (hooks_.progress)
        hooks_.progress(0);
}

// ---- The session -------------------------------------------------------------------

void CAnalyzer::SessionProc(ToolJobKind job) {
    if (inSession_)
        return;
    CDebuger& debugger = GetDebuger();
    sendFailed_ = false;
    listsAsked_ = 0;
    // Each early exit clears the in-flight count that StartJob set; left at 1 it would keep
    // CanStartSession false.
    if (!link_ || !link_->Connect()) {
        debugger.SetCommandsInFlight(0);
        return;
    }
    // The monitor announces itself with two messages; what they hold is its own.
    for (int i = 0; i < 2; ++i) {
        int code = 0;
        QString text;
        if (!link_->Receive(code, text)) {
            link_->ResetSession();
            debugger.SetCommandsInFlight(0);
            // A failure caused by a requested stop is not reported as a lost connection.
            if (!link_->IsStopping()) {
                if (i == 1)
                    link_->PlayReadySound();
                link_->ReportFailure(IDS_CONNECTION_FAILED);
            }
            return;
        }
        if (i == 0)
            link_->PlayReadySound();
    }
    OutputString(IDS_REMOTE_READY);
    // Set only after both announcements have arrived, because from here on StartJob sends over the
    // link directly instead of starting a worker.
    inSession_ = true;
    // The first request goes out while the in-flight count is still set, so another StartJob
    // cannot slip its own request in ahead.
    const bool sent = SendJobRequest(job);
    debugger.SetCommandsInFlight(0);
    jumpInfoState_ = 0;
    PostToMainFrame(WM_JOB_UPDATE);
    // The loop runs until receiving fails or a handler's send fails; if the first request was not
    // sent it is skipped.
    if (sent) {
        while (ReceiveAndDispatch())
            PostToMainFrame(WM_JOB_UPDATE);
    }
    link_->ResetSession();
    // SendOrReport has already reported a failed send and a requested stop is no failure, so only
    // an unexpected loss of the link is reported here.
    if (!link_->IsStopping() && !sendFailed_)
        link_->ReportFailure(IDS_CONNECTION_FAILED);
}

// True keeps the session loop going, even after a remote error or a code nobody handles. False
// comes from a failed receive or from a handler whose follow-up request could not be sent.
bool CAnalyzer::ReceiveAndDispatch() {
    int code = 0;
    QString text;
    if (!link_->Receive(code, text))
        return false;
    // Replies for a view are forwarded through the table with their text unchanged; the switch
    // below sees only codes that the table does not list.
    for (const ViewReply& reply : kViewReplies) {
        if (reply.code == code) {
            Post(reply.message, reply.kind, text);
            return true;
        }
    }
    switch (code) {
    case kAnlRemoteCrashed: ShowError(kRemoteCrashed); return true;
    case kAnlError: ShowError(text); return true;
    case kAnlAnalysisReady:
        Output(kAnalysisReady);
        Post(WM_ANALYZER_OPEN_VIEW, kViewListing, text);
        return true;
    case kAnlTaskListReply: return OnTaskList(text);
    case kAnlTraceListReply: return OnTraceList(text);
    case kAnlJumpInfoProgress: OnJumpInfoProgress(text); return true;
    case kAnlCorrectnessReady: return OnCorrectnessReady();
    case kAnlCorrectnessFailed: OnCorrectnessFailed(text); return true;
    default: return true;
    }
}

bool CAnalyzer::OnTaskList(const QString& text) {
    // A list that no request is waiting for is ignored, so it cannot open a second settings sheet.
    if (!TakeAskedList(listsAsked_))
        return true;
    const QStringList tasks = ParseNameList(text);
    if (tasks.isEmpty()) {
        OutputString(IDS_NO_TASKS);
        ShowMessageBox(LoadResString(IDS_NO_TASKS), MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    // The runner's current job kind decides, so a job started after the list was requested
    // determines which sheet opens.
    return IsCorrectnessJob(GetToolRunner().GetJobKind()) ? StartCorrectness(tasks) : StartPerformance(tasks);
}

bool CAnalyzer::StartPerformance(const QStringList& tasks) {
    CProjectManager& projects = GetProjectManager();
    AnalysisSettings settings;
    const bool projectOpen = projects.IsProjectOpen();
    // Project data is read on the UI side into a local copy, which the sheet then edits. Without a
    // project only the analyzer intervals exist to start from.
    OnUi([&] {
        if (projectOpen)
            settings = projects.GetActiveConfiguration().analysis;
        else
            settings.intervals = projects.GetAnalyzerIntervals();
    });
    // A cancelled sheet returns true, which leaves the session open for the next job.
    if (!hooks_.runPerformanceSheet || !hooks_.runPerformanceSheet(tasks, settings))
        return true;
    QString options;
    OnUi([&] {
        if (projectOpen) {
            CPrjConfiguration& active = projects.GetActiveConfiguration();
            // Assigning the whole settings would also replace the two correctness fields, which
            // this sheet's result must not change, so the project's values are saved and put back.
            const QString task = active.analysis.correctnessTask;
            const QString extra = active.analysis.correctnessExtra;
            active.analysis = settings;
            active.analysis.correctnessTask = task;
            active.analysis.correctnessExtra = extra;
        } else {
            projects.GetAnalyzerIntervals() = settings.intervals;
        }
        // Without the hook every interval counts as not marked.
        options = settings.GetAnalyzerOptions([this](const CAnalyzerInterval& interval) {
            return hooks_.isIntervalMarked && hooks_.isIntervalMarked(interval);
        });
    });
    SetTaskName(settings.taskName);
    // Jump information and marks belong to the previous analysis, so both are dropped before the
    // new one is requested.
    jumpInfoState_ = 0;
    ClearSourceMarks(true);
    OutputString(IDS_START_ANALYSIS);
    // Task demo with options -x is sent as "demo" -x. The two-argument arg fills both places in
    // one pass, so a %2 inside the task name is not replaced.
    return SendOrReport(kAnlStartPerformance, QStringLiteral("\"%1\" %2").arg(settings.taskName, options));
}

bool CAnalyzer::StartCorrectness(const QStringList& tasks) {
    CProjectManager& projects = GetProjectManager();
    AnalysisSettings settings;
    const bool projectOpen = projects.IsProjectOpen();
    if (projectOpen)
        OnUi([&] { settings = projects.GetActiveConfiguration().analysis; });
    // Without a project the sheet starts from default settings, and its result is used for this
    // run without being stored.
    if (!hooks_.runCorrectnessSheet || !hooks_.runCorrectnessSheet(tasks, settings))
        return true;
    if (projectOpen) {
        OnUi([&] {
            CPrjConfiguration& active = projects.GetActiveConfiguration();
            // Only the correctness fields are written back; the performance settings in the
            // project stay as they are.
            active.analysis.correctnessTask = settings.correctnessTask;
            active.analysis.correctnessExtra = settings.correctnessExtra;
        });
    }
    SetTaskName(settings.correctnessTask);
    // From now on SendJobRequest asks for reports directly; OnCorrectnessFailed and Reset switch
    // this off again.
    correctnessMode_ = true;
    OutputString(IDS_START_CORRECTNESS);
    // Here the extra options come first and unquoted: -x with task demo gives -x "demo".
    return SendOrReport(kAnlStartCorrectness,
                        QStringLiteral("%1 \"%2\"").arg(settings.correctnessExtra, settings.correctnessTask));
}

bool CAnalyzer::OnCorrectnessReady() {
    OutputString(IDS_CORRECTNESS_READY);
    OnUi([this] {
        if (!hooks_.documents)
            return;
        for (CSimpleDocument* document : hooks_.documents()) {
            // Table documents from before this analysis stop being analysis views before a new
            // report is requested.
            if (dynamic_cast<CVelixTableDoc*>(document))
                document->SetAnalysisView(false);
        }
    });
    CToolRunner& runner = GetToolRunner();
    // The job is read before the kind is overwritten: if a report started this analysis, that
    // report is requested now; otherwise there is nothing more to send.
    const ToolJobKind job = runner.GetJobKind();
    runner.SetJobKind(kJobCorrectnessAnalysis);
    if (job == kJobErrorsReport)
        return SendOrReport(kAnlErrorsReport, std::nullopt);
    if (job == kJobFullErrorsTable)
        return SendOrReport(kAnlFullErrorsTable, std::nullopt);
    return true;
}

void CAnalyzer::OnCorrectnessFailed(const QString& text) {
    // With the mode off, the next report job asks for the task list and runs the analysis again
    // instead of requesting a report without results.
    correctnessMode_ = false;
    reportColumn_ = -1;
    ShowError(text);
}

bool CAnalyzer::OnTraceList(const QString& text) {
    if (!TakeAskedList(listsAsked_))
        return true;
    const QStringList traces = ParseNameList(text);
    if (traces.isEmpty()) {
        OutputString(IDS_NO_TRACES);
        ShowMessageBox(LoadResString(IDS_NO_TRACES), MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    QString chosen;
    if (!ChooseRemoteFile(traces, chosen))
        return true;
    return SendOrReport(kAnlOpenTrace, QStringLiteral("\"%1\"").arg(chosen));
}

bool CAnalyzer::ChooseRemoteFile(const QStringList& names, QString& chosen) {
    QString defaultName = GetTraceFileName(-1);
    const bool accepted = hooks_.chooseRemoteFile && hooks_.chooseRemoteFile(names, defaultName, chosen);
    // The base name is stored even when the choice was cancelled. This runs on the UI side because
    // SetTraceBaseName may also write to the project.
    OnUi([this, &defaultName] { SetTraceBaseName(defaultName); });
    return accepted;
}

void CAnalyzer::OnJumpInfoProgress(const QString& text) {
    // Text without a leading number is ignored. For example, 42 shows 42, -5 shows 0, and 100 or
    // more finishes: the state becomes 2, the progress returns to 0 and the documents are told to
    // update.
    const std::optional<int> percent = ScanLeadingInt(text);
    if (!percent)
        return;
    if (*percent < 100) {
        if (hooks_.progress)
            hooks_.progress(std::max(*percent, 0));
        return;
    }
    jumpInfoState_ = 2;
    if (hooks_.progress)
        hooks_.progress(0);
    PostToMainFrame(WM_UPDATE_DOCUMENTS, kJumpInfoReadyHint, 0);
}

// With the flag set only trace and source views lose their marks, so a listing view keeps its own;
// without it every analysis view is cleared. Documents of other types and ordinary source files
// are skipped.
void CAnalyzer::ClearSourceMarks(bool onlyTraceAndSource) {
    OnUi([this, onlyTraceAndSource] {
        if (!hooks_.documents)
            return;
        for (CSimpleDocument* document : hooks_.documents()) {
            auto* source = dynamic_cast<CVelixDocument*>(document);
            if (!source || !source->IsAnalysisView())
                continue;
            const int kind = source->GetAnalysisKind();
            if (!onlyTraceAndSource || kind == kViewTrace || kind == kViewSource)
                source->ClearLineMarks();
        }
    });
}
