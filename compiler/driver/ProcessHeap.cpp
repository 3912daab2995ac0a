// The heap of the velixplus process. A large source makes tens of millions
// of small blocks (model objects' lists, names, output-program objects and
// texts), most of them alive until the end: the general-purpose allocator
// spends a third of the run finding and splitting free chunks and adds a
// header to each block. Small blocks come here from pages of one block size
// each, with a free list per size and no header; larger ones go to malloc.
// The process is single-threaded; the sanitizer builds keep their own heap so
// that every fault is still caught.
#if !defined(__SANITIZE_ADDRESS__)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "basic/LargePages.h"

namespace {

#if defined(__GLIBC__)
// Large blocks (vectors and texts of a phase) go to malloc. glibc raises the
// size from which it maps a block of its own each time such a block is
// freed; after that, the large blocks a phase frees stay in the process and
// the next phase's add to them. A fixed size gives every block of a megabyte
// or more back to the system when it is freed.
constexpr int kOwnMappingFrom = 1 << 20;
const bool gFixedMappingSize = mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom) == 1;
// With the size fixed, glibc gives the top of its heap back whenever more
// than 128 KB lie free there: the generator, which frees a 64 KB text of
// the output after another, would shrink and grow the heap each time.
constexpr int kKeptFreeTop = 64 << 20;
const bool gKeptFreeTop = mallopt(M_TRIM_THRESHOLD, kKeptFreeTop) == 1;
#endif

// Block sizes: every multiple of eight up to the largest small block. A
// block of a size that is not a multiple of sixteen holds no object that
// needs sixteen-byte alignment, so eight-byte steps lose nothing.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargestSmall = 512;
constexpr std::size_t kSizeClasses = kLargestSmall / kGrain;
// Blocks of one size are carved from a page of their own; pages come from
// aligned superblocks, so that a block's superblock and page follow from its
// address when a delete gives no size.
constexpr std::size_t kPageBits = 14;
constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;
constexpr std::size_t kSuperBits = 21;
constexpr std::size_t kSuperSize = std::size_t{1} << kSuperBits;
constexpr std::size_t kPagesPerSuper = kSuperSize / kPageSize;

struct FreeBlock {
    FreeBlock* next;
};

// What the heap knows of one page. Each page keeps its own free blocks and
// counts its live ones, so that a page whose blocks are all freed again can
// serve any other size: one phase's transient blocks (the scheduler's) then
// make room for the next phase's blocks of other sizes.
struct PageInfo {
    FreeBlock* free;
    // Links in the size's list of pages with free blocks, or in the pool of
    // wholly free pages.
    PageInfo* prev;
    PageInfo* next;
    std::uint32_t live;
    std::uint8_t sizeClass;
};

// The superblock's own first page holds what it knows of its pages.
struct SuperHeader {
    PageInfo pages[kPagesPerSuper];
};
static_assert(sizeof(SuperHeader) <= kPageSize, "the header fits in the first page");

// A size allocates from one page at a time, its current page: first from
// the page's free blocks, then from the room never handed out. Its other
// pages are either full or in its list of pages with free blocks, the list
// holding exactly those with free blocks; a page that is not current has no
// room left to carve, so this holds from the moment it stops being current.
struct SizeClass {
    PageInfo* current = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    PageInfo* partial = nullptr;
};

struct Heap {
    SizeClass classes[kSizeClasses];
    // Wholly free pages, which any size may take.
    PageInfo* pool = nullptr;
    // The superblock being cut into pages.
    char* super = nullptr;
    std::size_t pagesUsed = kPagesPerSuper;
    // The superblocks by address, for deletes without a size: an open
    // hash set of superblock numbers, grown by doubling.
    std::uintptr_t* supers = nullptr;
    std::size_t superSlots = 0;
    std::size_t superCount = 0;
};

// Constant-initialised: valid before any constructor of the process runs.
Heap gHeap;

std::size_t SlotOf(std::uintptr_t key, std::size_t slots) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (slots - 1);
}

void InsertSuper(std::uintptr_t key) {
    Heap& heap = gHeap;
    if ((heap.superCount + 1) * 2 > heap.superSlots) {
        const std::size_t slots = heap.superSlots ? heap.superSlots * 2 : 64;
        auto* table = static_cast<std::uintptr_t*>(std::calloc(slots, sizeof(std::uintptr_t)));
        if (!table)
            throw std::bad_alloc();
        for (std::size_t k = 0; k < heap.superSlots; ++k) {
            const std::uintptr_t old = heap.supers[k];
            if (!old)
                continue;
            std::size_t slot = SlotOf(old, slots);
            while (table[slot])
                slot = (slot + 1) & (slots - 1);
            table[slot] = old;
        }
        std::free(heap.supers);
        heap.supers = table;
        heap.superSlots = slots;
    }
    std::size_t slot = SlotOf(key, heap.superSlots);
    while (heap.supers[slot])
        slot = (slot + 1) & (heap.superSlots - 1);
    heap.supers[slot] = key;
    ++heap.superCount;
}

// Superblock numbers are addresses shifted right, never zero.
bool IsOwnSuper(std::uintptr_t key) {
    const Heap& heap = gHeap;
    if (!heap.superSlots)
        return false;
    std::size_t slot = SlotOf(key, heap.superSlots);
    while (heap.supers[slot]) {
        if (heap.supers[slot] == key)
            return true;
        slot = (slot + 1) & (heap.superSlots - 1);
    }
    return false;
}

