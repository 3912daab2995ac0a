// The table view offscreen, as a person sees and uses it: the header and the
// rows drawn with check boxes, merged cells drawn once across their columns
// without grid lines inside, texts trimmed to their cells as the column
// says, a table of a million rows scrolled by the wheel and the scroll bar
// with only the rows in the window drawn, the header lighting up under the
// mouse, and the view following the document's changes. Then as a person
// edits: keys moving the current cell, editing in place with refused
// numbers, a click that edits, check boxes, column edges dragged and fitted,
// ranges copied and pasted as tab-separated text, sorting by a header click,
// and the header menu with its filter dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <optional>

#include "TestEditorFont.h"
#include "ViewTestApp.h"
#include "WidgetTestSupport.h"
#include "editors/EditorOptions.h"
#include "editors/NavigateHistory.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/TableFilterDialog.h"
#include "editors/views/TableView.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"
#include "platform/views/PopupWnd.h"

namespace {

// Whether any pixel of the rectangle is dark (text, ticks, grid dots).
int DarkPixels(const QImage& image, const QRect& rect) {
    int dark = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 110)
                ++dark;
        }
    }
    return dark;
}

// Pixels of a column of x over the rectangle that are not the window's colour.
int MarkedPixelsInColumn(const QImage& image, int x, int top, int bottom, QRgb window) {
    int marked = 0;
    for (int y = top; y <= bottom; ++y) {
        if (image.pixel(x, y) != window)
            ++marked;
    }
    return marked;
}

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        font_.emplace(14);
    }
    void TearDown() override {
        SetMessageBoxHandler({});
        font_.reset();
    }
    // The texts of the message boxes from here on, each answered OK.
    const QStringList& CollectMessages() {
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages_.append(text);
            return IDOK;
        });
        return messages_;
    }

    void Show(int width = 600, int height = 300) {
        view = std::make_unique<CVelixTableView>(document);
        view->resize(width, height);
        view->show();
        QApplication::processEvents();
    }
    QImage Picture() const { return view->viewport()->grab().toImage(); }
    // A band's rectangle in the viewport: 0 the header, k the k-th row shown.
    QRect Band(int k) const {
        const int height = view->GetState().GetRowHeight();
        return QRect(0, k * height, view->viewport()->width(), height);
    }
    QRect CellRect(int band, int column) const {
        const TableViewState& state = view->GetState();
        const QRect row = Band(band);
        return QRect(state.GetColumnLeft(column), row.top(), state.GetColumnDisplayWidth(column), row.height());
    }

    // A name, a whole-number and a real column, all edited in place; row r
    // holds "r<r>", r and r / 2.
    void FillNumbers(int rows = 5) {
        document.DeleteColumn(0);
        document.AppendColumn(QStringLiteral("Name"), 120, CColumn::DEFAULT_FLAGS, CColumn::STRING);
        document.AppendColumn(QStringLiteral("N"), 80, CColumn::DEFAULT_FLAGS, CColumn::INT);
        document.AppendColumn(QStringLiteral("X"), 100, CColumn::DEFAULT_FLAGS, CColumn::REAL);
        for (int r = 0; r < rows; ++r) {
            document.AppendRow();
            document.SetCellText(r, 0, QStringLiteral("r%1").arg(r));
            document.SetCellInt(r, 1, r);
            document.SetCellReal(r, 2, r / 2.0);
        }
    }
    std::pair<int, int> Current() const {
        int row = 0;
        int column = 0;
        view->GetCurrentCell(row, column);
        return {row, column};
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view.get(), static_cast<Qt::Key>(key), modifiers);
    }
    // The middle of a cell of the k-th band.
    QPoint At(int band, int column) const { return CellRect(band, column).center(); }
    // Texts of a column in display order.
    QStringList Shown(int column) const {
        QStringList texts;
        const TableViewState& state = view->GetState();
        for (int p = 0; p < state.GetDisplayedRowCount(); ++p)
            texts.append(document.GetCellText(state.GetRowAtPosition(p), column));
        return texts;
    }

    CVelixTableDoc document;
    std::unique_ptr<CVelixTableView> view;

private:
    std::optional<TestEditorFont> font_;
    QStringList messages_;
};

}  // namespace

