#pragma once
// What a table view keeps and computes without a widget: its own state of
// every column (the width of a column the view resizes alone, the sort and
// filter state), the order in which it shows the document's rows, the top
// row and horizontal offset, the current cell, the hot and pressed header
// columns, and the geometry that drawing, hit testing and scrolling share:
// display widths, merged-cell widths, the total width, the visible rows and
// what lies under a point. The view gives it its client size and row
// height; it follows the document's changes through OnDocumentChanged.
#include <QString>

#include <cstdint>
#include <vector>

class CTableDocument;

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
    int32_t width = 0;  // the view's width of a SINGLERESIZE column
    uint32_t state = 0;
    QString filterValue;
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
    int GetColumnDisplayWidth(int column) const;
    // The width of the merged cell whose main cell this is; 0 for a cell
    // joined to its left neighbour.
    int GetCellWidth(int row, int column) const;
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

    // The header column the mouse is over and the one held down: only a
    // visible column that sorts or filters (or has flag 0x200) counts,
    // anything else is -1. True when the value changed.
    bool SetHotHeaderColumn(int column);
    bool SetPressedHeaderColumn(int column);
    int GetHotHeaderColumn() const { return hotHeader_; }
    int GetPressedHeaderColumn() const { return pressedHeader_; }
    int GetSortColumn() const { return sortColumn_; }
    bool GetShowGrid() const { return showGrid_; }

    // What lies under a client point, with the row and column it concerns.
    int HitTest(int x, int y, int& row, int& column) const;

    // The view's reaction to a change of the document (its kind and range).
    void OnDocumentChanged(int kind);

private:
    void DropWidthCaches() const { totalWidth_ = -1; }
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
    int rowHeight_ = kDefaultRowHeight;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    mutable int totalWidth_ = -1;
};
