// The colour box's fixed colours and the conversions both ways.
#include <gtest/gtest.h>

#include "platform/Colors.h"

namespace {

TEST(ColorsTest, IndexesAndColoursConvertBothWays) {
    // A row's position is its colour index, so the order of the rows is part of what is tested.
    const int table[kColorIndexCount][3] = {
        {0, 0, 0},     {127, 0, 0},   {0, 127, 0},     {127, 127, 0}, {0, 0, 127},
        {127, 0, 127}, {0, 127, 127}, {127, 127, 127}, {255, 0, 0},   {0, 255, 0},
        {255, 255, 0}, {0, 0, 255},   {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
    };
    for (int index = 0; index < kColorIndexCount; ++index) {
        const ColorRef color = MakeColorRef(table[index][0], table[index][1], table[index][2]);
        EXPECT_EQ(ColorIndexToRgb(index), color) << index;
        EXPECT_EQ(RgbToColorIndex(color), index) << index;
    }
    // 15 is one past the last index; indexes outside the table on either side give black.
    EXPECT_EQ(ColorIndexToRgb(15), MakeColorRef(0, 0, 0));
    EXPECT_EQ(ColorIndexToRgb(-1), MakeColorRef(0, 0, 0));

    struct Case {
        int red, green, blue, index;
    };
    // Plain distance does not decide: 79 is closer to 127 than to 0, yet 79,79,79 gives black,
    // while 80,0,0 gives index 1. Likewise 160,0,0 gives full red, index 8, although 127 is
    // closer.
    const Case nearest[] = {
        {128, 128, 128, 7}, {192, 192, 192, 14}, {0, 0, 200, 11},   {79, 79, 79, 0},
        {80, 0, 0, 1},      {160, 0, 0, 8},      {200, 100, 0, 10},
    };
    for (const Case& c : nearest)
        EXPECT_EQ(RgbToColorIndex(MakeColorRef(c.red, c.green, c.blue)), c.index)
            << c.red << "," << c.green << "," << c.blue;
    // Each component lands in its own decimal digit, 1 + 20 + 300, so swapped components would
    // change the sum.
    EXPECT_EQ(ColorRed(MakeColorRef(1, 2, 3)) + ColorGreen(MakeColorRef(1, 2, 3)) * 10 +
                  ColorBlue(MakeColorRef(1, 2, 3)) * 100,
              321);
}

}  // namespace
