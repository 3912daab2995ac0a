#include "model/ModelArena.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_set>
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

using model_arena::kBlockSize;
using model_arena::kMaxBlocks;
// Each block starts with its number, for HandleOf; objects follow it.
struct BlockHeader {
    std::uint32_t number;
};
constexpr std::size_t kHeaderSize = 8;
static_assert(sizeof(BlockHeader) <= kHeaderSize, "the header fits before the first object");
// The classes of the model hold pointers, integers and doubles, none of
// them over-aligned: eight bytes are enough and waste nothing between objects.
constexpr std::size_t kAlignment = alignof(double);
static_assert(alignof(void*) <= kAlignment && alignof(long long) <= kAlignment, "every field of a model object");

struct Arena {
    struct Block {
        char* start;
        std::size_t size;
    };
    std::vector<Block> blocks;
    // The same blocks, for Contains.
    std::unordered_set<const char*> blockSet;
    char* next = nullptr;
    char* end = nullptr;
    std::size_t live = 0;

    // A block of `size` bytes, a multiple of kBlockSize, aligned to
    // kBlockSize and numbered in its header.
    char* AddBlock(std::size_t size) {
        if (blocks.size() >= kMaxBlocks)
            throw std::bad_alloc();
        void* block = std::aligned_alloc(kBlockSize, size);
        if (!block)
            throw std::bad_alloc();
        AdviseLargePages(block, size);
        const auto number = static_cast<std::uint32_t>(blocks.size());
        static_cast<BlockHeader*>(block)->number = number;
        model_arena::blockTable[number] = static_cast<char*>(block);
        blocks.push_back({static_cast<char*>(block), size});
        blockSet.insert(static_cast<char*>(block));
        VELIX_POISON(static_cast<char*>(block) + kHeaderSize, size - kHeaderSize);
        return static_cast<char*>(block);
    }

    void NewBlock() {
        char* block = AddBlock(kBlockSize);
        next = block + kHeaderSize;
        end = block + kBlockSize;
    }

    // An object larger than a block (a name of megabytes, the domains of a
    // FOR clause of a million names) gets a block of its own, as many
    // block sizes long as it needs, beside the block being filled. Its
    // handle names it like any other: the block's number and offset 1.
    char* OversizedObject(std::size_t rounded) {
        const std::size_t size = (kHeaderSize + rounded + kBlockSize - 1) / kBlockSize * kBlockSize;
        return AddBlock(size) + kHeaderSize;
    }

    // The blocks go back but the first of one block size, which is used
    // again from its start.
    void Reset() {
        const bool keepFirst = !blocks.empty() && blocks.front().size == kBlockSize;
        for (std::size_t k = keepFirst ? 1 : 0; k < blocks.size(); ++k) {
            VELIX_UNPOISON(blocks[k].start, blocks[k].size);
            blockSet.erase(blocks[k].start);
            std::free(blocks[k].start);
        }
        blocks.resize(keepFirst ? 1 : 0);
        next = end = nullptr;
        if (!keepFirst)
            return;
        next = blocks.front().start + kHeaderSize;
        end = blocks.front().start + kBlockSize;
        VELIX_POISON(next, kBlockSize - kHeaderSize);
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
    char* object = nullptr;
    if (rounded > kBlockSize - kHeaderSize) {
        object = arena.OversizedObject(rounded);
    } else {
        if (static_cast<std::size_t>(arena.end - arena.next) < rounded)
            arena.NewBlock();
        object = arena.next;
        arena.next += rounded;
    }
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

bool Contains(const void* object) {
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    const auto* block = reinterpret_cast<const char*>(address & ~(std::uintptr_t{kBlockSize} - 1));
    return object && TheArena().blockSet.count(block) != 0;
}

char* blockTable[kMaxBlocks];

std::uint32_t HandleOf(const void* object) {
    if (!object)
        return 0;
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    char* block = reinterpret_cast<char*>(address & ~(std::uintptr_t{kBlockSize} - 1));
    const std::uint32_t number = reinterpret_cast<const BlockHeader*>(block)->number;
    assert(number < kMaxBlocks && blockTable[number] == block && "the object lives in the arena");
    const auto offset = static_cast<std::uint32_t>((address - reinterpret_cast<std::uintptr_t>(block)) >> 3);
    assert(offset != 0 && (address & 7) == 0 && "objects follow the header, aligned");
    return (number << kOffsetBits) | offset;
}

}  // namespace model_arena
