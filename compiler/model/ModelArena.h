#pragma once
// Memory for the objects of the model. A large source makes millions of
// small objects that live exactly as long as the model: they are taken from
// large blocks in order, and the blocks are given back together once the
// last object is deleted, instead of going through the heap one by one.
#include <cstddef>
#include <cstdint>

namespace model_arena {

// Blocks are this large and aligned to their size, so that the block of an
// object is found from its address.
constexpr std::size_t kBlockSize = std::size_t{2} << 20;
// Objects start at multiples of eight bytes.
constexpr unsigned kOffsetBits = 18;
static_assert((std::size_t{1} << kOffsetBits) * 8 == kBlockSize, "an offset names every eight bytes of a block");
// At most this many blocks (32 GB of objects) are alive at once.
constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kOffsetBits);

// The blocks by their number, for Resolve.
extern char* blockTable[kMaxBlocks];

// Memory for one object, aligned for the model's classes (eight bytes).
void* Allocate(std::size_t size);
// The object's memory is not reused; the blocks go back when no object is left.
void Release(void* memory, std::size_t size);
// Objects alive in the arena.
std::size_t LiveObjects();

// True when the object lives in the arena (and not, say, on the stack).
bool Contains(const void* object);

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
