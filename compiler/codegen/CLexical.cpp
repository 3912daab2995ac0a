#include "codegen/CLexical.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

std::string Escape(const std::string& text, bool format) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += static_cast<char>(c);
        } else if (c == '%' && format) {
            escaped += "%%";
        } else if (c == '?' && i > 0 && text[i - 1] == '?') {
            escaped += "\\?";
        } else if (c < 0x20 || c == 0x7f) {
            // Three octal digits always, so that a following digit stays a character.
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            escaped += octal;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

bool StartsNumber(const std::string& text, size_t i) {
    if (IsDigit(text[i]))
        return true;
    return text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1]);
}

// One past a preprocessing number: digits, letters, "_", "." and a sign
// after an exponent letter, so that 1.5E-3 stays whole.
size_t NumberEnd(const std::string& text, size_t i) {
    size_t end = i + 1;
    while (end < text.size()) {
        const char c = text[end];
        const bool signOfExponent = (c == '+' || c == '-') && std::strchr("eEpP", text[end - 1]);
        if (!IsNameChar(c) && c != '.' && !signOfExponent)
            break;
        ++end;
    }
    return end;
}

// The longest of the punctuators of more than one character ("<<=", ">>=",
// "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
// the compound assignments, "##" and "::") that starts at i, else 1.
size_t PunctuatorLength(const std::string& text, size_t i) {
    const char c = text[i];
    const char d = i + 1 < text.size() ? text[i + 1] : '\0';
    const char e = i + 2 < text.size() ? text[i + 2] : '\0';
    switch (c) {
    case '<':
    case '>':
        if (d == c)
            return e == '=' ? 3 : 2;
        return d == '=' ? 2 : 1;
    case '.': return d == '.' && e == '.' ? 3 : 1;
    case '-': return d == '>' || d == '-' || d == '=' ? 2 : 1;
    case '+': return d == '+' || d == '=' ? 2 : 1;
    case '&':
    case '|': return d == c || d == '=' ? 2 : 1;
    case '=':
    case '!':
    case '*':
    case '/':
    case '%':
    case '^': return d == '=' ? 2 : 1;
    case '#':
    case ':': return d == c ? 2 : 1;
    default: return 1;
    }
}

// One past a literal that opens at i, or npos when it runs past the text.
size_t LiteralEnd(const std::string& text, size_t i) {
    const char quote = text[i];
    for (size_t end = i + 1; end < text.size(); ++end) {
        if (text[end] == '\\')
            ++end;
        else if (text[end] == quote)
            return end + 1;
    }
    return std::string::npos;
}

// Characters that no following character can join into a longer token.
bool EndsTokenForGood(char c) { return std::strchr(" \t,;(){}[]\"'", c) != nullptr; }

}  // namespace

namespace {

// The classes of the characters of names, as the "C" locale has them: the
// tests run on every character of every line that is broken.
enum : unsigned char { kLetter = 1, kDigit = 2 };
constexpr std::array<unsigned char, 256> kCharClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c)
        classes[static_cast<size_t>(c)] = kLetter;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[static_cast<size_t>(c)] = kLetter;
    classes['_'] = kLetter;
    for (int c = '0'; c <= '9'; ++c)
        classes[static_cast<size_t>(c)] = kDigit;
    return classes;
}();

unsigned char CharClass(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }

}  // namespace

bool IsNameStart(char c) { return CharClass(c) == kLetter; }
bool IsNameChar(char c) { return CharClass(c) != 0; }
bool IsDigit(char c) { return CharClass(c) == kDigit; }

std::string EscapeCString(const std::string& text) { return Escape(text, false); }

std::string EscapeCFormat(const std::string& text) { return Escape(text, true); }

bool IsPreprocessorLine(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    return first != std::string::npos && text[first] == '#';
}

std::vector<bool> CBreakPoints(const std::string& text) {
    const size_t n = text.size();
    std::vector<bool> breakAfter(n, false);
    size_t i = 0;
    while (i < n) {
        size_t end;
        if (text[i] == '"' || text[i] == '\'') {
            end = LiteralEnd(text, i);
        } else if (text[i] == '/' && i + 1 < n && text[i + 1] == '/') {
            end = std::string::npos;
        } else if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t close = text.find("*/", i + 2);
            end = close == std::string::npos ? close : close + 2;
        } else if (StartsNumber(text, i)) {
            end = NumberEnd(text, i);
        } else if (IsNameChar(text[i])) {
            end = i + 1;
            while (end < n && IsNameChar(text[end]))
                ++end;
        } else {
            end = i + PunctuatorLength(text, i);
        }
        // A literal or comment that runs on into later text has no break in it.
        if (end == std::string::npos)
            return breakAfter;
        breakAfter[end - 1] = true;
        i = end;
    }
    if (n > 0 && !EndsTokenForGood(text[n - 1]))
        breakAfter[n - 1] = false;
    return breakAfter;
}
