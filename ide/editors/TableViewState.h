#pragma once
// What a table view keeps and computes without a widget: its own state of
// every column (the width of a column the view resizes alone, the sort and
// filter state), the order in which it shows the document's rows, the top
// row and horizontal offset, the current cell, the hot and pressed header
// columns, and the geometry that drawing, hit testing and scrolling share:
// display widths, merged-cell widths, the total width, the visible rows and
// what lies under a point. The view gives it its client size and row
// height; it follows the document's changes through OnDocumentChanged.
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class CTableDocument;
struct TableChange;

// The view's state of one column.
struct CColumnAttrs {
    // Sort and filter state bits.
    enum : uint32_t {
        SORTED_ASCENDING = 0x100,
        SORTED_DESCENDING = 0x200,
        FILTER_ON = 0x400,
        MATCH_CASE = 0x800,
        COMPARE_MODE = 0x7000,
        CELL_MODE = 0x38000,
    };
    // Compare modes and cell modes of a filter.
    enum : uint32_t {
        EQUALITY = 0,
        INEQUALITY = 0x1000,
        CONTEXT = 0x2000,
        INCONTEXT = 0x3000,
        CELL_FIRST = 0,
        CELL_ANY = 0x8000,
        CELL_ALL = 0x10000,
        CELL_LAST = 0x18000,
    };
    int32_t width = 0;  // the view's width of a SINGLERESIZE column
    uint32_t state = 0;
    QString filterValue;
};

// One entry of the rows order; entry i holds two mappings at once.
struct CRowsOrder {
    int32_t position = 0;  // display position of document row i; -1 hidden
    int32_t row = 0;       // document row at display position i; -1 past the displayed rows
};

// What lies under a point of the view.
enum TableHit : int {
    HIT_NOTHING = 0,
    HIT_HEADER = 1,
    HIT_CELL = 2,
    HIT_CHECK_BOX = 3,
    HIT_COLUMN_EDGE = 4,
};

class TableViewState {
public:
    // Fixed sizes of the drawing, in pixels.
    static constexpr int kMinimumWidth = 5;  // the narrowest a user makes a column
    static constexpr int kCellMargin = 5;    // gap left and right of a cell's or header's text
    static constexpr int kCellInset = 1;     // a cell's drawing stops this far inside its edges
    static constexpr int kImageSize = 16;    // check images and header icons
    static constexpr int kEdgeWidth = 2;     // the system's edge, around header edges
    static constexpr int kEdgeHeight = 2;
    static constexpr int kDefaultRowHeight = 18;

    explicit TableViewState(const CTableDocument& document);

    const CTableDocument& GetDocument() const { return document_; }

    // Sizes the view gives.
    void SetClientSize(int width, int height);
    int GetClientWidth() const { return clientWidth_; }
    int GetClientHeight() const { return clientHeight_; }
    void SetRowHeight(int height);
    int GetRowHeight() const { return rowHeight_; }

    // Columns.
    const CColumnAttrs& GetColumnAttrs(int column) const { return attrs_[column]; }
    // The view's own width of a column (at least the minimum).
    void SetColumnAttrWidth(int column, int width);
    // The drawn width of a column: 0 when invisible; the last visible column
    // reaches the window's right edge while the table is not scrolled,
    // unless `fillWindow` is false (a page has no window to fill).
    int GetColumnDisplayWidth(int column, bool fillWindow = true) const;
    // The width of the merged cell whose main cell this is; 0 for a cell
    // joined to its left neighbour.
    int GetCellWidth(int row, int column, bool fillWindow = true) const;
    // The x of a column's left edge in the table (not scrolled).
    int GetColumnLeft(int column) const;
    int GetTotalWidth() const;
    int GetCheckBoxWidth() const { return kCellMargin + kImageSize; }
    int GetHeaderIconWidth() const { return kCellMargin + kImageSize; }

    // Rows: the document rows in display order.
    int GetDisplayedRowCount() const { return displayedRows_; }
    // The display position of a document row; -1 when it is hidden.
    int GetRowPosition(int row) const;
    // The document row at a display position; -1 beyond the displayed rows.
    int GetRowAtPosition(int position) const;
    // The row `delta` display positions away: -1 before the first, the
    // document's row count past the last.
    int NextDisplayRow(int row, int delta) const;
    // Whole row bands below the header.
    int GetVisibleRowCount() const;

    // Scrolling.
    int GetTopRow() const { return topRow_; }
    int GetHorizontalOffset() const { return horizontalOffset_; }
    // The top row and offset after the limits (no rows: 0; past the end:
    // the last displayed row; hidden or negative: the first; the offset
    // within 0 .. total width - client width).
    void ScrollToPosition(int row, int offset);
    // The display position of the top row (0 when nothing is displayed).
    int GetTopPosition() const;

    // The current cell: a main cell of a displayed row and a visible
    // column, or (-1, -1). False when the cell cannot be current.
    bool SetCurrentCell(int row, int column);
    int GetCurrentRow() const { return currentRow_; }
    int GetCurrentColumn() const { return currentColumn_; }
    int GetRememberedRow() const { return rememberedRow_; }
    int GetRememberedColumn() const { return rememberedColumn_; }

