#include "model/ModelArena.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "basic/LargePages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELIX_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VELIX_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VELIX_POISON(address, size) ((void)(address), (void)(size))
#define VELIX_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

// Large blocks: one allocation serves thousands of objects.
constexpr std::size_t kBlockSize = std::size_t{2} << 20;
// The classes of the model hold pointers, integers and doubles, none of
// them over-aligned: eight bytes are enough and waste nothing between objects.
constexpr std::size_t kAlignment = alignof(double);
static_assert(alignof(void*) <= kAlignment && alignof(long long) <= kAlignment, "every field of a model object");

struct Arena {
    std::vector<char*> blocks;
    char* next = nullptr;
    char* end = nullptr;
    std::size_t live = 0;

    void NewBlock() {
        void* block = std::aligned_alloc(kBlockSize, kBlockSize);
        if (!block)
            throw std::bad_alloc();
        AdviseLargePages(block, kBlockSize);
        blocks.push_back(static_cast<char*>(block));
        next = static_cast<char*>(block);
        end = next + kBlockSize;
        VELIX_POISON(next, kBlockSize);
    }

    // All but the first block go back; the first is used again from its start.
    void Reset() {
        for (std::size_t k = 1; k < blocks.size(); ++k) {
            VELIX_UNPOISON(blocks[k], kBlockSize);
            std::free(blocks[k]);
        }
        if (blocks.empty())
            return;
        blocks.resize(1);
        next = blocks.front();
        end = next + kBlockSize;
        VELIX_POISON(next, kBlockSize);
    }
};

// Never destroyed: objects left to the end of the process still point into it.
Arena& TheArena() {
    static Arena* arena = new Arena();
    return *arena;
}

std::size_t RoundUp(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

namespace model_arena {

void* Allocate(std::size_t size) {
    Arena& arena = TheArena();
    const std::size_t rounded = RoundUp(size == 0 ? 1 : size);
    assert(rounded <= kBlockSize && "a model object fits in a block");
    if (static_cast<std::size_t>(arena.end - arena.next) < rounded)
        arena.NewBlock();
    char* object = arena.next;
    arena.next += rounded;
    ++arena.live;
    VELIX_UNPOISON(object, size);
    return object;
}

void Release(void* memory, std::size_t size) {
    if (!memory)
        return;
    Arena& arena = TheArena();
    assert(arena.live > 0 && "every release matches an allocation");
    // A use after delete is caught by the address sanitizer as before.
    VELIX_POISON(memory, size);
    if (--arena.live == 0)
        arena.Reset();
}

std::size_t LiveObjects() { return TheArena().live; }

}  // namespace model_arena
