// The table view's editing and navigation: the current cell moved by keys
// and the mouse, the in-place editor, check boxes, column widths by drag and
// autofit, sorting from the header, the filter dialog, the context menus,
// the popup text of a column, the clipboard as tab-separated text, undo and
// redo of the document's cells, and the commands that reach the view.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "editors/NavigateHistory.h"
#include "editors/SourceEditor.h"
#include "editors/SyntaxColouring.h"
#include "editors/TableDocument.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/TableFilterDialog.h"
#include "editors/views/TableView.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/PopupWnd.h"

namespace {

// Turns keys, mouse events and command ids into calls on two shared objects: state_, which holds
// this view's current cell, selection anchor, scrolling, sort and filter, and document_, whose
// cells change through EditCells. Rows have two numberings: a document row, and a position in the
// displayed order, translated by GetRowAtPosition. An open in-place editor must be closed before
// the cells move under it, so navigation, sorting and menus start with EndCellEdit(false), which
// drops the typed text. Enter and Tab inside the editor store it with EndCellEdit(true).
// CVelixTableView builds on this to make cells of analysis tables jump to other views and source
// locations.
enum : int {
    IDS_POSITION = 176,
    IDS_NOT_WHOLE_NUMBER = 340,
    IDS_NOT_REAL_NUMBER = 341,
    IDS_NOTHING_PASTED = 342,
};

// A doubled click on a header edge fits the column to at most this width.
constexpr int kAutoFitMaximum = 500;

// A field of copied text between double quotes (quotes doubled) when it
// holds a tab, a line break or a double quote, as spreadsheets write it.
QString QuoteTabField(const QString& text) {
    // Text without these characters goes out unchanged, so ordinary cells stay readable in the
    // clipboard. For example, a"b becomes "a""b", which SplitTabSeparated reads back as a"b.
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Tab-separated text as rows of fields. A field that starts with a double
// quote runs to the closing one (a doubled quote stands for one) and may
// hold tabs and line breaks. The line break after the last row ends it.
QList<QStringList> SplitTabSeparated(const QString& text) {
    // Works as a one-pass scanner: field collects characters, row collects finished fields, and
    // fieldStart tells whether nothing has been read of the field yet. Empty text gives no rows,
    // while an empty line gives a row with one empty field.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool fieldStart = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        // A quote opens a quoted field just at the start of the field; later in a field it is an
        // ordinary character. If the closing quote is absent, the field runs to the end of the
        // text.
        if (fieldStart && c == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (text[i] != QLatin1Char('"')) {
                    field += text[i];
                } else if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            // Clearing the flag even for "" lets a quoted empty field at the end of the text still
            // count as a field. Characters after the closing quote are added to the same field.
            fieldStart = false;
            continue;
        }
        ++i;
        if (c == QLatin1Char('\t')) {
            row.append(field);
            field.clear();
            fieldStart = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A carriage return followed by a line feed is one break; counting both would put an
            // empty row between two rows.
            if (c == QLatin1Char('\r') && i < n && text[i] == QLatin1Char('\n'))
                ++i;
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
            fieldStart = true;
        } else {
            field += c;
            fieldStart = false;
        }
    }
    // Keeps a last row that has no line break. "a<tab>b" ends with fieldStart false and is added
    // here; "a<tab>" ends with a filled row and gains an empty second field; "a<tab>b<line break>"
    // leaves both tests false, so no extra row appears.
    if (!fieldStart || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

bool IsLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// The commands that move the current cell.
bool IsMoveCommand(int id) {
    switch (id) {
    case CMD_CARET_LEFT:
    case CMD_CARET_RIGHT:
    case CMD_CARET_UP:
    case CMD_CARET_DOWN:
    case CMD_CARET_PAGE_UP:
    case CMD_CARET_PAGE_DOWN:
    case CMD_CARET_HOME:
    case CMD_CARET_END:
    case CMD_CARET_TEXT_START:
    case CMD_CARET_TEXT_END: return true;
    default: return false;
    }
}

}  // namespace

// ---- The current cell and the keys ------------------------------------------

QRect CTableView::EnsureCellVisible(int row, int column) {
    // Closing the editor first matters because a scroll would leave it standing over another cell.
    // StartCellEdit therefore calls this before it records the cell being edited and shows the
    // editor.
    EndCellEdit(false);
    const int oldTop = state_.GetTopRow();
    const int oldOffset = state_.GetHorizontalOffset();
    const QRect rect = state_.EnsureCellVisible(row, column);
    // The scroll bars are brought up to date just when the state really scrolled, while the
    // repaint happens either way because the current cell may have changed without scrolling.
    if (state_.GetTopRow() != oldTop || state_.GetHorizontalOffset() != oldOffset)
        UpdateScrollBars();
    viewport()->update();
    return rect;
}

// Drops the anchor before selecting, so that an earlier range does not stretch to the new current
// row.
void CTableView::SelectLines(int n) {
    EndCellEdit(false);
    state_.DropSelectionAnchor();
    state_.SelectLines(n);
    UpdateScrollBars();
    viewport()->update();
}

// Common end of the moves: scrolls to the new current cell if there was a move. The repaint is
// also needed without one, since MoveCell may have dropped or set the selection anchor.
void CTableView::AfterMove(bool moved) {
    if (moved)
        EnsureCellVisible(state_.GetCurrentRow(), state_.GetCurrentColumn());
    viewport()->update();
}

// Moves the current cell by one of the CMD_CARET ids. With extend, the range runs from the anchor
// to the current cell, so the anchor must be settled before the cell moves; otherwise it would be
// set at the destination.
void CTableView::MoveCell(int id, bool extend) {
    EndCellEdit(false);
    if (state_.GetCurrentRow() < 0) {
        // Left and Right move within a row and need one; a key that moves
        // between rows takes the first cell shown.
        if (id == CMD_CARET_LEFT || id == CMD_CARET_RIGHT)
            return;
        // With no current cell, the key just picks the first row shown and does not also move by
        // its own distance. Down therefore lands on that row and not on the one after it.
        state_.SelectLines(state_.GetTopPosition());
        AfterMove(state_.GetCurrentRow() >= 0);
        return;
    }
    // The first extending move fixes the anchor at the cell being left; later ones find an anchor
    // and keep it, so the range grows or shrinks around the same start.
    if (!extend)
        state_.DropSelectionAnchor();
    else if (state_.GetAnchorRow() < 0)
        state_.SetSelectionAnchor(state_.GetCurrentRow(), state_.GetCurrentColumn());
    // At least one row, so that Page Up and Page Down still move when the view is too low to show
    // a whole row.
    const int page = std::max(state_.GetVisibleRowCount(), 1);
    const int rows = document_.GetRowCount();
    bool moved = false;
    switch (id) {
    case CMD_CARET_LEFT: moved = state_.MoveHorizontal(-1); break;
    case CMD_CARET_RIGHT: moved = state_.MoveHorizontal(1); break;
    case CMD_CARET_UP: moved = state_.MoveVertical(-1); break;
    case CMD_CARET_DOWN: moved = state_.MoveVertical(1); break;
    case CMD_CARET_PAGE_UP: moved = state_.MoveVertical(-page); break;
    case CMD_CARET_PAGE_DOWN: moved = state_.MoveVertical(page); break;
    case CMD_CARET_HOME: moved = state_.MoveToRowEnd(false); break;
    case CMD_CARET_END: moved = state_.MoveToRowEnd(true); break;
    // The distance is the document's full row count, which is enough to reach the first or last
    // displayed row from wherever the current cell is. The column is not asked to change, unlike
    // Home and End, which move within the row.
    case CMD_CARET_TEXT_START: moved = state_.MoveVertical(-rows); break;
    case CMD_CARET_TEXT_END: moved = state_.MoveVertical(rows); break;
    default: break;
    }
    AfterMove(moved);
}

// Translates the key to a command id first, then sends scrolling and the context menu through
// OnCommand and cell moves to MoveCell. Moves do not go through OnCommand because it passes extend
// as false, which would lose the Shift key.
void CTableView::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    int id = 0;
    switch (event->key()) {
    case Qt::Key_Left: id = CMD_CARET_LEFT; break;
    case Qt::Key_Right: id = CMD_CARET_RIGHT; break;
    case Qt::Key_Up: id = ctrl ? CMD_SCROLL_LINE_UP : CMD_CARET_UP; break;
    case Qt::Key_Down: id = ctrl ? CMD_SCROLL_LINE_DOWN : CMD_CARET_DOWN; break;
    case Qt::Key_PageUp: id = CMD_CARET_PAGE_UP; break;
    case Qt::Key_PageDown: id = CMD_CARET_PAGE_DOWN; break;
    case Qt::Key_Home: id = ctrl ? CMD_CARET_TEXT_START : CMD_CARET_HOME; break;
    case Qt::Key_End: id = ctrl ? CMD_CARET_TEXT_END : CMD_CARET_END; break;
    case Qt::Key_Menu: id = CMD_EDIT_CONTEXT_MENU; break;
    // Tab and Backtab move one cell without extending, so Shift held for Backtab does not start a
    // range.
    case Qt::Key_Tab: MoveCell(CMD_CARET_RIGHT, false); return;
    case Qt::Key_Backtab: MoveCell(CMD_CARET_LEFT, false); return;
    case Qt::Key_Return:
    // Without a current cell the row is negative, and StartCellEdit returns without doing
    // anything.
    case Qt::Key_Enter: StartCellEdit(state_.GetCurrentRow(), state_.GetCurrentColumn()); return;
    case Qt::Key_Escape:
        state_.DropSelectionAnchor();
        viewport()->update();
        return;
    // Keys the table has no use for go to the base class and must not reach the accept below.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (id == CMD_SCROLL_LINE_UP || id == CMD_SCROLL_LINE_DOWN || id == CMD_EDIT_CONTEXT_MENU)
        OnCommand(id);
    else
        MoveCell(id, shift);
    event->accept();
}

// Returning false tells Qt that Tab does not change the focus, so the key is delivered to
// keyPressEvent and can move the cell.
bool CTableView::focusNextPrevChild(bool) { return false; }

// ---- Editing in place -------------------------------------------------------

bool CTableView::ParseInput(int column, const QString& text, QString& value, const QString& more) const {
    // Checks typed or pasted text against the column's type and fills value on success. On failure
    // it shows a message itself, so callers just stop. The text in more, if there is some, becomes
    // a second line; PasteText uses it to say that nothing was pasted.
    const int type = document_.GetColumnValueType(column);
    if (CTableDocument::ParseCellInput(type, text, value))
        return true;
    // A type other than INT that refuses the text gets the real number message.
    const QString message = FormatText(LoadResString(type == CColumn::INT ? IDS_NOT_WHOLE_NUMBER : IDS_NOT_REAL_NUMBER),
                                       {text, document_.GetColumnNameText(column)});
    ShowMessageBox(more.isEmpty() ? message : message + QLatin1Char('\n') + more, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CTableView::StartCellEdit(int row, int column) {
    editTimer_.stop();
    // Covers both Enter without a current cell and a pending cell from the edit timer that lies
    // outside the table by the time the timer fires.
    if (row < 0 || column < 0 || row >= document_.GetRowCount() || column >= document_.GetColumnCount())
        return;
    if (!(document_.GetCellFlags(row, column) & CColumn::EDITOR))
        return;
    EndCellEdit(false);
    // The rectangle is taken after scrolling, so the editor is placed where the cell ends up. This
    // call also runs EndCellEdit, so editingRow_ and editingColumn_ must be set after it.
    const QRect rect = EnsureCellVisible(row, column);
    setFocus();
    editingRow_ = row;
    editingColumn_ = column;
    editor_->setFont(font_);
    editor_->setAlignment(TableTextAlignment(document_.GetColumnFlags(column)) | Qt::AlignVCenter);
    editor_->setGeometry(rect);
    editor_->setText(document_.GetCellText(row, column));
    // In a read-only document the editor still opens, for reading and copying the text;
    // EndCellEdit tests IsReadOnly again and stores nothing.
    editor_->setReadOnly(document_.IsReadOnly());
    editor_->show();
    editor_->setFocus();
    editor_->setCursorPosition(0);
    editor_->deselect();
}

// Closes the editor, storing its text if apply is set and dropping it if not. Returns false in one
// case: the text was refused and the editor is still open, so the caller must not move on. Without
// an open editor it just stops a pending edit timer and returns true.
bool CTableView::EndCellEdit(bool apply) {
    editTimer_.stop();
    if (!IsEditing())
        return true;
    const int row = editingRow_;
    const int column = editingColumn_;
    const QString text = editor_->text();
    QString value;
    // Text equal to what the cell shows is not stored, so opening a cell and pressing Enter makes
    // no edit to undo.
    const bool store = apply && !document_.IsReadOnly() && text != document_.GetCellText(row, column);
    if (store && !ParseInput(column, text, value)) {
        // Refused: the cell keeps its value and the text stays to be mended.
        editor_->setFocus();
        editor_->selectAll();
        return false;
    }
    editingRow_ = editingColumn_ = -1;
    // The focus is read before hiding, because a hidden widget loses it. It goes back to the table
    // just when the editor had it; if the user has gone to another window, the focus is left
    // there.
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus)
        setFocus();
    if (store)
        document_.EditCells({{row, column, value, -1}});
    return true;
}

// Delays opening the editor until a second click could no longer make a double-click. The extra
// millisecond puts the timer past the interval; with 400 ms it fires after 401. A press or
// double-click before then stops it through EndCellEdit.
void CTableView::ArmEditTimer(int row, int column) {
    pendingRow_ = row;
    pendingColumn_ = column;
    editTimer_.start(QApplication::doubleClickInterval() + 1, this);
}

void CTableView::timerEvent(QTimerEvent* event) {
    // The scroll area's own timers arrive here as well and belong to the base class.
    if (event->timerId() != editTimer_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // The timer repeats until stopped, and one click should open the editor once.
    editTimer_.stop();
    StartCellEdit(pendingRow_, pendingColumn_);
}

// Sees the line edit's events before the line edit does. Returning true keeps an event from it,
// and returning false lets it handle the event as usual.
bool CTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_ || !IsEditing())
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The function keys keep their commands; every other key is the
    // editor's, never a shortcut of the frame.
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F24)
        return false;
    // Qt asks with ShortcutOverride before it tries shortcuts. Accepting it makes Qt send the key
    // as a normal KeyPress, so Ctrl+C, for instance, copies from the editor and not from the
    // table.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Cancel: EndCellEdit(false); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: EndCellEdit(true); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab stores the text and moves on, as it does between cells.
        if (EndCellEdit(true))
            MoveCell(key->key() == Qt::Key_Tab ? CMD_CARET_RIGHT : CMD_CARET_LEFT, false);
        return true;
    default: return false;
    }
}

