#include "model/Identifier.h"

#include <algorithm>

const std::string& IdentifierRef::GetNameOrEmpty() const {
    static const std::string kEmpty;
    return entry_ ? entry_->name : kEmpty;
}

namespace {

bool NameBefore(const IdentifierEntry* a, const IdentifierEntry* b) { return a->name < b->name; }

}  // namespace

IdentifierEntry* IdentifierMap::Find(const std::string& name) const {
    auto it = index_.find(std::string_view(name));
    return it == index_.end() ? nullptr : it->second;
}

IdentifierEntry* IdentifierMap::FindOrCreate(const std::string& name) {
    if (IdentifierEntry* entry = Find(name))
        return entry;
    IdentifierEntry* entry = &entries_.emplace_back(name);
    index_.emplace(std::string_view(entry->name), entry);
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
