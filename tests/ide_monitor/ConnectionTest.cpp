// The connection to the monitor as a session uses it: a local monitor (the
// fake one) started with its command line and waited for, remote links
// through the connection list, the failures and how they are told, and a
// reset that wakes a receive blocked on the link.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "MonitorTestSupport.h"
#include "TempDir.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "runtime/MonitorConnection.h"

namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string, just like an empty file. Checks that look
// for text then fail by themselves, with nothing printed after them.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Waits until `done` holds; false after the deadline.
template <typename Condition>
bool WaitFor(Condition done) {
    // Polls every 5 ms. The condition is evaluated once more after the loop, so one that comes
    // true during the last sleep still counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerWaitMs);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return done();
}

// A project folder with a program to debug, the fake monitor as the
// monitor, and message boxes recorded instead of shown.
class ConnectionTest : public ::testing::Test {
protected:
    // Builds an open project in the temporary folder, with local debugging on and the fake
    // monitor's folder as the place to find the monitor. Derived fixtures and tests then change
    // single settings before they call Connect, which is what reads them.
    void SetUp() override {
        oldCurrent_ = QDir::currentPath();
        dir_ = QString::fromStdString(temp_.Path());
        temp_.Write("model.exe", "program");
        // The handler holds this fixture's address and is installed globally, so TearDown has to
        // take it out before the fixture is destroyed. Answering IDOK lets the caller go on
        // without a user.
        SetMessageBoxHandler([this](const QString& text, unsigned type, int*) {
            boxes_.append(text);
            boxTypes_.append(type);
            return IDOK;
        });
        GetOutputWindowManager().Reset(QString());
        CProjectManager& projects = GetProjectManager();
        projects.Project().CreateNew(dir_ + QStringLiteral("/model.prn"));
        projects.SetProjectOpen(true);
        CPrjConfiguration& configuration = projects.GetActiveConfiguration();
        configuration.localDebugging = 1;
        configuration.debugExecutable = QStringLiteral("model.exe");
        // Zero leaves the choice of port to the system, so that test runs do not collide on a
        // fixed number. A test that needs the number asks GetSessionPort after Connect.
        configuration.localPort = 0;
        // These options end up at the tail of the monitor's command line. The two-argument form of
        // arg fills both markers in one pass, so a percent sign in the script path is not taken
        // for a marker.
        configuration.monitorExtra = QStringLiteral("-script %1 -log %2").arg(ScriptPath(), LogPath());
        connection_.Options().monitorDirectory = QStringLiteral(FAKE_MONITOR_DIR);
        GetToolRunner().detailedOutput = 1;
    }
    // The session is reset first, because a monitor whose link has closed can end by itself. Only
    // one that still runs after kPeerWaitMs is stopped by force. The project, the message box
    // handler and the working directory belong to the whole process, so they are put back for the
    // tests that follow.
    void TearDown() override {
        connection_.ResetSession();
        int exitCode = 0;
        if (connection_.GetMonitorProcess().IsRunning() && !connection_.GetMonitorProcess().Wait(kPeerWaitMs, exitCode))
            connection_.GetMonitorProcess().Stop(kToolStoppedExitCode);
        GetProjectManager().SetProjectOpen(false);
        SetMessageBoxHandler({});
        QDir::setCurrent(oldCurrent_);
    }

    QString ScriptPath() const { return dir_ + QStringLiteral("/monitor.script"); }
    QString LogPath() const { return dir_ + QStringLiteral("/monitor.log"); }
    void WriteScript(const char* text) { temp_.Write("monitor.script", text); }
    QString Output() const { return GetOutputWindowManager().GetText(); }
    // Compares whole lines, unlike a search in Output(), so a line with something added before or
    // after it does not pass.
    bool OutputHasLine(const QString& line) const {
        for (int i = 0; i < GetOutputWindowManager().GetLineCount(); ++i) {
            if (GetOutputWindowManager().GetOutputLine(i) == line)
                return true;
        }
        return false;
    }
    // The fake monitor's exit code once it has ended.
    int MonitorExit() {
        // Starts at -1, a code that no test here expects.
        int exitCode = -1;
        EXPECT_TRUE(connection_.GetMonitorProcess().Wait(kPeerWaitMs, exitCode));
        return exitCode;
    }

