/*
 * Builds the text of diagnostics and lays them out for the console and for the error log.
 * FormatCompilerMessage looks up a table format and fills it through FormatWithArgs, which the two
 * layouts also use. Both layouts first convert the stored columns to visual ones, a change made
 * once and kept in the message. Lines and columns are stored from zero and printed from one.
 */
#include "basic/CompilerMessage.h"

#include <cassert>

#include "basic/MessageTable.h"
#include "basic/SourceFile.h"

namespace {

std::string FileName(const SourceFile* file) { return file ? file->GetName() : std::string(); }

std::string IncludeLines(const IncludeChain& chain) {
    std::string out;
    // Goes from the last entry of the chain to the first. Testing before decrementing lets the
    // unsigned index end at zero and handles an empty chain.
    for (size_t k = chain.size(); k-- > 0;)
        out += FormatWithArgs("(included from: file %s, line %d)\n", {FileName(chain.files[k]), chain.lines[k] + 1});
    return out;
}

}  // namespace

// Arguments are appended without being scanned again, so a '%' inside a file name prints as it is.
// Arguments beyond the last conversion are ignored.
std::string FormatWithArgs(const char* format, const std::vector<MessageArg>& args) {
    std::string out;
    size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        // Length marks carry no meaning here, since each argument knows its own type; "%ld" and
        // "%d" act alike.
        while (*p == 'l')
            ++p;
        if (*p != 's' && *p != 'd') {
            // Not a conversion the table uses: keep it as written.
            out += '%';
            // A format ending in a lone '%' must stop here, or the loop's increment would step
            // past the terminator.
            if (*p == '\0')
                break;
            out += *p;
            continue;
        }
        if (next >= args.size())
            continue;
        const MessageArg& arg = args[next++];
        out += arg.IsText() ? arg.GetText() : std::to_string(arg.GetNumber());
    }
    return out;
}

CompilerMessage::CompilerMessage(SourcePlace first, MessageSeverity severity)
    : severity_(severity), first_(std::move(first)) {}

CompilerMessage::CompilerMessage(SourcePlace first, SourcePlace second, MessageSeverity severity)
    : severity_(severity), first_(std::move(first)), second_(std::move(second)) {}

// The second place keeps its null file, which is how HasSecondPlace tells that there is only one.
CompilerMessage::CompilerMessage(int line, int column, int endColumn, const SourceFile* file, MessageSeverity severity)
    : severity_(severity) {
    first_.file = file;
    first_.line = line;
    first_.column = column;
    first_.endColumn = endColumn;
}

int ToVisualColumn(const SourceFile* file, int line, int column, int tabWidth) {
    // Without a usable line or tab width there is nothing to measure, so even a negative column
    // comes back unchanged; the clamp to zero below applies only to lines inside the file.
    if (!file || line < 0 || line >= file->GetLineCount() || tabWidth <= 0)
        return column;
    if (column <= 0)
        return 0;
    return file->VisualColumn(line, column, tabWidth);
}

void CompilerMessage::ConvertColumns(int tabWidth) {
    // The results overwrite the stored columns, so a second pass would expand the tabs again.
    // PrintMessages can format a message for both console and log, and the tab width of the first
    // call holds for both.
    if (columnsConverted_)
        return;
    first_.column = ToVisualColumn(first_.file, first_.line, first_.column, tabWidth);
    first_.endColumn = ToVisualColumn(first_.file, first_.line, first_.endColumn, tabWidth);
    if (HasSecondPlace()) {
        second_.column = ToVisualColumn(second_.file, second_.line, second_.column, tabWidth);
        second_.endColumn = ToVisualColumn(second_.file, second_.line, second_.endColumn, tabWidth);
    }
    columnsConverted_ = true;
}

std::string CompilerMessage::FormatConsole(int tabWidth) {
    ConvertColumns(tabWidth);
    std::string out = FormatWithArgs("%s: file %s, line %d, col %d",
                                     {GetSeverityWord(), FileName(first_.file), first_.line + 1, first_.column + 1});
    if (!HasSecondPlace()) {
        out += FormatWithArgs(": %s\n", {text_});
        out += IncludeLines(first_.includes);
        return out;
    }
    out += "\n";
    out += IncludeLines(first_.includes);
    out += FormatWithArgs("       and %s, line %d, col %d: %s\n",
                          {FileName(second_.file), second_.line + 1, second_.column + 1, text_});
    out += IncludeLines(second_.includes);
    return out;
}

std::string CompilerMessage::FormatLog(int tabWidth) {
    ConvertColumns(tabWidth);
    std::string out;
    if (HasSecondPlace()) {
        out =
            FormatWithArgs("(%ld %ld %ld %ld %ld %ld \"%s\" \"%s\")\n",
                           {first_.line + 1, first_.column + 1, first_.endColumn + 1, second_.line + 1,
                            second_.column + 1, second_.endColumn + 1, FileName(first_.file), FileName(second_.file)});
    } else {
        // Keeps the eight fields of the two-place record, with zeros and an empty name for the
        // absent place. Include chains are left out of the log in both forms.
        out = FormatWithArgs("(%ld %ld %ld 0 0 0 \"%s\" \"\")\n",
                             {first_.line + 1, first_.column + 1, first_.endColumn + 1, FileName(first_.file)});
    }
    out += text_ + "\n";
    out += severity_ == kSeverityError ? "END OF ERROR\n" : "END OF WARNING\n";
    return out;
}

void FormatCompilerMessage(CompilerMessage& message, MessageId id, std::vector<MessageArg> args) {
    const char* format = FindMessageFormat(id);
    // An unknown id still yields a readable message carrying its number; the arguments are dropped
    // and the severity stays as it was.
    if (!format) {
        message.SetText(FormatWithArgs("INTERNAL ERROR: Error ID (%d) not found in error list", {id}));
        return;
    }
    message.SetText(FormatWithArgs(format, args));
}
