#pragma once
// Lists of pairs of model objects that grow in step, such as a variable's
// writers and the domains they write: each pair is one word, the arena
// handles of both objects, and each side reads as a sequence of its own.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "basic/DecodingIterator.h"
#include "model/ModelArena.h"

// A list of words, most of which hold one word or none, in twelve bytes
// aligned to four, so that two of them and a handle fill three words of an
// object: the count and either the only word or where the words are. More
// than one word moves to the model's arena, in blocks of a power of two,
// named by their handle; a list too long for that moves to the heap.
class PackedWords {
public:
    PackedWords() = default;
    PackedWords(const PackedWords&) = delete;
    PackedWords& operator=(const PackedWords&) = delete;
    ~PackedWords() {
        if (size_ > 1)
            Free(Many(), CapacityFor(size_));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint64_t operator[](std::size_t k) const {
        assert(k < size_ && "a word of the list");
        if (size_ == 1)
            return Slot();
        return Many()[k];
    }
    void push_back(std::uint64_t word) {
        assert(size_ < UINT32_MAX && "a list's size fits in 32 bits");
        if (size_ == 0) {
            SetSlot(word);
        } else if ((size_ & (size_ - 1)) == 0) {
            // Full: one word inline or a power of two in a block.
            const std::size_t capacity = std::size_t{size_} * 2;
            std::uint64_t* words = Take(capacity);
            if (size_ == 1) {
                words[0] = Slot();
            } else {
                std::memcpy(words, Many(), std::size_t{size_} * sizeof(std::uint64_t));
                Free(Many(), size_);
            }
            words[size_] = word;
            SetSlot(OnHeap(capacity) ? reinterpret_cast<std::uintptr_t>(words) : model_arena::HandleOf(words));
        } else {
            Many()[size_] = word;
        }
        ++size_;
    }

private:
    // Blocks up to this many words come from the arena, whose handles keep
    // them reachable for a leak checker wherever the list lies in its object.
    static constexpr std::size_t kArenaWords = 4096;
    static bool OnHeap(std::size_t capacity) { return capacity > kArenaWords; }
    // The list lies in an object of the model, whose arena it takes its
    // blocks from.
    std::uint64_t* Take(std::size_t capacity) const {
        if (OnHeap(capacity))
            return std::allocator<std::uint64_t>().allocate(capacity);
        return static_cast<std::uint64_t*>(model_arena::AllocateBeside(this, capacity * sizeof(std::uint64_t)));
    }
    static void Free(std::uint64_t* words, std::size_t capacity) {
        if (OnHeap(capacity))
            std::allocator<std::uint64_t>().deallocate(words, capacity);
        else
            model_arena::Release(words, capacity * sizeof(std::uint64_t));
    }
    // The block's size for a list of more than one word.
    static std::size_t CapacityFor(std::size_t size) {
        std::size_t capacity = 2;
        while (capacity < size)
            capacity *= 2;
        return capacity;
    }
    std::uint64_t Slot() const {
        std::uint64_t word;
        std::memcpy(&word, slot_, sizeof word);
        return word;
    }
    void SetSlot(std::uint64_t word) { std::memcpy(slot_, &word, sizeof word); }
    std::uint64_t* Many() const {
        if (OnHeap(CapacityFor(size_)))
            return reinterpret_cast<std::uint64_t*>(static_cast<std::uintptr_t>(Slot()));
        return static_cast<std::uint64_t*>(model_arena::Resolve(static_cast<std::uint32_t>(Slot())));
    }

    std::uint32_t size_ = 0;
    std::uint32_t slot_[2] = {0, 0};
};
static_assert(sizeof(PackedWords) == 12 && alignof(PackedWords) == 4, "three words, packed with a handle");

// One side of the pairs, as a read-only sequence of pointers over the pairs
// that the list held when the side was taken.
template <class T, unsigned kShift>
class ArenaPairSide {
    static T ReadAt(const PackedWords* words, std::size_t at) { return Decode((*words)[at]); }

public:
    using const_iterator = DecodingIterator<PackedWords, T, &ArenaPairSide::ReadAt>;
    using iterator = const_iterator;
    using value_type = T;
    using size_type = std::size_t;

    ArenaPairSide(const PackedWords* words, std::size_t size) : words_(words), size_(size) {}

    const_iterator begin() const { return const_iterator(words_, 0); }
    const_iterator end() const { return const_iterator(words_, size_); }
    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T operator[](size_type k) const { return Decode((*words_)[k]); }
    T front() const { return (*this)[0]; }
    T back() const { return (*this)[size_ - 1]; }

    bool operator==(const std::vector<T>& other) const {
        if (other.size() != size_)
            return false;
        for (size_type k = 0; k < size_; ++k)
            if ((*this)[k] != other[k])
                return false;
        return true;
    }
    bool operator!=(const std::vector<T>& other) const { return !(*this == other); }

private:
    static T Decode(std::uint64_t word) {
        return static_cast<T>(model_arena::Resolve(static_cast<std::uint32_t>(word >> kShift)));
    }

    const PackedWords* words_;
    std::size_t size_;
};

// Pairs of a First and a Second, each an object of the arena or null.
template <class First, class Second>
class ArenaPairList {
public:
    using FirstSide = ArenaPairSide<First, 32>;
    using SecondSide = ArenaPairSide<Second, 0>;

    void push_back(First first, Second second) { words_.push_back(model_arena::PairOf(first, second)); }
    std::size_t size() const { return words_.size(); }
    FirstSide Firsts() const { return FirstSide(&words_, words_.size()); }
    SecondSide Seconds() const { return SecondSide(&words_, words_.size()); }

private:
    PackedWords words_;
};
