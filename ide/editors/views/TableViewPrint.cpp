// Printing of the table view: the page list cuts the table into column
// bands and runs of displayed rows; each page draws the header (on the first
// run) and its rows with the screen's drawing at the printer's scale, the
// columns at their own widths and the pictures at the printer's size.
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>

#include "editors/TableDocument.h"
#include "editors/views/TableView.h"

QString CTableView::GetPrintTitle() const { return document_.GetTitle(); }

void CTableView::OnBeginPrinting(QPrinter& printer, QPainter& painter) {
    printScaleX_ = TablePrintScale(printer.logicalDpiX());
    printScaleY_ = TablePrintScale(printer.logicalDpiY());
    printerFont_ = QFont(font_, &printer);
    printerFont_.setPixelSize(std::max(font_.pixelSize() * printScaleY_, 1));
    painter.setFont(printerFont_);
}

int CTableView::MakePages(QPrinter& printer, QPainter& /*painter*/, PrintProgress& /*progress*/) {
    pageRect_ = GetPrinterPageRect(printer);
    const int marginX = PrintMarginPixels(printer.logicalDpiX());
    const int marginY = PrintMarginPixels(printer.logicalDpiY());
    printRect_ = pageRect_.adjusted(marginX, marginY, -marginX, -marginY);
    printPages_ = MakeTablePageList(state_, printRect_.width(), printRect_.height(), printScaleX_, printScaleY_);
    return static_cast<int>(printPages_.size());
}

void CTableView::OnPrint(QPainter& painter, int page) {
    const int pageCount = static_cast<int>(printPages_.size());
    if (page < 1 || page > pageCount || document_.GetColumnCount() == 0)
        return;
    const TablePrintPage& here = printPages_[page - 1];
    const int lastColumnOfTable = document_.GetColumnCount() - 1;
    int lastColumn = lastColumnOfTable;
    if (page < pageCount && printPages_[page].row == here.row)
        lastColumn = printPages_[page].column - 1;
    // The rows of the page end where the next run begins.
    const int displayed = state_.GetDisplayedRowCount();
    int endPosition = displayed;
    for (int next = page; next < pageCount; ++next) {
        if (printPages_[next].row != here.row) {
            endPosition = state_.GetRowPosition(printPages_[next].row);
            break;
        }
    }
    const int scale = printScaleX_;
    const int height = state_.GetRowHeight() * printScaleY_;
    // A page has no window for the last column to reach.
    const QScopedValueRollback<bool> onPaper(printing_, true);
    painter.save();
    painter.setFont(printerFont_);
    painter.setClipRect(printRect_);
    QRect band(printRect_.left(), printRect_.top(), printRect_.width(), height);
    const int firstPosition = state_.GetRowPosition(here.row);
    if (displayed == 0 || firstPosition == 0) {
        DrawHeader(painter, band, here.column, lastColumn, band.left(), scale);
        band.translate(0, height);
    }
    for (int position = std::max(firstPosition, 0); firstPosition >= 0 && position < endPosition; ++position) {
        DrawRow(state_.GetRowAtPosition(position), painter, band, here.column, lastColumn, band.left(), scale, false);
        band.translate(0, height);
    }
    painter.restore();
}

void CTableView::OnEndPrinting() {
    printPages_.clear();
    printPages_.shrink_to_fit();
    printerFont_ = QFont();
}
