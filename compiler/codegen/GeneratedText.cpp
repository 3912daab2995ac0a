/*
 * Builds small pieces of program text that do not depend on the target language. A forward scan
 * that tracks quote state serves both the test for an open literal and the search for a line
 * break. The extent functions turn bounds into arithmetic text, and comment text is escaped before
 * it is cut into lines. Functions that return a string wrap an Append form that extends the
 * caller's buffer; nothing is kept between calls, so a caller carries the literal state from one
 * piece to the next itself.
 */
#include "codegen/GeneratedText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace generated_text {

namespace {

// Walks `text` and calls `visit` (index, inside a literal) for every
// character that stands outside the literals, quotes excluded.
template <typename Visit>
bool WalkLiterals(std::string_view text, bool open, char quote, char escape, Visit visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The escape counts only inside a literal. Skipping the next character keeps an escaped
        // quote from closing it; an escape at the very end just ends the loop with the literal
        // still open.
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

bool LiteralOpenAfter(std::string_view text, bool open, char quote, char escape) {
    return WalkLiterals(text, open, quote, escape, [](size_t) {});
}

size_t LastBreakIndex(std::string_view text, size_t lastIndex, const std::string& breakChars, bool open, char quote,
                      char escape) {
    // The scan has to run forward, since only the text to the left tells whether a character is
    // inside a literal; each later hit overwrites the earlier one. Comparing before adding 1 keeps
    // a lastIndex of npos from wrapping to 0.
    size_t found = std::string::npos;
    // What follows lastIndex cannot change the state before it: a long text
    // is walked no further, once a line.
    const std::string_view head = text.substr(0, lastIndex < text.size() ? lastIndex + 1 : text.size());
    WalkLiterals(head, open, quote, escape, [&](size_t i) {
        if (breakChars.find(head[i]) != std::string::npos)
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

std::string ExtentBody(const IndexBounds& bounds) {
    std::string text;
    AppendExtentBody(text, bounds);
    return text;
}

void AppendExtentBody(std::string& text, const IndexBounds& b) {
    const std::string& upperText = b.upperText;
    const std::string& lowerText = b.lowerText;
    // The lower text is bracketed because it is subtracted: with upper N and lower K-1 the result
    // is N-(K-1)+1. The upper text needs no brackets for a sum or difference.
    if (!upperText.empty() && !lowerText.empty()) {
        text += upperText;
        text += "-(";
        text += lowerText;
        text += ")+1";
        return;
    }
    if (!upperText.empty()) {
        text += upperText;
        // The count is U-(lower-1), so lower 1 gives "N", lower 3 gives "N-2" and lower 0 gives
        // "N+1". Widening to 64 bits first keeps the least int32 from overflowing here and in the
        // negation.
        const int64_t d = int64_t{b.lower} - 1;
        if (d == 0)
            return;
        text += d > 0 ? '-' : '+';
        text += std::to_string(d > 0 ? d : -d);
        return;
    }
    if (!lowerText.empty()) {
        text += std::to_string(int64_t{b.upper} + 1);
        text += "-(";
        text += lowerText;
        text += ')';
        return;
    }
    text += std::to_string(b.GetCount());
}

std::string ProductOfExtents(const BoundsList& bounds) {
    std::string text;
    AppendProductOfExtents(text, bounds);
    return text;
}

void AppendProductOfExtents(std::string& text, const BoundsList& bounds) {
    for (size_t i = 0; i < bounds.size(); ++i) {
        // Bounds 1..N and 0..4 give "(N)*(5)".
        text += i == 0 ? "(" : "*(";
        AppendExtentBody(text, bounds[i]);
        text += ')';
    }
}

std::vector<DeclarationGroup> GroupDeclarations(const DeclarationList& names) {
    std::vector<DeclarationGroup> groups;
    names.ForEach([&groups](TypeCode type, StorageKind kind, std::string_view) {
        // The return leaves only the visitor for this entry; the walk over the list goes on.
        for (const DeclarationGroup& candidate : groups)
            if (candidate.type == type && candidate.kind == kind)
                return;
        groups.push_back(DeclarationGroup{type, kind});
    });
    return groups;
}

std::string CommentText(const std::string& text) {
    std::string safe;
    AppendCommentText(safe, text);
    return safe;
}

void AppendCommentText(std::string& out, const std::string& text) {
    // Most comments need no change; the test runs once per character of
    // every comment of the text, so it is a table.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        // Backslash, slash and question mark are left out of the table because their treatment
        // depends on their neighbours. Bytes from 0x80 up are plain, so multi-byte characters pass
        // unchanged.
        for (int c = 0x20; c < 0x7f; ++c)
            plain[static_cast<size_t>(c)] = c != '\\' && c != '/' && c != '?';
        for (int c = 0x80; c < 0x100; ++c)
            plain[static_cast<size_t>(c)] = true;
        return plain;
    }();
    const auto firstOther =
        std::find_if(text.begin(), text.end(), [](char c) { return !kPlain[static_cast<unsigned char>(c)]; });
    // The plain start goes in whole.
    const size_t plainEnd = static_cast<size_t>(firstOther - text.begin());
    out.append(text, 0, plainEnd);
    for (size_t i = plainEnd; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' && i + 1 == text.size()) {
            out += "\\134";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Always three digits, so that a digit following in the text is not read as part of
            // the escape. The longest result, \177, fits with its terminator.
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else if ((c == '/' || c == '?') && i > 0 && text[i - 1] == (c == '/' ? '*' : '?')) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::vector<std::string> SpecCommentLines(const std::string& source) {
    const std::string text = CommentText(source);
    std::vector<std::string> lines;
    constexpr size_t kFirstWidth = 65;
    constexpr size_t kNextWidth = 70;
    if (text.empty())
        return lines;
    // Both prefixes bring a full line to 72 characters (7+65 and 2+70), the last statement column
    // of fixed-form Fortran. A safe text of 140 characters gives pieces of 65, 70 and 5.
    lines.push_back("C $DIR " + text.substr(0, kFirstWidth));
    for (size_t at = kFirstWidth; at < text.size(); at += kNextWidth)
        lines.push_back("C " + text.substr(at, kNextWidth));
    return lines;
}

}  // namespace generated_text
