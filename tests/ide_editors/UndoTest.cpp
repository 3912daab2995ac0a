// Undoable edits: a table of edits with the text and hints they give and
// their undo and redo, the grouping of steps, the saved point, and a
// randomized run of edits, Replace Alls, undos, redos and saves against a
// plain model.
#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "CaseNames.h"
#include "DocumentTestSupport.h"
#include "TempDir.h"
#include "platform/Text.h"

namespace {

// One edit of a fresh document. A `TextPosition` given as the range stands for an empty range, a
// plain insertion.
struct UndoCase {
    const char* name;
    QStringList before;
    TextRange range;
    // For a block the text is cut at its CR LFs, one piece for each line of the block. Pieces left
    // over go to the lines after it at column 0, and new lines are added when the document ends:
    // four pieces over two lines give "3" and "4" as lines of their own.
    QString text;
    // A block's columns may come in either order: columns 6 to 2 cut "0123456789" to "016789". A
    // line too short for the block gets its piece at its end without padding, so "ab" becomes
    // "abY" for columns 4 to 6.
    QStringList after;
    TextRange caretAfterUndo;  // the end of the text put back
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `UndoCase`. Without it a failing case would be printed as raw bytes.
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class EditTableTest : public ::testing::TestWithParam<UndoCase> {
    // Held for the length of each test. `BlockAcrossATab` depends on it: the tab reaches display
    // column 6, so index 2 of "\tabc" is display column 7, and the block covers "6" on the first
    // line and "a" on the second.
    TabSize6 tabSize_;
};

TEST_P(EditTableTest, GivesTheTextAndIsOneStepToUndoAndRedo) {
    const UndoCase& c = GetParam();
    CSourceDocument document;
    SetLines(document, c.before);
    RecordingView view;
    // The view is added after the starting lines are set, so `hints` holds nothing but what the
    // edit sends.
    document.AddView(&view);

    document.Edit(c.range, c.text, EDIT_PASTE);
    EXPECT_EQ(Lines(document), c.after);
    // One hint for the whole edit, also when a block changes several lines.
    EXPECT_EQ(view.hints, std::vector<int>{HINT_TEXT_EDITED});
    EXPECT_TRUE(document.IsModified());
    std::vector<int> kinds;
    document.GetUndoKinds(kinds);
    EXPECT_EQ(kinds, std::vector<int>{EDIT_PASTE});

    view.hints.clear();
    // The view is passed along so that its caret is placed, which is read back below.
    document.Undo(1, &view);
    EXPECT_EQ(Lines(document), c.before);
    EXPECT_FALSE(document.IsModified());
    // Holds because `SetLines` leaves neither an undo step nor a modified document behind.
    EXPECT_FALSE(document.CanUndo());
    EXPECT_EQ(view.hints, std::vector<int>{HINT_TEXT_EDITED});
    EXPECT_EQ(TextPosition(view.caretLine, view.caretColumn), c.caretAfterUndo);

    view.hints.clear();
    document.Redo(1, &view);
    EXPECT_EQ(Lines(document), c.after);
    EXPECT_TRUE(document.IsModified());
    EXPECT_FALSE(document.CanRedo());
    EXPECT_EQ(view.hints, std::vector<int>{HINT_TEXT_EDITED});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTableTest,
    ::testing::Values(
        UndoCase{"Insert", {"abc"}, TextPosition(0, 1), "x", {"axbc"}, TextPosition(0, 1)},
        UndoCase{"InsertLines", {"abc", "d"}, TextPosition(0, 2), "1\r\n2\r\n", {"ab1", "2", "c", "d"},
                 TextPosition(0, 2)},
        UndoCase{"DeleteInLine", {"abcdef"}, Range(0, 1, 0, 4), "", {"aef"}, TextPosition(0, 4)},
        UndoCase{"DeleteAcrossLines", {"abc", "def", "ghi"}, Range(0, 1, 2, 2), "", {"ai"},
                 TextPosition(2, 2)},
        UndoCase{"ReplaceAcrossLines", {"l0", "line1", "line2", "line3"}, Range(1, 3, 3, 1), "X\r\nY",
                 {"l0", "linX", "Yine3"}, TextPosition(3, 1)},
        UndoCase{"ReplaceLastLineWithMore", {"a", "b"}, Range(0, 1, 1, 1), "\r\nc\r\nd\r\n",
                 {"a", "c", "d", ""}, TextPosition(1, 1)},
        UndoCase{"BlockReplace", {"0123456789", "abcdefghij", "ABCDEFGHIJ"}, Range(0, 2, 2, 5, true),
                 "x\r\ny\r\nz", {"01x56789", "abyfghij", "ABzFGHIJ"}, TextPosition(0, 5)},
        UndoCase{"BlockDelete", {"0123456789", "abcdefghij", "ABCDEFGHIJ"}, Range(0, 2, 2, 5, true), "",
                 {"0156789", "abfghij", "ABFGHIJ"}, TextPosition(0, 5)},
        UndoCase{"BlockDrawnRightToLeft", {"0123456789", "abcdefghij"}, Range(0, 6, 1, 2, true), "",
                 {"016789", "abghij"}, TextPosition(0, 6)},
        UndoCase{"BlockOverAShortLine", {"0123456789", "ab", "0123456789"}, Range(0, 4, 2, 6, true),
                 "X\r\nY\r\nZ", {"0123X6789", "abY", "0123Z6789"}, TextPosition(0, 6)},
        UndoCase{"BlockAcrossATab", {"01234567", "\tabc"}, Range(0, 6, 1, 2, true), "X\r\nY",
                 {"012345X7", "\tYbc"}, TextPosition(0, 7)},
        UndoCase{"BlockPastTheEndAddsLines", {"aaaa", "bbbb"}, Range(0, 1, 1, 1, true), "1\r\n2\r\n3\r\n4",
                 {"a1aaa", "b2bbb", "3", "4"}, TextPosition(0, 1)},
        UndoCase{"BlockOnOneLinePutsLaterPiecesAtColumn0", {"abcdef", "ghijkl"}, Range(0, 2, 0, 4, true),
                 "1\r\n2", {"ab1ef", "2ghijkl"}, TextPosition(0, 4)}),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

TEST(UndoTest, EachTypedCharacterIsAStep)
{
    CSourceDocument document;
    for (int i = 0; i < 3; ++i)
        document.Edit(TextPosition(0, i), QString(QChar(u'a' + i)), EDIT_TYPING);
    document.Undo(1);
    EXPECT_EQ(Lines(document), QStringList{"ab"});
    document.Undo(5); // more than there are
    // An empty document is one empty line, not an empty list.
    EXPECT_EQ(Lines(document), QStringList{""});
    EXPECT_FALSE(document.CanUndo());
    document.Redo(2);
    EXPECT_EQ(Lines(document), QStringList{"ab"});
}
// clang-format on

TEST(UndoTest, BlockPasteOverFiveLinesIsOneStep) {
    CSourceDocument document;
    SetLines(document, {"aaaa", "bbbb", "cccc", "dddd", "eeee"});
    document.Edit(TextPosition(0, 0), "!", EDIT_TYPING);
    document.Edit(Range(0, 2, 4, 3, true), "1\r\n2\r\n3\r\n4\r\n5", EDIT_PASTE);
    const QStringList pasted = {"!a1aa", "bb2b", "cc3c", "dd4d", "ee5e"};
    EXPECT_EQ(Lines(document), pasted);
    // The list holds single replacements, not steps: one for the typed character and five for the
    // paste, one for each line of the block. `GetUndoKinds` groups them into two steps, the latest
    // first.
    EXPECT_EQ(document.GetUndoList().size(), 6u);
    std::vector<int> kinds;
    document.GetUndoKinds(kinds);
    EXPECT_EQ(kinds, (std::vector<int>{EDIT_PASTE, EDIT_TYPING}));

    document.Undo(1);
    EXPECT_EQ(Lines(document), (QStringList{"!aaaa", "bbbb", "cccc", "dddd", "eeee"}));
    kinds.clear();
    document.GetRedoKinds(kinds);
    EXPECT_EQ(kinds, std::vector<int>{EDIT_PASTE});
    document.Redo(1);
    EXPECT_EQ(Lines(document), pasted);
    EXPECT_EQ(document.GetLastApplied()->newRange, Range(4, 2, 4, 3));
}

TEST(UndoTest, ANewEditDropsTheRedoList) {
    CSourceDocument document;
    document.Edit(TextPosition(0, 0), "a", EDIT_TYPING);
    document.Edit(TextPosition(0, 1), "b", EDIT_TYPING);
    document.Undo(1);
    EXPECT_TRUE(document.CanRedo());
    document.Edit(TextPosition(0, 1), "c", EDIT_TYPING);
    EXPECT_FALSE(document.CanRedo());
    EXPECT_EQ(Lines(document), QStringList{"ac"});
}

TEST(UndoTest, ReadOnlyDocumentOffersNoUndo) {
    CSourceDocument document;
    document.Edit(TextPosition(0, 0), "a", EDIT_TYPING);
    document.SetReadOnly(true);
    EXPECT_FALSE(document.CanUndo());
    // Starts as true so that the false expected below must have been written by the call. The
    // return value tells that the command was recognised, not that it is enabled.
    bool enabled = true;
    EXPECT_TRUE(document.UpdateCommand(ID_EDIT_UNDO, enabled));
    EXPECT_FALSE(enabled);
    // The step was hidden, not dropped: once the document is writable again, undo is offered for
    // the same edit.
    document.SetReadOnly(false);
    EXPECT_TRUE(document.UpdateCommand(ID_EDIT_UNDO, enabled));
    EXPECT_TRUE(enabled);
}

TEST(UndoTest, TypingUndoRedoFromUnmodified) {
    CSourceDocument document;
    document.Edit(TextPosition(0, 0), "a", EDIT_TYPING);
    EXPECT_TRUE(document.IsModified());
    document.Undo(1);
    EXPECT_FALSE(document.IsModified());
    document.Redo(1);
    EXPECT_TRUE(document.IsModified());
}

TEST(UndoTest, SavedPointMovesWithTheSave) {
    TempDir folder;
    const QString path = QString::fromStdString(folder.Write("a.hop", "x"));
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    document.Edit(TextPosition(0, 1), "1", EDIT_TYPING);
    EXPECT_EQ(document.GetTitle(), "a.hop*");
    // The saved point now lies after the first step, at "x1". The steps below go to "x12", back to
    // "x1", back to "x" and forward to "x1", and the document is unmodified just at "x1".
    ASSERT_TRUE(document.DoFileSave());
    EXPECT_EQ(document.GetTitle(), "a.hop");
    EXPECT_FALSE(document.IsModified());

    document.Edit(TextPosition(0, 2), "2", EDIT_TYPING);
    document.Undo(1);
    EXPECT_FALSE(document.IsModified());  // back at the saved text
    document.Undo(1);
    EXPECT_TRUE(document.IsModified());  // before it
    EXPECT_EQ(document.GetTitle(), "a.hop*");
    document.Redo(1);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetTitle(), "a.hop");

    // Saved with nothing to redo: undoing leaves it, redoing returns to it.
    document.Redo(1);
    // The text is "x12" again, so the saved point moves from the first step to the second.
    ASSERT_TRUE(document.DoFileSave());
    document.Undo(1);
    EXPECT_TRUE(document.IsModified());
    document.Redo(1);
    EXPECT_FALSE(document.IsModified());
}

TEST(UndoTest, CompletingTheSameWordKeepsTheFirstPrefix) {
    CSourceDocument document;
    SetLines(document, {"x = co"});
    document.Edit(Range(0, 4, 0, 6), "count", EDIT_COMPLETE_WORD);
    EXPECT_EQ(document.GetCompletionPrefix(), "co");
    // The range 4 to 9 is exactly the "count" put in by the completion before, so this goes on
    // with the same word, and the prefix stays what was typed and not "count".
    document.Edit(Range(0, 4, 0, 9), "column", EDIT_COMPLETE_WORD);
    EXPECT_EQ(document.GetCompletionPrefix(), "co");
    EXPECT_EQ(Lines(document), QStringList{"x = column"});
    document.Edit(Range(0, 0, 0, 1), "y", EDIT_TYPING);
    EXPECT_TRUE(document.GetCompletionPrefix().isEmpty());
    // The typing in between ended the completion, so this is a new one, and its prefix is the text
    // it replaces, "column" at 4 to 10.
    document.Edit(Range(0, 4, 0, 10), "cos", EDIT_COMPLETE_WORD);
    EXPECT_EQ(document.GetCompletionPrefix(), "column");
}

// A plain model of the text for the randomized run: the lines joined by
// CR LF, with a range's ends as offsets into it.
qsizetype Offset(const QStringList& lines, int line, int column) {
    qsizetype offset = 0;
    for (int i = 0; i < line; ++i)
        offset += lines[i].size() + 2;
    return offset + column;
}

class RandomEdits {
public:
    // The same seed repeats the same run, so a failure can be reproduced from the name of its
    // case.
    explicit RandomEdits(unsigned seed) : random_(seed) {}

