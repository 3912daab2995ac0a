// The project's bookmarks and breakpoints and the analyzer's per-line marks
// follow their lines when a source document's lines are inserted and
// removed: a table of edits on a 20-line document with marks on every
// second line, each checked against where the marks must end up. The
// Compile command of a source, whose hooks come with the marks'.
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

#include "editors/VelixDocument.h"
#include "project/DocumentMarks.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "res/CommandTable.h"

namespace {

const QString kPath = QStringLiteral("/work/src/main.hop");

struct ShiftCase {
    const char* name;
    TextRange range;
    const char* text;        // lines joined by \r\n
    QList<int> bookmarks;    // 0-based lines after the edit
    QList<int> breakpoints;  // 1-based lines after the edit
};

class DocumentMarksTest : public testing::Test {
protected:
    DocumentMarksTest() {
        InstallVelixDocumentHooks();
        CProjectManager& manager = GetProjectManager();
        manager.Project().CreateNew(QStringLiteral("/work/src/p.prn"));
        entry_ = manager.Project().AddEntry(manager.Project().MakeRelativePath(kPath));
        manager.SetProjectOpen(true);
        manager.GetHooks().sendBreakpoint = [this](const BREAKINFO& breakpoint, bool remove) {
            sent_ << QStringLiteral("%1%2").arg(remove ? QLatin1Char('-') : QLatin1Char('+')).arg(breakpoint.line);
        };
    }
    ~DocumentMarksTest() override {
        CProjectManager& manager = GetProjectManager();
        manager.GetHooks() = CProjectManager::Hooks();
        manager.Project().CreateNew(QStringLiteral("/work/src/p.prn"));
        manager.SetProjectOpen(false);
        CVelixDocument::GetHooks() = CVelixDocument::Hooks();
    }

    // 20 lines "l0" .. "l19"; bookmarks on even lines, breakpoints on the
    // odd 1-based lines 1, 3, ... 19 (0-based even lines too).
    void Fill(CVelixDocument& document) {
        QStringList lines;
        for (int i = 0; i < 20; ++i)
            lines << QStringLiteral("l%1").arg(i);
        document.SetPathName(kPath);
        document.SetText(lines.join(QStringLiteral("\r\n")));
        CProject& project = GetProjectManager().Project();
        project.Bookmarks().clear();
        project.Breakpoints().clear();
        for (int line = 0; line < 20; line += 2) {
            project.Bookmarks() << CProject::FormatBookmark(line, kPath);
            BREAKINFO breakpoint;
            breakpoint.file = entry_;
            breakpoint.line = line + 1;
            project.Breakpoints() << breakpoint;
        }
        // A bookmark of another file never moves.
        project.Bookmarks() << CProject::FormatBookmark(3, QStringLiteral("/work/src/other.hop"));
        sent_.clear();
    }

