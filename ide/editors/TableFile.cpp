// The `.tbl` text of a table document: a header line with one column
// description per column, then one line per row with one field per column.
// Fields are separated by the table separator of the options; a field may be
// quoted (and then span lines) and may end in an attribute block in square
// brackets. Reading takes what it can, as the format asks, and names every
// line where it had to drop or guess something; a file that is no table at
// all (bytes that are no text, a line beyond all bounds, a quoted field that
// the file cuts off) is refused with the line that shows it and why.
#include <QFile>
#include <QFileInfo>

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editors/EditorOptions.h"
#include "editors/ProgressMeter.h"
#include "editors/TableDocument.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"
#include "platform/UserPrompts.h"

namespace {

using Cells = CTableCells;

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kOpenBracket = QLatin1Char('[');
constexpr QChar kCloseBracket = QLatin1Char(']');
// The longest piece of a field a message quotes.
constexpr int kQuotedLength = 40;

// The header keywords, in the order they are tried.
enum HeaderWord { W_STRING, W_INT, W_REAL, W_LEN, W_CHECK, W_FLAG };
// The text is compared as it stands, case included. The flag counts for W_FLAG rows, and the other
// rows carry 0 there.
struct HeaderKeyword {
    const char* text;
    HeaderWord word;
    uint32_t flag;
};
// A keyword matches as a prefix and the first match wins. No entry here begins another one, so
// their order does not decide a match today; a new keyword that begins a longer one has to come
// after it. WriteTable also walks the tail of this table, so the order of the last rows is the
// order of the flags in a written header.
constexpr HeaderKeyword kHeaderKeywords[] = {
    {"STRING", W_STRING, 0},
    {"INT", W_INT, 0},
    {"REAL", W_REAL, 0},
    {"LEN=", W_LEN, 0},
    {"CHECK", W_CHECK, 0},
    {"RIGHT", W_FLAG, CColumn::RIGHT},
    {"CENTER", W_FLAG, CColumn::CENTER},
    {"TRIMLEFT", W_FLAG, CColumn::TRIMLEFT},
    {"TRIMCENTER", W_FLAG, CColumn::TRIMCENTER},
    {"INVISIBLE", W_FLAG, CColumn::INVISIBLE},
    {"RESIZEBLE", W_FLAG, CColumn::RESIZEBLE},
    {"SINGLERESIZE", W_FLAG, CColumn::SINGLERESIZE},
    {"EDITOR", W_FLAG, CColumn::EDITOR},
    {"SORT", W_FLAG, CColumn::SORT},
    {"FILTER", W_FLAG, CColumn::FILTER},
    {"POPUP_WND", W_FLAG, CColumn::POPUP_WND},
};

// The writer names RIGHT or else CENTER, TRIMLEFT or else TRIMCENTER, then
// the flags from INVISIBLE on in the order of the keywords.
constexpr int kFirstPlainFlag = 9;
// Ties the index to the table: a row inserted above INVISIBLE stops the build here, where
// WriteTable would otherwise start its loop at the wrong flag.
static_assert(kHeaderKeywords[kFirstPlainFlag].flag == CColumn::INVISIBLE, "the plain flags start at INVISIBLE");

// For a type outside the three the block is written without a type word, and such a column reads
// back as STRING, the default of CColumn.
const char* TypeKeyword(int type) {
    switch (type) {
    case CColumn::STRING: return "STRING";
    case CColumn::INT: return "INT";
    case CColumn::REAL: return "REAL";
    default: return "";
    }
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// White space as the C library's conversions skip it.
bool IsCSpace(QChar c) {
    // The range from tab to carriage return takes in line feed, vertical tab and form feed too,
    // codes 9 to 13.
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// Tests a prefix and does not ask where the word ends. In a header block "RIGHTSORT" therefore
// sets both flags, and "INTEGER" gives INT and leaves "EGER" to be reported as an unknown word.
bool StartsWithAscii(QStringView text, qsizetype at, const char* word) {
    for (qsizetype i = 0; word[i]; ++i) {
        if (at + i >= text.size() || text[at + i].unicode() != static_cast<unsigned char>(word[i]))
            return false;
    }
    return true;
}

// A C-locale "%d" from the start of the text: leading white space, a sign,
// digits. `end` is where the number stopped.
bool ScanInt(QStringView text, int32_t& value, qsizetype& end) {
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    // Holds a sign and digits up to 15 characters; the longest 32-bit value, -2147483648, needs
    // 11.
    char digits[16];
    int n = 0;
    // std::from_chars takes a minus but no plus, so a minus is copied and a plus is just stepped
    // over.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            digits[n++] = '-';
        ++i;
    }
    // Marks where the digits must begin, so that a sign alone, or a sign followed by a blank, is
    // told from a number and refused.
    const qsizetype first = i;
    while (i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
        if (n == sizeof digits - 1)
            return false;  // more digits than any 32-bit value has
        digits[n++] = static_cast<char>(text[i].unicode());
        ++i;
    }
    if (i == first)
        return false;
    const auto result = std::from_chars(digits, digits + n, value);
    // A value beyond 32 bits ends here: 2147483647 is read, 2147483648 is not.
    if (result.ec != std::errc())
        return false;
    // Set on success alone; callers look at the end after a true result.
    end = i;
    return true;
}

// A C-locale "%f" into single precision from the start of the text.
// Decimal numbers take the fast conversion, which rounds as strtof does;
// everything else (hexadecimal, infinities, out of range) the C library's.
bool ScanReal(QStringView text, float& value, qsizetype& end) {
    // Made once and kept for the life of the process. Reading through it keeps the decimal point a
    // dot, whatever locale the program runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char buffer[64];
    qsizetype start = 0;
    while (start < text.size() && IsCSpace(text[start]))
        ++start;
    // Up to 63 characters are copied, which leaves room for the closing zero.
    const qsizetype length = std::min<qsizetype>(text.size() - start, sizeof buffer - 1);
    qsizetype n = 0;
    for (; n < length; ++n) {
        const char16_t c = text[start + n].unicode();
        if (c == 0 || c >= 0x80)
            break;
        buffer[n] = static_cast<char>(c);
    }
    // The zero also makes it valid to look at the character where from_chars stopped, even when
    // that is the end of the copy.
    buffer[n] = 0;
    // from_chars accepts no leading plus, so the conversion starts behind it. The plus stays in
    // the buffer, which keeps the buffer's offsets equal to those in the text.
    const char* first = buffer + (n > 0 && buffer[0] == '+' ? 1 : 0);
    const bool decimal = (*first >= '0' && *first <= '9') || *first == '.' || *first == '-';
    // The number must end inside what was copied.
    const bool whole = n == text.size() - start;
    if (decimal) {
        // Hexadecimal shows itself by its stop: from "0x1A" from_chars takes the 0 and halts at
        // the x, so the text goes on to the C library. A number that runs up to the end of a cut
        // copy goes there as well, because its remaining digits may lie beyond the buffer.
        const auto result = std::from_chars(first, buffer + n, value);
        if (result.ec == std::errc() && *result.ptr != 'x' && *result.ptr != 'X' &&
            (whole || result.ptr < buffer + n)) {
            // Counts the skipped white space and the plus. In " +2.5 " the start is 1 and the
            // number stops 4 characters into the buffer, so the end is 5, the index of the last
            // blank.
            end = start + (result.ptr - buffer);
            return true;
        }
    }
    // Kept per thread so that its memory is reused from one call to the next. It copies from the
    // beginning of the text, white space included, one byte per character, so an offset in it is
    // an offset in the text.
    thread_local std::string ascii;
    ascii.clear();
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() >= 0x80)
            break;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    char* stop = nullptr;
    // A magnitude too large for single precision comes back as infinity and counts as read, as
    // with "1e50".
    const float read = strtof_l(ascii.c_str(), &stop, cLocale);
    if (stop == ascii.c_str())
        return false;
    value = read;
    end = stop - ascii.c_str();
    return true;
}

// With an end of 0 it tells whether the whole text is blank, which is how ReadTable lets a blank
// number field pass without a problem.
bool OnlySpaceAfter(QStringView text, qsizetype end) {
    return end == text.size() || std::all_of(text.begin() + end, text.end(), IsCSpace);
}

// "1 field", "2 fields".
QString Counted(int count, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(noun)).arg(count == 1 ? "" : "s");
}

