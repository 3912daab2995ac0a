#pragma once
// Lists of pairs of model objects that grow in step, such as a variable's
// writers and the domains they write: each pair is one word, the arena
// handles of both objects, and each side reads as a sequence of its own.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "basic/SmallList.h"
#include "model/ModelArena.h"

// One side of the pairs, as a read-only sequence of pointers; it stays valid
// until the list grows.
template <class T, unsigned kShift>
class ArenaPairSide {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = T;

        const_iterator() = default;
        explicit const_iterator(const std::uint64_t* word) : word_(word) {}
        T operator*() const { return Decode(*word_); }
        const_iterator& operator++() {
            ++word_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++word_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return word_ == other.word_; }
        bool operator!=(const const_iterator& other) const { return word_ != other.word_; }

    private:
        const std::uint64_t* word_ = nullptr;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = std::size_t;

    ArenaPairSide(const std::uint64_t* words, std::size_t size) : words_(words), size_(size) {}

    const_iterator begin() const { return const_iterator(words_); }
    const_iterator end() const { return const_iterator(words_ + size_); }
    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T operator[](size_type k) const { return Decode(words_[k]); }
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

    const std::uint64_t* words_;
    std::size_t size_;
};

// Pairs of a First and a Second, each an object of the arena or null.
template <class First, class Second>
class ArenaPairList {
public:
    using FirstSide = ArenaPairSide<First, 32>;
    using SecondSide = ArenaPairSide<Second, 0>;

    void push_back(First first, Second second) {
        words_.push_back(std::uint64_t{model_arena::HandleOf(first)} << 32 | model_arena::HandleOf(second));
    }
    std::size_t size() const { return words_.size(); }
    FirstSide Firsts() const { return FirstSide(words_.data(), words_.size()); }
    SecondSide Seconds() const { return SecondSide(words_.data(), words_.size()); }

private:
    SmallList<std::uint64_t> words_;
};
