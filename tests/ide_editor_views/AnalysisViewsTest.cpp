// The analyzer's views offscreen: a listing's line with a jump is
// highlighted, its jump commands are enabled by the line's marks and jump
// from the keyboard's command, a double click and the context menu, whose
// items follow the view kind; and the trace chooser's list, default and
// buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ViewTestApp.h"
#include "editors/VelixDocument.h"
#include "project/views/VelixEditView.h"
#include "runtime/views/RemoteFileOpenDialog.h"

namespace {

class AnalysisListingViewTest : public ::testing::Test {
protected:
    AnalysisListingViewTest() {
        App();
        CVelixDocument::GetHooks().sendViewPosition = [this](CVelixDocument&, int line, int mark) {
            jumps.append(QStringLiteral("%1 %2").arg(line).arg(mark));
        };
    }
    ~AnalysisListingViewTest() override { CVelixDocument::GetHooks().sendViewPosition = {}; }

    // A listing of the kind with three lines whose texts and marks came:
    // line 1 with the mark bits given.
    std::unique_ptr<CVelixEditView> ShowListing(int kind, int bits) {
        document.SetAnalysisKind(kind);
        document.PrepareRemoteView(QStringLiteral("heat.lst"), 3, 1);
        document.SetLineMarksFromText(0, 3, QStringLiteral("0 %1 0").arg(bits));
        document.SetRemoteLines(0, 3, QStringLiteral("first\r\nMPI_Send 4.2\r\nlast"));
        auto view = std::make_unique<CVelixEditView>(document);
        view->resize(400, 200);
        view->show();
        QApplication::processEvents();
        return view;
    }

    CVelixDocument document;
    QStringList jumps;
};

TEST_F(AnalysisListingViewTest, ALineWithAJumpIsHighlightedAndJumpsByCommandAndDoubleClick) {
    const auto view = ShowListing(1, 1);
    EXPECT_TRUE(view->IsHighlightedLine(1));
    EXPECT_FALSE(view->IsHighlightedLine(0));
    view->GetEditor().SetCaret(1, 0, false);
    CommandState state;
    ASSERT_TRUE(view->OnUpdateCommand(ID_GOTO_SOURCE_FILE, state));
    EXPECT_TRUE(state.enabled);
    ASSERT_TRUE(view->OnUpdateCommand(ID_GOTO_TRACE_EVENT, state));
    EXPECT_FALSE(state.enabled);
    view->OnCommand(ID_GOTO_SOURCE_FILE);
    EXPECT_EQ(jumps, QStringList{QStringLiteral("1 1")});
    // A double click on a line without a jump selects a word as ever; on the
    // line with one it jumps.
    view->GetEditor().SetCaret(0, 0, false);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->GetEditor().PositionToPoint(0, 1));
    EXPECT_EQ(jumps.size(), 1);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->GetEditor().PositionToPoint(1, 1));
    EXPECT_EQ(jumps, (QStringList{QStringLiteral("1 1"), QStringLiteral("1 1")}));
}

TEST_F(AnalysisListingViewTest, TheTracesContextMenuOffersItsJumpsFirst) {
    const auto view = ShowListing(2, 4);
    view->GetEditor().SetCaret(1, 0, false);
    QStringList texts;
    QString defaultText;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        if (QAction* chosen = menu->defaultAction())
            defaultText = chosen->text();
        menu->close();
    });
    view->ShowContextMenu(view->GetEditor().PositionToPoint(1, 1));
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(0, 4),
              (QStringList{QStringLiteral("Go To &Source File"), QStringLiteral("Go To Protocol By &Time"),
                           QStringLiteral("Go To Protocol By &Location"), QStringLiteral("-")}));
    EXPECT_EQ(defaultText, QStringLiteral("Go To Protocol By &Time"));
}

struct ChooserCase {
    QStringList names;
    QString defaultName;
    int selected;  // -1 none
    QList<int> images;
};

TEST(RemoteFileOpenDialogTest, TheDefaultIsSelectedAndShownByItsPicture) {
    App();
    const ChooserCase cases[] = {
        {{"a", "b", "c"}, "b", 1, {0, 1, 0}},
        {{"a", "b"}, "x", 0, {0, 0}},
        {{"a", "b"}, "", 0, {0, 0}},
    };
    for (const ChooserCase& c : cases) {
        CRemoteFileOpenDialog dialog;
        dialog.names = c.names;
        dialog.SetDefaultName(c.defaultName);
        dialog.InitDialog();
        ASSERT_EQ(dialog.GetList()->selectedItems().size(), 1);
        EXPECT_EQ(dialog.GetList()->row(dialog.GetList()->selectedItems().first()), c.selected);
        for (int i = 0; i < c.images.size(); ++i)
            EXPECT_EQ(dialog.GetItemImage(i), c.images[i]) << c.defaultName.toStdString() << " " << i;
        EXPECT_EQ(dialog.GetEdit()->text(), c.names[c.selected]);
        EXPECT_TRUE(dialog.GetOpenButton()->isEnabled());
        EXPECT_TRUE(dialog.GetSetDefaultButton()->isEnabled());
    }
}

TEST(RemoteFileOpenDialogTest, ButtonsSetAndClearTheDefaultAndAnUnlistedNameOpens) {
    App();
    CRemoteFileOpenDialog dialog;
    dialog.names = QStringList{QStringLiteral("heat.0.trc"), QStringLiteral("heat.1.trc")};
    dialog.SetDefaultName(QStringLiteral("heat.1.trc"));
    dialog.InitDialog();
    dialog.GetList()->setCurrentRow(0);
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Set default"))
            button->click();
    }
    EXPECT_EQ(dialog.GetDefaultName(), QStringLiteral("heat.0.trc"));
    EXPECT_EQ(dialog.GetItemImage(0), 1);
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Clear default"))
            button->click();
    }
    EXPECT_TRUE(dialog.GetDefaultName().isEmpty());
    EXPECT_EQ(dialog.GetItemImage(0), 0);
    // Emptying the edit disables Open; a name of one's own opens.
    dialog.show();
    QTest::keyClick(dialog.GetEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog.GetEdit(), Qt::Key_Delete);
    EXPECT_FALSE(dialog.GetOpenButton()->isEnabled());
    QTest::keyClicks(dialog.GetEdit(), QStringLiteral("wave.3.trc"));
    EXPECT_TRUE(dialog.GetOpenButton()->isEnabled());
    dialog.GetOpenButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenName, QStringLiteral("wave.3.trc"));
}

}  // namespace
