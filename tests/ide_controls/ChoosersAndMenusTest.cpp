// The colour box, the folder chooser with its required file, and context
// menus from the menu resources with their owner.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ControlsTestSupport.h"
#include "TempDir.h"
#include "platform/Colors.h"
#include "platform/views/ColorComboBox.h"
#include "platform/views/CommandManager.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/FolderChooser.h"

namespace {

class ChoosersAndMenusTest : public ::testing::Test {
protected:
    // Qt widgets need an application object before the first one is constructed, so it is set up
    // ahead of all the tests in the suite.
    static void SetUpTestSuite() { EnsureApplication(); }
};

TEST_F(ChoosersAndMenusTest, ColourBoxHoldsTheFifteenColours) {
    // The entries carry no text, since the box paints each one as a patch of colour.
    CColorComboBox box;
    ASSERT_EQ(box.count(), kColorIndexCount);
    for (int index = 0; index < box.count(); ++index)
        EXPECT_TRUE(box.itemText(index).isEmpty());
    // A blue of 200 is matched to a nearby entry, so the way back gives 255 rather than the value
    // put in.
    box.setCurrentIndex(RgbToColorIndex(MakeColorRef(0, 0, 200)));
    EXPECT_EQ(ColorIndexToRgb(box.currentIndex()), MakeColorRef(0, 0, 255));
    // The box shows the chosen colour's swatch.
    box.resize(80, 24);
    // Renders the box into an image without showing it on screen.
    const QImage picture = box.grab().toImage();
    bool blue = false;
    // Scans the middle row and stops at the first pure blue pixel, so the test does not depend on
    // where the style puts the frame, the patch or the arrow.
    for (int x = 0; x < picture.width() && !blue; ++x)
        blue = picture.pixelColor(x, picture.height() / 2) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);
}

TEST_F(ChoosersAndMenusTest, FolderChooserAcceptsOnlyFoldersWithTheRequiredFile) {
    TempDir temp;
    const QDir root(QString::fromStdString(temp.Path()));
    ASSERT_TRUE(root.mkpath(QStringLiteral("with")) && root.mkpath(QStringLiteral("without")));
    // An empty file is enough: its presence decides, not its content.
    temp.Write("with/velixplus", "");

    CFolderDialog dialog(nullptr, QStringLiteral("Compiler folder"), root.filePath(QStringLiteral("without")),
                         QStringLiteral("velixplus"));
    // The event loop has to run before the candidate folder and the button's state can be read.
    dialog.show();
    RunEventLoopFor(20);
    ASSERT_TRUE(dialog.AcceptButton());
    EXPECT_EQ(dialog.CandidateFolder(), root.filePath(QStringLiteral("without")));
    EXPECT_FALSE(dialog.AcceptButton()->isEnabled());
    // Calls the slot directly, going round the disabled button, so the dialog's own refusal is
    // tested.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());  // stays open

    // The user types the other folder's name.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // This is the object name of the edit in Qt's own file dialog; a native dialog would have no
    // such child.
    ASSERT_TRUE(name);
    name->clear();
    QTest::keyClicks(name, QStringLiteral("with"));
    RunEventLoopFor(20);
    // The typed name is resolved against the parent folder, although the dialog was opened on its
    // subfolder "without".
    EXPECT_EQ(dialog.CandidateFolder(), root.filePath(QStringLiteral("with")));
    EXPECT_TRUE(dialog.CanAccept());
    EXPECT_TRUE(dialog.AcceptButton()->isEnabled());
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Run as the chooser does: cancelled gives 2, accepted 1 with the folder.
    CFolderChooser chooser(QStringLiteral("Folder"), root.filePath(QStringLiteral("with")), nullptr, 0);
    // Must be arranged before Choose, which blocks in a modal loop until the dialog closes.
    WhenModalShown([](QWidget* shown) { static_cast<QDialog*>(shown)->reject(); });
    EXPECT_EQ(chooser.Choose(), 2);
    WhenModalShown([](QWidget* shown) { static_cast<QDialog*>(shown)->accept(); });
    EXPECT_EQ(chooser.Choose(), 1);
    EXPECT_EQ(chooser.GetFolder(), root.filePath(QStringLiteral("with")));
}

