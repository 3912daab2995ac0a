#pragma once
// The frame of every document window: it owns its document, shows the
// document's views in a splitter of up to two rows and two columns, and
// remembers the document window that was active before it, for Ctrl+Tab.
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <memory>

#include "platform/Commands.h"
#include "res/CommandTable.h"

class CSimpleDocument;
class QSplitter;

class CChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT

public:
    // Makes one more view of the document, as a widget.
    using ViewFactory = std::function<QWidget*(CSimpleDocument& document)>;

    // A pane narrower or lower than this is not kept.
    static constexpr int kMinPaneSize = 30;

    CChildFrame(std::unique_ptr<CSimpleDocument> document, ViewFactory makeView);
    ~CChildFrame() override;

    CSimpleDocument& GetDocument() const { return *document_; }
    // The view that has (or last had) the keyboard focus.
    QWidget* GetActiveView() const;
    QList<QWidget*> GetViews() const;

    // The window that was active before this one; null when none or closed.
    QMdiSubWindow* GetPredecessor() const { return predecessor_; }
    void SetPredecessor(QMdiSubWindow* window) { predecessor_ = window; }

    // Shows the views in `rows` by `columns` panes (1 or 2 each).
    void Split(int rows, int columns);
    int GetRows() const;
    int GetColumns() const;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

protected:
    // The window is the document's only one: closing it closes the document,
    // which asks first when it holds unsaved changes.
    void closeEvent(QCloseEvent* event) override;

private:
    QSplitter* AddRow();
    static void ShareEqually(QSplitter* splitter);
    void DropSmallPanes();

    std::unique_ptr<CSimpleDocument> document_;
    ViewFactory makeView_;
    QSplitter* rows_;
    QPointer<QMdiSubWindow> predecessor_;
};