// For messages: a text of more than 40 characters is cut there and gets three dots. Quotes inside
// it are not doubled, so the result is not a table field.
QString Quoted(QStringView text) {
    QString shown =
        text.size() > kQuotedLength ? text.left(kQuotedLength).toString() + QStringLiteral("...") : text.toString();
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// One field of a line: where it starts and ends, and where its attribute
// block starts (the last '[' outside quotes, when the field ends in ']').
struct FieldSpan {
    // Offsets into the line. The end is the index of the separator, or the line's length when none
    // follows, and a block of -1 means there is none.
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype block = -1;

    // For abc[CH=1] the end is 9 and the block 3: the content is abc, and the block is [CH=1] with
    // both its brackets, which NextWord skips. Quotes are still in the content.
    QStringView Content(QStringView line) const { return line.mid(start, (block >= 0 ? block : end) - start); }
    QStringView Block(QStringView line) const { return block >= 0 ? line.mid(block, end - block) : QStringView(); }
};

// Finds the bounds of a field without changing its text. A doubled quote flips the state twice and
// so leaves it as it was: in "a,""b""",2 the comma at 2 lies inside quotes, and the field ends at
// the comma at 9.
FieldSpan ScanField(QStringView line, qsizetype start, QStringView separator) {
    FieldSpan field;
    field.start = start;
    const char16_t* units = reinterpret_cast<const char16_t*>(line.utf16());
    const qsizetype length = line.size();
    const char16_t first = separator.isEmpty() ? 0 : separator[0].unicode();
    // With a separator of one character the first comparison already decides; a longer one is
    // compared in full only where its first character matches.
    const bool single = separator.size() == 1;
    bool quoted = false;
    qsizetype bracket = -1;
    qsizetype i = start;
    for (; i < length; ++i) {
        const char16_t c = units[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '[')
                bracket = i;
            else if (c == first && (single || line.mid(i).startsWith(separator)))
                break;
        }
    }
    field.end = i;
    // The closing bracket has to be the field's very last character: in a[1]b, or with a blank
    // after the bracket, the brackets are plain content. QuoteTableField puts texts with brackets
    // in quotes so that they are not taken for a block.
    if (bracket >= 0 && i > start && units[i - 1] == ']')
        field.block = bracket;
    return field;
}

// What a row field's attribute block says.
struct CellWords {
    // Tells a missing CH= from CH=0. The state is applied if this is set and the column has check
    // boxes.
    bool hasCheck = false;
    int32_t check = 0;
    bool unionLeft = false;
    bool unionUp = false;
};

