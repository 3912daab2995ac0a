#pragma once
// The local names of one generated unit in one table: the names taken in the
// unit, compared as the output language compares identifiers; the name that
// each source object was given; and which names are declared. A unit may name
// every variable of a large source, so each name's text is stored once and
// both lookups are open-addressed indexes into one array of records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basic/CompactTables.h"

class UnitNames {
public:
    // Fortran does not tell "total" from "Total"; C does. Set before the
    // first name.
    void SetIgnoreCase(bool ignoreCase);
    bool IgnoresCase() const { return ignoreCase_; }

    // Takes the name; false when it, or a name the language does not tell
    // from it, is taken already.
    bool Take(std::string_view name);
    bool IsTaken(std::string_view name) const { return FindTaken(name, Hash(name)) != kNone; }
    // Starts reading the index where the name is looked up: a large unit's
    // index outgrows the caches, and names asked for together then wait for
    // memory once, not once each.
    void Prefetch(std::string_view name) const {
        if (!byName_.empty())
            __builtin_prefetch(&byName_[Hash(name) & (byName_.size() - 1)]);
    }

    // The name given to the owner (any address but null); false when none.
    bool FindOwned(const void* owner, std::string_view& name) const;
    // Gives the owner the name, taken or not, in place of one it had.
    void SetOwned(const void* owner, std::string_view name);

    // Room for `names` taken names and `owners` owned ones in all before the
    // indexes grow.
    void Reserve(size_t names, size_t owners);
    // The names taken.
    size_t Size() const { return taken_; }

    // Marks the name, as written, declared; false when it was already.
    bool MarkDeclared(std::string_view name);
    bool IsDeclared(std::string_view name) const;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Record {
        const void* owner = nullptr;
        uint32_t offset = 0;
        // Of the name as the language compares it.
        uint32_t hash : 31;
        uint32_t declared : 1;
        Record(uint32_t o, uint32_t h) : offset(o), hash(h), declared(0) {}
    };

    uint32_t Hash(std::string_view name) const;
    bool SameName(std::string_view a, std::string_view b) const;
    std::string_view Text(const Record& record) const { return texts_.Get(record.offset); }
    // The indexes keep what a probe compares beside the record number, so
    // that a probe reads a record only for the entry it is after: a unit's
    // records outgrow the caches, and a probe passes several slots.
    struct NameSlot {
        // Record number + 1, 0 for an empty slot.
        uint32_t entry = 0;
        uint32_t hash = 0;
    };
    struct OwnerSlot {
        const void* owner = nullptr;
        uint32_t entry = 0;
        // Of the owned record's text.
        uint32_t offset = 0;
    };

    static bool IsUsedName(const NameSlot& slot) { return slot.entry != 0; }
    static uint32_t HashOfName(const NameSlot& slot) { return slot.hash; }
    static bool IsUsedOwner(const OwnerSlot& slot) { return slot.entry != 0; }
    static size_t HashOfOwner(const OwnerSlot& slot) { return compact_tables::PointerHash(slot.owner); }

    // The record of the taken name (or kNone), and the index slot where it
    // is or would go.
    uint32_t FindTaken(std::string_view name, uint32_t hash) const;
    size_t TakenSlot(std::string_view name, uint32_t hash) const;
    size_t OwnerSlotOf(const void* owner) const;
    void GrowTaken();
    void GrowOwners();
    // A record that no index refers to yet.
    uint32_t NewRecord(std::string_view name, uint32_t hash);

    bool ignoreCase_ = false;
    PackedStrings texts_;
    std::vector<Record> records_;
    std::vector<NameSlot> byName_;
    std::vector<OwnerSlot> byOwner_;
    size_t taken_ = 0;
    size_t owners_ = 0;
    // Declared names that are not taken as written (rare): a name the unit
    // never took, or one in another case than the taken one.
    StringSet otherDeclared_;
};

// Names are only ever taken, so the suffixes below the last one a base was
// given stay taken: the hints keep, per base that needed a suffix, the next
// one to try, and a base asked for again and again does not probe its taken
// suffixes anew. NextUniqueName answers the first name of nameOf(base, 0),
// nameOf(base, 1), ... that is not taken; the caller takes it, or `taken`
// takes each name it finds free.
using UniqueNameHints = std::unordered_map<std::string, int>;
template <typename NameOf, typename Taken>
std::string NextUniqueName(UniqueNameHints& hints, const std::string& base, const NameOf& nameOf, const Taken& taken) {
    const auto hint = hints.find(base);
    int k = hint != hints.end() ? hint->second : 0;
    std::string name = nameOf(base, k);
    while (taken(name))
        name = nameOf(base, ++k);
    if (k > 0)
        hints[base] = k + 1;
    return name;
}
