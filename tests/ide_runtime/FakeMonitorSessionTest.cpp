// A debug session against the fake run-time monitor over the real link: the
// monitor is started as a local one, plays a script that checks every frame
// the debugger sends (the start with its breakpoint, a stop at the
// breakpoint, the watched expressions, the call stack, a step and the end)
// and ends with 0 only when each request was exactly what the script says.
// The processes pane's commands on a selection, and a monitor that ends in
// the middle of a session, named by its exit code or signal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Ceiling.h"
#include "TempDir.h"
#include "platform/LinesListModel.h"
#include "platform/Messages.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "runtime/CallStack.h"
#include "runtime/Debugger.h"
#include "runtime/MonitorConnection.h"
#include "runtime/MonitorDebuggerLink.h"
#include "runtime/WatchList.h"

namespace {

const int kWaitMs = CeilingMs(std::chrono::seconds(20));

const char kScript[] =
    "send 1003 model \"a.hop\" 3 0\n"
    "expect 1018 1 12 1 \"a.hop\" \n"
    "expect 1051 <none>\n"
    "expect 1019 <none>\n"
    "send 1001\n"
    "send 1051 RUNHOST fake\n"
    "send 1012 (1)1 (\"a.hop\" 12 0 0 1)0 ()\n"
    "expect 1032 0 x\n"
    "expect 1053 0\n"
    "send 1033 0 42\n"
    "expect 1032 1 y\n"
    "send 1034 1 3 undefined\n"
    "send 1054 main \"a.hop\" 12\n"
    "expect 1053 1\n"
    "send 1054 part2 \"a.hop\" 12 main \"a.hop\" 30\n"
    "expect 1020 <empty>\n"
    "send 1012 ()1 (\"a.hop\" 13 0 1)1 (\"a.hop\" 12 0 0)()\n"
    "expect 1032 0 x\n"
    "expect 1053 1\n"
    "send 1033 0 43\n"
    "expect 1032 1 y\n"
    "send 1054 main \"a.hop\" 13\n"
    "send 1033 1 |1|2|3\n"
    "expect 1019 <empty>\n"
    "send 1004\n"
    "expect 1014 <none>\n"
    "close\n";

template <typename Condition>
bool WaitFor(Condition done) {
    return PollUntil(done, std::chrono::seconds(20));
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

}  // namespace

namespace {

// A project with the source a.hop whose configuration debugs locally, with
// the fake monitor as the local monitor playing the script the test writes.
class LocalMonitorTest : public testing::Test {
protected:
    LocalMonitorTest()
        : dir_(QString::fromStdString(temp_.Path())), oldCurrent_(QDir::currentPath()), link_(connection_) {
        temp_.Write("model", "program");
        SetMessageBoxHandler([](const QString&, unsigned, int*) { return IDOK; });
        CProjectManager& manager = GetProjectManager();
        manager.Project().CreateNew(dir_ + QStringLiteral("/model.prn"));
        manager.Project().AddEntry(QStringLiteral("a.hop"));
        manager.SetProjectOpen(true);
        CPrjConfiguration& configuration = manager.GetActiveConfiguration();
        configuration.localDebugging = 1;
        configuration.debugExecutable = QStringLiteral("model");
        configuration.localPort = 0;
        configuration.monitorExtra = QStringLiteral("-script %1/monitor.script -log %1/monitor.log").arg(dir_);
        connection_.Options().monitorDirectory = QStringLiteral(FAKE_MONITOR_DIR);
        CDebuger& debugger = GetDebuger();
        debugger.Reset();
        debugger.SetLink(&link_);
        debugger.GetHooks().locateProjectSource = [](const QString& file, int& index, uint32_t) {
            index = GetProjectManager().Project().FindEntry(GetFileName(file));
            return index < 0 ? 3 : 0;
        };
        connection_.GetHooks().resetDebugger = [] { GetDebuger().Reset(); };
        GetToolRunner().GetHooks().debugSession = [](ToolJobKind kind) { GetDebuger().SessionProc(kind); };
    }
    ~LocalMonitorTest() override {
        GetToolRunner().GetHooks().debugSession = {};
        CDebuger& debugger = GetDebuger();
        debugger.SetLink(nullptr);
        debugger.GetHooks() = CDebuger::Hooks();
        connection_.ResetSession();
        GetProjectManager().SetProjectOpen(false);
        SetMessageBoxHandler({});
        QDir::setCurrent(oldCurrent_);
    }

