/*
 * Turns mouse points, typed text and command ids into caret moves, selections and document edits
 * for one view of a text document. The document owns the lines, folds and undo records, while the
 * view keeps the selection, the caret at one end of it, the scroll position and the column that
 * vertical moves aim for. A command enters through OnCommand, which runs movement directly and
 * asks UpdateCommand before it edits. Edits reach the document through EditRange, and its hint
 * comes back through OnUpdate, which re-places the caret before AfterEdit scrolls to it. Painting,
 * scroll bars and the clipboard are left to the host.
 */
#include "editors/SourceEditor.h"

#include <QStringList>
#include <algorithm>

#include "editors/EditorOptions.h"
#include "editors/FindText.h"
#include "editors/SourceDocument.h"
#include "editors/SyntaxColouring.h"
#include "platform/TextEncoding.h"

namespace {

// Used for breaks the view builds itself: a new line, a copied line and two swapped lines. Pasted
// text goes through UnifyLineBreaks instead.
const QString kEditorLineBreak = QStringLiteral("\r\n");

bool IsBlankOrTab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// The index of the first character that is neither blank nor tab.
int IndentLength(const QString& text) {
    int i = 0;
    while (i < text.size() && IsBlankOrTab(text[i]))
        ++i;
    return i;
}

// A strict order, so a position is not before itself, and !Before(a, b) reads as "a is at or after
// b". Several range tests below depend on that.
bool Before(int line0, int col0, int line1, int col1) { return line0 < line1 || (line0 == line1 && col0 < col1); }

// Where a position that lay at or after `at` goes when text ending at `end`
// was inserted at `at` (or, reversed, removed).
void ShiftPosition(int& line, int& column, int atLine, int atColumn, int endLine, int endColumn) {
    // A position exactly at the change point is not before it, so it moves with the text that
    // follows.
    if (Before(line, column, atLine, atColumn))
        return;
    // On the change line both parts move, on later lines the line number alone. With text inserted
    // at (2,4) and ending at (3,1), (2,6) becomes (3,3) and (5,6) becomes (6,6).
    if (line == atLine) {
        column = endColumn + (column - atColumn);
        line = endLine;
    } else {
        line += endLine - atLine;
    }
}

}  // namespace

// A null host is replaced by the built-in default, so host_ can be called everywhere without a
// test. The document holds a plain pointer to this view until the destructor takes it back.
SourceEditor::SourceEditor(CSourceDocument& document, SourceEditorHost* host)
    : document_(document), host_(host ? host : &defaultHost_) {
    document_.AddView(this);
}

// The document is used here, so it has to outlive its views.
SourceEditor::~SourceEditor() { document_.RemoveView(this); }

int SourceEditor::LineLength(int line) const { return document_.GetLines().GetLineLength(line); }

QString SourceEditor::LineText(int line) const { return document_.GetLines().GetLine(line); }

bool SourceEditor::IsReadOnly() const { return document_.IsReadOnly(); }

// ---- Geometry --------------------------------------------------------------

void SourceEditor::SetMetrics(int lineHeight, int charWidth) {
    // Both sizes are divisors in SetClientSize and PointToPosition, so zero must not get through.
    lineHeight_ = std::max(lineHeight, 1);
    charWidth_ = std::max(charWidth, 1);
    // The visible line and column counts depend on the metrics, so they are worked out again for
    // the unchanged window size.
    SetClientSize(clientWidth_, clientHeight_);
}

void SourceEditor::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    // Counts whole lines: a height of 100 with lines of 16 gives 6, not 7. The result can be 0 in
    // a tiny window, which is why paging and caret scrolling raise it to 1.
    visibleLines_ = std::max(height / lineHeight_, 0);
    visibleColumns_ = std::max((width - TEXT_AREA_LEFT) / charWidth_, 0);
}

// Converts a character index to the column where it is drawn, which differs once the line holds
// tabs. The line is clamped, so a remembered line that has since been deleted can still be asked
// for; this needs a document of at least one line.
int SourceEditor::DisplayColumn(int line, int column) const {
    const int count = document_.GetLineCount();
    return document_.GetLines().GetColumn(std::clamp(line, 0, count - 1), std::max(column, 0));
}

int SourceEditor::GetLastShownLine() const { return ShownAtOrAbove(document_.GetLineCount() - 1); }

int SourceEditor::ShownAtOrAbove(int line) const {
    while (line > 0 && !document_.IsLineShown(line))
        --line;
    return std::max(line, 0);
}

QPoint SourceEditor::PositionToPoint(int line, int column) const {
    // Lines above the window all get the same y, one line height above the edge, since out of
    // sight the exact distance does not matter.
    const int y = line < topLine_ ? -lineHeight_ : lineHeight_ * document_.GetShownDelta(line, topLine_);
    const int x = TEXT_AREA_LEFT + charWidth_ * (DisplayColumn(line, column) - leftColumn_);
    return QPoint(x, y);
}

void SourceEditor::PointToPosition(QPoint point, int& line, int& column) const {
    // Integer division rounds towards zero, so a point just above the window would count as row 0.
    // Row -1 lets a drag past the upper edge reach the line above the top.
    const int rows = point.y() >= 0 ? point.y() / lineHeight_ : -1;
    line = rows == 0 ? topLine_ : document_.StepShownLines(topLine_, rows);
    line = std::clamp(line, 0, GetLastShownLine());
    // Half a character width is added to find the nearest gap between characters. With a width of
    // 8, a point 3 pixels into a character stays before it and one 5 pixels in goes after it.
    const int wanted = std::max((point.x() - TEXT_AREA_LEFT + charWidth_ / 2) / charWidth_ + leftColumn_, 0);
    // A point in the margin takes the leftmost visible column, not one further left that is
    // scrolled out of view.
    column =
        document_.CharIndexAtColumn(line, point.x() < TEXT_AREA_LEFT ? leftColumn_ : wanted, selection_.columnBlock);
}

// Accepts any request and corrects it, so callers may pass a top or left beyond the text.
void SourceEditor::ScrollToPosition(int top, int left) {
    if (top >= document_.GetLineCount())
        top = GetLastShownLine();
    top = ShownAtOrAbove(std::max(top, 0));
    const int widest = document_.GetWidestLineWidth();
    // Leaves at least one column of the widest line in view. The lower bound below covers an empty
    // document, where this gives -1.
    if (left >= widest)
        left = widest - 1;
    left = std::max(left, 0);
    if (top != topLine_ || left != leftColumn_) {
        // The fields are changed before the host is told, and the old values are passed along so
        // that it can work out the distance scrolled.
        const int oldTop = topLine_;
        const int oldLeft = leftColumn_;
        topLine_ = top;
        leftColumn_ = left;
        host_->OnScrolled(oldTop, oldLeft);
    }
    // Done even when nothing scrolled, because the caret itself may have moved before the call.
    host_->UpdateCaret();
}

void SourceEditor::ScrollBy(int lines, int columns) {
    int top = topLine_;
    // Stepping up can go past the first line, hence the lower bound. Going past the end is
    // corrected by ScrollToPosition.
    if (lines != 0)
        top = std::max(document_.StepShownLines(topLine_, lines), 0);
    ScrollToPosition(top, leftColumn_ + columns);
}

