// The analyzer's views offscreen: a listing's line with a jump is
// highlighted, its jump commands are enabled by the line's marks and jump
// from the keyboard's command, a double click and the context menu, whose
// items follow the view kind; and the trace chooser's list, default and
// buttons; the intervals of a source view: added from a selection, drawn
// in the fold column, offered for deletion by a click on their start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ViewTestApp.h"
#include "editors/VelixDocument.h"
#include "platform/UserPrompts.h"
#include "project/ProjectManager.h"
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
    std::unique_ptr<CVelixEditView> ShowListing(int kind, int bits) { return ShowView(kind, {0, bits, 0}); }
    // A view of the kind with one line per mark, each line's text and mark
    // arrived.
    std::unique_ptr<CVelixEditView> ShowView(int kind, const QList<int>& marks) {
        const int count = static_cast<int>(marks.size());
        QStringList bits;
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            bits.append(QString::number(marks[i]));
            texts.append(marks[i] ? QStringLiteral("MPI_Send %1").arg(i) : QStringLiteral("line %1").arg(i));
        }
        document.SetAnalysisKind(kind);
        document.PrepareRemoteView(QStringLiteral("heat.lst"), count, 1);
        document.SetLineMarksFromText(0, count, bits.join(QLatin1Char(' ')));
        document.SetRemoteLines(0, count, texts.join(QStringLiteral("\r\n")));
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

// The texts of the context menu that the view opens at a point, separators
// as "-".
QStringList ContextMenuTexts(CVelixEditView& view, QPoint point) {
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
    });
    view.ShowContextMenu(point);
    return texts;
}

class AnalysisIntervalTest : public AnalysisListingViewTest {
protected:
    AnalysisIntervalTest() {
        CVelixEditView::SetAnalysisMode(true);
        GetProjectManager().GetAnalyzerIntervals().clear();
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            boxes.append(text);
            return answers.isEmpty() ? IDCANCEL : answers.takeFirst();
        });
    }
    ~AnalysisIntervalTest() override {
        SetMessageBoxHandler({});
        CVelixEditView::SetAnalysisMode(false);
        GetProjectManager().GetAnalyzerIntervals().clear();
    }
    static CAnalyzerInterval Interval(const QString& file, int first, int last, int disabled = 0) {
        CAnalyzerInterval interval;
        interval.file = file;
        interval.firstLine = first;
        interval.lastLine = last;
        interval.disabled = disabled;
        return interval;
    }
    void Select(CVelixEditView& view, int first, int last) {
        view.GetEditor().SetSelection(first, 0, last, 1, false, false);
    }

    QStringList boxes;
    QList<int> answers;
};

TEST_F(AnalysisIntervalTest, AnIntervalSpansTheSelectedLinesWithJumpsAndAsksOnceForEachOverlap) {
    // Jumps at lines 1, 4 and 7.
    const auto view = ShowView(3, {0, 2, 0, 0, 2, 0, 0, 2, 0});
    AnalyzerIntervalList& intervals = GetProjectManager().GetAnalyzerIntervals();
    Select(*view, 2, 3);
    view->OnCommand(ID_VIEW_ADD_INTERVAL);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("No MPI functions at selection.")));
    EXPECT_TRUE(intervals.isEmpty());

    Select(*view, 0, 5);
    view->OnCommand(ID_VIEW_ADD_INTERVAL);
    ASSERT_EQ(intervals, AnalyzerIntervalList{Interval("heat.lst", 2, 5)});
    view->OnCommand(ID_VIEW_ADD_INTERVAL);  // the same again adds nothing
    EXPECT_EQ(intervals.size(), 1);

    // [5, 8] shares line 5 with [2, 5]: No keeps both as they were, Yes
    // replaces the old one.
    boxes.clear();
    Select(*view, 4, 8);
    answers = {IDNO};
    view->OnCommand(ID_VIEW_ADD_INTERVAL);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Existing interval from 2 to 5\npartially overlap new interval from 5 "
                                                "to 8.\nDo you want to remove old interval?")});
    EXPECT_EQ(intervals, AnalyzerIntervalList{Interval("heat.lst", 2, 5)});
    answers = {IDYES};
    view->OnCommand(ID_VIEW_ADD_INTERVAL);
    EXPECT_EQ(intervals, AnalyzerIntervalList{Interval("heat.lst", 5, 8)});
}

