#pragma once
// The small value types that the code generators share with their callers.
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basic/CompactTables.h"
#include "codegen/IndexBounds.h"
#include "model/ValueType.h"

using TextList = std::vector<std::string>;

// How a generated local is stored.
enum StorageKind : int32_t {
    kStorageChosen = 0,  // the declaring emitter chooses
    kStorageStatic = 1,
    kStoragePointer = 2,
    kStoragePlain = 3,
    kStorageDevice = 4,
    kStorageKernel = 5,
    kStorageShared = 6,
};

// The state of the program unit head being written.
enum UnitHeadState : int32_t {
    kNoUnit = 0,
    kHeadWithoutParameter = 1,
    kHeadWithParameter = 2,
    kBodyOpen = 3,
};

// The local declarations waiting for the end of their unit, in the order
// declared. A unit may declare a name for every variable of the source, so
// the declarators are packed in one buffer.
class DeclarationList {
public:
    void Add(TypeCode type, std::string_view declarator, StorageKind kind) {
        assert(type >= 0 && type < INT16_MAX && kind >= 0 && kind < INT16_MAX && "codes fit the packed entry");
        entries_.push_back(Entry{texts_.Add(declarator), static_cast<int16_t>(type), static_cast<int16_t>(kind)});
    }
    // Visits type, storage kind and declarator of each entry in order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (const Entry& entry : entries_)
            visit(static_cast<TypeCode>(entry.type), static_cast<StorageKind>(entry.kind), texts_.Get(entry.offset));
    }
    template <class Predicate>
    bool AnyOf(Predicate&& predicate) const {
        for (const Entry& entry : entries_) {
            if (predicate(static_cast<TypeCode>(entry.type), texts_.Get(entry.offset)))
                return true;
        }
        return false;
    }
    bool IsEmpty() const { return entries_.empty(); }
    void Clear() {
        std::vector<Entry>().swap(entries_);
        texts_.Clear();
    }

private:
    struct Entry {
        uint32_t offset = 0;
        int16_t type = 0;
        int16_t kind = 0;
    };
    std::vector<Entry> entries_;
    PackedStrings texts_;
};

// One argument of an external part or function.
struct ArrayDescriptor {
    bool isResult = false;
    bool isDeviceArray = false;
    TypeCode type = kTypeCodeReal;
    // One entry per dimension with more than one point.
    BoundsList bounds;
};

// Relations are the operator codes of the formula model (FormulaOperatorCode);
// this one more code makes the left text of a condition the whole condition.
constexpr int32_t kRelationNone = 16;

// One storage slot shared by temporary arrays whose lifetimes do not overlap.
struct TempArraySlot {
    struct Array {
        TypeCode type = kTypeCodeReal;
        std::string name;
        BoundsList bounds;
        // The points times 8 for DOUBLE and 4 otherwise; saturates instead of
        // overflowing for absurd bounds.
        uint64_t ByteSize() const;
    };

    bool inUse = false;
    // Every array that used the slot, in order.
    std::vector<Array> arrays;

    // The array with the greatest byte size, the first of equal ones.
    const Array& Largest() const;
};
