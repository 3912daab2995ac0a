// The source view as a person uses it, offscreen: keys and clicks give the
// text, caret and selection they should, a column block copies as a block,
// keywords are painted in their colour, and a drag with the right button
// asks what to do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ViewTestApp.h"
#include "editors/EditorOptions.h"
#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"

namespace {

QStringList DocumentLines(const CSourceDocument& document) {
    QStringList lines;
    for (int i = 0; i < document.GetLineCount(); ++i)
        lines << document.GetLines().GetLine(i);
    return lines;
}

class SourceEditViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        SetTabSize(6);
        document.SetText(QStringLiteral("MAIN PART p.\r\n  REAL x.\r\nEND PART."));
        document.SetDocType(DOCTYPE_VELIX);
        view = std::make_unique<CSourceEditView>(document);
        view->resize(400, 200);
        view->show();
        view->setFocus();
        QApplication::processEvents();
    }
    // The client point in the middle of a character cell.
    QPoint CellCentre(int line, int displayColumn) const {
        const SourceEditor& editor = view->GetEditor();
        return QPoint(TEXT_AREA_LEFT + editor.GetCharWidth() * displayColumn + editor.GetCharWidth() / 2,
                      editor.GetLineHeight() * line + editor.GetLineHeight() / 2);
    }

    CSourceDocument document;
    std::unique_ptr<CSourceEditView> view;
};

TEST_F(SourceEditViewTest, TypingShiftEndAClickAndUndoGiveTheTextCaretAndSelection) {
    SourceEditor& editor = view->GetEditor();
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Home);  // to the first non-blank: column 2
    QTest::keyClicks(view.get(), "INTEGER ");
    EXPECT_EQ(DocumentLines(document)[1], QStringLiteral("  INTEGER REAL x."));
    EXPECT_EQ(editor.GetCaretColumn(), 10);

    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(editor.GetSelection(), (TextRange{1, 10, 1, 17, false}));
    EXPECT_EQ(editor.GetSelectedText(), QStringLiteral("REAL x."));

    // A click in the right half of the cell of 'P' on line 0 puts the caret
    // after it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(0, 5) + QPoint(2, 0));
    EXPECT_EQ(editor.GetCaretLine(), 0);
    EXPECT_EQ(editor.GetCaretColumn(), 6);
    EXPECT_FALSE(editor.HasSelection());

    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(DocumentLines(document)[0], QStringLiteral("MAIN P"));
    EXPECT_EQ(DocumentLines(document)[1], QStringLiteral("ART p."));
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocumentLines(document)[0], QStringLiteral("MAIN PART p."));
    EXPECT_EQ(editor.GetCaretLine(), 0);
    EXPECT_EQ(editor.GetCaretColumn(), 6);
    // Each typed character is a step of its own.
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocumentLines(document)[1], QStringLiteral("  INTEGERREAL x."));
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocumentLines(document)[1], QStringLiteral("  REAL x."));
    EXPECT_FALSE(document.CanUndo());
}

TEST_F(SourceEditViewTest, AColumnSelectionCopiesABlock) {
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(view->GetEditor().IsColumnBlock());
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("AIN\r\n RE\r\nND "));
}

TEST_F(SourceEditViewTest, DraggingTheMouseSelectsAndPaintsKeywordsInTheirColour) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, CellCentre(2, 0) - QPoint(3, 0));
    QMouseEvent move(QEvent::MouseMove, CellCentre(2, 3) + QPoint(3, 0),
                     view->viewport()->mapToGlobal(CellCentre(2, 3)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, CellCentre(2, 3) + QPoint(3, 0));
    EXPECT_EQ(view->GetEditor().GetSelectedText(), QStringLiteral("END "));

    // "REAL" on line 1 is a keyword: some of its pixels are blue.
    view->GetEditor().SetCaret(0, 0, false);
    const QImage image = view->viewport()->grab().toImage();
    bool blue = false;
    const SourceEditor& editor = view->GetEditor();
    for (int x = TEXT_AREA_LEFT + 2 * editor.GetCharWidth(); x < TEXT_AREA_LEFT + 6 * editor.GetCharWidth(); ++x) {
        for (int y = editor.GetLineHeight(); y < 2 * editor.GetLineHeight(); ++y)
            blue = blue || image.pixelColor(x, y) == QColor(0, 0, 255);
    }
    EXPECT_TRUE(blue);
}

