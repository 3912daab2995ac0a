// The string table and the formatting of its texts.
#include <gtest/gtest.h>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "res/MenuTable.h"
#include "res/StringTable.h"

namespace {

TEST(ResourcesTest, TableIsSortedWithoutDuplicates) {
    // Comparing each entry with its successor by "less than" shows both the order and the absence
    // of duplicates. The loop ends at the last entry, which has no successor.
    for (const StringResource* e = StringResourcesBegin(); e + 1 < StringResourcesEnd(); ++e)
        EXPECT_LT(e->id, (e + 1)->id) << "string " << e->id;
}

TEST(ResourcesTest, LoadsTextsAndLines) {
    EXPECT_EQ(LoadResString(214), QStringLiteral("Directory not found. Create?"));
    // An unknown id gives an empty text, not an error. QString() equals any empty string, so these
    // checks do not tell null from empty.
    EXPECT_EQ(LoadResString(99999), QString());
    EXPECT_EQ(LoadStringLine(99999, 0), QString());
    EXPECT_EQ(LoadStringLine(214, 0), LoadResString(214));
    EXPECT_EQ(LoadStringLine(214, 1), QString());
    EXPECT_EQ(LoadStringLine(214, -1), LoadResString(214));
}

TEST(ResourcesTest, LinesOfListsAndCommandPrompts) {
    struct Case {
        int id;
        int line;
        const char* text;
    };
    const Case cases[] = {
        {164, 2, "Velix source file"},
        {164, 8, "Other source file"},
        {164, 9, ""},
        {326, 0, "Auto"},
        {326, 7, "UTF-16B"},
        {1045, 3, "ERROR: "},
        {159, 9, "CUDA"},
        {161, 0, "'%s' files"},
        {277, 1, "Program status:"},
        {289, 1, "PartView"},
        {32772, 0, "Saves all open files"},
        {32772, 1, "Save all"},
        {32788, 0, "Open an existing document"},
        {32939, 1, "Step out"},
        {57345, 0, "Ready"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadStringLine(c.id, c.line), QString::fromUtf8(c.text)) << c.id << " " << c.line;
    EXPECT_EQ(LoadStringLine(245, -1), QStringLiteral("Depend\nBackward\nForward"));
    EXPECT_EQ(LoadResString(209), QStringLiteral("Fatal error: can't write or delete file \"%s\"."));
}

TEST(FormatTest, Conversions) {
    EXPECT_EQ(FormatText(QStringLiteral("End of compiling: %d error(s), %d warning(s)"), {2, 1}),
              QStringLiteral("End of compiling: 2 error(s), 1 warning(s)"));
    EXPECT_EQ(FormatText(QStringLiteral("%s %d"), {QStringLiteral("Custom group"), 1}),
              QStringLiteral("Custom group 1"));
    // A width pads on the left ("ab" to five characters), a minus sign pads on the right ("c" to
    // three), and a precision cuts ("xyz" to "xy").
    EXPECT_EQ(FormatText(QStringLiteral("[%5s|%-3s|%.2s]"), {"ab", "c", "xyz"}), QStringLiteral("[   ab|c  |xy]"));
    // 255 is ff in hexadecimal, filled with zeros to four digits. "%%" takes no argument, so the 7
    // goes to "%ld".
    EXPECT_EQ(FormatText(QStringLiteral("%04x %.2f %% %ld"), {255, 1.5, 7}), QStringLiteral("00ff 1.50 % 7"));
}

// A conversion without an argument disappears and the text around it stays. A text given to "%d"
// yields nothing. A percent sign at the end and unknown conversions such as "%B" are kept as they
// are.
TEST(FormatTest, MissingOrMismatchedArgumentsGiveEmptyText) {
    EXPECT_EQ(FormatText(QStringLiteral("a%sb%dc"), {}), QStringLiteral("abc"));
    EXPECT_EQ(FormatText(QStringLiteral("%d"), {"text"}), QString());
    EXPECT_EQ(FormatText(QStringLiteral("100%"), {}), QStringLiteral("100%"));
    EXPECT_EQ(FormatText(QStringLiteral("%B %Y"), {}), QStringLiteral("%B %Y"));
}

}  // namespace

namespace {

TEST(ResourcesTest, MenusAsData) {
    // Strictly rising ids, checked pair by pair as for the strings.
    for (const MenuResource* m = MenuResourcesBegin(); m + 1 < MenuResourcesEnd(); ++m)
        EXPECT_LT(m->id, (m + 1)->id) << "menu " << m->id;
    EXPECT_TRUE(LoadMenuResource(99999).isEmpty());

    const QList<MenuNode> menu = LoadMenuResource(147);
    // The sizes are asserted, not just expected, because the indexing below would otherwise run
    // past the end of a shorter list.
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0].kind, MenuNode::Popup);
    const QList<MenuNode>& items = menu[0].items;
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items[0].id, 32908);
    EXPECT_EQ(items[0].text, QStringLiteral("&New Project..."));
    EXPECT_EQ(items[11].kind, MenuNode::Separator);
    EXPECT_EQ(items[12].id, 32919);
    const QList<MenuNode> copy = LoadMenuResource(260);
    ASSERT_EQ(copy.size(), 1);
    // Compares whole nodes: kind, id, text and the empty list of children.
    EXPECT_EQ(copy[0].items, (QList<MenuNode>{{MenuNode::Command, 57634, QStringLiteral("Copy"), {}}}));
}

}  // namespace
