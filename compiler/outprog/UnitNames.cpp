#include "outprog/UnitNames.h"

#include <cassert>
#include <cctype>
#include <functional>

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

void UnitNames::SetIgnoreCase(bool ignoreCase) {
    assert((records_.empty() || ignoreCase == ignoreCase_) && "the comparison is fixed before the first name");
    ignoreCase_ = ignoreCase;
}

uint32_t UnitNames::Hash(std::string_view name) const {
    if (!ignoreCase_)
        return static_cast<uint32_t>(std::hash<std::string_view>()(name)) & 0x7fffffffu;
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
    const size_t mask = byName_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const NameSlot& slot = byName_[i];
        if (!slot.entry || (slot.hash == hash && SameName(Text(records_[slot.entry - 1]), name)))
            return i;
    }
}

uint32_t UnitNames::FindTaken(std::string_view name, uint32_t hash) const {
    if (byName_.empty())
        return kNone;
    const uint32_t entry = byName_[TakenSlot(name, hash)].entry;
    return entry ? entry - 1 : kNone;
}

size_t UnitNames::OwnerSlotOf(const void* owner) const {
    const size_t mask = byOwner_.size() - 1;
    for (size_t i = compact_tables::PointerHash(owner) & mask;; i = (i + 1) & mask) {
        const OwnerSlot& slot = byOwner_[i];
        if (!slot.entry || slot.owner == owner)
            return i;
    }
}

void UnitNames::GrowTaken() {
    std::vector<NameSlot> old(byName_.empty() ? 16 : byName_.size() * 2);
    old.swap(byName_);
    const size_t mask = byName_.size() - 1;
    for (const NameSlot& slot : old) {
        if (!slot.entry)
            continue;
        size_t i = slot.hash & mask;
        while (byName_[i].entry)
            i = (i + 1) & mask;
        byName_[i] = slot;
    }
}

void UnitNames::GrowOwners() {
    std::vector<OwnerSlot> old(byOwner_.empty() ? 16 : byOwner_.size() * 2);
    old.swap(byOwner_);
    for (const OwnerSlot& slot : old) {
        if (slot.entry)
            byOwner_[OwnerSlotOf(slot.owner)] = slot;
    }
}

uint32_t UnitNames::NewRecord(std::string_view name, uint32_t hash) {
    assert(records_.size() < kNone - 1 && "record numbers fit the indexes");
    records_.emplace_back(texts_.Add(name), hash);
    return static_cast<uint32_t>(records_.size() - 1);
}

bool UnitNames::Take(std::string_view name) {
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
        records_[previous - 1].owner = nullptr;
    } else {
        ++owners_;
    }
    // The taken record of the name as written, when no other owner has it;
    // else a record of its own that only the owner index reaches.
    const uint32_t hash = Hash(name);
    uint32_t record = FindTaken(name, hash);
    if (record == kNone || records_[record].owner || Text(records_[record]) != name)
        record = NewRecord(name, hash);
    records_[record].owner = owner;
    byOwner_[ownerSlot] = OwnerSlot{owner, record + 1, records_[record].offset};
}

bool UnitNames::MarkDeclared(std::string_view name) {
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
