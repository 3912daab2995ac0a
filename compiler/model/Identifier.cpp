#include "model/Identifier.h"

#include <algorithm>
#include <functional>

const std::string& IdentifierRef::GetNameOrEmpty() const {
    static const std::string kEmpty;
    return entry_ ? entry_->name : kEmpty;
}

namespace {

bool NameBefore(const IdentifierEntry* a, const IdentifierEntry* b) { return a->name < b->name; }

}  // namespace

size_t IdentifierMap::SlotOf(std::string_view name) const {
    return std::hash<std::string_view>()(name) & (index_.size() - 1);
}

void IdentifierMap::GrowIndex() {
    std::vector<IdentifierEntry*> old = std::move(index_);
    index_.assign(old.empty() ? 16 : old.size() * 2, nullptr);
    for (IdentifierEntry* entry : old) {
        if (!entry)
            continue;
        size_t slot = SlotOf(entry->name);
        while (index_[slot])
            slot = (slot + 1) & (index_.size() - 1);
        index_[slot] = entry;
    }
}

IdentifierEntry* IdentifierMap::Find(const std::string& name) const {
    if (index_.empty())
        return nullptr;
    for (size_t slot = SlotOf(name); index_[slot]; slot = (slot + 1) & (index_.size() - 1))
        if (index_[slot]->name == name)
            return index_[slot];
    return nullptr;
}

IdentifierEntry* IdentifierMap::FindOrCreate(const std::string& name) {
    if (IdentifierEntry* entry = Find(name))
        return entry;
    if ((entries_.size() + 1) * 2 > index_.size())
        GrowIndex();
    IdentifierEntry* entry = &entries_.emplace_back(name);
    size_t slot = SlotOf(name);
    while (index_[slot])
        slot = (slot + 1) & (index_.size() - 1);
    index_[slot] = entry;
    // A walk under way meets the new name when it sorts after the cursor.
    if (cursor_ < walk_.size() && NameBefore(walk_[cursor_], entry))
        walk_.insert(
            std::lower_bound(walk_.begin() + static_cast<std::ptrdiff_t>(cursor_) + 1, walk_.end(), entry, NameBefore),
            entry);
    return entry;
}

IdentifierEntry* IdentifierMap::First() {
    walk_.clear();
    walk_.reserve(entries_.size());
    for (IdentifierEntry& entry : entries_)
        walk_.push_back(&entry);
    std::sort(walk_.begin(), walk_.end(), NameBefore);
    cursor_ = 0;
    return walk_.empty() ? nullptr : walk_.front();
}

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
