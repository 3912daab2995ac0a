// The reply readers take texts from another program: seeded mutations of
// valid replies (bytes flipped, cut, doubled, numbers swapped for huge or
// negative ones) must never crash them, read outside a text or grow the
// task array beyond the bound (the suite runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <QStringList>

#include <random>

#include "runtime/DebugReplies.h"

namespace {

// Valid replies of several kinds. Each mutated text goes to all the readers, so a reader also
// meets the formats meant for the others.
const char* const kSeeds[] = {
    "(3 7)2 (\"a.hop\" 12 0 1 2)(\"b.hop\" 40 0 3)1 (\"a.hop\" 20 0 4)(5 6)",
    "()0 0 ()",
    "12 |1|2|3",
    "4 17 undefined",
    "7 2 syntax error",
    "model \"src/a.hop\" 3 17",
    "main \"prog.hop\" 12 part2 \"b c.hop\" 40",
};

// Delimiters unbalance the structure; the numbers are the limits of 32 bits and one value beyond
// them.
const char* const kInsertions[] = {"(", ")", "\"", " ", "|", "-", "2147483647", "99999999999", "-2147483648", "0"};

// Applies one to four random edits to a copy of the seed.
QString Mutate(const QString& seed, std::mt19937& random) {
    QString text = seed;
    const int steps = 1 + int(random() % 4);
    for (int step = 0; step < steps; ++step) {
        // The position may equal the size, so that text can also be added at the end.
        const int at = text.isEmpty() ? 0 : int(random() % (text.size() + 1));
        switch (random() % 5) {
        case 0: text.insert(at, QString::fromUtf8(kInsertions[random() % std::size(kInsertions)])); break;
        case 1: text.truncate(at); break;
        case 2: text.remove(at, 1 + int(random() % 3)); break;
        case 3:
            // Unlike the other edits, this one indexes a character, so the end position must be
            // skipped.
            if (at < text.size())
                text[at] = QChar(char16_t(random() % 128));
            break;
        // Doubles up to 11 characters: at 3 with length 2, "12 |1|2|3" becomes "12 |1|1|2|3".
        default: text.insert(at, text.mid(at, int(random() % 12))); break;
        }
    }
    return text;
}

}  // namespace

TEST(ReplyFuzz, MutatedRepliesAreReadSafely) {
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(20261214);
    // Gives -1, 0 or 1 by the name's length, so both unknown and known sources occur.
    const auto locate = [](const QString& file) { return int(file.size() % 3) - 1; };
    for (int round = 0; round < 20000; ++round) {
        const QString text = Mutate(QString::fromUtf8(kSeeds[round % std::size(kSeeds)]), random);
        StopReport report;
        ParseStopText(text, locate, report);
        ASSERT_LE(report.tasks.size(), kMaxTaskId + 1) << text.toStdString();
        // A task sits at the index equal to its number; unused slots hold -1.
        for (int i = 0; i < report.tasks.size(); ++i)
            ASSERT_TRUE(report.tasks[i].id == i || report.tasks[i].id == -1);
        WatchReply watch;
        // The seed count is odd, so each seed meets both values of the flag.
        ParseWatchReply(text, round % 2 == 0, watch);
        ASSERT_LE(watch.fields.size(), kMaxWatchFields);
        int id = 0;
        QString message;
        ParseBreakpointError(text, id, message);
        bool complete = false;
        ParseHitList(text, complete);
        StartReply start;
        ParseStartReply(text, start);
        QString file;
        uint32_t checksum = 0;
        ParseSourceReached(text, file, checksum);
        ParseCallStack(text);
    }
}
