#pragma once
// What makes two names one file: for a file that exists its device and
// inode, so that links and different spellings meet; for one that does not
// exist yet the absolute path with its folder's links resolved.
#include <sys/types.h>

#include <string>

class FileIdentity {
public:
    explicit FileIdentity(const std::string& path);

    bool Exists() const { return exists_; }
    bool operator==(const FileIdentity& other) const;
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
    // A text that is equal for two identities exactly when they are equal.
    std::string Key() const;

private:
    bool exists_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string resolvedPath_;
};
