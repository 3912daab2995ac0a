#pragma once
// Memory for the objects of the model. A large source makes millions of
// small objects that live exactly as long as the model: they are taken from
// large blocks in order, and the blocks are given back together once the
// last object is deleted, instead of going through the heap one by one.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

class ModelContext;

namespace model_arena {

// Blocks are this large and aligned to their size, so that the block of an
// object is found from its address.
constexpr std::size_t kBlockSize = std::size_t{2} << 20;
// Objects start at multiples of eight bytes.
constexpr unsigned kOffsetBits = 18;
static_assert((std::size_t{1} << kOffsetBits) * 8 == kBlockSize, "an offset names every eight bytes of a block");
// At most this many blocks (32 GB of objects) are alive at once.
constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kOffsetBits);

// The blocks of every arena alive by their number, for Resolve: a map of
// the process's memory, like the system's page table, which holds no state
// of any model. Numbers are unique across arenas, so that a handle names
// one object whichever model holds it.
extern char* blockTable[kMaxBlocks];

// The memory of one model: blocks given out in order, all given back when
// the arena goes.
class Arena {
public:
    explicit Arena(ModelContext& owner) : owner_(owner) {}
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Memory for one object, aligned for the model's classes (eight bytes).
    void* Allocate(std::size_t size);
    // The object's memory is not reused; the blocks go back when no object
    // is left.
    void Release(void* memory, std::size_t size);
    // Objects alive in the arena.
    std::size_t LiveObjects() const { return live_; }
    // True when the object lives in this arena (and not, say, on the stack).
    bool Contains(const void* object) const;
    ModelContext& Owner() const { return owner_; }

private:
    struct Block {
        char* start;
        std::size_t size;
    };
    char* AddBlock(std::size_t size);
    void NewBlock();
    char* OversizedObject(std::size_t rounded);
    void FreeBlock(const Block& block);
    void Reset();

    ModelContext& owner_;
    std::vector<Block> blocks_;
    // The same blocks, for Contains.
    std::unordered_set<const char*> blockSet_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t live_ = 0;
};

// The arena that holds an object of some arena.
Arena& ArenaOf(const void* object);
// Memory beside an object of some arena, in the same arena.
inline void* AllocateBeside(const void* object, std::size_t size) { return ArenaOf(object).Allocate(size); }
// Gives back memory of any arena.
void Release(void* memory, std::size_t size);

// A 32-bit name of an object in the arena, half the size of a pointer, for
// the links that every object holds: the block's number and the object's
// offset in eights. 0 names no object (offset 0 is the block's header).
std::uint32_t HandleOf(const void* object);
inline void* Resolve(std::uint32_t handle) {
    if (handle == 0)
        return nullptr;
    return blockTable[handle >> kOffsetBits] + (std::size_t{handle & ((1u << kOffsetBits) - 1)} << 3);
}

// Two objects named in one word, the first in the high half: lists of pairs
// that grow in step, such as (variable, domain), keep one word per pair.
inline std::uint64_t PairOf(const void* first, const void* second) {
    return std::uint64_t{HandleOf(first)} << 32 | HandleOf(second);
}
template <class T>
T* FirstOfPair(std::uint64_t pair) {
    return static_cast<T*>(Resolve(static_cast<std::uint32_t>(pair >> 32)));
}
template <class T>
T* SecondOfPair(std::uint64_t pair) {
    return static_cast<T*>(Resolve(static_cast<std::uint32_t>(pair)));
}

}  // namespace model_arena
