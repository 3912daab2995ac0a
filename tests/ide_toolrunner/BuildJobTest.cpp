// The build jobs end to end: a project built with the real compiler and the
// fake configurator, Stop Build with a slow fake compiler, and the limits on
// what a project can make the jobs run or delete.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <thread>

#include "../ide_project/QtPrinters.h"
#include "CaseNames.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "ToolRunnerTestSupport.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

const char kGoodSource[] =
    "MAIN PART Main.\nBEGIN\n  D : (i = 1 .. 4).\n  VARIABLE x DEFINED ON D.\n  FOR D ASSUME x = i.\n"
    "  OUTPUT x ON D.\nEND PART.\n";
const char kFaultySource[] = "MAIN PART Main.\nBEGIN\n  VARIABLE x.\n  x = = 1.\nEND PART.\n";

// Whether the compiler at hand reports syntax errors (its parser may still
// be on its way).
bool CompilerReportsSyntaxErrors() {
    // The static makes the probe run once per process, however many tests ask. Exit code 9 is
    // taken as the sign that the compiler found the syntax error; with another code the tests that
    // need such an error are skipped.
    static const bool reports = [] {
        TempDir temp;
        temp.Write("probe.hop", kFaultySource);
        return RunVelixplus({"probe.hop", "-t", "CSEQ"}, temp.Path()).exitCode == 9;
    }();
    return reports;
}

// Each test gets its own temporary folder with a tools folder, a project demo.prn and the output
// folder Debug, but the project manager, tool runner and output window are shared by the whole
// process. SetUp therefore sets every hook and option the tests depend on, and a test that changes
// one of them need not put it back.
class BuildJobTest : public testing::Test {
protected:
    // The current folder is noted before a test or a job can change it; TearDown returns there
    // while temp_ still exists.
    BuildJobTest() : oldCurrent_(QDir::currentPath()) {}

    void SetUp() override {
        QDir().mkpath(Dir() + "/tools");
        InstallCompiler(QStringLiteral(VELIXPLUS_PATH));
        QFile::link(QStringLiteral(FAKE_TOOL_PATH), Dir() + "/tools/VELIXCNF");
        // Answering IDOK at once keeps a job from waiting for a person, and the recorded texts let
        // a test check which boxes came up.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            boxes_ << text;
            return IDOK;
        });
        // Assigning fresh hooks drops the callbacks of the previous test, which captured a fixture
        // that no longer exists. The same goes for the runner's hooks below.
        output_.GetHooks() = COutputWindowManager::Hooks{};
        output_.GetHooks().addPartLine = [this](const QString& line) { partLines_ << line; };

        runner_.GetHooks() = CToolRunner::Hooks{};
        runner_.GetHooks().beep = [this] { ++beeps_; };
        runner_.compilerDirectory = runner_.configuratorDirectory = Dir() + "/tools";
        runner_.promptBeforeSaving = 0;
        runner_.rebuildOnSettingsChange = 1;
        runner_.detailedOutput = 1;
        // With no threshold even the very short jobs of these tests beep, which the checks of
        // beeps_ count on.
        runner_.beepThreshold = 0;
        // Zero means that no speed has been measured, so a value other than zero after a compile
        // comes from that compile.
        runner_.SetAverageSpeed(0);

        Write("demo.prn", "");
        QDir().mkpath(Dir() + "/Debug");
        // The new project already holds one entry for its own file. The first source a test adds
        // is therefore entry 1, not entry 0.
        manager_.Project().CreateNew(Dir() + "/demo.prn");
        manager_.SetProjectOpen(true);
        Configuration().outputPath = QStringLiteral("Debug");
        Configuration().target = kProjectTargetCSEQ;
    }

    void TearDown() override {
        runner_.StopBuild();  // a test that failed half-way leaves no tool behind
        // StopBuild only asks the job to end. Waiting here keeps a job from running on while the
        // project closes and the message box handler goes away.
        runner_.WaitForJob();
        manager_.SetProjectOpen(false);
        SetMessageBoxHandler({});
        QDir::setCurrent(oldCurrent_);
    }

    QString Dir() const { return QString::fromStdString(temp_.Path()); }
    QString Path(const QString& name) const { return Dir() + QLatin1Char('/') + name; }
    void Write(const QString& name, const char* text) const { temp_.Write(name.toStdString(), text); }
    CPrjConfiguration& Configuration() { return manager_.GetActiveConfiguration(); }
    void InstallCompiler(const QString& program) {
        // QFile::link fails when the link name is taken, so the old link goes first. Removing
        // fails harmlessly on the first call, when there is none.
        QFile::remove(Dir() + "/tools/velixplus");
        QFile::link(program, Dir() + "/tools/velixplus");
    }

    // A source entry with its text.
    int AddSource(const QString& name, const char* text) {
        Write(name, text);
        return manager_.Project().AddEntry(name);
    }
    void Configure() {
        runner_.StartConfigure();
        // The job runs on after StartConfigure, so its output and files can be checked only once
        // this wait is over.
        runner_.WaitForJob();
        EXPECT_TRUE(runner_.IsIdle());
    }
    // Moves a file's modification time by whole seconds.
    void Touch(const QString& name, int seconds) {
        QFile file(Path(name));
        // setFileTime needs an open file, and ReadWrite without Truncate leaves the contents
        // alone. A failed assertion here leaves only Touch, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
    }
    QString Text() const { return output_.GetText(); }

    TempDir temp_;
    QString oldCurrent_;
    // References to the shared objects, bound anew for each test; what a test leaves in them is
    // still there for the next one.
    CProjectManager& manager_ = GetProjectManager();
    CToolRunner& runner_ = GetToolRunner();
    COutputWindowManager& output_ = GetOutputWindowManager();
    QStringList boxes_;
    QStringList partLines_;
    int beeps_ = 0;
};

