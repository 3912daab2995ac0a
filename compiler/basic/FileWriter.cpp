#include "basic/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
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

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    bool given = false;
    return WriteFileAtomically(path, [&](const std::string*& piece) {
        piece = given ? nullptr : &content;
        given = true;
        return true;
    });
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(const std::string*& piece)>& nextPiece) {
    if (path.empty())
        return false;
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return false;

    const std::string folder = FolderOf(path);
    RemoveStaleTemporaries(folder);
    std::string pattern = folder + "/" + kTempPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    const std::string tempName(name.data());

    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    while (ok) {
        const std::string* piece = nullptr;
        ok = nextPiece(piece);
        if (!ok || !piece)
            break;
        ok = WriteAll(fd, *piece);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tempName.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(tempName.c_str());
    return ok;
}