    static QList<int> BookmarkLines() {
        QList<int> lines;
        for (const QString& bookmark : GetProjectManager().Project().Bookmarks()) {
            int line = 0;
            QString path;
            EXPECT_TRUE(CProject::ParseBookmark(bookmark, line, path));
            if (path == kPath)
                lines << line;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    QList<int> BreakpointLines() const {
        QList<int> lines;
        for (const BREAKINFO& breakpoint : GetProjectManager().Project().Breakpoints())
            lines << breakpoint.line;
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    int entry_ = 0;
    QStringList sent_;
};

TextRange Range(int l0, int c0, int l1, int c1) { return {l0, c0, l1, c1, false}; }

}  // namespace

TEST(LineShiftTest, ALineWhoseStartIsKeptIsNotAffected) {
    // clang-format off
    const struct { TextRange before, after; LineShift shift; } cases[] = {
        {Range(5, 0, 5, 0),  Range(5, 0, 7, 0),  {5, 4, 2}},    // two lines inserted before line 5
        {Range(5, 3, 5, 3),  Range(5, 3, 7, 0),  {6, 5, 2}},    // inside line 5: line 5 stays
        {Range(8, 0, 13, 0), Range(8, 0, 8, 0),  {8, 12, -5}},  // whole lines 8 to 12 removed
        {Range(7, 5, 9, 2),  Range(7, 5, 7, 5),  {8, 9, -2}},   // from inside 7 to inside 9
        {Range(3, 5, 5, 0),  Range(3, 5, 3, 5),  {4, 4, -2}},   // the break of 3 and line 4
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(ComputeLineShift(c.before, c.after), c.shift);
}

TEST_F(DocumentMarksTest, BookmarksAndBreakpointsFollowTheirLines) {
    // Marks start on the 0-based lines 0, 2, ..., 18.
    // clang-format off
    const ShiftCase cases[] = {
        {"two lines above a bookmark at 10 move it to 12", Range(9, 0, 9, 0), "a\r\nb\r\n",
         {0, 2, 4, 6, 8, 12, 14, 16, 18, 20}, {1, 3, 5, 7, 9, 13, 15, 17, 19, 21}},
        {"typing inside a line moves nothing", Range(10, 1, 10, 1), "xyz",
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
        {"a break inside line 10 keeps its mark", Range(10, 1, 10, 1), "\r\n",
         {0, 2, 4, 6, 8, 10, 13, 15, 17, 19}, {1, 3, 5, 7, 9, 11, 14, 16, 18, 20}},
        {"deleting the whole lines 8 to 12 deletes their marks", Range(8, 0, 13, 0), "",
         {0, 2, 4, 6, 9, 11, 13}, {1, 3, 5, 7, 10, 12, 14}},
        {"joining line 14 to line 13 keeps both (13 has none)", Range(13, 2, 14, 0), "",
         {0, 2, 4, 6, 8, 10, 12, 13, 15, 17}, {1, 3, 5, 7, 9, 11, 13, 14, 16, 18}},
        {"a mark moved onto a kept one goes", Range(12, 2, 14, 0), "",
         {0, 2, 4, 6, 8, 10, 12, 14, 16}, {1, 3, 5, 7, 9, 11, 13, 15, 17}},
        {"replacing lines 2 to 5 by one line", Range(2, 0, 6, 0), "new\r\n",
         {0, 3, 5, 7, 9, 11, 13, 15}, {1, 4, 6, 8, 10, 12, 14, 16}},
        {"everything removed", Range(0, 0, 19, 3), "", {}, {}},
    };
    // clang-format on
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVelixDocument document;
        Fill(document);
        document.Edit(c.range, QString::fromLatin1(c.text), EDIT_TYPING);
        EXPECT_EQ(BookmarkLines(), c.bookmarks);
        EXPECT_EQ(BreakpointLines(), c.breakpoints);
        EXPECT_EQ(GetProjectManager().Project().Bookmarks().size(), c.bookmarks.size() + 1)
            << "the other file's bookmark stays";
    }
}

TEST_F(DocumentMarksTest, UndoPutsTheMovedMarksBack) {
    CVelixDocument document;
    Fill(document);
    document.Edit(Range(9, 0, 9, 0), QStringLiteral("a\r\nb\r\n"), EDIT_TYPING);
    document.Undo(1);
    EXPECT_EQ(BookmarkLines(), (QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
    EXPECT_EQ(BreakpointLines(), (QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
}

TEST_F(DocumentMarksTest, MovedBreakpointsAreWithdrawnAndSentAgain) {
    CVelixDocument document;
    Fill(document);
    // Lines 16 and 17 (0-based) go: the breakpoint at 17 (1-based) is
    // withdrawn and dropped, the one at 19 withdrawn and sent at 17.
    document.Edit(Range(16, 0, 18, 0), QString(), EDIT_DELETE);
    EXPECT_EQ(sent_, (QStringList{QStringLiteral("-17"), QStringLiteral("-19"), QStringLiteral("+17")}));
}

TEST_F(DocumentMarksTest, NothingMovesWithoutAProjectOrInTheOutputWindow) {
    CVelixDocument document;
    Fill(document);
    GetProjectManager().SetProjectOpen(false);
    document.Edit(Range(0, 0, 0, 0), QStringLiteral("\r\n"), EDIT_TYPING);
    EXPECT_EQ(BookmarkLines(), (QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
    GetProjectManager().SetProjectOpen(true);
    document.SetDocType(DOCTYPE_OUTPUT);
    document.AppendText(QStringLiteral("\r\nmore"), 0);
    EXPECT_EQ(BookmarkLines(), (QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
}

TEST_F(DocumentMarksTest, TheAnalyzersMarksFollowInsertedAndRemovedLines) {
    CVelixDocument document;
    Fill(document);
    std::vector<uint16_t> words(20);
    for (int i = 0; i < 20; ++i)
        words[i] = static_cast<uint16_t>(i + 2);
    document.SetMarkWords(words);
    document.Edit(Range(3, 1, 3, 1), QStringLiteral("\r\n\r\n"), EDIT_TYPING);
    document.Edit(Range(10, 0, 12, 0), QString(), EDIT_DELETE);
    // Two new lines of value 1 after line 3; then the lines 11 and 12 of
    // the new text (old 9 and 10) go.
    const std::vector<uint16_t> expected = {2, 3, 4, 5, 1, 1, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    EXPECT_EQ(document.GetMarkWords(), expected);
}

namespace {

// Ctrl+F7 in a source compiles it: not an include file (.hin), not while a
// job runs. The modified documents are saved first, with the prompt the
// options ask for; Cancel there starts nothing.
TEST_F(DocumentMarksTest, CompileTakesSourcesButNotIncludesNorABusyRunnerAndCancelStartsNothing) {
    CToolRunner& runner = GetToolRunner();
    const QString oldDirectory = runner.compilerDirectory;
    const int oldPrompt = runner.promptBeforeSaving;
    runner.compilerDirectory = QStringLiteral("/nonexistent/velix-tools");
    QList<std::pair<QString, bool>> asked;
    bool saved = false;
    runner.GetHooks().saveDocumentsForCompile = [&](const QString& path, bool prompt) {
        asked.append({path, prompt});
        return saved;
    };
    const auto compiles = [](CVelixDocument& document) {
        bool enabled = false;
        EXPECT_TRUE(document.UpdateCommand(ID_BUILD_COMPILE, enabled));
        return enabled;
    };

    CVelixDocument include;
    include.SetDocType(DOCTYPE_VELIX);
    include.SetPathName(QStringLiteral("/work/src/common.HIN"));
    EXPECT_FALSE(compiles(include));
    EXPECT_TRUE(include.OnCommand(ID_BUILD_COMPILE));
    EXPECT_TRUE(asked.isEmpty()) << "an include file is not compiled";

    CVelixDocument source;
    source.SetDocType(DOCTYPE_VELIX);
    source.SetPathName(kPath);
    EXPECT_TRUE(compiles(source));
    runner.SetJobKind(kJobConfigure);
    EXPECT_FALSE(compiles(source)) << "a job runs";
    EXPECT_TRUE(source.OnCommand(ID_BUILD_COMPILE));
    EXPECT_TRUE(asked.isEmpty());
    runner.SetJobKind(kJobIdle);

    // Cancel in the question about the changes: nothing starts.
    GetOutputWindowManager().Reset(QStringLiteral("before"));
    const QString before = GetOutputWindowManager().GetText();
    runner.promptBeforeSaving = 1;
    EXPECT_TRUE(source.OnCommand(ID_BUILD_COMPILE));
    EXPECT_EQ(asked, (QList<std::pair<QString, bool>>{{kPath, true}}));
    EXPECT_TRUE(runner.IsIdle());
    EXPECT_EQ(GetOutputWindowManager().GetText(), before);

    // Saved without a question: the compile starts (and finds no compiler).
    saved = true;
    runner.promptBeforeSaving = 0;
    EXPECT_TRUE(source.OnCommand(ID_BUILD_COMPILE));
    runner.WaitForJob();
    EXPECT_EQ(asked.last(), std::make_pair(kPath, false));
    EXPECT_TRUE(GetOutputWindowManager().GetText().startsWith(QStringLiteral("Compiling...")))
        << GetOutputWindowManager().GetText().toStdString();

    runner.GetHooks().saveDocumentsForCompile = {};
    runner.compilerDirectory = oldDirectory;
    runner.promptBeforeSaving = oldPrompt;
}

}  // namespace
