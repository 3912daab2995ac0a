/*
 * Turns the document's columns and rows into what a table view shows, and keeps scrolling, the
 * current cell and the selection consistent with that. Rows are held as document rows and
 * converted to display positions through one shared order table whenever distance or nearness on
 * screen matters, so sorting or hiding rows leaves the stored values meaningful. Widths, hit
 * testing and scrolling rest on the same display-width calculation, which depends on the client
 * size and the horizontal offset. Keyboard moves walk display positions and document columns,
 * skipping hidden columns and the joined parts of merged cells. OnDocumentChanged has to run after
 * the document has changed, because it reads the new widths and counts and compares them with the
 * old state here.
 */
#include "editors/TableViewState.h"

#include <algorithm>

#include "editors/TableDocument.h"

// The document is held by reference and must outlive this object. One attribute entry is made per
// column, and the entries are later indexed by document column without a bounds check, so attrs_
// must stay in step with the document's columns.
TableViewState::TableViewState(const CTableDocument& document) : document_(document) {
    for (int column = 0; column < document_.GetColumnCount(); ++column) {
        CColumnAttrs attrs;
        attrs.width = document_.GetColumnWidth(column);
        attrs_.push_back(attrs);
    }
    ResetRowsOrder();
}

// Shows every row in document order: entry i maps row i to position i and back, and no row is
// hidden.
void TableViewState::ResetRowsOrder() {
    const int rows = document_.GetRowCount();
    order_.resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        order_[i] = CRowsOrder{i, i};
    displayedRows_ = rows;
}

// Inverts the position half of the table into the row half. With positions {1, -1, 0} the rows
// become {2, 0, -1}: row 2 is shown first, row 0 second, and row 1 is hidden.
void TableViewState::RebuildPositionIndex() {
    const int rows = static_cast<int>(order_.size());
    // All entries are cleared before any is filled, since the second loop writes to entries in
    // position order, not in loop order. Entries that no row claims keep -1.
    for (CRowsOrder& entry : order_)
        entry.row = -1;
    for (int row = 0; row < rows; ++row) {
        const int position = order_[row].position;
        if (position >= 0 && position < rows)
            order_[position].row = row;
    }
}

void TableViewState::SetClientSize(int width, int height) {
    clientWidth_ = std::max(width, 0);
    clientHeight_ = std::max(height, 0);
    // The cached total is never less than the client width, so a new client size makes it stale.
    DropWidthCaches();
}

// At least 1, because the row height is a divisor in the visible row count and in hit testing.
void TableViewState::SetRowHeight(int height) { rowHeight_ = std::max(height, 1); }

// Picks the owner of the width: a SINGLERESIZE column uses this view's own value, any other column
// follows the document.
int TableViewState::StoredWidth(int column) const {
    if (document_.GetColumnFlags(column) & CColumn::SINGLERESIZE)
        return attrs_[column].width;
    return document_.GetColumnWidth(column);
}

void TableViewState::SetColumnAttrWidth(int column, int width) {
    attrs_[column].width = std::max(width, kMinimumWidth);
    DropWidthCaches();
}

int TableViewState::GetLastVisibleColumn() const {
    for (int column = static_cast<int>(attrs_.size()) - 1; column >= 0; --column) {
        if (!(document_.GetColumnFlags(column) & CColumn::INVISIBLE))
            return column;
    }
    return -1;
}

// For the last visible column the width is stretched to what the columns before it leave free.
// With a client width of 300, 180 taken before it and a stored width of 60, it is drawn 120 wide;
// a stored width of 150 would stay 150.
int TableViewState::GetColumnDisplayWidth(int column, bool fillWindow) const {
    if (document_.GetColumnFlags(column) & CColumn::INVISIBLE)
        return 0;
    int width = StoredWidth(column);
    // The last visible column reaches the window's right edge while the
    // table is not scrolled.
    if (fillWindow && horizontalOffset_ == 0 && column == GetLastVisibleColumn()) {
        int before = 0;
        for (int c = 0; c < column; ++c)
            before += StoredWidth(c);
        width = std::max(width, clientWidth_ - before);
    }
    return width;
}

