#pragma once
// Shared by the tool runner tests: whole files as text, and the end of a
// process that the test did not start itself.
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <chrono>
#include <csignal>
#include <thread>

#include "Ceiling.h"

inline QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A deadline bounds a hang, not a speed: generous, so that a loaded machine
// never fails a test that would pass.
inline const std::chrono::milliseconds kWaitDeadline = Ceiling(std::chrono::minutes(5));

// True once the process is gone or a zombie (an orphan waits for its new
// parent to reap it); gives up at the deadline.
inline bool WaitUntilProcessEnds(pid_t pid) {
    const auto ended = [pid] {
        return ::kill(pid, 0) != 0 || ReadAll(QStringLiteral("/proc/%1/stat").arg(pid)).contains(QLatin1String(") Z"));
    };
    const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ended();
}

// True once the file exists and is not empty; gives up at the deadline.
inline bool WaitForFile(const QString& path) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
    while (QFile(path).size() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return QFile(path).size() > 0;
}
