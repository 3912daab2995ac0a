/*
 * Keeps the names of a scope as arena blocks and finds them through a hash table of handles with
 * linear probing. Entries are not removed singly, so an empty slot ends a search. First copies the
 * entries into a sorted list that Next steps through, and FindOrCreate adds new names to that list
 * while a walk is under way. The map has one cursor, so a second First abandons the walk before
 * it.
 */
#include "model/Identifier.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

// The name need not be NUL-terminated. With 8-byte pointers the text starts at byte 20, so "abc"
// takes 20 + 3 + 1 = 24 bytes.
IdentifierEntry* IdentifierEntry::Create(model_arena::Arena& arena, std::string_view name) {
    static_assert(offsetof(IdentifierEntry, nameLength) + sizeof(std::uint32_t) == kTextOffset,
                  "the name follows the last field");
    assert(name.size() < std::numeric_limits<std::uint32_t>::max() && "a name's length fits its field");
    void* block = arena.Allocate(BlockSize(name.size()));
    auto* entry = new (block) IdentifierEntry();
    entry->nameLength = static_cast<std::uint32_t>(name.size());
    char* text = static_cast<char*>(block) + kTextOffset;
    // Copied after construction, because the text can start in the struct's tail padding, which
    // value-initialization may clear.
    std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    return entry;
}

// The block's size is worked out again from nameLength, which therefore must not change after
// Create.
void IdentifierEntry::Destroy(IdentifierEntry* entry) { model_arena::Release(entry, BlockSize(entry->nameLength)); }

namespace {

bool NameBefore(const IdentifierEntry* a, const IdentifierEntry* b) { return a->Name() < b->Name(); }

IdentifierEntry* EntryOf(std::uint32_t handle) { return static_cast<IdentifierEntry*>(model_arena::Resolve(handle)); }

}  // namespace

IdentifierMap::~IdentifierMap() {
    for (std::uint32_t handle : index_)
        if (handle)
            IdentifierEntry::Destroy(EntryOf(handle));
}

// The mask replaces a remainder only because the size is a power of two. The index must not be
// empty here: Find tests for that, and FindOrCreate grows it first.
size_t IdentifierMap::SlotOf(std::string_view name) const {
    return std::hash<std::string_view>()(name) & (index_.size() - 1);
}

void IdentifierMap::GrowIndex() {
    std::vector<std::uint32_t> old = std::move(index_);
    index_.assign(old.empty() ? 16 : old.size() * 2, 0);
    // Handles are placed anew, since a name's slot depends on the table's size.
    for (std::uint32_t handle : old) {
        if (!handle)
            continue;
        size_t slot = SlotOf(EntryOf(handle)->Name());
        while (index_[slot])
            slot = (slot + 1) & (index_.size() - 1);
        index_[slot] = handle;
    }
}

IdentifierEntry* IdentifierMap::Find(std::string_view name) const {
    if (index_.empty())
        return nullptr;
    for (size_t slot = SlotOf(name); index_[slot]; slot = (slot + 1) & (index_.size() - 1)) {
        IdentifierEntry* entry = EntryOf(index_[slot]);
        if (entry->Name() == name)
            return entry;
    }
    return nullptr;
}

IdentifierEntry* IdentifierMap::FindOrCreate(std::string_view name) {
    if (IdentifierEntry* entry = Find(name))
        return entry;
    // Sixteen slots hold eight names; the ninth gives 18 > 16 and doubles the table. The free half
    // is what ends the probing loops.
    if ((size_ + 1) * 2 > index_.size())
        GrowIndex();
    IdentifierEntry* entry = IdentifierEntry::Create(model_arena::ArenaOf(this), name);
    size_t slot = SlotOf(name);
    while (index_[slot])
        slot = (slot + 1) & (index_.size() - 1);
    index_[slot] = model_arena::HandleOf(entry);
    ++size_;
    // A walk under way meets the new name when it sorts after the cursor.
    if (cursor_ < walk_.size() && NameBefore(walk_[cursor_], entry))
        walk_.insert(
            std::lower_bound(walk_.begin() + static_cast<std::ptrdiff_t>(cursor_) + 1, walk_.end(), entry, NameBefore),
            entry);
    return entry;
}

IdentifierEntry* IdentifierMap::First() {
    walk_.clear();
    walk_.reserve(size_);
    for (std::uint32_t handle : index_)
        if (handle)
            walk_.push_back(EntryOf(handle));
    std::sort(walk_.begin(), walk_.end(), NameBefore);
    cursor_ = 0;
    return walk_.empty() ? nullptr : walk_.front();
}

// After the last entry the list is freed, and further calls return null until First is called
// again.
IdentifierEntry* IdentifierMap::Next() {
    if (cursor_ >= walk_.size())
        return nullptr;
    ++cursor_;
    if (cursor_ < walk_.size())
        return walk_[cursor_];
    // The walk is over: its list is not needed any more.
    walk_.clear();
    walk_.shrink_to_fit();
    cursor_ = 0;
    return nullptr;
}
