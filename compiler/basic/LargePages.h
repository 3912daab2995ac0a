#pragma once
// Fresh memory is touched page by page as it is handed out, and on a virtual
// machine each first touch of a small page is a costly fault: the kernel is
// asked to back a whole block with large pages where it can.
#include <cstddef>

#if defined(__linux__)
#include <sys/mman.h>
#endif

inline void AdviseLargePages(void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(block, size, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}
