// The process heap replaces operator new and delete in this executable, as it
// does in velixplus: blocks must not overlap, must keep their alignment, and
// must survive any order of sized and unsized releases.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

struct Block {
    unsigned char* memory;
    std::size_t size;
    unsigned char fill;
};

bool Holds(const Block& block) {
    for (std::size_t k = 0; k < block.size; ++k)
        if (block.memory[k] != block.fill)
            return false;
    return true;
}

Block Take(std::size_t size, unsigned char fill) {
    auto* memory = static_cast<unsigned char*>(::operator new(size));
    std::memset(memory, fill, size);
    return {memory, size, fill};
}

// Releases alternate between the sized and the unsized delete, as the
// compiler's own code mixes them.
void Give(const Block& block, bool sized) {
    if (sized)
        ::operator delete(block.memory, block.size);
    else
        ::operator delete(block.memory);
}

TEST(ProcessHeap, IsTheHeapOfThisExecutable) {
    // Small blocks carry no header: two blocks of one size in a row are
    // neighbours. The general allocator puts a header between them.
    void* first = ::operator new(8);
    void* second = ::operator new(8);
    EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 8);
    ::operator delete(second, 8);
    ::operator delete(first);
}

TEST(ProcessHeap, BlocksOfEverySizeKeepTheirContentsAndAlignment) {
    std::vector<Block> blocks;
    unsigned char fill = 1;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size = 1; size <= 1100; size += round + 1) {
            blocks.push_back(Take(size, fill));
            fill = static_cast<unsigned char>(fill % 251 + 1);
            const auto address = reinterpret_cast<std::uintptr_t>(blocks.back().memory);
            // An object of a size that is a multiple of sixteen may need
            // sixteen-byte alignment; every other one at most eight.
            ASSERT_EQ(address % (size % 16 == 0 ? 16 : 8), 0u) << "size " << size;
        }
        // Release every third block, then reuse the room with other sizes.
        std::vector<Block> kept;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            if (k % 3 == static_cast<std::size_t>(round))
                Give(blocks[k], k % 2 == 0);
            else
                kept.push_back(blocks[k]);
        }
        blocks.swap(kept);
        for (const Block& block : blocks)
            ASSERT_TRUE(Holds(block)) << "a live block of " << block.size << " bytes was overwritten";
    }
    for (std::size_t k = 0; k < blocks.size(); ++k)
        Give(blocks[k], k % 2 == 1);
}

TEST(ProcessHeap, ManySuperblocksAreFoundAgainByAddress) {
    // Well over the first table of superblocks: an unsized delete must find
    // each block's page in whichever superblock holds it.
    constexpr std::size_t kCount = 1500000;
    std::vector<std::uint64_t*> blocks;
    blocks.reserve(kCount);
    for (std::size_t k = 0; k < kCount; ++k) {
        auto* block = static_cast<std::uint64_t*>(::operator new(k % 2 ? 48 : 64));
        *block = k;
        blocks.push_back(block);
    }
    for (std::size_t k = 0; k < kCount; ++k)
        ASSERT_EQ(*blocks[k], k);
    for (std::uint64_t* block : blocks)
        ::operator delete(block);
    // The freed room serves new blocks of the same sizes.
    std::vector<Block> again;
    for (int k = 0; k < 1000; ++k)
        again.push_back(Take(k % 2 ? 48 : 64, static_cast<unsigned char>(k % 200 + 1)));
    for (const Block& block : again) {
        EXPECT_TRUE(Holds(block));
        Give(block, false);
    }
}

// The heap takes its superblocks from malloc, which maps each of them on its
// own: the mapped bytes are what the heap holds from the system.
std::size_t MappedBytes() { return mallinfo2().hblkhd; }