// Four Configure runs on one project, each depending on the files the previous one left: a failed
// compile, the mended source, no change at all, and one output made older than its source.
TEST_F(BuildJobTest, ProjectBuildReadsTheFaultySourcesMessagesAndRebuildsOnlyWhatChanged) {
    if (!CompilerReportsSyntaxErrors())
        GTEST_SKIP() << "the compiler does not report syntax errors yet";
    AddSource("good.hop", kGoodSource);
    AddSource("bad.hop", kFaultySource);
    // Neither of these two goes through the compiler. The configurator's list further down has
    // helper.c under its own path and leaves legacy.for out, since the target is C.
    AddSource("helper.c", "int helper(void) { return 1; }\n");
    AddSource("legacy.for", "      END\n");
    runner_.detailedOutput = 0;  // the version line is kept all the same

    Configure();
    EXPECT_TRUE(QFileInfo::exists(Path("Debug/good.cc")));
    EXPECT_FALSE(QFileInfo::exists(Path("Debug/bad.cc")));
    // With detailedOutput off, good.hop adds nothing but its path. With it on, the version and an
    // OK line would follow, as in the next test.
    EXPECT_EQ(Text(), QStringLiteral("Compiling...\r\n") + Path("good.hop") + "\r\n" + Path("bad.hop") +
                          "\r\n--- Unexpected token \r\nEnd of compiling: 1 error(s), 0 warning(s)\r\n")
        << Text().toStdString();
    const QList<ErrAttrib> messages = output_.GetMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].file1, Path("bad.hop"));
    EXPECT_EQ(messages[0].firstLine1, 3);
    // The message names a single place, so there is no second line and the field holds -1.
    EXPECT_EQ(messages[0].firstLine2, -1);
    EXPECT_FALSE(QFileInfo::exists(Path("configurator.args"))) << "a failed compile stops the job";
    EXPECT_TRUE(runner_.GetCompilerVersion().startsWith(QLatin1String("VELIX+ compiler version")));
    EXPECT_GE(beeps_, 1);

    // The faulty source mended: only it is compiled, then the configurator runs.
    Write("bad.hop", kGoodSource);
    // good.cc is not older than good.hop, so that source is skipped; bad.hop has no output yet and
    // has to be compiled.
    Configure();
    EXPECT_FALSE(Text().contains(Path("good.hop"))) << Text().toStdString();
    EXPECT_TRUE(Text().contains(Path("bad.hop")));
    EXPECT_TRUE(QFileInfo::exists(Path("Debug/bad.cc")));
    const QString folder = Path("Debug/");
    // The fake configurator records its arguments one per line, and a copy of the list file. The
    // copy is needed because the job deletes demo.prj when the run is over.
    EXPECT_EQ(ReadAll(Path("configurator.args")), "/out=" + folder + "OUTPUT.LOG\n/eng\n/p=" + folder + "demo.prj\n");
    EXPECT_EQ(ReadAll(Path("configurator.list")),
              folder + "good.cc\r\n" + folder + "bad.cc\r\n" + Path("helper.c") + "\r\n");
    EXPECT_FALSE(QFileInfo::exists(Path("Debug/demo.prj"))) << "the list file is removed after the run";
    EXPECT_EQ(partLines_, QStringList{QStringLiteral("<PART Main")});
    EXPECT_TRUE(
        Text().endsWith(QStringLiteral("Configuring...\r\n*** configured with care \r\nEnd of configuring.\r\n")))
        << Text().toStdString();
    EXPECT_EQ(manager_.Project().GetRebuildFlag(0), 0);

    // Nothing changed: no compile, no summary, the configurator still runs.
    Configure();
    // Comparing the whole text also shows that each job starts with an empty output window:
    // nothing of the previous run is left in it.
    EXPECT_EQ(Text(), QStringLiteral("Configuring...\r\n*** configured with care \r\nEnd of configuring.\r\n"));

    // A changed source (older output) is compiled again, alone.
    Touch("Debug/good.cc", -10);
    Configure();
    EXPECT_TRUE(Text().contains(Path("good.hop")));
    EXPECT_FALSE(Text().contains(Path("bad.hop")));
}

