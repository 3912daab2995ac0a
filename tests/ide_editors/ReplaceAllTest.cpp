// Replace All of a source document: a table of replacements with the text
// they give, the one step that undoes and redoes them; a generated file
// replaced, undone and redone byte for byte against a plain replacement of
// its bytes; and the progress of the long edit, its cancel (the text as it
// was, for Replace All, Undo and Redo alike) and the edits it refuses
// meanwhile.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "CaseNames.h"
#include "DocumentTestSupport.h"
#include "TempDir.h"
#include "editors/ProgressMeter.h"

namespace {

// Runs Replace All, Undo and Redo on source documents and compares the whole text after the steps.
// Small texts go through a parameterized table with a recording view, and a generated file is
// saved and compared with the result of a separate string replacement. For long edits a fixture
// hooks the progress report, which is called from inside the edit: the hook either tries further
// edits or throws OperationCancelled. The fixture sets the report delay to zero so that reports
// come even from a quick edit, and puts it back afterwards.
struct ReplaceAllCase {
    const char* name;
    QStringList before;
    QString pattern;
    QString replacement;
    bool wholeWord;
    bool matchCase;
    QStringList after;
    int replaced;
    TextRange caretAfterUndo;  // the end of the first text put back
};

// GoogleTest finds this overload by the argument's type and prints a failing case by its name
// instead of a dump of its bytes.
void PrintTo(const ReplaceAllCase& c, std::ostream* os) { *os << c.name; }

class ReplaceAllTableTest : public ::testing::TestWithParam<ReplaceAllCase> {};

TEST_P(ReplaceAllTableTest, GivesTheTextAsOneStepThatUndoesAndRedoesExactly) {
    const ReplaceAllCase& c = GetParam();
    CSourceDocument document;
    SetLines(document, c.before);
    RecordingView view;
    document.AddView(&view);

    // For the first case "a a", "b", "xa A" the count is 3: both letters of the first line and the
    // capital A, but not the "a" in "xa", which has a word character on its left.
    EXPECT_EQ(document.ReplaceAll(c.pattern, c.replacement, c.wholeWord, c.matchCase), c.replaced);
    EXPECT_EQ(Lines(document), c.after);
    EXPECT_EQ(document.GetUndoList().size(), 1u) << "one record holds every place";
    EXPECT_TRUE(document.IsModified());
    // One hint stands for the whole run, however many places changed, so a view refreshes once.
    EXPECT_EQ(view.hints, std::vector<int>{HINT_TEXT_EDITED});
    std::vector<int> kinds;
    document.GetUndoKinds(kinds);
    EXPECT_EQ(kinds, std::vector<int>{EDIT_REPLACE});

    // The second round shows that undoing and redoing leave the record whole, so the same step can
    // be taken back again.
    for (int round = 0; round < 2; ++round) {
        document.Undo(1, &view);
        EXPECT_EQ(Lines(document), c.before) << "round " << round;
        // Undoing the sole step also brings back the unmodified state the text had before the run.
        EXPECT_FALSE(document.IsModified());
        EXPECT_FALSE(document.CanUndo());
        // The column counts characters, so a tab is one: in "\tgrid" the restored word covers 1 to
        // 4 and the caret stands at 5.
        EXPECT_EQ(TextPosition(view.caretLine, view.caretColumn), c.caretAfterUndo);
        document.Redo(1, &view);
        EXPECT_EQ(Lines(document), c.after) << "round " << round;
        EXPECT_TRUE(document.IsModified());
        EXPECT_FALSE(document.CanRedo());
    }
    // The view is declared after the document and so is destroyed first; taking it off here leaves
    // the document no pointer to a dead view.
    document.RemoveView(&view);
}

// The count is of places, not lines: "ab ab" and "abab" hold two each, which makes 4. The search
// goes on behind the inserted text; if it looked at that text again, "xabx" would offer its own
// "ab" without end.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTableTest,
                         ::testing::Values(ReplaceAllCase{"WholeWordsInAnyCase",
                                                          {"a a", "b", "xa A"},
                                                          "a",
                                                          "aa",
                                                          true,
                                                          false,
                                                          {"aa aa", "b", "xa aa"},
                                                          3,
                                                          TextPosition(0, 1)},
                                           ReplaceAllCase{"ReplacementHoldingThePatternIsNotSearchedAgain",
                                                          {"ab ab", "", "abab"},
                                                          "ab",
                                                          "xabx",
                                                          false,
                                                          true,
                                                          {"xabx xabx", "", "xabxxabx"},
                                                          4,
                                                          TextPosition(0, 2)},
                                           ReplaceAllCase{"EveryCaseOfTheWordComesBackAsItWas",
                                                          {"Grid grid GRID", "gRiD(i)"},
                                                          "grid",
                                                          "mesh",
                                                          false,
                                                          false,
                                                          {"mesh mesh mesh", "mesh(i)"},
                                                          4,
                                                          TextPosition(0, 4)},
                                           ReplaceAllCase{"ShorterLongerAndEmptyReplacements",
                                                          {"a(i)+a(i)*a(i)", "za(i)"},
                                                          "a(i)",
                                                          "",
                                                          false,
                                                          true,
                                                          {"+*", "z"},
                                                          4,
                                                          TextPosition(0, 4)},
                                           ReplaceAllCase{"LongerReplacementsMoveTheLaterPlaces",
                                                          {"a(i)+a(i)*a(i)"},
                                                          "a(i)",
                                                          "Array(i, 1)",
                                                          false,
                                                          true,
                                                          {"Array(i, 1)+Array(i, 1)*Array(i, 1)"},
                                                          3,
                                                          TextPosition(0, 4)},
                                           // The word test looks at the line as it changes: after the first
                                           // "." became "x", the second has a word character on its left.
                                           ReplaceAllCase{"WholeWordAfterAReplacementEndingInAWordCharacter",
                                                          {"..", "a.b ."},
                                                          ".",
                                                          "x",
                                                          true,
                                                          true,
                                                          {"x.", "a.b x"},
                                                          2,
                                                          TextPosition(0, 1)},
                                           ReplaceAllCase{"TabsAndTheLastLine",
                                                          {"\tgrid\tgrid", "", "grid"},
                                                          "grid",
                                                          "g",
                                                          true,
                                                          true,
                                                          {"\tg\tg", "", "g"},
                                                          3,
                                                          TextPosition(0, 5)}),
                         PrintedCaseName());