int TableViewState::GetCellWidth(int row, int column, bool fillWindow) const {
    if (document_.IsUnionLeft(row, column))
        return 0;
    int width = GetColumnDisplayWidth(column, fillWindow);
    // Follows the joins to the right from the main cell, testing each time whether the previous
    // cell is joined to the next. An invisible column inside the merged cell adds 0.
    for (int next = column + 1; next < document_.GetColumnCount() && document_.IsUnionRight(row, next - 1); ++next)
        width += GetColumnDisplayWidth(next, fillWindow);
    return width;
}

int TableViewState::GetColumnLeft(int column) const {
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += GetColumnDisplayWidth(c);
    return left;
}

int TableViewState::GetTotalWidth() const {
    // A negative value marks the cache as stale; the sum is made on the first call after
    // DropWidthCaches.
    if (totalWidth_ < 0) {
        int total = 0;
        for (int column = 0; column < static_cast<int>(attrs_.size()); ++column)
            total += StoredWidth(column);
        totalWidth_ = std::max(total, clientWidth_);
    }
    return totalWidth_;
}

int TableViewState::GetRowPosition(int row) const {
    return row >= 0 && row < static_cast<int>(order_.size()) ? order_[row].position : -1;
}

// The limit is displayedRows_, not the table's size: with filtered rows the two differ, and
// entries past the displayed ones name no row.
int TableViewState::GetRowAtPosition(int position) const {
    return position >= 0 && position < displayedRows_ ? order_[position].row : -1;
}

int TableViewState::NextDisplayRow(int row, int delta) const {
    // A hidden or negative row counts as position -1, so a delta of 1 from it leads to the first
    // displayed row.
    const int index = GetRowPosition(row) + delta;
    if (index < 0)
        return -1;
    if (index >= displayedRows_)
        return document_.GetRowCount();
    return GetRowAtPosition(index);
}

// One band is taken off for the header, and a partly shown row does not count: a height of 100
// with rows of 18 gives 5 - 1 = 4.
int TableViewState::GetVisibleRowCount() const { return std::max(clientHeight_ / rowHeight_ - 1, 0); }

int TableViewState::GetTopPosition() const { return std::max(GetRowPosition(topRow_), 0); }

// Takes a document row, not a display position, and stores it as such.
void TableViewState::ScrollToPosition(int row, int offset) {
    if (displayedRows_ == 0)
        row = 0;
    else if (row >= document_.GetRowCount())
        row = GetRowAtPosition(displayedRows_ - 1);
    else if (row < 0 || GetRowPosition(row) < 0)
        row = GetRowAtPosition(0);
    topRow_ = row;
    // The inner max keeps the upper limit from falling below 0 when the table is narrower than the
    // window, as std::clamp needs ordered limits.
    horizontalOffset_ = std::clamp(offset, 0, std::max(GetTotalWidth() - clientWidth_, 0));
}

// Negative values are accepted and clear the current row or column, while the remembered ones keep
// their last real value. A refused cell leaves the state untouched.
bool TableViewState::SetCurrentCell(int row, int column) {
    if (row >= document_.GetRowCount() || column >= document_.GetColumnCount())
        return false;
    if (row >= 0 && column >= 0 &&
        (document_.IsUnionLeft(row, column) || document_.IsUnionUp(row, column) || GetRowPosition(row) < 0))
        return false;
    if (column >= 0 && (document_.GetColumnFlags(column) & CColumn::INVISIBLE))
        return false;
    currentRow_ = row;
    currentColumn_ = column;
    if (row >= 0)
        rememberedRow_ = row;
    if (column >= 0)
        rememberedColumn_ = column;
    return true;
}

bool TableViewState::AcceptsHeader(int column) const {
    if (column < 0 || column >= document_.GetColumnCount())
        return false;
    const uint32_t flags = document_.GetColumnFlags(column);
    return (flags & (CColumn::SORT | CColumn::FILTER | 0x200)) != 0 && !(flags & CColumn::INVISIBLE);
}