    // Members are destroyed in reverse order, so connection_ goes first and the temporary folder
    // last, after everything that may still use files in it.
    TempDir temp_;
    QString dir_;
    QString oldCurrent_;
    QStringList boxes_;
    QList<unsigned> boxTypes_;
    CMonitorConnection connection_;
};

// Runs a whole local session in step with the script, which is written from the monitor's side:
// "expect" is what the connection must send and "send" is what it receives. The texts are bytes of
// code page 866 in the script and Unicode in the test, so both directions of the conversion are
// covered.
TEST_F(ConnectionTest, LocalMonitorSessionSpeaksTheOemCodePage) {
    // The doubled backslashes leave the escapes as plain characters in the script file, and the
    // fake monitor turns them into bytes. For example, \x8f stands for "П" and \xef for "я".
    WriteScript(
        "expect 1019 <none>\n"
        "send 1020 \\x8f\\xe0\\xa8\\xa2\\xa5\\xe2\n"  // "Привет" in code page 866
        "expect 1002 \\x8f\\xe0\\xa8 \\xef\n"         // "При я"
        "send 1003 <empty>\n"
        "expect 1015 <none>\n");
    ASSERT_TRUE(connection_.Connect()) << Output().toStdString();
    EXPECT_TRUE(connection_.IsConnected());
    EXPECT_TRUE(connection_.IsLocalSession());
    EXPECT_EQ(connection_.GetListenState(), kNotListening);
    const int port = connection_.GetSessionPort();
    ASSERT_GT(port, 0);

    // The calls must follow the order of the script: 1019 goes out, 1020 comes back, 1002 goes
    // out, 1003 comes back. The closing 1015 is not sent by hand, it comes from Disconnect.
    EXPECT_TRUE(connection_.Send(1019));
    int code = 0;
    QString text;
    ASSERT_TRUE(connection_.Receive(code, text));
    EXPECT_EQ(code, 1020);
    EXPECT_EQ(text, QStringLiteral("Привет"));
    EXPECT_TRUE(connection_.Send(1002, QStringLiteral("При я")));
    ASSERT_TRUE(connection_.Receive(code, text));
    EXPECT_EQ(code, 1003);
    EXPECT_TRUE(text.isEmpty());

    connection_.Disconnect();
    EXPECT_FALSE(connection_.IsConnected());
    // An exit code of 0 means that the fake monitor got through its script, 1015 included. Waiting
    // for the exit here also ensures that the log read below is complete.
    EXPECT_EQ(MonitorExit(), 0) << ReadText(LogPath()).toStdString();
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(QLatin1Char('|')).toStdString();

    const QString program = QDir(dir_).absoluteFilePath(QStringLiteral("model.exe"));
    const QString monitor = QStringLiteral(FAKE_MONITOR_DIR "/RUNHOST");
    // The first two calls of arg fill %1 and %2. The last one takes four strings at once and fills
    // the lowest markers left, %3 to %6, in that order.
    const QString commandLine = QStringLiteral("%1 -server localhost:%2 -exec %3 -wd %4 -script %5 -log %6")
                                    .arg(monitor)
                                    .arg(port)
                                    .arg(program, dir_, ScriptPath(), LogPath());
    // The newline is part of the comparison, so an extra argument at the end of the command line
    // would fail the check.
    EXPECT_TRUE(ReadText(LogPath()).startsWith(QStringLiteral("argv ") + commandLine + QLatin1Char('\n')))
        << ReadText(LogPath()).toStdString();
    // The cancel line is expected here too: an ordinary Disconnect after a successful session
    // writes the same line as one that breaks off a wait.
    const QStringList expected = {
        QStringLiteral("Creating command line:"),
        commandLine,
        QStringLiteral("Starting monitor in local machine..."),
        QStringLiteral("Server  <localhost> ready on port %1...").arg(port),
        QStringLiteral("Connected successfully."),
        QStringLiteral("Tool execution canceled by user."),
    };
    for (const QString& line : expected)
        EXPECT_TRUE(OutputHasLine(line)) << line.toStdString() << "\n" << Output().toStdString();
}

