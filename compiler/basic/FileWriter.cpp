#include "basic/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Temporary files are named ".velix-PID-XXXXXX" after the process that
// writes them; one whose process is gone was left by a compile that was
// killed between creating and renaming it, and is removed.
const char kTempPrefix[] = ".velix-";

void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, sizeof kTempPrefix - 1, kTempPrefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + sizeof kTempPrefix - 1, &end, 10);
        if (pid <= 0 || *end != '-' || std::strlen(end) != 7)
            continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlink((folder + "/" + name).c_str());
    }
    closedir(dir);
}

// The signals of a run stopped from outside.
const int kStoppingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The temporary being written, for a signal that ends the process before
// it is renamed; read by the signal handler, so a plain buffer and a flag.
char gPendingTemporary[PATH_MAX + 1];
volatile sig_atomic_t gHasPendingTemporary = 0;

void SetPendingTemporary(const char* name) {
    const size_t length = std::strlen(name);
    if (length >= sizeof gPendingTemporary)
        return;
    std::memcpy(gPendingTemporary, name, length + 1);
    gHasPendingTemporary = 1;
}

void ClearPendingTemporary() { gHasPendingTemporary = 0; }

void RemovePendingTemporaryAndEnd(int signal) {
    if (gHasPendingTemporary)
        unlink(gPendingTemporary);
    // The handler was reset to the default action on entry: sent again, the
    // signal ends the process as it would have without the handler.
    raise(signal);
}

std::string Reason(int error) { return error != 0 ? std::strerror(error) : "Input/output error"; }

using PieceSource = std::function<bool(const std::string*& piece)>;

// The steps of one write; the first that fails says why.
class Steps {
public:
    bool operator()(bool done) {
        if (!done && error_ == 0)
            error_ = errno != 0 ? errno : EIO;
        return done;
    }
    int Error() const { return error_; }

private:
    int error_ = 0;
};

// Every piece into the open descriptor.
bool WritePieces(int fd, const PieceSource& nextPiece, Steps& step) {
    for (;;) {
        const std::string* piece = nullptr;
        errno = 0;
        if (!step(nextPiece(piece)))
            return false;
        if (!piece)
            return true;
        if (!step(WriteAll(fd, *piece)))
            return false;
    }
}

// The standard output or error stream that the path names (/dev/stderr, or
// a link to the file the stream is redirected into), or -1. Such a file is
// written at the stream's own position: opened anew it would be truncated,
// and what the run printed before would go.
int StandardStreamOf(const std::string& path) {
    struct stat target {};
    if (stat(path.c_str(), &target) != 0)
        return -1;
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev && stream.st_ino == target.st_ino)
            return fd;
    }
    return -1;
}

// Writes the pieces into what the path names, opened as it is.
bool WriteThrough(const std::string& path, const PieceSource& nextPiece, Steps& step) {
    if (const int stream = StandardStreamOf(path); stream >= 0)
        return WritePieces(stream, nextPiece, step);
    errno = 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (!step(fd >= 0))
        return false;
    bool ok = WritePieces(fd, nextPiece, step);
    // Only a file keeps what it was given; a device or a pipe has nothing
    // to flush to a disk.
    struct stat written {};
    if (ok && fstat(fd, &written) == 0 && S_ISREG(written.st_mode))
        ok = step(fsync(fd) == 0);
    return step(close(fd) == 0) && ok;
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::string& content, std::string* failure) {
    bool given = false;
    return WriteOutputFile(
        path,
        [&](const std::string*& piece) {
            piece = given ? nullptr : &content;
            given = true;
            return true;
        },
        failure);
}

bool WriteOutputFile(const std::string& path, const PieceSource& nextPiece, std::string* failure) {
    const auto fail = [&](const std::string& why) {
        if (failure)
            *failure = why;
        return false;
    };
    if (path.empty())
        return fail(Reason(ENOENT));
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode))
            return fail(Reason(EISDIR));
        // A rename would put a regular file in the place of the link or the
        // device.
        Steps step;
        return WriteThrough(path, nextPiece, step) ? true : fail(Reason(step.Error()));
    }

    const std::string folder = FolderOf(path);
    RemoveStaleTemporaries(folder);
    std::string pattern = folder + "/" + kTempPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The signals that remove the temporary wait until its name is known.
    sigset_t stopping;
    sigset_t before;
    sigemptyset(&stopping);
    for (const int signal : kStoppingSignals)
        sigaddset(&stopping, signal);
    sigprocmask(SIG_BLOCK, &stopping, &before);
    const int fd = mkstemp(name.data());
    const int createError = errno;
    if (fd >= 0)
        SetPendingTemporary(name.data());
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0)
        return fail(Reason(createError));
    const std::string tempName(name.data());

    Steps step;
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = step(fchmod(fd, 0666 & ~mask) == 0) && WritePieces(fd, nextPiece, step);
    ok = ok && step(fsync(fd) == 0);
    ok = step(close(fd) == 0) && ok;
    ok = ok && step(rename(tempName.c_str(), path.c_str()) == 0);
    if (!ok)
        unlink(tempName.c_str());
    ClearPendingTemporary();
    return ok ? true : fail(Reason(step.Error()));
}

void RemoveTemporaryOnTermination() {
    for (const int signal : kStoppingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemovePendingTemporaryAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}