// The column is filtered before the comparison, so moving between two columns that do not count
// gives -1 both times and reports no change.
bool TableViewState::SetHotHeaderColumn(int column) {
    const int accepted = AcceptsHeader(column) ? column : -1;
    const bool changed = accepted != hotHeader_;
    hotHeader_ = accepted;
    return changed;
}

bool TableViewState::SetPressedHeaderColumn(int column) {
    const int accepted = AcceptsHeader(column) ? column : -1;
    const bool changed = accepted != pressedHeader_;
    pressedHeader_ = accepted;
    return changed;
}

// FindHit may already have set a row or column when it decides that nothing was hit; both are
// reset here so that callers never see half a result.
int TableViewState::HitTest(int x, int y, int& row, int& column) const {
    const int hit = FindHit(x, y, row, column);
    if (hit == HIT_NOTHING)
        row = column = -1;
    return hit;
}

int TableViewState::FindHit(int x, int y, int& row, int& column) const {
    row = -1;
    column = -1;
    if (x < -horizontalOffset_ || x < 0 || y < 0)
        return HIT_NOTHING;
    const int band = y / rowHeight_;
    // Band 0 is the header, so the first data row is band 1. With rows of 18 and the top at
    // position 3, y = 40 falls in band 2, which is position 4.
    if (band > 0) {
        row = GetRowAtPosition(GetTopPosition() + band - 1);
        if (row < 0)
            return HIT_NOTHING;
    }
    int left = -horizontalOffset_;
    int width = 0;
    int c = 0;
    // Finds the first column whose right edge lies beyond x. Columns of width 0 can never match,
    // so invisible ones are passed over.
    for (; c < document_.GetColumnCount(); ++c) {
        width = GetColumnDisplayWidth(c);
        if (left + width > x)
            break;
        left += width;
    }
    if (c == document_.GetColumnCount())
        return HIT_NOTHING;
    column = c;
    if (band == 0) {
        // An edge belongs to the column on its left. If that column spans 0 to 50, x = 48 and 49
        // match here, and x = 50 to 52 match in the next test, which steps back to it. The left
        // edge of column 0 has no such column and hits nothing.
        if (left + width - x <= kEdgeWidth)
            return HIT_COLUMN_EDGE;
        if (x - left <= kEdgeWidth) {
            column = c - 1;
            return c > 0 ? HIT_COLUMN_EDGE : HIT_NOTHING;
        }
        const int inBand = y % rowHeight_;
        return inBand >= kEdgeHeight && inBand < rowHeight_ - kEdgeHeight ? HIT_HEADER : HIT_NOTHING;
    }
    // The check box is looked for only in a main cell; a point in a joined part counts as a plain
    // cell hit.
    if (!document_.IsUnionLeft(row, c) && !document_.IsUnionUp(row, c)) {
        if (document_.GetCellCheck(row, c) < CCell::NO_CHECK_BOX && x - left < GetCheckBoxWidth())
            return HIT_CHECK_BOX;
        return HIT_CELL;
    }
    // A point inside a merged cell belongs to its main cell.
    while (column > 0 && document_.IsUnionLeft(row, column))
        --column;
    while (row > 0 && document_.IsUnionUp(row, column))
        --row;
    return HIT_CELL;
}

// With 2 to 4 removed, index 6 becomes 3, index 1 stays and index 3 becomes -1. An index that is
// already -1 lies before the range and is left alone, with true returned.
bool TableViewState::FollowRemoval(int& index, int first, int last) {
    if (index > last) {
        index -= last - first + 1;
    } else if (index >= first) {
        index = -1;
        return false;
    }
    return true;
}