TEST_F(ConnectionTest, LocalPortInUseMovesToTheNextOne) {
    WriteScript("expect 1015\n");
    int port = 0;
    // The held socket has to stay open during Connect, because it is what makes the configured
    // port unusable. With 40000 held, the session must end up on 40001, and the monitor must be
    // started with that number as well.
    const SocketHandle held = HoldPortWithFreeSuccessor(port);
    if (held == kInvalidSocket)
        GTEST_SKIP() << "no pair of free ports found";
    GetProjectManager().GetActiveConfiguration().localPort = port;
    const bool connected = connection_.Connect();
    // Closed before the assertion, since a failing ASSERT leaves the test at once and the socket
    // would stay open.
    net::Close(held);
    ASSERT_TRUE(connected) << Output().toStdString();
    EXPECT_EQ(connection_.GetSessionPort(), port + 1);
    // The blank after the marker ends the number, so that 4001 cannot be found inside 40012.
    EXPECT_TRUE(Output().contains(QStringLiteral("-server localhost:%1 ").arg(port + 1)));
    EXPECT_TRUE(Output().contains(QStringLiteral("ready on port %1...").arg(port + 1)));
    connection_.Disconnect();
    EXPECT_EQ(MonitorExit(), 0);
}

TEST_F(ConnectionTest, DisconnectWhileWaitingCancelsWithoutFailure) {
    // This monitor sends a foreign identity: it is closed, and the wait goes
    // on until the user disconnects.
    GetProjectManager().GetActiveConfiguration().monitorExtra = QStringLiteral("-identity 7");
    // Connect does not return while it waits for a monitor, so it runs on a second thread and this
    // one plays the user who disconnects.
    auto connected = std::async(std::launch::async, [this] { return connection_.Connect(); });
    ASSERT_TRUE(WaitFor([this] { return connection_.GetListenState() == kWaitingForMonitor; }));
    // Waiting for the monitor's exit puts the refusal before the checks that follow. That
    // CanDisconnect still holds afterwards shows that a refused peer does not end the wait.
    EXPECT_EQ(MonitorExit(), 4);  // refused
    EXPECT_TRUE(connection_.CanDisconnect());
    connection_.Disconnect();
    ASSERT_EQ(connected.wait_for(std::chrono::milliseconds(kPeerWaitMs)), std::future_status::ready);
    EXPECT_FALSE(connected.get());
    EXPECT_EQ(connection_.GetListenState(), kNotListening);
    EXPECT_FALSE(connection_.IsConnected());
    EXPECT_TRUE(Output().contains(QStringLiteral("Tool execution canceled by user.")));
    // A wait that the user ended is no failure, so neither the failure text nor a message box may
    // appear, and Connect only returns false.
    EXPECT_FALSE(Output().contains(QStringLiteral("Connection failed.")));
    EXPECT_TRUE(boxes_.isEmpty());
    // The monitor's own output reaches the output window.
    EXPECT_TRUE(Output().contains(QStringLiteral("fake monitor: no identity reply"))) << Output().toStdString();
}

