#pragma once
// The table view: a table document in a child window, a header band with one
// button per column and one band per displayed row below it. Merged cells
// are drawn once from their main cell across the columns they span; joined
// rows in their own bands without the grid line between them. Only the
// bands in the window are drawn, so a table of a million rows scrolls as
// fast as a small one. What the view keeps and computes without a widget
// (widths, row order, hit testing, the current cell) is TableViewState.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QPixmap>

#include <memory>
#include <vector>

#include <functional>
#include "editors/DocumentView.h"
#include "editors/PrintPages.h"

#include "editors/TableViewState.h"
#include "editors/views/SimpleView.h"
#include "platform/Commands.h"
#include "platform/views/PrintFramework.h"
#include "res/CommandTable.h"

class CPopupWnd;
class CTableDocument;
class CVelixTableDoc;
class QFontMetrics;
class QLineEdit;
class QPainter;

// The table view's menus.
enum TableViewMenu : int {
    IDR_TABLE_HEADER_MENU = 253,
    IDR_TABLE_CELL_MENU = 259,
};

class CTableView : public QAbstractScrollArea,
                   public CSimpleView,
                   public DocumentView,
                   public CommandTarget,
                   public PrintableView {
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
    // and pictures multiplied by `scale` (printing).
    void DrawHeader(QPainter& painter, const QRect& band, int firstColumn, int lastColumn, int x, int scale);
    void DrawRow(int row, QPainter& painter, const QRect& band, int firstColumn, int lastColumn, int x, int scale,
                 bool withSelection);
    // The view font from the editor options.
    void CreateViewFont();
    const QFont& GetViewFont() const { return font_; }

    // Editing in place: the editor opens on a cell that its column lets
    // edit; Enter stores its text, Escape and every other action drop it.
    // A text that does not fit a number column is refused with a message
    // and the editor stays open.
    void StartCellEdit(int row, int column);
    // False when the text was refused (the edit goes on).
    bool EndCellEdit(bool apply);
    bool IsEditing() const { return editingRow_ >= 0; }
    QLineEdit* GetCellEditor() const { return editor_; }
    // A click on the current cell opens the editor after the double-click
    // time, unless a double-click comes first.
    void ArmEditTimer(int row, int column);
    bool IsEditTimerArmed() const { return editTimer_.isActive(); }
    void KillEditTimer() { editTimer_.stop(); }

    // Scrolls so that the cell shows and returns its rectangle.
    QRect EnsureCellVisible(int row, int column);
    // Column widths by the user: the view's own for a column it resizes
    // alone, the document's otherwise. Autofit makes a column as wide as
    // its widest displayed text, at most `maximum`; returns the width set.
    void SetViewColumnWidth(int column, int width);
    int AutoFitColumn(int column, int maximum);
    // The column's text of the current row's block in a popup window.
    void ShowColumnPopup(int column);
    void SortByColumn(int column);
    void SetColumnFilter(int column, uint32_t options, const QString& value, bool on, bool exclusive);
    // The Filter dialog for a column.
    void ShowFilterDialog(int column);

    // The selection as tab-separated text, a row a line (one cell: its text).
    QString GetSelectionText() const;
    // Tab-separated text put into the cells from the selection's top-left
    // cell on, cell by cell, as one step of undo; texts that do not fit
    // their column refuse the whole paste with a message.
    bool PasteText(const QString& text);

    // Makes the row shown at position n current (its first cell that can be).
    void SelectLines(int n);
    // CSimpleView: only the first line counts.
    void SelectLines(int first, int /*last*/, bool /*caretAtStart*/) override { SelectLines(first); }
    int GetCaretLine() const override { return state_.GetCaretLine(); }
    QString GetSelectedWord() const override;
    QWidget* GetViewWidget() override { return this; }

    // CommandTarget
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    // Printing: the columns in bands that fit the page's width, the
    // displayed rows in runs that fit its height, drawn as on the screen at
    // the printer's scale; the header above the first run.
    QString GetPrintTitle() const override;
    void OnBeginPrinting(QPrinter& printer, QPainter& painter) override;
    int MakePages(QPrinter& printer, QPainter& painter, PrintProgress& progress) override;
    void OnPrint(QPainter& painter, int page) override;
    void OnEndPrinting() override;
    // The pages of the job that runs; empty between jobs.
    const std::vector<TablePrintPage>& GetPrintPages() const { return printPages_; }

    // DocumentView
    void OnUpdate(int hint) override;
    void OnTitleChanged() override;
    bool HasKeyboardFocus() const override { return hasFocus() || IsEditing(); }

protected:
    // A double-click on a cell.
    virtual void ActivateCell(int row, int column);
    // The header menu of a column and the context menu of a cell, at a
    // point of the viewport.
    void ShowHeaderMenu(int column, QPoint point);
    void ShowCellMenu(QPoint point);
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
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
    // A keyboard move of the current cell; `extend` keeps the selection's
    // anchor (Shift), any other move drops it.
    void MoveCell(int id, bool extend);
    void AfterMove(bool moved);
    void ToggleCheck(int row, int column);
    void HeaderClicked(int column);
    // The stored form of a typed text; one that does not fit the column's
    // type is refused with a message (and `more` on a line of its own).
    bool ParseInput(int column, const QString& text, QString& value, const QString& more = QString()) const;

    CTableDocument& document_;
    TableViewState state_;
    QFont font_;
    bool updatingScrollBars_ = false;
    bool scrollBarUpdatePending_ = false;
    QLineEdit* editor_ = nullptr;
    int editingRow_ = -1;
    int editingColumn_ = -1;
    QBasicTimer editTimer_;
    int pendingRow_ = -1;
    int pendingColumn_ = -1;
    // The cell current before the last press (a click on it edits).
    int pressedOnCurrentRow_ = -1;
    int resizedColumn_ = -1;
    std::unique_ptr<CPopupWnd> popup_;
    // Printing state, from the job's beginning to its end.
    QRect pageRect_;
    QRect printRect_;
    QFont printerFont_;
    std::vector<TablePrintPage> printPages_;
    int printScaleX_ = 4;
    int printScaleY_ = 4;
    // While a page is drawn: the columns keep their own widths.
    bool printing_ = false;
};

// The view of the table template: it shows tables read from files and the
// analyzers' report tables.
class CVelixTableView : public CTableView {
    Q_OBJECT

public:
    // What a report's cells lead to; the analyzer above this layer installs
    // these.
    struct AnalyzerHooks {
        std::function<void(int kind, int column, const QString& text)> restoreReportView;
        std::function<void(const QString& name, int line, int kind)> goToLocation;
        std::function<QString(int process)> traceFileName;
    };
    static AnalyzerHooks& GetAnalyzerHooks();

    explicit CVelixTableView(CVelixTableDoc& document, QWidget* parent = nullptr);

    // A report's cell takes the user to the report entry, the call stack,
    // the trace event or the source line it names; false when it names none.
    bool ActivateAnalyzerCell(int row, int column);

protected:
    // A plain table has nothing to activate: the exclamation beep.
    void ActivateCell(int row, int column) override;
    // Enter in a report activates the current cell; 'i' shows an error's details.
    void keyPressEvent(QKeyEvent* event) override;
};

// The pictures the table view draws: the check boxes (unchecked, checked,
// checked and greyed) and the header icons (sorted ascending, sorted
// descending, filtered), each 16 pixels square.
const QPixmap& TableCheckImage(int state);
// How a column's texts align: RIGHT alone right, CENTER alone centred,
// anything else left.
Qt::Alignment TableTextAlignment(uint32_t flags);
const QPixmap& TableHeaderIcon(int index);