void CTableView::ToggleCheck(int row, int column) {
    if (document_.IsReadOnly())
        return;
    const int state = document_.GetCellCheck(row, column);
    // State 0 becomes 1, and another state becomes 0. The cell's value is passed along unchanged
    // because an edit carries both value and state.
    document_.EditCells({{row, column, document_.GetCellValue(row, column), state == 0 ? 1 : 0}});
}

// ---- Mouse -------------------------------------------------------------------

void CTableView::mousePressEvent(QMouseEvent* event) {
    // The base class ignores the event, which would send it on to the parent, so accepting it must
    // come after this call.
    QAbstractScrollArea::mousePressEvent(event);
    // Every button is the view's; none goes on to the windows around it.
    event->accept();
    EndCellEdit(false);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    int row = -1;
    int column = -1;
    const int hit = HitTest(point, row, column);
    // Remembers whether the press hit the cell that was already current. It must be read before
    // SetCurrentCell below, after which the test would hold for whichever cell was pressed. The
    // release arms the editor just in this case, so a first click selects and a second one edits.
    pressedOnCurrentRow_ =
        hit == HIT_CELL && row == state_.GetCurrentRow() && column == state_.GetCurrentColumn() ? row : -1;
    switch (hit) {
    case HIT_HEADER:
        if (state_.SetPressedHeaderColumn(column))
            viewport()->update();
        break;
    case HIT_CELL:
        // As in MoveCell, Shift keeps an existing anchor or sets it at the cell being left, and a
        // plain click drops the range. This comes before SetCurrentCell so that the old cell is
        // the one anchored.
        if (!(event->modifiers() & Qt::ShiftModifier))
            state_.DropSelectionAnchor();
        else if (state_.GetAnchorRow() < 0 && state_.GetCurrentRow() >= 0)
            state_.SetSelectionAnchor(state_.GetCurrentRow(), state_.GetCurrentColumn());
        SetCurrentCell(row, column);
        viewport()->update();
        break;
    case HIT_CHECK_BOX: ToggleCheck(row, column); break;
    case HIT_COLUMN_EDGE:
        // Either flag allows the drag; SetViewColumnWidth later decides whether the view or the
        // document takes the new width.
        if (document_.GetColumnFlags(column) & (CColumn::RESIZEBLE | CColumn::SINGLERESIZE))
            resizedColumn_ = column;
        break;
    default: break;
    }
}