TEST_F(ConnectionTest, MissingProgramOrMonitorIsToldBeforeAnythingStarts) {
    GetProjectManager().GetActiveConfiguration().debugExecutable = QStringLiteral("missing.exe");
    EXPECT_FALSE(connection_.Connect());
    // The size is asserted and not merely expected, because the next lines index into the list.
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0], QDir(dir_).absoluteFilePath(QStringLiteral("missing.exe")) +
                             QStringLiteral("\nThe file does not exist."));
    EXPECT_EQ(boxTypes_[0], unsigned(MB_ICONERROR));

    GetProjectManager().GetActiveConfiguration().debugExecutable = QStringLiteral("model.exe");
    // The project folder exists but holds no RUNHOST, so the program check now passes and the
    // monitor check is the one that fails.
    connection_.Options().monitorDirectory = dir_;
    EXPECT_FALSE(connection_.Connect());
    ASSERT_EQ(boxes_.size(), 2);
    const QString where = CToolRunner::ToolNotFoundText(dir_, QStringLiteral("RUNHOST"));
    // The comma after the first folder shows that further places are listed behind it.
    EXPECT_TRUE(where.startsWith(QStringLiteral("RUNHOST was not found in ") + QDir(dir_).absolutePath() + ", "));
    EXPECT_EQ(boxes_[1], QStringLiteral("Can not execute monitor.\n") + where);
    EXPECT_TRUE(Output().contains(where)) << "told in the output window too";
    EXPECT_TRUE(Output().contains(QStringLiteral("missing.exe"))) << Output().toStdString();
    // After both refusals there is neither a listening socket nor a process left that would need
    // cleaning up.
    EXPECT_FALSE(connection_.GetTransport().IsListening());
    EXPECT_FALSE(connection_.GetMonitorProcess().IsRunning());
}

// The analysis mode's correctness tracer is an outside program too: when it
// is nowhere, every place it was looked for is named.
TEST_F(ConnectionTest, MissingTracerNamesEveryPlaceLookedIn) {
    // The monitor's folder from SetUp still holds RUNHOST, so the tracer is the one tool that is
    // missing in this test.
    connection_.SetAnalysisMode(true);
    connection_.Options().tracerDirectory = dir_;
    EXPECT_FALSE(connection_.Connect());
    ASSERT_EQ(boxes_.size(), 1);
    const QString where = CToolRunner::ToolNotFoundText(dir_, QStringLiteral("ERRPROBE"));
    EXPECT_TRUE(where.startsWith(QStringLiteral("ERRPROBE was not found in ") + QDir(dir_).absolutePath() + ", "));
    // Compared as std::string, which gtest prints as readable text when the check fails. The box
    // has three parts: the full path that was tried, the plain statement that it does not exist,
    // and the list of places.
    EXPECT_EQ(boxes_[0].toStdString(), (QDir(dir_).absoluteFilePath(QStringLiteral("ERRPROBE")) +
                                        QStringLiteral("\nThe file does not exist.\n") + where)
                                           .toStdString());
    EXPECT_TRUE(Output().contains(where)) << Output().toStdString();
    EXPECT_FALSE(connection_.GetTransport().IsListening());
    EXPECT_FALSE(connection_.GetMonitorProcess().IsRunning());
}

