// The prompt dialog: its buttons, default answer, Esc and Close, the layout
// of text, icon and check box, copying its text, and the message-box hook.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "ControlsTestSupport.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"
#include "platform/views/PromptDialog.h"

namespace {

// Builds prompt dialogs from message-box type bits and checks the buttons, answers, layout and
// copied text that result. Most tests construct a dialog, show it without blocking and send it
// keys or clicks, then read isVisible() and result(): a hidden dialog has been answered, a visible
// one has refused the input. Where something modal opens, a callback is set up first and acts on
// it from inside the modal loop.
class PromptDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

// The numbers of the shown buttons, left to right.
QList<int> ShownButtons(const CPromptDialog& dialog) {
    // isVisible() is true only once the dialog itself is shown, so calling this before show()
    // gives an empty list.
    QList<QPushButton*> shown;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisible())
            shown.append(button);
    }
    // findChildren gives the order of the object tree, not of the screen, so the buttons are
    // sorted by their x position.
    std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QList<int> ids;
    for (QPushButton* button : shown)
        ids.append(GetControlId(button));
    return ids;
}

TEST_F(PromptDialogTest, ButtonSetsDefaultButtonAndEscape) {
    struct Case {
        unsigned type;
        QList<int> buttons;
        int defaultButton;  // 0: none
        int onEscape;       // 0: Esc is ignored
        bool closable;
    };
    // With 0x100 the second button is the default, with 0x200 the third. Retry/Cancel has no third
    // button, so 0x200 leaves it without a default. Esc answers IDCANCEL where there is one and
    // IDOK for a lone OK; Yes/No and Abort/Retry/Ignore ignore it. The close button appears only
    // with a Cancel button, so the OK box has none although Esc ends it.
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK, false},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL, true},
        {MB_ABORTRETRYIGNORE | 0x200, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0, false},
        {MB_YESNOCANCEL | 0x100, {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL, true},
        {MB_YESNO, {IDYES, IDNO}, IDYES, 0, false},
        {MB_RETRYCANCEL | 0x200, {IDRETRY, IDCANCEL}, 0, IDCANCEL, true},
        {0x6, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        CPromptDialog dialog(nullptr, QStringLiteral("Question?"), c.type | MB_ICONQUESTION, false);
        dialog.show();
        EXPECT_EQ(ShownButtons(dialog), c.buttons) << c.type;
        QPushButton* byDefault = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isDefault())
                byDefault = button;
        // 0 stands for no default button, matching the table.
        EXPECT_EQ(byDefault ? GetControlId(byDefault) : 0, c.defaultButton) << c.type;
        if (byDefault) {
            EXPECT_EQ(dialog.focusWidget(), byDefault) << c.type;
        }
        EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint), c.closable) << c.type;

        QTest::keyClick(&dialog, Qt::Key_Escape);
        // The dialog must stay open exactly when the table says that Esc is ignored.
        EXPECT_EQ(dialog.isVisible(), c.onEscape == 0) << c.type;
        if (c.onEscape != 0) {
            EXPECT_EQ(dialog.result(), c.onEscape) << c.type;
        }
        // Closing from the title bar is the same as Esc.
        dialog.show();
        // The dialog is shown again because Esc may have hidden it. close() must be refused for
        // the sets that ignore Esc, so a question that needs a choice cannot be dismissed.
        dialog.close();
        EXPECT_EQ(dialog.isVisible(), c.onEscape == 0) << c.type;
    }
}