// Skips a word that matched no keyword; returns it.
QStringView SkipWord(QStringView block, qsizetype& at) {
    // After NextWord has returned true the word has at least one character, so this moves forward
    // and the loops over a block come to an end.
    const qsizetype start = at;
    while (at < block.size() && !IsBlank(block[at]) && block[at] != kCloseBracket)
        ++at;
    return block.mid(start, at - start);
}

// Moves to the next word and gives false at the end of the block. Brackets are skipped like
// blanks, so the block may be passed with them.
bool NextWord(QStringView block, qsizetype& at) {
    while (at < block.size() && (IsBlank(block[at]) || block[at] == kOpenBracket || block[at] == kCloseBracket))
        ++at;
    return at < block.size();
}

// The text of the number after "LEN=" or "CH="; `at` stays on the keyword's end.
bool NumberAfter(QStringView block, qsizetype at, int32_t& value) {
    // The end of the number is dropped; callers use SkipWord to pass the rest of the word, so
    // "LEN=12px" gives 12 and the px goes unreported.
    qsizetype end = 0;
    return ScanInt(block.mid(at), value, end);
}

// Works on the values the column came with. Flags add up, while a later type word or LEN= replaces
// an earlier one.
void ParseHeaderWords(QStringView block, CColumn& column, QStringList& unknown) {
    qsizetype at = 0;
    while (NextWord(block, at)) {
        const HeaderKeyword* found = nullptr;
        for (const HeaderKeyword& keyword : kHeaderKeywords) {
            if (StartsWithAscii(block, at, keyword.text)) {
                found = &keyword;
                break;
            }
        }
        if (!found) {
            // The word is taken whole and the scan goes on behind it, so one unknown word does not
            // cost the attributes that follow.
            unknown.append(SkipWord(block, at).toString());
            continue;
        }
        at += static_cast<qsizetype>(std::strlen(found->text));
        switch (found->word) {
        case W_STRING: column.type = CColumn::STRING; break;
        case W_INT: column.type = CColumn::INT; break;
        case W_REAL: column.type = CColumn::REAL; break;
        case W_LEN: {
            int32_t width = 0;
            // Without a readable number the column keeps the width it had, 100 for a fresh
            // CColumn.
            if (NumberAfter(block, at, width))
                column.width = width;
            SkipWord(block, at);
            break;
        }
        case W_CHECK: column.check = 1; break;
        case W_FLAG: column.flags |= found->flag; break;
        }
    }
}

// Knows the left and upper joins alone, the two that WriteTable writes. A word such as UNION_RIGHT
// counts as unknown.
void ParseCellWords(QStringView block, CellWords& words, QStringList& unknown) {
    qsizetype at = 0;
    while (NextWord(block, at)) {
        if (StartsWithAscii(block, at, "CH=")) {
            at += 3;
            words.hasCheck = true;
            int32_t state = 0;
            // A state from 0 to 3 is taken as it is; a missing number or one outside that range
            // becomes 3, so CH=2 gives 2 and CH=7 gives 3.
            words.check = NumberAfter(block, at, state) && state >= 0 && state <= 3 ? state : CCell::NO_CHECK_BOX;
            SkipWord(block, at);
        } else if (StartsWithAscii(block, at, "UNION_LEFT")) {
            // The step is the length of the keyword just matched, here and for UNION_UP below, and
            // has to change with it.
            at += 10;
            words.unionLeft = true;
        } else if (StartsWithAscii(block, at, "UNION_UP")) {
            at += 8;
            words.unionUp = true;
        } else {
            unknown.append(SkipWord(block, at).toString());
        }
    }
}

// The breaks a line holds inside quoted fields (a CR LF pair counts once).
int BreaksIn(QStringView line) {
    // A CR is counted when no LF follows it, an LF in every case: a CR LF, a lone CR and a lone LF
    // make three. Text handed over by WriteTable includes the row's own line end, which counts
    // too.
    int breaks = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\n') ||
            (line[i] == QLatin1Char('\r') && (i + 1 == line.size() || line[i + 1] != QLatin1Char('\n'))))
            ++breaks;
    }
    return breaks;
}

// A character no text file holds: the C0 controls but tab, line feed and
// carriage return, and DEL.
bool IsBinary(char16_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

// The binary forms of a value (4 or 8 characters).
bool ValueAsInt(const QString& value, int32_t& number) {
    // The length tells the binary form of a whole number from an empty value or a real. The number
    // lies in the first bytes of the characters, and memcpy reads it without asking anything of
    // their alignment.
    if (value.size() != 4)
        return false;
    std::memcpy(&number, value.utf16(), sizeof number);
    return true;
}

bool ValueAsReal(const QString& value, double& number) {
    if (value.size() != 8)
        return false;
    std::memcpy(&number, value.utf16(), sizeof number);
    return true;
}

// Keeps the cause, so that a caller can still tell the kinds of failure apart, and puts the line
// before the text.
ArchiveError LineError(ArchiveError::Cause cause, int line, const QString& text) {
    return ArchiveError(cause, QStringLiteral("Line %1: %2").arg(line).arg(text));
}

}  // namespace

