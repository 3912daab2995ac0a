// The tree with multiple selection: ranges in tree order, Ctrl and Shift
// clicks, Shift+arrows, right clicks and deselecting the caret.
#include <gtest/gtest.h>

#include <QTest>

#include "ControlsTestSupport.h"
#include "platform/views/TreeCtrlEx.h"

namespace {

// Checks a multiple-selection tree by comparing two things after each action: the names of the
// selected items and the name of the current item, called the caret here. SetUp builds one small
// tree with a collapsed and an expanded branch, which separates operations that follow the whole
// tree from those that follow only visible rows. Actions come either as direct calls or as
// simulated mouse and key events. In the tables of steps each row starts from the state the row
// before it left, so their order matters.
class TreeCtrlExTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    // root
    //   a        (collapsed: a1, a2)
    //   b        (expanded: b1)
    //   c
    void SetUp() override {
        // Tall enough to leave empty space under the last item, which the clicks at y 290 rely on.
        tree_.resize(300, 300);
        // A null parent makes a top-level item. The tree owns the items and items_ only points to
        // them; names are the hash keys, so they must be unique.
        auto add = [this](QTreeWidgetItem* parent, const char* name) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree_);
            item->setText(0, QString::fromUtf8(name));
            items_[QString::fromUtf8(name)] = item;
            return item;
        };
        QTreeWidgetItem* root = add(nullptr, "root");
        QTreeWidgetItem* a = add(root, "a");
        add(a, "a1");
        add(a, "a2");
        QTreeWidgetItem* b = add(root, "b");
        add(b, "b1");
        add(root, "c");
        // Items start collapsed, so a stays closed and a1 and a2 have no visible row.
        root->setExpanded(true);
        b->setExpanded(true);
        tree_.show();
        QApplication::setActiveWindow(&tree_);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree_));
    }

    QTreeWidgetItem* Item(const char* name) { return items_.value(QString::fromUtf8(name)); }

    // Joins the names in the order the control walks its selection; an empty string means nothing
    // is selected.
    QString Selected() const {
        QStringList names;
        for (QTreeWidgetItem* item = tree_.GetFirstSelectedItem(); item; item = tree_.GetNextSelectedItem(item))
            names.append(item->text(0));
        return names.join(QLatin1Char(' '));
    }

    QString Caret() const { return tree_.currentItem() ? tree_.currentItem()->text(0) : QString(); }

    // Hits the row 5 pixels from the item's left edge at half height. The item must be visible: a1
    // has no usable rectangle while a is collapsed.
    void Click(const char* name, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
        const QRect rect = tree_.visualItemRect(Item(name));
        QTest::mouseClick(tree_.viewport(), button, keys, rect.topLeft() + QPoint(5, rect.height() / 2));
    }

    CTreeCtrlEx tree_;
    QHash<QString, QTreeWidgetItem*> items_;
};

TEST_F(TreeCtrlExTest, RangesRunInTreeOrderThroughCollapsedBranches) {
    QString order;
    // The walk ends when the control returns null after c, the last item.
    for (QTreeWidgetItem* item = Item("root"); item; item = tree_.GetNextTreeItem(item))
        order += item->text(0) + QLatin1Char(' ');
    EXPECT_EQ(order, QStringLiteral("root a a1 a2 b b1 c "));

    struct Case {
        const char* a;
        const char* b;
        const char* selected;
        const char* caret;
    };
    // The second item gets the caret whichever end of the range it is: a to b and b to a select
    // the same four items but leave the caret on b and on a.
    const Case cases[] = {
        {"a", "b", "a a1 a2 b", "b"},
        {"b", "a", "a a1 a2 b", "a"},
        {"a2", "a2", "a2", "a2"},
        {"root", "c", "root a a1 a2 b b1 c", "c"},
    };
    for (const Case& c : cases) {
        tree_.SelectItemRange(Item(c.a), Item(c.b));
        EXPECT_EQ(Selected(), QString::fromUtf8(c.selected)) << c.a << " " << c.b;
        EXPECT_EQ(Caret(), QString::fromUtf8(c.caret)) << c.a << " " << c.b;
    }
    // Two null items clear the selection.
    tree_.SelectItemRange(nullptr, nullptr);
    EXPECT_EQ(Selected(), QString());
}

