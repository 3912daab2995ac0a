#pragma once
// The lexical side of generated C: texts from the source written into string
// literals and format strings, and the places where a line of C may end
// without splitting a token, a literal, a comment or a preprocessor line.
#include <string>
#include <vector>

// The text as the body of a C string literal: double quotes, backslashes and
// control characters escaped, and no "??" left to form a trigraph.
std::string EscapeCString(const std::string& text);
// The same for the body of a printf or scanf format, with "%" doubled too.
std::string EscapeCFormat(const std::string& text);

// The characters of a name, in C and in Fortran alike: a letter or "_"
// starts it, digits may follow.
bool IsNameStart(char c);
bool IsNameChar(char c);
bool IsDigit(char c);

// Whether the first character after leading blanks and tabs is "#".
bool IsPreprocessorLine(const std::string& text);

// For each character of `text`, whether a line may end right after it: the
// character ends a token, or is white space, outside every literal and
// comment. `text` starts between two tokens. Its last character counts only
// when no text that follows could extend its token.
std::vector<bool> CBreakPoints(const std::string& text);
