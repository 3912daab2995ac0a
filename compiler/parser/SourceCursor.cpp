/*
 * Moves a line and column through a source file, recognizes names, numbers and quoted text there,
 * and records where model objects begin and end. Names and numbers are read by skipping blanks,
 * setting the mark and then moving the cursor, so mark and cursor enclose the token for messages
 * and object places. Starts of constructs that contain others wait on a stack until they are
 * finished. A syntax error empties that stack and sets statementError_, which blocks the setting
 * of places; no method here resets it, so the parser has to before the next statement.
 */
#include "parser/SourceCursor.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "basic/CompilerContext.h"
#include "basic/SourceFile.h"
#include "model/VelixObject.h"

namespace {

// A name is compared in full only with the words of its own length.
constexpr std::string_view kReservedWords[] = {
    "ON",       "FOR",      "END",       "MAIN",       "PART",        "REAL",         "EXIT",
    "WHEN",     "INDEX",    "BEGIN",     "RIGHT",      "INPUT",       "LEFT",         "CUDA",
    "PLAIN",    "DOUBLE",   "RESULT",    "DOMAIN",     "OUTPUT",      "ASSUME",       "DEFINED",
    "INTEGER",  "INITIAL",  "COMPUTE",   "INCLUDE",    "VARIABLE",    "BOUNDARY",     "FUNCTION",
    "EXTERNAL", "CONSTANT", "ITERATION", "PARAMETERS", "DISTRIBUTED", "DISTRIBUTION",
};
// A word added to the table changes this count. One longer than the 12 letters of DISTRIBUTION
// also needs a higher limit in IsReservedWord, which rejects by length first.
static_assert(std::size(kReservedWords) == 34, "the language has 34 reserved words");

// Letters are the ASCII letters only: bytes of 128 and above are no letters,
// whatever the locale says.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsReservedWord(std::string_view text) {
    // Every reserved word is upper case: most names end the test here.
    if (text.size() < 2 || text.size() > 12 || text[0] < 'A' || text[0] > 'Z')
        return false;
    for (std::string_view word : kReservedWords)
        if (word.size() == text.size() && word == text)
            return true;
    return false;
}

ValueType TypeKeyword(std::string_view text) {
    if (text.substr(0, 7) == "INTEGER")
        return kTypeInteger;
    if (text.substr(0, 4) == "REAL")
        return kTypeReal;
    if (text.substr(0, 6) == "DOUBLE")
        return kTypeDouble;
    return kTypeNone;
}

SourceCursor::SourceCursor(CompilerContext& context, SourceFile* file, IncludeChain includes)
    : context_(context), file_(file), includes_(std::move(includes)) {}

// Gives an empty text for a missing file or a line out of range, so the callers need no test of
// their own before they look at the text.
std::string_view SourceCursor::LineText(int line) const {
    if (!file_ || line < 0 || line >= file_->GetLineCount())
        return {};
    return file_->GetLine(line);
}

// A result of 0 can also be a NUL byte within the line; SkipBlanks tells the two apart by
// comparing the column with the line's length.
char SourceCursor::PeekAt(int offset) const {
    const std::string_view text = LineText(line_);
    const long column = static_cast<long>(column_) + offset;
    if (column < 0 || column >= static_cast<long>(text.size()))
        return 0;
    return text[column];
}

// The column may stand beyond the line's end after Advance, and substr would throw there.
std::string_view SourceCursor::CurrentText() const {
    const std::string_view text = LineText(line_);
    if (column_ < 0 || column_ >= static_cast<int>(text.size()))
        return {};
    return text.substr(column_);
}

bool SourceCursor::LooksAt(std::string_view keyword) const {
    return CurrentText().substr(0, keyword.size()) == keyword;
}

bool SourceCursor::AtEndOfFile() const { return !file_ || line_ >= file_->GetLineCount(); }

void SourceCursor::NextLine() {
    ++line_;
    column_ = 0;
}

void SourceCursor::AdvanceAndSkip(int n) {
    Advance(n);
    SkipBlanks();
}

void SourceCursor::AdvanceOverAndSkip(std::string_view keyword) {
    AdvanceOver(keyword);
    SkipBlanks();
}

bool SourceCursor::AcceptKeyword(std::string_view keyword) {
    if (!LooksAt(keyword))
        return false;
    AdvanceOverAndSkip(keyword);
    return true;
}

void SourceCursor::MarkTokenStart() {
    markLine_ = line_;
    markColumn_ = column_;
}

// Takes back the cursor only: messages, flags and the position stack stay as they are.
void SourceCursor::RestoreMark() {
    line_ = markLine_;
    column_ = markColumn_;
}

void SourceCursor::SetPosition(int line, int column) {
    line_ = line;
    column_ = column;
}

void SourceCursor::PushPosition() {
    positionLines_.push_back(line_);
    positionColumns_.push_back(column_);
}

void SourceCursor::PushMark() {
    positionLines_.push_back(markLine_);
    positionColumns_.push_back(markColumn_);
}

