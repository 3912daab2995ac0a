#include "codegen/GeneratedText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace generated_text {

namespace {

// Walks `text` and calls `visit` (index, inside a literal) for every
// character that stands outside the literals, quotes excluded.
template <typename Visit>
bool WalkLiterals(const std::string& text, bool open, char quote, char escape, Visit visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (open && escape != 0 && c == escape) {
            ++i;
            continue;
        }
        if (c == quote) {
            open = !open;
            continue;
        }
        if (!open)
            visit(i);
    }
    return open;
}

}  // namespace

bool LiteralOpenAfter(const std::string& text, bool open, char quote, char escape) {
    return WalkLiterals(text, open, quote, escape, [](size_t) {});
}

size_t LastBreakIndex(const std::string& text, size_t lastIndex, const std::string& breakChars, bool open, char quote,
                      char escape) {
    size_t found = std::string::npos;
    WalkLiterals(text, open, quote, escape, [&](size_t i) {
        if (i <= lastIndex && breakChars.find(text[i]) != std::string::npos)
            found = i;
    });
    return found;
}

std::string DoubleQuotes(const std::string& text, char quote) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        result += c;
        if (c == quote)
            result += c;
    }
    return result;
}

std::string ExtentBody(const IndexBounds& b) {
    const std::string& upperText = b.upperText;
    const std::string& lowerText = b.lowerText;
    if (!upperText.empty() && !lowerText.empty())
        return upperText + "-(" + lowerText + ")+1";
    if (!upperText.empty()) {
        const int64_t d = int64_t{b.lower} - 1;
        if (d == 0)
            return upperText;
        return upperText + (d > 0 ? "-" + std::to_string(d) : "+" + std::to_string(-d));
    }
    if (!lowerText.empty())
        return std::to_string(int64_t{b.upper} + 1) + "-(" + lowerText + ")";
    return std::to_string(b.GetCount());
}

std::string ProductOfExtents(const BoundsList& bounds) {
    std::string text;
    for (const IndexBounds& dimension : bounds)
        text += (text.empty() ? "(" : "*(") + ExtentBody(dimension) + ")";
    return text;
}

std::vector<DeclarationGroup> GroupDeclarations(const DeclarationList& names) {
    std::vector<DeclarationGroup> groups;
    names.ForEach([&groups](TypeCode type, StorageKind kind, std::string_view) {
        for (const DeclarationGroup& candidate : groups)
            if (candidate.type == type && candidate.kind == kind)
                return;
        groups.push_back(DeclarationGroup{type, kind});
    });
    return groups;
}

std::string CommentText(const std::string& text) {
    // Most comments need no change; the test runs once per character of
    // every comment of the text, so it is a table.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x7f; ++c)
            plain[static_cast<size_t>(c)] = c != '\\' && c != '/' && c != '?';
        for (int c = 0x80; c < 0x100; ++c)
            plain[static_cast<size_t>(c)] = true;
        return plain;
    }();
    if (std::all_of(text.begin(), text.end(), [](char c) { return kPlain[static_cast<unsigned char>(c)]; }))
        return text;
    std::string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' && i + 1 == text.size()) {
            safe += "\\134";
        } else if (c == '\n') {
            safe += "\\n";
        } else if (c == '\r') {
            safe += "\\r";
        } else if (c == '\t') {
            safe += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            safe += octal;
        } else if ((c == '/' || c == '?') && i > 0 && text[i - 1] == (c == '/' ? '*' : '?')) {
            safe += '\\';
            safe += static_cast<char>(c);
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

std::vector<std::string> SpecCommentLines(const std::string& source) {
    const std::string text = CommentText(source);
    std::vector<std::string> lines;
    constexpr size_t kFirstWidth = 65;
    constexpr size_t kNextWidth = 70;
    if (text.empty())
        return lines;
    lines.push_back("C $DIR " + text.substr(0, kFirstWidth));
    for (size_t at = kFirstWidth; at < text.size(); at += kNextWidth)
        lines.push_back("C " + text.substr(at, kNextWidth));
    return lines;
}

std::string GeneralNumberText(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    return buffer;
}

}  // namespace generated_text
