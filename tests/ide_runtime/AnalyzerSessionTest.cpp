// Analyzer sessions against the fake run-time monitor over the real link:
// each case starts a job of the Analysis menu, the monitor plays a script
// that checks every request the analyzer sends and answers as the case
// says (well, badly, out of turn, or not at all), and the case names what
// the user sees: the lines of the output window, the message boxes, the
// replies passed on to the views, and whether the session is still open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <mutex>
#include <vector>

#include "Ceiling.h"
#include "TempDir.h"
#include "platform/Messages.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "runtime/Analyzer.h"
#include "runtime/Debugger.h"
#include "runtime/MonitorConnection.h"
#include "runtime/MonitorDebuggerLink.h"

namespace {

// Runs whole analyzer sessions through the tool runner, a real monitor connection and a fake
// monitor process, one run for each entry of a case table. The test writes the case's script to a
// temporary directory, starts the job, waits for an output line, lets the monitor finish its
// script, and then stops the session or sees it end by itself. Hooks record boxes, sheets and
// posted replies under one mutex for comparison afterwards. The analyzer, project manager, output
// window and tool runner are shared by the whole process, so each run resets or detaches what it
// changed. The last test checks trace names without a session.
const int kSessionWaitMs = CeilingMs(std::chrono::seconds(20));

// Polls instead of sleeping for a fixed time, so a quick session finishes quickly and a stuck one
// fails at the limit.
template <typename Condition>
bool WaitForSession(Condition done) {
    return PollUntil(done, std::chrono::seconds(20));
}

// A log that cannot be opened reads as empty text, so a caller that polls before the monitor has
// created it simply tries again.
QString ReadLog(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// What the user answers in the sheets and the trace chooser.
struct Answers {
    bool sheetOk = true;
    // Used only if the monitor's list contains it; otherwise the sheet takes the first task
    // offered.
    QString task = QStringLiteral("heat");
    QString correctnessExtra = QStringLiteral("-np 4");
    // Must be among the names the monitor sends, as the chooser hook checks that.
    QString chosenTrace = QStringLiteral("heat.1.trc");
    QString newDefault = QStringLiteral("heat.0.trc");
};

// The table fills these members by position, so a member added anywhere but at the end shifts the
// values of the entries that reach past it.
struct SessionCase {
    const char* name;
    ToolJobKind job;
    // The monitor's script after its two greetings; {options} stands for the
    // performance analyzer's option text of the task "heat".
    const char* script;
    // The output line the case waits for before it looks.
    const char* until;
    // Then: a further job in the session (0 none), and the user's stop.
    ToolJobKind then = kJobIdle;
    // Awaited before the further job is started, not after it: the first job must have reached
    // this output line first.
    const char* thenUntil = nullptr;
    // True also appends the stop exchange to the script. It is false where the monitor breaks the
    // connection, since no stop request can arrive then.
    bool stop = true;
    // What shows: output lines, box texts, replies passed to the views as
    // "message kind text", the count of sheets shown.
    std::vector<const char*> output;
    // Compared as a complete list in order, using the last line of each box; the output lines
    // above are only searched for.
    std::vector<const char*> boxes;
    std::vector<const char*> posted;
    // A negative count leaves the number of sheets unchecked.
    int sheets = -1;
    bool sessionEnds = true;
    Answers answers = {};
};

const char kGreeting[] = "send 2000 RUNHOST analysis\nsend 2000 ready\n";
// The stop request carries no text, and after it the monitor expects the analyzer to close the
// connection.
const char kStop[] = "expect 2007 <none>\nexpectclose\n";

// clang-format off
const SessionCase kCases[] = {
    {"PerformanceAnalysisOpensTheListing", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2009 2 \"heat\" \"wave\"\nexpect 2002 \"heat\" {options}\n"
     "send 2004 12 7 heat.lst\n",
     "Analysis ready.", kJobIdle, nullptr, true,
     {"Remote component ready for working.", "Getting available tasks list...", "Start analysis...", "Analysis ready.",
      "Program execution stopped by user."},
     {}, {"1180 1 12 7 heat.lst"}, 1},
    {"NoTasksSendsNothing", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2009 0\n",
     "No tasks available.", kJobIdle, nullptr, true,
     {"No tasks available."}, {"No tasks available."}, {}, 0},
    {"ATaskListCutShortOffersTheNamesThatCame", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2009 3 \"heat\" \"wa\nexpect 2002 \"heat\" {options}\nsend 2003 done\n",
     "done", kJobIdle, nullptr, true, {"Start analysis..."}, {"done"}, {}, 1},
    {"CancelledSheetSendsNothing", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2009 1 \"heat\"\nsend 2003 still here\n",
     "still here", kJobIdle, nullptr, true, {}, {"still here"}, {}, 1, true, {false}},
    {"MonitorErrorAndCrashKeepTheSession", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2003 no such task\nsend 3\nsend 2031 5 1 other.lst\n",
     "Remote component has crashed.", kJobIdle, nullptr, true,
     {"no such task", "Remote component has crashed."}, {"no such task", "Remote component has crashed."},
     {"1180 1 5 1 other.lst"}, 0},
    {"AListNobodyAskedForOpensNoSheet", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2009 1 \"heat\"\nexpect 2002 \"heat\" {options}\nsend 2009 1 \"wave\"\n"
     "send 2011 1 \"wave.0.trc\"\nsend 2003 end\n",
     "end", kJobIdle, nullptr, true, {}, {"end"}, {}, 1},
    {"ViewRepliesPassToTheViewsAsTheyCome", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2019 \"a.hop\" 0 1 2 x\nsend 2027 garbage\nsend 2045 main 0\n"
     "send 2039 \"E1\" 1 1 1\nsend 2003 end\n",
     "end", kJobIdle, nullptr, true, {}, {"end"},
     {"1181 3 \"a.hop\" 0 1 2 x", "1182 2 garbage", "1180 6 main 0", "1185 4 \"E1\" 1 1 1"}, 0},
    {"JumpInformationProgress", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2036 99\nsend 2036 abc\nsend 2036 100\nsend 2003 end\n",
     "end", kJobIdle, nullptr, true, {}, {"end"}, {}, 0},
    {"MonitorClosingMidSessionEndsItWithAMessage", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsend 2009 1 \"heat\"\nexpect 2002 \"heat\" {options}\nclose\n",
     "Connection failed.", kJobIdle, nullptr, false,
     {"Start analysis...", "Connection failed."}, {"Connection failed."}, {}, 1},
    {"ATruncatedFrameEndsTheSession", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsendcut 2006 100 \"heat.lst\" 0 2\n",
     "Connection failed.", kJobIdle, nullptr, false, {"Connection failed."}, {"Connection failed."}, {}, 0},
    {"AMalformedHeaderEndsTheSession", kJobPerformanceAnalysis,
     "expect 2008 <none>\nsendraw this is not a frame header at all!!\n",
     "Connection failed.", kJobIdle, nullptr, false, {"Connection failed."}, {"Connection failed."}, {}, 0},
    {"ViewTraceChoosesAndOpens", kJobViewTrace,
     "expect 2010 <none>\nsend 2011 2 \"heat.0.trc\" \"heat.1.trc\"\nexpect 2012 \"heat.1.trc\"\n"
     "send 2013 40 3 heat.1.trc\n",
     "Getting available traces list...", kJobIdle, nullptr, true,
     {"Getting available traces list..."}, {}, {"1180 2 40 3 heat.1.trc"}, 0},
    {"NoTraces", kJobViewTrace,
     "expect 2010 <none>\nsend 2011 0\n",
     "No traces available.", kJobIdle, nullptr, true, {"No traces available."}, {"No traces available."}, {}, 0},
    {"CorrectnessAnalysisThenErrorsReport", kJobCorrectnessAnalysis,
     "expect 2008 <none>\nsend 2009 1 \"ring\"\nexpect 2037 -np 4 \"ring\"\nsend 2043\n"
     "expect 2038 <none>\nsend 2039 \"E1\" 3 2 1\n",
     "Correctness Analyzer ready", kJobErrorsReport, "Correctness Analyzer ready", true,
     {"Start Correctness Analyzer...", "Correctness Analyzer ready"}, {}, {"1185 4 \"E1\" 3 2 1"}, 1, true,
     {true, QStringLiteral("ring")}},
    {"FullTableOutsideCorrectnessModeStartsItFirst", kJobFullErrorsTable,
     "expect 2008 <none>\nsend 2009 1 \"ring\"\nexpect 2037 -np 4 \"ring\"\nsend 2043\n"
     "expect 2040 <none>\nsend 2041 (\"E1\" x \"d\" (1 0.5 2 3 \"a.hop:4\" MPI_Send))\n",
     "Correctness Analyzer ready", kJobIdle, nullptr, true,
     {"Correctness Analyzer ready"}, {}, {"1185 5 (\"E1\" x \"d\" (1 0.5 2 3 \"a.hop:4\" MPI_Send))"}, 1, true,
     {true, QStringLiteral("ring")}},
    {"CorrectnessFailureKeepsTheSession", kJobCorrectnessAnalysis,
     "expect 2008 <none>\nsend 2009 1 \"ring\"\nexpect 2037 -np 4 \"ring\"\nsend 2042 tracer failed\n",
     "tracer failed", kJobIdle, nullptr, true, {"tracer failed"}, {"tracer failed"}, {}, 1, true,
     {true, QStringLiteral("ring")}},
};
// clang-format on

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

// Holds no state of its own; the test body does both the setup and the cleanup, so the objects the
// hooks refer to are plain locals.
class AnalyzerSessionTest : public ::testing::TestWithParam<SessionCase> {};

// Goes through four stages: prepare project, script and hooks; run the job until the script is
// played; stop and wait for the runner and the monitor process; compare the records. The waits
// matter because session and monitor work alongside the test, and comparing too early would miss
// late replies.
TEST_P(AnalyzerSessionTest, MonitorRepliesShowAsTheCaseSays) {
    const SessionCase& c = GetParam();
    TempDir temp;
    const QString dir = QString::fromStdString(temp.Path());
    // The current directory belongs to the whole process, so it is kept here and put back at the
    // end for later tests.
    const QString oldCurrent = QDir::currentPath();
    // The configuration below names this file as its debug executable.
    temp.Write("model", "program");

    CProjectManager& manager = GetProjectManager();
    manager.Project().CreateNew(dir + QStringLiteral("/model.prn"));
    manager.SetProjectOpen(true);
    CPrjConfiguration& configuration = manager.GetActiveConfiguration();
    configuration.localDebugging = 1;
    configuration.debugExecutable = QStringLiteral("model");
    configuration.localPort = 0;
    // These arguments tell the fake monitor where to read its script and where to write the
    // transcript that the waits below count lines in.
    configuration.monitorExtra = QStringLiteral("-script %1/monitor.script -log %1/monitor.log").arg(dir);
    // A copy, so the task name set here does not reach the configuration. The expected option text
    // comes from the same function the settings provide, which keeps the scripts free of a
    // hand-written option string.
    AnalysisSettings heat = configuration.analysis;
    heat.taskName = QStringLiteral("heat");
    const QString options = heat.GetAnalyzerOptions([](const CAnalyzerInterval&) { return false; });
    QString script = QString::fromLatin1(kGreeting) + QString::fromLatin1(c.script);
    script.replace(QStringLiteral("{options}"), options);
    if (c.stop)
        script += QString::fromLatin1(kStop);
    // Has to be complete on disk before the job starts, since the monitor plays from this file.
    temp.Write("monitor.script", script.toStdString());

    // Guards boxes, posted and sheets, which the hooks write while the test thread polls them.
    std::mutex mutex;
    QStringList boxes;
    QStringList posted;
    int sheets = 0;
    SetMessageBoxHandler([&](const QString& text, unsigned, int*) {
        std::lock_guard<std::mutex> lock(mutex);
        boxes.append(text);
        return IDOK;
    });
    // Output left by an earlier case could contain the awaited line and end the wait at once.
    GetOutputWindowManager().Reset(QString());

    CMonitorConnection connection;
    connection.Options().monitorDirectory = QStringLiteral(FAKE_MONITOR_DIR);
    connection.GetHooks().resetAnalyzer = [] { GetAnalyzer().Reset(); };
    CMonitorDebuggerLink link(connection);
    CAnalyzer& analyzer = GetAnalyzer();
    analyzer.Reset();
    // The analyzer keeps a pointer to this local link, so it is taken back before the function
    // returns.
    analyzer.SetLink(&link);
    analyzer.SetTraceBaseName(QString());
    CAnalyzer::Hooks& hooks = analyzer.GetHooks();
    const Answers& answers = c.answers;
    // Stands in for both sheets. It sets the task for both kinds of analysis, so one lambda serves
    // either job, and its result says whether the user confirmed.
    const auto sheet = [&](const QStringList& tasks, AnalysisSettings& settings) {
        {
            // The lock covers only the counter; the settings belong to the caller.
            std::lock_guard<std::mutex> lock(mutex);
            ++sheets;
        }
        settings.taskName = settings.correctnessTask = tasks.contains(answers.task) ? answers.task : tasks.first();
        settings.correctnessExtra = answers.correctnessExtra;
        return answers.sheetOk;
    };
    hooks.runPerformanceSheet = sheet;
    hooks.runCorrectnessSheet = sheet;
    hooks.chooseRemoteFile = [&](const QStringList& names, QString& defaultName, QString& chosen) {
        EXPECT_TRUE(names.contains(answers.chosenTrace));
        chosen = answers.chosenTrace;
        // The default differs from the chosen name on purpose, so a request for the wrong one
        // fails the script's check.
        defaultName = answers.newDefault;
        return true;
    };
    // Message, kind and text are joined into one string: message 1180, kind 1 and text "12 7
    // heat.lst" become "1180 1 12 7 heat.lst". An absent text is written as an empty one.
    hooks.post = [&](int message, qintptr kind, const std::optional<QString>& text) {
        std::lock_guard<std::mutex> lock(mutex);
        posted.append(QStringLiteral("%1 %2 %3").arg(message).arg(kind).arg(text.value_or(QString())));
    };
    // Connects the tool runner's job to the analyzer; the session runs inside this call.
    GetToolRunner().GetHooks().analyzerSession = [](ToolJobKind kind) { GetAnalyzer().SessionProc(kind); };
    // Returns a condition that reads the output window afresh at each poll.
    const auto shows = [](const char* text) {
        return [text] { return GetOutputWindowManager().GetText().contains(QString::fromUtf8(text)); };
    };

    ASSERT_TRUE(analyzer.StartJob(c.job, 0));
    ASSERT_TRUE(WaitForSession(shows(c.until))) << GetOutputWindowManager().GetText().toStdString();
    if (c.then != kJobIdle) {
        ASSERT_TRUE(WaitForSession(shows(c.thenUntil)));
        // Starts inside the open session, so the same monitor script goes on and must receive the
        // report request next.
        ASSERT_TRUE(analyzer.StartJob(c.then, 0));
    }
    // The monitor has played its script up to the user's stop.
    const QString log = dir + QStringLiteral("/monitor.log");
    // A session the monitor ends is finished when the analyzer has left it and the runner is idle.
    // Otherwise the test must not stop early, or replies still on their way would be lost.
    ASSERT_TRUE(WaitForSession([&] {
        // Each send is counted by the line break before it, and the script's very first line,
        // having none, adds one. For NoTasksSendsNothing the script has two such breaks plus the
        // first line, so three sends must appear in the log.
        const QString transcript = ReadLog(log);
        if (!c.stop)
            return !analyzer.IsInSession() && GetToolRunner().IsIdle();
        // Everything the script sends has gone and been taken in.
        return transcript.count(QStringLiteral("\nsend ")) ==
                   script.count(QStringLiteral("\nsend ")) + (script.startsWith(QStringLiteral("send ")) ? 1 : 0) &&
               GetDebuger().GetCommandsInFlight() == 0;
    })) << ReadLog(log).toStdString();
    if (c.stop) {
        // The last reply is taken in before the user stops.
        ASSERT_TRUE(WaitForSession([&] {
            // The sizes are compared with at least, not equal, so a surplus box or reply ends the
            // wait and then fails the exact comparison below.
            std::lock_guard<std::mutex> lock(mutex);
            return posted.size() >= static_cast<int>(c.posted.size()) &&
                   boxes.size() >= static_cast<int>(c.boxes.size());
        }));
        // Error texts and a crash report from the monitor must not have closed the session by
        // themselves.
        EXPECT_TRUE(analyzer.IsInSession());
        analyzer.StopSession();
    }
    ASSERT_TRUE(WaitForSession([] { return GetToolRunner().IsIdle(); }));
    int exitCode = -1;
    // The process must be gone before its exit code means anything; the log is printed with a code
    // other than 0 because it shows how far the script got.
    ASSERT_TRUE(connection.GetMonitorProcess().Wait(kSessionWaitMs, exitCode));
    EXPECT_EQ(exitCode, 0) << ReadLog(log).toStdString();
    EXPECT_FALSE(analyzer.IsInSession());
    EXPECT_EQ(GetDebuger().GetCommandsInFlight(), 0);

    const QString output = GetOutputWindowManager().GetText();
    for (const char* line : c.output)
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << line << "\n" << output.toStdString();
    // Held until the function returns, cleanup included. The mutex is not recursive, so nothing
    // below may trigger a hook that locks it.
    std::lock_guard<std::mutex> lock(mutex);
    QStringList expectedBoxes;
    for (const char* text : c.boxes)
        expectedBoxes.append(QString::fromUtf8(text));
    // Boxes may carry leading lines; only the part after the last line break is compared. A box
    // without a break stays whole.
    for (QString& box : boxes)
        box = box.section(QStringLiteral("\r\n"), -1);
    EXPECT_EQ(boxes, expectedBoxes);
    QStringList expectedPosts;
    for (const char* text : c.posted)
        expectedPosts.append(QString::fromUtf8(text));
    EXPECT_EQ(posted, expectedPosts);
    if (c.sheets >= 0) {
        EXPECT_EQ(sheets, c.sheets);
    }
    // A progress of 100 or more counts the jump information as built.
    if (QString::fromLatin1(c.script).contains(QStringLiteral("send 2036 100"))) {
        EXPECT_EQ(analyzer.GetJumpInfoState(), 2);
    }

    // The hooks refer to locals of this function, and the analyzer, runner and message box handler
    // outlive it. Each is cleared here so that a later test cannot call into dead objects.
    GetToolRunner().GetHooks().analyzerSession = {};
    analyzer.SetLink(nullptr);
    // The variable is a reference to the analyzer's own hooks, so this assignment empties them
    // there.
    hooks = CAnalyzer::Hooks();
    connection.ResetSession();
    manager.SetProjectOpen(false);
    SetMessageBoxHandler({});
    QDir::setCurrent(oldCurrent);
}

// GoogleTest builds the test name from this text, so case names must be unique and made of letters
// and digits.
std::string CaseName(const ::testing::TestParamInfo<SessionCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Sessions, AnalyzerSessionTest, ::testing::ValuesIn(kCases), CaseName);

// The trace chooser's default becomes the trace base name, also in the
// project; the trace file of a process is named after the task.
TEST(AnalyzerNames, TraceBaseNameFollowsTheProject) {
    CProjectManager& manager = GetProjectManager();
    TempDir temp;
    manager.Project().CreateNew(QString::fromStdString(temp.File("p.prn")));
    manager.SetProjectOpen(true);
    CAnalyzer& analyzer = GetAnalyzer();
    analyzer.SetTraceBaseName(QStringLiteral("heat.2.trc"));
    EXPECT_EQ(manager.Project().GetTraceBaseName(), QStringLiteral("heat.2.trc"));
    // Written to the project alone, yet the analyzer must see it: with a project open the name is
    // read from there.
    manager.Project().SetTraceBaseName(QStringLiteral("wave.0.trc"));
    // Process -1 asks for the base name itself, while a real process number builds the name from
    // the task, as 3 does below.
    EXPECT_EQ(analyzer.GetTraceFileName(-1), QStringLiteral("wave.0.trc"));
    analyzer.SetTaskName(QStringLiteral("heat"));
    EXPECT_EQ(analyzer.GetTraceFileName(3), QStringLiteral("heat.3.trc"));
    manager.SetProjectOpen(false);
    analyzer.SetTraceBaseName(QString());
}

}  // namespace
