// The pieces around the jobs: captured output, the compiler's version line,
// the write check of the save commands, posted messages and the project
// pane's Compile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <thread>

#include "../ide_project/QtPrinters.h"
#include "TempDir.h"
#include "platform/Messages.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

// Tests the parts that tool jobs lean on: reading captured output, finding the compiler's version,
// checking that a file can be written, passing messages to the main frame and running jobs on a
// worker. Runners are local to each test, but the output window, the project, the message box
// handler and the frame receiver are shared by the whole program. Tests that install a handler,
// set a receiver or open a project therefore undo it before they end.
TEST(CapturedOutputTest, LeadingEmptyLinesGoInnerOnesStay) {
    TempDir temp;
    const QString capture = QString::fromStdString(temp.Write("hop1", "\n\r\nfirst\n\nthird\r\n"));
    COutputWindowManager& output = GetOutputWindowManager();
    output.Reset(QString());
    ASSERT_TRUE(AppendCapturedOutput(capture));
    // The two empty lines at the start go, whether they end in LF or CRLF; the one between "first"
    // and "third" stays, and all line ends become CRLF.
    EXPECT_EQ(output.GetText(), QStringLiteral("first\r\n\r\nthird\r\n"));
    // A capture file that does not exist gives false.
    EXPECT_FALSE(AppendCapturedOutput(capture + "x"));
}

TEST(CapturedOutputTest, TheFirstVersionLineIsKept) {
    TempDir temp;
    CToolRunner runner;
    const QString none = QString::fromStdString(temp.Write("hop1", "no version here\n"));
    EXPECT_FALSE(runner.FindCompilerVersion(none));
    const QString two = QString::fromStdString(
        temp.Write("hop2", "x\nVELIX+ compiler version 1 built at a.\nVELIX+ compiler version 2 built at b.\n"));
    ASSERT_TRUE(runner.FindCompilerVersion(two));
    EXPECT_EQ(runner.GetCompilerVersion(), QStringLiteral("VELIX+ compiler version 1 built at a."));
    // A search without a hit must not clear the version found earlier.
    EXPECT_FALSE(runner.FindCompilerVersion(none));
    EXPECT_EQ(runner.GetCompilerVersion(), QStringLiteral("VELIX+ compiler version 1 built at a.")) << "kept";
}

TEST(CanWriteFileTest, AsksUntilCancelAndTrustsExistingFiles) {
    TempDir temp;
    int asked = 0;
    SetMessageBoxHandler([&asked](const QString& text, unsigned type, int*) {
        EXPECT_TRUE(text.startsWith(QLatin1String("Can not create file ")));
        EXPECT_EQ(type, unsigned(MB_RETRYCANCEL | MB_ICONHAND));
        // Answers Retry twice and Cancel the third time. The folder is missing, so each retry
        // fails again, and exactly three questions show that the loop ends on Cancel.
        return ++asked < 3 ? IDRETRY : IDCANCEL;
    });
    EXPECT_FALSE(CanWriteFile(QString::fromStdString(temp.File("missing/a.hop"))));
    EXPECT_EQ(asked, 3);

    const QString readOnly = QString::fromStdString(temp.Write("ro.hop", "x"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    // An existing file passes without a question, even a read-only one: only creation is tried.
    EXPECT_TRUE(CanWriteFile(readOnly));
    const QString fresh = QString::fromStdString(temp.File("new.hop"));
    EXPECT_TRUE(CanWriteFile(fresh));
    // The check creates the missing file and leaves it on disk.
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(asked, 3);
    // The handler holds a reference to the local counter, so it must go before the test returns.
    SetMessageBoxHandler({});
}

// Receives the main frame's messages in the test.
class FrameReceiver : public QObject {
public:
    bool event(QEvent* event) override {
        // Other events, such as Qt's own, keep their normal handling.
        if (event->type() != FrameMessage::EventType())
            return QObject::event(event);
        auto* message = static_cast<FrameMessage*>(event);
        // TakeText hands over ownership of the text. A message without one is recorded as "-",
        // which keeps it apart from an empty text.
        const std::unique_ptr<QString> text = message->TakeText();
        received << QStringLiteral("%1:%2:%3")
                        .arg(message->GetMessage())
                        .arg(message->GetWParam())
                        .arg(text ? *text : QStringLiteral("-"));
        return true;
    }
    QStringList received;
};

TEST(FrameMessagesTest, WorkersPostAndTheFrameHandlesOnItsThread) {
    // Qt keeps references to argc and argv, so both must outlive the application object.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_FALSE(PostToMainFrame(WM_JOB_UPDATE)) << "no frame yet";

    FrameReceiver frame;
    SetMainFrameReceiver(&frame);
    std::thread worker([] {
        PostToMainFrame(WM_PROGRAM_STATUS, 0, 0, std::make_unique<QString>(QStringLiteral("abc")));
        // From a worker this call is queued like a post; only on the frame's own thread does it
        // run at once.
        SendNotifyToMainFrame(WM_JOB_UPDATE);
    });
    worker.join();
    EXPECT_TRUE(frame.received.isEmpty()) << "queued, not handled on the worker";
    SendNotifyToMainFrame(WM_UPDATE_DOCUMENTS, 503);
    // This message overtakes the two the worker queued earlier, which wait until sendPostedEvents
    // delivers them in their order.
    EXPECT_EQ(frame.received, QStringList{QStringLiteral("1176:503:-")}) << "handled at once on the frame's thread";
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.received,
              (QStringList{QStringLiteral("1176:503:-"), QStringLiteral("1179:0:abc"), QStringLiteral("1175:0:-")}));

    // A job's end tells the frame.
    CToolRunner runner;
    // No session hook is set, so the job has nothing to run, yet its end still posts one update,
    // the fourth message in all.
    ASSERT_TRUE(runner.StartWorker(kJobConnect));
    runner.WaitForJob();
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.received.last(), QStringLiteral("1175:0:-"));
    EXPECT_EQ(frame.received.size(), 4);

    // A flood of job updates from a worker is one update; one posted after
    // it was handled is delivered again.
    frame.received.clear();
    std::thread flood([] {
        for (int i = 0; i < 100000; ++i)
            PostToMainFrame(WM_JOB_UPDATE);
    });
    flood.join();
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.received, QStringList{QStringLiteral("1175:0:-")});
    // The mark that an update is pending must be cleared on delivery; if it stayed set, this post
    // would be swallowed and the frame would miss later changes.
    PostToMainFrame(WM_JOB_UPDATE);
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.received.size(), 2);
    // The receiver is a local object, so it is unregistered before it is destroyed.
    SetMainFrameReceiver(nullptr);
}

