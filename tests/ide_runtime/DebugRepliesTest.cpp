// The readers of the monitor's replies, on the texts the debugger meets:
// the stop message with its task groups, watch values and errors,
// breakpoint errors and hit lists, the start reply and call stacks.
#include <gtest/gtest.h>

#include <QHash>

#include "runtime/DebugReplies.h"

namespace {

// Files as the project knows them: a.hop is entry 1, b.hop entry 2.
int LocateFile(const QString& file) {
    // Matching is by the exact name, and -1 marks a file outside the project, since real entries
    // start at 1.
    static const QHash<QString, int> entries{{QStringLiteral("a.hop"), 1}, {QStringLiteral("b.hop"), 2}};
    return entries.value(file, -1);
}

// Lines given here count from zero, one less than the number in the reply's text.
DebugTask Task(int id, int state, int file, int line) { return {id, state, file, line}; }

}  // namespace

TEST(StopText, ReadsHitsRunningWaitingAndNotStartedTasks) {
    StopReport report;
    const QString text = QStringLiteral("(3 7)2 (\"a.hop\" 12 0 1 2)(\"b.hop\" 40 0 3)1 (\"a.hop\" 20 0 4)(5 6)");
    ASSERT_TRUE(ParseStopText(text, LocateFile, report));
    EXPECT_EQ(report.hitList, QStringLiteral("3 7"));
    const QList<DebugTask> expected{DebugTask(),       Task(1, 0, 1, 11),  Task(2, 0, 1, 11), Task(3, 0, 2, 39),
                                    Task(4, 1, 1, 19), Task(5, 2, -1, -1), Task(6, 2, -1, -1)};
    EXPECT_EQ(report.tasks, expected);
}

TEST(StopText, EmptyGroupsGiveNoTasks) {
    StopReport report;
    // A group count of 0 is followed by no parentheses, but the hit list and the list of tasks not
    // started keep theirs when empty.
    ASSERT_TRUE(ParseStopText(QStringLiteral("()0 0 ()"), LocateFile, report));
    EXPECT_TRUE(report.hitList.isEmpty());
    EXPECT_TRUE(report.tasks.isEmpty());
}

