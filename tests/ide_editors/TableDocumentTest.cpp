// The table document without its file: columns, rows, values in their
// binary forms, merge marks kept in pairs, blocks of joined rows, the last
// change the views read, and the compact cell store underneath.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstring>
#include <random>

#include "editors/TableDocument.h"

namespace {

// A view that records the hints and the change each came with.
class ChangeRecorder : public DocumentView {
public:
    // The view registers itself with the table and takes itself off again when destroyed, so the
    // table has to outlive it. The tests declare the recorder after its table, which gives that
    // order.
    explicit ChangeRecorder(CTableDocument& table) : table_(table) { table_.AddView(this); }
    ~ChangeRecorder() override { table_.RemoveView(this); }
    void OnUpdate(int hint) override {
        hints.push_back(hint);
        // The change is copied at once, because the table has one last change and the next
        // notification finds it overwritten. Entry i here belongs to hint i.
        changes.push_back(table_.GetLastChange());
    }
    std::vector<int> hints;
    std::vector<TableChange> changes;

private:
    CTableDocument& table_;
};

// A table of `rows` rows and `columns` text columns, cell (r, c) holding "rc".
void Fill(CTableDocument& table, int rows, int columns) {
    // A new table comes with a default column, which is removed so that column numbers start with
    // the ones added here. The columns go in before the rows, since a cell takes its column's
    // flags when its row is created.
    table.DeleteColumn(0);
    for (int c = 0; c < columns; ++c)
        table.AppendColumn(QStringLiteral("C%1").arg(c), 50, CColumn::EDITOR, CColumn::STRING);
    for (int r = 0; r < rows; ++r) {
        table.AppendRow();
        for (int c = 0; c < columns; ++c)
            table.SetCellText(r, c, QStringLiteral("%1%2").arg(r).arg(c));
    }
}

}  // namespace

TEST(TableDocumentTest, ANewTableHasTheDefaultColumnAndNoRows) {
    CTableDocument table;
    EXPECT_EQ(table.GetDocType(), DOCTYPE_TABLE);
    // The return value is the type in force afterwards, so asking for another type gives
    // DOCTYPE_TABLE back.
    EXPECT_EQ(table.SetDocType(DOCTYPE_VELIX), DOCTYPE_TABLE);
    EXPECT_EQ(table.GetDocType(), DOCTYPE_TABLE);
    ASSERT_EQ(table.GetColumnCount(), 1);
    // The parentheses around the braces keep the preprocessor from taking the commas inside as
    // separators of macro arguments.
    EXPECT_EQ(table.GetColumn(0), (CColumn{QString(), CColumn::STRING, 100, 0x5C0, 0}));
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetLastChange().kind, 0);
    EXPECT_FALSE(table.IsModified());
    EXPECT_FALSE(table.IsReadOnly());
    EXPECT_EQ(table.AppendRow(), 0);
    EXPECT_TRUE(table.IsModified()) << "a change is the user's";
}

