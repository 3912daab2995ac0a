#pragma once
// A drop-down list of the 15 fixed colours, each item a swatch without text.
// The selected index is the colour; owners convert with ColorIndexToRgb and
// RgbToColorIndex.
#include <QComboBox>

class CColorComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CColorComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws a colour item: the background (the highlight when selected), then a
// swatch inset by 2 pixels, outlined in the text colour.
void PaintColorItem(QPainter* painter, const QRect& rect, int index, bool selected, const QPalette& palette);
