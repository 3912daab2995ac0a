// The open channel: a second start hands its files to the running
// environment, which takes absolute paths of regular files only.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <thread>

#include "QtText.h"
#include "TempDir.h"
#include "platform/System.h"

namespace {

// A request holds one path per line. Of the lines below, the relative name, the missing file, the
// folder, the device and the empty line are dropped. The repeated path and the spelling with "/./"
// add no second entry, so one path is left.
TEST(OpenChannelTest, TakesAbsolutePathsOfRegularFilesOnly) {
    TempDir dir;
    const QString file = Q(dir.Write("a.hop", "x"));
    ASSERT_TRUE(QDir().mkpath(Q(dir.File("folder"))));
    const QByteArray request = (file + "\n" + file + "\n" + "a.hop\n" + Q(dir.File("missing.hop")) + "\n" +
                                Q(dir.File("folder")) + "\n/dev/null\n\n" + Q(dir.Path()) + "/./a.hop\n")
                                   .toUtf8();
    EXPECT_EQ(OpenFileChannel::AcceptablePaths(request), QStringList{file});
}

TEST(OpenChannelTest, NameIsPrivateToTheUserAndMode) {
    TempDir dir;
    // The null check at the end tells a variable that was not set from one set to empty, so the
    // environment is put back as it was.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.Path()));
    EXPECT_EQ(OpenChannelName(QStringLiteral("Velix")), Q(dir.File("velix-velix")));
    EXPECT_NE(OpenChannelName(QStringLiteral("Velix")), OpenChannelName(QStringLiteral("Analysis")));
    qunsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the name falls back to the temporary folder.
    EXPECT_TRUE(OpenChannelName(QStringLiteral("Velix")).startsWith(QDir::tempPath()));
    if (!saved.isNull())
        qputenv("XDG_RUNTIME_DIR", saved);
}

// A channel in a test folder, with the event loop that serves it.
class LiveChannelTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared. QCoreApplication keeps a reference to argc
    // and uses argv for its whole life, so these must come before it and outlive it.
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TempDir dir;
    const QString channel = Q(dir.File("channel"));
    // Taken before a test changes the current folder. The destructor's body runs before the
    // members are destroyed, so the process has left the test folder by the time dir goes.
    const QString startFolder = QDir::currentPath();

    ~LiveChannelTest() override { QDir::setCurrent(startFolder); }
};

TEST_F(LiveChannelTest, SecondStartHandsItsFilesOver) {
    const QString file = Q(dir.Write("model.hop", "x"));

    EXPECT_FALSE(OpenFileChannel::SendPaths(channel, {file}, 200)) << "nobody listens yet";
    // Declared before the channel whose callback refers to it, so it is destroyed after it.
    QStringList opened;
    OpenFileChannel running;
    ASSERT_TRUE(running.Listen(channel, [&opened](const QStringList& paths) { opened += paths; }));
    EXPECT_EQ(
        QFile(channel).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
        QFile::Permissions())
        << "only the user reaches the socket";
    OpenFileChannel second;
    EXPECT_FALSE(second.Listen(channel, {})) << "a live channel is not taken over";

    // The second start runs on its own; the running one answers from its loop.
    std::atomic<bool> sent{false}, done{false};
    // The current folder belongs to the whole process, so it is set before the thread starts. The
    // sender resolves "model.hop" against it, while "/etc" is absolute but a folder and does not
    // arrive.
    QDir::setCurrent(Q(dir.Path()));
    std::thread start([&] {
        sent = OpenFileChannel::SendPaths(channel, {QStringLiteral("model.hop"), QStringLiteral("/etc")});
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    // The running channel is served by this thread's event loop. Joining at once would leave the
    // sender without an answer, so events are processed until it is done or ten seconds have
    // passed.
    while (!done && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    start.join();
    // One more round delivers what arrived after the loop last looked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent);
    EXPECT_EQ(opened, QStringList{file}) << "relative names are made absolute by the sender";
}

TEST_F(LiveChannelTest, ASocketLeftBehindIsReplaced) {
    {
        // An environment that ended without removing its socket.
        OpenFileChannel ended;
        ASSERT_TRUE(ended.Listen(channel, {}));
    }
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. Nobody answers at this path, so Listen may take it, unlike the live channel in
    // the test above.
    QFile(channel).open(QIODevice::WriteOnly);  // a file in the socket's place
    OpenFileChannel next;
    EXPECT_TRUE(next.Listen(channel, {}));
}

}  // namespace
