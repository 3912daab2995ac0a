#include "model/Identifier.h"

const std::string& IdentifierRef::GetNameOrEmpty() const {
    static const std::string kEmpty;
    return entry_ ? entry_->name : kEmpty;
}

IdentifierEntry* IdentifierMap::Find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.get();
}

IdentifierEntry* IdentifierMap::FindOrCreate(const std::string& name) {
    std::unique_ptr<IdentifierEntry>& slot = entries_[name];
    if (!slot)
        slot = std::make_unique<IdentifierEntry>(name);
    return slot.get();
}

IdentifierEntry* IdentifierMap::First() {
    cursor_ = entries_.begin();
    return cursor_ == entries_.end() ? nullptr : cursor_->second.get();
}

IdentifierEntry* IdentifierMap::Next() {
    if (cursor_ == entries_.end())
        return nullptr;
    ++cursor_;
    return cursor_ == entries_.end() ? nullptr : cursor_->second.get();
}
