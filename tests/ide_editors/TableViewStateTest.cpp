// What the table view keeps and computes without a widget: display widths
// (the last visible column reaching the window's edge), merged-cell widths,
// hit testing of header edges and merged cells, the current cell's rules,
// scrolling limits, and how the state follows the document's changes.
#include <gtest/gtest.h>

#include "editors/TableDocument.h"
#include "editors/TableViewState.h"

namespace {

// Columns of the given widths and flags, `rows` rows, and a state of a
// client area `width` wide and 10 rows of 20 pixels high.
struct Table {
    // The column already in a new document is deleted first, so the indices used in the tests are
    // those of the list passed in. The state is built after the columns and rows are there and
    // needs no `Follow` for them.
    Table(std::initializer_list<std::pair<int, uint32_t>> columns, int rows, int width = 400) {
        document.DeleteColumn(0);
        for (const auto& [columnWidth, flags] : columns)
            document.AppendColumn(QStringLiteral("c"), columnWidth, flags, CColumn::STRING);
        for (int r = 0; r < rows; ++r)
            document.AppendRow();
        state = std::make_unique<TableViewState>(document);
        state->SetRowHeight(20);
        // The client area holds a 20 pixel header above the rows: 220 - 20 leaves 200 pixels,
        // which is 10 rows of 20.
        state->SetClientSize(width, 220);
    }
    // Hands over the kind of change and nothing else, so the state has to learn which rows or
    // columns changed from the document. Call it after every single edit, before the next one,
    // with the kind that matches.
    void Follow(int kind) { state->OnDocumentChanged(kind); }

    // Declared before `state`, which keeps looking at it, so that it is destroyed after it.
    CTableDocument document;
    std::unique_ptr<TableViewState> state;
};

constexpr uint32_t kSortable = CColumn::SORT;

}  // namespace

TEST(TableViewStateTest, TheLastVisibleColumnReachesTheWindowsEdgeUntilTheTableScrolls) {
    // The widths sum to 150 in a client area of 400. Column 2 is invisible, so column 1 is the
    // last visible one and grows to 400 - 100 = 300.
    Table narrow({{100, 0}, {50, 0}, {0, CColumn::INVISIBLE}}, 3);
    EXPECT_EQ(narrow.state->GetColumnDisplayWidth(0), 100);
    EXPECT_EQ(narrow.state->GetColumnDisplayWidth(1), 300) << "widened to the client width";
    EXPECT_EQ(narrow.state->GetColumnDisplayWidth(2), 0);
    EXPECT_EQ(narrow.state->GetTotalWidth(), 400);
    narrow.state->ScrollToPosition(0, 1);
    EXPECT_EQ(narrow.state->GetHorizontalOffset(), 0) << "a table that fits does not scroll";

    // Here 300 + 200 is already more than 400, so nothing is widened, and the furthest offset is
    // 500 - 400 = 100 pixels.
    Table wide({{300, 0}, {200, 0}}, 3);
    EXPECT_EQ(wide.state->GetTotalWidth(), 500);
    EXPECT_EQ(wide.state->GetColumnDisplayWidth(1), 200);
    wide.state->ScrollToPosition(0, 1);
    EXPECT_EQ(wide.state->GetHorizontalOffset(), 1);
    wide.state->ScrollToPosition(0, 1000);
    EXPECT_EQ(wide.state->GetHorizontalOffset(), 100) << "no further than the table's right edge";

    // A column the view resizes alone keeps the view's width.
    Table single({{80, CColumn::SINGLERESIZE}, {80, 0}}, 1);
    single.document.SetColumnWidth(0, 120);
    single.Follow(TABLE_COLUMN_WIDTH);
    EXPECT_EQ(single.state->GetColumnDisplayWidth(0), 80);
    single.document.SetColumnWidth(1, 120);
    single.Follow(TABLE_COLUMN_WIDTH);
    // The left of column 1 is the display width of column 0, so 80 shows that the second width
    // change did not bring in the document's 120 either.
    EXPECT_EQ(single.state->GetColumnLeft(1), 80);
}

