/*
 * Paints a table document into a scroll area's viewport and keeps the scroll bars, cursor, hot
 * header and font in step with it. The top row, horizontal offset, widths and current cell live in
 * state_: painting reads them, and the scroll, wheel and mouse handlers change them and then ask
 * for a repaint. DrawHeader and DrawRow take a scale, so the same code draws on the screen at 1
 * and on paper at a larger one. Document changes come in through OnUpdate, which hands them to the
 * state before the repaint and leaves the scroll bars to a later turn of the event loop. The cell
 * editor is a child of the viewport, so an open edit is dropped before the view scrolls or
 * resizes.
 */
#include "editors/views/TableView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "editors/EditorOptions.h"
#include "editors/TableDocument.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/ViewFrame.h"
#include "platform/Messages.h"
#include "platform/views/PopupWnd.h"

namespace {

// TrimTextToWidth both measures and appends this text, so a longer mark also leaves less room for
// the words.
constexpr QLatin1String kEllipsis("...");

// The pictures are drawn on a square of 16 units, the image's size on the
// screen; on paper the square takes the printer's scale.
void BeginImage(QPainter& painter, const QRect& target) {
    // The save stays open on return: each painter of an image must end with restore(), or the
    // scaling leaks into whatever is drawn next. A target 64 pixels wide gives a scale of 4, so a
    // point at 8 lands 32 pixels from the left edge.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(qreal(target.width()) / TableViewState::kImageSize,
                  qreal(target.height()) / TableViewState::kImageSize);
}

// A check box: a framed square, with a tick when checked, greyed for state 2.
void PaintCheckImage(QPainter& painter, const QRect& target, int state) {
    BeginImage(painter, target);
    const QColor frame = state == 2 ? QColor(128, 128, 128) : QColor(64, 64, 64);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(state == 2 ? QColor(224, 224, 224) : QColor(Qt::white));
    // The half units keep the frame sharp under antialiasing: a pen one unit wide centred on 1.5
    // covers exactly the unit from 1 to 2, and the far edge at 13.5 covers 13 to 14.
    painter.drawRect(QRectF(1.5, 1.5, 12, 12));
    if (state != 0) {
        QPen tick(state == 2 ? QColor(128, 128, 128) : QColor(0, 0, 0), 2);
        tick.setCapStyle(Qt::RoundCap);
        painter.setPen(tick);
        painter.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(6.5, 10.5), QPointF(11, 4.5)}));
    }
    painter.restore();
}

// Header icons: an arrow down (sorted ascending), up (descending), a funnel.
void PaintHeaderIcon(QPainter& painter, const QRect& target, int index) {
    BeginImage(painter, target);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(48, 48, 48));
    switch (index) {
    case 0: painter.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 12)})); break;
    case 1: painter.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(13, 11), QPointF(8, 4)})); break;
    // An index other than 0 or 1 draws the funnel, so a new icon needs its own case as well as an
    // entry in TableHeaderIcon.
    default:
        painter.drawPolygon(QPolygonF(
            {QPointF(2, 3), QPointF(14, 3), QPointF(9.5, 8.5), QPointF(9.5, 13), QPointF(6.5, 14), QPointF(6.5, 8.5)}));
        break;
    }
    painter.restore();
}

QPixmap ScreenImage(void (*paint)(QPainter&, const QRect&, int), int index) {
    QPixmap pixmap(TableViewState::kImageSize, TableViewState::kImageSize);
    // A new pixmap has undefined contents, and the pictures leave parts of the square unpainted,
    // so it is cleared to transparent first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, pixmap.rect(), index);
    return pixmap;
}

// A picture of the table at a scale: the screen's cached image, or on paper
// the picture drawn at the printer's size.
void DrawTableImage(QPainter& painter, QPoint at, int scale, void (*paint)(QPainter&, const QRect&, int),
                    const QPixmap& screen, int index) {
    // The caller names the same picture twice, as a cached pixmap and as a painter with its index.
    // The two must agree, or paper and screen will differ.
    if (scale == 1)
        painter.drawPixmap(at, screen);
    else
        paint(painter, QRect(at, QSize(TableViewState::kImageSize, TableViewState::kImageSize) * scale), index);
}

