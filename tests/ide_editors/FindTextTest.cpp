// Searching lines and documents: a table of line searches (whole words,
// case, direction, patterns longer than the line), the document search with
// its wrap-around and stop rule, the editor's replace, Replace All as one
// undo step, Find Next (F3) in both modes, and word completion.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "DocumentTestSupport.h"
#include "editors/FindText.h"
#include "editors/SourceEditor.h"
#include "platform/UserPrompts.h"

namespace {

// One row: the line, the pattern, the column to start from, three switches and the expected
// column, or -1 when nothing is found. A start of -1 is used with an upward search and means the
// end of the line.
struct LineCase {
    const char* text;
    const char* pattern;
    int start;
    bool wholeWord;
    bool matchCase;
    bool up;
    int expected;
};

// Shows the switches as words, and only those that are on, so a failing row can be found in the
// table by its text.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.text << " " << c.pattern << " from " << c.start << (c.wholeWord ? " whole" : "")
        << (c.matchCase ? " case" : "") << (c.up ? " up" : "");
}

class FindInLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FindInLineTest, FindsTheExpectedPlace) {
    const LineCase& c = GetParam();
    EXPECT_EQ(
        FindInLine(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.start, c.wholeWord, c.matchCase, c.up),
        c.expected);
}

// A match that fails the whole-word test does not end the search: in "xab ab" the one at 1 is
// refused and 4 is returned. Upward, a start past the end is brought back, so 99 in "a a a" gives
// 4, and matches may overlap the other way: "aa" in "aaa" gives 1. Columns count characters, not
// UTF-8 bytes. The split literal keeps "ab" from being read as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindInLineTest,
    ::testing::Values(
        LineCase{"xab", "ab", 0, true, false, false, -1}, LineCase{"ab_c", "ab", 0, true, false, false, -1},
        LineCase{"(ab)", "ab", 0, true, false, false, 1}, LineCase{"xab ab", "ab", 0, true, false, false, 4},
        LineCase{"ab#", "ab", 0, true, false, false, -1},  // '#' is a word character
        LineCase{"\xd0\x96"
                 "ab",
                 "ab", 0, true, false, false, -1},          // so is every code from 128
        LineCase{"ab", "abc", 0, false, false, false, -1},  // longer than the line
        LineCase{"ab", "abc", -1, false, false, true, -1}, LineCase{"ab", "", 0, false, false, false, -1},
        LineCase{"", "a", 0, false, false, false, -1}, LineCase{"A b a", "a", 0, false, false, false, 0},
        LineCase{"A b a", "a", 0, false, true, false, 4},
        LineCase{"\xd0\x96\xd0\xb6", "\xd0\xb6", 0, false, false, false, 0},  // Cyrillic case
        LineCase{"a a a", "a", 1, false, false, false, 2}, LineCase{"a a a", "a", 5, false, false, false, -1},
        LineCase{"a a a", "a", -1, false, false, true, 4}, LineCase{"a a a", "a", 3, false, false, true, 2},
        LineCase{"a a a", "a", 99, false, false, true, 4}, LineCase{"ab xab", "ab", -1, true, false, true, 0},
        LineCase{"aaa", "aa", 0, false, false, false, 0}, LineCase{"aaa", "aa", -1, false, false, true, 1}),
    NumberedCaseName());

TEST(FindTextTest, SubStringHistoryAndMarkedLines) {
    // The first "bc" is at 1, before the start of 2, so the one at 4 is returned. The result is a
    // column of the whole string, not an offset from the start.
    EXPECT_EQ(FindSubString(QStringLiteral("abcabc"), QStringLiteral("bc"), 2), 4);
    EXPECT_EQ(FindSubString(QStringLiteral("abc"), QString(), 0), -1) << "an empty pattern is found nowhere";
    EXPECT_EQ(FindSubString(QStringLiteral("abc"), QStringLiteral("x"), 0), -1);

    QStringList history;
    AddToHistory(QString(), history);
    EXPECT_TRUE(history.isEmpty());
    // The list goes through "a", then "b a", and the second "b" changes nothing. Adding "A" gives
    // "A b a", and adding "a" again moves it from the end to the front: "a A b". An empty text is
    // never stored.
    AddToHistory(QStringLiteral("a"), history);
    AddToHistory(QStringLiteral("b"), history);
    AddToHistory(QStringLiteral("b"), history);
    AddToHistory(QStringLiteral("A"), history);
    AddToHistory(QStringLiteral("a"), history);
    EXPECT_EQ(history, (QStringList{"a", "A", "b"})) << "an entry moves to the front; comparison is exact";

    CSourceDocument document;
    SetLines(document, {"Grid x", "none", "a GRID", "grids"});
    EXPECT_EQ(FindLinesHolding(document, QStringLiteral("grid"), false, false), (QList<int>{0, 2, 3}));
    EXPECT_EQ(FindLinesHolding(document, QStringLiteral("grid"), true, false), (QList<int>{0, 2}));
    EXPECT_EQ(FindLinesHolding(document, QStringLiteral("grid"), false, true), (QList<int>{3}));
}

