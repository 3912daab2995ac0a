// The undoable edit of a source document, Replace All, and undo and redo.
#include <QHash>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <cassert>
#include <utility>

#include "editors/FindText.h"
#include "editors/ProgressMeter.h"
#include "editors/SourceDocument.h"

namespace {

// The share of a record in the progress of an undo or redo.
qint64 WeightOf(const UndoRecord& record) {
    // The weight is counted in places, so a Replace All of 5000 places undone together with three
    // typing records gives a total of 5003.
    return record.places ? static_cast<qint64>(record.places->places.size()) : 1;
}

}  // namespace

// Records the change and applies it, then marks the document modified and tells the views. A
// column block becomes one record per line through EditBlock; any other range becomes a single
// record.
void CSourceDocument::Edit(const TextRange& range, const QString& text, int kind) {
    // A long edit walks the lines and the undo lists between progress reports. A change arriving
    // in the middle would move them under it, so the call is dropped without effect.
    if (!GetLongEdit().isEmpty())
        return;
    shownCount_ = -1;
    // Undoing the first edit after a save returns to the saved text.
    const int savedMark = IsModified() ? SAVED_NONE : SAVED_BEFORE;
    if (range.columnBlock) {
        EditBlock(range, text, kind, savedMark);
    } else {
        // Clamping comes first so that the text read for the record and the range replaced are the
        // same.
        const TextRange clamped = ClampRange(range);
        const QString replaced = GetRangeText(clamped);
        // Word completion keeps the text it started from while it goes on
        // completing the same word, in whatever case the keywords have.
        if (kind != EDIT_COMPLETE_WORD)
            completionPrefix_.clear();
        else if (completionPrefix_.isEmpty() || !replaced.startsWith(completionPrefix_, Qt::CaseInsensitive))
            completionPrefix_ = replaced;
        RecordAndApply(clamped, text, kind, savedMark);
    }
    // A read-only document still takes the edit and its undo record; it just never counts as
    // modified. The saved mark above had to be read before this flag is set.
    if (!IsReadOnly()) {
        SetModifiedFlag(true);
        UpdateTitleMark(true);
    }
    NotifyViews(HINT_TEXT_EDITED);
}

void CSourceDocument::EditBlock(const TextRange& range, const QString& text, int kind, int savedMark) {
    completionPrefix_.clear();
    const QStringList pieces = text.split(QStringLiteral("\r\n"));
    const int count = lines_.GetLineCount();
    const int firstLine = std::clamp(range.firstLine, 0, count - 1);
    const int lastLine = std::clamp(range.lastLine, firstLine, count - 1);
    // The screen columns of the block, whichever way it was drawn; a block
    // on one line places the pieces after its first at column 0.
    int left = 0;
    int right = 0;
    if (lastLine > firstLine) {
        // Character indexes can't be compared between lines that hold tabs, so the corners are
        // turned into display columns here and back into an index on each line below.
        left = lines_.GetColumn(firstLine, range.firstColumn);
        right = lines_.GetColumn(lastLine, range.lastColumn);
        if (left > right)
            std::swap(left, right);
    }
    int piece = 0;
    // A piece holds no line break, so a replacement within a line leaves the numbers of the lines
    // below it valid for the next rounds.
    for (int line = firstLine; line <= lastLine || piece < pieces.size(); ++line, ++piece) {
        QString pieceText = piece < pieces.size() ? pieces[piece] : QString();
        TextRange sub;
        if (line < lines_.GetLineCount()) {
            const int length = lines_.GetLineLength(line);
            const bool single = lastLine == firstLine && line == firstLine;
            const int start = single ? range.firstColumn : CharIndexAtColumn(line, left, false);
            const int end = single ? range.lastColumn : CharIndexAtColumn(line, right, false);
            sub = {line, std::clamp(start, 0, length), line, std::clamp(end, 0, length), false};
        } else {
            // Past the end of the text the piece becomes a new line.
            const int last = lines_.GetLineCount() - 1;
            // Inserts at the very end of the text, the line break first. The line count is read
            // afresh because each earlier surplus piece added a line.
            sub = TextPosition(last, lines_.GetLineLength(last));
            pieceText.prepend(QStringLiteral("\r\n"));
        }
        // Only the first record has a kind, so the whole block undoes as one step. It is also the
        // last one undone, which is why the saved mark belongs to it.
        const bool firstRecord = line == firstLine;
        RecordAndApply(ClampRange(sub), pieceText, firstRecord ? kind : EDIT_CONTINUE,
                       firstRecord ? savedMark : SAVED_NONE);
    }
}

