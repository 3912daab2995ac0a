/*
 * Keeps the output text, its line count and a list of messages that tie output lines to source
 * places, and moves through that list. Text arrives through Reset, AppendText, AddPoints or
 * ReadLog. A message stores the number of its output line, so text and line count must change
 * together. GoToPoint is the one path that shows a message; NextMessage, PreviousMessage and
 * GoToDependence only pick the index for it. The lists and counters are guarded by mutex_, which
 * is not recursive, so hooks and methods that lock for themselves are called after it is released.
 */
#include "project/OutputWindowManager.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <utility>

#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/TextEncoding.h"
#include "platform/UserPrompts.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

enum : int {
    IDS_ERROR_LINE = 232,
    IDS_WARNING_LINE = 233,
    IDS_TO_OF = 244,
    // One resource holding several lines: 0 is the dependence button, 1 and 2 are what Backward
    // and Forward show when the history gives no text.
    IDS_NAVIGATE_TEXTS = 245,
};

const QString kCrLf = QStringLiteral("\r\n");

// Unifies the breaks of a non-empty text, appends CR LF and returns the
// number of lines it holds.
int PrepareLines(QString& text) {
    // The count is taken before the closing break is added; that break lets the next append begin
    // on a fresh line.
    const int lines = UnifyLineBreaks(text);
    text += kCrLf;
    return lines;
}

// Reads an optionally signed decimal integer after white space; false when
// there are no digits or the value does not fit.
bool ReadInteger(const QString& text, qsizetype& at, int& value) {
    while (at < text.size() && text[at].isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+')))
        negative = text[at++] == QLatin1Char('-');
    const qsizetype digitsAt = at;
    long long magnitude = 0;
    while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) {
        magnitude = magnitude * 10 + (text[at].unicode() - '0');
        // Checked after each digit, so magnitude stays far below the limit of long long however
        // many digits follow. The sign is applied later, which means -2147483648 is refused as
        // well: its magnitude is one above INT_MAX.
        if (magnitude > INT_MAX)
            return false;
        ++at;
    }
    if (at == digitsAt)
        return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// Keeps the result within 13 characters: a text of 14 becomes its first 10 and three dots, while
// one of 13 stays whole.
QString ShortenButtonText(const QString& text) {
    return text.size() > 13 ? text.left(10) + QStringLiteral("...") : text;
}

}  // namespace

bool ParseLogRecordHead(const QString& line, LogRecordHead& head) {
    if (!line.startsWith(QLatin1Char('(')))
        return false;
    qsizetype at = 1;
    int numbers[6] = {};
    int count = 0;
    // Stops at the first thing that is not an integer, normally the quote that opens the first
    // file name, so count tells which form of head this is.
    while (count < 6 && ReadInteger(line, at, numbers[count]))
        ++count;
    const QString file1 = GetQuotedField(line, 1);
    if (count < 2 || file1.isEmpty())
        return false;
    head.line1 = numbers[0];
    head.line2 = count == 6 ? numbers[3] : numbers[1];
    head.file1 = file1;
    head.file2 = GetQuotedField(line, 2);
    return true;
}

COutputWindowManager& GetOutputWindowManager() {
    // Created on the first call. C++ runs the initialization of a local static once even when
    // threads meet here, and the handler below is installed only after the manager exists.
    static COutputWindowManager manager;
    // The output window is the common report channel: the lines that code
    // without windows reports (a file that cannot be deleted, say) land here.
    static const bool reportsHere = [] {
        SetOutputLineHandler([](const QString& line) { manager.AppendText(line); });
        return true;
    }();
    Q_UNUSED(reportsHere);
    return manager;
}

// The exchange sets the flag and tells whether it was already set, so of several threads only one
// posts. When posting fails the flag must be taken back: UpdateNavigateBar, which normally clears
// it, will not run, and no later update would ever be posted.
void COutputWindowManager::PostNavigateBarUpdate() const {
    // One update waiting is enough: it reads the state when it runs.
    if (!navigateUpdatePosted_.exchange(true) && !PostToMainFrame(WM_UPDATE_NAVIGATE_BAR))
        navigateUpdatePosted_ = false;
}

void COutputWindowManager::Reset(const QString& header) {
    bool hadMarks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Remembered now because the marks are emptied here and ClearPoints does not call
        // marksChanged; the views are told once the lock is released.
        hadMarks = !markedLines_.isEmpty();
        markedLines_.clear();
        text_ = header;
        // An empty header must not go through PrepareLines, which would add a break to it. Nothing
        // is sent to appendToDocument in this method, as ShowOutputView hands over the whole text
        // at the end.
        lineCount_ = text_.isEmpty() ? 0 : PrepareLines(text_);
    }
    if (hadMarks && hooks_.marksChanged)
        hooks_.marksChanged();
    ClearPoints();
    PostNavigateBarUpdate();
    ShowOutputView();
}

