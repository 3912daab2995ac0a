/*
 * Keeps the process list, the selection and the shown frames in step with call stack requests and
 * replies. A request records its process in requested_, which blocks further requests until a
 * reply is taken or the model is reset. The reply then turns that process into the selection and
 * replaces the frames.
 */
#include "runtime/CallStack.h"

#include "platform/Resources.h"

namespace {

enum : int { IDS_CALL_STACK_TEXTS = 311 };

}  // namespace

void CCallStackModel::Changed() const {
    if (changed)
        changed();
}

bool CCallStackModel::CanRequestCallStack() const { return inSession && inSession() && requested_ < 0; }

bool CCallStackModel::SelectProcess(int process) {
    if (!CanRequestCallStack() || process < 0 || process >= entries_.size())
        return true;
    selected_ = process;
    return RequestCallStack(process);
}

bool CCallStackModel::RequestCallStack(int process) {
    if (!CanRequestCallStack())
        return true;
    if (process < 0)
        process = selected_;
    if (process < 0 || !taskCount || process >= taskCount())
        return true;
    // Recorded before sending, so a reply handled during the send would already find its process.
    requested_ = process;
    Changed();
    return !sendRequest || sendRequest(process);
}

void CCallStackModel::RefreshProcessList() {
    const int count = taskCount ? taskCount() : 0;
    if (selected_ >= count)
        ResetCallStack();
    const QString label = LoadStringLine(IDS_CALL_STACK_TEXTS, 3);
    while (entries_.size() < count)
        entries_.append(QStringLiteral("%1 %2").arg(label).arg(entries_.size()));
    while (entries_.size() > count)
        entries_.removeLast();
    Changed();
}

void CCallStackModel::OnCallStackReply(const QString& text) {
    // Refreshing first means the pending process is checked against the current task count.
    RefreshProcessList();
    if (requested_ < 0 || requested_ >= entries_.size())
        return;
    selected_ = requested_;
    requested_ = -1;
    frames_ = ParseCallStack(text);
    Changed();
}

void CCallStackModel::ResetCallStack() {
    frames_.clear();
    selected_ = -1;
    requested_ = -1;
    Changed();
}
