/*
 * Draws colour swatches in the drop-down list and in the closed box through the same routine, with
 * the row number serving as the colour index. The items carry neither text nor data, so their
 * order must stay that of the colour table.
 */
#include "platform/views/ColorComboBox.h"

#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "platform/Colors.h"

namespace {

QColor ToQColor(ColorRef color) { return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color)); }

class ColorItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        PaintColorItem(painter, option.rect, index.row(), option.state & QStyle::State_Selected, option.palette);
    }
};

}  // namespace

void PaintColorItem(QPainter* painter, const QRect& rect, int index, bool selected, const QPalette& palette) {
    painter->fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(palette.color(QPalette::Text));
    painter->setBrush(ToQColor(ColorIndexToRgb(index)));
    // A one-pixel outline reaches one pixel past the rectangle's width, hence 3 and not 2: in a
    // field 20 wide it covers pixels 2 to 17, leaving 2 free on each side.
    painter->drawRect(rect.adjusted(2, 2, -3, -3));
}

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new ColorItemDelegate(this));
    for (int index = 0; index < kColorIndexCount; ++index)
        addItem(QString());
    setMinimumContentsLength(6);
}

void CColorComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Without a selection the index is -1, which is no colour.
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    PaintColorItem(&painter, field, currentIndex(), hasFocus(), palette());
}