TEST(ProcessHeap, RoomFreedByOneSizeServesOtherSizes) {
    // One phase fills many pages with blocks of a few sizes and frees them
    // all; the next phase's blocks of other sizes fit in the same room.
    constexpr std::size_t kBytes = std::size_t{48} << 20;
    const std::size_t firstSizes[] = {24, 40, 72};
    // The lists of blocks are large blocks of malloc's own, mapped before.
    std::vector<void*> first;
    first.reserve(kBytes / 24);
    std::vector<Block> second;
    second.reserve(kBytes / 200);
    for (std::size_t k = 0, bytes = 0; bytes < kBytes; ++k) {
        const std::size_t size = firstSizes[k % 3];
        first.push_back(::operator new(size));
        bytes += size;
    }
    const std::size_t afterFirst = MappedBytes();
    // Freed in another order than allocated, sized and unsized: the odd
    // ones from the end, then the even ones from the start.
    for (std::size_t at = first.size() - 1 - first.size() % 2; at < first.size(); at -= 2)
        ::operator delete(first[at], firstSizes[at % 3]);
    for (std::size_t at = 0; at < first.size(); at += 2)
        ::operator delete(first[at]);
    unsigned char fill = 1;
    for (std::size_t k = 0, bytes = 0; bytes < kBytes; ++k) {
        const std::size_t size = k % 2 ? 200 : 512;
        second.push_back(Take(size, fill));
        fill = static_cast<unsigned char>(fill % 251 + 1);
        bytes += size;
    }
    EXPECT_LT(MappedBytes() - afterFirst, kBytes / 8) << "the freed pages were not taken by the other sizes";
    for (const Block& block : second)
        ASSERT_TRUE(Holds(block));
    // And back: the first sizes take the room of the second ones.
    const std::size_t afterSecond = MappedBytes();
    for (const Block& block : second)
        Give(block, block.size == 200);
    for (std::size_t k = 0, bytes = 0; bytes < kBytes; ++k) {
        const std::size_t size = firstSizes[k % 3];
        first[k] = ::operator new(size);
        bytes += size;
    }
    EXPECT_LT(MappedBytes() - afterSecond, kBytes / 8);
    for (std::size_t k = 0; k < first.size(); ++k)
        ::operator delete(first[k], firstSizes[k % 3]);
}

TEST(ProcessHeap, PagesWithFewLiveBlocksAreFilledAgain) {
    // Blocks freed here and there in pages that stay partly live are reused
    // by their own size, whichever page they are in.
    constexpr std::size_t kCount = 400000;
    std::vector<std::uint64_t*> blocks(kCount);
    for (std::size_t k = 0; k < kCount; ++k) {
        blocks[k] = static_cast<std::uint64_t*>(::operator new(56));
        *blocks[k] = k;
    }
    const std::size_t before = MappedBytes();
    for (int round = 0; round < 5; ++round) {
        for (std::size_t k = static_cast<std::size_t>(round); k < kCount; k += 7) {
            ASSERT_EQ(*blocks[k], k);
            ::operator delete(blocks[k]);
        }
        for (std::size_t k = static_cast<std::size_t>(round); k < kCount; k += 7) {
            blocks[k] = static_cast<std::uint64_t*>(::operator new(56));
            *blocks[k] = k;
        }
    }
    EXPECT_EQ(MappedBytes(), before);
    for (std::size_t k = 0; k < kCount; ++k) {
        ASSERT_EQ(*blocks[k], k);
        ::operator delete(blocks[k], 56);
    }
}

TEST(ProcessHeap, ContainersAndArraysWork) {
    std::map<int, std::string> names;
    for (int k = 0; k < 20000; ++k)
        names[k] = "name" + std::to_string(k * 7) + std::string(static_cast<std::size_t>(k % 40), 'x');
    for (int k = 0; k < 20000; k += 2)
        names.erase(k);
    for (int k = 0; k < 20000; k += 4)
        names[k] = std::to_string(k);
    ASSERT_EQ(names.size(), 15000u);
    for (const auto& [key, name] : names) {
        const std::string expected =
            key % 4 == 0 ? std::to_string(key)
                         : "name" + std::to_string(key * 7) + std::string(static_cast<std::size_t>(key % 40), 'x');
        ASSERT_EQ(name, expected);
    }
    auto* values = new (std::nothrow) double[300];
    ASSERT_NE(values, nullptr);
    for (int k = 0; k < 300; ++k)
        values[k] = k * 0.5;
    EXPECT_EQ(values[299], 149.5);
    delete[] values;
}

}  // namespace
