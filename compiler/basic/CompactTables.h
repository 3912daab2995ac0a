#pragma once
// Sets and maps for the code generators' per-unit tables, which hold an entry
// for every variable of a unit: open addressing over flat arrays, with the
// strings of a set packed one after another, instead of a tree node and a
// string object per entry.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// Strings stored one after another in one buffer, each behind its length; a
// string is reached by the offset that Add returned, which stays valid as the
// store grows.
class PackedStrings {
public:
    uint32_t Add(std::string_view text) {
        const size_t offset = bytes_.size();
        assert(offset + text.size() + 5 < UINT32_MAX && "the offsets of the store fit 32 bits");
        for (size_t length = text.size();; length >>= 7) {
            if (length < 0x80) {
                bytes_.push_back(static_cast<char>(length));
                break;
            }
            bytes_.push_back(static_cast<char>(0x80 | (length & 0x7f)));
        }
        bytes_.append(text);
        return static_cast<uint32_t>(offset);
    }
    std::string_view Get(uint32_t offset) const {
        size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(bytes_[offset++]);
            length |= size_t{byte & 0x7fu} << shift;
            if (byte < 0x80)
                break;
        }
        return std::string_view(bytes_).substr(offset, length);
    }
    void Clear() { std::string().swap(bytes_); }

private:
    std::string bytes_;
};

namespace compact_tables {

// Linear probing stays short below three quarters full.
inline bool NeedsGrowth(size_t size, size_t capacity) { return (size + 1) * 4 > capacity * 3; }

inline size_t PointerHash(const void* key) {
    // Fibonacci hashing spreads the aligned addresses over the table.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull >> 20);
}

// The first slot from `hash` on, with linear probing, where `stop` holds:
// the slot of the key sought or the empty one where it would go. The table
// is never full, so the walk ends.
template <class Slot, class Stop>
size_t Probe(const std::vector<Slot>& slots, size_t hash, Stop stop) {
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (stop(slots[i]))
            return i;
    }
}

// The slot count (a power of two) that takes `size` entries without growing.
inline size_t CapacityFor(size_t size) {
    size_t capacity = 16;
    while (NeedsGrowth(size, capacity))
        capacity *= 2;
    return capacity;
}

// Makes a table whose slots know whether they are used and their hash
// `capacity` slots long (a power of two), and places the used ones again.
template <class Slot, class IsUsed, class HashOf>
void ResizeSlots(std::vector<Slot>& slots, size_t capacity, IsUsed isUsed, HashOf hashOf) {
    assert((capacity & (capacity - 1)) == 0 && "the slot of a hash is its low bits");
    std::vector<Slot> old(capacity);
    old.swap(slots);
    for (const Slot& slot : old) {
        if (isUsed(slot))
            slots[Probe(slots, hashOf(slot), [&](const Slot& other) { return !isUsed(other); })] = slot;
    }
}

// Doubles such a table.
template <class Slot, class IsUsed, class HashOf>
void GrowSlots(std::vector<Slot>& slots, IsUsed isUsed, HashOf hashOf) {
    ResizeSlots(slots, slots.empty() ? 16 : slots.size() * 2, isUsed, hashOf);
}

// Makes room in such a table for `size` entries at once: a table that would
// grow step by step while it fills places its entries again at each step.
template <class Slot, class IsUsed, class HashOf>
void ReserveSlots(std::vector<Slot>& slots, size_t size, IsUsed isUsed, HashOf hashOf) {
    const size_t capacity = CapacityFor(size);
    if (capacity > slots.size())
        ResizeSlots(slots, capacity, isUsed, hashOf);
}

// The slot of `key` in an open-addressed table of addresses (null marks an
// empty slot), or the empty slot where it would go.
inline size_t FindPointerSlot(const std::vector<const void*>& keys, const void* key) {
    return Probe(keys, PointerHash(key), [key](const void* slot) { return !slot || slot == key; });
}

}  // namespace compact_tables

