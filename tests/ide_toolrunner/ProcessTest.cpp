// Child processes: argument lists reach the program as they are, the
// standard handles are redirected, and a stop ends the whole group.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>

#include "TempDir.h"
#include "ToolRunnerTestSupport.h"
#include "platform/Process.h"

namespace {

// Runs real programs through ChildProcess and judges them by their exit codes and by what lands in
// a capture file. The fixture makes a new capture file before each test and removes it afterwards.
// Run covers the plain path of start, endless wait and exit code, while tests about failed starts,
// time-outs, stops and signals drive the process object themselves.
class ProcessTest : public testing::Test {
protected:
    void SetUp() override { capture_ = CreateCaptureFile(QStringLiteral("hop")); }
    void TearDown() override { QFile::remove(capture_); }

    int Run(const QString& program, const QStringList& arguments, const QString& directory = QString()) {
        ChildProcess process;
        EXPECT_TRUE(process.Start(program, arguments, directory, capture_));
        // A start value that no program here returns, so a code that Wait failed to set can't pass
        // for success. The checks are EXPECT because ASSERT needs a function returning void.
        int exitCode = -2;
        EXPECT_TRUE(process.Wait(-1, exitCode));
        EXPECT_FALSE(process.IsRunning());
        return exitCode;
    }

    TempDir temp_;
    QString capture_;
};

TEST_F(ProcessTest, CaptureFileIsNewAndUnique) {
    const QString other = CreateCaptureFile(QStringLiteral("hop"));
    EXPECT_NE(other, capture_);
    EXPECT_TRUE(QFileInfo(capture_).fileName().startsWith(QLatin1String("hop")));
    EXPECT_EQ(QFileInfo(capture_).size(), 0);
    QFile::remove(other);
}

TEST_F(ProcessTest, ArgumentsAreWordsNeverShellText) {
    const QString dir = QString::fromStdString(temp_.Path());
    const QStringList words{QStringLiteral("$(touch pwned)"), QStringLiteral("a b; touch pwned2"),
                            QStringLiteral("`id`"), QString()};
    // printf repeats its format for each argument, so every word gets its own brackets and the
    // empty last word must arrive as "[]".
    EXPECT_EQ(Run(QStringLiteral("/usr/bin/printf"), QStringList{QStringLiteral("[%s]\\n")} + words, dir), 0);
    EXPECT_EQ(ReadAll(capture_), QStringLiteral("[$(touch pwned)]\n[a b; touch pwned2]\n[`id`]\n[]\n"));
    // The program ran in this folder, so a shell that expanded the words would have left the files
    // here.
    EXPECT_FALSE(temp_.Exists("pwned"));
    EXPECT_FALSE(temp_.Exists("pwned2"));
}

TEST_F(ProcessTest, OutputAndErrorShareTheCaptureAndInputIsEmpty) {
    const QString dir = QString::fromStdString(temp_.Path());
    // cat reads the empty standard input; the rest shows order and folder
    const int code = Run(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; cat; pwd; exit 9")}, dir);
    EXPECT_EQ(code, 9);
    // "out" comes before "err" because both streams write to one file in turn. pwd may print the
    // resolved folder, hence the canonical path.
    EXPECT_EQ(ReadAll(capture_), QStringLiteral("out\nerr\n") + QFileInfo(dir).canonicalFilePath() + "\n");
}

TEST_F(ProcessTest, OnlyTheStandardHandlesAreInherited) {
    const int leaked = ::open("/dev/null", O_RDONLY);  // without close-on-exec
    ASSERT_GE(leaked, 0);
    // dup2 never sets close-on-exec on the copy, so both descriptors would survive exec if the
    // start did not keep them from the child.
    const int high = ::dup2(leaked, 77);
    ASSERT_EQ(high, 77);
    EXPECT_EQ(Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ls /proc/$$/fd")}), 0);
    ::close(leaked);
    ::close(high);
    const QStringList fds = ReadAll(capture_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_FALSE(fds.contains(QStringLiteral("77"))) << ReadAll(capture_).toStdString();
    EXPECT_FALSE(fds.contains(QString::number(leaked)));
}

TEST_F(ProcessTest, MissingProgramDoesNotStart) {
    ChildProcess process;
    QString error;
    EXPECT_FALSE(process.Start(QString::fromStdString(temp_.File("none")), {}, QString(), capture_, &error));
    EXPECT_FALSE(error.isEmpty());
    int code = 0;
    // After a failed start there is no process, so Wait and Stop both report false.
    EXPECT_FALSE(process.Wait(0, code));
    EXPECT_FALSE(process.Stop(11));
}

TEST_F(ProcessTest, StopEndsTheGroupAndReportsItsCode) {
    const QString pidFile = QString::fromStdString(temp_.File("child.pid"));
    ChildProcess process;
    // The pid file's path arrives as $0, so it needs no quoting inside the script; $! is the
    // number of the background sleep.
    ASSERT_TRUE(process.Start(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $! > \"$0\"; wait"), pidFile},
                              QString(), capture_));
    int code = 0;
    EXPECT_FALSE(process.Wait(50, code)) << "still running after the time-out";
    // The shell writes the file some time after Start returns, so reading at once could find no
    // number.
    ASSERT_TRUE(WaitForFile(pidFile));
    const pid_t child = ReadAll(pidFile).trimmed().toInt();
    ASSERT_GT(child, 0);

    EXPECT_TRUE(process.Stop(11));
    ASSERT_TRUE(process.Wait(-1, code));
    // The code given to Stop is reported, not one derived from the signal.
    EXPECT_EQ(code, 11);
    EXPECT_FALSE(process.Stop(11)) << "nothing left to stop";

    EXPECT_TRUE(WaitUntilProcessEnds(child)) << "the orphaned child was killed too";
}

TEST_F(ProcessTest, ASignalThatNobodyAskedForIsNoStop) {
    ChildProcess process;
    ASSERT_TRUE(process.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -TERM $$")},
                              QString(), capture_));
    int code = 0;
    ASSERT_TRUE(process.Wait(-1, code));
    // Without a Stop call the shell convention holds: SIGTERM is 15, so the code is 143.
    EXPECT_EQ(code, 128 + SIGTERM);
}

}  // namespace
