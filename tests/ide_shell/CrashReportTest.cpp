// The environment's crash report, from a copy of the program made to fail in
// each way it can: every fatal signal, a stack overflow and an exception
// that nobody catches. The failing program must end by its signal, write
// the report (banner, exception line, register block, call stack) to its
// standard error stream, and hand it to the viewer it starts, whose dialog
// shows the same text; no file of the user's changes.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <cstdlib>

#include "ProcessRunner.h"
#include "QtText.h"
#include "TempDir.h"

namespace {

struct CrashCase {
    const char* kind;
    int signal;
    const char* exceptionLine;
};

const CrashCase kCases[] = {
    {"segv", SIGSEGV,
     "Exception: C0000005 The thread tried to read from or write to a virtual address for which it does not have "
     "the appropriate access"},
    {"bus", SIGBUS, "Exception: C0000006 The thread tried to access a page that was not present"},
    {"fpe", SIGFPE, "Exception: C0000094 The thread tried to divide an integer value by an integer divisor of zero"},
    {"ill", SIGILL, "Exception: C000001D The thread tried to execute an invalid instruction"},
    {"abort", SIGABRT, "Exception: 40000015 Unknown exception"},
    {"stack", SIGSEGV, "Exception: C00000FD The thread used up its stack"},
    {"exception", SIGABRT, "Exception: E06D7363 Unknown exception"},
};

// Every file under a folder with its content and time of change.
QMap<QString, QString> Snapshot(const QString& folder) {
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        files.insert(path, QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch()) + QLatin1Char(' ') +
                               QString::fromLatin1(content.toHex()));
    }
    return files;
}

// The user's folders (settings, desktop data, a source) after one ordinary
// start and end of the environment, which writes all it writes at a start.
class CrashReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failing program leaves no core file in the test's folder.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        home_ = new TempDir;
        ::setenv("XDG_CONFIG_HOME", home_->File("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", home_->File("data").c_str(), 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        source_ = home_->Write("work/model.hop", "MAIN PART m\nEND\n");
        RunWithFreshRuntime(Program(), {{"VELIX_QUIT_AFTER_START", "1"}});
    }
    static void TearDownTestSuite() {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "ASAN_OPTIONS"})
            ::unsetenv(name);
        delete home_;
        home_ = nullptr;
    }

    static std::string Program() { return VELIX_TEST_HOOKS_PATH; }
    static std::string AnalysisProgram() {
        return QFileInfo(QStringLiteral(VELIX_TEST_HOOKS_PATH))
            .dir()
            .filePath(QStringLiteral("VelixAnalysis"))
            .toStdString();
    }

    // Runs the program with `variables` set, in a runtime folder of its own
    // (a failing environment leaves its open channel's socket behind).
    static ProcessResult RunWithFreshRuntime(const std::string& program,
                                             const std::vector<std::pair<const char*, std::string>>& variables,
                                             const std::vector<std::string>& args = {}) {
        TempDir runtime;
        ::chmod(runtime.Path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        for (const auto& [name, value] : variables)
            ::setenv(name, value.c_str(), 1);
        // The viewer keeps the error stream open until it ends, so the run
        // returns once the program and its viewer are both done.
        ProcessResult result = RunProcess(program, args, home_->File("work"), 120);
        for (const auto& [name, value] : variables)
            ::unsetenv(name);
        ::unsetenv("XDG_RUNTIME_DIR");
        return result;
    }

    static TempDir* home_;
    static std::string source_;
};

TempDir* CrashReportTest::home_ = nullptr;
std::string CrashReportTest::source_;