TEST(ToolRunnerTest, JobsRunTheirSessionsAndEndIdleWithABeep) {
    CToolRunner runner;
    QList<int> ran;
    int beeps = 0;
    // Adds two entries a run, the kind passed in and the runner's own, which shows that the job
    // kind is already set while the session runs.
    runner.GetHooks().debugSession = [&ran, &runner](ToolJobKind kind) { ran << kind << runner.GetJobKind(); };
    runner.GetHooks().analyzerSession = [&ran](ToolJobKind kind) { ran << kind; };
    runner.GetHooks().beep = [&beeps] { ++beeps; };
    for (ToolJobKind kind : {kJobStepOutSelected, kJobFullErrorsTable, kJobIdle}) {
        ASSERT_TRUE(runner.StartWorker(kind));
        // The hooks fill the list and the counter during the job, so the test waits before it
        // reads them.
        runner.WaitForJob();
        EXPECT_TRUE(runner.IsIdle());
    }
    // The debug job gives two entries, the analyzer job one and kJobIdle none, though all three
    // end with a beep.
    EXPECT_EQ(ran, (QList<int>{kJobStepOutSelected, kJobStepOutSelected, kJobFullErrorsTable}));
    EXPECT_EQ(beeps, 3);
    runner.beepThreshold = 5;
    ASSERT_TRUE(runner.StartWorker(kJobGoAll));
    runner.WaitForJob();
    EXPECT_EQ(beeps, 3) << "a short job under the threshold ends quietly";
    runner.StopBuild();
    EXPECT_EQ(beeps, 3) << "Stop Build outside a build job does nothing";
}

TEST(ToolRunnerTest, ProjectPaneCompilesOnlyVelixEntries) {
    TempDir temp;
    const QString old = QDir::currentPath();
    const QString dir = QString::fromStdString(temp.Path());
    temp.Write("p.prn", "");
    temp.Write("a.hop", "x");
    temp.Write("b.c", "x");
    CProjectManager& manager = GetProjectManager();
    manager.Project().CreateNew(dir + "/p.prn");
    manager.Project().AddEntry(QStringLiteral("a.hop"));
    manager.Project().AddEntry(QStringLiteral("b.c"));
    manager.SetProjectOpen(true);

    CToolRunner runner;
    // This folder does not exist, so the compile gets as far as the failed start and its message,
    // without needing a compiler.
    runner.compilerDirectory = dir + "/no-tools";
    QString selected;
    int selectedKind = 0;
    QStringList saved;
    runner.GetHooks().selectedProjectItem = [&](QString& path, int& kind) {
        path = selected;
        kind = selectedKind;
        return true;
    };
    runner.GetHooks().saveDocumentsForCompile = [&saved](const QString& path, bool) {
        saved << path;
        return true;
    };
    selected = dir + "/b.c";
    selectedKind = kSourceC;
    runner.OnCompileFile();
    // The C entry starts no job at all, so there is nothing to wait for.
    EXPECT_TRUE(runner.IsIdle());
    // The selection differs from the project entry in case only. It still matches, and the path
    // saved below has the entry's spelling, "a.hop".
    selected = dir + "/A.HOP";
    selectedKind = kSourceVelix;
    runner.OnCompileFile();
    runner.WaitForJob();
    EXPECT_EQ(saved, QStringList{dir + "/a.hop"});
    EXPECT_TRUE(
        GetOutputWindowManager().GetText().startsWith(QStringLiteral("Compiling...\r\nCan not execute compiler.")));

    manager.SetProjectOpen(false);
    // Puts back the working folder noted at the start, so that a change made during the test does
    // not reach later ones.
    QDir::setCurrent(old);
}

}  // namespace
