// The lines list's data without windows: check states, item data, sorting,
// and the fitting of texts and column widths.
#include <gtest/gtest.h>

#include "platform/LinesListModel.h"

namespace {

// One unit of width per character.
int CountWidth(const QString& text) { return int(text.size()); }

TEST(LinesListModelTest, FitsTextsWithDots) {
    struct Case {
        const char* text;
        int width;
        bool leftward;
        const char* fitted;
    };
    const Case cases[] = {
        {"", 0, false, ""},
        {"abcdefghij", 10, false, "abcdefghij"},
        {"abcdefghijk", 10, false, "abcdefg..."},  // one too wide: the end goes
        {"abcdefghijk", 10, true, "...efghijk"},   // leftward: the start goes
        {"abcdefghijk", 3, false, ""},             // "..." alone does not fit
        {"abcdefghijk", 4, false, "a..."},
        {"abcdefghijklmnopqrstuvwxyz", 9, true, "...uvwxyz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitText(QString::fromUtf8(c.text), c.width, c.leftward, CountWidth), QString::fromUtf8(c.fitted))
            << c.text << " " << c.width;
    }
}

TEST(LinesListModelTest, FitsColumnWidths) {
    EXPECT_EQ(FitColumnWidths({}, 300), QList<int>{});
    EXPECT_EQ(FitColumnWidths({100, 190}, 300), (QList<int>{100, 190}));  // within 20 of the width
    EXPECT_EQ(FitColumnWidths({100, 100}, 300), (QList<int>{150, 150}));
    EXPECT_EQ(FitColumnWidths({100, 100, 100}, 401), (QList<int>{135, 133, 133}));
    EXPECT_EQ(FitColumnWidths({500, 100}, 300), (QList<int>{150, 150}));
}

TEST(LinesListModelTest, RowsChecksAndItemData) {
    CLinesListModel model;
    model.InsertColumn(0, QStringLiteral("Name"));
    model.InsertColumn(1, QStringLiteral("Value"));
    EXPECT_EQ(model.InsertItem(5, QStringLiteral("b"), 20), 0);
    EXPECT_EQ(model.InsertItem(0, QStringLiteral("a"), 10), 0);
    EXPECT_TRUE(model.SetItemText(0, 1, QStringLiteral("one")));
    EXPECT_FALSE(model.SetItemText(0, 2, QStringLiteral("no such column")));
    EXPECT_EQ(model.GetItemText(1, 0), QStringLiteral("b"));
    EXPECT_EQ(model.GetItemText(1, 1), QString());
    EXPECT_EQ(model.GetItemData(0), 10);

    const std::pair<int, int> states[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {-1, 1}, {15, 1}};
    for (const auto& [set, stored] : states) {
        model.SetCheck(0, set);
        EXPECT_EQ(model.GetCheck(0), stored) << set;
    }
    // The view sees a check box only while they are shown, and never for state 3.
    model.SetCheck(0, LL_GREY_CHECKED);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
    model.SetCheckBoxesShown(true);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole), QVariant(Qt::PartiallyChecked));
    model.SetCheck(0, LL_NO_CHECK_BOX);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
}

TEST(LinesListModelTest, SortsByItemDataAndByColumnText) {
    CLinesListModel model;
    model.InsertColumn(0, QStringLiteral("Keys"));
    const char* keys[] = {"F2", "Ctrl+Z", "Alt+0", "Ctrl+A", "ctrl+b"};
    for (int i = 0; i < 5; ++i)
        model.InsertItem(i, QString::fromUtf8(keys[i]), i);
    model.SetCheck(2, LL_CHECKED);
    const QPersistentModelIndex tracked = model.index(2, 0);

    model.SortByColumnText(0);
    QStringList sorted;
    for (int i = 0; i < 5; ++i)
        sorted.append(model.GetItemText(i, 0));
    EXPECT_EQ(sorted, (QStringList{"Alt+0", "Ctrl+A", "Ctrl+Z", "F2", "ctrl+b"}));
    EXPECT_EQ(model.GetCheck(0), LL_CHECKED);  // the row's state moves with it
    EXPECT_EQ(tracked.row(), 0);

    model.SortItems([](qintptr a, qintptr b) { return int(b - a); });  // descending data
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(model.GetItemData(i), 4 - i);
    EXPECT_EQ(tracked.row(), 2);
}

}  // namespace
