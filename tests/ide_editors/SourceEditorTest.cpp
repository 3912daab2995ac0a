// The source view without its widget: geometry and hit testing with fixed
// metrics, caret movement, and the editing commands as undoable edits.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "editors/SourceEditor.h"

namespace {

// A clipboard in memory; it counts how often its text was fetched.
class FakeHost : public SourceEditorHost {
public:
    // The method is const, so the counter it raises is mutable. It hands over the clipboard and
    // reports success through hasText; commands that need no more than availability go through
    // HasClipboardText or IsClipboardEmpty, which leave the counter alone.
    bool GetClipboardText(QString& text) const override {
        ++textFetches;
        text = clipboard;
        return hasText;
    }
    bool HasClipboardText() const override { return hasText; }
    bool IsClipboardEmpty() const override { return !hasText; }
    void SetClipboardText(const QString& text) override {
        clipboard = text;
        hasText = true;
    }
    QString clipboard;
    bool hasText = false;
    mutable int textFetches = 0;
};

// The members are constructed in the order they are declared: the tab size first, then the
// document and the host, and last the editor, which takes both of them. Destruction runs the other
// way, so the editor is gone before the document it was given. Keep this order when adding
// members.
struct EditorFixture {
    explicit EditorFixture(const QStringList& lines, int docType = DOCTYPE_TEXT) : editor(document, &host) {
        SetLines(document, lines);
        document.SetDocType(docType);
        // Filling the lines and setting the type are preparation, so the flag is cleared to let a
        // test start with an unmodified document.
        document.SetModifiedFlag(false);
        editor.SetMetrics(16, 9);
        // Rows are 160 / 16 = 10. Columns are what the width leaves after a left margin of 31
        // pixels: (500 - 31) / 9 = 52, with one pixel left over.
        editor.SetClientSize(500, 160);  // 10 rows, 52 columns
        editor.ScrollToPosition(0, 0);
        editor.SetCaret(0, 0, false);
    }
    TabSize6 tabSize;
    CSourceDocument document;
    FakeHost host;
    SourceEditor editor;
};

TEST(SourceGeometryTest, MeasuresRowsAndColumnsAndMapsPositionsToPixels) {
    EditorFixture f({"\tx", "abc", "", "abcdef"});
    EXPECT_EQ(f.editor.GetVisibleLineCount(), 10);
    EXPECT_EQ(f.editor.GetVisibleColumnCount(), (500 - 31) / 9);
    // The character after a tab at column 0 is drawn one tab stop further.
    EXPECT_EQ(f.editor.PositionToPoint(0, 1), QPoint(31 + 6 * 9, 0));
    // Two cells of 9 pixels after the margin give x = 49, and three rows of 16 give y = 48. Column
    // numbers count characters; a tab is one character however wide it is drawn.
    EXPECT_EQ(f.editor.PositionToPoint(3, 2), QPoint(31 + 18, 48));

    // Each point is mapped to the nearest gap between characters, not to the cell it lies in. For
    // a tab at column 0 the cell is 6 * 9 = 54 pixels wide, so its middle is at 27: an offset of
    // 20 gives column 0 and one of 40 gives column 1. The point {40, 1000} is 9 pixels past the
    // margin, exactly one cell, hence column 1 of the last line.
    struct Hit {
        QPoint point;
        int line;
        int column;
    } hits[] = {
        {{31 + 4, 20}, 1, 0},                          // left half of the first cell
        {{31 + 5, 20}, 1, 1},                          // right half: after the first character
        {{31 + 8, 20}, 1, 1}, {{31 + 100, 20}, 1, 3},  // past the end of the line
        {{31 + 20, 0}, 0, 0},                          // inside the tab, nearer its start
        {{31 + 40, 0}, 0, 1},                          // nearer its end
        {{40, 1000}, 3, 1},                            // below the text: the last line
        {{5, 40}, 2, 0},                               // in the margin
    };
    for (const Hit& h : hits) {
        // No valid position is -1, so a call that leaves an output unset fails the comparison.
        int line = -1;
        int column = -1;
        f.editor.PointToPosition(h.point, line, column);
        EXPECT_EQ(line, h.line) << h.point.x() << "," << h.point.y();
        EXPECT_EQ(column, h.column) << h.point.x() << "," << h.point.y();
    }
}

TEST(SourceGeometryTest, ScrollsWithinTheTextAndOutOfCollapsedFolds) {
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    EditorFixture f(lines);
    // Both values are cut back so that something stays in view: the last line, 39, may become the
    // top row, and with a widest line of 7 columns the left column stops at 6.
    f.editor.ScrollToPosition(100, 100);
    EXPECT_EQ(f.editor.GetTopLine(), 39);
    EXPECT_EQ(f.editor.GetLeftColumn(), 6);  // the widest line is 7 wide
    f.editor.ScrollToPosition(-3, -3);
    EXPECT_EQ(f.editor.GetTopLine(), 0);

    // Lines 10 .. 14 form a collapsed fold: 11 .. 14 are hidden.
    std::vector<uint8_t> flags(40, 0);
    // The head carries LINE_HIDDEN as well, yet it stays on screen; on a head the flag means that
    // its fold is collapsed. The vector holds one entry for each of the 40 lines, and the last
    // member has its own mark.
    flags[10] = FOLD_HEAD | LINE_HIDDEN;
    for (int i = 11; i <= 14; ++i)
        flags[i] = (i == 14 ? FOLD_LAST_MEMBER : FOLD_MEMBER) | LINE_HIDDEN;
    f.document.SetLineFlags(flags);
    f.editor.ScrollToPosition(12, 0);
    EXPECT_EQ(f.editor.GetTopLine(), 10);
    EXPECT_EQ(f.editor.PositionToPoint(15, 0).y(), 16);
    int line = 0;
    int column = 0;
    f.editor.PointToPosition(QPoint(40, 16 + 3), line, column);
    EXPECT_EQ(line, 15);
    // Four of the 40 lines are hidden, which leaves 36 rows; the range is the highest row number,
    // 35, and not the count.
    EXPECT_EQ(f.editor.GetVerticalRange(), 36 - 1);
}

// A command table: start text and caret, commands, the text, selection and
// caret they give.
struct CaretCase {
    // The name becomes part of the test's name through the lambda at the end of the table, so it
    // must be unique there and consist of letters, digits and underscores.
    const char* name;
    QStringList text;
    TextRange start;  // caret at its last position
    std::vector<int> commands;
    TextRange selection;
    int caretLine;
    int caretColumn;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const CaretCase& c, std::ostream* os) { *os << c.name; }

class CaretTest : public ::testing::TestWithParam<CaretCase> {};

// The selection is compared in text order and the caret separately, since the caret can be at
// either end. In ShiftLeftPastTheAnchorTurns the anchor is column 2 and the caret starts at 3; two
// steps left put the caret at 1, and the selection reads 1 to 2. The word cases stop at ends as
// well as starts of words: in "ab  cd" the stops are 2, 4 and 6 going right, and 4 and 2 going
// left.
TEST_P(CaretTest, MovesAsTheCommandsSay) {
    const CaretCase& c = GetParam();
    EditorFixture f(c.text);
    f.editor.SelectRange(c.start, true, false);
    // Vertical moves aim for the remembered column, not the one the caret was squeezed into. From
    // column 12, two steps down go through column 5 of the short line and come back to 12.
    f.editor.RememberCaretColumn();
    // A command that changes nothing still counts as handled, as with Left and Up at the start of
    // the text. An unhandled one ends the test before the positions are compared.
    for (int id : c.commands)
        ASSERT_TRUE(f.editor.OnCommand(id));
    EXPECT_EQ(f.editor.GetSelection(), c.selection);
    EXPECT_EQ(f.editor.GetCaretLine(), c.caretLine);
    EXPECT_EQ(f.editor.GetCaretColumn(), c.caretColumn);
}

// The lines are 16, 5 and 16 characters long. The short one in the middle shows whether a column
// survives a line that cannot hold it, and whether End in a block goes to the widest width, 16,
// instead of the line's own end at 5.
const QStringList kShortLong = {"abcdefghijklmnop", "abcde", "abcdefghijklmnop"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Moves, CaretTest,
    ::testing::Values(
        CaretCase{"DownKeepsTheColumnAcrossAShortLine", kShortLong, Range(0, 12, 0, 12),
                  {CMD_CARET_DOWN}, Range(1, 5, 1, 5), 1, 5},
        CaretCase{"DownAgainReturnsToIt", kShortLong, Range(0, 12, 0, 12),
                  {CMD_CARET_DOWN, CMD_CARET_DOWN}, Range(2, 12, 2, 12), 2, 12},
        CaretCase{"CtrlHomeKeepsTheColumn", kShortLong, Range(2, 7, 2, 7),
                  {CMD_CARET_TEXT_START}, Range(0, 7, 0, 7), 0, 7},
        CaretCase{"CtrlEndGoesToTheLastLine", kShortLong, Range(0, 3, 0, 3),
                  {CMD_CARET_TEXT_END}, Range(2, 3, 2, 3), 2, 3},
        CaretCase{"HomeToggles", {"    x"}, Range(0, 5, 0, 5),
                  {CMD_CARET_HOME}, Range(0, 4, 0, 4), 0, 4},
        CaretCase{"HomeTogglesBack", {"    x"}, Range(0, 5, 0, 5),
                  {CMD_CARET_HOME, CMD_CARET_HOME}, Range(0, 0, 0, 0), 0, 0},
        CaretCase{"HomeOnBlanksGoesToZero", {"    "}, Range(0, 2, 0, 2),
                  {CMD_CARET_HOME}, Range(0, 0, 0, 0), 0, 0},
        CaretCase{"WordRightStops", {"ab  cd"}, Range(0, 0, 0, 0),
                  {CMD_CARET_WORD_RIGHT, CMD_CARET_WORD_RIGHT}, Range(0, 4, 0, 4), 0, 4},
        CaretCase{"WordRightEnd", {"ab  cd"}, Range(0, 0, 0, 0),
                  {CMD_CARET_WORD_RIGHT, CMD_CARET_WORD_RIGHT, CMD_CARET_WORD_RIGHT}, Range(0, 6, 0, 6), 0, 6},
        CaretCase{"WordLeftStops", {"ab  cd"}, Range(0, 6, 0, 6),
                  {CMD_CARET_WORD_LEFT, CMD_CARET_WORD_LEFT}, Range(0, 2, 0, 2), 0, 2},
        CaretCase{"LeftWrapsToThePreviousLine", {"abc", "de"}, Range(1, 0, 1, 0),
                  {CMD_CARET_LEFT}, Range(0, 3, 0, 3), 0, 3},
        CaretCase{"RightWrapsToTheNextLine", {"abc", "de"}, Range(0, 3, 0, 3),
                  {CMD_CARET_RIGHT}, Range(1, 0, 1, 0), 1, 0},
        CaretCase{"LeftAtTheStartStays", {"abc"}, Range(0, 0, 0, 0),
                  {CMD_CARET_LEFT, CMD_CARET_UP}, Range(0, 0, 0, 0), 0, 0},
        CaretCase{"ShiftEndSelectsToTheEnd", {"abcdef"}, Range(0, 2, 0, 2),
                  {CMD_EXTEND_END}, Range(0, 2, 0, 6), 0, 6},
        CaretCase{"ShiftLeftPastTheAnchorTurns", {"abcdef"}, Range(0, 2, 0, 3),
                  {CMD_EXTEND_LEFT, CMD_EXTEND_LEFT}, Range(0, 1, 0, 2), 0, 1},
        CaretCase{"ShiftDownThenUpIsEmpty", kShortLong, Range(0, 3, 0, 3),
                  {CMD_EXTEND_DOWN, CMD_EXTEND_UP}, Range(0, 3, 0, 3), 0, 3},
        CaretCase{"SelectAll", kShortLong, Range(1, 1, 1, 1),
                  {ID_EDIT_SELECT_ALL}, Range(0, 0, 2, 16), 2, 16},
        CaretCase{"SelectColumnKeepsTheEnds", kShortLong, Range(0, 3, 2, 8),
                  {CMD_EDIT_SELECT_COLUMN}, Range(0, 3, 2, 8, true), 2, 8},
        CaretCase{"EndInABlockGoesToTheWidestWidth", kShortLong, Range(1, 5, 1, 5),
                  {CMD_EDIT_SELECT_COLUMN, CMD_EXTEND_END}, Range(1, 5, 1, 16, true), 1, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// This is a plain test without the CaretTest fixture class; the table's tests run under the name
// Moves/CaretTest, so the two do not clash.
TEST(CaretTest, PageAndCtrlDownScrollTheView)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString::number(i);
    EditorFixture f(lines);
    f.editor.OnCommand(CMD_CARET_PAGE_DOWN);
    EXPECT_EQ(f.editor.GetCaretLine(), 10);
    EXPECT_EQ(f.editor.GetTopLine(), 1); // the caret on the last row
    f.editor.OnCommand(CMD_CARET_TEXT_END);
    EXPECT_EQ(f.editor.GetCaretLine(), 99);
    EXPECT_EQ(f.editor.GetTopLine(), 90);
    f.editor.OnCommand(CMD_CARET_TEXT_START);
    f.editor.OnCommand(CMD_SCROLL_LINE_DOWN);
    EXPECT_EQ(f.editor.GetTopLine(), 1);
    EXPECT_EQ(f.editor.GetCaretLine(), 1); // pushed onto the first row shown
}
// clang-format on

TEST(SelectionFollowsEditsTest, AnotherViewsEditMovesThisSelection) {
    EditorFixture f({"one", "two", "three"});
    SourceEditor other(f.document);
    f.editor.SetSelection(2, 1, 2, 3, false, false);
    other.SetCaret(0, 3, false);
    other.TypeChar(13, false);
    other.TypeText(QStringLiteral("x"), false);
    EXPECT_EQ(f.editor.GetSelection(), Range(3, 1, 3, 3));
    // An insertion in the selection's own line, before its start, moves both ends by the inserted
    // length: 1 and 3 become 3 and 5.
    other.SetCaret(3, 0, false);
    other.TypeText(QStringLiteral("ab"), false);
    EXPECT_EQ(f.editor.GetSelection(), Range(3, 3, 3, 5));
}

TEST(SelectionFollowsEditsTest, ANewViewTakesThePositionOfTheOtherView) {
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("line %1").arg(i);
    EditorFixture f(lines);
    f.editor.ScrollToPosition(20, 2);
    f.editor.SetSelection(22, 1, 23, 4, false, true);
    SourceEditor second(f.document);
    second.SetMetrics(16, 9);
    second.SetClientSize(500, 160);
    // The second view has its metrics and size by now. After this update it must show the first
    // view's top line, left column and selection.
    second.OnUpdate(0);
    EXPECT_EQ(second.GetTopLine(), 20);
    EXPECT_EQ(second.GetLeftColumn(), 2);
    EXPECT_EQ(second.GetSelection(), Range(22, 1, 23, 4));
    EXPECT_TRUE(second.IsCaretAtStart());
}

// Editing: start text and selection, keys typed (as characters) or commands,
// the text and caret that result, and that one undo step gives the start
// text back.
struct EditCase {
    const char* name;
    QStringList text;
    TextRange start;
    // An \x escape swallows every hexadecimal digit that follows it, so a letter from a to f or a
    // digit must not be written straight after one in the same literal.
    QString typed;  // characters typed first (\x01 stands for Shift+Tab, \x02 for Shift+C)
    std::vector<int> commands;
    QStringList after;
    int caretLine;
    int caretColumn;
    // These two have defaults and come last, so most rows of the table can leave them out. The
    // rows are filled by position; a new field between the others would shift their values.
    int docType = DOCTYPE_TEXT;
    bool overwrite = false;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// For Tab, Shift+Tab, c and Shift+C a selection across lines means whole lines. If it ends at
// column 0, that last line is left alone, as with "d" in TabIndentsTheLinesOfTheSelection; empty
// lines are skipped too. In overwrite mode the width of a tab decides: at column 5 it covers one
// column and is replaced, at column 2 it covers four, so the character goes in front and the tab
// shrinks to three.
class EditCommandTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditCommandTest, EditsAndIsOneStepToUndo) {
    const EditCase& c = GetParam();
    EditorFixture f(c.text, c.docType);
    // The bare "\n" is there for the paste case, which must turn it into a line break of the
    // document: "ab" becomes "ap1" and "q2b", with the caret after "q2".
    f.host.SetClipboardText(QStringLiteral("p1\nq2"));
    f.editor.SelectRange(c.start, true, false);
    // The command is a toggle, so this relies on a new editor starting in insert mode.
    if (c.overwrite)
        f.editor.OnCommand(CMD_EDIT_TOGGLE_OVERWRITE);
    for (const QChar ch : c.typed) {
        if (ch == QChar(1))
            f.editor.TypeChar(9, true);
        else if (ch == QChar(2))
            f.editor.TypeChar('C', true);
        else
            f.editor.TypeChar(ch.unicode(), false);
    }
    for (int id : c.commands)
        ASSERT_TRUE(f.editor.OnCommand(id));
    EXPECT_EQ(Lines(f.document), c.after);
    EXPECT_EQ(f.editor.GetCaretLine(), c.caretLine);
    EXPECT_EQ(f.editor.GetCaretColumn(), c.caretColumn);
    // Cases that leave the text as it was, such as DeleteAtTheEndOfTheTextDoesNothing, have
    // nothing to undo and skip this part.
    if (Lines(f.document) != c.text) {
        std::vector<int> kinds;
        f.document.GetUndoKinds(kinds);
        // One key must give one step even when it changes several lines, as indenting does. A
        // longer typed string may leave more steps, and the Undo below takes back as many as were
        // recorded.
        if (c.typed.size() <= 1) {
            EXPECT_EQ(kinds.size(), 1u);
        }
        f.document.Undo(static_cast<int>(kinds.size()));
        EXPECT_EQ(Lines(f.document), c.text);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Commands, EditCommandTest,
    ::testing::Values(
        EditCase{"EnterAtTheEndKeepsTheIndent", {"\t  abc"}, Range(0, 6, 0, 6), "\r", {}, {"\t  abc", "\t  "}, 1, 3},
        EditCase{"EnterInsideStartsAtZero", {"\t  abc"}, Range(0, 4, 0, 4), "\r", {}, {"\t  a", "bc"}, 1, 0},
        EditCase{"TypingReplacesTheSelection", {"abcdef"}, Range(0, 1, 0, 4), "X", {}, {"aXef"}, 0, 2},
        EditCase{"BackspaceJoinsLines", {"ab", "cd"}, Range(1, 0, 1, 0), "\b", {}, {"abcd"}, 0, 2},
        EditCase{"TabIndentsTheLinesOfTheSelection", {"a", "b", "", "c", "d"}, Range(0, 0, 4, 0), "\t", {},
                 {"\ta", "\tb", "", "\tc", "d"}, 4, 0},
        EditCase{"ShiftTabOutdents", {"\ta", "      b", "  \tc", "   "}, Range(0, 0, 3, 3), "\x01", {},
                 {"a", "b", "  c", "   "}, 3, 3},
        EditCase{"CommentsLinesOfAC", {"int a;", "", "int b;", "x"}, Range(0, 2, 3, 0), "c", {},
                 {"//int a;", "", "//int b;", "x"}, 3, 0, DOCTYPE_C},
        EditCase{"ShiftCUncomments", {"//int a;", "int b;", "//x"}, Range(0, 0, 2, 1), "\x02", {},
                 {"int a;", "int b;", "x"}, 2, 1, DOCTYPE_C},
        EditCase{"CommentInPlainTextTypesNothing", {"a", "b"}, Range(0, 0, 1, 1), "c", {}, {"a", "b"}, 1, 1},
        EditCase{"OverwriteReplacesANarrowTab", {"abcde\tx"}, Range(0, 5, 0, 5), "Z", {}, {"abcdeZx"}, 0, 6,
                 DOCTYPE_TEXT, true},
        EditCase{"OverwriteInsertsBeforeAWideTab", {"ab\tx"}, Range(0, 2, 0, 2), "Z", {}, {"abZ\tx"}, 0, 3,
                 DOCTYPE_TEXT, true},
        EditCase{"OverwriteTabMovesToTheTabStop", {"abcdefghij"}, Range(0, 1, 0, 1), "\t", {}, {"abcdefghij"}, 0, 6,
                 DOCTYPE_TEXT, true},
        EditCase{"OverwriteEnterMovesToTheNextLine", {"  ab", "xyz"}, Range(0, 4, 0, 4), "\r", {}, {"  ab", "xyz"},
                 1, 2, DOCTYPE_TEXT, true},
        EditCase{"PasteMakesLineBreaksUniform", {"ab"}, Range(0, 1, 0, 1), "", {ID_EDIT_PASTE}, {"ap1", "q2b"}, 1, 2},
        EditCase{"CutRemovesTheSelection", {"abcd"}, Range(0, 1, 0, 3), "", {ID_EDIT_CUT}, {"ad"}, 0, 1},
        EditCase{"DeleteAtTheEndJoins", {"ab", "cd"}, Range(0, 2, 0, 2), "", {CMD_EDIT_DELETE_KEY}, {"abcd"}, 0, 2},
        EditCase{"DeleteAtTheEndOfTheTextDoesNothing", {"ab"}, Range(0, 2, 0, 2), "", {CMD_EDIT_DELETE_KEY}, {"ab"},
                 0, 2},
        EditCase{"DeleteLine", {"a", "b", "c"}, Range(1, 1, 1, 1), "", {CMD_EDIT_DELETE_LINE}, {"a", "c"}, 1, 0},
        EditCase{"DeleteWordRight", {"ab  cd"}, Range(0, 0, 0, 0), "", {CMD_EDIT_DELETE_WORD_RIGHT}, {"  cd"}, 0, 0},
        EditCase{"DeleteWordLeft", {"ab  cd"}, Range(0, 6, 0, 6), "", {CMD_EDIT_DELETE_WORD_LEFT}, {"ab  "}, 0, 4},
        EditCase{"TransposeLine", {"one", "two"}, Range(1, 2, 1, 2), "", {CMD_EDIT_TRANSPOSE_LINE}, {"two", "one"}, 1,
                 3},
        EditCase{"TransposeEqualLinesDoesNothing", {"one", "one"}, Range(1, 2, 1, 2), "", {CMD_EDIT_TRANSPOSE_LINE},
                 {"one", "one"}, 1, 0},
        EditCase{"TransposeWord", {"alpha, beta"}, Range(0, 8, 0, 8), "", {CMD_EDIT_TRANSPOSE_WORD}, {"beta, alpha"},
                 0, 11},
        EditCase{"Uppercase", {"abc def"}, Range(0, 0, 0, 3), "", {CMD_EDIT_UPPERCASE}, {"ABC def"}, 0, 3},
        EditCase{"Tabify", {"      x  y"}, Range(0, 0, 0, 10), "", {CMD_EDIT_TABIFY}, {"\tx  y"}, 0, 5},
        EditCase{"Untabify", {"abc\tx"}, Range(0, 0, 0, 5), "", {CMD_EDIT_UNTABIFY}, {"abc   x"}, 0, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardTest, CopyWithoutASelectionTakesTheLineAndABlockCopiesColumns)
{
    EditorFixture f({"abcdef", "ghijkl", "mn"});
    f.editor.SetCaret(1, 2, false);
    f.editor.OnCommand(ID_EDIT_COPY);
    EXPECT_EQ(f.host.clipboard, QStringLiteral("ghijkl\r\n"));
    // Copy falls back to the whole caret line when nothing is selected, but cut does not, so the
    // three lines must be unchanged.
    f.editor.OnCommand(ID_EDIT_CUT); // nothing selected: nothing cut
    EXPECT_EQ(Lines(f.document).join(QLatin1Char('|')), QStringLiteral("abcdef|ghijkl|mn"));

    f.editor.OnCommand(CMD_EDIT_SELECT_COLUMN);
    f.editor.SetSelection(0, 1, 2, 3, false, false);
    f.editor.OnCommand(ID_EDIT_COPY);
    EXPECT_EQ(f.host.clipboard, QStringLiteral("bc\r\nhi\r\nn"));
    // Appending puts the new text straight behind the old without a separator, hence the "nbc" in
    // the middle.
    f.editor.OnCommand(CMD_EDIT_APPEND_COPY);
    EXPECT_EQ(f.host.clipboard, QStringLiteral("bc\r\nhi\r\nnbc\r\nhi\r\nn"));
}
// clang-format on

// The commands' states are asked for at every turn of the event loop: they
// ask whether the clipboard offers text, never for the text itself, which
// another program would have to send (slowly on a busy machine).
TEST(ClipboardTest, CommandStatesNeverFetchTheClipboardsText) {
    EditorFixture f({"abcdef"});
    f.editor.SetSelection(0, 1, 0, 3, false, false);
    for (const bool offered : {false, true}) {
        f.host.hasText = offered;
        // The casts give the list one element type, which a braced list in a range loop needs.
        for (const int id : {int(ID_EDIT_PASTE), int(CMD_EDIT_APPEND_CUT), int(CMD_EDIT_APPEND_COPY)}) {
            // Starts at the opposite of what paste should report, so a state that was not written
            // shows up: with no text offered it starts true and must come back false. The append
            // commands are enabled in both rounds, as text is selected.
            bool enabled = !offered;
            ASSERT_TRUE(f.editor.UpdateCommand(id, enabled));
            EXPECT_EQ(enabled, offered || id != ID_EDIT_PASTE) << id;
        }
    }
    EXPECT_EQ(f.host.textFetches, 0);
    f.editor.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(f.host.textFetches, 1);
}

TEST(DragMoveTest, MovingWithinALineIsOneUndoStep) {
    EditorFixture f({"abcdef"});
    f.editor.SetSelection(0, 3, 0, 6, false, false);
    // The range is copied before the drop, because the insertion changes the text the editor's own
    // selection refers to. FinishMove needs the place the text was dragged from, columns 3 to 6.
    const TextRange dragged = f.editor.GetSelection();
    f.document.SetDragSourceView(&f.editor);
    f.editor.InsertDropped(0, 1, f.editor.GetSelectedText());
    f.document.SetDragSourceView(nullptr);  // dropped into this document
    f.editor.FinishMove(dragged);
    EXPECT_EQ(Lines(f.document), QStringList{"adefbc"});
    // A single step must take back both halves of the move, the text inserted at column 1 and its
    // removal from the old place; otherwise "def" would be left doubled or missing.
    f.document.Undo(1);
    EXPECT_EQ(Lines(f.document), QStringList{"abcdef"});
}

}  // namespace
