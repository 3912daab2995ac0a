#pragma once
// Per-scope name tables: each name of a scope has one entry; named objects
// and formula nodes refer to entries, never own them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ModelArena.h"

class CVelixObject;

// One name of a scope. A large source has one entry per declared name, so
// the entry lives in the model's arena with its name right behind its
// fields, NUL-terminated: one block, no separate string.
struct IdentifierEntry {
    // What the name denotes in its scope; set by the declaration checks.
    CVelixObject* declaration = nullptr;
    // The first object that took this name in the scope.
    CVelixObject* firstObject = nullptr;

    std::string_view Name() const { return {Text(), nameLength}; }
    const char* Text() const { return reinterpret_cast<const char*>(this) + kTextOffset; }

    // A new entry of the name in the arena, and its release.
    static IdentifierEntry* Create(model_arena::Arena& arena, std::string_view name);
    static void Destroy(IdentifierEntry* entry);

    // The name's length; its bytes follow this field.
    std::uint32_t nameLength = 0;

private:
    IdentifierEntry() = default;
    static std::size_t BlockSize(std::size_t length) { return kTextOffset + length + 1; }
    static constexpr std::size_t kTextOffset = sizeof(CVelixObject*) * 2 + sizeof(std::uint32_t);
};

// The reference from a named object to its entry: the entry's arena handle,
// half the size of a pointer.
class IdentifierRef {
public:
    IdentifierRef() = default;
    explicit IdentifierRef(IdentifierEntry* entry) : handle_(model_arena::HandleOf(entry)) {}

    IdentifierEntry* GetEntry() const { return static_cast<IdentifierEntry*>(model_arena::Resolve(handle_)); }
    void SetEntry(IdentifierEntry* entry) { handle_ = model_arena::HandleOf(entry); }
    bool IsSet() const { return handle_ != 0; }

    // The entry's name, or null when there is no entry.
    const char* GetName() const { return handle_ ? GetEntry()->Text() : nullptr; }
    // The entry's name, or an empty text, where a name is printed or compared.
    std::string GetNameOrEmpty() const { return handle_ ? std::string(GetEntry()->Name()) : std::string(); }
    // The entry's declaration, or null.
    CVelixObject* GetObject() const { return handle_ ? GetEntry()->declaration : nullptr; }
    bool NameEquals(std::string_view text) const { return handle_ && GetEntry()->Name() == text; }

private:
    std::uint32_t handle_ = 0;
};

// Names of one scope, found through a hash table, with a cursor for walking
// every entry in byte-wise, case-sensitive order of the names.
class IdentifierMap {
public:
    IdentifierMap() = default;
    IdentifierMap(const IdentifierMap&) = delete;
    IdentifierMap& operator=(const IdentifierMap&) = delete;
    ~IdentifierMap();

    IdentifierEntry* Find(std::string_view name) const;
    IdentifierEntry* FindOrCreate(std::string_view name);

    // The walk in name order; entries created meanwhile are met when they
    // sort after the cursor.
    IdentifierEntry* First();
    IdentifierEntry* Next();

    size_t Size() const { return size_; }

private:
    // Where the name's search in the index starts.
    size_t SlotOf(std::string_view name) const;
    void GrowIndex();

    // The entries by name: an open hash table of arena handles, at most
    // half full, of a power-of-two size. It holds the only list of the
    // entries.
    std::vector<std::uint32_t> index_;
    size_t size_ = 0;
    // The walk: the entries in name order when it began, and its position.
    std::vector<IdentifierEntry*> walk_;
    size_t cursor_ = 0;
};
