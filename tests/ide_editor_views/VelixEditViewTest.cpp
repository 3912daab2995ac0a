// The language edit view and the encoded dialogs, offscreen: margin marks
// that follow the project's bookmarks and breakpoints in every view of a
// file, the output window's Enter that goes to a message, and the Save As
// dialog's encoding list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

#include "ViewTestApp.h"
#include "editors/EditorOptions.h"
#include "editors/VelixDocument.h"
#include "editors/views/EncodedFileDialogs.h"
#include "platform/views/DialogControls.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/views/VelixEditView.h"

namespace {

// The fixture uses this path both as the document's name and as the project entry, so looking it
// up in the project finds the file the views show.
const QString kPath = QStringLiteral("/velix-test/src/main.hop");

// Each test starts with an open project that holds one source file, and with two shown views on
// one document, so a command given to one view can be checked in the other. The project manager is
// global and outlives the fixture, so what a test leaves in it has to be cleared in the
// destructor.
class VelixEditViewTest : public ::testing::Test {
protected:
    // App() comes first because Qt widgets need an application object. The project is created
    // before the entry is added, since the entry's path is made relative to that project.
    VelixEditViewTest() {
        App();
        document.SetPathName(kPath);
        document.SetText(QStringLiteral("MAIN PART p.\r\n  REAL x.\r\n  x = 1.\r\nEND PART."));
        document.SetDocType(DOCTYPE_VELIX);
        CProjectManager& manager = GetProjectManager();
        manager.Project().CreateNew(QStringLiteral("/velix-test/src/p.prn"));
        manager.Project().AddEntry(manager.Project().MakeRelativePath(kPath));
        manager.SetProjectOpen(true);
        for (auto& view : views) {
            view = std::make_unique<CVelixEditView>(document);
            view->resize(300, 200);
            view->show();
        }
        // Lets the pending show and resize events run, so that the views are laid out before a
        // test grabs their pixels.
        QApplication::processEvents();
    }
    // The views go first, while the project they take their marks from is still filled; then an
    // empty, closed project replaces it for the next test.
    ~VelixEditViewTest() override {
        views[0].reset();
        views[1].reset();
        GetProjectManager().Project().CreateNew(QStringLiteral("/velix-test/src/p.prn"));
        GetProjectManager().SetProjectOpen(false);
    }

    // Reduces the marks to pairs of line and shape, which compare directly with a literal list.
    // Lines count from 0, and the order of the marks matters in the comparison.
    static std::vector<std::pair<int, int>> MarksOf(const CVelixEditView& view) {
        std::vector<std::pair<int, int>> shapes;
        for (const CVelixEditView::Mark& mark : view.CollectMarks())
            shapes.emplace_back(mark.line, mark.shape);
        return shapes;
    }

