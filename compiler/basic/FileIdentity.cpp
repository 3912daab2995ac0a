/*
 * Decides whether two paths name the same file, by device and inode when the file exists and by a
 * resolved path when it does not. The constructor takes this snapshot once, so an identity made
 * before a file is created does not equal one made afterwards.
 */
#include "basic/FileIdentity.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path made absolute, with the links of its folder resolved; the last
// name is kept as written, since the file does not exist.
std::string ResolvedPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // For "/a.h" the part before the slash is empty, so the root is named explicitly.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    // "inc/a.h" with inc at /src/inc gives "/src/inc/a.h". The one-character result "/" already
    // ends in a slash, so none is added.
    if (realpath(folder.c_str(), resolved))
        return std::string(resolved) + (resolved[1] == '\0' ? "" : "/") + name;
    if (!path.empty() && path[0] == '/')
        return path;
    char current[PATH_MAX];
    // Reached when the folder cannot be resolved: the path is only joined to the current
    // directory, with links and ".." left in it.
    return getcwd(current, sizeof current) ? std::string(current) + "/" + path : path;
}

}  // namespace

FileIdentity::FileIdentity(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link and its target get the same identity.
    if (stat(path.c_str(), &info) == 0) {
        exists_ = true;
        device_ = info.st_dev;
        inode_ = info.st_ino;
        return;
    }
    resolvedPath_ = ResolvedPath(path);
}

bool FileIdentity::operator==(const FileIdentity& other) const {
    if (exists_ != other.exists_)
        return false;
    if (exists_)
        return device_ == other.device_ && inode_ == other.inode_;
    return resolvedPath_ == other.resolvedPath_;
}

// Two keys are equal exactly when operator== holds; the prefixes keep the two kinds apart.
std::string FileIdentity::Key() const {
    if (exists_)
        return "inode:" + std::to_string(device_) + ":" + std::to_string(inode_);
    return "path:" + resolvedPath_;
}
