// The table view offscreen, as a person sees and uses it: the header and the
// rows drawn with check boxes, merged cells drawn once across their columns
// without grid lines inside, texts trimmed to their cells as the column
// says, a table of a million rows scrolled by the wheel and the scroll bar
// with only the rows in the window drawn, the header lighting up under the
// mouse, and the view following the document's changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "ViewTestApp.h"
#include "WidgetTestSupport.h"
#include "editors/EditorOptions.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/TableView.h"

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
        saved_ = GetEditorOptions();
        EditorOptions options = saved_;
        options.fontFace = QStringLiteral("DejaVu Sans Mono");
        options.fontSize = 14;
        SetEditorOptions(options);
    }
    void TearDown() override { SetEditorOptions(saved_); }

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

    CVelixTableDoc document;
    std::unique_ptr<CVelixTableView> view;

private:
    EditorOptions saved_;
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
