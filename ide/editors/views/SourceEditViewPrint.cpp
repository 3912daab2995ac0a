// Printing of the source view: the page map is made from the height each
// line takes on the printer, wrapped to the print area's width; each page
// draws its lines from the area's top down.
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include "editors/EditorOptions.h"
#include "editors/PrintPages.h"
#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"

QString CSourceEditView::GetPrintTitle() const { return GetDocument().GetTitle(); }

void CSourceEditView::OnBeginPrinting(QPrinter& printer, QPainter& painter) {
    printerFont_ = QFont(font_, &printer);
    printerFont_.setPixelSize(
        std::max(PrinterFontPixelSize(font_.pixelSize(), logicalDpiY(), printer.logicalDpiY()), 1));
    painter.setFont(printerFont_);
    printDevice_ = &printer;
    printMetrics_.emplace(printerFont_, printDevice_);
    printTabSize_ = GetTabSize();
}

int CSourceEditView::PrintLine(int line, int y, QPainter* painter) {
    const CSourceDocument& document = GetDocument();
    if (line >= document.GetLineCount())
        return 0;
    const QString text = MakePrintedLineText(document.GetLines().GetLineView(line), printTabSize_);
    if (text.isEmpty())
        return printLineHeight_;
    const QFontMetrics& metrics = *printMetrics_;
    const int width = printArea_.width();
    if (metrics.horizontalAdvance(text) <= width) {
        if (painter)
            painter->drawText(printArea_.left(), y + metrics.ascent(), text);
        return printLineHeight_;
    }
    // A long line wraps at word boundaries, and inside a word that is
    // wider than the area, so that nothing of it is lost at the edge.
    QTextLayout layout(text, printerFont_, printDevice_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int rows = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, static_cast<qreal>(rows) * printLineHeight_));
        ++rows;
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, QPointF(printArea_.left(), y));
    return std::max(rows, 1) * printLineHeight_;
}

int CSourceEditView::MakePages(QPrinter& printer, QPainter& /*painter*/, PrintProgress& progress) {
    printRect_ = GetPrinterPageRect(printer);
    printLineHeight_ = std::max(printMetrics_->height(), 1);
    const int marginX = PrintMarginPixels(printer.logicalDpiX());
    const int marginY = PrintMarginPixels(printer.logicalDpiY());
    printArea_ = printRect_.adjusted(marginX, marginY, -marginX, -marginY);
    const int lineCount = GetDocument().GetLineCount();
    bool going = true;
    pageStarts_ = MakeSourcePageStarts(lineCount, printArea_.height(), [&](int line) {
        // After a cancel the rest of the text is measured no more.
        going = going && progress.MakingPages(line, lineCount);
        return going ? PrintLine(line, 0, nullptr) : 0;
    });
    return static_cast<int>(pageStarts_.size());
}

void CSourceEditView::OnPrint(QPainter& painter, int page) {
    if (page < 1 || page > static_cast<int>(pageStarts_.size()))
        return;
    const int lineCount = GetDocument().GetLineCount();
    const int first = pageStarts_[page - 1];
    const int end = page < static_cast<int>(pageStarts_.size()) ? pageStarts_[page] : lineCount;
    painter.save();
    painter.setFont(printerFont_);
    painter.setPen(Qt::black);
    // A line higher than the page ends at the area's bottom.
    painter.setClipRect(printArea_);
    int y = printArea_.top();
    for (int line = first; line < std::min(end, lineCount); ++line)
        y += PrintLine(line, y, &painter);
    painter.restore();
}

void CSourceEditView::OnEndPrinting() {
    pageStarts_.clear();
    pageStarts_.shrink_to_fit();
    printLineHeight_ = 0;
    printerFont_ = QFont();
    printMetrics_.reset();
    printDevice_ = nullptr;
}
