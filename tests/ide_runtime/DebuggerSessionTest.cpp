// A whole debug session against a scripted monitor: the start with its
// source check and breakpoints, a stop at a breakpoint, the watched
// expressions and the call stack refreshed, a step, and the program's end,
// each with the exact frames the debugger must send.
#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <mutex>

#include "Ceiling.h"
#include "ScriptedLink.h"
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
#include "runtime/WatchList.h"

namespace {

struct Posted {
    int message;
    qintptr wParam;
    qintptr lParam;
    QString text;
};

class DebuggerSessionTest : public testing::Test {
protected:
    DebuggerSessionTest() : oldCurrent_(QDir::currentPath()), watches_(model_) {
        CProjectManager& manager = GetProjectManager();
        manager.Project().CreateNew(QString::fromStdString(folder_.File("model.prn")));
        manager.Project().AddEntry(QStringLiteral("a.hop"));
        manager.Project().AddEntry(QStringLiteral("b.hop"));
        manager.SetProjectOpen(true);
        watches_.Initialize();
        watches_.SetWatchExpression(0, QStringLiteral("x"));
        watches_.SetWatchExpression(1, QStringLiteral("y"));

        CDebuger& debugger = GetDebuger();
        debugger.Reset();
        debugger.SetLink(&link_);
        debugger.SetWatchList(&watches_);
        debugger.SetCallStack(&callStack_);
        CDebuger::Hooks& hooks = debugger.GetHooks();
        hooks.locateProjectSource = [this](const QString& file, int& index, uint32_t checksum) {
            // The project's entries by their file names, as the workspace matches them.
            index = GetProjectManager().Project().FindEntry(GetFileName(file));
            if (index < 0)
                return 3;
            return checksum == 0 || checksum == 17 ? 0 : 2;
        };
        hooks.post = [this](int message, qintptr w, qintptr l, const std::optional<QString>& text) {
            std::lock_guard<std::mutex> lock(postedMutex_);
            posted_.append({message, w, l, text.value_or(QString())});
        };
        GetToolRunner().GetHooks().debugSession = [](ToolJobKind kind) { GetDebuger().SessionProc(kind); };
        GetOutputWindowManager().Reset(QString());
    }
    ~DebuggerSessionTest() override {
        link_.Close();
        GetToolRunner().WaitForJob();
        GetToolRunner().GetHooks().debugSession = {};
        CDebuger& debugger = GetDebuger();
        debugger.SetLink(nullptr);
        debugger.SetWatchList(nullptr);
        debugger.SetCallStack(nullptr);
        debugger.GetHooks() = CDebuger::Hooks();
        debugger.Reset();
        GetProjectManager().SetProjectOpen(false);
        SetMessageBoxHandler({});
        QDir::setCurrent(oldCurrent_);
    }

    QList<Posted> PostedOf(int message) {
        std::lock_guard<std::mutex> lock(postedMutex_);
        QList<Posted> found;
        for (const Posted& post : posted_) {
            if (post.message == message)
                found.append(post);
        }
        return found;
    }
    // Waits until the debugger has no command or request open.
    static bool WaitIdle() {
        return WaitUntil([] { return GetDebuger().IsIdle(); });
    }
    static bool WaitJobEnd() {
        return WaitUntil([] { return GetToolRunner().IsIdle(); });
    }
    // Polls until the condition holds; the ceiling only ends a hang, so a
    // busy machine waits longer instead of failing.
    template <typename Condition>
    static bool WaitUntil(Condition condition) {
        return PollUntil(condition, std::chrono::seconds(60));
    }

    TempDir folder_;
    QString oldCurrent_;
    ScriptedLink link_;
    CLinesListModel model_;
    CWatchList watches_;
    CCallStackModel callStack_;
    std::mutex postedMutex_;
    QList<Posted> posted_;
};

}  // namespace