// A set of strings: each slot holds the string's offset in the store and its
// hash, so that most probes compare no text.
class StringSet {
public:
    // false when the set has the text already.
    bool Insert(std::string_view text) {
        if (compact_tables::NeedsGrowth(size_, slots_.size()))
            Grow();
        const uint32_t hash = Hash(text);
        const size_t slot = FindSlot(text, hash);
        if (slots_[slot].used)
            return false;
        slots_[slot] = Slot{strings_.Add(text), hash, true};
        ++size_;
        return true;
    }
    bool Contains(std::string_view text) const {
        if (slots_.empty())
            return false;
        return slots_[FindSlot(text, Hash(text))].used;
    }
    size_t Size() const { return size_; }
    // Starts reading the slot where the text is looked up.
    void Prefetch(std::string_view text) const {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[Hash(text) & (slots_.size() - 1)]);
    }
    // Room for `size` texts in all before the set grows.
    void Reserve(size_t size) { compact_tables::ReserveSlots(slots_, size, IsUsed, HashOf); }

private:
    struct Slot {
        uint32_t offset = 0;
        uint32_t hash : 31;
        uint32_t used : 1;
        Slot() : hash(0), used(0) {}
        Slot(uint32_t o, uint32_t h, bool u) : offset(o), hash(h), used(u) {}
    };
    static uint32_t Hash(std::string_view text) {
        return static_cast<uint32_t>(std::hash<std::string_view>()(text)) & 0x7fffffffu;
    }
    // The slot of the text, else the empty slot where it goes.
    size_t FindSlot(std::string_view text, uint32_t hash) const {
        return compact_tables::Probe(slots_, hash, [&](const Slot& slot) {
            return !slot.used || (slot.hash == hash && strings_.Get(slot.offset) == text);
        });
    }
    static bool IsUsed(const Slot& slot) { return slot.used != 0; }
    static uint32_t HashOf(const Slot& slot) { return slot.hash; }
    void Grow() { compact_tables::GrowSlots(slots_, IsUsed, HashOf); }

    PackedStrings strings_;
    std::vector<Slot> slots_;
    size_t size_ = 0;
};

// A map from object addresses to small values, kept in two parallel arrays.
template <class Value>
class PointerMap {
public:
    const Value* Find(const void* key) const {
        if (keys_.empty())
            return nullptr;
        const size_t slot = FindSlot(key);
        return keys_[slot] ? &values_[slot] : nullptr;
    }
    // The value of the key, made by default when the key is new.
    Value& operator[](const void* key) {
        assert(key && "null marks the empty slots");
        if (compact_tables::NeedsGrowth(size_, keys_.size()))
            Grow();
        const size_t slot = FindSlot(key);
        if (!keys_[slot]) {
            keys_[slot] = key;
            values_[slot] = Value();
            ++size_;
        }
        return values_[slot];
    }
    bool Contains(const void* key) const { return Find(key) != nullptr; }
    // false when the key is there already; its value stays.
    bool Insert(const void* key, Value value) {
        const size_t before = size_;
        Value& slot = (*this)[key];
        if (size_ == before)
            return false;
        slot = value;
        return true;
    }
    // Removes the key; false when it is not there. The keys probed past its
    // slot move back into the gap where their probe passes it, so that no
    // probe stops short at the emptied slot.
    bool Erase(const void* key) {
        if (keys_.empty())
            return false;
        size_t hole = FindSlot(key);
        if (!keys_[hole])
            return false;
        const size_t mask = keys_.size() - 1;
        for (size_t next = (hole + 1) & mask; keys_[next]; next = (next + 1) & mask) {
            const size_t home = compact_tables::PointerHash(keys_[next]) & mask;
            // The gap lies on the way from the key's home slot to it.
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                keys_[hole] = keys_[next];
                values_[hole] = std::move(values_[next]);
                hole = next;
            }
        }
        keys_[hole] = nullptr;
        values_[hole] = Value();
        --size_;
        return true;
    }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    size_t FindSlot(const void* key) const { return compact_tables::FindPointerSlot(keys_, key); }
    void Grow() {
        std::vector<const void*> oldKeys(keys_.empty() ? 16 : keys_.size() * 2);
        std::vector<Value> oldValues(oldKeys.size());
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        for (size_t k = 0; k < oldKeys.size(); ++k) {
            if (!oldKeys[k])
                continue;
            const size_t slot = FindSlot(oldKeys[k]);
            keys_[slot] = oldKeys[k];
            values_[slot] = oldValues[k];
        }
    }

    std::vector<const void*> keys_;
    std::vector<Value> values_;
    size_t size_ = 0;
};

