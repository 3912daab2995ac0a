/*
 * Opens, uses and ends the link to the run-time monitor. Connect takes one of two routes: a local
 * one that listens on loopback and starts the monitor as a child process, or a remote one that
 * listens or calls out as the current list entry says. Either route stores a socket in socket_,
 * which sends and receives borrow through a shared pointer taken under mutex_, so one thread can
 * drop the link while another still holds it. The atomic listenState_ and stopping_ tell the
 * waiting worker whether its wait ended by request or by failure. ResetSession clears what the
 * session left behind.
 */
#include "runtime/MonitorConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstring>

#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

enum : int {
    IDS_MONITOR_PROGRAM = 137,
    IDS_TRACER_PROGRAM = 138,
    IDS_FILE_DOES_NOT_EXIST = 210,
    IDS_CREATING_COMMAND_LINE = 225,
    IDS_CANNOT_EXECUTE_MONITOR = 226,
    IDS_CANCELED_BY_USER = 237,
    IDS_CONNECT_TO_HOST = 256,
    IDS_CONNECTED = 257,
    IDS_CONNECTION_FAILED = 258,
    IDS_SERVER_READY = 259,
    IDS_LOCAL_CONNECTION = 260,
    IDS_SERVER_OR_CLIENT = 261,
    IDS_CLIENT_ADDRESS = 262,
    IDS_ALIAS_NAMES = 263,
    IDS_START_PROGRAM_FAILED = 266,
    IDS_STARTING_MONITOR = 279,
    IDS_GATE_ID = 313,
};

// Property labels: lines of string 165.
enum : int { kLabelType = 0, kLabelName = 1, kLabelPort = 6, kLabelMonitorAddress = 7, kLabelUiAddress = 8 };

// The frame code Disconnect sends, without text, before it resets the session.
constexpr int kDisconnectCode = 1015;
// Counts bytes after the OEM encoding, not characters: ConnectRemote encodes the address first and
// cuts it afterwards.
constexpr int kMaxHostBytes = 256;
// How long an earlier monitor may take to end before it is stopped.
constexpr int kEarlierMonitorWaitMs = 1000;
// How long a failure report waits for a local monitor whose link broke to end.
constexpr int kMonitorEndWaitMs = 500;

// Text in the OEM code page; a character the page cannot hold goes as '?'.
QByteArray EncodeOem(const QString& text) {
    QByteArray bytes;
    if (EncodeText(CP_OEMCP, text, bytes))
        return bytes;
    // Reached when the text cannot be encoded as a whole. Each UTF-16 unit is then tried alone, so
    // one bad unit costs one '?' and the rest of the text survives.
    for (const QChar character : text) {
        if (!EncodeText(CP_OEMCP, QStringView(&character, 1), bytes))
            bytes.append('?');
    }
    return bytes;
}

QString Widen(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// The program's name without the ".EXE" the resource gives it.
QString ToolBaseName(int stringId) {
    // FindTool is given the bare name, so "tool.EXE" becomes "tool" here; a name without the
    // suffix passes unchanged.
    QString name = LoadResString(stringId);
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

}  // namespace

QString MonitorCommand::DisplayText() const {
    // The quotes serve the reader only. StartLocalMonitor hands the program and the argument list
    // to the process separately, so a change here cannot alter what runs.
    QStringList words{QuotePathIfBlank(program)};
    for (const QString& argument : arguments)
        words << QuotePathIfBlank(argument);
    return words.join(QLatin1Char(' '));
}

MonitorCommand BuildMonitorCommand(const QString& monitor, int port, bool tracer, const QString& program,
                                   const QString& workingDirectory, const QString& extra) {
    MonitorCommand command;
    command.program = monitor;
    // With port 1500 and the tracer this gives "-server", "localhost:1500", "-tracer", the
    // program, "-wd" and the folder. Each path is one list element, so blanks in it need no
    // quoting.
    command.arguments << QStringLiteral("-server") << QStringLiteral("localhost:%1").arg(port)
                      << (tracer ? QStringLiteral("-tracer") : QStringLiteral("-exec")) << program
                      << QStringLiteral("-wd") << workingDirectory;
    // Double quotes keep blanks together: -a "b c" adds the two arguments -a and b c. Empty extra
    // text adds nothing.
    command.arguments << QProcess::splitCommand(extra);
    return command;
}

CMonitorConnection::CMonitorConnection() = default;

CMonitorConnection::~CMonitorConnection() {
    // LinkSocket closes its socket through a reference to transport_, so the link is let go while
    // the transport still exists.
    DropSocket();
    int exitCode = 0;
    // The wait of 0 ms just asks whether the monitor has already ended. One that has not is
    // stopped, and the second wait is bounded so that closing the program cannot hang on it.
    if (monitorProcess_.IsRunning() && !monitorProcess_.Wait(0, exitCode)) {
        monitorProcess_.Stop(kToolStoppedExitCode);
        monitorProcess_.Wait(kEarlierMonitorWaitMs, exitCode);
    }
}

QString CMonitorConnection::GetUiAddress() const {
    // The worker and the user-interface thread both use this string, so the caller gets a copy
    // made under the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return uiAddress_;
}

QString CMonitorConnection::GetCaptureFile() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return captureFile_;
}