// An empty stack is normal here: a syntax error clears it while scopes are still open, and their
// FinishObject pops later all the same.
void SourceCursor::PopPosition() {
    if (positionLines_.empty())
        return;
    positionLines_.pop_back();
    positionColumns_.pop_back();
}

void SourceCursor::ClearPositions() {
    positionLines_.clear();
    positionColumns_.clear();
}

// With an empty stack the start is the mark. The early return skips the pop as well, which loses
// nothing, since NoteSyntaxError has already cleared the stack.
void SourceCursor::SetObjectPosition(CVelixObject* object, bool keep) {
    if (statementError_ || !object)
        return;
    int startLine = markLine_;
    int startColumn = markColumn_;
    if (!positionLines_.empty()) {
        startLine = positionLines_.back();
        startColumn = positionColumns_.back();
    }
    object->SetStart(file_, startLine, startColumn, includes_);
    object->SetEnd(line_, column_);
    if (!keep)
        PopPosition();
}

void SourceCursor::SetObjectPlace(CVelixObject* object, const TokenPlace& place) {
    if (statementError_ || !object)
        return;
    object->SetStart(file_, place.line, place.column, includes_);
    object->SetEnd(place.endLine, place.endColumn);
}

void SourceCursor::StartObject(CVelixObject* object) {
    PushMark();
    SetObjectPosition(object, true);
}

// Unlike SetObjectPosition this sets the end even while an error stands, so a scope closed after
// an error still gets one.
void SourceCursor::FinishObject(CVelixObject* object) {
    if (object)
        object->SetEnd(line_, column_);
    PopPosition();
}

void SourceCursor::NoteSyntaxError() {
    statementError_ = true;
    ClearPositions();
    success_ = false;
}

void SourceCursor::AddParserMessage(CompilerMessage& message) {
    message.SetIncludeChain(includes_);
    context_.AddMessage(message);
}

// Reports every time it is called, even if the statement already has an error; only ReportExpected
// holds back later messages.
void SourceCursor::ReportAt(int line, int column, int endColumn, MessageId id, std::vector<MessageArg> args) {
    CompilerMessage message(line, column, endColumn, file_, kSeverityError);
    FormatCompilerMessage(message, id, std::move(args));
    AddParserMessage(message);
    NoteSyntaxError();
}

// Marks at least 3 columns. With the mark at column 4, a cursor at 10 on the same line gives 4 to
// 10, and one at 5 gives 4 to 7. If the cursor has gone on to a later line, the range runs to the
// end of the marked line, provided that is no shorter.
void SourceCursor::ErrorAtMark(MessageId id, std::vector<MessageArg> args) {
    int endColumn = markColumn_ + 3;
    if (line_ == markLine_ && column_ >= markColumn_ + 3)
        endColumn = column_;
    else if (line_ > markLine_ && static_cast<int>(LineText(markLine_).size()) >= markColumn_ + 3)
        endColumn = static_cast<int>(LineText(markLine_).size());
    ReportAt(markLine_, markColumn_, endColumn, id, std::move(args));
}

void SourceCursor::ReportExpected(std::string_view text) {
    if (!statementError_) {
        CompilerMessage message(line_, column_, column_ + 3, file_, kSeverityError);
        if (text.empty())
            FormatCompilerMessage(message, kMsgUnexpectedToken);
        else
            FormatCompilerMessage(message, kMsgUnexpectedTokenExpected, {std::string(text)});
        AddParserMessage(message);
    }
    NoteSyntaxError();
}

void SourceCursor::SkipBlanks() {
    while (!AtEndOfFile()) {
        const char c = Peek();
        if (c == ' ' || c == '\t') {
            Advance(1);
        } else if (c == 0 && column_ < static_cast<int>(LineText(line_).size())) {
            // A NUL byte inside a line is an illegal character, not the end
            // of the line: it is reported and the rest of the line is read on.
            CompilerMessage message(line_, column_, column_ + 1, file_, kSeverityError);
            FormatCompilerMessage(message, kMsgUnexpectedToken);
            AddParserMessage(message);
            success_ = false;
            Advance(1);
        } else if (c == 0 || c == '!' || (c == '/' && PeekAt(1) == '/')) {
            NextLine();
        } else if (c == '/' && PeekAt(1) == '*') {
            // Comments of this form do not nest; an unclosed one runs to the
            // end of the file.
            Advance(2);
            while (!AtEndOfFile()) {
                const size_t close = LineText(line_).find("*/", column_);
                if (close != std::string::npos) {
                    column_ = static_cast<int>(close) + 2;
                    break;
                }
                NextLine();
            }
        } else {
            return;
        }
    }
}

// A reserved word is reported but still gives true, so callers that check must also test
// reservedWord_. On false the cursor has passed the blanks only and `text` is unchanged.
bool SourceCursor::ParseIdentifier(std::string& text, bool checkReserved) {
    SkipBlanks();
    MarkTokenStart();
    reservedWord_ = false;
    const char first = Peek();
    if (!IsLetter(first) && first != '_')
        return false;
    int length = 1;
    while (IsLetter(PeekAt(length)) || IsDecimalDigit(PeekAt(length)) || PeekAt(length) == '_')
        ++length;
    text.assign(CurrentText().substr(0, length));
    Advance(length);
    if (checkReserved && IsReservedWord(text)) {
        ErrorAtMark(kMsgReservedWord, {text});
        reservedWord_ = true;
    }
    return true;
}