int SourceEditor::GetVerticalRange() const {
    // Vertical scroll positions count shown lines, not document lines: 100 lines with 20 folded
    // away give a range of 79. ScrollToVerticalPosition converts such a position back to a line.
    return std::max(document_.GetShownDelta(document_.GetLineCount(), 0) - 1, 0);
}

int SourceEditor::GetVerticalPosition() const { return document_.GetShownDelta(topLine_, 0); }

int SourceEditor::GetHorizontalRange() const { return std::max(document_.GetWidestLineWidth() - 1, 0); }

void SourceEditor::ScrollToVerticalPosition(int position) {
    ScrollToPosition(document_.GetLinesForShown(position), leftColumn_);
}

// ---- Selection and caret ---------------------------------------------------

void SourceEditor::SetSelection(int line0, int col0, int line1, int col1, bool scroll, bool caretAtStart) {
    // Both ends are brought onto shown lines and into their column limits before anything is
    // stored, so callers need not check them. The last shown line is the limit because the caret
    // must not land inside a closed fold.
    const int last = GetLastShownLine();
    line0 = ShownAtOrAbove(std::clamp(line0, 0, last));
    line1 = ShownAtOrAbove(std::clamp(line1, 0, last));
    if (line1 < line0)
        line0 = line1;
    // The corners of a column block may lie beyond the end of their lines, so the widest line is
    // the limit there.
    if (selection_.columnBlock) {
        const int widest = document_.GetWidestLineWidth();
        col0 = std::clamp(col0, 0, widest);
        col1 = std::clamp(col1, 0, widest);
    } else {
        col0 = std::clamp(col0, 0, LineLength(line0));
        col1 = std::clamp(col1, 0, LineLength(line1));
    }
    if (line0 == line1 && col1 < col0)
        col0 = col1;
    const TextRange old = selection_;
    const bool oldCovered = HasSelection();
    // The column block flag is carried over from the current selection. A caller that wants the
    // other mode has to set selection_.columnBlock before the call, and the column limits above
    // already depend on it.
    selection_ = {line0, col0, line1, col1, old.columnBlock};
    // In an ordinary empty selection both ends are the same place, so the flag is dropped and a
    // later extension takes that place as its anchor.
    caretAtStart_ = caretAtStart && selection_ != TextPosition(line1, col1);
    caretLine_ = caretAtStart ? line0 : line1;
    caretColumn_ = caretAtStart ? col0 : col1;
    if (scroll)
        EnsureCaretVisible();
    else
        host_->UpdateCaret();
    // Moving a bare caret covers and uncovers no text, so a full repaint is needed just when a
    // selection existed before or exists now.
    if ((oldCovered || HasSelection()) && old != selection_)
        host_->RepaintAll();
    host_->OnSelectionChanged();
}

void SourceEditor::SelectRange(const TextRange& range, bool scroll, bool caretAtStart) {
    SetSelection(range.firstLine, range.firstColumn, range.lastLine, range.lastColumn, scroll, caretAtStart);
}

// The anchor is the end opposite the caret and stays put, while the caret may cross it. With the
// anchor at (3,5) and the caret at (3,9), extending to (3,2) selects (3,2) to (3,5) with the caret
// at the start.
void SourceEditor::ExtendSelection(int line, int column) {
    const int anchorLine = caretAtStart_ ? selection_.lastLine : selection_.firstLine;
    const int anchorColumn = caretAtStart_ ? selection_.lastColumn : selection_.firstColumn;
    if (Before(line, column, anchorLine, anchorColumn)) {
        // A mouse drag reports many points within one character. Returning here spares a repaint
        // and a notification for each of them.
        if (selection_ == TextRange{line, column, anchorLine, anchorColumn, selection_.columnBlock} && caretAtStart_)
            return;
        SetSelection(line, column, anchorLine, anchorColumn, true, true);
        return;
    }
    if (selection_ == TextRange{anchorLine, anchorColumn, line, column, selection_.columnBlock} && !caretAtStart_)
        return;
    SetSelection(anchorLine, anchorColumn, line, column, true, false);
}

// A negative `last` means the first line alone. The selection runs to column 0 of the next shown
// line, so it takes in the line break and any lines folded under the last one.
void SourceEditor::SelectLines(int first, int last, bool caretAtStart) {
    selection_.columnBlock = false;
    const int count = document_.GetLineCount();
    first = std::clamp(first, 0, count - 1);
    // SetSelection would move a hidden line up to a shown one and so select the wrong line;
    // opening the fold keeps the requested one.
    if (!document_.IsLineShown(first))
        document_.SetFoldExpanded(first, true);
    int end = document_.StepShownLines(last < 0 ? first : last, 1);
    int endColumn = 0;
    // No line follows, so the selection ends at the end of the last line instead of at the start
    // of the next.
    if (end >= count) {
        end = count - 1;
        if (caretAtStart && !document_.IsLineShown(end))
            end = std::max(ShownAtOrAbove(end), first);
        endColumn = LineLength(end);
    } else if (!caretAtStart && !document_.IsLineShown(end)) {
        document_.SetFoldExpanded(end, true);
    }
    // The whole span is brought into view here, so SetSelection is told not to scroll for the
    // caret.
    EnsureLinesVisible(first, end);
    SetSelection(first, 0, end, endColumn, false, caretAtStart);
}

bool SourceEditor::HasSelection() const {
    const TextRange& s = selection_;
    if (!s.columnBlock || !s.SpansLines())
        return !s.IsEmpty();
    return DisplayColumn(s.firstLine, s.firstColumn) != DisplayColumn(s.lastLine, s.lastColumn);
}

bool SourceEditor::IsInSelection(int line, int column) const {
    return HasSelection() && document_.IsInRange(selection_, line, column);
}

QString SourceEditor::GetSelectedText() const { return document_.GetRangeText(selection_); }

// A column touching either edge of a word counts as on it: in "foo bar" column 3 gives 0 to 3 and
// column 4 gives 4 to 7. With no word character on either side the range is empty, which
// TransposeWord uses to keep looking.
TextRange SourceEditor::GetWordRange(int line, int column) const {
    const QString text = LineText(line);
    column = std::clamp(column, 0, static_cast<int>(text.size()));
    int start = column;
    while (start > 0 && IsWordChar(text[start - 1]))
        --start;
    int end = column;
    while (end < text.size() && IsWordChar(text[end]))
        ++end;
    return {line, start, line, end, false};
}

void SourceEditor::EnsureCaretVisible() {
    const int rows = std::max(visibleLines_, 1);
    int top = topLine_;
    if (caretLine_ < topLine_)
        top = caretLine_;
    else if (document_.GetShownDelta(caretLine_, topLine_) >= rows)
        top = std::max(document_.StepShownLines(caretLine_, -(rows - 1)), 0);
    const int d = DisplayColumn(caretLine_, caretColumn_);
    int left = leftColumn_;
    // The caret may stand at the right edge, just after the last whole column. At column 90 with
    // 80 visible, left becomes 10; the next call computes 10 again and stops at the test below.
    if (d < leftColumn_)
        left = d;
    else if (d >= leftColumn_ + visibleColumns_)
        left = d - visibleColumns_;
    if (top == topLine_ && left == leftColumn_) {
        host_->UpdateCaret();
        return;
    }
    ScrollToPosition(top, left);
}