std::shared_ptr<CMonitorConnection::LinkSocket> CMonitorConnection::GetSocket() const {
    // The returned copy keeps the socket open for as long as the caller holds it, even if
    // DropSocket runs meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    return socket_;
}

void CMonitorConnection::SetSocket(SocketHandle socket) {
    auto link = std::make_shared<LinkSocket>(transport_, socket);
    std::lock_guard<std::mutex> lock(mutex_);
    // A link still stored from before is released by this assignment and closes once nobody else
    // holds it. Unlike DropSocket, this does not shut it down first, so a receive blocked on it
    // would not be woken.
    socket_ = std::move(link);
}

void CMonitorConnection::DropSocket() {
    // The link is moved out under the lock but shut down outside it. With no other holder the
    // socket closes when this function returns; a second call finds nothing and does nothing.
    std::shared_ptr<LinkSocket> link;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        link.swap(socket_);
    }
    // Wakes a receive blocked on the socket; the socket closes when that
    // receive lets go of it.
    if (link)
        net::Shutdown(link->socket);
}

bool CMonitorConnection::Connect() {
    if (connected_)
        return true;
    // A stop asked of the previous session would otherwise silence the failure reports of this
    // one.
    stopping_ = false;
    if (hooks_.resetAwaitedReplies)
        hooks_.resetAwaitedReplies();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        captureFile_.clear();
    }
    CProjectManager& projects = GetProjectManager();
    // Either condition is enough: in the analysis mode with localConnection off, an open project
    // whose active configuration has localDebugging set to 1 still makes the link local.
    const bool local = (analysisMode_ && options_.localConnection) ||
                       (projects.IsProjectOpen() && projects.GetActiveConfiguration().localDebugging == 1);
    if (projects.IsProjectOpen())
        projects.SetProjectDirectory();
    if (local) {
        if (!StartLocalMonitor()) {
            // ResetSession does not run on this path, so the output of a monitor that started but
            // never linked is shown, and its file removed, here.
            AppendCapturedMonitorOutput();
            return false;
        }
    } else if (!ConnectRemote()) {
        return false;
    }
    GetOutputWindowManager().AppendString(IDS_CONNECTED);
    // Set after the chosen route has succeeded, so a half-open link does not count as connected
    // and Disconnect sends it no message.
    connected_ = true;
    if (hooks_.connectionChanged)
        hooks_.connectionChanged(true);
    return true;
}

