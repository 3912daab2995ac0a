/*
 * Runs the text, marks and jumps of the analyzer's views on top of the ordinary source document,
 * and reaches the project and tools through one shared set of hooks. A remote listing starts as
 * empty lines; PrepareLines asks for what a line range lacks, and SetRemoteLines and
 * SetLineMarksFromText fill in the replies. Replies carry original line numbers, which are mapped
 * to present lines because edits and opened folds move lines. The line flags and markWords_ record
 * what was asked for and what has arrived, so they must stay in step with the text. ActivateLine
 * turns a marked line into a jump.
 */
#include "editors/VelixDocument.h"

#include <QThread>

#include <algorithm>

#include "editors/NavigateHistory.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/TextEncoding.h"
#include "platform/UserPrompts.h"

namespace {

enum : int { IDS_JUMP_INFO_QUESTION = 305 };

// The mark bits of the analyzer's listings, in the order a view kind looks
// for them when no particular one is asked for.
const std::vector<unsigned>& MarkOrder(int kind) {
    // The tables are static because the function hands out a reference to one of them. The order
    // inside a table is the priority when a line carries several bits.
    static const std::vector<unsigned> kNone;
    static const std::vector<unsigned> kListing = {1, 2};
    static const std::vector<unsigned> kTrace = {1, 8, 4};
    static const std::vector<unsigned> kSource = {2, 8, 4};
    switch (kind) {
    case 1: return kListing;
    case 2: return kTrace;
    case 3: return kSource;
    default: return kNone;
    }
}

// These are the same kinds that have a table in MarkOrder, so a new marked kind needs a change in
// both places. Kind 6 is left out: its jumps are found from the line's length, not from mark
// words.
bool HasLineMarks(int kind) { return kind >= 1 && kind <= 3; }

}  // namespace

LineShift ComputeLineShift(const TextRange& before, const TextRange& after) {
    LineShift shift;
    shift.first = before.firstLine + (before.firstColumn > 0 ? 1 : 0);
    shift.last = before.lastLine - (before.lastColumn == 0 ? 1 : 0);
    shift.delta = after.lastLine - before.lastLine;
    return shift;
}

// One set serves all documents and is created on the first call. Callers test a hook before
// calling it, since calling an empty std::function throws.
CVelixDocument::Hooks& CVelixDocument::GetHooks() {
    static Hooks hooks;
    return hooks;
}

CVelixDocument::CVelixDocument() = default;

CVelixDocument::~CVelixDocument() = default;

// The mark words are indexed by line, so they must go with the text. The analysis kind stays,
// which lets a view get its kind first and its content afterwards.
void CVelixDocument::DeleteContents() {
    CSourceDocument::DeleteContents();
    markWords_.clear();
}

void CVelixDocument::NotifyViews(int hint) {
    QObject* frame = GetMainFrameReceiver();
    // The thread that owns the main frame object stands for the user-interface thread. The posted
    // message carries only the document's address and does not keep the document alive.
    if (frame && frame->thread() != QThread::currentThread()) {
        PostToMainFrame(WM_UPDATE_DOCUMENTS, hint, reinterpret_cast<qintptr>(this));
        return;
    }
    UpdateAllViews(nullptr, hint);
}

void CVelixDocument::ReportProgress(int percent) {
    if (GetHooks().progress)
        GetHooks().progress(*this, percent);
}

