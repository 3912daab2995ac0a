// The main frame's side of the monitor connection: the connection's hooks
// (its dialogs, the status bar's icon, the ready sound) and the commands
// that start a connection session, disconnect and show the connection.
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include "platform/Resources.h"
#include "platform/views/FolderChooser.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/Properties.h"
#include "runtime/Analyzer.h"
#include "runtime/MonitorConnection.h"
#include "runtime/views/DialogConnection.h"
#include "shell/CommandRules.h"
#include "shell/MainFrame.h"
#include "shell/VelixApp.h"
#include "shell/VelixStatusBar.h"

namespace {

enum : int { IDS_CHOOSE_TRACE_FOLDER = 324 };

// A wave file through the desktop's sound player, without waiting; a beep
// where there is none. The path is one argument, never a command line.
void PlaySoundFile(const QString& path) {
    // The players are tried in this order. The next one gets its turn when the earlier is not
    // installed or cannot be started, and the beep sounds when neither starts. A player that
    // starts but then fails on the file still counts as success, because nobody waits for it.
    for (const char* player : {"paplay", "aplay"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (!program.isEmpty() && QProcess::startDetached(program, {path}))
            return;
    }
    QApplication::beep();
}

}  // namespace

// The lambdas hold this frame's pointer and are stored in an object the frame does not own, so the
// frame has to outlive their use. The status bar must exist before this is called, because its
// queries are set at the end.
void CMainFrame::ConnectMonitorHooks() {
    CMonitorConnection& connection = GetMonitorConnection();
    connection.SetAnalysisMode(!app_.IsDevelopmentMode());
    CMonitorConnection::Hooks& hooks = connection.GetHooks();
    // Called on the user-interface thread (the connection asks through CallOnUi).
    hooks.showConnectionDialog = [this](CMonitorConnection& monitor) {
        CDialogConnection dialog(monitor, this);
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.showProperties = [this](const QList<std::pair<int, QString>>& rows) {
        CProperties properties(this);
        for (const auto& [label, text] : rows)
            properties.AddString(label, text);
        properties.exec();
    };
    hooks.connectionChanged = [this](bool connected) {
        // Queued, so the hook returns at once and the icon changes later on the frame's thread.
        // The flag is copied, so each call shows the state it was told.
        QMetaObject::invokeMethod(
            this,
            [this, connected] {
                statusBar_->SetConnectionIcon(connected ? IDI_CONNECTION_ON : IDI_CONNECTION_OFF);
                if (!connected)
                    statusBar_->StopProgress();
            },
            Qt::QueuedConnection);
    };
    hooks.playSound = [this](const QString& path) {
        // The path is captured by value because the caller's string may be gone when the queued
        // call runs.
        QMetaObject::invokeMethod(
            this, [path] { PlaySoundFile(path); }, Qt::QueuedConnection);
    };
    // The status bar gets functions and not values, so each time it asks it sees the connection's
    // state of that moment.
    statusBar_->SetConnectedQuery([] { return GetMonitorConnection().IsConnected(); });
    statusBar_->SetWaitingQuery([] { return GetMonitorConnection().GetListenState() == kWaitingForMonitor; });

    CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    // A connect hook that is already set is kept.
    if (!runner.connect)
        runner.connect = [] { GetMonitorConnection().Connect(); };
}

void CMainFrame::EndMonitorLink() {
    CMonitorConnection& connection = GetMonitorConnection();
    // A debug session ends through the debugger, which tells the monitor.
    const CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    const auto& stopDebugging = GetProjectManager().GetHooks().stopDebugging;
    // Both hooks may be unset and are tested first. A debug session with no stopDebugging hook
    // falls through to the analyzer test and then to the plain disconnect.
    if (runner.debuggerInSession && runner.debuggerInSession() && stopDebugging)
        stopDebugging();
    else if (GetAnalyzer().IsInSession())
        GetAnalyzer().StopSession();
    else
        connection.Disconnect();
}

// True means the id belongs here, even when the command's condition fails and nothing is done;
// false leaves the id to the caller.
bool CMainFrame::RunMonitorCommand(int id) {
    CMonitorConnection& connection = GetMonitorConnection();
    switch (id) {
    case ID_CONNECT:
        // Connecting runs as a job of the tool runner, so it also has to wait until the runner is
        // idle.
        if (connection.CanStartSession() && GetToolRunner().IsIdle())
            GetToolRunner().StartWorker(kJobConnect);
        return true;
    case ID_DISCONNECT:
        if (connection.CanDisconnect())
            EndMonitorLink();
        return true;
    case ID_CONNECTION_PROPERTIES:
        if (connection.CanDisconnect())
            connection.ShowProperties();
        return true;
    case ID_LOCAL_CONNECTION:
        // Any nonzero value counts as on, and the switch writes just 0 or 1.
        connection.Options().localConnection = connection.Options().localConnection ? 0 : 1;
        return true;
    case ID_WORKING_DIRECTORY: {
        // The folder applies to a local connection; otherwise the command ends here without a
        // dialog.
        if (!connection.Options().localConnection)
            return true;
        CFolderChooser chooser(LoadResString(IDS_CHOOSE_TRACE_FOLDER), connection.Options().traceWorkingDirectory, this,
                               0);
        if (chooser.Choose() == 1)
            connection.Options().traceWorkingDirectory = chooser.GetFolder();
        return true;
    }
    default: return false;
    }
}

// Sets the state of the local connection item alone. For other ids, even those RunMonitorCommand
// handles, the state is left untouched and false is returned.
bool CMainFrame::UpdateMonitorCommand(int id, CommandState& state) {
    if (id != ID_LOCAL_CONNECTION)
        return false;
    state.enabled = true;
    state.check = GetMonitorConnection().Options().localConnection ? 1 : 0;
    return true;
}
