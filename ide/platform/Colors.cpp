#include "platform/Colors.h"

ColorRef ColorIndexToRgb(int index) {
    if (index < 0 || index >= kColorIndexCount)
        return MakeColorRef(0, 0, 0);
    // Bits 0 to 2 say which components are on, bit 3 whether they are
    // bright; grey (dark white) and the bright black are left out.
    const int f = index > 7 ? index + 1 : index;
    const int value = f & 8 ? 255 : 127;
    return MakeColorRef(f & 1 ? value : 0, f & 2 ? value : 0, f & 4 ? value : 0);
}

int RgbToColorIndex(ColorRef color) {
    const int red = ColorRed(color);
    const int green = ColorGreen(color);
    const int blue = ColorBlue(color);
    const bool bright = red >= 160 || green >= 160 || blue >= 160;
    const int f = (red >= 80 ? 1 : 0) + (green >= 80 ? 2 : 0) + (blue >= 80 ? 4 : 0) + (bright ? 8 : 0);
    return bright ? f - 1 : f;
}
