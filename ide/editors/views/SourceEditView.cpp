/*
 * Draws a source document in a scroll area and turns Qt's key, mouse, drag and clipboard traffic
 * into calls on the editor object it holds, editor_. Keys become command ids or typed characters;
 * mouse and drag points are mapped to a line and column first. The editor reports back through the
 * host calls, which refresh the scroll bars, the caret and the viewport. Painting takes the flags
 * and lexer states from the document and sets the text on a fixed grid of cells. Metrics and
 * client size must reach the editor before the scroll bars are computed from its visible counts.
 */
#include "editors/views/SourceEditView.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include "editors/EditorOptions.h"
#include "editors/SourceDocument.h"
#include "editors/SyntaxColouring.h"
#include "editors/views/FindDialogs.h"
#include "editors/views/UndoListDlg.h"
#include "editors/views/ViewFrame.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/TextEncoding.h"
#include "platform/views/CommandManager.h"
#include "platform/views/ContextMenu.h"

namespace {

// Width in pixels of the band inside the viewport's edges where a selecting or dragging mouse
// makes the view scroll.
constexpr int kAutoscrollMargin = 8;
// Side of the fold box as drawn. Its rectangle is made one smaller, because drawRect's outline
// adds a pixel to width and height.
constexpr int kFoldBox = 9;
constexpr int kDropMenuId = 265;
constexpr int kEditMenuId = 154;
constexpr int kOutputMenuId = 155;

// The red part is in the lowest byte and the blue in the third, the reverse of Qt's packed RGB:
// 0x0000FF is pure red and 0xFF0000 pure blue.
QColor FromColorRef(int colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

}  // namespace

CSourceEditView::CSourceEditView(CSourceDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), editor_(document, this) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Without tracking, move events would come only while a button is down, and the cursor shape
    // could not follow the mouse over margin, text and selection.
    viewport()->setMouseTracking(true);
    // The right button reaches the view itself: it may start a drag, and
    // the context menu opens when it goes up.
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    ApplyOptions();
    document.UpdateFrameIcon();
}

// The document holds a bare pointer to the editor a drag started from. It is cleared here if it is
// this view's, so that a later drop does not ask a destroyed editor for its selection.
CSourceEditView::~CSourceEditView() {
    if (GetDocument().GetDragSourceView() == &editor_)
        GetDocument().SetDragSourceView(nullptr);
}

// Rebuilds everything that hangs on the font, in order: the raw font and cell metrics, then the
// client size, then the scroll bars, which need both. Call it again after the font options change;
// colours alone are picked up by the next repaint.
void CSourceEditView::ApplyOptions() {
    const EditorOptions options = GetEditorOptions();
    // The option's size is the cell height of the font, in pixels.
    font_ = QFont(options.fontFace);
    font_.setPixelSize(std::max(options.fontSize, 1));
    font_.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font_.setFixedPitch(true);
    font_.setWeight(QFont::Medium);
    // DrawCells takes glyph indexes from this raw font, so it has to be rebuilt whenever font_
    // changes.
    rawFont_ = QRawFont::fromFont(font_);
    const QFontMetrics metrics(font_);
    // Both sizes are kept at 1 or more, since paintEvent divides by the line height and its row
    // loop advances by it.
    editor_.SetMetrics(std::max(metrics.height(), 1), std::max(metrics.horizontalAdvance(QLatin1Char('X')), 1));
    editor_.SetClientSize(viewport()->width(), viewport()->height());
    ReadColours();
    UpdateScrollBars();
    viewport()->update();
}

void CSourceEditView::ReadColours() {
    const EditorOptions options = GetEditorOptions();
    const QPalette& palette = this->palette();
    colours_.text = palette.color(QPalette::Text);
    colours_.window = palette.color(QPalette::Base);
    colours_.highlight = palette.color(QPalette::Highlight);
    colours_.highlightText = palette.color(QPalette::HighlightedText);
    colours_.keyword = FromColorRef(options.colours[COLOUR_KEYWORD]);
    colours_.comment = FromColorRef(options.colours[COLOUR_COMMENT]);
    colours_.label = FromColorRef(options.colours[COLOUR_LABEL]);
    colours_.continuation = FromColorRef(options.colours[COLOUR_CONTINUATION_COLUMN]);
    colours_.string = FromColorRef(options.colours[COLOUR_STRING]);
    colours_.clickable = FromColorRef(options.colours[COLOUR_CLICKABLE_LINE]);
}

void CSourceEditView::OnTitleChanged() { ShowTitleInFrame(this, GetDocument().GetTitle()); }

void CSourceEditView::OnFrameIcon(int iconId) { ShowIconInFrame(this, DocumentTypeIcon(iconId)); }

// The match rectangle that the find dialogs keep clear of. The end point is the top of its line,
// so a line height is added to take in the last line as well.
QRect CSourceEditView::GetSelectionScreenRect() const {
    const TextRange selection = editor_.GetSelection();
    const QPoint start = editor_.PositionToPoint(selection.firstLine, selection.firstColumn);
    const QPoint end = editor_.PositionToPoint(selection.lastLine, selection.lastColumn);
    return QRect(viewport()->mapToGlobal(start), viewport()->mapToGlobal(end + QPoint(0, editor_.GetLineHeight())));
}