void CTableView::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    event->accept();
    const QPoint point = event->position().toPoint();
    int row = -1;
    int column = -1;
    const int hit = HitTest(point, row, column);
    if (event->button() == Qt::RightButton) {
        if (hit == HIT_HEADER) {
            ShowHeaderMenu(column, point);
        } else if (hit == HIT_CELL) {
            // The cell under the pointer becomes current first, because the menu's column popup
            // commands read the current row.
            SetCurrentCell(row, column);
            ShowCellMenu(point);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A release that ends a width drag stops here, so it does not count as a click when the
    // pointer is over a header.
    if (resizedColumn_ >= 0) {
        resizedColumn_ = -1;
        return;
    }
    // A header click counts if press and release are on the same column; dragging off to another
    // header does nothing. The pressed column is read before it is reset below.
    const int pressed = state_.GetPressedHeaderColumn();
    if (hit == HIT_HEADER && column == pressed)
        HeaderClicked(column);
    else if (hit == HIT_CELL && pressed < 0 && hasFocus() && row == pressedOnCurrentRow_ &&
             row == state_.GetCurrentRow() && column == state_.GetCurrentColumn())
        ArmEditTimer(row, column);
    pressedOnCurrentRow_ = -1;
    if (state_.SetPressedHeaderColumn(-1))
        viewport()->update();
    SetHotHeader(hit == HIT_HEADER ? column : -1);
}

void CTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    EndCellEdit(false);
    // The release that follows does not arm the editor: a double-click
    // activates.
    pressedOnCurrentRow_ = -1;
    if (event->button() != Qt::LeftButton)
        return;
    int row = -1;
    int column = -1;
    switch (HitTest(event->position().toPoint(), row, column)) {
    case HIT_HEADER:
        // Qt sends a double-click in place of the second press. Marking the header again lets the
        // following release count as a click, so two quick clicks sort twice. The check box case
        // below toggles again for the same reason.
        if (state_.SetPressedHeaderColumn(column))
            viewport()->update();
        break;
    case HIT_CELL:
        SetCurrentCell(row, column);
        ActivateCell(row, column);
        break;
    case HIT_CHECK_BOX: ToggleCheck(row, column); break;
    case HIT_COLUMN_EDGE: AutoFitColumn(column, kAutoFitMaximum); break;
    default: break;
    }
}