TEST_F(DebuggerSessionTest, StartStopAtBreakpointWatchesCallStackStepAndEnd) {
    GetProjectManager().ToggleBreakpoint(QStringLiteral("a.hop"), 11);
    CDebuger& debugger = GetDebuger();
    ASSERT_TRUE(debugger.OnDebugCommand(ID_DEBUG_GO));

    link_.Push(kMsgProgramReady, QStringLiteral("model \"src/A.HOP\" 3 17"));
    ASSERT_TRUE(link_.WaitForSent(3)) << link_.Sent().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(link_.Sent(), (QStringList{"1018|1 12 1 \"a.hop\" ", "1051", "1019"}));
    EXPECT_TRUE(debugger.IsInSession());
    link_.Push(kMsgAcknowledge);
    link_.Push(kMsgBreakpointsSent, QStringLiteral("RUNHOST 2.1"));

    // Tasks 0 and 1 stop at the breakpoint; the watches follow, and the call
    // stack of the first running task, as nothing is chosen in its pane yet.
    link_.Push(kMsgProgramStopped, QStringLiteral("(1)1 (\"a.hop\" 12 0 0 1)0 ()"));
    ASSERT_TRUE(link_.WaitForSent(5));
    EXPECT_EQ(link_.Sent().mid(3, 2), (QStringList{"1032|0 x", "1053|0"}));
    link_.Push(kMsgWatchValue, QStringLiteral("0 42"));
    ASSERT_TRUE(link_.WaitForSent(6));
    EXPECT_EQ(link_.Sent().value(5), QStringLiteral("1032|1 y"));
    link_.Push(kMsgWatchError, QStringLiteral("1 3 undefined"));
    link_.Push(kMsgCallStackReply, QStringLiteral("main \"a.hop\" 12"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(debugger.GetRemoteDescription(), QStringLiteral("RUNHOST 2.1"));
    EXPECT_EQ(model_.GetItemText(0, 1), QStringLiteral("42"));
    EXPECT_EQ(model_.GetItemText(1, 1), QStringLiteral("ERROR: undefined"));
    EXPECT_EQ(model_.GetCheck(1), LL_CHECKED);
    int state = -1, file = -1, line = -1;
    ASSERT_TRUE(debugger.GetTaskPosition(1, state, file, line));
    EXPECT_EQ(state, 0);
    EXPECT_EQ(file, 1);
    EXPECT_EQ(line, 11);
    ASSERT_EQ(PostedOf(WM_OPEN_PROJECT_SOURCE).size(), 1);
    EXPECT_EQ(PostedOf(WM_OPEN_PROJECT_SOURCE)[0].wParam, 1);
    EXPECT_EQ(PostedOf(WM_OPEN_PROJECT_SOURCE)[0].lParam, 11);
    EXPECT_EQ(callStack_.GetProcessEntries(), (QStringList{"Process number: 0", "Process number: 1"}));
    ASSERT_EQ(PostedOf(WM_CALL_STACK).size(), 1);
    callStack_.OnCallStackReply(PostedOf(WM_CALL_STACK)[0].text);
    EXPECT_EQ(callStack_.GetSelectedProcess(), 0);
    ASSERT_EQ(callStack_.GetFrames().size(), 1);

    // The user picks process 1 in the call stack pane.
    callStack_.SelectProcess(1);
    ASSERT_TRUE(link_.WaitForSent(7));
    EXPECT_EQ(link_.Sent().value(6), QStringLiteral("1053|1"));
    link_.Push(kMsgCallStackReply, QStringLiteral("part2 \"a.hop\" 12 main \"a.hop\" 30"));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(PostedOf(WM_CALL_STACK).size(), 2);
    callStack_.OnCallStackReply(PostedOf(WM_CALL_STACK)[1].text);
    ASSERT_EQ(callStack_.GetFrames().size(), 2);
    EXPECT_EQ(callStack_.GetFrames()[1].function, QStringLiteral("main"));

    // A step for all tasks: task 1 goes on to line 13, task 0 waits; the
    // chosen process's stack follows.
    ASSERT_TRUE(debugger.OnDebugCommand(ID_DEBUG_STEP_OVER));
    ASSERT_TRUE(link_.WaitForSent(8));
    EXPECT_EQ(link_.Sent().value(7), QStringLiteral("1020|"));
    EXPECT_FALSE(debugger.IsIdle());
    link_.Push(kMsgProgramStopped, QStringLiteral("()1 (\"a.hop\" 13 0 1)1 (\"a.hop\" 12 0 0)()"));
    ASSERT_TRUE(link_.WaitForSent(10));
    EXPECT_EQ(link_.Sent().mid(8, 2), (QStringList{"1032|0 x", "1053|1"}));
    link_.Push(kMsgWatchValue, QStringLiteral("0 43"));
    ASSERT_TRUE(link_.WaitForSent(11));
    link_.Push(kMsgCallStackReply, QStringLiteral("main \"a.hop\" 13"));
    link_.Push(kMsgWatchValue, QStringLiteral("1 |1|2|3"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(debugger.GetTaskState(0), 1);
    EXPECT_EQ(PostedOf(WM_OPEN_PROJECT_SOURCE).last().lParam, 12);
    EXPECT_EQ(model_.GetItemData(1), 4);
    EXPECT_EQ(model_.GetColumnCount(), 4);

    // Go to the end: the program finishes and the monitor closes the link.
    ASSERT_TRUE(debugger.OnDebugCommand(ID_DEBUG_GO));
    ASSERT_TRUE(link_.WaitForSent(12));
    link_.Push(kMsgProgramFinished);
    ASSERT_TRUE(link_.WaitForSent(13));
    link_.Close();
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(link_.Sent().mid(10), (QStringList{"1032|1 y", "1019|", "1014"}));
    EXPECT_TRUE(link_.Failures().isEmpty());
    EXPECT_FALSE(debugger.IsInSession());
    const QString output = GetOutputWindowManager().GetText();
    for (const char* expected : {"Start debugged program...", "Send breakpoints list...",
                                 "Program \"model\" is started.", "Program execution finished."})
        EXPECT_TRUE(output.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(DebuggerSessionTest, ChangedSourceAnsweredNoStopsTheProgram) {
    int asked = 0;
    SetMessageBoxHandler([&asked](const QString& text, unsigned, int*) {
        ++asked;
        EXPECT_EQ(text, QStringLiteral("File \"a.hop\" modified. Continue?"));
        return int(IDNO);
    });
    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_STEP_INTO));
    link_.Push(kMsgProgramReady, QStringLiteral("model \"a.hop\" 3 18"));
    ASSERT_TRUE(link_.WaitForSent(1));
    link_.Push(kMsgAcknowledge);
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(link_.Sent(), QStringList{"1015"});
    EXPECT_FALSE(GetDebuger().IsInSession());
    EXPECT_TRUE(GetOutputWindowManager().GetText().contains(QStringLiteral("Program execution stopped by user.")));
}

// A monitor that reports the crash of its remote side again and again gives
// one box; every report goes to the output window.
TEST_F(DebuggerSessionTest, RepeatedCrashReportsGiveOneBox) {
    QStringList boxes;
    SetMessageBoxHandler([&boxes](const QString& text, unsigned, int*) {
        boxes.append(text);
        return int(IDOK);
    });
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
        link_.Push(kMsgProgramReady, QStringLiteral("model \"a.hop\" 3 17"));
        link_.Push(kMsgAcknowledge);
        for (int i = 0; i < 20; ++i)
            link_.Push(kMsgRemoteCrashed);
        link_.Push(kMsgProgramFinished);
        WaitUntil([&] { return link_.Sent().count(QStringLiteral("1014")) > session; });
        ASSERT_EQ(link_.Sent().count(QStringLiteral("1014")), session + 1) << "the finish was answered";
        link_.Close();
        ASSERT_TRUE(WaitJobEnd());
        link_.connectResult = true;
        EXPECT_EQ(boxes.size(), session + 1) << "one box in each session";
        EXPECT_EQ(GetOutputWindowManager().GetText().count(QStringLiteral("Remote component has crashed.")), 20);
    }
}

TEST_F(DebuggerSessionTest, StartFailureAndUnexpectedFirstReply) {
    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    link_.Push(kMsgStartFailed, QStringLiteral("cannot run model"));
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_TRUE(link_.Sent().isEmpty());  // no stop after a failed start
    EXPECT_TRUE(GetOutputWindowManager().GetText().contains(QStringLiteral("cannot run model")));

    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    link_.Push(kMsgAcknowledge);
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(link_.Sent(), QStringList{"1015"});
    EXPECT_EQ(link_.Failures(), QList<int>{266});
}

TEST_F(DebuggerSessionTest, CommandsNeedAProjectAndNoOpenRequest) {
    GetProjectManager().SetProjectOpen(false);
    EXPECT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    EXPECT_TRUE(GetToolRunner().IsIdle());
    GetProjectManager().SetProjectOpen(true);
    // A pane command without a selection in the processes pane does nothing.
    EXPECT_TRUE(GetDebuger().OnDebugCommand(ID_PROCESS_GO));
    EXPECT_TRUE(GetToolRunner().IsIdle());
}

TEST_F(DebuggerSessionTest, StopDebuggingEndsTheSessionAndAsksWhenTheMonitorDoesNotAnswer) {
    QStringList asked;
    SetMessageBoxHandler([&asked](const QString& text, unsigned, int*) {
        asked.append(text);
        return int(IDNO);
    });
    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    link_.Push(kMsgProgramReady, QStringLiteral("model \"a.hop\" 3 0"));
    ASSERT_TRUE(link_.WaitForSent(2));
    link_.Push(kMsgBreakpointsSent, QStringLiteral("RUNHOST"));
    WaitUntil([] { return !GetDebuger().GetRemoteDescription().isEmpty(); });
    ASSERT_TRUE(GetDebuger().IsInSession());

    GetDebuger().StopDebugging();
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(link_.Sent().last(), QStringLiteral("1015"));
    EXPECT_FALSE(GetDebuger().IsInSession());
    EXPECT_TRUE(link_.Failures().isEmpty()) << "an asked-for end is no failure";
    EXPECT_EQ(PostedOf(WM_DEBUG_LAYOUT).last().wParam, 0);

    // The monitor did not answer: the second stop asks before it disconnects.
    GetDebuger().StopDebugging();
    EXPECT_EQ(asked, QStringList{"Monitor not responding. Disconnect in any case?"});
}

namespace {

// The message boxes a session shows, from whichever thread, each answered
// as the test says.
class Boxes {
public:
    explicit Boxes(int answer) : answer_(answer) {
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            std::lock_guard<std::mutex> lock(mutex_);
            texts_.append(text);
            return answer_.load();
        });
    }
    ~Boxes() { SetMessageBoxHandler({}); }
    void Answer(int answer) { answer_ = answer; }
    QStringList Texts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }

private:
    std::atomic<int> answer_;
    mutable std::mutex mutex_;
    QStringList texts_;
};

}  // namespace

