// The mode from the program's name, and the program itself opening its main
// window and closing it again (offscreen) under both of its names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "ProcessRunner.h"
#include "shell/VelixApp.h"

namespace {

TEST(StartTest, ModeFromTheProgramName)
{
    const std::pair<const char*, bool> cases[] = {
        {"VELIX.EXE", true},      {"velix.exe", true},       {"Velix.exe", true},
        {"/usr/bin/Velix", true}, {"./velix", true},         {"Velix2.exe", false},
        {"velix_dev.exe", false}, {"ide.exe", false},        {"VelixAnalysis", false},
        {"/opt/Velix/bin/x", false},
    };
    for (const auto& [name, development] : cases)
        EXPECT_EQ(IsDevelopmentModeName(QString::fromUtf8(name)), development) << name;
    EXPECT_EQ(CVelixApp(QStringLiteral("Velix")).GetMainFrameResourceId(), 128);
    EXPECT_EQ(CVelixApp(QStringLiteral("VelixAnalysis")).GetStandardToolBarResourceId(), 275);
}

TEST(StartTest, ProgramOpensAndClosesUnderBothNames)
{
    ::setenv("VELIX_QUIT_AFTER_START", "1", 1);
    const std::string velix = VELIX_PATH;
    const std::string analysis = QFileInfo(QString::fromStdString(velix))
                                     .dir()
                                     .filePath(QStringLiteral("VelixAnalysis"))
                                     .toStdString();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(analysis)).isSymLink());
    for (const std::string& program : {velix, analysis}) {
        const ProcessResult result = RunProcess(program, {}, "", 60);
        EXPECT_EQ(result.exitCode, 0) << program << "\n" << result.both;
    }
    ::unsetenv("VELIX_QUIT_AFTER_START");
}

} // namespace
