/*
 * Draws document type icons in code and puts them on a view and its surrounding window.
 * DocumentTypeIcon looks the id up in a small table and hands the entry to DrawnPage, which paints
 * the same shape at two sizes into one icon. ShowIconInFrame then sets an icon on the view first
 * and on the enclosing window if there is one.
 */
#include "editors/views/ViewFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

struct TypePicture {
    int iconId;
    QColor band;
    QChar mark;
};

// A page with a folded corner, a band of the type's colour and its mark.
QIcon DrawnPage(const TypePicture& type) {
    QIcon icon;
    // All measures are fractions of the size, so both pictures share one shape: at 16 the fold is
    // 4.8 wide and the pen 1, at 32 they are 9.6 and 2.
    for (int size : {16, 32}) {
        QPixmap picture(size, size);
        // A new pixmap holds undefined pixels, so it must be cleared before the page is drawn over
        // part of it.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal fold = size * 0.3;
        const QRectF page(size * 0.12, 0.5, size * 0.76, size - 1.0);
        QPainterPath outline;
        outline.moveTo(page.topLeft());
        outline.lineTo(page.right() - fold, page.top());
        outline.lineTo(page.right(), page.top() + fold);
        outline.lineTo(page.bottomRight());
        outline.lineTo(page.bottomLeft());
        outline.closeSubpath();
        painter.setPen(QPen(QColor(0x60, 0x60, 0x60), size / 16.0));
        painter.setBrush(Qt::white);
        painter.drawPath(outline);
        // A null mark leaves the page plain, and the type's band colour is then not used.
        if (!type.mark.isNull()) {
            const QRectF band(page.left(), size * 0.45, page.width(), size * 0.45);
            painter.fillRect(band, type.band);
            QFont font = painter.font();
            font.setBold(true);
            // The letter is as high as the band: 7 pixels at size 16 (7.2 cut down) and 14 at size
            // 32.
            font.setPixelSize(qMax(6, static_cast<int>(band.height())));
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(band, Qt::AlignCenter, QString(type.mark));
        }
        // The painter lets go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace

// Drawn on each call: a picture kept in a static would outlive the
// application, which the toolkit does not allow.
QIcon DocumentTypeIcon(int iconId) {
    static const TypePicture kTypes[] = {
        {129, QColor(0x1F, 0x4E, 0x9A), QLatin1Char('V')}, {154, QColor(0x1F, 0x4E, 0x9A), QLatin1Char('H')},
        {155, QColor(0x55, 0x57, 0x53), QLatin1Char('>')}, {284, QColor(0x75, 0x50, 0x7B), QLatin1Char('F')},
        {285, QColor(0x2E, 0x7D, 0x32), QLatin1Char('C')},
    };
    // An id that matches no entry keeps this null mark, which DrawnPage turns into a plain page.
    TypePicture type{iconId, QColor(), QChar()};
    for (const TypePicture& known : kTypes)
        if (known.iconId == iconId)
            type = known;
    return DrawnPage(type);
}

void ShowIconInFrame(QWidget* view, const QIcon& icon) {
    view->setWindowIcon(icon);
    if (QMdiSubWindow* frame = FrameOfView(view))
        frame->setWindowIcon(icon);
}