// A plain table does nothing on activation; CVelixTableView has its own version.
void CTableView::ActivateCell(int, int) {}

void CTableView::HeaderClicked(int column) {
    if (document_.GetColumnFlags(column) & CColumn::SORT)
        SortByColumn(column);
}

// ---- Column widths -----------------------------------------------------------

void CTableView::SetViewColumnWidth(int column, int width) {
    const uint32_t flags = document_.GetColumnFlags(column);
    if (flags & CColumn::INVISIBLE)
        return;
    EndCellEdit(false);
    if (flags & CColumn::SINGLERESIZE) {
        state_.SetColumnAttrWidth(column, width);
        viewport()->update();
        if (hasFocus())
            UpdateScrollBars();
        return;
    }
    document_.SetColumnWidth(column, width);
}

// Finds the widest cell of the column among the displayed rows and sets that width. The header's
// text is not measured, and a table without rows gets the minimum width plus one. Returns the
// width set, or 0 for an invisible column.
int CTableView::AutoFitColumn(int column, int maximum) {
    if (document_.GetColumnFlags(column) & CColumn::INVISIBLE)
        return 0;
    const QFontMetrics metrics(font_);
    const int margin = TableViewState::kCellMargin;
    int width = TableViewState::kMinimumWidth;
    // Once the limit is reached, further rows cannot change the result, so a long table need not
    // be read to its end.
    for (int row = 0; row < document_.GetRowCount() && width < maximum; ++row) {
        // Skips rows that are not displayed, cells that belong to the one above, and cells that go
        // on to the right. A merged cell is thus measured once, in its last column.
        if (state_.GetRowPosition(row) < 0 || document_.IsUnionUp(row, column) || document_.IsUnionRight(row, column))
            continue;
        // A cell joined to its left neighbours needs less of this column.
        int main = column;
        int needed = 0;
        while (main > 0 && document_.IsUnionLeft(row, main)) {
            --main;
            // The text may also use the widths of the columns to the left. If it needs 100 in
            // total and the left column is 60 wide, needed starts at -60 and ends at 40 for this
            // column.
            needed -= state_.GetColumnDisplayWidth(main);
        }
        if (document_.GetCellCheck(row, main) < CCell::NO_CHECK_BOX)
            needed += state_.GetCheckBoxWidth();
        // The text is drawn inside the cell's insets and margins.
        needed +=
            2 * (TableViewState::kCellInset + margin) + metrics.horizontalAdvance(document_.GetCellText(row, main));
        width = std::max(width, needed);
    }
    width = std::min(width, maximum);
    // The extra one is added after the limit, so a maximum of 500 can give a column 501 wide.
    SetViewColumnWidth(column, width + 1);
    return width + 1;
}

