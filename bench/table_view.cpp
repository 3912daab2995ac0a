// A table of 1,000,000 rows and 8 columns (text, whole numbers and reals, as
// the environment writes them): the time from opening the file to its
// first page shown in a table view, the memory the open table takes against
// the file's size, a page scrolled at the middle and at the end, and the
// save. The references, measured in the same run on the same file: the
// text store loading it as the environment opened tables before (plain
// text), and Python's csv module reading it.
//   bench_table_view FOLDER [ROWS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "editors/FileLines.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/TableView.h"
#include "platform/Archive.h"

namespace {

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// The time one page takes to draw after the view moved to `row`.
double PageMs(CTableView& view, int row) {
    QElapsedTimer timer;
    timer.start();
    view.ScrollToPosition(row, 0);
    view.viewport()->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Python's csv module over the file, in a process of its own; -1 without python3.
double PythonCsvSeconds(const std::string& path) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return -1;
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import csv, sys, time\n"
                                          "t = time.perf_counter()\n"
                                          "with open(sys.argv[1], newline='', encoding='cp1251') as f:\n"
                                          "    rows = list(csv.reader(f))\n"
                                          "print(time.perf_counter() - t, len(rows))\n"),
                           QString::fromStdString(path)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char(' ')).value(0).toDouble();
}

}  // namespace

// The reference: the text store loading the file, in a process of its own
// so that neither measurement inherits the other's memory. Prints the
// seconds and the peak in kB.
int TextStoreReference(const std::string& path) {
    ResetPeak();
    const long before = StatusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    CFileLines store;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    Archive archive(file, Archive::Load);
    store.Load(archive, CP_ACP);
    std::printf("%f %ld\n", Seconds(timer), StatusKb("VmHWM") - before);
    return 0;
}

bool RunTextStoreReference(const char* program, const std::string& path, double& seconds, long& kb) {
    QProcess process;
    process.start(QString::fromLocal8Bit(program), {QStringLiteral("--text-store"), QString::fromStdString(path)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return false;
    const QStringList words = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char(' '));
    seconds = words.value(0).toDouble();
    kb = words.value(1).toLong();
    return true;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--text-store") == 0) {
        QCoreApplication app(argc, argv);
        return TextStoreReference(argv[2]);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_table_view FOLDER [ROWS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::string path = std::string(argv[1]) + "/data.tbl";
    const std::string copy = std::string(argv[1]) + "/copy.tbl";
    const qint64 size = WriteBenchTable(path, rows);
    const double mb = static_cast<double>(size) / 1e6;

    ResetPeak();
    const long before = StatusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    CVelixTableDoc document;
    if (!document.OnOpenDocument(QString::fromStdString(path)))
        return 1;
    const double loadSeconds = Seconds(timer);
    CVelixTableView view(document);
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();
    view.viewport()->repaint();
    const double openSeconds = Seconds(timer);
    const long peakKb = StatusKb("VmHWM") - before;
    const long heldKb = StatusKb("VmRSS") - before;

    std::vector<double> pages;
    for (int i = 0; i < 20; ++i) {
        pages.push_back(PageMs(view, rows / 2 + i * 37));
        pages.push_back(PageMs(view, rows - 1 - i * 53));
    }
    std::sort(pages.begin(), pages.end());
    const bool shownToEnd = view.GetState().GetTopRow() <= rows - 1 && document.GetRowCount() == rows;

    // Save A Copy: the written table is the file byte for byte.
    timer.restart();
    const bool saved = document.DoSave(QString::fromStdString(copy), false);
    const double saveSeconds = Seconds(timer);
    const bool same = saved && SameFiles(path, copy);
    std::remove(copy.c_str());

    double textSeconds = 0;
    long textKb = 0;
    const bool haveText = RunTextStoreReference(argv[0], path, textSeconds, textKb);
    const double python = PythonCsvSeconds(path);
    const double ratio = static_cast<double>(peakKb) * 1024.0 / static_cast<double>(size);
    std::printf("table view: %d rows x %d columns, %.1f MB (code page 1251, CR LF)\n", document.GetRowCount(),
                document.GetColumnCount(), mb);
    std::printf("  open to the first page shown %.2f s (reading %.2f s; bound 2 s)\n", openSeconds, loadSeconds);
    std::printf("  memory: peak %.0f MB = %.2f x the file (bound 4), held %.0f MB = %.2f x the file\n",
                static_cast<double>(peakKb) / 1024.0, ratio, static_cast<double>(heldKb) / 1024.0,
                static_cast<double>(heldKb) * 1024.0 / static_cast<double>(size));
    std::printf("  a page scrolled to the middle or the end: median %.1f ms, worst %.1f ms\n", pages[pages.size() / 2],
                pages.back());
    std::printf("  save a copy %.2f s, %s\n", saveSeconds, same ? "byte for byte the same file" : "DIFFERENT FILE");
    if (haveText)
        std::printf(
            "  reference, the text store loading the file as text: %.2f s, peak %.0f MB = %.2f x the file; "
            "ratio table open / text load %.2f\n",
            textSeconds, static_cast<double>(textKb) / 1024.0,
            static_cast<double>(textKb) * 1024.0 / static_cast<double>(size), openSeconds / textSeconds);
    if (python > 0)
        std::printf("  reference, python3 csv.reader over the file: %.2f s; ratio table open / csv %.2f\n", python,
                    openSeconds / python);
    if (!same || !shownToEnd || openSeconds > 2.0 || ratio > 4.0) {
        std::printf("  FAILED\n");
        return 1;
    }
    return 0;
}