// F5 with a modified document that cannot be saved: nothing starts, and the
// output window says why.
TEST_F(DebuggerSessionTest, AStartWhoseDocumentsCannotBeSavedSaysWhyInTheOutputWindow) {
    int asked = 0;
    GetDebuger().GetHooks().saveModifiedDocuments = [&asked](bool) {
        ++asked;
        return false;
    };
    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(GetToolRunner().IsIdle());
    EXPECT_FALSE(GetDebuger().IsInSession());
    EXPECT_TRUE(link_.Sent().isEmpty());
    EXPECT_TRUE(GetOutputWindowManager().GetText().contains(
        QStringLiteral("The debug session was not started: not every modified document was saved.")))
        << GetOutputWindowManager().GetText().toStdString();
}

// Breakpoints edited during the session go to the monitor at once: the
// removed ones withdrawn, the new ones set. An error the monitor reports for
// one (as the reply to setting it, or later) names it and disables it; an
// error for an id the project does not know names none.
TEST_F(DebuggerSessionTest, BreakpointsChangedInTheSessionReachTheMonitorAndItsErrorsDisableThem) {
    Boxes boxes(IDOK);
    CProjectManager& manager = GetProjectManager();
    manager.ToggleBreakpoint(QStringLiteral("a.hop"), 11);
    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    link_.Push(kMsgProgramReady, QStringLiteral("model \"a.hop\" 3 17"));
    ASSERT_TRUE(link_.WaitForSent(3));
    ASSERT_EQ(link_.Sent().first(), QStringLiteral("1018|1 12 1 \"a.hop\" "));
    link_.Push(kMsgAcknowledge);
    link_.Push(kMsgBreakpointsSent, QStringLiteral("RUNHOST"));
    // The program runs.
    ASSERT_TRUE(WaitUntil([] { return !GetDebuger().GetRemoteDescription().isEmpty(); }));

    BREAKINFO added = manager.Project().Breakpoints().value(0);
    added.id = 2;
    added.file = manager.Project().FindEntry(QStringLiteral("b.hop"));
    added.line = 4;
    GetDebuger().ApplyEditedBreakpoints({added});
    ASSERT_TRUE(link_.WaitForSent(5));
    EXPECT_EQ(link_.Sent().mid(3), (QStringList{"1035|1", "1018|2 4 1 \"b.hop\" "}));

    // The reply to the new breakpoint is an error: it is shown and the
    // breakpoint disabled.
    link_.Push(kMsgBreakpointReplyError, QStringLiteral("2 0 no statement on line 4"));
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Texts().isEmpty(); }));
    EXPECT_EQ(boxes.Texts(),
              QStringList{"Breakpoint expression error:\nany processes at \"b.hop\" (4) \nno statement on line 4"});
    ASSERT_TRUE(WaitUntil([&] { return manager.Project().Breakpoints().value(0).enabled == 0; }));

    // A later error for an id the project does not have.
    link_.Push(kMsgBreakpointError, QStringLiteral("9 0 gone"));
    ASSERT_TRUE(WaitUntil([&] { return boxes.Texts().size() == 2; }));
    EXPECT_EQ(boxes.Texts().last(),
              QStringLiteral("Breakpoint expression error:\nat unknown expression (bad breakpoint identifier)\ngone"));
    EXPECT_EQ(manager.Project().Breakpoints().size(), 1);
    EXPECT_TRUE(link_.Failures().isEmpty());
}