// ---- Sorting, filtering, menus and the popup ---------------------------------

void CTableView::SortByColumn(int column) {
    // The order belongs to state_, so the document's rows keep their numbers and just their
    // displayed positions change. The scroll bars follow, since the view may have moved to keep up
    // with the new order.
    EndCellEdit(false);
    state_.SortByColumn(column);
    UpdateScrollBars();
    viewport()->update();
}

void CTableView::SetColumnFilter(int column, uint32_t options, const QString& value, bool on, bool exclusive) {
    EndCellEdit(false);
    state_.SetColumnFilter(column, options, value, on, exclusive);
    UpdateScrollBars();
    viewport()->update();
}

void CTableView::ShowFilterDialog(int column) {
    if (column < 0 || column >= document_.GetColumnCount())
        return;
    EndCellEdit(false);
    const CColumnAttrs& attrs = state_.GetColumnAttrs(column);
    CFilterDialog dialog(
        document_, column, attrs.filterValue,
        attrs.state & (CColumnAttrs::MATCH_CASE | CColumnAttrs::COMPARE_MODE | CColumnAttrs::CELL_MODE),
        [this](int c, uint32_t options, const QString& value, bool on) {
            SetColumnFilter(c, options, value, on, false);
        },
        this);
    dialog.exec();
}

void CTableView::ShowHeaderMenu(int column, QPoint point) {
    const uint32_t flags = document_.GetColumnFlags(column);
    // A column that only sorts sorts by a click and has no menu.
    if (!(flags & (CColumn::FILTER | CColumnAttrs::SORTED_DESCENDING)))
        return;
    EndCellEdit(false);
    // Menu commands carry just an id, so the column is remembered here and read back by OnCommand
    // and OnUpdateCommand. It must be set before the menu is tracked.
    state_.SetMenuColumn(column);
    CContextMenu menu(IDR_TABLE_HEADER_MENU);
    if (!(state_.GetColumnAttrs(column).state & CColumnAttrs::FILTER_ON))
        menu.DeleteItem(ID_TABLE_UNDO_FILTER);
    // Sorting is the default item since a plain click on the header does the same.
    if (flags & CColumn::SORT)
        menu.SetDefaultItem(ID_TABLE_SORT);
    else
        menu.DeleteItem(ID_TABLE_SORT);
    const QPoint global = viewport()->mapToGlobal(point);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, global.x(), global.y(), this);
}

void CTableView::ShowCellMenu(QPoint point) {
    EndCellEdit(false);
    CContextMenu menu(IDR_TABLE_CELL_MENU);
    // Column numbers are coded into the command ids, so the loop stops at the last id of the
    // range; a column beyond it would run into other commands. OnCommand subtracts the base again,
    // so base + 3 opens the popup of column 3.
    const int last = std::min(document_.GetColumnCount() - 1, ID_TABLE_COLUMN_POPUP_LAST - ID_TABLE_COLUMN_POPUP);
    for (int column = 0; column <= last; ++column) {
        if (document_.GetColumnFlags(column) & CColumn::POPUP_WND)
            menu.AppendItem(MF_STRING, ID_TABLE_COLUMN_POPUP + column, document_.GetColumnNameText(column));
    }
    const QPoint global = viewport()->mapToGlobal(point);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, global.x(), global.y(), this);
}

