/*
 * Forwards the debugger's link calls to the monitor connection it holds by reference, adding only
 * the choice between sends with and without text and an optional callback when stopping.
 */
#include "runtime/MonitorDebuggerLink.h"

#include "runtime/MonitorConnection.h"

bool CMonitorDebuggerLink::Connect() { return connection_.Connect(); }

bool CMonitorDebuggerLink::Send(int code, const std::optional<QString>& text) {
    // A missing text and an empty one differ: only a missing one takes the overload without text.
    return text ? connection_.Send(code, *text) : connection_.Send(code);
}

bool CMonitorDebuggerLink::SendOrReport(int code, const std::optional<QString>& text) {
    return text ? connection_.SendOrReport(code, *text) : connection_.SendOrReport(code);
}

bool CMonitorDebuggerLink::Receive(int& code, QString& text) { return connection_.Receive(code, text); }

void CMonitorDebuggerLink::ResetSession() { connection_.ResetSession(); }

void CMonitorDebuggerLink::ReportFailure(int stringId) { connection_.ReportFailure(stringId); }

bool CMonitorDebuggerLink::IsStopping() const { return connection_.IsStopping(); }

void CMonitorDebuggerLink::SetStopping() {
    connection_.SetStopping(true);
    // An unset callback is skipped, since calling an empty std::function throws.
    if (showStopping)
        showStopping();
}

bool CMonitorDebuggerLink::CancelListening() { return connection_.CancelListening(); }

void CMonitorDebuggerLink::PlayReadySound() { connection_.PlayReadySound(); }

CMonitorDebuggerLink& GetMonitorDebuggerLink() {
    // Built on the first call and shared afterwards.
    static CMonitorDebuggerLink link(GetMonitorConnection());
    return link;
}
