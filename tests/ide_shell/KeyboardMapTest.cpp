// Help/Keyboard Map, offscreen: the rows of each mode with the commands' own
// names and descriptions, sorting by a column, copying the selected rows and
// the context menu.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeySequence>
#include <QMenu>
#include <QTest>

#include "ShellTestSupport.h"
#include "platform/Resources.h"
#include "platform/views/LinesListCtrl.h"
#include "shell/KeyboardMap.h"

namespace {

// Checks the keyboard map window by building a CKeybMap for a mode and reading back the texts of
// its list control, so the tests see what a user would see. The column order they rely on is
// category, keys, command name, description. The tests find rows by their keys text rather than by
// number, except where the order itself is under test. Each test makes its own map, so sorting or
// selecting in one leaves the others alone; the clipboard is shared by the whole application.
class KeyboardMapTest : public ::testing::Test {
protected:
    // Widgets need an application object, so it has to exist before a test constructs its first
    // CKeybMap.
    static void SetUpTestSuite() { EnsureApplication(); }

    static QStringList Row(const CKeybMap& map, int row) {
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts.append(map.GetList()->GetItemText(row, column));
        return texts;
    }
    // The match is exact and the first matching row wins. The result is -1 when no row has the
    // keys, which some tests use to show that a shortcut is absent.
    static int FindKeys(const CKeybMap& map, const QString& keys) {
        for (int row = 0; row < map.GetList()->GetItemCount(); ++row) {
            if (map.GetList()->GetItemText(row, 1) == keys)
                return row;
        }
        return -1;
    }
    // Replaces the selection. The Rows flag widens the index in column 0 to its whole row, and
    // Select without Clear lets the rows add up.
    static void SelectRows(CKeybMap& map, std::initializer_list<int> rows) {
        map.GetList()->clearSelection();
        for (int row : rows)
            map.GetList()->selectionModel()->select(map.GetList()->Model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(KeyboardMapTest, EachModeListsItsShortcutsWithTheCommandsTexts) {
    struct ModeCase {
        bool development;
        int rows;
        QStringList f7;
    };
    // F7 stands for a different command in each mode, so its row shows which table the map was
    // filled from.
    const ModeCase modes[] = {
        {true, 67, {"Build", "F7", "Configure", "Configure the project"}},
        {false, 66, {"Analysis", "F7", "Start Performance Analyzer", "Starts or restarts performance analyzer"}},
    };
    for (const ModeCase& mode : modes) {
        CKeybMap map(mode.development);
        ASSERT_EQ(map.GetList()->GetItemCount(), mode.rows);
        EXPECT_EQ(Row(map, 0), (QStringList{"View", "Alt+0", "Toggle ProjectBar", "Show or hide the project bar"}));
        // The last row: 66 - 1 + 1 = 66 of 67 rows in development mode, 66 - 1 + 0 = 65 of 66
        // otherwise.
        EXPECT_EQ(Row(map, 66 - 1 + (mode.development ? 1 : 0)),
                  (QStringList{"Edit", "Ctrl+Shift+F2", "Clear All Bookmarks", "Clears all bookmarks in the project"}));
        EXPECT_EQ(Row(map, FindKeys(map, QStringLiteral("F7"))), mode.f7);
        EXPECT_EQ(FindKeys(map, QStringLiteral("Shift+F7")) >= 0, mode.development) << "Rebuild All";
        // Every command has a name of its own: none falls back to "Command".
        for (int row = 0; row < mode.rows; ++row)
            EXPECT_NE(map.GetList()->GetItemText(row, 2), QStringLiteral("Command"))
                << Row(map, row).join(' ').toStdString();
    }
    EXPECT_EQ(GetKeyboardMapTable(false)[47].command, 32985);
}

TEST_F(KeyboardMapTest, KeysAreTheAcceleratorsAsTheMenusShowThem) {
    // Every row of a command that has keys in the mode's accelerator table
    // names one of them, in the words a menu shows beside the command.
    for (const bool development : {true, false}) {
        // A command may have several accelerators, so each number maps to a list of key texts.
        QHash<int, QStringList> shown;
        for (const Accelerator& accelerator : LoadAcceleratorResource(development ? 128 : 130))
            shown[accelerator.command].append(QKeySequence::fromString(accelerator.keys, QKeySequence::PortableText)
                                                  .toString(QKeySequence::NativeText));
        CKeybMap map(development);
        const QList<KEYBMAPENTRY>& table = GetKeyboardMapTable(development);
        int checked = 0;
        // Table row and list row are compared by the same index, which holds only while the map
        // has not been sorted.
        for (int row = 0; row < table.size(); ++row) {
            if (!shown.contains(table[row].command))
                continue;
            ++checked;
            EXPECT_TRUE(shown[table[row].command].contains(map.GetList()->GetItemText(row, 1)))
                << Row(map, row).join(' ').toStdString()
                << " / the menus: " << shown[table[row].command].join(", ").toStdString();
        }
        // Rows without an accelerator are skipped above, so this floor keeps the test from passing
        // with hardly anything compared.
        EXPECT_GE(checked, 60);
        EXPECT_GE(FindKeys(map, QStringLiteral("Ctrl+Pause")), 0);
        EXPECT_GE(FindKeys(map, QStringLiteral("Ctrl+Alt+Pause")), 0);
        EXPECT_EQ(FindKeys(map, QStringLiteral("Ctrl+Break")), -1);
        EXPECT_EQ(map.GetList()->GetItemText(FindKeys(map, QStringLiteral("Ctrl+-")), 2),
                  QStringLiteral("Navigate Backward"));
        EXPECT_EQ(map.GetList()->GetItemText(FindKeys(map, QStringLiteral("Ctrl+Shift+-")), 2),
                  QStringLiteral("Navigate Forward"));
    }
}

TEST_F(KeyboardMapTest, ColumnsSortAscendingByTheirTexts) {
    CKeybMap map(true);
    map.SortByColumn(1);
    // Ordinal order: digits before letters, upper case before lower.
    EXPECT_LT(FindKeys(map, QStringLiteral("Alt+0")), FindKeys(map, QStringLiteral("Ctrl+A")));
    // "F" comes after "C", so F2 sorts behind every Ctrl shortcut.
    EXPECT_GT(FindKeys(map, QStringLiteral("F2")), FindKeys(map, QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(map.GetList()->GetItemText(0, 1), QStringLiteral("Alt+0"));
    map.SortByColumn(2);
    // If a second click reversed the order, the last name would now be in row 0.
    map.SortByColumn(2);  // every click sorts ascending again
    EXPECT_EQ(map.GetList()->GetItemText(0, 2), QStringLiteral("Break Execution"));
}

TEST_F(KeyboardMapTest, SelectedRowsCopyAsTextAndNothingIsCut) {
    CKeybMap map(true);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    SelectRows(map, {0, 1});
    // Ctrl+X, a cut key, must only copy: the two rows reach the clipboard and the list keeps all
    // 67.
    QTest::keyClick(map.GetList(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("View \tAlt+0 \tToggle ProjectBar \tShow or hide the project bar\r\n"
                             "View \tAlt+4 \tVariables \tShow or hide the Variables window\r\n"));
    EXPECT_EQ(map.GetList()->GetItemCount(), 67);
    // Emptied so that the text left by Ctrl+X cannot satisfy the check on Shift+Delete, the other
    // cut key.
    QApplication::clipboard()->clear();
    QTest::keyClick(map.GetList(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text().count(QStringLiteral("\r\n")), 2);

    // Ctrl+A selects every row; with none selected the menu's Copy is off.
    QTest::keyClick(map.GetList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(map.GetList()->GetSelectedRows().size(), 67);
    map.GetList()->clearSelection();
    // Both flags start opposite to the expected values, so a menu that never opens fails the test.
    bool copyEnabled = true;
    bool selectAllEnabled = false;
    WhenModalShown([&](QWidget* shown) {
        auto* menu = qobject_cast<QMenu*>(shown);
        ASSERT_NE(menu, nullptr);
        selectAllEnabled = menu->actions().value(0)->isEnabled();
        copyEnabled = menu->actions().value(1)->isEnabled();
        QTest::keyClick(menu, Qt::Key_Down);  // the first item on: Select All
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(map.GetList(), Qt::Key_Menu);
    EXPECT_TRUE(selectAllEnabled);
    EXPECT_FALSE(copyEnabled);
    // The selection was cleared before the menu opened, so all 67 rows can only come from its
    // Select All.
    EXPECT_EQ(map.GetList()->GetSelectedRows().size(), 67);
}

}  // namespace
