// The readers of the monitor's analyzer replies: well-formed texts give
// their parts, and malformed or cut-short ones are refused (or give only
// what is complete) rather than read past their end.
#include <gtest/gtest.h>

#include "runtime/AnalyzerReplies.h"

namespace {

// Feeds literal reply texts to the parsing functions and compares the parts they return. Most
// parsers give an optional, which is empty when the text is malformed; the list parsers return
// what could be read up to the damage. Tables of bad texts cover missing numbers, unclosed quotes
// and replies that stop early. The tests share no state and need no monitor.
struct NameListCase {
    const char* text;
    QStringList names;
};

TEST(AnalyzerReplies, NameListsGiveTheNamesThatAreThere) {
    // The count is an upper limit on the names taken, not a promise: 1 before two names gives one,
    // and 2147483647 before two gives just those two. Zero, a negative count or one too big for an
    // int gives an empty list, and a name without its closing quote is dropped.
    const NameListCase cases[] = {
        {"2 \"heat\" \"wave\"", {"heat", "wave"}},
        {"  1 \"my task\" \"extra\"", {"my task"}},
        {"0 \"heat\"", {}},
        {"-3 \"heat\"", {}},
        {"", {}},
        {"x \"heat\"", {}},
        {"3 \"heat\" \"wa", {"heat"}},
        {"99999999999 \"a\"", {}},
        {"2147483647 \"a\" \"b\"", {"a", "b"}},
    };
    for (const NameListCase& c : cases)
        EXPECT_EQ(ParseNameList(QString::fromUtf8(c.text)), c.names) << c.text;
}

TEST(AnalyzerReplies, OpenViewReplies) {
    const std::optional<OpenViewReply> listing = ParseOpenViewReply(QStringLiteral("12 7 my result.txt"));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->lineCount, 12);
    EXPECT_EQ(listing->number, 7);
    EXPECT_EQ(listing->name, QStringLiteral("my result.txt"));
    // A line count of -1 is a valid reply and must not be confused with a parse failure.
    const std::optional<OpenViewReply> none = ParseOpenViewReply(QStringLiteral("-1 0 main.hop"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->lineCount, -1);
    // A checksum beyond 31 bits keeps its bits.
    const std::optional<OpenViewReply> sum = ParseOpenViewReply(QStringLiteral("3 4294967295 a.hop"));
    ASSERT_TRUE(sum);
    // The comparison is made unsigned because 4294967295 has all 32 bits set and would be negative
    // in a signed 32-bit number.
    EXPECT_EQ(static_cast<uint32_t>(sum->number), 4294967295u);
    for (const char* bad : {"", "1", "12 7", "12", "x 7 a", "12 y a", "12 7"})
        EXPECT_FALSE(ParseOpenViewReply(QString::fromUtf8(bad))) << bad;
}

TEST(AnalyzerReplies, LinesReplies) {
    // Only name, first line and count are split off. The marks 1 and 0 and the two texts stay
    // together in rest, line break included, for a later step to divide.
    const std::optional<LinesReply> lines = ParseLinesReply(QStringLiteral("\"heat.lst\" 10 2 1 0 first\r\nsecond"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->name, QStringLiteral("heat.lst"));
    EXPECT_EQ(lines->first, 10);
    EXPECT_EQ(lines->count, 2);
    EXPECT_EQ(lines->rest, QStringLiteral("1 0 first\r\nsecond"));
    const std::optional<LinesReply> bare = ParseLinesReply(QStringLiteral("\"a\" 1 2"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->rest.isEmpty());
    // The name must be quoted and closed, and both numbers must follow it; only the rest may be
    // missing.
    for (const char* bad : {"", "heat 1 2", "\"heat 1 2", "\"heat\" 1", "\"heat\" x 2", "\"heat\""})
        EXPECT_FALSE(ParseLinesReply(QString::fromUtf8(bad))) << bad;
}

TEST(AnalyzerReplies, PointLists) {
    const std::optional<PointListReply> points =
        ParsePointListReply(QStringLiteral("\"main.hop\" 12 2 \"heat.0.trc\" 4 9 \"heat.1.trc\" 7"));
    ASSERT_TRUE(points);
    EXPECT_EQ(points->name, QStringLiteral("main.hop"));
    EXPECT_EQ(points->line, 12);
    EXPECT_EQ(points->entryKind, kViewTrace);
    ASSERT_EQ(points->entries.size(), 2);
    EXPECT_EQ(points->entries[0].file, QStringLiteral("heat.0.trc"));
    EXPECT_EQ(points->entries[0].lines, (QList<int>{4, 9}));
    EXPECT_EQ(points->entries[1].lines, (QList<int>{7}));
    // The head codes and the view kinds of their entries.
    const std::pair<int, int> codes[] = {
        {1, kViewSource}, {2, kViewTrace}, {4, kViewListing}, {8, kViewListing}, {3, 0}, {0, 0}, {16, 0}};
    for (const auto& [code, kind] : codes)
        EXPECT_EQ(ViewKindOfPointCode(code), kind) << code;
    // A head code of 3, a head without numbers, no entry, an entry cut short.
    for (const char* bad :
         {"\"main.hop\" 12 3 \"a\" 1", "\"main.hop\" x 1 \"a\" 1", "\"main.hop\" 12 1", "\"main.hop\" 12 1 \"a", ""})
        EXPECT_FALSE(ParsePointListReply(QString::fromUtf8(bad))) << bad;
}

TEST(AnalyzerReplies, ErrorsReport) {
    // Each quoted name starts a row with up to three numbers. The x in E2 leaves only processes
    // empty, and the 1 after it still lands in sources; E4 has no numbers yet still makes a row.
    const QList<ErrorsReportRow> rows = ParseErrorsReport(QStringLiteral("\"E1\" 3 2 1 \"E2\" 1 x 1 \"E3\" 5 \"E4\""));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].name, QStringLiteral("E1"));
    EXPECT_EQ(rows[0].errors, 3);
    EXPECT_EQ(rows[0].sources, 1);
    EXPECT_FALSE(rows[1].processes);
    EXPECT_EQ(rows[1].sources, 1);
    // A missing number never takes the next entry's name.
    EXPECT_EQ(rows[2].errors, 5);
    EXPECT_FALSE(rows[2].processes);
    EXPECT_EQ(rows[3].name, QStringLiteral("E4"));
    EXPECT_TRUE(IsNoErrorsText(QStringLiteral("No errors found.")));
    // An empty text is not the "no errors" answer, so callers can tell the two apart.
    EXPECT_FALSE(IsNoErrorsText(QString()));
    EXPECT_FALSE(IsNoErrorsText(QStringLiteral("\"E1\" 1 1 1")));
}

TEST(AnalyzerReplies, FullErrorsTable) {
    // E3 breaks off inside its quoted details and is left out whole, while the two complete groups
    // before it are kept. The double space before the third occurrence checks that extra blanks
    // are skipped.
    const QList<ErrorGroup> groups = ParseFullErrorsTable(QStringLiteral(
        "(\"E1\" w \"lost message\" (0 1.5 2 17 \"a.hop:4\" MPI_Send) (1 2.25 2 3 \"a.hop:9\" MPI_Recv)"
        "  (2 x 1 y \"b.hop:1\" MPI_Bcast)) (\"E2\" w \"d2\" (3 0.5 1 1 \"c.hop:2\" MPI_Wait)) (\"E3\" w \"cut"));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, QStringLiteral("E1"));
    EXPECT_EQ(groups[0].details, QStringLiteral("lost message"));
    ASSERT_EQ(groups[0].occurrences.size(), 3);
    EXPECT_EQ(groups[0].occurrences[1].process, 1);
    EXPECT_DOUBLE_EQ(*groups[0].occurrences[1].time, 2.25);
    EXPECT_EQ(groups[0].occurrences[1].event, 3);
    EXPECT_EQ(groups[0].occurrences[1].place, QStringLiteral("a.hop:9"));
    EXPECT_EQ(groups[0].occurrences[1].function, QStringLiteral("MPI_Recv"));
    // The x and y stand where time and event belong. Those two fields stay empty, but the
    // occurrence still counts as the third.
    EXPECT_FALSE(groups[0].occurrences[2].time);
    EXPECT_FALSE(groups[0].occurrences[2].event);
    EXPECT_EQ(groups[1].occurrences.size(), 1);
}

TEST(AnalyzerReplies, TraceFileNames) {
    EXPECT_EQ(TraceFileName(QStringLiteral("heat"), 3), QStringLiteral("heat.3.trc"));
}

}  // namespace
