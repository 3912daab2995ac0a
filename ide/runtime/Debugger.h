#pragma once
// The environment's one debugger client. It runs a debug session of the
// generated program through the run-time monitor on the tool runner's
// worker: starts it on the first Go or Step, checks that the program's
// sources are the project's own and unchanged, sends the breakpoints, sends
// the run commands for all tasks or for chosen ones, keeps the state and
// position of every task, shows where the program stopped, keeps the
// watched expressions up to date and ends the session.
//
// Threads: the session's receive loop and its reply handlers run on the
// worker; commands come from the user-interface thread; both send on the
// one link. The counters and the session flag are atomic; the task array
// is guarded. The watch list and the call stack model belong to their panes
// and are only touched on the user-interface thread (CallOnUi).
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "project/DebugRecords.h"
#include "project/JobKind.h"
#include "res/CommandTable.h"
#include "runtime/DebugReplies.h"

class CCallStackModel;
class CWatchList;

// What the debugger needs of the connection to the monitor.
class DebuggerLink {
public:
    virtual ~DebuggerLink() = default;
    // Opens the link (starting the local monitor or asking for a remote
    // one); false when it could not be opened (already reported).
    virtual bool Connect() = 0;
    // Sends one frame: no text at all, or a text (an empty one too).
    virtual bool Send(int code, const std::optional<QString>& text) = 0;
    // Send; a failure resets the session and, unless stopping, is reported.
    virtual bool SendOrReport(int code, const std::optional<QString>& text) = 0;
    virtual bool Receive(int& code, QString& text) = 0;
    // Closes the link and clears what the session left.
    virtual void ResetSession() = 0;
    // Shows and writes the link's last failure followed by a string.
    virtual void ReportFailure(int stringId) = 0;
    virtual bool IsStopping() const = 0;
    // Sets the stopping flag and shows the stopping state.
    virtual void SetStopping() = 0;
    // Cancels a wait for the monitor to connect; false when none runs.
    virtual bool CancelListening() = 0;
    virtual void PlayReadySound() = 0;

    // The user stops a session: a monitor told before and silent since is
    // given up when the user agrees (false); otherwise it is marked as
    // stopping and told with `stopCode`, the failure of the telling reported
    // (true). The caller resets the session after its own clean-up.
    bool TellStop(int stopCode);
};

class CDebuger {
public:
    // What the debugger asks of the windows around it; each may stay empty.
    struct Hooks {
        // Which project entry a file the monitor names is, and whether it is
        // unchanged (the workspace manager's locator: 0 to 3).
        std::function<int(const QString& file, int& index, uint32_t checksum)> locateProjectSource;
        // Saves the modified documents, asking first with `prompt`; false
        // when the user refused.
        std::function<bool(bool prompt)> saveModifiedDocuments;
        // The processes pane: rebuild it, its selected task ids, whether
        // its first group is selected, whether the selection holds tasks.
        std::function<void()> refreshProcesses;
        std::function<QList<int32_t>()> selectedTaskIds;
        std::function<bool()> firstGroupSelected;
        std::function<bool()> hasTaskSelection;
        // Posts a message to the main frame (PostToMainFrame by default).
        std::function<void(int message, qintptr wParam, qintptr lParam, const std::optional<QString>& text)> post;
    };

    CDebuger();
    Hooks& GetHooks() { return hooks_; }
    void SetLink(DebuggerLink* link) { link_ = link; }
    DebuggerLink* GetLink() const { return link_; }
    void SetWatchList(CWatchList* list) { watches_ = list; }
    void SetCallStack(CCallStackModel* model);

    bool IsInSession() const { return inSession_; }
    int GetCommandsInFlight() const { return commandsInFlight_; }
    // An analyzer session keeps debug commands out while it starts.
    void SetCommandsInFlight(int count) { commandsInFlight_ = count; }
    int GetRepliesAwaited() const { return repliesAwaited_; }
    // No run command and no request is waiting for its answer.
    bool IsIdle() const { return commandsInFlight_ <= 0 && repliesAwaited_ <= 0; }
    int GetNextWatchRow() const { return nextWatchRow_; }
    QList<DebugTask> GetTasks() const;
    int GetTaskCount() const;
    QList<int32_t> GetCommandTaskIds() const;
    QString GetRemoteDescription() const;

    // The Debug menu's and the processes pane's run commands, and Start
    // Connection Session; false when a start or a send failed.
    bool OnDebugCommand(int id);
    // Break (only while a run command is out) and Program status.
    void Break();
    void RequestProgramStatus();
    // Stop Debugging (also Disconnect during a session).
    void StopDebugging();

    // The worker's job for the debugger's job kinds.
    void SessionProc(ToolJobKind jobKind);

    void RequestVariableValue(int row);
    // Asks for the call stack of a process; true when nothing was sent or
    // the send succeeded.
    bool SendCallStackRequest(int process);

    int GetTaskState(int32_t id) const;
    // False (state 2) for an unknown id; file and line only for state 0 or 1.
    bool GetTaskPosition(int32_t id, int& state, int& file, int& line) const;
    void Reset();
    // A new connection starts with no reply awaited.
    void ResetAwaitedReplies() { repliesAwaited_ = 0; }
    // The text of a run command's task list; true when the list is empty or
    // holds a running task.
    bool BuildTaskListText(QString& text, bool onlySelected);

    // Breakpoints on the link, during a session: set or withdraw one
    // breakpoint, or all (index -1) of the project's. False after a failed send.
    bool SendBreakpoints(bool set, int index);
    bool SendBreakpoint(const BREAKINFO& breakpoint, bool set);
    // Remove All Breakpoints, and an edited list replacing the project's.
    void RemoveAllBreakpoints();
    void ApplyEditedBreakpoints(const QList<BREAKINFO>& edited);
    // The replies about breakpoints: an error, and the hits of a stop; the
    // latter is true when it opened a source position.
    void OnBreakpointError(const QString& text);
    bool ReportBreakpointHits(const QString& hitList);

    // The handlers of the session's messages, public for the session's tests.
    bool StartProgram();
    bool ReceiveAndDispatch();
    bool OnProgramStopped(const QString& text);
    bool OnWatchReply(const QString& text, bool error);
    bool RefreshNextWatchValue();

private:
    bool RequestWatch(int row);
    void SetRemoteDescription(const QString& text);
    void Post(int message, qintptr wParam = 0, qintptr lParam = 0, const std::optional<QString>& text = {}) const;
    int Locate(const QString& file, int& index, uint32_t checksum) const;
    bool SendOrReport(int code, const std::optional<QString>& text);
    bool SendCounted(int code, const std::optional<QString>& text);
    // The answer to a source check: true to go on, false after stopping.
    bool CheckSource(const QString& file, uint32_t checksum, bool atStart);
    void StopRemoteProgram();
    void ShowStoppedTaskSource();
    void DecrementReplies();
    void RefreshProcesses() const;

    Hooks hooks_;
    DebuggerLink* link_ = nullptr;
    CWatchList* watches_ = nullptr;
    CCallStackModel* callStack_ = nullptr;
    std::atomic<bool> inSession_{false};
    std::atomic<int> commandsInFlight_{0};
    std::atomic<int> repliesAwaited_{0};
    std::atomic<int> nextWatchRow_{-1};
    std::atomic<bool> sendFailed_{false};
    // Whether this session has shown the box of a crashed remote component.
    bool crashShown_ = false;
    mutable std::mutex mutex_;  // the task array, the command task ids, the description
    QList<DebugTask> tasks_;
    QList<int32_t> commandTaskIds_;
    QString remoteDescription_;
};

CDebuger& GetDebuger();
