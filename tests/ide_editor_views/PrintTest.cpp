// Sources and tables printed to PDF files offscreen, read back with poppler's
// pdfinfo and pdftotext: the number of pages is the one the page map gives
// for the paper, the printer's font and its margins, and the first and last
// pages hold the lines and rows that belong there. A long source prints
// with the window kept alive and a progress window shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPrinter>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <string>

#include "PrintTestSupport.h"
#include "TempDir.h"
#include "TestEditorFont.h"
#include "ViewTestApp.h"
#include "editors/SourceDocument.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/SourceEditView.h"
#include "editors/views/TableView.h"
#include "platform/UserPrompts.h"

namespace {

constexpr int kFontSize = 16;

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        font_.emplace(kFontSize);
        SetTabSize(4);
    }
    void TearDown() override { font_.reset(); }

    TempDir dir;

private:
    std::optional<TestEditorFont> font_;
};

struct SourceCase {
    const char* name;
    int lines;
    int longLineLength;  // a line of one word this long after the first; 0 for none
};

TEST_F(PrintTest, ASourcePrintsOnThePagesItsLinesNeed) {
    const SourceCase cases[] = {{"300 short lines", 300, 0}, {"an empty text", 0, 0}, {"a long line wraps", 120, 2000}};
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (int i = 1; i <= c.lines; ++i) {
            lines << QStringLiteral("line %1 of the text").arg(i, 3, 10, QLatin1Char('0'));
            if (i == 1 && c.longLineLength > 0)
                lines << QString(c.longLineLength, QLatin1Char('w'));
        }
        CSourceDocument document;
        document.SetText(lines.join(QStringLiteral("\r\n")));
        CSourceEditView view(document);
        const std::string path = dir.File("source.pdf");
        std::unique_ptr<QPrinter> printer = PdfPrinter(path);
        ASSERT_TRUE(PrintView(view, *printer, nullptr));
        EXPECT_TRUE(view.GetPageStarts().empty()) << "the page map lives as long as the job";

        // The page map of short lines: as many as fit the area's height
        // in the printer font of half the screen font's size.
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(qRound(kFontSize * kPrintDpi / (2.0 * view.logicalDpiY())));
        const QFontMetrics metrics(font, printer.get());
        const int perPage = PrintAreaHeight(*printer) / metrics.height();
        ASSERT_GT(perPage, 10);
        // The long line takes as many rows as it wraps into.
        const int wrapped =
            c.longLineLength > 0
                ? (c.longLineLength * metrics.horizontalAdvance(QLatin1Char('w')) + PrintAreaWidth(*printer) - 1) /
                      PrintAreaWidth(*printer)
                : 0;
        const int rows = c.lines + wrapped;
        const int expectedPages = std::max((rows + perPage - 1) / perPage, 1);
        EXPECT_EQ(PdfPageCount(path), expectedPages);

        const QString first = PdfPageText(path, 1);
        const QString last = PdfPageText(path, expectedPages);
        if (c.lines == 0) {
            EXPECT_TRUE(first.trimmed().isEmpty()) << first.toStdString();
            continue;
        }
        EXPECT_TRUE(first.trimmed().startsWith(QStringLiteral("line 001 of the text"))) << first.toStdString();
        if (c.longLineLength == 0) {
            const QString lastOfPage1 = QStringLiteral("line %1 ").arg(perPage, 3, 10, QLatin1Char('0'));
            const QString firstOfPage2 = QStringLiteral("line %1 ").arg(perPage + 1, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(first.contains(lastOfPage1));
            EXPECT_FALSE(first.contains(firstOfPage2));
        } else {
            // Nothing of the long word is lost at the right edge.
            QString all;
            for (int page = 1; page <= expectedPages; ++page)
                all += PdfPageText(path, page);
            EXPECT_EQ(all.count(QLatin1Char('w')), c.longLineLength);
        }
        const QString lastLine = QStringLiteral("line %1 of the text").arg(c.lines, 3, 10, QLatin1Char('0'));
        EXPECT_TRUE(last.trimmed().endsWith(lastLine)) << last.toStdString();
    }
}