    // Starts a session (Go) with the monitor playing the script.
    void Start(const std::string& script) {
        temp_.Write("monitor.script", script);
        GetOutputWindowManager().Reset(QString());
        ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    }
    // The monitor's exit code once it has ended.
    int MonitorExit() {
        int exitCode = -1;
        EXPECT_TRUE(connection_.GetMonitorProcess().Wait(kWaitMs, exitCode));
        return exitCode;
    }
    QString Transcript() const { return ReadText(dir_ + QStringLiteral("/monitor.log")); }

    TempDir temp_;
    QString dir_;
    QString oldCurrent_;
    CMonitorConnection connection_;
    CMonitorDebuggerLink link_;
};

}  // namespace

TEST_F(LocalMonitorTest, ScriptedSessionSendsExactlyTheRequests) {
    QStringList boxes;
    SetMessageBoxHandler([&boxes](const QString& text, unsigned, int*) {
        boxes.append(text);
        return IDOK;
    });
    GetProjectManager().ToggleBreakpoint(QStringLiteral("a.hop"), 11);
    CLinesListModel model;
    CWatchList watches(model);
    watches.Initialize();
    watches.SetWatchExpression(0, QStringLiteral("x"));
    watches.SetWatchExpression(1, QStringLiteral("y"));
    CCallStackModel callStack;
    QStringList callStackReplies;
    CDebuger& debugger = GetDebuger();
    debugger.SetWatchList(&watches);
    debugger.SetCallStack(&callStack);
    std::mutex repliesMutex;
    debugger.GetHooks().post = [&](int message, qintptr, qintptr, const std::optional<QString>& text) {
        if (message != WM_CALL_STACK)
            return;
        std::lock_guard<std::mutex> lock(repliesMutex);
        callStackReplies.append(text.value_or(QString()));
    };
    const auto idle = [&] { return debugger.IsInSession() && debugger.IsIdle(); };
    const auto replies = [&] {
        std::lock_guard<std::mutex> lock(repliesMutex);
        return callStackReplies.size();
    };

    Start(kScript);
    const auto showReply = [&](int index) {
        std::lock_guard<std::mutex> lock(repliesMutex);
        callStack.OnCallStackReply(callStackReplies[index]);
    };
    ASSERT_TRUE(WaitFor([&] { return idle() && debugger.GetTaskCount() == 2 && replies() == 1; }))
        << GetOutputWindowManager().GetText().toStdString();
    EXPECT_EQ(model.GetItemText(1, 1), QStringLiteral("ERROR: undefined"));
    EXPECT_EQ(debugger.GetRemoteDescription(), QStringLiteral("RUNHOST fake"));
    // The first stop shows the first running task's stack.
    showReply(0);
    EXPECT_EQ(callStack.GetSelectedProcess(), 0);
    EXPECT_EQ(callStack.GetFrames().size(), 1);
    callStack.SelectProcess(1);
    ASSERT_TRUE(WaitFor([&] { return idle() && replies() == 2; }));
    showReply(1);
    EXPECT_EQ(callStack.GetFrames().size(), 2);

    ASSERT_TRUE(debugger.OnDebugCommand(ID_DEBUG_STEP_OVER));
    ASSERT_TRUE(WaitFor([&] { return idle() && replies() == 3 && model.GetItemData(1) == 4; }));
    EXPECT_EQ(debugger.GetTaskState(0), 1);
    EXPECT_EQ(model.GetItemText(0, 1), QStringLiteral("43"));

    ASSERT_TRUE(debugger.OnDebugCommand(ID_DEBUG_GO));
    ASSERT_TRUE(WaitFor([] { return GetToolRunner().IsIdle(); }));
    EXPECT_EQ(MonitorExit(), 0) << Transcript().toStdString();
    EXPECT_FALSE(debugger.IsInSession());
    EXPECT_TRUE(GetOutputWindowManager().GetText().contains(QStringLiteral("Program execution finished.")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    // The models go before the fixture.
    debugger.SetWatchList(nullptr);
    debugger.SetCallStack(nullptr);
}

// A local monitor that ends in the middle of the session: the output window
// names its exit code, or the signal that ended it, before the link's own
// message.
TEST_F(LocalMonitorTest, AMonitorThatEndsIsNamedWithItsExitCodeOrSignal) {
    const struct {
        const char* end;
        const char* named;
    } cases[] = {
        {"exit 3", "The monitor ended with exit code 3."},
        {"raise 9", "The monitor was ended by signal 9 (Killed)."},
    };
    for (const auto& c : cases) {
        Start(std::string("send 1003 model \"a.hop\" 3 0\nexpect 1051 <none>\nexpect 1019 <none>\n") + c.end + "\n");
        ASSERT_TRUE(WaitFor([] { return GetToolRunner().IsIdle(); })) << c.end;
        const QString output = GetOutputWindowManager().GetText();
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.named))) << output.toStdString();
        EXPECT_FALSE(GetDebuger().IsInSession());
        connection_.ResetSession();
    }
}