bool CMonitorConnection::StartLocalMonitor() {
    CProjectManager& projects = GetProjectManager();
    // Holds for the analysis mode; otherwise the active configuration's localPort replaces it
    // below.
    int port = kAnalysisMonitorPort;
    QString program;
    QString extra;
    // Where an outside program was looked for, when it was not found.
    QString notFound;
    if (analysisMode_) {
        const QString tracerName = ToolBaseName(IDS_TRACER_PROGRAM);
        const QString tracer = CToolRunner::FindTool(options_.tracerDirectory, tracerName);
        // When the search finds nothing, the expected path is built anyway, so that the file check
        // below fails and the message can name the file.
        program =
            tracer.isEmpty() ? QDir(options_.tracerDirectory).filePath(LoadResString(IDS_TRACER_PROGRAM)) : tracer;
        if (tracer.isEmpty())
            notFound = CToolRunner::ToolNotFoundText(options_.tracerDirectory, tracerName);
    } else {
        const CPrjConfiguration& configuration = projects.GetActiveConfiguration();
        port = configuration.localPort;
        // A project written on Windows may keep its backslashes.
        program = QString(configuration.debugExecutable).replace(QLatin1Char('\\'), QLatin1Char('/'));
        extra = configuration.monitorExtra;
        // A relative path is taken from the project's folder. Without an open project it falls
        // through to the next step, which resolves it against the current directory.
        if (projects.IsProjectOpen() && QFileInfo(program).isRelative())
            program = QDir(projects.Project().GetDirectory()).absoluteFilePath(program);
    }
    program = QFileInfo(program).absoluteFilePath();
    // What is missing is told in the output window too, where it stays.
    if (program.isEmpty() || !IsRegularFile(program)) {
        QString text = program + QLatin1Char('\n') + LoadResString(IDS_FILE_DOES_NOT_EXIST);
        if (!notFound.isEmpty())
            text += QLatin1Char('\n') + notFound;
        GetOutputWindowManager().AppendText(text);
        ShowMessageBox(text, MB_ICONERROR);
        return false;
    }
    const QString monitorName = ToolBaseName(IDS_MONITOR_PROGRAM);
    const QString monitor = CToolRunner::FindTool(options_.monitorDirectory, monitorName);
    if (monitor.isEmpty()) {
        const QString text = LoadResString(IDS_CANNOT_EXECUTE_MONITOR) + QLatin1Char('\n') +
                             CToolRunner::ToolNotFoundText(options_.monitorDirectory, monitorName);
        GetOutputWindowManager().AppendText(text);
        ShowMessageBox(text, MB_ICONERROR);
        return false;
    }
    // This is the folder passed with -wd. It is separate from startFolder below, the folder in
    // which the monitor itself is started.
    const QString workingDirectory = analysisMode_ ? options_.traceWorkingDirectory : QFileInfo(program).absolutePath();

    // Both flags are set before anything can fail with a report: MonitorEndText reads them, and
    // with monitorStarted_ false it does not blame an earlier session's monitor.
    localSession_ = true;
    monitorStarted_ = false;
    LinkEndpoint endpoint;
    endpoint.port = port;
    endpoint.server = 1;
    endpoint.identity = kMonitorIdentity;
    endpoint.loopbackOnly = true;
    // Listening comes before the monitor is started, so the port is already open when the monitor
    // calls back.
    if (!transport_.StartListening(endpoint)) {
        ReportFailure(IDS_CONNECTION_FAILED);
        return false;
    }

    const MonitorCommand command =
        BuildMonitorCommand(monitor, endpoint.port, analysisMode_, program, workingDirectory, extra);
    COutputWindowManager& output = GetOutputWindowManager();
    if (GetToolRunner().detailedOutput) {
        output.AppendString(IDS_CREATING_COMMAND_LINE);
        output.AppendText(command.DisplayText());
    }
    output.AppendString(IDS_STARTING_MONITOR);

    // A monitor left from an earlier session has had its time to end.
    int exitCode = 0;
    // The same monitorProcess_ is started again below, so the earlier child has to be gone first:
    // it gets 1000 ms to end by itself and is then stopped.
    if (monitorProcess_.IsRunning() && !monitorProcess_.Wait(kEarlierMonitorWaitMs, exitCode)) {
        monitorProcess_.Stop(kToolStoppedExitCode);
        monitorProcess_.Wait(-1, exitCode);
    }
    const QString capture = CreateCaptureFile(QStringLiteral("velix-monitor-"));
    {
        // The name is stored before the start, so that after a failed start Connect can still find
        // the file and remove it.
        std::lock_guard<std::mutex> lock(mutex_);
        captureFile_ = capture;
    }
    const QString startFolder = projects.IsProjectOpen() ? projects.Project().GetDirectory() : QString();
    // Without a capture file the monitor is not started at all. Either failure closes the
    // listener, since no monitor will call.
    if (capture.isEmpty() || !monitorProcess_.Start(command.program, command.arguments, startFolder, capture)) {
        transport_.StopListening();
        ShowMessageBox(LoadResString(IDS_CANNOT_EXECUTE_MONITOR), MB_ICONERROR);
        output.AppendString(IDS_CANNOT_EXECUTE_MONITOR);
        return false;
    }
    // From here on a failure report may wait for this process and tell how it ended.
    monitorStarted_ = true;
    sessionPort_ = endpoint.port;
    output.AppendText(FormatText(LoadResString(IDS_SERVER_READY), {QString(), "localhost", endpoint.port}));
    // Set before the main frame is notified, so that CanDisconnect already answers true and a
    // cancel from the user-interface thread finds a wait to end.
    listenState_ = kWaitingForMonitor;
    SendNotifyToMainFrame(WM_JOB_UPDATE);
    return WaitForMonitor(endpoint, false);
}

