// The undoable edit of a source document, and undo and redo.
#include <QStringList>
#include <algorithm>
#include <utility>

#include "editors/SourceDocument.h"

void CSourceDocument::Edit(const TextRange& range, const QString& text, int kind) {
    shownCount_ = -1;
    // Undoing the first edit after a save returns to the saved text.
    const int savedMark = IsModified() ? SAVED_NONE : SAVED_BEFORE;
    if (range.columnBlock) {
        EditBlock(range, text, kind, savedMark);
    } else {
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
        left = lines_.GetColumn(firstLine, range.firstColumn);
        right = lines_.GetColumn(lastLine, range.lastColumn);
        if (left > right)
            std::swap(left, right);
    }
    int piece = 0;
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
            sub = TextPosition(last, lines_.GetLineLength(last));
            pieceText.prepend(QStringLiteral("\r\n"));
        }
        const bool firstRecord = line == firstLine;
        RecordAndApply(ClampRange(sub), pieceText, firstRecord ? kind : EDIT_CONTINUE,
                       firstRecord ? savedMark : SAVED_NONE);
    }
}

void CSourceDocument::RecordAndApply(const TextRange& range, const QString& text, int kind, int savedMark) {
    UndoRecord record;
    record.oldRange = range;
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
    redo_.clear();
}

bool CSourceDocument::ApplyTopRecord(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to) {
    UndoRecord record = std::move(from.back());
    from.pop_back();
    TextRange result;
    ReplaceRange(record.newRange, record.oldText, result);
    // The record now describes the opposite change.
    std::swap(record.oldText, record.newText);
    record.oldRange = record.newRange;
    record.newRange = result;
    const bool startsStep = record.kind != EDIT_CONTINUE;
    to.push_back(std::move(record));
    return startsStep;
}

void CSourceDocument::Undo(int steps, DocumentView* view) {
    if (undo_.empty() || steps <= 0)
        return;
    shownCount_ = -1;
    // The continuation records of a step lie above it and go first.
    for (int counted = 0; !undo_.empty() && counted < steps;)
        counted += ApplyTopRecord(undo_, redo_) ? 1 : 0;
    lastApplied_ = Applied::RedoTop;
    AfterUndoRedo(view);
}

void CSourceDocument::Redo(int steps, DocumentView* view) {
    if (redo_.empty() || steps <= 0)
        return;
    shownCount_ = -1;
    // A step is always redone whole, its continuation records included.
    int counted = 0;
    do {
        counted += ApplyTopRecord(redo_, undo_) ? 1 : 0;
    } while (!redo_.empty() && (counted < steps || redo_.back().kind == EDIT_CONTINUE));
    lastApplied_ = Applied::UndoTop;
    AfterUndoRedo(view);
}

void CSourceDocument::AfterUndoRedo(DocumentView* view) {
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

bool CSourceDocument::CanUndo() const {
    return !IsReadOnly() &&
           std::any_of(undo_.begin(), undo_.end(), [](const UndoRecord& r) { return r.kind != EDIT_CONTINUE; });
}

bool CSourceDocument::CanRedo() const {
    return !IsReadOnly() &&
           std::any_of(redo_.begin(), redo_.end(), [](const UndoRecord& r) { return r.kind != EDIT_CONTINUE; });
}

const UndoRecord* CSourceDocument::GetLastApplied() const {
    switch (lastApplied_) {
    case Applied::None: return nullptr;
    case Applied::UndoTop: return undo_.empty() ? nullptr : &undo_.back();
    case Applied::RedoTop: return redo_.empty() ? nullptr : &redo_.back();
    }
    return nullptr;
}

void CSourceDocument::AppendStepKinds(const std::vector<UndoRecord>& list, std::vector<int>& kinds) {
    for (auto record = list.rbegin(); record != list.rend(); ++record) {
        if (record->kind != EDIT_CONTINUE)
            kinds.push_back(record->kind);
    }
}
