// The lines list control as a person uses it: check boxes, cell clicks,
// in-place editing with Enter, Esc and clicks elsewhere, the drop-down
// choice, merged rows, sorting with the selection, and the edit commands.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "ControlsTestSupport.h"
#include "platform/views/LinesListCtrl.h"

namespace {

// Drives a list control of four rows and four columns through simulated mouse and key events, then
// checks its state and the signals it sends. A fresh, shown list is filled before each test with
// texts that name their own row and column, and with the row number as item data. At() turns a
// cell into a click position. The edit tests follow one path: an editor is opened on a cell, ended
// in some way, and the outcome is read from a signal spy, because the in-place editor reports its
// text and leaves the cell alone.
class LinesListCtrlTest : public ::testing::Test {
protected:
    // The fixture holds the list as a member, so a widget is built with every fixture object. The
    // application must therefore exist before the first one is constructed.
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        list_.resize(500, 300);
        list_.InsertColumn(0, QStringLiteral("Name"), 100);
        list_.InsertColumn(1, QStringLiteral("Value"), 100);
        list_.InsertColumn(2, QStringLiteral("Kind"), 100);
        list_.InsertColumn(3, QStringLiteral("Note"), 100);
        for (int row = 0; row < 4; ++row) {
            list_.InsertItem(row, QStringLiteral("name %1").arg(row), row);
            for (int column = 1; column < 4; ++column)
                list_.SetItemText(row, column, QStringLiteral("cell %1.%2").arg(row).arg(column));
        }
        list_.show();
        QApplication::setActiveWindow(&list_);
        // Clicks are aimed at on-screen geometry, so the list has to be exposed first. A fatal
        // failure here makes the framework skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
    }

    // A point inside cell (row, column), `dx` pixels from its left edge.
    QPoint At(int row, int column, int dx = 20) const {
        // visualRect gives viewport coordinates, which is why the clicks are sent to viewport()
        // and not to the list itself. The default offset of 20 is for clicks on the cell; the
        // check box tests pass 8 to hit the box.
        const QRect cell = list_.visualRect(list_.Model()->index(row, column));
        return QPoint(cell.left() + dx, cell.center().y());
    }

    CLinesListCtrl list_;
};

TEST_F(LinesListCtrlTest, ClickingTheBoxFollowsTheCheckRule) {
    list_.EnableCheckBoxes(true);
    struct Case {
        int before;
        int after;
        bool notified;
    };
    // A click turns 1 into 0, and both 0 and 2 into 1. State 3 does not react: it stays 3 and no
    // signal is sent.
    const Case cases[] = {{1, 0, true}, {0, 1, true}, {2, 1, true}, {3, 3, false}};
    for (const Case& c : cases) {
        list_.SetCheck(0, c.before);
        // The spy is made after SetCheck, so that only the click can be counted.
        QSignalSpy changes(&list_, &CLinesListCtrl::checkChanging);
        QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, At(0, 0, 8));
        EXPECT_EQ(list_.GetCheck(0), c.after) << c.before;
        ASSERT_EQ(changes.size(), c.notified ? 1 : 0) << c.before;
        if (c.notified) {
            // The arguments are row, old state and new state, for instance 0, 2, 1 for the third
            // case.
            EXPECT_EQ(changes[0], (QList<QVariant>{0, c.before, c.after}));
        }
    }
    // Without check boxes the same press selects the row.
    list_.EnableCheckBoxes(false);
    // The state can be set while the boxes are off. It has to survive the click, which now falls
    // through to selection although it lands on the same spot.
    list_.SetCheck(1, 1);
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, At(1, 0, 8));
    EXPECT_EQ(list_.GetCheck(1), 1);
    EXPECT_EQ(list_.GetSelectedRows(), QList<int>{1});
}

TEST_F(LinesListCtrlTest, CellClicksGoToTheOwnerFirst) {
    QList<std::pair<int, int>> clicked;
    bool handled = true;
    list_.SetCellClickHandler([&](int row, int column, const QRect& cell) {
        clicked.append({row, column});
        // The owner is given the cell's rectangle in viewport coordinates, one pixel narrower on
        // the left and on the right.
        const QRect expected(list_.columnViewportPosition(column), list_.rowViewportPosition(row),
                             list_.columnWidth(column), list_.rowHeight(row));
        EXPECT_EQ(cell, expected.adjusted(1, 0, -1, 0));
        return handled;
    });
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, At(2, 1));
    EXPECT_EQ(clicked, (QList<std::pair<int, int>>{{2, 1}}));
    EXPECT_TRUE(list_.GetSelectedRows().isEmpty());  // handled: no selection
    // The handler captures this flag by reference, so the next click is declined and the list goes
    // on to select the row.
    handled = false;
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, At(3, 2));
    EXPECT_EQ(list_.GetSelectedRows(), QList<int>{3});
}