void TableViewState::OnDocumentChanged(int kind) {
    const TableChange& change = document_.GetLastChange();
    switch (kind) {
    case TABLE_EMPTIED:
        hotHeader_ = pressedHeader_ = -1;
        attrs_.clear();
        order_.clear();
        displayedRows_ = 0;
        menuColumn_ = -1;
        anchorRow_ = anchorColumn_ = -1;
        topRow_ = 0;
        horizontalOffset_ = 0;
        sortColumn_ = -1;
        currentRow_ = currentColumn_ = -1;
        rememberedRow_ = rememberedColumn_ = -1;
        break;
    case TABLE_COLUMN_INSERTED: {
        const int at = change.firstColumn;
        CColumnAttrs attrs;
        attrs.width = document_.GetColumnWidth(at);
        attrs_.insert(attrs_.begin() + at, attrs);
        // An index at or after the insertion point shifts by one, so a sort column of 3 becomes 4
        // after an insertion at 3. The -1 for no sort column is below every valid position and
        // stays.
        if (sortColumn_ >= at)
            ++sortColumn_;
        // The anchor is dropped rather than shifted, which reduces the selection to the current
        // cell.
        anchorRow_ = anchorColumn_ = -1;
        if (currentColumn_ >= at)
            ++currentColumn_;
        break;
    }
    case TABLE_COLUMN_DELETED: {
        const int first = change.firstColumn;
        const int last = change.lastColumn;
        attrs_.erase(attrs_.begin() + first, attrs_.begin() + std::min<int>(last + 1, attrs_.size()));
        FollowRemoval(sortColumn_, first, last);
        FollowRemoval(menuColumn_, first, last);
        // When the current column itself goes, the row is cleared too, so that no half of a
        // current cell remains.
        if (!FollowRemoval(currentColumn_, first, last))
            currentRow_ = -1;
        anchorRow_ = anchorColumn_ = -1;
        if (rememberedColumn_ >= static_cast<int>(attrs_.size()))
            rememberedColumn_ = static_cast<int>(attrs_.size()) - 1;
        break;
    }
    case TABLE_COLUMN_WIDTH:
        // A SINGLERESIZE column keeps the width set in this view even when the document's width
        // changes.
        if (!(document_.GetColumnFlags(change.firstColumn) & CColumn::SINGLERESIZE))
            attrs_[change.firstColumn].width = document_.GetColumnWidth(change.firstColumn);
        break;
    case TABLE_ROW_INSERTED: OnRowsInserted(change.firstRow); break;
    case TABLE_ROWS_DELETED: {
        // The change may name more rows than there were.
        const int removed = static_cast<int>(order_.size()) - document_.GetRowCount();
        if (removed > 0)
            OnRowsRemoved(change.firstRow, change.firstRow + removed - 1);
        break;
    }
    case TABLE_CELLS_CHANGED: OnCellsChanged(change); break;
    default: return;
    }
    DropWidthCaches();
}

// ---- Keyboard moves and the selection ------------------------------------------

bool TableViewState::IsMainCellShown(int row, int column) const {
    return !(document_.GetColumnFlags(column) & CColumn::INVISIBLE) && !document_.IsUnionLeft(row, column) &&
           !document_.IsUnionUp(row, column);
}

// Moves in the remembered column, which stays fixed while the current column goes to the main cell
// of each row. Crossing a row where columns 1 and 2 are merged puts the current cell in column 1,
// yet the next move continues in column 2.
bool TableViewState::MoveVertical(int count) {
    if (currentRow_ < 0 || count == 0)
        return false;
    if (rememberedColumn_ < 0)
        rememberedColumn_ = currentColumn_;
    const int column = rememberedColumn_;
    const int rows = document_.GetRowCount();
    const int step = count > 0 ? 1 : -1;
    int row = currentRow_;
    // Steps onto rows joined to the row above do not count: count blocks.
    for (int left = std::abs(count); left > 0;) {
        // From the head of a block of three rows, one move down takes three steps: two onto joined
        // rows, which are free, and one onto the next block. Moving up, the count drops only on
        // reaching a block's head.
        const int next = NextDisplayRow(row, step);
        if (next < 0 || next >= rows)
            break;
        row = next;
        if (!document_.IsUnionUp(row, column))
            --left;
    }
    // If the rows run out inside a block, this returns to its head. Moving down from the last
    // block thus ends where it began and reports no move.
    while (row > 0 && document_.IsUnionUp(row, column))
        --row;
    if (row == currentRow_)
        return false;
    int main = column;
    while (main > 0 && document_.IsUnionLeft(row, main))
        --main;
    currentRow_ = rememberedRow_ = row;
    currentColumn_ = main;
    return true;
}