bool CMonitorConnection::WaitForMonitor(LinkEndpoint& endpoint, bool remote) {
    SocketHandle socket = kInvalidSocket;
    // A cancel that came before the wait began ends it at once.
    const bool linked = listenState_ == kWaitingForMonitor && transport_.OpenMonitorLink(endpoint, socket);
    if (linked) {
        SetSocket(socket);
        listenState_ = kNotListening;
        return true;
    }
    // A cancel changes the state before it stops the listener, so the state tells a cancelled wait
    // from a failed one. A cancel gets a line in the output window and no error box.
    if (listenState_ == kListeningCancelled) {
        GetOutputWindowManager().AppendString(IDS_CANCELED_BY_USER);
    } else {
        if (remote)
            PlayReadySound();
        ReportFailure(IDS_CONNECTION_FAILED);
    }
    transport_.StopListening();
    listenState_ = kNotListening;
    return false;
}

bool CMonitorConnection::RunConnectionDialog() {
    // With no dialog installed the answer is the same as a cancelled dialog.
    if (!hooks_.showConnectionDialog)
        return false;
    bool accepted = false;
    // The worker has to wait for the dialog here: the lambda writes to a local variable that is
    // read right after the call.
    CallOnUi([&] { accepted = hooks_.showConnectionDialog(*this); });
    return accepted;
}