class FindInDocumentTest : public ::testing::Test {
protected:
    // Turns a failed search into a range of four -1 values, whatever the engine left in found, so
    // that hits and misses can be compared in the same way.
    TextRange Find(const TextRange& from, const char* pattern, bool up, bool noWrap = false) {
        TextRange found{-1, -1, -1, -1, false};
        if (!FindInDocument(document, from, QString::fromUtf8(pattern), up, false, false, noWrap, found))
            return {-1, -1, -1, -1, false};
        return found;
    }

    CSourceDocument document;
};

TEST_F(FindInDocumentTest, WrapsAroundAndStopsAfterComingBack) {
    // Only before the caret on its own line: found after wrapping the text.
    SetLines(document, {"key one", "two", "three"});
    EXPECT_EQ(Find(Range(0, 5, 0, 5), "key", false), Range(0, 0, 0, 3));
    EXPECT_EQ(Find(Range(0, 5, 0, 5), "key", false, true), Range(-1, -1, -1, -1)) << "no wrap";
    EXPECT_EQ(Find(Range(1, 0, 1, 0), "nowhere", false), Range(-1, -1, -1, -1)) << "ends without a match";
    // Up from column 0 of line 0 starts at the end of the last line, also
    // without wrapping.
    SetLines(document, {"a x", "b", "x c"});
    // Nothing lies above the very first place, so an upward search from there takes the end of the
    // text as its start. This does not count as wrapping, which is why noWrap does not stop it.
    EXPECT_EQ(Find(Range(0, 0, 0, 0), "x", true, true), Range(2, 0, 2, 1));
    EXPECT_EQ(Find(Range(2, 0, 2, 1), "x", true), Range(0, 2, 0, 3));
    // Down from the end of a selection, up from before its start.
    EXPECT_EQ(Find(Range(0, 2, 0, 3), "x", false), Range(2, 0, 2, 1));
    // The start is before the selection, so the selected "x" at column 2 is not found again.
    // Nothing else is above it, and the search goes on from the end of the text.
    EXPECT_EQ(Find(Range(0, 2, 0, 3), "x", true), Range(2, 0, 2, 1)) << "wraps to the last line";
    // One line alone is searched once more from its start, then given up.
    SetLines(document, {"only x here"});
    // Down from column 8 the match at 5 is already passed, so the only line has to be searched a
    // second time from column 0. The two searches for "q" check that this second pass is also the
    // last.
    EXPECT_EQ(Find(Range(0, 8, 0, 8), "x", false), Range(0, 5, 0, 6));
    EXPECT_EQ(Find(Range(0, 8, 0, 8), "q", false), Range(-1, -1, -1, -1));
    EXPECT_EQ(Find(Range(0, 2, 0, 2), "q", true), Range(-1, -1, -1, -1));
}

// The editor over a document, with message boxes recorded.
class EditorFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetFindState() = FindState();
        // Answers each message box with IDOK at once. A real box would wait for a user and hold up
        // the test.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it must be removed before the fixture is
        // destroyed.
        SetMessageBoxHandler({});
        GetFindState() = FindState();
    }

    TabSize6 tabSize;
    // The document must stay declared before the editor: members are built in this order and
    // destroyed in reverse, and the editor is constructed from a reference to the document.
    CSourceDocument document;
    SourceEditor editor{document};
    QStringList messages;
};

TEST_F(EditorFindTest, ReplaceAllIsOneStepThatOneUndoTakesBack) {
    SetLines(document, {"a a", "b", "xa a"});
    editor.SetSelection(1, 0, 1, 1, false, false);
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("a"), QStringLiteral("aa"), true, false), 3);
    EXPECT_EQ(Lines(document), (QStringList{"aa aa", "b", "xa aa"}));
    EXPECT_EQ(editor.GetSelection(), Range(1, 0, 1, 1)) << "the selection is given back";
    std::vector<int> kinds;
    // Three replacements must leave a single entry in the undo list. With one entry for each, the
    // single Undo below would restore only the last of them.
    document.GetUndoKinds(kinds);
    EXPECT_EQ(kinds, std::vector<int>{EDIT_REPLACE});
    document.Undo(1, &editor);
    EXPECT_EQ(Lines(document), (QStringList{"a a", "b", "xa a"}));
    EXPECT_FALSE(document.IsModified());

    // A replacement that holds the pattern is not searched again.
    SetLines(document, {"ab ab"});
    // The search has to go on behind the inserted text. If it started again at the insertion, the
    // "ab" inside "xabx" would be found without end.
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("ab"), QStringLiteral("xabx"), false, true), 2);
    EXPECT_EQ(Lines(document), QStringList{"xabx xabx"});
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("nowhere"), QStringLiteral("x"), false, true), 0);
    kinds.clear();
    document.GetUndoKinds(kinds);
    EXPECT_EQ(kinds, std::vector<int>{EDIT_REPLACE}) << "nothing replaced adds no step";
}