TEST(StopText, BrokenFormKeepsTheTasksReadBeforeTheBreak) {
    struct Case {
        const char* text;
        // This is the size of the list, which includes the unnamed slot 0: reading ids 1 and 2
        // before the break leaves 3 entries. The huge and the negative id must be refused before
        // the list is sized by them.
        int tasksKept;
    };
    // clang-format off
    const Case cases[] = {
        {"",                                        0},
        {"x",                                       0},
        {"(1",                                      0},
        {"()1 (\"a.hop\" 12 0",                     0},  // cut after the line numbers
        {"()1 (\"a.hop\" 12 0 1 2",                 3},  // no closing parenthesis
        {"()2 (\"a.hop\" 12 0 1)(\"b.hop",          2},
        {"()1 (\"a.hop\" 12 0 1)0 5 6",             2},  // no not-started list
        {"()1 (\"a.hop\" 12 0 99999999)0 ()",       0},  // an id beyond every task
        {"()1 (\"a.hop\" 12 0 -4)0 ()",             0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A report of its own for each case, so that tasks kept from an earlier text can't be
        // counted.
        StopReport report;
        EXPECT_FALSE(ParseStopText(QString::fromUtf8(c.text), LocateFile, report)) << c.text;
        EXPECT_EQ(report.tasks.size(), c.tasksKept) << c.text;
    }
}

TEST(StopText, UnreportedIndexesAreAbsent) {
    StopReport report;
    ASSERT_TRUE(ParseStopText(QStringLiteral("()0 0 (3)"), LocateFile, report));
    // Id 3 alone stretches the list to four slots, 0 to 3.
    ASSERT_EQ(report.tasks.size(), 4);
    EXPECT_EQ(report.tasks[0].id, -1);  // task 0 was never named: it is no running task
    EXPECT_EQ(report.tasks[3], Task(3, 2, -1, -1));
}

// The first number is the watch's row. An error reply may have a second number before its message,
// which is dropped: "4 17 undefined" leaves "undefined", but "no number" stays whole. A row with
// nothing after it still parses, with an empty value.
TEST(WatchReply, ValuesErrorsAndSplitFields) {
    struct Case {
        const char* text;
        bool error;
        bool parsed;
        int row;
        const char* value;
        // Filled only when the value has bars: "|1|2|3" gives three fields, and the value keeps
        // its full text besides.
        QStringList fields;
    };
    // clang-format off
    const Case cases[] = {
        {"12 |1|2|3",     false, true,  12, "|1|2|3",    {"1", "2", "3"}},
        {"0 3.5",         false, true,  0,  "3.5",       {}},
        {"4 17 undefined", true, true,  4,  "undefined", {}},
        {"4 no number",    true, true,  4,  "no number", {}},
        {"2",             false, true,  2,  "",          {}},
        {"x 1",           false, false, -1, "",          {}},
        {"",               true, false, -1, "",          {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        WatchReply reply;
        EXPECT_EQ(ParseWatchReply(QString::fromUtf8(c.text), c.error, reply), c.parsed) << c.text;
        // A reply without a readable row leaves -1, so it can't be taken for row 0.
        EXPECT_EQ(reply.row, c.row) << c.text;
        EXPECT_EQ(reply.value, QString::fromUtf8(c.value)) << c.text;
        EXPECT_EQ(reply.fields, c.fields) << c.text;
    }
}

TEST(WatchReply, TooManyFieldsStayOneValue) {
    WatchReply reply;
    // Each bar opens a field, as in "|1|2|3", so this value has one field more than the limit. The
    // reply is still accepted, unsplit, with its text uncut.
    ASSERT_TRUE(ParseWatchReply(QStringLiteral("1 ") + QString(kMaxWatchFields + 1, QLatin1Char('|')), false, reply));
    EXPECT_TRUE(reply.fields.isEmpty());
    EXPECT_EQ(reply.value.size(), kMaxWatchFields + 1);
}

TEST(BreakpointReplies, ErrorTextAndHitLists) {
    int id = 0;
    QString message;
    // The number between the id and the message, here 2, is read over and not handed out.
    ASSERT_TRUE(ParseBreakpointError(QStringLiteral("7 2 syntax error in x+"), id, message));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(message, QStringLiteral("syntax error in x+"));
    // An id with nothing after it is refused.
    EXPECT_FALSE(ParseBreakpointError(QStringLiteral("7"), id, message));

    struct Case {
        const char* list;
        QList<int> ids;
        // Tells an ended list from a broken one: both "3 0 7" and "3 x 7" give only 3, but just
        // the second is incomplete.
        bool complete;
    };
    // clang-format off
    const Case cases[] = {
        {" 3 7 ",  {3, 7}, true},
        {"",       {},     true},
        {"3 0 7",  {3},    true},   // a read id of 0 ends the list
        {"3 x 7",  {3},    false},  // a word that is no number ends the report without a box
    };
    // clang-format on
    for (const Case& c : cases) {
        // Starts as false, so a true result must come from the reader.
        bool complete = false;
        EXPECT_EQ(ParseHitList(QString::fromUtf8(c.list), complete), c.ids) << c.list;
        EXPECT_EQ(complete, c.complete) << c.list;
    }
}

TEST(StartReply, ProgramFileAndChecksum) {
    StartReply reply;
    // The checksum is the last number, 17; the 3 before it is not stored, yet it must be there, so
    // a reply that stops after one number fails.
    ASSERT_TRUE(ParseStartReply(QStringLiteral("model \"src/a.hop\" 3 17"), reply));
    EXPECT_EQ(reply.program, QStringLiteral("model"));
    EXPECT_EQ(reply.file, QStringLiteral("src/a.hop"));
    EXPECT_EQ(reply.checksum, 17u);
    EXPECT_FALSE(ParseStartReply(QStringLiteral("model \"a.hop\" 3"), reply));
    EXPECT_FALSE(ParseStartReply(QStringLiteral("model \"a.hop\""), reply));

    QString file;
    uint32_t checksum = 1;
    // This text has no program name and a single number, the checksum. The quotes keep the blank
    // in "b c.hop" inside the name.
    ParseSourceReached(QStringLiteral("\"dir/b c.hop\" 4242"), file, checksum);
    EXPECT_EQ(file, QStringLiteral("dir/b c.hop"));
    EXPECT_EQ(checksum, 4242u);
}

TEST(CallStackReply, FramesWithQuotedFiles) {
    // Each frame takes three parts: function, quoted file and line, the line kept as text. Extra
    // blanks between or after frames make no empty frames.
    const QList<CallStackFrame> frames =
        ParseCallStack(QStringLiteral("main \"prog.hop\" 12   part2  \"my dir/b c.hop\" 40  "));
    const QList<CallStackFrame> expected{{"main", "prog.hop", "12"}, {"part2", "my dir/b c.hop", "40"}};
    EXPECT_EQ(frames, expected);
    EXPECT_TRUE(ParseCallStack(QStringLiteral("   ")).isEmpty());
}