// Reads the logical lines of a table file (a quoted field may hold line
// breaks) and knows the file line each starts on. A line longer than the
// bound, a character that is no text, and a file that ends inside a quoted
// field stop the reading with the line where it shows.
class CTableDocument::FileReader {
public:
    // Keeps a reference and does not own the archive, which has to outlive the reader. ReadTable
    // asks the same archive for its position between lines.
    FileReader(Archive& archive, unsigned codePage) : archive_(archive), codePage_(codePage) {}

    bool Next(QString& line) {
        // Set before the read, so that an error raised while the line is read names the line it
        // began on.
        first_ = next_;
        char lineEnd = 0;
        int bytes = 0;
        try {
            if (!ReadTextLine(archive_, codePage_, line, lineEnd, bytes, '"', nullptr, kMaxLineBytes))
                return false;
        } catch (const ArchiveError& error) {
            // Errors other than an excessive length keep their own cause and text and just gain
            // the line number.
            if (error.GetCause() != ArchiveError::BadLength)
                throw LineError(error.GetCause(), first_, QString::fromUtf8(error.what()));
            throw LineError(ArchiveError::BadLength, first_,
                            QStringLiteral("the line (with the line breaks of its quoted fields) is longer than "
                                           "%1 MB, more than a table line may hold; a closing double quote may be "
                                           "missing")
                                .arg(kMaxLineBytes >> 20));
        }
        const int breaks = CheckText(line);
        // A line end of 0 means that the file stopped without one. A doubled quote adds two to the
        // count, so an odd count means that a quoted field is still open.
        if (lineEnd == 0 && line.count(kQuote) % 2 != 0)
            throw LineError(ArchiveError::EndOfFile, first_,
                            QStringLiteral("the file ends inside the quoted field that begins on this line: its "
                                           "closing double quote is missing, or the file was cut short"));
        // One for the line itself and one for each break inside its quotes: a line that begins on
        // 5 and holds two breaks puts the next one on 8.
        next_ = first_ + 1 + breaks;
        return true;
    }

    // The file line the last line began on.
    int FirstLine() const { return first_; }

private:
    // Refuses a character no text holds; returns the line breaks the line
    // holds (inside quoted fields).
    int CheckText(QStringView line) const {
        const char16_t* units = reinterpret_cast<const char16_t*>(line.utf16());
        // Most lines hold no control code at all: one pass without a branch
        // finds out.
        bool controls = false;
        // A tab or a quoted line break sets this as well. That costs the slower pass below, which
        // sorts the permitted codes from the others.
        for (qsizetype i = 0; i < line.size(); ++i)
            controls |= units[i] < 0x20 || units[i] == 0x7F;
        if (!controls)
            return 0;
        // The breaks passed so far and the start of the current file line let the error name the
        // line and the place in it, even deep inside a quoted field.
        int breaks = 0;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t c = units[i];
            if (c >= 0x20 && c != 0x7F)
                continue;
            // In a CR LF pair the LF is the one counted, so the pair makes one break and the next
            // line starts behind both.
            if (c == '\n' || (c == '\r' && (i + 1 == line.size() || units[i + 1] != '\n'))) {
                ++breaks;
                lineStart = i + 1;
            }
            if (!IsBinary(c))
                continue;
            // The place is counted from 1 in characters of the file line, not of the logical line.
            throw LineError(ArchiveError::BadValue, first_ + breaks,
                            QStringLiteral("character %1 is the control code 0x%2, which no text holds; this is "
                                           "no table file, or not in the encoding it was read in")
                                .arg(i - lineStart + 1)
                                .arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0')));
        }
        return breaks;
    }

    Archive& archive_;
    unsigned codePage_;
    int first_ = 0;
    // File lines count from 1; this is where the next logical line will begin.
    int next_ = 1;
};

// Doubles the quotes inside: the three characters a"b become "a""b". UnquoteTableField gives the
// text back.
QString CTableDocument::QuoteTableField(QStringView text) {
    static const QString kSpecial = QStringLiteral("\r\n[],;\"");
    const bool needed = std::any_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); });
    if (!needed)
        return text.toString();
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += kQuote;
    for (const QChar c : text) {
        quoted += c;
        if (c == kQuote)
            quoted += kQuote;
    }
    quoted += kQuote;
    return quoted;
}

// Drops quotes wherever they stand in the field, not just around it: a"b,c"d becomes ab,cd. Inside
// quotes a doubled one stands for one. A closing quote that is missing raises no error here;
// FileReader looks for that.
QString CTableDocument::UnquoteTableField(QStringView text) {
    QString plain;
    plain.reserve(text.size());
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != kQuote) {
            plain += c;
        } else if (!quoted) {
            quoted = true;
        } else if (i + 1 < text.size() && text[i + 1] == kQuote) {
            plain += kQuote;
            ++i;
        } else {
            quoted = false;
        }
    }
    return plain;
}

QString CTableDocument::RealFileText(double value) {
    // Single precision is what the reader takes from the file, so the text has to bring back this
    // value and not the double.
    const float single = static_cast<float>(value);
    QString text = QString::number(static_cast<double>(single), 'f', 6);
    // "%f" keeps six decimals, which loses small and long values; the
    // shortest form that reads back takes its place then.
    for (int precision = 6; precision <= 9; ++precision) {
        float back = 0;
        qsizetype end = 0;
        // NaN equals nothing, itself included, so it needs a test of its own to be accepted as
        // read back.
        if (ScanReal(text, back, end) && (back == single || (std::isnan(back) && std::isnan(single))))
            return text;
        // The new text is tested at the top of the next round. 0.1234567 gives 0.123457 under both
        // "%f" and six digits, which read back as another value, and then passes with seven.
        text = QString::number(static_cast<double>(single), 'g', precision);
    }
    // The nine-digit form leaves the loop untested; nine significant digits are enough to tell any
    // two single-precision values apart.
    return text;
}

