// The table view's order of rows: sorting by one column, the filters of
// the columns, and keeping the order in step when the document inserts or
// deletes rows or changes cells. Blocks of joined rows move, show and hide
// as a whole, by their first row.
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "editors/TableDocument.h"
#include "editors/TableViewState.h"

namespace {

// Two maps share the vector order_: indexed by document row, position is that row's place in the
// display, or -1 while it is hidden; indexed by display place, row is the document row shown
// there. Filter changes only mark rows as hidden or displayed; RebuildRowsOrder then collects the
// displayed blocks, sorts them when a sort column is set and numbers their rows afresh. Sort
// direction and filter settings are bits of one state word per column in attrs_. Inserted and
// removed rows are instead patched into the existing order, without a new sort.
constexpr uint32_t kSorted = CColumnAttrs::SORTED_ASCENDING | CColumnAttrs::SORTED_DESCENDING;

// Texts sort ignoring the case of the Latin letters only.
QString FoldLatinCase(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Reals in a total order: a NaN after every number, equal to another NaN.
int OrderReals(double a, double b) {
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    // Order on two bools puts false before true, so 2.5 against NaN gives Order(false, true) = -1.
    // With plain < a NaN would seem equal to every number, which breaks the strict weak ordering
    // that std::stable_sort requires.
    if (nanA || nanB)
        return Order(nanA, nanB);
    return Order(a, b);
}

}  // namespace

// The result is for ascending order; OnRowsInserted applies the direction itself. Keys and case
// folding have to agree with SortHeads, or a new row would be placed by a different ordering than
// the rows around it.
int TableViewState::CompareRows(int a, int b, int column) const {
    switch (document_.GetColumnValueType(column)) {
    case CColumn::INT: return Order(document_.GetCellInt(a, column), document_.GetCellInt(b, column));
    case CColumn::REAL: return OrderReals(document_.GetCellReal(a, column), document_.GetCellReal(b, column));
    case CColumn::STRING:
        return Order(FoldLatinCase(document_.GetCellText(a, column)), FoldLatinCase(document_.GetCellText(b, column)));
    default: return 0;
    }
}

bool TableViewState::MatchCell(int row, int column, const QString& value, uint32_t mode, bool matchCase) const {
    const QString text = document_.GetCellText(row, column);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (mode & CColumnAttrs::COMPARE_MODE) {
    case CColumnAttrs::EQUALITY: return text.compare(value, cs) == 0;
    case CColumnAttrs::INEQUALITY: return text.compare(value, cs) != 0;
    // Qt finds an empty string in every text, so the empty value is handled apart: this mode then
    // matches no cell, and the default mode below matches every cell.
    case CColumnAttrs::CONTEXT: return !value.isEmpty() && text.contains(value, cs);
    default: return value.isEmpty() || !text.contains(value, cs);
    }
}

// Takes the first row of a block and answers for the whole block. The filters combine with "and":
// the first column that fails decides. A negative onlyColumn means all columns, and exceptColumn
// leaves one out; a column whose filter is off can't fail.
bool TableViewState::FailsFilters(int row, int onlyColumn, int exceptColumn) const {
    const int columns = static_cast<int>(attrs_.size());
    const int first = onlyColumn >= 0 ? onlyColumn : 0;
    const int last = onlyColumn >= 0 ? onlyColumn : columns - 1;
    int blockLast = -1;
    for (int column = first; column <= last && column < columns; ++column) {
        const CColumnAttrs& attrs = attrs_[column];
        if (column == exceptColumn || !(attrs.state & CColumnAttrs::FILTER_ON))
            continue;
        const bool matchCase = attrs.state & CColumnAttrs::MATCH_CASE;
        const uint32_t cellMode = attrs.state & CColumnAttrs::CELL_MODE;
        auto matches = [&](int r) { return MatchCell(r, column, attrs.filterValue, attrs.state, matchCase); };
        // This mode looks at the block's first row alone, so the extent of the block isn't needed.
        if (cellMode == CColumnAttrs::CELL_FIRST) {
            if (!matches(row))
                return true;
            continue;
        }
        // Found at most once per call, and only when some filter has to look through the whole
        // block.
        if (blockLast < 0)
            blockLast = row + document_.GetRowGroupOffset(row, true) - 1;
        // From the block's lowest main cell up to its first row.
        bool fails = cellMode == CColumnAttrs::CELL_ANY;
        // CELL_ANY starts as failed and needs one match to pass; CELL_ALL starts as passed and one
        // mismatch fails it; CELL_LAST is settled by the first main cell met, which is why the
        // walk goes upwards. For a column whose main cells read "a", "b", "a" from the top, the
        // filter "equals a" passes with CELL_ANY and CELL_LAST but fails with CELL_ALL.
        for (int r = blockLast; r >= row; --r) {
            // A cell joined to its left or upper neighbour is covered by another main cell, so it
            // has no say in this column.
            if (document_.IsUnionLeft(r, column) || document_.IsUnionUp(r, column))
                continue;
            const bool match = matches(r);
            if (cellMode == CColumnAttrs::CELL_ANY && match) {
                fails = false;
                break;
            }
            if (cellMode == CColumnAttrs::CELL_ALL && !match) {
                fails = true;
                break;
            }
            if (cellMode == CColumnAttrs::CELL_LAST) {
                fails = !match;
                break;
            }
        }
        if (fails)
            return true;
    }
    return false;
}

bool TableViewState::TestRowFilter(int row, int column) const { return FailsFilters(row, column, -1); }

// The first call for a column sorts it ascending; further calls flip the direction by reversing
// the display, without reading the cells' values again. Sorting by one column clears the sort bits
// of all others.
void TableViewState::SortByColumn(int column) {
    if (column < 0 || column >= static_cast<int>(attrs_.size()))
        return;
    // Read before the order changes: the view keeps its place in the display, not the row that was
    // at the top.
    const int topPosition = GetTopPosition();
    uint32_t& state = attrs_[column].state;
    const bool wasSorted = state & kSorted;
    if (wasSorted) {
        // The display order reversed block by block, each block's rows
        // staying in document order.
        const int n = displayedRows_;
        std::vector<int32_t> rows(static_cast<size_t>(n));
        for (int p = 0; p < n;) {
            const int head = order_[p].row;
            const int size = std::clamp(document_.GetRowGroupOffset(head, true), 1, n - p);
            // With blocks {0,1}, {2}, {3,4} displayed in that order, n is 5: the first block goes
            // to places 3 and 4, the second to 2, the third to 0 and 1, giving 3, 4, 2, 0, 1.
            // Blocks that compare equal are reversed too.
            for (int k = 0; k < size; ++k)
                rows[n - p - size + k] = order_[p + k].row;
            p += size;
        }
        for (int p = 0; p < n; ++p) {
            // Both halves are written here, so the index needs no rebuild. Hidden rows aren't
            // touched and keep their -1.
            order_[p].row = rows[p];
            order_[rows[p]].position = p;
        }
    }
    if (state & CColumnAttrs::SORTED_ASCENDING)
        state = (state & ~CColumnAttrs::SORTED_ASCENDING) | CColumnAttrs::SORTED_DESCENDING;
    else
        state = (state & ~CColumnAttrs::SORTED_DESCENDING) | CColumnAttrs::SORTED_ASCENDING;
    for (int other = 0; other < static_cast<int>(attrs_.size()); ++other) {
        if (other != column)
            attrs_[other].state &= ~kSorted;
    }
    sortColumn_ = column;
    if (!wasSorted)
        RebuildRowsOrder();
    if (displayedRows_ > 0)
        topRow_ = GetRowAtPosition(std::min(topPosition, displayedRows_ - 1));
}

// Needs a valid sortColumn_, which RebuildRowsOrder checks before the call. Only the first row of
// each block supplies a key.
void TableViewState::SortHeads(std::vector<int32_t>& heads) const {
    const int column = sortColumn_;
    const bool descending = attrs_[column].state & CColumnAttrs::SORTED_DESCENDING;
    // Keys read once per block; a stable sort keeps equal blocks in
    // document order, as exchanging only unequal neighbours would.
    auto sortBy = [&](const auto& keys, auto order) {
        std::vector<int32_t> index(heads.size());
        std::iota(index.begin(), index.end(), 0);
        std::stable_sort(index.begin(), index.end(), [&](int32_t a, int32_t b) {
            const int o = order(keys[a], keys[b]);
            // Descending order turns the comparison round instead of reversing the result, so
            // equal blocks stay in document order here as well.
            return descending ? o > 0 : o < 0;
        });
        std::vector<int32_t> sorted(heads.size());
        for (size_t i = 0; i < index.size(); ++i)
            sorted[i] = heads[index[i]];
        heads.swap(sorted);
    };
    switch (document_.GetColumnValueType(column)) {
    case CColumn::INT: {
        std::vector<int32_t> keys(heads.size());
        for (size_t i = 0; i < heads.size(); ++i)
            keys[i] = document_.GetCellInt(heads[i], column);
        sortBy(keys, Order<int32_t>);
        break;
    }
    case CColumn::REAL: {
        std::vector<double> keys(heads.size());
        for (size_t i = 0; i < heads.size(); ++i)
            keys[i] = document_.GetCellReal(heads[i], column);
        sortBy(keys, OrderReals);
        break;
    }
    case CColumn::STRING: {
        std::vector<QString> keys(heads.size());
        for (size_t i = 0; i < heads.size(); ++i)
            keys[i] = FoldLatinCase(document_.GetCellText(heads[i], column));
        sortBy(keys, [](const QString& a, const QString& b) { return Order(a, b); });
        break;
    }
    default: break;  // every cell counts as equal: document order
    }
}

// Of the old positions only the sign matters: a block is displayed if its first row has a position
// of 0 or more. Callers therefore mark rows with 0 or -1, always for whole blocks, and leave the
// numbering to this method.
void TableViewState::RebuildRowsOrder() {
    const int rows = static_cast<int>(order_.size());
    std::vector<int32_t> heads;
    for (int row = 0; row < rows;) {
        if (order_[row].position < 0) {
            ++row;
            continue;
        }
        heads.push_back(row);
        // The lower bound of 1 guarantees that the loop advances.
        row += std::max(document_.GetRowGroupOffset(row, true), 1);
    }
    if (sortColumn_ >= 0 && sortColumn_ < static_cast<int>(attrs_.size()))
        SortHeads(heads);
    int position = 0;
    for (int32_t head : heads) {
        const int size = std::max(document_.GetRowGroupOffset(head, true), 1);
        // If block {0,1} sorts after row 2, the heads are 2, 0: row 2 gets position 0, and rows 0
        // and 1 get 1 and 2.
        for (int k = 0; k < size && head + k < rows; ++k)
            order_[head + k].position = position++;
    }
    displayedRows_ = position;
    RebuildPositionIndex();
}

void TableViewState::ScrollToPositionOf(int position) {
    // The argument is a place in the display, while the scroll call is given a document row. If
    // the display has become too short for that place, row 0 is used.
    const int row = position < displayedRows_ ? GetRowAtPosition(position) : 0;
    ScrollToPosition(row, horizontalOffset_);
}

// Must run after the positions are rebuilt, since it drops the current cell, the remembered row
// and the anchor when their row is now hidden.
void TableViewState::ClearHiddenCurrent() {
    if (currentRow_ >= 0 && GetRowPosition(currentRow_) < 0)
        currentRow_ = currentColumn_ = -1;
    if (rememberedRow_ >= 0 && GetRowPosition(rememberedRow_) < 0)
        rememberedRow_ = -1;
    if (anchorRow_ >= 0 && GetRowPosition(anchorRow_) < 0)
        anchorRow_ = anchorColumn_ = -1;
}

void TableViewState::SetColumnFilter(int column, uint32_t options, const QString& value, bool on, bool exclusive) {
    if (column < 0 || column >= static_cast<int>(attrs_.size()))
        return;
    const int topPosition = GetTopPosition();
    CColumnAttrs& attrs = attrs_[column];
    const bool wasOff = !(attrs.state & CColumnAttrs::FILTER_ON);
    if (on) {
        // Only the filter's own bits are taken from options; the sort bits in the same word
        // survive.
        attrs.state =
            (attrs.state & ~(CColumnAttrs::MATCH_CASE | CColumnAttrs::COMPARE_MODE | CColumnAttrs::CELL_MODE)) |
            (options & (CColumnAttrs::MATCH_CASE | CColumnAttrs::COMPARE_MODE | CColumnAttrs::CELL_MODE)) |
            CColumnAttrs::FILTER_ON;
        attrs.filterValue = value;
    } else {
        attrs.state &= ~CColumnAttrs::FILTER_ON;
    }
    if (exclusive) {
        for (int other = 0; other < static_cast<int>(attrs_.size()); ++other) {
            if (other != column)
                attrs_[other].state &= ~CColumnAttrs::FILTER_ON;
        }
    }
    const int rows = static_cast<int>(order_.size());
    for (int row = 0; row < rows;) {
        const int size = std::max(document_.GetRowGroupOffset(row, true), 1);
        const bool hidden = order_[row].position < 0;
        bool hide = false;
        // A displayed row already passes the other filters, and with exclusive there are no
        // others, so testing this column is enough. A row hidden while this filter was off is
        // hidden by another column and stays so. Otherwise this filter may have been what hid the
        // row, so the others are tested again along with the new setting.
        if (exclusive || !hidden)
            hide = on && TestRowFilter(row, column);
        else if (wasOff)
            hide = true;
        else
            hide = FailsFilters(row, -1, column) || (on && TestRowFilter(row, column));
        // The 0 only marks the row as displayed; RebuildRowsOrder gives the real position.
        for (int k = 0; k < size && row + k < rows; ++k)
            order_[row + k].position = hide ? -1 : 0;
        row += size;
    }
    RebuildRowsOrder();
    ScrollToPositionOf(topPosition);
    ClearHiddenCurrent();
}

int TableViewState::FindInColumn(int startRow, int column, const QString& text) {
    if (column < 0 || column >= document_.GetColumnCount())
        return -1;
    // Searches in display order from startRow itself to the end, without wrapping round; hidden
    // rows are never visited.
    for (int position = std::max(GetRowPosition(startRow), 0); position < displayedRows_; ++position) {
        int row = GetRowAtPosition(position);
        int main = column;
        // The text of joined cells is read from their main cell: first left to its column, then up
        // in that column. The row returned can thus lie above the one visited.
        while (main > 0 && document_.IsUnionLeft(row, main))
            --main;
        while (row > 0 && document_.IsUnionUp(row, main))
            --row;
        if (document_.GetCellText(row, main).compare(text, Qt::CaseInsensitive) != 0)
            continue;
        // In an invisible column the row is still returned, but the current cell stays where it
        // was.
        if (!(document_.GetColumnFlags(column) & CColumn::INVISIBLE))
            SetCurrentCell(row, main);
        return row;
    }
    return -1;
}

// ---- Following the document ------------------------------------------------

void TableViewState::OnRowsInserted(int row) {
    const int oldRows = static_cast<int>(order_.size());
    row = std::clamp(row, 0, oldRows);
    int position = -1;
    if (!TestRowFilter(row, -1)) {
        if (sortColumn_ < 0) {
            if (displayedRows_ == oldRows) {
                position = row;
            } else {
                position = 0;
                // Without sorting, the place is the number of displayed rows above: with row 1 of
                // four hidden, a row inserted at 3 gets position 2.
                for (int r = 0; r < row; ++r)
                    position += order_[r].position >= 0 ? 1 : 0;
            }
        } else {
            // Before the first displayed row that sorts after the new one.
            const bool ascending = attrs_[sortColumn_].state & CColumnAttrs::SORTED_ASCENDING;
            position = displayedRows_;
            for (int r = 0; r < oldRows; ++r) {
                const int p = order_[r].position;
                if (p < 0 || p >= position)
                    continue;
                // order_ still uses the old row numbers, but the document has already moved the
                // rows from the new one onwards down by one.
                const int order = CompareRows(r >= row ? r + 1 : r, row, sortColumn_);
                // Looks for the smallest such position. A new 20 goes after its equals when
                // ascending (10, 20, 20, 30 gives 3) and before them when descending (30, 20, 20,
                // 10 gives 1).
                if (ascending ? order > 0 : order <= 0)
                    position = p;
            }
        }
    }
    if (row == oldRows && (position < 0 || position == displayedRows_)) {
        // Appended at the end of the display: nothing moves.
        order_.push_back(CRowsOrder{position, -1});
        if (position >= 0) {
            // The entry has to be appended first: with no rows hidden, position equals the old
            // size of order_.
            order_[position].row = row;
            ++displayedRows_;
        }
    } else {
        if (position >= 0) {
            for (CRowsOrder& entry : order_) {
                if (entry.position >= position)
                    ++entry.position;
            }
            ++displayedRows_;
        }
        // The insertion also shifts the row halves, which are indexed by display place and not by
        // document row, so the index is rebuilt even for a hidden row.
        order_.insert(order_.begin() + row, CRowsOrder{position, -1});
        RebuildPositionIndex();
    }
    for (int* index : {&currentRow_, &rememberedRow_, &anchorRow_}) {
        if (*index >= row)
            ++*index;
    }
}

// first and last are inclusive and must lie within order_. Walking the old display order closes
// the gaps while keeping the sequence; rows not met there stay at -1, hidden.
void TableViewState::OnRowsRemoved(int first, int last) {
    const int count = last - first + 1;
    const bool topRemoved = topRow_ >= first && topRow_ <= last;
    const int topPosition = GetRowPosition(topRow_);
    std::vector<CRowsOrder> next(order_.size() - static_cast<size_t>(count), CRowsOrder{-1, -1});
    int position = 0;
    for (int p = 0; p < displayedRows_; ++p) {
        const int row = order_[p].row;
        if (row >= first && row <= last)
            continue;
        // Displayed as 3, 1, 4, 0, 2 with rows 1 to 2 removed, the old rows 3, 4 and 0 become rows
        // 1, 2 and 0 at positions 0, 1 and 2.
        next[row > last ? row - count : row].position = position++;
    }
    order_.swap(next);
    displayedRows_ = position;
    RebuildPositionIndex();
    // If the top row itself went, the view moves to the place before it in the new order, kept
    // within the display.
    if (topRemoved)
        topRow_ = displayedRows_ == 0 ? 0 : GetRowAtPosition(std::clamp(topPosition - 1, 0, displayedRows_ - 1));
    else
        FollowRemoval(topRow_, first, last);
    if (!FollowRemoval(currentRow_, first, last))
        currentColumn_ = -1;
    FollowRemoval(rememberedRow_, first, last);
    if (!FollowRemoval(anchorRow_, first, last))
        anchorColumn_ = -1;
}

void TableViewState::OnCellsChanged(const TableChange& change) {
    const int rows = static_cast<int>(order_.size());
    const int column = change.firstColumn;
    const bool single = change.firstColumn == change.lastColumn && change.firstRow == change.lastRow;
    if (change.firstRow < 0 || change.firstRow >= rows || column < 0 || column >= static_cast<int>(attrs_.size()))
        return;
    // One cell in a column without an active filter can't change which rows are displayed, so at
    // most the sort is redone.
    if (single && !(attrs_[column].state & CColumnAttrs::FILTER_ON)) {
        if (sortColumn_ == column)
            RebuildRowsOrder();
        return;
    }
    const int topPosition = GetTopPosition();
    bool changed = false;
    // Steps back to the first row of the block, because filters are judged and rows hidden by
    // whole blocks.
    int row = change.firstRow + document_.GetRowGroupOffset(change.firstRow, false);
    while (row < rows && row <= change.lastRow) {
        const int size = std::max(document_.GetRowGroupOffset(row, true), 1);
        const bool fails = TestRowFilter(row, -1);
        const bool displayed = order_[row].position >= 0;
        // Equal values mean the display is out of date: the block fails but is displayed, or
        // passes but is hidden.
        if (fails == displayed) {
            for (int k = 0; k < size && row + k < rows; ++k)
                order_[row + k].position = fails ? -1 : 0;
            changed = true;
        }
        row += size;
    }
    if (changed) {
        RebuildRowsOrder();
        ScrollToPositionOf(topPosition);
        ClearHiddenCurrent();
    } else if (single && sortColumn_ == column) {
        RebuildRowsOrder();
    }
}
