// The table view's order of rows: sorting by a column's type (stable, numbers
// as numbers, blocks of joined rows kept together), the filters with their
// compare and cell modes, and how the order follows edits, inserted and
// deleted rows. Also the keyboard moves over displayed rows and merged
// cells, and the selection.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "editors/TableDocument.h"
#include "editors/TableViewState.h"

namespace {

// A table from a header of typed columns and rows of typed-in texts, with a
// view state that follows the document's changes as the view does.
class Grid : public DocumentView {
public:
    // The order matters. The column a new document starts with is removed, the typed columns and
    // rows are filled in, then the state is made, and the grid registers as a view last. OnUpdate
    // uses state without a check, so registering earlier would let the filling reach a null
    // pointer.
    Grid(std::initializer_list<int> types, std::initializer_list<QStringList> rows) {
        document.DeleteColumn(0);
        for (int type : types)
            document.AppendColumn(QStringLiteral("c"), 80, CColumn::DEFAULT_FLAGS, type);
        for (const QStringList& texts : rows) {
            const int row = document.AppendRow();
            // A row may give fewer texts than there are columns; the remaining cells stay empty.
            for (int c = 0; c < texts.size(); ++c) {
                QString value;
                // EXPECT is used because a constructor cannot contain GoogleTest's ASSERT macros,
                // which return from the function. A text that does not fit its column's type is
                // reported as a failure of the test.
                EXPECT_TRUE(CTableDocument::ParseCellInput(document.GetColumnValueType(c), texts[c], value));
                document.SetCellText(row, c, value);
            }
        }
        state = std::make_unique<TableViewState>(document);
        // Rows of 20 in a height of 220 make room for the column header and 10 whole rows, and the
        // width of 400 holds five columns of 80. The scrolling test counts on these numbers.
        state->SetRowHeight(20);
        state->SetClientSize(400, 220);
        document.AddView(this);
    }
    // Unregisters while document and state still exist, since members are destroyed after this
    // body has run.
    ~Grid() override { document.RemoveView(this); }
    // Passes a hint on only when it is the kind of the document's last recorded change. The state
    // is then brought up to date inside the edit call, which is why the tests can look at the
    // order right after an edit.
    void OnUpdate(int hint) override {
        if (hint == document.GetLastChange().kind)
            state->OnDocumentChanged(hint);
    }
    // The texts of a column in display order.
    QStringList Shown(int column = 0) const {
        // Positions count displayed rows and are turned into document rows before the text is
        // fetched. Filtered rows have no position and so do not appear.
        QStringList texts;
        for (int p = 0; p < state->GetDisplayedRowCount(); ++p)
            texts.append(document.GetCellText(state->GetRowAtPosition(p), column));
        return texts;
    }
    // Joins the row to the one above in every column, so that no column is left in which the two
    // are separate cells.
    void JoinUp(int row) {
        for (int c = 0; c < document.GetColumnCount(); ++c)
            document.SetUnionUp(row, c, true);
    }
    void Filter(int column, uint32_t options, const QString& value, bool on = true, bool exclusive = false) {
        state->SetColumnFilter(column, options, value, on, exclusive);
    }

    // The state is built on the document and is declared after it, so it is destroyed first.
    // Swapping the two members would leave the state referring to a dead document, and the tests
    // that replace state rely on the document staying in place.
    CTableDocument document;
    std::unique_ptr<TableViewState> state;
};

QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

constexpr uint32_t kContext = CColumnAttrs::CONTEXT;

}  // namespace

