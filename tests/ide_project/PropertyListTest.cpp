// The properties dialog's rows without windows.
#include <gtest/gtest.h>

#include "project/PropertyList.h"

namespace {

// Builds property rows by hand and checks the label, value and choice lines they give back. Plain
// rows carry only text, while a choice row also keeps an integer that selects one line from a
// range of resource lines, so choosing a line and reading the value back must agree.
TEST(PropertyListTest, RowsShowTextsNumbersLinesAndChoices) {
    CPropertyList rows;
    rows.AddString(1, QStringLiteral("main.hop"));
    rows.AddNumber(5, 123456789L);
    rows.AddResourceLine(0, 164, 1);
    rows.AddResourceLine(2, 245, -1);
    rows.AddChoice(0, 164, 2, 2, 7);
    ASSERT_EQ(rows.GetRowCount(), 5);
    const std::pair<const char*, const char*> shown[] = {
        {"Name", "main.hop"},
        {"Check sum", "123456789"},
        {"Type", "Folder"},
        {"Output file", "Depend\nBackward\nForward"},
        {"Type", "Velix source file"},
    };
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(rows.GetLabelText(row), QString::fromUtf8(shown[row].first)) << row;
        EXPECT_EQ(rows.GetValueText(row), QString::fromUtf8(shown[row].second)) << row;
    }
    EXPECT_FALSE(rows.IsChoice(0));
    EXPECT_EQ(rows.GetItemValue(0), 0);
    // Row 9 does not exist, and it answers 0 just as a plain text row does.
    EXPECT_EQ(rows.GetItemValue(9), 0);
}

TEST(PropertyListTest, ChoosingALineSetsTheValue) {
    CPropertyList rows;
    rows.AddChoice(0, 164, 2, 2, 7);
    const QStringList offered = rows.GetChoiceLines(0);
    ASSERT_EQ(offered.size(), 6);
    EXPECT_EQ(offered.first(), QStringLiteral("Velix source file"));
    EXPECT_EQ(offered.last(), QStringLiteral("C header file"));
    EXPECT_EQ(rows.GetChoiceIndex(0), 0);
    // Line indexes count from the start of the range 2 to 7, so index 3 stores 2 + 3 = 5.
    rows.Choose(0, 3);  // the fourth line
    EXPECT_EQ(rows.GetItemValue(0), 5);
    EXPECT_EQ(rows.GetValueText(0), QStringLiteral("C source file"));
    rows.Choose(0, 6);  // beyond the offered lines: no change
    EXPECT_EQ(rows.GetItemValue(0), 5);
}

}  // namespace