// Without a project there is no output folder and no C target: the result is a .for file, and it
// lands next to the source together with the log.
TEST_F(BuildJobTest, CompileWithoutProjectWritesTheLogBesideTheSource) {
    manager_.SetProjectOpen(false);
    QDir().mkpath(Path("alone"));
    Write("alone/one.hop", kGoodSource);
    // StartCompile tells whether a job began. Without one the checks below would look at files and
    // text that no run produced.
    ASSERT_TRUE(runner_.StartCompile(Path("alone/one.hop")));
    runner_.WaitForJob();
    EXPECT_TRUE(QFileInfo::exists(Path("alone/one.for")));
    EXPECT_TRUE(QFileInfo::exists(Path("alone/OUTPUT.LOG")));
    EXPECT_EQ(Text(), QStringLiteral("Compiling...\r\n") + Path("alone/one.hop") + "\r\n" +
                          runner_.GetCompilerVersion() + "\r\nOK\r\nEnd of compiling: 0 error(s), 0 warning(s)\r\n");
    EXPECT_NE(runner_.GetAverageSpeed(), 0u) << "a finished compile measures the speed";
}

// bad.for has the very name the compiler would generate. Inside a project a leftover output is
// deleted when the compile is stopped, as the next test shows, but here nothing proves that the
// file was generated, so it has to survive.
TEST_F(BuildJobTest, FailedCompileWithoutProjectKeepsTheUsersOwnFiles) {
    if (!CompilerReportsSyntaxErrors())
        GTEST_SKIP() << "the compiler does not report syntax errors yet";
    manager_.SetProjectOpen(false);
    QDir().mkpath(Path("alone"));
    Write("alone/bad.hop", kFaultySource);
    Write("alone/bad.for", "      PROGRAM MINE\n      END\n");
    ASSERT_TRUE(runner_.StartCompile(Path("alone/bad.hop")));
    runner_.WaitForJob();
    EXPECT_EQ(ReadAll(Path("alone/bad.for")), QStringLiteral("      PROGRAM MINE\n      END\n"))
        << "a failed compile writes no program, so the file beside the source is the user's";
    EXPECT_TRUE(Text().contains(QStringLiteral("1 error(s)")))
        << "the log this run wrote is read: " << Text().toStdString();
}