void CTableView::ShowColumnPopup(int column) {
    // The earlier popup is closed first, even if the checks below mean that no new one opens.
    popup_.reset();
    const int current = state_.GetCurrentRow();
    if (current < 0 || column < 0 || column >= document_.GetColumnCount())
        return;
    const QRect rect = EnsureCellVisible(current, state_.GetCurrentColumn());
    // The text comes from the first row of the current row's group, so another row of the same
    // group shows the same popup.
    const int first = current + document_.GetRowGroupOffset(current, false);
    const QString text = document_.GetCellText(first, column);
    if (text.isEmpty())
        return;
    EndCellEdit(false);
    // The popup is placed at the current cell, whichever column its text comes from.
    const QPoint at = viewport()->mapToGlobal(rect.topLeft());
    popup_ = std::make_unique<CPopupWnd>();
    popup_->ShowText(this, at.x(), at.y(), text);
}

// ---- The clipboard -----------------------------------------------------------

QString CTableView::GetSelectionText() const {
    int firstPosition = 0, firstColumn = 0, lastPosition = 0, lastColumn = 0;
    if (!state_.GetSelection(firstPosition, firstColumn, lastPosition, lastColumn))
        return QString();
    // A single cell is copied as it is, without quotes or a line break at the end, ready to be
    // pasted into running text.
    if (firstPosition == lastPosition && firstColumn == lastColumn)
        return document_.GetCellText(state_.GetCurrentRow(), state_.GetCurrentColumn());
    QString text;
    for (int position = firstPosition; position <= lastPosition; ++position) {
        // Goes by displayed position, so the copied rows have the order and filter the user sees.
        const int row = state_.GetRowAtPosition(position);
        QStringList fields;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (document_.GetColumnFlags(column) & CColumn::INVISIBLE)
                continue;
            // The joined parts of a merged cell are empty fields.
            const bool main = !document_.IsUnionLeft(row, column) && !document_.IsUnionUp(row, column);
            fields.append(main ? QuoteTabField(document_.GetCellText(row, column)) : QString());
        }
        text += fields.join(QLatin1Char('\t'));
        text += QLatin1Char('\n');
    }
    return text;
}

// Writes fields from the top left corner of the selection, going past the selection if there are
// more of them; those beyond the last displayed row or last column are dropped. Returns false if
// there is no selection, the document is read-only or a field is refused.
bool CTableView::PasteText(const QString& text) {
    int firstPosition = 0, firstColumn = 0, lastPosition = 0, lastColumn = 0;
    if (document_.IsReadOnly() || !state_.GetSelection(firstPosition, firstColumn, lastPosition, lastColumn))
        return false;
    EndCellEdit(false);
    // Edits are collected first and stored by one call at the end, so one refused field leaves the
    // whole table unchanged.
    std::vector<TableCellEdit> edits;
    const QList<QStringList> rows = SplitTabSeparated(text);
    for (int i = 0; i < rows.size() && firstPosition + i < state_.GetDisplayedRowCount(); ++i) {
        // Rows are looked up by position, so pasting follows the sorted and filtered order on
        // screen.
        const int row = state_.GetRowAtPosition(firstPosition + i);
        int column = firstColumn;
        for (const QString& field : rows[i]) {
            // An invisible column is passed over without using up a field, which matches
            // GetSelectionText leaving such columns out of the copy.
            while (column < document_.GetColumnCount() && (document_.GetColumnFlags(column) & CColumn::INVISIBLE))
                ++column;
            if (column >= document_.GetColumnCount())
                break;
            // Only cells the user may edit take a value; the joined parts
            // of merged cells and cells of read-only columns keep theirs.
            if (!document_.IsUnionLeft(row, column) && !document_.IsUnionUp(row, column) &&
                (document_.GetCellFlags(row, column) & CColumn::EDITOR)) {
                QString value;
                if (!ParseInput(column, field, value, LoadResString(IDS_NOTHING_PASTED)))
                    return false;
                edits.push_back({row, column, value, -1});
            }
            // Moves on even if the cell took no value, so a field meant for a read-only column is
            // used up and the later ones stay in their columns.
            ++column;
        }
    }
    return document_.EditCells(edits);
}

// While editing, gives the word at the cursor or the selected text; otherwise the whole text of
// the current cell. Of a text with several lines it gives the first that is not empty, and without
// a current cell an empty string.
QString CTableView::GetSelectedWord() const {
    const int row = state_.GetCurrentRow();
    if (row < 0)
        return QString();
    QString text = document_.GetCellText(row, state_.GetCurrentColumn());
    qsizetype start = 0;
    qsizetype end = text.size();
    if (IsEditing()) {
        text = editor_->text();
        start = editor_->hasSelectedText() ? editor_->selectionStart() : editor_->cursorPosition();
        // Without a selection the selected text is empty, so end equals start and the word search
        // below takes over.
        end = start + editor_->selectedText().size();
    }
    // Widens an empty range both ways over word characters. In "foo bar" with the cursor at 5,
    // start goes back to 4 and end runs to 7, giving "bar".
    if (start == end) {
        while (start > 0 && IsWordChar(text[start - 1]))
            --start;
        while (end < text.size() && IsWordChar(text[end]))
            ++end;
        return text.mid(start, end - start);
    }
    QString selected = text.mid(start, end - start);
    // Breaks at the front are removed first, as otherwise the cut at the first break would leave
    // nothing.
    while (!selected.isEmpty() && IsLineBreak(selected.front()))
        selected.remove(0, 1);
    const qsizetype lineEnd = std::find_if(selected.begin(), selected.end(), IsLineBreak) - selected.begin();
    return selected.left(lineEnd);
}

