#pragma once
// Colours as the settings file keeps them (red in the low byte, then green,
// then blue), and the 15 fixed colours of the colour box with the two
// conversions between an index and a colour.
#include <cstdint>

using ColorRef = uint32_t;

constexpr ColorRef MakeColorRef(int red, int green, int blue) {
    return ColorRef(red & 0xFF) | ColorRef(green & 0xFF) << 8 | ColorRef(blue & 0xFF) << 16;
}
constexpr int ColorRed(ColorRef color) { return int(color & 0xFF); }
constexpr int ColorGreen(ColorRef color) { return int(color >> 8 & 0xFF); }
constexpr int ColorBlue(ColorRef color) { return int(color >> 16 & 0xFF); }

const int kColorIndexCount = 15;

// The colour of an index 0 to 14; black for any other index.
ColorRef ColorIndexToRgb(int index);
// The index 0 to 14 of the fixed colour nearest to a colour.
int RgbToColorIndex(ColorRef color);