// Nothing clips the text at its rectangle, so it stays inside a cell only because TrimTextToWidth
// has shortened it first. Single line turns line breaks in a cell's text into spaces.
constexpr int kTextFlags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextDontClip;

}  // namespace

Qt::Alignment TableTextAlignment(uint32_t flags) {
    const uint32_t bits = flags & (CColumn::RIGHT | CColumn::CENTER);
    if (bits == CColumn::RIGHT)
        return Qt::AlignRight;
    if (bits == CColumn::CENTER)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// The pixmaps are made on the first call and not at program start, because a QPixmap needs the
// application object to exist. The order in the array is the check state, and a state outside 0 to
// 2 is clamped to the nearest picture.
const QPixmap& TableCheckImage(int state) {
    static const QPixmap images[] = {ScreenImage(PaintCheckImage, 0), ScreenImage(PaintCheckImage, 1),
                                     ScreenImage(PaintCheckImage, 2)};
    return images[std::clamp(state, 0, 2)];
}

// The positions in the array must match the cases of PaintHeaderIcon and the indexes DrawHeader
// collects: 0 ascending, 1 descending, 2 filtered.
const QPixmap& TableHeaderIcon(int index) {
    static const QPixmap icons[] = {ScreenImage(PaintHeaderIcon, 0), ScreenImage(PaintHeaderIcon, 1),
                                    ScreenImage(PaintHeaderIcon, 2)};
    return icons[std::clamp(index, 0, 2)];
}

CTableView::CTableView(CTableDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document), state_(document) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and UpdateCursor could not
    // follow the mouse to set the cursor shape and the hot header.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The right button is the view's own: its menus open when it goes up,
    // and the press asks no window around the view for a menu of its own.
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    // Both bars share one handler, which reads both values. The signal also comes when
    // UpdateScrollBars sets a value itself; updatingScrollBars_ tells the two apart.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnScrollBarMoved(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnScrollBarMoved(); });
    // The in-place editor, shown only while a cell is edited.
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(false);
    editor_->hide();
    editor_->installEventFilter(this);
    // The font comes before the scroll bars because it sets the row height, on which the number of
    // rows that fit depends.
    CreateViewFont();
    document_.AddView(this);
    UpdateScrollBars();
}

CTableView::~CTableView() {
    // The editor belongs to the viewport and is destroyed only after this body, in the base class.
    // The filter comes off here so that its last events do not reach a view that is already partly
    // gone.
    editor_->removeEventFilter(this);
    document_.RemoveView(this);
}

// Runs from the constructor and again on HINT_FONT. The row height is the font's height plus 4, so
// a font 17 pixels high gives rows of 21. Both limits of 1 keep the values positive, as
// setPixelSize requires and as the row loop in paintEvent needs to advance.
void CTableView::CreateViewFont() {
    const EditorOptions options = GetEditorOptions();
    // The option's size is the cell height of the font, in pixels, as in
    // the source view.
    font_ = QFont(options.fontFace);
    font_.setPixelSize(std::max(options.fontSize, 1));
    font_.setWeight(QFont::Medium);
    const QFontMetrics metrics(font_);
    state_.SetRowHeight(std::max(metrics.height(), 1) + 4);
    viewport()->update();
}

void CTableView::OnTitleChanged() { ShowTitleInFrame(this, document_.GetTitle()); }

// An open edit is dropped as soon as a different cell is asked for, even if the state then refuses
// that cell. Asking for the cell that is already current leaves the edit open and repaints
// nothing.
bool CTableView::SetCurrentCell(int row, int column) {
    const int oldRow = state_.GetCurrentRow();
    const int oldColumn = state_.GetCurrentColumn();
    if (oldRow != row || oldColumn != column)
        EndCellEdit(false);
    if (!state_.SetCurrentCell(row, column))
        return false;
    if (oldRow != row || oldColumn != column)
        viewport()->update();
    return true;
}

