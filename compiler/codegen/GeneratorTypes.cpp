/*
 * Computes the byte sizes of temporary arrays and picks the largest one that used a slot.
 */
#include "codegen/GeneratorTypes.h"

#include <cassert>
#include <limits>

uint64_t TempArraySlot::Array::ByteSize() const {
    uint64_t size = type == kTypeCodeDouble ? 8 : 4;
    for (const IndexBounds& dimension : bounds) {
        const int64_t count = dimension.GetCount();
        // An empty or reversed range counts as 0 points; converted directly, a negative count
        // would become a huge unsigned one.
        const uint64_t points = count > 0 ? static_cast<uint64_t>(count) : 0;
        if (__builtin_mul_overflow(size, points, &size))
            return std::numeric_limits<uint64_t>::max();
    }
    return size;
}

const TempArraySlot::Array& TempArraySlot::Largest() const {
    assert(!arrays.empty() && "a slot is created with its first array");
    // The strict comparison keeps the first of equal arrays, including those whose sizes
    // saturated.
    const Array* largest = &arrays.front();
    for (const Array& array : arrays)
        if (array.ByteSize() > largest->ByteSize())
            largest = &array;
    return *largest;
}