void TableViewState::MoveCurrentTo(int row, int column) {
    currentRow_ = rememberedRow_ = row;
    currentColumn_ = rememberedColumn_ = column;
}

bool TableViewState::MoveHorizontal(int step) {
    if (currentRow_ < 0 || currentColumn_ < 0)
        return false;
    const int rows = document_.GetRowCount();
    const int columns = document_.GetColumnCount();
    // The remembered row may have been hidden or may no longer exist; the current row then takes
    // its place.
    if (rememberedRow_ < 0 || rememberedRow_ >= rows || GetRowPosition(rememberedRow_) < 0)
        rememberedRow_ = currentRow_;
    int row = rememberedRow_;
    int column = currentColumn_;
    for (;;) {
        column += step;
        if (column < 0 || column >= columns) {
            // The step serves as the row delta too: leaving on the right continues at column 0 of
            // the next displayed row, leaving on the left at the last column of the previous one.
            // At the table's ends the current cell is left as it was.
            const int next = NextDisplayRow(row, step);
            if (next < 0 || next >= rows)
                return false;
            row = next;
            column = step > 0 ? 0 : columns - 1;
        }
        if (IsMainCellShown(row, column))
            break;
    }
    MoveCurrentTo(row, column);
    return true;
}

// The limits are tested before the first cell, so a table without columns, where the search from
// the end starts at -1, gives -1.
int TableViewState::FindMainCellInRow(int row, int column, int step) const {
    for (; column >= 0 && column < document_.GetColumnCount(); column += step) {
        if (IsMainCellShown(row, column))
            return column;
    }
    return -1;
}

bool TableViewState::MoveToRowEnd(bool last) {
    if (currentRow_ < 0)
        return false;
    const int column = last ? FindMainCellInRow(currentRow_, document_.GetColumnCount() - 1, -1)
                            : FindMainCellInRow(currentRow_, 0, 1);
    if (column < 0 || column == currentColumn_)
        return false;
    MoveCurrentTo(currentRow_, column);
    return true;
}

QRect TableViewState::EnsureCellVisible(int row, int column) {
    const int position = GetRowPosition(row);
    if (position < 0 || column < 0 || column >= document_.GetColumnCount())
        return QRect();
    // With 0 visible rows the formula for scrolling down would put the top one position past the
    // cell; 1 keeps the cell's own row at the top.
    const int visible = std::max(GetVisibleRowCount(), 1);
    int top = GetTopPosition();
    // Scrolls by the least amount. With the top at 3 and 4 visible rows, position 9 makes the top
    // 6, so 6 to 9 are shown.
    if (position < top)
        top = position;
    else if (position >= top + visible)
        top = position - visible + 1;
    top = std::clamp(top, 0, std::max(displayedRows_ - 1, 0));
    const int left = GetColumnLeft(column);
    const int width = GetCellWidth(row, column);
    int offset = horizontalOffset_;
    // A cell as wide as the window or wider is aligned at its left edge, so its start is seen.
    // Otherwise one that sticks out on the right is aligned there: left 280 and width 60 in a
    // window of 300 give an offset of 40.
    if (width >= clientWidth_ || left < offset)
        offset = left;
    else if (left + width > offset + clientWidth_)
        offset = left + width - clientWidth_;
    ScrollToPosition(GetRowAtPosition(top), offset);

    QRect rect;
    // The rectangle is built from the stored offset and top after scrolling, since
    // ScrollToPosition may have limited the requested values.
    rect.setLeft(left - horizontalOffset_ + 1 +
                 (document_.GetCellCheck(row, column) < CCell::NO_CHECK_BOX ? GetCheckBoxWidth() : 0));
    rect.setRight(left + width - horizontalOffset_);
    // The added 1 leaves room for the header band.
    rect.setTop(rowHeight_ * (position - GetTopPosition() + 1));
    rect.setBottom(rect.top() + rowHeight_ - 1);
    return rect;
}