bool CMonitorConnection::ConnectRemote() {
    // Cleared first, so that failure reports on this route do not wait for a local monitor of an
    // earlier session.
    localSession_ = false;
    monitorStarted_ = false;
    if (!RunConnectionDialog())
        return false;
    // Read after the dialog, which may have changed it through SetEntry or AddEntry. An index
    // outside the list ends the attempt without a message.
    const int current = options_.currentConnection;
    if (current < 0 || current >= options_.connections.size())
        return false;
    // A reference, because the port and address found below are written back into the list. The
    // list must not be resized while it is in use.
    ConnectParameters& entry = options_.connections[current];
    LinkEndpoint endpoint;
    endpoint.host = EncodeOem(entry.address).left(kMaxHostBytes).toStdString();
    endpoint.port = entry.port;
    endpoint.server = entry.asServer ? 1 : 0;
    COutputWindowManager& output = GetOutputWindowManager();
    if (endpoint.server) {
        endpoint.identity = kMonitorIdentity;
        if (!transport_.StartListening(endpoint)) {
            PlayReadySound();
            ReportFailure(IDS_CONNECTION_FAILED);
            return false;
        }
        output.AppendText(FormatText(LoadResString(IDS_SERVER_READY),
                                     {Widen(endpoint.host), Widen(endpoint.address), endpoint.port}));
        if (!endpoint.aliases.empty())
            output.AppendText(FormatText(LoadResString(IDS_ALIAS_NAMES), {Widen(endpoint.aliases)}));
        listenState_ = kWaitingForMonitor;
        SendNotifyToMainFrame(WM_JOB_UPDATE);
        entry.port = endpoint.port;
        {
            // The address is visible to the properties dialog during the wait. It is emptied again
            // when the wait fails, or later by ResetSession.
            std::lock_guard<std::mutex> lock(mutex_);
            uiAddress_ = Widen(endpoint.host);
        }
        // WaitForMonitor takes the endpoint by reference, and its host names the client
        // afterwards, so the listening address is saved first for the message below.
        const std::string localAddress = endpoint.address;
        if (!WaitForMonitor(endpoint, true)) {
            std::lock_guard<std::mutex> lock(mutex_);
            uiAddress_.clear();
            return false;
        }
        entry.address = Widen(endpoint.host);
        output.AppendText(FormatText(LoadResString(IDS_CLIENT_ADDRESS), {entry.address, Widen(localAddress)}));
        return true;
    }

    endpoint.identity = kCallerIdentity;
    output.AppendText(FormatText(LoadResString(IDS_CONNECT_TO_HOST), {entry.address}));
    SocketHandle socket = kInvalidSocket;
    if (!transport_.OpenMonitorLink(endpoint, socket)) {
        if (listenState_ == kListeningCancelled) {
            output.AppendString(IDS_CANCELED_BY_USER);
        } else {
            PlayReadySound();
            ReportFailure(IDS_CONNECTION_FAILED);
        }
        listenState_ = kNotListening;
        std::lock_guard<std::mutex> lock(mutex_);
        uiAddress_.clear();
        return false;
    }
    // Stored before the gate has identified itself, so that Disconnect on the other thread can
    // drop the link and end the wait.
    SetSocket(socket);
    int code = 0;
    QString gate;
    // A gate that never tells its identification is given up like a peer
    // that never connects, or when the user disconnects.
    const bool told =
        net::WaitReadable(socket, transport_.GetConnectTimeoutMs(), &stopping_) == net::WaitResult::kReady;
    // The wait above does not go through the transport, so the error that ReportFailure puts in
    // front of its text is set by hand.
    if (!told)
        transport_.SetTransportError("recv error");
    // Receive is skipped when nothing became readable, since it would block without the time
    // limit.
    if (!told || !Receive(code, gate)) {
        DropSocket();
        // After a requested stop Disconnect writes its own line, so no failure is shown here.
        if (!stopping_) {
            PlayReadySound();
            ReportFailure(IDS_CONNECTION_FAILED);
        }
        return false;
    }
    // The first frame must carry the gate's identity code; with another code the link is dropped,
    // whatever text came along.
    if (code != kMonitorGateIdentity) {
        DropSocket();
        ReportFailure(IDS_START_PROGRAM_FAILED);
        return false;
    }
    // The identification is optional: a blank one shows no message and the connection still
    // succeeds.
    gate = gate.trimmed();
    if (!gate.isEmpty()) {
        const QString line = FormatText(LoadResString(IDS_GATE_ID), {gate});
        output.AppendText(line);
        ShowMessageBox(line, MB_ICONASTERISK);
    }
    return true;
}

void CMonitorConnection::AttachLink(SocketHandle socket) {
    // Connect's other steps are left out: no dialog, no messages, and connectionChanged is not
    // called with true.
    SetSocket(socket);
    connected_ = true;
}

bool CMonitorConnection::SendBytes(int code, const QByteArray* text) {
    // Held until the send returns, so a reset on another thread cannot close the socket handle in
    // the middle of it.
    const std::shared_ptr<LinkSocket> link = GetSocket();
    if (!link) {
        transport_.SetTransportError("send error");
        return false;
    }
    // A null text and an empty one reach the transport differently: Send(code) passes a null
    // pointer, Send(code, "") a pointer to an empty array.
    return transport_.SendMonitorMessage(link->socket, code, text);
}

bool CMonitorConnection::Send(int code) { return SendBytes(code, nullptr); }

bool CMonitorConnection::Send(int code, const QString& text) {
    const QByteArray bytes = EncodeOem(text);
    return SendBytes(code, &bytes);
}