TEST(TableDocumentTest, ChangesTellTheViewsTheirKindAndRange) {
    CTableDocument table;
    // The default column is deleted before the recorder is attached, so its hint is missing from
    // the list compared below.
    table.DeleteColumn(0);
    ChangeRecorder view(table);
    EXPECT_EQ(table.InsertRow(0, QString()), -1) << "no row without columns";
    EXPECT_TRUE(view.hints.empty());

    EXPECT_EQ(table.AppendColumn(QStringLiteral("a"), 3, 0, CColumn::STRING), 0);
    EXPECT_EQ(table.GetColumnWidth(0), 5) << "at least 5";
    // Position 7 lies beyond the single column there is, so the new one goes to the end, at index
    // 1, and the change reports that index and not 7.
    EXPECT_EQ(table.InsertColumn(7, QStringLiteral("h"), 40, CColumn::INVISIBLE, CColumn::STRING), 1);
    EXPECT_EQ(table.GetColumnWidth(1), 0) << "invisible columns take no width";
    table.SetColumnWidth(0, 5);  // unchanged: no change
    // The request is compared with the current width before it is raised to the minimum: 2 differs
    // from 5, so the views are told, although the width ends up at 5 again.
    table.SetColumnWidth(0, 2);
    EXPECT_EQ(table.GetColumnWidth(0), 5);
    table.AppendRow();
    table.AppendRow();
    table.SetCellText(1, 1, QStringLiteral("v"));
    EXPECT_TRUE(table.DeleteRows(0, 2));
    EXPECT_FALSE(table.DeleteRows(0, 1)) << "nothing left to delete";
    EXPECT_FALSE(table.DeleteColumn(5));
    EXPECT_TRUE(table.DeleteColumn(0));

    // In order: two columns added, one width set, two rows appended, one cell set, the rows
    // deleted, one column deleted. The refused calls and the unchanged width have no entry.
    const std::vector<int> kinds = {3, 3, 5, 6, 6, 9, 7, 4};
    EXPECT_EQ(view.hints, kinds);
    ASSERT_EQ(view.changes.size(), kinds.size());
    EXPECT_EQ(view.changes[1].firstColumn, 1);
    EXPECT_EQ(view.changes[4].firstRow, 1);
    EXPECT_EQ(view.changes[5].firstRow, 1);
    EXPECT_EQ(view.changes[5].lastColumn, 1);
    EXPECT_EQ(view.changes[6].firstRow, 0);
    EXPECT_EQ(view.changes[6].lastRow, 1);
    EXPECT_EQ(view.changes[7].firstColumn, 0);
    // A change keeps the fields it does not set.
    EXPECT_EQ(view.changes[7].lastRow, 1);

    // Emptying the table is reported first and the return of the default column second, so a view
    // sees two hints and the table ends with one column.
    table.DeleteContents();
    EXPECT_EQ(view.hints.back(), TABLE_COLUMN_INSERTED);
    EXPECT_EQ(view.hints[view.hints.size() - 2], TABLE_EMPTIED);
    EXPECT_EQ(table.GetColumnCount(), 1);
}

