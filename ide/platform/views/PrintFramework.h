#pragma once
// The views' printing framework: the application's printer (what Print
// Setup changes and every job starts from), the print, print preview and
// page setup dialogs, and the page loop. A view that prints says how its
// pages are made and drawn; the loop begins the job, has the pages made,
// prints those the dialog asked for one after the other and ends the job,
// with a progress window in front of the frame that keeps the program
// responsive and can cancel the job.
#include <QRect>
#include <QString>

class QPainter;
class QPrinter;
class QProgressDialog;
class QWidget;

// What the page loop tells a view while it makes its pages.
class PrintProgress {
public:
    explicit PrintProgress(QProgressDialog* window) : window_(window) {}
    // `done` of `total` steps of making the pages are done: the window
    // shows it now and then and pending events are handled. False once the
    // user has cancelled the job.
    bool MakingPages(long long done, long long total);
    // Page `page` of `count` is being printed.
    bool PrintingPage(int page, int count);
    bool IsCancelled() const { return cancelled_; }

private:
    bool Poll();

    QProgressDialog* window_;
    bool cancelled_ = false;
    int calls_ = 0;
};

class PrintableView {
public:
    virtual ~PrintableView() = default;
    // The job's name: the document's title.
    virtual QString GetPrintTitle() const = 0;
    // A job begins: the printer font and the painter's state.
    virtual void OnBeginPrinting(QPrinter& printer, QPainter& painter) = 0;
    // Makes the pages (at the first page of a job) and returns how many
    // there are; at least one page is printed.
    virtual int MakePages(QPrinter& printer, QPainter& painter, PrintProgress& progress) = 0;
    // Draws page `page` (from 1).
    virtual void OnPrint(QPainter& painter, int page) = 0;
    // The job is over: the printer font and the pages are freed.
    virtual void OnEndPrinting() = 0;
};

// The application's printer, made on first use at the printer's full
// resolution; it lives until the application ends.
QPrinter& GetAppPrinter();

// The page's drawing rectangle in device pixels, at the painter's origin.
QRect GetPrinterPageRect(const QPrinter& printer);

// Prints the view on the printer with the progress window over `parent`'s
// window; false when the job could not start, failed or was cancelled (a
// failure is reported in the output window and a message box).
bool PrintView(PrintableView& view, QPrinter& printer, QWidget* parent);

// The commands: the print dialog and then the job; the preview window; the
// page setup dialog of the application's printer.
void FilePrint(PrintableView& view, QWidget* parent);
void FilePrintPreview(PrintableView& view, QWidget* parent);
void FilePrintSetup(QWidget* parent);