// A command of the processes pane for a selection where no process runs
// asks first: No sends nothing, Yes sends the command for the selection.
TEST_F(DebuggerSessionTest, ACommandWithNoRunningProcessesInContextAsksFirst) {
    Boxes boxes(IDNO);
    CDebuger::Hooks& hooks = GetDebuger().GetHooks();
    hooks.hasTaskSelection = [] { return true; };
    hooks.selectedTaskIds = [] { return QList<int32_t>{0, 1}; };
    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
    link_.Push(kMsgProgramReady, QStringLiteral("model \"a.hop\" 3 17"));
    ASSERT_TRUE(link_.WaitForSent(2));
    link_.Push(kMsgAcknowledge);
    link_.Push(kMsgBreakpointsSent, QStringLiteral("RUNHOST"));
    // Task 0 waits at line 12, task 1 has not started: none runs.
    link_.Push(kMsgProgramStopped, QStringLiteral("()0 1 (\"a.hop\" 12 0 0)(1)"));
    ASSERT_TRUE(link_.WaitForSent(3));
    EXPECT_EQ(link_.Sent().value(2), QStringLiteral("1032|0 x"));
    link_.Push(kMsgWatchValue, QStringLiteral("0 1"));
    ASSERT_TRUE(link_.WaitForSent(4));
    link_.Push(kMsgWatchValue, QStringLiteral("1 2"));
    ASSERT_TRUE(WaitIdle());
    const int sent = int(link_.Sent().size());

    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_PROCESS_STEP_OVER));
    EXPECT_EQ(boxes.Texts(), QStringList{"No running processes in context.\nThis command cannot be carried out.\n"
                                         "Continue in any case?"});
    EXPECT_EQ(link_.Sent().size(), sent) << "No: nothing is sent";
    EXPECT_TRUE(GetDebuger().IsIdle());

    boxes.Answer(IDYES);
    ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_PROCESS_STEP_OVER));
    ASSERT_TRUE(link_.WaitForSent(sent + 1));
    EXPECT_EQ(link_.Sent().last(), QStringLiteral("1020|0 1 "));
    EXPECT_EQ(boxes.Texts().size(), 2);
}