bool CMonitorConnection::Receive(int& code, QString& text) {
    // Cleared before anything can fail, so a false result comes with empty text and not with that
    // of an earlier frame.
    text.clear();
    // The link stays open while this receive holds it, even when another
    // thread resets the session; the reset wakes the receive.
    const std::shared_ptr<LinkSocket> link = GetSocket();
    if (!link) {
        transport_.SetTransportError("recv error");
        return false;
    }
    QByteArray bytes;
    if (!transport_.ReceiveMonitorMessage(link->socket, code, &bytes))
        return false;
    text = DecodeText(CP_OEMCP, bytes);
    return true;
}

bool CMonitorConnection::SendOrReport(int code) { return Sent(Send(code)); }

bool CMonitorConnection::SendOrReport(int code, const QString& text) { return Sent(Send(code, text)); }

bool CMonitorConnection::Sent(bool ok) {
    if (ok)
        return true;
    // A failed send leaves the peer in an unknown state: the session ends.
    ResetSession();
    // The reset has already run, so connected_ is false by the time the message box appears.
    if (!stopping_)
        ReportFailure(IDS_CONNECTION_FAILED);
    return false;
}

QString CMonitorConnection::MonitorEndText() {
    // A local monitor that broke the link by ending has ended by the time
    // its socket closed, or a moment after.
    if (!localSession_ || !monitorStarted_)
        return QString();
    int exitCode = 0;
    int signal = 0;
    // Waits up to 500 ms. A monitor still running after that did not cause the failure by ending,
    // so nothing is said about it.
    if (!monitorProcess_.Wait(kMonitorEndWaitMs, exitCode, &signal))
        return QString();
    // A nonzero signal takes precedence over the exit code. With signal 0 and exit code 3 the text
    // is "The monitor ended with exit code 3."
    if (signal != 0)
        return QStringLiteral("The monitor was ended by signal %1 (%2).")
            .arg(signal)
            .arg(QString::fromLocal8Bit(strsignal(signal)));
    return QStringLiteral("The monitor ended with exit code %1.").arg(exitCode);
}

QString CMonitorConnection::ReportFailure(int stringId) {
    // The text is built from its end to its start, giving transport error, monitor's end, then
    // this string. Id 0 means no string, and the monitor's end is then left out as well.
    QString text = stringId ? LoadResString(stringId) : QString();
    // Why the link broke, when the monitor it went to ended.
    if (const QString ended = MonitorEndText(); !ended.isEmpty() && !text.isEmpty())
        text = ended + QStringLiteral("\r\n") + text;
    if (transport_.HasTransportError()) {
        const QString error = Widen(transport_.GetTransportError());
        // An error that already ends in a newline gets no second line break.
        text = error + (error.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\r\n")) + text;
    }
    if (!text.isEmpty())
        ShowMessageBox(text, MB_ICONERROR);
    GetOutputWindowManager().AppendText(text);
    return text;
}

bool CMonitorConnection::CancelListening() {
    int waiting = kWaitingForMonitor;
    // The exchange succeeds only from the waiting state. If the worker has already linked, or a
    // cancel came earlier, nothing changes and the answer is false.
    if (!listenState_.compare_exchange_strong(waiting, kListeningCancelled))
        return false;
    // Comes after the state change: the worker this wakes reads the state to see that it was
    // cancelled.
    transport_.StopListening();
    return true;
}

void CMonitorConnection::Disconnect() {
    // During the wait a cancel is enough. The worker cleans up and writes the "canceled" line
    // itself, so the session is not reset here.
    if (listenState_ == kWaitingForMonitor) {
        CancelListening();
        return;
    }
    // The end is asked for: a worker whose receive the reset wakes (one
    // still waiting for the monitor to announce its program, or for a gate
    // to tell who it is) must not report it as a failed connection.
    stopping_ = true;
    // A link not yet connected has nobody to tell and counts as told. Plain Send is used because
    // SendOrReport would reset the session itself and, with stopping_ set, report nothing.
    const bool told = !connected_ || Send(kDisconnectCode);
    // A monitor that cannot be told is reported; the session ends either way.
    if (!told)
        ReportFailure(IDS_CONNECTION_FAILED);
    ResetSession();
    if (told)
        GetOutputWindowManager().AppendString(IDS_CANCELED_BY_USER);
}

void CMonitorConnection::AppendCapturedMonitorOutput() {
    QString capture;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the name away under the lock makes sure the output is appended once, even if two
        // resets meet.
        capture.swap(captureFile_);
    }
    if (capture.isEmpty())
        return;
    AppendCapturedOutput(capture);
    QFile::remove(capture);
}

