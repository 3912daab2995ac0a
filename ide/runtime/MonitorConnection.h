#pragma once
// The environment's connection to the run-time monitor. Locally the
// environment listens on the loopback address, starts the monitor with a
// command line that names the port and the program to run, and waits for it
// to connect back; remotely it listens for a monitor or calls a gate, as the
// chosen entry of the connection list says. The debugger and the analyzers
// talk to the monitor only through Send and Receive; the connection
// reports failures, resets what a session leaves behind and keeps the
// connection list that the settings file stores.
//
// Connect runs on the tool runner's worker thread; Disconnect and
// CancelListening on the user-interface thread. The listen state is the
// signal between them. A receive blocked on the worker returns as soon as
// the session is reset from the other thread.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Process.h"
#include "runtime/MonitorTransport.h"
#include "runtime/RuntimeOptions.h"

class Archive;

// The listen states.
enum MonitorListenState : int {
    kNotListening = 0,
    kWaitingForMonitor = 1,
    kListeningCancelled = 2,
};

// The monitor's port in the analysis mode.
constexpr int kAnalysisMonitorPort = 1500;

// The local monitor's program and arguments (never a shell line).
struct MonitorCommand {
    QString program;
    QStringList arguments;
    // The command as the output window shows it.
    QString DisplayText() const;
};

// Builds the local monitor's command: "-server localhost:PORT", then
// "-exec PROGRAM" (or "-tracer PROGRAM" in the analysis mode), "-wd FOLDER",
// then the extra text split into arguments as a shell would.
MonitorCommand BuildMonitorCommand(const QString& monitor, int port, bool tracer, const QString& program,
                                   const QString& workingDirectory, const QString& extra);

class CMonitorConnection {
public:
    // What the connection asks of the windows and sessions around it; each
    // may stay empty.
    struct Hooks {
        // The "Remote Connection" dialog, run on the user-interface thread;
        // true when the user chose Connect (the entry is then current).
        std::function<bool(CMonitorConnection& connection)> showConnectionDialog;
        // The properties dialog; each row names its label by its line of
        // the properties' label string.
        std::function<void(const QList<std::pair<int, QString>>& rows)> showProperties;
        // The status bar's connection icon.
        std::function<void(bool connected)> connectionChanged;
        // Plays a sound file without waiting.
        std::function<void(const QString& path)> playSound;
        // What a session leaves behind: the debugger's state.
        std::function<bool()> debuggerInSession;
        std::function<void()> resetDebugger;
        std::function<void()> resetAnalyzer;
        // The processes and call-stack panes are emptied.
        std::function<void()> clearPanes;
        // Documents lose their analysis-view marks.
        std::function<void()> clearAnalysisMarks;
        std::function<void()> clearNavigationHistory;
        // The debugger's count of awaited replies starts at 0.
        std::function<void()> resetAwaitedReplies;
    };

    CMonitorConnection();
    ~CMonitorConnection();
    CMonitorConnection(const CMonitorConnection&) = delete;
    CMonitorConnection& operator=(const CMonitorConnection&) = delete;

    Hooks& GetHooks() { return hooks_; }
    CMonitorTransport& GetTransport() { return transport_; }
    // The folders, the analysis link, the connection list (the settings).
    MonitorConnectionOptions& Options() { return options_; }
    const MonitorConnectionOptions& Options() const { return options_; }
    void Serialize(Archive& archive) { options_.Serialize(archive); }
    // The program's mode (the analysis mode starts the correctness tracer).
    void SetAnalysisMode(bool analysis) { analysisMode_ = analysis; }
    bool IsAnalysisMode() const { return analysisMode_; }

    // Opens the link; true when connected (at once when already connected).
    bool Connect();
    bool StartLocalMonitor();
    bool ConnectRemote();

