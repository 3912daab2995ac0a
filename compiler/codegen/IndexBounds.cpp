/*
 * Keeps the numeric and textual forms of an index's bounds consistent and makes them usable as
 * hash keys. A non-empty text takes precedence over its number, both when a bound is printed and
 * when a constant count is asked for. Equality and the hashes cover the same fields, so a new
 * field that matters to equality belongs in both.
 */
#include "codegen/IndexBounds.h"

#include <cstdint>
#include <functional>

#include "model/FormulaText.h"

namespace {

// The number is 64 bits wide because a bound plus its shift can leave the int32 range; such a sum
// is printed as plain decimal.
std::string TextOrNumber(const std::string& text, int64_t number) {
    if (!text.empty())
        return text;
    // The least INTEGER has no literal of its own in either language.
    if (number >= INT32_MIN && number <= INT32_MAX)
        return IntegerConstantText(static_cast<int32_t>(number));
    return std::to_string(number);
}

}  // namespace

void IndexBounds::SetLowerText(const std::string& text) {
    lowerText = text;
    lower = 1;
}

void IndexBounds::SetUpperText(const std::string& text) {
    upperText = text;
    upper = 1;
}

// A result of 0 does not prove that a bound is symbolic: the numeric range 1..0 gives 0 too.
int64_t IndexBounds::GetConstantCount() const { return lowerText.empty() && upperText.empty() ? GetCount() : 0; }

std::string IndexBounds::GetLowerText() const { return TextOrNumber(lowerText, lower); }

std::string IndexBounds::GetUpperText() const { return TextOrNumber(upperText, upper); }

// Adding the shift undoes the subtraction in the stored number: for an index from 1 and a use i+2,
// lower is -1 and the base text is "1".
std::string IndexBounds::GetLowerBaseText() const { return TextOrNumber(lowerBaseText, int64_t{lower} + shift); }

std::string IndexBounds::GetUpperBaseText() const { return TextOrNumber(upperBaseText, int64_t{upper} + shift); }

bool operator==(const IndexBounds& left, const IndexBounds& right) {
    return left.openUpper == right.openUpper && left.lower == right.lower && left.upper == right.upper &&
           left.shift == right.shift && left.lowerText == right.lowerText && left.upperText == right.upperText &&
           left.indexName == right.indexName && left.lowerBaseText == right.lowerBaseText &&
           left.upperBaseText == right.upperBaseText;
}

namespace {

// The result depends on the order of the calls, so swapping lower and upper text generally changes
// the hash.
size_t Combine(size_t seed, size_t value) { return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2)); }

}  // namespace

size_t IndexBoundsHash::operator()(const IndexBounds& bounds) const {
    const std::hash<std::string> text;
    size_t seed = text(bounds.indexName);
    seed = Combine(seed, text(bounds.lowerText));
    seed = Combine(seed, text(bounds.upperText));
    seed = Combine(seed, text(bounds.lowerBaseText));
    seed = Combine(seed, text(bounds.upperBaseText));
    seed = Combine(seed, static_cast<uint32_t>(bounds.lower));
    seed = Combine(seed, static_cast<uint32_t>(bounds.upper));
    seed = Combine(seed, static_cast<uint32_t>(bounds.shift));
    return Combine(seed, bounds.openUpper);
}

size_t BoundsListHash::operator()(const BoundsList& list) const {
    // Starting from the length brings the number of dimensions into the hash; an empty list hashes
    // to 0.
    size_t seed = list.size();
    for (const IndexBounds& bounds : list)
        seed = Combine(seed, IndexBoundsHash()(bounds));
    return seed;
}