// Leaves the window alone if the span is already in view. When its end is too low, the last line
// goes on the bottom row; otherwise the window starts one line above the first to show some
// context.
void SourceEditor::EnsureLinesVisible(int first, int last) {
    const int rows = visibleLines_;
    const int bottom = document_.StepShownLines(topLine_, std::max(rows - 1, 0));
    if (first >= topLine_ && last <= bottom)
        return;
    int top = last;
    if (rows > 1)
        top = last > bottom ? document_.StepShownLines(last, -(rows - 1)) : first - 1;
    ScrollToPosition(std::max(top, 0), leftColumn_);
}

// Sets the column that MoveVertical aims for. Horizontal moves and edits call this, vertical moves
// must not, or a pass through a short line would lose the column. The -1 means that the display
// column has not been worked out yet.
void SourceEditor::RememberCaretColumn() {
    desiredLine_ = caretLine_;
    desiredColumn_ = caretColumn_;
    desiredDisplayColumn_ = -1;
}

void SourceEditor::AdjustSelectionAfterChange(bool afterEdit) {
    // A one-shot request that overrides the normal adjustment and puts the caret at the end of the
    // last shown line. It is cleared before the caret moves.
    if (followEnd_) {
        followEnd_ = false;
        const int last = GetLastShownLine();
        selection_.columnBlock = false;
        SetCaret(last, LineLength(last), true);
        return;
    }
    // The fields are written directly at the end, not through SetSelection, so nothing scrolls or
    // repaints here. OnUpdate tells the host afterwards.
    TextRange s = selection_;
    const bool atStart = caretAtStart_;
    // A change of folding has no record to follow, so the ends are then just moved onto shown
    // lines and clamped.
    const UndoRecord* record = afterEdit ? document_.GetLastApplied() : nullptr;
    if (record) {
        const TextRange& r = record->oldRange;
        const TextRange& n = record->newRange;
        const int caretLine = atStart ? s.firstLine : s.lastLine;
        const int caretColumn = atStart ? s.firstColumn : s.lastColumn;
        const bool caretInR = !Before(caretLine, caretColumn, r.firstLine, r.firstColumn) &&
                              !Before(r.lastLine, r.lastColumn, caretLine, caretColumn);
        // After this view's own edit the selection collapses to the end of the new text. The same
        // happens to a caret at the selection's end that stood inside a range replaced from
        // elsewhere, borders included.
        if (ownEdit_ || (!atStart && caretInR)) {
            s = {n.lastLine, n.lastColumn, n.lastLine, n.lastColumn, false};
        } else {
            // Ends at or after the replaced text move with what follows it.
            ShiftPosition(s.firstLine, s.firstColumn, r.lastLine, r.lastColumn, n.lastLine, n.lastColumn);
            // If (1,0) to (1,4) was replaced by text ending at (1,6), an end at (1,9) moves to
            // (1,11).
            ShiftPosition(s.lastLine, s.lastColumn, r.lastLine, r.lastColumn, n.lastLine, n.lastColumn);
        }
    }
    // Lines may have gone or been folded away, so the selection is fitted to the document again,
    // with the end kept at or after the start.
    const int last = GetLastShownLine();
    s.firstLine = ShownAtOrAbove(std::clamp(s.firstLine, 0, last));
    s.lastLine = std::max(ShownAtOrAbove(std::clamp(s.lastLine, 0, last)), s.firstLine);
    if (s.columnBlock) {
        const int widest = document_.GetWidestLineWidth();
        s.firstColumn = std::clamp(s.firstColumn, 0, widest);
        s.lastColumn = std::clamp(s.lastColumn, 0, widest);
    } else {
        s.firstColumn = std::clamp(s.firstColumn, 0, LineLength(s.firstLine));
        s.lastColumn = std::clamp(s.lastColumn, 0, LineLength(s.lastLine));
    }
    if (!s.SpansLines() && s.lastColumn < s.firstColumn)
        s.lastColumn = s.firstColumn;
    selection_ = s;
    caretAtStart_ = atStart && !s.IsEmpty();
    caretLine_ = caretAtStart_ ? s.firstLine : s.lastLine;
    caretColumn_ = caretAtStart_ ? s.firstColumn : s.lastColumn;
    // The scroll position can point past a shortened text or into a closed fold as well, so it is
    // corrected along with the selection.
    topLine_ = ShownAtOrAbove(std::clamp(topLine_, 0, last));
    leftColumn_ = std::clamp(leftColumn_, 0, std::max(document_.GetWidestLineWidth(), 0));
}

// Moves over one run of characters of the same kind, word or non-word, and returns false if there
// is nowhere to go. In "foo  bar" the forward stops from 0 are 3, 5 and 8. Hidden lines are
// opened, because the position may become the caret.
bool SourceEditor::StepWord(int& line, int& column, bool backward) {
    if (backward) {
        if (column <= 0) {
            // A column block step stays on its line, as does one at the start of the text.
            if (selection_.columnBlock || line <= 0)
                return false;
            --line;
            if (!document_.IsLineShown(line))
                document_.SetFoldExpanded(line, true);
            // Unlike a forward step, which stops at the start of the next line, a backward step
            // goes on over the last run: from the line below "foo bar" it reaches column 4. An
            // empty line is a stop of its own.
            column = LineLength(line);
            if (column == 0)
                return true;
        }
        const QString text = LineText(line);
        // In column block mode the caret may stand beyond the text, so it is first brought back to
        // the end of the line.
        column = std::min(column, static_cast<int>(text.size()));
        if (column == 0)
            return true;
        const bool word = IsWordChar(text[column - 1]);
        while (column > 0 && IsWordChar(text[column - 1]) == word)
            --column;
        return true;
    }
    const QString text = LineText(line);
    if (column >= text.size()) {
        if (selection_.columnBlock || line >= document_.GetLineCount() - 1)
            return false;
        ++line;
        if (!document_.IsLineShown(line))
            document_.SetFoldExpanded(line, true);
        column = 0;
        return true;
    }
    const bool word = IsWordChar(text[column]);
    while (column < text.size() && IsWordChar(text[column]) == word)
        ++column;
    return true;
}

SourceEditor::Click SourceEditor::LeftButtonDown(QPoint point, bool ctrl, bool shift) {
    int line = 0;
    int column = 0;
    PointToPosition(point, line, column);
    Click result = Click::Done;
    if (point.x() >= TEXT_AREA_LEFT) {
        // Nothing changes on a press inside the selection, so the selected text is still there if
        // a drag follows. The caller learns this from Pending.
        if (IsInSelection(line, column))
            return Click::Pending;
        if (ctrl) {
            const TextRange word = GetWordRange(line, column);
            SetSelection(word.firstLine, word.firstColumn, word.lastLine, word.lastColumn, true, false);
        } else if (shift) {
            ExtendSelection(line, column);
        } else {
            // Selecting tells the caller that further mouse movement extends the selection,
            // through MouseSelectTo.
            SetCaret(line, column, true);
            result = Click::Selecting;
        }
    } else if (point.x() >= FOLD_COLUMN_LEFT && (document_.GetLineFlags().size() > static_cast<size_t>(line)) &&
               (document_.GetLineFlags()[line] & LINE_FOLD_KIND) == FOLD_HEAD) {
        // The LINE_HIDDEN bit of the fold head is passed as the new state, so a click reverses it:
        // set opens the fold, clear closes it. The size test above comes first because the flags
        // may not reach as far as this line.
        document_.SetFoldExpanded(line, document_.GetLineFlags()[line] & LINE_HIDDEN);
        return Click::Done;
    } else {
        SelectLines(line, -1, false);
        result = Click::Selecting;
    }
    RememberCaretColumn();
    return result;
}