// The fake compiler runs long enough to be stopped and starts a child of its own. Ending only the
// compiler would leave that child running, so the test follows the child's process id as well.
TEST_F(BuildJobTest, StopBuildEndsTheCompilerAndItsChildren) {
    InstallCompiler(QStringLiteral(FAKE_TOOL_PATH));
    AddSource("slow.hop", kGoodSource);
    QDir().mkpath(Path("Debug"));
    // Stands for the output of an earlier build. After the stop it must not pass for the result of
    // this one.
    Write("Debug/slow.cc", "stale\n");

    runner_.StopBuild();
    EXPECT_EQ(beeps_, 0) << "Stop Build does nothing while idle";
    runner_.StartConfigure();
    // Once this file exists, both the compiler and its child are running. Stopping earlier could
    // hit the job before there was a child to end.
    ASSERT_TRUE(WaitForFile(Path("compiler.pids")));
    EXPECT_EQ(runner_.GetJobKind(), kJobConfigure);
    const QStringList pids = ReadAll(Path("compiler.pids")).split(QLatin1Char(' '));
    runner_.StopBuild();
    runner_.WaitForJob();

    EXPECT_EQ(beeps_, 2) << "one for the stop, one for the end of the job";
    EXPECT_TRUE(Text().contains(QStringLiteral("Tool execution canceled by user.\r\n")));
    EXPECT_FALSE(Text().contains(QStringLiteral("Internal error in compiler.")));
    // A canceled compile is not a failed one, so the summary counts no error.
    EXPECT_TRUE(Text().endsWith(QStringLiteral("End of compiling: 0 error(s), 0 warning(s)\r\n")));
    EXPECT_FALSE(QFileInfo::exists(Path("Debug/slow.cc"))) << "the stale output is deleted";
    // The file holds the compiler's id, a space and the child's id. A missing second field gives
    // an empty string, which toInt turns into 0, and the assertion then ends the test before it
    // waits on a meaningless id.
    const pid_t child = pids.value(1).trimmed().toInt();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(WaitUntilProcessEnds(child));
}

TEST_F(BuildJobTest, ConfiguratorStoppedOrFailedDeletesTheConfiguredProgram) {
    AddSource("main.c", "int main(void) { return 0; }\n");
    QDir().mkpath(Path("Debug"));
    // The fake configurator ends with the code given as exit=. Code 11 means stopped by the user
    // and 3 is a plain failure; in both cases the old program must go, because it no longer
    // matches the sources.
    for (const char* code : {"11", "3"}) {
        // Written again in each round, since the round before has deleted it.
        Write("Debug/demo.c", "old\n");
        Configuration().configuratorExtra = QStringLiteral("exit=") + code;
        Configure();
        EXPECT_FALSE(QFileInfo::exists(Path("Debug/demo.c"))) << code;
        const bool stopped = QLatin1String(code) == QLatin1String("11");
        // Checks both directions at once: with 11 the text must end with the cancel line, and with
        // 3 it must not.
        EXPECT_EQ(Text().endsWith(QStringLiteral("End of configuring.\r\nTool execution canceled by user.\r\n")),
                  stopped)
            << Text().toStdString();
    }
}

TEST_F(BuildJobTest, MissingToolsAreReported) {
    AddSource("one.hop", kGoodSource);
    QFile::remove(Dir() + "/tools/velixplus");
    Configure();
    // Every folder looked in is named: the options', the environment's, PATH's.
    const QString places = CToolRunner::ToolFolders(Dir() + "/tools").join(QStringLiteral(", "));
    EXPECT_TRUE(places.startsWith(Dir() + "/tools, ")) << places.toStdString();
    EXPECT_EQ(Text(), QStringLiteral("Compiling...\r\nCan not execute compiler.\r\nvelixplus was not found in ") +
                          places + ".\r\nEnd of compiling: 1 error(s), 0 warning(s)\r\n");
    // The box carries only the short message; the folders that were searched appear in the output
    // window alone. Comparing the whole list also makes sure that there was one box and no more.
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("Can not execute compiler.")});

    boxes_.clear();
    // Takes out one.hop. With only a C file left there is nothing to compile, so the job goes
    // straight to the configurator, the second missing tool.
    manager_.Project().RemoveEntryAt(1);
    AddSource("only.c", "int x;\n");
    QFile::remove(Dir() + "/tools/VELIXCNF");
    Configure();
    EXPECT_EQ(Text(), QStringLiteral("Configuring...\r\nCan not execute configurator.\r\nVELIXCNF was not found in ") +
                          places + ".\r\n");
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("Can not execute configurator.")});
}

