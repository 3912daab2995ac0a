#pragma once
#include <cstddef>
#include <iterator>

// A forward iterator over the values that Read decodes at the positions of a
// stored sequence. It holds the storage, not the view it was taken from, so
// it stays valid when a view made for one loop is gone.
template <class Storage, class Value, Value (*Read)(const Storage*, std::size_t)>
class DecodingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    DecodingIterator() = default;
    DecodingIterator(const Storage* storage, std::size_t at) : storage_(storage), at_(at) {}
    Value operator*() const { return Read(storage_, at_); }
    DecodingIterator& operator++() {
        ++at_;
        return *this;
    }
    DecodingIterator operator++(int) {
        DecodingIterator before = *this;
        ++at_;
        return before;
    }
    bool operator==(const DecodingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const DecodingIterator& other) const { return at_ != other.at_; }

private:
    const Storage* storage_ = nullptr;
    std::size_t at_ = 0;
};