TEST_F(EditorFindTest, FindNextRepeatsTheLastFindOrReplace) {
    SetLines(document, {"grid Grid", "GRID"});
    EXPECT_FALSE(editor.CanRepeatLastFind()) << "nothing searched yet";
    FindState& state = GetFindState();
    // This and the mode are set by hand, in place of a search dialog. The command takes the
    // pattern, the options and the mode from the shared state.
    state.findHistory = QStringList{"grid"};
    state.lastFindMode = FIND_MODE_FIND;
    EXPECT_TRUE(editor.OnCommand(CMD_EDIT_FIND_NEXT));
    EXPECT_EQ(editor.GetSelection(), Range(0, 0, 0, 4));
    editor.OnCommand(CMD_EDIT_FIND_NEXT);
    EXPECT_EQ(editor.GetSelection(), Range(0, 5, 0, 9));
    state.findOptions = FIND_MATCH_CASE;
    editor.OnCommand(CMD_EDIT_FIND_NEXT);
    EXPECT_EQ(editor.GetSelection(), Range(0, 0, 0, 4)) << "only the lower-case one, after wrapping";
    EXPECT_TRUE(messages.isEmpty());

    // In replace mode the selected occurrence is replaced first.
    state.lastFindMode = FIND_MODE_REPLACE;
    state.replaceText = QStringLiteral("mesh");
    state.findOptions = 0;
    // The selection is still the "grid" at column 0, so it becomes "mesh" and the search moves on
    // to "Grid" at 5. That one is only selected, and the next press would be the one to replace
    // it.
    editor.OnCommand(CMD_EDIT_FIND_NEXT);
    EXPECT_EQ(Lines(document), (QStringList{"mesh Grid", "GRID"}));
    EXPECT_EQ(editor.GetSelection(), Range(0, 5, 0, 9));

    // The selected "Grid" does not match the new pattern, so it is not replaced even in replace
    // mode. The failed search then shows the message.
    state.findHistory = QStringList{"absent"};
    editor.OnCommand(CMD_EDIT_FIND_NEXT);
    EXPECT_EQ(messages, QStringList{"Passed end of the file."});

    // A read-only document is searched but never changed.
    state.findHistory = QStringList{"GRID"};
    document.SetReadOnly(true);
    // The mode is still replace and the selection is a match, so this is the case where a press
    // would change the text if the document were writable.
    editor.SetSelection(1, 0, 1, 4, false, false);
    editor.OnCommand(CMD_EDIT_FIND_NEXT);
    EXPECT_EQ(Lines(document), (QStringList{"mesh Grid", "GRID"}));
}

TEST_F(EditorFindTest, SelectionMatchesAndTheSelectedWord) {
    SetLines(document, {"(ab) xab", "", "  word"});
    editor.SetSelection(0, 1, 0, 3, false, false);
    // The second argument asks for whole words and the third for matching case. Brackets on both
    // sides make "ab" a whole word here, so only the case decides between these two calls.
    EXPECT_TRUE(editor.SelectionMatches(QStringLiteral("AB"), true, false));
    EXPECT_FALSE(editor.SelectionMatches(QStringLiteral("AB"), true, true));
    editor.SetSelection(0, 6, 0, 8, false, false);
    EXPECT_TRUE(editor.SelectionMatches(QStringLiteral("ab"), false, true));
    EXPECT_FALSE(editor.SelectionMatches(QStringLiteral("ab"), true, true)) << "x before it";
    EXPECT_EQ(editor.GetSelectedWord(), QStringLiteral("ab"));
    // A selection from a line's end: its leading breaks go, the rest is cut
    // at the next break.
    editor.SetSelection(0, 8, 2, 4, false, false);
    // The selected text is two line breaks followed by "  wo". Only the breaks are dropped from
    // its front, and the two spaces stay.
    EXPECT_EQ(editor.GetSelectedWord(), QStringLiteral("  wo"));
    editor.SetSelection(0, 5, 2, 4, false, false);
    EXPECT_EQ(editor.GetSelectedWord(), QStringLiteral("xab"));
    // With no selection the word around the caret is taken on both sides: column 4 lies in the
    // middle of "word", which fills columns 2 to 5.
    editor.SetCaret(2, 4, false);
    EXPECT_EQ(editor.GetSelectedWord(), QStringLiteral("word"));
    editor.SetCaret(2, 0, false);
    EXPECT_EQ(editor.GetSelectedWord(), QString()) << "no word at the caret";
}

