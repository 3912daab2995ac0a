#include "codegen/IndexBounds.h"

namespace {

std::string TextOrNumber(const std::string& text, int64_t number) {
    return text.empty() ? std::to_string(number) : text;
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
