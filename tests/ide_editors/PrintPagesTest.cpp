// How sources and tables are cut into printed pages, as values: the first
// line of every source page from the lines' printed heights, the column
// bands and page list of a table, and the sizes taken from the printer's
// resolution.
#include <gtest/gtest.h>

#include <vector>

#include "editors/PrintPages.h"

namespace {

// Checks the page cutting on plain numbers, without a document or a printer. Tables of cases hold
// the inputs and the expected result, and a loop over each table calls the function and compares.
// Line heights and displayed rows reach the functions as callbacks over the case's vectors, read
// with at(), so a request past the end throws instead of reading stray memory. The printer sizes
// and the printed line text are checked by direct calls.
struct SourcePagesCase {
    const char* name;
    std::vector<int> heights;  // of each line; the line count is their number
    int areaHeight;
    std::vector<int> starts;
};

const SourcePagesCase kSourcePages[] = {
    {"an empty text prints one page", {}, 30, {0}},
    {"lines that fill the area exactly stay on one page", {10, 10, 10}, 30, {0}},
    {"one more line starts page 2", {10, 10, 10, 10}, 30, {0, 3}},
    {"many pages", {10, 10, 10, 10, 10, 10, 10}, 30, {0, 3, 6}},
    {"a wrapped line pushes the next to the next page", {10, 15, 10}, 30, {0, 2}},
    {"a line higher than the page has a page of its own", {10, 50, 10}, 30, {0, 1, 2}},
    {"a first line higher than the page", {50, 10}, 30, {0, 1}},
};

TEST(PrintPagesTest, SourcePagesStartWhereTheLinesNoLongerFit) {
    for (const SourcePagesCase& c : kSourcePages) {
        SCOPED_TRACE(c.name);
        const std::vector<int> starts = MakeSourcePageStarts(static_cast<int>(c.heights.size()), c.areaHeight,
                                                             [&](int line) { return c.heights.at(line); });
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(PrintPagesTest, PrinterSizesFollowTheResolution) {
    // A 16-pixel font on a 96-dpi screen prints at half its physical size.
    EXPECT_EQ(PrinterFontPixelSize(16, 96, 600), 50);
    // 16 * 1200 / 96 is 200 dots at physical size, and half of that is 100.
    EXPECT_EQ(PrinterFontPixelSize(16, 96, 1200), 100);
    EXPECT_EQ(PrinterFontPixelSize(16, 0, 600), 16) << "a screen without a resolution keeps the size";
    // 10 mm.
    EXPECT_EQ(PrintMarginPixels(600), 236);
    // 254 dpi is exactly 10 dots to the millimetre; at 600 dpi the 10 mm come to 236.2 dots, which
    // gives 236.
    EXPECT_EQ(PrintMarginPixels(254), 100);
    // Table lengths: pixels per inch / 100, rounded down.
    EXPECT_EQ(TablePrintScale(600), 6);
    EXPECT_EQ(TablePrintScale(300), 3);
    // Below 100 dpi the rounding down leaves a scale of 0.
    EXPECT_EQ(TablePrintScale(96), 0);
}

TEST(PrintPagesTest, PrintedLinesExpandTabsAndShowControlCharacters) {
    // With tab stops every 4 columns the tab after "a" fills columns 1 to 3, so "b" lands on
    // column 4.
    EXPECT_EQ(MakePrintedLineText(u"a\tb", 4), QStringLiteral("a   b"));
    // The length of 5 is given because a view built from the literal alone would end at the
    // embedded null. The null prints as ":" and the other control character as "?".
    EXPECT_EQ(MakePrintedLineText(QStringView(u"x\u0001y\0z", 5), 4), QStringLiteral("x?y:z"));
    EXPECT_EQ(MakePrintedLineText(u"", 4), QString()) << "no blank for the line end";
}

struct BandsCase {
    const char* name;
    std::vector<int> widths;
    int printWidth;
    // Index of the first column in each band; a band runs up to the next entry.
    std::vector<int> bands;
};

const BandsCase kBands[] = {
    {"a narrow table is one band", {100, 100, 100}, 1000, {0}},
    {"columns that do not fit start the next band", {400, 400, 400}, 1000, {0, 2}},
    {"invisible columns are skipped", {0, 400, 0, 700, 400}, 1000, {1, 3, 4}},
    {"a column wider than the page is a band of its own", {300, 1500, 300}, 1000, {0, 1, 2}},
    {"a column that fills the page exactly", {1000, 1}, 1000, {0, 1}},
    {"no visible column, no band", {0, 0}, 1000, {}},
};

TEST(PrintPagesTest, ColumnBandsFitThePageWidth) {
    for (const BandsCase& c : kBands) {
        SCOPED_TRACE(c.name);
        // Widths 0, 400, 0, 700, 400 in 1000: the first band starts at column 1, 400 + 700 is too
        // wide so column 3 starts the next, and 700 + 400 again so column 4 does.
        EXPECT_EQ(MakeColumnBands(c.widths, c.printWidth), c.bands);
    }
}

struct TablePagesCase {
    const char* name;
    std::vector<int> widths;
    int printWidth, printHeight, rowHeight;
    std::vector<int> displayed;  // document rows in display order
    // With no row displayed, this count stands as the row of the single header page, as in {7, 0}.
    int documentRows;
    // The row is a document row, not a display position: in the sorted case page 3 begins at
    // position 4, which is row 1.
    std::vector<TablePrintPage> pages;
};

const TablePagesCase kTablePages[] = {
    // The first page holds the header and 4 rows of 20 in 100, the next
    // pages 5 rows each.
    {"one band runs down the table",
     {100, 100},
     1000,
     100,
     20,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     10,
     {{0, 0}, {4, 0}, {9, 0}}},
    {"two bands of sorted rows: the first rows band by band, then the next",
     {600, 600},
     1000,
     100,
     20,
     {5, 4, 3, 2, 1, 0},
     6,
     {{5, 0}, {5, 1}, {1, 0}, {1, 1}}},
    {"hidden rows are not printed", {100}, 1000, 60, 20, {1, 3, 5}, 6, {{1, 0}, {5, 0}}},
    {"no displayed row: a page for the header alone", {100}, 1000, 100, 20, {}, 7, {{7, 0}}},
    {"a page too short for the header and a row prints each row once",
     {100},
     1000,
     30,
     20,
     {0, 1, 2},
     3,
     {{0, 0}, {1, 0}, {2, 0}}},
    {"a table without columns has one page", {}, 1000, 100, 20, {}, 0, {{0, 0}}},
    {"every column invisible: no page", {0}, 1000, 100, 20, {0}, 1, {}},
};

TEST(PrintPagesTest, TablePagesAreBandsAcrossAndRunsOfRowsDown) {
    for (const TablePagesCase& c : kTablePages) {
        SCOPED_TRACE(c.name);
        // With height 60 and rows of 20, three fit and the header takes one, so displayed rows 1
        // and 3 share the first page and row 5 starts the second. At height 30 nothing is left
        // beside the header, yet one row per page is still taken, so the list advances.
        const std::vector<TablePrintPage> pages =
            MakeTablePageList(c.widths, c.printWidth, c.printHeight, c.rowHeight, static_cast<int>(c.displayed.size()),
                              c.documentRows, [&](int position) { return c.displayed.at(position); });
        // Stops the test on a different count, because the loop indexes both lists by the same
        // number.
        ASSERT_EQ(pages.size(), c.pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].row, c.pages[i].row) << "page " << i + 1;
            EXPECT_EQ(pages[i].column, c.pages[i].column) << "page " << i + 1;
        }
    }
}

}  // namespace
