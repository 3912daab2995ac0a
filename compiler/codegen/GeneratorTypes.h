#pragma once
// The small value types that the code generators share with their callers.
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "codegen/IndexBounds.h"
#include "model/ReductionId.h"
#include "model/ValueType.h"

using TextList = std::vector<std::string>;

// Names in the order they were first added, each once: a directive's clause
// may gather thousands, and each addition asks the set, not the list.
class UniqueTextList {
public:
    UniqueTextList() = default;
    explicit UniqueTextList(const TextList& names) : names_(names), known_(names.begin(), names.end()) {}
    void Add(const std::string& name) {
        if (known_.insert(name).second)
            names_.push_back(name);
    }
    const TextList& Names() const { return names_; }

private:
    TextList names_;
    std::unordered_set<std::string> known_;
};

// One reduction clause of a work-shared loop.
struct OpenMPReduction {
    std::string variable;
    ReductionId kind = kReductionSum;
    bool operator==(const OpenMPReduction& other) const { return variable == other.variable && kind == other.kind; }
};
using OpenMPReductions = std::vector<OpenMPReduction>;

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
// the entries are packed one after another in one buffer: type, storage kind
// and the declarator's length as variable-length numbers, then the text.
class DeclarationList {
public:
    void Add(TypeCode type, std::string_view declarator, StorageKind kind) {
        assert(type >= 0 && kind >= 0 && "codes are small non-negative numbers");
        AppendNumber(static_cast<size_t>(type));
        AppendNumber(static_cast<size_t>(kind));
        AppendNumber(declarator.size());
        bytes_.append(declarator);
    }
    // Visits type, storage kind and declarator of each entry in order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        Walk([&visit](TypeCode type, StorageKind kind, std::string_view declarator) {
            visit(type, kind, declarator);
            return false;
        });
    }
    // Whether the predicate holds for the type and declarator of an entry.
    template <class Predicate>
    bool AnyOf(Predicate&& predicate) const {
        return Walk([&predicate](TypeCode type, StorageKind, std::string_view declarator) {
            return predicate(type, declarator);
        });
    }
    bool IsEmpty() const { return bytes_.empty(); }
    void Clear() { std::string().swap(bytes_); }

private:
    // Visits the entries in order until the visitor answers true.
    template <class Visit>
    bool Walk(Visit&& visit) const {
        for (size_t at = 0; at < bytes_.size();) {
            const auto type = static_cast<TypeCode>(ReadNumber(at));
            const auto kind = static_cast<StorageKind>(ReadNumber(at));
            const size_t length = ReadNumber(at);
            if (visit(type, kind, std::string_view(bytes_).substr(at, length)))
                return true;
            at += length;
        }
        return false;
    }
    void AppendNumber(size_t number) {
        for (; number >= 0x80; number >>= 7)
            bytes_.push_back(static_cast<char>(0x80 | (number & 0x7f)));
        bytes_.push_back(static_cast<char>(number));
    }
    size_t ReadNumber(size_t& at) const {
        size_t number = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(bytes_[at++]);
            number |= size_t{byte & 0x7fu} << shift;
            if (byte < 0x80)
                return number;
        }
    }

    std::string bytes_;
};

// One argument of an external part or function.
struct ArrayDescriptor {
    bool isResult = false;
    bool isDeviceArray = false;
    TypeCode type = kTypeCodeReal;
    // One entry per dimension with more than one point.
    BoundsList bounds;
    // An array with an extent known at run time, passed as a flat pointer
    // (its bounds are left out).
    bool flat = false;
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