// Leaves the cursor on the first character of the number. For "-12.5" the length is 3 and the
// answer 2; for a lone "-" they are 1 and 0.
int SourceCursor::StartNumber(int& length) {
    SkipBlanks();
    MarkTokenStart();
    length = Peek() == '-' ? 1 : 0;
    const int firstDigit = length;
    while (IsDecimalDigit(PeekAt(length)))
        ++length;
    return length - firstDigit;
}

// Fails without a message, the cursor still at the number, if there are no digits or a letter
// follows; a failed conversion is reported here. "12.5" would be read as 12 up to the point, so a
// caller that allows both kinds has to try ParseReal first.
bool SourceCursor::ParseInteger(int& value) {
    int length = 0;
    if (StartNumber(length) == 0 || IsLetter(PeekAt(length)))
        return false;
    const std::string text(CurrentText().substr(0, length));
    Advance(length);
    // The literal must print back as written: no leading zeros, no -0, and
    // nothing outside the 32-bit range.
    errno = 0;
    // strtoll sets errno on overflow but does not clear it, hence the reset. 2147483648 fits a
    // long long and fails the range test; "007" gives 7, which prints as "7" and is refused.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || number < INT32_MIN || number > INT32_MAX || std::to_string(number) != text) {
        ErrorAtMark(kMsgCannotConvert);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Needs a digit before the point but none after it, so "1." is a REAL. If the text is no real
// literal, the cursor stays at its start and no message is given.
ValueType SourceCursor::ParseReal(double& value) {
    int length = 0;
    if (StartNumber(length) == 0 || PeekAt(length) != '.')
        return kTypeNone;
    ++length;
    while (IsDecimalDigit(PeekAt(length)))
        ++length;
    ValueType type = kTypeReal;
    const char letter = PeekAt(length);
    if (letter == 'E' || letter == 'D') {
        // Scanned with a separate index, so that an E without digits is not taken: in "1.5E" the
        // length stays 3, and the letter behind it makes the literal fail below.
        int exponent = length + 1;
        if (PeekAt(exponent) == '+' || PeekAt(exponent) == '-')
            ++exponent;
        if (IsDecimalDigit(PeekAt(exponent))) {
            while (IsDecimalDigit(PeekAt(exponent)))
                ++exponent;
            if (letter == 'D')
                type = kTypeDouble;
            length = exponent;
        }
    }
    if (IsLetter(PeekAt(length)))
        return kTypeNone;
    std::string text(CurrentText().substr(0, length));
    for (char& c : text)
        if (c == 'D')
            c = 'E';
    Advance(length);
    value = std::strtod(text.c_str(), nullptr);
    // A value that the literal's type cannot hold would silently become an
    // infinity in the generated program.
    const bool representable = type == kTypeDouble ? std::isfinite(value) : std::isfinite(static_cast<float>(value));
    // 1.0E39 is too large for a float and is refused as REAL, while 1.0D39 passes as DOUBLE.
    if (!representable) {
        ErrorAtMark(kMsgCannotConvert);
        return kTypeNone;
    }
    return type;
}

bool SourceCursor::ReadQuoted(std::string& text, char quote) {
    text.clear();
    Advance(1);
    for (;;) {
        const char c = Peek();
        if (c == 0) {
            ReportExpected(std::string(1, quote));
            return false;
        }
        if (c == quote) {
            AdvanceAndSkip(1);
            return true;
        }
        if (c == '\\') {
            Advance(1);
            // A backslash at the end of the line adds nothing; the next turn of the loop sees the
            // 0 and reports the missing quote.
            if (Peek() == 0)
                continue;
        }
        text += Peek();
        Advance(1);
    }
}

bool SourceCursor::ParseKeywordInteger(std::string_view keyword, int& value, bool& error) {
    if (!LooksAt(keyword))
        return false;
    // Set in advance so that each early return counts as wrong; only the last step clears it.
    // Without the keyword, `error` is left untouched.
    error = true;
    MarkTokenStart();
    // Keeps the keyword's start, since ParseInteger moves the mark to the number. On success it is
    // left on the stack for the caller.
    PushMark();
    AdvanceOverAndSkip(keyword);
    if (Peek() != '(') {
        ReportExpected("(");
        return true;
    }
    AdvanceAndSkip(1);
    if (!ParseInteger(value)) {
        // ParseInteger reports a failed conversion itself, so this message is only for its silent
        // failures.
        if (!statementError_)
            ErrorAtMark(kMsgIntegerExpected);
        return true;
    }
    SkipBlanks();
    if (Peek() != ')') {
        ReportExpected(")");
        return true;
    }
    error = false;
    return true;
}