TEST_F(TableViewTest, DrawsTheHeaderCheckBoxesAndMergedCellsOnce) {
    document.DeleteColumn(0);
    CColumn checked;
    checked.name = QStringLiteral("Done");
    checked.width = 80;
    checked.check = 1;
    document.AppendColumn(checked);
    document.AppendColumn(QStringLiteral("Name"), 150, CColumn::SORT, CColumn::STRING);
    document.AppendColumn(QStringLiteral("Value"), 150, 0, CColumn::STRING);
    document.AppendColumn(QStringLiteral("Rest"), 100, 0, CColumn::STRING);
    const QString longText = QStringLiteral("a text much longer than one column is wide");
    for (int r = 0; r < 5; ++r) {
        document.AppendRow();
        document.SetCellCheck(r, 0, r % 3);
        document.SetCellText(r, 1, r < 4 ? longText : QString());
    }
    // Rows 1 and 4: columns 1 and 2 are one cell; rows 2 and 3 of column 3
    // are one.
    document.SetUnionLeft(1, 2, true);
    document.SetUnionLeft(4, 2, true);
    document.SetUnionUp(3, 3, true);
    document.SetModifiedFlag(false);
    Show();
    const QImage picture = Picture();
    const QRgb window = view->palette().color(QPalette::Base).rgb();

    // The header shows the names; the rows below show what they hold.
    EXPECT_GT(DarkPixels(picture, CellRect(0, 1)), 20) << "the name of column 1";
    // Check boxes: a tick in the checked ones (states 1 and 2), none in row 0.
    const QRect box0 = CellRect(1, 0).adjusted(5, 0, 0, 0);
    const QRect box1 = CellRect(2, 0).adjusted(5, 0, 0, 0);
    EXPECT_GT(DarkPixels(picture, QRect(box1.topLeft(), QSize(16, 16))),
              DarkPixels(picture, QRect(box0.topLeft(), QSize(16, 16))) + 5);

    // Row 0: the long text is cut at the end of column 1 ("..."); row 1: the
    // merged cell carries it on into column 2.
    const QRect column2Row0 = CellRect(1, 2).adjusted(3, 2, -3, -3);
    const QRect column2Row1 = CellRect(2, 2).adjusted(3, 2, -3, -3);
    EXPECT_EQ(DarkPixels(picture, column2Row0), 0);
    EXPECT_GT(DarkPixels(picture, column2Row1), 20);
    // No grid line where the merged cell crosses the column edge, one elsewhere.
    const int edge = view->GetState().GetColumnLeft(2);
    EXPECT_EQ(MarkedPixelsInColumn(picture, edge, Band(5).top(), Band(5).bottom() - 2, window), 0);
    EXPECT_GT(MarkedPixelsInColumn(picture, edge, Band(1).top(), Band(1).bottom() - 2, window), 3);
    // No grid line between rows joined upwards, one below them.
    const QRect rest = CellRect(3, 3);
    auto horizontalDots = [&](int y) {
        int dots = 0;
        for (int x = rest.left() + 2; x < rest.right() - 2; ++x)
            dots += picture.pixel(x, y) != window;
        return dots;
    };
    EXPECT_EQ(horizontalDots(rest.bottom()), 0);
    EXPECT_GT(horizontalDots(rest.bottom() + view->GetState().GetRowHeight()), 10);
}

