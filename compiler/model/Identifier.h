#pragma once
// Per-scope name tables: each name of a scope has one entry; named objects
// and formula nodes refer to entries, never own them.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class CVelixObject;

struct IdentifierEntry {
    explicit IdentifierEntry(std::string entryName) : name(std::move(entryName)) {}

    std::string name;
    // What the name denotes in its scope; set by the declaration checks.
    CVelixObject* declaration = nullptr;
    // The first object that took this name in the scope.
    CVelixObject* firstObject = nullptr;
};

// The reference from a named object to its entry.
class IdentifierRef {
public:
    IdentifierRef() = default;
    explicit IdentifierRef(IdentifierEntry* entry) : entry_(entry) {}

    IdentifierEntry* GetEntry() const { return entry_; }
    void SetEntry(IdentifierEntry* entry) { entry_ = entry; }
    bool IsSet() const { return entry_ != nullptr; }

    // The entry's name, or null when there is no entry.
    const char* GetName() const { return entry_ ? entry_->name.c_str() : nullptr; }
    // The entry's name, or an empty text, where a name is printed or compared.
    const std::string& GetNameOrEmpty() const;
    // The entry's declaration, or null.
    CVelixObject* GetObject() const { return entry_ ? entry_->declaration : nullptr; }
    bool NameEquals(const std::string& text) const { return entry_ && entry_->name == text; }

private:
    IdentifierEntry* entry_ = nullptr;
};

// Names of one scope, found through a hash table, with a cursor for walking
// every entry in byte-wise, case-sensitive order of the names.
class IdentifierMap {
public:
    IdentifierMap() = default;
    IdentifierMap(const IdentifierMap&) = delete;
    IdentifierMap& operator=(const IdentifierMap&) = delete;

    IdentifierEntry* Find(const std::string& name) const;
    IdentifierEntry* FindOrCreate(const std::string& name);

    // The walk in name order; entries created meanwhile are met when they
    // sort after the cursor.
    IdentifierEntry* First();
    IdentifierEntry* Next();

    size_t Size() const { return entries_.size(); }

private:
    // Where the name's search in the index starts.
    size_t SlotOf(std::string_view name) const;
    void GrowIndex();

    // A deque keeps every entry in place.
    std::deque<IdentifierEntry> entries_;
    // The entries by name: an open hash table, at most half full, of a
    // power-of-two size; a node-based map would take three times the memory.
    std::vector<IdentifierEntry*> index_;
    // The walk: the entries in name order when it began, and its position.
    std::vector<IdentifierEntry*> walk_;
    size_t cursor_ = 0;
};