    // Keyboard moves of the current cell; each returns whether it moved.
    // By `count` blocks of displayed rows (negative: up).
    bool MoveVertical(int count);
    // One main cell left (-1) or right (1), wrapping to the neighbour
    // displayed row; nothing at the table's ends.
    bool MoveHorizontal(int step);
    // The first (false) or last (true) main cell of the current row.
    bool MoveToRowEnd(bool last);
    // Scrolls so that the cell shows whole where it can and returns its
    // rectangle in client coordinates (right of its check box).
    QRect EnsureCellVisible(int row, int column);
    // Ctrl+Up / Ctrl+Down: the top row one displayed row up (-1) or down
    // (1), the current cell moving along when it would leave the window.
    bool ScrollByRow(int delta);
    // The n-th displayed row's first visible main cell becomes current.
    void SelectLines(int n);
    // The display position of the current row; 0 without one.
    int GetCaretLine() const;

    // The selection: the rectangle of display positions and columns between
    // the anchor and the current cell; without an anchor, the current cell.
    // The anchor is set when a move extends the selection and dropped by
    // any other move.
    void SetSelectionAnchor(int row, int column);
    void DropSelectionAnchor() { anchorRow_ = anchorColumn_ = -1; }
    int GetAnchorRow() const { return anchorRow_; }
    bool HasRangeSelection() const;
    // The selection's first and last display positions and columns; false
    // without a current cell.
    bool GetSelection(int& firstPosition, int& firstColumn, int& lastPosition, int& lastColumn) const;
    bool IsCellSelected(int row, int column) const;

    // The header column the mouse is over and the one held down: only a
    // visible column that sorts or filters (or has flag 0x200) counts,
    // anything else is -1. True when the value changed.
    bool SetHotHeaderColumn(int column);
    bool SetPressedHeaderColumn(int column);
    int GetHotHeaderColumn() const { return hotHeader_; }
    int GetPressedHeaderColumn() const { return pressedHeader_; }
    int GetSortColumn() const { return sortColumn_; }
    int GetMenuColumn() const { return menuColumn_; }
    void SetMenuColumn(int column) { menuColumn_ = column; }
    bool GetShowGrid() const { return showGrid_; }

    // Sorting and filtering. The order of `a` and `b` by the column: 1 when
    // a sorts after b, -1 before, 0 equal.
    int CompareRows(int a, int b, int column) const;
    // Whether the cell's text passes a filter of the compare mode.
    bool MatchCell(int row, int column, const QString& value, uint32_t mode, bool matchCase) const;
    // Whether the block that starts at the row fails a filter that is on
    // (of the column, or of any column for -1) and must be hidden.
    bool TestRowFilter(int row, int column) const;
    // Sorts by the column, or reverses the order when it is the sort column.
    void SortByColumn(int column);
    // Sets (on) or clears a column's filter and recomputes the displayed
    // rows; exclusive turns every other column's filter off first.
    void SetColumnFilter(int column, uint32_t options, const QString& value, bool on, bool exclusive);
    // Display positions again from the hidden rows and the sort column.
    void RebuildRowsOrder();
    // The first displayed row at or after the start row (in display order)
    // whose main cell in the column equals the text ignoring case; it
    // becomes current unless the column is invisible. -1 when none.
    int FindInColumn(int startRow, int column, const QString& text);

    // What lies under a client point, with the row and column it concerns.
    int HitTest(int x, int y, int& row, int& column) const;

    // The view's reaction to a change of the document (its kind and range).
    void OnDocumentChanged(int kind);

private:
    void DropWidthCaches() const { totalWidth_ = -1; }
    // Makes a cell current on a keyboard move: its main cell, remembered
    // as the caller says.
    void MoveCurrentTo(int row, int column);
    // Main cells of the current row along the display, from a column in a
    // direction; -1 when none.
    int FindMainCellInRow(int row, int column, int step) const;
    bool IsMainCellShown(int row, int column) const;
    void OnRowsInserted(int row);
    void OnRowsRemoved(int first, int last);
    void OnCellsChanged(const TableChange& change);
    // The row-at-position half of the order from the positions.
    void RebuildPositionIndex();
    // Scrolls to the row at the display position, or the first row when
    // fewer rows are displayed.
    void ScrollToPositionOf(int position);
    void ClearHiddenCurrent();
    // Whether the block fails a filter that is on: of `onlyColumn` alone,
    // or of every column but `exceptColumn` for -1.
    bool FailsFilters(int row, int onlyColumn, int exceptColumn) const;
    // The block heads in the sort column's order.
    void SortHeads(std::vector<int32_t>& heads) const;
    int FindHit(int x, int y, int& row, int& column) const;
    int GetLastVisibleColumn() const;
    int StoredWidth(int column) const;
    bool AcceptsHeader(int column) const;
    void ResetRowsOrder();
    // An index after removed ones `first` .. `last` moves up; one among them
    // becomes -1 and the result is false.
    static bool FollowRemoval(int& index, int first, int last);

    const CTableDocument& document_;
    std::vector<CColumnAttrs> attrs_;
    std::vector<CRowsOrder> order_;
    int displayedRows_ = 0;
    int topRow_ = 0;
    int horizontalOffset_ = 0;
    bool showGrid_ = true;
    int hotHeader_ = -1;
    int pressedHeader_ = -1;
    int menuColumn_ = -1;
    int sortColumn_ = -1;
    int currentRow_ = -1;
    int currentColumn_ = -1;
    int rememberedRow_ = -1;
    int rememberedColumn_ = -1;
    int anchorRow_ = -1;
    int anchorColumn_ = -1;
    int rowHeight_ = kDefaultRowHeight;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    mutable int totalWidth_ = -1;
};