// Outside a read this does nothing: HasChangedOnDisk parses headers with the same method and must
// not add to the list. The count goes on past the limit of the list, and NoteReadProblems reports
// the difference.
void CTableDocument::AddProblem(int line, const QString& text) {
    if (!reading_)
        return;
    ++problemCount_;
    if (problems_.size() < kMaxKeptProblems)
        problems_.append({line, text});
}

void CTableDocument::ParseColumnHeader(QStringView line, qsizetype& position, CColumn& column) {
    column = CColumn();
    const FieldSpan field = ScanField(line, position, separator_);
    column.name = UnquoteTableField(field.Content(line));
    if (field.block < 0) {
        // The default flags apply when there is no block at all. With one, the flags start at 0
        // and the named ones are added, so Name can be sorted and Name[INT] cannot.
        column.flags = CColumn::DEFAULT_FLAGS;
    } else {
        QStringList unknown;
        ParseHeaderWords(field.Block(line), column, unknown);
        for (const QString& word : unknown)
            AddProblem(problemLine_, QStringLiteral("the word %1 in the description of column %2 is no "
                                                    "attribute of a column and is dropped")
                                         .arg(Quoted(word), Quoted(column.name)));
    }
    // After the last field this lies beyond the line's length, which ends the callers' loops. A
    // separator at the end of the header leaves it equal to the length, so one more column
    // follows, with an empty name.
    position = field.end + separator_.size();
}

namespace {

// A cell's content by its column's type: false (the cell stays empty) when
// a number column's field holds no number; `trailing` tells that text after
// the number was dropped.
struct NumberField {
    bool read = false;
    bool trailing = false;
    int32_t integer = 0;
    float real = 0;
};

// Shared by ParseCell and ReadTable so that both take the same number from a field. "12 kg" gives
// 12 with trailing set, "12" followed by a blank gives 12 without it.
NumberField ReadNumber(int type, QStringView content) {
    NumberField number;
    qsizetype end = 0;
    if (type == CColumn::INT)
        number.read = ScanInt(content, number.integer, end);
    else if (type == CColumn::REAL)
        number.read = ScanReal(content, number.real, end);
    number.trailing = number.read && !OnlySpaceAfter(content, end);
    return number;
}

}  // namespace

// HasChangedOnDisk reads cells with this, while ReadTable has a loop of its own that stores them
// directly. The two have to treat values, checks and joins alike, or a file just read would
// compare as changed.
void CTableDocument::ParseCell(int column, QStringView line, qsizetype& position, CCell& cell) {
    const CColumn& described = GetColumn(column);
    cell = CCell();
    const FieldSpan field = ScanField(line, position, separator_);
    position = field.end + separator_.size();
    const QStringView content = field.Content(line);
    switch (described.type) {
    case CColumn::STRING: cell.value = UnquoteTableField(content); break;
    case CColumn::INT:
    case CColumn::REAL: {
        const NumberField number = ReadNumber(described.type, content);
        if (number.read)
            cell.value = described.type == CColumn::INT ? CTableCells::IntText(number.integer)
                                                        : CTableCells::RealText(number.real);
        break;
    }
    default: break;
    }
    CellWords words;
    QStringList unknown;
    if (field.block >= 0)
        ParseCellWords(field.Block(line), words, unknown);
    // A state in a column without check boxes is ignored, as ReadTable does.
    cell.check = words.hasCheck && described.check ? words.check : 0;
    cell.flags = (words.unionLeft ? uint32_t{CCell::UNION_LEFT} : 0) | (words.unionUp ? uint32_t{CCell::UNION_UP} : 0);
}