TEST(TableViewStateTest, HitTestFindsHeadersEdgesCellsCheckBoxesAndMainCells) {
    // Eight rows of 20 below the 20 pixel header end at y = 180, and column 4 is widened from 100
    // to 300 to reach x = 600. The points below count on both edges.
    Table t({{100, kSortable}, {100, 0}, {0, CColumn::INVISIBLE}, {100, 0}, {100, 0}}, 8, 600);
    CColumn checked;
    checked.width = 100;
    checked.check = 1;
    // Columns: 0 at 0, 1 at 100, 2 invisible, 3 at 200, 4 at 300 (to 600).
    // Rows 4 and 5 of columns 1 to 3 are one merged cell.
    for (int r : {4, 5}) {
        // Each flag joins a cell to one neighbour, so the chain from column 3 back to the main
        // cell in column 1 also runs through the invisible column 2.
        t.document.SetUnionLeft(r, 2, true);
        t.document.SetUnionLeft(r, 3, true);
    }
    for (int c : {1, 2, 3})
        t.document.SetUnionUp(5, c, true);
    // A row comes from (y - 20) / 20: y = 130 gives row 5, which is joined to row 4, and x = 250
    // lies in column 3, which is joined to column 1. The expected cell is therefore (4, 1).
    const struct {
        int x, y;
        int hit, row, column;
    } cases[] = {
        {98, 10, HIT_COLUMN_EDGE, -1, 0},   // 2 pixels left of column 0's right edge
        {202, 10, HIT_COLUMN_EDGE, -1, 2},  // 2 pixels right of column 3's left edge: the column before
        {1, 10, HIT_NOTHING, -1, -1},       // by column 0's left edge: nothing
        {50, 10, HIT_HEADER, -1, 0},       {50, 1, HIT_NOTHING, -1, 0},  // the header's rim
        {50, 30, HIT_CELL, 0, 0},          {250, 130, HIT_CELL, 4, 1},   // inside the merged cell: its main cell
        {150, 130, HIT_CELL, 4, 1},        {150, 110, HIT_CELL, 4, 1},
        {150, 185, HIT_NOTHING, -1, -1},  // below the last row
        {610, 30, HIT_NOTHING, -1, -1},   // right of the last column
    };
    for (const auto& c : cases) {
        // Neither -9 is a possible answer, so a hit test that leaves an output untouched fails the
        // comparison.
        int row = -9;
        int column = -9;
        EXPECT_EQ(t.state->HitTest(c.x, c.y, row, column), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        // A miss must give column -1, so for `HIT_NOTHING` the column written in the case is not
        // consulted.
        EXPECT_EQ(column, c.hit == HIT_NOTHING ? -1 : c.column) << c.x << "," << c.y;
    }
    t.document.InsertColumn(0, checked);
    t.Follow(TABLE_COLUMN_INSERTED);
    int row = 0;
    int column = 0;
    EXPECT_EQ(t.state->HitTest(10, 30, row, column), HIT_CHECK_BOX);
    EXPECT_EQ(t.state->HitTest(30, 30, row, column), HIT_CELL) << "past the check box width";
}

TEST(TableViewStateTest, OnlyColumnsThatSortOrFilterLightUp) {
    Table t({{100, 0}, {100, CColumn::SORT}, {100, CColumn::FILTER | CColumn::INVISIBLE}}, 1);
    // The result tells whether the hot column changed, not whether the column was accepted: column
    // 0 leaves it at -1 and gives false, while column 2 moves it from 1 back to -1 and gives true.
    EXPECT_FALSE(t.state->SetHotHeaderColumn(0));
    EXPECT_EQ(t.state->GetHotHeaderColumn(), -1);
    EXPECT_TRUE(t.state->SetHotHeaderColumn(1));
    EXPECT_TRUE(t.state->SetHotHeaderColumn(2)) << "an invisible column clears it";
    EXPECT_EQ(t.state->GetHotHeaderColumn(), -1);
    EXPECT_TRUE(t.state->SetPressedHeaderColumn(1));
    EXPECT_EQ(t.state->GetPressedHeaderColumn(), 1);
}

TEST(TableViewStateTest, TheCurrentCellIsAVisibleMainCell) {
    Table t({{100, 0}, {100, CColumn::INVISIBLE}, {100, 0}}, 4);
    t.document.SetUnionLeft(1, 2, true);
    t.document.SetUnionUp(3, 0, true);
    EXPECT_TRUE(t.state->SetCurrentCell(2, 2));
    EXPECT_FALSE(t.state->SetCurrentCell(1, 2)) << "joined to its left neighbour";
    EXPECT_FALSE(t.state->SetCurrentCell(3, 0)) << "joined to the cell above";
    EXPECT_FALSE(t.state->SetCurrentCell(0, 1)) << "invisible column";
    EXPECT_FALSE(t.state->SetCurrentCell(4, 0)) << "no such row";
    // The refused calls above must leave the cell set before them in place.
    EXPECT_EQ(t.state->GetCurrentRow(), 2);
    // The pair -1, -1 is accepted and means that there is no current cell.
    EXPECT_TRUE(t.state->SetCurrentCell(-1, -1));
    EXPECT_EQ(t.state->GetCurrentColumn(), -1);
}

TEST(TableViewStateTest, ScrollingStaysWithinTheDisplayedRows) {
    Table t({{100, 0}}, 30);
    EXPECT_EQ(t.state->GetVisibleRowCount(), 10);
    // The limit is the last row, 29, and not 30 - 10 = 20: the last row may be scrolled up to the
    // top with empty space below it.
    const struct { int asked, top; } cases[] = {{5, 5}, {29, 29}, {30, 29}, {500, 29}, {-3, 0}};
    for (const auto& c : cases) {
        t.state->ScrollToPosition(c.asked, 0);
        EXPECT_EQ(t.state->GetTopRow(), c.top) << c.asked;
    }
    EXPECT_EQ(t.state->NextDisplayRow(0, -1), -1);
    EXPECT_EQ(t.state->NextDisplayRow(28, 1), 29);
    EXPECT_EQ(t.state->NextDisplayRow(29, 1), 30) << "past the last: the row count";
    Table empty({{100, 0}}, 0);
    empty.state->ScrollToPosition(7, 0);
    EXPECT_EQ(empty.state->GetTopRow(), 0);
}

TEST(TableViewStateTest, TheStateFollowsTheDocumentsChanges) {
    Table t({{100, kSortable}, {100, 0}, {100, 0}}, 10);
    // The current row goes 6, 7, 5, 4 and then -1 through the row edits below, and the top row 5,
    // 5, 3, 2. Each expected number rests on the steps before it, so a new step in between shifts
    // the later ones.
    ASSERT_TRUE(t.state->SetCurrentCell(6, 2));
    t.state->ScrollToPosition(5, 0);

    t.document.InsertRow(2, QString());
    t.Follow(TABLE_ROW_INSERTED);
    EXPECT_EQ(t.state->GetDisplayedRowCount(), 11);
    EXPECT_EQ(t.state->GetCurrentRow(), 7) << "the current cell stays on its row";

    t.document.DeleteRows(0, 2);
    t.Follow(TABLE_ROWS_DELETED);
    EXPECT_EQ(t.state->GetCurrentRow(), 5);
    EXPECT_EQ(t.state->GetTopRow(), 3) << "the top row keeps showing the same row";
    t.document.DeleteRows(3, 1);
    t.Follow(TABLE_ROWS_DELETED);
    EXPECT_EQ(t.state->GetTopRow(), 2) << "a deleted top row gives way to the row above its place";
    t.document.DeleteRows(4, 1);
    t.Follow(TABLE_ROWS_DELETED);
    EXPECT_EQ(t.state->GetCurrentRow(), -1) << "the current row went";
    EXPECT_EQ(t.state->GetCurrentColumn(), -1);

    ASSERT_TRUE(t.state->SetCurrentCell(1, 2));
    t.document.InsertColumn(0, QStringLiteral("new"), 40, 0, CColumn::STRING);
    t.Follow(TABLE_COLUMN_INSERTED);
    EXPECT_EQ(t.state->GetCurrentColumn(), 3);
    EXPECT_EQ(t.state->GetColumnAttrs(0).width, 40);
    t.document.DeleteColumn(0);
    t.Follow(TABLE_COLUMN_DELETED);
    EXPECT_EQ(t.state->GetCurrentColumn(), 2);
    t.document.DeleteColumn(2);
    t.Follow(TABLE_COLUMN_DELETED);
    EXPECT_EQ(t.state->GetCurrentRow(), -1) << "the current column went";

    // Column 0 is sortable and does become hot, so the -1 expected below comes from emptying the
    // document.
    t.state->SetHotHeaderColumn(0);
    t.document.DeleteContents();
    t.Follow(TABLE_EMPTIED);
    t.Follow(TABLE_COLUMN_INSERTED);
    EXPECT_EQ(t.state->GetHotHeaderColumn(), -1);
    EXPECT_EQ(t.state->GetDisplayedRowCount(), 0);
    EXPECT_EQ(t.state->GetTopRow(), 0);
    // An emptied document still has a column 0, and as the last visible column it takes the whole
    // client width.
    EXPECT_EQ(t.state->GetColumnDisplayWidth(0), 400);
}
