/*
 * Turns source lines into the text shown on screen and gives each character of that text a token
 * kind for colouring. MakeDisplayText expands tabs and appends a blank; LexLine then picks the
 * lexer of the document type, which walks the display text through a LineScan and returns the
 * state to pass in for the following line. Lines of the types named by CarriesState therefore have
 * to be scanned in order from a known state. The kinds array may be null when just that state is
 * wanted. The keyword tables serve both the lexers and word completion.
 */
#include "editors/SyntaxColouring.h"

#include <algorithm>

#include "editors/SimpleDocument.h"

namespace {

// The order of the words is kept and matters: MatchKeyword takes the first match, and word
// completion steps through the table in this order.
std::vector<QString> MakeTable(std::initializer_list<const char*> words) {
    std::vector<QString> table;
    table.reserve(words.size());
    for (const char* word : words)
        table.push_back(QString::fromLatin1(word));
    return table;
}

const std::vector<QString>& VelixKeywords() {
    // The table is built on the first call and lives until the program ends, so callers may hold
    // the reference. Entries of two words match with exactly one blank between them.
    static const std::vector<QString> table = MakeTable({
        // clang-format off
        "ON", "FOR", "PART", "REAL", "BEGIN", "INDEX", "INPUT", "OUTPUT", "RESULT", "DOUBLE", "ASSUME",
        "INITIAL", "CUDA", "PLAIN", "CONSTANT", "COMPUTE", "INTEGER", "VARIABLE", "FUNCTION", "END PART",
        "BOUNDARY", "EXIT WHEN", "ITERATION", "MAIN PART", "DEFINED ON", "END INITIAL", "END BOUNDARY",
        "END ITERATION", "EXTERNAL PART", "EXTERNAL FUNCTION", "DISTRIBUTED INDEX", "DOMAIN PARAMETERS",
        "DISTRIBUTION INDEX", "INCLUDE",
        // clang-format on
    });
    return table;
}

const std::vector<QString>& RefalKeywords() {
    static const std::vector<QString> table = MakeTable({"START", "ENTRY", "EXTRN", "SWAP", "SYSTEM", "END", "EMPTY"});
    return table;
}

const std::vector<QString>& FortranKeywords() {
    // The words must stay in upper case: the lexer matches them in any case, and MatchKeyword
    // folds letters of the text, not of the table.
    static const std::vector<QString> table = MakeTable({
        // clang-format off
        "IF", "DO", "END", "REAL", "THEN", "CALL", "GOTO", "NONE", "ELSE", "OPEN", "SAVE", "READ", "STOP",
        "DATA", "CASE", "TASK", "TASKID", "ENDIF", "PAUSE", "ENDDO", "CLOSE", "ENTRY", "WRITE", "PRINT",
        "SELECT", "ELSEIF", "RESULT", "RETURN", "COMMON", "ASSIGN", "FORMAT", "REWIND", "ENDFILE", "INCLUDE",
        "INTEGER", "PROGRAM", "LOGICAL", "COMPLEX", "LOCKING", "INQUIRE", "FUNCTION", "CONTINUE", "IMPLICIT",
        "EXTERNAL", "DIMENSION", "CHARACTER", "PARAMETER", "BACKSPACE", "BLOCK DATA", "INTERFACE", "INTRINSIC",
        "SUBROUTINE", "EQUIVALENCE", "DOUBLE PRECISION", "DEALLOCATE", "POINTER", "ALLOCATE", "TYPE",
        "ALLOCATABLE", "INTENT", "USE", "OPTIONAL", "NAMELIST", "CONTAINS",
        // clang-format on
    });
    return table;
}

const std::vector<QString>& CKeywords() {
    // These words are matched with exact case. Directives can stand here with their '#' because
    // IsWordChar counts it as part of a word.
    static const std::vector<QString> table = MakeTable({
        // clang-format off
        "if", "do", "int", "for", "new", "try", "goto", "this", "bool", "else", "main", "enum", "auto", "case",
        "true", "char", "long", "void", "uuid", "using", "const", "wmain", "while", "catch", "float", "break",
        "false", "naked", "throw", "__asm", "__try", "class", "union", "short", "public", "inline", "extern",
        "struct", "switch", "friend", "typeid", "thread", "signed", "sizeof", "static", "return", "delete",
        "__int8", "double", "__int16", "virtual", "__int32", "__int64", "__based", "mutable", "__cdecl",
        "typedef", "private", "default", "__leave", "__inline", "noreturn", "operator", "typename", "continue",
        "register", "unsigned", "__assume", "__except", "template", "explicit", "__uuidof", "volatile",
        "protected", "dllexport", "dllimport", "namespace", "__finally", "directive", "__stdcall", "__fastcall",
        "const_cast", "__declspec", "declaration", "static_cast", "dynamic_cast", "reinterpret_cast",
        "__single_inheritance", "__virtual_inheritance", "__multiple_inheritance", "#include", "#pragma", "#if",
        "#else", "#endif", "#define", "#undef",
        // clang-format on
    });
    return table;
}

// Gives KeywordsOf an empty table with a lasting address to return by reference.
const std::vector<QString>& NoKeywords() {
    static const std::vector<QString> table;
    return table;
}

// The walk over one display text: the kind reached, the quote that opened
// the string being read (so that it does not close it at once) and the
// characters left of a keyword found before.
class LineScan {
public:
    // The view and the array are borrowed and must outlive the scan; a non-null array needs room
    // for as many entries as the text has characters.
    LineScan(QStringView text, uint8_t* kinds) : text_(text), kinds_(kinds), size_(static_cast<int>(text.size())) {}

