/*
 * Runs print jobs for any PrintableView on one shared printer object. The print and preview
 * commands name the job after the view and end up in PrintView, which drives the view through a
 * fixed sequence: begin, make the pages, draw each wanted page, end. PrintProgress links that loop
 * to the progress window: the view and the loop report to it, it handles pending events, and its
 * false return tells them to stop. Settings made in a dialog stay in the shared printer for later
 * jobs.
 */
#include "platform/views/PrintFramework.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

#include "platform/UserPrompts.h"

namespace {

// Pending events are handled once per this many steps of making pages, so
// that a long text is measured at full speed and the window still follows.
constexpr int kStepsPerPoll = 256;

// Holding the pointer in a function-local static lets GetAppPrinter create the printer on demand
// and FreeAppPrinter destroy it while the application object still exists, before statics are torn
// down.
std::unique_ptr<QPrinter>& AppPrinter() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

void FreeAppPrinter() { AppPrinter().reset(); }

void ReportPrintFailure(const QPrinter& printer) {
    const QString text = printer.outputFormat() == QPrinter::PdfFormat
                             ? QStringLiteral("Unable to write file: %1").arg(printer.outputFileName())
                             : QStringLiteral("Unable to print on the printer \"%1\"").arg(printer.printerName());
    AppendOutputLine(text);
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

// Without a window nothing can be cancelled and no events are handled. Once set, cancelled_ is
// never cleared, so a job that was cancelled stays cancelled.
bool PrintProgress::Poll() {
    if (!window_)
        return true;
    QCoreApplication::processEvents();
    if (window_->wasCanceled())
        cancelled_ = true;
    return !cancelled_;
}

bool PrintProgress::MakingPages(long long done, long long total) {
    if (cancelled_)
        return false;
    // The window is touched on calls 256, 512 and so on only; the calls between return at once,
    // and a click on Cancel takes effect at the next such call.
    if (++calls_ % kStepsPerPoll != 0)
        return true;
    // A total of zero would divide by zero below, so the window then keeps its old text while
    // events are still handled. For example, 512 of 2048 steps show 25%.
    if (window_ && total > 0) {
        window_->setLabelText(QStringLiteral("Making pages: %1%").arg(done * 100 / total));
        window_->setValue(static_cast<int>(done * 100 / total));
    }
    return Poll();
}

bool PrintProgress::PrintingPage(int page, int count) {
    if (cancelled_)
        return false;
    if (window_) {
        window_->setLabelText(QStringLiteral("Printing page %1 of %2").arg(page).arg(count));
        window_->setValue(count > 0 ? page * 100 / count : 0);
    }
    return Poll();
}

QPrinter& GetAppPrinter() {
    std::unique_ptr<QPrinter>& printer = AppPrinter();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer goes before the application's print support does.
        qAddPostRoutine(FreeAppPrinter);
    }
    return *printer;
}

QRect GetPrinterPageRect(const QPrinter& printer) {
    // Only the size of the printable area is kept. Its offset on the paper is dropped, because the
    // painter's origin already lies at that area's corner.
    return QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
}

bool PrintView(PrintableView& view, QPrinter& printer, QWidget* parent) {
    if (printer.docName().isEmpty())
        printer.setDocName(view.GetPrintTitle());
    QPainter painter;
    if (!painter.begin(&printer)) {
        ReportPrintFailure(printer);
        return false;
    }
    QProgressDialog window(QStringLiteral("Making pages"), QStringLiteral("Cancel"), 0, 100,
                           parent ? parent->window() : nullptr);
    window.setWindowTitle(QStringLiteral("Printing %1").arg(view.GetPrintTitle()));
    window.setWindowModality(Qt::WindowModal);
    // Making the pages can bring the bar to 100 before the first page is printed; with these two
    // on, the window would reset and hide itself at that point.
    window.setAutoReset(false);
    window.setAutoClose(false);
    window.setMinimumDuration(0);
    window.show();
    PrintProgress progress(&window);

    view.OnBeginPrinting(printer, painter);
    // A view that reports no pages still gets one OnPrint call, for page 1.
    const int count = std::max(view.MakePages(printer, painter, progress), 1);
    // The pages the print dialog asked for; all of them by default.
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // With 10 pages, a request for 3 to 20 prints 3 to 10, and one starting at 12 prints page
        // 10 alone. Limiting first to count also keeps the bounds of the clamp below in order. An
        // end of 0 means up to the last page.
        first = std::min(printer.fromPage(), count);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, first, count);
    }
    bool ok = !progress.IsCancelled();
    for (int page = first; ok && page <= last; ++page) {
        if (!progress.PrintingPage(page, count)) {
            ok = false;
            break;
        }
        // Starting the painter has already opened the first sheet, so a new one is needed only
        // from the second printed page on.
        if (page > first && !printer.newPage()) {
            ok = false;
            ReportPrintFailure(printer);
            break;
        }
        view.OnPrint(painter, page);
    }
    // Reached after a cancel or a failed page too, so whatever the view set up in OnBeginPrinting
    // is released in each case. The abort has to come before the painter ends, as ending it would
    // complete the job.
    view.OnEndPrinting();
    if (progress.IsCancelled())
        printer.abort();
    painter.end();
    return ok;
}

void FilePrint(PrintableView& view, QWidget* parent) {
    QPrinter& printer = GetAppPrinter();
    // Set each time, because the printer is shared and would otherwise keep the name of the
    // previous job.
    printer.setDocName(view.GetPrintTitle());
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintView(view, printer, parent);
}

void FilePrintPreview(PrintableView& view, QWidget* parent) {
    QPrinter& printer = GetAppPrinter();
    printer.setDocName(view.GetPrintTitle());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print Preview - %1").arg(view.GetPrintTitle()));
    // The pages take the frame's room, as the document's window did.
    if (parent)
        dialog.resize(parent->window()->size());
    // The dialog asks for the pages again whenever its settings change, and each request runs a
    // whole job, page making included. The captured references hold because exec returns only
    // after the dialog is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&view, &dialog](QPrinter* shown) { PrintView(view, *shown, &dialog); });
    dialog.exec();
}

void FilePrintSetup(QWidget* parent) {
    QPageSetupDialog dialog(&GetAppPrinter(), parent);
    dialog.exec();
}
