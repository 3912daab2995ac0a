/*
 * Shows a load's progress in a dialog that the first report above 0 creates, later ones update,
 * and a report of 0, a cancel or the destructor deletes.
 */
#include "shell/LoadProgressWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include "editors/ProgressMeter.h"
#include "editors/SimpleDocument.h"

LoadProgressWindow::~LoadProgressWindow() { Close(); }

void LoadProgressWindow::Close() {
    delete window_.data();
    window_ = nullptr;
}

void LoadProgressWindow::Report(const CSimpleDocument& document, int percent) {
    if (percent <= 0) {
        Close();
        return;
    }
    const bool cancellable = document.IsLoadCancellable();
    if (!window_) {
        const QString path = document.GetPathName();
        window_ = new QProgressDialog(QStringLiteral("Reading %1").arg(path),
                                      cancellable ? QStringLiteral("Cancel") : QString(), 0, 100, frame_);
        window_->setWindowTitle(QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()));
        window_->setWindowModality(Qt::WindowModal);
        // Without these two settings the dialog would reset and hide itself at 100, before the
        // closing report of 0.
        window_->setAutoReset(false);
        window_->setAutoClose(false);
        window_->setMinimumDuration(0);
        window_->show();
    }
    window_->setValue(percent);
    QCoreApplication::processEvents();
    // Handling events may have destroyed the dialog, for instance along with its parent frame; the
    // QPointer is then null.
    if (cancellable && window_ && window_->wasCanceled()) {
        Close();
        throw LoadCancelled();
    }
}
