/*
 * Takes the monitor's text replies apart by moving one position forward through the text, and
 * hands back plain values without touching a session or a document. The small scanners share that
 * position by reference: each starts where the last one stopped, so fields must be read in the
 * order the text holds them. A missing head field makes the readers of views and points return
 * nothing, while the list and report readers keep what they read before the text broke off.
 * Nothing is kept between calls.
 */
#include "runtime/AnalyzerReplies.h"

#include <cstdlib>
#include <limits>

#include "project/ScanNumber.h"

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kBlank = QLatin1Char(' ');

// A number at `pos` as "%d" reads it (blanks first); `pos` moves past it.
std::optional<int> ScanIntAt(const QString& text, int& pos) {
    // Read as 64 bits first, so that a number too big for an int is refused instead of wrapped:
    // 3000000000 gives none, not -1294967296.
    int64_t value = 0;
    if (!ScanLong(text, pos, value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The quoted field that opens at or after `pos`; `pos` moves past its
// closing quote. None when no complete pair follows.
std::optional<QString> QuotedFrom(const QString& text, int& pos) {
    const qsizetype open = text.indexOf(kQuote, pos);
    if (open < 0)
        return std::nullopt;
    const qsizetype close = text.indexOf(kQuote, open + 1);
    if (close < 0)
        return std::nullopt;
    // Moved only once both quotes are found, so a failed call leaves the position where it was. In
    // "ab" 3 the quotes stand at 0 and 3 and the position becomes 4.
    pos = static_cast<int>(close + 1);
    return text.mid(open + 1, close - open - 1);
}

// The next blank-separated word from `pos`; a double quote ends it and is
// never taken into one, so that a missing number does not swallow the next
// quoted field.
QString WordFrom(const QString& text, int& pos) {
    SkipSpace(text, pos);
    const int start = pos;
    while (pos < text.size() && !text[pos].isSpace() && text[pos] != kQuote)
        ++pos;
    return text.mid(start, pos - start);
}

std::optional<int> WordAsInt(const QString& word) {
    int pos = 0;
    return ScanIntAt(word, pos);
}

std::optional<double> WordAsReal(const QString& word) {
    const QByteArray bytes = word.toLatin1();
    char* end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    // strtod leaves end at the start when it converts nothing, which tells a missing number from a
    // real 0.
    if (end == bytes.constData())
        return std::nullopt;
    return value;
}

// The quoted name and the two numbers after it.
struct Head {
    QString name;
    int first = 0;
    int second = 0;
    int end = 0;  // just past the second number
};

std::optional<Head> ParseHead(const QString& text) {
    int pos = 0;
    const std::optional<QString> name = QuotedFrom(text, pos);
    if (!name)
        return std::nullopt;
    const std::optional<int> first = ScanIntAt(text, pos);
    if (!first)
        return std::nullopt;
    const std::optional<int> second = ScanIntAt(text, pos);
    if (!second)
        return std::nullopt;
    return Head{*name, *first, *second, pos};
}

}  // namespace

std::optional<int> ScanLeadingInt(const QString& text) {
    int pos = 0;
    return ScanIntAt(text, pos);
}

QStringList ParseNameList(const QString& text) {
    QStringList names;
    int pos = 0;
    const std::optional<int> count = ScanIntAt(text, pos);
    if (!count || *count <= 0)
        return names;
    while (names.size() < *count) {
        const std::optional<QString> name = QuotedFrom(text, pos);
        if (!name)
            break;
        names.append(*name);
    }
    return names;
}

std::optional<OpenViewReply> ParseOpenViewReply(const QString& text) {
    if (text.size() < 2)
        return std::nullopt;
    int pos = 0;
    const std::optional<int> lineCount = ScanIntAt(text, pos);
    if (!lineCount)
        return std::nullopt;
    // Read wide because a checksum above 2147483647 would not pass ScanIntAt; 4294967295 is
    // accepted here and ends up as -1.
    int64_t number = 0;
    if (!ScanLong(text, pos, number))
        return std::nullopt;
    // The name has no quotes, so it is whatever follows the second blank: 120 77 my file gives my
    // file. The search starts at 1 so that a blank in front of the first number does not count as
    // a separator.
    const qsizetype firstBlank = text.indexOf(kBlank, 1);
    const qsizetype secondBlank = firstBlank < 0 ? -1 : text.indexOf(kBlank, firstBlank + 1);
    if (secondBlank < 0)
        return std::nullopt;
    // The monitor's checksums are 32-bit: they keep their bits in an int.
    return OpenViewReply{*lineCount, static_cast<int>(static_cast<uint32_t>(number)), text.mid(secondBlank + 1)};
}

std::optional<LinesReply> ParseLinesReply(const QString& text) {
    const std::optional<Head> head = ParseHead(text);
    if (!head)
        return std::nullopt;
    const qsizetype blank = text.indexOf(kBlank, head->end);
    return LinesReply{head->name, head->first, head->second, blank < 0 ? QString() : text.mid(blank + 1)};
}

// The codes are not the view kinds themselves: code 1 is a source, whose kind is 3, and codes 4
// and 8 both lead to a listing.
int ViewKindOfPointCode(int code) {
    switch (code) {
    case 1: return kViewSource;
    case 2: return kViewTrace;
    case 4:
    case 8: return kViewListing;
    default: return 0;
    }
}

std::optional<PointListReply> ParsePointListReply(const QString& text) {
    const std::optional<Head> head = ParseHead(text);
    if (!head)
        return std::nullopt;
    PointListReply reply;
    reply.name = head->name;
    reply.line = head->first;
    reply.entryKind = ViewKindOfPointCode(head->second);
    if (reply.entryKind == 0)
        return std::nullopt;
    int pos = head->end;
    while (const std::optional<QString> file = QuotedFrom(text, pos)) {
        PointEntry entry;
        entry.file = *file;
        // The numbers of an entry end at the next quote, so those of the next file are not taken
        // in. "a" 3 5 "b" 9 gives a with 3 and 5, then b with 9.
        const qsizetype next = text.indexOf(kQuote, pos);
        QString numbers = text.mid(pos, next < 0 ? -1 : next - pos);
        while (const std::optional<int> line = ScanLeadingInt(numbers)) {
            entry.lines.append(*line);
            const qsizetype blank = numbers.indexOf(kBlank, 1);
            if (blank < 0)
                break;
            numbers = numbers.mid(blank + 1);
        }
        reply.entries.append(entry);
    }
    // Callers may index the first entry without a test because an empty list is refused here. An
    // entry's own line list may still be empty.
    if (reply.entries.isEmpty())
        return std::nullopt;
    return reply;
}

bool IsNoErrorsText(const QString& text) { return !text.isEmpty() && !text.contains(kQuote); }

QList<ErrorsReportRow> ParseErrorsReport(const QString& text) {
    QList<ErrorsReportRow> rows;
    int pos = 0;
    while (const std::optional<QString> name = QuotedFrom(text, pos)) {
        ErrorsReportRow row;
        row.name = *name;
        // A short row does not disturb the next one: "a" 1 2 "b" 3 4 5 leaves a without sources
        // and still reads b whole.
        row.errors = WordAsInt(WordFrom(text, pos));
        row.processes = WordAsInt(WordFrom(text, pos));
        row.sources = WordAsInt(WordFrom(text, pos));
        rows.append(row);
    }
    return rows;
}

QList<ErrorGroup> ParseFullErrorsTable(const QString& text) {
    QList<ErrorGroup> groups;
    int pos = 0;
    for (;;) {
        // A group reads ("name" word "details" (1 0.5 2 3 "place" func)), with one inner pair of
        // brackets per occurrence. A group whose name or details are missing ends the reading; the
        // groups before it are kept.
        const qsizetype open = text.indexOf(QLatin1Char('('), pos);
        if (open < 0)
            break;
        pos = static_cast<int>(open + 1);
        ErrorGroup group;
        const std::optional<QString> name = QuotedFrom(text, pos);
        if (!name)
            break;
        group.name = *name;
        WordFrom(text, pos);  // a word the report does not use
        const std::optional<QString> details = QuotedFrom(text, pos);
        if (!details)
            break;
        group.details = *details;
        for (;;) {
            SkipSpace(text, pos);
            if (pos >= text.size() || text[pos] != QLatin1Char('('))
                break;
            ++pos;
            ErrorOccurrence occurrence;
            occurrence.process = WordAsInt(WordFrom(text, pos));
            occurrence.time = WordAsReal(WordFrom(text, pos));
            occurrence.source = WordAsInt(WordFrom(text, pos));
            occurrence.event = WordAsInt(WordFrom(text, pos));
            const std::optional<QString> place = QuotedFrom(text, pos);
            if (!place)
                break;
            occurrence.place = *place;
            if (pos < text.size() && text[pos] == kBlank)
                ++pos;
            const qsizetype close = text.indexOf(QLatin1Char(')'), pos);
            occurrence.function = text.mid(pos, close < 0 ? -1 : close - pos);
            group.occurrences.append(occurrence);
            // An unclosed occurrence takes the rest of the text as its function; the position goes
            // to the end so that the outer loop stops too.
            if (close < 0) {
                pos = static_cast<int>(text.size());
                break;
            }
            pos = static_cast<int>(close + 1);
        }
        groups.append(group);
        if (pos < text.size() && text[pos] == QLatin1Char(')'))
            ++pos;
    }
    return groups;
}

QString TraceFileName(const QString& task, int process) { return QStringLiteral("%1.%2.trc").arg(task).arg(process); }