TEST_F(TableViewTest, TextsAreTrimmedAsTheColumnSays) {
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 12);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("0123456789abcdefghij");
    const int width = metrics.horizontalAdvance(QStringLiteral("0123456789"));
    const struct {
        uint32_t mode;
        const char* starts;
        const char* ends;
    } cases[] = {
        {0, "0", "..."},
        {CColumn::TRIMLEFT, "...", "j"},
        {CColumn::TRIMCENTER, "...", "..."},
        {CColumn::TRIMLEFT | CColumn::TRIMCENTER, "0", "..."},
    };
    for (const auto& c : cases) {
        const QString trimmed = CTableView::TrimTextToWidth(metrics, text, width, c.mode);
        EXPECT_TRUE(trimmed.startsWith(QLatin1String(c.starts)) && trimmed.endsWith(QLatin1String(c.ends)))
            << c.mode << ": " << trimmed.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(trimmed), width) << c.mode;
        EXPECT_GT(metrics.horizontalAdvance(trimmed) + metrics.horizontalAdvance(QLatin1Char('0')), width - 1)
            << c.mode << ": as much as fits is kept";
    }
    EXPECT_EQ(CTableView::TrimTextToWidth(metrics, text, 1000, 0), text) << "a text that fits stays";
    const int oneEllipsis = metrics.horizontalAdvance(QStringLiteral("..."));
    EXPECT_EQ(CTableView::TrimTextToWidth(metrics, text, oneEllipsis + 1, CColumn::TRIMCENTER), QString())
        << "two ellipses do not fit";
    EXPECT_EQ(CTableView::TrimTextToWidth(metrics, text, oneEllipsis + 1, 0), QStringLiteral("..."));
    // A text of a million characters is measured by what can show.
    const QString huge(1000000, QLatin1Char('x'));
    EXPECT_LE(metrics.horizontalAdvance(CTableView::TrimTextToWidth(metrics, huge, 200, CColumn::TRIMLEFT)), 200);
}

TEST_F(TableViewTest, RightAndCenterTogetherAlignLeft) {
    document.DeleteColumn(0);
    for (uint32_t flags : {uint32_t{CColumn::RIGHT}, uint32_t{CColumn::RIGHT | CColumn::CENTER}})
        document.AppendColumn(QStringLiteral("c"), 200, flags, CColumn::STRING);
    document.AppendColumn(QStringLiteral("pad"), 100, 0, CColumn::STRING);
    document.AppendRow();
    document.SetCellText(0, 0, QStringLiteral("ab"));
    document.SetCellText(0, 1, QStringLiteral("ab"));
    Show();
    const QImage picture = Picture();
    const QRect right = CellRect(1, 0);
    const QRect both = CellRect(1, 1);
    EXPECT_EQ(DarkPixels(picture, QRect(right.left(), right.top(), 60, right.height())), 0);
    EXPECT_GT(DarkPixels(picture, QRect(right.right() - 60, right.top(), 60, right.height())), 10);
    EXPECT_GT(DarkPixels(picture, QRect(both.left(), both.top(), 60, both.height())), 10);
}

TEST_F(TableViewTest, AMillionRowsScrollByWheelAndScrollBarDrawingOnlyWhatShows) {
    document.DeleteColumn(0);
    document.AppendColumn(QStringLiteral("N"), 120, CColumn::RIGHT, CColumn::INT);
    document.AppendColumn(QStringLiteral("Text"), 200, 0, CColumn::STRING);
    const int rows = 1000000;
    for (int r = 0; r < rows; ++r)
        document.AppendRowInt(r);
    Show(500, 400);
    const TableViewState& state = view->GetState();
    const int visible = state.GetVisibleRowCount();
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), rows - visible);

    const QPoint centre = view->viewport()->rect().center();
    QWheelEvent down(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    int top = 0;
    int offset = 0;
    view->GetScrollPosition(top, offset);
    EXPECT_EQ(top, QApplication::wheelScrollLines());
    EXPECT_EQ(bar->value(), top);

    // The thumb at the bottom shows the last page full; its last row is drawn.
    bar->setValue(bar->maximum());
    view->GetScrollPosition(top, offset);
    EXPECT_EQ(top, rows - visible);
    const QImage picture = Picture();
    EXPECT_GT(DarkPixels(picture, CellRect(visible, 0)), 20) << "row 999,999's number";
    EXPECT_EQ(state.NextDisplayRow(rows - 1, 1), rows);

    // Drawing a page costs the same at the end as at the start.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 5; ++i)
        view->viewport()->repaint();
    EXPECT_LT(timer.elapsed(), 5000) << "a page takes well under a second even in a sanitized build";
}