void COutputWindowManager::ResetWithString(int id) { Reset(LoadResString(id)); }

void COutputWindowManager::AppendText(const QString& text) {
    // A copy, because PrepareLines changes the text in place. The document gets the same string
    // that was added to text_, closing CR LF included, so both keep the same lines.
    QString lines = text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!lines.isEmpty()) {
            lineCount_ += PrepareLines(lines);
            text_ += lines;
        }
    }
    if (hooks_.appendToDocument)
        hooks_.appendToDocument(lines);
}

void COutputWindowManager::AppendString(int id) { AppendText(LoadResString(id)); }

// An ordinary log line is shown as it stands. A record head instead takes in the lines up to its
// END line, and the whole record is shown as one formatted text. Messages and text are gathered
// locally and handed over after the log has been read.
void COutputWindowManager::ReadLog(const QString& logPath, const QString& baseDirectory, BuildCounts& counts,
                                   bool compilerLog) {
    QFile file;
    if (!OpenRegularFileForReading(file, logPath))
        return;
    const QDir base(baseDirectory);
    // An empty name stays empty rather than becoming the base directory itself. With the base
    // /home/p, the name ../inc/a.h becomes /home/inc/a.h.
    const auto placeOf = [&base](const QString& name) {
        return name.isEmpty() || QDir::isAbsolutePath(name) ? name : QDir::cleanPath(base.absoluteFilePath(name));
    };

    QString gathered;
    QList<ErrAttrib> records;
    // The output line number the next shown text will have. It starts at the present line count
    // and grows once per shown text; empty lines and part lines are skipped without counting.
    int n = GetLineCount();
    try {
        Archive archive(file, Archive::Load, 4096);
        QString line;
        char lineEnd = 0;
        int bytes = 0;
        // The tools write their logs in UTF-8 here.
        const auto readLine = [&] { return ReadTextLine(archive, CP_UTF8, line, lineEnd, bytes, 0); };
        while (readLine()) {
            if (line.isEmpty())
                continue;
            if (!compilerLog && line.startsWith(QLatin1Char('<'))) {
                if (hooks_.addPartLine)
                    hooks_.addPartLine(line);
                continue;
            }
            QString shown = line;
            LogRecordHead head;
            if (ParseLogRecordHead(line, head)) {
                ErrAttrib record;
                // The log counts lines from 1 and messages count from 0, so 5 becomes 4. A second
                // line of 0 becomes -1, which is the mark for no second place.
                record.firstLine1 = record.lastLine1 = head.line1 - 1;
                record.firstLine2 = record.lastLine2 = head.line2 - 1;
                record.firstOutputLine = record.lastOutputLine = n;
                record.file1 = placeOf(head.file1);
                record.file2 = placeOf(head.file2);
                QString message;
                shown.clear();
                while (readLine()) {
                    if (line == QLatin1String("END OF WARNING")) {
                        shown = FormatText(LoadResString(IDS_WARNING_LINE), {message});
                        ++counts.warnings;
                        break;
                    }
                    if (line == QLatin1String("END OF ERROR")) {
                        shown = FormatText(LoadResString(IDS_ERROR_LINE), {message});
                        ++counts.errors;
                        break;
                    }
                    // Joined with spaces, not breaks, so a message spread over several log lines
                    // adds no output lines of its own and n stays in step.
                    message += line + QLatin1Char(' ');
                }
                records.append(record);
            }
            // Breaks go only between the texts; AppendText adds the closing one.
            if (!gathered.isEmpty())
                gathered += kCrLf;
            gathered += shown;
            ++n;
        }
    } catch (const ArchiveError&) {
        // A read error ends the log; what was read so far is shown.
    }
    file.close();

    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.append(records);
        if (!records.isEmpty())
            currentMessage_ = 0;
    }
    // Must stay outside the lock above, since AppendText takes the same mutex.
    AppendText(gathered);
    // Comes after the whole log has been read, when every part line has been handed to the pane.
    if (!compilerLog && hooks_.resolvePartReferences)
        hooks_.resolvePartReferences();
    PostNavigateBarUpdate();
}

void COutputWindowManager::AddPoint(const QString& text, const QString& file, int line) {
    AddPoints({FoundLine{text, file, line}});
}