void SourceEditor::MouseSelectTo(QPoint point) {
    int line = 0;
    int column = 0;
    PointToPosition(point, line, column);
    if (point.x() < TEXT_AREA_LEFT && line == selection_.firstLine && line != caretLine_) {
        SelectLines(line, -1, false);
        return;
    }
    ExtendSelection(line, column);
}

void SourceEditor::DoubleClick(QPoint point) {
    int line = 0;
    int column = 0;
    PointToPosition(point, line, column);
    if (point.x() >= TEXT_AREA_LEFT) {
        // Uses the caret, not the point, so it relies on the first press of the double click
        // having placed the caret.
        const TextRange word = GetWordRange(caretLine_, caretColumn_);
        SetSelection(word.firstLine, word.firstColumn, word.lastLine, word.lastColumn, true, false);
    } else if (point.x() < FOLD_COLUMN_LEFT) {
        SelectLines(line, -1, false);
    }
    RememberCaretColumn();
}

// ---- Movement commands -----------------------------------------------------

void SourceEditor::MoveTo(int line, int column, bool extend) {
    if (extend)
        ExtendSelection(line, column);
    else
        SetCaret(line, column, true);
}

// Crossing a line end skips over closed folds, whereas StepWord opens them. In column block mode
// the caret stays on its line and may go right as far as the widest line.
void SourceEditor::MoveHorizontal(bool right, bool extend) {
    int line = caretLine_;
    int column = caretColumn_;
    if (!right) {
        if (column > 0) {
            --column;
        } else if (!selection_.columnBlock && line > 0) {
            line = ShownAtOrAbove(line - 1);
            column = LineLength(line);
        }
    } else if (selection_.columnBlock) {
        column = std::min(column + 1, document_.GetWidestLineWidth());
    } else if (column < LineLength(line)) {
        ++column;
    } else {
        // Without a further shown line the result is at least the line count, and the caret stays
        // where it is.
        const int next = document_.StepShownLines(line, 1);
        if (next < document_.GetLineCount()) {
            line = next;
            column = 0;
        }
    }
    MoveTo(line, column, extend);
    RememberCaretColumn();
}

void SourceEditor::MoveVertical(int lines, bool extend) {
    // A negative column means that none has been remembered yet.
    if (desiredColumn_ < 0)
        RememberCaretColumn();
    int target = document_.StepShownLines(caretLine_, lines);
    // Steps beyond either end stop at the first or last shown line, so OnCommand can pass the
    // whole line count to reach the start or end of the text.
    target = std::clamp(target, 0, GetLastShownLine());
    // With no line to move to, the selection is kept even for a move that would otherwise drop it;
    // the caret is just scrolled into view.
    if (target == caretLine_) {
        EnsureCaretVisible();
        return;
    }
    // The target is a drawn column, not a character index: with tabs of 4, a caret behind one
    // leading tab aims for column 4 and lands at index 4 on a line of plain letters.
    if (desiredDisplayColumn_ < 0)
        desiredDisplayColumn_ = DisplayColumn(desiredLine_, desiredColumn_);
    const int column = document_.CharIndexAtColumn(target, desiredDisplayColumn_, selection_.columnBlock);
    // RememberCaretColumn is left out on purpose here, so the caret returns to its column after a
    // shorter line.
    MoveTo(target, column, extend);
}

// Switches between the indent and column 0: in a line with 4 leading blanks, a caret at 7 goes to
// 4, then 0, then 4 again. A line of nothing but blanks goes straight to 0.
void SourceEditor::MoveHome(bool extend) {
    const int indent = IndentLength(LineText(caretLine_));
    const bool onlyBlanks = indent == LineLength(caretLine_);
    MoveTo(caretLine_, onlyBlanks || caretColumn_ == indent ? 0 : indent, extend);
    RememberCaretColumn();
}

void SourceEditor::MoveEnd(bool extend) {
    int column = LineLength(caretLine_);
    // In a column block a second press goes on from the end of the text to the widest line.
    if (selection_.columnBlock && caretColumn_ == column)
        column = document_.GetWidestLineWidth();
    MoveTo(caretLine_, column, extend);
    RememberCaretColumn();
}

void SourceEditor::MoveWord(bool backward, bool extend) {
    int line = caretLine_;
    int column = caretColumn_;
    if (!StepWord(line, column, backward))
        return;
    MoveTo(line, column, extend);
    RememberCaretColumn();
}

void SourceEditor::ScrollOneLine(int direction) {
    const int top = document_.StepShownLines(topLine_, direction);
    if (top < 0 || top > GetLastShownLine())
        return;
    ScrollToPosition(top, leftColumn_);
    const int rows = std::max(visibleLines_, 1);
    if (caretLine_ < topLine_)
        MoveVertical(document_.GetShownDelta(topLine_, caretLine_), false);
    else if (document_.GetShownDelta(caretLine_, topLine_) >= rows)
        MoveVertical(rows - 1 - document_.GetShownDelta(caretLine_, topLine_), false);
}

void SourceEditor::ToggleColumnSelect() {
    const bool wasBlock = selection_.columnBlock;
    // Has to be read before the flag changes, because HasSelection judges a column block
    // differently. Turning the mode on keeps an existing selection as the block's corners; turning
    // it off leaves just the caret.
    const bool empty = !HasSelection();
    selection_.columnBlock = !wasBlock;
    if (wasBlock || empty)
        SetCaret(caretLine_, caretColumn_, true);
    else
        host_->RepaintAll();
    RememberCaretColumn();
}

void SourceEditor::SelectAll() {
    const int last = document_.GetLineCount() - 1;
    const int end = selection_.columnBlock ? document_.GetWidestLineWidth() : LineLength(last);
    SetSelection(0, 0, last, end, true, false);
    RememberCaretColumn();
}

// ---- Editing ---------------------------------------------------------------

void SourceEditor::EditRange(const TextRange& range, const QString& text, int kind) {
    // The flag is up while the document sends its hint, which tells AdjustSelectionAfterChange to
    // put the caret behind the new text. It has to be down again afterwards, so that changes from
    // elsewhere merely shift the selection.
    ownEdit_ = true;
    document_.Edit(range, text, kind);
    ownEdit_ = false;
}

// Runs after EditRange, when the hint has already moved the caret. It scrolls to the new place and
// makes its column the one for vertical moves.
void SourceEditor::AfterEdit() {
    EnsureCaretVisible();
    RememberCaretColumn();
}

// With an empty selection this is a plain insertion, with empty text a deletion.
void SourceEditor::ReplaceSelection(const QString& text, int kind) {
    EditRange(selection_, text, kind);
    AfterEdit();
}

