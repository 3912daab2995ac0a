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

using model_arena::Arena;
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

// The arena of each block by the block's number, beside the block table.
Arena* blockArena[kMaxBlocks];
// Numbers given back by freed blocks, and the next never used; and a few
// blocks of one block size kept for the next model, so that a run of many
// small files does not ask the system for fresh memory for each.
struct BlockNumbers {
    std::vector<std::uint32_t> free;
    std::uint32_t next = 0;
    std::vector<char*> spare;
};
constexpr std::size_t kSpareBlocks = 4;
BlockNumbers& Numbers() {
    static auto* numbers = new BlockNumbers();
    return *numbers;
}

std::size_t RoundUp(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }

const BlockHeader* HeaderOf(const void* object) {
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    return reinterpret_cast<const BlockHeader*>(address & ~(std::uintptr_t{kBlockSize} - 1));
}

}  // namespace

namespace model_arena {

char* blockTable[kMaxBlocks];

// A block of `size` bytes, a multiple of kBlockSize, aligned to kBlockSize
// and numbered in its header.
char* Arena::AddBlock(std::size_t size) {
    BlockNumbers& numbers = Numbers();
    if (numbers.free.empty() && numbers.next >= kMaxBlocks)
        throw std::bad_alloc();
    void* block = nullptr;
    if (size == kBlockSize && !numbers.spare.empty()) {
        block = numbers.spare.back();
        numbers.spare.pop_back();
    } else {
        block = std::aligned_alloc(kBlockSize, size);
        if (!block)
            throw std::bad_alloc();
        AdviseLargePages(block, size);
    }
    std::uint32_t number = numbers.next;
    if (numbers.free.empty()) {
        ++numbers.next;
    } else {
        number = numbers.free.back();
        numbers.free.pop_back();
    }
    static_cast<BlockHeader*>(block)->number = number;
    blockTable[number] = static_cast<char*>(block);
    blockArena[number] = this;
    blocks_.push_back({static_cast<char*>(block), size});
    blockSet_.insert(static_cast<char*>(block));
    VELIX_POISON(static_cast<char*>(block) + kHeaderSize, size - kHeaderSize);
    return static_cast<char*>(block);
}

void Arena::NewBlock() {
    char* block = AddBlock(kBlockSize);
    next_ = block + kHeaderSize;
    end_ = block + kBlockSize;
}

// An object larger than a block (a name of megabytes, the domains of a FOR
// clause of a million names) gets a block of its own, as many block sizes
// long as it needs, beside the block being filled. Its handle names it like
// any other: the block's number and offset 1.
char* Arena::OversizedObject(std::size_t rounded) {
    const std::size_t size = (kHeaderSize + rounded + kBlockSize - 1) / kBlockSize * kBlockSize;
    return AddBlock(size) + kHeaderSize;
}

void Arena::FreeBlock(const Block& block) {
    const std::uint32_t number = reinterpret_cast<const BlockHeader*>(block.start)->number;
    blockTable[number] = nullptr;
    blockArena[number] = nullptr;
    BlockNumbers& numbers = Numbers();
    numbers.free.push_back(number);
    VELIX_UNPOISON(block.start, block.size);
    blockSet_.erase(block.start);
    if (block.size == kBlockSize && numbers.spare.size() < kSpareBlocks)
        numbers.spare.push_back(block.start);
    else
        std::free(block.start);
}

// The blocks go back but the first of one block size, which is used again
// from its start.
void Arena::Reset() {
    const bool keepFirst = !blocks_.empty() && blocks_.front().size == kBlockSize;
    for (std::size_t k = keepFirst ? 1 : 0; k < blocks_.size(); ++k)
        FreeBlock(blocks_[k]);
    blocks_.resize(keepFirst ? 1 : 0);
    next_ = end_ = nullptr;
    if (!keepFirst)
        return;
    next_ = blocks_.front().start + kHeaderSize;
    end_ = blocks_.front().start + kBlockSize;
    VELIX_POISON(next_, kBlockSize - kHeaderSize);
}

Arena::~Arena() {
    assert(live_ == 0 && "the model's objects go before its arena");
    for (const Block& block : blocks_)
        FreeBlock(block);
}

void* Arena::Allocate(std::size_t size) {
    const std::size_t rounded = RoundUp(size == 0 ? 1 : size);
    char* object = nullptr;
    if (rounded > kBlockSize - kHeaderSize) {
        object = OversizedObject(rounded);
    } else {
        if (static_cast<std::size_t>(end_ - next_) < rounded)
            NewBlock();
        object = next_;
        next_ += rounded;
    }
    ++live_;
    VELIX_UNPOISON(object, size);
    return object;
}

void Arena::Release(void* memory, std::size_t size) {
    assert(live_ > 0 && "every release matches an allocation");
    // A use after delete is caught by the address sanitizer as before.
    VELIX_POISON(memory, size);
    if (--live_ == 0)
        Reset();
}

bool Arena::Contains(const void* object) const {
    return object && blockSet_.count(reinterpret_cast<const char*>(HeaderOf(object))) != 0;
}

Arena& ArenaOf(const void* object) {
    const std::uint32_t number = HeaderOf(object)->number;
    assert(number < kMaxBlocks && blockArena[number] && "the object lives in an arena");
    return *blockArena[number];
}

void Release(void* memory, std::size_t size) {
    if (memory)
        ArenaOf(memory).Release(memory, size);
}

std::uint32_t HandleOf(const void* object) {
    if (!object)
        return 0;
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    const auto* block = reinterpret_cast<const char*>(HeaderOf(object));
    const std::uint32_t number = HeaderOf(object)->number;
    assert(number < kMaxBlocks && blockTable[number] == block && "the object lives in the arena");
    const auto offset = static_cast<std::uint32_t>((address - reinterpret_cast<std::uintptr_t>(block)) >> 3);
    assert(offset != 0 && (address & 7) == 0 && "objects follow the header, aligned");
    return (number << kOffsetBits) | offset;
}

}  // namespace model_arena