    // Gives 0 to n - 1, so `n` must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // Joins up to six pieces, each a CR LF pair one time in six and otherwise a single character.
    // The text may be empty, which makes the edit a deletion.
    QString Text() {
        // Five characters, matching `Below(5)`, which leaves out the closing null. The last one
        // lies outside ASCII, so saving has to encode it in more than one byte.
        static const char16_t kAlphabet[] = u"ab \tЖ";
        QString text;
        for (int n = Below(7); n > 0; --n) {
            if (Below(6) == 0)
                text += QStringLiteral("\r\n");
            else
                text += QChar(kAlphabet[Below(5)]);
        }
        return text;
    }

    // Picks a first line and a last line at most three further down, with columns from 0 up to and
    // including the line's length. `lines` must not be empty.
    TextRange RangeIn(const QStringList& lines, bool block) {
        const int a = Below(static_cast<int>(lines.size()));
        const int b = Below(std::min(4, static_cast<int>(lines.size()) - a)) + a;
        TextRange range = {a, Below(static_cast<int>(lines[a].size()) + 1), b,
                           Below(static_cast<int>(lines[b].size()) + 1), block};
        // On one line the ends must be in order, or the plain model would replace a negative
        // length. Across lines the columns stay as drawn, so blocks drawn from right to left occur
        // too.
        if (a == b && range.lastColumn < range.firstColumn)
            std::swap(range.firstColumn, range.lastColumn);
        return range;
    }

private:
    std::mt19937 random_;
};

class RandomUndoTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomUndoTest, EveryStepUndoesAndRedoesToItsTextAndSavedState) {
    TempDir folder;
    const QString path = QString::fromStdString(folder.File("random.txt"));
    RandomEdits random(GetParam());
    CSourceDocument document;
    SetLines(document, {"first line", "\tsecond", "", "fourth line here"});