// A compiler that ends with code 1 has said what went wrong: its message is
// the report, shown also without the detailed output, and the source counts
// as failed. Only codes other than 0, 1, 9 and 11 are internal errors.
TEST_F(BuildJobTest, OnlyUnknownCompilerExitCodesAreInternalErrors) {
    AddSource("scale.hop", kGoodSource);
    const QString compiler = Dir() + "/tools/velixplus";
    // Code 1 shows the compiler's message with detailed output on or off. Code 3 shows it only
    // with detailed output, but adds the internal error line either way.
    struct Case {
        int code;
        int detailedOutput;
        bool messageShown;
    };
    for (const Case& c : {Case{1, 1, true}, Case{1, 0, true}, Case{3, 1, true}, Case{3, 0, false}}) {
        const int code = c.code;
        // Makes a number that names the failing case: code 3 without detailed output gives 30,
        // code 1 with it gives 11.
        SCOPED_TRACE(code * 10 + c.detailedOutput);
        runner_.detailedOutput = c.detailedOutput;
        output_.Reset(QString());
        // In the first round this path is a link to the real compiler, and opening it for writing
        // would overwrite the program behind it. Later rounds remove the script of the round
        // before.
        QFile::remove(compiler);
        QFile script(compiler);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho 'Unable to load file: scale.hop'\nexit %1\n").arg(code).toUtf8());
        // The script must be closed before the job runs it: its text has to be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        Configure();
        EXPECT_EQ(Text().contains(QStringLiteral("Unable to load file: scale.hop")), c.messageShown)
            << Text().toStdString();
        EXPECT_EQ(Text().contains(QStringLiteral("Internal error in compiler.")), code != 1) << Text().toStdString();
        EXPECT_TRUE(Text().contains(QStringLiteral("End of compiling: 1 error(s), 0 warning(s)\r\n")))
            << Text().toStdString();
    }
}

TEST_F(BuildJobTest, OnlyTheProjectFileMeansNothingToBuild) {
    EXPECT_FALSE(runner_.CanBuild());
    // No wait follows, because with nothing to build no job may start; the runner has to be idle
    // as soon as the call returns.
    runner_.RebuildAll();
    EXPECT_TRUE(runner_.IsIdle());
    AddSource("x.hop", kGoodSource);
    EXPECT_TRUE(runner_.CanBuild());
}

TEST_F(BuildJobTest, RebuildAllStopsWhenAGeneratedFileCannotBeDeleted) {
    AddSource("one.hop", kGoodSource);
    // Deleting a file does not remove a folder, so the cleaning step fails on this name. The job
    // must end there, since a compile would have nowhere to put its output.
    QDir().mkpath(Path("Debug/one.cc"));  // a folder where the generated file goes
    runner_.RebuildAll();
    runner_.WaitForJob();
    EXPECT_EQ(Text(), QStringLiteral("Deleting output files.\r\n--- Fatal error: can't write or delete file \"") +
                          Path("Debug/one.cc") + "\".\r\nEnd of configuring.\r\n");
    EXPECT_FALSE(Text().contains(QStringLiteral("Compiling...")));
}

TEST_F(BuildJobTest, RebuildAllCleansAndCompilesEverything) {
    AddSource("one.hop", kGoodSource);
    Configure();
    ASSERT_TRUE(QFileInfo::exists(Path("Debug/one.cc")));
    // An output one minute in the future is newer than its source, and Configure would skip it.
    // That Compiling appears below is therefore due to Rebuild All alone.
    Touch("Debug/one.cc", 60);  // up to date, yet Rebuild All compiles it
    runner_.RebuildAll();
    runner_.WaitForJob();
    EXPECT_TRUE(Text().startsWith(QStringLiteral("Deleting output files.\r\nCompiling...\r\n")));
    EXPECT_TRUE(QFileInfo::exists(Path("Debug/one.cc")));
}