// A set of object addresses.
class PointerSet {
public:
    // false when the set has the key already.
    bool Insert(const void* key) {
        assert(key && "null marks the empty slots");
        if (compact_tables::NeedsGrowth(size_, keys_.size()))
            Grow();
        const size_t slot = FindSlot(key);
        if (keys_[slot])
            return false;
        keys_[slot] = key;
        ++size_;
        return true;
    }
    bool Contains(const void* key) const { return !keys_.empty() && keys_[FindSlot(key)]; }
    size_t Size() const { return size_; }

private:
    size_t FindSlot(const void* key) const { return compact_tables::FindPointerSlot(keys_, key); }
    void Grow() {
        std::vector<const void*> old(keys_.empty() ? 16 : keys_.size() * 2);
        old.swap(keys_);
        for (const void* key : old) {
            if (key)
                keys_[FindSlot(key)] = key;
        }
    }

    std::vector<const void*> keys_;
    size_t size_ = 0;
};

// A map from object addresses to records that stay where they are while the
// map grows, so that a caller may keep a reference across later inserts. The
// index holds the record numbers alone, with the key's hash, which most
// probes compare and growth places the slot by: eight bytes a slot keep a
// large unit's index twice as dense in the caches, the key itself is read
// from the record the caller is after anyway, and growth reads no record.
template <class Value>
class StablePointerMap {
public:
    StablePointerMap() = default;
    // The last record found is remembered by address: a copy would answer
    // with the original's records.
    StablePointerMap(const StablePointerMap&) = delete;
    StablePointerMap& operator=(const StablePointerMap&) = delete;

    Value* Find(const void* key) {
        if (key == lastKey_)
            return lastValue_;
        if (slots_.empty())
            return nullptr;
        const Slot& slot = slots_[FindSlot(key, Hash(key))];
        if (!slot.record)
            return nullptr;
        return Remember(key, records_[slot.record - 1].second);
    }
    const Value* Find(const void* key) const { return const_cast<StablePointerMap*>(this)->Find(key); }
    // The record of the key, made by default when the key is new.
    Value& operator[](const void* key) {
        assert(key && "null marks the empty slots");
        if (key == lastKey_)
            return *lastValue_;
        if (compact_tables::NeedsGrowth(records_.size(), slots_.size()))
            Grow();
        const uint32_t hash = Hash(key);
        Slot& slot = slots_[FindSlot(key, hash)];
        if (!slot.record) {
            assert(records_.size() < UINT32_MAX - 1 && "record numbers fit the index");
            records_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
            slot = Slot{static_cast<uint32_t>(records_.size()), hash};
        }
        return *Remember(key, records_[slot.record - 1].second);
    }
    size_t Size() const { return records_.size(); }
    // The keys and records in the order the keys came.
    using Records = std::deque<std::pair<const void*, Value>>;
    typename Records::iterator begin() { return records_.begin(); }
    typename Records::iterator end() { return records_.end(); }
    typename Records::const_iterator begin() const { return records_.begin(); }
    typename Records::const_iterator end() const { return records_.end(); }

private:
    struct Slot {
        // Record number + 1, 0 for an empty slot.
        uint32_t record = 0;
        uint32_t hash = 0;
    };
    // The hash's low bits pick the slot in any index of up to 2^32 slots;
    // those above tell most keys of one run of slots apart.
    static uint32_t Hash(const void* key) { return static_cast<uint32_t>(compact_tables::PointerHash(key)); }
    size_t FindSlot(const void* key, uint32_t hash) const {
        return compact_tables::Probe(slots_, hash, [&](const Slot& slot) {
            return !slot.record || (slot.hash == hash && records_[slot.record - 1].first == key);
        });
    }
    void Grow() {
        compact_tables::GrowSlots(
            slots_, [](const Slot& slot) { return slot.record != 0; }, [](const Slot& slot) { return slot.hash; });
    }

    // Callers ask for one key several times in a row, and each probe of a
    // large table misses the caches: the last record found answers first.
    // Records never move, so the pointer stays good.
    Value* Remember(const void* key, Value& value) {
        lastKey_ = key;
        lastValue_ = &value;
        return &value;
    }

    std::vector<Slot> slots_;
    Records records_;
    const void* lastKey_ = nullptr;
    Value* lastValue_ = nullptr;
};
