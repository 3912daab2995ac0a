#pragma once
// The window in front of the frame while a large file is read into a
// document: how far the read has come and, for an open, Cancel. The event
// loop turns at every report, so the frame keeps painting and answering
// while the document loads; the window is modal to the frame, so no command
// can reach the document before it is whole.
#include <QPointer>

class CSimpleDocument;
class QProgressDialog;
class QWidget;

class LoadProgressWindow {
public:
    explicit LoadProgressWindow(QWidget* frame) : frame_(frame) {}
    ~LoadProgressWindow();
    LoadProgressWindow(const LoadProgressWindow&) = delete;
    LoadProgressWindow& operator=(const LoadProgressWindow&) = delete;

    // `percent` of the document's read is done; 0 ends the read and closes
    // the window. Throws LoadCancelled once the user has cancelled a read
    // that may be cancelled (never for 0, which a read reports as it unwinds).
    void Report(const CSimpleDocument& document, int percent);

private:
    void Close();

    QWidget* frame_;
    QPointer<QProgressDialog> window_;
};