// Names from the project file reach no file outside the output folder and
// no shell.
TEST_F(BuildJobTest, ProjectNamesCannotDeleteOutsideTheOutputFolderOrRunAShell) {
    // From Debug, the output name ../victim leads back to these two files: Debug/../victim.c is
    // the configured program and Debug/../victim.prj the list file.
    Write("victim.c", "keep\n");
    Write("victim.prj", "keep\n");
    // The file name is itself a shell command. It has to reach the compiler as one plain argument,
    // as do the pieces of compilerExtra below.
    AddSource("$(touch pwned);x.hop", kGoodSource);
    Configuration().outputName = QStringLiteral("../victim");
    Configuration().compilerExtra = QStringLiteral("; touch pwned2 `touch pwned3`");
    EXPECT_GT(runner_.Clean(), 0);
    EXPECT_EQ(ReadAll(Path("victim.c")), QStringLiteral("keep\n"));
    EXPECT_EQ(ReadAll(Path("victim.prj")), QStringLiteral("keep\n"));

    Configure();
    // Each name belongs to one way in: pwned to the source name, pwned2 to the semicolon and
    // pwned3 to the backquotes. Debug/pwned covers a shell started in the output folder.
    for (const char* name : {"pwned", "pwned2", "pwned3", "Debug/pwned"})
        EXPECT_FALSE(QFileInfo::exists(Path(QString::fromUtf8(name)))) << name;

    // Compiled, the list file would go outside the output folder: refused.
    Configuration().compilerExtra.clear();
    // Without the odd options the compile succeeds and the job gets as far as the list file. It
    // stops there, and the absence of configurator.args shows that the configurator was never
    // started.
    Configure();
    EXPECT_EQ(ReadAll(Path("victim.prj")), QStringLiteral("keep\n"));
    EXPECT_FALSE(QFileInfo::exists(Path("configurator.args")));
    EXPECT_TRUE(Text().endsWith(QStringLiteral("Configuring...\r\n--- Fatal error: can't write or delete file \"") +
                                Path("Debug/../victim.prj") + "\".\r\n"))
        << Text().toStdString();
}

// Output settings that give a generated file the name of one of the
// project's own files: Clean, Rebuild All and Configure report it and
// leave the file as it was.
TEST_F(BuildJobTest, TheProjectsOwnFilesAreNeverDeletedOrWrittenAsGenerated) {
    // Each case makes one generated path equal to a source. An empty outputPath puts generated
    // files beside the project, so model.hop would yield model.cc there, and the name main would
    // yield main.c. With Sub and lib the program would be Sub/lib.c.
    struct Case {
        const char* own;         // a source of the project
        const char* outputPath;  // where the generated files go
        const char* outputName;  // the configured program's name
    };
    // clang-format off
    const Case cases[] = {
        {"main.c",    "",      "main"},  // the configured program's name
        {"model.cc",  "",      "demo"},  // the generated name of model.hop
        {"Sub/lib.c", "Sub",   "lib"},   // a source in the output folder
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        // A new project for each round leaves the sources of the round before out of it. Its
        // settings start afresh too, so the target has to be chosen again.
        manager_.Project().CreateNew(Dir() + "/demo.prn");
        Configuration().target = kProjectTargetCSEQ;
        Configuration().outputPath = QString::fromUtf8(c.outputPath);
        Configuration().outputName = QString::fromUtf8(c.outputName);
        QDir().mkpath(Path("Sub"));
        AddSource("model.hop", kGoodSource);
        AddSource(QString::fromUtf8(c.own), "int own(void) { return 1; }\n");
        EXPECT_GT(runner_.Clean(), 0);
        EXPECT_EQ(ReadAll(Path(QString::fromUtf8(c.own))), QStringLiteral("int own(void) { return 1; }\n"));
        EXPECT_TRUE(Text().contains(QStringLiteral("--- Fatal error: can't write or delete file \"")))
            << Text().toStdString();

        runner_.RebuildAll();
        runner_.WaitForJob();
        EXPECT_EQ(ReadAll(Path(QString::fromUtf8(c.own))), QStringLiteral("int own(void) { return 1; }\n"));
        // As with the folder named one.cc above, Rebuild All ends at the file it may not delete
        // and compiles nothing.
        EXPECT_TRUE(Text().endsWith(QStringLiteral("End of configuring.\r\n"))) << Text().toStdString();

        // Neither a compile nor a failed configurator run writes or deletes it.
        Configuration().configuratorExtra = QStringLiteral("exit=3");
        Configure();
        EXPECT_EQ(ReadAll(Path(QString::fromUtf8(c.own))), QStringLiteral("int own(void) { return 1; }\n"));
        Configuration().configuratorExtra.clear();
    }
}