void CTableView::GetCurrentCell(int& row, int& column) const {
    row = state_.GetCurrentRow();
    column = state_.GetCurrentColumn();
}

void CTableView::GetScrollPosition(int& topRow, int& offset) const {
    topRow = state_.GetTopRow();
    offset = state_.GetHorizontalOffset();
}

void CTableView::ScrollToPosition(int topRow, int offset) {
    EndCellEdit(false);
    const int oldTop = state_.GetTopRow();
    const int oldOffset = state_.GetHorizontalOffset();
    state_.ScrollToPosition(topRow, offset);
    // The comparison is with where the state ended up, not with the arguments, so a request that
    // moves nothing costs no repaint.
    if (state_.GetTopRow() == oldTop && state_.GetHorizontalOffset() == oldOffset)
        return;
    UpdateScrollBars();
    viewport()->update();
}

int CTableView::HitTest(QPoint point, int& row, int& column) const {
    return state_.HitTest(point.x(), point.y(), row, column);
}

// Returns the text unchanged if it fits, and an empty string if the ellipsis alone would fill the
// width. TRIMLEFT keeps the end of the text, TRIMCENTER its middle with an ellipsis on both sides;
// neither bit, or both, keeps the start. With 7 pixels for every character and a width of 100, a
// text of 40 characters leaves 79 pixels of room: the count halves from 40 to 20, then steps down
// to 11 (77 pixels), and the result takes 98.
QString CTableView::TrimTextToWidth(const QFontMetrics& metrics, const QString& text, int width, uint32_t mode) {
    mode &= CColumn::TRIMLEFT | CColumn::TRIMCENTER;
    const qsizetype length = text.size();
    // A text far longer than any width is measured by the part that can show.
    const bool huge = length > 4 * static_cast<qsizetype>(std::max(width, 0)) + 16;
    if (!huge && metrics.horizontalAdvance(text) <= width)
        return text;
    const bool left = mode == CColumn::TRIMLEFT;
    const bool centre = mode == CColumn::TRIMCENTER;
    const int ellipsis = metrics.horizontalAdvance(kEllipsis) * (centre ? 2 : 1);
    if (ellipsis >= width)
        return QString();
    const int room = width - ellipsis;
    auto part = [&](qsizetype n) {
        if (left)
            return text.right(n);
        if (centre)
            return text.mid((length - n) / 2, n);
        return text.left(n);
    };
    // Halve the count until half of it fits, then count down to the first
    // count that fits.
    qsizetype n = huge ? 4 * static_cast<qsizetype>(width) + 16 : length;
    // The test looks at half the count, so the loop stops while n itself may still be too wide.
    // The second loop then removes single characters, which finds the longest fit without
    // measuring every length from the top.
    while (n > 0 && metrics.horizontalAdvance(part(n / 2)) >= room)
        n /= 2;
    while (n > 0 && metrics.horizontalAdvance(part(n)) > room)
        --n;
    if (left)
        return kEllipsis + part(n);
    if (centre)
        return kEllipsis + part(n) + kEllipsis;
    return part(n) + kEllipsis;
}