// Keeps the project's marks and the analyzer's marks on their lines after a replacement. Output
// documents have no project marks to move, but their mark words are still adjusted.
void CVelixDocument::OnLinesChanged(const TextRange& before, const TextRange& after) {
    const Hooks& hooks = GetHooks();
    const bool projectOpen = hooks.isProjectOpen && hooks.isProjectOpen();
    if (projectOpen && GetDocType() != DOCTYPE_OUTPUT) {
        // The marks must be kept before the shift below, or the kept copy would already hold the
        // moved lines. An unmodified document tells that this is the first change since the saved
        // state.
        if (!IsModified() && hooks.keepSavedMarks)
            hooks.keepSavedMarks(*this);
        if (hooks.shiftProjectMarks)
            hooks.shiftProjectMarks(*this, ComputeLineShift(before, after));
    }

    // The analyzer's marks: the removed lines lose theirs, new lines have none.
    const int at = before.firstLine + 1;
    const int size = static_cast<int>(markWords_.size());
    if (at < size)
        markWords_.erase(markWords_.begin() + at, markWords_.begin() + std::min(before.lastLine + 1, size));
    const int added = after.lastLine - after.firstLine;
    // New words are 1, meaning no marks, and not 0, which would make PrepareLines ask the analyzer
    // about lines it does not know.
    if (added > 0 && at <= static_cast<int>(markWords_.size()))
        markWords_.insert(markWords_.begin() + at, added, uint16_t{1});
}

// Turns a document that already has its text into an analysis view. A second call changes nothing,
// not even the kind or name, and a negative number leaves the remote number as it was.
void CVelixDocument::EnterAnalysisView(int kind, const QString& name, int number) {
    if (IsAnalysisView())
        return;
    // Each line starts as its own original number; a map that is already there is kept.
    if (GetOriginalLines().empty()) {
        std::vector<int> original(GetLineCount());
        for (int i = 0; i < GetLineCount(); ++i)
            original[i] = i;
        SetOriginalLines(std::move(original));
    }
    // The text of a file shown as an analysis view is all there: no line
    // of it is asked for from the monitor.
    if (GetLineFlags().size() < static_cast<size_t>(GetLineCount())) {
        std::vector<uint8_t> flags = GetLineFlags();
        flags.resize(static_cast<size_t>(GetLineCount()), LINE_FINAL);
        SetLineFlags(std::move(flags));
    }
    SetAnalysisView(true);
    analysisKind_ = kind;
    SetViewName(name);
    if (number >= 0)
        SetRemoteNumber(number);
}

int CVelixDocument::GetFoldKind(int line) const {
    const std::vector<uint8_t>& flags = GetLineFlags();
    if (line < 0 || line >= static_cast<int>(flags.size()))
        return FOLD_NONE;
    return flags[line] & LINE_FOLD_KIND;
}

// For kind 6 a line longer than three characters counts as marked, and `mark` is left alone. For
// the other marked kinds a non-zero `mark` is a mask to test, while zero asks for a choice.
bool CVelixDocument::GetLineMark(int line, unsigned& mark) const {
    if (IsAnalysisView() && analysisKind_ == 6)
        return line >= 0 && line < GetLineCount() && GetLines().GetLineLength(line) > 3;
    if (!HasLineMarks(analysisKind_) || line < 0 || line >= static_cast<int>(markWords_.size()))
        return false;
    // Words 0 and 1 give -1 and 0, both meaning no mark. Word 7 gives bits 6, that is 2 and 4:
    // kind 2 looks for 1, 8, 4 and picks 4, while kind 3 looks for 2 first and picks 2.
    const int bits = markWords_[line] - 1;
    if (bits < 1)
        return false;
    if (mark != 0)
        return (static_cast<unsigned>(bits) & mark) != 0;
    for (unsigned bit : MarkOrder(analysisKind_)) {
        if (static_cast<unsigned>(bits) & bit) {
            mark = bit;
            return true;
        }
    }
    return false;
}

// With the words gone, PrepareLines sees the lines as unknown and asks for their marks again. The
// jump question may be asked again too.
void CVelixDocument::ClearLineMarks() {
    markWords_.clear();
    jumpQuestionAsked_ = false;
    NotifyViews(HINT_TEXT_AND_MARKS);
    NotifyViews(HINT_MARGIN);
}

