#pragma once
// The colouring of source lines: the token kinds, the keyword tables of the
// four languages and one lexer per language. A lexer colours a line in its
// display form (tabs expanded, control characters made visible, one blank for
// the line end) from the state the line starts in, and gives the state the
// next line starts in. The colouring is a display aid: it never changes the
// text and does not follow the compiler's lexical rules in every detail.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// What a character of a painted line is; each kind has its colours.
enum TokenKind : uint8_t {
    TOKEN_PLAIN = 0,
    TOKEN_SELECTED = 1,
    TOKEN_KEYWORD = 2,
    TOKEN_LINE_COMMENT = 3,
    TOKEN_BLOCK_COMMENT = 4,
    TOKEN_CONDITIONAL = 5,   // a conditional block (Velix)
    TOKEN_LABEL = 6,         // the label field (Fortran), a compound symbol (Refal)
    TOKEN_CONTINUATION = 7,  // the continuation column (Fortran)
    TOKEN_SINGLE_QUOTED = 8,
    TOKEN_DOUBLE_QUOTED = 9,
    TOKEN_HIGHLIGHTED = 10,  // a clickable line
};

// The state a line starts in: plain, or inside a construct that the line
// before left open (the values are the kinds of those constructs).
enum LexState : uint8_t {
    LEX_PLAIN = 0,
    LEX_LINE_COMMENT = TOKEN_LINE_COMMENT,  // continued by a backslash (C)
    LEX_BLOCK_COMMENT = TOKEN_BLOCK_COMMENT,
    LEX_CONDITIONAL = TOKEN_CONDITIONAL,      // Velix
    LEX_SINGLE_QUOTED = TOKEN_SINGLE_QUOTED,  // continued by a backslash (C)
    LEX_DOUBLE_QUOTED = TOKEN_DOUBLE_QUOTED,
};

// Digits, Latin letters, '_', '#' and every character from 128 up.
bool IsWordChar(QChar c);

// The line as it is painted: a tab becomes blanks up to the next multiple of
// the tab size, the character 0 becomes ':' and other control characters
// '?'; one blank is appended for the line end.
QString MakeDisplayText(QStringView line, int tabSize);
void MakeDisplayText(QStringView line, int tabSize, QString& out);

// The keywords of a document type, in the order completion offers them; empty
// for types without colouring.
const std::vector<QString>& KeywordsOf(int docType);
// Whether the type has a lexer of its own (Velix, Fortran, C, Refal).
bool HasLexer(int docType);
// Whether a state can carry from one line to the next (Velix and C).
bool CarriesState(int docType);
// The comment prefix block comment puts in front of lines; empty when the
// type has none.
QString CommentPrefixOf(int docType);

// Whether a keyword of the table starts at `index` (not inside a word, ends
// before a word character). `skip` counts down the characters of a keyword
// found before, which keep answering true. Without `exact` a lower-case Latin
// letter of the text matches its upper-case form in the table.
bool MatchKeyword(QStringView text, int index, int& skip, const std::vector<QString>& table, bool exact);

// Colours a display text from the state it starts in: `kinds`, when given,
// receives one kind per character. Returns the state of the next line.
int LexLine(int docType, QStringView displayText, int state, uint8_t* kinds);