void COutputWindowManager::AddPoints(const QList<FoundLine>& lines) {
    if (lines.isEmpty())
        return;
    QString appended;
    {
        // The records and their lines go in together, so that another
        // thread's output cannot come between them.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const FoundLine& found : lines) {
            ErrAttrib record;
            // Although file2 is filled in, firstLine2 keeps its default of -1, so the message has
            // no second place. The line is stored as given, without the shift by one that ReadLog
            // makes.
            record.file1 = record.file2 = found.file;
            record.firstLine1 = record.lastLine1 = found.line;
            QString text = found.text;
            record.firstOutputLine = record.lastOutputLine = lineCount_;
            lineCount_ += PrepareLines(text);
            messages_.append(record);
            appended += text;
        }
        text_ += appended;
        // The first place found is the one Next shows first.
        if (currentMessage_ < 0) {
            currentMessage_ = 0;
            currentUnshown_ = true;
        }
    }
    if (hooks_.appendToDocument)
        hooks_.appendToDocument(appended);
    PostNavigateBarUpdate();
}

// Adds no text and leaves the current message as it is; the output line numbers are those the
// caller filled in.
void COutputWindowManager::AddMessage(const ErrAttrib& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.append(message);
}

void COutputWindowManager::AddErrPoint(const QString& file, int line) {
    std::lock_guard<std::mutex> lock(mutex_);
    markedLines_.append(ErrPoint{file, line});
}

bool COutputWindowManager::GetErrPoint(int index, QString& file, int& line) const {
    // The range check and the copying share one lock, because another thread may clear the list
    // after the caller asked for its size. When the index is out of range, file and line are left
    // untouched.
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= markedLines_.size())
        return false;
    file = markedLines_[index].file;
    line = markedLines_[index].line;
    return true;
}

int COutputWindowManager::GetErrPointCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return markedLines_.size();
}

void COutputWindowManager::ClearPoints() {
    bool statusShown;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The value -1 means no current message, and makes NextMessage, PreviousMessage and
        // GoToDependence return false.
        currentMessage_ = -1;
        currentUnshown_ = false;
        lastDependenceMessage_ = -1;
        markedLines_.clear();
        messages_.clear();
        // Reads and resets the flag in one step under the lock, so the hook can be called after it
        // and only for a text that was really shown.
        statusShown = std::exchange(statusTextShown_, false);
    }
    // The status bar no longer tells of a message that is gone.
    if (statusShown && hooks_.setStatusText)
        hooks_.setStatusText(QString());
}

// With dependence set, repeated calls for one message switch between its two places. After
// NextMessage has shown message 3 at its first place, GoToDependence shows the second, and another
// call returns to the first. A message without a second place stays at its first. An index out of
// range does nothing.
void COutputWindowManager::GoToPoint(int index, bool dependence) {
    ErrAttrib message;
    QString file;
    int firstLine;
    int lastLine;
    bool second;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || index >= messages_.size())
            return;
        // Copied so that the hooks below can use it without the lock, even if another thread
        // clears the list meanwhile.
        message = messages_[index];
        second = dependence && lastDependenceMessage_ == index && message.firstLine2 >= 0;
        currentMessage_ = index;
        currentUnshown_ = false;
        if (second) {
            file = message.file2;
            firstLine = message.firstLine2;
            lastLine = message.lastLine2;
            lastDependenceMessage_ = -1;
        } else {
            file = message.file1;
            firstLine = message.firstLine1;
            lastLine = message.lastLine1;
            lastDependenceMessage_ = index;
        }
        // A source message replaces the marked lines with its own one or two places; a place whose
        // long path cannot be found gets no mark. An analyzer message leaves the marks as they
        // were.
        if (!message.analyzerMessage) {
            markedLines_.clear();
            QString longPath;
            if (GetLongPath(message.file1, longPath) > 0)
                markedLines_.append(ErrPoint{longPath, message.firstLine1});
            if (message.firstLine2 >= 0 && GetLongPath(message.file2, longPath) > 0)
                markedLines_.append(ErrPoint{longPath, message.firstLine2});
        }
    }
    if (message.analyzerMessage) {
        if (hooks_.analyzerGoToLocation)
            hooks_.analyzerGoToLocation(file, firstLine, second ? message.secondViewKind : message.firstViewKind);
    } else {
        if (hooks_.marksChanged)
            hooks_.marksChanged();
        if (hooks_.openSourceAt)
            hooks_.openSourceAt(file, firstLine, lastLine);
        if (hooks_.setStatusText) {
            {
                // Set before the text is shown, so that ClearPoints knows there is a text to
                // blank. The lock covers only the flag because GetOutputLine locks the same mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                statusTextShown_ = true;
            }
            hooks_.setStatusText(GetOutputLine(message.firstOutputLine));
        }
    }
    PostNavigateBarUpdate();
}

