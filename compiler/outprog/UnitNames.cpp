/*
 * Stores names as records and reaches them through two indexes, byName_ for taken names and
 * byOwner_ for source objects. Take adds a record under its name; SetOwned links an owner to that
 * record if it can, and otherwise adds one that only byOwner_ reaches. Records are never removed,
 * so a record number stays valid.
 */
#include "outprog/UnitNames.h"

#include <cassert>
#include <cctype>
#include <functional>

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

void UnitNames::SetIgnoreCase(bool ignoreCase) {
    // Stored hashes depend on this setting, so changing it later would leave earlier names
    // unfindable. Setting the same value again is allowed.
    assert((records_.empty() || ignoreCase == ignoreCase_) && "the comparison is fixed before the first name");
    ignoreCase_ = ignoreCase;
}

uint32_t UnitNames::Hash(std::string_view name) const {
    if (!ignoreCase_)
        return static_cast<uint32_t>(std::hash<std::string_view>()(name)) & 0x7fffffffu;
    // Names that SameName holds equal must hash alike, so the hash is taken over the lowered text.
    // The mask keeps 31 bits, the width of Record::hash.
    std::string lower(name);
    for (char& c : lower)
        c = Lower(c);
    return static_cast<uint32_t>(std::hash<std::string_view>()(lower)) & 0x7fffffffu;
}

bool UnitNames::SameName(std::string_view a, std::string_view b) const {
    if (!ignoreCase_ || a.size() != b.size())
        return a == b;
    for (size_t k = 0; k < a.size(); ++k) {
        if (Lower(a[k]) != Lower(b[k]))
            return false;
    }
    return true;
}

size_t UnitNames::TakenSlot(std::string_view name, uint32_t hash) const {
    return compact_tables::Probe(byName_, hash, [&](const NameSlot& slot) {
        // The cheap hash test comes first, so texts are compared only when the hashes agree.
        return !slot.entry || (slot.hash == hash && SameName(Text(records_[slot.entry - 1]), name));
    });
}

uint32_t UnitNames::FindTaken(std::string_view name, uint32_t hash) const {
    if (byName_.empty())
        return kNone;
    const uint32_t entry = byName_[TakenSlot(name, hash)].entry;
    return entry ? entry - 1 : kNone;
}

size_t UnitNames::OwnerSlotOf(const void* owner) const {
    return compact_tables::Probe(byOwner_, compact_tables::PointerHash(owner),
                                 [owner](const OwnerSlot& slot) { return !slot.entry || slot.owner == owner; });
}

void UnitNames::GrowTaken() { compact_tables::GrowSlots(byName_, IsUsedName, HashOfName); }

void UnitNames::GrowOwners() { compact_tables::GrowSlots(byOwner_, IsUsedOwner, HashOfOwner); }

void UnitNames::Reserve(size_t names, size_t owners) {
    compact_tables::ReserveSlots(byName_, names, IsUsedName, HashOfName);
    compact_tables::ReserveSlots(byOwner_, owners, IsUsedOwner, HashOfOwner);
    // An owned name is mostly one the unit took, whose record it shares.
    records_.reserve(names);
}

uint32_t UnitNames::NewRecord(std::string_view name, uint32_t hash) {
    assert(records_.size() < kNone - 1 && "record numbers fit the indexes");
    records_.emplace_back(texts_.Add(name), hash);
    return static_cast<uint32_t>(records_.size() - 1);
}

bool UnitNames::Take(std::string_view name) {
    // Growing moves entries to other slots, so it comes before the slot is looked up.
    if (compact_tables::NeedsGrowth(taken_, byName_.size()))
        GrowTaken();
    const uint32_t hash = Hash(name);
    const size_t slot = TakenSlot(name, hash);
    if (byName_[slot].entry)
        return false;
    byName_[slot] = NameSlot{NewRecord(name, hash) + 1, hash};
    ++taken_;
    return true;
}

bool UnitNames::FindOwned(const void* owner, std::string_view& name) const {
    if (byOwner_.empty())
        return false;
    const OwnerSlot& slot = byOwner_[OwnerSlotOf(owner)];
    if (!slot.entry)
        return false;
    name = texts_.Get(slot.offset);
    return true;
}

void UnitNames::SetOwned(const void* owner, std::string_view name) {
    assert(owner && "null marks the records without an owner");
    if (compact_tables::NeedsGrowth(owners_, byOwner_.size()))
        GrowOwners();
    const size_t ownerSlot = OwnerSlotOf(owner);
    if (const uint32_t previous = byOwner_[ownerSlot].entry) {
        if (Text(records_[previous - 1]) == name)
            return;
        // The old record loses its owner but stays in the table, so a name that was taken remains
        // taken.
        records_[previous - 1].owner = nullptr;
    } else {
        ++owners_;
    }
    // The taken record of the name as written, when no other owner has it;
    // else a record of its own that only the owner index reaches.
    const uint32_t hash = Hash(name);
    uint32_t record = FindTaken(name, hash);
    // With case ignored, an owner named "Total" finds the taken "total"; the spellings differ, so
    // it gets its own record and keeps its capital.
    if (record == kNone || records_[record].owner || Text(records_[record]) != name)
        record = NewRecord(name, hash);
    records_[record].owner = owner;
    byOwner_[ownerSlot] = OwnerSlot{owner, record + 1, records_[record].offset};
}

bool UnitNames::MarkDeclared(std::string_view name) {
    // A name declared before it was taken stays in this set, so the set is asked before the
    // records.
    if (otherDeclared_.Contains(name))
        return false;
    const uint32_t record = FindTaken(name, Hash(name));
    if (record == kNone || Text(records_[record]) != name)
        return otherDeclared_.Insert(name);
    if (records_[record].declared)
        return false;
    records_[record].declared = 1;
    return true;
}

bool UnitNames::IsDeclared(std::string_view name) const {
    if (otherDeclared_.Contains(name))
        return true;
    const uint32_t record = FindTaken(name, Hash(name));
    return record != kNone && records_[record].declared && Text(records_[record]) == name;
}
