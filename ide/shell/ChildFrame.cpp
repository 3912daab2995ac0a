/*
 * Shows one document in a grid of panes, built as a vertical splitter whose children are
 * horizontal splitters, one for a row. The splitters themselves are the record of the layout:
 * counts and views are read from them, and Split is the one place that adds or removes panes. Menu
 * commands and dragged dividers both end in Split. Closing goes through the document first, which
 * can refuse it.
 */
#include "shell/ChildFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSplitter>

#include "editors/SimpleDocument.h"

CChildFrame::CChildFrame(std::unique_ptr<CSimpleDocument> document, ViewFactory makeView)
    : document_(std::move(document)), makeView_(std::move(makeView)), rows_(new QSplitter(Qt::Vertical)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(rows_);
    setWindowTitle(document_->GetTitle());
    rows_->setChildrenCollapsible(false);
    connect(rows_, &QSplitter::splitterMoved, this, &CChildFrame::DropSmallPanes);
    Split(1, 1);
}

// Without the explicit delete, the splitter would go in the base class destructor, after the
// members and thus after document_, leaving the views with a dead document.
CChildFrame::~CChildFrame() {
    // The views go before the document they show.
    delete rows_;
    document_->OnCloseDocument();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // Refusing here keeps the window and its document alive. Once the event is accepted,
    // WA_DeleteOnClose deletes the frame and the document with it.
    if (!document_->SaveModifiedBeforeClose()) {
        event->ignore();
        return;
    }
    if (document_->ChangesDiscarded())
        document_->OnChangesDiscarded();
    QMdiSubWindow::closeEvent(event);
}

QSplitter* CChildFrame::AddRow() {
    auto* row = new QSplitter(Qt::Horizontal);
    row->setChildrenCollapsible(false);
    connect(row, &QSplitter::splitterMoved, this, &CChildFrame::DropSmallPanes);
    rows_->addWidget(row);
    return row;
}

int CChildFrame::GetRows() const { return rows_->count(); }

int CChildFrame::GetColumns() const { return rows_->count() ? static_cast<QSplitter*>(rows_->widget(0))->count() : 0; }

QList<QWidget*> CChildFrame::GetViews() const {
    QList<QWidget*> views;
    for (int r = 0; r < rows_->count(); ++r) {
        auto* row = static_cast<QSplitter*>(rows_->widget(r));
        for (int c = 0; c < row->count(); ++c)
            views.append(row->widget(c));
    }
    return views;
}

QWidget* CChildFrame::GetActiveView() const {
    const QList<QWidget*> views = GetViews();
    // The focus is often on a child inside a view, so the walk goes up through the parents until
    // it meets one. Focus outside this window yields the first view.
    for (QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
        if (views.contains(focus))
            return focus;
    }
    return views.isEmpty() ? nullptr : views.first();
}

void CChildFrame::Split(int rows, int columns) {
    rows = qBound(1, rows, 2);
    columns = qBound(1, columns, 2);
    // Deleting a widget also takes it out of its splitter, which ends the loop. Removal starts at
    // the end, so the top left view survives each change.
    while (rows_->count() > rows)
        delete rows_->widget(rows_->count() - 1);
    const bool rowAdded = rows_->count() < rows;
    while (rows_->count() < rows)
        AddRow();
    for (int r = 0; r < rows_->count(); ++r) {
        auto* row = static_cast<QSplitter*>(rows_->widget(r));
        while (row->count() > columns)
            delete row->widget(row->count() - 1);
        const bool columnAdded = row->count() < columns;
        while (row->count() < columns) {
            QWidget* view = makeView_(*document_);
            // An explicit minimum overrides the view's own size hint, so a pane can be dragged
            // below kMinPaneSize and DropSmallPanes can notice it.
            view->setMinimumSize(1, 1);
            row->addWidget(view);
            // A view given its document's icon before it had a window.
            if (view->testAttribute(Qt::WA_SetWindowIcon))
                setWindowIcon(view->windowIcon());
        }
        if (columnAdded)
            ShareEqually(row);
    }
    if (rowAdded)
        ShareEqually(rows_);
}

void CChildFrame::ShareEqually(QSplitter* splitter) {
    // A pane added to a splitter on screen would get only what its minimum
    // size asks; the sizes are weights, so equal ones halve the window.
    splitter->setSizes(QList<int>(splitter->count(), 1));
}

// Heights of 400 and 25 turn two rows into one, since 25 is under 30. Whichever pane is small,
// Split removes the last one and the first takes the space.
void CChildFrame::DropSmallPanes() {
    int rows = GetRows();
    int columns = GetColumns();
    const QList<int> heights = rows_->sizes();
    if (rows > 1 && (heights.first() < kMinPaneSize || heights.last() < kMinPaneSize))
        rows = 1;
    const QList<int> widths = static_cast<QSplitter*>(rows_->widget(0))->sizes();
    if (columns > 1 && (widths.first() < kMinPaneSize || widths.last() < kMinPaneSize))
        columns = 1;
    if (rows != GetRows() || columns != GetColumns())
        Split(rows, columns);
}

bool CChildFrame::OnCommand(int id) {
    switch (id) {
    case ID_WINDOW_CLOSE:
    case ID_FILE_CLOSE:
        // The document has this one window: closing it closes the document.
        close();
        // True even if the user refused to close. An accepted close deletes the frame later, from
        // the event loop, so it still exists here.
        return true;
    case ID_WINDOW_SPLIT:
        // One pane, two rows, two rows and two columns, and back.
        if (GetRows() == 1)
            Split(2, 1);
        else if (GetColumns() == 1)
            Split(2, 2);
        else
            Split(1, 1);
        return true;
    default:
        // Then the document the window shows (saving among its commands).
        return document_->OnCommand(id);
    }
}

// The commands enabled here must match the cases OnCommand handles itself.
bool CChildFrame::OnUpdateCommand(int id, CommandState& state) {
    if (id != ID_WINDOW_CLOSE && id != ID_FILE_CLOSE && id != ID_WINDOW_SPLIT)
        return document_->UpdateCommandState(id, state);
    state.enabled = true;
    return true;
}