// ---- Commands ----------------------------------------------------------------

bool CTableView::OnCommand(int id) {
    // Runs a command and returns true if the id belongs to this view, even when there was nothing
    // to do; false lets the caller offer it elsewhere. Moves that come as commands do not extend
    // the selection.
    if (IsMoveCommand(id)) {
        MoveCell(id, false);
        return true;
    }
    const int menuColumn = state_.GetMenuColumn();
    switch (id) {
    case ID_FILE_PRINT:
        EndCellEdit(false);
        FilePrint(*this, this);
        return true;
    case ID_FILE_PRINT_PREVIEW:
        EndCellEdit(false);
        FilePrintPreview(*this, this);
        return true;
    case CMD_SCROLL_LINE_UP:
    case CMD_SCROLL_LINE_DOWN:
        EndCellEdit(false);
        if (state_.ScrollByRow(id == CMD_SCROLL_LINE_UP ? -1 : 1)) {
            UpdateScrollBars();
            viewport()->update();
        }
        return true;
    case CMD_EDIT_CONTEXT_MENU:
        if (state_.GetCurrentRow() >= 0)
            ShowCellMenu(EnsureCellVisible(state_.GetCurrentRow(), state_.GetCurrentColumn()).center());
        return true;
    case ID_EDIT_COPY:
        // An empty result leaves the clipboard's earlier contents in place.
        if (const QString text = GetSelectionText(); !text.isEmpty())
            QApplication::clipboard()->setText(text);
        return true;
    case ID_EDIT_PASTE:
        if (const QMimeData* data = QApplication::clipboard()->mimeData(); data && data->hasText())
            PasteText(data->text());
        return true;
    case ID_EDIT_SELECT_ALL:
        EndCellEdit(false);
        state_.DropSelectionAnchor();
        // Selects everything by making the first displayed row current, anchoring there, then
        // moving to the last row and its end. The anchor must be set between the two steps to span
        // the range.
        state_.SelectLines(0);
        if (state_.GetCurrentRow() >= 0) {
            state_.SetSelectionAnchor(state_.GetCurrentRow(), state_.GetCurrentColumn());
            state_.MoveVertical(document_.GetRowCount());
            state_.MoveToRowEnd(true);
        }
        // The current cell is now the far corner of the range, so the view scrolls there.
        AfterMove(state_.GetCurrentRow() >= 0);
        return true;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
        EndCellEdit(false);
        if (id == ID_EDIT_UNDO)
            document_.Undo();
        else
            document_.Redo();
        return true;
    case ID_TABLE_SORT: SortByColumn(menuColumn); return true;
    case ID_TABLE_FILTER: ShowFilterDialog(menuColumn); return true;
    case ID_TABLE_UNDO_FILTER: SetColumnFilter(menuColumn, 0, QString(), false, false); return true;
    default:
        if (id >= ID_TABLE_COLUMN_POPUP && id <= ID_TABLE_COLUMN_POPUP_LAST) {
            ShowColumnPopup(id - ID_TABLE_COLUMN_POPUP);
            return true;
        }
        return false;
    }
}

// Counterpart of OnCommand: fills in whether a command is available and the text of the status
// indicators. Returns true for the ids it knows, whether enabled or not.
bool CTableView::OnUpdateCommand(int id, CommandState& state) {
    if (IsMoveCommand(id)) {
        state.enabled = state_.GetDisplayedRowCount() > 0;
        return true;
    }
    const bool current = state_.GetCurrentRow() >= 0;
    const int menuColumn = state_.GetMenuColumn();
    // The remembered menu column is tested against the current column count before it is used to
    // look up flags or attributes.
    const bool menuColumnValid = menuColumn >= 0 && menuColumn < document_.GetColumnCount();
    switch (id) {
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW: state.enabled = true; return true;
    case ID_EDIT_SELECT_ALL:
    case CMD_SCROLL_LINE_UP:
    case CMD_SCROLL_LINE_DOWN: state.enabled = state_.GetDisplayedRowCount() > 0; return true;
    case CMD_EDIT_CONTEXT_MENU: state.enabled = current; return true;
    case ID_EDIT_COPY:
        state.enabled =
            current && (state_.HasRangeSelection() ||
                        !document_.GetCellText(state_.GetCurrentRow(), state_.GetCurrentColumn()).isEmpty());
        return true;
    case ID_EDIT_PASTE: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        state.enabled = current && !document_.IsReadOnly() && data && data->hasText();
        return true;
    }
    case ID_EDIT_UNDO: state.enabled = !document_.IsReadOnly() && document_.CanUndo(); return true;
    case ID_EDIT_REDO: state.enabled = !document_.IsReadOnly() && document_.CanRedo(); return true;
    case ID_TABLE_SORT:
        state.enabled = menuColumnValid && (document_.GetColumnFlags(menuColumn) & CColumn::SORT);
        return true;
    case ID_TABLE_FILTER:
        state.enabled = menuColumnValid && (document_.GetColumnFlags(menuColumn) & CColumn::FILTER);
        return true;
    case ID_TABLE_UNDO_FILTER:
        state.enabled = menuColumnValid && (state_.GetColumnAttrs(menuColumn).state & CColumnAttrs::FILTER_ON);
        return true;
    case ID_INDICATOR_ENCODING:
        state.enabled = true;
        state.text = EncodingIndicatorText(document_.GetEncoding());
        return true;
    case ID_INDICATOR_CARET:
        state.enabled = current;
        // Line and column are counted from 0 inside and shown from 1, so the first cell reads as 1
        // and 1.
        state.text = current ? FormatText(LoadResString(IDS_POSITION),
                                          {state_.GetCaretLine() + 1, state_.GetCurrentColumn() + 1})
                             : QString();
        return true;
    default:
        if (id >= ID_TABLE_COLUMN_POPUP && id <= ID_TABLE_COLUMN_POPUP_LAST) {
            state.enabled = current && id - ID_TABLE_COLUMN_POPUP < document_.GetColumnCount();
            return true;
        }
        return false;
    }
}