TEST_F(TableViewTest, TheHeaderLightsUpUnderTheMouseAndTheCursorSaysWhatAClickDoes) {
    document.DeleteColumn(0);
    document.AppendColumn(QStringLiteral("Sorted"), 150, CColumn::SORT | CColumn::RESIZEBLE, CColumn::STRING);
    document.AppendColumn(QStringLiteral("Plain"), 150, CColumn::EDITOR, CColumn::STRING);
    document.AppendRow();
    Show();
    const int middle = view->GetState().GetRowHeight() / 2;
    QTest::mouseMove(view->viewport(), QPoint(75, middle));
    EXPECT_EQ(view->GetState().GetHotHeaderColumn(), 0);
    QTest::mouseMove(view->viewport(), QPoint(149, middle));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SplitHCursor) << "the edge of a column the user may resize";
    QTest::mouseMove(view->viewport(), QPoint(225, middle));
    EXPECT_EQ(view->GetState().GetHotHeaderColumn(), -1) << "a column that neither sorts nor filters";
    QTest::mouseMove(view->viewport(), QPoint(225, middle + view->GetState().GetRowHeight()));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::IBeamCursor) << "a cell edited in place";
    QTest::mouseMove(view->viewport(), QPoint(75, middle + view->GetState().GetRowHeight()));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(view->viewport(), QPoint(75, middle));
    ASSERT_EQ(view->GetState().GetHotHeaderColumn(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(view->GetState().GetHotHeaderColumn(), -1);
}

TEST_F(TableViewTest, TheViewFollowsTheDocumentAndTheFont) {
    document.AppendRow();
    Show(400, 200);
    ASSERT_TRUE(view->SetCurrentCell(0, 0));
    // Rows read into the open view: the scroll bar follows once the loop turns.
    for (int r = 0; r < 100; ++r)
        document.AppendRow();
    EXPECT_EQ(view->GetState().GetDisplayedRowCount(), 101);
    RunEventLoopFor(20);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 101 - view->GetState().GetVisibleRowCount());
    view->ScrollToPosition(60, 0);
    document.DeleteContents();
    EXPECT_EQ(view->GetState().GetTopRow(), 0);
    int row = 0;
    int column = 0;
    view->GetCurrentCell(row, column);
    EXPECT_EQ(row, -1);

    const int height = view->GetState().GetRowHeight();
    EditorOptions options = GetEditorOptions();
    options.fontSize = 28;
    SetEditorOptions(options);
    document.UpdateAllViews(nullptr, HINT_FONT);
    EXPECT_GT(view->GetState().GetRowHeight(), height + 8);
}