TEST_F(LinesListCtrlTest, InPlaceEditEndsWithEnterEscapeOrAClickElsewhere) {
    QSignalSpy edited(&list_, &CLinesListCtrl::cellEdited);
    struct Case {
        // Each way of ending gets both the list and the editor, since some act on the editor's
        // keys and others on the list around it.
        std::function<void(CLinesListCtrl&, QLineEdit*)> end;
        bool reported;
    };
    auto clickRow3 = [this](CLinesListCtrl& list, QLineEdit*) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(3, 0));
    };
    const Case cases[] = {
        {[](CLinesListCtrl&, QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }, true},
        {[](CLinesListCtrl&, QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Escape); }, false},
        {[](CLinesListCtrl&, QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Pause, Qt::ControlModifier); }, false},
        {clickRow3, true},
        {[](CLinesListCtrl& list, QLineEdit*) {
             // Scrolling by a single step must end the edit and report it, as a click on another
             // row does.
             list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 1);
         },
         true},
    };
    // With rows 4 to 39 added there are 40, more than fit in 300 pixels. Otherwise the scroll bar
    // would have no range and setValue would change nothing.
    for (int row = 4; row < 40; ++row)  // enough rows to scroll
        list_.InsertItem(row, QStringLiteral("more"));
    for (const Case& c : cases) {
        edited.clear();
        list_.EditCell(1, 2, false);
        ASSERT_EQ(list_.GetEditMode(), CLinesListCtrl::EditText);
        QLineEdit* edit = list_.GetActiveEdit();
        ASSERT_TRUE(edit && edit->isVisible());
        // The editor opens with its whole text selected, so the keys typed below replace it: the
        // result is "new" and not "cell 1.2new".
        EXPECT_EQ(edit->selectedText(), QStringLiteral("cell 1.2"));
        EXPECT_EQ(list_.GetSelectedRows(), QList<int>{1});
        QTest::keyClicks(edit, QStringLiteral("new"));
        c.end(list_, edit);
        EXPECT_EQ(list_.GetEditMode(), CLinesListCtrl::EditNone);
        // This reads through the pointer taken before the edit ended, so ending an edit must hide
        // the editor without deleting it on the spot.
        EXPECT_FALSE(edit->isVisible());
        ASSERT_EQ(edited.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(edited[0], (QList<QVariant>{1, 2, QStringLiteral("new")}));
        }
        // The receiver decides: the cell keeps its text.
        EXPECT_EQ(list_.GetItemText(1, 2), QStringLiteral("cell 1.2"));
    }
}

TEST_F(LinesListCtrlTest, DropDownChoiceReportsTheChosenLine) {
    QSignalSpy chosen(&list_, &CLinesListCtrl::comboSelected);
    list_.EditCellCombo(2, 1, {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}, 1);
    QComboBox* combo = list_.GetActiveCombo();
    ASSERT_TRUE(combo && combo->isVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("second"));
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], (QList<QVariant>{2, 1, 2}));

    list_.EditCellCombo(2, 1, {QStringLiteral("first")}, 0);
    QTest::keyClick(list_.GetActiveCombo(), Qt::Key_Escape);
    // The count is still the one from the first choice: Esc closes the box without reporting.
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(list_.GetActiveCombo(), nullptr);
}

TEST_F(LinesListCtrlTest, MergedRowsEditTheirMergedCell) {
    list_.SetMergeTrailingCells(true);
    // The rows start with their own number as item data, so row 1 holds 1 and row 2 holds 2 until
    // these calls set the values under test.
    list_.SetItemData(1, 2);  // columns 1 to 3 are one cell
    list_.SetItemData(2, 4);  // beyond the column count - 1: no merging
    EXPECT_EQ(list_.columnSpan(1, 1), 3);
    EXPECT_EQ(list_.columnSpan(2, 1), 1);
    const QRect merged = list_.GetCellRect(1, 1);
    // Asking for a column inside the merged cell gives the rectangle of the whole cell.
    EXPECT_EQ(list_.GetCellRect(1, 3), merged);
    // QRect::right() is the last pixel inside, and the cell is inset by one more. With 100-pixel
    // columns the last one ends at 400 and right() is 398, hence the 2.
    EXPECT_EQ(merged.right() + 2, list_.columnViewportPosition(3) + list_.columnWidth(3));

    QSignalSpy edited(&list_, &CLinesListCtrl::cellEdited);
    list_.EditCell(1, 3, false);
    // The edit was asked for in column 3 but belongs to column 1, where the merged cell starts.
    // The signal below must name column 1 too.
    EXPECT_EQ(list_.GetEditColumn(), 1);
    EXPECT_EQ(list_.GetActiveEdit()->geometry(), merged);
    QTest::keyClick(list_.GetActiveEdit(), Qt::Key_Return);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][1], 1);
}