// Column 1 stores each row's original number. Sorting by it at the end brings back the document
// order, which also shows that the earlier sorts changed the display and not the data.
TEST(TableSortTest, ColumnsSortByTheirTypeStablyAndASecondSortReverses) {
    const struct {
        int type;
        // The reversed list is the exact mirror of the ascending one, equal texts included: A, a,
        // b becomes b, a, A. Texts compare character by character, so item10 comes before Item9,
        // because 1 is less than 9.
        QStringList texts, ascending, reversed;
    } cases[] = {
        // Case of A to Z aside, equal texts keep their document order.
        {CColumn::STRING, L({"b", "A", "a"}), L({"A", "a", "b"}), L({"b", "a", "A"})},
        {CColumn::STRING, L({"item10", "Item9", "item1"}), L({"item1", "item10", "Item9"}),
         L({"Item9", "item10", "item1"})},
        // Numbers as numbers; an empty number cell counts as 0.
        {CColumn::INT, L({"10", "9", "-1", ""}), L({"-1", "", "9", "10"}), L({"10", "9", "", "-1"})},
        {CColumn::REAL, L({"2.5", "10", "-0.5", "2.5"}), L({"-0.500000", "2.500000", "2.500000", "10.000000"}),
         L({"10.000000", "2.500000", "2.500000", "-0.500000"})},
    };
    for (const auto& c : cases) {
        Grid grid({c.type, CColumn::INT}, {});
        for (int i = 0; i < c.texts.size(); ++i) {
            QString value;
            ASSERT_TRUE(CTableDocument::ParseCellInput(c.type, c.texts[i], value));
            const int row = grid.document.AppendRow();
            grid.document.SetCellText(row, 0, value);
            grid.document.SetCellInt(row, 1, i);
        }
        // A new state replaces the one that followed the rows being added, so the sort starts with
        // no earlier history. It has no row height or window size set, which the order of rows
        // does not need.
        grid.state = std::make_unique<TableViewState>(grid.document);
        grid.state->SortByColumn(0);
        EXPECT_EQ(grid.Shown(), c.ascending) << c.texts.join(',').toStdString();
        // The mask 0x300 picks out the two sort bits from the column's other state: 0x100 after an
        // ascending sort, 0x200 after a reversed one, and 0 once another column is the sort
        // column.
        EXPECT_EQ(grid.state->GetColumnAttrs(0).state & 0x300, 0x100u);
        grid.state->SortByColumn(0);
        EXPECT_EQ(grid.Shown(), c.reversed) << c.texts.join(',').toStdString();
        EXPECT_EQ(grid.state->GetColumnAttrs(0).state & 0x300, 0x200u);
        grid.state->SortByColumn(0);
        EXPECT_EQ(grid.Shown(), c.ascending) << "a third sort sorts ascending again";
        grid.state->SortByColumn(1);
        EXPECT_EQ(grid.state->GetColumnAttrs(0).state & 0x300, 0u) << "only the sort column is marked";
        // The expected text is cut to the number of rows: three single digits with two commas take
        // 2 * 3 - 1 = 5 characters, "0,1,2".
        EXPECT_EQ(grid.Shown(1).join(','), QStringLiteral("0,1,2,3").left(2 * c.texts.size() - 1));
    }
}

TEST(TableSortTest, BlocksOfJoinedRowsMoveWholeAndEditsReSortAtOnce) {
    Grid grid({CColumn::INT, CColumn::STRING},
              {L({"5", "a"}), L({"1", "b"}), L({"", "b2"}), L({"", "b3"}), L({"3", "c"})});
    // Rows 1 to 3 become one block with b at its head. Their own number cells are empty and would
    // sort as 0, ahead of the 1, if the rows were ordered one by one.
    grid.JoinUp(2);
    grid.JoinUp(3);
    grid.state->SortByColumn(0);
    EXPECT_EQ(grid.Shown(1), L({"b", "b2", "b3", "c", "a"})) << "the block sorts by its first row";
    grid.state->SortByColumn(0);
    EXPECT_EQ(grid.Shown(1), L({"a", "c", "b", "b2", "b3"})) << "reversed, the block keeps its order";

    // An edit of the sort column moves its row at once; one elsewhere does not.
    ASSERT_TRUE(grid.document.EditCells({{4, 0, CTableCells::IntText(9), 0}}));
    EXPECT_EQ(grid.Shown(1), L({"c", "a", "b", "b2", "b3"}));
    grid.document.EditCells({{0, 1, QStringLiteral("z"), 0}});
    EXPECT_EQ(grid.Shown(1), L({"c", "z", "b", "b2", "b3"}));
    // Two steps back: the first undo restores the text a, the second the number 3 in row 4, which
    // sends c from the top back to its place between 5 and 1.
    grid.document.Undo();
    grid.document.Undo();
    EXPECT_EQ(grid.Shown(1), L({"a", "c", "b", "b2", "b3"})) << "undo re-sorts too";

    // Rows inserted into a sorted view land in their place; deleted rows go.
    grid.document.InsertRowInt(0, 4);
    // The order in force is still the reversed one, so the new row with 4 shows between 5 and 3.
    // The two empty texts are the joined rows of the block, which follow their head 1.
    EXPECT_EQ(grid.Shown(0), L({"5", "4", "3", "1", "", ""}));
    // The arguments are the first row and a count. The inserted row has moved the block from
    // document rows 1 to 3 to rows 2 to 4.
    grid.document.DeleteRows(2, 3);  // the block
    EXPECT_EQ(grid.Shown(0), L({"5", "4", "3"}));
}