void CSourceDocument::RecordAndApply(const TextRange& range, const QString& text, int kind, int savedMark) {
    UndoRecord record;
    record.oldRange = range;
    // The old text must be read before ReplaceRange overwrites it. Replacing "abc" at columns 2 to
    // 5 with "xy" records columns 2 to 5 as the old range and 2 to 4 as the new one; undo later
    // puts "abc" over 2 to 4.
    record.oldText = GetRangeText(range);
    record.newText = text;
    record.kind = kind;
    record.savedMark = savedMark;
    ReplaceRange(range, text, record.newRange);
    PushUndo(record);
    lastApplied_ = Applied::UndoTop;
}

void CSourceDocument::PushUndo(const UndoRecord& record) {
    undo_.push_back(record);
    // The ranges of redo records fit only the text they were undone from, so a new edit makes them
    // useless.
    redo_.clear();
}

// The two lists must be different ones, since the record is a reference into the first while the
// second grows. If ApplyPlaces throws, the record has not moved yet and stays on top of its list.
bool CSourceDocument::ApplyTopRecord(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to, ProgressMeter* meter,
                                     qint64 done, qint64 total) {
    UndoRecord& record = from.back();
    if (record.places) {
        ApplyPlaces(*record.places, meter, done, total);
        // The places have exchanged their texts and shifted their columns, so the summary of the
        // first one is built again.
        DescribeFirstPlace(record);
    } else {
        TextRange result;
        ReplaceRange(record.newRange, record.oldText, result);
        // The record now describes the opposite change.
        std::swap(record.oldText, record.newText);
        // The range just overwritten held what is now the old text; it must be copied before the
        // new range takes its place.
        record.oldRange = record.newRange;
        record.newRange = result;
    }
    const bool startsStep = record.kind != EDIT_CONTINUE;
    to.push_back(std::move(record));
    from.pop_back();
    return startsStep;
}

// Moves all the records or none. Undo and Redo work out beforehand how many records make up the
// steps.
bool CSourceDocument::MoveRecords(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to, size_t count,
                                  const QString& command) {
    assert(count <= from.size() && "no more records move than there are");
    qint64 total = 0;
    for (size_t i = 0; i < count; ++i)
        total += WeightOf(from[from.size() - 1 - i]);
    SetLongEdit(command);
    // Ends the long edit on every way out, exceptions included; otherwise Edit, Undo, Redo and
    // ReplaceAll would go on refusing to work.
    const auto ended = qScopeGuard([this] { SetLongEdit(QString()); });
    size_t moved = 0;
    try {
        const ProgressFunction report = [this](int percent) {
            FlushChangedLines();
            ReportProgress(percent);
        };
        ProgressMeter meter(report);
        for (qint64 done = 0; moved < count;) {
            ApplyTopRecord(from, to, &meter, done, total);
            // Counts only records that moved completely. One cancelled halfway has already
            // restored itself inside ApplyPlaces, so the rollback must not touch it.
            ++moved;
            done += WeightOf(to.back());
            meter.Update(done, total);
        }
    } catch (const OperationCancelled&) {
        // What was applied goes back, the last first.
        for (; moved > 0; --moved)
            ApplyTopRecord(to, from);
        // The rollback runs without a meter, so it can't be cancelled itself; the lines it
        // restored are flushed once here.
        FlushChangedLines();
        NotifyViews(HINT_REPAINT);
        return false;
    }
    FlushChangedLines();
    return true;
}