bool TableViewState::ScrollByRow(int delta) {
    const int rows = document_.GetRowCount();
    const int newTop = NextDisplayRow(topRow_, delta);
    if (newTop < 0 || newTop >= rows)
        return false;
    const int current = GetRowPosition(currentRow_);
    if (current >= 0 && currentColumn_ >= 0) {
        const int newTopPosition = GetRowPosition(newTop);
        const int lastVisible = newTopPosition + std::max(GetVisibleRowCount(), 1) - 1;
        // The current cell moves along by the blocks that leave the window.
        auto blocksBetween = [&](int from, int to) {
            int count = 0;
            for (int p = from; p <= to; ++p) {
                if (!document_.IsUnionDown(GetRowAtPosition(p), currentColumn_))
                    ++count;
            }
            return count;
        };
        if (delta > 0 && current < newTopPosition)
            MoveVertical(blocksBetween(current, newTopPosition - 1));
        else if (delta < 0 && current > lastVisible)
            MoveVertical(-blocksBetween(lastVisible + 1, current));
    }
    ScrollToPosition(newTop, horizontalOffset_);
    return true;
}

void TableViewState::SelectLines(int n) {
    if (displayedRows_ == 0)
        return;
    // The early return above guarantees a displayed row, so the clamp limits are ordered and a
    // number past the end selects the last row.
    const int row = GetRowAtPosition(std::clamp(n, 0, displayedRows_ - 1));
    for (int column = 0; column < document_.GetColumnCount(); ++column) {
        if (!(document_.GetColumnFlags(column) & CColumn::INVISIBLE) && !document_.IsUnionUp(row, column)) {
            if (SetCurrentCell(row, column))
                EnsureCellVisible(row, column);
            return;
        }
    }
}

int TableViewState::GetCaretLine() const { return std::max(GetRowPosition(currentRow_), 0); }

void TableViewState::SetSelectionAnchor(int row, int column) {
    anchorRow_ = row;
    anchorColumn_ = column;
}

bool TableViewState::HasRangeSelection() const {
    int firstPosition = 0, firstColumn = 0, lastPosition = 0, lastColumn = 0;
    return GetSelection(firstPosition, firstColumn, lastPosition, lastColumn) &&
           (firstPosition != lastPosition || firstColumn != lastColumn);
}

// Works in display positions, so the range follows what is on screen even when rows are sorted. An
// anchor at position 5, column 3 and a current cell at position 2, column 1 give positions 2 to 5
// and columns 1 to 3. A hidden or missing anchor leaves the current cell alone as the selection.
bool TableViewState::GetSelection(int& firstPosition, int& firstColumn, int& lastPosition, int& lastColumn) const {
    const int current = GetRowPosition(currentRow_);
    if (current < 0 || currentColumn_ < 0)
        return false;
    firstPosition = lastPosition = current;
    firstColumn = lastColumn = currentColumn_;
    const int anchor = GetRowPosition(anchorRow_);
    if (anchor < 0 || anchorColumn_ < 0 || anchorColumn_ >= document_.GetColumnCount())
        return true;
    firstPosition = std::min(anchor, current);
    lastPosition = std::max(anchor, current);
    firstColumn = std::min(anchorColumn_, currentColumn_);
    lastColumn = std::max(anchorColumn_, currentColumn_);
    return true;
}

bool TableViewState::IsCellSelected(int row, int column) const {
    int firstPosition = 0, firstColumn = 0, lastPosition = 0, lastColumn = 0;
    if (!GetSelection(firstPosition, firstColumn, lastPosition, lastColumn))
        return false;
    const int position = GetRowPosition(row);
    // A hidden row has position -1 and is never inside, because the first position is at least 0.
    return position >= firstPosition && position <= lastPosition && column >= firstColumn && column <= lastColumn;
}
