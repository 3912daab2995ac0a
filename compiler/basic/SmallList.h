/*
 * Holds a growable array whose storage is told by capacity_ alone: 1 means the item inside the
 * object, anything larger a heap block that the list owns. Reads and writes reach the items
 * through data(), which makes that choice. push_back and assign call Grow when the room runs out,
 * and Grow and the destructor give a heap block back through Release. Growth invalidates pointers
 * and iterators into the list.
 */
#pragma once
// A list of pointers (or other small, trivially copied values) for the model's
// objects, most of whose lists hold no item or one: the first item is kept in
// the list itself, so that such a list takes no heap block, and the list is
// two words where a std::vector is three. More items move to the heap and
// grow by doubling.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

template <class T>
class SmallList {
    // Grow and erase move items as raw bytes and no destructor runs for them, which only trivially
    // copyable types allow.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*), "pointers and other small values");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = std::size_t;

    SmallList() = default;
    SmallList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    // Room is taken for the other list's size, not its capacity. With the copy operations declared
    // there are no implicit moves, so moving a list copies it too.
    SmallList(const SmallList& other) { assign(other.begin(), other.end()); }
    SmallList& operator=(const SmallList& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    SmallList& operator=(const std::vector<T>& items) {
        assign(items.begin(), items.end());
        return *this;
    }
    ~SmallList() { Release(); }

    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    T* data() { return IsInline() ? &one_ : many_; }
    const T* data() const { return IsInline() ? &one_ : many_; }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_type k) {
        assert(k < size_ && "an item of the list");
        return data()[k];
    }
    const T& operator[](size_type k) const {
        assert(k < size_ && "an item of the list");
        return data()[k];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    // On an empty list the index wraps to 4294967295, which the assertion in operator[] rejects.
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    // The item comes by value, so pushing an element of this same list still works when Grow frees
    // the block it stood in.
    void push_back(T item) {
        if (size_ == capacity_)
            Grow(static_cast<std::size_t>(capacity_) * 2);
        data()[size_++] = item;
    }
    template <class Iterator>
    void assign(Iterator first, Iterator last) {
        // Emptied first, so that a Grow below carries no old items over; the capacity is kept for
        // reuse.
        clear();
        const auto count = static_cast<std::size_t>(std::distance(first, last));
        if (count > capacity_)
            Grow(count);
        T* out = data();
        for (; first != last; ++first)
            *out++ = *first;
        size_ = static_cast<std::uint32_t>(count);
    }
    // Removes the item at `position`, keeping the order of the rest.
    iterator erase(iterator position) {
        assert(position >= begin() && position < end() && "an item of the list");
        // Erasing index 1 of 4 items moves 4 - 1 - 1 = 2 items down.
        std::memmove(position, position + 1, static_cast<std::size_t>(end() - position - 1) * sizeof(T));
        --size_;
        return position;
    }
    void clear() { size_ = 0; }

    bool operator==(const SmallList& other) const { return Equal(other.begin(), other.size()); }
    bool operator!=(const SmallList& other) const { return !(*this == other); }
    bool operator==(const std::vector<T>& other) const { return Equal(other.data(), other.size()); }
    bool operator!=(const std::vector<T>& other) const { return !(*this == other); }

private:
    bool IsInline() const { return capacity_ == 1; }
    bool Equal(const T* items, std::size_t count) const {
        if (count != size_)
            return false;
        const T* mine = data();
        for (std::size_t k = 0; k < count; ++k)
            if (!(mine[k] == items[k]))
                return false;
        return true;
    }
    void Grow(std::size_t capacity) {
        assert(capacity <= UINT32_MAX && "a list's size fits in 32 bits");
        T* items = std::allocator<T>().allocate(capacity);
        // Copied before many_ is set, since many_ shares its bytes with one_; size_ stays as it
        // was.
        std::memcpy(static_cast<void*>(items), data(), size_ * sizeof(T));
        Release();
        many_ = items;
        capacity_ = static_cast<std::uint32_t>(capacity);
    }
    void Release() {
        if (!IsInline())
            std::allocator<T>().deallocate(many_, capacity_);
        // Back to inline, so a freed block is not reached again.
        capacity_ = 1;
    }

    union {
        T one_;
        T* many_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};