void CSourceDocument::Undo(int steps, DocumentView* view) {
    if (undo_.empty() || steps <= 0 || !GetLongEdit().isEmpty())
        return;
    shownCount_ = -1;
    // The continuation records of a step lie above it and go first.
    size_t count = 0;
    // Walks down from the top until enough records with a kind are passed. With the kinds 1, 2, 0,
    // 0 (oldest first), one step takes three records: both continuations and the 2 they belong to.
    for (int counted = 0; count < undo_.size() && counted < steps; ++count)
        counted += undo_[undo_.size() - 1 - count].kind != EDIT_CONTINUE ? 1 : 0;
    if (!MoveRecords(undo_, redo_, count, QStringLiteral("Undo")))
        return;
    // The record applied last now lies on top of the other list, where GetLastApplied looks for
    // it.
    lastApplied_ = Applied::RedoTop;
    AfterUndoRedo(view);
}

void CSourceDocument::Redo(int steps, DocumentView* view) {
    if (redo_.empty() || steps <= 0 || !GetLongEdit().isEmpty())
        return;
    shownCount_ = -1;
    // A step is always redone whole, its continuation records included.
    size_t count = 0;
    int counted = 0;
    // Undoing reversed the order, so here the record with the kind comes first and its
    // continuations follow. After the kinds 2, 0, 0 were undone, the top is the 2, and the loop
    // goes on through both zeros before it stops.
    do {
        counted += redo_[redo_.size() - 1 - count].kind != EDIT_CONTINUE ? 1 : 0;
        ++count;
    } while (count < redo_.size() && (counted < steps || redo_[redo_.size() - 1 - count].kind == EDIT_CONTINUE));
    if (!MoveRecords(redo_, undo_, count, QStringLiteral("Redo")))
        return;
    lastApplied_ = Applied::UndoTop;
    AfterUndoRedo(view);
}