// A report is the transport's error followed by the text that belongs to the id. A line break is
// put between them only when the error does not already end with one, and id 0 adds no text. So
// "send error" with 258 becomes "send error\r\nConnection failed.", while the resolve error keeps
// its own "\n".
TEST_F(ConnectionTest, FailureReports) {
    // clang-format off
    struct Case { const char* name; const char* error; int id; const char* text; };
    const Case cases[] = {
        {"error and message",  "send error",                        258, "send error\r\nConnection failed."},
        {"error ends a line",  "Error resolve address: far.host\n", 258, "Error resolve address: far.host\nConnection failed."},
        {"error only",         "recv error",                        0,   "recv error\r\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        boxes_.clear();
        // The error is set afresh for each case, so a row does not depend on what the previous
        // report left behind.
        connection_.GetTransport().SetTransportError(c.error);
        EXPECT_EQ(connection_.ReportFailure(c.id), QString::fromUtf8(c.text)) << c.name;
        ASSERT_EQ(boxes_.size(), 1) << c.name;
        EXPECT_EQ(boxes_[0], QString::fromUtf8(c.text)) << c.name;
    }
    // A new connection has no transport error. With id 0 there is then nothing to tell, and no box
    // is shown. With 266 the text stands alone, without a line break in front.
    CMonitorConnection fresh;
    boxes_.clear();
    EXPECT_EQ(fresh.ReportFailure(0), QString());
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_EQ(fresh.ReportFailure(266), QStringLiteral("Start program failed."));
}

TEST_F(ConnectionTest, ResetWakesABlockedReceive) {
    SocketHandle ours = kInvalidSocket;
    SocketHandle theirs = kInvalidSocket;
    ASSERT_TRUE(MakeSocketPair(ours, theirs));
    RawPeer peer;
    peer.Adopt(theirs);
    // Gives the connection a ready link without starting a monitor. From here on the session
    // closes this end, while the peer object owns the other one.
    connection_.AttachLink(ours);
    auto received = std::async(std::launch::async, [this] {
        int code = 0;
        QString text;
        return connection_.Receive(code, text);
    });
    // The timeout is the expected result: it shows that the receive really is blocked before the
    // reset comes. Without it, a receive that failed at once would pass the test too.
    EXPECT_EQ(received.wait_for(200ms), std::future_status::timeout);
    connection_.ResetSession();
    ASSERT_EQ(received.wait_for(std::chrono::milliseconds(kPeerWaitMs)), std::future_status::ready);
    EXPECT_FALSE(received.get());
    EXPECT_FALSE(connection_.IsConnected());
    // Checked from the far end, because waking the receive alone would not prove that the link was
    // closed.
    EXPECT_TRUE(peer.SeesClosed());
}

TEST_F(ConnectionTest, FailedSendEndsTheSession) {
    // The failure is the same in both rounds and ends the session in both, but while the session
    // is stopping it is not told to the user. The second round can attach a new link because the
    // first left the connection without one.
    for (const bool stopping : {false, true}) {
        boxes_.clear();
        SocketHandle ours = kInvalidSocket;
        SocketHandle theirs = kInvalidSocket;
        ASSERT_TRUE(MakeSocketPair(ours, theirs));
        // With the far end closed before anything is sent, the send has nowhere to go and must
        // fail.
        net::Close(theirs);
        connection_.AttachLink(ours);
        connection_.SetStopping(stopping);
        EXPECT_FALSE(connection_.SendOrReport(1023));
        EXPECT_FALSE(connection_.IsConnected());
        EXPECT_EQ(boxes_, stopping ? QStringList() : QStringList{QStringLiteral("send error\r\nConnection failed.")});
    }
}

// ------------------------------------------------------------- remote

class RemoteConnectionTest : public ConnectionTest {
protected:
    // The base has to run first, since it creates the project whose setting is changed here. With
    // localDebugging at 0, Connect goes through the connection list instead of starting a monitor.
    void SetUp() override {
        ConnectionTest::SetUp();
        GetProjectManager().GetActiveConfiguration().localDebugging = 0;
        // Stands in for the dialog. A test that fills entry_ acts as a user who adds that entry
        // and confirms, and one that leaves its name empty acts as a user who cancels.
        connection_.GetHooks().showConnectionDialog = [this](CMonitorConnection& connection) {
            ++dialogs_;
            if (!entry_.name.isEmpty())
                connection.AddEntry(entry_);
            return !entry_.name.isEmpty();
        };
    }
    // The base resets the session first, which closes the link the fake monitor serves. It can
    // then end by itself, and is stopped only if it does not.
    void TearDown() override {
        ConnectionTest::TearDown();
        int exitCode = 0;
        if (gate_.IsRunning() && !gate_.Wait(kPeerWaitMs, exitCode))
            gate_.Stop(kToolStoppedExitCode);
    }

    // Starts the fake monitor as a gate and returns its port.
    int StartGate(const QString& gateId) {
        // The gate is started on port 0 and writes the port it got to this file, so the file's
        // appearance is the sign that the port is known. WriteScript has to be called before
        // StartGate, as the script's path is handed over here.
        const QString portFile = dir_ + QStringLiteral("/gate.port");
        const QString capture = dir_ + QStringLiteral("/gate.out");
        QFile(capture).open(QIODevice::WriteOnly);
        const QStringList arguments = {QStringLiteral("-gate"),     QStringLiteral("0"),
                                       QStringLiteral("-portfile"), portFile,
                                       QStringLiteral("-gateid"),   gateId,
                                       QStringLiteral("-script"),   ScriptPath(),
                                       QStringLiteral("-log"),      LogPath()};
        EXPECT_TRUE(gate_.Start(QStringLiteral(FAKE_MONITOR_DIR "/RUNHOST"), arguments, dir_, capture));
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(portFile); }));
        return ReadText(portFile).trimmed().toInt();
    }

    ConnectParameters entry_;
    int dialogs_ = 0;
    // Runs the fake monitor, either as a gate that is called or, in the listening test, as the
    // monitor that calls.
    ChildProcess gate_;
};

