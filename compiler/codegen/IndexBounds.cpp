#include "codegen/IndexBounds.h"

#include <cstdint>

#include "model/FormulaText.h"

namespace {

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

int64_t IndexBounds::GetConstantCount() const { return lowerText.empty() && upperText.empty() ? GetCount() : 0; }

std::string IndexBounds::GetLowerText() const { return TextOrNumber(lowerText, lower); }

std::string IndexBounds::GetUpperText() const { return TextOrNumber(upperText, upper); }

std::string IndexBounds::GetLowerBaseText() const { return TextOrNumber(lowerBaseText, int64_t{lower} + shift); }

std::string IndexBounds::GetUpperBaseText() const { return TextOrNumber(upperBaseText, int64_t{upper} + shift); }
