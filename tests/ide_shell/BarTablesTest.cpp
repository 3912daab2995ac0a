// The toolbar and accelerator tables: sorted by number for the lookup, every
// key readable by Qt, and the keys that differ between the two modes.
#include <gtest/gtest.h>

#include <QKeySequence>

#include "platform/Resources.h"
#include "res/BarTables.h"

namespace {

// Checks the resource tables directly and through their loaders. Neighbouring entries must have
// strictly rising numbers, which also rules out duplicates, and a number that is not in a table
// must load as an empty list. The key tests parse the texts with QKeySequence and compare the
// commands of table 128, development, with those of table 130, analysis.
TEST(BarTablesTest, TablesAreSortedAndFound) {
    for (const ToolBarResource* bar = ToolBarResourcesBegin(); bar + 1 < ToolBarResourcesEnd(); ++bar)
        EXPECT_LT(bar->id, (bar + 1)->id);
    for (const AcceleratorResource* t = AcceleratorResourcesBegin(); t + 1 < AcceleratorResourcesEnd(); ++t)
        EXPECT_LT(t->id, (t + 1)->id);
    EXPECT_EQ(LoadToolBarResource(33112), (QList<int>{32793, 32794, 32791, 32790, 32792}));
    EXPECT_EQ(LoadToolBarResource(277).size(), 30);
    EXPECT_TRUE(LoadToolBarResource(1).isEmpty());
    EXPECT_TRUE(LoadAcceleratorResource(1).isEmpty());
}

// The command a key runs in a table; 0 when the key is not there.
int CommandOfKey(int table, const char* keys) {
    // Both sides are parsed, so differences in spelling do not matter. The first match wins.
    const QKeySequence wanted = QKeySequence::fromString(QString::fromLatin1(keys), QKeySequence::PortableText);
    for (const Accelerator& accelerator : LoadAcceleratorResource(table)) {
        if (QKeySequence::fromString(accelerator.keys, QKeySequence::PortableText) == wanted)
            return accelerator.command;
    }
    return 0;
}

TEST(BarTablesTest, KeysOfTheTwoModes) {
    for (int table : {128, 130}) {
        for (const Accelerator& accelerator : LoadAcceleratorResource(table)) {
            const QKeySequence key = QKeySequence::fromString(accelerator.keys, QKeySequence::PortableText);
            // The count is checked first because the next line reads key[0].
            EXPECT_EQ(key.count(), 1) << accelerator.keys.toStdString();
            EXPECT_NE(key[0].key(), Qt::Key_unknown) << accelerator.keys.toStdString();
        }
    }
    // A 0 means that the mode lacks the key: Shift+F7 runs 32899 in development and nothing in
    // analysis.
    const struct {
        const char* keys;
        int development, analysis;
    } cases[] = {
        {"F7", 32897, 32985},           {"Ctrl+F7", 32896, 32987}, {"Ctrl+Pause", 32898, 32986},
        {"Shift+F7", 32899, 0},         {"Alt+6", 32869, 0},       {"F5", 32924, 32924},
        {"Ctrl+-", 32793, 32793},       {"Alt+0", 32861, 32861},   {"Ctrl+Alt+Pause", 32928, 32928},
        {"Ctrl+Shift+-", 32794, 32794},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandOfKey(128, c.keys), c.development) << c.keys;
        EXPECT_EQ(CommandOfKey(130, c.keys), c.analysis) << c.keys;
    }
}

}  // namespace