TEST_F(RemoteConnectionTest, CancelledDialogConnectsNothing) {
    EXPECT_FALSE(connection_.Connect());
    EXPECT_EQ(dialogs_, 1);
    EXPECT_FALSE(connection_.IsConnected());
}

TEST_F(RemoteConnectionTest, GateTellsItsIdentification) {
    WriteScript("expect 1015 <none>\n");
    entry_ = {QStringLiteral("cluster"),
              QStringLiteral("127.0.0.1"),
              StartGate(QStringLiteral("  GATE-7 ")),
              0,
              0,
              QString()};
    ASSERT_TRUE(connection_.Connect()) << Output().toStdString();
    EXPECT_FALSE(connection_.IsLocalSession());
    EXPECT_TRUE(OutputHasLine(QStringLiteral("Connect to host 127.0.0.1...")));
    // The identification was given as "  GATE-7 ", so this whole-line match also shows that the
    // blanks around it are removed.
    EXPECT_TRUE(OutputHasLine(QStringLiteral("This connection provided by GATE ID: GATE-7")));
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxTypes_[0], unsigned(MB_ICONASTERISK));
    connection_.Disconnect();
    int exitCode = -1;
    EXPECT_TRUE(gate_.Wait(kPeerWaitMs, exitCode));
    EXPECT_EQ(exitCode, 0) << ReadText(LogPath()).toStdString();
    // The gate logs the identity it was called with. A remote caller presents itself with 0.
    EXPECT_TRUE(ReadText(LogPath()).contains(QStringLiteral("caller 0\n")));
}

TEST_F(RemoteConnectionTest, GateWithEmptyIdentificationConnectsQuietly) {
    WriteScript("");
    entry_ = {QStringLiteral("quiet"), QStringLiteral("localhost"), StartGate(QString()), 0, 0, QString()};
    ASSERT_TRUE(connection_.Connect()) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("GATE ID")));
    EXPECT_TRUE(boxes_.isEmpty());
}

// A gate that accepts the call, accepts the identity and then says nothing
// until the caller closes the link.
class SilentGate {
public:
    // The socket listens before the thread starts, so Port() is valid once the constructor
    // returns, and a caller can connect even before the thread reaches Accept.
    SilentGate() : listening_(net::OpenTcpSocket()) {
        EXPECT_EQ(net::Bind(listening_, true, 0), 0);
        EXPECT_TRUE(net::Listen(listening_, 1));
        thread_ = std::thread([this] {
            RawPeer caller;
            // The wait is bounded, so the join in the destructor returns even when nobody ever
            // calls.
            if (net::WaitReadable(listening_, kPeerWaitMs, nullptr) != net::WaitResult::kReady)
                return;
            caller.Adopt(net::Accept(listening_, nullptr));
            caller.Read(kMonitorIdentityBlockSize);
            caller.Write(BuildIdentityBlock(kMonitorLinkAccepted));
            // Set only after the reply is written. A test that sees it knows that the caller has
            // passed the identity exchange and has only the gate's silence ahead.
            answered_ = true;
            caller.SeesClosed();
        });
    }
    ~SilentGate() {
        thread_.join();
        net::Close(listening_);
    }
    int Port() const { return net::GetBoundPort(listening_); }
    bool Answered() const { return answered_; }

private:
    SocketHandle listening_;
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

TEST_F(RemoteConnectionTest, SilentGateIsGivenUpAfterTheConnectTimeout) {
    QStringList sounds;
    {
        // The inner block destroys the gate before the checks. Its destructor joins the thread,
        // which holds the link open until the caller closes it.
        SilentGate gate;
        entry_ = {QStringLiteral("mute"),           QStringLiteral("127.0.0.1"), gate.Port(), 0, 1,
                  QStringLiteral("/snd/failed.wav")};
        connection_.GetHooks().playSound = [&sounds](const QString& path) { sounds.append(path); };
        // The gate accepts the identity, so this limit has to cover the wait for the gate's next
        // message too, not just the connect and the identity exchange.
        connection_.GetTransport().SetConnectTimeoutMs(300);
        EXPECT_FALSE(connection_.Connect());
    }
    EXPECT_FALSE(connection_.IsConnected());
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("recv error\r\nConnection failed.")});
    EXPECT_EQ(sounds, QStringList{QStringLiteral("/snd/failed.wav")});
}