TEST(TableFilterTest, CompareModesCaseAndCellModes) {
    // Without MATCH_CASE all the comparisons ignore case, the negative ones too: INEQUALITY with
    // "ab" also drops AB. CONTEXT passes cells in which the value occurs and INCONTEXT those in
    // which it does not, so an empty value, which counts as not occurring, passes no row with the
    // first and all of them with the second.
    const struct {
        uint32_t options;
        const char* value;
        QStringList shown;
    } cases[] = {
        {CColumnAttrs::EQUALITY, "ab", L({"ab", "AB"})},
        {CColumnAttrs::EQUALITY | CColumnAttrs::MATCH_CASE, "ab", L({"ab"})},
        {CColumnAttrs::INEQUALITY, "ab", L({"xab", "", "b"})},
        {kContext, "AB", L({"ab", "xab", "AB"})},
        {kContext | CColumnAttrs::MATCH_CASE, "AB", L({"AB"})},
        {kContext, "", L({})},  // an empty value never occurs
        {CColumnAttrs::INCONTEXT, "", L({"ab", "xab", "", "AB", "b"})},
        {CColumnAttrs::INCONTEXT, "a", L({"", "b"})},
    };
    for (const auto& c : cases) {
        Grid grid({CColumn::STRING}, {L({"ab"}), L({"xab"}), L({""}), L({"AB"}), L({"b"})});
        grid.Filter(0, c.options, QString::fromUtf8(c.value));
        EXPECT_EQ(grid.Shown(), c.shown) << std::hex << c.options << " " << c.value;
    }

    // A block of three rows; column 1 holds x in some of its main cells.
    const struct {
        uint32_t cellMode;
        // Column 1 reads x1, x2, x3 in block p, then x and - in block q, then - and x in block r.
        // All of p's cells match, just the first of q's, and just the last of r's, so each of the
        // four modes gives a different list.
        QStringList shown;
    } blocks[] = {
        {CColumnAttrs::CELL_FIRST, L({"p", "q"})},
        {CColumnAttrs::CELL_ANY, L({"p", "q", "r"})},
        {CColumnAttrs::CELL_ALL, L({"p"})},
        {CColumnAttrs::CELL_LAST, L({"p", "r"})},
    };
    for (const auto& c : blocks) {
        Grid grid({CColumn::STRING, CColumn::STRING, CColumn::STRING},
                  {L({"p", "x1", "x"}), L({"", "x2", ""}), L({"", "x3", ""}), L({"q", "x", ""}), L({"", "-", ""}),
                   L({"r", "-", ""}), L({"", "x", ""})});
        // Columns 0 and 2 are joined and column 1 is not. Each row of a block thus keeps a cell of
        // its own in the filtered column, without which the four cell modes could not differ.
        for (int row : {1, 2, 4, 6}) {
            grid.document.SetUnionUp(row, 0, true);
            grid.document.SetUnionUp(row, 2, true);
        }
        grid.Filter(1, kContext | c.cellMode, QStringLiteral("x"));
        // Joined rows have no text in column 0, so skipping empty texts leaves one name for each
        // block that passed.
        QStringList heads;
        for (const QString& text : grid.Shown())
            if (!text.isEmpty())
                heads.append(text);
        EXPECT_EQ(heads, c.shown) << std::hex << c.cellMode;
    }
}