void SourceEditor::SelectedLineSpan(int& first, int& last) const {
    first = selection_.firstLine;
    last = selection_.lastLine - (selection_.lastColumn == 0 ? 1 : 0);
}

// A single unit may be a control key, so it goes through TypeChar. Longer text, such as a
// character made of two UTF-16 units, is inserted whole, or dropped if it begins with a control
// character.
void SourceEditor::TypeText(const QString& text, bool shift) {
    if (text.size() == 1) {
        TypeChar(text[0].unicode(), shift);
        return;
    }
    if (text.isEmpty() || text[0].unicode() < 32)
        return;
    if (selection_.columnBlock) {
        selection_.columnBlock = false;
        SetCaret(caretLine_, caretColumn_, true);
    }
    if (IsReadOnly())
        return;
    ReplaceSelection(text, EDIT_TYPING);
}

void SourceEditor::TypeChar(char16_t character, bool shift) {
    // Typing leaves column block mode and collapses the block to the caret, so the typed character
    // does not replace the block.
    if (selection_.columnBlock) {
        selection_.columnBlock = false;
        SetCaret(caretLine_, caretColumn_, true);
    }
    if (IsReadOnly())
        return;
    // These are the control codes for backspace, tab, line feed and carriage return. A line feed
    // starts a line without copying the indent.
    switch (character) {
    case 8: Backspace(); return;
    case 9: TabKey(shift); return;
    case 10:
    case 13: EnterKey(character == 10); return;
    default: break;
    }
    if (character < 32)
        return;
    // With several lines selected, C comments them out and Shift+C removes the comment, whatever
    // the case of the letter. The key is used up even if BlockComment changes nothing, so it does
    // not overwrite the lines.
    if ((character == 'c' || character == 'C') && HasSelection() && selection_.SpansLines()) {
        int first = 0;
        int last = 0;
        SelectedLineSpan(first, last);
        BlockComment(first, last, !shift);
        return;
    }
    // Overwriting selects the character at the caret and lets ReplaceSelection replace it. At the
    // end of the line there is none, so the text is inserted.
    if (overwrite_ && !HasSelection() && caretColumn_ < LineLength(caretLine_)) {
        // A tab that still fills more than one column is kept, since it shrinks and the text
        // behind it stays in place. With tabs of 4, typing at column 1 leaves the tab; at column 3
        // it is replaced.
        const bool wideTab = LineText(caretLine_)[caretColumn_] == QLatin1Char('\t') &&
                             GetTabSize() - DisplayColumn(caretLine_, caretColumn_) % GetTabSize() > 1;
        if (!wideTab)
            selection_ = {caretLine_, caretColumn_, caretLine_, caretColumn_ + 1, false};
    }
    ReplaceSelection(QString(QChar(character)), EDIT_TYPING);
}

void SourceEditor::Backspace() {
    TextRange range = selection_;
    if (!HasSelection()) {
        range = TextPosition(caretLine_, caretColumn_);
        if (caretColumn_ > 0) {
            range.firstColumn = caretColumn_ - 1;
        } else if (caretLine_ > 0) {
            // At column 0 the break before the caret is deleted and the lines are joined. A hidden
            // previous line is opened first, as the caret ends up on it.
            const int previous = caretLine_ - 1;
            if (!document_.IsLineShown(previous))
                document_.SetFoldExpanded(previous, true);
            range.firstLine = previous;
            range.firstColumn = LineLength(previous);
        } else {
            return;
        }
    }
    EditRange(range, QString(), EDIT_DELETE);
    AfterEdit();
}

void SourceEditor::TabKey(bool shift) {
    if (HasSelection() && selection_.SpansLines()) {
        int first = 0;
        int last = 0;
        SelectedLineSpan(first, last);
        BlockIndent(first, last, !shift);
        return;
    }
    const int length = LineLength(caretLine_);
    // In overwrite mode Tab moves the caret to the next tab stop and leaves the text alone.
    if (overwrite_ && caretColumn_ < length) {
        const int tab = GetTabSize();
        // With tabs of 4, a caret at index and column 5 stops at 5 + 4 - 1 = 8, or at the end of a
        // shorter line.
        const int stop = std::min(caretColumn_ + tab - DisplayColumn(caretLine_, caretColumn_) % tab, length);
        const QString text = LineText(caretLine_);
        int column = caretColumn_;
        while (column < stop) {
            ++column;
            // A tab character reaches the stop by itself, so the walk ends behind it.
            if (text[column - 1] == QLatin1Char('\t'))
                break;
        }
        SetCaret(caretLine_, column, true);
        RememberCaretColumn();
        return;
    }
    if (overwrite_)
        SetCaret(caretLine_, length, false);
    ReplaceSelection(QStringLiteral("\t"), EDIT_TYPING);
}

void SourceEditor::EnterKey(bool lineFeed) {
    QString text;
    // The indent is copied if the break comes at the end of a line. With text left to the right,
    // or after a line feed, `text` stays empty and so does the indent.
    if (!lineFeed && (overwrite_ || selection_.lastColumn >= LineLength(selection_.lastLine)))
        text = LineText(caretLine_);
    // In overwrite mode Enter goes to the next shown line, under the indent of this one. A break
    // is added just when no such line follows.
    if (overwrite_) {
        const int next = document_.StepShownLines(caretLine_, 1);
        if (next < document_.GetLineCount()) {
            SetCaret(next, std::min(IndentLength(text), LineLength(next)), true);
            RememberCaretColumn();
            return;
        }
        SetCaret(caretLine_, LineLength(caretLine_), false);
    }
    const QString indent = text.left(IndentLength(text));
    if (!document_.IsLineShown(caretLine_))
        document_.SetFoldExpanded(caretLine_, true);
    ReplaceSelection(kEditorLineBreak + indent, EDIT_TYPING);
}

// Each own edit collapses the selection, so the lines are selected again. Ending at column 0 of
// the next line makes SelectedLineSpan return the same lines, so the command can be repeated.
void SourceEditor::ReselectLines(int first, int last) {
    if (last + 1 < document_.GetLineCount())
        SetSelection(first, 0, last + 1, 0, true, false);
    else
        SetSelection(first, 0, last, LineLength(last), true, false);
}

void SourceEditor::BlockIndent(int first, int last, bool indent) {
    if (overwrite_ || selection_.columnBlock)
        return;
    const int tab = GetTabSize();
    bool changed = false;
    for (int line = first; line <= last; ++line) {
        const QString text = LineText(line);
        // Empty lines are left out, so indenting adds no stray tabs to them.
        if (text.isEmpty())
            continue;
        TextRange range = TextPosition(line, 0);
        QString inserted;
        if (indent) {
            inserted = QStringLiteral("\t");
        } else {
            // Up to a tab's width of leading blanks, or the first tab.
            int k = 0;
            while (k < text.size() && text[k] == QLatin1Char(' ') && k < tab)
                ++k;
            // Blanks before a tab stay and the tab goes: two blanks and a tab become two blanks. A
            // line made up of no more than a tab's width of blanks is left as it is.
            if (k < text.size() && text[k] == QLatin1Char('\t'))
                range = {line, k, line, k + 1, false};
            else if (k < text.size())
                range.lastColumn = k;
            if (range.IsEmpty())
                continue;
        }
        // The first line that really changes starts the undo step and the others continue it, so
        // one undo takes back the whole block. The flag is needed because leading lines may be
        // skipped.
        EditRange(range, inserted, changed ? EDIT_CONTINUE : EDIT_FORMAT);
        changed = true;
    }
    if (changed)
        ReselectLines(first, last);
}