// Lets the user pick how many steps to undo or redo at once. With nothing to undo or redo no
// dialog opens, and a cancelled dialog changes nothing. The list opens one pixel below the button.
void CSourceEditView::ShowUndoList(bool undo, const QRect& buttonRect) {
    CSourceDocument& document = GetDocument();
    std::vector<int> kinds;
    if (undo)
        document.GetUndoKinds(kinds);
    else
        document.GetRedoKinds(kinds);
    if (kinds.empty())
        return;
    CUndoListDlg dialog(this, undo, kinds, buttonRect.left(), buttonRect.bottom() + 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (undo)
        document.Undo(dialog.GetChosenCount(), &editor_);
    else
        document.Redo(dialog.GetChosenCount(), &editor_);
    editor_.RememberCaretColumn();
}

// Lines and columns are counted from 0 inside and shown from 1. The column is the display column,
// the one PaintRow draws at, so a tab before the caret counts with its full width.
QString CSourceEditView::GetPositionText() const {
    return FormatText(
        LoadResString(176),
        {editor_.GetCaretLine() + 1, editor_.DisplayColumn(editor_.GetCaretLine(), editor_.GetCaretColumn()) + 1});
}

// Handles the commands that need a window, such as dialogs, printing and the menu, and passes the
// others to the editor. The result says whether the command was handled, not whether it did
// anything.
bool CSourceEditView::OnCommand(int id) {
    switch (id) {
    case CMD_EDIT_CONTEXT_MENU:
        ShowContextMenu(editor_.PositionToPoint(editor_.GetCaretLine(), editor_.GetCaretColumn()));
        return true;
    case CMD_EDIT_FIND: {
        CFindDialog dialog(this, GetSelectedWord(), this);
        dialog.exec();
        return true;
    }
    case ID_FILE_PRINT: FilePrint(*this, this); return true;
    case ID_FILE_PRINT_PREVIEW: FilePrintPreview(*this, this); return true;
    case CMD_EDIT_REPLACE: {
        // The editor is asked first whether Replace is available. If not, the command still counts
        // as handled, and no dialog opens.
        bool enabled = false;
        if (!editor_.UpdateCommand(id, enabled) || !enabled)
            return true;
        CReplaceDialog dialog(this, GetSelectedWord(), this);
        dialog.exec();
        return true;
    }
    default: return editor_.OnCommand(id);
    }
}

// Fills in the state of the commands and status bar indicators that the view knows itself; the
// editor answers for the others. The overwrite indicator stays off in a read-only document even
// when overwrite mode is on.
bool CSourceEditView::OnUpdateCommand(int id, CommandState& state) {
    const CSourceDocument& document = GetDocument();
    switch (id) {
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW: state.enabled = true; return true;
    case ID_INDICATOR_CARET:
        state.enabled = true;
        state.text = GetPositionText();
        return true;
    case ID_INDICATOR_OVR: state.enabled = editor_.IsOverwrite() && !document.IsReadOnly(); return true;
    case ID_INDICATOR_COLUMN: state.enabled = editor_.IsColumnBlock(); return true;
    case ID_INDICATOR_ENCODING:
        state.enabled = true;
        state.text = EncodingIndicatorText(document.GetEncoding());
        return true;
    default: return editor_.UpdateCommand(id, state.enabled);
    }
}

QString EncodingIndicatorText(int encoding) { return LoadStringLine(326, encoding + 1); }

// ---- Host ----------------------------------------------------------------------

void CSourceEditView::OnScrolled(int, int) {
    UpdateScrollBars();
    viewport()->update();
}

void CSourceEditView::RepaintAll() { viewport()->update(); }

// Gives an empty rectangle when the caret is scrolled off to the left, under the margin, or above
// the viewport. Callers read an empty rectangle as no caret to draw.
QRect CSourceEditView::CaretRect() const {
    const QPoint point = editor_.PositionToPoint(editor_.GetCaretLine(), editor_.GetCaretColumn());
    if (point.x() < TEXT_AREA_LEFT || point.y() < 0)
        return QRect();
    return QRect(point.x(), point.y(), 2, editor_.GetLineHeight());
}

// Repaints the old and the new caret place, and only when they differ. Without focus the new place
// is empty, which erases the caret. An unchanged rectangle also sends no caretMoved signal.
void CSourceEditView::UpdateCaret() {
    const QRect next = hasFocus_ ? CaretRect() : QRect();
    if (next == caretRect_)
        return;
    viewport()->update(caretRect_);
    viewport()->update(next);
    caretRect_ = next;
    emit caretMoved();
}

// A selection can change while the caret's rectangle stays the same, which UpdateCaret would not
// report, so the signal is sent from here too.
void CSourceEditView::OnSelectionChanged() { emit caretMoved(); }

// Returns false, with the caller's string left as it was, when the clipboard offers no text.
bool CSourceEditView::GetClipboardText(QString& text) const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    text = data->text();
    return true;
}

bool CSourceEditView::HasClipboardText() const {
    // The formats offered are kept until the clipboard changes; its text
    // would be asked for anew.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool CSourceEditView::IsClipboardEmpty() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return !data || data->formats().isEmpty();
}

void CSourceEditView::SetClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }

// ---- Geometry and scrolling ----------------------------------------------------

void CSourceEditView::UpdateScrollBars() {
    // Setting ranges and values below makes Qt call scrollContentsBy. The flag has it ignore those
    // calls, which would otherwise scroll the editor to a half-updated position.
    updatingScrollBars_ = true;
    const int rows = std::max(editor_.GetVisibleLineCount(), 1);
    const int columns = std::max(editor_.GetVisibleColumnCount(), 1);
    const int shown = editor_.GetVerticalRange() + 1;
    const int widest = editor_.GetHorizontalRange() + 1;
    // A text that fits returns to its start first.
    if (shown <= rows && editor_.GetTopLine() > 0)
        editor_.ScrollToPosition(0, editor_.GetLeftColumn());
    // The same for the width: once the widest line fits, the left column goes back to 0, since the
    // scroll bar's range shrinks to nothing and could not bring it back.
    if (widest <= columns && editor_.GetLeftColumn() > 0)
        editor_.ScrollToPosition(editor_.GetTopLine(), 0);
    // The range ends where the last page fills the view: 100 shown lines in 30 rows give 0 to 70.
    // It counts shown lines, not document lines, so lines hidden in folds take no room on the bar.
    verticalScrollBar()->setRange(0, std::max(shown - rows, 0));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setValue(editor_.GetVerticalPosition());
    horizontalScrollBar()->setRange(0, std::max(widest - columns, 0));
    horizontalScrollBar()->setPageStep(columns);
    horizontalScrollBar()->setValue(editor_.GetLeftColumn());
    updatingScrollBars_ = false;
}