// Changes the lines directly, without Edit, and gathers all places in a single record, pushed only
// once the whole text is done.
int CSourceDocument::ReplaceAll(const QString& pattern, const QString& replacement, bool wholeWord, bool matchCase) {
    if (pattern.isEmpty() || !GetLongEdit().isEmpty())
        return 0;
    assert(!replacement.contains(QLatin1Char('\r')) && !replacement.contains(QLatin1Char('\n')) &&
           "a replacement within the line");
    auto record = std::make_shared<ReplacedPlaces>();
    // Text 0 is the replacement, 1 the pattern; without regard to case, any
    // other spelling found gets a text of its own.
    record->texts = {replacement, pattern};
    QHash<QString, int> spellings;
    const int patternLength = static_cast<int>(pattern.size());
    const int replacementLength = static_cast<int>(replacement.size());
    // The count can be fixed up front because a replacement without line breaks never adds a line.
    const int count = lines_.GetLineCount();
    SetLongEdit(QStringLiteral("Replace All"));
    const auto ended = qScopeGuard([this] { SetLongEdit(QString()); });
    try {
        const ProgressFunction report = [this](int percent) {
            FlushChangedLines();
            ReportProgress(percent);
        };
        ProgressMeter meter(report);
        for (int line = 0; line < count; ++line) {
            PrepareLines(line, 1);
            const QStringView text = lines_.GetLineView(line);
            int at = FindInLine(text, pattern, 0, wholeWord, matchCase, false);
            if (at >= 0) {
                // The line is searched as it changes: a whole word's left
                // neighbour may be the end of a replacement.
                lineBuffer_.setUnicode(text.data(), text.size());
                do {
                    int replaced = 1;
                    const QStringView found = QStringView(lineBuffer_).mid(at, patternLength);
                    if (!matchCase && found != pattern) {
                        // The view points into the line buffer, so the spelling is copied before
                        // the replacement changes it. Searching "count" without regard to case and
                        // finding "Count" stores "Count", which undo can then restore exactly.
                        const QString spelling = found.toString();
                        auto known = spellings.find(spelling);
                        if (known == spellings.end()) {
                            known = spellings.insert(spelling, static_cast<int>(record->texts.size()));
                            record->texts.push_back(spelling);
                        }
                        replaced = *known;
                    }
                    lineBuffer_.replace(at, patternLength, replacement);
                    // The column is that of the line after the replacements to its left, and later
                    // ones can't move it. Replacing "a" with "bb" in "a a" records columns 0 and 3
                    // of "bb bb".
                    record->places.push_back({line, at, 0, replaced});
                    // Going on behind the inserted text keeps a replacement that contains the
                    // pattern, such as "aa" for "a", from being found again without end.
                    at = FindInLine(lineBuffer_, pattern, at + replacementLength, wholeWord, matchCase, false);
                } while (at >= 0);
                lines_.SetLine(line, lineBuffer_);
                MarkLineChanged(line);
            }
            meter.Update(line + 1, count);
        }
    } catch (const OperationCancelled&) {
        // The meter is updated only after a line has been written, so the places recorded so far
        // match the changed lines exactly and applying them restores those lines.
        ApplyPlaces(*record, nullptr, 0, 0);
        FlushChangedLines();
        NotifyViews(HINT_REPAINT);
        return -1;
    }
    FlushChangedLines();
    // Without a match nothing is pushed, which keeps the redo list; DescribeFirstPlace also needs
    // at least one place.
    if (record->places.empty())
        return 0;
    shownCount_ = -1;
    completionPrefix_.clear();
    UndoRecord step;
    step.places = std::move(record);
    DescribeFirstPlace(step);
    step.kind = EDIT_REPLACE;
    step.savedMark = IsModified() ? SAVED_NONE : SAVED_BEFORE;
    PushUndo(step);
    lastApplied_ = Applied::UndoTop;
    if (!IsReadOnly()) {
        SetModifiedFlag(true);
        UpdateTitleMark(true);
    }
    NotifyViews(HINT_TEXT_EDITED);
    // The pushed copy shares its places with this record, so they can still be counted here.
    return static_cast<int>(step.places->places.size());
}

// Serves undo and redo alike, because each place exchanges its two texts when it is applied.
void CSourceDocument::ApplyPlaces(ReplacedPlaces& record, ProgressMeter* meter, qint64 done, qint64 total) {
    size_t next = 0;
    try {
        while (next < record.places.size()) {
            next = ApplyPlacesOfLine(record, next);
            if (meter)
                meter->Update(done + static_cast<qint64>(next), total);
        }
    } catch (const OperationCancelled&) {
        // The lines changed so far change back: their places describe the
        // opposite change now.
        for (size_t back = 0; back < next;)
            back = ApplyPlacesOfLine(record, back);
        // Passed on so that MoveRecords learns of the cancel and rolls back the records applied
        // earlier.
        throw;
    }
}

// Needs the places in text order and the first index at the line's first place. Undoing "bb bb" to
// "a a" with columns 0 and 3: the first place shrinks by one, so the second is replaced at column
// 2, and 2 is stored. Redo shifts it back to 3.
size_t CSourceDocument::ApplyPlacesOfLine(ReplacedPlaces& record, size_t first) {
    const int line = record.places[first].line;
    const QStringView text = lines_.GetLineView(line);
    lineBuffer_.setUnicode(text.data(), text.size());
    // Each place moves by what the places before it on the line grew.
    int shift = 0;
    size_t next = first;
    for (; next < record.places.size() && record.places[next].line == line; ++next) {
        ReplacedPlaces::Place& place = record.places[next];
        const QString& now = record.texts[place.text];
        const QString& back = record.texts[place.oldText];
        const int column = place.column + shift;
        assert(QStringView(lineBuffer_).mid(column, now.size()) == now && "the recorded text is in its place");
        lineBuffer_.replace(column, now.size(), back);
        shift += static_cast<int>(back.size() - now.size());
        place.column = column;
        std::swap(place.text, place.oldText);
    }
    lines_.SetLine(line, lineBuffer_);
    MarkLineChanged(line);
    return next;
}