TEST(ReplaceAllTest, NothingFoundChangesNothingAndAddsNoStep) {
    CSourceDocument document;
    SetLines(document, {"abc", "def"});
    // The last two arguments are whole word and match case, in that order; the calls below differ
    // from a successful search in one respect at a time.
    EXPECT_EQ(document.ReplaceAll(QStringLiteral("x"), QStringLiteral("y"), false, true), 0);
    // An empty pattern would match at every position without moving on, so it counts as nothing
    // found.
    EXPECT_EQ(document.ReplaceAll(QString(), QStringLiteral("y"), false, true), 0) << "an empty pattern";
    EXPECT_EQ(document.ReplaceAll(QStringLiteral("ABC"), QStringLiteral("y"), false, true), 0) << "case";
    // The "b" of "abc" has word characters on both sides.
    EXPECT_EQ(document.ReplaceAll(QStringLiteral("b"), QStringLiteral("y"), true, true), 0) << "whole word";
    // Four runs without a match must not leave an empty step that the user could undo with no
    // effect.
    EXPECT_FALSE(document.CanUndo());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(Lines(document), (QStringList{"abc", "def"}));
}

// A generated source of `lines` lines with CR LF breaks, holding the pattern
// on three lines of four, twice on some.
std::string GeneratedSource(int lines) {
    // In four lines "a(i)" occurs once, once, twice and not at all, so a text whose line count is
    // a multiple of 4 holds as many occurrences as lines. Changing a form changes the counts the
    // test expects.
    static const char* const kForms[] = {"      a(i) = b(i) * 0.5 + c(i-1)   ! %d\r\n",
                                         "      COMPUTE grid(i,j) = a(i) + y(i+1,j) * 0.25. ! %d\r\n",
                                         "      s = s + a(i)*a(i) ! %d\r\n", "      DO i = 1, n ! %d\r\n"};
    std::string text;
    // The longest form with its number stays well below this size. snprintf would cut a longer
    // line and lose its line break.
    char line[128];
    for (int i = 0; i < lines; ++i) {
        // The running number makes the lines differ, so one that is lost or swapped shows in the
        // comparison.
        std::snprintf(line, sizeof line, kForms[i % 4], i);
        text += line;
    }
    return text;
}

// Every occurrence replaced from left to right, as sed does.
std::string Replaced(const std::string& text, const std::string& pattern, const std::string& replacement) {
    // The result is built apart from the source text, so inserted text is never searched. The
    // pattern must not be empty, since the search moves on by its length.
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
        result.append(text, from, at - from).append(replacement);
        from = at + pattern.size();
    }
    // Adds what follows the last occurrence; without a match that is the whole text.
    return result.append(text, from);
}