// Draws columns from x on until one starts beyond the band's right edge; columns of width 0 are
// passed over. The caller sets the painter's font beforehand, since the name is measured with it.
// With printing_ set, the widths are asked for without the view's own adjustments.
void CTableView::DrawHeader(QPainter& painter, const QRect& band, int firstColumn, int lastColumn, int x, int scale) {
    const QPalette& colours = palette();
    const QFontMetrics metrics(painter.font());
    for (int column = firstColumn; column <= lastColumn && x <= band.right(); ++column) {
        const int width = state_.GetColumnDisplayWidth(column, !printing_) * scale;
        if (width == 0)
            continue;
        const bool pressed = column == state_.GetPressedHeaderColumn();
        QStyleOptionHeader item;
        item.initFrom(this);
        item.rect = QRect(x, band.top(), width, band.height());
        item.state =
            QStyle::State_Enabled | QStyle::State_Horizontal | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
        if (column == state_.GetHotHeaderColumn())
            item.state |= QStyle::State_MouseOver;
        item.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_HeaderSection, &item, &painter, this);

        QRect content =
            item.rect.adjusted(TableViewState::kCellMargin * scale, 0, -TableViewState::kCellMargin * scale, 0);
        // The icons and the name move by one scaled pixel while the button is down, to match its
        // sunken frame.
        if (pressed)
            content.translate(scale, scale);
        const uint32_t sortState = state_.GetColumnAttrs(column).state;
        QList<int> icons;
        // Ascending wins if both sort bits are set, so a column shows at most one arrow, followed
        // by the funnel if it is filtered.
        if (sortState & CColumnAttrs::SORTED_ASCENDING)
            icons.append(0);
        else if (sortState & CColumnAttrs::SORTED_DESCENDING)
            icons.append(1);
        if (sortState & CColumnAttrs::FILTER_ON)
            icons.append(2);
        const uint32_t flags = document_.GetColumnFlags(column);
        const QString fullName = document_.GetColumnNameText(column);
        // The name comes first: the icons stand before it while at least its
        // first letter shows beside them; a column too narrow for both shows
        // its name.
        const int iconWidth = state_.GetHeaderIconWidth() * scale;
        const int iconsWidth = iconWidth * int(icons.size());
        const int leastName = fullName.isEmpty() ? 0 : metrics.horizontalAdvance(fullName.left(1) + kEllipsis);
        // A name narrower than its first letter with an ellipsis counts with its own width. For
        // instance, two icons of 18 pixels and a least name of 15 need 51 pixels of content; at 50
        // both icons are left out and the name gets all 50.
        if (!icons.isEmpty() &&
            iconsWidth + std::min(leastName, metrics.horizontalAdvance(fullName)) <= content.width()) {
            const int iconTop = content.top() + (content.height() - TableViewState::kImageSize * scale) / 2;
            for (const int index : icons) {
                DrawTableImage(painter, QPoint(content.left(), iconTop), scale, PaintHeaderIcon, TableHeaderIcon(index),
                               index);
                content.setLeft(content.left() + iconWidth);
            }
        }
        const QString name = TrimTextToWidth(metrics, fullName, content.width(), flags);
        painter.setPen(colours.color(QPalette::ButtonText));
        painter.drawText(content, kTextFlags | TableTextAlignment(flags), name);
        x += width;
    }
}

// With a range selection the state decides. Otherwise the cell counts as selected if walking up
// its joined rows ends at the current cell: with row 5 current and rows 6 and 7 joined upwards,
// row 7 leads to 6 and then 5. With no current cell the answer is false.
bool CTableView::IsSelectedCell(int row, int column) const {
    if (state_.HasRangeSelection())
        return state_.IsCellSelected(row, column);
    const int currentRow = state_.GetCurrentRow();
    if (column != state_.GetCurrentColumn() || currentRow < 0 || row < currentRow)
        return false;
    // A cell joined upwards to the current cell is part of it.
    while (row > currentRow && document_.IsUnionUp(row, column))
        --row;
    return row == currentRow;
}

// Draws dotted lines, one scaled pixel on and one off. There is no pen, because an outline would
// make each dot larger than its rectangle. The min() calls cut the last dot at the cell's edge.
void CTableView::DrawGrid(QPainter& painter, const QRect& cell, bool left, bool bottom, int scale) const {
    QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    const int step = 2 * scale;
    if (left) {
        for (int y = cell.top(); y <= cell.bottom(); y += step)
            painter.drawRect(cell.left(), y, scale, std::min(scale, cell.bottom() - y + 1));
    }
    if (bottom) {
        // The dots keep their place in the table while it scrolls.
        const int phase = (state_.GetHorizontalOffset() + cell.left()) % step;
        for (int x = cell.left() + (phase == 0 ? 0 : step - phase); x <= cell.right(); x += step)
            painter.drawRect(x, cell.bottom() - scale + 1, std::min(scale, cell.right() - x + 1), scale);
    }
    painter.restore();
}