// With count 2 the text "3 0 5" stores the words 4 and 1 and returns "5". Reading stops at the
// first value that is no number, and the text from that value on is returned.
QString CVelixDocument::SetLineMarksFromText(int firstOriginal, int count, const QString& text) {
    QString rest = text;
    if (!HasLineMarks(analysisKind_))
        return rest;
    for (int i = 0; i < count; ++i) {
        bool read = false;
        // The search starts at index 1 so that a blank left in front of the value is not taken for
        // its end.
        const qsizetype end = rest.indexOf(QLatin1Char(' '), 1);
        const int value = (end < 0 ? rest : rest.left(end)).trimmed().toInt(&read);
        if (!read)
            return rest;
        rest = end < 0 || rest.size() < 2 ? QString() : rest.mid(end + 1);
        // The value is already consumed here, so skipping a line that no longer exists does not
        // shift the following values onto wrong lines.
        const int line = FindLineByOriginal(firstOriginal + i);
        if (line < 0)
            continue;
        if (static_cast<int>(markWords_.size()) < GetLineCount())
            markWords_.resize(GetLineCount(), 0);
        if (line >= static_cast<int>(markWords_.size()))
            continue;
        // The stored word is the value plus one, which leaves 0 free for unknown. A value of -1
        // therefore makes the line unknown again.
        markWords_[line] = static_cast<uint16_t>(std::clamp(value + 1, 0, 0xFFFF));
        // A marked line of the trace listing heads a collapsed fold.
        if (analysisKind_ == 2 && GetFoldKind(line) != FOLD_HEAD) {
            std::vector<uint8_t> flags = GetLineFlags();
            if (static_cast<int>(flags.size()) <= line)
                flags.resize(line + 1, LINE_FINAL);
            // Only the fold kind bits are replaced; the other flags, such as LINE_FINAL, survive.
            flags[line] = (flags[line] & ~LINE_FOLD_KIND) | FOLD_HEAD | LINE_HIDDEN;
            SetLineFlags(std::move(flags));
        }
    }
    return rest;
}

// Returning early for the same number and name keeps the texts that have already arrived.
// Otherwise the old content goes first and the listing is rebuilt, or left empty when lineCount is
// not positive.
void CVelixDocument::PrepareRemoteView(const QString& name, int lineCount, int number) {
    SetAnalysisView(true);
    if (number == GetRemoteNumber() && name == GetViewName())
        return;
    DeleteContents();
    SetRemoteNumber(number);
    SetModifiedFlag(false);
    UpdateTitleMark(false);
    NotifyViews(HINT_TEXT_EDITED);
    if (lineCount > 0) {
        // Breaks stand between lines, so three lines need two of them.
        SetText(QStringLiteral("\r\n").repeated(lineCount - 1));
        // A listing is read from its top, not followed at its end.
        for (DocumentView* view : GetViews())
            view->SetFollowEnd(false);
        std::vector<int> original(static_cast<size_t>(lineCount));
        for (int i = 0; i < lineCount; ++i)
            original[static_cast<size_t>(i)] = i;
        SetOriginalLines(std::move(original));
        // Zero flags mean neither requested nor final, which is what makes PrepareLines ask for
        // these texts.
        SetLineFlags(std::vector<uint8_t>(static_cast<size_t>(lineCount), 0));
    }
    SetViewName(name);
    // Without a slash of either sort the result is -1, and mid(0) below takes the whole name as
    // the title.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    SetPathName(QString());
    SetTitle(name.mid(slash + 1));
    SetDocType(DOCTYPE_AUTO);
    NotifyViews(HINT_TEXT_EDITED);
}

void CVelixDocument::SetRemoteLines(int firstOriginal, int count, const QString& text) {
    QString unified = text;
    UnifyLineBreaks(unified);
    const QStringList pieces = unified.split(QStringLiteral("\r\n"));
    // A closing line break yields an extra empty piece: "a" and "b", each with a break, split into
    // three. The count cuts it off, and a short reply fills only the lines it has.
    const int shown = std::min(count, static_cast<int>(pieces.size()));
    for (int i = 0; i < shown; ++i) {
        const int line = FindLineByOriginal(firstOriginal + i);
        if (line < 0)
            continue;
        std::vector<uint8_t> flags = GetLineFlags();
        if (line < static_cast<int>(flags.size()) && (flags[line] & LINE_FINAL))
            continue;
        TextRange range;
        range.firstLine = range.lastLine = line;
        range.firstColumn = 0;
        range.lastColumn = GetLines().GetLineLength(line);
        TextRange result;
        ReplaceRange(range, pieces[i], result);
        // The flags are read again because ReplaceRange ran in between; writing back the earlier
        // copy would undo any change it made to them.
        flags = GetLineFlags();
        if (static_cast<int>(flags.size()) <= line)
            flags.resize(static_cast<size_t>(line) + 1, 0);
        flags[line] |= LINE_FINAL;
        SetLineFlags(std::move(flags));
    }
    NotifyViews(HINT_TEXT_AND_MARKS);
}

