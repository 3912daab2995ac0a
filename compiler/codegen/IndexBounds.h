#pragma once
// The bounds of one index as generated code needs them: numbers for bounds
// known at compile time, program text for the others, and the shift of an
// index use i+k.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IndexBounds {
public:
    // Set by the filler from the index; it then stores 99999 as the upper number.
    bool openUpper = false;
    int32_t lower = 0;
    int32_t upper = 0;
    // Bound texts with the shift applied; empty when the number holds.
    std::string lowerText;
    std::string upperText;
    std::string indexName;
    // The offset k of an index use i+k; the numbers are the index's bounds minus k.
    int32_t shift = 0;
    // Bound texts without the shift.
    std::string lowerBaseText;
    std::string upperBaseText;

    void SetLower(int32_t value) { lower = value; }
    void SetUpper(int32_t value) { upper = value; }
    // A symbolic bound also sets its number to 1; a filler that needs another
    // number sets it afterwards.
    void SetLowerText(const std::string& text);
    void SetUpperText(const std::string& text);
    void SetName(const std::string& name) { indexName = name; }
    void SetShift(int32_t value) { shift = value; }
    void SetLowerBaseText(const std::string& text) { lowerBaseText = text; }
    void SetUpperBaseText(const std::string& text) { upperBaseText = text; }

    int64_t GetCount() const { return int64_t{upper} - lower + 1; }
    // The count when both bounds are numbers, else 0.
    int64_t GetConstantCount() const;
    // The bound's text, or its number in decimal when there is no text.
    std::string GetLowerText() const;
    std::string GetUpperText() const;
    // The bound's text without the shift, or the number plus the shift.
    std::string GetLowerBaseText() const;
    std::string GetUpperBaseText() const;
};

bool operator==(const IndexBounds& left, const IndexBounds& right);
inline bool operator!=(const IndexBounds& left, const IndexBounds& right) { return !(left == right); }

// One entry per dimension or loop level.
using BoundsList = std::vector<IndexBounds>;

// Hashes over every field, for sets of equal bounds.
struct IndexBoundsHash {
    size_t operator()(const IndexBounds& bounds) const;
};
struct BoundsListHash {
    size_t operator()(const BoundsList& list) const;
};