TEST(TableFilterTest, FiltersCombineTurnOffAndExclusiveFiltersStandAlone) {
    Grid grid({CColumn::STRING, CColumn::INT},
              {L({"a", "1"}), L({"b", "2"}), L({"a", "2"}), L({"c", "1"}), L({"a", "1"})});
    // The two filters must both pass. Rows 0 and 4 hold a with 1; row 2 fails on its number and
    // row 3 on its text.
    grid.Filter(0, CColumnAttrs::EQUALITY, QStringLiteral("a"));
    grid.Filter(1, CColumnAttrs::EQUALITY, QStringLiteral("1"));
    EXPECT_EQ(grid.Shown(1), L({"1", "1"}));
    // Turning the filter off passes options of 0 and an empty value, and neither may replace what
    // is stored, as the check of filterValue below confirms for the value.
    grid.Filter(0, 0, QString(), false);
    EXPECT_EQ(grid.Shown(0), L({"a", "c", "a"})) << "only what the other filter passes";
    EXPECT_EQ(grid.state->GetColumnAttrs(0).filterValue, QStringLiteral("a")) << "kept for the next time";

    grid.Filter(0, CColumnAttrs::EQUALITY, QStringLiteral("b"), true, true);
    EXPECT_EQ(grid.Shown(0), L({"b"})) << "exclusive: the other column's filter is off";
    EXPECT_FALSE(grid.state->GetColumnAttrs(1).state & CColumnAttrs::FILTER_ON);
    // Exclusive clears the other columns' filters even when this one is being turned off, so the
    // filter for b on column 0 goes as well and all five rows return.
    grid.Filter(1, CColumnAttrs::EQUALITY, QStringLiteral("1"), false, true);
    EXPECT_EQ(grid.state->GetDisplayedRowCount(), 5) << "turning a filter off exclusively shows every row";

    // Filtered and sorted; an edit that fails the filter hides its row and
    // the current cell with it; undo shows it again in its sorted place.
    grid.Filter(0, CColumnAttrs::INEQUALITY, QStringLiteral("c"));
    grid.state->SortByColumn(1);
    // The rows with 1 come first in document order, 0 and 4, then those with 2, rows 1 and 2. Row
    // 3 is filtered out.
    EXPECT_EQ(grid.Shown(0), L({"a", "a", "b", "a"}));
    // The arguments are a document row and a column, not a display position: row 1 is b, shown
    // third at this point.
    ASSERT_TRUE(grid.state->SetCurrentCell(1, 0));
    grid.document.EditCells({{1, 0, QStringLiteral("c"), 0}});
    EXPECT_EQ(grid.Shown(0), L({"a", "a", "a"}));
    // A current row of -1 means that there is no current cell. Code that uses the current row has
    // to expect this after an edit that hides it.
    EXPECT_EQ(grid.state->GetCurrentRow(), -1);
    grid.document.Undo();
    EXPECT_EQ(grid.Shown(0), L({"a", "a", "b", "a"}));
}

TEST(TableNavigationTest, MovesPassMergedCellsHiddenRowsAndStopAtTheEnds) {
    // Rows 1 and 2 joined to row 0 in column 0; row 3 hidden by the filter
    // below; cell (4, 2) joined to its left neighbour.
    Grid grid({CColumn::STRING, CColumn::STRING, CColumn::STRING},
              {L({"a", "0", "0"}), L({"", "1", "1"}), L({"", "2", "2"}), L({"hide", "3", "3"}), L({"e", "4", "x"}),
               L({"f", "5", "5"})});
    grid.document.SetUnionUp(1, 0, true);
    grid.document.SetUnionUp(2, 0, true);
    grid.document.SetUnionLeft(4, 2, true);
    grid.Filter(0, CColumnAttrs::INEQUALITY, QStringLiteral("hide"));
    TableViewState& s = *grid.state;
    using Move = bool (*)(TableViewState&);
    // The lambdas capture nothing, so they convert to the plain function pointer type Move, and
    // the whole table can be constant data.
    const struct {
        // Rows here are document rows. Row 4 is the next one shown after row 2, since row 3 is
        // hidden, so a step of one position changes the number by two.
        int row, column;
        Move move;
        // False means that there was nowhere to go. The cell must then stay as it was, so toRow
        // and toColumn repeat the start in those cases. A step of 100 or -100 that overshoots
        // stops at the last or first row and still counts as moved.
        bool moved;
        // A sideways move goes on past the end of a row until it finds a main cell. From (0, 2) to
        // the right comes (1, 0), which is joined up, so the move ends at (1, 1). From (5, 0) to
        // the left comes (4, 2), which is joined left, so it ends at (4, 1).
        int toRow, toColumn;
        const char* what;
    } cases[] = {
        {0, 0, [](TableViewState& t) { return t.MoveVertical(1); }, true, 4, 0, "down passes the joined rows"},
        {4, 0, [](TableViewState& t) { return t.MoveVertical(-1); }, true, 0, 0, "up lands on the block's head"},
        {2, 1, [](TableViewState& t) { return t.MoveVertical(1); }, true, 4, 1, "the hidden row is passed"},
        {5, 1, [](TableViewState& t) { return t.MoveVertical(1); }, false, 5, 1, "down at the end"},
        {0, 0, [](TableViewState& t) { return t.MoveHorizontal(-1); }, false, 0, 0, "left of the first cell"},
        {5, 2, [](TableViewState& t) { return t.MoveHorizontal(1); }, false, 5, 2, "right of the last cell"},
        {0, 2, [](TableViewState& t) { return t.MoveHorizontal(1); }, true, 1, 1, "wraps, passing joined cells"},
        {4, 1, [](TableViewState& t) { return t.MoveHorizontal(1); }, true, 5, 0, "passes the cell joined left"},
        {5, 0, [](TableViewState& t) { return t.MoveHorizontal(-1); }, true, 4, 1, "wraps back"},
        {4, 0, [](TableViewState& t) { return t.MoveToRowEnd(true); }, true, 4, 1, "End: the last main cell"},
        {1, 2, [](TableViewState& t) { return t.MoveToRowEnd(false); }, true, 1, 1, "Home: the first main cell"},
        {5, 1, [](TableViewState& t) { return t.MoveVertical(-100); }, true, 0, 1, "Ctrl+Home: the first row"},
        {0, 1, [](TableViewState& t) { return t.MoveVertical(100); }, true, 5, 1, "Ctrl+End: the last row"},
    };
    for (const auto& c : cases) {
        // Setting the start anew makes each case independent of where the one before it ended.
        ASSERT_TRUE(s.SetCurrentCell(c.row, c.column)) << c.what;
        EXPECT_EQ(c.move(s), c.moved) << c.what;
        EXPECT_EQ(s.GetCurrentRow(), c.toRow) << c.what;
        EXPECT_EQ(s.GetCurrentColumn(), c.toColumn) << c.what;
    }
}