// Collects the missing texts and marks as runs of consecutive original numbers, records them as
// asked for, and only then sends the requests. Originals 4, 5, -1, 6 give the runs 4 to 5 and 6
// alone.
void CVelixDocument::PrepareLines(int first, int count) {
    const Hooks& hooks = GetHooks();
    if (!IsAnalysisView() || !HasLineMarks(analysisKind_))
        return;
    struct Run {
        int first;
        int count;
    };
    const std::vector<int>& original = GetOriginalLines();
    std::vector<uint8_t> flags = GetLineFlags();
    if (!original.empty() && flags.size() < original.size())
        flags.resize(original.size(), 0);
    const int end = std::min(first + count, GetLineCount());
    const auto originalOf = [&original](int line) {
        return line < static_cast<int>(original.size()) ? original[static_cast<size_t>(line)] : -1;
    };

    // The texts: runs of consecutive original numbers not asked for yet.
    std::vector<Run> texts;
    // -2 means that no run is open: -2 + 1 is -1, which never equals a valid number.
    int previous = -2;
    bool changed = false;
    for (int line = std::max(first, 0); line < end; ++line) {
        const int number = originalOf(line);
        const bool wanted =
            number >= 0 && line < static_cast<int>(flags.size()) && !(flags[line] & (LINE_REQUESTED | LINE_FINAL));
        if (!wanted) {
            previous = -2;
            continue;
        }
        if (number == previous + 1 && !texts.empty())
            ++texts.back().count;
        else
            texts.push_back({number, 1});
        previous = number;
        // Set at request time, so that preparing the same lines again before the reply comes does
        // not ask twice.
        flags[line] |= LINE_REQUESTED;
        changed = true;
    }
    if (changed)
        SetLineFlags(flags);

    // The marks: of the lines whose text is there, in original numbers.
    std::vector<Run> marks;
    // A source view has no marks to ask for until the jump information is at least being built.
    // The words stay 0 meanwhile, so a later call still asks.
    const bool marksWanted = !(analysisKind_ == 3 && (!hooks.jumpInfoState || hooks.jumpInfoState() == 0));
    if (marksWanted) {
        if (static_cast<int>(markWords_.size()) < GetLineCount())
            markWords_.resize(GetLineCount(), 0);
        previous = -2;
        for (int line = std::max(first, 0); line < end; ++line) {
            const bool hasText = line >= static_cast<int>(flags.size()) || (flags[line] & LINE_FINAL);
            const int number = original.empty() ? line : originalOf(line);
            // In a view with original numbers, marks wait until the line's text is final, so they
            // are asked for in a later call than the text.
            if (markWords_[line] != 0 || number < 0 || (!original.empty() && !hasText)) {
                previous = -2;
                continue;
            }
            if (number == previous + 1 && !marks.empty())
                ++marks.back().count;
            else
                marks.push_back({number, 1});
            previous = number;
            // 1 records the request and reads as no mark until SetLineMarksFromText stores the
            // reply.
            markWords_[line] = 1;
        }
    }
    if (!hooks.sendViewRange)
        return;
    for (const Run& run : texts)
        hooks.sendViewRange(run.first, run.count, *this, false);
    for (const Run& run : marks)
        hooks.sendViewRange(run.first, run.count, *this, true);
}