    int Size() const { return size_; }
    // A position outside the text reads as a null character, so Pair may look past the last
    // character and simply fails to match.
    QChar At(int i) const { return i >= 0 && i < size_ ? text_[i] : QChar(); }
    bool Pair(int i, char a, char b) const { return At(i) == QLatin1Char(a) && At(i + 1) == QLatin1Char(b); }
    // The kind is remembered even without an array or past the end of the text; the state at the
    // end of the line depends on it.
    void Set(int i, int kind) {
        kind_ = kind;
        if (kinds_ && i < size_)
            kinds_[i] = static_cast<uint8_t>(kind);
    }
    void SetAll(int kind) {
        kind_ = kind;
        for (int i = 0; kinds_ && i < size_; ++i)
            kinds_[i] = static_cast<uint8_t>(kind);
    }
    int Kind() const { return kind_; }
    // A string starts at i: its opening quote must not close it.
    void OpenString(int i, int kind) {
        Set(i, kind);
        quoteOpen_ = true;
    }
    // Inside a string at i: true when i closes it.
    bool ClosesString(int i, char quote) {
        // The first call after OpenString uses up the flag, so this must be called once per
        // position, in order. For 'a' the call at 0 clears the flag, the one at 1 finds no quote
        // and the one at 2 closes the string.
        if (quoteOpen_) {
            quoteOpen_ = false;
            return false;
        }
        return At(i) == QLatin1Char(quote);
    }
    // Keywords colour but never change the state, so a scan for the state
    // alone does not look for them.
    bool Keyword(int i, const std::vector<QString>& table, bool exact) {
        return kinds_ && MatchKeyword(text_, i, keywordSkip_, table, exact);
    }

private:
    QStringView text_;
    uint8_t* kinds_;
    int size_;
    int kind_ = TOKEN_PLAIN;
    bool quoteOpen_ = false;
    int keywordSkip_ = 0;
};

char QuoteOf(int kind) { return kind == TOKEN_SINGLE_QUOTED ? '\'' : '"'; }

bool IsString(int kind) { return kind == TOKEN_SINGLE_QUOTED || kind == TOKEN_DOUBLE_QUOTED; }

// A quote at g opens a string; false when the character is none.
bool OpenQuote(LineScan& scan, int g) {
    const QChar c = scan.At(g);
    if (c == QLatin1Char('\''))
        scan.OpenString(g, TOKEN_SINGLE_QUOTED);
    else if (c == QLatin1Char('"'))
        scan.OpenString(g, TOKEN_DOUBLE_QUOTED);
    else
        return false;
    return true;
}

void KeywordOrPlain(LineScan& scan, int g, const std::vector<QString>& keywords, bool exact) {
    scan.Set(g, scan.Keyword(g, keywords, exact) ? TOKEN_KEYWORD : TOKEN_PLAIN);
}

// Whether the token of `kind` at i ends there, so that i + 1 begins a new
// one, in the languages with strings and both kinds of comments.
bool TokenEndsAt(LineScan& scan, int i, int kind) {
    // The answer concerns the character at i, so a closing quote or slash still takes the colour
    // of its token. Plain, keyword and other kinds end at each character, which has the next one
    // examined afresh; that also keeps the skip count in MatchKeyword in step.
    switch (kind) {
    case TOKEN_LINE_COMMENT: return false;
    case TOKEN_BLOCK_COMMENT: return i > 0 && scan.Pair(i - 1, '*', '/');
    case TOKEN_SINGLE_QUOTED:
    case TOKEN_DOUBLE_QUOTED: return scan.ClosesString(i, QuoteOf(kind));
    default: return true;
    }
}

// Velix: '!' and "//" comments, block comments, strings, upper-case keywords,
// and conditional blocks between lines that begin with '?'.
int LexVelix(LineScan& scan, int state) {
    const std::vector<QString>& keywords = VelixKeywords();
    // Comments and strings are tested before keywords, so keywords are looked for just where none
    // of them begins.
    const auto examine = [&scan, &keywords](int g) {
        if (OpenQuote(scan, g))
            return;
        if (scan.At(g) == QLatin1Char('!'))
            scan.Set(g, TOKEN_LINE_COMMENT);
        else if (g + 1 < scan.Size() && scan.Pair(g, '/', '*'))
            scan.Set(g, TOKEN_BLOCK_COMMENT);
        else if (g + 1 < scan.Size() && scan.Pair(g, '/', '/'))
            scan.Set(g, TOKEN_LINE_COMMENT);
        else
            KeywordOrPlain(scan, g, keywords, true);
    };

    // Any other incoming state counts as plain: strings and line comments do not run on to the
    // next line here.
    if (state != LEX_BLOCK_COMMENT && state != LEX_CONDITIONAL)
        state = LEX_PLAIN;
    // A '?' line switches the conditional state and is itself coloured as conditional both when it
    // opens and when it closes a block. Inside a block comment the '?' has no such effect.
    if (scan.At(0) == QLatin1Char('?') && state != LEX_BLOCK_COMMENT) {
        scan.SetAll(TOKEN_CONDITIONAL);
        return state == LEX_CONDITIONAL ? LEX_PLAIN : LEX_CONDITIONAL;
    }
    if (state == LEX_CONDITIONAL) {
        scan.SetAll(TOKEN_CONDITIONAL);
        return LEX_CONDITIONAL;
    }
    if (state == LEX_BLOCK_COMMENT)
        scan.Set(0, TOKEN_BLOCK_COMMENT);
    else
        examine(0);
    for (int i = 0; i + 1 < scan.Size(); ++i) {
        const int kind = scan.Kind();
        if (TokenEndsAt(scan, i, kind))
            examine(i + 1);
        else
            scan.Set(i + 1, kind);
    }
    return scan.Kind() == TOKEN_BLOCK_COMMENT ? LEX_BLOCK_COMMENT : LEX_PLAIN;
}

// Fortran in fixed form: a comment line unless it begins with a digit or a
// blank, the label field in columns 1 to 5, the continuation column 6, then
// statements with keywords in any case, strings and '!' comments.
int LexFortran(LineScan& scan) {
    const QChar first = scan.At(0);
    // An empty text also lands here, as At(0) is then a null character. A leading tab does not,
    // since it has become blanks.
    if (!first.isDigit() && first != QLatin1Char(' ')) {
        scan.SetAll(TOKEN_LINE_COMMENT);
        return LEX_PLAIN;
    }
    scan.Set(0, TOKEN_LABEL);
    for (int i = 0; i + 1 < scan.Size(); ++i) {
        const int kind = scan.Kind();
        const int g = i + 1;
        // Tested before the columns, so that a '!' in the label field turns the rest of the line
        // into a comment, column 6 included.
        if (kind == TOKEN_LINE_COMMENT) {
            scan.Set(g, kind);
            continue;
        }
        // Here g is 5, which is column 6. A '!' there still starts a comment.
        if (i == 4) {
            scan.Set(g, scan.At(g) == QLatin1Char('!') ? TOKEN_LINE_COMMENT : TOKEN_CONTINUATION);
            continue;
        }
        // When the quote at i closes the string, control falls through and g is examined as new
        // text. In 'it''s' the second quote of the pair opens a string again at once, so the
        // colour does not break.
        if (IsString(kind) && !scan.ClosesString(i, QuoteOf(kind))) {
            scan.Set(g, kind);
            continue;
        }
        if (scan.At(g) == QLatin1Char('!'))
            scan.Set(g, TOKEN_LINE_COMMENT);
        else if (g < 6)
            scan.Set(g, TOKEN_LABEL);
        else if (!OpenQuote(scan, g))
            KeywordOrPlain(scan, g, FortranKeywords(), false);
    }
    return LEX_PLAIN;
}

// C: "//" and block comments, strings, keywords with directives; a comment,
// string or directive continues on the next line after a closing backslash.
int LexC(LineScan& scan, int state) {
    const auto examine = [&scan](int g) {
        if (OpenQuote(scan, g))
            return;
        if (scan.Pair(g, '/', '/'))
            scan.Set(g, TOKEN_LINE_COMMENT);
        else if (scan.Pair(g, '/', '*'))
            scan.Set(g, TOKEN_BLOCK_COMMENT);
        else
            KeywordOrPlain(scan, g, CKeywords(), true);
    };

    // For an empty line the display text is one blank, and last is -1: there is no character to
    // examine.
    const int last = scan.Size() - 2;  // the last character before the appended blank
    // The state is used directly as a token kind, and the end of this function returns a kind as
    // the state. The LEX_ and TOKEN_ values for comments and strings must therefore stay equal.
    if (state == LEX_LINE_COMMENT || state == LEX_BLOCK_COMMENT || IsString(state))
        scan.Set(0, state);  // a continued string goes on: its quote at 0 closes it
    else if (last >= 0)
        examine(0);
    else
        scan.Set(0, TOKEN_PLAIN);
    for (int i = 0; i + 1 < scan.Size(); ++i) {
        const int kind = scan.Kind();
        const bool next = TokenEndsAt(scan, i, kind);
        // The appended blank is not examined; it just shows whether the token before it has ended.
        if (next && i + 1 <= last)
            examine(i + 1);
        else
            scan.Set(i + 1, next ? TOKEN_PLAIN : kind);
    }
    const int end = scan.Kind();
    if (end == TOKEN_BLOCK_COMMENT)
        return LEX_BLOCK_COMMENT;
    // A block comment goes on without a backslash, but a line comment or an open string needs one
    // as its last character. An unclosed string without it ends with the line and does not colour
    // the text below.
    const bool continued = last >= 0 && scan.At(last) == QLatin1Char('\\');
    if (continued && (end == TOKEN_LINE_COMMENT || IsString(end)))
        return end;
    return LEX_PLAIN;
}

// Refal: comment lines that begin with '*', strings in single quotes,
// compound symbols between slashes and keywords in any case.
int LexRefal(LineScan& scan) {
    // Just a '*' in the first column makes a comment line; after a blank it is ordinary text.
    if (scan.At(0) == QLatin1Char('*')) {
        scan.SetAll(TOKEN_LINE_COMMENT);
        return LEX_PLAIN;
    }
    const auto examine = [&scan](int g) {
        const QChar c = scan.At(g);
        if (c == QLatin1Char('\''))
            scan.OpenString(g, TOKEN_SINGLE_QUOTED);
        else if (c == QLatin1Char('/'))
            scan.OpenString(g, TOKEN_LABEL);
        else
            KeywordOrPlain(scan, g, RefalKeywords(), false);
    };
    examine(0);
    for (int i = 0; i + 1 < scan.Size(); ++i) {
        const int kind = scan.Kind();
        const bool inside = kind == TOKEN_SINGLE_QUOTED || kind == TOKEN_LABEL;
        if (inside && !scan.ClosesString(i, kind == TOKEN_LABEL ? '/' : '\''))
            scan.Set(i + 1, kind);
        else
            examine(i + 1);
    }
    return LEX_PLAIN;
}

}  // namespace

