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
        const uint32_t entry = byName_[i];
        if (!entry)
            return i;
        const Record& record = records_[entry - 1];
        if (record.hash == hash && SameName(Text(record), name))
            return i;
    }
}

uint32_t UnitNames::FindTaken(std::string_view name, uint32_t hash) const {
    if (byName_.empty())
        return kNone;
    const uint32_t entry = byName_[TakenSlot(name, hash)];
    return entry ? entry - 1 : kNone;
}

size_t UnitNames::OwnerSlot(const void* owner) const {
    const size_t mask = byOwner_.size() - 1;
    for (size_t i = compact_tables::PointerHash(owner) & mask;; i = (i + 1) & mask) {
        const uint32_t entry = byOwner_[i];
        if (!entry || records_[entry - 1].owner == owner)
            return i;
    }
}

void UnitNames::GrowTaken() {
    std::vector<uint32_t> old(byName_.empty() ? 16 : byName_.size() * 2);
    old.swap(byName_);
    const size_t mask = byName_.size() - 1;
    for (const uint32_t entry : old) {
        if (!entry)
            continue;
        size_t i = records_[entry - 1].hash & mask;
        while (byName_[i])
            i = (i + 1) & mask;
        byName_[i] = entry;
    }
}

void UnitNames::GrowOwners() {
    std::vector<uint32_t> old(byOwner_.empty() ? 16 : byOwner_.size() * 2);
    old.swap(byOwner_);
    for (const uint32_t entry : old) {
        if (entry)
            byOwner_[OwnerSlot(records_[entry - 1].owner)] = entry;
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
    if (byName_[slot])
        return false;
    byName_[slot] = NewRecord(name, hash) + 1;
    ++taken_;
    return true;
}

bool UnitNames::FindOwned(const void* owner, std::string_view& name) const {
    if (byOwner_.empty())
        return false;
    const uint32_t entry = byOwner_[OwnerSlot(owner)];
    if (!entry)
        return false;
    name = Text(records_[entry - 1]);
    return true;
}

void UnitNames::SetOwned(const void* owner, std::string_view name) {
    assert(owner && "null marks the records without an owner");
    if (compact_tables::NeedsGrowth(owners_, byOwner_.size()))
        GrowOwners();
    const size_t ownerSlot = OwnerSlot(owner);
    if (const uint32_t previous = byOwner_[ownerSlot]) {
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
    byOwner_[ownerSlot] = record + 1;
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