TEST(TableDocumentTest, ValuesAreKeptInTheirBinaryFormsAndShownAsTheFormatSays) {
    CTableDocument table;
    table.DeleteColumn(0);
    table.AppendColumn(QStringLiteral("s"), 50, 0, CColumn::STRING);
    table.AppendColumn(QStringLiteral("i"), 50, 0, CColumn::INT);
    table.AppendColumn(QStringLiteral("r"), 50, 0, CColumn::REAL);
    table.AppendColumn(QStringLiteral("c"), 50, 0, CColumn::STRING);
    // The integer goes into column 0 in binary form although that is a STRING column. Its text is
    // therefore the four raw characters and not "-5"; the number is shown as digits where the
    // column's format is INT.
    const int row = table.AppendRowInt(-5);
    EXPECT_EQ(table.GetCellValue(row, 0).size(), 4) << "the integer's binary form";
    EXPECT_EQ(table.GetCellInt(row, 0), -5);
    EXPECT_EQ(table.GetCellText(row, 0), QString(table.GetCellValue(row, 0)));

    // The text of a REAL cell goes through single precision: near 1234567 such values are 0.125
    // apart, so .891 is shown as .875. The stored value keeps its full precision.
    const struct {
        int column;
        double real;
        int integer;
        const char* text;
    } cases[] = {
        {1, 0, -5, "-5"},
        {2, 0.1, 0, "0.100000"},
        {2, 1234567.891, 0, "1234567.875000"},
        {2, -2.5, 0, "-2.500000"},
    };
    for (const auto& c : cases) {
        if (c.column == 1)
            table.SetCellInt(row, c.column, c.integer);
        else
            table.SetCellReal(row, c.column, c.real);
        EXPECT_EQ(table.GetCellText(row, c.column), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(table.GetCellReal(row, 2), -2.5);
    EXPECT_EQ(table.GetCellInt(row, 2), 0) << "8 characters hold no integer";
    table.SetCellText(row, 1, QString());
    EXPECT_EQ(table.GetCellText(row, 1), QString()) << "an empty INT cell shows nothing";
    EXPECT_EQ(table.GetCellCheck(row, 3), CCell::NO_CHECK_BOX);
    table.SetCellCheck(row, 3, 1);
    EXPECT_EQ(table.GetCellCheck(row, 3), CCell::NO_CHECK_BOX) << "no check box in the column";

    // Out of range: the readers that may give nothing do; the rest throw.
    EXPECT_EQ(table.GetCellValue(-1, 0), QString());
    EXPECT_EQ(table.GetCellText(5, 0), QString());
    EXPECT_FALSE(table.SetCellText(0, 9, QStringLiteral("x")));
    EXPECT_THROW(table.GetCellInt(3, 0), std::invalid_argument);
    EXPECT_THROW(table.GetColumnFlags(-1), std::invalid_argument);
    EXPECT_THROW(table.SetUnionUp(9, 1, true), std::invalid_argument);
}

TEST(TableDocumentTest, CellsOfAColumnAddedLaterTakeNoFlags) {
    CTableDocument table;
    // This row exists before the second column does. Flags are held by each cell and set when its
    // row is made, so the order of these calls is what the test is about.
    table.AppendRow();
    table.AppendColumn(QStringLiteral("e"), 50, CColumn::EDITOR, CColumn::STRING);
    EXPECT_EQ(table.GetCellFlags(0, 1) & CColumn::EDITOR, 0u) << "not editable in place";
    table.AppendRow();
    EXPECT_NE(table.GetCellFlags(1, 1) & CColumn::EDITOR, 0u) << "a new row takes the column's flags";
}

TEST(TableDocumentTest, MergeMarksComeInPairsAndFollowInsertionsAndDeletions) {
    CTableDocument table;
    Fill(table, 6, 4);
    ChangeRecorder view(table);
    table.SetUnionUp(0, 1, true);
    table.SetUnionLeft(1, 0, true);
    EXPECT_TRUE(view.hints.empty()) << "row 0 and column 0 have no neighbour to join";

    // Columns 1 to 3 of rows 4 and 5 are one merged cell.
    for (int r : {4, 5}) {
        table.SetUnionLeft(r, 2, true);
        table.SetUnionLeft(r, 3, true);
    }
    for (int c : {1, 2, 3})
        table.SetUnionUp(5, c, true);
    EXPECT_TRUE(table.IsUnionRight(4, 1));
    EXPECT_TRUE(table.IsUnionDown(4, 2));
    // A mark touches two cells, the joined one and its neighbour, so the reported range covers
    // both rows.
    EXPECT_EQ(view.changes.back().firstRow, 4);
    EXPECT_EQ(view.changes.back().lastRow, 5);

    // A column inserted inside the merged cell joins it; one at the edge not.
    table.InsertColumn(2, QStringLiteral("in"), 50, 0, CColumn::STRING);
    EXPECT_TRUE(table.IsUnionLeft(4, 2));
    EXPECT_TRUE(table.IsUnionRight(4, 2));
    EXPECT_FALSE(table.IsUnionLeft(3, 2));
    // Here the column lands before the main cell, which has no left mark, so it stays outside. The
    // merged cell now spans columns 2 to 5.
    table.InsertColumn(1, QStringLiteral("edge"), 50, 0, CColumn::STRING);
    EXPECT_FALSE(table.IsUnionLeft(4, 1));
    // Deleting the main cell's column leaves the next one without a left mark.
    table.DeleteColumn(2);
    EXPECT_FALSE(table.IsUnionLeft(4, 2));
    EXPECT_FALSE(table.IsUnionRight(4, 1));
    EXPECT_TRUE(table.IsUnionLeft(4, 3));

    // A row inserted inside the vertical merge joins it; an appended one not.
    table.InsertRow(5, QString());
    EXPECT_TRUE(table.IsUnionUp(5, 3));
    EXPECT_TRUE(table.IsUnionDown(5, 3));
    EXPECT_FALSE(table.IsUnionUp(5, 2)) << "the cell above does not join downwards";
    table.AppendRow();
    EXPECT_FALSE(table.IsUnionUp(7, 3));
    // Deleting the last row clears the row above's downward mark.
    table.SetUnionUp(7, 0, true);
    table.DeleteRows(7, 1);
    EXPECT_FALSE(table.IsUnionDown(6, 0));
}

TEST(TableDocumentTest, BlocksOfJoinedRowsAndTheirEdges) {
    CTableDocument table;
    Fill(table, 7, 2);
    // Rows 2 and 3 join in column 1, rows 3 and 4 in column 0. No single column joins all three,
    // yet they form one block, because a join in any column ties two rows together.
    table.SetUnionUp(3, 1, true);
    table.SetUnionUp(4, 0, true);
    const struct {
        int row;
        bool down;
        int offset;
    } cases[] = {
        {2, true, 3}, {4, false, -2}, {3, true, 2}, {2, false, 0}, {6, true, 1}, {0, true, 1},
    };
    // Downwards the offset leads to the first row after the block, upwards to the block's own
    // first row. From row 3 down it is 2, to row 5; from row 4 up it is -2, to row 2; from row 6
    // down it is 1, one past the last row.
    for (const auto& c : cases)
        EXPECT_EQ(table.GetRowGroupOffset(c.row, c.down), c.offset) << c.row << (c.down ? " down" : " up");

    // Deleting the first rows leaves the new first row unjoined.
    CTableDocument top;
    Fill(top, 4, 2);
    top.SetUnionUp(2, 0, true);
    top.DeleteRows(0, 2);
    EXPECT_FALSE(top.IsUnionUp(0, 0));
    EXPECT_EQ(top.GetCellText(0, 0), QStringLiteral("20"));

    ChangeRecorder view(top);
    EXPECT_TRUE(top.DeleteRows(0, top.GetRowCount()));
    EXPECT_EQ(top.GetRowCount(), 0);
    EXPECT_EQ(top.GetColumnCount(), 2);
    EXPECT_EQ(view.changes.back().firstRow, 0);
    EXPECT_EQ(view.changes.back().lastRow, 1);
}

// The compact store gives back every value exactly: texts of every length
// and range of characters, the binary forms, and values changed many times
// over (the pool of long texts is compacted on the way).
TEST(TableCellsTest, EveryValueReadsBackAsItWasStored) {
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937 random(56);
    auto text = [&](int length, char16_t highest) {
        QString value(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            value[i] = QChar(static_cast<char16_t>(1 + random() % highest));
        return value;
    };
    // The last two are ordinary texts with the lengths of the binary forms, 4 for an integer and 8
    // for a real, and must not be mistaken for numbers. The NaN is compared as characters, since
    // as a number it would not equal itself.
    std::vector<QString> values = {
        QString(),
        CTableCells::IntText(0),
        CTableCells::IntText(-1),
        CTableCells::RealText(0.5),
        CTableCells::RealText(0.1),  // not a single-precision value
        CTableCells::RealText(std::nan("7")),
        QString(4, QChar(0x4E2D)),
        QString(8, QChar(0)),
    };
    for (int length : {1, 3, 4, 7, 8, 9, 100, 5000}) {
        for (char16_t highest : {char16_t(0x7F), char16_t(0xFF), char16_t(0xFFFF)})
            values.push_back(text(length, highest));
    }
    CTableCells cells;
    for (size_t i = 0; i < values.size(); ++i)
        cells.Insert(static_cast<int>(i), values[i], static_cast<uint8_t>(i));
    // Long and short texts replace each other at random rows, with narrow characters in odd rounds
    // and the full range in even ones, so a row keeps changing its size in the store.
    for (int round = 0; round < 2000; ++round) {
        const int row = static_cast<int>(random() % values.size());
        values[row] = text(static_cast<int>(random() % 3000), round % 2 ? 0xFF : 0xFFFF);
        cells.SetValue(row, values[row]);
    }
    // The second argument is a count: rows 2, 3 and 4 go, which the plain vector repeats with its
    // half-open range from 2 to 5.
    cells.Erase(2, 3);
    values.erase(values.begin() + 2, values.begin() + 5);
    ASSERT_EQ(cells.Size(), static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(cells.GetValue(static_cast<int>(i)), values[i]) << i;
        EXPECT_EQ(cells.GetLength(static_cast<int>(i)), values[i].size());
        EXPECT_TRUE(cells.Equals(static_cast<int>(i), values[i]));
    }
    // At most 29 values of up to 5000 characters are left, about 145,000 characters, far below
    // this bound of 4,194,304.
    EXPECT_LT(cells.GetPoolSize(), size_t{4} << 20) << "the pool does not keep what was replaced";

    // The binary forms read back through the typed readers too.
    CTableCells numbers;
    numbers.Insert(0, QString(), 0);
    numbers.SetInt(0, -123456);
    int32_t integer = 0;
    ASSERT_TRUE(numbers.GetInt(0, integer));
    EXPECT_EQ(integer, -123456);
    // 0.5 fits single precision, 0.1 does not, and -1e300 is beyond its range, yet each must come
    // back exactly. They all go into the row that held the integer, so the kind of value changes
    // in place.
    for (double real : {0.5, 0.1, -1e300}) {
        numbers.SetReal(0, real);
        double back = 0;
        ASSERT_TRUE(numbers.GetReal(0, back));
        EXPECT_EQ(back, real);
        EXPECT_EQ(numbers.GetValue(0), CTableCells::RealText(real));
    }
}
