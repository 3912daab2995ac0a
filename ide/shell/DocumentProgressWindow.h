#pragma once
// The window in front of the frame while a document does something long on
// the user-interface thread: reads a large file, or makes a long edit
// (Replace All, the undo or redo of a long step). It shows how far the work
// has come and, where it may be cancelled, Cancel. The event loop turns at
// every report, so the frame keeps painting and answering; the window is
// modal to the frame, so no command can reach the document meanwhile.
#include <QPointer>

class CSimpleDocument;
class QProgressDialog;
class QWidget;

class DocumentProgressWindow {
public:
    explicit DocumentProgressWindow(QWidget* frame) : frame_(frame) {}
    ~DocumentProgressWindow();
    DocumentProgressWindow(const DocumentProgressWindow&) = delete;
    DocumentProgressWindow& operator=(const DocumentProgressWindow&) = delete;

    // `percent` of the document's work is done; 0 ends it and closes the
    // window. Throws OperationCancelled once the user has cancelled work
    // that may be cancelled (never for 0, which the work reports as it
    // unwinds).
    void Report(const CSimpleDocument& document, int percent);

private:
    void Close();

    QWidget* frame_;
    QPointer<QProgressDialog> window_;
};