void CMonitorConnection::ResetSession() {
    GetOutputWindowManager().ClearPoints();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uiAddress_.clear();
    }
    if (hooks_.clearNavigationHistory)
        hooks_.clearNavigationHistory();
    // Asked before resetDebugger runs, since that call clears the state the question is about.
    if (hooks_.debuggerInSession && hooks_.debuggerInSession())
        PostToMainFrame(WM_DEBUG_LAYOUT);
    if (hooks_.resetDebugger)
        hooks_.resetDebugger();
    if (hooks_.resetAnalyzer)
        hooks_.resetAnalyzer();
    PostToMainFrame(WM_UPDATE_DOCUMENTS, 503);
    if (hooks_.clearPanes)
        hooks_.clearPanes();
    if (hooks_.clearAnalysisMarks)
        hooks_.clearAnalysisMarks();
    AppendCapturedMonitorOutput();
    // A link that never became a session (a refused gate) is closed as well.
    DropSocket();
    // Resets can come from the worker, after a failed send, and from Disconnect. The exchange lets
    // just one of them announce the end, and none if the link never became connected.
    if (connected_.exchange(false) && hooks_.connectionChanged)
        hooks_.connectionChanged(false);
}

void CMonitorConnection::PlayReadySound() {
    // The sound belongs to an entry of the remote list, so a local session has none.
    if (localSession_)
        return;
    const int current = options_.currentConnection;
    if (current < 0 || current >= options_.connections.size())
        return;
    const ConnectParameters& entry = options_.connections[current];
    if (entry.playSound && !entry.soundFile.isEmpty() && hooks_.playSound)
        hooks_.playSound(entry.soundFile);
}

QList<std::pair<int, QString>> CMonitorConnection::GetPropertyRows() const {
    QList<std::pair<int, QString>> rows;
    // A local session does not use the connection list. The flag keeps its value after the link
    // ends, so the rows then still describe the last local attempt.
    if (localSession_) {
        rows.append({kLabelType, LoadResString(IDS_LOCAL_CONNECTION)});
        rows.append({kLabelPort, QString::number(sessionPort_)});
        return rows;
    }
    const int current = options_.currentConnection;
    if (current < 0 || current >= options_.connections.size())
        return rows;
    const ConnectParameters& entry = options_.connections[current];
    rows.append({kLabelName, entry.name});
    rows.append({kLabelType, LoadStringLine(IDS_SERVER_OR_CLIENT, entry.asServer ? 0 : 1)});
    // Set on the listening route alone, so a calling connection has no such row.
    const QString uiAddress = GetUiAddress();
    if (!uiAddress.isEmpty())
        rows.append({kLabelUiAddress, uiAddress});
    rows.append({kLabelMonitorAddress, entry.address});
    rows.append({kLabelPort, QString::number(entry.port)});
    return rows;
}

void CMonitorConnection::ShowProperties() {
    if (hooks_.showProperties)
        hooks_.showProperties(GetPropertyRows());
}

void CMonitorConnection::SetEntry(int index, const ConnectParameters& entry) {
    // An index outside the list changes nothing; a valid one also makes its entry the current one.
    if (index < 0 || index >= options_.connections.size())
        return;
    options_.connections[index] = entry;
    options_.currentConnection = index;
}

void CMonitorConnection::AddEntry(const ConnectParameters& entry) {
    options_.connections.append(entry);
    // Appending to a list of 2 entries gives size 3, so the new entry at index 2 becomes current.
    options_.currentConnection = static_cast<int32_t>(options_.connections.size() - 1);
}

CMonitorConnection& GetMonitorConnection() {
    // Created at the first call and destroyed at the end of the program, when the destructor stops
    // a monitor that is still running.
    static CMonitorConnection connection;
    return connection;
}
