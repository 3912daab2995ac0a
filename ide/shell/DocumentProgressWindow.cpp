/*
 * Shows how far a document's long work has come and turns a press of Cancel into an exception. The
 * first report above zero creates the dialog with its texts, later ones move the bar, and zero
 * closes it.
 */
#include "shell/DocumentProgressWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include "editors/ProgressMeter.h"
#include "editors/SimpleDocument.h"

DocumentProgressWindow::~DocumentProgressWindow() { Close(); }

void DocumentProgressWindow::Close() {
    delete window_.data();
    window_ = nullptr;
}

void DocumentProgressWindow::Report(const CSimpleDocument& document, int percent) {
    if (percent <= 0) {
        Close();
        return;
    }
    const QString& edit = document.GetLongEdit();
    const bool cancellable = !edit.isEmpty() || document.IsLoadCancellable();
    if (!window_) {
        const QString path = document.GetPathName();
        const QString name = path.isEmpty() ? document.UnmarkedTitle() : QFileInfo(path).fileName();
        const QString label = edit.isEmpty() ? QStringLiteral("Reading %1").arg(path)
                                             : QStringLiteral("%1 in %2").arg(edit, path.isEmpty() ? name : path);
        window_ = new QProgressDialog(label, cancellable ? QStringLiteral("Cancel") : QString(), 0, 100, frame_);
        window_->setWindowTitle(edit.isEmpty() ? QStringLiteral("Opening %1").arg(name)
                                               : QStringLiteral("%1 in %2").arg(edit, name));
        window_->setWindowModality(Qt::WindowModal);
        // Otherwise reaching 100 would reset and hide the dialog; it stays until the report of 0.
        window_->setAutoReset(false);
        window_->setAutoClose(false);
        window_->setMinimumDuration(0);
        window_->show();
    }
    window_->setValue(percent);
    QCoreApplication::processEvents();
    // Processing events may have destroyed the dialog, so the QPointer is tested again.
    if (cancellable && window_ && window_->wasCanceled()) {
        // Closed before the throw, so no dialog remains while the work unwinds.
        Close();
        throw OperationCancelled();
    }
}