TEST(TableNavigationTest, TheCurrentCellIsBroughtIntoViewAndRangesAreSelected) {
    Grid grid({CColumn::STRING, CColumn::STRING, CColumn::STRING, CColumn::STRING, CColumn::STRING, CColumn::STRING},
              {});
    for (int r = 0; r < 40; ++r)
        grid.document.AppendRow();
    TableViewState& s = *grid.state;  // 400 x 220: 10 whole rows, columns of 80
    ASSERT_TRUE(s.SetCurrentCell(0, 0));
    s.MoveVertical(25);
    // Row 25 as the last of 10 whole rows puts row 16 at the top, and its upper edge at 20 for the
    // header plus 9 * 20, which is 200. Six columns of 80 are 480 wide, so showing the last one in
    // a width of 400 takes an offset of 80.
    const QRect rect = s.EnsureCellVisible(s.GetCurrentRow(), 5);
    EXPECT_EQ(s.GetTopRow(), 16) << "the row is the last whole row";
    EXPECT_EQ(s.GetHorizontalOffset(), 80) << "the column's right edge at the window's";
    EXPECT_EQ(rect, QRect(QPoint(321, 200), QPoint(400, 219)));
    // Going back, the view scrolls just far enough for the cell to be the first row and column,
    // not the last.
    s.EnsureCellVisible(3, 0);
    EXPECT_EQ(s.GetTopRow(), 3);
    EXPECT_EQ(s.GetHorizontalOffset(), 0);

    // Ctrl+Down past the current row takes the current cell along.
    ASSERT_TRUE(s.SetCurrentCell(3, 1));
    EXPECT_TRUE(s.ScrollByRow(1));
    EXPECT_EQ(s.GetTopRow(), 4);
    EXPECT_EQ(s.GetCurrentRow(), 4);

    ASSERT_TRUE(s.SetCurrentCell(5, 3));
    // The anchor is one corner of the range and the current cell the other. The moves below change
    // only the current cell, to (7, 2), so the range grows from (5, 3) towards it.
    s.SetSelectionAnchor(5, 3);
    s.MoveHorizontal(-1);
    s.MoveVertical(2);
    int firstPosition = 0, firstColumn = 0, lastPosition = 0, lastColumn = 0;
    // The corners come back in order, smaller position and column first, although the current cell
    // lies to the left of the anchor. In the comparison below QRect serves as a holder for four
    // numbers, with columns as x and positions as y.
    ASSERT_TRUE(s.GetSelection(firstPosition, firstColumn, lastPosition, lastColumn));
    EXPECT_EQ(QRect(QPoint(firstColumn, firstPosition), QPoint(lastColumn, lastPosition)),
              QRect(QPoint(2, 5), QPoint(3, 7)));
    EXPECT_TRUE(s.IsCellSelected(6, 2));
    EXPECT_FALSE(s.IsCellSelected(6, 1));
}

