/*
 * Parses the debugger's text replies into records: start, source, stop, watch, breakpoint error,
 * hit list and call stack. Most parsers walk the text with a position that ScanInt32 or ScanLong
 * moves past each number, then look for the next blank, quote or bracket. Stop reports gather
 * their tasks through StoreTask, in a list indexed by task id. Where a parser returns false, its
 * output may already be partly filled.
 */
#include "runtime/DebugReplies.h"

#include <limits>

#include "platform/SharedHelpers.h"
#include "project/ScanNumber.h"

namespace {

// A decimal number at `pos` as "%d" reads it (white space, a sign, digits)
// that fits in 32 bits; `pos` moves past it.
bool ScanInt32(const QString& text, int& pos, int& value) {
    int64_t wide = 0;
    int at = pos;
    // Reading into 64 bits first lets a value too large for int be rejected instead of wrapped,
    // and `pos` stays put on failure.
    if (!ScanLong(text, at, wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    value = int(wide);
    pos = at;
    return true;
}

// The index of the first blank or ')' at or after `from`; -1 when none.
int NextBlankOrClose(const QString& text, int from) {
    for (int i = from; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char(')'))
            return i;
    }
    return -1;
}

// The index of the n-th blank (n from 1) at or after `from`; -1 when none.
int NthBlank(const QString& text, int from, int n) {
    for (int i = from; i < text.size(); ++i) {
        // The counter drops only on blanks, because the character test comes first.
        if (text[i] == QLatin1Char(' ') && --n == 0)
            return i;
    }
    return -1;
}

// Going through unsigned types makes negative checksums wrap in a defined way: -1 becomes
// 4294967295.
uint32_t ChecksumOf(int64_t value) { return static_cast<uint32_t>(static_cast<uint64_t>(value)); }

// Reads one group's entries of the stop text from `pos`: `count` positions,
// each with its tasks, all in `state`. False when the text breaks the form.
bool ParseStopGroup(const QString& text, int& pos, int count, int state,
                    const std::function<int(const QString& file)>& locate, QList<DebugTask>& tasks) {
    for (int entry = 0; entry < count; ++entry) {
        const QString rest = text.mid(pos);
        const int open = rest.indexOf(QLatin1Char('"'));
        const int close = open < 0 ? -1 : rest.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            return false;
        // Quote indexes count from `rest`, so `pos` must be added before they are used on the
        // whole text.
        const QString file = rest.mid(open + 1, close - open - 1);
        int at = pos + close + 1;
        int line = 0;
        int unused = 0;
        if (!ScanInt32(text, at, line) || !ScanInt32(text, at, unused))
            return false;
        // The ids follow the second blank after the quote's next character.
        const int blank = NthBlank(text, pos + close + 2, 2);
        if (blank < 0)
            return false;
        pos = blank + 1;
        const int fileIndex = locate ? locate(file) : -1;
        for (;;) {
            // Only one blank is skipped here, since ScanInt32 itself passes further white space
            // before an id.
            if (pos < text.size() && text[pos] == QLatin1Char(' '))
                ++pos;
            if (pos >= text.size())
                return false;
            if (text[pos] == QLatin1Char(')')) {
                ++pos;
                break;
            }
            int id = 0;
            if (!ScanInt32(text, pos, id) || id < 0 || id > kMaxTaskId)
                return false;
            // Lines arrive counted from 1 and are stored from 0, so 12 becomes 11, while 0 or less
            // becomes -1 for no line.
            StoreTask(tasks, {id, state, fileIndex, line > 0 ? line - 1 : -1});
            const int next = NextBlankOrClose(text, pos);
            if (next < 0)
                return false;
            pos = next;
        }
    }
    return true;
}

}  // namespace

bool ParseStartReply(const QString& text, StartReply& reply) {
    // The numbers are read behind the last quote, so digits in a file name cannot be taken for
    // them. Without a quote, the index -1 makes scanning start at 0.
    const int quote = text.lastIndexOf(QLatin1Char('"'));
    int pos = quote + 1;
    int64_t first = 0;
    int64_t checksum = 0;
    // The first number is read only to reach the checksum, and `reply` stays untouched if either
    // is missing.
    if (!ScanLong(text, pos, first) || !ScanLong(text, pos, checksum))
        return false;
    const int blank = text.indexOf(QLatin1Char(' '));
    reply.program = blank < 0 ? text : text.left(blank);
    reply.file = GetQuotedField(text, 1);
    reply.checksum = ChecksumOf(checksum);
    return true;
}

void ParseSourceReached(const QString& text, QString& file, uint32_t& checksum) {
    file = GetQuotedField(text, 1);
    // The checksum is the last word; if it is not a number, 0 is returned.
    int pos = text.lastIndexOf(QLatin1Char(' ')) + 1;
    int64_t value = 0;
    checksum = ScanLong(text, pos, value) ? ChecksumOf(value) : 0;
}

void StoreTask(QList<DebugTask>& tasks, const DebugTask& task) {
    if (task.id < 0 || task.id > kMaxTaskId)
        return;
    // Gaps are filled with default tasks, so storing id 5 in an empty list leaves six entries. The
    // range check above bounds this growth, and a repeated id overwrites the earlier task.
    while (tasks.size() <= task.id)
        tasks.append(DebugTask());
    tasks[task.id] = task;
}

bool ParseStopText(const QString& text, const std::function<int(const QString& file)>& locate, StopReport& report) {
    report = StopReport();
    if (text.size() < 2 || text[0] != QLatin1Char('('))
        return false;
    const int close = text.indexOf(QLatin1Char(')'));
    if (close < 0)
        return false;
    report.hitList = text.mid(1, close - 1);
    int pos = close + 1;
    for (int state = 0; state < 2; ++state) {
        int count = 0;
        const int countStart = pos;
        if (!ScanInt32(text, pos, count))
            return false;
        // The entries begin after the first blank behind the count's first character.
        const int blank = text.indexOf(QLatin1Char(' '), countStart + 1);
        if (blank < 0)
            return false;
        pos = blank + 1;
        if (!ParseStopGroup(text, pos, count, state, locate, report.tasks))
            return false;
    }
    const int open = text.indexOf(QLatin1Char('('), pos);
    if (open < 0)
        return false;
    pos = open + 1;
    int id = 0;
    // The closing bracket is not a number, so it ends the loop; an empty list is accepted too.
    while (ScanInt32(text, pos, id)) {
        if (id < 0 || id > kMaxTaskId)
            return false;
        StoreTask(report.tasks, {id, 2, -1, -1});
        const int next = NextBlankOrClose(text, pos);
        if (next < 0)
            return false;
        pos = next;
    }
    return true;
}

bool ParseWatchReply(const QString& text, bool error, WatchReply& reply) {
    reply = WatchReply();
    int pos = 0;
    int row = 0;
    if (!ScanInt32(text, pos, row))
        return false;
    reply.row = row;
    // Exactly one separator is dropped after the row, so any further blanks belong to the value.
    QString value = text.mid(pos + 1);
    if (error) {
        // A leading error number and the character after it are dropped.
        int at = 0;
        int number = 0;
        if (ScanInt32(value, at, number))
            value = value.mid(at + 1);
    }
    reply.value = value;
    if (!error && value.startsWith(QLatin1Char('|'))) {
        const QStringList fields = value.mid(1).split(QLatin1Char('|'));
        // With too many fields the list stays empty, and the text is still available whole in
        // `value`. A reply of `2 |a|b` gives row 2 with fields a and b.
        if (fields.size() <= kMaxWatchFields)
            reply.fields = fields;
    }
    return true;
}

bool ParseBreakpointError(const QString& text, int& id, QString& message) {
    int pos = 0;
    int second = 0;
    if (!ScanInt32(text, pos, id) || !ScanInt32(text, pos, second))
        return false;
    // Both numbers must be present, but the second is discarded. `4 9 bad name` gives id 4 and the
    // message "bad name".
    const int blank = NthBlank(text, 0, 2);
    message = blank < 0 ? QString() : text.mid(blank + 1);
    return true;
}

QList<int> ParseHitList(const QString& hitList, bool& complete) {
    complete = true;
    QList<int> ids;
    const QStringList words = hitList.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        int pos = 0;
        int id = 0;
        if (!ScanInt32(word, pos, id)) {
            complete = false;
            return ids;
        }
        // An id of 0 or less ends the list and still counts as complete, so `3 7 0 9` gives 3 and
        // 7. A word that is not a number clears `complete` but keeps the ids read so far.
        if (id <= 0)
            break;
        ids.append(id);
    }
    return ids;
}

QList<CallStackFrame> ParseCallStack(const QString& text) {
    QList<CallStackFrame> frames;
    int pos = 0;
    for (;;) {
        CallStackFrame frame;
        NextToken(frame.function, text, pos, QLatin1Char(' '));
        // An empty function name is the only way out of the loop, so text that runs out after a
        // name still yields a frame.
        if (frame.function.isEmpty())
            return frames;
        NextToken(frame.file, text, pos, QLatin1Char('"'));
        NextToken(frame.line, text, pos, QLatin1Char(' '));
        frames.append(frame);
    }
}