TEST_F(TableViewTest, KeysMoveTheCurrentCellAndEnterEditsInPlaceRefusingWhatDoesNotFit) {
    FillNumbers();
    Show();
    view->setFocus();
    const QStringList& messages = CollectMessages();
    // Left and Right move within the current cell's row: without one,
    // nothing; a key that moves between rows takes the first cell.
    for (const int key : {int(Qt::Key_Right), int(Qt::Key_Left), int(Qt::Key_Tab)}) {
        Key(key);
        EXPECT_EQ(Current(), std::make_pair(-1, -1)) << key;
    }
    Key(Qt::Key_Down);
    EXPECT_EQ(Current(), std::make_pair(0, 0)) << "the first key takes the first cell";
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::pair<int, int> to;
    } moves[] = {
        {Qt::Key_Down, Qt::NoModifier, {1, 0}},       {Qt::Key_Tab, Qt::NoModifier, {1, 1}},
        {Qt::Key_End, Qt::NoModifier, {1, 2}},        {Qt::Key_Right, Qt::NoModifier, {2, 0}},
        {Qt::Key_Backtab, Qt::ShiftModifier, {1, 2}}, {Qt::Key_Home, Qt::NoModifier, {1, 0}},
        {Qt::Key_End, Qt::ControlModifier, {4, 0}},   {Qt::Key_PageUp, Qt::NoModifier, {0, 0}},
        {Qt::Key_PageDown, Qt::NoModifier, {4, 0}},   {Qt::Key_Home, Qt::ControlModifier, {0, 0}},
        {Qt::Key_Down, Qt::NoModifier, {1, 0}},       {Qt::Key_Right, Qt::NoModifier, {1, 1}},
    };
    for (const auto& move : moves) {
        Key(move.key, move.modifiers);
        EXPECT_EQ(Current(), move.to) << move.key;
    }
    CommandState caret;
    ASSERT_TRUE(view->OnUpdateCommand(ID_INDICATOR_CARET, caret));
    EXPECT_EQ(caret.text, QStringLiteral("Ln 2, Col 2"));

    QLineEdit* editor = view->GetCellEditor();
    Key(Qt::Key_Return);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(document.GetCellInt(1, 1), 12);
    EXPECT_TRUE(document.IsModified());

    // A text that is no whole number is refused; the editor keeps it.
    Key(Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("12x"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"12x\" is not a whole number"))) << messages[0].toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(document.GetCellInt(1, 1), 12) << "the cell keeps its value";
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(document.GetCellInt(1, 1), 12);

    // Tab stores the text and moves on; undo takes the edits back.
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("2.25"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(document.GetCellText(1, 2), QStringLiteral("2.250000"));
    EXPECT_EQ(Current(), std::make_pair(2, 0));
    ASSERT_TRUE(view->OnCommand(ID_EDIT_UNDO));
    ASSERT_TRUE(view->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(document.GetCellInt(1, 1), 1);
    EXPECT_EQ(document.GetCellText(1, 2), QStringLiteral("0.500000"));
    view->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(document.GetCellInt(1, 1), 12);
}

TEST_F(TableViewTest, AClickOnTheCurrentCellEditsAfterTheDoubleClickTimeChecksToggleAndEdgesResize) {
    FillNumbers();
    CColumn checked;
    checked.name = QStringLiteral("On");
    checked.width = 60;
    checked.flags = CColumn::DEFAULT_FLAGS;
    checked.check = 1;
    document.InsertColumn(0, checked);
    Show();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(2, 1));
    EXPECT_EQ(Current(), std::make_pair(1, 1));
    EXPECT_FALSE(view->IsEditTimerArmed()) << "a click that makes a cell current does not edit";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(2, 1));
    EXPECT_TRUE(view->IsEditTimerArmed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->IsEditing(); }, 5000));
    EXPECT_EQ(view->GetCellEditor()->text(), QStringLiteral("r1"));
    QTest::keyClick(view->GetCellEditor(), Qt::Key_Escape);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, At(2, 1));
    EXPECT_FALSE(view->IsEditTimerArmed()) << "a double-click activates instead";
    EXPECT_FALSE(view->IsEditing());

    // The cells of a column added after the rows were not made editable.
    const QPoint box = CellRect(1, 0).topLeft() + QPoint(8, 8);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(document.GetCellCheck(0, 0), 1);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(document.GetCellCheck(0, 0), 0);

    // Dragging the name column's edge; a double-click on it fits the texts.
    const int edge = view->GetState().GetColumnLeft(2) - 1;
    const int middle = view->GetState().GetRowHeight() / 2;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(edge, middle));
    QTest::mouseMove(view->viewport(), QPoint(edge + 40, middle));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, middle));
    EXPECT_EQ(view->GetState().GetColumnDisplayWidth(1), 159) << "the edge follows the mouse";
    EXPECT_EQ(document.GetColumnWidth(1), 120) << "the view keeps the width of a SINGLERESIZE column";
    document.SetCellText(3, 1, QStringLiteral("a rather longer name"));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->GetState().GetColumnLeft(2) - 1, middle));
    const int text = QFontMetrics(view->GetViewFont()).horizontalAdvance(QStringLiteral("a rather longer name"));
    const int fitted = view->GetState().GetColumnDisplayWidth(1);
    EXPECT_EQ(fitted, text + 2 * (TableViewState::kCellInset + TableViewState::kCellMargin) + 1);
    // The fitted cell shows its text whole: drawn at that width it looks as
    // it does in a column far wider, where nothing is shortened.
    const auto drawn = [&](int width) {
        view->SetViewColumnWidth(1, width);
        QImage image(width, view->GetState().GetRowHeight(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(view->GetViewFont());
        view->DrawRow(3, painter, image.rect(), 1, 1, 0, 1, false);
        painter.end();
        return image.copy(0, 0, fitted - 2, image.height());
    };
    EXPECT_EQ(drawn(fitted), drawn(fitted + 60));
}

TEST_F(TableViewTest, RangesCopyAndPasteAsTabSeparatedTextCellByCell) {
    FillNumbers();
    Show();
    view->setFocus();
    const QStringList& messages = CollectMessages();
    ASSERT_TRUE(view->SetCurrentCell(0, 0));
    document.SetCellText(0, 0, QStringLiteral("tab\there"));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    view->OnCommand(ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\"tab\there\"\t0\nr1\t1\n"));

    // A range from a spreadsheet lands cell by cell from the current cell.
    Key(Qt::Key_Down);
    Key(Qt::Key_Left);
    ASSERT_EQ(Current(), std::make_pair(2, 0));
    QApplication::clipboard()->setText(QStringLiteral("a\t7\r\n\"b\tc\"\t 8 \r\n"));
    view->OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Shown(0), QStringList({"tab\there", "r1", "a", "b\tc", "r4"}));
    EXPECT_EQ(Shown(1), QStringList({"0", "1", "7", "8", "4"}));
    EXPECT_TRUE(messages.isEmpty());
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Shown(0), QStringList({"tab\there", "r1", "r2", "r3", "r4"})) << "one step of undo";
    EXPECT_EQ(Shown(1), QStringList({"0", "1", "2", "3", "4"}));

    QApplication::clipboard()->setText(QStringLiteral("z\t9\nw\tnine\n"));
    view->OnCommand(ID_EDIT_PASTE);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Nothing was pasted."))) << messages[0].toStdString();
    EXPECT_EQ(Shown(0), QStringList({"tab\there", "r1", "r2", "r3", "r4"}));
}

