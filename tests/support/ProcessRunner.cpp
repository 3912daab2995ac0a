/*
 * Starts a program in a child process and collects its two output streams through pipes until both
 * close or the deadline passes. The parent then kills the child's process group if time ran out,
 * reaps the child and turns its status into the result. The velixplus runners only supply the
 * program's path.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "Ceiling.h"

namespace {

void ReadAvailable(int fd, std::string& into, std::string& both, bool& open) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // Zero is the end of the stream and a negative count an error; both end the reading of this
    // pipe.
    if (n <= 0) {
        open = false;
        return;
    }
    into.append(buffer, static_cast<size_t>(n));
    both.append(buffer, static_cast<size_t>(n));
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                         int timeoutSeconds) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own lets the kill at the timeout reach the processes that the
        // program started too.
        setpgid(0, 0);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(127);
        execvp(program.c_str(), argv.data());
        // Reached only when execvp fails, so a program that cannot be started shows as exit code
        // 127.
        _exit(127);
    }
    // While the parent held these write ends open, its reads would never see the end of the
    // streams.
    close(outPipe[1]);
    close(errPipe[1]);

    const auto deadline = std::chrono::steady_clock::now() + Ceiling(std::chrono::seconds(timeoutSeconds));
    bool outOpen = true, errOpen = true, timedOut = false;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        // Worked out anew each round, so the timeout bounds the whole reading and not each wait.
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            timedOut = true;
            break;
        }
        if (poll(fds, 2, left) < 0)
            break;
        // Standard output first: a writer that flushes it before standard
        // error shows the same order in `both`.
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP)))
            ReadAvailable(outPipe[0], result.out, result.both, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP)))
            ReadAvailable(errPipe[0], result.err, result.both, errOpen);
    }
    // The kill must precede waitpid, which would otherwise wait for a hanging program.
    if (timedOut)
        kill(-pid, SIGKILL);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3 and signal 0, a death by signal 11 gives -1 and 11, and a timeout
    // gives -1 and 0 despite the SIGKILL.
    result.exitCode = (!timedOut && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    result.signal = (!timedOut && WIFSIGNALED(status)) ? WTERMSIG(status) : 0;
    return result;
}

ProcessResult RunVelixplus(const std::vector<std::string>& args, const std::string& workDir) {
    return RunProcess(VELIXPLUS_PATH, args, workDir);
}

ProcessResult RunOptimisedVelixplus(const std::vector<std::string>& args, const std::string& workDir) {
    return RunProcess(VELIXPLUS_OPTIMISED_PATH, args, workDir);
}