bool COutputWindowManager::NextMessage() {
    int next;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (currentMessage_ < 0 || messages_.isEmpty())
            return false;
        // Wraps at the end: of 3 messages, index 2 is followed by 0. While the current message is
        // still unshown, it is itself the next one.
        next = currentUnshown_ ? currentMessage_ : (currentMessage_ + 1 < messages_.size() ? currentMessage_ + 1 : 0);
    }
    // The list may have changed since the lock was released; GoToPoint checks the index again.
    GoToPoint(next, false);
    return true;
}

bool COutputWindowManager::PreviousMessage() {
    int previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (currentMessage_ < 0 || messages_.isEmpty())
            return false;
        // Wraps at the start, so of 3 messages index 0 leads to 2. The unshown flag plays no part
        // in this direction.
        previous = currentMessage_ > 0 ? currentMessage_ - 1 : messages_.size() - 1;
    }
    GoToPoint(previous, false);
    return true;
}

bool COutputWindowManager::GoToDependence() {
    int current;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current = currentMessage_;
    }
    if (current < 0)
        return false;
    GoToPoint(current, true);
    return true;
}

int COutputWindowManager::GetPointCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

bool COutputWindowManager::HasPoints() const { return GetPointCount() > 0; }

bool COutputWindowManager::CanGoToDependence() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentMessage_ >= 0 && currentMessage_ < messages_.size() && messages_[currentMessage_].firstLine2 >= 0;
}

QString COutputWindowManager::GetOutputLine(int index) const {
    QString line;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        GetStringLine(text_, line, index);
    }
    // Stored lines end in CR LF, so a CR may be left at the end of the line taken out.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

bool COutputWindowManager::ShowOutputView() {
    if (!hooks_.showOutputView)
        return false;
    return hooks_.showOutputView(GetText());
}

NavigateBarTexts COutputWindowManager::GetNavigateBarTexts() const {
    int current;
    int count;
    bool unshown;
    {
        // All three values are read under one lock so that the numbers on the buttons belong to
        // the same state.
        std::lock_guard<std::mutex> lock(mutex_);
        current = currentMessage_;
        count = messages_.size();
        unshown = currentUnshown_;
    }
    const QString toOf = LoadResString(IDS_TO_OF);
    NavigateBarTexts texts;
    const bool none = current < 0 || count == 0;
    // 1-based numbers of the messages that Previous and Next would show.
    const int previous = none ? 0 : (current == 0 ? count : current);
    // Follows the choice made by NextMessage. Of 5 messages with index 4 current, Previous shows 4
    // and Next wraps to 1; with index 0 current and unshown, Previous shows 5 and Next shows 1.
    const int next = none ? 0 : unshown ? current + 1 : (current + 1 < count ? current + 2 : 1);
    texts.previous = FormatText(toOf, {previous, count});
    texts.next = FormatText(toOf, {next, count});
    texts.dependence = LoadStringLine(IDS_NAVIGATE_TEXTS, 0);
    const QString back = hooks_.newestBackPoint ? hooks_.newestBackPoint() : QString();
    const QString forward = hooks_.newestForwardPoint ? hooks_.newestForwardPoint() : QString();
    texts.backward = ShortenButtonText(back.isEmpty() ? LoadStringLine(IDS_NAVIGATE_TEXTS, 1) : back);
    texts.forward = ShortenButtonText(forward.isEmpty() ? LoadStringLine(IDS_NAVIGATE_TEXTS, 2) : forward);
    return texts;
}

void COutputWindowManager::UpdateNavigateBar() {
    // Cleared before the state is read: a change that comes during the update then posts another
    // one instead of being lost.
    navigateUpdatePosted_ = false;
    if (hooks_.setNavigateBarTexts)
        hooks_.setNavigateBarTexts(GetNavigateBarTexts());
}

QString COutputWindowManager::GetText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

int COutputWindowManager::GetLineCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lineCount_;
}

int COutputWindowManager::GetCurrentMessage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentMessage_;
}

QList<ErrAttrib> COutputWindowManager::GetMessages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void ParseOutputLog(const QString& sourcePath, BuildCounts& counts, bool compilerLog) {
    Q_UNUSED(sourcePath);
    const CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen()) {
        GetOutputWindowManager().ReadLog(QStringLiteral("OUTPUT.LOG"), QDir::currentPath(), counts, compilerLog);
        return;
    }
    QString folder;
    if (!GetToolRunner().GetOutputFolder(folder))
        return;
    // The name is joined without a separator, so the folder has to end in one. Relative names in
    // the log are resolved from the project directory, not from the folder that holds the log.
    GetOutputWindowManager().ReadLog(folder + QStringLiteral("OUTPUT.LOG"), manager.Project().GetDirectory(), counts,
                                     compilerLog);
}
