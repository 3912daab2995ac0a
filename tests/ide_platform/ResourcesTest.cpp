// The string table and the formatting of its texts.
#include <gtest/gtest.h>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "res/StringTable.h"

namespace {

TEST(ResourcesTest, TableIsSortedWithoutDuplicates)
{
    for (const StringResource* e = StringResourcesBegin(); e + 1 < StringResourcesEnd(); ++e)
        EXPECT_LT(e->id, (e + 1)->id) << "string " << e->id;
}

TEST(ResourcesTest, LoadsTextsAndLines)
{
    EXPECT_EQ(LoadResString(214), QStringLiteral("Directory not found. Create?"));
    EXPECT_EQ(LoadResString(99999), QString());
    EXPECT_EQ(LoadStringLine(99999, 0), QString());
    EXPECT_EQ(LoadStringLine(214, 0), LoadResString(214));
    EXPECT_EQ(LoadStringLine(214, 1), QString());
    EXPECT_EQ(LoadStringLine(214, -1), LoadResString(214));
}

TEST(FormatTest, Conversions)
{
    EXPECT_EQ(FormatText(QStringLiteral("End of compiling: %d error(s), %d warning(s)"), {2, 1}),
              QStringLiteral("End of compiling: 2 error(s), 1 warning(s)"));
    EXPECT_EQ(FormatText(QStringLiteral("%s %d"), {QStringLiteral("Custom group"), 1}),
              QStringLiteral("Custom group 1"));
    EXPECT_EQ(FormatText(QStringLiteral("[%5s|%-3s|%.2s]"), {"ab", "c", "xyz"}),
              QStringLiteral("[   ab|c  |xy]"));
    EXPECT_EQ(FormatText(QStringLiteral("%04x %.2f %% %ld"), {255, 1.5, 7}),
              QStringLiteral("00ff 1.50 % 7"));
}

TEST(FormatTest, MissingOrMismatchedArgumentsGiveEmptyText)
{
    EXPECT_EQ(FormatText(QStringLiteral("a%sb%dc"), {}), QStringLiteral("abc"));
    EXPECT_EQ(FormatText(QStringLiteral("%d"), {"text"}), QString());
    EXPECT_EQ(FormatText(QStringLiteral("100%"), {}), QStringLiteral("100%"));
    EXPECT_EQ(FormatText(QStringLiteral("%B %Y"), {}), QStringLiteral("%B %Y"));
}

} // namespace
