/*
 * Sizes, places and draws a popup made of two nested windows: the outer one paints the shadow
 * colour over its whole area, and the inner one covers all but a strip at the right and the bottom
 * with the text. ShowText measures the text, builds the inner window anew and gives it the focus,
 * so keys and clicks arrive there and are passed on to the outer window's ClosePopup. The focus
 * goes back in closeEvent, which every close passes through.
 */
#include "platform/views/PopupWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegion>

#include "platform/Commands.h"
#include "platform/Resources.h"

namespace {

const int kPopupMenu = 260;

// Measuring in ShowText and drawing in the text window both take their flags from here; if tabs or
// breaks were treated differently in the two, the text would no longer fit its window.
int TextFlags(bool wordBreak) {
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | (wordBreak ? Qt::TextWordWrap : 0);
}

// The shadow's pixels: every second pixel, alternating from row to row, of
// the strips along the right and the bottom edge, starting at the
// bottom-right pixel.
QRegion ShadowPixels(const QSize& size, int strip) {
    QRegion pixels;
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    for (int y = 0; y <= bottom; ++y) {
        const bool inBottomStrip = y > bottom - strip;
        // Rows above the bottom strip only contribute their last pixels: with right = 99 and strip
        // = 7 they start at x = 93, while rows of the bottom strip start at 0.
        const int from = inBottomStrip ? 0 : std::max(0, right - strip + 1);
        for (int x = from; x <= right; ++x) {
            // Counting from the bottom-right corner keeps that pixel set whatever the size; its
            // left and upper neighbours have an odd sum and stay out.
            if ((right - x + bottom - y) % 2 == 0)
                pixels += QRect(x, y, 1, 1);
        }
    }
    return pixels;
}

}  // namespace

CPopupChildWnd::CPopupChildWnd(CPopupWnd* shadow) : QWidget(shadow), shadow_(shadow) {
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);  // the right-button release opens it
}

bool CPopupChildWnd::CreateText(QWidget* owner, int x, int y, int width, int height, const QString& text,
                                CPopupWnd* shadow) {
    Q_UNUSED(owner);
    text_ = text;
    shadow_ = shadow;
    setGeometry(x, y, width, height);
    show();
    return true;
}

void CPopupChildWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(CPopupWnd::TextFont());
    painter.drawText(rect().adjusted(CPopupWnd::kMargin, CPopupWnd::kMargin, 0, 0), TextFlags(false), text_);
}

void CPopupChildWnd::keyPressEvent(QKeyEvent*) {
    // Any key ends the popup; navigation keys as well as the others.
    shadow_->ClosePopup();
}

// Only the left button closes on the press. The right button has to leave the popup open, because
// its release brings up the menu.
void CPopupChildWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        shadow_->ClosePopup();
}

void CPopupChildWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return;
    const QList<MenuNode> menu = LoadMenuResource(kPopupMenu);
    if (menu.isEmpty())
        return;
    QMenu popup(this);
    // Only the first menu of the resource is used. Each action carries its command id as data,
    // which is how the choice is recognised below.
    for (const MenuNode& item : menu.first().items)
        popup.addAction(item.text)->setData(item.id);
    const QAction* chosen = popup.exec(event->globalPosition().toPoint());
    // The result is null when the menu is dismissed without a choice. Copying takes the whole text
    // and does not close the popup.
    if (chosen && chosen->data().toInt() == ID_EDIT_COPY)
        QApplication::clipboard()->setText(text_);
}

CPopupWnd::CPopupWnd() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
    // The caller owns the object, so closing may only hide it; deleting it on close would leave
    // the caller with a dangling pointer.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CPopupWnd::~CPopupWnd() = default;

QFont CPopupWnd::TextFont() {
    QFont font(QStringLiteral("Courier New"), kFontPoints);
    font.setStyleHint(QFont::TypeWriter);
    font.setWeight(QFont::Normal);
    return font;
}

bool CPopupWnd::ShowText(QWidget* owner, int x, int y, const QString& text) {
    if (!owner)
        return false;
    // Taken before the popup is shown and focused, since afterwards the popup's own window would
    // be found here.
    previousFocus_ = QApplication::focusWidget();
    const QFontMetrics metrics(TextFont());
    // The huge rectangle leaves the text practically unbounded, so its own line breaks alone
    // decide the size.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 0x7FFF, 0x7FFF), TextFlags(wordBreak_), text);
    const int width = bounds.width() + 2 * kMargin;
    const int height = bounds.height() + 2 * kMargin;

    // Inside the owner's window, shadow included, never at negative points.
    const QWidget* window = owner->window();
    const QPoint windowEnd = window->mapToGlobal(QPoint(window->width(), window->height()));
    // With the window ending at 1000 and a width of 210, an x of 900 would reach 1115, so it
    // becomes 785.
    if (x + kShadowOffset + width > windowEnd.x())
        x = windowEnd.x() - kShadowOffset - width;
    if (y + kShadowOffset + height > windowEnd.y())
        y = windowEnd.y() - kShadowOffset - height;
    // The lower limit is applied last and wins: a popup too large for the window starts at 0 and
    // runs over the far edge, which keeps the beginning of the text in view.
    x = std::max(x, 0);
    y = std::max(y, 0);

    // One window holds the text and the shadow beside it; the shadow's
    // uncovered pixels are masked out, so what lies beneath shows through.
    const QSize size(width + kShadowOffset, height + kShadowOffset);
    setGeometry(x, y, size.width(), size.height());
    setMask(QRegion(0, 0, width, height) + ShadowPixels(size, kShadowOffset + 2));
    delete textWindow_;
    textWindow_ = new CPopupChildWnd(this);
    textWindow_->CreateText(owner, 0, 0, width, height, text, this);
    show();
    textWindow_->setFocus();
    return true;
}

void CPopupWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Shadow));
}

void CPopupWnd::keyPressEvent(QKeyEvent*) { ClosePopup(); }

// The focus is restored here and not in ClosePopup, so that it also returns when Qt closes the
// popup itself, as on a click outside it. The guarded pointer is null if the widget has been
// destroyed meanwhile.
void CPopupWnd::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (previousFocus_)
        previousFocus_->setFocus();
}

void CPopupWnd::ClosePopup() {
    if (isVisible())
        close();
}