bool IsWordChar(QChar c) {
    // Characters from 128 up count as parts of words, so letters of other alphabets do not split a
    // word. This also decides whole-word matches in the editor: "x" in "#x" is not a whole word.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == '#' ||
           u >= 128;
}

void MakeDisplayText(QStringView line, int tabSize, QString& out) {
    // The buffer is emptied by resizing so that a caller that reuses it can keep its storage. The
    // line must not be a view of this same buffer.
    out.resize(0);
    out.reserve(line.size() + 1);
    // Most lines hold no tab or control character: they are copied whole,
    // which costs a fraction of appending character by character.
    const auto plainEnd =
        std::find_if(line.begin(), line.end(), [](QChar c) { return c.unicode() < 32; }) - line.begin();
    out.append(line.first(plainEnd));
    for (const QChar c : line.sliced(plainEnd)) {
        const char16_t u = c.unicode();
        if (u == '\t') {
            // A tab fills up to the next multiple of tabSize, which must be above zero. With
            // tabSize 4, "ab" and a tab give 2 blanks; a tab at column 4 gives 4. Columns of the
            // display text thus differ from those of the source line.
            const int blanks = tabSize - static_cast<int>(out.size()) % tabSize;
            out.append(QString(blanks, QLatin1Char(' ')));
        } else if (u == 0) {
            // Control characters other than the tab become one visible character each, so they do
            // not shift the columns.
            out.append(QLatin1Char(':'));
        } else if (u < 32) {
            out.append(QLatin1Char('?'));
        } else {
            out.append(c);
        }
    }
    // The lexers read the state at the end of the line from this blank, and LexC leaves it out
    // when it looks for a closing backslash.
    out.append(QLatin1Char(' '));
}

