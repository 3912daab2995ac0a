#pragma once
// How sources and tables are cut into printed pages, without a printer: the
// page map of a source (the first line of every page, from the heights the
// printer gives its lines), the page list of a table (column bands across,
// runs of displayed rows down), and the sizes both derive from the
// printer's resolution. The views measure and draw; these decide.
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class TableViewState;

// The margin taken off every side of a page, in device pixels: 10 mm.
int PrintMarginPixels(int dotsPerInch);

// ---- Sources --------------------------------------------------------------------

// A line as it is printed: its display text (tabs expanded, control
// characters made visible) without the blank for the line end.
QString MakePrintedLineText(QStringView line, int tabSize);

// The printer font's pixel size from the screen font's: half the physical
// size of the characters on the screen.
int PrinterFontPixelSize(int screenPixelSize, int screenDotsPerInch, int printerDotsPerInch);

// The first line of every page, page 1 first (always line 0, also for an
// empty text). A page takes lines while their heights add up to no more
// than the area's height; a line higher than the area fills a page alone.
std::vector<int> MakeSourcePageStarts(int lineCount, int areaHeight, const std::function<int(int line)>& lineHeight);

// ---- Tables ---------------------------------------------------------------------

// One printed page of a table: the document row printed first (below the
// header on the first run) and the first column of its column band.
struct TablePrintPage {
    int row = 0;
    int column = 0;
    bool operator==(const TablePrintPage& other) const { return row == other.row && column == other.column; }
};

// The factor that screen lengths are multiplied by on the printer: its
// pixels per inch / 100, rounded down.
inline int TablePrintScale(int dotsPerInch) { return dotsPerInch / 100; }

// The first column of every column band: columns of width 0 are skipped, a
// band ends where the next column does not fit beside those in it, and a
// column wider than the page is a band of its own.
std::vector<int> MakeColumnBands(const std::vector<int>& widths, int printWidth);

// The pages, in printing order: the first rows band by band, then each
// following run of rows band by band. A run holds the rows whose bands (and
// the header band on the first run) add up to no more than the height.
// `rowAtPosition` gives the document row at a display position. Empty when
// no column band can be made.
std::vector<TablePrintPage> MakeTablePageList(const std::vector<int>& widths, int printWidth, int printHeight,
                                              int rowHeight, int displayedRows, int documentRowCount,
                                              const std::function<int(int position)>& rowAtPosition);
// The same for a table view's state: the columns' own widths (the last is
// not widened to a window on paper), rows in the view's order and its row
// height, all scaled.
std::vector<TablePrintPage> MakeTablePageList(const TableViewState& state, int printWidth, int printHeight, int scaleX,
                                              int scaleY);
