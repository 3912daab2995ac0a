// The mode from the program's name, the command line's files, and the
// program itself (offscreen) under both of its names: it opens its main
// window and closes it again with exit code 0, writing "velix.ini"; a
// damaged settings file gives the defaults; a second start hands its file
// to the environment that runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdlib>

#include "Ceiling.h"
#include "ProcessRunner.h"
#include "QtText.h"
#include "TempDir.h"
#include "shell/VelixApp.h"

namespace {

TEST(StartTest, ModeFromTheProgramName) {
    const std::pair<const char*, bool> cases[] = {
        {"VELIX.EXE", true},      {"velix.exe", true},         {"Velix.exe", true},      {"/usr/bin/Velix", true},
        {"./velix", true},        {"Velix2.exe", false},       {"velix_dev.exe", false}, {"ide.exe", false},
        {"VelixAnalysis", false}, {"/opt/Velix/bin/x", false},
    };
    for (const auto& [name, development] : cases)
        EXPECT_EQ(IsDevelopmentModeName(QString::fromUtf8(name)), development) << name;
    EXPECT_EQ(CVelixApp(QStringLiteral("Velix")).GetMainFrameResourceId(), 128);
    EXPECT_EQ(CVelixApp(QStringLiteral("VelixAnalysis")).GetStandardToolBarResourceId(), 275);
    EXPECT_EQ(CVelixApp(QStringLiteral("VelixAnalysis")).GetSourceTemplateResourceId(), 131);
}

TEST(StartTest, FilesOnTheCommandLine) {
    EXPECT_EQ(FilesOnCommandLine({"Velix", "a.hop", "/dde", "-x", "/w/b.prn", ""}), (QStringList{"a.hop", "/w/b.prn"}));
    EXPECT_TRUE(FilesOnCommandLine({"Velix"}).isEmpty());
}

// Sets the folders of the program's settings for the life of the object.
class ProgramFolders {
public:
    ProgramFolders() {
        ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
    }
    ~ProgramFolders() {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_DATA_HOME");
    }
    QString SettingsPath() const { return Q(dir_.File("config/velix.ini")); }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
};

std::string AnalysisPath() {
    return QFileInfo(QStringLiteral(VELIX_PATH)).dir().filePath(QStringLiteral("VelixAnalysis")).toStdString();
}

TEST(StartTest, ProgramOpensAndClosesUnderBothNamesWritingItsSettings) {
    ProgramFolders folders;
    ::setenv("VELIX_QUIT_AFTER_START", "1", 1);
    ASSERT_TRUE(QFileInfo(Q(AnalysisPath())).isSymLink());
    for (const std::string& program : {std::string(VELIX_PATH), AnalysisPath()}) {
        QFile::remove(folders.SettingsPath());
        const ProcessResult result = RunProcess(program, {}, "");
        EXPECT_EQ(result.exitCode, 0) << program << "\n" << result.both;
        EXPECT_TRUE(QFile::exists(folders.SettingsPath())) << program;
    }

    // A damaged file: the program starts with the defaults and writes them.
    QFile damaged(folders.SettingsPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(
        QByteArray::fromHex("6FC59800"
                            "00000000"
                            "FFFEFFFF7F"));
    damaged.close();
    const ProcessResult result = RunProcess(VELIX_PATH, {}, "");
    EXPECT_EQ(result.exitCode, 0) << result.both;
    QFile written(folders.SettingsPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_GT(written.size(), 100) << "the defaults were written back";
    ::unsetenv("VELIX_QUIT_AFTER_START");
}

TEST(StartTest, ASecondStartHandsItsFileToTheRunningOne) {
    ProgramFolders folders;
    const std::string file = folders.Dir().Write("model.hop", "MAIN PART m\nEND\n");
    QProcess first;
    first.setProgram(QStringLiteral(VELIX_PATH));
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start();
    const int ceiling = CeilingMs(std::chrono::minutes(5));
    ASSERT_TRUE(first.waitForStarted(ceiling));
    const QString socket = Q(folders.Dir().File("velix-velix"));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(socket) && waited.elapsed() < ceiling)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(socket)) << first.readAll().toStdString();
    // Without the hand-over the second start would keep running.
    const ProcessResult second = RunProcess(VELIX_PATH, {file}, "");
    EXPECT_EQ(second.exitCode, 0) << second.both;
    first.terminate();
    first.waitForFinished(ceiling);
}

}  // namespace