// A dialog that handles the keyboard map's commands.
class OwnerDialog : public QDialog, public CommandTarget {
public:
    bool OnCommand(int id) override {
        // Recorded before the id is judged, so a command that is refused would show in the list
        // too.
        ran.append(id);
        return id == 32943 || id == 32944;
    }
    bool OnUpdateCommand(int id, CommandState& state) override {
        // False means the command is not answered here, which differs from answering that it is
        // disabled.
        if (id != 32943 && id != 32944)
            return false;
        state.enabled = id == 32943;
        return true;
    }
    QList<int> ran;
};

TEST_F(ChoosersAndMenusTest, ContextMenuFromResourcesGoesToTheOwnerWindow) {
    CContextMenu menu(166);
    ASSERT_TRUE(menu.IsLoaded());
    ASSERT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.GetItemId(0), 32944);
    // A resource that does not exist leaves an object that reports itself as not loaded.
    EXPECT_FALSE(CContextMenu(99999).IsLoaded());

    OwnerDialog dialog;
    // A plain button handles no commands itself, so they have to travel up to the dialog.
    auto* child = new QPushButton(QStringLiteral("list"), &dialog);
    dialog.show();
    // Select All is disabled by the owner; Down reaches Copy, which runs on
    // the dialog although the menu was asked for by its child.
    WhenModalShown([](QWidget* shown) {
        // Null if the modal widget is something other than a menu; the assertion then leaves just
        // this lambda.
        auto* popup = qobject_cast<QMenu*>(shown);
        ASSERT_TRUE(popup);
        EXPECT_FALSE(popup->actions()[0]->isEnabled());
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(menu.Track(TPM_RIGHTBUTTON, 10, 10, child), 1);
    EXPECT_EQ(dialog.ran, QList<int>{32943});

    WhenModalShown([](QWidget* shown) {
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    // With this flag the chosen id is the result, where the call above answered 1 for a command
    // that ran.
    EXPECT_EQ(menu.Track(TPM_RETURNCMD, 10, 10, child), 32943);
    EXPECT_EQ(dialog.ran, QList<int>{32943});  // returned, not run
}

TEST_F(ChoosersAndMenusTest, ContextMenuItemsChangeAsThePlatformsMenuCallsDo) {
    CContextMenu menu(147);
    ASSERT_EQ(menu.GetItemCount(), 13);
    // Removes seven of the thirteen items, leaving six with 32915 in front.
    for (int id = 32908; id <= 32914; ++id)
        EXPECT_TRUE(menu.DeleteItem(id));
    EXPECT_FALSE(menu.DeleteItem(32908));
    EXPECT_EQ(menu.GetItemId(0), 32915);
    EXPECT_TRUE(menu.InsertItem(0, MF_BYPOSITION | MF_GRAYED, 33106, QStringLiteral("Add Interval")));
    // By command, the first argument is the id of the item to insert before, not a position. The
    // separator thus lands at index 1, behind the item just put at 0, and reports the id 0.
    EXPECT_TRUE(menu.InsertItem(32915, MF_BYCOMMAND | MF_SEPARATOR, 0, QString()));
    EXPECT_TRUE(menu.AppendItem(MF_STRING, 33107, QStringLiteral("Delete Interval")));
    EXPECT_EQ(menu.GetItemId(0), 33106);
    EXPECT_EQ(menu.GetItemId(1), 0);
    EXPECT_EQ(menu.GetItemId(2), 32915);
    EXPECT_EQ(menu.GetItemId(menu.GetItemCount() - 1), 33107);
    EXPECT_FALSE(menu.GetMenu()->actions()[0]->isEnabled());
    EXPECT_EQ(menu.FindSubMenuPos(0), -1);
    // Chosen by id; after the two insertions that item is at index 2.
    menu.SetDefaultItem(32915);
    EXPECT_EQ(menu.GetMenu()->defaultAction(), menu.GetMenu()->actions()[2]);
}

}  // namespace