void SourceEditor::BlockComment(int first, int last, bool comment) {
    if (overwrite_ || selection_.columnBlock)
        return;
    const QString prefix = CommentPrefixOf(document_.GetDocType());
    // A document type without a comment prefix leaves the lines unchanged.
    if (prefix.isEmpty())
        return;
    bool changed = false;
    for (int line = first; line <= last; ++line) {
        const QString text = LineText(line);
        if (text.isEmpty())
            continue;
        if (comment) {
            EditRange(TextPosition(line, 0), prefix, changed ? EDIT_CONTINUE : EDIT_FORMAT);
        } else {
            // The prefix is looked for at column 0, where commenting puts it; one behind an indent
            // is not removed. A line commented twice loses one prefix at a time.
            if (!text.startsWith(prefix))
                continue;
            EditRange({line, 0, line, static_cast<int>(prefix.size()), false}, QString(),
                      changed ? EDIT_CONTINUE : EDIT_FORMAT);
        }
        changed = true;
    }
    if (changed)
        ReselectLines(first, last);
}

void SourceEditor::DeleteKey() {
    if (HasSelection()) {
        ReplaceSelection(QString(), EDIT_DELETE);
        return;
    }
    selection_.columnBlock = false;
    TextRange range = TextPosition(caretLine_, caretColumn_);
    if (caretColumn_ < LineLength(caretLine_)) {
        range.lastColumn = caretColumn_ + 1;
    } else {
        // At the end of a line the text up to the next shown line is removed, which includes any
        // lines folded away in between.
        const int next = document_.StepShownLines(caretLine_, 1);
        if (next >= document_.GetLineCount())
            return;
        // The caret may stand beyond the text after column block mode, so the range starts at the
        // real line end.
        range.firstColumn = range.lastColumn = LineLength(caretLine_);
        range.lastLine = next;
        range.lastColumn = 0;
    }
    EditRange(range, QString(), EDIT_DELETE);
    AfterEdit();
}

// Without a selection the caret's whole line is copied with a break, so that it pastes as a line.
// An empty column block gives nothing. CanCopy has to follow the same cases.
QString SourceEditor::CopyText() const {
    if (HasSelection())
        return GetSelectedText();
    if (selection_.columnBlock)
        return QString();
    return LineText(caretLine_) + kEditorLineBreak;
}

bool SourceEditor::CanCopy() const {
    const bool empty = document_.GetLineCount() == 1 && LineLength(0) == 0;
    return HasSelection() || (!selection_.columnBlock && !empty);
}

void SourceEditor::CopyOrCut(bool cut, bool append) {
    // Cutting needs a real selection; the whole-line rule of CopyText applies to copying alone.
    if (cut && !HasSelection())
        return;
    QString text = cut ? GetSelectedText() : CopyText();
    // The old clipboard text goes in front. If there is none, this acts as a plain copy or cut.
    if (append) {
        QString existing;
        if (host_->GetClipboardText(existing))
            text.prepend(existing);
    }
    host_->SetClipboardText(text);
    if (cut)
        ReplaceSelection(QString(), EDIT_CUT);
}

void SourceEditor::Paste() {
    QString text;
    if (!host_->GetClipboardText(text))
        return;
    // Text from other programs may carry other line breaks, so they are unified before the
    // document gets the text.
    UnifyLineBreaks(text);
    ReplaceSelection(text, EDIT_PASTE);
}

// Widens the selection to column 0 of the next shown line, so a following cut or delete takes the
// break and any folded lines too. On the last line it ends with the text.
void SourceEditor::SelectWholeLines() {
    selection_.columnBlock = false;
    const int first = selection_.firstLine;
    const int end = document_.StepShownLines(selection_.lastLine, 1);
    if (end >= document_.GetLineCount()) {
        const int last = document_.GetLineCount() - 1;
        SetSelection(first, 0, last, LineLength(last), false, false);
    } else {
        SetSelection(first, 0, end, 0, false, false);
    }
}

void SourceEditor::DeleteWord(bool backward) {
    TextRange range = selection_;
    if (!HasSelection()) {
        // The range grows from the caret to the next stop of StepWord, so before a gap between
        // words just the gap is deleted.
        int line = backward ? range.firstLine : range.lastLine;
        int column = backward ? range.firstColumn : range.lastColumn;
        if (!StepWord(line, column, backward))
            return;
        if (backward) {
            range.firstLine = line;
            range.firstColumn = column;
        } else {
            range.lastLine = line;
            range.lastColumn = column;
        }
    }
    if (range.IsEmpty())
        return;
    EditRange(range, QString(), EDIT_DELETE);
    AfterEdit();
}

void SourceEditor::TransposeLine() {
    SetCaret(caretLine_, 0, true);
    const int line = caretLine_;
    if (line < 1)
        return;
    const QString upper = LineText(line - 1);
    const QString current = LineText(line);
    // Swapping equal lines would leave an undo step with no visible effect.
    if (upper == current)
        return;
    // Both lines are replaced in one edit, so one undo restores them. The caret ends on the lower
    // line, and a second call swaps them back.
    EditRange({line - 1, 0, line, static_cast<int>(current.size()), false}, current + kEditorLineBreak + upper,
              EDIT_TRANSPOSE);
    AfterEdit();
}

void SourceEditor::TransposeWord() {
    int line = caretLine_;
    int column = caretColumn_;
    TextRange second = GetWordRange(line, column);
    // If the caret is not on a word, the next word after it is taken, on a later line if need be.
    while (second.IsEmpty()) {
        if (!StepWord(line, column, false))
            return;
        second = GetWordRange(line, column);
    }
    line = caretLine_;
    column = caretColumn_;
    TextRange first;
    // Steps back from the caret to a word other than the second. In "foo, bar" with the caret
    // inside "bar", the first step still finds "bar" and the next one finds "foo".
    do {
        if (!StepWord(line, column, true))
            return;
        first = GetWordRange(line, column);
    } while (first.IsEmpty() || first == second);
    const QString firstText = document_.GetRangeText(first);
    const QString secondText = document_.GetRangeText(second);
    if (firstText == secondText)
        return;
    // Whatever lies between the words stays in the middle, so "foo, bar" becomes "bar, foo" in a
    // single edit.
    const QString between =
        document_.GetRangeText({first.lastLine, first.lastColumn, second.firstLine, second.firstColumn, false});
    EditRange({first.firstLine, first.firstColumn, second.lastLine, second.lastColumn, false},
              secondText + between + firstText, EDIT_TRANSPOSE);
    AfterEdit();
}

void SourceEditor::ChangeCase(bool upper) {
    const QString text = GetSelectedText();
    const QString changed = upper ? text.toUpper() : text.toLower();
    // Also covers an empty selection, and keeps text without a change out of the undo list.
    if (changed == text)
        return;
    ReplaceSelection(changed, upper ? EDIT_UPPERCASE : EDIT_LOWERCASE);
}