TEST_F(TreeCtrlExTest, ClicksWithAndWithoutKeys) {
    struct Step {
        const char* item;
        Qt::KeyboardModifiers keys;
        const char* selected;
        const char* caret;
    };
    // The first click fixes the start of the range, so Shift on b1 takes everything from a on,
    // hidden a1 and a2 included. Ctrl on c adds it; Ctrl on a removes it, yet the caret still
    // lands there. A plain click on b drops the rest.
    const Step steps[] = {
        {"a", {}, "a", "a"},
        {"b1", Qt::ShiftModifier, "a a1 a2 b b1", "b1"},
        {"c", Qt::ControlModifier, "a a1 a2 b b1 c", "c"},
        {"a", Qt::ControlModifier, "a1 a2 b b1 c", "a"},
        {"b", {}, "b", "b"},
    };
    for (const Step& s : steps) {
        Click(s.item, s.keys);
        EXPECT_EQ(Selected(), QString::fromUtf8(s.selected)) << s.item;
        EXPECT_EQ(Caret(), QString::fromUtf8(s.caret)) << s.item;
    }
    // Below the last item: the selection goes.
    QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {}, QPoint(100, 290));
    EXPECT_EQ(Selected(), QString());
}

TEST_F(TreeCtrlExTest, RightClickKeepsASelectionItLandsIn) {
    tree_.SelectItemRange(Item("b"), Item("c"));
    // Inside the selection a right click moves only the caret from c to b1; outside it, as on a
    // below, it replaces the selection.
    Click("b1", {}, Qt::RightButton);
    EXPECT_EQ(Selected(), QStringLiteral("b b1 c"));
    EXPECT_EQ(Caret(), QStringLiteral("b1"));
    Click("a", {}, Qt::RightButton);
    EXPECT_EQ(Selected(), QStringLiteral("a"));
    QTest::mouseClick(tree_.viewport(), Qt::RightButton, {}, QPoint(100, 290));
    EXPECT_EQ(Selected(), QString());
}

TEST_F(TreeCtrlExTest, ShiftArrowsGrowAndShrinkTheSelection) {
    // Gives the Shift+arrows their starting item.
    Click("a");
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers keys;
        const char* selected;
        const char* caret;
    };
    // Unlike a Shift click, the arrows step over visible rows and leave a1 and a2 unselected. Up
    // gives back the item the caret leaves, and the plain Down to b1 starts a new range there.
    const Step steps[] = {
        {Qt::Key_Down, Qt::ShiftModifier, "a b", "b"},  // a is collapsed: b is the next visible
        {Qt::Key_Down, Qt::ShiftModifier, "a b b1", "b1"},
        {Qt::Key_Up, Qt::ShiftModifier, "a b", "b"},
        {Qt::Key_Down, {}, "b1", "b1"},
        {Qt::Key_Down, Qt::ShiftModifier, "b1 c", "c"},
        {Qt::Key_Down, Qt::ShiftModifier, "b1 c", "c"},  // the last visible item: nothing happens
    };
    for (const Step& s : steps) {
        QTest::keyClick(&tree_, s.key, s.keys);
        EXPECT_EQ(Selected(), QString::fromUtf8(s.selected));
        EXPECT_EQ(Caret(), QString::fromUtf8(s.caret));
    }
}

TEST_F(TreeCtrlExTest, DeselectingTheCaretMovesItToTheFirstSelected) {
    tree_.SelectItemRange(Item("a2"), Item("b1"));
    EXPECT_EQ(Caret(), QStringLiteral("b1"));
    // The first flag is the new selection state, the second tells whether the caret goes along.
    // With b1 gone the caret falls back to a2.
    tree_.SetItemSelected(Item("b1"), false, false);
    EXPECT_EQ(Selected(), QStringLiteral("a2 b"));
    EXPECT_EQ(Caret(), QStringLiteral("a2"));
    // Selecting with the caret keeps the old caret's own state.
    tree_.SetItemSelected(Item("c"), true, true);
    EXPECT_EQ(Selected(), QStringLiteral("a2 b c"));
    EXPECT_EQ(Caret(), QStringLiteral("c"));
    tree_.SetItemSelected(Item("a2"), false, false);
    tree_.SetItemSelected(Item("b"), false, false);
    // This was the last selected item, so no item is left to take the caret and there is no
    // current item.
    tree_.SetItemSelected(Item("c"), false, false);
    EXPECT_EQ(Caret(), QString());
}

TEST_F(TreeCtrlExTest, SingleSelectionWhenMultipleIsOff) {
    tree_.SetMultipleSelection(false);
    Click("a");
    // With multiple selection on, Ctrl would add c to a.
    Click("c", Qt::ControlModifier);
    EXPECT_EQ(tree_.selectedItems().size(), 1);
}

}  // namespace
