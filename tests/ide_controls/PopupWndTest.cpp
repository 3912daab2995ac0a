// The popup text window: placement inside the owner's window, closing on a
// key with the focus going back, and Copy from its menu.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "ControlsTestSupport.h"
#include "platform/views/PopupWnd.h"

namespace {

// Shows a popup text window over a line edit in a small window and checks where it lands, how it
// closes and what its menu copies. Each test starts with the owner shown and focused, since the
// popup is placed within the owner's window and hands the focus back on closing.
class PopupWndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        window_.setGeometry(100, 100, 400, 300);
        auto* layout = new QVBoxLayout(&window_);
        owner_ = new QLineEdit;
        layout->addWidget(owner_);
        window_.show();
        QApplication::setActiveWindow(&window_);
        owner_->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QWidget window_;
    // The layout makes this a child of window_, which deletes it.
    QLineEdit* owner_ = nullptr;
};

TEST_F(PopupWndTest, StaysInsideTheWindowShadowIncluded) {
    // This is the first point past the window's bottom right corner, in screen coordinates.
    const QPoint end = window_.mapToGlobal(QPoint(window_.width(), window_.height()));
    CPopupWnd popup;
    ASSERT_TRUE(popup.ShowText(owner_, end.x() - 10, end.y() - 10, QStringLiteral("a long cell text\tand more")));
    // The text window's geometry is relative to the popup, so it is moved to screen coordinates
    // for the comparison.
    const QRect text = popup.GetTextWindow()->geometry().translated(popup.pos());
    // right() + 1 is the edge past the last pixel; the shadow beyond it must fit too.
    EXPECT_LE(text.right() + 1 + CPopupWnd::kShadowOffset, end.x());
    EXPECT_LE(text.bottom() + 1 + CPopupWnd::kShadowOffset, end.y());
    EXPECT_EQ(popup.size(), text.size() + QSize(CPopupWnd::kShadowOffset, CPopupWnd::kShadowOffset));

    CPopupWnd nearOrigin;
    ASSERT_TRUE(nearOrigin.ShowText(owner_, -50, -50, QStringLiteral("x")));
    EXPECT_GE(nearOrigin.x(), 0);
    EXPECT_GE(nearOrigin.y(), 0);
}

TEST_F(PopupWndTest, ArrowKeyClosesAndGivesTheFocusBack) {
    CPopupWnd popup;
    ASSERT_TRUE(popup.ShowText(owner_, 150, 150, QStringLiteral("cell")));
    EXPECT_TRUE(popup.isVisible());
    QTest::keyClick(popup.GetTextWindow(), Qt::Key_Down);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), owner_);

    CPopupWnd clicked;
    ASSERT_TRUE(clicked.ShowText(owner_, 150, 150, QStringLiteral("cell")));
    QTest::mouseClick(clicked.GetTextWindow(), Qt::LeftButton);
    EXPECT_FALSE(clicked.isVisible());
}

TEST_F(PopupWndTest, RightClickOffersCopy) {
    CPopupWnd popup;
    ASSERT_TRUE(popup.ShowText(owner_, 150, 150, QStringLiteral("whole cell text")));
    QApplication::clipboard()->clear();
    // Set up before the release, because the menu runs modally and mouseRelease returns only once
    // it is closed.
    WhenModalShown([](QWidget* menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseRelease(popup.GetTextWindow(), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("whole cell text"));
}

}  // namespace
