// The source document: types, the edit primitive with its line data and
// folds, columns and ranges, shown lines, and the whole-text operations.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"

namespace {

// Records the hooks the language document fills in.
class ProbeDocument : public CSourceDocument {
public:
    // Keeps the replaced range and the range of the new text, so a test can check both the number
    // of calls and their arguments.
    void OnLinesChanged(const TextRange& before, const TextRange& after) override {
        linesChanged.push_back({before, after});
    }
    void OnFoldChanged(int headLine, bool expanded) override { foldChanged.push_back({headLine, expanded}); }

    std::vector<std::pair<TextRange, TextRange>> linesChanged;
    // Head line of the fold and its new state, in the order of the calls.
    std::vector<std::pair<int, bool>> foldChanged;
};

TEST(DocumentTypeTest, ComesFromTheExtensionWithoutRegardToCase) {
    // The last path component decides: "/a/b.hop/readme" is plain text, since its dot belongs to a
    // folder. "h.h" and "h.hpp" are plain text too, although "x.cpp" is C.
    const std::pair<const char*, int> cases[] = {
        {"a.HOP", DOCTYPE_VELIX},   {"inc.hin", DOCTYPE_VELIX}, {"m.F90", DOCTYPE_FORTRAN},
        {"p.fmp", DOCTYPE_FORTRAN}, {"q.qts", DOCTYPE_FORTRAN}, {"k.CU", DOCTYPE_C},
        {"x.cpp", DOCTYPE_C},       {"r.ref", DOCTYPE_REFAL},   {"h.h", DOCTYPE_TEXT},
        {"h.hpp", DOCTYPE_TEXT},    {"Makefile", DOCTYPE_TEXT}, {"/a/b.hop/readme", DOCTYPE_TEXT},
        {"t.tbl", DOCTYPE_TEXT},    {"proj.prn", DOCTYPE_TEXT},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(DocumentTypeFromName(QString::fromUtf8(name)), type) << name;
}

TEST(DocumentTypeTest, ChosenFromThePathAndSetsTheIcon) {
    const std::pair<const char*, int> icons[] = {{"/src/a.hop", 129}, {"/src/a.HIN", 154}, {"/src/a.for", 284},
                                                 {"/src/a.c", 285},   {"/src/a.ref", 286}, {"/src/a.txt", 286}};
    // A new document for each path, so that the previous type and the list of hints start fresh.
    for (const auto& [path, icon] : icons) {
        CSourceDocument document;
        RecordingView view;
        document.AddView(&view);
        document.SetPathName(QString::fromUtf8(path));
        // The call returns the type it replaces. That is still plain text here, so setting the
        // path does not choose a type by itself.
        const int previous = document.SetDocType(DOCTYPE_AUTO);
        EXPECT_EQ(previous, DOCTYPE_TEXT);
        EXPECT_EQ(document.GetDocType(), DocumentTypeFromName(QString::fromUtf8(path)));
        EXPECT_EQ(view.icon, icon) << path;
        // Changing the type asks the view for new colouring, not for a refresh after an edit.
        EXPECT_EQ(view.hints, std::vector<int>{HINT_COLOURING});
    }
}

TEST(DocumentTypeTest, ChosenFromTheTitleWithoutAPath) {
    CSourceDocument document;
    document.SetTitle("new.f90");
    document.SetDocType(DOCTYPE_AUTO);
    EXPECT_EQ(document.GetDocType(), DOCTYPE_FORTRAN);
    // A type named outright wins over the one the title "new.f90" would give.
    document.SetDocType(DOCTYPE_PROJECT);
    EXPECT_EQ(document.GetDocType(), DOCTYPE_PROJECT);
}

TEST(DocumentTypeTest, OutputWindowIsReadOnlyUtf8) {
    CSourceDocument document;
    RecordingView view;
    document.AddView(&view);
    EXPECT_FALSE(document.IsReadOnly());
    document.SetDocType(DOCTYPE_OUTPUT);
    EXPECT_EQ(document.GetTitle(), QStringLiteral("Output"));
    EXPECT_TRUE(document.IsReadOnly());
    EXPECT_EQ(document.GetEncoding(), ENCODING_UTF8);
    EXPECT_EQ(view.icon, 155);
    // Starts as true, so the false below must have been written by UpdateCommand.
    bool enabled = true;
    // The return value and the enabled state are separate: the call gives true while it turns Save
    // off.
    EXPECT_TRUE(document.UpdateCommand(ID_FILE_SAVE, enabled));
    EXPECT_FALSE(enabled);
}

// One replacement: the text before, the range and new text, the text after
// and the range of the new text.
struct ReplaceCase {
    const char* name;
    QStringList before;
    TextRange range;
    QString text;
    QStringList after;
    // Where the new text lies afterwards; an insertion of "\r\n" at 0,2 ends at 1,0, and a
    // deletion leaves an empty range.
    TextRange result;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceRangeTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceRangeTest, GivesTheTextAndTheRangeOfTheNewText) {
    const ReplaceCase& c = GetParam();
    ProbeDocument document;
    SetLines(document, c.before);
    TextRange result;
    document.ReplaceRange(c.range, c.text, result);
    EXPECT_EQ(Lines(document), c.after);
    EXPECT_EQ(result, c.result);
    // Reading the returned range back must give the inserted text, which ties the range to the
    // content and not just to the expected numbers.
    EXPECT_EQ(document.GetRangeText(result), c.text);
    // The hook is due if the old range crosses lines or the new text brings a break. A change
    // within one line, such as "ab|cd" to "abXYcd", makes no call.
    const bool linesChanged = c.range.SpansLines() || c.text.contains(QStringLiteral("\r\n"));
    // Stops on a wrong count, because the checks below read the first entry.
    ASSERT_EQ(document.linesChanged.size(), linesChanged ? 1u : 0u);
    if (linesChanged) {
        // Compared with the range as the case gives it; the cases with swapped ends or a column
        // past the line stay within one line and do not get here.
        EXPECT_EQ(document.linesChanged[0].first, c.range);
        EXPECT_EQ(document.linesChanged[0].second, c.result);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceRangeTest,
    ::testing::Values(
        ReplaceCase{"InsertInLine", {"abcd"}, Range(0, 2, 0, 2), "XY", {"abXYcd"}, Range(0, 2, 0, 4)},
        ReplaceCase{"InsertLineBreak", {"abcd"}, Range(0, 2, 0, 2), "\r\n", {"ab", "cd"}, Range(0, 2, 1, 0)},
        ReplaceCase{"InsertLines", {"abcd", "z"}, Range(0, 1, 0, 1), "1\r\n2\r\n3", {"a1", "2", "3bcd", "z"},
                    Range(0, 1, 2, 1)},
        ReplaceCase{"DeleteInLine", {"abcdef"}, Range(0, 1, 0, 4), "", {"aef"}, Range(0, 1, 0, 1)},
        ReplaceCase{"DeleteAcrossLines", {"abc", "def", "ghi"}, Range(0, 2, 2, 1), "", {"abhi"},
                    Range(0, 2, 0, 2)},
        ReplaceCase{"ReplaceAcrossLines", {"l0", "l1", "line2", "line3", "line4", "l5"}, Range(2, 3, 4, 1),
                    "X\r\nY", {"l0", "l1", "linX", "Yine4", "l5"}, Range(2, 3, 3, 1)},
        ReplaceCase{"JoinAtLineEnd", {"ab", "cd"}, Range(0, 2, 1, 0), "", {"abcd"}, Range(0, 2, 0, 2)},
        ReplaceCase{"ReplaceWholeText", {"a", "b", "c"}, Range(0, 0, 2, 1), "new", {"new"}, Range(0, 0, 0, 3)},
        ReplaceCase{"EndsInOrder", {"abcdef"}, Range(0, 4, 0, 1), "-", {"a-ef"}, Range(0, 1, 0, 2)},
        ReplaceCase{"ColumnsClampedToTheLine", {"abc"}, Range(0, 1, 0, 9), "!", {"a!"}, Range(0, 1, 0, 2)}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST(ReplaceRangeTest, KeepsOriginalLinesAndFlagsInStep)
{
    ProbeDocument document;
    SetLines(document, {"l0", "l1", "line2", "line3", "line4", "l5"});
    // One number per line, which travels with its line when others are inserted or removed.
    document.SetOriginalLines({0, 1, 2, 3, 4, 5});
    document.SetLineFlags({0, 0, 0, 0x08, 0x08, 0});
    TextRange result;
    document.ReplaceRange(Range(2, 3, 4, 1), "X\r\nY", result);
    EXPECT_EQ(document.GetOriginalLines(), (std::vector<int>{0, 1, 2, -1, 5}));
    EXPECT_EQ(document.GetLineFlags(), (std::vector<uint8_t>{0, 0, 0, LINE_FINAL, 0}));
    // Looks up by original number and returns the present line: "l5" moved from 5 to 4 when three
    // lines became two.
    EXPECT_EQ(document.FindLineByOriginal(5), 4);
    EXPECT_EQ(document.FindLineByOriginal(3), -1);
}
// clang-format on

TEST(ReplaceRangeTest, ArraysThatEndEarlyStayShort) {
    CSourceDocument document;
    SetLines(document, {"a", "b", "c", "d"});
    // Two entries for four lines: the arrays may be shorter than the text, and lines past their
    // end have no entry.
    document.SetOriginalLines({0, 1});
    document.SetLineFlags({0});
    TextRange result;
    document.ReplaceRange(Range(2, 1, 2, 1), "\r\n\r\n", result);  // past both arrays
    // The two new lines lie beyond both arrays, so neither is padded to reach them.
    EXPECT_EQ(document.GetOriginalLines().size(), 2u);
    EXPECT_EQ(document.GetLineFlags().size(), 1u);
    document.ReplaceRange(Range(1, 1, 1, 1), "\r\n", result);  // at the end of the original lines
    EXPECT_EQ(document.GetOriginalLines(), (std::vector<int>{0, 1, -1}));
    document.ReplaceRange(Range(0, 1, 2, 0), "", result);  // removal where they reach
    EXPECT_EQ(document.GetOriginalLines(), (std::vector<int>{0}));
    EXPECT_EQ(document.GetLineFlags(), (std::vector<uint8_t>{0}));
}

// A text with a fold: line 1 its head, lines 2 to 4 its members.
class FoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLines(document, {"before", "head", "m1", "m2", "last", "after"});
        // One flag byte per line in the order of the text above; the two lists must be kept in
        // step.
        document.SetLineFlags({0, FOLD_HEAD, FOLD_MEMBER, FOLD_MEMBER, FOLD_LAST_MEMBER, 0});
        // Added after the text is set up, so the hints a test sees come from its own calls.
        document.AddView(&view);
    }
    ProbeDocument document;
    RecordingView view;
};

TEST_F(FoldTest, CollapsingFromAMemberHidesTheFoldButShowsItsHead) {
    EXPECT_EQ(document.GetShownLineCount(), 6);
    document.SetFoldExpanded(3, false);
    // The head carries the hidden flag too although it stays visible, so IsLineShown has to be
    // asked, not the flag alone.
    for (int line = 1; line <= 4; ++line)
        EXPECT_TRUE(document.GetLineFlags()[line] & LINE_HIDDEN) << line;
    EXPECT_TRUE(document.IsLineShown(1));
    EXPECT_FALSE(document.IsLineShown(2));
    // "before", "head" and "after" remain.
    EXPECT_EQ(document.GetShownLineCount(), 3);
    EXPECT_EQ(document.foldChanged, (std::vector<std::pair<int, bool>>{{1, false}}));
    EXPECT_EQ(view.hints, std::vector<int>{HINT_FOLDING});

    // Walking the shown lines passes over the fold.
    EXPECT_EQ(document.StepShownLines(1, 1), 5);
    EXPECT_EQ(document.StepShownLines(5, -1), 1);
    // Stepping past the last line gives the line count, and stepping before the first gives -1, so
    // callers must check the result before using it as a line.
    EXPECT_EQ(document.StepShownLines(5, 1), 6);
    EXPECT_EQ(document.StepShownLines(1, -2), -1);
    EXPECT_EQ(document.GetLinesForShown(2), 2);
    EXPECT_EQ(document.GetLinesForShown(3), 6);
    EXPECT_EQ(document.GetShownDelta(5, 0), 2);
    EXPECT_EQ(document.GetShownDelta(0, 5), -2);

    // Collapsing again changes nothing; expanding from the head opens it.
    document.SetFoldExpanded(2, false);
    // The count stays at 1, so a call that changes no fold sends no hint.
    EXPECT_EQ(view.hints.size(), 1u);
    document.SetFoldExpanded(1, true);
    EXPECT_EQ(document.GetShownLineCount(), 6);
    EXPECT_EQ(document.foldChanged.back(), std::make_pair(1, true));
}

TEST_F(FoldTest, LinesTypedInsideAFoldJoinIt) {
    document.SetFoldExpanded(1, false);
    document.Edit(TextPosition(2, 2), "\r\n", EDIT_TYPING);  // inside the collapsed fold
    // The whole byte is compared, so the new line must match in all its flags, not just in its
    // fold kind.
    EXPECT_EQ(document.GetLineFlags()[3], 0x16);
    document.Edit(TextPosition(6, 5), "\r\nnew", EDIT_TYPING);  // after it
    EXPECT_EQ(document.GetLineFlags()[7], LINE_FINAL);
    document.SetFoldExpanded(1, true);
    document.Edit(TextPosition(5, 4), "\r\n", EDIT_TYPING);  // after the last member
    EXPECT_EQ(document.GetLineFlags()[5] & LINE_FOLD_KIND, FOLD_LAST_MEMBER);
    EXPECT_EQ(document.GetLineFlags()[6], 0x12 | 0x01);  // became the last member
}

TEST_F(FoldTest, JoiningAPlainLineWithAMemberMakesTheNextMemberAHead) {
    // "before" and "head" join: the line after the joined one is a member
    // whose head is gone, so it heads the fold now.
    document.Edit(Range(0, 6, 1, 4), "", EDIT_DELETE);
    // The joined line keeps the flags of "before", where the deletion starts, and so belongs to no
    // fold.
    EXPECT_EQ(document.GetLineFlags()[0], 0);
    EXPECT_EQ(document.GetLineFlags()[1] & LINE_FOLD_KIND, FOLD_HEAD);
}

class ColumnTest : public ::testing::Test {
    // A member, so it lasts for the whole test; the expected columns below count a tab as 6 wide
    // and hold for that size alone.
    TabSize6 tabSize_;
};

TEST_F(ColumnTest, CharIndexAtColumnTakesTheNearerSideOfATab) {
    CSourceDocument document;
    SetLines(document, {"\tab"});
    const struct {
        int column;
        // Whether a column behind the end of the line counts on: the line ends at column 8 with
        // index 3, so column 11 gives 3 + 3 = 6, or stays at 3 without it.
        bool extend;
        // The tab covers columns 0 to 5: up to 2 its left side is nearer, and from 3, the middle,
        // the right side is taken. "b" starts at column 7 and has index 2.
        int index;
    } cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 0}, {3, false, 1},  {5, false, 1},
                 {6, false, 1}, {7, false, 2}, {8, false, 3}, {11, false, 3}, {11, true, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(document.CharIndexAtColumn(0, c.column, c.extend), c.index) << c.column;
}

TEST_F(ColumnTest, ColumnBlockTextTakesTheSameScreenColumns) {
    CSourceDocument document;
    SetLines(document, {"0123456789", "\tabcdef", "ab", "0123456789"});
    // Columns 2 to 8. In the second line column 2 falls in the left half of the tab and goes back
    // to index 0, and column 8 is index 3, which gives "\tab". "ab" ends at column 2 and adds an
    // empty line, so the block keeps its row count.
    EXPECT_EQ(document.GetRangeText(Range(0, 2, 3, 8, true)), "234567\r\n\tab\r\n\r\n234567");
    // Drawn from the right to the left: the same block.
    EXPECT_EQ(document.GetRangeText(Range(0, 8, 3, 2, true)), "234567\r\n\tab\r\n\r\n234567");
    // Without the block flag the columns are character indexes: 3 in the second line takes the
    // tab, "a" and "b".
    EXPECT_EQ(document.GetRangeText(Range(0, 7, 1, 3)), "789\r\n\tab");
    EXPECT_EQ(document.GetRangeText(Range(1, 1, 1, 1)), "");
}

TEST_F(ColumnTest, IsInRange) {
    CSourceDocument document;
    SetLines(document, {"0123456789", "\tabcdef", "0123456789"});
    const struct {
        TextRange range;
        int line;
        // A character index, not a screen column; in the second line index 1 is the "a" behind the
        // tab.
        int column;
        bool inside;
    } cases[] = {
        {Range(0, 3, 0, 3), 0, 3, false},       {Range(0, 3, 0, 5), 0, 5, true},
        {Range(0, 3, 0, 5), 0, 6, false},       {Range(0, 3, 2, 5), 0, 2, false},
        {Range(0, 3, 2, 5), 1, 0, true},        {Range(0, 3, 2, 5), 2, 6, false},
        {Range(0, 3, 2, 8, true), 1, 0, false}, {Range(0, 3, 2, 8, true), 1, 1, true},
        {Range(0, 3, 2, 8, true), 2, 2, false}, {Range(0, 8, 2, 3, true), 1, 2, true},
    };
    // The end column counts as inside, 5 in a range from 3 to 5, but an empty range holds nothing.
    // For the block from 3 to 8, column 3 is index 1 in the tabbed line, so index 0 is outside and
    // 1 inside.
    for (const auto& c : cases) {
        EXPECT_EQ(document.IsInRange(c.range, c.line, c.column), c.inside)
            << ::testing::PrintToString(c.range) << " " << c.line << "," << c.column;
    }
}

TEST(SourceDocumentTest, SetTextReplacesEverythingWithoutUndo) {
    CSourceDocument document;
    RecordingView view;
    document.AddView(&view);
    // Gives the document a step to undo and a modified state, so the checks below show that
    // SetText clears both.
    document.Edit(TextPosition(0, 0), "typed", EDIT_TYPING);
    document.SetLineFlags({FOLD_HEAD});
    // Drops the hints of the edit, so the list below holds those of SetText alone.
    view.hints.clear();
    document.SetText("one\r\ntwo\r\n");
    // A break at the end of the text leaves an empty last line.
    EXPECT_EQ(Lines(document), (QStringList{"one", "two", ""}));
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.CanUndo());
    EXPECT_TRUE(document.GetLineFlags().empty());
    // The views are asked to follow the end of the new text.
    EXPECT_TRUE(view.followEnd);
    EXPECT_EQ(view.hints, std::vector<int>{HINT_TEXT_EDITED});
    // The same text again is no change at all.
    view.hints.clear();
    document.SetText("one\r\ntwo\r\n");
    EXPECT_TRUE(view.hints.empty());
    document.SetText("");
    // An empty text is one empty line, not a document without lines.
    EXPECT_EQ(Lines(document), QStringList{""});
}

TEST(SourceDocumentTest, AppendTextKeepsViewsAtTheEndFollowing) {
    CSourceDocument document;
    // This type is read-only for the user, yet AppendText still adds to it.
    document.SetDocType(DOCTYPE_OUTPUT);
    SetLines(document, {"first", "last"});
    RecordingView atEnd;
    RecordingView elsewhere;
    // Exactly behind the last character of "last", which makes this view one that follows the end.
    atEnd.selection = TextPosition(1, 4);
    elsewhere.selection = TextPosition(0, 0);
    document.AddView(&atEnd);
    document.AddView(&elsewhere);
    document.AppendText("\r\nmore", EDIT_PASTE);
    EXPECT_EQ(Lines(document), (QStringList{"first", "last", "more"}));
    EXPECT_TRUE(atEnd.followEnd);
    EXPECT_FALSE(elsewhere.followEnd);
    EXPECT_EQ(atEnd.hints, std::vector<int>{HINT_TEXT_EDITED});
    // The output window never becomes modified and cannot be undone by the user.
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.CanUndo());
    std::vector<int> kinds;
    // The append is still recorded with its kind, so an entry in this list does not mean that
    // CanUndo is true.
    document.GetUndoKinds(kinds);
    EXPECT_EQ(kinds, std::vector<int>{EDIT_PASTE});
}

}  // namespace