// The monitor reaches a source during the session: an unchanged one goes
// on; a changed one is asked about, where Yes goes on and No stops the
// program; one outside the project is reported and stops it.
TEST_F(DebuggerSessionTest, ASourceReachedDuringTheSessionIsCheckedAgainstTheProject) {
    const struct {
        const char* reached;
        int answer;
        const char* asked;
        bool stops;
    } cases[] = {
        {"\"b.hop\" 17", IDYES, nullptr, false},
        {"\"b.hop\" 99", IDYES, "File \"b.hop\" modified. Continue?", false},
        {"\"b.hop\" 99", IDNO, "File \"b.hop\" modified. Continue?", true},
        {"\"c.hop\" 17", IDOK, "File \"c.hop\" no in project.\nPress OK to stop remote program.", true},
    };
    for (const auto& c : cases) {
        Boxes boxes(c.answer);
        const int before = int(link_.Sent().size());
        const QString monitor = QStringLiteral("RUNHOST for %1").arg(QString::fromLatin1(c.reached));
        ASSERT_TRUE(GetDebuger().OnDebugCommand(ID_DEBUG_GO));
        link_.Push(kMsgProgramReady, QStringLiteral("model \"a.hop\" 3 17"));
        ASSERT_TRUE(link_.WaitForSent(before + 2));
        link_.Push(kMsgAcknowledge);
        link_.Push(kMsgBreakpointsSent, monitor);
        ASSERT_TRUE(WaitUntil([&monitor] { return GetDebuger().GetRemoteDescription() == monitor; }));
        const int sent = int(link_.Sent().size());
        link_.Push(kMsgSourceReached, QString::fromLatin1(c.reached));
        // The session goes on after the check (a stop that follows asks for
        // a watch) or the program is stopped.
        if (!c.stops)
            link_.Push(kMsgProgramStopped, QStringLiteral("()1 (\"a.hop\" 12 0 0)0 ()"));
        ASSERT_TRUE(link_.WaitForSent(sent + 1)) << c.reached;
        EXPECT_EQ(link_.Sent().value(sent).left(5), QLatin1String(c.stops ? "1015" : "1032|"))
            << c.reached << " " << link_.Sent().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(boxes.Texts(), c.asked ? QStringList{QString::fromLatin1(c.asked)} : QStringList()) << c.reached;
        link_.Close();
        ASSERT_TRUE(WaitJobEnd());
    }
}