// The text holds a name, a count, and entries made of a quoted name, a word, a length and that
// many characters. Name a.c, word 12 and text main become a.c, a zero character and "12 main", the
// form ActivateLine takes apart. The view kind is not set here; jumps work only if it is 6.
void CVelixDocument::LoadCallStackText(const QString& text) {
    SetAnalysisView(true);
    DeleteContents();
    SetModifiedFlag(false);
    UpdateTitleMark(false);
    NotifyViews(HINT_TEXT_EDITED);
    SetPathName(QString());
    SetDocType(DOCTYPE_AUTO);
    SetTitle(QStringLiteral("Call Stack"));
    int position = 0;
    QString name;
    NextToken(name, text, position, QLatin1Char(' '));
    SetViewName(name);
    QString countText;
    NextToken(countText, text, position, QLatin1Char(' '));
    // Each entry needs a pair of quotes: no count beyond them is believed.
    const int count = std::min(countText.toInt(), static_cast<int>(text.count(QLatin1Char('"')) / 2));
    if (count <= 0) {
        NotifyViews(HINT_TEXT_EDITED);
        return;
    }
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const qsizetype open = text.indexOf(QLatin1Char('"'), position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            break;
        const QString quoted = text.mid(open + 1, close - open - 1);
        position = static_cast<int>(close + 1);
        QString word;
        NextToken(word, text, position, QLatin1Char(' '));
        if (word.isEmpty())
            break;
        bool read = false;
        const int length = text.mid(position, 20).section(QLatin1Char(' '), 0, 0).toInt(&read);
        if (!read || length <= 0)
            break;
        const qsizetype blank = text.indexOf(QLatin1Char(' '), position);
        if (blank < 0)
            break;
        position = static_cast<int>(blank + 1);
        // The text is taken by its length and not up to a delimiter, so it may itself contain
        // blanks and quotes.
        lines.append(quoted + QChar(0) + word + QLatin1Char(' ') + text.mid(position, length).trimmed());
        position += length;
    }
    // A broken entry ends the loop early, and the listing is still filled up to one line more than
    // the count. The empty lines are too short for GetLineMark to offer a jump.
    while (lines.size() < count + 1)
        lines.append(QString());
    SetText(lines.join(QStringLiteral("\r\n")));
    NotifyViews(HINT_TEXT_EDITED);
}

void CVelixDocument::SetOriginalLineText(int headOriginal, const QString& text) {
    const int head = FindLineByOriginal(headOriginal);
    // Details replace the placeholder that opening the head's fold put
    // under it; a reply for a head not waiting for them would overwrite the
    // trace's next line.
    const std::vector<uint8_t>& flags = GetLineFlags();
    if (head < 0 || static_cast<size_t>(head) + 1 >= flags.size() || !(flags[head + 1] & LINE_PLACEHOLDER))
        return;
    QString details = text;
    UnifyLineBreaks(details);
    TextRange range;
    // The range runs from the end of the head to the end of the placeholder, so the head's own
    // text stays and details of three lines take the place of the single placeholder line.
    range.firstLine = head;
    range.firstColumn = GetLines().GetLineLength(head);
    range.lastLine = head + 1;
    range.lastColumn = GetLines().GetLineLength(range.lastLine);
    Edit(range, QStringLiteral("\r\n") + details, EDIT_CONTINUE);
}