// Paints each cell in layers: background, highlight, check box, text, and the grid last so that no
// fill covers it. The painter's font must be set by the caller.
void CTableView::DrawRow(int row, QPainter& painter, const QRect& band, int firstColumn, int lastColumn, int x,
                         int scale, bool withSelection) {
    const QPalette& colours = palette();
    const QFontMetrics metrics(painter.font());
    const int margin = TableViewState::kCellMargin * scale;
    for (int column = firstColumn; column <= lastColumn && x <= band.right(); ++column) {
        const int columnWidth = state_.GetColumnDisplayWidth(column, !printing_) * scale;
        const int width = state_.GetCellWidth(row, column, !printing_) * scale;
        // A merged cell can be wider than its column, so a cell is skipped by its own width while
        // x moves on by the column's. A main cell that starts left of the window is therefore
        // still drawn if it reaches into it.
        if (width == 0 || x + width <= band.left()) {
            x += columnWidth;
            continue;
        }
        const bool selected = withSelection && IsSelectedCell(row, column);
        const uint32_t flags = document_.GetCellFlags(row, column);
        const bool joinsDown = flags & CCell::UNION_DOWN;
        const QRect cell = QRect(x, band.top(), width, band.height()).intersected(band);
        painter.fillRect(cell, colours.color(QPalette::Base));
        const int inset = TableViewState::kCellInset * scale;
        QRect inner = QRect(x, band.top(), width, band.height()).adjusted(inset, 0, -inset, 0);
        // The bottom pixel is kept free of highlight for the grid line. A cell joined to the one
        // below has no such line, so the highlight runs on without a gap.
        if (!joinsDown)
            inner.setBottom(inner.bottom() - 1);
        if (selected)
            painter.fillRect(inner.intersected(band), colours.color(QPalette::Highlight));

        int left = inner.left() + margin;
        const int check = document_.GetCellCheck(row, column);
        if (check < CCell::NO_CHECK_BOX) {
            DrawTableImage(painter, QPoint(left, inner.top()), scale, PaintCheckImage, TableCheckImage(check), check);
            left += state_.GetCheckBoxWidth() * scale;
        }
        // What remains for the text after the check box and margins, possibly less than nothing in
        // a narrow column. Trimming then gives an empty string, and the rectangle below is held at
        // width 0.
        const int room = inner.right() + 1 - margin - left;
        const uint32_t columnFlags = document_.GetColumnFlags(column);
        const QString text = TrimTextToWidth(metrics, document_.GetCellText(row, column), room, columnFlags);
        painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(QRect(left, inner.top(), std::max(room, 0), inner.height()),
                         kTextFlags | TableTextAlignment(columnFlags), text);
        if (state_.GetShowGrid())
            DrawGrid(painter, QRect(x, band.top(), width, band.height()), column != 0, !joinsDown, scale);
        x += columnWidth;
    }
}