TEST_F(LinesListCtrlTest, CellsOutOfReachGiveNoEditor) {
    EXPECT_TRUE(list_.GetCellRect(9, 1).isEmpty());
    list_.EditCell(9, 1, false);
    EXPECT_EQ(list_.GetEditMode(), CLinesListCtrl::EditNone);
    // A cell right of the client area is scrolled into view.
    list_.resize(250, 300);
    // GetCellRect changes the view: column 3 starts at 300, beyond the 250-pixel list, so the call
    // scrolls first and returns the position after scrolling.
    const QRect cell = list_.GetCellRect(0, 3);
    EXPECT_GT(list_.horizontalScrollBar()->value(), 0);
    EXPECT_GE(cell.left(), 0);
    EXPECT_LE(cell.right(), list_.viewport()->width());
}

TEST_F(LinesListCtrlTest, SortingKeepsTheSelectionOnItsRow) {
    list_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_.selectRow(0);  // item data 0
    // The comparator gets item data and puts larger values first. Data 0 to 3 become 3 to 0, so
    // the selected row moves from the top to row 3.
    list_.Model()->SortItems([](qintptr a, qintptr b) { return int(b - a); });
    EXPECT_EQ(list_.GetItemData(3), 0);
    EXPECT_EQ(list_.GetSelectedRows(), QList<int>{3});
    list_.Model()->SortByColumnText(0);
    EXPECT_EQ(list_.GetItemText(0, 0), QStringLiteral("name 0"));
    EXPECT_EQ(list_.GetSelectedRows(), QList<int>{0});
}

TEST_F(LinesListCtrlTest, EditCommandsActOnTheEditorAndOthersCommitFirst) {
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    struct Case {
        bool readOnly;
        int id;
        bool enabled;
    };
    // A read-only editor still offers Copy and Select All but nothing that changes the text. In an
    // editable one Cut is on because the text opens selected, Paste because the clipboard holds
    // text, and Undo is off because nothing has been typed.
    const Case cases[] = {
        {true, ID_EDIT_COPY, true},   {true, ID_EDIT_CUT, false},       {true, ID_EDIT_PASTE, false},
        {true, ID_EDIT_CLEAR, false}, {true, ID_EDIT_SELECT_ALL, true}, {false, ID_EDIT_CUT, true},
        {false, ID_EDIT_PASTE, true}, {false, ID_EDIT_UNDO, false},
    };
    for (const Case& c : cases) {
        list_.EditCell(0, 1, c.readOnly);
        CommandState state;
        EXPECT_TRUE(list_.OnUpdateCommand(c.id, state));
        EXPECT_EQ(state.enabled, c.enabled) << c.readOnly << " " << c.id;
        list_.EndEdit(true);
    }
    CommandState idle;
    // With no editor open the list does not answer for Copy, which leaves the command to other
    // targets.
    EXPECT_FALSE(list_.OnUpdateCommand(ID_EDIT_COPY, idle));

    list_.EditCell(0, 1, false);
    EXPECT_TRUE(list_.OnCommand(ID_EDIT_CUT));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cell 0.1"));
    EXPECT_TRUE(list_.OnCommand(ID_EDIT_PASTE));
    // Cut replaced "clip" on the clipboard with the cell's text, so pasting restores the original.
    EXPECT_EQ(list_.GetActiveEdit()->text(), QStringLiteral("cell 0.1"));
    QSignalSpy edited(&list_, &CLinesListCtrl::cellEdited);
    // The result is false, so the command can travel on, yet the call has a side effect: the open
    // edit is ended and reported before another target acts.
    EXPECT_FALSE(list_.OnCommand(32919));  // not the list's: the edit ends first
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(list_.GetEditMode(), CLinesListCtrl::EditNone);
}

TEST_F(LinesListCtrlTest, ColumnZeroEditsAsTheLabelWhenAsked) {
    list_.SetLabelEditing(true);
    list_.EditCell(2, 0, false);
    // The label is edited by the view's own editor, so the edit mode stays EditNone while
    // GetActiveEdit still returns the line edit.
    EXPECT_EQ(list_.GetEditMode(), CLinesListCtrl::EditNone);
    QLineEdit* label = list_.GetActiveEdit();
    ASSERT_TRUE(label);
    label->setText(QStringLiteral("renamed"));
    QTest::keyClick(label, Qt::Key_Return);
    QApplication::processEvents();  // the view closes its editor from the queue
    // Here the cell does take the new text itself, unlike the in-place editor, which only reports
    // it.
    EXPECT_EQ(list_.GetItemText(2, 0), QStringLiteral("renamed"));
    EXPECT_EQ(list_.GetActiveEdit(), nullptr);
}

TEST_F(LinesListCtrlTest, FitsColumnsToAWidth) {
    // The four columns add up to 400, and 410 is only 10 away.
    list_.FitColumnsToWidth(410);  // within 20 of the sum: unchanged
    EXPECT_EQ(list_.columnWidth(0), 100);
    list_.FitColumnsToWidth(503);
    // 503 divided by 4 is 125 with 3 left over. The first column takes the remainder, 128 + 3 *
    // 125 = 503.
    EXPECT_EQ(list_.columnWidth(0), 128);
    EXPECT_EQ(list_.columnWidth(3), 125);
}

}  // namespace
