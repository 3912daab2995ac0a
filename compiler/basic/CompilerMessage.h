#pragma once
// One diagnostic: a text from the message table, a severity and one or two
// source places.
#include <cstdio>
#include <string>
#include <vector>

#include "basic/IncludeChain.h"
#include "basic/MessageTable.h"

class SourceFile;

enum MessageSeverity { kSeverityError = 0, kSeverityWarning = 1 };

// One typed argument of a message format. Outside text never becomes a
// format; a null C text prints as an empty text.
class MessageArg {
public:
    MessageArg(int value) : isText_(false), number_(value) {}
    MessageArg(long value) : isText_(false), number_(value) {}
    MessageArg(const char* text) : isText_(true), text_(text ? text : "") {}
    MessageArg(const std::string& text) : isText_(true), text_(text) {}

    bool IsText() const { return isText_; }
    long GetNumber() const { return number_; }
    const std::string& GetText() const { return text_; }

private:
    bool isText_;
    long number_ = 0;
    std::string text_;
};

// Fills a printf-style format with typed arguments. %s takes a text (a number
// prints in decimal), %d and %ld a number (a text prints as it is); "%%" is
// one percent sign. Missing arguments print as nothing.
std::string FormatWithArgs(const char* format, const std::vector<MessageArg>& args);

struct SourcePlace {
    const SourceFile* file = nullptr;
    int line = 0;
    int column = 0;
    int endColumn = 0;
    IncludeChain includes;
};

class CompilerMessage {
public:
    // One place; the model makes places of its objects (PlaceOf).
    CompilerMessage(SourcePlace first, MessageSeverity severity);
    // Two places.
    CompilerMessage(SourcePlace first, SourcePlace second, MessageSeverity severity);
    // The first place from the arguments (the caller sets its include chain).
    CompilerMessage(int line, int column, int endColumn, const SourceFile* file, MessageSeverity severity);

    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& GetText() const { return text_; }
    MessageSeverity GetSeverity() const { return severity_; }
    bool IsError() const { return severity_ == kSeverityError; }
    const char* GetSeverityWord() const { return severity_ == kSeverityError ? "Error" : "Warning"; }

    SourcePlace& First() { return first_; }
    const SourcePlace& First() const { return first_; }
    const SourcePlace& Second() const { return second_; }
    bool HasSecondPlace() const { return second_.file != nullptr; }
    void SetIncludeChain(const IncludeChain& chain) { first_.includes = chain; }
    void SetSecondPlace(SourcePlace second) { second_ = std::move(second); }

    // Turns the stored columns into visual columns once.
    void ConvertColumns(int tabWidth);
    std::string FormatConsole(int tabWidth);
    std::string FormatLog(int tabWidth);

private:
    std::string text_;
    MessageSeverity severity_;
    bool columnsConverted_ = false;
    SourcePlace first_;
    SourcePlace second_;
};

// Sets the message's text from the table row `id`, filled with the arguments;
// an id missing from the table gives the internal-error text.
void FormatCompilerMessage(CompilerMessage& message, MessageId id, std::vector<MessageArg> args = {});

// The visual column of `column` on `line` of `file`, with TAB stops every
// `tabWidth` characters; a line outside the file leaves the column as it is.
int ToVisualColumn(const SourceFile* file, int line, int column, int tabWidth);