void SourceEditor::Tabify(bool tabify) {
    const QString text = GetSelectedText();
    const int tab = GetTabSize();
    // `k` is the place within the current tab cell, taken from where the selection is drawn:
    // starting at column 6 with tabs of 4, it is 2.
    int k = DisplayColumn(selection_.firstLine, selection_.firstColumn) % tab;
    bool skip = k != 0;  // the first cell began before the selection
    bool changed = false;
    QString out;
    out.reserve(text.size());
    // Removes up to `most` blanks at the end of the output.
    const auto dropBlanks = [&out, &changed](int most) {
        for (int n = 0; n < most && out.endsWith(QLatin1Char(' ')); ++n) {
            out.chop(1);
            changed = true;
        }
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += c;
            k = 0;
            skip = false;
            continue;
        }
        if (c == QLatin1Char('\t')) {
            if (tabify) {
                // Blanks ahead of a tab in the same cell add no width, so "a", two blanks and a
                // tab become "a" and a tab.
                dropBlanks(k);
                out += c;
                k = 0;
                skip = false;
            } else if (skip) {
                out += c;
                k = (k + 1) % tab;
                skip = k != 0;
            } else {
                // The number of blanks depends on the place in the cell: with tabs of 4, a tab
                // behind one letter becomes 3 blanks.
                out += QString(tab - k, QLatin1Char(' '));
                k = 0;
                changed = true;
            }
            continue;
        }
        ++k;
        if (k < tab) {
            out += c;
            continue;
        }
        k = 0;
        // A blank that completes a cell can become a tab together with the blanks before it: with
        // tabs of 4, "ab" and two blanks become "ab" and a tab. At most a cell less one is
        // dropped, so earlier cells are not touched.
        if (tabify && c == QLatin1Char(' ') && !skip) {
            dropBlanks(tab - 1);
            out += QLatin1Char('\t');
            changed = true;
        } else {
            out += c;
        }
        skip = false;
    }
    if (changed)
        ReplaceSelection(out, EDIT_FORMAT);
}

// Calls the document directly, without the own-edit mark, so the caret is not forced behind the
// dropped text. The end of the insertion comes from the undo record; without one the returned
// range is empty.
TextRange SourceEditor::InsertDropped(int line, int column, const QString& text) {
    TextRange at = TextPosition(line, column);
    at.columnBlock = selection_.columnBlock;
    document_.Edit(at, text, EDIT_DRAG_AND_DROP);
    const UndoRecord* record = document_.GetLastApplied();
    TextRange inserted = TextPosition(line, column);
    if (record) {
        inserted.lastLine = record->newRange.lastLine;
        inserted.lastColumn = record->newRange.lastColumn;
    }
    return inserted;
}

void SourceEditor::FinishMove(TextRange dragged) {
    // Dropped into this document: the insertion is the last record, and the
    // dragged text moved with what was inserted before it.
    const bool sameDocument = document_.GetDragSourceView() == nullptr;
    const UndoRecord* record = document_.GetLastApplied();
    if (sameDocument && record) {
        const TextRange& r = record->oldRange;
        const TextRange& n = record->newRange;
        // `dragged` was measured before the drop, so an insertion ahead of it has to be added. For
        // text at (0,5) to (0,8) and three characters dropped at (0,2), it moves to (0,8) to
        // (0,11).
        if (!Before(dragged.lastLine, dragged.lastColumn, r.firstLine, r.firstColumn)) {
            ShiftPosition(dragged.firstLine, dragged.firstColumn, r.firstLine, r.firstColumn, n.lastLine, n.lastColumn);
            ShiftPosition(dragged.lastLine, dragged.lastColumn, r.firstLine, r.firstColumn, n.lastLine, n.lastColumn);
        }
    }
    // Within one document the removal continues the undo step of the insertion, so one undo takes
    // back the whole move. Between two documents each has its own step.
    document_.Edit(dragged, QString(), sameDocument ? EDIT_CONTINUE : EDIT_DRAG_AND_DROP);
    RememberCaretColumn();
}

// ---- Commands --------------------------------------------------------------

bool SourceEditor::OnCommand(int id) {
    // The result tells whether the id is handled here. Moves, selections and copying come first,
    // as they need no writable document.
    const int lineCount = document_.GetLineCount();
    switch (id) {
    case CMD_CARET_LEFT: MoveHorizontal(false, false); return true;
    case CMD_CARET_RIGHT: MoveHorizontal(true, false); return true;
    case CMD_CARET_UP: MoveVertical(-1, false); return true;
    case CMD_CARET_DOWN: MoveVertical(1, false); return true;
    case CMD_CARET_PAGE_UP: MoveVertical(-std::max(visibleLines_, 1), false); return true;
    case CMD_CARET_PAGE_DOWN: MoveVertical(std::max(visibleLines_, 1), false); return true;
    case CMD_CARET_HOME: MoveHome(false); return true;
    case CMD_CARET_END: MoveEnd(false); return true;
    case CMD_EXTEND_LEFT: MoveHorizontal(false, true); return true;
    case CMD_EXTEND_RIGHT: MoveHorizontal(true, true); return true;
    case CMD_EXTEND_UP: MoveVertical(-1, true); return true;
    case CMD_EXTEND_DOWN: MoveVertical(1, true); return true;
    case CMD_EXTEND_PAGE_UP: MoveVertical(-std::max(visibleLines_, 1), true); return true;
    case CMD_EXTEND_PAGE_DOWN: MoveVertical(std::max(visibleLines_, 1), true); return true;
    case CMD_EXTEND_HOME: MoveHome(true); return true;
    case CMD_EXTEND_END: MoveEnd(true); return true;
    case CMD_CARET_TEXT_START: MoveVertical(-lineCount, false); return true;
    case CMD_CARET_TEXT_END: MoveVertical(lineCount, false); return true;
    case CMD_EXTEND_TEXT_START: MoveVertical(-lineCount, true); return true;
    case CMD_EXTEND_TEXT_END: MoveVertical(lineCount, true); return true;
    case CMD_CARET_WORD_RIGHT: MoveWord(false, false); return true;
    case CMD_CARET_WORD_LEFT: MoveWord(true, false); return true;
    case CMD_EXTEND_WORD_RIGHT: MoveWord(false, true); return true;
    case CMD_EXTEND_WORD_LEFT: MoveWord(true, true); return true;
    case CMD_SCROLL_LINE_UP: ScrollOneLine(-1); return true;
    case CMD_SCROLL_LINE_DOWN: ScrollOneLine(1); return true;
    case CMD_EDIT_SELECT_COLUMN: ToggleColumnSelect(); return true;
    case ID_EDIT_SELECT_ALL: SelectAll(); return true;
    case CMD_EDIT_TOGGLE_OVERWRITE: overwrite_ = !overwrite_; return true;
    case ID_EDIT_COPY: CopyOrCut(false, false); return true;
    case CMD_EDIT_APPEND_COPY: CopyOrCut(false, true); return true;
    case ID_EDIT_UNDO:
        document_.Undo(1, this);
        RememberCaretColumn();
        return true;
    case ID_EDIT_REDO:
        document_.Redo(1, this);
        RememberCaretColumn();
        return true;
    case CMD_EDIT_FIND_NEXT:
        if (CanRepeatLastFind() && !RepeatLastFind())
            ReportPassedEnd();
        return true;
    default: break;
    }
    bool enabled = false;
    // An unknown id returns false, so the caller can offer it elsewhere. A known but disabled one
    // returns true and does nothing.
    if (!UpdateCommand(id, enabled))
        return false;
    if (!enabled && id != CMD_EDIT_DELETE_KEY)
        return true;
    if (IsReadOnly())
        return true;
    switch (id) {
    case ID_EDIT_CUT: CopyOrCut(true, false); break;
    case CMD_EDIT_APPEND_CUT: CopyOrCut(true, true); break;
    case ID_EDIT_PASTE: Paste(); break;
    case ID_EDIT_CLEAR: ReplaceSelection(QString(), EDIT_DELETE); break;
    case CMD_EDIT_DELETE_KEY: DeleteKey(); break;
    case CMD_EDIT_CUT_LINE:
        // The selection has to be widened before the cut, which works on the current selection.
        SelectWholeLines();
        CopyOrCut(true, false);
        break;
    case CMD_EDIT_DELETE_LINE:
        SelectWholeLines();
        ReplaceSelection(QString(), EDIT_DELETE);
        break;
    case CMD_EDIT_DELETE_WORD_RIGHT: DeleteWord(false); break;
    case CMD_EDIT_DELETE_WORD_LEFT: DeleteWord(true); break;
    case CMD_EDIT_TRANSPOSE_LINE: TransposeLine(); break;
    case CMD_EDIT_TRANSPOSE_WORD: TransposeWord(); break;
    case CMD_EDIT_UPPERCASE: ChangeCase(true); break;
    case CMD_EDIT_LOWERCASE: ChangeCase(false); break;
    case CMD_EDIT_TABIFY: Tabify(true); break;
    case CMD_EDIT_UNTABIFY: Tabify(false); break;
    case CMD_EDIT_COMPLETE_WORD: CompleteWord(); break;
    default: break;
    }
    return true;
}