QString MakeDisplayText(QStringView line, int tabSize) {
    QString out;
    MakeDisplayText(line, tabSize, out);
    return out;
}

const std::vector<QString>& KeywordsOf(int docType) {
    switch (docType) {
    case DOCTYPE_VELIX: return VelixKeywords();
    case DOCTYPE_FORTRAN: return FortranKeywords();
    case DOCTYPE_C: return CKeywords();
    case DOCTYPE_REFAL: return RefalKeywords();
    default: return NoKeywords();
    }
}

// The list has to agree with the cases of LexLine; a type added in one place alone would be lexed
// but not reported, or the reverse.
bool HasLexer(int docType) {
    return docType == DOCTYPE_VELIX || docType == DOCTYPE_FORTRAN || docType == DOCTYPE_C || docType == DOCTYPE_REFAL;
}

// The Fortran and Refal lexers ignore the incoming state and return LEX_PLAIN, so their lines can
// be scanned separately.
bool CarriesState(int docType) { return docType == DOCTYPE_VELIX || docType == DOCTYPE_C; }

// The Fortran and Refal prefixes make a comment just in the first column, while "!" and "//" also
// work further along the line. Other types give an empty string.
QString CommentPrefixOf(int docType) {
    switch (docType) {
    case DOCTYPE_VELIX: return QStringLiteral("!");
    case DOCTYPE_FORTRAN: return QStringLiteral("C");
    case DOCTYPE_C: return QStringLiteral("//");
    case DOCTYPE_REFAL: return QStringLiteral("*");
    default: return QString();
    }
}