    // The texts of the history, where the document stands in it, and which
    // of them is saved (-1: none that can be reached).
    std::vector<QString> history = {document.GetText()};
    int position = 0;
    int saved = 0;
    // An ASSERT leaves just this lambda, not the test, so its calls are wrapped in
    // `ASSERT_NO_FATAL_FAILURE` to end the run at the first difference.
    const auto check = [&](const char* what) {
        ASSERT_EQ(document.GetText(), history[position]) << what << " at " << position;
        ASSERT_EQ(document.IsModified(), position != saved) << what << " at " << position;
        std::vector<int> undoKinds;
        std::vector<int> redoKinds;
        document.GetUndoKinds(undoKinds);
        document.GetRedoKinds(redoKinds);
        ASSERT_EQ(static_cast<int>(undoKinds.size()), position) << what;
        // The history holds the starting text as well, hence one text more than there are steps.
        ASSERT_EQ(undoKinds.size() + redoKinds.size() + 1, history.size()) << what;
    };

    for (int op = 0; op < 300; ++op) {
        // Of 22 choices, 0 to 11 are plain edits, 12 to 14 undo, 15 to 17 redo, 18 saves, 19 is a
        // block edit, and 20 and 21 are Replace All. The order of the branches matters: 19 has to
        // be taken before the comparisons.
        const int choice = random.Below(22);
        if (choice < 12 || choice == 19) {
            const QStringList lines = Lines(document);
            const bool block = choice == 19;
            const TextRange range = random.RangeIn(lines, block);
            const QString text = random.Text();
            document.Edit(range, text, 1 + random.Below(11));
            QString expected = history[position];
            if (!block) {
                const qsizetype from = Offset(lines, range.firstLine, range.firstColumn);
                expected.replace(from, Offset(lines, range.lastLine, range.lastColumn) - from, text);
            } else {
                // Taken from the document itself, so a block edit is checked here just for its
                // step and modified state. Its text is tested when later undos and redos return to
                // it.
                expected = document.GetText();  // the tables check blocks
            }
            // A new edit drops what could be redone, so the texts after the current one go. An
            // edit that changes nothing still counts as a step and gets its own entry.
            history.resize(position + 1);
            history.push_back(expected);
            ++position;
            // The saved text was among those just dropped. With the saved point at 5 and an edit
            // made at 3, `position` becomes 4, and no undo or redo leads to the saved text again
            // until the next save.
            if (saved >= position)
                saved = -1;
            ASSERT_NO_FATAL_FAILURE(check("edit"));
        } else if (choice < 15) {
            const int steps = 1 + random.Below(3);
            document.Undo(steps);
            // Undo stops at the start when asked for more steps than there are, and redo below
            // stops at the end in the same way.
            position = std::max(0, position - steps);
            ASSERT_NO_FATAL_FAILURE(check("undo"));
        } else if (choice < 18) {
            const int steps = 1 + random.Below(3);
            document.Redo(steps);
            position = std::min(static_cast<int>(history.size()) - 1, position + steps);
            ASSERT_NO_FATAL_FAILURE(check("redo"));
        } else if (choice >= 20) {
            // Replace All: every occurrence within its line, left to right,
            // the replacement not searched again.
            const QString pattern = random.Text().remove(QStringLiteral("\r\n"));
            // Neither text has line breaks, so no match can span two lines, and searching the
            // joined text finds the same matches as searching line by line.
            const QString replacement = random.Text().remove(QStringLiteral("\r\n"));
            const bool matchCase = choice == 20;
            const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
            QString expected = history[position];
            int count = 0;
            // Going on after the whole match keeps matches from overlapping: "aa" is found once in
            // "aaa". An empty pattern starts at -1 and counts none.
            for (qsizetype at = pattern.isEmpty() ? -1 : expected.indexOf(pattern, 0, cs); at >= 0;
                 at = expected.indexOf(pattern, at + pattern.size(), cs))
                ++count;
            ASSERT_EQ(document.ReplaceAll(pattern, replacement, false, matchCase), count);
            // A Replace All is one step however many matches it has, and no step at all when it
            // finds none.
            if (count > 0) {
                expected.replace(pattern, replacement, cs);
                history.resize(position + 1);
                history.push_back(expected);
                ++position;
                if (saved >= position)
                    saved = -1;
            }
            ASSERT_NO_FATAL_FAILURE(check("replace all"));
        } else {
            ASSERT_TRUE(document.DoSave(path, true));
            saved = position;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // A new text is written in UTF-8 with LF line ends.
            ASSERT_EQ(DecodeText(CP_UTF8, file.readAll()), QString(history[position]).replace("\r\n", "\n"));
            ASSERT_NO_FATAL_FAILURE(check("save"));
        }
    }
    // From wherever the run ended, goes back to the starting text and then forward through the
    // whole history, so steps the random part never returned to are checked too.
    while (position > 0) {
        document.Undo(1);
        --position;
        ASSERT_NO_FATAL_FAILURE(check("undo all"));
    }
    EXPECT_FALSE(document.CanUndo());
    while (position + 1 < static_cast<int>(history.size())) {
        document.Redo(1);
        ++position;
        ASSERT_NO_FATAL_FAILURE(check("redo all"));
    }
    EXPECT_FALSE(document.CanRedo());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUndoTest, ::testing::Values(1u, 2u, 3u, 42u, 2026u), NumberedCaseName());

}  // namespace