// Opening a fold in a trace inserts an empty line under its head and asks for the details, which
// SetOriginalLineText puts in that line's place. If a fold member already follows the head, there
// is nothing to fetch.
void CVelixDocument::OnFoldChanged(int head, bool expanded) {
    if (!expanded || !IsAnalysisView() || analysisKind_ != 2)
        return;
    const int kind = GetFoldKind(head + 1);
    if (kind == FOLD_MEMBER || kind == FOLD_LAST_MEMBER)
        return;
    TextRange range;
    range.firstLine = range.lastLine = head;
    range.firstColumn = range.lastColumn = GetLines().GetLineLength(head);
    Edit(range, QStringLiteral("\r\n"), EDIT_CONTINUE);
    std::vector<uint8_t> flags = GetLineFlags();
    if (static_cast<int>(flags.size()) > head + 1) {
        uint8_t& placeholder = flags[static_cast<size_t>(head) + 1];
        // LINE_REQUESTED keeps PrepareLines from asking for this line as a listing line, and
        // without LINE_FINAL ActivateLine refuses it. LINE_PLACEHOLDER is what SetOriginalLineText
        // looks for.
        placeholder = static_cast<uint8_t>((placeholder | LINE_REQUESTED | LINE_PLACEHOLDER) & ~LINE_FINAL);
        SetLineFlags(std::move(flags));
    }
    std::vector<int> original = GetOriginalLines();
    // When the map ends at the head, the new line gets -1, no original number, so PrepareLines
    // passes over it.
    if (static_cast<int>(original.size()) == head + 1) {
        original.push_back(-1);
        SetOriginalLines(std::move(original));
    }
    // The request carries the original number because the reply is matched by it, even if the head
    // has moved meanwhile.
    const int headOriginal =
        head < static_cast<int>(GetOriginalLines().size()) ? GetOriginalLines()[static_cast<size_t>(head)] : head;
    if (GetHooks().sendViewLine)
        GetHooks().sendViewLine(headOriginal, *this);
}

// Without `perform` this only tells whether a jump exists. A `mark` of 0 is replaced in the local
// copy by the bit GetLineMark chooses, and that bit is sent with the request.
bool CVelixDocument::ActivateLine(bool perform, int line, unsigned mark) {
    if (!IsAnalysisView() || line < 0 || line >= GetLineCount())
        return false;
    // A line past the flags is a plain line of a file (a project source
    // shown as an analysis view): its text is there.
    const std::vector<uint8_t>& flags = GetLineFlags();
    if (line < static_cast<int>(flags.size()) && !(flags[line] & LINE_FINAL))
        return false;
    if (!HasLineMarks(analysisKind_) && analysisKind_ != 6)
        return false;
    if (!GetLineMark(line, mark))
        return false;
    if (!perform)
        return true;
    const Hooks& hooks = GetHooks();
    if (analysisKind_ == 6) {
        // A call-stack line: the quoted name, a zero character, the line number.
        const QString text = GetLines().GetLine(line);
        const qsizetype separator = text.indexOf(QChar(0));
        const QString name = separator < 0 ? QString() : text.left(separator);
        bool read = false;
        // The listing counts lines from 1 and goToLocation from 0, so 12 becomes 11 below. An
        // unreadable number still counts as handled, but adds no history point.
        const int number = text.mid(separator < 0 ? 1 : separator + 1).section(QLatin1Char(' '), 0, 0).toInt(&read);
        if (!read)
            return true;
        GetNavigateHistory().AddPoint(6, GetViewName(), line, 0);
        if (hooks.goToLocation)
            hooks.goToLocation(name, number - 1, 3);
        return true;
    }
    const std::vector<int>& original = GetOriginalLines();
    const int number = line < static_cast<int>(original.size()) && original[static_cast<size_t>(line)] >= 0
                           ? original[static_cast<size_t>(line)]
                           : line;
    // The point is added before the jump, so that it records the place being left. It uses the
    // original number, or the line itself where there is none.
    GetNavigateHistory().AddPoint(analysisKind_, GetViewName(), number, 0);
    if (hooks.sendViewPosition)
        hooks.sendViewPosition(*this, number, static_cast<int>(mark));
    return true;
}

// Acts only for a source view whose jump information is not built. A standing 1 ends it silently
// and a standing 2 builds without asking; with no preference to read, the user is asked and the
// answer is not stored.
void CVelixDocument::OfferJumpInfoBuild() {
    const Hooks& hooks = GetHooks();
    if (!IsAnalysisView() || analysisKind_ != 3 || jumpQuestionAsked_)
        return;
    if (!hooks.jumpInfoState || hooks.jumpInfoState() != 0 || !hooks.buildJumpInfo)
        return;
    int32_t* preference = hooks.jumpInfoPreference ? hooks.jumpInfoPreference() : nullptr;
    const int32_t standing = preference ? *preference : 0;
    if (standing == 1)
        return;
    if (standing == 2) {
        hooks.buildJumpInfo();
        return;
    }
    // Set before the box opens, so a call that arrives while it is showing returns at the first
    // check.
    jumpQuestionAsked_ = true;
    int dontAsk = 0;
    const int answer = ShowMessageBox(LoadResString(IDS_JUMP_INFO_QUESTION), MB_YESNO | MB_ICONQUESTION, &dontAsk);
    if (answer == IDYES) {
        if (dontAsk && preference)
            *preference = 2;
        hooks.buildJumpInfo();
    } else if (dontAsk && preference) {
        *preference = 1;
    }
}

