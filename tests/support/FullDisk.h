#pragma once
// A folder on a disk that is full but for a few bytes, for tests of what a
// program does when its writes fail. Where the test may mount, a small tmpfs
// is mounted on the folder and filled; elsewhere the process gets a limit on
// the size of the files it writes, which fails a write past it the same way
// (a short write, then an error).
#include <cstddef>
#include <string>

class FullDisk {
public:
    // Mounts on `folder` when it can; files for the test are written after.
    explicit FullDisk(const std::string& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on only `bytes` more can be written (per file where the
    // limit stands in for the full disk).
    void Fill(std::size_t bytes);
    bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
    bool limited_ = false;
    unsigned long long oldSoftLimit_ = 0;
    void (*oldHandler_)(int) = nullptr;
};
