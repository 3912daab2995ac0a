#pragma once
// Child processes with their standard handles redirected. A program is
// started from an argument list (never through a shell) in a process group
// of its own, with standard input from /dev/null and standard output and
// error both written into one capture file. Another thread may stop it: the
// whole group is killed and the wait reports the exit code given to Stop.
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <mutex>

// Creates a new, empty capture file "<prefix>XXXXXX" in the temporary folder;
// empty when it cannot be created. The caller deletes it.
QString CreateCaptureFile(const QString& prefix);

class ChildProcess {
public:
    ChildProcess() = default;
    // A process still running is left running; its zombie is reaped by
    // nobody, so callers wait before they let go.
    ~ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (a path, not searched in PATH) with `arguments` in
    // `workingDirectory` (empty: the current one). Standard output and error
    // are appended to `captureFile`, which must exist. False with the
    // system's reason in `error` when the program cannot be started.
    bool Start(const QString& program, const QStringList& arguments, const QString& workingDirectory,
               const QString& captureFile, QString* error = nullptr);

    // Waits for the end: `timeoutMs` < 0 waits without limit. True once the
    // process has ended and `exitCode` holds its exit status (128 + the
    // signal for a process killed by a signal, the stop code for one that
    // Stop ended), also when an earlier wait saw the end; false when the
    // time ran out or nothing was started. `signal`, when given, receives
    // the signal that ended the process (0 when it exited, or Stop ended it).
    bool Wait(int timeoutMs, int& exitCode, int* signal = nullptr);

    // Kills the process group while the process has not been waited for;
    // the wait then reports `exitCode`. Returns false when there was nothing
    // to stop. Safe to call from another thread than the waiting one.
    bool Stop(int exitCode);

    bool IsRunning() const;
    pid_t GetPid() const;

private:
    bool Reap(int& exitCode, int* signal);

    mutable std::mutex mutex_;  // pid_ and the stop request against the reap
    pid_t pid_ = -1;            // -1 once reaped or before the start
    bool stopRequested_ = false;
    int stopExitCode_ = 0;
    // How the process of the last start ended, once reaped.
    bool ended_ = false;
    int endCode_ = 0;
    int endSignal_ = 0;
};