TEST(TableEditTest, TypedTextsMustFitTheColumnsType) {
    // Typing is stricter than reading a file: "12abc" is refused here, while the file reader takes
    // the 12. An INT ends at 2147483647, and a REAL needs a point as its decimal sign. An empty
    // text fits INT and empties the cell. Refused texts leave the 5 the grid starts with, which a
    // REAL column shows as 5.000000.
    const struct {
        int type;
        const char* text;
        bool fits;
        const char* shown;  // the cell's text after the edit
    } cases[] = {
        {CColumn::INT, "12", true, "12"},
        {CColumn::INT, " -7 ", true, "-7"},
        {CColumn::INT, "", true, ""},
        {CColumn::INT, "x", false, "5"},
        {CColumn::INT, "12abc", false, "5"},
        {CColumn::INT, "1.5", false, "5"},
        {CColumn::INT, "2147483648", false, "5"},
        {CColumn::REAL, "2.5", true, "2.500000"},
        {CColumn::REAL, "-1e3", true, "-1000.000000"},
        {CColumn::REAL, "1e39", false, "5.000000"},  // beyond single precision
        {CColumn::REAL, "2,5", false, "5.000000"},
        {CColumn::REAL, "nan", false, "5.000000"},
        {CColumn::STRING, "any [text], \"quoted\"", true, "any [text], \"quoted\""},
    };
    for (const auto& c : cases) {
        Grid grid({c.type}, {L({"5"})});
        QString value;
        EXPECT_EQ(CTableDocument::ParseCellInput(c.type, QString::fromUtf8(c.text), value), c.fits) << c.text;
        if (c.fits)
            grid.document.EditCells({{0, 0, value, 0}});
        EXPECT_EQ(grid.document.GetCellText(0, 0), QString::fromUtf8(c.shown)) << c.text;
    }
}

TEST(TableEditTest, UndoAndRedoReturnToTheSavedStateAndChangesOfShapeEndThem) {
    Grid grid({CColumn::STRING, CColumn::INT}, {L({"a", "1"}), L({"b", "2"})});
    CTableDocument& d = grid.document;
    QTemporaryDir dir;
    ASSERT_TRUE(d.DoSave(dir.filePath(QStringLiteral("t.tbl")), true));
    EXPECT_FALSE(d.IsModified());
    // An edit that sets what the cell already holds returns false and records no step, so the
    // document stays unmodified and undo stays unavailable.
    EXPECT_FALSE(d.EditCells({{0, 0, QStringLiteral("a"), 0}})) << "nothing changes";
    EXPECT_FALSE(d.CanUndo());
    // Both cells go into one step, so a single Undo or Redo covers them together. The changed
    // range runs to row 1 for that reason.
    ASSERT_TRUE(d.EditCells({{0, 0, QStringLiteral("A"), 0}, {1, 1, CTableCells::IntText(20), 0}}));
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(d.GetLastChange().lastRow, 1) << "one change spanning the cells";
    ASSERT_TRUE(d.EditCells({{1, 0, QStringLiteral("B"), 0}}));
    d.Undo();
    d.Undo();
    // The modified state depends on where the document stands among its steps, not on whether
    // edits were made: two undos lead back to the saved state and clear it, and the redo below
    // sets it again.
    EXPECT_FALSE(d.IsModified()) << "back at the state the file holds";
    EXPECT_EQ(d.GetCellText(0, 0), QStringLiteral("a"));
    EXPECT_EQ(d.GetCellInt(1, 1), 2);
    EXPECT_FALSE(d.Undo());
    d.Redo();
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(d.GetCellInt(1, 1), 20);
    // A new edit drops the steps that could be redone.
    d.EditCells({{0, 1, CTableCells::IntText(7), 0}});
    // The edit that wrote B had been undone and not redone. After the new edit it can no longer be
    // reached.
    EXPECT_FALSE(d.CanRedo());

    // Read-only blocks undo as well as edits, although there are steps that could be undone.
    d.SetReadOnly(true);
    EXPECT_FALSE(d.EditCells({{0, 0, QStringLiteral("x"), 0}}));
    EXPECT_FALSE(d.Undo());
    d.SetReadOnly(false);
    // Two steps are on the undo list here, the redone edit and the one that wrote 7. Adding a row
    // discards both, so callers cannot expect to undo past a change in the number of rows.
    d.AppendRow();
    EXPECT_FALSE(d.CanUndo()) << "a new row ends undo";
}