TEST_F(PromptDialogTest, EnterAnswersWithTheDefaultButtonAndClicksWithTheirOwn) {
    CPromptDialog dialog(nullptr, QStringLiteral("Save?"), MB_YESNOCANCEL | 0x100, false);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    // 0x100 makes No the default in Yes/No/Cancel, so Enter answers No and not the first button.
    EXPECT_EQ(dialog.result(), IDNO);

    CPromptDialog other(nullptr, QStringLiteral("Save?"), MB_YESNOCANCEL, false);
    other.show();
    QTest::mouseClick(other.GetButton(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(other.result(), IDCANCEL);
    // A button that is not in the set does not answer.
    CPromptDialog yesNo(nullptr, QStringLiteral("Go?"), MB_YESNO, false);
    yesNo.show();
    // The handler is called directly, since an OK button cannot be clicked in a Yes/No box.
    yesNo.OnButton(IDOK);
    EXPECT_TRUE(yesNo.isVisible());
}

TEST_F(PromptDialogTest, AButtonsLetterAnswersWithoutAlt) {
    struct Case {
        unsigned type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int answer;  // 0: the box stays open
    };
    // The letter works plain, with Shift and with Alt, but not with Ctrl. Q belongs to no button
    // in a Yes/No set and leaves the box open.
    const Case cases[] = {
        {MB_YESNOCANCEL, Qt::Key_Y, Qt::NoModifier, IDYES},
        {MB_YESNOCANCEL, Qt::Key_N, Qt::ShiftModifier, IDNO},
        {MB_YESNO, Qt::Key_N, Qt::AltModifier, IDNO},
        {MB_ABORTRETRYIGNORE, Qt::Key_R, Qt::NoModifier, IDRETRY},
        {MB_ABORTRETRYIGNORE, Qt::Key_I, Qt::NoModifier, IDIGNORE},
        {MB_YESNO, Qt::Key_Q, Qt::NoModifier, 0},
        {MB_YESNO, Qt::Key_Y, Qt::ControlModifier, 0},
    };
    for (const Case& c : cases) {
        CPromptDialog dialog(nullptr, QStringLiteral("Save?"), c.type, false);
        dialog.show();
        QTest::keyClick(&dialog, c.key, c.modifiers);
        EXPECT_EQ(dialog.isVisible(), c.answer == 0) << c.type << " " << c.key;
        if (c.answer != 0) {
            EXPECT_EQ(dialog.result(), c.answer) << c.type << " " << c.key;
        }
    }
    // The check box's letter ticks it and leaves the box open.
    CPromptDialog asked(nullptr, QStringLiteral("Save?"), MB_YESNO, true);
    asked.show();
    QTest::keyClick(&asked, Qt::Key_P);
    EXPECT_TRUE(asked.isVisible());
    // The tick made with P has to outlast the answer, as GetDontAsk is read after the dialog has
    // closed.
    QTest::keyClick(&asked, Qt::Key_Y);
    EXPECT_EQ(asked.result(), IDYES);
    EXPECT_EQ(asked.GetDontAsk(), 1);
}

TEST_F(PromptDialogTest, TextIconAndCheckBoxLayout) {
    // The halves are rounded down, so two centred controls may differ by a pixel; the comparisons
    // below allow for 1.
    auto centreY = [](const QWidget* w) { return w->y() + w->height() / 2; };
    CPromptDialog oneLine(nullptr, QStringLiteral("One line"), MB_OK | MB_ICONHAND, false);
    const QWidget* text = FindControl(&oneLine, IDC_PROMPT_TEXT);
    const QWidget* icon = FindControl(&oneLine, IDC_PROMPT_ICON);
    ASSERT_TRUE(text && icon);
    EXPECT_FALSE(icon->isHidden());
    EXPECT_NEAR(centreY(text), centreY(icon), 1);
    EXPECT_GT(text->x(), icon->x() + icon->width());

    CPromptDialog tenLines(nullptr, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), MB_OK | MB_ICONHAND, false);
    const QWidget* tallText = FindControl(&tenLines, IDC_PROMPT_TEXT);
    const QWidget* movedIcon = FindControl(&tenLines, IDC_PROMPT_ICON);
    EXPECT_GT(tallText->height(), 32);
    EXPECT_NEAR(centreY(tallText), centreY(movedIcon), 1);
    // The centres still match although the text is now taller than the icon, so the icon is the
    // one that moves down.
    EXPECT_GT(movedIcon->y(), tallText->y());

    // Icon bits 0x50: no icon and no gap for one.
    CPromptDialog noIcon(nullptr, QStringLiteral("One line"), MB_OK | 0x50, false);
    EXPECT_TRUE(FindControl(&noIcon, IDC_PROMPT_ICON)->isHidden());
    // Compared with the one-line dialog that has an icon, the text starts further left, so no
    // space is kept for the missing icon.
    EXPECT_LT(FindControl(&noIcon, IDC_PROMPT_TEXT)->x(), text->x());

    // The check box adds itself and one margin below the text.
    CPromptDialog withBox(nullptr, QStringLiteral("One line"), MB_OK | MB_ICONHAND, true);
    const QWidget* box = FindControl(&withBox, IDC_PROMPT_DONT_ASK);
    EXPECT_FALSE(box->isHidden());
    EXPECT_TRUE(FindControl(&oneLine, IDC_PROMPT_DONT_ASK)->isHidden());
    EXPECT_EQ(box->x(), FindControl(&withBox, IDC_PROMPT_TEXT)->x());
    // Both dialogs have the same text, button and icon, so the difference in height comes from the
    // check box alone: its own height plus 7 vertical dialog units converted to pixels.
    EXPECT_EQ(withBox.height() - oneLine.height(), box->height() + DialogUnitsToPixelsY(&withBox, 7));
}

TEST_F(PromptDialogTest, CopiesTheWholeTextFromItsMenu) {
    CPromptDialog dialog(nullptr, QStringLiteral("first line\rsecond line"), MB_OK, false);
    // A lone carriage return counts as a line break. GetText returns it as a CR LF pair, while the
    // label below gets a single line feed.
    EXPECT_EQ(dialog.GetText(), QStringLiteral("first line\r\nsecond line"));
    const auto* text = FindControl(&dialog, IDC_PROMPT_TEXT)->findChild<QLabel*>(QStringLiteral("promptText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    dialog.show();
    // Emptied first, so that the text found afterwards can only come from the menu.
    QApplication::clipboard()->clear();
    // The callback must be waiting before the event is sent, because sendEvent does not return
    // while the menu is open. Down moves to the first entry and Return runs it.
    WhenModalShown([](QWidget* menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dialog.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&dialog, &event);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond line"));
}

TEST_F(PromptDialogTest, MessageBoxHookAsksAndStoresTheCheckBox) {
    InstallPromptDialog();
    WhenModalShown([](QWidget* shown) {
        auto* dialog = qobject_cast<CPromptDialog*>(shown);
        // A failed assertion here leaves only the callback, not the test around it.
        ASSERT_TRUE(dialog);
        // The box is ticked before the click, because the click closes the dialog and ends the
        // question.
        static_cast<QCheckBox*>(FindControl(dialog, IDC_PROMPT_DONT_ASK))->setChecked(true);
        QTest::mouseClick(dialog->GetButton(IDNO), Qt::LeftButton);
    });
    int dontAsk = 0;
    // The call blocks until the callback has answered, then returns the button and writes the tick
    // through the pointer, turning 0 into 1.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Build jump information?"), MB_YESNO | MB_ICONQUESTION, &dontAsk), IDNO);
    EXPECT_EQ(dontAsk, 1);

    // Without the pointer there is no check box.
    WhenModalShown([](QWidget* shown) {
        EXPECT_TRUE(FindControl(shown, IDC_PROMPT_DONT_ASK)->isHidden());
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    // Esc in an OK/Cancel box gives IDCANCEL, and the prompt made from a message number must
    // return the same answer.
    EXPECT_EQ(PromptMessageId(214, MB_OKCANCEL), IDCANCEL);
    // The hook is global to the program, so it is cleared again to keep the dialog out of later
    // tests.
    SetMessageBoxHandler({});
}

}  // namespace