SuperHeader* HeaderOf(const void* address) {
    return reinterpret_cast<SuperHeader*>(reinterpret_cast<std::uintptr_t>(address) & ~(kSuperSize - 1));
}

PageInfo* PageOf(const void* address) {
    const auto offset = reinterpret_cast<std::uintptr_t>(address) & (kSuperSize - 1);
    return &HeaderOf(address)->pages[offset >> kPageBits];
}

char* StartOf(PageInfo* page) {
    SuperHeader* header = HeaderOf(page);
    return reinterpret_cast<char*>(header) + (static_cast<std::size_t>(page - header->pages) << kPageBits);
}

// A wholly free page from the pool, or else a fresh one.
PageInfo* TakePage() {
    Heap& heap = gHeap;
    if (PageInfo* page = heap.pool) {
        heap.pool = page->next;
        return page;
    }
    if (heap.pagesUsed == kPagesPerSuper) {
        void* super = std::aligned_alloc(kSuperSize, kSuperSize);
        if (!super)
            throw std::bad_alloc();
        AdviseLargePages(super, kSuperSize);
        heap.super = static_cast<char*>(super);
        InsertSuper(reinterpret_cast<std::uintptr_t>(super) >> kSuperBits);
        // Page 0 holds the header.
        heap.pagesUsed = 1;
    }
    return &reinterpret_cast<SuperHeader*>(heap.super)->pages[heap.pagesUsed++];
}

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }

// The current page has nothing left: the next page with free blocks becomes
// current, or else a free page is cut into blocks of this size.
[[gnu::noinline]] void* AllocateFromNextPage(std::size_t sizeClass) {
    SizeClass& entry = gHeap.classes[sizeClass];
    if (PageInfo* page = entry.partial) {
        entry.partial = page->next;
        if (page->next)
            page->next->prev = nullptr;
        entry.current = page;
        entry.next = entry.end = nullptr;
        FreeBlock* block = page->free;
        page->free = block->next;
        ++page->live;
        return block;
    }
    PageInfo* page = TakePage();
    page->free = nullptr;
    page->prev = page->next = nullptr;
    page->live = 1;
    page->sizeClass = static_cast<std::uint8_t>(sizeClass);
    entry.current = page;
    const std::size_t blockSize = (sizeClass + 1) * kGrain;
    char* start = StartOf(page);
    entry.next = start + blockSize;
    entry.end = start + kPageSize / blockSize * blockSize;
    return start;
}

void* AllocateSmall(std::size_t sizeClass) {
    SizeClass& entry = gHeap.classes[sizeClass];
    PageInfo* page = entry.current;
    if (!page)
        return AllocateFromNextPage(sizeClass);
    if (FreeBlock* block = page->free) {
        page->free = block->next;
        ++page->live;
        return block;
    }
    const std::size_t blockSize = (sizeClass + 1) * kGrain;
    if (static_cast<std::size_t>(entry.end - entry.next) < blockSize)
        return AllocateFromNextPage(sizeClass);
    void* block = entry.next;
    entry.next += blockSize;
    ++page->live;
    return block;
}

// A page that was full got a free block, or one that is not current lost
// its last live block.
[[gnu::noinline]] void PageChanged(PageInfo* page, bool wasFull) {
    SizeClass& entry = gHeap.classes[page->sizeClass];
    if (page == entry.current)
        return;
    if (page->live != 0) {
        page->prev = nullptr;
        page->next = entry.partial;
        if (entry.partial)
            entry.partial->prev = page;
        entry.partial = page;
        return;
    }
    if (!wasFull) {
        if (page->prev)
            page->prev->next = page->next;
        else
            entry.partial = page->next;
        if (page->next)
            page->next->prev = page->prev;
    }
    page->next = gHeap.pool;
    gHeap.pool = page;
}

void ReleaseSmall(void* memory) {
    PageInfo* page = PageOf(memory);
    auto* block = static_cast<FreeBlock*>(memory);
    FreeBlock* const was = page->free;
    block->next = was;
    page->free = block;
    if (--page->live == 0 || !was)
        PageChanged(page, !was);
}

void* Allocate(std::size_t size) {
    if (size <= kLargestSmall)
        return AllocateSmall(ClassOf(size));
    void* memory = std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void ReleaseUnsized(void* memory) {
    if (!memory)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    if (!IsOwnSuper(address >> kSuperBits)) {
        std::free(memory);
        return;
    }
    ReleaseSmall(memory);
}

void ReleaseSized(void* memory, std::size_t size) {
    if (!memory)
        return;
    if (size > kLargestSmall) {
        std::free(memory);
        return;
    }
    ReleaseSmall(memory);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { ReleaseUnsized(memory); }
void operator delete[](void* memory) noexcept { ReleaseUnsized(memory); }
void operator delete(void* memory, std::size_t size) noexcept { ReleaseSized(memory, size); }
void operator delete[](void* memory, std::size_t size) noexcept { ReleaseSized(memory, size); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { ReleaseUnsized(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { ReleaseUnsized(memory); }

#endif