TEST(ReplaceAllTest, GeneratedFileIsReplacedUndoneAndRedoneByteForByte) {
    // Must stay a multiple of 4, because the expected number of replacements is taken to be the
    // number of lines.
    constexpr int kLines = 5000;
    TempDir folder;
    const std::string original = GeneratedSource(kLines);
    const std::string replaced = Replaced(original, "a(i)", "A(i)");
    // Guards the comparisons below: if the sample held no "a(i)", they would pass without testing
    // a replacement.
    ASSERT_NE(replaced, original);
    const QString path = QString::fromStdString(folder.Write("big.for", original));
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    // Saves under a new name and reads the file back, so line breaks and encoding are compared
    // too, not just the characters of the lines.
    const auto savedAs = [&](const char* name) {
        EXPECT_TRUE(document.DoSave(QString::fromStdString(folder.File(name)), false));
        return folder.Read(name);
    };

    EXPECT_EQ(document.ReplaceAll(QStringLiteral("a(i)"), QStringLiteral("A(i)"), false, true), kLines);
    EXPECT_EQ(savedAs("replaced.for"), replaced);
    document.Undo(1);
    EXPECT_EQ(savedAs("undone.for"), original);
    document.Redo(1);
    EXPECT_EQ(savedAs("redone.for"), replaced);
    // Without regard to case the replaced text comes back in its own case.
    EXPECT_EQ(document.ReplaceAll(QStringLiteral("a(I)"), QStringLiteral("xy"), false, false), kLines);
    // The text held "A(i)" and the pattern was "a(I)", so the match relied on ignoring case. The
    // expected bytes can still come from the original, where the same places read "a(i)".
    EXPECT_EQ(savedAs("lower.for"), Replaced(original, "a(i)", "xy"));
    // Takes back both steps in one call: "xy" becomes "A(i)", then "a(i)".
    document.Undo(2);
    EXPECT_EQ(savedAs("both-undone.for"), original);
}

// A document whose progress reports go to a function, as the window's do.
class ReportingDocument : public CSourceDocument {
public:
    void ReportProgress(int percent) override {
        // Recorded before the hook runs, so a report whose hook throws is still in the list.
        reports.push_back(percent);
        // Calling an empty std::function would throw, and tests clear the hook to let an edit run
        // through.
        if (onReport)
            onReport(percent);
    }
    std::vector<int> reports;
    // May throw OperationCancelled, which passes through ReportProgress into the running edit and
    // cancels it.
    std::function<void(int percent)> onReport;
};

// Holds a text of 4000 lines with two places to replace on each, 8000 in all, together with its
// content before and after the replacement.
class LongEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this an edit that ends within the delay would report nothing, and the hooks
        // would not run.
        ProgressMeter::SetFirstReportDelay(0);
        QStringList lines;
        for (int i = 0; i < kLines; ++i)
            lines << QStringLiteral("x%1 = a(i) + a(i) * %1").arg(i);
        SetLines(document, lines);
        // Read back from the document, so later comparisons use the same line breaks that GetText
        // gives.
        original = document.GetText();
        // Works on a copy because QString::replace changes the string it is called on.
        replaced = QString(original).replace(QStringLiteral("a(i)"), QStringLiteral("A(i)"));
    }
    // The delay is set through a static function and outlives the fixture, so leaving it at 0
    // would affect later tests in the same process.
    void TearDown() override { ProgressMeter::SetFirstReportDelay(500); }

    // The next report past the middle cancels, as the window's Cancel does.
    void CancelHalfWay(const QString& command) {
        // Reset on each call, since a test uses this helper several times and checks the flag
        // after each edit.
        cancelled = false;
        // The command is captured by value because the hook runs long after this function has
        // returned.
        document.onReport = [this, command](int percent) {
            EXPECT_EQ(document.GetLongEdit(), command);
            // Reports below 50 pass, so part of the text has changed by the time of the cancel.
            // Once cancelled, later reports pass as well, so the hook throws once and cannot
            // interrupt the text being put back.
            if (percent < 50 || cancelled)
                return;
            cancelled = true;
            throw OperationCancelled();
        };
    }
    // Matches case, so a text already replaced holds no further match for this pattern.
    int ReplaceAll() { return document.ReplaceAll(QStringLiteral("a(i)"), QStringLiteral("A(i)"), false, true); }

    static constexpr int kLines = 4000;
    ReportingDocument document;
    QString original;
    QString replaced;
    bool cancelled = false;
};

