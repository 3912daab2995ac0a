#pragma once
// The parser's view of one source file: a cursor (line, column) into the
// file's lines with a mark and a stack of construct starts, the syntax-error
// reporting, and the lexical rules of the language. There is no separate
// tokenizer: the statement and expression parsers look at the text under the
// cursor and call the routines here.
#include <string>
#include <string_view>
#include <vector>

#include "basic/CompilerMessage.h"
#include "basic/IncludeChain.h"
#include "basic/MessageTable.h"
#include "model/ValueType.h"

class CompilerContext;
class CVelixObject;
class SourceFile;

// The 34 reserved words; a name equal to one of them (with case) cannot be
// used as an identifier.
bool IsReservedWord(std::string_view text);

// The type of a type word at the start of the text: INTEGER, REAL, DOUBLE,
// else none.
ValueType TypeKeyword(std::string_view text);

// Where a token stands: from its start to the cursor after it.
struct TokenPlace {
    int line = 0;
    int column = 0;
    int endLine = 0;
    int endColumn = 0;
};

class SourceCursor {
public:
    // `includes` is the chain of files that include this one, one entry
    // (including file, line) per INCLUDE level; empty for a main source file.
    // Messages go to the run's context.
    SourceCursor(CompilerContext& context, SourceFile* file, IncludeChain includes = {});
    SourceCursor(const SourceCursor&) = delete;
    SourceCursor& operator=(const SourceCursor&) = delete;

    // --- Cursor ---------------------------------------------------------
    // The character at the cursor (plus offset); 0 at or beyond the end of
    // the line and beyond the last line.
    char Peek() const { return PeekAt(0); }
    char PeekAt(int offset) const;
    // The rest of the current line from the cursor; empty at the end of file.
    std::string_view CurrentText() const;
    // Whether the rest of the line begins with the keyword (with case).
    bool LooksAt(std::string_view keyword) const;
    bool AtEndOfFile() const;

    void NextLine();
    void Advance(int n) { column_ += n; }
    void AdvanceOver(std::string_view keyword) { column_ += static_cast<int>(keyword.size()); }
    void AdvanceAndSkip(int n);
    void AdvanceOverAndSkip(std::string_view keyword);
    // Moves over the keyword and the blanks after it when the text begins
    // with it; answers whether it did.
    bool AcceptKeyword(std::string_view keyword);

    void MarkTokenStart();
    void RestoreMark();
    void SetPosition(int line, int column);

    void PushPosition();
    void PushMark();
    void PopPosition();
    void ClearPositions();
    // The object starts at the top of the position stack and ends at the
    // cursor; nothing is set while an error of the statement stands.
    void SetObjectPosition(CVelixObject* object, bool keep = false);
    // For scopes: the start is the mark and stays on the stack until the
    // scope is finished.
    void StartObject(CVelixObject* object);
    // The place from the mark to the cursor: the token just read.
    TokenPlace LastTokenPlace() const { return {markLine_, markColumn_, line_, column_}; }
    void SetObjectPlace(CVelixObject* object, const TokenPlace& place);
    void FinishObject(CVelixObject* object);

    int GetLine() const { return line_; }
    int GetColumn() const { return column_; }
    int GetMarkLine() const { return markLine_; }
    int GetMarkColumn() const { return markColumn_; }
    SourceFile* GetFile() const { return file_; }

    bool IsSuccess() const { return success_; }
    bool HasStatementError() const { return statementError_; }
    bool HadReservedWord() const { return reservedWord_; }

    // --- Errors ---------------------------------------------------------
    void ReportAt(int line, int column, int endColumn, MessageId id, std::vector<MessageArg> args = {});
    void ErrorAtMark(MessageId id, std::vector<MessageArg> args = {});
    // "Unexpected token" (no text) or "Unexpected token, expected: TEXT" at
    // the cursor; only the first of a statement is reported.
    void ReportExpected(std::string_view text = {});
    // Clears the success flag without a message (the message was given by a
    // nested parse or a two-place report).
    void MarkFailed() { success_ = false; }

    // --- Lexical rules --------------------------------------------------
    // Blanks, line ends and the three comment forms.
    void SkipBlanks();
    bool ParseIdentifier(std::string& text, bool checkReserved);
    bool ParseInteger(int& value);
    // The literal's type (REAL or DOUBLE), or none on failure.
    ValueType ParseReal(double& value);
    // The text up to the closing quote on the same line; the cursor stands
    // on the opening quote.
    bool ReadQuoted(std::string& text, char quote);
    // KEYWORD "(" integer ")": false when the keyword is not there; otherwise
    // true, with `error` telling whether the rest was wrong. The cursor is
    // left on ")".
    bool ParseKeywordInteger(std::string_view keyword, int& value, bool& error);

protected:
    // Skips blanks, marks the start and scans an optional "-" and digits:
    // answers the number of digits, with `length` the characters scanned.
    int StartNumber(int& length);
    // Every syntax error: the statement is abandoned up to its ".".
    void NoteSyntaxError();
    void AddParserMessage(CompilerMessage& message);
    std::string_view LineText(int line) const;

    CompilerContext& context_;
    SourceFile* file_;
    // Every object position and every parser message copies it.
    IncludeChain includes_;
    int line_ = 0;
    int column_ = 0;
    int markLine_ = 0;
    int markColumn_ = 0;
    std::vector<int> positionLines_;
    std::vector<int> positionColumns_;
    bool success_ = true;
    bool statementError_ = false;
    bool reservedWord_ = false;
    bool rangeFlag_ = true;
};