// The processes pane's commands run the processes chosen there: Step Over
// of tasks 1 and 2 and Go of task 1 reach the monitor with their numbers.
TEST_F(LocalMonitorTest, TheProcessesPaneRunsItsCommandsOnTheSelection) {
    QList<int32_t> selected;
    CDebuger& debugger = GetDebuger();
    debugger.GetHooks().hasTaskSelection = [&selected] { return !selected.isEmpty(); };
    debugger.GetHooks().selectedTaskIds = [&selected] { return selected; };
    Start(
        "send 1003 model \"a.hop\" 3 0\n"
        "expect 1051 <none>\n"
        "expect 1019 <none>\n"
        "send 1001\n"
        "send 1051 RUNHOST fake\n"
        "send 1012 ()1 (\"a.hop\" 12 0 0 1 2)0 ()\n"
        "expect 1020 1 2 \n"
        "send 1012 ()1 (\"a.hop\" 13 0 1 2)1 (\"a.hop\" 12 0 0)()\n"
        "expect 1019 1 \n"
        "send 1004\n"
        "expect 1014 <none>\n"
        "close\n");
    const auto stoppedWith = [&debugger](int tasks) {
        return WaitFor([&] { return debugger.IsInSession() && debugger.IsIdle() && debugger.GetTaskCount() == tasks; });
    };
    ASSERT_TRUE(stoppedWith(3)) << GetOutputWindowManager().GetText().toStdString();
    // Nothing chosen: the pane's command does nothing.
    ASSERT_TRUE(debugger.OnDebugCommand(ID_PROCESS_STEP_OVER));
    selected = {1, 2};
    ASSERT_TRUE(debugger.OnDebugCommand(ID_PROCESS_STEP_OVER));
    ASSERT_TRUE(WaitFor([&] { return debugger.IsIdle() && debugger.GetTaskState(0) == 1; }))
        << Transcript().toStdString();
    selected = {1};
    ASSERT_TRUE(debugger.OnDebugCommand(ID_PROCESS_GO));
    ASSERT_TRUE(WaitFor([] { return GetToolRunner().IsIdle(); }));
    EXPECT_EQ(MonitorExit(), 0) << Transcript().toStdString();
    EXPECT_TRUE(GetOutputWindowManager().GetText().contains(QStringLiteral("Program execution finished.")));
}