// Edits and views that read a record's plain ranges see the first place only; after undo or redo
// the caret therefore goes to the end of that place.
void CSourceDocument::DescribeFirstPlace(UndoRecord& record) {
    const ReplacedPlaces::Place& first = record.places->places.front();
    record.newText = record.places->texts[first.text];
    record.oldText = record.places->texts[first.oldText];
    const int newEnd = first.column + static_cast<int>(record.newText.size());
    const int oldEnd = first.column + static_cast<int>(record.oldText.size());
    record.newRange = {first.line, first.column, first.line, newEnd, false};
    record.oldRange = {first.line, first.column, first.line, oldEnd, false};
}

void CSourceDocument::MarkLineChanged(int line) {
    if (changedFirst_ < 0 || line < changedFirst_)
        changedFirst_ = line;
    changedLast_ = std::max(changedLast_, line);
}

void CSourceDocument::FlushChangedLines() {
    if (changedFirst_ < 0)
        return;
    // The last line is passed twice because these changes neither add nor remove lines.
    lexStates_.OnReplace(changedFirst_, changedLast_, changedLast_);
    shownCount_ = -1;
    changedFirst_ = changedLast_ = -1;
}

void CSourceDocument::AfterUndoRedo(DocumentView* view) {
    // The text is the saved one if the next record to redo started from it or the next to undo led
    // to it. Typing once after a save and undoing it leaves a record marked SAVED_BEFORE on top of
    // the redo list, so the document is unmodified again.
    const bool atSavedPoint = (!redo_.empty() && redo_.back().savedMark == SAVED_BEFORE) ||
                              (!undo_.empty() && undo_.back().savedMark == SAVED_AFTER);
    const bool modified = !IsReadOnly() && !atSavedPoint;
    SetModifiedFlag(modified);
    UpdateTitleMark(modified);
    NotifyViews(HINT_TEXT_EDITED);
    const UndoRecord* applied = GetLastApplied();
    if (view && applied)
        view->MoveCaretAfterUndo(applied->newRange.lastLine, applied->newRange.lastColumn);
}

// Undo itself doesn't test for read-only, so callers have to ask here first. Continuation records
// alone don't make a step.
bool CSourceDocument::CanUndo() const {
    return !IsReadOnly() &&
           std::any_of(undo_.begin(), undo_.end(), [](const UndoRecord& r) { return r.kind != EDIT_CONTINUE; });
}

bool CSourceDocument::CanRedo() const {
    return !IsReadOnly() &&
           std::any_of(redo_.begin(), redo_.end(), [](const UndoRecord& r) { return r.kind != EDIT_CONTINUE; });
}

// The pointer leads into one of the lists and holds only until that list changes.
const UndoRecord* CSourceDocument::GetLastApplied() const {
    switch (lastApplied_) {
    case Applied::None: return nullptr;
    case Applied::UndoTop: return undo_.empty() ? nullptr : &undo_.back();
    case Applied::RedoTop: return redo_.empty() ? nullptr : &redo_.back();
    }
    return nullptr;
}

// Gives one entry per step: the kinds 1, 2, 0, 0 yield 2 and then 1. Entries already in the vector
// stay.
void CSourceDocument::AppendStepKinds(const std::vector<UndoRecord>& list, std::vector<int>& kinds) {
    for (auto record = list.rbegin(); record != list.rend(); ++record) {
        if (record->kind != EDIT_CONTINUE)
            kinds.push_back(record->kind);
    }
}