    // One frame on the monitor socket; the text goes in the OEM code page.
    bool Send(int code);
    bool Send(int code, const QString& text);
    // One frame from the monitor socket; blocks until one comes, the link
    // fails, or the session is reset from another thread.
    bool Receive(int& code, QString& text);
    // Send; a failure ends the session and, unless stopping, is reported.
    bool SendOrReport(int code);
    bool SendOrReport(int code, const QString& text);

    // Shows and writes "<transport error>\r\n<string id>"; returns the text.
    // A local monitor that has ended is named before the string, with its
    // exit code or the signal that ended it.
    QString ReportFailure(int stringId);
    // How the local monitor started for the link ended; empty while it runs
    // (after a short wait) and for a remote link.
    QString MonitorEndText();
    // While waiting for the monitor: the wait ends; false otherwise.
    bool CancelListening();
    // Ends the link at the user's request, in whatever stage it is: the wait
    // for the monitor is cancelled; a connected monitor is told, and a link
    // still being set up (a gate that has not told who it is) is dropped,
    // without a failure report from the worker it wakes.
    void Disconnect();
    void ResetSession();
    void PlayReadySound();
    void ShowProperties();
    // The rows ShowProperties shows.
    QList<std::pair<int, QString>> GetPropertyRows() const;
    void SetEntry(int index, const ConnectParameters& entry);
    void AddEntry(const ConnectParameters& entry);

    // Takes over a socket connected by other means as the monitor socket of
    // an open session (a peer in the same process, in tests).
    void AttachLink(SocketHandle socket);

    bool IsConnected() const { return connected_; }
    int GetListenState() const { return listenState_; }
    bool IsLocalSession() const { return localSession_; }
    int GetSessionPort() const { return sessionPort_; }
    QString GetUiAddress() const;
    // A stop was asked for: a failing link is then not reported.
    bool IsStopping() const { return stopping_; }
    void SetStopping(bool stopping) { stopping_ = stopping; }
    QString GetCaptureFile() const;
    // The local monitor started by the last local connect (for tests and
    // the end of the program).
    ChildProcess& GetMonitorProcess() { return monitorProcess_; }

    // The commands' states: Start Connection Session, and Disconnect with
    // Properties.
    bool CanStartSession() const { return !connected_ && listenState_ == kNotListening; }
    bool CanDisconnect() const { return connected_ || listenState_ == kWaitingForMonitor; }

private:
    // Passes a send's success on; a failure ends the session and is shown.
    bool Sent(bool ok);
    // Closes the socket through the transport once no thread uses it.
    struct LinkSocket {
        LinkSocket(CMonitorTransport& owner, SocketHandle handle) : transport(owner), socket(handle) {}
        ~LinkSocket() { transport.CloseMonitorSocket(socket); }
        LinkSocket(const LinkSocket&) = delete;
        LinkSocket& operator=(const LinkSocket&) = delete;
        CMonitorTransport& transport;
        SocketHandle socket;
    };

    std::shared_ptr<LinkSocket> GetSocket() const;
    void SetSocket(SocketHandle socket);
    // Takes the socket away; its last user closes it.
    void DropSocket();
    bool SendBytes(int code, const QByteArray* text);
    void AppendCapturedMonitorOutput();
    // Runs the "Remote Connection" dialog; false on Cancel.
    bool RunConnectionDialog();
    // Waits for the monitor (identity 2) on the endpoint; false on failure
    // or cancel (reported).
    bool WaitForMonitor(LinkEndpoint& endpoint, bool remote);

    Hooks hooks_;
    CMonitorTransport transport_;
    MonitorConnectionOptions options_;
    bool analysisMode_ = false;
    std::atomic<bool> connected_{false};
    std::atomic<bool> localSession_{false};
    // The local monitor of the link was started.
    std::atomic<bool> monitorStarted_{false};
    std::atomic<int> sessionPort_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int> listenState_{kNotListening};
    mutable std::mutex mutex_;  // the socket, the UI address and the capture file name
    std::shared_ptr<LinkSocket> socket_;
    QString uiAddress_;
    QString captureFile_;
    ChildProcess monitorProcess_;
};

CMonitorConnection& GetMonitorConnection();