// One row: the document type, which decides the keyword list, the typed beginning of a word, and
// the expected results. The number of entries in presses is also the number of times the command
// is run.
struct CompletionCase {
    const char* name;
    int docType;
    const char* typed;
    std::vector<const char*> presses;  // the word after each press
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTest, EachPressGivesTheNextKeyword) {
    const CompletionCase& c = GetParam();
    CSourceDocument document;
    // The "x " in front checks that a completion replaces only the word before the caret and
    // leaves the rest of the line alone.
    SetLines(document, {QStringLiteral("x ") + QString::fromUtf8(c.typed)});
    document.SetDocType(c.docType);
    SourceEditor editor(document);
    editor.SetCaret(0, document.GetLines().GetLineLength(0), false);
    for (const char* expected : c.presses) {
        // Set to false before each press, so that a true value can only have come from
        // UpdateCommand.
        bool enabled = false;
        ASSERT_TRUE(editor.UpdateCommand(CMD_EDIT_COMPLETE_WORD, enabled));
        ASSERT_TRUE(enabled);
        editor.OnCommand(CMD_EDIT_COMPLETE_WORD);
        EXPECT_EQ(Lines(document)[0], QStringLiteral("x ") + QString::fromUtf8(expected));
        // The caret must follow the end of the new word, whose length may change from press to
        // press. The next press goes on from there.
        EXPECT_EQ(editor.GetCaretColumn(), document.GetLines().GetLineLength(0));
    }
}

// "con" gives CONTINUE, then CONTAINS, then CONTINUE again, so the typed prefix is remembered and
// the list goes round. A lone match such as "while" is simply given again. "sy" becomes "SYSTEM":
// the keyword's own case replaces the typed one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompletionTest,
    ::testing::Values(CompletionCase{"FortranCycles", DOCTYPE_FORTRAN, "con", {"CONTINUE", "CONTAINS", "CONTINUE"}},
                      CompletionCase{"COnlyOne", DOCTYPE_C, "wh", {"while", "while"}},
                      CompletionCase{"VelixTwoWords", DOCTYPE_VELIX, "END", {"END PART", "END PART"}},
                      CompletionCase{"RefalAnyCase", DOCTYPE_REFAL, "sy", {"SYSTEM"}}),
    PrintedCaseName());

TEST(CompletionRulesTest, TypingStartsAgainAndPlainTextHasNoKeywords) {
    CSourceDocument document;
    SetLines(document, {"con"});
    document.SetDocType(DOCTYPE_FORTRAN);
    SourceEditor editor(document);
    editor.SetCaret(0, 3, false);
    editor.OnCommand(CMD_EDIT_COMPLETE_WORD);
    EXPECT_EQ(Lines(document)[0], QStringLiteral("CONTINUE"));
    // Typed characters end the completion: the word typed is the prefix.
    editor.TypeText(QStringLiteral("S"), false);
    editor.OnCommand(CMD_EDIT_COMPLETE_WORD);
    EXPECT_EQ(Lines(document)[0], QStringLiteral("CONTINUES")) << "no keyword begins with CONTINUES";
    // This takes back the typed "S", which shows that the press without a match added no undo
    // step. The next Undo takes back the completion.
    document.Undo(1, &editor);
    EXPECT_EQ(Lines(document)[0], QStringLiteral("CONTINUE"));
    document.Undo(1, &editor);
    EXPECT_EQ(Lines(document)[0], QStringLiteral("con")) << "a completion is a step of its own";

    document.SetDocType(DOCTYPE_TEXT);
    // Starts as true, so the check below fails if UpdateCommand leaves the flag untouched.
    bool enabled = true;
    editor.UpdateCommand(CMD_EDIT_COMPLETE_WORD, enabled);
    EXPECT_FALSE(enabled);
    SetLines(document, {""});
    document.SetDocType(DOCTYPE_C);
    editor.UpdateCommand(CMD_EDIT_COMPLETE_WORD, enabled);
    EXPECT_FALSE(enabled) << "an empty document";
}

}  // namespace
