// The search dialogs, the Go To dialog and the undo list offscreen, driven
// through their controls: Find Next and its wrap-around, "Passed end of the
// file.", Replace and Replace All with one undo, the find-in-files choices,
// moving out of a match's way, the kinds of Go To, and the undo list's
// pointing and clicking.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ViewTestApp.h"
#include "editors/EditorOptions.h"
#include "editors/FindText.h"
#include "editors/SourceDocument.h"
#include "editors/views/FindDialogs.h"
#include "editors/views/SourceEditView.h"
#include "editors/views/UndoListDlg.h"
#include "platform/Text.h"
#include "platform/TextEncoding.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"
#include "project/OutputWindowManager.h"
#include "project/views/GoToDialog.h"

namespace {

// Operates the dialogs as a user would, finding controls by id, and then checks the document's
// lines, the view's selection, the recorded message boxes and the search state. That state, the
// message box handler and the output window's hooks outlive a single test, so they are reset
// around the tests that use them. Each test opens a text when it needs a view, builds a dialog on
// it and works through a sequence in which later checks depend on earlier clicks. Modal parts are
// driven from a timer queued before the blocking call.
template <class Control>
Control* ControlOf(const QWidget* dialog, int id) {
    auto* control = qobject_cast<Control*>(FindControl(dialog, id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// The assertion leaves only this helper, not the calling test, so a disabled button is reported
// and the test goes on.
void Click(const QWidget* dialog, int id) {
    QPushButton* button = ControlOf<QPushButton>(dialog, id);
    ASSERT_TRUE(button && button->isEnabled()) << "button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList Lines(const CSourceDocument& document) {
    QStringList lines;
    for (int i = 0; i < document.GetLineCount(); ++i)
        lines << document.GetLines().GetLine(i);
    return lines;
}

// A source view on screen and the message boxes it shows.
class DialogTest : public ::testing::Test {
protected:
    // The search state is shared by the dialogs, so a history or option left by one test would
    // change what the next one finds in its controls.
    void SetUp() override {
        App();
        GetFindState() = FindState();
        // Answering at once keeps a box from blocking the test. The handler captures the fixture,
        // which is why TearDown must remove it.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler({});
        GetFindState() = FindState();
    }
    // Replaces the whole text and puts a new view on it; the view is shown and its events
    // processed before a test uses it.
    void Open(const QStringList& lines) {
        document.SetText(lines.join(QStringLiteral("\r\n")));
        view = std::make_unique<CSourceEditView>(document);
        view->resize(500, 300);
        view->show();
        QApplication::processEvents();
    }

    CSourceDocument document;
    // Declared after the document it refers to, so it is destroyed first.
    std::unique_ptr<CSourceEditView> view;
    QStringList messages;
};

TEST_F(DialogTest, FindNextSelectsEachMatchAndSaysWhenThereIsNone) {
    Open({"MAIN PART grid.", "  REAL grid.", "END PART."});
    // Column 12 lies inside grid, which spans columns 10 to 14, so the dialog is offered that
    // word.
    view->GetEditor().SetCaret(0, 12, false);
    CFindDialog dialog(view.get(), view->GetSelectedWord());
    dialog.show();
    QComboBox* what = ControlOf<QComboBox>(&dialog, IDC_FIND_WHAT);
    EXPECT_EQ(what->currentText(), QStringLiteral("grid")) << "the word at the caret";
    EXPECT_FALSE(ControlOf<QPushButton>(&dialog, IDC_MARK_ALL)->isEnabled()) << "no project bookmarks here";

    Click(&dialog, IDC_FIND_NEXT);
    // The search runs on from the caret, past the start of the word it stands in, and so finds the
    // second line's grid first. The end column 11 is exclusive: 7 plus four characters.
    EXPECT_EQ(view->GetEditor().GetSelection(), (TextRange{1, 7, 1, 11, false}));
    Click(&dialog, IDC_FIND_NEXT);
    EXPECT_EQ(view->GetEditor().GetSelection(), (TextRange{0, 10, 0, 14, false})) << "after wrapping";
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    // Two searches for the same text leave one history entry.
    EXPECT_EQ(GetFindState().findHistory, QStringList{"grid"});
    EXPECT_EQ(GetFindState().lastFindMode, FIND_MODE_FIND);

    ControlOf<QCheckBox>(&dialog, IDC_SEARCH_UP)->setChecked(true);
    Click(&dialog, IDC_FIND_NEXT);
    EXPECT_EQ(view->GetEditor().GetSelection(), (TextRange{1, 7, 1, 11, false})) << "up wraps to the last match";
    EXPECT_EQ(GetFindState().findOptions, unsigned(FIND_UP));

    what->setEditText(QStringLiteral("mesh"));
    Click(&dialog, IDC_FIND_NEXT);
    // The list holds exactly one message, so the two wrapped searches that did find a match stayed
    // silent; only a text found nowhere is reported.
    EXPECT_EQ(messages, QStringList{"Passed end of the file."});
    EXPECT_EQ(GetFindState().findHistory, (QStringList{"mesh", "grid"}));
    what->setEditText(QString());
    EXPECT_FALSE(ControlOf<QPushButton>(&dialog, IDC_FIND_NEXT)->isEnabled()) << "an empty text";

    // A dialog over the match moves up or down out of its way.
    const QRect match(dialog.frameGeometry().center(), QSize(40, 16));
    const int left = dialog.frameGeometry().left();
    dialog.MoveAwayFrom(match);
    const QRect moved = dialog.frameGeometry();
    // Either side will do, as long as 5 pixels stay between the dialog and the match.
    EXPECT_TRUE(moved.top() >= match.bottom() + 5 || moved.bottom() <= match.top() - 5);
    EXPECT_EQ(moved.left(), left) << "it moves vertically only";
}

TEST_F(DialogTest, ReplaceAndReplaceAllWithOneUndo) {
    Open({"a a", "b a"});
    // Selects the first a, which is both the word offered to the dialog and the match that Replace
    // acts on.
    view->GetEditor().SetSelection(0, 0, 0, 1, false, false);
    CReplaceDialog dialog(view.get(), view->GetSelectedWord());
    dialog.show();
    EXPECT_EQ(ControlOf<QComboBox>(&dialog, IDC_FIND_WHAT)->currentText(), QStringLiteral("a"));
    ControlOf<QLineEdit>(&dialog, IDC_REPLACE_WITH)->setText(QStringLiteral("aa"));
    // Needed because the replacement contains the searched text: without it Replace All would also
    // match the letters inside aa.
    ControlOf<QCheckBox>(&dialog, IDC_WHOLE_WORD)->setChecked(true);

    Click(&dialog, IDC_REPLACE);
    EXPECT_EQ(Lines(document), (QStringList{"aa a", "b a"}));
    // The second a stood at column 2; the longer replacement before it moved it to 3.
    EXPECT_EQ(view->GetEditor().GetSelection(), (TextRange{0, 3, 0, 4, false})) << "the next one is selected";
    EXPECT_EQ(GetFindState().replaceText, QStringLiteral("aa"));
    EXPECT_EQ(GetFindState().findOptions, unsigned(REPLACE_WHOLE_WORD));

    Click(&dialog, IDC_REPLACE_ALL);
    EXPECT_EQ(Lines(document), (QStringList{"aa aa", "b aa"})) << "aa is no whole-word a";
    // Comes from Replace All alone, as the single Replace still had a next match to select.
    EXPECT_EQ(messages, QStringList{"Passed end of the file."});
    EXPECT_EQ(view->GetEditor().GetSelection(), (TextRange{0, 3, 0, 4, false})) << "the selection is given back";
    dialog.close();
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    // Only the two replacements of Replace All go back; the earlier single Replace is a step of
    // its own, undone by the second Ctrl+Z.
    EXPECT_EQ(Lines(document), (QStringList{"aa a", "b a"})) << "one Ctrl+Z takes back the whole run";
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(document), (QStringList{"a a", "b a"}));
}

TEST_F(DialogTest, FindInFilesOffersTheHistoriesAndTakesTheChoices) {
    FindState& state = GetFindState();
    state.folderHistory = QStringList{"/work/Old", "/work/project"};
    state.codePage = CP_OEMCP;
    {
        // Constructing the dialog already changes the shared state: it fills the mask history that
        // SetUp emptied and compares the given folder with the known ones.
        CFindInFilesDialog dialog(QStringLiteral("grid"), QStringLiteral("/WORK/PROJECT"));
        EXPECT_EQ(state.maskHistory.size(), 6);
        EXPECT_EQ(state.maskHistory.first(), QStringLiteral("*.hop;*.hin"));
        EXPECT_EQ(state.folderHistory.size(), 2) << "a folder known in another case is not added";
        // A known folder is not moved to the front either, so the first entry of the history stays
        // the current one.
        EXPECT_EQ(ControlOf<QComboBox>(&dialog, IDC_IN_FOLDER)->currentText(), QStringLiteral("/work/Old"));
        QComboBox* encode = ControlOf<QComboBox>(&dialog, IDC_ENCODE);
        EXPECT_EQ(encode->count(), 7);
        EXPECT_EQ(encode->currentText(), QStringLiteral("OEM"));
    }
    // An unknown folder goes to the front of the history before anything is clicked.
    CFindInFilesDialog dialog(QStringLiteral("grid"), QStringLiteral("/work/new"));
    EXPECT_EQ(state.folderHistory.first(), QStringLiteral("/work/new"));
    QComboBox* folder = ControlOf<QComboBox>(&dialog, IDC_IN_FOLDER);
    folder->setEditText(QString());
    EXPECT_FALSE(ControlOf<QPushButton>(&dialog, IDC_FIND_NEXT)->isEnabled()) << "no folder";
    folder->setEditText(QStringLiteral("/data"));
    ControlOf<QComboBox>(&dialog, IDC_IN_FILES)->setEditText(QStringLiteral("*.for"));
    // The combo is indexed by the ENCODING constants, while the state keeps a code page, so this
    // choice is expected back as CP_UTF16.
    ControlOf<QComboBox>(&dialog, IDC_ENCODE)->setCurrentIndex(ENCODING_UTF16);
    ControlOf<QCheckBox>(&dialog, IDC_SUBFOLDERS)->setChecked(true);
    dialog.show();
    Click(&dialog, IDC_FIND_NEXT);
    // Unlike the Find dialog, this one closes on Find Next; its choices are then read from the
    // shared state.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(state.findHistory.first(), QStringLiteral("grid"));
    EXPECT_EQ(state.folderHistory.first(), QStringLiteral("/data"));
    EXPECT_EQ(state.maskHistory.first(), QStringLiteral("*.for"));
    EXPECT_EQ(state.codePage, unsigned(CP_UTF16));
    EXPECT_EQ(state.findOptions, unsigned(FIND_SUBFOLDERS));
    EXPECT_EQ(state.lastFindMode, FIND_MODE_FIND);
}

TEST_F(DialogTest, GoToMovesToALineAndListsOnlyWhatThereIs) {
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("line %1").arg(i + 1);
    Open(lines);
    view->GetEditor().SetCaret(40, 2, false);
    COutputWindowManager& output = GetOutputWindowManager();
    QStringList opened;
    // Records each jump as file and line instead of opening a source. It captures a local list, so
    // it must be gone before the test returns.
    output.GetHooks().openSourceAt = [&opened](const QString& file, int first, int) {
        opened << QStringLiteral("%1:%2").arg(file).arg(first);
    };
    output.Reset(QString());
    output.AddPoint(QString(70, QLatin1Char('m')), QStringLiteral("/p/a.hop"), 4);

    CGoToDialog dialog(view.get(), GoToDebugger());
    dialog.show();
    QLineEdit* line = ControlOf<QLineEdit>(&dialog, IDC_GOTO_LINE);
    EXPECT_EQ(line->text(), QStringLiteral("41"));
    line->setText(QStringLiteral("12"));
    Click(&dialog, IDC_GOTO_GO);
    EXPECT_EQ(view->GetEditor().GetSelection(), (TextRange{11, 0, 12, 0, false}));
    EXPECT_EQ(view->GetEditor().GetCaretLine(), 11);
    line->setText(QStringLiteral("0"));
    Click(&dialog, IDC_GOTO_GO);
    EXPECT_EQ(view->GetEditor().GetCaretLine(), 0) << "0 goes to the first line";
    line->setText(QStringLiteral("x1"));
    Click(&dialog, IDC_GOTO_GO);
    // The earlier 0 raised no message: it is taken as a line, and only text that is no number is
    // refused, with the dialog left open.
    EXPECT_EQ(messages, QStringList{"Please enter a positive integer."});
    EXPECT_TRUE(dialog.isVisible());

    // Changing the kind swaps the input control and the label in the same dialog.
    dialog.SetKind(GOTO_MESSAGE);
    QComboBox* messageList = ControlOf<QComboBox>(&dialog, IDC_GOTO_MESSAGE);
    EXPECT_TRUE(messageList->isVisible());
    EXPECT_FALSE(line->isVisible());
    // Only the shown text is cut, from 70 to 58 characters; the jump below still reaches the
    // entry's file and line.
    EXPECT_EQ(messageList->itemText(0), QString(58, QLatin1Char('m'))) << "a long line is cut";
    Click(&dialog, IDC_GOTO_GO);
    EXPECT_EQ(opened, QStringList{"/p/a.hop:4"});
    EXPECT_EQ(ControlOf<QLabel>(&dialog, IDC_GOTO_LABEL)->text(), QStringLiteral("Enter error/tag:"));

    // Without a project and a session the other kinds have nothing.
    for (int kind : {GOTO_BREAKPOINT, GOTO_PROCESS, GOTO_BOOKMARK}) {
        dialog.SetKind(kind);
        EXPECT_FALSE(ControlOf<QPushButton>(&dialog, IDC_GOTO_GO)->isEnabled()) << kind;
    }
    EXPECT_TRUE(ControlOf<QPushButton>(&dialog, IDC_GOTO_DELETE_ALL)->isVisible());
    EXPECT_FALSE(ControlOf<QPushButton>(&dialog, IDC_GOTO_DELETE_ALL)->isEnabled());
    // Drops the hook that points to the local list and empties the shared output again.
    output.GetHooks() = COutputWindowManager::Hooks();
    output.Reset(QString());
}

TEST_F(DialogTest, UndoListSelectsUpToThePointedStepAndTakesThemBack) {
    const std::vector<int> kinds{1, 2, 9, 4, 5};
    // The list is read without being shown: its first step is already counted, and the third kind,
    // 9, has the text Format.
    CUndoListDlg redo(nullptr, false, kinds, 10, 20);
    EXPECT_EQ(ControlOf<QLabel>(&redo, IDC_UNDO_LABEL)->text(), QStringLiteral("Redoes 1 action"));
    EXPECT_EQ(redo.GetList()->GetItemText(2, 0), QStringLiteral("Format"));

    // Five typed characters are five steps; pointing at the fourth and
    // clicking takes back four.
    Open({""});
    view->setFocus();
    QTest::keyClicks(view.get(), "abcde");
    bool checked = false;
    // ShowUndoList does not return until the popup is done, so this must be queued before the call
    // and runs while the list is open.
    QTimer::singleShot(0, [&checked] {
        auto* list = qobject_cast<CUndoListDlg*>(QApplication::activePopupWidget());
        ASSERT_NE(list, nullptr);
        QLabel* label = ControlOf<QLabel>(list, IDC_UNDO_LABEL);
        EXPECT_EQ(label->text(), QStringLiteral("Undoes 1 action"));
        EXPECT_EQ(list->GetList()->GetSelectedRows(), QList<int>{0});
        CLinesListCtrl* steps = list->GetList();
        // Row 3 counted from 0 is the fourth step.
        const QPoint fourth = steps->visualRect(steps->Model()->index(3, 0)).center();
        // Moving the mouse alone extends the selection from the newest step down to the pointed
        // one.
        QTest::mouseMove(steps->viewport(), fourth);
        EXPECT_EQ(label->text(), QStringLiteral("Undoes 4 actions"));
        EXPECT_EQ(steps->GetSelectedRows(), (QList<int>{0, 1, 2, 3}));
        // Set before the click that ends the list. A failed assertion leaves only the lambda, so
        // this flag shows the test that the checks above were reached.
        checked = true;
        QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, fourth);
    });
    view->ShowUndoList(true, QRect(view->mapToGlobal(QPoint(0, 0)), QSize(20, 20)));
    EXPECT_TRUE(checked);
    // The newest steps go first: e, d, c and b are taken back and a remains.
    EXPECT_EQ(Lines(document), QStringList{"a"});
}

}  // namespace