// Qt calls this when a scroll bar moves. The deltas are not used; the bars' values are taken as
// they stand, the vertical one being turned from a shown line back into a document line.
void CSourceEditView::scrollContentsBy(int, int) {
    if (updatingScrollBars_)
        return;
    const int top = GetDocument().GetLinesForShown(verticalScrollBar()->value());
    editor_.ScrollToPosition(top, horizontalScrollBar()->value());
    viewport()->update();
}

void CSourceEditView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The editor must know the new size before the scroll bars are set, as their page steps and
    // ranges come from its visible line and column counts.
    editor_.SetClientSize(viewport()->width(), viewport()->height());
    UpdateScrollBars();
}

// The wheel scrolls vertically while there is anything to scroll, otherwise sideways, and
// otherwise the event is left for the parent widget.
void CSourceEditView::wheelEvent(QWheelEvent* event) {
    if (verticalScrollBar()->maximum() > 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    if (horizontalScrollBar()->maximum() > 0) {
        // One wheel notch is 120. With 3 lines per notch, a turn of 120 away from the user gives
        // -3, three columns to the left. Multiplying first keeps finer wheels working: 40 still
        // gives -1 and not 0.
        const int steps = -event->angleDelta().y() * QApplication::wheelScrollLines() / 120;
        editor_.ScrollBy(0, steps);
        event->accept();
        return;
    }
    event->ignore();
}

// ---- Painting ------------------------------------------------------------------

std::vector<FoldColumnImage> CSourceEditView::IntervalImages() const {
    // One entry more than the visible lines, for a row cut off by the lower edge.
    std::vector<FoldColumnImage> images(static_cast<size_t>(editor_.GetVisibleLineCount()) + 1, FoldColumnImage::None);
    MarkIntervalImages(editor_.GetTopLine(), images);
    return images;
}

// Picks the margin image of a line. The line's own fold flag wins; only a line without a fold, or
// one beyond the end of the flags, can show an interval image.
FoldColumnImage CSourceEditView::ImageOfLine(int line, const std::vector<FoldColumnImage>& intervals) const {
    const std::vector<uint8_t>& flags = GetDocument().GetLineFlags();
    if (static_cast<size_t>(line) < flags.size()) {
        switch (static_cast<FoldKind>(flags[line] & LINE_FOLD_KIND)) {
        case FOLD_NONE: break;
        case FOLD_HEAD: return FoldColumnImage::FoldHead;
        case FOLD_MEMBER: return FoldColumnImage::Inner;
        case FOLD_LAST_MEMBER: return FoldColumnImage::Last;
        }
    }
    // Interval images are placed by document line from the top line; rows
    // further below it than the visible count (under folds) get none.
    const size_t index = static_cast<size_t>(line - editor_.GetTopLine());
    // A line above the top line gives a negative difference, which becomes a huge unsigned index
    // and so fails this test as well.
    return index < intervals.size() ? intervals[index] : FoldColumnImage::None;
}

// Goes by consecutive document lines from the top line, whereas PaintMargin steps from one shown
// line to the next. Entries past the end of the document are possible, and ImageOfLine bounds its
// lookups for them.
std::vector<FoldColumnImage> CSourceEditView::FoldColumnImages() const {
    const std::vector<FoldColumnImage> intervals = IntervalImages();
    std::vector<FoldColumnImage> images;
    for (size_t i = 0; i < intervals.size(); ++i)
        images.push_back(ImageOfLine(editor_.GetTopLine() + static_cast<int>(i), intervals));
    return images;
}

// Paints the mark column and the fold column for the full height, then an image for each shown
// line. paintEvent calls it before setting its clip, which leaves the margin out.
void CSourceEditView::PaintMargin(QPainter& painter, const QRect& area) {
    const int height = area.height();
    painter.fillRect(0, 0, MARK_COLUMN_WIDTH, height, palette().color(QPalette::Button));
    painter.fillRect(MARK_COLUMN_WIDTH, 0, TEXT_AREA_LEFT - MARK_COLUMN_WIDTH, height, colours_.window);
    const CSourceDocument& document = GetDocument();
    const std::vector<uint8_t>& flags = document.GetLineFlags();
    const std::vector<FoldColumnImage> intervals = IntervalImages();
    painter.setPen(colours_.text);
    const int lineHeight = editor_.GetLineHeight();
    const int x = FOLD_COLUMN_LEFT;
    for (int line = editor_.GetTopLine(), y = 0; y < height && line < document.GetLineCount();
         line = document.StepShownLines(line, 1), y += lineHeight) {
        // Images are centred on the row. With a line height of 16 and y at 0, mid is 8 and the
        // fold box reaches from 4 to 12.
        const int mid = y + lineHeight / 2;
        switch (ImageOfLine(line, intervals)) {
        case FoldColumnImage::None: break;
        case FoldColumnImage::FoldHead: {
            const QRect box(x, mid - kFoldBox / 2, kFoldBox - 1, kFoldBox - 1);
            painter.drawRect(box);
            painter.drawLine(box.left() + 2, mid, box.right() - 2, mid);
            // The box already holds a minus; a head line flagged as hidden gets the upright stroke
            // that makes it a plus.
            if (static_cast<size_t>(line) < flags.size() && (flags[line] & LINE_HIDDEN))
                painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
            break;
        }
        // The upright line covers the whole row, so that it joins the lines of the rows above and
        // below.
        case FoldColumnImage::Inner: painter.drawLine(x + 4, y, x + 4, y + lineHeight); break;
        case FoldColumnImage::Last:
            painter.drawLine(x + 4, y, x + 4, mid);
            painter.drawLine(x + 4, mid, x + kFoldBox - 1, mid);
            break;
        case FoldColumnImage::IntervalStart:
            painter.drawLine(x + 4, mid, x + kFoldBox - 1, mid);
            painter.drawLine(x + 4, mid, x + 4, y + lineHeight);
            painter.fillRect(x + 2, mid - 2, 5, 5, colours_.text);
            break;
        }
    }
}

void CSourceEditView::PaintRow(QPainter& painter, int line, int y, int state, QString& display,
                               std::vector<uint8_t>& kinds) {
    // A row is made in three passes: the lexer gives each display character a kind, selection and
    // highlight overwrite kinds, and neighbours of one kind are drawn together. The state passed
    // in is the lexer's at the start of the line, without which a block comment begun further up
    // would not be recognised. The display and kinds buffers belong to paintEvent and are reused
    // from row to row, so nothing in them outlasts the call.
    CSourceDocument& document = GetDocument();
    const int lineHeight = editor_.GetLineHeight();
    const int charWidth = editor_.GetCharWidth();
    const int width = viewport()->width();
    const std::vector<uint8_t>& flags = document.GetLineFlags();
    // A line not flagged as final is drawn as an empty bar in the palette's light colour, without
    // its text. A line the flags do not reach yet is drawn as usual.
    if (line < static_cast<int>(flags.size()) && !(flags[line] & LINE_FINAL)) {
        painter.fillRect(TEXT_AREA_LEFT, y, width - TEXT_AREA_LEFT, lineHeight, palette().color(QPalette::Light));
        return;
    }
    // The lexer runs on the display text and not on the stored line, so that kinds, selection and
    // cells all share the same display columns.
    MakeDisplayText(document.GetLines().GetLineView(line), GetTabSize(), display);
    kinds.assign(static_cast<size_t>(display.size()), TOKEN_PLAIN);
    LexLine(document.GetDocType(), display, state, kinds.data());

    // The selected part as display indexes [start, end).
    int selStart = 0;
    int selEnd = 0;
    const TextRange s = editor_.GetSelection();
    if (editor_.HasSelection() && line >= s.firstLine && line <= s.lastLine) {
        if (s.columnBlock) {
            selStart = editor_.DisplayColumn(s.firstLine, s.firstColumn);
            selEnd = editor_.DisplayColumn(s.lastLine, s.lastColumn);
            // A block dragged down and to the left has its first column right of its last one.
            // Corners at display columns 10 and 4 become the range from 4 up to 10.
            if (selStart > selEnd)
                std::swap(selStart, selEnd);
            // A line shorter than the block is padded with blanks so that the block shows as a
            // full rectangle: 3 characters and an end at 10 give 7 blanks. The kinds grow by the
            // same amount, since the two are indexed together.
            if (display.size() < selEnd) {
                kinds.resize(static_cast<size_t>(selEnd), TOKEN_PLAIN);
                display.append(QString(selEnd - display.size(), QLatin1Char(' ')));
            }
        } else {
            selStart = line == s.firstLine ? editor_.DisplayColumn(line, s.firstColumn) : 0;
            selEnd = line == s.lastLine ? editor_.DisplayColumn(line, s.lastColumn) : static_cast<int>(display.size());
        }
    }
    const bool highlighted = IsHighlightedLine(line);
    for (int k = 0; k < static_cast<int>(kinds.size()); ++k) {
        // Selection wins over the line highlight, and both replace the syntax kind. Without a
        // selection on this line start and end are both 0, so no character passes the first test.
        if (k >= selStart && k < selEnd)
            kinds[k] = TOKEN_SELECTED;
        else if (highlighted)
            kinds[k] = TOKEN_HIGHLIGHTED;
    }

    const int left = editor_.GetLeftColumn();
    // One column more than the visible count, for a character cut by the right edge. If the line
    // ends left of the scrolled view, the loop below draws nothing and the final fill blanks the
    // row.
    const int right = std::min(static_cast<int>(display.size()), left + editor_.GetVisibleColumnCount() + 1);
    const int ascent = QFontMetrics(font_).ascent();
    int x = TEXT_AREA_LEFT;
    for (int k = left; k < right;) {
        int end = k + 1;
        // Extends the run over equal kinds, so that background, pen and glyphs are set once per
        // run and not once per character.
        while (end < right && kinds[end] == kinds[k])
            ++end;
        QColor foreground = colours_.text;
        QColor background = colours_.window;
        switch (static_cast<TokenKind>(kinds[k])) {
        case TOKEN_PLAIN: break;
        case TOKEN_SELECTED:
            foreground = colours_.highlightText;
            background = colours_.highlight;
            break;
        case TOKEN_KEYWORD: foreground = colours_.keyword; break;
        case TOKEN_LINE_COMMENT:
        case TOKEN_BLOCK_COMMENT:
        case TOKEN_CONDITIONAL: foreground = colours_.comment; break;
        case TOKEN_LABEL: foreground = colours_.label; break;
        case TOKEN_CONTINUATION: background = colours_.continuation; break;
        case TOKEN_SINGLE_QUOTED:
        case TOKEN_DOUBLE_QUOTED: foreground = colours_.string; break;
        case TOKEN_HIGHLIGHTED: foreground = colours_.clickable; break;
        }
        const int runWidth = charWidth * (end - k);
        painter.fillRect(x, y, runWidth, lineHeight, background);
        painter.setPen(foreground);
        DrawCells(painter, display, k, end, x, y + ascent);
        x += runWidth;
        k = end;
    }
    // Clears what is left of the row behind the text; together with the run backgrounds the whole
    // row gets painted.
    if (x < width)
        painter.fillRect(x, y, width - x, lineHeight, colours_.window);
}

void CSourceEditView::DrawCells(QPainter& painter, const QString& display, int first, int end, int x, int baseline) {
    // Each character in its own cell, so that the columns hold whatever the
    // font's advances are. Shaping every character at every repaint cost
    // most of a keystroke: the font's own glyphs go out as one run, and only
    // a character the font lacks is drawn as text, for Qt to find a font.
    const int charWidth = editor_.GetCharWidth();
    QList<quint32> glyphs;
    QList<QPointF> positions;
    for (int c = first; c < end; ++c) {
        const QChar ch = display[c];
        // A blank needs no glyph, as PaintRow has already filled the run's background.
        if (ch == QLatin1Char(' '))
            continue;
        // The cell follows from the index alone: with cells 8 wide, the fourth character of a run
        // starts at x + 24, whatever was drawn or skipped before it.
        const int cellX = x + charWidth * (c - first);
        quint32 glyph = 0;
        int count = 1;
        // Glyph index 0 is the font's sign for a missing character, so it goes the slower way
        // through drawText, just like a failed lookup.
        if (ch.isSurrogate() || !rawFont_.isValid() || !rawFont_.glyphIndexesForChars(&ch, 1, &glyph, &count) ||
            glyph == 0) {
            painter.drawText(cellX, baseline, QString(ch));
            continue;
        }
        // Glyphs and positions are matched by index in the run, so both lists must grow together.
        glyphs.append(glyph);
        positions.append(QPointF(cellX, baseline));
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

void CSourceEditView::paintEvent(QPaintEvent*) {
    // The colour options take effect at the next repaint.
    ReadColours();
    QPainter painter(viewport());
    painter.setFont(font_);
    const QRect area = viewport()->rect();
    PaintMargin(painter, area);
    // Set only after the margin is painted, to keep overhanging glyphs of the text out of it.
    painter.setClipRect(QRect(TEXT_AREA_LEFT, 0, area.width() - TEXT_AREA_LEFT, area.height()));

    CSourceDocument& document = GetDocument();
    const int lineHeight = editor_.GetLineHeight();
    const int count = document.GetLineCount();
    int line = editor_.GetTopLine();
    // Has the document prepare the lines before the loop reads their lexer states and flags. A
    // height of 100 and a line height of 16 give 7 lines, the last partly shown; near the end of
    // the document only the remaining lines are asked for.
    document.PrepareLines(line, std::min(area.height() / lineHeight + 1, count - line));
    QString display;
    std::vector<uint8_t> kinds;
    int y = 0;
    for (; y < area.height() && line < count; y += lineHeight) {
        PaintRow(painter, line, y, document.GetLexState(line), display, kinds);
        line = document.StepShownLines(line, 1);
    }
    if (y < area.height())
        painter.fillRect(TEXT_AREA_LEFT, y, area.width() - TEXT_AREA_LEFT, area.height() - y, colours_.window);
    // Recorded as painted, so that UpdateCaret compares with what is on the screen and erases the
    // right place. It is drawn after the rows, which would otherwise cover it.
    caretRect_ = hasFocus_ ? CaretRect() : QRect();
    if (!caretRect_.isEmpty())
        painter.fillRect(caretRect_, colours_.text);
    if (!dropCaret_.isEmpty())
        painter.fillRect(dropCaret_, Qt::gray);
}

// ---- Keyboard ------------------------------------------------------------------

int CSourceEditView::CommandOfKey(int key, Qt::KeyboardModifiers modifiers) {
    // Maps a key to a command id, or to 0 when the key is no command and keyPressEvent should look
    // at it as typing. Alt is tested first: with it only Shift+Alt+T is a command, whatever Ctrl
    // says. In the Ctrl table, keys that do not look at Shift give the same command with and
    // without it.
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    if (alt)
        return shift && key == Qt::Key_T ? CMD_EDIT_TRANSPOSE_LINE : 0;
    if (ctrl) {
        switch (key) {
        case Qt::Key_Home: return shift ? CMD_EXTEND_TEXT_START : CMD_CARET_TEXT_START;
        case Qt::Key_End: return shift ? CMD_EXTEND_TEXT_END : CMD_CARET_TEXT_END;
        case Qt::Key_Right: return shift ? CMD_EXTEND_WORD_RIGHT : CMD_CARET_WORD_RIGHT;
        case Qt::Key_Left: return shift ? CMD_EXTEND_WORD_LEFT : CMD_CARET_WORD_LEFT;
        case Qt::Key_Up: return CMD_SCROLL_LINE_UP;
        case Qt::Key_Down: return CMD_SCROLL_LINE_DOWN;
        case Qt::Key_F8: return shift ? CMD_EDIT_SELECT_COLUMN : 0;
        case Qt::Key_A: return ID_EDIT_SELECT_ALL;
        case Qt::Key_Z: return ID_EDIT_UNDO;
        case Qt::Key_Y: return ID_EDIT_REDO;
        case Qt::Key_X: return ID_EDIT_CUT;
        case Qt::Key_C: return ID_EDIT_COPY;
        case Qt::Key_V: return ID_EDIT_PASTE;
        case Qt::Key_L: return shift ? CMD_EDIT_DELETE_LINE : CMD_EDIT_CUT_LINE;
        case Qt::Key_Delete: return CMD_EDIT_DELETE_WORD_RIGHT;
        case Qt::Key_Backspace: return CMD_EDIT_DELETE_WORD_LEFT;
        case Qt::Key_T: return shift ? CMD_EDIT_TRANSPOSE_WORD : 0;
        case Qt::Key_U: return shift ? CMD_EDIT_UPPERCASE : CMD_EDIT_LOWERCASE;
        default: return 0;
        }
    }
    switch (key) {
    case Qt::Key_Left: return shift ? CMD_EXTEND_LEFT : CMD_CARET_LEFT;
    case Qt::Key_Right: return shift ? CMD_EXTEND_RIGHT : CMD_CARET_RIGHT;
    case Qt::Key_Up: return shift ? CMD_EXTEND_UP : CMD_CARET_UP;
    case Qt::Key_Down: return shift ? CMD_EXTEND_DOWN : CMD_CARET_DOWN;
    case Qt::Key_Home: return shift ? CMD_EXTEND_HOME : CMD_CARET_HOME;
    case Qt::Key_End: return shift ? CMD_EXTEND_END : CMD_CARET_END;
    case Qt::Key_PageUp: return shift ? CMD_EXTEND_PAGE_UP : CMD_CARET_PAGE_UP;
    case Qt::Key_PageDown: return shift ? CMD_EXTEND_PAGE_DOWN : CMD_CARET_PAGE_DOWN;
    case Qt::Key_Insert: return shift ? 0 : CMD_EDIT_TOGGLE_OVERWRITE;
    case Qt::Key_Delete: return shift ? 0 : CMD_EDIT_DELETE_KEY;
    case Qt::Key_Menu: return CMD_EDIT_CONTEXT_MENU;
    default: return 0;
    }
}

// Tries the key as a command, then as a control character, then as text. What fits none of these
// goes to the base class.
void CSourceEditView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (const int id = CommandOfKey(event->key(), modifiers)) {
        OnCommand(id);
        event->accept();
        return;
    }
    char16_t control = 0;
    switch (event->key()) {
    case Qt::Key_Backspace: control = 8; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: control = 9; break;
    case Qt::Key_Return:
    // Enter types a carriage return (13) and Ctrl+Enter a line feed (10), so the editor can tell
    // the two apart.
    case Qt::Key_Enter: control = ctrl ? 10 : 13; break;
    // Escape is taken without any effect, so it does not travel on to a parent.
    case Qt::Key_Escape: event->accept(); return;
    default: break;
    }
    // The control characters set above pass even with Ctrl or Alt down. Any other key with those
    // modifiers, or without text, such as Shift alone, is not typing.
    if (control == 0 && (ctrl || (modifiers & Qt::AltModifier) || event->text().isEmpty())) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The mouse cursor is hidden while typing; mouseMoveEvent shows it again once the mouse is at
    // a new point.
    cursorHidden_ = true;
    viewport()->setCursor(Qt::BlankCursor);
    // Qt reports Shift+Tab as a key of its own, Backtab, so that key stands for Tab with Shift
    // held.
    if (control != 0)
        editor_.TypeChar(control, shift || event->key() == Qt::Key_Backtab);
    else
        editor_.TypeText(event->text(), shift);
    event->accept();
}

// Refusing to move the focus makes Qt deliver Tab and Shift+Tab to keyPressEvent, where they are
// typed.
bool CSourceEditView::focusNextPrevChild(bool) { return false; }

void CSourceEditView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Must be set before UpdateCaret, which shows a caret only while it is true.
    hasFocus_ = true;
    UpdateScrollBars();
    UpdateCaret();
}

void CSourceEditView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    hasFocus_ = false;
    UpdateCaret();
}