// The return value says whether the id is known, `enabled` whether it can run now. For an unknown
// id `enabled` is left untouched.
bool SourceEditor::UpdateCommand(int id, bool& enabled) const {
    const bool writable = !IsReadOnly();
    const bool selected = HasSelection();
    const bool notEmpty = document_.GetLineCount() > 1 || LineLength(0) > 0;
    switch (id) {
    case ID_EDIT_UNDO: enabled = document_.CanUndo(); return true;
    case ID_EDIT_REDO: enabled = document_.CanRedo(); return true;
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR:
    case CMD_EDIT_UPPERCASE:
    case CMD_EDIT_LOWERCASE:
    case CMD_EDIT_TABIFY:
    case CMD_EDIT_UNTABIFY: enabled = writable && selected; return true;
    case ID_EDIT_COPY: enabled = CanCopy(); return true;
    case ID_EDIT_PASTE: enabled = writable && host_->HasClipboardText(); return true;
    case CMD_EDIT_APPEND_CUT:
        // Appending needs text or an empty clipboard; with other content there is nothing to
        // append to and it would be lost.
        enabled = writable && selected && (host_->IsClipboardEmpty() || host_->HasClipboardText());
        return true;
    case CMD_EDIT_APPEND_COPY:
        enabled = CanCopy() && (host_->IsClipboardEmpty() || host_->HasClipboardText());
        return true;
    case CMD_EDIT_CUT_LINE:
    case CMD_EDIT_DELETE_LINE:
        // The one line with nothing to remove is an empty last line, which has no break after it
        // either.
        enabled =
            writable && (selection_.firstLine != document_.GetLineCount() - 1 || LineLength(selection_.firstLine) > 0);
        return true;
    case CMD_EDIT_DELETE_WORD_RIGHT:
    case CMD_EDIT_DELETE_WORD_LEFT:
    case CMD_EDIT_TRANSPOSE_WORD: enabled = writable && notEmpty; return true;
    case CMD_EDIT_TRANSPOSE_LINE: enabled = writable && caretLine_ >= 1; return true;
    case ID_EDIT_SELECT_ALL:
    case CMD_EDIT_FIND: enabled = notEmpty; return true;
    case CMD_EDIT_REPLACE: enabled = writable && notEmpty; return true;
    case CMD_EDIT_FIND_NEXT: enabled = CanRepeatLastFind(); return true;
    case CMD_EDIT_COMPLETE_WORD: {
        const int type = document_.GetDocType();
        // The test treats the types as one unbroken range, so a type added between these two
        // enumerators gets word completion as well.
        enabled = type >= DOCTYPE_VELIX && type <= DOCTYPE_REFAL && notEmpty;
        return true;
    }
    case CMD_EDIT_DELETE_KEY:
    case CMD_EDIT_TOGGLE_OVERWRITE: enabled = true; return true;
    default: return false;
    }
}

// ---- Document hints --------------------------------------------------------

void SourceEditor::OnUpdate(int hint) {
    switch (hint) {
    case HINT_TEXT_EDITED:
        // As the source of a drag, the view keeps its selection as it is. The scroll bars and the
        // repaint below still follow.
        if (document_.GetDragSourceView() == this)
            break;
        AdjustSelectionAfterChange(true);
        host_->UpdateCaret();
        break;
    case HINT_TEXT_AND_MARKS: host_->UpdateCaret(); break;
    case HINT_RELOADED:
        // Old positions mean nothing in newly loaded text, so the caret goes to the start.
        selection_.columnBlock = false;
        SetCaret(0, 0, true);
        break;
    case HINT_FOLDING:
        AdjustSelectionAfterChange(false);
        host_->UpdateCaret();
        break;
    case HINT_FONT:
        host_->OnFontChanged();
        host_->UpdateCaret();
        break;
    case HINT_REPAINT:
    case HINT_MARGIN:
    // These hints leave line counts and widths alone, so the scroll bars need no refresh.
    case HINT_COLOURING: host_->RepaintAll(); return;
    default: TakePositionOfAnotherView(); break;
    }
    host_->RefreshScrollBars();
    host_->RepaintAll();
}

void SourceEditor::TakePositionOfAnotherView() {
    // The view shown last on the same document, as a new pane of a split
    // window opens where its neighbour stands.
    const std::vector<DocumentView*>& views = document_.GetViews();
    // Searches from the newest view backwards, passing over this one and views of another kind. If
    // none is left, the position stays unchanged.
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        const auto* other = dynamic_cast<const SourceEditor*>(*view);
        if (!other || other == this)
            continue;
        ScrollToPosition(other->topLine_, other->leftColumn_);
        // The mode has to be copied first, because SetSelection keeps the current flag and limits
        // the columns by it. No scrolling is asked for, so the position just taken over stays.
        selection_.columnBlock = other->selection_.columnBlock;
        SelectRange(other->selection_, false, other->caretAtStart_);
        return;
    }
}

void SourceEditor::MoveCaretAfterUndo(int line, int column) {
    // Undo positions are ordinary text positions, so column block mode ends before the caret is
    // set and the column is limited to its line.
    selection_.columnBlock = false;
    SetCaret(line, column, true);
}