// The report's lines after the banner, as the handler writes them.
void ExpectReportLayout(const QString& report, const CrashCase& c, const QString& mode) {
    const QStringList lines = report.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 12) << report.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Internal error! Please, send next report to velix-bugs@example.org"));
    EXPECT_EQ(lines[1], QStringLiteral("(you can copy this text to a clipboard by right mouse click)."));
    EXPECT_EQ(lines[2], QString());
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Version 2.01 build at "))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith(QString::fromLatin1(c.exceptionLine))) << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("Mode: ") + mode);
    const QString hex = QStringLiteral("0x[0-9A-F]{8,16}");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Fault address:%1$").arg(hex)).match(lines[6]).hasMatch())
        << lines[6].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RIP:%1 RBP:%1 RSP:%1$").arg(hex)).match(lines[7]).hasMatch())
        << lines[7].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RAX:%1 RBX:%1 RCX:%1$").arg(hex)).match(lines[8]).hasMatch())
        << lines[8].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RDX:%1 RDI:%1 RSI:%1$").arg(hex)).match(lines[9]).hasMatch())
        << lines[9].toStdString();
    EXPECT_EQ(lines[10], QStringLiteral("Call stack:"));
    const QRegularExpression frame(QStringLiteral("^[0-9A-F]{8,16}  [0-9A-F]{8,16}  [0-9A-F]{4}:[0-9A-F]{8,16} .*$"));
    int frames = 0;
    for (int i = 11; i < lines.size() && !lines[i].isEmpty(); ++i) {
        EXPECT_TRUE(frame.match(lines[i]).hasMatch()) << lines[i].toStdString();
        ++frames;
    }
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 26);
    // A fault in the program's own code names the program and a segment.
    const QString program = QFileInfo(QString::fromStdString(VELIX_TEST_HOOKS_PATH)).canonicalFilePath();
    if (c.signal != SIGABRT) {
        EXPECT_TRUE(lines[11].endsWith(QStringLiteral(" ") + program) && !lines[11].contains(QStringLiteral(" 0000:")))
            << lines[11].toStdString();
    }
    // The overflow's chain is deeper than the report shows.
    if (QLatin1String(c.kind) == QLatin1String("stack")) {
        EXPECT_EQ(frames, 26);
    }
}

TEST_F(CrashReportTest, EachFaultIsReportedShownAndEndsTheProgram) {
    const QMap<QString, QString> before = Snapshot(Q(home_->Path()));
    ASSERT_TRUE(before.contains(Q(home_->File("config/velix.ini"))));
    for (const CrashCase& c : kCases) {
        SCOPED_TRACE(c.kind);
        TempDir out;
        const std::string shown = out.File("shown.txt");
        const ProcessResult result = RunWithFreshRuntime(
            Program(), {{"VELIX_TEST_CRASH", c.kind}, {"VELIX_TEST_REPORT", shown}, {"VELIX_TEST_REPORT_CLOSE", "1"}},
            {source_});
        EXPECT_EQ(result.signal, c.signal) << result.err;
        const QString err = QString::fromLocal8Bit(result.err.c_str());
        const qsizetype start = err.indexOf(QStringLiteral("Internal error!"));
        ASSERT_GE(start, 0) << result.err;
        const QString report = err.mid(start);
        ExpectReportLayout(report, c, QStringLiteral("Velix"));

        // The viewer's dialog shows the same report, line for line.
        QFile dialogText(Q(shown));
        ASSERT_TRUE(dialogText.open(QIODevice::ReadOnly)) << "the viewer showed nothing";
        QString text = QString::fromUtf8(dialogText.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_TRUE(report.startsWith(text)) << text.toStdString();
        EXPECT_GT(text.size(), 200);

        EXPECT_EQ(Snapshot(Q(home_->Path())), before) << "a user's file changed";
    }
}

TEST_F(CrashReportTest, TheAnalysisModeNamesItselfInTheReport) {
    TempDir out;
    const ProcessResult result = RunWithFreshRuntime(
        AnalysisProgram(),
        {{"VELIX_TEST_CRASH", "fpe"}, {"VELIX_TEST_REPORT", out.File("shown")}, {"VELIX_TEST_REPORT_CLOSE", "1"}});
    EXPECT_EQ(result.signal, SIGFPE);
    const QString err = QString::fromLocal8Bit(result.err.c_str());
    ASSERT_GE(err.indexOf(QStringLiteral("Internal error!")), 0) << result.err;
    ExpectReportLayout(err.mid(err.indexOf(QStringLiteral("Internal error!"))), kCases[2], QStringLiteral("Analysis"));
}

TEST_F(CrashReportTest, TheViewerWithoutAReportShowsNothing) {
    const ProcessResult result = RunProcess(Program(), {"--crash-report"}, "", 60);
    EXPECT_EQ(result.exitCode, 1) << result.both;
}

}  // namespace
