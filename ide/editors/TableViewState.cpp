#include "editors/TableViewState.h"

#include <algorithm>

#include "editors/TableDocument.h"

TableViewState::TableViewState(const CTableDocument& document) : document_(document) {
    for (int column = 0; column < document_.GetColumnCount(); ++column) {
        CColumnAttrs attrs;
        attrs.width = document_.GetColumnWidth(column);
        attrs_.push_back(attrs);
    }
    ResetRowsOrder();
}

void TableViewState::ResetRowsOrder() { displayedRows_ = document_.GetRowCount(); }

void TableViewState::SetClientSize(int width, int height) {
    clientWidth_ = std::max(width, 0);
    clientHeight_ = std::max(height, 0);
    DropWidthCaches();
}

void TableViewState::SetRowHeight(int height) { rowHeight_ = std::max(height, 1); }

int TableViewState::StoredWidth(int column) const {
    if (document_.GetColumnFlags(column) & CColumn::SINGLERESIZE)
        return attrs_[column].width;
    return document_.GetColumnWidth(column);
}

int TableViewState::GetLastVisibleColumn() const {
    for (int column = static_cast<int>(attrs_.size()) - 1; column >= 0; --column) {
        if (!(document_.GetColumnFlags(column) & CColumn::INVISIBLE))
            return column;
    }
    return -1;
}

int TableViewState::GetColumnDisplayWidth(int column) const {
    if (document_.GetColumnFlags(column) & CColumn::INVISIBLE)
        return 0;
    int width = StoredWidth(column);
    // The last visible column reaches the window's right edge while the
    // table is not scrolled.
    if (horizontalOffset_ == 0 && column == GetLastVisibleColumn()) {
        int before = 0;
        for (int c = 0; c < column; ++c)
            before += StoredWidth(c);
        width = std::max(width, clientWidth_ - before);
    }
    return width;
}

int TableViewState::GetCellWidth(int row, int column) const {
    if (document_.IsUnionLeft(row, column))
        return 0;
    int width = GetColumnDisplayWidth(column);
    for (int next = column + 1; next < document_.GetColumnCount() && document_.IsUnionRight(row, next - 1); ++next)
        width += GetColumnDisplayWidth(next);
    return width;
}

int TableViewState::GetColumnLeft(int column) const {
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += GetColumnDisplayWidth(c);
    return left;
}

int TableViewState::GetTotalWidth() const {
    if (totalWidth_ < 0) {
        int total = 0;
        for (int column = 0; column < static_cast<int>(attrs_.size()); ++column)
            total += StoredWidth(column);
        totalWidth_ = std::max(total, clientWidth_);
    }
    return totalWidth_;
}

int TableViewState::GetRowPosition(int row) const { return row >= 0 && row < displayedRows_ ? row : -1; }

int TableViewState::GetRowAtPosition(int position) const {
    return position >= 0 && position < displayedRows_ ? position : -1;
}

int TableViewState::NextDisplayRow(int row, int delta) const {
    const int index = GetRowPosition(row) + delta;
    if (index < 0)
        return -1;
    if (index >= displayedRows_)
        return document_.GetRowCount();
    return GetRowAtPosition(index);
}

int TableViewState::GetVisibleRowCount() const { return std::max(clientHeight_ / rowHeight_ - 1, 0); }

int TableViewState::GetTopPosition() const { return std::max(GetRowPosition(topRow_), 0); }

void TableViewState::ScrollToPosition(int row, int offset) {
    if (displayedRows_ == 0)
        row = 0;
    else if (row >= document_.GetRowCount())
        row = GetRowAtPosition(displayedRows_ - 1);
    else if (row < 0 || GetRowPosition(row) < 0)
        row = GetRowAtPosition(0);
    topRow_ = row;
    horizontalOffset_ = std::clamp(offset, 0, std::max(GetTotalWidth() - clientWidth_, 0));
}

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
    if (band > 0) {
        row = GetRowAtPosition(GetTopPosition() + band - 1);
        if (row < 0)
            return HIT_NOTHING;
    }
    int left = -horizontalOffset_;
    int width = 0;
    int c = 0;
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
        if (left + width - x <= kEdgeWidth)
            return HIT_COLUMN_EDGE;
        if (x - left <= kEdgeWidth) {
            column = c - 1;
            return c > 0 ? HIT_COLUMN_EDGE : HIT_NOTHING;
        }
        const int inBand = y % rowHeight_;
        return inBand >= kEdgeHeight && inBand < rowHeight_ - kEdgeHeight ? HIT_HEADER : HIT_NOTHING;
    }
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
        displayedRows_ = 0;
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
        if (sortColumn_ >= at)
            ++sortColumn_;
        if (currentColumn_ >= at)
            ++currentColumn_;
        break;
    }
    case TABLE_COLUMN_DELETED: {
        const int first = change.firstColumn;
        const int last = change.lastColumn;
        attrs_.erase(attrs_.begin() + first, attrs_.begin() + std::min<int>(last + 1, attrs_.size()));
        FollowRemoval(sortColumn_, first, last);
        if (!FollowRemoval(currentColumn_, first, last))
            currentRow_ = -1;
        if (rememberedColumn_ >= static_cast<int>(attrs_.size()))
            rememberedColumn_ = static_cast<int>(attrs_.size()) - 1;
        break;
    }
    case TABLE_COLUMN_WIDTH:
        if (!(document_.GetColumnFlags(change.firstColumn) & CColumn::SINGLERESIZE))
            attrs_[change.firstColumn].width = document_.GetColumnWidth(change.firstColumn);
        break;
    case TABLE_ROW_INSERTED: {
        const int at = change.firstRow;
        ++displayedRows_;
        if (currentRow_ >= at)
            ++currentRow_;
        if (rememberedRow_ >= at)
            ++rememberedRow_;
        break;
    }
    case TABLE_ROWS_DELETED: {
        const int first = change.firstRow;
        const int last = first + displayedRows_ - document_.GetRowCount() - 1;
        // A top row that went gives way to the row one place above its
        // position; one below the removed rows keeps showing the same row.
        const int topPosition = GetRowPosition(topRow_);
        displayedRows_ = document_.GetRowCount();
        if (!FollowRemoval(topRow_, first, last))
            topRow_ = displayedRows_ == 0 ? 0 : GetRowAtPosition(std::clamp(topPosition - 1, 0, displayedRows_ - 1));
        if (!FollowRemoval(currentRow_, first, last))
            currentColumn_ = -1;
        FollowRemoval(rememberedRow_, first, last);
        break;
    }
    case TABLE_CELLS_CHANGED:
        // Without sorting and filtering the order does not depend on values.
        break;
    default: return;
    }
    DropWidthCaches();
}