CVelixTableView::AnalyzerHooks& CVelixTableView::GetAnalyzerHooks() {
    // One set of hooks is shared by the views, created on first use. Callers fill it through the
    // returned reference; a hook may be empty, so each use tests it first.
    static AnalyzerHooks hooks;
    return hooks;
}

void CVelixTableView::ActivateCell(int row, int column) {
    // Outside analysis tables a double-click has nothing to open and answers with a beep.
    if (!GetDocument().IsAnalysisView()) {
        QApplication::beep();
        return;
    }
    if (ActivateAnalyzerCell(row, column))
        KillEditTimer();
}

void CVelixTableView::keyPressEvent(QKeyEvent* event) {
    // The cast gives null for another kind of document, so report must be tested before use.
    const auto* report = dynamic_cast<const CVelixTableDoc*>(&GetDocument());
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && GetDocument().IsAnalysisView()) {
        int row = -1;
        int column = -1;
        GetCurrentCell(row, column);
        // If the cell has no action, Enter goes on to the base class, which tries to open the
        // in-place editor.
        if (row >= 0 && ActivateAnalyzerCell(row, column)) {
            event->accept();
            return;
        }
    }
    if (report && report->GetAnalysisKind() == TABLE_FULL_ERRORS && !(event->modifiers() & Qt::ControlModifier) &&
        event->text().compare(QStringLiteral("i"), Qt::CaseInsensitive) == 0) {
        ShowColumnPopup(8);
        event->accept();
        return;
    }
    CTableView::keyPressEvent(event);
}

// Carries out the action of a cell and returns true if it has one, even when the hook for it is
// empty. False lets keyPressEvent treat Enter in the ordinary way.
bool CVelixTableView::ActivateAnalyzerCell(int row, int column) {
    const auto* report = dynamic_cast<const CVelixTableDoc*>(&GetDocument());
    if (!report || row < 0 || row >= report->GetRowCount())
        return false;
    const AnalyzerHooks& hooks = GetAnalyzerHooks();
    const int kind = report->GetAnalysisKind();
    // Adds the present table to the navigation history. It is called before a jump, so that the
    // entry stands for the place being left.
    const auto record = [kind] { GetNavigateHistory().AddPoint(kind, QString(), -1, 0); };
    if (kind == TABLE_ERRORS_REPORT) {
        if (report->GetColumnCount() < 2)
            return false;
        // Several rows may share one merged cell in column 1. Climbing to its top row finds the
        // text that identifies the entry, whichever of the rows was activated.
        int main = row;
        while (main > 0 && report->IsUnionUp(main, 1))
            --main;
        record();
        if (hooks.restoreReportView)
            hooks.restoreReportView(TABLE_FULL_ERRORS, 1, report->GetCellText(main, 1));
        return true;
    }
    // Column 8 is read for the popup, so at least nine columns are needed.
    if (kind != TABLE_FULL_ERRORS || report->GetColumnCount() < 9)
        return false;
    switch (column) {
    case 0: ShowColumnPopup(8); return true;
    case 1:
        record();
        if (hooks.restoreReportView)
            hooks.restoreReportView(TABLE_ERRORS_REPORT, 1, report->GetCellText(row, 1));
        return true;
    case 4:
        record();
        if (hooks.goToLocation)
            hooks.goToLocation(report->GetCellText(row, 4), 0, 6);
        return true;
    case 5:
        record();
        if (hooks.goToLocation && hooks.traceFileName)
            hooks.goToLocation(hooks.traceFileName(report->GetCellInt(row, 2)), report->GetCellInt(row, 5) - 1, 2);
        return true;
    case 6: {
        const QString place = report->GetCellText(row, 6);
        const qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
        bool read = false;
        const int line = colon > 0 ? place.mid(colon + 1).trimmed().toInt(&read) : 0;
        // Without a number after the colon there is no place to go. Returning before record keeps
        // a jump that did not happen out of the history.
        if (!read)
            return false;
        record();
        if (hooks.goToLocation)
            hooks.goToLocation(place.left(colon), line - 1, 3);
        return true;
    }
    default: return false;
    }
}