void CTableView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font_);
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int rowHeight = state_.GetRowHeight();
    const int lastColumn = document_.GetColumnCount() - 1;
    const int x = -state_.GetHorizontalOffset();
    const QRect dirty = event->rect();

    QRect band(0, 0, width, rowHeight);
    if (band.intersects(dirty)) {
        painter.fillRect(band, palette().color(QPalette::Button));
        DrawHeader(painter, band, 0, lastColumn, x, 1);
    }
    const int rows = document_.GetRowCount();
    int row = state_.GetTopRow();
    // Rows start one row height down, under the header. With rows of 20 in a viewport of 90 the
    // bands begin at 20, 40, 60 and 80, the last one cut off by the window.
    for (int top = rowHeight; top < height; top += rowHeight) {
        band = QRect(0, top, width, rowHeight);
        const bool shown = row >= 0 && row < rows && state_.GetDisplayedRowCount() > 0;
        if (band.intersects(dirty)) {
            if (shown)
                DrawRow(row, painter, band, 0, lastColumn, x, 1, true);
            else
                painter.fillRect(band, palette().color(QPalette::Base));
        }
        // The row advances even when its band needs no repaint, since the bands below depend on
        // it. Once a band has no row, the rest are blank too, because row no longer changes.
        if (shown)
            row = state_.NextDisplayRow(row, 1);
    }
}

void CTableView::resizeEvent(QResizeEvent* event) {
    EndCellEdit(false);
    QAbstractScrollArea::resizeEvent(event);
    state_.SetClientSize(viewport()->width(), viewport()->height());
    UpdateScrollBars();
}

// The vertical bar counts displayed rows and the horizontal one pixels. With 100 displayed rows
// and 20 visible, the range is 0 to 80 and a page is 19 rows, so one row stays in sight from page
// to page.
void CTableView::UpdateScrollBars() {
    // A direct call also settles a scheduled update: the timer finds the flag cleared and does
    // nothing.
    scrollBarUpdatePending_ = false;
    // Setting a range or value can emit valueChanged. While this is set OnScrollBarMoved ignores
    // the signal, which would otherwise drop an open edit merely because the bars follow the
    // state.
    updatingScrollBars_ = true;
    state_.SetClientSize(viewport()->width(), viewport()->height());
    const int displayed = state_.GetDisplayedRowCount();
    const int visible = state_.GetVisibleRowCount();
    // Everything fits: back to the first row and the left edge.
    if (visible >= displayed && state_.GetTopPosition() != 0)
        state_.ScrollToPosition(state_.GetRowAtPosition(0), state_.GetHorizontalOffset());
    if (state_.GetTotalWidth() <= state_.GetClientWidth() && state_.GetHorizontalOffset() != 0)
        state_.ScrollToPosition(state_.GetTopRow(), 0);
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max(displayed - visible, 0));
    vertical->setPageStep(std::max(visible - 1, 1));
    vertical->setValue(state_.GetTopPosition());
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(state_.GetTotalWidth() - state_.GetClientWidth(), 0));
    horizontal->setPageStep(std::max(state_.GetClientWidth() - 1, 1));
    horizontal->setValue(state_.GetHorizontalOffset());
    updatingScrollBars_ = false;
    viewport()->update();
}

void CTableView::ScheduleScrollBarUpdate() {
    if (scrollBarUpdatePending_)
        return;
    scrollBarUpdatePending_ = true;
    // The view is the timer's context object, so the call is cancelled if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (scrollBarUpdatePending_)
            UpdateScrollBars();
    });
}

void CTableView::OnScrollBarMoved() {
    if (updatingScrollBars_)
        return;
    EndCellEdit(false);
    const int position = verticalScrollBar()->value();
    // The bar gives a position among the displayed rows, which must be turned into a row of the
    // document. If no row stands there, the top row stays and only the horizontal offset is taken
    // over.
    const int row = state_.GetRowAtPosition(position);
    state_.ScrollToPosition(row < 0 ? state_.GetTopRow() : row, horizontalScrollBar()->value());
    viewport()->update();
}

void CTableView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // The view draws from its own top row and offset (OnScrollBarMoved).
}