TEST_F(LongEditTest, ReportsItsProgressAndRefusesOtherEditsMeanwhile) {
    RecordingView view;
    document.AddView(&view);
    // A guard rather than a call at the end, because a failed ASSERT returns early and the view
    // would otherwise stay registered.
    const auto removeView = qScopeGuard([&] { document.RemoveView(&view); });
    document.onReport = [this](int) {
        // What arrives while the text is half changed waits for the end.
        document.Edit(TextPosition(0, 0), QStringLiteral("typed"), EDIT_TYPING);
        document.Undo(1);
        document.Redo(1);
        // The lines all begin with "x", so the 0 comes from the refusal and not from a missing
        // match. A cancelled run returns -1 instead.
        EXPECT_EQ(document.ReplaceAll(QStringLiteral("x"), QStringLiteral("y"), false, true), 0);
    };
    EXPECT_EQ(ReplaceAll(), 2 * kLines);
    EXPECT_EQ(document.GetText(), replaced);
    // Stops here if there are too few reports, since the checks below read the last two entries.
    ASSERT_GT(document.reports.size(), 2u);
    EXPECT_EQ(document.reports.back(), 0) << "the end is reported";
    // Leaves out the closing 0, which would break the rising order: a run reads like 0, 40, 100,
    // 0.
    EXPECT_TRUE(std::is_sorted(document.reports.begin(), document.reports.end() - 1));
    EXPECT_EQ(document.reports.end()[-2], 100);
    EXPECT_EQ(document.GetLongEdit(), QString()) << "over";
    // One record also shows that the edits tried from the hook were dropped, not queued and
    // applied at the end.
    EXPECT_EQ(document.GetUndoList().size(), 1u);

    // Emptied so that the checks below see the reports of Undo alone. The hook is still set, so
    // the same edits are tried and refused during Undo as well.
    document.reports.clear();
    document.Undo(1, &view);
    EXPECT_EQ(document.GetText(), original);
    ASSERT_GT(document.reports.size(), 2u);
    EXPECT_EQ(document.reports.back(), 0);
}

TEST_F(LongEditTest, CancelledReplaceAllUndoAndRedoLeaveTheTextAsItWas) {
    RecordingView view;
    document.AddView(&view);
    const auto removeView = qScopeGuard([&] { document.RemoveView(&view); });

    CancelHalfWay(QStringLiteral("Replace All"));
    // -1 sets a cancelled run apart from one that found nothing, which returns 0.
    EXPECT_EQ(ReplaceAll(), -1);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(document.GetText(), original);
    EXPECT_FALSE(document.CanUndo()) << "a cancelled run is no step";
    EXPECT_FALSE(document.IsModified());
    // The views are told to repaint, not that the text was edited, since in the end it did not
    // change.
    EXPECT_EQ(view.hints, std::vector<int>{HINT_REPAINT});

    // Without the hook the next run goes through, which also shows that the cancelled one left
    // nothing blocking edits.
    document.onReport = {};
    ASSERT_EQ(ReplaceAll(), 2 * kLines);
    CancelHalfWay(QStringLiteral("Undo"));
    document.Undo(1, &view);
    EXPECT_TRUE(cancelled);
    // A cancelled Undo leaves the replacement in place, so the step must stay on the undo side,
    // with nothing to redo and the document still modified.
    EXPECT_EQ(document.GetText(), replaced);
    EXPECT_TRUE(document.CanUndo());
    EXPECT_FALSE(document.CanRedo());
    EXPECT_TRUE(document.IsModified());

    document.onReport = {};
    document.Undo(1, &view);
    ASSERT_EQ(document.GetText(), original);
    // The mirror of the cancelled Undo: the text stays as before the replacement and the step
    // remains to be redone.
    CancelHalfWay(QStringLiteral("Redo"));
    document.Redo(1, &view);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(document.GetText(), original);
    EXPECT_TRUE(document.CanRedo());
    EXPECT_FALSE(document.IsModified());

    document.onReport = {};
    // A complete Redo after the cancelled one shows that the record was not used up or damaged
    // halfway.
    document.Redo(1, &view);
    EXPECT_EQ(document.GetText(), replaced);
}

TEST_F(LongEditTest, CancelledUndoOfSeveralStepsPutsBackTheStepsAlreadyUndone) {
    document.Edit(TextPosition(0, 0), QStringLiteral("first "), EDIT_TYPING);
    ASSERT_EQ(ReplaceAll(), 2 * kLines);
    // Typed on the last line, so the three steps touch different places and a wrong order or a
    // lost step shows in the text.
    document.Edit(TextPosition(kLines - 1, 0), QStringLiteral("last "), EDIT_TYPING);
    const QString before = document.GetText();

    // The last edit is undone first; the cancel comes within Replace All's.
    CancelHalfWay(QStringLiteral("Undo"));
    // A call for three steps succeeds or fails as a whole: one step is already undone when the
    // cancel comes, and it has to be redone.
    document.Undo(3);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(document.GetText(), before);
    std::vector<int> kinds;
    document.GetUndoKinds(kinds);
    EXPECT_EQ(kinds, (std::vector<int>{EDIT_TYPING, EDIT_REPLACE, EDIT_TYPING}));
    // The step that was undone and put back must not be left on the redo side, where it could be
    // applied twice.
    EXPECT_FALSE(document.CanRedo());

    document.onReport = {};
    // The three steps must still work in both directions after the rollback.
    document.Undo(3);
    EXPECT_EQ(document.GetText(), original);
    document.Redo(3);
    EXPECT_EQ(document.GetText(), before);
}

}  // namespace