// The user need not wait for the timeout: Disconnect ends the wait at once,
// as asked for, with no failure report.
TEST_F(RemoteConnectionTest, DisconnectEndsTheWaitForASilentGate) {
    SilentGate gate;
    entry_ = {QStringLiteral("mute"), QStringLiteral("127.0.0.1"), gate.Port(), 0, 1, QString()};
    // One hour, so that an end of the wait seen below must come from Disconnect and not from the
    // timeout.
    connection_.GetTransport().SetConnectTimeoutMs(3600 * 1000);
    auto connected = std::async(std::launch::async, [this] { return connection_.Connect(); });
    ASSERT_TRUE(WaitFor([&gate] { return gate.Answered(); }));
    connection_.Disconnect();
    ASSERT_EQ(connected.wait_for(std::chrono::milliseconds(kPeerWaitMs)), std::future_status::ready);
    EXPECT_FALSE(connected.get());
    EXPECT_FALSE(connection_.IsConnected());
    EXPECT_TRUE(Output().contains(QStringLiteral("Tool execution canceled by user.")));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(QLatin1Char('|')).toStdString();
}

TEST_F(RemoteConnectionTest, ListeningAsServerTakesTheMonitorThatCalls) {
    WriteScript("send 1040 hello\nexpect 1015 <none>\n");
    entry_ = {QStringLiteral("inbound"), QString(), 0, 1, 0, QString()};
    auto connected = std::async(std::launch::async, [this] { return connection_.Connect(); });
    // Stops on either outcome: Connect has begun to wait, or it has already returned because it
    // could not listen. Checking just the first would use up the whole deadline in the second
    // case.
    const bool waiting = WaitFor([&] {
        return connection_.GetListenState() == kWaitingForMonitor ||
               connected.wait_for(0ms) == std::future_status::ready;
    });
    if (!waiting || connection_.GetListenState() != kWaitingForMonitor) {
        connected.get();
        GTEST_SKIP() << "this host's name does not resolve: " << Output().toStdString();
    }
    // The entry went in with port 0. The port that was really opened is written back to the list,
    // where the monitor's command line gets it from.
    const int port = connection_.Options().connections.back().port;
    const QString capture = dir_ + QStringLiteral("/monitor.out");
    QFile(capture).open(QIODevice::WriteOnly);
    ASSERT_TRUE(gate_.Start(
        QStringLiteral(FAKE_MONITOR_DIR "/RUNHOST"),
        {QStringLiteral("-server"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-script"), ScriptPath()},
        dir_, capture));
    ASSERT_EQ(connected.wait_for(std::chrono::milliseconds(kPeerWaitMs)), std::future_status::ready);
    ASSERT_TRUE(connected.get()) << Output().toStdString();
    // The entry had no address, and the address of the monitor that called is filled in.
    EXPECT_EQ(connection_.Options().connections.back().address, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(Output().contains(QStringLiteral("Client address: 127.0.0.1 <")));
    int code = 0;
    QString text;
    ASSERT_TRUE(connection_.Receive(code, text));
    EXPECT_EQ(code, 1040);
    EXPECT_EQ(text, QStringLiteral("hello"));
    connection_.Disconnect();
    int exitCode = -1;
    EXPECT_TRUE(gate_.Wait(kPeerWaitMs, exitCode));
    EXPECT_EQ(exitCode, 0) << ReadText(capture).toStdString();
}

}  // namespace