void CTableView::wheelEvent(QWheelEvent* event) {
    EndCellEdit(false);
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // One notch is 120, so at 3 lines per notch a turn of 120 gives -3, three rows up. Integer
    // division makes 30 come out as 0, and the event is then left to the parent widget.
    const int steps = -delta * QApplication::wheelScrollLines() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    if (verticalScrollBar()->maximum() > 0) {
        // Down to the row that shows the last page full, as the scroll bar.
        const int target = std::clamp(state_.GetTopPosition() + steps, 0, verticalScrollBar()->maximum());
        ScrollToPosition(state_.GetRowAtPosition(target), state_.GetHorizontalOffset());
    } else if (horizontalScrollBar()->maximum() > 0) {
        ScrollToPosition(state_.GetTopRow(), state_.GetHorizontalOffset() + steps);
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void CTableView::SetHotHeader(int column) {
    if (state_.SetHotHeaderColumn(column))
        viewport()->update(QRect(0, 0, viewport()->width(), state_.GetRowHeight()));
}

void CTableView::UpdateCursor(QPoint point) {
    int row = -1;
    int column = -1;
    const int hit = HitTest(point, row, column);
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The hit is tested before the flags in both conditions, so the document is only asked about a
    // column that was really found under the mouse.
    if (hit == HIT_CELL && (document_.GetColumnFlags(column) & CColumn::EDITOR))
        shape = Qt::IBeamCursor;
    else if (hit == HIT_COLUMN_EDGE &&
             (document_.GetColumnFlags(column) & (CColumn::RESIZEBLE | CColumn::SINGLERESIZE)))
        shape = Qt::SplitHCursor;
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
    // While a header button is held down, the hot column stays as it was.
    if (state_.GetPressedHeaderColumn() < 0)
        SetHotHeader(hit == HIT_HEADER ? column : -1);
}

void CTableView::mouseMoveEvent(QMouseEvent* event) {
    QAbstractScrollArea::mouseMoveEvent(event);
    if (resizedColumn_ >= 0) {
        // The dragged edge follows the mouse.
        const int left = state_.GetColumnLeft(resizedColumn_) - state_.GetHorizontalOffset();
        SetViewColumnWidth(resizedColumn_, event->position().toPoint().x() - left);
        return;
    }
    UpdateCursor(event->position().toPoint());
}

bool CTableView::viewportEvent(QEvent* event) {
    // The viewport is a widget of its own, and its Leave event arrives here and not in the area's
    // leaveEvent. Without this the last header under the mouse would stay lit.
    if (event->type() == QEvent::Leave) {
        SetHotHeader(-1);
        if (state_.SetPressedHeaderColumn(-1))
            viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CTableView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    UpdateScrollBars();
    // A change of the file noticed while the table was in the background
    // is checked now, over this view.
    PostToMainFrame(WM_FILE_CHANGED, reinterpret_cast<qintptr>(static_cast<CSimpleDocument*>(&document_)), 1);
}

void CTableView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // A click waiting out the double-click time must not open the editor once the focus has gone.
    // An edit already open is left alone, as HasKeyboardFocus counts it as the view's own focus.
    editTimer_.stop();
    SetHotHeader(-1);
    if (state_.SetPressedHeaderColumn(-1))
        viewport()->update();
}

// A hint that differs from the kind of the document's last change, such as a font hint, leaves the
// edit and the state's layout alone. For a real change the edit ends first, while state_ still
// describes the table the editor was opened on.
void CTableView::OnUpdate(int hint) {
    const int kind = document_.GetLastChange().kind;
    // Rows and columns that come or go end an edit.
    if (hint == kind && kind != TABLE_CELLS_CHANGED && kind != TABLE_COLUMN_WIDTH)
        EndCellEdit(false);
    // An emptied table has lost the column being dragged, and mouseMoveEvent would go on resizing
    // it by its old number.
    if (hint == kind && kind == TABLE_EMPTIED)
        resizedColumn_ = -1;
    if (hint == kind)
        state_.OnDocumentChanged(hint);
    if (hint == HINT_FONT)
        CreateViewFont();
    viewport()->update();
    ScheduleScrollBarUpdate();
}

CVelixTableView::CVelixTableView(CVelixTableDoc& document, QWidget* parent) : CTableView(document, parent) {}