// The output window answers for the active source document. Excluding itself and other output
// documents keeps the recursion to one level. A .hin file is refused in any letter case.
bool CVelixDocument::CanCompile() const {
    const Hooks& hooks = GetHooks();
    if (hooks.toolsBusy && hooks.toolsBusy())
        return false;
    if (GetDocType() == DOCTYPE_OUTPUT) {
        const CVelixDocument* active = hooks.activeSourceDocument ? hooks.activeSourceDocument() : nullptr;
        return active && active != this && active->GetDocType() != DOCTYPE_OUTPUT && active->CanCompile();
    }
    return GetDocType() == DOCTYPE_VELIX && !GetPathName().endsWith(QLatin1String(".hin"), Qt::CaseInsensitive);
}

// `enabled` is cleared first, so the early returns leave the command off. Index -1 gives "Add
// name", a positive index "Remove name", and 0, the project file, can be neither added nor
// removed. Busy tools keep the text but turn the command off.
QString CVelixDocument::GetAddRemoveText(bool& enabled) const {
    const Hooks& hooks = GetHooks();
    enabled = false;
    const bool projectOpen = hooks.isProjectOpen && hooks.isProjectOpen();
    if (GetPathName().isEmpty() || !projectOpen || !hooks.findProjectEntry)
        return QStringLiteral("Add/Remove");
    const int index = hooks.findProjectEntry(GetPathName());
    if (index == 0)
        return QStringLiteral("Add/Remove");
    enabled = !(hooks.toolsBusy && hooks.toolsBusy());
    return (index < 0 ? QStringLiteral("Add ") : QStringLiteral("Remove ")) + GetFileName(GetPathName());
}

// Both commands check their state again instead of relying on the menu, and return true even when
// nothing was done, so the base class does not see them.
bool CVelixDocument::OnCommand(int id) {
    const Hooks& hooks = GetHooks();
    switch (id) {
    case ID_BUILD_COMPILE: {
        if (!CanCompile())
            return true;
        CVelixDocument* target = this;
        // The hook is known to be set here: CanCompile returns true for an output document only
        // after calling it.
        if (GetDocType() == DOCTYPE_OUTPUT)
            target = hooks.activeSourceDocument();
        if (target && hooks.compile)
            hooks.compile(*target);
        return true;
    }
    case ID_PROJECT_ADD_REMOVE: {
        bool enabled = false;
        GetAddRemoveText(enabled);
        if (enabled && hooks.addOrRemove)
            hooks.addOrRemove(GetPathName(), hooks.findProjectEntry(GetPathName()));
        return true;
    }
    default: return CSourceDocument::OnCommand(id);
    }
}

bool CVelixDocument::UpdateCommand(int id, bool& enabled) const {
    switch (id) {
    case ID_BUILD_COMPILE: enabled = CanCompile(); return true;
    // Only `enabled` is wanted here; the text returned is dropped.
    case ID_PROJECT_ADD_REMOVE: GetAddRemoveText(enabled); return true;
    default: return CSourceDocument::UpdateCommand(id, enabled);
    }
}

// The closing hook runs while the saved marks are still kept; they are forgotten after it.
void CVelixDocument::OnCloseDocument() {
    if (GetHooks().closing)
        GetHooks().closing(*this);
    if (GetHooks().forgetSavedMarks)
        GetHooks().forgetSavedMarks(*this);
}

// Puts back the marks that OnLinesChanged had kept before the first change.
void CVelixDocument::OnChangesDiscarded() {
    if (GetHooks().restoreSavedMarks)
        GetHooks().restoreSavedMarks(*this);
}
