#pragma once
// The source view: one source document as lines of coloured text in a fixed
// font, right of a margin for marks and fold symbols, with the caret, the
// selection by keys and mouse, drag and drop of text, and the editing
// commands. What it does without a widget lives in SourceEditor; the view
// draws, scrolls, and talks to the clipboard and the drag machinery.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRawFont>

#include <optional>
#include <vector>

#include "editors/SourceEditor.h"
#include "editors/views/SimpleView.h"
#include "platform/Commands.h"
#include "platform/views/PrintFramework.h"
#include "res/CommandTable.h"

class CSourceDocument;
class QMimeData;

// What the fold column draws at a line: its fold symbol, or where it has
// none, one of the images of an analyzer interval (the same bracket shapes
// with a start of their own).
enum class FoldColumnImage : uint8_t { None, FoldHead, Inner, Last, IntervalStart };

// The colours of the token kinds, from the editor options.
struct SourceViewColours {
    QColor text, window, highlight, highlightText;
    QColor keyword, comment, label, continuation, string, clickable;
};

class CSourceEditView : public QAbstractScrollArea,
                        public CSimpleView,
                        public SourceEditorHost,
                        public CommandTarget,
                        public PrintableView {
    Q_OBJECT

public:
    explicit CSourceEditView(CSourceDocument& document, QWidget* parent = nullptr);
    ~CSourceEditView() override;

    CSourceDocument& GetDocument() const { return editor_.GetDocument(); }
    SourceEditor& GetEditor() { return editor_; }
    const SourceEditor& GetEditor() const { return editor_; }

    // CSimpleView
    void SelectLines(int first, int last, bool caretAtStart) override {
        editor_.SelectLines(first, last, caretAtStart);
    }
    int GetCaretLine() const override { return editor_.GetCaretLine(); }
    QString GetSelectedWord() const override { return editor_.GetSelectedWord(); }
    QWidget* GetViewWidget() override { return this; }
    // The selection's rectangle on the screen, from its start to its end,
    // one line high.
    QRect GetSelectionScreenRect() const;
    // Bookmarks are the project's: the language view sets them.
    virtual bool CanToggleBookmark() const { return false; }
    // Replaces the project's bookmarks by one per line of this document.
    virtual void SetBookmarks(const QList<int>& /*lines*/) {}
    // The undo (or redo) list under a toolbar button (screen rectangle);
    // undoes or redoes the steps chosen.
    void ShowUndoList(bool undo, const QRect& buttonRect);
    // Scrolls so that the line is the first one shown.
    void ScrollToLine(int line) { editor_.ScrollToPosition(line, editor_.GetLeftColumn()); }

    // The view's commands (editing, caret movement, clipboard, undo) and its
    // status-bar indicators.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    // The caret indicator of the status bar: "Ln %d, Col %d".
    QString GetPositionText() const;

    // The font and colours from the editor options (again after the font
    // changes; the colours are read again at every repaint).
    void ApplyOptions();
    // Whether the line is painted in the clickable-line colour.
    virtual bool IsHighlightedLine(int /*line*/) const { return false; }
    // The editor's context menu at a point of the text area.
    virtual void ShowContextMenu(QPoint clientPoint);
    // What the fold column draws for the document lines from the top line
    // on, one entry per line up to the number of visible lines.
    std::vector<FoldColumnImage> FoldColumnImages() const;

    // SourceEditorHost
    void OnScrolled(int oldTop, int oldLeft) override;
    void RepaintAll() override;
    void UpdateCaret() override;
    void OnSelectionChanged() override;
    void OnFontChanged() override { ApplyOptions(); }
    void RefreshScrollBars() override { UpdateScrollBars(); }
    void OnTitleChanged() override;
    void OnFrameIcon(int iconId) override;
    bool GetClipboardText(QString& text) const override;
    bool HasClipboardText() const override;
    bool IsClipboardEmpty() const override;
    void SetClipboardText(const QString& text) override;

    // Printing: the text in black in a printer font of half the screen
    // font's physical size, long lines wrapped, as many pages as it needs.
    QString GetPrintTitle() const override;
    void OnBeginPrinting(QPrinter& printer, QPainter& painter) override;
    int MakePages(QPrinter& printer, QPainter& painter, PrintProgress& progress) override;
    void OnPrint(QPainter& painter, int page) override;
    void OnEndPrinting() override;
    // The first line of every page of the job that runs; empty between jobs.
    const std::vector<int>& GetPageStarts() const { return pageStarts_; }

signals:
    // The caret or the selection moved (the status bar follows).
    void caretMoved();

protected:
    // Marks interval images for the document lines from `top` on, one entry
    // of `images` per line; a line with a fold symbol shows that instead.
    virtual void MarkIntervalImages(int /*top*/, std::vector<FoldColumnImage>& /*images*/) const {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void UpdateScrollBars();
    void ReadColours();
    void PaintMargin(QPainter& painter, const QRect& area);
    std::vector<FoldColumnImage> IntervalImages() const;
    FoldColumnImage ImageOfLine(int line, const std::vector<FoldColumnImage>& intervals) const;
    void PaintRow(QPainter& painter, int line, int y, int state, QString& display, std::vector<uint8_t>& kinds);
    QRect CaretRect() const;
    // The command of a key with its modifiers; 0 when the key types text.
    static int CommandOfKey(int key, Qt::KeyboardModifiers modifiers);
    // The height of a printed line in the print area and, with a painter,
    // the line drawn at `y`.
    int PrintLine(int line, int y, QPainter* painter);
    void StartDrag();
    void Autoscroll(QPoint point);
    // Whether a drag over the view may drop here, and with which action.
    bool AcceptsDrop(const QMimeData* data) const;
    void ShowDropCaret(QPoint point, Qt::DropAction action);
    // The action a drag with the right button ends in, chosen from the popup.
    Qt::DropAction ChooseDropAction(QPoint point, Qt::DropActions allowed);

    // Draws the characters [first, end) of a display text one to a cell of
    // `charWidth` from `x`, on the baseline, in the painter's pen.
    void DrawCells(QPainter& painter, const QString& display, int first, int end, int x, int baseline);

    SourceEditor editor_;
    QFont font_;
    // The font's glyphs without shaping: a cell holds one character, so the
    // text is drawn as glyphs at fixed positions.
    QRawFont rawFont_;
    SourceViewColours colours_;
    bool hasFocus_ = false;
    bool mouseSelecting_ = false;
    bool pendingClick_ = false;
    bool droppedHere_ = false;
    bool cursorHidden_ = false;
    QPoint lastMousePoint_{-1, -1};
    QBasicTimer autoscrollTimer_;
    int autoscrollInterval_ = 200;
    QRect caretRect_;
    QRect dropCaret_;
    Qt::MouseButtons dragButtons_;  // the buttons held during the drag over the view
    bool updatingScrollBars_ = false;
    // Printing state, from the job's beginning to its end.
    std::vector<int> pageStarts_;
    int printLineHeight_ = 0;
    QRect printRect_;
    QRect printArea_;
    QFont printerFont_;
    std::optional<QFontMetrics> printMetrics_;
    QPaintDevice* printDevice_ = nullptr;
    int printTabSize_ = 8;
};
