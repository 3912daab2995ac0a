/*
 * Limits how much can still be written in a folder. The constructor tries a tmpfs mount, and its
 * outcome decides whether Fill writes a filler file or lowers the process's file size limit. The
 * destructor undoes whichever was done.
 */
#include "FullDisk.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <csignal>
#include <fstream>

FullDisk::FullDisk(const std::string& folder) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
}

FullDisk::~FullDisk() {
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
    if (limited_) {
        // Reading the current limits first keeps the hard limit as it stands; only the soft one
        // goes back.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = oldSoftLimit_;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler_);
    }
}

void FullDisk::Fill(std::size_t bytes) {
    if (mounted_) {
        struct statvfs disk {};
        ASSERT_EQ(::statvfs(folder_.c_str(), &disk), 0);
        const unsigned long long left = static_cast<unsigned long long>(disk.f_bavail) * disk.f_bsize;
        // The subtraction below is unsigned and would wrap if less were left: with 65536 left and
        // 4096 asked for, the filler takes 61440.
        ASSERT_GE(left, bytes) << "the test's files leave too little room on the disk";
        std::ofstream filler(folder_ + "/.filler", std::ios::binary);
        const std::string block(left - bytes, '\0');
        filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        filler.close();
        ASSERT_TRUE(filler.good());
        return;
    }
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    oldSoftLimit_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    // Past the limit the system sends SIGXFSZ, which would end the test.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    limited_ = true;
}