// ---- Mouse ---------------------------------------------------------------------

void CSourceEditView::mousePressEvent(QMouseEvent* event) {
    // A press on selected text may begin a drag or be a plain click. It only sets pendingClick_;
    // the next move with the button down starts the drag, and a release without one settles it as
    // a click.
    const QPoint point = event->position().toPoint();
    mouseSelecting_ = false;
    if (event->button() == Qt::RightButton) {
        int line = 0;
        int column = 0;
        editor_.PointToPosition(point, line, column);
        // Inside the selection the right button leaves it alone, so that the menu's commands can
        // act on it. Elsewhere the caret goes to the click first.
        if (editor_.IsInSelection(line, column)) {
            pendingClick_ = true;
        } else {
            editor_.SetCaret(line, column, true);
            editor_.RememberCaretColumn();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (editor_.LeftButtonDown(point, modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier)) {
    case SourceEditor::Click::Pending: pendingClick_ = true; break;
    case SourceEditor::Click::Selecting: mouseSelecting_ = true; break;
    case SourceEditor::Click::Done: break;
    }
}

void CSourceEditView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Move events can arrive without a change of place. Comparing points keeps such an event from
    // bringing back the cursor hidden by typing.
    if (point != lastMousePoint_) {
        lastMousePoint_ = point;
        cursorHidden_ = false;
    }
    if (mouseSelecting_) {
        const QRect inner =
            viewport()->rect().adjusted(kAutoscrollMargin, kAutoscrollMargin, -kAutoscrollMargin, -kAutoscrollMargin);
        if (inner.contains(point)) {
            // Back inside the margin the selection follows the mouse directly again, so the timer
            // has to stop scrolling.
            autoscrollTimer_.stop();
            editor_.MouseSelectTo(point);
        } else {
            Autoscroll(point);
        }
    } else if (pendingClick_ && (event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        // The call returns only when the drag is over. The point of this event is out of date by
        // then, so the cursor is not set from it.
        StartDrag();
        return;
    }
    // The cursor: the margin arrow, the arrow over text that can be dragged,
    // else the I-beam.
    int line = 0;
    int column = 0;
    editor_.PointToPosition(point, line, column);
    Qt::CursorShape shape = Qt::IBeamCursor;
    // The order matters: a cursor hidden by typing stays hidden over margin and selection alike.
    if (cursorHidden_)
        shape = Qt::BlankCursor;
    else if (point.x() < TEXT_AREA_LEFT - 1)
        shape = Qt::ArrowCursor;
    else if (!mouseSelecting_ && editor_.IsInSelection(line, column))
        shape = Qt::ArrowCursor;
    viewport()->setCursor(shape);
}

// Starts or re-times the scrolling while a selection is dragged out of the inner rectangle. It
// does not scroll itself; timerEvent does.
void CSourceEditView::Autoscroll(QPoint point) {
    const QRect inner =
        viewport()->rect().adjusted(kAutoscrollMargin, kAutoscrollMargin, -kAutoscrollMargin, -kAutoscrollMargin);
    const int dx = point.x() < inner.left() ? inner.left() - point.x() : std::max(point.x() - inner.right(), 0);
    const int dy = point.y() < inner.top() ? inner.top() - point.y() : std::max(point.y() - inner.bottom(), 0);
    // The further out the mouse, the shorter the wait: 1 pixel gives 1000 ms, 19 pixels give 100
    // ms. The added 1 rules out a division by zero.
    autoscrollInterval_ = 2000 / (std::max(dx, dy) + 1);
    // A running timer is left alone, since restarting it at each mouse move would put the next
    // step off for as long as the mouse moves. The first step comes after 200 ms, later ones after
    // the computed interval.
    if (!autoscrollTimer_.isActive())
        autoscrollTimer_.start(200, this);
}

void CSourceEditView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != autoscrollTimer_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const QRect inner =
        viewport()->rect().adjusted(kAutoscrollMargin, kAutoscrollMargin, -kAutoscrollMargin, -kAutoscrollMargin);
    // A mouse held still sends no move events, so the position is asked for at each step.
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    const QPoint clamped(std::clamp(cursor.x(), inner.left(), inner.right()),
                         std::clamp(cursor.y(), inner.top(), inner.bottom()));
    const int columns = cursor.x() < inner.left() ? -1 : cursor.x() > inner.right() ? 1 : 0;
    const int lines = cursor.y() < inner.top() ? -1 : cursor.y() > inner.bottom() ? 1 : 0;
    editor_.ScrollBy(lines, columns);
    // Selects after scrolling, so that the selection takes in the line or column just brought into
    // view. The point is held within the inner rectangle and therefore stays on visible text.
    editor_.MouseSelectTo(clamped);
    // Started anew each time to take up the interval that Autoscroll last computed. It goes on
    // until the mouse returns inside or the button is released.
    autoscrollTimer_.start(autoscrollInterval_, this);
}

void CSourceEditView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (mouseSelecting_) {
        mouseSelecting_ = false;
        autoscrollTimer_.stop();
        editor_.RememberCaretColumn();
    }
    // Still pending means that no drag began, as StartDrag clears the flag. The press on the
    // selection was a plain click, so the caret goes there now.
    if (pendingClick_ && event->button() == Qt::LeftButton) {
        pendingClick_ = false;
        int line = 0;
        int column = 0;
        editor_.PointToPosition(point, line, column);
        editor_.SetCaret(line, column, true);
        editor_.RememberCaretColumn();
    }
    if (event->button() == Qt::RightButton) {
        // A right press on the selection that did not become a drag ends here, with the selection
        // kept for the menu.
        pendingClick_ = false;
        ShowContextMenu(point);
    }
}

