#pragma once
// What the call stack pane shows, without its widgets: the list of the
// program's processes ("Process number: i" for task i), the selected one,
// the process whose call stack was asked for and not yet shown, and the
// frames of the last reply.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "runtime/DebugReplies.h"

class CCallStackModel {
public:
    // Something changed; the view shows the model again.
    std::function<void()> changed;
    // Sends the request for a process's call stack; false when sending failed.
    std::function<bool(int process)> sendRequest;
    // A debugger session is active, and how many tasks the program has.
    std::function<bool()> inSession;
    std::function<int()> taskCount;

    const QStringList& GetProcessEntries() const { return entries_; }
    int GetSelectedProcess() const { return selected_; }
    // The user chose a process in the list: its call stack is asked for.
    bool SelectProcess(int process);
    int GetRequestedProcess() const { return requested_; }
    const QList<CallStackFrame>& GetFrames() const { return frames_; }

    // A session is active and no request is pending.
    bool CanRequestCallStack() const;
    // Asks for a process's call stack (-1: the selected one); true when
    // nothing was sent or the send succeeded.
    bool RequestCallStack(int process);
    // The list follows the debugger's task count.
    void RefreshProcessList();
    void OnCallStackReply(const QString& text);
    // No frames, no selection, no request.
    void ResetCallStack();

private:
    void Changed() const;

    QStringList entries_;
    int selected_ = -1;
    int requested_ = -1;
    QList<CallStackFrame> frames_;
};
