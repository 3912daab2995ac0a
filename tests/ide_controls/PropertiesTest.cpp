// The properties dialog: eight rows, copying a value, choosing a line, and
// Enter and Esc.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ControlsTestSupport.h"
#include "platform/views/LinesListCtrl.h"
#include "project/views/Properties.h"

namespace {

// Drives the properties dialog through its real list control. Values go in by the Add calls, a
// click on the value column opens an editor in place, and results are read back from the list's
// texts, GetItemValue and the dialog's result. One test shows the dialog without blocking, the
// other runs it with exec and hands its steps over beforehand.
class PropertiesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    // Column 1 holds the values. visualRect answers in viewport coordinates, so the click must go
    // to the viewport.
    void ClickValue(CProperties& dialog, int row) {
        CLinesListCtrl* list = dialog.GetList();
        const QRect cell = list->visualRect(list->Model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(PropertiesTest, ShowsEightRowsAndOffersValues) {
    CProperties dialog;
    // Six choices from 2 to 7, with 2 as the current one.
    dialog.AddChoice(0, 164, 2, 2, 7);
    dialog.AddString(1, QStringLiteral("/work/project/src/a/very/long/path/of/the/source/file/main.hop"));
    dialog.AddNumber(5, 4711);
    dialog.FillList();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CLinesListCtrl* list = dialog.GetList();
    ASSERT_EQ(list->GetItemCount(), 8);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("Type"));
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("Velix source file"));
    // The number was added with 5 but stands in row 2, so that argument is not a row.
    EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("4711"));
    EXPECT_TRUE(list->GetItemText(7, 0).isEmpty());

    // An empty value offers nothing; a text value is shown read-only.
    ClickValue(dialog, 5);
    EXPECT_EQ(list->GetEditMode(), CLinesListCtrl::EditNone);
    ClickValue(dialog, 2);
    ASSERT_EQ(list->GetEditMode(), CLinesListCtrl::EditText);
    EXPECT_TRUE(list->GetActiveEdit()->isReadOnly());
    EXPECT_EQ(list->GetActiveEdit()->selectedText(), QStringLiteral("4711"));
    QTest::keyClick(list->GetActiveEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());  // Esc ended the edit, not the dialog

    // The choice row offers six lines; the fourth is line 5.
    ClickValue(dialog, 0);
    QComboBox* combo = list->GetActiveCombo();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 6);
    // The index counts from 0 and the choices from 2, so index 3 gives 5.
    combo->setCurrentIndex(3);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(dialog.GetItemValue(0), 5);
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("C source file"));

    // The Return before went to the combo and ended only the edit; this one goes to the list and
    // accepts the dialog.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PropertiesTest, EscapeCancelsAndKeepsTheLastChoice) {
    CProperties dialog;
    dialog.AddChoice(0, 164, 2, 2, 7);
    // exec blocks until the dialog closes, so the steps must be registered first.
    WhenModalShown([this, &dialog](QWidget*) {
        ClickValue(dialog, 0);
        dialog.GetList()->GetActiveCombo()->setCurrentIndex(1);
        QTest::keyClick(dialog.GetList()->GetActiveCombo(), Qt::Key_Return);
        QTest::keyClick(dialog.GetList(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Index 1 is value 3. Return had already stored it, and rejecting the dialog does not restore
    // 2.
    EXPECT_EQ(dialog.GetItemValue(0), 3);
}

}  // namespace
