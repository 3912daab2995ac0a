// The spool gives back every entry it took, whatever the order of the reads:
// small entries from a few parts of the file in turn, entries a little
// before the last one read, entries larger than a read-ahead window, empty
// ones, and entries taken after others were read back.
#include <algorithm>
#include <list>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codegen/LineSpool.h"

namespace {

// An entry's text: its number spelled out, repeated up to the length.
std::string EntryText(size_t number, size_t length) {
    const std::string word = "<" + std::to_string(number) + ">";
    std::string text;
    while (text.size() < length)
        text += word;
    text.resize(length);
    return text;
}

TEST(LineSpool, GivesBackEveryEntryInAnyOrderOfReading) {
    // Mostly small entries, as kept places and set-aside kernels make them,
    // with a few of about and above the size read at once.
    const std::vector<size_t> lengths = {0, 60, 7011, 59, 130 * 1024, 62, 300 * 1024, 1, 64 * 1024, 5};
    LineSpool spool;
    std::list<LineEntry> entries;
    std::vector<std::string> expected;
    for (size_t n = 0; n < 1200; ++n) {
        expected.push_back(EntryText(n, lengths[n % lengths.size()] + n % 7));
        entries.push_back(expected.back());
        ASSERT_TRUE(spool.Take(entries.back()));
        EXPECT_TRUE(entries.back().empty());
    }
    std::vector<size_t> order(expected.size());
    for (size_t n = 0; n < order.size(); ++n)
        order[n] = n;
    // Two streams going forward in turn, then a few steps back, then any order.
    std::vector<std::vector<size_t>> orders;
    std::vector<size_t> streams;
    for (size_t n = 0; n < order.size() / 2; ++n) {
        streams.push_back(n);
        streams.push_back(order.size() / 2 + n);
    }
    orders.push_back(streams);
    orders.push_back(std::vector<size_t>(order.rbegin(), order.rend()));
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    orders.push_back(order);

    std::vector<const LineEntry*> byNumber;
    for (const LineEntry& entry : entries)
        byNumber.push_back(&entry);
    for (const std::vector<size_t>& reads : orders) {
        for (size_t n : reads) {
            std::string text = "before:";
            ASSERT_TRUE(spool.AppendText(*byNumber[n], text)) << "entry " << n;
            ASSERT_EQ(text, "before:" + expected[n]) << "entry " << n;
        }
    }
}

TEST(LineSpool, ReadsEntriesTakenAfterOthersWereReadBack) {
    LineSpool spool;
    std::list<LineEntry> entries;
    std::vector<std::string> expected;
    for (size_t n = 0; n < 200; ++n) {
        expected.push_back(EntryText(n, 50 + n));
        entries.push_back(expected.back());
        ASSERT_TRUE(spool.Take(entries.back()));
        // Reading the newest entry and the first one puts the file position
        // and the read-ahead windows at the end of what was written so far.
        std::string newest;
        ASSERT_TRUE(spool.AppendText(entries.back(), newest));
        EXPECT_EQ(newest, expected.back());
        std::string first;
        ASSERT_TRUE(spool.AppendText(entries.front(), first));
        EXPECT_EQ(first, expected.front());
    }
    size_t n = 0;
    for (const LineEntry& entry : entries) {
        std::string text;
        ASSERT_TRUE(spool.AppendText(entry, text));
        EXPECT_EQ(text, expected[n++]);
    }
}

}  // namespace
