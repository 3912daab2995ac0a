#pragma once
// The small value types that the code generators share with their callers.
#include <cstdint>
#include <string>
#include <vector>

#include "codegen/IndexBounds.h"

using TextList = std::vector<std::string>;

// The generators' type numbering. Other values may reach a generator and are
// written as an unsupported type.
enum TypeCode : int32_t {
    kTypeReal = 1,
    kTypeInteger = 2,
    kTypeDouble = 3,
    kTypeLogical = 4,
    kTypeCharacter = 5,
    kTypeVoid = 6,
    kTypeFile = 7,
    kTypeMPIStatus = 8,
    kTypeMPIRequest = 9,
    kTypeMPIComm = 10,
};

// How a generated local is stored.
enum StorageKind : int32_t {
    kStorageChosen = 0,   // the declaring emitter chooses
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
    TypeCode type = kTypeReal;
    std::string declarator;
    StorageKind kind = kStorageChosen;
};

// One argument of an external part or function.
struct ArrayDescriptor {
    bool isResult = false;
    bool isDeviceArray = false;
    TypeCode type = kTypeReal;
    // One entry per dimension with more than one point.
    BoundsList bounds;
};

// Relation and logical operator codes of the formula model, as the generators
// write them; kRelationNone makes the left text the whole condition.
enum RelationCode : int32_t {
    kRelationEqual = 6,
    kRelationNotEqual = 7,
    kRelationGreater = 8,
    kRelationLess = 9,
    kRelationGreaterEqual = 10,
    kRelationLessEqual = 11,
    kRelationAnd = 12,
    kRelationOr = 13,
    kRelationNot = 14,
    kRelationNone = 16,
};

// Reductions of OpenMP and MPI.
enum ReductionKind : int32_t {
    kReductionSum = 0,
    kReductionProduct = 1,
    kReductionMinimum = 2,
    kReductionMaximum = 3,
};

// One storage slot shared by temporary arrays whose lifetimes do not overlap.
struct TempArraySlot {
    struct Array {
        TypeCode type = kTypeReal;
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