bool MatchKeyword(QStringView text, int index, int& skip, const std::vector<QString>& table, bool exact) {
    // The caller passes the same skip for consecutive positions. "END PART" found at 0 sets it to
    // 7, and the next seven calls return true without comparing, the blank between the words
    // included.
    if (skip > 0) {
        --skip;
        return true;
    }
    const int size = static_cast<int>(text.size());
    // A keyword can start just at the beginning of a word: the END inside "BACKEND" is rejected
    // because a word character stands before it.
    if (index < 0 || index >= size || !IsWordChar(text[index]) || (index > 0 && IsWordChar(text[index - 1])))
        return false;
    const int remaining = size - index;
    for (const QString& keyword : table) {
        const int n = static_cast<int>(keyword.size());
        // The keyword must fit into the rest of the text and end at a word boundary: END does not
        // match the start of "ENDIF". The length check also keeps the comparison below inside the
        // text.
        if (n > remaining || (n < remaining && IsWordChar(text[index + n])))
            continue;
        bool equal = true;
        for (int k = 0; k < n && equal; ++k) {
            const char16_t t = text[index + k].unicode();
            const char16_t w = keyword[k].unicode();
            // Lower-case ASCII letters lie 32 above their capitals: 'd' is 100 and 'D' is 68.
            // Without exact, "end" therefore matches END, but a lower-case table word would not
            // match capitals in the text.
            equal = t == w || (!exact && t >= 'a' && t <= 'z' && t == w + 32);
        }
        if (equal) {
            skip = n - 1;
            return true;
        }
    }
    return false;
}

int LexLine(int docType, QStringView displayText, int state, uint8_t* kinds) {
    LineScan scan(displayText, kinds);
    switch (docType) {
    case DOCTYPE_VELIX: return LexVelix(scan, state);
    case DOCTYPE_FORTRAN: return LexFortran(scan);
    case DOCTYPE_C: return LexC(scan, state);
    case DOCTYPE_REFAL: return LexRefal(scan);
    // A type without a lexer is coloured plain throughout and passes no state on.
    default: scan.SetAll(TOKEN_PLAIN); return LEX_PLAIN;
    }
}
