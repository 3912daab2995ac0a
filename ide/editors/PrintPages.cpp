/*
 * Cuts sources and tables into pages by adding up heights and widths that the caller supplies, so
 * no printer is needed here. A source is cut in one direction only; a table is first cut into
 * column bands, and each run of rows then yields one page for every band. The overload for a
 * view's state only gathers and scales the sizes.
 */
#include "editors/PrintPages.h"

#include <algorithm>

#include "editors/SyntaxColouring.h"
#include "editors/TableDocument.h"
#include "editors/TableViewState.h"

// An inch is 2540 units of 0.01 mm, and adding half of that rounds to the nearest pixel: 600 dots
// per inch give 601270 / 2540 = 236.
int PrintMarginPixels(int dotsPerInch) {
    // 1000 units of 0.01 mm.
    return static_cast<int>((static_cast<long long>(dotsPerInch) * 1000 + 1270) / 2540);
}

QString MakePrintedLineText(QStringView line, int tabSize) {
    QString text = MakeDisplayText(line, tabSize);
    text.chop(1);
    return text;
}

int PrinterFontPixelSize(int screenPixelSize, int screenDotsPerInch, int printerDotsPerInch) {
    if (screenDotsPerInch <= 0)
        return screenPixelSize;
    const long long product = static_cast<long long>(screenPixelSize) * printerDotsPerInch;
    // The factor 2 halves the physical size: 16 pixels at 96 dots per inch become 9600 / 192 = 50
    // at 600.
    const long long divisor = 2LL * screenDotsPerInch;
    // Rounded to the nearest, as the system's multiply-divide does.
    return static_cast<int>((product + divisor / 2) / divisor);
}

std::vector<int> MakeSourcePageStarts(int lineCount, int areaHeight, const std::function<int(int line)>& lineHeight) {
    std::vector<int> starts{0};
    if (lineCount <= 0)
        return starts;
    long long used = lineHeight(0);
    for (int line = 1; line < lineCount; ++line) {
        const int height = lineHeight(line);
        used += height;
        // The line that overflows opens the next page and its height is counted there: three lines
        // of 40 in an area of 100 give 40, 80, 120, so the starts are 0 and 2.
        if (used > areaHeight) {
            starts.push_back(line);
            used = height;
        }
    }
    return starts;
}

std::vector<int> MakeColumnBands(const std::vector<int>& widths, int printWidth) {
    std::vector<int> bands;
    long long used = 0;
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        const int width = widths[column];
        if (width <= 0)
            continue;
        // Widths 50, 0, 60, 30 on a page of 100 give bands at columns 0 and 2: 50 + 60 is too
        // wide, while 60 + 30 fits.
        if (bands.empty() || used + width > printWidth) {
            bands.push_back(column);
            used = 0;
        }
        used += width;
    }
    return bands;
}

std::vector<TablePrintPage> MakeTablePageList(const std::vector<int>& widths, int printWidth, int printHeight,
                                              int rowHeight, int displayedRows, int documentRowCount,
                                              const std::function<int(int position)>& rowAtPosition) {
    std::vector<TablePrintPage> pages;
    if (widths.empty())
        return {TablePrintPage{0, 0}};
    const std::vector<int> bands = MakeColumnBands(widths, printWidth);
    if (bands.empty())
        return pages;
    const auto addRun = [&](int row) {
        for (int column : bands)
            pages.push_back({row, column});
    };
    // A table with no displayed rows still gets one run, with the row number just past the
    // document's last row.
    addRun(displayedRows > 0 ? rowAtPosition(0) : documentRowCount);
    long long used = rowHeight;  // the header
    for (int position = 0; position < displayedRows; ++position) {
        used += rowHeight;
        // Only the first run pays for the header: with rows of 30 on a height of 100 it holds two
        // rows, later runs three. Position 0 never starts a second run, even when it does not fit
        // under the header.
        if (used > printHeight && position > 0) {
            addRun(rowAtPosition(position));
            used = rowHeight;
        }
    }
    return pages;
}

std::vector<TablePrintPage> MakeTablePageList(const TableViewState& state, int printWidth, int printHeight, int scaleX,
                                              int scaleY) {
    const CTableDocument& document = state.GetDocument();
    std::vector<int> widths(static_cast<size_t>(document.GetColumnCount()));
    for (int column = 0; column < document.GetColumnCount(); ++column)
        widths[column] = state.GetColumnDisplayWidth(column, false) * scaleX;
    return MakeTablePageList(widths, printWidth, printHeight, state.GetRowHeight() * scaleY,
                             state.GetDisplayedRowCount(), document.GetRowCount(),
                             [&state](int position) { return state.GetRowAtPosition(position); });
}