TEST_F(SourceEditViewTest, EachCharacterIsDrawnInItsOwnCellEvenOneTheFontLacks) {
    // A narrow letter, a character of a script the editor's font has no
    // glyph for, a blank, and a wide letter in the fourth cell.
    document.SetText(QString::fromUtf8("i\xe4\xb8\xad W"));
    view->repaint();
    const QImage image = view->viewport()->grab().toImage();
    const SourceEditor& editor = view->GetEditor();
    const QColor window = image.pixelColor(view->viewport()->width() - 1, editor.GetLineHeight() / 2);
    const auto inked = [&](int column) {
        for (int x = TEXT_AREA_LEFT + column * editor.GetCharWidth();
             x < TEXT_AREA_LEFT + (column + 1) * editor.GetCharWidth(); ++x) {
            for (int y = 0; y < editor.GetLineHeight(); ++y) {
                if (image.pixelColor(x, y) != window)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_TRUE(inked(1));
    EXPECT_TRUE(inked(3));
}

// Answers the next popup menu with the item of this text (Escape when none)
// and records the texts it offered.
void AnswerNextMenu(const QString& choice, QStringList& offered) {
    QTimer::singleShot(0, [choice, &offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "a menu opens";
        offered.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            offered << action->text();
            if (action->text() == choice)
                chosen = action;
        }
        if (!chosen) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

// A drag made with the right button ends in the Move Here / Copy Here /
// Cancel menu: the choice decides what the drop does, Cancel drops nothing,
// and what the drag does not allow is not offered. A right click without a
// drag opens the context menu.
TEST_F(SourceEditViewTest, ARightButtonDragAsksWhatToDoWhereItIsDropped) {
    struct Case {
        const char* choice;
        Qt::DropActions allowed;
        Qt::DropAction result;
        const char* firstLine;
        QStringList offered;
    };
    const QStringList all = {"&Move Here", "&Copy Here", "Cancel"};
    // clang-format off
    const Case cases[] = {
        {"&Copy Here", Qt::CopyAction | Qt::MoveAction, Qt::CopyAction,   "abMAIN PART p.", all},
        {"&Move Here", Qt::CopyAction | Qt::MoveAction, Qt::MoveAction,   "abMAIN PART p.", all},
        {"Cancel",     Qt::CopyAction | Qt::MoveAction, Qt::IgnoreAction, "MAIN PART p.",   all},
        {"&Copy Here", Qt::CopyAction,                  Qt::CopyAction,   "abMAIN PART p.", {"&Copy Here", "Cancel"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        QMimeData data;
        data.setText(QStringLiteral("ab"));
        const QPoint at = CellCentre(0, 0) - QPoint(3, 0);
        QDragEnterEvent enter(at, c.allowed, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QStringList offered;
        AnswerNextMenu(QString::fromLatin1(c.choice), offered);
        QDropEvent drop(at, c.allowed, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(drop.dropAction(), c.result);
        EXPECT_EQ(DocumentLines(document)[0], QString::fromLatin1(c.firstLine));
        if (document.CanUndo() && DocumentLines(document)[0] != QStringLiteral("MAIN PART p."))
            document.Undo(1);
        EXPECT_EQ(DocumentLines(document)[0], QStringLiteral("MAIN PART p."));
    }

    // Without a drag the button going up opens the editor's menu, with the
    // caret moved to the click.
    QStringList offered;
    AnswerNextMenu(QString(), offered);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, CellCentre(1, 4));
    EXPECT_TRUE(offered.contains(QStringLiteral("&Undo"))) << offered.join(',').toStdString();
    EXPECT_EQ(view->GetEditor().GetCaretLine(), 1);
}

}  // namespace
