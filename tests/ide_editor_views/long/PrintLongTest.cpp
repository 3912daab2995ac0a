// A source of 100,000 lines printed to a PDF file offscreen: the job comes
// to its end with the event loop turning at every page and the progress
// window in front, and the last line on the last page. Some minutes under
// the sanitizers, so it carries the label long.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>

#include "../PrintTestSupport.h"
#include "../ViewTestApp.h"
#include "TempDir.h"
#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"

namespace {

// A source of 100,000 lines prints to the end while the event loop keeps
// turning, with the progress window in front.
TEST(PrintLongTest, ALongSourcePrintsWithTheWindowResponsive) {
    App();
    TempDir dir;
    const int lineCount = 100000;
    CSourceDocument document;
    document.SetText(AssignmentLines(lineCount));
    CSourceEditView view(document);
    const std::string path = dir.File("long.pdf");
    std::unique_ptr<QPrinter> printer = PdfPrinter(path);

    ProgressWatch watch;
    ASSERT_TRUE(PrintView(view, *printer, nullptr));
    const QStringList& shown = watch.shown;
    const int pages = PdfPageCount(path);
    EXPECT_GT(pages, 500);
    EXPECT_GE(watch.turns, pages) << "the event loop turned at every page";
    EXPECT_TRUE(shown.filter(QStringLiteral("Making pages")).size() > 0) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.filter(QStringLiteral("Printing page")).size() > 0);

    EXPECT_TRUE(PdfPageText(path, pages).contains(QStringLiteral("x(100000) = y(100000) + 1.")));
}

}  // namespace
