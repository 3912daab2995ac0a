#pragma once
// The document window that holds a view: it shows the document's title.
#include <QMdiSubWindow>
#include <QWidget>

// Gives the title to the nearest document window around the view.
inline void ShowTitleInFrame(QWidget* view, const QString& title) {
    for (QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            frame->setWindowTitle(title);
            return;
        }
    }
}