// A table three columns wide and 200 rows long, sorted backwards with one
// row filtered out: two bands across, runs of rows down, the header on the
// first run only.
TEST_F(PrintTest, ATablePrintsInColumnBandsAndRunsOfDisplayedRows) {
    CVelixTableDoc document;
    document.DeleteColumn(0);
    document.AppendColumn(QStringLiteral("Name"), 300, CColumn::DEFAULT_FLAGS, CColumn::STRING);
    document.AppendColumn(QStringLiteral("Number"), 300, CColumn::DEFAULT_FLAGS, CColumn::INT);
    document.AppendColumn(QStringLiteral("Remark"), 300, CColumn::DEFAULT_FLAGS, CColumn::STRING);
    const int rowCount = 200;
    for (int r = 0; r < rowCount; ++r) {
        document.AppendRow();
        document.SetCellText(r, 0, QStringLiteral("name%1").arg(r, 3, 10, QLatin1Char('0')));
        document.SetCellInt(r, 1, r);
        document.SetCellText(r, 2, QStringLiteral("remark%1").arg(r, 3, 10, QLatin1Char('0')));
    }
    CVelixTableView view(document);
    view.resize(600, 300);
    view.show();
    QApplication::processEvents();
    view.SortByColumn(1);
    view.SortByColumn(1);  // descending: row 199 first
    view.SetColumnFilter(0, CColumnAttrs::INEQUALITY, QStringLiteral("name150"), true, false);
    ASSERT_EQ(view.GetState().GetDisplayedRowCount(), rowCount - 1);

    const std::string path = dir.File("table.pdf");
    std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    ASSERT_TRUE(PrintView(view, *printer, nullptr));

    // Lengths are 6 times the screen's on a 600-pixels-per-inch printer.
    const int width = PrintAreaWidth(*printer);
    ASSERT_TRUE(2 * 300 * 6 <= width && 3 * 300 * 6 > width) << "two columns fit across, the third does not";
    const int rowHeight = view.GetState().GetRowHeight() * 6;
    const int perPage = PrintAreaHeight(*printer) / rowHeight;
    const int displayed = rowCount - 1;
    // The first page gives one row's room to the header.
    const int runs = 1 + (displayed - (perPage - 1) + perPage - 1) / perPage;
    ASSERT_GT(runs, 1);
    const int pages = 2 * runs;
    EXPECT_EQ(PdfPageCount(path), pages);

    const QString page1 = PdfPageText(path, 1);
    const QString page2 = PdfPageText(path, 2);
    const QString page3 = PdfPageText(path, 3);
    EXPECT_TRUE(page1.contains(QStringLiteral("Name")) && page1.contains(QStringLiteral("Number")));
    EXPECT_FALSE(page1.contains(QStringLiteral("Remark"))) << "the third column is in the second band";
    EXPECT_TRUE(page1.trimmed().split(QLatin1Char('\n')).value(1).contains(QStringLiteral("name199")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Remark")) && page2.contains(QStringLiteral("remark199")));
    EXPECT_FALSE(page2.contains(QStringLiteral("name199")));
    EXPECT_FALSE(page3.contains(QStringLiteral("Name"))) << "no header after the first run";
    const int firstOfRun2 = rowCount - 1 - (perPage - 1);
    EXPECT_TRUE(page3.trimmed().startsWith(QStringLiteral("name%1").arg(firstOfRun2, 3, 10, QLatin1Char('0'))))
        << page3.toStdString();
    EXPECT_TRUE(PdfPageText(path, pages - 1).trimmed().endsWith(QStringLiteral("0")));
    EXPECT_TRUE(PdfPageText(path, pages).trimmed().endsWith(QStringLiteral("remark000")));

    // Every displayed row once, the filtered one nowhere.
    QString all;
    for (int page = 1; page <= pages; page += 2)
        all += PdfPageText(path, page);
    for (int r = 0; r < rowCount; ++r)
        EXPECT_EQ(all.count(QStringLiteral("name%1").arg(r, 3, 10, QLatin1Char('0'))), r == 150 ? 0 : 1) << r;
}

// A table narrower than the window prints its columns at their own widths:
// the last is not widened to the window's edge, so a table that fits the
// paper prints on one page, every column beside the others.
TEST_F(PrintTest, ANarrowTablePrintsItsColumnsAtTheirOwnWidths) {
    CVelixTableDoc document;
    document.DeleteColumn(0);
    const char* const names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    for (const char* name : names)
        document.AppendColumn(QString::fromLatin1(name), 86, CColumn::DEFAULT_FLAGS, CColumn::STRING);
    for (int r = 0; r < 3; ++r) {
        document.AppendRow();
        for (int c = 0; c < 5; ++c)
            document.SetCellText(r, c, QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r));
    }
    CVelixTableView view(document);
    view.resize(1200, 300);
    view.show();
    QApplication::processEvents();
    ASSERT_GT(view.GetState().GetColumnDisplayWidth(4), 600) << "on the screen the last column reaches the edge";

    const std::string path = dir.File("narrow.pdf");
    std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    ASSERT_TRUE(PrintView(view, *printer, nullptr));
    EXPECT_EQ(PdfPageCount(path), 1);
    const QStringList lines = PdfPageText(path, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("Alpha Beta Gamma Delta Epsilon"));
    EXPECT_EQ(lines[3].simplified(), QStringLiteral("a2 b2 c2 d2 e2"));
    // The columns stand 86 screen pixels apart, 86 / 100 inch on paper.
    EXPECT_LT(lines[0].indexOf(QStringLiteral("Epsilon")), 70) << lines[0].toStdString();
}

// Pages 2 to 3 asked for in the print dialog print those pages alone; a
// PDF file that cannot be written is reported with its name.
TEST_F(PrintTest, APageRangePrintsThosePagesAndAnUnwritableFileIsReported) {
    CSourceDocument document;
    document.SetText(AssignmentLines(400));
    CSourceEditView view(document);
    const std::string path = dir.File("range.pdf");
    std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(2, 3);
    ASSERT_TRUE(PrintView(view, *printer, nullptr));
    EXPECT_EQ(PdfPageCount(path), 2);
    // The numbers of the lines on a page of the file.
    const auto lineNumbers = [&](int page) {
        QList<int> numbers;
        const QRegularExpression number(QStringLiteral("x\\((\\d+)\\)"));
        for (auto match = number.globalMatch(PdfPageText(path, page)); match.hasNext();)
            numbers << match.next().captured(1).toInt();
        return numbers;
    };
    const QList<int> second = lineNumbers(1);
    const QList<int> third = lineNumbers(2);
    ASSERT_FALSE(second.isEmpty());
    ASSERT_FALSE(third.isEmpty());
    const int perPage = static_cast<int>(second.size());
    EXPECT_EQ(second.front(), perPage + 1) << "page 1 is left out";
    EXPECT_EQ(third.front(), second.back() + 1);
    EXPECT_EQ(third.back(), 3 * perPage);

    QStringList reported;
    SetOutputLineHandler([&](const QString& line) { reported << line; });
    SetMessageBoxHandler([&](const QString& text, unsigned, int*) {
        reported << text;
        return IDOK;
    });
    const std::string missing = dir.File("no-such-folder/out.pdf");
    std::unique_ptr<QPrinter> nowhere = PdfPrinter(missing);
    EXPECT_FALSE(PrintView(view, *nowhere, nullptr));
    SetOutputLineHandler({});
    SetMessageBoxHandler({});
    const QString expected = QStringLiteral("Unable to write file: %1").arg(QString::fromStdString(missing));
    EXPECT_EQ(reported, QStringList({expected, expected}));
}

// A long source prints with the event loop turning and the progress window
// in front; Cancel there ends the job.
TEST_F(PrintTest, ALongSourceShowsProgressAndCanBeCancelled) {
    CSourceDocument document;
    document.SetText(AssignmentLines(1200));
    CSourceEditView view(document);
    const std::string path = dir.File("long.pdf");
    std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "to the end");
        ProgressWatch watch([cancel](QProgressDialog& progress) {
            if (cancel && progress.labelText().startsWith(QStringLiteral("Printing page 2 ")))
                progress.cancel();
        });
        EXPECT_EQ(PrintView(view, *printer, nullptr), !cancel);
        const QStringList& shown = watch.shown;
        EXPECT_TRUE(view.GetPageStarts().empty());
        EXPECT_FALSE(shown.filter(QStringLiteral("Making pages")).isEmpty())
            << shown.join(QLatin1Char('|')).toStdString();
        if (cancel) {
            EXPECT_TRUE(shown.filter(QStringLiteral("Printing page 3 ")).isEmpty()) << "the job ended at the cancel";
            continue;
        }
        const int pages = PdfPageCount(path);
        EXPECT_GT(pages, 10);
        EXPECT_GE(watch.turns, pages) << "the event loop turned at every page";
        EXPECT_EQ(shown.filter(QStringLiteral("Printing page")).size(), pages);
    }
}

}  // namespace