void CSourceEditView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // Qt sends the second press of a quick pair as a double click. In the fold column it is passed
    // on as a single press, so that fast clicking toggles the fold each time.
    if (point.x() >= FOLD_COLUMN_LEFT && point.x() < TEXT_AREA_LEFT) {
        editor_.LeftButtonDown(point, false, false);  // toggles the fold of a head line
        return;
    }
    editor_.DoubleClick(point);
}

void CSourceEditView::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(viewport()->mapFromGlobal(event->globalPos()));
}

void CSourceEditView::ShowContextMenu(QPoint clientPoint) {
    // The output window's menu goes to a message first; the editor's holds
    // the edit and breakpoint commands. The chosen command goes to this view.
    const bool output = GetDocument().GetDocType() == DOCTYPE_OUTPUT;
    CContextMenu menu(output ? kOutputMenuId : kEditMenuId);
    if (!menu.IsLoaded())
        return;
    if (output)
        menu.SetDefaultItem(ID_GOTO_ERROR_TAG);
    // Done only once the menu is known to exist; a failed load leaves the focus where it was.
    setFocus(Qt::PopupFocusReason);
    const QPoint at = viewport()->mapToGlobal(clientPoint);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

// ---- Drag and drop -------------------------------------------------------------

void CSourceEditView::StartDrag() {
    // Cleared before the drag runs its own event loop, so that no event handled meanwhile takes
    // the press for an unfinished click.
    pendingClick_ = false;
    CSourceDocument& document = GetDocument();
    // Saved now because a drop in this same view selects the inserted text, and the selection no
    // longer tells what was dragged. FinishMove gets this range.
    const TextRange dragged = editor_.GetSelection();
    auto* data = new QMimeData;
    data->setText(editor_.GetSelectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Lets dropEvent, in this or another view of the document, see that the text comes from the
    // document itself.
    document.SetDragSourceView(&editor_);
    droppedHere_ = false;
    // A read-only document cannot give up its text, so only copying is offered.
    const Qt::DropActions allowed = document.IsReadOnly() ? Qt::CopyAction : (Qt::CopyAction | Qt::MoveAction);
    const Qt::DropAction result = drag->exec(allowed, Qt::MoveAction);
    if (result == Qt::MoveAction)
        editor_.FinishMove(dragged);
    // A drag that is cancelled or dropped elsewhere never reaches dropEvent, so the source is
    // cleared here as well.
    document.SetDragSourceView(nullptr);
    droppedHere_ = false;
    editor_.RememberCaretColumn();
}

bool CSourceEditView::AcceptsDrop(const QMimeData* data) const {
    return !GetDocument().IsReadOnly() && data && data->hasText();
}

// Moves the grey caret that shows where the text would go. Over the selection a move shows none; a
// copy does, as it may be dropped there.
void CSourceEditView::ShowDropCaret(QPoint point, Qt::DropAction action) {
    int line = 0;
    int column = 0;
    editor_.PointToPosition(point, line, column);
    // The old place is marked for repaint before its rectangle is lost, and the new one after it
    // is set.
    viewport()->update(dropCaret_);
    dropCaret_ = QRect();
    if (action == Qt::CopyAction || !editor_.IsInSelection(line, column)) {
        const QPoint at = editor_.PositionToPoint(line, column);
        if (at.x() >= TEXT_AREA_LEFT - 1)
            dropCaret_ = QRect(at.x(), at.y(), 2, editor_.GetLineHeight());
    }
    viewport()->update(dropCaret_);
}

void CSourceEditView::dragEnterEvent(QDragEnterEvent* event) {
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    // Kept from the drag events because the button is already up when the drop arrives; dropEvent
    // needs to know whether it was the right one.
    dragButtons_ = event->buttons();
    const Qt::DropAction action = (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    event->setDropAction(action);
    event->accept();
    ShowDropCaret(event->position().toPoint(), action);
}

void CSourceEditView::dragMoveEvent(QDragMoveEvent* event) {
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    dragButtons_ = event->buttons();
    const QPoint point = event->position().toPoint();
    const Qt::DropAction action = (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    // Near an edge the view scrolls towards it.
    const QRect area = viewport()->rect();
    // Scrolls one line or column per event in the outer 8 pixels. On the left the band begins at
    // the text area and includes the margin.
    const int lines = point.y() < kAutoscrollMargin ? -1 : point.y() > area.bottom() - kAutoscrollMargin ? 1 : 0;
    const int columns = point.x() < TEXT_AREA_LEFT + kAutoscrollMargin ? -1
                        : point.x() > area.right() - kAutoscrollMargin ? 1
                                                                       : 0;
    if (lines != 0 || columns != 0)
        editor_.ScrollBy(lines, columns);
    event->setDropAction(action);
    event->accept();
    // After scrolling, so that the caret is placed against the text as it now stands.
    ShowDropCaret(point, action);
}

void CSourceEditView::dragLeaveEvent(QDragLeaveEvent*) {
    viewport()->update(dropCaret_);
    dropCaret_ = QRect();
    UpdateCaret();
}

void CSourceEditView::dropEvent(QDropEvent* event) {
    // The drop caret is removed first, so that it is gone on every way out of this method.
    viewport()->update(dropCaret_);
    dropCaret_ = QRect();
    CSourceDocument& document = GetDocument();
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    Qt::DropAction action = (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    const QPoint point = event->position().toPoint();
    int line = 0;
    int column = 0;
    editor_.PointToPosition(point, line, column);
    // Null when the text comes from outside this document, in which case no place counts as
    // dropping it onto itself.
    DocumentView* source = document.GetDragSourceView();
    if (source && action == Qt::MoveAction && document.IsInRange(source->GetSelection(), line, column)) {
        // Moving text onto itself drops nothing.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    // A drag with the right button asks what to do. This comes after the test above, so a
    // right-button move back onto the dragged text opens no menu.
    if (dragButtons_ & Qt::RightButton)
        action = ChooseDropAction(point, event->possibleActions());
    dragButtons_ = Qt::NoButton;
    if (action == Qt::IgnoreAction) {
        document.SetDragSourceView(nullptr);
        UpdateCaret();
        // Accepting with the ignore action tells the source that nothing was moved, so StartDrag
        // does not call FinishMove.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    QString text = event->mimeData()->text();
    UnifyLineBreaks(text);
    const bool fromHere = source == &editor_;
    // Text from elsewhere first puts the caret at the drop point. For a drag within this view the
    // caret and selection are left for InsertDropped.
    if (!fromHere)
        editor_.SetCaret(line, column, false);
    const TextRange inserted = editor_.InsertDropped(line, column, text);
    editor_.SelectRange(inserted, true, false);
    droppedHere_ = fromHere && action == Qt::MoveAction;
    document.SetDragSourceView(nullptr);
    // This action is what the source's exec returns. In StartDrag a move leads to FinishMove,
    // while a copy leaves the dragged text in place.
    event->setDropAction(action);
    event->accept();
    setFocus();
}

// Shows the drop menu and turns the chosen item into an action. A menu that fails to load and one
// closed without a choice both give the ignore action, which dropEvent treats as a cancelled drop.
Qt::DropAction CSourceEditView::ChooseDropAction(QPoint point, Qt::DropActions allowed) {
    CContextMenu menu(kDropMenuId);
    if (!menu.IsLoaded())
        return Qt::IgnoreAction;
    // Only what the source permits stays on the menu: a drag from a read-only document allows
    // copying alone, so the move item goes.
    if (!(allowed & Qt::MoveAction))
        menu.DeleteItem(ID_DROP_MOVE_HERE);
    if (!(allowed & Qt::CopyAction))
        menu.DeleteItem(ID_DROP_COPY_HERE);
    // The choices are always there, whatever the command route says.
    for (QAction* item : menu.GetMenu()->actions())
        CommandManager::SetFixedState(item);
    const QPoint at = viewport()->mapToGlobal(point);
    // TPM_RETURNCMD makes the menu hand back the chosen id, so that it can be turned into an
    // action here.
    switch (menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this)) {
    case ID_DROP_MOVE_HERE: return Qt::MoveAction;
    case ID_DROP_COPY_HERE: return Qt::CopyAction;
    default: return Qt::IgnoreAction;
    }
}
