/*
 * Replaces a file's content as a whole: the text goes to a temporary file beside the target, which
 * is renamed over it only after every earlier step succeeded.
 */
#include "driver/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    if (path.empty())
        return false;
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return false;

    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string pattern = FolderOf(path) + "/.velix-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    const std::string tempName(name.data());

    // umask can only be read by setting it, so it is put back at once. mkstemp creates the file as
    // 0600; with mask 022 it becomes 0644.
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    ok = ok && WriteAll(fd, content);
    ok = ok && fsync(fd) == 0;
    // close stands first so that it runs even after a failed step.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tempName.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(tempName.c_str());
    return ok;
}
