#pragma once
// The table view: a table document in a child window, a header band with one
// button per column and one band per displayed row below it. Merged cells
// are drawn once from their main cell across the columns they span; joined
// rows in their own bands without the grid line between them. Only the
// bands in the window are drawn, so a table of a million rows scrolls as
// fast as a small one. What the view keeps and computes without a widget
// (widths, row order, hit testing, the current cell) is TableViewState.
#include <QAbstractScrollArea>
#include <QFont>
#include <QPixmap>

#include "editors/DocumentView.h"
#include "editors/TableViewState.h"

class CTableDocument;
class CVelixTableDoc;
class QFontMetrics;
class QPainter;

class CTableView : public QAbstractScrollArea, public DocumentView {
    Q_OBJECT

public:
    explicit CTableView(CTableDocument& document, QWidget* parent = nullptr);
    ~CTableView() override;

    CTableDocument& GetDocument() const { return document_; }
    const TableViewState& GetState() const { return state_; }

    // The current cell (-1, -1 for none); false when the cell cannot be current.
    bool SetCurrentCell(int row, int column);
    void GetCurrentCell(int& row, int& column) const;
    // The top row and the horizontal offset in pixels.
    void GetScrollPosition(int& topRow, int& offset) const;
    void ScrollToPosition(int topRow, int offset);

    // What lies under a point of the viewport (see TableHit).
    int HitTest(QPoint point, int& row, int& column) const;
    // The text, or a shortened form that fits the width: the trim bits of
    // the column's flags say which part stays.
    static QString TrimTextToWidth(const QFontMetrics& metrics, const QString& text, int width, uint32_t mode);
    // Draw the header band and one row band, from x on, with all lengths
    // multiplied by `scale` (printing); the check images keep their size.
    void DrawHeader(QPainter& painter, const QRect& band, int firstColumn, int lastColumn, int x, int scale);
    void DrawRow(int row, QPainter& painter, const QRect& band, int firstColumn, int lastColumn, int x, int scale,
                 bool withSelection);
    // The view font from the editor options.
    void CreateViewFont();
    const QFont& GetViewFont() const { return font_; }

    // DocumentView
    void OnUpdate(int hint) override;
    void OnTitleChanged() override;
    bool HasKeyboardFocus() const override { return hasFocus(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    // Scroll bars follow the document once per turn of the event loop, so
    // that reading a large table into an open view stays fast.
    void ScheduleScrollBarUpdate();
    void OnScrollBarMoved();
    void SetHotHeader(int column);
    void UpdateCursor(QPoint point);
    bool IsSelectedCell(int row, int column) const;
    void DrawGrid(QPainter& painter, const QRect& cell, bool left, bool bottom, int scale) const;

    CTableDocument& document_;
    TableViewState state_;
    QFont font_;
    bool updatingScrollBars_ = false;
    bool scrollBarUpdatePending_ = false;
};

// The view of the table template: it shows tables read from files and the
// analyzers' report tables.
class CVelixTableView : public CTableView {
    Q_OBJECT

public:
    explicit CVelixTableView(CVelixTableDoc& document, QWidget* parent = nullptr);
};

// The pictures the table view draws: the check boxes (unchecked, checked,
// checked and greyed) and the header icons (sorted ascending, sorted
// descending, filtered), each 16 pixels square.
const QPixmap& TableCheckImage(int state);
const QPixmap& TableHeaderIcon(int index);
