#pragma once
// The debugger's link over the environment's connection to the run-time
// monitor.
#include <functional>

#include "runtime/Debugger.h"

class CMonitorConnection;

class CMonitorDebuggerLink : public DebuggerLink {
public:
    explicit CMonitorDebuggerLink(CMonitorConnection& connection) : connection_(connection) {}

    // The status bar shows that the session is being stopped.
    std::function<void()> showStopping;

    bool Connect() override;
    bool Send(int code, const std::optional<QString>& text) override;
    bool SendOrReport(int code, const std::optional<QString>& text) override;
    bool Receive(int& code, QString& text) override;
    void ResetSession() override;
    void ReportFailure(int stringId) override;
    bool IsStopping() const override;
    void SetStopping() override;
    bool CancelListening() override;
    void PlayReadySound() override;

private:
    CMonitorConnection& connection_;
};

// The link over the environment's one connection.
CMonitorDebuggerLink& GetMonitorDebuggerLink();
