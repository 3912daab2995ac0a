#pragma once
// The document window that holds a view: it shows the document's title and
// the small icon of its type.
#include <QIcon>
#include <QMdiSubWindow>
#include <QWidget>

// The nearest document window around the view; null while it has none.
inline QMdiSubWindow* FrameOfView(QWidget* view) {
    for (QWidget* w = view->parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame;
    return nullptr;
}

// Gives the title to the nearest document window around the view.
inline void ShowTitleInFrame(QWidget* view, const QString& title) {
    if (QMdiSubWindow* frame = FrameOfView(view))
        frame->setWindowTitle(title);
}

// The picture of a document type's icon resource: 129 a Velix source, 154 a
// Velix include file, 155 the output, 284 Fortran, 285 C, any other a plain
// page.
QIcon DocumentTypeIcon(int iconId);

// Gives the icon to the view, which a document window adopts when it takes
// the view in, and to the nearest document window around it.
void ShowIconInFrame(QWidget* view, const QIcon& icon);