    // Declared before the views, which are built on it, so that it is destroyed after them.
    CVelixDocument document;
    std::unique_ptr<CVelixEditView> views[2];
};

using Shapes = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(VelixEditViewTest, ABookmarkToggledTwiceLeavesTheListAsItWasAndShowsInEveryView) {
    const QStringList before = GetProjectManager().Project().Bookmarks();
    views[0]->SelectLines(2, 2, true);
    views[0]->OnCommand(ID_TOGGLE_BOOKMARK);
    EXPECT_EQ(MarksOf(*views[0]), (Shapes{{2, MARK_BOOKMARK}}));
    // The second view got no command; its mark can only come from what the two views share.
    EXPECT_EQ(MarksOf(*views[1]), (Shapes{{2, MARK_BOOKMARK}}));
    views[0]->OnCommand(ID_TOGGLE_BOOKMARK);
    EXPECT_EQ(GetProjectManager().Project().Bookmarks(), before);
    EXPECT_TRUE(MarksOf(*views[1]).empty());
    // No bookmarks without a project.
    GetProjectManager().SetProjectOpen(false);
    CommandState state;
    // The return value and the state are separate answers: the view still handles the command with
    // no project open, but reports it as disabled.
    ASSERT_TRUE(views[0]->OnUpdateCommand(ID_TOGGLE_BOOKMARK, state));
    EXPECT_FALSE(state.enabled);
}

TEST_F(VelixEditViewTest, ADisabledBreakpointIsARedRingFilledWithWhite) {
    CVelixEditView& view = *views[0];
    view.SelectLines(1, 1, true);
    view.OnCommand(ID_TOGGLE_BREAKPOINT);
    CommandState state;
    ASSERT_TRUE(view.OnUpdateCommand(ID_DISABLE_BREAKPOINT, state));
    EXPECT_TRUE(state.enabled);
    view.OnCommand(ID_DISABLE_BREAKPOINT);
    ASSERT_EQ(GetProjectManager().Project().Breakpoints().size(), 1);
    EXPECT_EQ(GetProjectManager().Project().Breakpoints()[0].line, 2);
    EXPECT_EQ(GetProjectManager().Project().Breakpoints()[0].enabled, 0);
    // Disabling keeps the line and the shape of the mark; only the drawing differs, hence the
    // pixel checks below.
    EXPECT_EQ(MarksOf(view), (Shapes{{1, MARK_BREAKPOINT}}));
    const QImage picture = view.viewport()->grab().toImage();
    const int lineHeight = view.GetEditor().GetLineHeight();
    const int y = lineHeight + lineHeight / 2;
    // At this height x = 10 falls in the filling and x = 5 on the ring.
    EXPECT_EQ(picture.pixelColor(10, y), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(5, y), QColor(Qt::red));
    // No breakpoint on another line to disable.
    view.SelectLines(3, 3, true);
    // The state still holds true from the earlier query, so a false result shows that this call
    // wrote it.
    ASSERT_TRUE(view.OnUpdateCommand(ID_DISABLE_BREAKPOINT, state));
    EXPECT_FALSE(state.enabled);
}

TEST_F(VelixEditViewTest, DebuggedProcessesShowWhereTheyStandInTheirColours) {
    const int entry = GetProjectManager().Project().FindEntry(kPath);
    ASSERT_GT(entry, 0);
    // A running task on line 2, a waiting one on line 3, one in another file.
    CVelixEditView::SetProcessPositions([entry] {
        return std::vector<ProcessPosition>{{entry, 1, false}, {entry, 2, true}, {entry + 1, 0, false}};
    });
    CVelixEditView& view = *views[0];
    EXPECT_EQ(MarksOf(view), (Shapes{{1, MARK_PROCESS}, {2, MARK_PROCESS}}));
    const QImage picture = view.viewport()->grab().toImage();
    const int lineHeight = view.GetEditor().GetLineHeight();
    const auto colour = [](int option) {
        const int value = GetEditorOptions().colours[option];
        // The option packs red in the lowest byte, then green, then blue: 0x0000FF becomes
        // QColor(255, 0, 0).
        return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    };
    EXPECT_EQ(picture.pixelColor(8, lineHeight + lineHeight / 2), colour(COLOUR_RUNNING_PROCESS));
    EXPECT_EQ(picture.pixelColor(8, 2 * lineHeight + lineHeight / 2), colour(COLOUR_WAITING_PROCESS));
    CVelixEditView::SetProcessPositions({});
    EXPECT_TRUE(MarksOf(view).empty());
}

TEST_F(VelixEditViewTest, InTheOutputWindowEnterGoesToTheMessageAndTypingChangesNothing) {
    CVelixDocument output;
    output.SetDocType(DOCTYPE_OUTPUT);
    output.SetText(QStringLiteral("Compiling...\r\n--- first line of a message\r\n    its second line\r\nEnd"));
    COutputWindowManager& manager = GetOutputWindowManager();
    // The manager is global; emptying it first makes the message added below number 0.
    manager.Reset(QString());
    ErrAttrib message;
    message.firstOutputLine = 1;
    message.lastOutputLine = 2;
    message.file1 = kPath;
    message.firstLine1 = 7;
    message.lastLine1 = 7;
    manager.AddMessage(message);
    QString openedFile;
    int openedLine = -1;
    // The hook writes to locals of this test by reference, so it must be removed before they go
    // out of scope.
    manager.GetHooks().openSourceAt = [&](const QString& file, int first, int) {
        openedFile = file;
        openedLine = first;
    };
    CVelixEditView view(output);
    view.resize(300, 200);
    view.show();
    view.setFocus();
    view.SelectLines(2, 2, true);
    QTest::keyClick(&view, Qt::Key_X);
    EXPECT_EQ(output.GetLineText(2), QStringLiteral("    its second line"));
    EXPECT_TRUE(view.IsHighlightedLine(1));
    EXPECT_FALSE(view.IsHighlightedLine(3));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(openedFile, kPath);
    EXPECT_EQ(openedLine, 7);
    EXPECT_EQ(manager.GetCurrentMessage(), 0);
    manager.GetHooks().openSourceAt = {};
    manager.Reset(QString());
}

TEST(EncodedFileDialogsTest, FiltersComeFromTheStringsAndAllFilesMeansEveryFile) {
    App();
    // Starts at a value that neither call is expected to give, so a result that was never written
    // would show.
    int selected = -2;
    // The filters keep the order of the ids, and .tbl belongs to the second one, so the selected
    // index is 1.
    const QStringList filters = BuildNameFilters({139, 146, 145}, QStringLiteral(".tbl"), selected);
    EXPECT_EQ(filters, (QStringList{"Velix Source Files (*.hop)", "Table Files (*.tbl)", "All Files (*)"}));
    EXPECT_EQ(selected, 1);
    // An extension no filter names gives -1; the all-files filter does not count as a match.
    BuildNameFilters({139, 145}, QStringLiteral(".xyz"), selected);
    EXPECT_EQ(selected, -1);
}

TEST(EncodedFileDialogsTest, SaveAsPresetsTheEncodingAndGivesTheChoice) {
    App();
    // clang-format off
    const struct { int preset; const char* presetName; int choose; int expected; } cases[] = {
        {4, "UTF-8", 1, 0},    // a UTF-8 document saved in ANSI
        {0, "ANSI", 6, 5},     // ... in UTF-16
        {4, "UTF-8", 0, -1},   // "Auto" stores -1
    };
    // clang-format on
    for (const auto& c : cases) {
        QString shown;
        // ShowSaveAs blocks in its own event loop, so the steps that work the dialog are queued
        // beforehand and run once it is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = qobject_cast<QComboBox*>(FindControl(dialog, IDC_ENCODING));
            ASSERT_NE(list, nullptr);
            shown = list->currentText();
            // "Auto" takes index 0 of the list, so the stored encoding is one less than the index:
            // 6 gives 5, 1 gives 0 and 0 gives -1.
            list->setCurrentIndex(c.choose);
            dialog->selectFile(QStringLiteral("/tmp/velix-save-as-test.hop"));
            // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        CFileSaveAsEncodeDialog dialog;
        dialog.AddFilter(139);
        dialog.AddFilter(145);
        ASSERT_TRUE(dialog.ShowSaveAs(c.preset));
        EXPECT_EQ(shown, QString::fromLatin1(c.presetName));
        EXPECT_EQ(dialog.GetEncoding(), c.expected);
        EXPECT_EQ(dialog.GetChosenPath(), QStringLiteral("/tmp/velix-save-as-test.hop"));
    }
}

TEST(EncodedFileDialogsTest, TheOpenDialogStartsAtAutoInBothLists) {
    App();
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* type = qobject_cast<QComboBox*>(FindControl(dialog, IDC_OPEN_AS));
        auto* encoding = qobject_cast<QComboBox*>(FindControl(dialog, IDC_ENCODING));
        ASSERT_TRUE(type && encoding);
        shown << type->currentText() << encoding->currentText();
        // Moves the type away from "Auto" before the dialog is cancelled, so the check of
        // GetDocType below shows that the choice was dropped.
        type->setCurrentIndex(4);
        // The kind and the date of a file show whole.
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        // Measures with the list's own font, so that the widths compared are those of the text as
        // it is drawn there.
        const QFontMetrics metrics(details->font());
        EXPECT_GE(details->header()->sectionSize(2), metrics.horizontalAdvance(QStringLiteral("plain text document")));
        EXPECT_GE(details->header()->sectionSize(3),
                  metrics.horizontalAdvance(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
        dialog->reject();
    });
    CFileOpenEncodeDialog dialog;
    dialog.AddFilter(139);
    // The reject() queued above ends the dialog, which is why ShowOpen returns false.
    EXPECT_FALSE(dialog.ShowOpen());
    EXPECT_EQ(shown, (QStringList{"Auto", "Auto"}));
    EXPECT_EQ(dialog.GetDocType(), 0) << "a cancelled dialog keeps no choice";
    EXPECT_EQ(dialog.GetEncoding(), -1);
}