TEST_F(TableViewTest, AHeaderClickSortsAndTheHeaderMenuFilters) {
    FillNumbers();
    document.SetCellInt(0, 1, 30);
    document.SetCellInt(3, 1, -2);
    Show();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(0, 1));
    EXPECT_EQ(Shown(1), QStringList({"-2", "1", "2", "4", "30"}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(0, 1));
    EXPECT_EQ(Shown(1), QStringList({"30", "4", "2", "1", "-2"}));
    EXPECT_TRUE(DarkPixels(Picture(), CellRect(0, 1).adjusted(5, 0, -60, 0)) > 0) << "the sort arrow";

    // The header menu of the name column: Filter... with "r" and CONTEXT.
    WhenModalShown([&](QWidget* shown) {
        auto* menu = qobject_cast<QMenu*>(shown);
        ASSERT_NE(menu, nullptr);
        QStringList items;
        for (QAction* action : menu->actions())
            items.append(action->text());
        EXPECT_EQ(items, QStringList({"&Sort", "&Filter..."})) << "no Undo Filter while the filter is off";
        WhenModalShown([&](QWidget* dialog) {
            auto* value = qobject_cast<QComboBox*>(FindControl(dialog, IDC_FILTER_VALUE));
            auto* compare = qobject_cast<QComboBox*>(FindControl(dialog, IDC_FILTER_COMPARE));
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->count(), 5) << "the column's texts";
            value->setEditText(QStringLiteral("r3"));
            compare->setCurrentIndex(1);  // INEQUALITY
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, At(0, 0));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the menu and the dialog ran within the click";
    EXPECT_EQ(Shown(1), QStringList({"30", "4", "2", "1"}));
    EXPECT_TRUE(view->GetState().GetColumnAttrs(0).state & CColumnAttrs::FILTER_ON);
    view->OnCommand(ID_TABLE_UNDO_FILTER);
    EXPECT_EQ(view->GetState().GetDisplayedRowCount(), 5);
}

// A filter's funnel stands before the column's name while the name still
// shows beside it; a column too narrow for both shows its name.
TEST_F(TableViewTest, AFilteredColumnsIconGivesWayToItsName) {
    FillNumbers();
    Show();
    const auto header = [&](int column) {
        QImage image(view->GetState().GetColumnDisplayWidth(column), view->GetState().GetRowHeight(),
                     QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(view->GetViewFont());
        view->DrawHeader(painter, image.rect(), column, column, 0, 1);
        return image;
    };
    const int nameWidth = QFontMetrics(view->GetViewFont()).horizontalAdvance(QStringLiteral("Name"));
    const int narrow = nameWidth + 2 * TableViewState::kCellMargin + 4;
    view->SetViewColumnWidth(0, narrow);
    const QImage plainNarrow = header(0);
    view->SetColumnFilter(0, CColumnAttrs::CONTEXT, QStringLiteral("r"), true, false);
    EXPECT_EQ(header(0), plainNarrow) << "the name, and no funnel over it";
    view->SetViewColumnWidth(0, 200);
    const QImage filteredWide = header(0);
    view->SetColumnFilter(0, 0, QString(), false, false);
    const QImage plainWide = header(0);
    const QRect icon(TableViewState::kCellMargin, 0, TableViewState::kImageSize, plainWide.height());
    EXPECT_NE(filteredWide.copy(icon), plainWide.copy(icon)) << "the funnel before the name";
    EXPECT_GT(DarkPixels(filteredWide, icon), 10);
    // The name moved right of the funnel, whole.
    const QRect after(TableViewState::kCellMargin + view->GetState().GetHeaderIconWidth(), 0, nameWidth,
                      plainWide.height());
    EXPECT_EQ(filteredWide.copy(after), plainWide.copy(after.translated(-view->GetState().GetHeaderIconWidth(), 0)));
}

// On paper a check box and a header's icon take the printer's scale: drawn
// at six times the screen's lengths they cover six times the width (a
// picture of screen size would be a speck at 1200 dpi).
TEST_F(TableViewTest, OnPaperCheckBoxesAndHeaderIconsTakeThePrintersScale) {
    FillNumbers(1);
    CColumn checked;
    checked.name = QStringLiteral("Done");
    checked.width = 80;
    checked.check = 1;
    document.AppendColumn(checked);
    document.SetCellCheck(0, 3, 1);
    Show();
    view->SetColumnFilter(0, CColumnAttrs::CONTEXT, QStringLiteral("r"), true, false);
    // The width of the dark pixels' span over the first `width` pixels of
    // a picture.
    const auto darkSpan = [](const QImage& image, int width) {
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < std::min(width, image.width()); ++x) {
                if (qGray(image.pixel(x, y)) < 110) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left + 1;
    };
    const TableViewState& state = view->GetState();
    const auto drawn = [&](int column, int scale, bool header) {
        QImage image(state.GetColumnDisplayWidth(column) * scale, state.GetRowHeight() * scale, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = view->GetViewFont();
        font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * scale : 14 * scale);
        painter.setFont(font);
        if (header)
            view->DrawHeader(painter, image.rect(), column, column, 0, scale);
        else
            view->DrawRow(0, painter, image.rect(), column, column, 0, scale, false);
        return image;
    };
    const int pictureEnd = TableViewState::kCellMargin + TableViewState::kImageSize;
    for (const bool header : {false, true}) {
        const int column = header ? 0 : 3;
        const int screen = darkSpan(drawn(column, 1, header), pictureEnd + 2);
        const int paper = darkSpan(drawn(column, 6, header), 6 * (pictureEnd + 2));
        EXPECT_GE(screen, 8) << header;
        EXPECT_NEAR(paper, 6 * screen, 12) << (header ? "the funnel" : "the check box");
    }
}

namespace {

// The analyzer's two reports: a cell takes the user to what it names.
class ReportCellTest : public TableViewTest {
protected:
    void SetUp() override {
        TableViewTest::SetUp();
        CVelixTableView::AnalyzerHooks& hooks = CVelixTableView::GetAnalyzerHooks();
        hooks.restoreReportView = [this](int kind, int column, const QString& text) {
            calls.append(QStringLiteral("report %1 %2 %3").arg(kind).arg(column).arg(text));
        };
        hooks.goToLocation = [this](const QString& name, int line, int kind) {
            calls.append(QStringLiteral("go %1 %2 %3").arg(name).arg(line).arg(kind));
        };
        hooks.traceFileName = [](int process) { return QStringLiteral("heat.%1.trc").arg(process); };
        GetNavigateHistory().Clear();
    }
    void TearDown() override {
        CVelixTableView::GetAnalyzerHooks() = {};
        GetNavigateHistory().Clear();
        TableViewTest::TearDown();
    }
    // A full errors table: one error in two rows (the second joined to the
    // first by its number and name), the details in the hidden last column.
    void FillFullTable() {
        document.DeleteColumn(0);
        const CColumn::Type types[] = {CColumn::INT, CColumn::STRING, CColumn::INT,    CColumn::REAL,  CColumn::INT,
                                       CColumn::INT, CColumn::STRING, CColumn::STRING, CColumn::STRING};
        for (int c = 0; c < 9; ++c)
            document.AppendColumn(QStringLiteral("c%1").arg(c), c == 8 ? 0 : 60,
                                  c == 8 ? CColumn::INVISIBLE | CColumn::POPUP_WND : CColumn::DEFAULT_FLAGS, types[c]);
        for (int r = 0; r < 2; ++r) {
            document.AppendRowInt(1);
            document.SetCellText(r, 1, QStringLiteral("MPI_ERR_RANK"));
            document.SetCellInt(r, 2, 2 - r);
            document.SetCellInt(r, 4, 3);
            document.SetCellInt(r, 5, 17);
            document.SetCellText(r, 6, r == 0 ? QStringLiteral("heat.hop: 12") : QStringLiteral("heat.hop"));
            document.SetCellText(r, 7, QStringLiteral("MPI_Send"));
            document.SetCellText(r, 8, QStringLiteral("rank 9 of 4"));
        }
        document.SetUnionUp(1, 0, true);
        document.SetUnionUp(1, 1, true);
        document.SetAnalysisKind(TABLE_FULL_ERRORS);
        document.SetAnalysisView(true);
    }

    QStringList calls;
};

TEST_F(ReportCellTest, FullErrorsTableCellsGoWhereTheyName) {
    FillFullTable();
    Show(700, 200);
    struct Case {
        int row, column;
        const char* call;  // "" when the cell names nothing
    };
    const Case cases[] = {
        {0, 1, "report 4 1 MPI_ERR_RANK"},
        {1, 1, "report 4 1 MPI_ERR_RANK"},
        {0, 4, "go 3 0 6"},
        {0, 5, "go heat.2.trc 16 2"},
        {1, 5, "go heat.1.trc 16 2"},
        {0, 6, "go heat.hop 11 3"},
        {1, 6, ""},
        {0, 7, ""},
        {0, 2, ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        // The place the user comes from, as if a listing had been shown
        // last: a move records the report itself, so that Back returns to it.
        GetNavigateHistory().Clear();
        GetNavigateHistory().PushPoint(1, QStringLiteral("heat.lst"), 4, 0);
        const bool handled = view->ActivateAnalyzerCell(c.row, c.column);
        const QString expected = QString::fromUtf8(c.call);
        EXPECT_EQ(handled, !expected.isEmpty()) << c.row << " " << c.column;
        EXPECT_EQ(calls, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.row << " " << c.column;
        EXPECT_EQ(GetNavigateHistory().GetCurrent()->kind, expected.isEmpty() ? 1 : int{TABLE_FULL_ERRORS});
    }
}

TEST_F(ReportCellTest, EnterAndDoubleClickActivateTheKeyIShowsTheDetails) {
    FillFullTable();
    Show(700, 200);
    ASSERT_TRUE(view->SetCurrentCell(1, 5));
    Key(Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{QStringLiteral("go heat.1.trc 16 2")});
    calls.clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, At(2, 6));
    EXPECT_TRUE(calls.isEmpty());  // "heat.hop" names no line
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, At(1, 6));
    EXPECT_EQ(calls, QStringList{QStringLiteral("go heat.hop 11 3")});
    // 'i' shows the hidden details of the current row's error.
    ASSERT_TRUE(view->SetCurrentCell(1, 2));
    Key(Qt::Key_I);
    QStringList shown;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* popup = qobject_cast<CPopupChildWnd*>(widget); popup && popup->isVisible())
            shown.append(popup->GetText());
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("rank 9 of 4")});
}

TEST_F(ReportCellTest, AnErrorsReportRowOpensItsFullTableAndOtherTablesOnlyBeep) {
    document.DeleteColumn(0);
    for (int c = 0; c < 5; ++c)
        document.AppendColumn(QStringLiteral("c%1").arg(c), 60, CColumn::DEFAULT_FLAGS,
                              c == 1 ? CColumn::STRING : CColumn::INT);
    document.AppendRowInt(1);
    document.SetCellText(0, 1, QStringLiteral("MPI_ERR_TAG"));
    document.SetAnalysisKind(TABLE_ERRORS_REPORT);
    document.SetAnalysisView(true);
    Show();
    EXPECT_TRUE(view->ActivateAnalyzerCell(0, 3));
    EXPECT_EQ(calls, QStringList{QStringLiteral("report 5 1 MPI_ERR_TAG")});
    // A table read from a file is no report: a double click does nothing
    // but beep.
    calls.clear();
    document.SetAnalysisView(false);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, At(1, 3));
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