void CTableDocument::ReadTable(Archive& archive) {
    int encoding = GetOpenEncoding();
    if (encoding == ENCODING_AUTO)
        encoding = DetectEncoding(archive);
    SetEncoding(encoding);
    const QByteArray start = archive.Peek(3);
    fileEncoding_ = encoding;
    // A mark counts when it belongs to the encoding in use. WritesByteOrderMark needs this later
    // to decide whether a save writes one.
    fileByteOrderMark_ = (encoding == ENCODING_UTF8 && start.startsWith("\xEF\xBB\xBF")) ||
                         (encoding == ENCODING_UTF16 && start.startsWith("\xFF\xFE")) ||
                         (encoding == ENCODING_UTF16BE && start.startsWith("\xFE\xFF"));
    // Kept in the document: WriteTable and the comparison with the file use this copy and do not
    // ask the options again.
    separator_ = GetEditorOptions().tableSeparator;
    if (separator_.isEmpty())
        separator_ = QStringLiteral(",");

    // Leaves one default column. An empty file returns right below and keeps it; once there is a
    // header line that column is deleted, so that just the described ones remain.
    DeleteContents();
    FileReader reader(archive, GetCodePage());
    QString line;
    if (!reader.Next(line))
        return;
    problemLine_ = reader.FirstLine();
    DeleteColumn(0);
    qsizetype position = 0;
    // The body runs at least once, so even an empty header line gives one column.
    do {
        if (GetColumnCount() == kMaxColumns)
            throw LineError(
                ArchiveError::BadLength, problemLine_,
                QStringLiteral("the header names more than %1 columns, more than a table may hold").arg(kMaxColumns));
        CColumn column;
        ParseColumnHeader(line, position, column);
        AppendColumn(column);
    } while (position <= line.size());

    const ProgressFunction report = [this](int percent) { ReportProgress(percent); };
    ProgressMeter meter(report);
    const int columns = GetColumnCount();
    const qint64 headerBytes = archive.GetPosition();
    bool reserved = false;
    QStringList unknown;
    while (reader.Next(line)) {
        // An empty line makes no row. HasChangedOnDisk skips it too, which keeps the row numbers
        // of both in step.
        if (line.isEmpty())
            continue;
        problemLine_ = reader.FirstLine();
        // The row is added empty and then filled through the columns' own cells, without going
        // through SetCellText and its like, which tell the views of each change.
        const int row = InsertRow(GetRowCount(), QString());
        qsizetype fieldEnd = 0;
        position = 0;
        int column = 0;
        while (column < columns) {
            const FieldSpan field = ScanField(line, position, separator_);
            fieldEnd = field.end;
            position = field.end + separator_.size();
            ColumnData& data = columns_[column];
            const QStringView content = field.Content(line);
            switch (data.column.type) {
            case CColumn::STRING:
                // A text without quotes would come out of UnquoteTableField unchanged, so it is
                // stored straight from the line.
                if (content.contains(kQuote))
                    data.cells.SetValue(row, UnquoteTableField(content));
                else
                    data.cells.SetValue(row, content);
                break;
            case CColumn::INT:
            case CColumn::REAL: {
                const NumberField number = ReadNumber(data.column.type, content);
                if (number.read && data.column.type == CColumn::INT)
                    data.cells.SetInt(row, number.integer);
                else if (number.read)
                    data.cells.SetReal(row, number.real);
                // A blank number field is simply an empty cell. "abc" leaves the cell empty and is
                // noted; "12abc" stores 12 and is noted.
                if ((!number.read && !OnlySpaceAfter(content, 0)) || number.trailing) {
                    const QString what =
                        data.column.type == CColumn::INT ? QStringLiteral("whole number") : QStringLiteral("number");
                    AddProblem(problemLine_,
                               number.read ? QStringLiteral("column %1 (%2) holds %3, of which only the %4 at its "
                                                            "start is read")
                                                 .arg(column + 1)
                                                 .arg(Quoted(data.column.name), Quoted(content), what)
                                           : QStringLiteral("column %1 (%2) holds %3, which is no %4; the cell is "
                                                            "left empty")
                                                 .arg(column + 1)
                                                 .arg(Quoted(data.column.name), Quoted(content), what));
                }
                break;
            }
            default: break;
            }
            CellWords words;
            if (field.block >= 0) {
                unknown.clear();
                ParseCellWords(field.Block(line), words, unknown);
                for (const QString& word : unknown)
                    AddProblem(problemLine_, QStringLiteral("the word %1 in the attributes of column %2 is no "
                                                            "attribute of a cell and is dropped")
                                                 .arg(Quoted(word))
                                                 .arg(column + 1));
            }
            const int32_t check = words.hasCheck && data.column.check ? words.check : 0;
            // Replaces the check bits and leaves the other marks as they are. The joins come after
            // it, when the cells to the left and above already have their values.
            data.cells.SetMarks(row, static_cast<uint8_t>((data.cells.GetMarks(row) & ~Cells::MARK_CHECK) | check));
            if (words.unionLeft)
                SetUnionLeft(row, column, true);
            if (words.unionUp)
                SetUnionUp(row, column, true);
            ++column;
            // The line has ended, and the remaining cells stay as InsertRow made them. The test
            // also stops after a separator at the end of the line; the field behind it is empty
            // and is counted below.
            if (position >= line.size())
                break;
        }
        // The fields the line has, against the header's columns.
        int fields = column;
        // Text remains behind the last field stored. With two columns "1,2,3,4" stores two fields,
        // this adds the third and the loop finds the fourth. "1," stops after one, and the empty
        // field behind the comma makes it two, so nothing is reported.
        if (fieldEnd < line.size()) {
            ++fields;
            for (qsizetype at = position;;) {
                const FieldSpan field = ScanField(line, at, separator_);
                if (field.end >= line.size())
                    break;
                at = field.end + separator_.size();
                ++fields;
            }
        }
        if (fields != columns)
            AddProblem(problemLine_,
                       QStringLiteral("%1 where the header has %2; %3")
                           .arg(Counted(fields, "field"), Counted(columns, "column"),
                                fields > columns ? QStringLiteral("the fields after the last column are dropped")
                                                 : QStringLiteral("the missing cells are left empty")));

        // Once the first rows show how long a row is, room for the whole
        // file is made at once rather than by growing step by step.
        if (!reserved && row == 1023) {
            reserved = true;
            // The average over the first 1024 rows, at least 1 so that the division below is
            // valid. A file of 10,000,000 bytes with 100 per row gives 100,064 expected rows, and
            // the extra 1/32 makes room for 103,191.
            const qint64 rowBytes = std::max<qint64>(1, (archive.GetPosition() - headerBytes) / 1024);
            const size_t expected = static_cast<size_t>(archive.GetLength() / rowBytes) + 64;
            for (ColumnData& data : columns_) {
                // The 1 rounds the average up, so that columns with very short texts still reserve
                // some room per row.
                const size_t poolPerRow = data.cells.GetPoolSize() / 1024 + 1;
                data.cells.Reserve(expected + expected / 32, poolPerRow * (expected + expected / 32));
            }
        }
        meter.Update(archive.GetPosition(), archive.GetLength());
    }
}

