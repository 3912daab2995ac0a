/*
 * Starts a program with posix_spawn, waits for its end and kills it on request. Start stores the
 * pid; Wait watches for the end without holding the lock, then has Reap collect the status, clear
 * the pid and keep the result for later waits. Stop only sends the signal and notes the exit code
 * to report, so a Wait has to follow before the same object can start another program. The mutex
 * guards the pid, the stop request and the stored result.
 */
#include "platform/Process.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

QString CreateCaptureFile(const QString& prefix) {
    // mkostemp needs the six X at the very end and replaces them in this buffer, so afterwards the
    // pattern holds the real name.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + prefix) + "XXXXXX";
    // The handle is closed again at once and the file stays behind; close-on-exec covers a child
    // that another thread starts in between.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(pattern);
}

namespace {

// Owns the spawn attributes and file actions for the length of one start.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // A group of its own, so that Stop reaches the program's children too;
    // default signal handling and an empty mask, whatever this process set.
    int Prepare(const QByteArray& capture, const QByteArray& directory) {
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // These calls return the error number instead of setting errno. The first failure stays in
        // rc and skips the remaining steps.
        int rc = posix_spawnattr_setflags(&attributes_,
                                          POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // Group 0 makes the child's own pid the group number, which is why Stop can pass pid_ to
        // killpg.
        rc = rc ? rc : posix_spawnattr_setpgroup(&attributes_, 0);
        rc = rc ? rc : posix_spawnattr_setsigmask(&attributes_, &none);
        rc = rc ? rc : posix_spawnattr_setsigdefault(&attributes_, &all);
        // The file actions run in the child in the order they are added. The capture file is
        // opened before the folder change, so a relative capture path counts from this process's
        // folder.
        rc = rc ? rc : posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        rc = rc ? rc : posix_spawn_file_actions_addopen(&actions_, 1, capture.constData(), O_WRONLY | O_APPEND, 0);
        // Error output shares the open file of standard output, so the two land in the capture in
        // the order they are written.
        rc = rc ? rc : posix_spawn_file_actions_adddup2(&actions_, 1, 2);
        // Nothing of this process but the three handles reaches the program.
        rc = rc ? rc : posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        if (!rc && !directory.isEmpty())
            rc = posix_spawn_file_actions_addchdir_np(&actions_, directory.constData());
        return rc;
    }

    const posix_spawnattr_t* Attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

bool ChildProcess::Start(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                         const QString& captureFile, QString* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A program that has ended but has not been waited for still counts as running here.
    if (pid_ > 0) {
        if (error)
            *error = QStringLiteral("a process is already running");
        return false;
    }
    // Forgets the previous run, so that an old stop request cannot replace the exit code of this
    // one.
    stopRequested_ = false;
    ended_ = false;

    // posix_spawn does not search PATH; a bare name is taken from the current
    // folder, never looked up elsewhere.
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> words;
    words.reserve(arguments.size() + 1);
    // By convention the first word is the program itself; two arguments thus give four argv
    // entries, the last one null.
    words.push_back(path);
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    // argv points into the byte arrays in words, so words must stay alive and unchanged until the
    // spawn returns.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    int rc = setup.Prepare(QFile::encodeName(captureFile), QFile::encodeName(workingDirectory));
    pid_t pid = -1;
    if (!rc)
        rc = posix_spawn(&pid, path.constData(), setup.Actions(), setup.Attributes(), argv.data(), environ);
    if (rc) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(rc));
        return false;
    }
    // Set only after a successful spawn: after a failed start pid_ stays -1, and Wait returns
    // false.
    pid_ = pid;
    return true;
}

bool ChildProcess::Wait(int timeoutMs, int& exitCode, int* signal) {
    pid_t pid;
    {
        // The lock is dropped before the wait; held through it, Stop could not get in to end the
        // program.
        std::lock_guard<std::mutex> lock(mutex_);
        pid = pid_;
        if (pid <= 0) {
            if (!ended_)
                return false;
            exitCode = endCode_;
            if (signal)
                *signal = endSignal_;
            return true;
        }
    }

    // WNOWAIT leaves the ended process as a zombie, so its number (and the
    // group's) cannot be reused before Reap takes it under the lock that
    // Stop holds while it kills.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // With WNOHANG the call also succeeds when nothing has ended; the zeroed si_pid then tells
        // the two cases apart.
        siginfo_t info{};
        const int options = WEXITED | WNOWAIT | (timeoutMs < 0 ? 0 : WNOHANG);
        const int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, options);
        if (rc < 0 && errno == EINTR)
            continue;
        // Another thread's wait may have reaped the process already; Reap then hands out the
        // stored result.
        if (rc < 0)
            return Reap(exitCode, signal);
        if (info.si_pid == pid)
            return Reap(exitCode, signal);
        // The check comes after the look at the process, so a timeout of 0 asks exactly once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Collects the status and stores it for every later wait. When two threads see the same end, the
// first one in reaps and the second gets the stored copy.
bool ChildProcess::Reap(int& exitCode, int* signal) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ <= 0) {
        // Another thread's wait took it first.
        if (!ended_)
            return false;
        exitCode = endCode_;
        if (signal)
            *signal = endSignal_;
        return true;
    }
    int status = 0;
    pid_t rc;
    do
        rc = ::waitpid(pid_, &status, 0);
    while (rc < 0 && errno == EINTR);
    pid_ = -1;
    endSignal_ = 0;
    // The status could not be had: the code is -1, and ended_ stays false, so this wait and later
    // ones return false.
    if (rc < 0) {
        endCode_ = -1;
    } else if (WIFSIGNALED(status)) {
        // Killed by SIGKILL (9) from elsewhere gives 137 and signal 9; after Stop(5) the same
        // death gives 5 and signal 0.
        endCode_ = stopRequested_ ? stopExitCode_ : 128 + WTERMSIG(status);
        endSignal_ = stopRequested_ ? 0 : WTERMSIG(status);
    } else {
        // A program that exited by itself before the kill arrived keeps its own status, even if
        // Stop was called.
        endCode_ = WEXITSTATUS(status);
    }
    ended_ = rc >= 0;
    exitCode = endCode_;
    if (signal)
        *signal = endSignal_;
    return ended_;
}

bool ChildProcess::Stop(int exitCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ <= 0)
        return false;
    // Noted before the kill and under the lock, so the Reap that sees this death finds the
    // request.
    stopRequested_ = true;
    stopExitCode_ = exitCode;
    ::killpg(pid_, SIGKILL);
    ::kill(pid_, SIGKILL);  // in case the program left its group
    return true;
}

bool ChildProcess::IsRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stays true after the program has ended until a Wait reaps it.
    return pid_ > 0;
}

pid_t ChildProcess::GetPid() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pid_;
}
