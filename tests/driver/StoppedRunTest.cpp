// A run stopped from outside (SIGTERM, SIGINT, SIGHUP) while it writes its
// program leaves no temporary file behind and ends as the signal says. The
// test holds the run in the very opening of its temporary, the moment
// before the run knows the name, through a permission event of fanotify,
// sends the signal there, and only then lets the opening go on: no timing.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

struct StoppedRun {
    bool watched = false;  // false: the system gives no permission events here
    bool held = false;     // the run was held while opening its temporary
    int status = 0;
};

// Runs velixplus in `dir` with `args`; when it opens a temporary in `dir`/out
// sends it `signal` (0: none) before letting the opening finish.
StoppedRun RunAndStopWhileWriting(const TempDir& dir, const std::vector<std::string>& args, int signal,
                                  int ignoredInChild = 0) {
    StoppedRun run;
    const int events = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    if (events < 0)
        return run;
    if (fanotify_mark(events, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, dir.File("out").c_str()) !=
        0) {
        close(events);
        return run;
    }
    run.watched = true;
    const std::string program = VELIXPLUS_PATH;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (ignoredInChild != 0)
            ::signal(ignoredInChild, SIG_IGN);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        if (chdir(dir.Path().c_str()) != 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // Every opening in the folder is let go at once but the temporary's; a
    // run that ends without writing ends the watch too.
    const int childEnded = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    char buffer[4096];
    bool done = false;
    while (!done) {
        pollfd waits[2] = {{events, POLLIN, 0}, {childEnded, POLLIN, 0}};
        if (poll(waits, childEnded >= 0 ? 2 : 1, -1) < 0 || !(waits[0].revents & POLLIN))
            break;
        const ssize_t n = read(events, buffer, sizeof buffer);
        if (n <= 0)
            break;
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            char path[PATH_MAX] = {0};
            const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
            if (readlink(link.c_str(), path, sizeof path - 1) < 0)
                path[0] = '\0';
            if (std::string(path).find("/.velix-") != std::string::npos) {
                run.held = true;
                done = true;
                if (signal != 0)
                    kill(child, signal);
            }
            const fanotify_response allow{event->fd, FAN_ALLOW};
            [[maybe_unused]] const ssize_t written = write(events, &allow, sizeof allow);
            close(event->fd);
        }
    }
    close(events);
    if (childEnded >= 0)
        close(childEnded);
    waitpid(child, &run.status, 0);
    return run;
}

std::vector<std::string> Temporaries(const TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("out")))
        if (entry.path().filename().string().rfind(".velix-", 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

class StoppedRunTest : public ::testing::TestWithParam<int> {};

TEST_P(StoppedRunTest, LeavesNoTemporaryAndEndsByTheSignal) {
    TempDir dir;
    dir.Write("m.hop", "MAIN PART M.\nBEGIN\n  VARIABLE x.\n  x = 1.0.\n  OUTPUT x.\nEND PART.\n");
    std::filesystem::create_directory(dir.File("out"));
    const StoppedRun run = RunAndStopWhileWriting(dir, {"-t", "CSEQ", "-o", "out", "m.hop"}, GetParam());
    if (!run.watched)
        GTEST_SKIP() << "no fanotify permission events for this process";
    EXPECT_TRUE(run.held);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), GetParam());
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>());
    EXPECT_FALSE(dir.Exists("out/m.cc"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRunTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A run started with SIGHUP ignored (under nohup) keeps ignoring it.
TEST(StoppedRun, AnIgnoredSignalStaysIgnored) {
    TempDir dir;
    dir.Write("m.hop", "MAIN PART M.\nBEGIN\n  VARIABLE x.\n  x = 1.0.\n  OUTPUT x.\nEND PART.\n");
    std::filesystem::create_directory(dir.File("out"));
    const StoppedRun run = RunAndStopWhileWriting(dir, {"-t", "CSEQ", "-o", "out", "m.hop"}, SIGHUP, SIGHUP);
    if (!run.watched)
        GTEST_SKIP() << "no fanotify permission events for this process";
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_TRUE(dir.Exists("out/m.cc"));
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>());
}

}  // namespace
