#pragma once
// Lookup by number in the resource tables, which list their entries in
// rising order of number.
#include <algorithm>
#include <cstddef>
#include <iterator>

// The entry numbered `id`, or null when the table has none.
template <typename Resource, std::size_t n>
const Resource* FindById(const Resource (&table)[n], int id) {
    const Resource* found = std::lower_bound(std::begin(table), std::end(table), id,
                                             [](const Resource& entry, int wanted) { return entry.id < wanted; });
    return found != std::end(table) && found->id == id ? found : nullptr;
}