bool CTableDocument::WritesByteOrderMark() const {
    // A UTF-8 file that had no mark is written back without one; turned into UTF-16 it gets one,
    // because the encoding then differs from the file's.
    const int encoding = GetEncoding();
    const bool unicode = encoding == ENCODING_UTF8 || encoding == ENCODING_UTF16 || encoding == ENCODING_UTF16BE;
    // Without the mark a Unicode table would not be recognised when it is
    // opened again.
    return unicode && (encoding != fileEncoding_ || fileByteOrderMark_);
}

void CTableDocument::WriteTable(Archive& archive) {
    UpdateTitleMark(false);
    const unsigned codePage = GetCodePage();
    if (WritesByteOrderMark())
        WriteTextString(archive, codePage, QString(QChar(0xFEFF)));
    const QString& separator = separator_;
    // Counts file lines as the reader does, so an error names the line the character would have
    // stood on.
    int line = 1;
    auto write = [&](const QString& text) {
        qsizetype at = -1;
        if (WriteTextString(archive, codePage, text, &at))
            return;
        const QString code = QString::number(text[at].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        // The count up to the character is added because the row itself may hold breaks inside
        // quotes.
        throw LineError(ArchiveError::WriteFailed, line + BreaksIn(QStringView(text).left(at)),
                        QStringLiteral("the character U+%1 cannot be written in the table's encoding").arg(code));
    };

    QString text;
    for (int c = 0; c < GetColumnCount(); ++c) {
        const CColumn& column = columns_[c].column;
        if (c > 0)
            text += separator;
        text += QuoteTableField(column.name);
        // The block is written even when no flag is set: a header field without one would read
        // back with the default flags.
        text += QLatin1Char('[');
        text += QLatin1String(TypeKeyword(column.type));
        text += QStringLiteral(" LEN=") + QString::number(column.width);
        if (column.check)
            text += QStringLiteral(" CHECK");
        if (column.flags & CColumn::RIGHT)
            text += QStringLiteral(" RIGHT");
        else if (column.flags & CColumn::CENTER)
            text += QStringLiteral(" CENTER");
        if (column.flags & CColumn::TRIMLEFT)
            text += QStringLiteral(" TRIMLEFT");
        else if (column.flags & CColumn::TRIMCENTER)
            text += QStringLiteral(" TRIMCENTER");
        for (const HeaderKeyword* flag = std::begin(kHeaderKeywords) + kFirstPlainFlag;
             flag != std::end(kHeaderKeywords); ++flag) {
            if (column.flags & flag->flag)
                text += QLatin1Char(' ') + QLatin1String(flag->text);
        }
        text += QLatin1Char(']');
    }
    text += QStringLiteral("\r\n");
    write(text);
    // Moved on after the write, so that a failure in write still sees the line this text began on.
    line += BreaksIn(text);

    const ProgressFunction report = [this](int percent) { ReportProgress(percent); };
    ProgressMeter meter(report);
    const int rows = GetRowCount();
    for (int row = 0; row < rows; ++row) {
        text.clear();
        for (int c = 0; c < GetColumnCount(); ++c) {
            const ColumnData& data = columns_[c];
            if (c > 0)
                text += separator;
            // GetCellText gives six decimals, which would turn a small value such as 0.0000001
            // into zero, so a real goes through RealFileText. An empty cell takes the other way
            // and gives an empty field.
            if (data.column.type == CColumn::REAL && !data.cells.IsEmpty(row))
                text += RealFileText(GetCellReal(row, c));
            else
                text += QuoteTableField(GetCellText(row, c));
            const uint8_t marks = data.cells.GetMarks(row);
            const int check = marks & Cells::MARK_CHECK;
            QStringList words;
            // State 0 is left out, since a cell without CH= reads back as 0.
            if (data.column.check && check != 0)
                words.append(QStringLiteral("CH=%1").arg(check));
            // The left and upper joins are enough in the file, since reading applies them through
            // SetUnionLeft and SetUnionUp.
            if (marks & Cells::MARK_UNION_LEFT)
                words.append(QStringLiteral("UNION_LEFT"));
            if (marks & Cells::MARK_UNION_UP)
                words.append(QStringLiteral("UNION_UP"));
            if (!words.isEmpty())
                text += QLatin1Char('[') + words.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        text += QStringLiteral("\r\n");
        write(text);
        line += BreaksIn(text);
        meter.Update(row + 1, rows);
    }
}

void CTableDocument::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        WriteTable(archive);
        return;
    }
    // Clears the flag however the read ends. Were it left set after an exception, AddProblem would
    // go on collecting from a later HasChangedOnDisk.
    struct ReadingScope {
        explicit ReadingScope(bool& flag) : flag_(flag) { flag_ = true; }
        ~ReadingScope() { flag_ = false; }
        bool& flag_;
    } scope(reading_);
    ReadTable(archive);
}

bool CTableDocument::OnOpenDocument(const QString& path, int encoding) {
    // Cleared before the base class opens the file, because the read that fills the list happens
    // inside that call and the count is looked at after it.
    problems_.clear();
    problemCount_ = 0;
    if (!CSimpleDocument::OnOpenDocument(path, encoding))
        return false;
    // The format reads such a file without an error and the table stays
    // editable; the output window tells what a save will write otherwise.
    if (problemCount_ > 0 && !IsReloading())
        NoteReadProblems();
    return true;
}

