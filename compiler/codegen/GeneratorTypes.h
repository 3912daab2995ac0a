#pragma once
// The small value types that the code generators share with their callers.
#include <cstdint>
#include <string>
#include <vector>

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

// One local declaration waiting for the end of its unit.
struct DeclaredName {
    TypeCode type = kTypeCodeReal;
    std::string declarator;
    StorageKind kind = kStorageChosen;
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