struct ExtensionCase {
    const char* name;
    const char* extension;
    const char* expected;
};

// GoogleTest finds this overload by the argument's type and uses it to describe a parameter;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const ExtensionCase& c, std::ostream* out) { *out << c.name << " to " << c.extension; }

class ReplaceExtensionTest : public testing::TestWithParam<ExtensionCase> {};

// Only what follows the last dot is replaced, and a closing quote stays at the end. Without a dot
// the extension is appended as it is, so abc and for give abcfor. A dot at the very start does not
// count as the start of an extension, so .hop and cu give .hopcu.
TEST_P(ReplaceExtensionTest, ReplacesTheLastExtension) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(ReplaceExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.extension)),
              QString::fromUtf8(c.expected));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, ReplaceExtensionTest,
                         testing::Values(ExtensionCase{"a.hop", "for", "a.for"},
                                         ExtensionCase{"a.b.hop", "cc", "a.b.cc"},
                                         ExtensionCase{"\"my a.hop\"", "cc", "\"my a.cc\""},
                                         ExtensionCase{"abc", "for", "abcfor"},
                                         ExtensionCase{".hop", "cu", ".hopcu"}), NumberedCaseName());

TEST(NeedsRebuildTest, MissingOrOlderOutputNeedsACompile)
{
    TempDir temp;
    const QString source = QString::fromStdString(temp.Write("a.hop", "x"));
    const QString output = QString::fromStdString(temp.Write("a.cc", "y"));
    const QDateTime now = QDateTime::currentDateTime();
    const auto setTime = [](const QString& path, const QDateTime& time) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    // Both files get the same stored moment, because two separate readings of the clock could
    // differ and would not test equality.
    setTime(source, now);
    setTime(output, now);
    EXPECT_FALSE(NeedsRebuild(source, output)) << "equal times are up to date";
    setTime(source, now.addSecs(1));
    EXPECT_TRUE(NeedsRebuild(source, output));
    // Adding a letter gives the name of a file that does not exist. A missing output asks for a
    // compile, and so does a missing source.
    EXPECT_TRUE(NeedsRebuild(source, output + "x"));
    EXPECT_TRUE(NeedsRebuild(source + "x", output));
}
// clang-format on

TEST(AverageSpeedTest, FirstRunSetsLaterRunsAverage) {
    // A runner of its own, not the shared one, so no earlier job has given it a speed.
    CToolRunner runner;
    std::vector<int> progress;
    runner.GetHooks().startProgress = [&progress](int seconds) { progress.push_back(seconds); };
    runner.EstimateDuration();
    runner.UpdateAverageSpeed(1000, 0);
    EXPECT_EQ(runner.GetAverageSpeed(), 0u) << "no time, no measure";
    // The second argument is in milliseconds and the speed is per second: 1000 in 500 ms makes
    // 2000. The next run measures 1000, and the mean of the two is 1500.
    runner.UpdateAverageSpeed(1000, 500);
    EXPECT_EQ(runner.GetAverageSpeed(), 2000u);
    runner.UpdateAverageSpeed(1000, 1000);
    EXPECT_EQ(runner.GetAverageSpeed(), 1500u);
    runner.SetAverageSpeed(UINT64_MAX);
    // UINT64_MAX / 1000 drops a remainder of 615, so this run measures UINT64_MAX - 615. The mean
    // with UINT64_MAX lies 307.5 below the maximum and is rounded down to 308 below. A sum kept in
    // 64 bits would wrap and give about half of that.
    runner.UpdateAverageSpeed(UINT64_MAX / 1000, 1);
    EXPECT_EQ(runner.GetAverageSpeed(), UINT64_MAX - 308) << "the sum keeps its carry";
    EXPECT_EQ(progress, std::vector<int>{30}) << "without a measure the estimate is 30 seconds";
}

}  // namespace