void CTableDocument::NoteReadProblems() {
    AppendOutputLine(
        QStringLiteral("%1: read as a table; a save writes these lines in the table's own form:").arg(GetPathName()));
    for (const TableReadProblem& problem : std::as_const(problems_))
        AppendOutputLine(QStringLiteral("%1: Line %2: %3").arg(GetPathName()).arg(problem.line).arg(problem.text));
    // Reading 1200 problems lists the first 1000 and adds that there are 200 more.
    if (problemCount_ > problems_.size())
        AppendOutputLine(
            QStringLiteral("%1: %2 more such lines").arg(GetPathName()).arg(problemCount_ - problems_.size()));
}

void CTableDocument::OnDocumentSaved(bool copy) {
    // A copy goes to another file, so what is remembered about the document's own file still
    // holds.
    if (copy)
        return;
    savedPosition_ = static_cast<int64_t>(undoPosition_);
    // Has to come before the next line, because WritesByteOrderMark compares with the encoding of
    // the old file. After a change from UTF-8 without a mark to UTF-16 the other order would find
    // equal encodings and remember that no mark was written.
    fileByteOrderMark_ = WritesByteOrderMark();
    fileEncoding_ = GetEncoding();
}

// The base class does the writing as soon as one of the conditions fails: a table with changes,
// another path, or a file altered since the document last read or wrote it.
bool CTableDocument::DoSave(const QString& path, bool replace) {
    // Writing a table that was not changed back over the file it came from
    // would only make the file's own spelling the writer's.
    if (replace && !IsModified() && !path.isEmpty() && AbsolutePath(path) == GetPathName() && IsFileAsRemembered())
        return true;
    return CSimpleDocument::DoSave(path, replace);
}

bool CTableDocument::IsSameCell(const ColumnData& data, int row, const CCell& cell) {
    // Two empty cells match whatever the column's type. If just one is empty, the number cases
    // below fail on it and report a difference.
    bool same = cell.value.isEmpty() && data.cells.IsEmpty(row);
    if (!same) {
        switch (data.column.type) {
        case CColumn::INT: {
            int32_t file = 0;
            int32_t shown = 0;
            // Numbers are compared by value, so a file that spells 7 as 007 still matches.
            same = ValueAsInt(cell.value, file) && data.cells.GetInt(row, shown) && file == shown;
            break;
        }
        case CColumn::REAL: {
            double file = 0;
            double shown = 0;
            // Both sides are narrowed to single precision, the precision a real is read and
            // written in.
            same = ValueAsReal(cell.value, file) && data.cells.GetReal(row, shown) &&
                   static_cast<float>(file) == static_cast<float>(shown);
            break;
        }
        default: same = data.cells.Equals(row, cell.value); break;
        }
    }
    // Compares what the file can hold: the check state and the joins to the left and upwards. The
    // marks of the neighbours on the other side are not looked at.
    const uint8_t marks = data.cells.GetMarks(row);
    return same && (marks & Cells::MARK_CHECK) == cell.check &&
           ((marks & Cells::MARK_UNION_LEFT) != 0) == ((cell.flags & CCell::UNION_LEFT) != 0) &&
           ((marks & Cells::MARK_UNION_UP) != 0) == ((cell.flags & CCell::UNION_UP) != 0);
}

bool CTableDocument::HasChangedOnDisk() {
    return CompareWithFile(
        [this](Archive& archive, ProgressMeter& meter) {
            FileReader reader(archive, GetCodePage());
            QString line;
            if (!reader.Next(line))
                return GetColumnCount() > 1;
            const int columns = GetColumnCount();
            qsizetype position = 0;
            for (int c = 0; position <= line.size(); ++c) {
                // The header names more columns than the table has. The opposite case is caught
                // below: with three columns and a header of two, the line is used up at index 1,
                // which is not the last.
                if (c == columns)
                    return true;
                CColumn column;
                ParseColumnHeader(line, position, column);
                if (position > line.size() && c != columns - 1)
                    return true;
                const CColumn& shown = columns_[c].column;
                // The width is not compared, so a file that differs in nothing but its LEN= values
                // counts as unchanged.
                if (column.name != shown.name || column.check != shown.check || column.flags != shown.flags ||
                    column.type != shown.type)
                    return true;
            }
            int row = 0;
            CCell cell;
            while (reader.Next(line)) {
                if (line.isEmpty())
                    continue;
                if (row >= GetRowCount())
                    return true;
                position = 0;
                bool lineDone = false;
                // Fields beyond the table's columns are not looked at, since reading drops them as
                // well.
                for (int c = 0; c < columns; ++c) {
                    // Fields the line lacks are empty, as reading leaves them.
                    if (lineDone)
                        cell = CCell();
                    else
                        ParseCell(c, line, position, cell);
                    // The same test with which ReadTable stops filling a row. Once true it stays
                    // true for the rest of the line.
                    lineDone = lineDone || position >= line.size();
                    if (!IsSameCell(columns_[c], row, cell))
                        return true;
                }
                ++row;
                meter.Update(archive.GetPosition(), archive.GetLength());
            }
            // Additional rows have returned above, so a difference here means that the file has
            // fewer rows than the table.
            return row != GetRowCount();
        },
        4096);
}