TEST_F(AnalysisIntervalTest, TheFoldColumnDrawsTheIntervalsInUseOfThisFile) {
    using I = FoldColumnImage;
    AnalyzerIntervalList& intervals = GetProjectManager().GetAnalyzerIntervals();
    intervals = {Interval("heat.lst", 2, 4), Interval("HEAT.LST", 6, 7), Interval("heat.lst", 8, 9, 1),
                 Interval("wave.lst", 1, 9)};
    const auto view = ShowView(3, QList<int>(10, 0));
    const std::vector<I> images = view->FoldColumnImages();
    ASSERT_GE(images.size(), 10u);
    EXPECT_EQ(std::vector<I>(images.begin(), images.begin() + 10),
              (std::vector<I>{I::None, I::IntervalStart, I::Inner, I::Last, I::None, I::IntervalStart, I::Last, I::None,
                              I::None, I::None}));
    // And paints them: the start's square and the inner line's bar.
    const QImage shot = view->viewport()->grab().toImage();
    const int lineHeight = view->GetEditor().GetLineHeight();
    const int x = FOLD_COLUMN_LEFT + 4;
    const QColor window = shot.pixelColor(x, lineHeight / 2);
    EXPECT_NE(shot.pixelColor(x, lineHeight + lineHeight / 2), window);
    EXPECT_NE(shot.pixelColor(x, 2 * lineHeight + 1), window);
    EXPECT_EQ(shot.pixelColor(x, 4 * lineHeight + lineHeight / 2), window);
    // Other views show no intervals: a listing of another kind draws none.
    document.SetAnalysisKind(1);
    for (I image : view->FoldColumnImages())
        EXPECT_EQ(image, I::None);
}

TEST_F(AnalysisIntervalTest, AClickOnAnIntervalsStartOffersToDeleteItAndTheCommandDoes) {
    const auto view = ShowView(3, {0, 2, 0, 0, 2, 0});
    AnalyzerIntervalList& intervals = GetProjectManager().GetAnalyzerIntervals();
    intervals = {Interval("heat.lst", 2, 5)};
    const QPoint text = view->GetEditor().PositionToPoint(1, 1);
    const QPoint foldColumn(FOLD_COLUMN_LEFT + 4, text.y());
    const QPoint foldColumnBelow(FOLD_COLUMN_LEFT + 4, view->GetEditor().PositionToPoint(2, 0).y());
    view->GetEditor().SetCaret(0, 0, false);
    // In the text and on a line inside the interval only Add is offered.
    for (const QPoint& point : {text, foldColumnBelow}) {
        const QStringList texts = ContextMenuTexts(*view, point);
        EXPECT_TRUE(texts.contains(QStringLiteral("&Add Interval")));
        EXPECT_FALSE(texts.contains(QStringLiteral("&Delete Interval")));
    }
    CommandState state;
    ASSERT_TRUE(view->OnUpdateCommand(ID_VIEW_DELETE_INTERVAL, state));
    EXPECT_FALSE(state.enabled);
    // On its start in the fold column Delete is offered and the caret moves
    // to the clicked line, which the command removes.
    const QStringList texts = ContextMenuTexts(*view, foldColumn);
    EXPECT_EQ(texts.mid(0, 3),
              (QStringList{QStringLiteral("&Add Interval"), QStringLiteral("&Delete Interval"), QStringLiteral("-")}));
    EXPECT_EQ(view->GetCaretLine(), 1);
    ASSERT_TRUE(view->OnUpdateCommand(ID_VIEW_DELETE_INTERVAL, state));
    EXPECT_TRUE(state.enabled);
    view->OnCommand(ID_VIEW_DELETE_INTERVAL);
    EXPECT_TRUE(intervals.isEmpty());
    // Outside the analysis mode the view offers no interval items.
    intervals = {Interval("heat.lst", 2, 5)};
    CVelixEditView::SetAnalysisMode(false);
    const QStringList plain = ContextMenuTexts(*view, foldColumn);
    EXPECT_FALSE(plain.contains(QStringLiteral("&Add Interval")));
    EXPECT_FALSE(plain.contains(QStringLiteral("&Delete Interval")));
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
