#pragma once
// Language-neutral pieces of generated text that the C and Fortran
// generators share: where a long statement may break, escaping of quoted
// literals, array extents, the grouping of a unit's declarations and the
// cutting of directive comments (the configurator reads them).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/GeneratorTypes.h"
#include "codegen/IndexBounds.h"

namespace generated_text {

// Whether a quoted literal is still open after `text`, when it started in
// the state `open`. `quote` delimits literals; `escape`, when not 0, makes
// the character after it ordinary (C's backslash). A doubled quote, as in
// Fortran, closes and reopens the literal and so keeps the state.
bool LiteralOpenAfter(std::string_view text, bool open, char quote, char escape);

// The index of the last character of `text`, at an index of at most
// `lastIndex`, that is one of `breakChars` and stands outside every quoted
// literal; npos when there is none. `open` tells whether `text` starts
// inside a literal.
size_t LastBreakIndex(std::string_view text, size_t lastIndex, const std::string& breakChars, bool open, char quote,
                      char escape);

// The text with every `quote` doubled: the body of a Fortran character constant.
std::string DoubleQuotes(const std::string& text, char quote);

// The number of points of one dimension as program text, without brackets:
// "U-(L)+1", "U", "U-d", "U+d", "u+1-(L)" or the count itself.
std::string ExtentBody(const IndexBounds& bounds);
void AppendExtentBody(std::string& text, const IndexBounds& bounds);
// The extents of all dimensions, each in parentheses, joined by "*"; empty
// for none.
std::string ProductOfExtents(const BoundsList& bounds);
void AppendProductOfExtents(std::string& text, const BoundsList& bounds);

// The declarations of one type and storage kind.
struct DeclarationGroup {
    TypeCode type = kTypeCodeReal;
    StorageKind kind = kStorageChosen;
};
// One group per type and storage kind of the list, in the order of their
// first entries; a group's declarators are the list's entries of its type
// and kind, in the order of the list.
std::vector<DeclarationGroup> GroupDeclarations(const DeclarationList& names);

// Text from outside (file names above all) made safe for a comment of either
// language: control characters become C escapes (\n, \t, \ooo), so that a
// line break cannot end the comment; "*/" and "??" get a backslash between
// their characters; a backslash that ends the text becomes \134, so that it
// cannot join the next line to a C line comment.
std::string CommentText(const std::string& text);
// The same, appended to `out`.
void AppendCommentText(std::string& out, const std::string& text);

// The comment lines of a directive comment: "C $DIR " and the first 65
// characters, then "C " and each next 70; none for an empty text. The text
// is made safe as CommentText does before it is cut.
std::vector<std::string> SpecCommentLines(const std::string& text);

}  // namespace generated_text
